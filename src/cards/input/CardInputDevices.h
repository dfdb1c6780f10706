// The devices of the card-user input dialog: the magnetic reader control (a swipe fills the
// edit and submits it, an error shows its box and re-arms), the IC button's read of the card on
// the reader, the payment box's member page and its answers, and the palm device's payment
// codes. The box and palm call back on their own threads: what they hand the dialog goes
// through the dispatcher to the user-interface thread, and is dropped there when the dialog
// has closed in the meantime. Payment codes and card numbers reach the log masked.
#pragma once

#include "cards/input/CardUserInputModel.h"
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

namespace devicetexts {
inline constexpr const char *kReadFailed = "读取失败，请重新刷卡！";
inline constexpr const char *kRemoteFailed = "远程读取会员卡失败！";
inline constexpr const char *kNoCard = "当前会员卡不存在！";
inline constexpr const char *kSwapped = "当前会员卡已换新卡！";
inline constexpr const char *kCardUnreadable = "卡片读取失败，请检查卡片是否放置正确。";
inline constexpr const char *kBlankCard = "空白卡请先初始化！";
inline constexpr const char *kUpgradeOffer = "当前会员卡未升级，是否现在升级";
inline constexpr const char *kInvalidCard = "当前放置的卡片无效";
inline constexpr const char *kUpgradeBlank = "当前会员卡号空白，无法进行升级！";
inline constexpr const char *kUpgradeReadFailed = "读卡失败，请检查卡片是否放置正确";
} // namespace devicetexts

struct CardInputDeviceParts
{
    core::IPrompt *Prompt = nullptr;
    //! Where device callbacks run on the user-interface thread. Null: at once.
    core::IDispatcher *Dispatcher = nullptr;
    //! The shared magnetic reader control; null: none.
    platform::IMagneticCardReader *Reader = nullptr;
    //! The card service over the configured reader; null: no IC read.
    std::function<std::unique_ptr<platform::ISmartCardService>()> CardService;
    //! The old-format card service, for the upgrade offer.
    std::function<std::unique_ptr<platform::ISmartCardService>()> OldCardService;
    //! The card number read in plain (the tenants whose cards carry it so); null: not here.
    std::function<std::string()> ReadPlainCardNumber;
    //! Upgrades an old-format card (printed number, physical number); null: not offered.
    std::function<void(const std::string &printedNum, const std::string &physicalNum)> UpgradeIcCard;
    //! The tenant's IC cards are read by their printed number / in plain.
    bool IcCardByNumber = false;
    bool PlainIcCardNumber = false;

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

class CardInputDevices
{
public:
    //! Binds the reader's events to the dialog and arms it; the destructor unbinds and disarms.
    CardInputDevices(CardUserInputModel &dialog, CardInputDeviceParts parts);
    ~CardInputDevices();
    CardInputDevices(const CardInputDevices &) = delete;
    CardInputDevices &operator=(const CardInputDevices &) = delete;

    //! The IC button (F8): reads the card and picks its card user, or shows why not.
    void ReadIcCard();
    //! The dialog shows: the box's member page opens, the palm callback is registered.
    void Shown();
    //! The dialog's OK and cancel toward the box.
    void InputEnded();
    void CloseMemberPage();
    //! Called after a device input was taken (a swipe may close the dialog).
    void SetChanged(std::function<void()> changed) { m_changed = std::move(changed); }

    // the callbacks, reachable from any thread
    void OnBoxEvent(const platform::paybox::TBoxAnswer &answer, const std::string &resultJson);
    void OnPalm(int msgId, const std::string &data, const std::string &context);

private:
    void OnSwipe();
    void OnReadError();
    //! Runs `call` on the user-interface thread while the dialog is still open there.
    void OnUiThread(std::function<void()> call);
    void HandOver(int source, const std::string &id);
    void StartBox(const std::string &templateName, const services::json::paybox::TBpaasRequest &request);
    std::unique_ptr<model::TCardUser> ReadIcCardByNumber();
    std::unique_ptr<model::TCardUser> ReadPlainIcCard();
    std::unique_ptr<model::TCardUser> ReadIcCardByState();

    CardUserInputModel &m_dialog;
    CardInputDeviceParts m_parts;
    std::function<void()> m_changed;
    //! Shared with the callbacks: false once the devices are gone.
    std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
};

} // namespace cards
