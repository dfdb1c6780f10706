// What the two input dialogs' devices share: the magnetic reader's arming and its error box, the
// payment box's member page (opened when the dialog shows, closed on OK and cancel) with the
// codes it hands back, and the palm device's payment codes. The box and the palm call back on
// their own threads: what they hand over reaches the dialog through the dispatcher on the
// user-interface thread, and is dropped there once the dialog has closed or the devices are
// gone. Codes reach the log masked; the palm's data never does.
#pragma once

#include "core/prompt/IDispatcher.h"
#include "core/prompt/IPrompt.h"
#include "platform/cards/IMagneticCardReader.h"
#include "platform/cards/ISmartCardService.h"
#include "platform/paybox/PalmDevice.h"
#include "platform/paybox/PaymentBox.h"
#include "services/json/paybox/PayBoxJson.h"
#include "services/rpc/GiftRpcService.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace cards {

struct DialogDeviceParts
{
    core::IPrompt *Prompt = nullptr;
    //! Where device callbacks run on the user-interface thread. Null: at once.
    core::IDispatcher *Dispatcher = nullptr;
    //! The shared magnetic reader control; null: none.
    platform::IMagneticCardReader *Reader = nullptr;
    //! The card service over the configured reader; null: no IC read.
    std::function<std::unique_ptr<platform::ISmartCardService>()> CardService;
    //! The tenant's IC cards are looked up by their printed number.
    bool IcCardByNumber = false;

    //! The payment box: null or mode 0, none.
    platform::paybox::IPaymentBox *Box = nullptr;
    int BoxMode = 0;
    std::string BoxAppId;
    services::json::paybox::TBoxContext BoxContext;
    //! The card programme's ids of the box pages; null or failing: none.
    std::function<std::unique_ptr<services::rpc::TBpCardJson>()> CardProgramme;
    //! The palm device: null, none.
    platform::paybox::IPalmDevice *Palm = nullptr;
    std::function<std::string()> NewGuid;
};

//! How one dialog takes what the box and the palm hand over, and the words of its log lines.
struct DialogDeviceInputs
{
    //! The dialog is open (checked on the user-interface thread).
    const std::atomic<bool> *DialogOpen = nullptr;
    //! A box answer's user id or code (source 1, or 2 for an NFC code), on the user-interface thread.
    std::function<void(int source, const std::string &code)> BoxCode;
    //! A palm payment code that passed its checks, on the user-interface thread.
    std::function<void(const std::string &code)> PalmCode;
    //! The box service's id when no guid source is given.
    std::string DefaultGuid;
    //! The log line's head before a box code ("code:") and before the palm's function id.
    std::string BoxCodeLog;
    std::string PalmLog;
    //! A box answer without a code is dropped; palm data that does not parse is dropped at once.
    bool DropEmptyBoxCode = false;
    bool DropUnreadablePalmData = false;
};

class DialogDeviceLink
{
public:
    DialogDeviceLink(const DialogDeviceParts &parts, DialogDeviceInputs inputs);
    ~DialogDeviceLink();
    DialogDeviceLink(const DialogDeviceLink &) = delete;
    DialogDeviceLink &operator=(const DialogDeviceLink &) = delete;

    //! The box is on (a mode above 0).
    bool HasBox() const { return m_parts.Box && m_parts.BoxMode > 0; }
    //! Binds the reader's swipe to `onSwipe` and its error to the box, and arms it.
    void ArmReader(std::function<void()> onSwipe);
    //! Drops every later callback and unbinds the reader and the palm (also done on destruction).
    void Unhook();

    //! The dialog shows: the box's member page opens, the palm callback is registered.
    void Shown();
    //! The dialog's OK and cancel toward the box.
    void InputEnded();
    void CloseMemberPage();

    // the callbacks, reachable from any thread
    void OnBoxEvent(const platform::paybox::TBoxAnswer &answer, const std::string &resultJson);
    void OnPalm(int functionId, const std::string &data, const std::string &context);

    void SetChanged(std::function<void()> changed) { m_changed = std::move(changed); }
    void Changed() const;

    //! Puts the devices into a dialog's hooks (the IC read when there is a card service, the
    //! box pages when there is a box or a palm) and arms the reader with `onSwipe`.
    template <class Env>
    void Hook(Env &env, std::function<void()> readIcCard, std::function<void()> onSwipe)
    {
        if (m_parts.CardService)
            env.ReadIcCard = std::move(readIcCard);
        if (HasBox() || m_parts.Palm)
            env.BoxShowMemberPage = [this] { Shown(); };
        if (HasBox()) {
            env.BoxInputEnded = [this] { InputEnded(); };
            env.BoxCloseMemberPage = [this] { CloseMemberPage(); };
        }
        ArmReader(std::move(onSwipe));
    }
    //! Unhooks the devices and takes them out of the dialog's hooks.
    template <class Env>
    void Unhook(Env &env)
    {
        Unhook();
        env.ReadIcCard = nullptr;
        env.BoxShowMemberPage = nullptr;
        env.BoxInputEnded = nullptr;
        env.BoxCloseMemberPage = nullptr;
    }

private:
    void OnReadError();
    //! Runs `call` on the user-interface thread while the dialog is still open there.
    void OnUiThread(std::function<void()> call);
    void StartBox(const std::string &templateName, const services::json::paybox::TBpaasRequest &request);

    const DialogDeviceParts &m_parts;
    DialogDeviceInputs m_inputs;
    std::function<void()> m_changed;
    bool m_hooked = true;
    //! Shared with the callbacks: false once the devices are gone.
    std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
};

} // namespace cards
