#include "checkout/refund/RefundFlow.h"

#include "calc/Apportion.h"
#include "calc/Predicates.h"
#include "checkout/ports/ICheckoutDevices.h"
#include "checkout/ports/IPartnerRefunds.h"
#include "checkout/ports/IReceiptPrinting.h"
#include "checkout/refund/RefundRoute.h"
#include "checkout/refund/RefundTenders.h"
#include "checkout/settle/SettleJournal.h"
#include "core/Base64.h"
#include "core/ErrorTexts.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "core/prompt/IScheduler.h"
#include "localdb/orders/OrderNumberReservation.h"
#include "model/ERemoteException.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"
#include "params/money/FindingChecks.h"
#include "params/money/MoneyClosing.h"
#include "params/payment/OnlineChannel.h"
#include "params/payment/PaymentRules.h"
#include "params/session/SessionState.h"
#include "services/posorder.h"
#include "services/jsonrpc/HttpPost.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <nlohmann/json.hpp>

namespace checkout {

namespace {

constexpr int kOnlineRefundAttempts = 5;
//! The wait while a refund goes to the payment service or is asked for there.
constexpr const char *kRefundWaitFormat = "正在向支付平台提交[%s]退款，请稍候…";
constexpr const char *kChannelMissing = "退款通道不可用";
constexpr const char *kChulianChannel = kChulianRefundChannel;
constexpr const char *kRefundedAlready = "单据已成功退款， 无法发起第二次退款！";

std::string RefundTrimmed(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

model::TPayment *TenderNamed(model::TPosOrder &order, const std::string &name)
{
    if (model::TPaymentArray *tenders = order.PeekPaymentArray())
        for (int i = 0; i < tenders->Count(); ++i)
            if (tenders->GetItems(i)->PaymentPayBy == name)
                return tenders->GetItems(i);
    return nullptr;
}

const model::TPayment *TenderNamedIn(const model::TPosOrder &order, const std::string &name)
{
    return TenderNamed(const_cast<model::TPosOrder &>(order), name);
}

//! A channel refund found done under its journaled number (read back, never sent again): its
//! tender records that number and the pay number it went under, as a send stamps them, so the
//! stored refund names the refund the payment service holds, never the original's number.
void KeepRefundNumber(model::TPosOrder &refund, const std::string &tender, const RefundChannelStep &step)
{
    model::TPayment *payment = TenderNamed(refund, tender);
    if (!payment || step.RefundNo.empty())
        return;
    payment->PaymentAcctNO = step.RefundNo;
    payment->PaymentBillNo = step.RefundNo;
    if (!step.PayNo.empty())
        payment->PaymentPaycode = step.PayNo;
}

//! The tenders of the payment service's channels (the rows that name a tender; 触联 goes through
//! the bank terminal, not the service).
bool IsServiceChannelTender(const std::string &tender)
{
    for (const OnlineRefundChannel &row : OnlineRefundChannels())
        if (*row.Tender && tender == row.Tender)
            return true;
    return false;
}

bool IsServiceChannelStep(const RefundChannelStep &step)
{
    return step.Channel == step.Tender && IsServiceChannelTender(step.Tender);
}

//! What the order's tenders of the payment service's channels give back.
double ServiceChannelsShare(const model::TPosOrder &order)
{
    double share = 0;
    if (const model::TPaymentArray *tenders = order.PeekPaymentArray())
        for (int i = 0; i < tenders->Count(); ++i)
            if (IsServiceChannelTender(tenders->GetItems(i)->PaymentPayBy))
                share += std::fabs(tenders->GetItems(i)->PaymentMoney);
    return share;
}

bool HasOnlineTender(const model::TPosOrder &order)
{
    if (const model::TPaymentArray *tenders = order.PeekPaymentArray())
        for (int i = 0; i < tenders->Count(); ++i)
            if (core::IsOnlinePaymentType(tenders->GetItems(i)->PaymentPayBy))
                return true;
    return false;
}

//! The drawer for the refund: with drawer-controlling payment types when a tender's type ejects
//! and opens it; otherwise unless stored-value cards pay it all (before the card refunds also
//! unless one still has its balance to give back).
bool RefundOpensDrawer(const model::TPosOrder &refund, bool afterCardRefunds)
{
    if (params::AnyPaymentTypeControlsCashDrawer()) {
        if (const model::TPaymentArray *tenders = refund.PeekPaymentArray())
            for (int i = 0; i < tenders->Count(); ++i)
                if (params::ShouldOpenCashDrawerForPayment(tenders->GetItems(i)->PaymentPayBy))
                    return true;
        return false;
    }
    if (!afterCardRefunds && calc::HasStoredValueCardPayment(refund))
        return false;
    return !calc::IsAllStoredValueCardPayment(refund);
}

core::TDateTime RefundNow()
{
    return params::HasSession() ? params::Session().Now() : core::Now();
}

std::string RefundFailureText(const OnlineRefundChannel &row, const std::string &tender, const std::string &error)
{
    if (std::string(row.FailureText).starts_with("%s"))
        return core::Format(row.FailureText, tender, error);
    return core::Format(row.FailureText, error);
}

//! The partner programmes after the online channels, in the order they are refunded.
struct PartnerRow
{
    enum Kind { Mall, GoldBeans, GiftCompany, MealCard, CaltorMember } What;
    const char *StartLog;
    const char *DoneLog;
    const char *FailurePrefix;
};

const PartnerRow kPartnerRows[] = {
    {PartnerRow::Mall, nullptr, nullptr, ""},
    {PartnerRow::GoldBeans, "单据退款，开始退款金豆支付", "单据退款，完成退款金豆支付", ""},
    {PartnerRow::GiftCompany, "单据退款，开始退款Yorrel支付", "单据退款，完成退款Yorrel支付", "Yorrel支付退款失败："},
    {PartnerRow::MealCard, "单据退款，开始退款餐卡支付", "单据退款，完成退款餐卡支付", "餐卡支付退款失败："},
    {PartnerRow::CaltorMember, "单据退款，开始退款Caltor会员", "单据退款，完成退款Caltor会员", "Caltor会员支付退款失败："},
};

std::string PartnerTenderName(const PartnerRow &row, const model::TPosOrder &original)
{
    switch (row.What) {
    case PartnerRow::Mall:
        return kMallPointsTender;
    case PartnerRow::GoldBeans:
        return kGoldBeanTender;
    case PartnerRow::GiftCompany:
        return original.OrderSource + kGiftCompanyTenderSuffix;
    case PartnerRow::MealCard:
        return kMealCardTender;
    case PartnerRow::CaltorMember:
        break;
    }
    return kCaltorMemberTender;
}

} // namespace

const std::vector<OnlineRefundChannel> &OnlineRefundChannels()
{
    static const std::vector<OnlineRefundChannel> rows = {
        {"支付宝", "支付宝退款失败[%s]", true},
        {"", "触联支付退款失败[%s]", false},
        {"移动和包支付", "移动和包退款失败[%s]", true},
        {"微信支付", "微信支付退款失败[%s]", true},
        {"微信刷脸支付", "%s退款失败[%s]", true},
        {"云闪付", "银联支付退款失败[%s]", true},
        {"大众闪惠", "大众闪惠退款失败[%s]", false},
        {"翼支付", "翼支付退款失败[%s]", true},
        {"掌上生活", "掌上生活退款失败[%s]", true},
        {"数字人民币", "数字人民币退款失败[%s]", true},
        {"银联一码付", "银联一码付退款失败[%s]", true},
        {"建行龙支付", "建行龙支付退款失败[%s]", true},
    };
    return rows;
}

const std::vector<std::string> &ChulianPaymentTypes()
{
    static const std::vector<std::string> names = {"触联预付卡支付", "触联线上结算",   "触联一卡通支付",
                                                   "触联支付宝",     "触联微信支付",   "触联云闪付",
                                                   "触联移动和包支付", "触联翼支付", "触联京东支付"};
    return names;
}

const model::TPayment *FindChulianPayment(const model::TPosOrder &order)
{
    if (const model::TPaymentArray *tenders = order.PeekPaymentArray())
        for (int i = 0; i < tenders->Count(); ++i)
            for (const std::string &name : ChulianPaymentTypes())
                if (tenders->GetItems(i)->PaymentPayBy == name)
                    return tenders->GetItems(i);
    return nullptr;
}

RefundFlow::RefundFlow(RefundFlowParts parts,
                       const model::TPosOrder &original,
                       model::TPosOrder &refund,
                       const model::TPosOrderDetailArray *couponLines,
                       bool returnCoupons,
                       bool interactive)
    : m_parts(std::move(parts))
    , m_original(original)
    , m_refund(refund)
    , m_couponLines(couponLines)
    , m_returnCoupons(returnCoupons)
    , m_interactive(interactive)
    , m_refundOrderNo(refund.OrderNo)
{}

RefundFlow::~RefundFlow() = default;

std::string RefundFlow::PaymentReference(const model::TPosOrder &original)
{
    return params::OrderPayNumber(original);
}

void RefundFlow::ShowTenders(const RefundTenderRules &rules)
{
    m_rules = rules;
    m_cardRefundState = 0;
    m_referenceNo.clear();
    m_view = BuildRefundTenders(m_original, m_refund, CouponDeduction(), rules);
}

bool RefundFlow::CouponDeduction() const
{
    return (m_couponLines && m_couponLines->Count() > 0) || m_returnCoupons;
}

bool RefundFlow::TurnToCash(bool allowed)
{
    if (!allowed || !m_view.ToCashAllowed || !MayChangeTenders())
        return false;
    core::LogInfo(core::Format("操作原单据[%s]转现金支付退款", m_original.OrderNo));
    RefundTendersToCash(m_original, m_refund, CouponDeduction(), m_rules);
    m_view.Rows = Rows();
    return true;
}

bool RefundFlow::MayChangeTenders()
{
    // A channel's refund sent before went back or may have: paid again in cash the customer
    // would have it twice, and the journal's step would go with the cash refund's save. Its
    // read-back (or a person's finding) settles it first; the refund then goes on its channels.
    std::optional<RefundJournalEntry> journaled;
    try {
        journaled = m_parts.Journal.Read(m_original.OrderNo);
    } catch (const std::exception &e) {
        core::LogError(core::Format("原单据[%s]退款日志无法读取，拒绝转现金退款：%s", m_original.OrderNo, e.what()));
        Refuse(core::Format("原单据[%s]的退款记录无法读取，不能转现金退款。", m_original.OrderNo));
        return false;
    }
    if (!journaled)
        return true;
    for (const RefundChannelStep &step : journaled->Channels) {
        const std::string number = step.RefundNo.empty() ? m_original.OrderNo : step.RefundNo;
        if (RefundStepMayHaveMoved(step)) {
            core::LogWarn(core::Format("原单据[%s]%s退款[%s]结果未知，拒绝转现金退款", m_original.OrderNo, step.Tender,
                                       number));
            Refuse(core::Format("%s退款[%s]金额[%.2f]元结果未知，\r\n"
                                "不能转现金退款，请待系统核实（或由主管手工处理）后再退款。",
                                step.Tender, number, std::fabs(step.Amount)));
            return false;
        }
        if (step.Stage == params::TMoneyStage::Done) {
            core::LogWarn(core::Format("原单据[%s]%s退款[%s]已退回，拒绝转现金退款", m_original.OrderNo, step.Tender,
                                       number));
            Refuse(core::Format("%s退款[%s]金额[%.2f]元已原路退回，不能转现金退款。", step.Tender, number,
                                std::fabs(step.Amount)));
            return false;
        }
    }
    return true;
}

std::vector<RefundGridRow> RefundFlow::Rows() const
{
    return FillRefundGrid(m_original, m_view.Whole, m_refund.PeekPaymentArray());
}

void RefundFlow::AskReferenceNo()
{
    m_referenceNo.clear();
    if (std::optional<std::string> code = m_parts.Prompt.inputCode("请输入同步周期校验码：", "", false))
        m_referenceNo = RefundTrimmed(*code);
}

void RefundFlow::Refuse(const std::string &text)
{
    m_parts.Prompt.systemBox("提示", text, core::SystemIcon::Error);
}

void RefundFlow::TellUnknownRefund(const RefundChannelStep &step)
{
    m_parts.Prompt.message(UnknownRefundText(step, m_original.OrderNo));
}


void RefundFlow::Wait(std::chrono::milliseconds delay)
{
    if (!m_parts.RunUntil)
        return;
    auto due = std::make_shared<bool>(false);
    const auto timer = m_parts.Scheduler.After(delay, [due] { *due = true; });
    m_parts.RunUntil([due] { return *due; });
    m_parts.Scheduler.Cancel(timer);
}

bool RefundFlow::GivenBackOnAPersonsWord(const RefundChannelStep &step) const
{
    try {
        const std::filesystem::path file = m_parts.Journal.FileOf(m_original.OrderNo);
        return std::filesystem::exists(file)
               && params::HandFindingOf(params::TMoneyJournal::Read(file), RefundStepKey(step)) == services::EHeld::Held;
    } catch (const std::exception &e) {
        // unreadable: taken as his word, which the send under its number proves either way
        core::LogError(std::string("退款日志读取失败：") + e.what());
        return true;
    }
}

namespace {

//! The member of a refund entry's other details that keeps the steps, held given back on a
//! person's word, that their programme answered since.
constexpr const char *kAnsweredByTheProgramme = "answeredByTheProgramme";

nlohmann::json OtherDetailsOf(const RefundJournalEntry &entry)
{
    nlohmann::json details =
        entry.OtherDetails.empty() ? nlohmann::json::object() : nlohmann::json::parse(entry.OtherDetails, nullptr, false);
    return details.is_object() ? details : nlohmann::json::object();
}

} // namespace

bool RefundFlow::UnconfirmedOnAPersonsWord(const RefundChannelStep &step) const
{
    if (!GivenBackOnAPersonsWord(step))
        return false;
    const nlohmann::json details = OtherDetailsOf(m_journal);
    const auto answered = details.find(kAnsweredByTheProgramme);
    return answered == details.end() || !answered->is_array()
           || std::find(answered->begin(), answered->end(), RefundStepKey(step)) == answered->end();
}

void RefundFlow::KeepConfirmed(const RefundChannelStep &step)
{
    nlohmann::json details = OtherDetailsOf(m_journal);
    nlohmann::json &answered = details[kAnsweredByTheProgramme];
    if (!answered.is_array())
        answered = nlohmann::json::array();
    answered.push_back(RefundStepKey(step));
    m_journal.OtherDetails = details.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    WriteJournal();
}

bool RefundFlow::SendPartnerRefund(PartnerProgramme programme, model::TPayment &tender, std::string &error)
{
    switch (programme) {
    case PartnerProgramme::YorrelGiftCompany:
        return m_parts.Partners->RefundQelPayment(tender.PaymentBillNo, tender, error);
    case PartnerProgramme::TenwickMealCard:
        return m_parts.Partners->RefundQxnMealCardPayment(tender, error);
    case PartnerProgramme::CaltorMember:
        break;
    }
    return m_parts.Partners->RefundRwMemberPayment(tender, error);
}

bool RefundFlow::PartnerRefundsAnswered(model::TPosOrder &saved)
{
    bool answered = true;
    for (RefundChannelStep &step : m_journal.Channels) {
        const std::optional<PartnerProgramme> programme = PartnerProgrammeOf(step);
        if (!programme || step.Stage != params::TMoneyStage::Done || !UnconfirmedOnAPersonsWord(step))
            continue;
        model::TPayment *tender = TenderNamed(saved, step.Tender);
        const std::string line =
            core::Format("%s退款[%s]金额[%.2f]元", step.Tender, step.RefundNo.empty() ? m_original.OrderNo : step.RefundNo,
                         std::fabs(step.Amount));
        const bool askedNow = std::find(m_unansweredNow.begin(), m_unansweredNow.end(), RefundStepKey(step))
                              != m_unansweredNow.end();
        const services::EHeld held = askedNow || !tender || !m_parts.Partners
                                         ? services::EHeld::CannotTell
                                         : m_parts.Partners->RefundHeld(*programme, tender->PaymentBillNo, *tender);
        if (held == services::EHeld::Held) {
            core::LogInfo(core::Format("原单据[%s]%s经对方核实已退款", m_original.OrderNo, line));
            KeepConfirmed(step);
            continue;
        }
        if (held == services::EHeld::CannotTell) {
            // his finding stands until the programme answers: the entry stays, asked again at
            // every login
            core::LogWarn(core::Format("原单据[%s]%s按人工核实已退回，对方暂无法查询，登录时再次核实", m_original.OrderNo,
                                       line));
            answered = false;
            continue;
        }
        // the programme holds no such refund: the customer's money goes back now, under the same
        // order reference, which the programme's pay log is asked by before each further try
        core::LogInfo(core::Format("原单据[%s]%s为人工核实已退款，支付记录查询未退款，重新退款", m_original.OrderNo, line));
        std::string error;
        bool done = false;
        try {
            done = SendPartnerRefund(*programme, *tender, error);
        } catch (const std::exception &e) {
            error = error.empty() ? std::string(e.what()) : error;
        }
        std::string by;
        try {
            for (const params::THandFinding &finding :
                 params::HandFindingsOf(params::TMoneyJournal::Read(m_parts.Journal.FileOf(m_original.OrderNo))))
                if (finding.Step == RefundStepKey(step))
                    by = finding.By;
        } catch (const std::exception &) {
            // named without who found it
        }
        params::TMoneyEntry named = RefundJournal::ToMoneyEntry(m_journal);
        if (done) {
            params::AddCompletedNote(named, "已按原退款单号重新退回顾客");
            KeepConfirmed(step);
        } else {
            named.LastError = core::Format("重新退款未完成（%s），系统将再次核实", error);
            answered = false;
        }
        const std::string told = params::NameAFindingThePeerAnsweredOtherwise(
            line, std::fabs(step.Amount), by, services::EHeld::Held, named, done, done ? "" : "；" + named.LastError);
        if (!params::TNamingFindingChecks::Living())
            m_parts.Prompt.message(told);
    }
    return answered;
}

void RefundFlow::WriteJournal()
{
    try {
        m_parts.Journal.Write(m_journal);
    } catch (const std::exception &e) {
        core::LogError(std::string("退款日志写入失败：") + e.what());
    }
}

RefundChannelStep &RefundFlow::Journaled(const std::string &channel,
                                         const std::string &tender,
                                         double amount,
                                         const std::string &refundNo,
                                         bool settledBySendingAgain)
{
    if (RefundChannelStep *step = m_journal.Find(channel, tender, amount))
        return *step;
    RefundChannelStep step;
    step.SettledBySendingAgain = settledBySendingAgain;
    step.Channel = channel;
    step.Tender = tender;
    step.PayNo = m_payNo;
    step.RefundNo = refundNo;
    step.Amount = amount;
    m_journal.Channels.push_back(step);
    try {
        m_parts.Journal.Write(m_journal);
    } catch (...) {
        m_journal.Channels.pop_back();
        throw;
    }
    return m_journal.Channels.back();
}

bool RefundFlow::Confirm()
{
    m_saved = false;
    m_cardRefundState = 0;
    m_skipOnline = false;
    m_stored.reset();
    try {
        if (!Checks())
            return false;
    } catch (const std::exception &e) {
        core::LogError(std::string("退款失败：") + e.what());
        Refuse(core::Format("退款失败：%s", services::CashierFailureText(e)));
        return false;
    }
    if (m_stored) {
        // stopped after its refund order was stored: the stored refund is finished, never
        // stored or given back again
        m_okEnabled = false;
        m_closeEnabled = false;
        MarkSaved();
        return AfterSave();
    }
    // the money moves from here on
    try {
        if (!OnlineRefunds() || !OtherRefunds())
            return false;
    } catch (const std::exception &e) {
        core::LogError(std::string("退款失败：") + e.what());
        Refuse(core::Format("退款失败：%s", services::CashierFailureText(e)));
        return false;
    }
    if (!Save())
        return false;
    return AfterSave();
}

void RefundFlow::ReserveRefundNumber()
{
    if (!m_refund.OrderNo.empty())
        return;
    if (m_parts.ReserveNumbers)
        m_parts.ReserveNumbers(m_refund);
    else
        localdb::ReserveOrderNumbers(m_refund);
    m_refundOrderNo = m_refund.OrderNo;
}

bool RefundFlow::Checks()
{
    core::IPrompt &prompt = m_parts.Prompt;
    const double balance = m_refund.OrderBalance;
    if (balance < -0.01 - 1e-9 || balance > 0.01 + 1e-9) {
        const std::string text = core::Format("退款金额和实际不符，相差%.2f元。", balance);
        core::LogError(text);
        prompt.message(text);
        return false;
    }
    m_whole = IsWholeOrderRefund(m_original, m_refund);
    // the refund order has its own number from here on: the log names it, and a 触联 refund goes
    // to the terminal under it, so that the terminal's log can be asked for it by that number
    if (params::HasSession())
        if (auto shift = params::Session().ActiveShift()) {
            m_refund.ShiftTableNum = shift->ShiftTableNum;
            m_refund.ShiftTableBizDay = shift->ShiftTableBizday;
        }
    ReserveRefundNumber();
    core::LogInfo(core::Format("操作退款原单据[%s]", m_original.OrderNo));
    core::LogInfo(core::Format("操作退款单据[%s]分摊标记[%s]", m_refundOrderNo,
                               m_refund.IgnoreShareDiscount ? "True" : "False"));

    // a refund of this original stored already (its journal says so) is never stored twice
    const std::optional<RefundJournalEntry> journaled = m_parts.Journal.Read(m_original.OrderNo);
    if (journaled && journaled->Saved) {
        prompt.message(core::Format("原单据[%s]已退款", m_original.OrderNo));
        return false;
    }
    m_journal = journaled ? *journaled : RefundJournalEntry{};
    m_journal.OriginalOrderNo = m_original.OrderNo;
    if (m_journal.Time.empty())
        m_journal.Time = core::FormatDateTime("yyyy-mm-dd hh:nn:ss", RefundNow());
    if (journaled && !journaled->RefundOrderNo.empty()) {
        // a till stopped between the refund order's save and its journal's mark: that order
        // is this refund, stored already
        std::unique_ptr<model::TPosOrder> stored;
        try {
            stored = m_parts.Orders.Read(journaled->RefundOrderNo);
        } catch (const std::exception &e) {
            // a number the store could never hold (the save itself failed on it)
            core::LogError(core::Format("退款单[%s]读取失败：%s", journaled->RefundOrderNo, e.what()));
        }
        if (stored && IsStoredCompleted(*stored)) {
            core::LogInfo(core::Format("原单据[%s]的退款单[%s]已保存，继续完成退款", m_original.OrderNo, stored->OrderNo));
            m_refundOrderNo = stored->OrderNo;
            m_journal.RefundOrderNo = m_refundOrderNo;
            m_whole = IsWholeOrderRefund(m_original, *stored);
            m_stored = std::move(stored);
            return true;
        }
    }
    m_journal.RefundOrderNo = m_refundOrderNo;
    // a refund of this original stored already, on this till or another (its stored refund
    // orders, the payment service's refund state below), is never made a second time; an order
    // settled again after its reversal names itself as its reference and is not its own refund
    if (!journaled && m_original.OrderRefBillNo != m_original.OrderNo
        && m_parts.Orders.CheckByRefBill(m_original.SystemBookCode, m_original.BranchNum, m_original.OrderNo)) {
        core::LogWarn(core::Format("原单据[%s]已有退款单，拒绝再次退款", m_original.OrderNo));
        prompt.message(kRefundedAlready);
        return false;
    }

    if (std::fabs(m_refund.OrderPaymentMoney) > 300 + 1e-9) {
        if (!m_refund.OrderCardPhone.empty()) {
            if (!prompt.confirm(core::Format("退款金额>300元，本单关联手机号码[%s],建议核实;\r\n确定退货？",
                                             m_refund.OrderCardPhone)))
                return false;
        } else {
            const std::optional<std::string> phone = prompt.inputCode("退款金额>300元，建议留存顾客手机号：", "", false);
            if (!phone)
                return false;
            m_refund.OrderMemo = m_refund.OrderMemo.empty() ? *phone : m_refund.OrderMemo + ";" + *phone;
        }
    }

    m_payNo = PaymentReference(m_original);
    if (!m_referenceNo.empty()) {
        core::LogInfo("使用新单据号来退款处理：" + m_referenceNo);
        m_payNo = m_referenceNo;
    }

    if (m_parts.Settings.PointDeductTenant && calc::HasPaymentType(m_refund, "积分抵扣") && !m_whole
        && std::fabs(m_original.OrderPaymentMoney + m_refund.OrderPaymentMoney) >= 0.009) {
        if (!prompt.confirm("积分抵扣不支持部分退款; \r\n是否【转现金退款】？") || !MayChangeTenders())
            return false;
        ConvertRefundToCash(m_refund);
        m_view.Rows = Rows();
        m_convertedToCash = true;
    }

    if (calc::HasPaymentType(m_original, "礼品卡")
        && (!m_parts.HasGiftCardConsumeRecords || !m_parts.HasGiftCardConsumeRecords(m_original))) {
        prompt.message("单据对应的礼品卡，未找到消费记录，无法退款！");
        return false;
    }

    // a count-card order's card (the bill number of its cash or exchange tender) is known
    if (m_original.OrderSaleType == 10) {
        const model::TPayment *cash = TenderNamedIn(m_original, "现金");
        const model::TPayment *exchange = TenderNamedIn(m_original, "次卡兑换");
        if ((!cash || cash->PaymentBillNo.empty()) && (!exchange || exchange->PaymentBillNo.empty())) {
            prompt.message("单据无次卡信息，无法退款");
            return false;
        }
    }

    for (const char *name : {"农信微信支付", "农信支付宝", "农信云闪付"})
        if (calc::HasPaymentType(m_refund, name)) {
            Refuse("农信支付方式不允许退款");
            return false;
        }
    if (calc::HasPaymentType(m_refund, "丰收互联")) {
        Refuse("丰收互联支付方式不允许退款");
        return false;
    }

    // every channel the refund needs is there before any of them moves money
    auto missing = [this](const std::string &name) {
        Refuse(core::Format("[%s]退款失败[%s]", name, kChannelMissing));
        return false;
    };
    if (m_original.OrderSaleType == 10 && !m_parts.ReturnExchangeCardConsume)
        return missing("次卡兑换");
    for (const PartnerRow &row : kPartnerRows) {
        const std::string name = PartnerTenderName(row, m_original);
        if (!calc::HasPaymentType(m_refund, name))
            continue;
        const bool there = row.What == PartnerRow::Mall        ? bool(m_parts.MallRefund)
                           : row.What == PartnerRow::GoldBeans ? bool(m_parts.RefundGoldBeans)
                                                               : m_parts.Partners != nullptr;
        if (!there)
            return missing(name);
    }
    if (m_convertedToCash)
        return true;

    if (const model::TPayment *chulian = FindChulianPayment(m_refund); chulian && !m_parts.ChulianRefundInput)
        return missing(chulian->PaymentPayBy);
    if (!HasOnlineTender(m_refund))
        return true;
    for (const OnlineRefundChannel &row : OnlineRefundChannels())
        if (*row.Tender && calc::HasPaymentType(m_refund, row.Tender) && (!m_parts.Online || !m_parts.NewRefundNo))
            return missing(row.Tender);
    if (!RefusePartOfAWholeCancel())
        return false;
    bool skip = false;
    if (!CheckOnlineRefundState(skip))
        return false;
    m_skipOnline = skip || !OnlinePaymentsHaveMoney(m_refund);
    if (m_skipOnline)
        return true;
    // a repeat of a refund the journal holds goes on with its numbers; otherwise a payment
    // refunded already is never refunded a second time
    if (m_journal.Channels.empty() && m_parts.Online) {
        params::OnlinePayQueries queries = m_parts.Online();
        if (queries.QueryOnlinePayOrder(m_refund, m_payNo)) {
            prompt.message(kRefundedAlready);
            return false;
        }
    }
    for (const OnlineRefundChannel &row : OnlineRefundChannels()) {
        const model::TPayment *tender = *row.Tender ? TenderNamedIn(m_refund, row.Tender) : FindChulianPayment(m_refund);
        if (!tender)
            continue;
        if (!prompt.confirm(core::Format("退款金额[%.2f]\r\n原账单使用[%s]完成付款，系统将原路退回，是否继续？",
                                         tender->PaymentMoney, tender->PaymentPayBy)))
            return false;
    }
    return true;
}

bool RefundFlow::RefusePartOfAWholeCancel()
{
    // The older payment service refunds by cancelling the pay number's payment, always all of
    // it: a refund of part of a tender sent there would give the customer back the whole
    // payment. It is refused before anything reaches the service; a refund of the whole tender
    // (the order returned whole, or the tender refunded in full) goes on, and so does one whose
    // cancel an earlier run sent (its journal's steps): that money is settled, never stranded.
    if (!m_journal.Channels.empty() || !m_parts.Online || !m_parts.Online().RefundsByCancelOnce())
        return true;
    for (const OnlineRefundChannel &row : OnlineRefundChannels()) {
        if (!*row.Tender)
            continue;
        const double refunded = std::fabs(calc::SumPaymentMoneyOfType(m_refund, row.Tender));
        const double paid = std::fabs(calc::SumPaymentMoneyOfType(m_original, row.Tender));
        if (refunded < 0.005 || refunded + 0.005 >= paid)
            continue;
        core::LogWarn(core::Format("原单据[%s]%s付款[%.2f]只能整笔撤销，拒绝部分退款[%.2f]", m_original.OrderNo,
                                   row.Tender, paid, refunded));
        Refuse(core::Format("原单据[%s]的[%s]付款[%.2f]元只能整笔原路退回，不能只退其中的[%.2f]元。\r\n"
                            "请整单退货，或改用其他方式退款。",
                            m_original.OrderNo, row.Tender, paid, refunded));
        return false;
    }
    return true;
}

bool RefundFlow::CheckOnlineRefundState(bool &skip)
{
    skip = false;
    if (!m_parts.Online)
        return true;
    params::OnlinePayQueries queries = m_parts.Online();
    double refunded = 0;
    std::string status;
    const bool done = m_parts.Settings.CardPayDiscountTenant
                          ? queries.QueryOnlineRefundState(m_refund, refunded, status, m_payNo)
                          : queries.QueryOnlineRefundDone(m_refund, refunded, m_payNo);
    if (done) {
        // The service holds the pay number's payment refunded in full. That is this refund's
        // only where this till drew a refund of this original under it (its journal's steps of
        // the service's channels): a refund the service holds with no such step was made
        // elsewhere (another till's return, not uploaded yet), and storing this one would record
        // the money given back twice.
        std::vector<RefundChannelStep *> given;
        double journaled = 0;
        for (RefundChannelStep &step : m_journal.Channels)
            if (IsServiceChannelStep(step)) {
                given.push_back(&step);
                journaled += std::fabs(step.Amount);
            }
        // what this refund gives back through the service: its journaled steps, else its tenders
        // of the service's channels (the cash or card beside them is not the service's)
        const double due = given.empty() ? ServiceChannelsShare(m_refund) : journaled;
        if (std::fabs(due - refunded) > 0.0001) {
            m_parts.Prompt.message(
                core::Format("当前应退金额[%.2f]与已退款金额[%.2f]不一致，无法完成退款交易！", due, refunded));
            return false;
        }
        if (given.empty()) {
            core::LogWarn(core::Format("原单据[%s]已在支付平台退款[%.2f]，本机无该退款记录，拒绝退款", m_original.OrderNo,
                                       refunded));
            m_parts.Prompt.message(kRefundedAlready);
            return false;
        }
        // refunded by this refund before a stop: those steps are given back and never sent
        // again, their tenders keeping the numbers the service refunded under; the refund goes on
        // with its other tenders and its refund order
        core::LogInfo(core::Format("原单据[%s]已退款[%.2f]", m_original.OrderNo, refunded));
        for (RefundChannelStep *step : given) {
            if (step->Stage != params::TMoneyStage::Done) {
                step->Stage = params::TMoneyStage::Done;
                WriteJournal();
            }
            KeepRefundNumber(m_refund, step->Tender, *step);
        }
        skip = true;
        return true;
    }
    if (status == "退款中" || status == "部分退款") {
        // a part refund journaled here is this refund's own: it goes on under its numbers
        if (status == "部分退款" && !m_journal.Channels.empty())
            return true;
        m_parts.Prompt.message(core::Format("当前单据退款状态[%s]，无法完成退款交易！", status));
        return false;
    }
    return true;
}

bool RefundFlow::OnlineRefunds()
{
    if (m_convertedToCash || m_skipOnline)
        return true;
    const bool online = HasOnlineTender(m_refund);
    const model::TPayment *chulian = FindChulianPayment(m_refund);
    if (!online && !chulian)
        return true;
    // the channels see the payment reference as the order's number while they refund
    const std::string keptPayNo = m_refund.OrderPayNo;
    struct PutBack
    {
        model::TPosOrder &Order;
        std::string No;
        std::string PayNo;
        ~PutBack()
        {
            Order.OrderNo = No;
            Order.OrderPayNo = PayNo;
        }
    } putBack{m_refund, m_refundOrderNo, keptPayNo};

    std::optional<params::OnlinePayQueries> queries;
    if (online && m_parts.Online)
        queries.emplace(m_parts.Online());
    for (const OnlineRefundChannel &row : OnlineRefundChannels()) {
        if (!*row.Tender) {
            if (!chulian)
                continue;
            // a step an earlier run left in flight was cut short inside the terminal's call (a
            // refusal takes its step away): like an unknown answer, the slip decides
            const bool cutShort = [&] {
                const RefundChannelStep *earlier =
                    m_journal.Find(kChulianChannel, chulian->PaymentPayBy, chulian->PaymentMoney);
                return earlier && earlier->Stage == params::TMoneyStage::InFlight;
            }();
            // the terminal is called under the refund order's own number: the step's refund number
            RefundChannelStep &step =
                Journaled(kChulianChannel, chulian->PaymentPayBy, chulian->PaymentMoney, m_refundOrderNo);
            if (step.Stage == params::TMoneyStage::Done)
                continue;
            if ((step.Stage == params::TMoneyStage::Unknown || cutShort) && !ChulianReadBack(step))
                return false;
            if (step.Stage == params::TMoneyStage::Done)
                continue;
            std::string error;
            m_refund.OrderNo = m_refundOrderNo;
            const services::TPeerOutcome outcome = m_parts.ChulianRefundInput(m_refund, error);
            if (outcome.IsUnknown()) {
                // the money may have gone back: journaled so that no later refund of this
                // original sends it again before the cashier checked the slip
                step.Stage = params::TMoneyStage::Unknown;
                WriteJournal();
                return false;
            }
            if (!outcome.IsDone()) {
                // refused: nothing went back, and a later refund sends it unasked
                std::erase_if(m_journal.Channels, [](const RefundChannelStep &c) { return c.Channel == kChulianChannel; });
                WriteJournal();
                core::LogError(core::Format(row.FailureText, error) + "！");
                Refuse(core::Format(row.FailureText, error));
                return false;
            }
            chulian = FindChulianPayment(m_refund);
            step.Stage = params::TMoneyStage::Done;
            WriteJournal();
            continue;
        }
        const model::TPayment *tender = TenderNamedIn(m_refund, row.Tender);
        if (!tender || !queries)
            continue;
        m_refund.OrderNo = m_payNo;
        m_refund.OrderPayNo.clear();
        if (!RefundOnline(row, *tender, *queries))
            return false;
    }
    return true;
}

bool RefundFlow::ChulianReadBack(RefundChannelStep &step)
{
    if (m_parts.ChulianRefundHeld && !step.RefundNo.empty()) {
        switch (m_parts.ChulianRefundHeld(step.RefundNo)) {
        case services::EHeld::Held:
            core::LogInfo(core::Format("原单[%s]%s退款[%s]终端日志已退款", m_original.OrderNo, step.Tender, step.RefundNo));
            step.Stage = params::TMoneyStage::Done;
            WriteJournal();
            return true;
        case services::EHeld::NotHeld:
            core::LogInfo(core::Format("原单[%s]%s退款[%s]终端日志未退款，重新退款", m_original.OrderNo, step.Tender,
                                       step.RefundNo));
            step.Stage = params::TMoneyStage::InFlight;
            WriteJournal();
            return true;
        case services::EHeld::CannotTell:
            break;
        }
    }
    return CashierChecked(step, core::Format("原单[%s]的%s退款[%.2f]元结果未知。\r\n请核对终端签购单：已退款按【确定】继续完成"
                                             "退款，未退款按【-】重新退款，按【取消】稍后处理。",
                                             m_original.OrderNo, step.Tender, std::fabs(step.Amount)));
}

bool RefundFlow::CashierChecked(RefundChannelStep &step, const std::string &question)
{
    const int answer = m_parts.Prompt.confirmThreeAnswers(question);
    if (answer == 1) {
        core::LogInfo(core::Format("原单[%s]%s退款结果未知，收银员核实已退款", m_original.OrderNo, step.Tender));
        step.Stage = params::TMoneyStage::Done;
        WriteJournal();
        return true;
    }
    if (answer == 3) {
        core::LogInfo(core::Format("原单[%s]%s退款结果未知，收银员核实未退款", m_original.OrderNo, step.Tender));
        step.Stage = params::TMoneyStage::InFlight;
        WriteJournal();
        return true;
    }
    // left for later: it stays unknown, named at every login
    if (step.Stage != params::TMoneyStage::Unknown) {
        step.Stage = params::TMoneyStage::Unknown;
        WriteJournal();
    }
    return false;
}

bool RefundFlow::RefundOnline(const OnlineRefundChannel &row,
                              const model::TPayment &tender,
                              params::OnlinePayQueries &queries)
{
    const std::string name = tender.PaymentPayBy;
    const double amount = tender.PaymentMoney;
    // each call to the payment service may hang: the cashier sees what the till waits for, and
    // the window is gone before anything is asked or told
    const std::string waitText = core::Format(kRefundWaitFormat, name);
    const auto waiting = [this, &waitText](const auto &call) {
        const std::unique_ptr<core::IProgress> wait = m_parts.Prompt.progress(waitText, 100);
        auto answer = call();
        wait->close();
        return answer;
    };
    RefundChannelStep *journaled = m_journal.Find(row.Tender, name, amount);
    // the step's stage before this send, and whether an earlier send of it may have given the
    // money back without anything here disproving it: a send now that never leaves the till
    // proves nothing of that one
    const params::TMoneyStage before = journaled ? journaled->Stage : params::TMoneyStage::Numbered;
    bool movedBefore = false;
    if (journaled && !journaled->RefundNo.empty() && queries.RefundsByCancelOnce()) {
        // The older service cancels the payment of the pay number whole, and once: a cancel it
        // took stays taken, and its answer to the same cancel sent again is the answer to the
        // first (its payment check proves a payment not cancelled, never one cancelled). A
        // cancel it proved stays done; one sent before goes again under the same pay number,
        // which gives back nothing a second time, and its answer settles it.
        // (a cancel held done on a manager's word alone goes again: he may be wrong, and the
        // service's answer to the same cancel settles it either way)
        if (journaled->Stage == params::TMoneyStage::Done && !GivenBackOnAPersonsWord(*journaled)) {
            KeepRefundNumber(m_refund, name, *journaled);
            return true;
        }
        core::LogInfo(core::Format("原单据[%s]%s退款[%s]按原支付单号[%s]再次撤销", m_original.OrderNo, name,
                                   journaled->RefundNo, journaled->PayNo));
        movedBefore = params::MayHaveMoved(before) || before == params::TMoneyStage::Done;
        journaled->SettledBySendingAgain = true;
        journaled->Stage = params::TMoneyStage::InFlight;
        WriteJournal();
    } else if (journaled && !journaled->RefundNo.empty() && journaled->Stage == params::TMoneyStage::Unknown) {
        // sent before and never answered: its read-back under its own number decides, and only
        // a refund the service certainly lacks is sent again (under the same number)
        const services::TPeerOutcome seen =
            waiting([&] { return queries.ReadBackRefund(journaled->PayNo, journaled->RefundNo); });
        if (seen.IsDone()) {
            core::LogInfo(core::Format("原单据[%s]%s退款[%s]回查已退款", m_original.OrderNo, name, journaled->RefundNo));
            journaled->Stage = params::TMoneyStage::Done;
            WriteJournal();
            KeepRefundNumber(m_refund, name, *journaled);
            return true;
        }
        if (seen.IsUnknown()) {
            TellUnknownRefund(*journaled);
            return false;
        }
        core::LogInfo(core::Format("原单据[%s]%s退款[%s]回查未退款，重新退款", m_original.OrderNo, name,
                                   journaled->RefundNo));
        journaled->Stage = params::TMoneyStage::InFlight;
    } else if (journaled && !journaled->RefundNo.empty()) {
        // sent or done before: the service is asked under its number before anything is sent
        const services::TPeerOutcome seen =
            waiting([&] { return queries.CheckOnlineRefundAppeal(journaled->PayNo, journaled->RefundNo); });
        if (seen.IsDone()) {
            core::LogInfo(core::Format("原单据[%s]%s退款[%s]已完成", m_original.OrderNo, name, journaled->RefundNo));
            journaled->Stage = params::TMoneyStage::Done;
            WriteJournal();
            KeepRefundNumber(m_refund, name, *journaled);
            return true;
        }
        if (before == params::TMoneyStage::Done && !seen.IsRefused() && !GivenBackOnAPersonsWord(*journaled)) {
            // given back before, proven by its answer or its read-back: a check that cannot tell
            // changes nothing of that, and nothing is sent again for it; only the service's word
            // that it holds no such refund sends it again under its number
            core::LogInfo(core::Format("原单据[%s]%s退款[%s]已退回，本次查询未确认：%s", m_original.OrderNo, name,
                                       journaled->RefundNo, seen.Reason));
            KeepRefundNumber(m_refund, name, *journaled);
            return true;
        }
        // (a step given back on a manager's word alone goes again under its number, which the
        // service takes once: its answer proves the first, or gives the money back now)
        movedBefore = !seen.IsRefused() && (params::MayHaveMoved(before) || before == params::TMoneyStage::Done);
        journaled->Stage = params::TMoneyStage::InFlight;
    }
    RefundChannelStep &step =
        journaled ? *journaled
                  : Journaled(row.Tender, name, amount, m_parts.NewRefundNo(m_payNo), queries.RefundsByCancelOnce());
    const std::string refundNo = step.RefundNo;

    auto succeeded = [&] {
        step.Stage = params::TMoneyStage::Done;
        WriteJournal();
        if (m_parts.Reached)
            m_parts.Reached("refund-done " + name);
        if (name == "支付宝" && m_parts.Settings.TaoXianDa && m_parts.ReportTaoXianDaRefund) {
            try {
                m_parts.ReportTaoXianDaRefund(m_refund);
            } catch (const std::exception &e) {
                core::LogError(std::string("淘鲜达退款上报失败：") + e.what());
            }
        }
        return true;
    };
    services::TPeerOutcome outcome =
        waiting([&] { return params::RefundOrderByOnlineChannel(queries, m_refund, name, refundNo); });
    if (outcome.IsDone())
        return succeeded();
    const std::string failure = RefundFailureText(row, name, outcome.Reason);
    if (outcome.NeverSent()) {
        core::LogError(failure + "！");
        if (movedBefore) {
            // only this send never left: the earlier one stays what it was, never forgotten
            step.Stage = before == params::TMoneyStage::Done ? params::TMoneyStage::Done : params::TMoneyStage::Unknown;
            WriteJournal();
            Refuse(failure);
            return false;
        }
        // the request never left the till: nothing went back, there is nothing to ask, and a
        // later refund sends it afresh
        std::erase_if(m_journal.Channels, [&refundNo](const RefundChannelStep &c) { return c.RefundNo == refundNo; });
        WriteJournal();
        Refuse(failure);
        return false;
    }
    if (outcome.IsRefused()) {
        // A refusal is read back under the refund's number before it is believed: a refund the
        // service booked behind its answer went back, and one the read-back cannot tell of
        // (the older service's shows only a payment it still holds paid) may have: it stays open
        // as any refund of unknown outcome, named at the login and read back at the next opening.
        const services::TPeerOutcome seen = waiting([&] { return queries.ReadBackRefund(step.PayNo, refundNo); });
        if (seen.IsDone()) {
            core::LogInfo(core::Format("原单据[%s]%s退款[%s]被拒绝，回查已退款", m_original.OrderNo, name, refundNo));
            return succeeded();
        }
        if (seen.IsRefused()) {
            core::LogError(failure + "！");
            Refuse(failure);
            return false;
        }
        core::LogWarn(core::Format("原单据[%s]%s退款[%s]被拒绝，回查无法确认：%s", m_original.OrderNo, name, refundNo,
                                   seen.Reason));
    } else if (row.Retries && params::IsRefundNumberBooked(outcome)) {
        // the service holds a refund under this number: asked for under it and, while it does
        // not show it refunded, sent again under the same number (which books it once)
        const std::unique_ptr<core::IProgress> wait = m_parts.Prompt.progress(waitText, 100);
        for (int attempt = 2; attempt <= kOnlineRefundAttempts; ++attempt) {
            Wait(kOnlineRefundRetryDelay);
            core::LogInfo(core::Format("开始第[%d]次%s 退款", attempt, name));
            if (queries.ReadBackRefund(step.PayNo, refundNo).IsDone())
                return succeeded();
            outcome = params::RefundOrderByOnlineChannel(queries, m_refund, name, refundNo);
            if (outcome.IsDone())
                return succeeded();
            if (!params::IsRefundNumberBooked(outcome)) {
                core::LogError(core::Format("开始第[%d]次%s 退款%s", attempt, name, outcome.Reason));
                break;
            }
        }
    }
    // the refund may have gone through (a lost reply, or a number the service holds): never a
    // failure, never sent again unasked; the login and the next opening read it back
    core::LogWarn(core::Format("原单据[%s]%s退款[%s]结果未知：%s", m_original.OrderNo, name, refundNo, outcome.Reason));
    step.Stage = params::TMoneyStage::Unknown;
    WriteJournal();
    TellUnknownRefund(step);
    return false;
}

namespace {

//! The programme of a partner row whose refund the programme's pay log can show; none for the
//! mall and the gold beans.
std::optional<PartnerProgramme> ProgrammeOf(const PartnerRow &row)
{
    switch (row.What) {
    case PartnerRow::GiftCompany:
        return PartnerProgramme::YorrelGiftCompany;
    case PartnerRow::MealCard:
        return PartnerProgramme::TenwickMealCard;
    case PartnerRow::CaltorMember:
        return PartnerProgramme::CaltorMember;
    case PartnerRow::Mall:
    case PartnerRow::GoldBeans:
        break;
    }
    return std::nullopt;
}

} // namespace

bool RefundFlow::PartnerReadBack(PartnerProgramme programme, const model::TPayment &tender, RefundChannelStep &step)
{
    if (!m_parts.Partners)
        return true; // refused below before anything is sent
    switch (m_parts.Partners->RefundHeld(programme, tender.PaymentBillNo, tender)) {
    case services::EHeld::Held:
        core::LogInfo(core::Format("原单据[%s]%s退款回查已退款", m_original.OrderNo, step.Tender));
        step.Stage = params::TMoneyStage::Done;
        WriteJournal();
        return true;
    case services::EHeld::NotHeld:
        return true;
    case services::EHeld::CannotTell:
        break;
    }
    // sent before and not shown either way: never sent again unread
    step.Stage = params::TMoneyStage::Unknown;
    WriteJournal();
    m_parts.Prompt.message(UnknownRefundText(step, m_original.OrderNo));
    return false;
}

bool RefundFlow::RefundWithoutReadBack(bool mall, const std::string &name, RefundChannelStep &step)
{
    services::TPeerOutcome outcome = services::TPeerOutcome::Unknown("");
    try {
        outcome = mall ? m_parts.MallRefund(m_refund.SystemBookCode, m_original.OrderNo)
                       : m_parts.RefundGoldBeans(m_original, *TenderNamedIn(m_original, name));
    } catch (const std::exception &e) {
        core::LogError(core::Format("退款失败：%s", e.what()));
        outcome = services::TPeerOutcome::OfFailure(e);
    }
    if (outcome.IsDone()) {
        step.Stage = params::TMoneyStage::Done;
        WriteJournal();
        return true;
    }
    if (outcome.IsRefused()) {
        // the peer's own refusal: nothing went back, and a later refund sends it unasked
        std::erase_if(m_journal.Channels,
                      [&name](const RefundChannelStep &c) { return c.Channel == name && c.Tender == name; });
        WriteJournal();
        Refuse(core::Format("[%s]退款失败[%s]", name, outcome.Reason));
        return false;
    }
    // the money may have gone back and no peer can show it: never sent again unasked
    core::LogError(core::Format("原单[%s]%s退款结果未知：%s", m_original.OrderNo, name, outcome.Reason));
    step.Stage = params::TMoneyStage::Unknown;
    WriteJournal();
    m_parts.Prompt.message(UnknownRefundText(step, m_original.OrderNo));
    return false;
}

bool RefundFlow::OtherRefunds()
{
    if (m_original.OrderSaleType == 10) {
        const bool sentBefore = [&] {
            const RefundChannelStep *earlier =
                m_journal.Find(kExchangeCardRefundChannel, kExchangeCardRefundChannel, m_refund.OrderPaymentMoney);
            return earlier && RefundStepMayHaveMoved(*earlier);
        }();
        RefundChannelStep &step =
            Journaled(kExchangeCardRefundChannel, kExchangeCardRefundChannel, m_refund.OrderPaymentMoney, {});
        // given back on a manager's word alone: the centre keeps nothing the till can ask, and
        // takes the relation number once, so the return goes under it again before the refund
        // order is stored (taken back already, his word is the centre's; taken back now, the
        // centre follows the till's record)
        const bool onAPersonsWord = step.Stage == params::TMoneyStage::Done && GivenBackOnAPersonsWord(step);
        if (onAPersonsWord)
            core::LogInfo(core::Format("原单据[%s]次卡退货为人工核实已退回，按原单号向会员中心再次退回", m_original.OrderNo));
        if (step.Stage != params::TMoneyStage::Done || onAPersonsWord) {
            double returned = 0;
            services::TPeerOutcome outcome = services::TPeerOutcome::Unknown({});
            try {
                outcome = m_parts.ReturnExchangeCardConsume(m_original, m_refund, returned, sentBefore || onAPersonsWord);
            } catch (const std::exception &e) {
                outcome = services::TPeerOutcome::OfFailure(e);
            }
            if (outcome.IsRefused()) {
                // the centre's own refusal: nothing went back
                std::erase_if(m_journal.Channels, [](const RefundChannelStep &c) {
                    return c.Channel == kExchangeCardRefundChannel && c.Tender == kExchangeCardRefundChannel;
                });
                WriteJournal();
                m_parts.Prompt.message(outcome.Reason);
                return false;
            }
            if (outcome.IsUnknown()) {
                // the units may be back on the card: kept open; the next refund sends the same
                // relation number, whose answer settles it
                core::LogError(core::Format("原单[%s]次卡退货结果未知：%s", m_original.OrderNo, outcome.Reason));
                step.Stage = params::TMoneyStage::Unknown;
                WriteJournal();
                m_parts.Prompt.message(UnknownRefundText(step, m_original.OrderNo));
                return false;
            }
            if (model::TPosOrderDetailArray *lines = m_refund.PeekPosOrderDetailArray())
                for (int i = 0; i < lines->Count(); ++i)
                    if (lines->GetItems(i)->OrderDetailType == "次卡兑换")
                        lines->GetItems(i)->OrderDetailOnlinePrice = returned;
            step.Stage = params::TMoneyStage::Done;
            WriteJournal();
        }
    }
    for (const PartnerRow &row : kPartnerRows) {
        const std::string name = PartnerTenderName(row, m_original);
        model::TPayment *tender = TenderNamed(m_refund, name);
        if (!tender)
            continue;
        if (row.What == PartnerRow::GoldBeans && !TenderNamedIn(m_original, name))
            continue;
        const bool sentBefore = [&] {
            const RefundChannelStep *earlier = m_journal.Find(name, name, tender->PaymentMoney);
            return earlier && RefundStepMayHaveMoved(*earlier);
        }();
        // a programme's step keeps the order reference its refund goes under: the login reads
        // its pay log by it (an older till's step gets it here, with the journal's next write)
        const std::optional<PartnerProgramme> programme = ProgrammeOf(row);
        const std::string orderRef =
            programme ? PartnerRefundOrderRef(*programme, *tender, tender->PaymentBillNo) : std::string();
        RefundChannelStep &step = Journaled(name, name, tender->PaymentMoney, orderRef);
        if (step.RefundNo.empty())
            step.RefundNo = orderRef;
        if (step.Stage == params::TMoneyStage::Done) {
            // given back on a manager's word alone: the programme's pay log is asked first, and a
            // refund it does not hold is sent now; while it cannot tell, his finding stands, and the
            // refund's entry outlives the save as its check (asked again at every login)
            if (!programme || !UnconfirmedOnAPersonsWord(step) || !m_parts.Partners)
                continue;
            const services::EHeld held = m_parts.Partners->RefundHeld(*programme, tender->PaymentBillNo, *tender);
            if (held == services::EHeld::Held)
                KeepConfirmed(step);
            if (held == services::EHeld::CannotTell)
                m_unansweredNow.push_back(RefundStepKey(step));
            if (held != services::EHeld::NotHeld)
                continue;
            core::LogInfo(core::Format("原单据[%s]%s退款为人工核实已退款，支付记录查询未退款，重新退款", m_original.OrderNo,
                                       step.Tender));
            step.Stage = params::TMoneyStage::InFlight;
            WriteJournal();
        }
        // a refund sent before is asked of the programme's pay log first; the mall and the gold
        // beans keep nothing the till can ask: the cashier checks before it is sent again
        if (sentBefore) {
            if (programme ? !PartnerReadBack(*programme, *tender, step)
                          : !CashierChecked(step, core::Format("原单[%s]的%s退款[%.2f]元结果未知（系统无法自动核实，请核实后处理）。"
                                                               "\r\n已退款按【确定】继续完成退款，未退款按【-】重新退款，"
                                                               "按【取消】稍后处理。",
                                                               m_original.OrderNo, step.Tender, std::fabs(step.Amount))))
                return false;
        }
        if (step.Stage == params::TMoneyStage::Done)
            continue;
        if (row.What == PartnerRow::Mall || row.What == PartnerRow::GoldBeans) {
            if (row.StartLog)
                core::LogInfo(row.StartLog);
            if (!RefundWithoutReadBack(row.What == PartnerRow::Mall, name, step))
                return false;
            if (row.DoneLog)
                core::LogInfo(row.DoneLog);
            continue;
        }
        std::string error;
        bool done = false;
        try {
            if (row.StartLog)
                core::LogInfo(row.StartLog);
            if (programme)
                done = SendPartnerRefund(*programme, *tender, error);
        } catch (const std::exception &e) {
            core::LogError(core::Format("退款失败：%s", e.what()));
            Refuse(core::Format("[%s]退款失败[%s]", name, error.empty() ? std::string(e.what()) : error));
            return false;
        }
        if (!done) {
            Refuse(std::string(row.FailurePrefix) + error);
            return false;
        }
        if (row.DoneLog)
            core::LogInfo(row.DoneLog);
        step.Stage = params::TMoneyStage::Done;
        WriteJournal();
    }
    return true;
}

bool RefundFlow::Save()
{
    m_okEnabled = false;
    m_closeEnabled = false;
    m_refund.OrderNo = m_refundOrderNo;
    if (model::TPaymentArray *tenders = m_refund.PeekPaymentArray())
        for (int i = 0; i < tenders->Count(); ++i) {
            model::TPayment &tender = *tenders->GetItems(i);
            tender.PaymentNo.clear();
            if (core::IsOnlinePaymentType(tender.PaymentPayBy))
                tender.PaymentAcctNO = "POS消费";
        }
    if (std::fabs(m_refund.OrderPaymentMoney + m_original.OrderPaymentMoney) < 0.01
        || (m_whole && m_parts.Settings.NotOwnRoundingTenant))
        m_refund.OrderPoint = -m_original.OrderPoint;

    if (ICheckoutDevices *devices = m_parts.Devices) {
        const bool open = RefundOpensDrawer(m_refund, false);
        try {
            if (open)
                devices->OpenCashDrawer();
            devices->ShowChange(m_refund.OrderChange);
            devices->ShowPaidChange(m_refund.OrderChange, calc::SumOrderPaymentReceive(m_refund));
        } catch (const std::exception &e) {
            core::LogError(std::string("客显显示失败：") + e.what());
        }
    }

    m_refund.OrderTime = RefundNow();
    m_refund.OrderMachine = RefundTrimmed(m_parts.MachineId ? m_parts.MachineId() : std::string());
    if (params::HasSession())
        if (auto user = params::Session().ActiveUser())
            m_refund.OrderPayee = user->AppUserName;
    m_refund.OrderTotalInvoice = 0;
    std::unique_ptr<model::TState> state = m_refund.PeekOrderState() ? model::CopyState(*m_refund.PeekOrderState())
                                                                      : model::CopyState(model::PosOrderStateMade());
    model::AddState(*state, model::PosOrderStateCompleted());
    m_refund.SetOrderState(std::move(state));
    if (m_refund.OrderSource == "淘鲜达自助购" || m_refund.OrderSource == "自助购")
        m_refund.OrderPayNo.clear();
    calc::RecalcOrderShareDiscount(m_refund, true);
    if (!m_interactive) {
        m_refund.OrderTransactionType = 6;
    } else if (m_whole) {
        m_refund.OrderTransactionType = 3;
        m_refund.OrderCardChange = -m_original.OrderCardChange;
    } else {
        m_refund.OrderTransactionType = 2;
        m_refund.OrderCardChange = 0;
    }

    try {
        // (its shift was taken by the checks, its number too: this keeps it)
        ReserveRefundNumber();
        // the number goes into the journal before the order is stored: a till stopped right after
        // the save finds this refund stored under it instead of storing it again
        m_journal.RefundOrderNo = m_refundOrderNo;
        m_parts.Journal.Write(m_journal);
        m_stored = m_parts.Orders.DoPayment(&m_refund);
        if (!m_stored)
            throw core::Exception("SavedOrder 为空");
    } catch (const model::ERemoteException &e) {
        core::LogError(std::string("支付失败：") + e.what());
        m_parts.Prompt.systemBox("提示", e.AddonMessage().empty() ? e.what() : e.AddonMessage(),
                                 core::SystemIcon::Information);
        m_closeEnabled = true;
        return false;
    } catch (const std::exception &e) {
        core::LogError(std::string("支付失败：") + e.what());
        m_parts.Prompt.systemBox("错误", core::Format("支付失败：%s", services::CashierFailureText(e)), core::SystemIcon::Error);
        m_closeEnabled = true;
        return false;
    }
    m_stored->IgnoreShareDiscount = m_refund.IgnoreShareDiscount;
    if (m_parts.Reached)
        m_parts.Reached("refund-stored " + m_stored->OrderNo);
    MarkSaved();
    return true;
}

bool RefundFlow::IsStoredCompleted(const model::TPosOrder &stored)
{
    const model::TState *state = stored.PeekOrderState();
    return state && model::StateContains(*state, model::PosOrderStateCompleted());
}

void RefundFlow::MarkSaved()
{
    // what the steps after the save need goes into the journal with the save itself, so a
    // restart can finish them
    m_journal.RefundOrderNo = m_stored->OrderNo;
    m_journal.Saved = true;
    m_journal.Money = std::fabs(m_stored->OrderPaymentMoney);
    m_journal.Interactive = m_interactive;
    m_journal.Whole = m_whole;
    try {
        m_journal.Original = core::EncodeBase64Str(JournalOrderBytes(m_original));
        m_journal.Utf8Orders = true;
        if (m_couponLines && m_couponLines->Count() > 0) {
            model::TPosOrder carrier;
            carrier.SetPosOrderDetailArray(model::CloneOf(*m_couponLines));
            m_journal.CouponLines = core::EncodeBase64Str(JournalOrderBytes(carrier));
        }
    } catch (const std::exception &e) {
        core::LogError(std::string("退款日志单据写入失败：") + e.what());
    }
    WriteJournal();
    if (m_parts.Reached)
        m_parts.Reached("refund-saved " + m_stored->OrderNo);
}

bool RefundFlow::KeepsOrderThroughCardRefunds() const
{
    // money another channel gave back has its record only in the stored refund order: a failed
    // card refund must not anti-settle it
    return !m_interactive || std::any_of(m_journal.Channels.begin(), m_journal.Channels.end(),
                                         [](const RefundChannelStep &step) { return step.Stage == params::TMoneyStage::Done; });
}

bool RefundFlow::Step(const char *name, const char *label, bool repeatable, const std::function<void()> &run)
{
    if (m_journal.IsDone(name))
        return false;
    auto done = [this, name] {
        m_journal.Done.emplace_back(name);
        WriteJournal();
    };
    if (m_journal.HasBegun(name) && !repeatable) {
        // cut short by a stop: running it again could give or take something twice
        const std::string text =
            core::Format("退款单[%s]的[%s]在退款中断时已开始，请核对是否已完成！", m_journal.RefundOrderNo, label);
        core::LogWarn(text);
        m_parts.Prompt.message(text);
        done();
        return false;
    }
    if (!m_journal.HasBegun(name)) {
        m_journal.Begun.emplace_back(name);
        WriteJournal();
    }
    if (m_parts.Reached)
        m_parts.Reached(std::string("refund-step ") + name);
    try {
        run();
    } catch (...) {
        done();
        throw;
    }
    done();
    return true;
}

void RefundFlow::ReverseExpiredCoupons()
{
    if (!m_parts.CouponValidDate || !m_parts.GiveBackCoupon)
        return;
    const model::TPosOrderDetailArray *lines = m_original.PeekPosOrderDetailArray();
    if (!lines)
        return;
    const double today = std::floor(RefundNow().Value());
    for (int i = 0; i < lines->Count(); ++i) {
        const model::TPosOrderDetail &line = *lines->GetItems(i);
        if (line.OrderDetailType == "商品项目" || line.OrderDetailTicketUuid.empty())
            continue;
        bool platform = false;
        for (const char *name : {"抖音V2", "快手", "支付宝", "美团"})
            platform = platform || line.OrderDetailMemo.find(name) != std::string::npos;
        if (platform)
            continue;
        // a coupon the refund gave back with its coupon lines is not given back a second time
        bool givenBack = false;
        for (int k = 0; m_couponLines && k < m_couponLines->Count(); ++k)
            givenBack = givenBack || m_couponLines->GetItems(k)->OrderDetailTicketUuid == line.OrderDetailTicketUuid;
        if (givenBack)
            continue;
        const double valid = m_parts.CouponValidDate(m_original.SystemBookCode, line.OrderDetailTicketUuid).Value();
        if (valid <= 0 || today <= std::floor(valid))
            continue;
        core::LogInfo(core::Format("过期消费券[%s]远程反核销", line.OrderDetailMemo));
        if (!m_parts.GiveBackCoupon(m_original, m_stored->OrderNo, line))
            core::LogError(core::Format("过期消费券[%s]反核销未完成", line.OrderDetailMemo));
    }
}

bool RefundFlow::AfterSave()
{
    m_saved = true;
    model::TPosOrder &saved = *m_stored;

    // the refund order is stored: what fails from here is told, never undoes it
    try {
        Step("bookings", "卡及钱包记账", false, [&] {
            if (m_parts.Bookings)
                m_parts.Bookings(saved);
        });
        Step("coupons", "消费券反核销", false, [&] {
            if (m_couponLines && m_couponLines->Count() > 0 && m_parts.CancelCoupons) {
                std::unique_ptr<model::TPosOrder> original = model::CloneOf(m_original);
                m_parts.CancelCoupons(*original, *m_couponLines, saved.OrderNo);
            }
        });
        Step("expired-coupons", "过期消费券反核销", false, [&] { ReverseExpiredCoupons(); });
        if (!m_interactive)
            Step("promotion-keys", "会员限购活动释放", true, [&] {
                if (m_parts.ReleaseOncePromotionKeys)
                    m_parts.ReleaseOncePromotionKeys(m_original);
            });
    } catch (const model::ERemoteException &e) {
        core::LogError(std::string("支付失败：") + e.what());
        m_parts.Prompt.systemBox("提示", e.AddonMessage().empty() ? e.what() : e.AddonMessage(),
                                 core::SystemIcon::Information);
    } catch (const std::exception &e) {
        core::LogError(std::string("支付失败：") + e.what());
        m_parts.Prompt.systemBox("错误", core::Format("支付失败：%s", services::CashierFailureText(e)), core::SystemIcon::Error);
    }

    try {
        // the card lines stored as given back are not sent again: the step may run twice
        bool cancelled = false;
        if (calc::HasStoredValueCardPayment(saved))
            Step("cards", "储值卡退款", true, [&] {
                m_cardRefundState = 1;
                if (!m_parts.ShowCardConsumeRefundForm) {
                    // the stored lines keep their balance: the supplementary debit gives it back
                    core::LogError(core::Format("退款单据[%s]储值卡未退款，补扣记录进行补扣", saved.OrderNo));
                    m_cardRefundState = 2;
                } else if (!m_parts.ShowCardConsumeRefundForm(saved, KeepsOrderThroughCardRefunds(),
                                                              m_cardRefundState)) {
                    cancelled = true;
                } else if (RefundOpensDrawer(m_refund, true) && m_parts.Devices) {
                    m_parts.Devices->OpenCashDrawer();
                }
            });
        if (cancelled) {
            FinishJournal();
            return false;
        }
        if (params::OrderHasPartnerStoredCardPayment(saved))
            Step("qzqz", "Zinnow卡消费撤销", false, [&] {
                if (m_parts.CancelQzqzConsumes)
                    m_parts.CancelQzqzConsumes(*saved.GetPaymentArray());
            });
        if (m_parts.Settings.RedFlushInvoice)
            Step("red-flush", "红字发票", false, [&] {
                if (m_parts.RedFlushEInvoice)
                    m_parts.RedFlushEInvoice(m_original.OrderNo);
            });
    } catch (const std::exception &e) {
        core::LogError(std::string("消费卡扣款失败：") + e.what());
        m_parts.Prompt.systemBox("错误", core::Format("消费卡扣款错误：%s", services::CashierFailureText(e)),
                                 core::SystemIcon::Error);
        FinishJournal();
        return false;
    }

    try {
        Step("coupon-reversal", "券处理", true, [&] {
            if (m_parts.StartCouponReversal)
                m_parts.StartCouponReversal(m_original, saved);
        });
    } catch (const std::exception &e) {
        core::LogError(std::string("券处理失败：") + e.what());
    }
    try {
        Step("points", "退款积分处理", false, [&] {
            if (m_parts.PostPoints)
                m_parts.PostPoints(saved, m_whole);
        });
    } catch (const std::exception &e) {
        core::LogError(std::string("退款积分处理失败：") + e.what());
    }
    try {
        Step("upload", "退款单据上传", true, [&] {
            if (m_parts.StartUpload)
                m_parts.StartUpload(saved);
        });
    } catch (const std::exception &e) {
        core::LogError(std::string("退款单据上传失败：") + e.what());
    }
    if (m_interactive && m_parts.Receipts) {
        try {
            Step("receipt", "打印退款订单", true, [&] {
                if (m_parts.Settings.ShowPrintTips) {
                    if (m_parts.Prompt.confirm("确实要打印单据么？"))
                        m_parts.Receipts->PrintPosOrderReceipt(saved);
                } else {
                    core::LogInfo("开始打印退款订单");
                    m_parts.Receipts->PrintPosOrderReceipt(saved);
                    core::LogInfo("完成打印退款订单");
                }
            });
        } catch (const std::exception &e) {
            core::LogError(std::string("支付操作完成，打印单据时发生错误") + e.what());
            m_parts.Prompt.systemBox("警告", core::Format("支付操作完成，打印单据时发生错误：%s", e.what()),
                                     core::SystemIcon::Warning);
        }
    }
    if (const model::TPaymentArray *tenders = saved.PeekPaymentArray())
        m_refund.SetPaymentArray(model::CloneOf(*tenders));
    // a partner refund held given back on a person's word is checked by its programme's answer:
    // the entry stays until then
    if (PartnerRefundsAnswered(saved))
        FinishJournal();
    return true;
}

void RefundFlow::FinishJournal()
{
    try {
        m_parts.Journal.Remove(m_original.OrderNo);
    } catch (const std::exception &e) {
        core::LogError(std::string("退款日志删除失败：") + e.what());
    }
}

bool ShowRefund(RefundFlowParts parts,
                const model::TPosOrder &original,
                model::TPosOrder &refund,
                const model::TPosOrderDetailArray *couponLines,
                bool returnCoupons,
                const RefundTenderRules &rules,
                const std::function<bool(RefundFlow &flow)> &runDialog)
{
    RefundFlow flow(std::move(parts), original, refund, couponLines, returnCoupons, true);
    flow.ShowTenders(rules);
    return runDialog(flow);
}

bool RunRefund(RefundFlowParts parts,
               const model::TPosOrder &original,
               model::TPosOrder &refund,
               const model::TPosOrderDetailArray *couponLines,
               int &cardRefundState,
               bool returnCoupons)
{
    RefundFlow flow(std::move(parts), original, refund, couponLines, returnCoupons, false);
    flow.Confirm();
    cardRefundState = flow.CardRefundState();
    return flow.Saved();
}

bool RefundFlow::Resume(const RefundJournalEntry &entry, std::unique_ptr<model::TPosOrder> stored)
{
    m_journal = entry;
    m_whole = entry.Whole;
    m_stored = std::move(stored);
    m_stored->OrderRePrintFlag = true;
    core::LogInfo(core::Format("完成原单[%s]退款单[%s]的退款后续处理", entry.OriginalOrderNo, entry.RefundOrderNo));
    return AfterSave();
}

bool FinishSavedRefund(RefundFlowParts parts, const RefundJournalEntry &entry)
{
    if (!entry.Saved)
        return false;
    std::unique_ptr<model::TPosOrder> original;
    std::unique_ptr<model::TPosOrder> couponCarrier;
    std::unique_ptr<model::TPosOrder> stored;
    try {
        original = entry.Original.empty() ? parts.Orders.Read(entry.OriginalOrderNo)
                                          : JournalOrderFromBytes(core::Base64DecodeStr(entry.Original),
                                                                  entry.Utf8Orders);
        if (!entry.CouponLines.empty())
            couponCarrier = JournalOrderFromBytes(core::Base64DecodeStr(entry.CouponLines), entry.Utf8Orders);
        stored = parts.Orders.Read(entry.RefundOrderNo);
    } catch (const std::exception &e) {
        core::LogError(core::Format("原单[%s]退款后续处理无法读取单据：%s", entry.OriginalOrderNo, e.what()));
        return false;
    }
    if (!original || !stored) {
        core::LogError(core::Format("原单[%s]退款后续处理无法读取单据：退款单[%s]%s", entry.OriginalOrderNo,
                                    entry.RefundOrderNo, stored ? "原单不存在" : "不存在"));
        return false;
    }
    std::unique_ptr<model::TPosOrder> refund = model::CloneOf(*stored);
    const model::TPosOrderDetailArray *couponLines = couponCarrier ? couponCarrier->PeekPosOrderDetailArray() : nullptr;
    const RefundJournal &journal = parts.Journal;
    RefundFlow flow(std::move(parts), *original, *refund, couponLines, false, entry.Interactive);
    // finished once its entry is gone (one kept for a programme's answer is not yet)
    return flow.Resume(entry, std::move(stored)) && !journal.Read(entry.OriginalOrderNo);
}

} // namespace checkout
