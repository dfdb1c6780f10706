// The stored-value card query ("消费卡查询") without widgets: one member card read from the IC
// reader or found at the member centre, its holder, state, balance, statistics, linked client
// and usable coupons as labelled fields, pictures and pages, and the card services that start
// from it (password, electronic switch, physical reissue, type upgrade, detail, repair).
#pragma once

#include "cards/iccard/IcCardRoutines.h"
#include "core/prompt/IPrompt.h"
#include "model/cards.h"
#include "model/promotions.h"
#include "platform/cards/ISmartCardService.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace platform::display {
class ICustomerScreenOperations;
}
namespace model {
class TTicketSendDetailArray;
}

namespace cards {

namespace cardquerytexts {
inline constexpr const char *kCaption = "消费卡查询";
inline constexpr const char *kOperation = "会员卡查询";
inline constexpr const char *kNoCard = "卡号[%s]不存在，请核实卡的有效性！";
inline constexpr const char *kMustUseCard = "当前会员卡非电子卡，必须使用实体卡操作！";
inline constexpr const char *kIcReadFailed = "查询卡内数据失败，请正确放置卡片！";
inline constexpr const char *kNoPoints = "脱机暂无法查询";
inline constexpr const char *kCentreStateFailed = "查询系统卡状态失败[%s]";
inline constexpr const char *kRemoteReadFailed = "远程查询会员卡失败[%s]";
inline constexpr const char *kNotElectronic = "非电子会员卡，不允许操作此功能！";
inline constexpr const char *kReissueAsk = "补发后原卡将无法再次使用，确实是否补发？";
inline constexpr const char *kTypeDisabled = "当前会员卡类型未启用！";
inline constexpr const char *kReissueSmsAsk = "会员卡换卡将发生验证码到顾客登记手机，是否继续？";
inline constexpr const char *kUpgraded = "卡类型升级成功！";
inline constexpr const char *kCouponsFailed = "查询消费券失败[%s]";
inline constexpr const char *kCouponsFailedLog = "远程上传消费券失败";
inline constexpr const char *kNoCentreCard = "会员卡不存在";
inline constexpr const char *kCentreNotEnabled = "中心卡状态非启用状态，不允许修复！";
inline constexpr const char *kRepaired = "修复成功，请重新查询核实！";
inline constexpr const char *kThisBranch = "本店可用";
inline constexpr const char *kOtherBranch = "本店不可用";
inline constexpr const char *kWalletOn = "开启零钱包";
inline constexpr const char *kWalletOff = "关闭零钱包";
} // namespace cardquerytexts

struct CardQueryParts
{
    core::IPrompt *Prompt = nullptr;
    //! The IC routines (reader, journal, repair dialog) of the till.
    IcCardParts Ic;
    //! IcCardEnabled: a card known by number must be electronic.
    bool IcCardEnabled = false;
    //! The branch parameter of IC online use.
    bool EnableIcOnline = false;
    bool LocalDataMode = false;
    bool Online = true;
    //! The configured card books whose initialised cards may be repaired.
    std::vector<int> RepairBooks;
    //! The card-input dialog; false on cancel.
    std::function<bool(std::unique_ptr<model::TCardUser> &card, const std::string &operation)> InputCardUser;
    //! The medium of the last member input (-1 none, 1 phone, 2 payment code ...) and its change.
    std::function<int()> LastMemberInputMedium;
    std::function<void(int)> SetLastMemberInputMedium;
    //! The card user by number (the member centre). Null: the centre's read.
    std::function<std::unique_ptr<model::TCardUser>(int cardUserNum)> ReadCardUser;
    //! The card-user service's record of an IC card. Null: the local card services.
    std::function<std::unique_ptr<model::TCardUser>(int num, const std::string &printed, const std::string &physical)>
        LoadCardUser;
    //! The card's points; above -9999 when known. Null: the member rules' read.
    std::function<double(int cardUserNum, int cardType)> ReadCardPoint;
    //! The linked client's code and name by its number; none when unknown. Null: no client page.
    std::function<std::optional<std::pair<std::string, std::string>>(const std::string &clientNum, std::string &fid)>
        FindClient;
    //! The client's order count and amount at the server. Null: the totals stay hidden.
    std::function<std::pair<int, double>(const std::string &clientFid)> FindClientOrderSum;
    //! The card's usable coupons (the card user number). Null: none.
    std::function<std::unique_ptr<model::TTicketSendDetailArray>(int cardUserNum)> FindCoupons;
    //! Whether a coupon may be used at this branch. Null: every coupon.
    std::function<bool(const model::TTicketSendDetail &coupon)> IsForThisBranch;
    //! The branch as "<number>|<name>". Null: the session's cached branches.
    std::function<std::string(int branchNum)> BranchName;
    //! The customer screen; null: none.
    platform::display::ICustomerScreenOperations *CustomerScreen = nullptr;

    //! Whether the online state allows a switch or reissue (told when not). Null: the
    //! session's check.
    std::function<bool()> CheckOnlineState;

    // --- the actions (null: the cashier is told the entry is not built) ---------------------
    std::function<bool(model::TCardUser &card)> SetCardUserPassword;
    std::function<bool()> SetIcCardPassword;
    std::function<bool(int cardUserNum, const std::string &phone)> VerifySmsCode;
    //! The paid reissue screen (for a card parameter `DefaultReplaceMoney` other than 0).
    std::function<bool(const model::TCardUser &card)> ShowReissueCardForm;
    std::function<bool(const model::TCardUser &card)> ReissuePhysicalCard;
    std::function<bool(const std::string &cardUserNum)> CheckCardTypeUpgrade;
    std::function<void(int cardUserNum)> ShowCardUserDetailForm;

