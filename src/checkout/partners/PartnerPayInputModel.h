// The partner payment dialogs without widgets: the gift company ("礼品公司消费"), the meal card
// ("餐卡消费") and the Douyin card ("抖音惠享卡消费") are one model; the table of each programme
// is data. The customer's pay code is looked up, the amount checked against what the code may
// spend and the programme charged inside OK; once OK closes, the charge is done and the caller
// keeps the tender. The charge is journaled in flight before the programme is called (a charge
// that cannot be journaled is not sent), and its answer marks it taken or removes it.
//
// A charge is never sent twice nor taken on the cashier's word alone: a reply lost on its way,
// or a gift company's "not paid" the cashier contests, is settled by the programme's pay log for
// the reference (a payment it shows is taken with its log id; one it does not show keeps the
// dialog open; a pay log that cannot answer gives the reference back through the refund
// routine). The Douyin card has no pay log: an attempt whose outcome is unknown is kept and
// another payment of that reference is refused until it is checked.
#pragma once

#include "checkout/tender/AmountInputModels.h"
#include "core/TDateTime.h"
#include "services/jsonrpc/PeerOutcome.h"
#include "services/rpc/GiftRpcService.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {
class IPrompt;
}
namespace model {
class TPayment;
class TPosOrder;
} // namespace model

namespace checkout {

class IPartnerRefunds;

enum class PartnerPayKind { GiftCompany, MealCard, DouyinCard };

//! The texts of one programme's dialog.
struct PartnerPayTexts
{
    const char *Caption;
    const char *Title;
    const char *BalanceLabel;
    const char *NotFound;
    const char *LookupErrorPrefix;
    const char *LookupFailureLog;
    const char *LookupFailureMessage;
    //! After the company name for a gift company.
    const char *NoBalance;
    const char *OverBalance;
    const char *NoResult;
    const char *FailedPrefix;
    //! The tender's name (a gift company's follows its company name and "-").
    const char *TenderName;
};

const PartnerPayTexts &PartnerPayTextsOf(PartnerPayKind kind);

//! The programme a tender of a partner charge belongs to, by its name; none for another tender.
std::optional<PartnerPayKind> PartnerKindOfTender(const std::string &tender);

//! The programme's pay log of a payment under `reference`: held (the payment into `paid`), not
//! held (the log proves it was not taken), or cannot tell (a read that failed or answered
//! nothing; the Douyin card keeps no pay log).
services::EHeld ReadPartnerPayLog(services::rpc::IGiftRpcService &gift,
                                  PartnerPayKind kind,
                                  const std::string &bookCode,
                                  const std::string &reference,
                                  std::unique_ptr<services::rpc::TQelConsume> &paid);

struct PartnerPayPorts
{
    core::IPrompt &Prompt;
    services::rpc::IGiftRpcService &Gift;
    //! Gives back a gift company's or meal card's reference whose payment could not be settled.
    IPartnerRefunds &Refunds;
    const core::IClock &Clock;
    std::string BookCode;
    int BranchNum = 0;
    std::string ShiftBizDay;
    std::string SaleMan;
    MachineIdSource MachineId = {};
    //! The server address holds ":8099": the gift company "2" has no balance limit.
    bool Port8099Mode = false;
    //! Called with the tender as it will be taken (without the programme's log id) before the
    //! programme is called: the charge is journaled in flight with its order. A raise: the
    //! journal cannot hold it, and nothing is charged. Empty: not journaled.
    std::function<void(const model::TPayment &tender)> BeginCharge = {};
    //! Called with the filled tender before the dialog closes: the charge is kept with its
    //! order (in place of the one in flight). Empty: not kept.
    std::function<void(const model::TPayment &tender)> KeepCharge = {};
    //! The charge in flight (or unknown) of the reference the programme proved it did not take:
    //! removed. Empty: none journaled.
    std::function<void(const model::TPayment &tender)> DropCharge = {};
    //! A Douyin payment of the reference whose outcome is unknown: kept, and asked before every
    //! payment of a reference. Empty: none kept.
    std::function<void(const model::TPayment &tender)> KeepUnknown = {};
    std::function<bool(const std::string &reference)> IsUnknown = {};
};

class PartnerPayInputModel
{
public:
    static constexpr const char *kOkCaption = "确定(F2)";
    static constexpr const char *kPayCodeLabel = "【请录入付款码：】";
    static constexpr const char *kCompanyLabel = "【请选择礼品公司：】";
    static constexpr const char *kCompanyText = "选择礼品公司";
    static constexpr std::size_t kMaxPayCodeLength = 90;
    //! The keys of the touch keypad that are no characters, and the one-key buttons.
    static constexpr const char *kPadOk = "确定";
    static constexpr const char *kPadCancel = "取消";
    static constexpr const char *kCancelCaption = "取消(F12)";
    static constexpr const char *kLookUpCaption = "查询";
    static constexpr const char *kCompanyCaption = "(F4)";
    static constexpr const char *kClearCaption = "清除";
    //! The keypad works from this long after the dialog showed: the tap that opened the dialog
    //! types nothing into it.
    static constexpr int kKeypadDelayMs = 200;

