// The devices of the member input dialog: the shared magnetic reader (a swipe is looked up at
// once, an error shows its box and re-arms), the IC panel's read of the card on the reader (an
// issued card must still carry its card user's serial, a card switched to an electronic card
// need not), the payment box's member page with the Alipay user ids and NFC codes it hands back,
// and the IoT device's payment codes. The box and the IoT device call back on their own threads:
// what they hand over reaches the dialog through the dispatcher on the user-interface thread,
// and is dropped there once the dialog has closed. Codes reach the log masked, IoT data never.
#pragma once

#include "cards/member/MemberInputModel.h"
#include "core/prompt/IDispatcher.h"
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

struct MemberInputDeviceParts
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
    //! Lets pending window messages run before a reader message; null: nothing to run.
    std::function<void()> ProcessMessages;

    //! The payment box: null or mode 0, none.
    platform::paybox::IPaymentBox *Box = nullptr;
    int BoxMode = 0;
    std::string BoxAppId;
    services::json::paybox::TBoxContext BoxContext;
    //! The card programme's ids of the box pages; null or failing: none (the tenants whose
    //! programme settings are not used get none).
    std::function<std::unique_ptr<services::rpc::TBpCardJson>()> CardProgramme;
    //! The IoT device: null, none.
    platform::paybox::IPalmDevice *Palm = nullptr;
    std::function<std::string()> NewGuid;
};

class MemberInputDevices
{
public:
    //! Hooks the devices into the dialog and arms the reader; the destructor unhooks them.
    MemberInputDevices(MemberInputModel &dialog, MemberInputDeviceParts parts);
    ~MemberInputDevices();
    MemberInputDevices(const MemberInputDevices &) = delete;
    MemberInputDevices &operator=(const MemberInputDevices &) = delete;

    //! The IC panel: reads the card and hands its card user over, or shows why not.
    void ReadIcCard();
    //! The dialog shows: the box's member page opens, the IoT callback is registered.
    void Shown();
    void InputEnded();
    void CloseMemberPage();
    //! Called after a device input was taken (it may have closed the dialog).
    void SetChanged(std::function<void()> changed) { m_changed = std::move(changed); }

    // the callbacks, reachable from any thread
    void OnBoxEvent(const platform::paybox::TBoxAnswer &answer, const std::string &resultJson);
    void OnIot(int functionId, const std::string &data, const std::string &context);

private:
    void OnSwipe();
    void OnReadError();
    void OnUiThread(std::function<void()> call);
    void HandOver(int source, const std::string &code);
    void StartBox(const std::string &templateName, const services::json::paybox::TBpaasRequest &request);
    std::unique_ptr<model::TCardUser> ReadByPrintedNumber();
    std::unique_ptr<model::TCardUser> ReadByState();
    void Changed();

    MemberInputModel &m_dialog;
    MemberInputDeviceParts m_parts;
    std::function<void()> m_changed;
    //! Shared with the callbacks: false once the devices are gone.
    std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
};

} // namespace cards
