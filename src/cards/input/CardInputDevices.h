// The devices of the card-user input dialog: the magnetic reader control (a swipe fills the
// edit and submits it, an error shows its box and re-arms), the IC button's read of the card on
// the reader, the payment box's member page and its answers, and the palm device's payment
// codes. The box and palm call back on their own threads: what they hand the dialog goes
// through the dispatcher to the user-interface thread, and is dropped there when the dialog
// has closed in the meantime. Payment codes and card numbers reach the log masked.
#pragma once

#include "cards/input/CardUserInputModel.h"
#include "cards/input/DialogDeviceLink.h"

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

struct CardInputDeviceParts : DialogDeviceParts
{
    //! The old-format card service, for the upgrade offer.
    std::function<std::unique_ptr<platform::ISmartCardService>()> OldCardService;
    //! The card number read in plain (the tenants whose cards carry it so); null: not here.
    std::function<std::string()> ReadPlainCardNumber;
    //! Upgrades an old-format card (printed number, physical number); null: not offered.
    std::function<void(const std::string &printedNum, const std::string &physicalNum)> UpgradeIcCard;
    //! The tenant's IC cards are read in plain.
    bool PlainIcCardNumber = false;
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
    //! Called after a device input was taken (a swipe may close the dialog).
    void SetChanged(std::function<void()> changed) { m_link.SetChanged(std::move(changed)); }

private:
    void OnSwipe();
    std::unique_ptr<model::TCardUser> ReadIcCardByNumber();
    std::unique_ptr<model::TCardUser> ReadPlainIcCard();
    std::unique_ptr<model::TCardUser> ReadIcCardByState();

    CardUserInputModel &m_dialog;
    CardInputDeviceParts m_parts;
    DialogDeviceLink m_link;
};

} // namespace cards