    //! `tender` holds the order reference in `PaymentAcctNO`; `companies` are the gift
    //! companies (the gift-company dialog only).
    PartnerPayInputModel(PartnerPayKind kind,
                         model::TPosOrder &order,
                         model::TPayment &tender,
                         PartnerPayPorts ports,
                         std::vector<services::rpc::TQelCompany> companies = {});

    const PartnerPayTexts &Texts() const noexcept { return m_texts; }
    void Show();
    //! The company box (-1: none).
    void ChooseCompany(int index);
    //! The gift companies as a touch list (F4, the company button); the one chosen is selected.
    //! False when the list was closed without a choice (the selection stays).
    bool PickCompany();
    //! Whether the pay-code edit takes the character: the meal card's code is digits, letters
    //! and "=" (Backspace and Enter are keys, not characters); the others take any.
    bool PayCodeTakes(char32_t c) const noexcept;
    //! The look-up of the code (Enter in the code edit).
    void LookUp(const std::string &code);
    //! OK with the typed amount: Closed once charged (the tender is filled).
    AmountOk Ok(const std::string &amountText);

    const std::string &DueText() const noexcept { return m_dueText; }
    const std::string &AmountText() const noexcept { return m_amountText; }
    //! The code's balance as shown ("0.00"; two blanks when it has no limit) and whether red.
    const std::string &CardBalanceText() const noexcept { return m_cardBalanceText; }
    bool CardBalanceRed() const noexcept { return m_cardBalanceRed; }
    double CardBalance() const noexcept { return m_cardBalance; }
    const std::vector<std::string> &CompanyNames() const noexcept { return m_companyNames; }
    int SelectedCompany() const noexcept { return m_selected; }
    bool CompanyRed() const noexcept { return m_companyRed; }
    bool CompanyVisible() const noexcept { return m_kind == PartnerPayKind::GiftCompany; }

private:
    bool Unlimited() const;
    services::rpc::TQelConsumeRequst Request(double amount, const std::string &payTime) const;
    std::unique_ptr<services::rpc::TQelConsume>
    Send(const services::rpc::TQelConsumeRequst &request);
    //! The programme's pay log of the reference.
    services::EHeld AskPayLog(std::unique_ptr<services::rpc::TQelConsume> &paid);
    //! A payment whose outcome nobody can tell: what the programme booked is given back (true
    //! when the refund went through).
    bool GiveBack(double amount, core::TDateTime payTime);
    //! A payment whose answer was lost or contested, settled by the pay log.
    AmountOk Settle(double amount, core::TDateTime payTime, const std::string &refusal);
    //! `tender` as the charge takes it; `paid` (the programme's answer) gives its log ids.
    void Fill(model::TPayment &tender,
              double amount,
              core::TDateTime payTime,
              const services::rpc::TQelConsume *paid) const;
    //! The charge taken: the dialog's tender filled and kept.
    void Take(double amount, core::TDateTime payTime, const services::rpc::TQelConsume &paid);
    //! The charge proved not taken: its journal entry removed.
    void Drop(double amount);
    //! A charge of the reference left open (its answer never came): read back before another.
    std::optional<AmountOk> SettleOpenCharge(double amount);

    PartnerPayKind m_kind;
    const PartnerPayTexts &m_texts;
    model::TPosOrder &m_order;
    model::TPayment &m_tender;
    PartnerPayPorts m_ports;
    std::vector<services::rpc::TQelCompany> m_companies;
    std::vector<std::string> m_companyNames;
    int m_selected = -1;
    bool m_companyRed = false;
    services::rpc::TQelCompany m_company;
    std::string m_payCode;
    double m_cardBalance = 0;
    std::string m_cardBalanceText = "0.00";
    bool m_cardBalanceRed = false;
    std::string m_dueText;
    std::string m_amountText;
    std::string m_reference;
    //! Set once a payment of the reference was given back: the reference takes no other.
    std::string m_givenBack;
};

} // namespace checkout
