// The member query ("会员查询") without widgets: one member card and its holder - the card's
// face data, the member's identity and the card wallet - found on the IC reader or through the
// card-input dialog, and the services that start from it: the card password, the switch of
// an IC card to an electronic card, the physical reissue of an electronic card, the member
// detail and the member's change wallet. The card services are the card query's own.
#pragma once

#include "cards/iccard/IcCardRoutines.h"
#include "cards/query/CardQueryModel.h"
#include "model/cards.h"
#include "model/memberdto.h"
#include "platform/cards/ISmartCardService.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace cards {

namespace customerquerytexts {
inline constexpr const char *kCaption = "会员查询";
inline constexpr const char *kOperation = "会员卡查询";
inline constexpr const char *kNoMember = "未查询到有效会员！";
inline constexpr const char *kNeedsMember = "该功能仅支持有身份信息的储值卡。";
inline constexpr const char *kWalletOpened = "开启零钱包成功！";
inline constexpr const char *kWalletClosed = "关闭零钱包成功！";
inline constexpr const char *kPasswordRight = "修改卡密码";
inline constexpr const char *kReplacedLog = "会员卡[%d]表面卡号[%s]物理卡号[%s][%s]";
inline constexpr const char *kMarkStart = "开始在线切换实体电子卡";
inline constexpr const char *kMarkDone = "完成在线切换实体电子卡";
inline constexpr const char *kMarkFailed = "切换为电子卡，清除卡内数据失败";
inline constexpr const char *kPermanent = "永久有效";
inline constexpr const char *kUnknown = "未知";
} // namespace customerquerytexts

struct CustomerQueryParts
{
    //! The card query's reads, checks and card services (prompt, reader, input dialog, the last
    //! member input, password, switch, reissue, detail, customer screen, online check).
    CardQueryParts Card;
    //! The steps every IC screen applies to a card just read (the online switch is this
    //! screen's own, after them).
    IcReadSteps IcSteps;
    //! The till's medium when the caller names none ("IC卡" or "磁条卡").
    std::string DefaultMedium = "磁条卡";
    //! The tenant marks an electronic card user's physical IC card electronic when it is shown.
    bool AutoMarkElectronic = false;
    //! The member by card user number and by phone; null when none. Null: the member centre.
    std::function<std::unique_ptr<model::TCustomerDTO>(int cardUserNum)> ReadMemberByCardUserNum;
    std::function<std::unique_ptr<model::TCustomerDTO>(const std::string &phone)> ReadMemberByPhone;
    //! The logged-in user's right (resource, action), told when refused. Null: the till's rights.
    std::function<bool(const std::string &resource, const std::string &action)> CheckPrivilege;
    //! Whether the member centre's parameters allow the member's coin wallet. Null: the
    //! tenant's CRM member parameters.
    std::function<bool()> CoinWalletAllowed;
    //! Switches the member's change wallet at the member centre. Null: the member centre.
    std::function<void(const std::string &customerId, bool enable)> SetCoinWallet;

    //! These parts with the till's own reads and checks where none is given.
    CustomerQueryParts Filled() const;
};

class CustomerQueryModel
{
public:
    enum class Outcome { Open, Ok, Cancelled };
    enum class Button { Password, Switch, Reissue, Detail, Wallet };

    //! The fields by their control names, in the screen's order: "默认卡信息", "身份信息" and
    //! "默认卡钱包".
    static const std::vector<const char *> &CardFields();
    static const std::vector<const char *> &MemberFields();
    static const std::vector<const char *> &WalletFields();

    //! An IC card as read, or a card user found by number; the card user and the member when
    //! known. `reissueOffered`: the member was found by phone or payment code.
    CustomerQueryModel(std::string medium, std::optional<platform::TCardData> icCard,
                       std::unique_ptr<model::TCardUser> card, std::unique_ptr<model::TCustomerDTO> member,
                       bool reissueOffered, CustomerQueryParts parts);

    const std::string &Medium() const { return m_medium; }
    bool IsIc() const { return m_icCard.has_value(); }
    int CardUserNum() const;
    const model::TCustomerDTO *Member() const { return m_member.get(); }

    //! The text of a field by its control name ("flPrintNum", "flPoint", ...).
    std::string Field(const std::string &name) const;
    //! Its label ("卡发票次数" reads "赠送金额" for a card known by number).
    std::string Caption(const std::string &name) const;
    bool FieldVisible(const std::string &name) const { return !m_hidden.count(name); }
    bool ButtonVisible(Button button) const { return !m_hiddenButtons.count(button); }
    //! The visible buttons from the left, closed up.
    std::vector<Button> ButtonRow() const;
    const std::string &WalletCaption() const { return m_walletCaption; }
    //! The replaced-card picture: the member's card has another physical number than this card.
    bool ShowsReplaced() const { return m_replaced; }

    // --- actions --------------------------------------------------------------------------
    void Ok() { m_outcome = Outcome::Ok; }
    void Cancel() { m_outcome = Outcome::Cancelled; }
    void ChangePassword();
    void SwitchToElectronic();
    void Reissue();
    void ShowDetail();
    void ToggleWallet();
    Outcome State() const { return m_outcome; }

private:
    void Fill();
    void FillMember();
    void FillMagnetic();
    void FillIc();
    void MarkElectronic();
    void FillWallet();
    void ShowOnCustomerScreen();
    void Log(const std::string &line, bool error = false) const;
    void Set(const std::string &name, std::string text) { m_fields[name] = std::move(text); }
    void Hide(const std::string &name) { m_hidden.insert(name); }
    void Show(const std::string &name) { m_hidden.erase(name); }

    std::string m_medium;
    std::optional<platform::TCardData> m_icCard;
    std::unique_ptr<model::TCardUser> m_card;
    std::unique_ptr<model::TCustomerDTO> m_member;
    CustomerQueryParts m_parts;
    bool m_busy = false;
    bool m_replaced = false;
    bool m_walletOfMember = false;
    std::map<std::string, std::string> m_fields;
    std::map<std::string, std::string> m_captions;
    std::set<std::string> m_hidden;
    std::set<Button> m_hiddenButtons;
    std::string m_walletCaption = cardquerytexts::kWalletOn;
    Outcome m_outcome = Outcome::Open;
};

//! The screen's result: OK, cancelled (also after a service that closes it with cancel), or
//! never shown.
enum class CustomerQueryResult { Ok, Cancelled, NotShown };

//! Opens the member query for the medium ("电子卡" works as "磁条卡", empty: the till's medium):
//! with a card user number (the reopening for an electronic card) the centre's card user
//! checked against the printed number, else the card-input dialog; an IC card is read from the
//! reader and reopens as its electronic card as often as it turns out to be one.
CustomerQueryResult ShowCustomerQueryForm(const std::string &printedNum, int cardUserNum, const std::string &medium,
                                          const CustomerQueryParts &parts,
                                          const std::function<void(CustomerQueryModel &)> &run);

} // namespace cards
