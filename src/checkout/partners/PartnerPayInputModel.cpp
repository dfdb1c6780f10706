/*
 * Takes one payment from a gift company, a meal card or a Douyin card by pay code. LookUp stores
 * the code, company and balance that Ok later spends from, while Show puts the balance back to
 * zero and offers the order's balance as the amount. Ok checks the amount, clears up any earlier
 * open attempt under the reference, journals the charge and only then sends it. A clear answer
 * ends in Take or Drop; a lost or contested one goes through Settle, which trusts the pay log and
 * turns to a refund when the log cannot answer. The reference copied at construction ties the
 * request, the pay log and the refund together.
 */
#include "checkout/partners/PartnerPayInputModel.h"

#include "checkout/ports/IPartnerRefunds.h"
#include "core/Codec.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "model/sales.h"
#include "platform/MachineIdentity.h"

#include <cmath>
#include <optional>

namespace checkout {

namespace {

using services::rpc::TQelConsume;
using services::rpc::TQelConsumeRequst;

// Fill writes this after a gift company's name and PartnerKindOfTender recognises the tender by
// it, so a new text here would leave tenders stored under the old one unrecognised.
constexpr const char *kPartnerPay = "第三方支付";
// Asked only for a gift company; the placeholder takes the programme's own message. Confirming
// leads to a pay-log query, cancelling drops the charge.
constexpr const char *kContested = "支付失败[%s], "
                                   "请核实顾客段是否已扣款？核实客人手机上已支付成功请按【确定】继"
                                   "续支付,无法核实请按【取消】返回重新结算！";
// The placeholder takes the failure text. The finished sentence is kept in m_givenBack and shown
// again at each later OK.
constexpr const char *kGivenBack = "第三方支付结果未知，已发起退款处理：%s";
constexpr const char *kDouyinUnknown = "抖音惠享卡支付结果未知，请核实后再操作！";
constexpr const char *kOpenUnknown = "单据[%s]的%s支付结果未知，请核实后再操作！";
constexpr const char *kNotJournaled = "%s支付记录无法保存，本次未扣款，请检查后重试！";

std::string Trimmed(const std::string &text)
{
    return std::string(core::TrimControl(text));
}

// An empty source falls back to the platform's id, so a caller needs to supply one only to
// override it.
std::string MachineIdOf(const MachineIdSource &source)
{
    return source ? source() : platform::MachineId();
}

// The whole trimmed text has to be a number: "12.5" is read as 12.5, while "12a" stops after two
// of three characters and is refused. On false the caller must not use `amount`, which may already
// have been written.
bool ReadAmount(const std::string &text, double &amount)
{
    const std::string trimmed = Trimmed(text);
    if (trimmed.empty())
        return false;
    try {
        std::size_t used = 0;
        amount = std::stod(trimmed, &used);
        // stod also accepts "inf" and "nan", and a NaN would slip through the balance comparisons
        // in Ok because each of them would be false.
        return used == trimmed.size() && std::isfinite(amount);
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

// The tables are static, so the reference a model keeps in m_texts stays valid. Their values are
// positional and must follow the field order of PartnerPayTexts; OverBalance must keep two number
// placeholders, the amount first and the balance second.
const PartnerPayTexts &PartnerPayTextsOf(PartnerPayKind kind)
{
    static const PartnerPayTexts gift{
        "礼品公司消费",
        "请输入本次使用金额",
        "礼品卡额",
        "未找到有效会员！",
        "查询会员错误：",
        "查询会员失败：",
        "未找到有效会员！",
        "礼品卡余额不足, 无法支付！",
        "本次使用礼品卡额[%.2f]不能超过礼品卡余额[%.2f]，请重新输入！",
        "第三方支付支付错误,请重试！",
        "第三方支付支付错误：",
        kPartnerPay};
    static const PartnerPayTexts meal{"餐卡消费",
                                      "请输入本次使用餐卡金额",
                                      "餐卡余额",
                                      "未找到有效会员！",
                                      "查询会员错误：",
                                      "餐卡查询会员失败：",
                                      "未找到有效会员！",
                                      "餐卡余额不足, 无法支付！",
                                      "本次使用餐卡金额[%.2f]不能超过餐卡余额[%.2f]，请重新输入！",
                                      "餐卡支付错误,请重试！",
                                      "餐卡支付错误：",
                                      "餐卡"};
    static const PartnerPayTexts douyin{
        "抖音惠享卡消费",
        "请输入本次使用卡金额",
        "抖音余额",
        "未找到有效抖音惠享卡！",
        "查询卡错误：",
        "抖音卡查询会员失败：",
        "未找到抖音惠享卡！",
        "抖音卡余额不足, 无法支付！",
        "本次使用卡金额[%.2f]不能超过抖音卡余额[%.2f]，请重新输入！",
        "抖音卡支付错误,请重试！",
        "抖音卡支付错误：",
        "抖音惠享卡"};
    switch (kind) {
    case PartnerPayKind::GiftCompany:
        return gift;
    case PartnerPayKind::MealCard:
        return meal;
    case PartnerPayKind::DouyinCard:
        break;
    }
    return douyin;
}

// The order and tender are held by reference and must outlive the model. The reference number is
// copied because Fill later overwrites PaymentAcctNO with the company name for a gift company.
PartnerPayInputModel::PartnerPayInputModel(PartnerPayKind kind,
                                           model::TPosOrder &order,
                                           model::TPayment &tender,
                                           PartnerPayPorts ports,
                                           std::vector<services::rpc::TQelCompany> companies)
    : m_kind(kind)
    , m_texts(PartnerPayTextsOf(kind))
    , m_order(order)
    , m_tender(tender)
    , m_ports(std::move(ports))
    , m_companies(std::move(companies))
    , m_reference(tender.PaymentAcctNO)
{}

// Resets what is displayed and proposes the full order balance as the amount. The company names
// are filled in the order of m_companies, so an index into one list is valid in the other.
void PartnerPayInputModel::Show()
{
    m_cardBalance = 0;
    m_cardBalanceText = "0.00";
    m_cardBalanceRed = false;
    m_dueText = core::Format("%.2f", m_order.OrderBalance);
    m_amountText = m_dueText;
    m_companyNames.clear();
    if (m_kind != PartnerPayKind::GiftCompany)
        return;
    for (const auto &company : m_companies)
        m_companyNames.push_back(company.CompanyName);
    // The first company is preselected; an empty list gives -1, which LookUp answers with a
    // request to choose.
    ChooseCompany(m_companies.empty() ? -1 : 0);
}

// An index outside the list counts as no selection. A valid one also copies the company, which
// Unlimited, Request and Fill read, and clears the red mark set by LookUp.
void PartnerPayInputModel::ChooseCompany(int index)
{
    m_selected = index >= 0 && index < static_cast<int>(m_companies.size()) ? index : -1;
    if (m_selected >= 0) {
        m_company = m_companies[m_selected];
        m_companyRed = false;
    }
}

// Returns false before Show has filled the names, or when there are no companies. The chosen index
// is checked against the list before it is narrowed to int.
bool PartnerPayInputModel::PickCompany()
{
    if (m_companyNames.empty())
        return false;
    const std::optional<std::size_t> chosen = m_ports.Prompt.selectCombo(m_companyNames);
    if (!chosen || *chosen >= m_companyNames.size())
        return false;
    ChooseCompany(static_cast<int>(*chosen));
    return true;
}

bool PartnerPayInputModel::PayCodeTakes(char32_t c) const noexcept
{
    if (m_kind != PartnerPayKind::MealCard)
        return true;
    return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z')
           || c == U'=';
}

// Company "8" has no limit in either mode, company "2" only in Port8099Mode. The answer depends on
// the company currently held in m_company, and the two card programmes always have a limit.
bool PartnerPayInputModel::Unlimited() const
{
    return m_kind == PartnerPayKind::GiftCompany
           && (m_company.CompanyId == "8" || (m_company.CompanyId == "2" && m_ports.Port8099Mode));
}

// Reads the balance behind a code. A gift company needs a selection and a code, and says which one
// is lacking; the card dialogs ignore an empty code silently. A call that throws, an empty answer
// and a refusal each end with their own message.
void PartnerPayInputModel::LookUp(const std::string &code)
{
    const std::string trimmed = Trimmed(code);
    if (m_kind == PartnerPayKind::GiftCompany) {
        if (m_selected < 0) {
            m_companyRed = true;
            m_ports.Prompt.message("请选择礼品公司！");
            return;
        }
        if (trimmed.empty()) {
            m_ports.Prompt.message("请输入付款码！");
            return;
        }
        // Takes the company afresh from the list so that the look-up, the limit rule and the later
        // charge speak of the same one.
        m_company = m_companies[m_selected];
    } else if (trimmed.empty()) {
        return;
    }
    m_payCode = trimmed;
    std::unique_ptr<services::rpc::TQelMember> member;
    try {
        switch (m_kind) {
        case PartnerPayKind::GiftCompany:
            member = m_ports.Gift.QelReadMember(
                m_ports.BookCode, m_ports.BranchNum, m_company.CompanyId, m_payCode);
            break;
        case PartnerPayKind::MealCard:
            member = m_ports.Gift.QxnReadMember(m_ports.BookCode, m_ports.BranchNum, m_payCode);
            break;
        case PartnerPayKind::DouyinCard:
            member = m_ports.Gift.DyReadMember(m_ports.BookCode, m_ports.BranchNum, m_payCode);
            break;
        }
    } catch (const std::exception &e) {
        core::LogError(m_texts.LookupFailureLog + std::string(e.what()));
        m_ports.Prompt.message(m_texts.LookupFailureMessage);
        return;
    }
    if (!member) {
        m_ports.Prompt.message(m_texts.NotFound);
        return;
    }
    // The programme did answer here, so the cashier sees its own reason instead of the general
    // failure text.
    if (member->Refused) {
        m_ports.Prompt.message(m_texts.LookupErrorPrefix + member->Msg);
        return;
    }
    // Has to come before the balance test, or an unlimited company reporting a zero balance would
    // be turned away. The -1 is only a mark: Ok asks Unlimited() first and then skips the
    // comparison.
    if (Unlimited()) {
        m_cardBalance = -1;
        m_cardBalanceText = "  ";
        m_cardBalanceRed = false;
        return;
    }
    // Less than a thousandth counts as empty, so a rounding remainder such as 0.0004 is refused
    // while 0.01 can be spent.
    if (member->Balance < 0.001) {
        m_ports.Prompt.message(
            (m_kind == PartnerPayKind::GiftCompany ? m_company.CompanyName : std::string())
            + m_texts.NoBalance);
        return;
    }
    m_cardBalance = member->Balance;
    m_cardBalanceText = core::Format("%.2f", m_cardBalance);
    m_cardBalanceRed = true;
}

// PosOrderNo carries m_reference, the same key AskPayLog queries and GiveBack refunds. If they
// differed, a charge whose answer was lost could not be found again.
TQelConsumeRequst PartnerPayInputModel::Request(double amount, const std::string &payTime) const
{
    TQelConsumeRequst request;
    request.SystemBookCode = m_ports.BookCode;
    request.BranchNum = m_ports.BranchNum;
    request.Credentials = m_payCode;
    request.ShiftBizDay = m_ports.ShiftBizDay;
    request.SaleMan = m_ports.SaleMan;
    request.PosOrderNo = m_reference;
    request.SupportMultiPay = false;
    request.UseMoney = amount;
    request.PayTime = payTime;
    if (m_kind == PartnerPayKind::GiftCompany)
        request.Id = m_company.CompanyId;
    return request;
}

// Lets exceptions through and may return null. Ok treats both as an unknown outcome, not as a
// refusal.
std::unique_ptr<TQelConsume> PartnerPayInputModel::Send(const TQelConsumeRequst &request)
{
    switch (m_kind) {
    case PartnerPayKind::GiftCompany:
        return m_ports.Gift.QelCommonPay(request.SystemBookCode, request);
    case PartnerPayKind::MealCard:
        return m_ports.Gift.QxnCommonPay(request.SystemBookCode, request);
    case PartnerPayKind::DouyinCard:
        break;
    }
    return m_ports.Gift.DyCommonPay(request.SystemBookCode, request);
}

// The Douyin card returns at once, without a call and with `paid` untouched. For the others `paid`
// receives whatever the log answered, so its presence alone does not mean the payment was taken;
// the returned value decides.
services::EHeld ReadPartnerPayLog(services::rpc::IGiftRpcService &gift,
                                  PartnerPayKind kind,
                                  const std::string &bookCode,
                                  const std::string &reference,
                                  std::unique_ptr<TQelConsume> &paid)
{
    if (kind == PartnerPayKind::DouyinCard)
        return services::EHeld::CannotTell;
    std::string why;
    const services::EHeld held = services::ReadBack(
        [&]() -> std::optional<bool> {
            // The last argument is false to ask about the payment; PartnerRefunds passes true when
            // it looks for the refund.
            paid = kind == PartnerPayKind::GiftCompany ? gift.QelReadPayLog(bookCode, reference, false)
                                                       : gift.QxnReadPayLog(bookCode, reference, false);
            // No answer proves nothing. Reported as false it would read as "not taken", and the
            // callers would drop a charge that may have gone through.
            if (!paid)
                return std::nullopt;
            return paid->PayState == 1;
        },
        &why);
    if (held == services::EHeld::CannotTell)
        core::LogError(core::Format("单据号[%s]支付查询失败：%s", reference, why));
    return held;
}

// The reverse of the naming in Fill: the two card programmes match by full name, a gift company by
// its ending.
std::optional<PartnerPayKind> PartnerKindOfTender(const std::string &tender)
{
    if (tender == PartnerPayTextsOf(PartnerPayKind::MealCard).TenderName)
        return PartnerPayKind::MealCard;
    if (tender == PartnerPayTextsOf(PartnerPayKind::DouyinCard).TenderName)
        return PartnerPayKind::DouyinCard;
    const std::string suffix = std::string("-") + kPartnerPay;
    // "ABC-第三方支付" and the bare "第三方支付" are both a gift company's. "-第三方支付" with nothing before the
    // dash is not, because the name must be longer than the suffix.
    if (tender == kPartnerPay
        || (tender.size() > suffix.size() && tender.compare(tender.size() - suffix.size(), suffix.size(), suffix) == 0))
        return PartnerPayKind::GiftCompany;
    return std::nullopt;
}

services::EHeld PartnerPayInputModel::AskPayLog(std::unique_ptr<TQelConsume> &paid)
{
    return ReadPartnerPayLog(m_ports.Gift, m_kind, m_ports.BookCode, m_reference, paid);
}

// Refunds through a separate tender, so the dialog's own stays unfilled. No log id is set, since
// the lost answer would have brought it; the refund has to be found by the reference. The bill
// number is the reference for a gift company and the pay code for a meal card, as the refund
// request expects.
bool PartnerPayInputModel::GiveBack(double amount, core::TDateTime payTime)
{
    model::TPayment charge;
    charge.SystemBookCode = m_ports.BookCode;
    charge.BranchNum = m_ports.BranchNum;
    charge.PaymentAcctNO = m_reference;
    charge.PaymentBillNo = m_kind == PartnerPayKind::GiftCompany ? m_reference : m_payCode;
    charge.PaymentAuditor = m_company.CompanyId;
    charge.PaymentMoney = amount;
    charge.PaymentTime = payTime;
    charge.PaymentMachine = MachineIdOf(m_ports.MachineId);
    std::string message;
    const bool refunded = m_kind == PartnerPayKind::GiftCompany
                              ? m_ports.Refunds.RefundQelPayment(m_reference, charge, message)
                              : m_ports.Refunds.RefundQxnMealCardPayment(charge, message);
    core::LogWarn(core::Format(
        "单据号[%s]支付结果未知，退款%s%s", m_reference, refunded ? "完成" : "未完成", message));
    return refunded;
}

// `refusal` is what the cashier reads if the log shows no payment, and it becomes part of the
// give-back text if the log cannot tell. Only a payment the log holds closes the dialog.
AmountOk
PartnerPayInputModel::Settle(double amount, core::TDateTime payTime, const std::string &refusal)
{
    std::unique_ptr<TQelConsume> paid;
    switch (AskPayLog(paid)) {
    case services::EHeld::Held:
        core::LogInfo(
            core::Format("单据号[%s]LogId[%s]外部单号[%s]公司[%s]支付查询确认为支付成功。",
                         m_reference,
                         paid->PaymentLogId,
                         paid->OutLogId,
                         m_company.CompanyName));
        Take(amount, payTime, *paid);
        return AmountOk::Closed;
    case services::EHeld::NotHeld:
        Drop(amount);
        m_ports.Prompt.message(refusal);
        return AmountOk::FocusBack;
    case services::EHeld::CannotTell:
        break;
    }
    // nobody can say whether the customer paid: what the programme booked is given back, and
    // this reference takes no other payment; a refund not proved done leaves the charge in
    // flight for the login's read-back
    if (GiveBack(amount, payTime))
        Drop(amount);
    // Set whether or not the refund went through, so in both cases Ok refuses another charge under
    // this reference.
    m_givenBack = core::Format(kGivenBack, refusal);
    m_ports.Prompt.message(m_givenBack);
    return AmountOk::FocusBack;
}

// Serves the journal entry before the call, with `paid` null and the log ids empty, as well as the
// final tender. Using one routine keeps both records alike apart from what the programme's answer
// adds.
void PartnerPayInputModel::Fill(model::TPayment &tender,
                                double amount,
                                core::TDateTime payTime,
                                const TQelConsume *paid) const
{
    tender.PaymentTime = payTime;
    tender.PaymentPayBy = m_kind == PartnerPayKind::GiftCompany
                              ? m_company.CompanyName + "-" + kPartnerPay
                              : std::string(m_texts.TenderName);
    tender.PaymentReceive = amount;
    tender.PaymentMoney = amount;
    tender.PaymentPaid = amount;
    tender.PaymentChange = 0;
    tender.PaymentBalance = 0;
    tender.PaymentMachine = MachineIdOf(m_ports.MachineId);
    // These two sources must agree with GiveBack, because later refunds read the bill number back
    // from the tender.
    tender.PaymentBillNo = m_kind == PartnerPayKind::GiftCompany ? m_reference : m_payCode;
    tender.PaymentTransactionNo = paid ? paid->PaymentLogId : std::string();
    tender.PaymentPoint = 0;
    tender.AccountBankNum = 0;
    if (m_kind == PartnerPayKind::GiftCompany) {
        // A code over the limit is left out whole, not cut: 90 characters are stored, 91 give an
        // empty field. A shortened code would look like a real one.
        tender.PaymentPaycode = m_payCode.size() > kMaxPayCodeLength ? std::string() : m_payCode;
        // From here on the gift tender no longer holds the order reference in this field; it is
        // found in PaymentBillNo instead.
        tender.PaymentAcctNO = m_company.CompanyName;
        tender.PaymentAuditor = m_company.CompanyId;
        tender.PaymentMemo = paid ? paid->OutLogId : std::string();
    }
}

// The tender is filled before the journal is called, so a journal that throws still leaves the
// caller a complete tender for money already taken.
void PartnerPayInputModel::Take(double amount, core::TDateTime payTime, const TQelConsume &paid)
{
    Fill(m_tender, amount, payTime, &paid);
    if (m_ports.KeepCharge) {
        // the charge is done whatever the journal says: the tender goes on the order (a charge
        // left in flight is read back by the login)
        try {
            m_ports.KeepCharge(m_tender);
        } catch (const std::exception &e) {
            core::LogError(core::Format("单据号[%s]第三方支付记录保存失败：%s", m_reference, e.what()));
        }
    }
}

// Works on a copy, because the dialog stays open or goes on to a new charge and its tender must
// not look paid. A failed removal is logged and not passed on.
void PartnerPayInputModel::Drop(double amount)
{
    if (!m_ports.DropCharge)
        return;
    model::TPayment pending;
    pending.Assign(&m_tender);
    Fill(pending, amount, m_ports.Clock.Now(), nullptr);
    // a charge left in flight is read back by the login, which drops it there
    try {
        m_ports.DropCharge(pending);
    } catch (const std::exception &e) {
        core::LogError(core::Format("单据号[%s]第三方支付记录删除失败：%s", m_reference, e.what()));
    }
}

// An empty result means nothing stands in the way and Ok may charge. It comes back when no attempt
// is open, or when the log shows the open one was not taken and its entry has been dropped.
std::optional<AmountOk> PartnerPayInputModel::SettleOpenCharge(double amount)
{
    if (m_kind == PartnerPayKind::DouyinCard || !m_ports.IsUnknown || !m_ports.IsUnknown(m_reference))
        return std::nullopt;
    std::unique_ptr<TQelConsume> paid;
    switch (AskPayLog(paid)) {
    case services::EHeld::Held:
        core::LogInfo(core::Format("单据号[%s]LogId[%s]未结账的第三方支付查询确认为支付成功。", m_reference,
                                   paid->PaymentLogId));
        // The earlier attempt may have been for another sum, so the log's amount wins: with 30 in
        // the log and 50 typed now, the tender records 30. The typed amount is used only when the
        // log gives none.
        Take(paid->UseMoney > 0.001 ? paid->UseMoney : amount, m_ports.Clock.Now(), *paid);
        return AmountOk::Closed;
    case services::EHeld::NotHeld:
        Drop(amount);
        return std::nullopt;
    case services::EHeld::CannotTell:
        break;
    }
    // No refund is tried here, unlike in Settle: the open charge stays as it is and the cashier
    // can press OK again to repeat the query.
    m_ports.Prompt.message(core::Format(kOpenUnknown, m_reference, m_texts.TenderName));
    return AmountOk::FocusBack;
}

// The checks before BeginCharge can end the call without a new charge being sent. FocusBack keeps
// the dialog open; Closed means the tender is filled.
AmountOk PartnerPayInputModel::Ok(const std::string &amountText)
{
    double amount = 0;
    if (!ReadAmount(amountText, amount))
        return AmountOk::FocusBack;
    // The margin absorbs floating-point noise: with a balance of 50.00, an amount of 50.00 passes
    // and 50.01 is refused.
    if (!Unlimited() && amount > m_cardBalance + 0.001) {
        m_ports.Prompt.message(core::Format(m_texts.OverBalance, amount, m_cardBalance));
        return AmountOk::FocusBack;
    }
    // Caps the charge at what is due: 50 typed against 30 due charges 30. Comparing absolute
    // values makes the cap work for a negative order balance as well.
    if (std::fabs(amount) > std::fabs(m_order.OrderBalance))
        amount = m_order.OrderBalance;
    if (!m_givenBack.empty()) {
        m_ports.Prompt.message(m_givenBack);
        return AmountOk::FocusBack;
    }
    // With no pay log to ask, an unknown Douyin attempt cannot be settled here, so it blocks the
    // reference.
    if (m_kind == PartnerPayKind::DouyinCard && m_ports.IsUnknown
        && m_ports.IsUnknown(m_reference)) {
        m_ports.Prompt.message(kDouyinUnknown);
        return AmountOk::FocusBack;
    }
    // Must run before the new entry is journaled and sent; otherwise a payment the programme
    // already holds under this reference would be charged a second time.
    if (const std::optional<AmountOk> settled = SettleOpenCharge(amount))
        return *settled;
    // One timestamp goes into the journal entry, the request and the final tender, so the records
    // of a charge agree.
    const core::TDateTime payTime = m_ports.Clock.Now();
    // the charge in flight is on the journal before the first byte of the call leaves
    model::TPayment pending;
    pending.Assign(&m_tender);
    Fill(pending, amount, payTime, nullptr);
    if (m_ports.BeginCharge) {
        try {
            m_ports.BeginCharge(pending);
        } catch (const std::exception &e) {
            // Returning here keeps the promise in the message: Send has not been reached, so the
            // customer was not charged.
            core::LogError(core::Format("单据号[%s]第三方支付记录保存失败，未扣款：%s", m_reference, e.what()));
            m_ports.Prompt.message(core::Format(kNotJournaled, m_texts.TenderName));
            return AmountOk::FocusBack;
        }
    }
    const TQelConsumeRequst request =
        Request(amount, core::FormatDateTime("yyyy-mm-dd hh:nn:ss", payTime));
    std::unique_ptr<TQelConsume> paid;
    std::string failure;
    try {
        paid = Send(request);
        // An empty answer and an exception both leave a text in `failure`, and that text is what
        // marks the outcome as unknown below.
        if (!paid)
            failure = m_texts.NoResult;
    } catch (const std::exception &e) {
        core::LogError(m_texts.FailedPrefix + std::string(e.what()));
        failure = m_texts.FailedPrefix + std::string(e.what());
    }
    if (!failure.empty()) {
        // the charge may have gone through with its answer lost
        if (m_kind != PartnerPayKind::DouyinCard)
            return Settle(amount, payTime, failure);
        // Keeping the attempt is what lets IsUnknown stop the next OK for the same reference. A
        // failure to keep it is logged, and the cashier still sees the original error.
        if (m_ports.KeepUnknown) {
            try {
                m_ports.KeepUnknown(pending);
            } catch (const std::exception &e) {
                core::LogError(core::Format("单据号[%s]第三方支付记录保存失败：%s", m_reference, e.what()));
            }
        }
        m_ports.Prompt.message(failure);
        return AmountOk::FocusBack;
    }
    if (paid->PayState == 1) {
        Take(amount, payTime, *paid);
        return AmountOk::Closed;
    }
    const std::string refusal = m_texts.FailedPrefix + paid->Msg;
    // For the two card programmes an answered refusal is final, so the journal entry can go at
    // once.
    if (m_kind != PartnerPayKind::GiftCompany) {
        Drop(amount);
        m_ports.Prompt.message(refusal);
        return AmountOk::FocusBack;
    }
    // the cashier may contest the company's "not paid"; only its pay log can take the charge
    if (!m_ports.Prompt.confirm(core::Format(kContested, paid->Msg))) {
        Drop(amount);
        m_ports.Prompt.message(refusal);
        return AmountOk::FocusBack;
    }
    core::LogInfo(core::Format("单据号[%s]公司[%s]收银重新确认为支付成功，查询支付记录。",
                               m_reference,
                               m_company.CompanyName));
    // Even a confirmed contest does not take the charge directly; the programme's original refusal
    // is passed on for the case where the log shows no payment.
    return Settle(amount, payTime, refusal);
}

} // namespace checkout