    //! These parts with the till's own reads and checks where none is given.
    CardQueryParts Filled() const;
};

class CardQueryModel
{
public:
    enum class Outcome { Open, Ok, Cancelled };
    enum class Picture { Lost, Locked, Replaced };
    enum class Page { Wallet, Statistics, Client, Coupons };
    enum class Button { Password, Switch, Reissue, Repair, Wallet, Upgrade, Detail };

    //! An IC card as read (its card user when the centre knows it), or a card user alone.
    CardQueryModel(std::string medium, std::optional<platform::TCardData> icCard,
                   std::unique_ptr<model::TCardUser> card, CardQueryParts parts);

    const std::string &Medium() const { return m_medium; }
    bool IsIc() const { return m_icCard.has_value(); }
    int DetailKey() const { return m_detailKey; }

    //! The text of a labelled field ("会员编号", "当前积分", ...); empty when not set.
    std::string Field(const std::string &label) const;
    bool FieldVisible(const std::string &label) const { return !m_hidden.count(label); }
    bool Shows(Picture picture) const { return m_pictures.count(picture) > 0; }
    bool PageVisible(Page page) const { return !m_hiddenPages.count(page); }
    bool ButtonVisible(Button button) const { return !m_hiddenButtons.count(button); }
    const std::string &WalletCaption() const { return m_walletCaption; }
    //! The card's operations the till's journal still holds open, with their amounts; empty
    //! for none.
    const std::string &OpenOperations() const { return m_openOperations; }

    //! The coupon grid: a header row, then a row per coupon (at least two rows in all).
    const std::vector<std::vector<std::string>> &CouponRows() const { return m_couponRows; }

    // --- actions --------------------------------------------------------------------------
    void Ok() { m_outcome = Outcome::Ok; }
    void Cancel() { m_outcome = Outcome::Cancelled; }
    //! Double click on the printed number: the IC card's physical number, else the card user's
    //! printed number.
    void ShowOtherNumber();
    void ChangePassword();
    void SwitchToElectronic();
    void Reissue();
    void CheckUpgrade();
    void ShowDetail();
    //! "显示消费券", also when the coupon page is first shown.
    void ShowCoupons();
    void OpenCouponPage();
    void Repair();
    //! A card found by phone or payment code that is electronic: the reissue button takes the
    //! switch button's place.
    void ShowReissueInPlace()
    {
        m_hiddenButtons.erase(Button::Reissue);
        m_hiddenButtons.insert(Button::Switch);
    }
    Outcome State() const { return m_outcome; }

private:
    void Fill();
    void FillMagnetic();
    void FillIc();
    void FillWallet();
    void FillPoints(int cardUserNum, int cardType);
    void FillClient();
    bool FillCentralIcState();
    std::string BranchText(int branchNum) const;
    void Set(const std::string &label, std::string text) { m_fields[label] = std::move(text); }
    void Hide(const std::string &label) { m_hidden.insert(label); }
    bool NotBuilt(const std::function<void()> &entry, const char *name);

    std::string m_medium;
    std::optional<platform::TCardData> m_icCard;
    std::unique_ptr<model::TCardUser> m_card;
    CardQueryParts m_parts;
    int m_detailKey = 0;
    bool m_busy = false;
    bool m_couponsShown = false;
    std::map<std::string, std::string> m_fields;
    std::set<std::string> m_hidden;
    std::set<Picture> m_pictures;
    std::set<Page> m_hiddenPages;
    std::set<Button> m_hiddenButtons;
    std::string m_walletCaption = cardquerytexts::kWalletOn;
    std::string m_openOperations;
    std::vector<std::vector<std::string>> m_couponRows;
    Outcome m_outcome = Outcome::Open;
};

// --- the card services both query screens start from the card they show ------------------

//! "修改密码": the IC card's own password when the card is on the reader, else the card user's
//! at the member centre; true when it was set.
bool ChangeQueriedCardPassword(bool onReader, model::TCardUser *card, const CardQueryParts &parts);

//! "切换为电子卡" of the card on the reader, for the member when one is known (its id and open
//! id, else empty); nothing while `busy` (a switch or reissue runs); true when switched.
bool SwitchQueriedCardToElectronic(const std::string &memberKey, const std::string &openId, bool &busy,
                                   const CardQueryParts &parts);

//! Where the two query screens' reissue rules differ.
struct ReissueRules
{
    //! The fee is the card type's `DefaultReplaceMoney` (else the card parameter's).
    bool FeeOfCardType = false;
    //! The SMS step needs a mobile number (else any phone number).
    bool MobileOnly = false;
};

//! "补发实体卡" for an electronic card user: the online state, the card's medium, the
//! cashier's yes, the card type, the SMS step when the member was found by phone, then the paid
//! reissue screen for a fee other than 0, else the card written at once; nothing while `busy`;
//! true when reissued.
bool ReissueQueriedCard(const model::TCardUser *card, const ReissueRules &rules, bool &busy,
                        const CardQueryParts &parts);

//! The screen's result: OK, cancelled (also after a service that closes it with cancel), or
//! never shown.
enum class CardQueryResult { Ok, Cancelled, NotShown };

//! Opens the card query for the medium ("电子卡" opens the magnetic screen, empty: the IC reader
//! in IC mode): with a card user number the centre's card user checked against the card number,
//! else the card-input dialog; an IC card is read and may reopen as an electronic card.
CardQueryResult ShowCardQueryForm(const std::string &cardNum, const std::string &secondNum, int cardUserNum,
                                  const std::string &medium, const CardQueryParts &parts,
                                  const std::function<void(CardQueryModel &)> &run);

} // namespace cards
