#include "cards/debit/OrderCardDebits.h"

#include "calc/OrderUtils.h"
#include "core/ErrorTexts.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "localdb/orders/OrderXml.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"
#include "params/rights/RightsChecks.h"
#include "params/session/SessionState.h"
#include "platform/MachineIdentity.h"
#include "services/posorder.h"
#include "services/rpc/CardRemoteRpcService.h"

#include <cmath>

namespace cards {

namespace {

constexpr const char *kTipFailure = "消费卡扣款失败，请到未扣款明细进行补扣操作！";
constexpr const char *kPlainFailure = "消费卡扣款失败!";
constexpr const char *kRetryQuestion = "消费卡扣款失败，是否重新扣款？";

bool Debited(const model::TPayment &payment)
{
    return std::fabs(payment.PaymentBalance) <= 0.0001;
}

bool StillOpen(const model::TPayment &payment)
{
    return std::fabs(payment.PaymentBalance) > 0.001;
}

std::vector<model::TPayment *> CardLines(model::TPosOrder &order)
{
    std::vector<model::TPayment *> lines;
    model::TPaymentArray *payments = order.PeekPaymentArray();
    for (int i = 0; payments && i < payments->Count(); ++i)
        if ((*payments)[i]->PaymentPayBy == kStoredValueCard)
            lines.push_back((*payments)[i]);
    return lines;
}

void TellFailure(const OrderDebitParts &parts, bool tip)
{
    if (tip)
        parts.Prompt->orderTip(kTipFailure);
    else
        parts.Prompt->message(kPlainFailure);
}

//! Copies what the debits changed back into the caller's order.
void TakeBack(model::TPosOrder &target, const model::TPosOrder &work)
{
    if (&target == &work)
        return;
    if (const model::TPaymentArray *payments = work.PeekPaymentArray())
        (void)target.SetPaymentArray(model::CloneOf(*payments));
    target.CardBanlance = work.CardBanlance;
    target.OrderPoint = work.OrderPoint;
    target.OrderMemo = work.OrderMemo;
    if (const model::TState *state = work.PeekOrderState())
        (void)target.SetOrderState(model::CopyState(*state));
}

void ReverseOrder(const OrderDebitParts &parts, model::TPosOrder &order)
{
    if (!AutoAntiSettleOrder(parts, order))
        return;
    if (parts.UndoCouponWriteOff)
        parts.UndoCouponWriteOff(order);
    if (parts.RefundGiftCards)
        parts.RefundGiftCards(order);
}

//! One automatic debit that never raises: a debit that raised is classified as every call is
//! (unknown unless refused: it may have reached the centre, so it is never anti-settled).
services::TPeerOutcome DebitOnce(const OrderDebitParts &parts, model::TPayment &line, model::TPosOrder &order,
                                 bool reversal, const char *failLog)
{
    try {
        return parts.Debitor->DebitAutomatically(line, order, line.PaymentAcctNO, reversal);
    } catch (const std::exception &e) {
        core::LogError(std::string(failLog) + e.what());
        return services::TPeerOutcome::OfFailure(e);
    }
}

std::unique_ptr<model::TPosOrder> WorkCopy(const OrderDebitParts &parts, model::TPosOrder &order, bool readAgain)
{
    if (readAgain) {
        try {
            if (auto reread = parts.Orders->Refresh(&order))
                return reread;
        } catch (const std::exception &e) {
            core::LogError(std::string("单据重新读取失败：") + e.what());
        }
    }
    return model::CloneOf(order);
}

} // namespace

// --- the real debitor ------------------------------------------------------------------------

DebitResult TCardDebitModelDebitor::ShowDialog(model::TPayment &payment, model::TPosOrder &order,
                                               const std::string &medium, bool reversal)
{
    m_lastDialogUnknown = false;
    services::TPeerOutcome outcome = services::TPeerOutcome::Refused("");
    const DebitResult result = ShowCardConsumeDialog(m_parts, &payment, &order, medium, reversal, &outcome);
    m_lastDialogUnknown = outcome.IsUnknown();
    return result;
}

services::TPeerOutcome TCardDebitModelDebitor::DebitAutomatically(model::TPayment &payment, model::TPosOrder &order,
                                                                  const std::string &medium, bool reversal)
{
    CardDebitModel model(m_parts, &payment, &order, medium, reversal);
    if (model.PrepareAutomatic())
        (void)model.Consume();
    return model.Outcome();
}

std::string TCardDebitModelDebitor::DebitWithReadCard(model::TPayment &payment, const platform::TCardData *cardData,
                                                      const model::TCardUser *cardUser, bool reversal,
                                                      const std::string &medium, model::TPosOrder &order)
{
    return DebitPaymentWithReadCard(m_parts, payment, cardData, cardUser, reversal, medium, &order);
}

// --- helpers ---------------------------------------------------------------------------------

std::vector<model::TPayment *> UnDebitedCardLines(model::TPosOrder &order)
{
    std::vector<model::TPayment *> lines;
    for (model::TPayment *line : CardLines(order))
        if (StillOpen(*line))
            lines.push_back(line);
    return lines;
}

bool AllCardPaymentsReaderFree(model::TPosOrder &order)
{
    for (model::TPayment *line : UnDebitedCardLines(order))
        if (line->PaymentAcctNO.empty() || line->PaymentAcctNO == kMediumIc)
            return false;
    return true;
}

std::string UnDebitedCardLinesText(model::TPosOrder &order)
{
    std::string text;
    for (model::TPayment *line : UnDebitedCardLines(order))
        text += "[表面卡号]为[" + line->PaymentBillNo + "]的消费卡尚未扣款\r\n";
    return text;
}

void SumOrderPaymentPoints(model::TPosOrder &order)
{
    double sum = 0;
    model::TPaymentArray *payments = order.PeekPaymentArray();
    for (int i = 0; payments && i < payments->Count(); ++i) {
        const model::TPayment &p = *(*payments)[i];
        if (p.PaymentPayBy == "积分消费" || p.PaymentPayBy == "积分抵扣")
            continue;
        sum += p.PaymentPoint;
    }
    if (std::fabs(sum) > 0.01)
        order.OrderPoint = sum;
}

bool AutoAntiSettleOrder(const OrderDebitParts &parts, model::TPosOrder &order)
{
    params::ISessionState &session = params::Session();
    const auto shift = session.ActiveShift();
    const auto user = session.ActiveUser();
    auto change = std::make_unique<model::TInvoiceChange>();
    change->ShiftTableNum = shift ? shift->ShiftTableNum : 0;
    change->ShiftTableBizday = shift ? shift->ShiftTableBizday : std::string();
    change->SystemBookCode = session.BookCode();
    change->BranchNum = session.BranchNum();
    change->OrderNo = order.OrderNo;
    change->InvoiceChangeDate = parts.Clock ? parts.Clock->Now() : session.Now();
    change->InvoiceChangeAuditor = user ? user->AppUserName : std::string();
    change->InvoiceChangeMachine = platform::MachineId();
    change->InvoiceChangeContent = localdb::TPosOrderHelper::PosOrderToXml(order);
    change->InvoiceChangeMoney = order.OrderPaymentMoney;

    const std::string memo = order.OrderMemo;
    order.OrderMemo = "会员卡扣款失败，程序自动反结账";
    try {
        params::WriteRetailPosLog("反结账", 0, calc::GetOrderItemsText(order), order.OrderPaymentMoney, order.OrderMemo,
                                  change->InvoiceChangeAuditor, order.OrderNo, 0, 0, 0);
    } catch (const std::exception &e) {
        core::LogError(std::string("操作日志写入失败：") + e.what());
    }
    try {
        (void)parts.Orders->AntiPay(&order, change.get());
    } catch (const std::exception &e) {
        // nothing else is reversed: the sale stays settled and its card line waits for the
        // supplementary debit, so it cannot count twice
        const std::string text = core::Format("反结账数据库保存失败[%s]！", e.what());
        core::LogError(text);
        parts.Prompt->message(text);
        order.OrderMemo = memo;
        return false;
    }
    if (model::TState *state = order.PeekOrderState()) {
        model::RemoveState(*state, model::PosOrderStateCompleted());
        model::AddState(*state, model::PosOrderStateReversed());
    }
    return true;
}

std::vector<model::TPayment *> ReversalCardPaymentsOf(const OrderDebitParts &parts, model::TPosOrder &order)
{
    std::vector<model::TPayment *> lines;
    for (model::TPayment *line : CardLines(order)) {
        if (!Debited(*line))
            continue;
        line->PaymentMoney = -line->PaymentMoney;
        line->CardAntiPaymentFlag = true;
        line->PaymentBalance = line->PaymentMoney;
        line->PaymentPaid = 0;
        if (parts.CardRemote) {
            try {
                auto held = parts.CardRemote->ReadUnCardConsumeByOrderNo(params::Session().BookCode(), line->PaymentNo,
                                                                         line->PaymentCustNum);
                if (held && std::fabs(held->ConsumeMoney - line->PaymentMoney) <= 0.001) {
                    line->PaymentBalance = 0;
                    continue;
                }
            } catch (const std::exception &e) {
                core::LogError(std::string("查询反消费记录失败：") + e.what());
            }
        }
        lines.push_back(line);
    }
    return lines;
}

// --- the order debits ------------------------------------------------------------------------

bool ShowCardConsumeForm(const OrderDebitParts &parts, model::TPosOrder &order, const CardConsumeFormFlags &flags)
{
    core::IPrompt &prompt = *parts.Prompt;
    auto work = WorkCopy(parts, order, flags.ReadAgain);
    bool result = false;
    const std::vector<model::TPayment *> lines = UnDebitedCardLines(*work);
    if (lines.size() == 1) {
        model::TPayment &line = *lines.front();
        for (int attempt = 1;; ++attempt) {
            line.PaymentSeller = work->OrderSoldBy;
            const services::TPeerOutcome outcome =
                DebitOnce(parts, line, *work, false, "ShowCardConsumeForm消费卡扣款失败记录：");
            if (Debited(line)) {
                work->CardBanlance = line.PaymentCardBalance;
                result = true;
                break;
            }
            core::LogError(core::Format("消费卡扣款失败！单据号%s", work->OrderNo));
            if (flags.KeepOrder) {
                // the cashier may give up: the line then waits for the supplementary debit
                if (prompt.confirm(kRetryQuestion))
                    continue;
                prompt.orderTip(kTipFailure);
                break;
            }
            if (flags.AntiSettle && !outcome.IsUnknown()) {
                if (flags.Retry && attempt < 4) {
                    TellFailure(parts, flags.Tip);
                    continue;
                }
                core::LogInfo("单据自动反结账操作：" + work->OrderNo);
                ReverseOrder(parts, *work);
                if (model::StateContains(*work->PeekOrderState(), model::PosOrderStateReversed()))
                    prompt.message("消费卡扣款失败，请重新结账！");
                break;
            }
            // a time-out may have booked the debit: never anti-settled, left for the
            // supplementary debit, which asks the centre first
            TellFailure(parts, flags.Tip || outcome.IsUnknown());
            break;
        }
    } else if (AllCardPaymentsReaderFree(*work)) {
        bool all = true;
        for (model::TPayment *line : lines) {
            for (int attempt = 1;; ++attempt) {
                line->PaymentSeller = work->OrderSoldBy;
                (void)DebitOnce(parts, *line, *work, false, "ShowCardConsumeForm 多卡消费卡扣款失败记录：");
                if (Debited(*line)) {
                    if (line->PaymentCustNum == work->OrderCardUserNum)
                        work->CardBanlance = line->PaymentCardBalance;
                    break;
                }
                core::LogError(core::Format("多卡线上消费卡扣款失败！单据号%s", work->OrderNo));
                if (!(flags.Retry && !flags.KeepOrder && attempt < 4)) {
                    all = false;
                    break;
                }
            }
        }
        if (!all)
            TellFailure(parts, flags.Tip);
        result = all;
    } else {
        CardDebitListModel list(parts, *work, false, flags.KeepOrder);
        list.Refresh();
        if (parts.RunList)
            parts.RunList(list);
        if (UnDebitedCardLines(*work).empty()) {
            result = true;
        } else {
            // a line whose debit may be booked keeps the order for the supplementary debit
            if (flags.AntiSettle && !flags.KeepOrder && !list.DebitedAny() && !list.UnknownAny())
                ReverseOrder(parts, *work);
            result = false;
        }
    }
    SumOrderPaymentPoints(*work);
    TakeBack(order, *work);
    return result;
}

bool ShowAnitPaymenyCardConsumeForm(const OrderDebitParts &parts, model::TPosOrder &order,
                                    services::TPeerOutcome *outcome)
{
    core::IPrompt &prompt = *parts.Prompt;
    auto work = model::CloneOf(order);
    const std::vector<model::TPayment *> lines = ReversalCardPaymentsOf(parts, *work);
    bool result = false;
    bool unknown = false;
    if (lines.empty()) {
        core::LogWarn("[销售付款记录]为空：[APayment=nil]");
        result = true;
    } else if (lines.size() == 1) {
        model::TPayment &line = *lines.front();
        work->OrderPoint = -order.OrderPoint;
        core::LogInfo(core::Format("开始反结账消费操作金额：%.2f", line.PaymentMoney));
        for (int attempt = 1; attempt <= 3; ++attempt) {
            line.PaymentSeller = work->OrderSoldBy;
            // each attempt reads the earlier ones back first: the last one tells where it stands
            if (line.PaymentAcctNO != kMediumIc) {
                unknown = DebitOnce(parts, line, *work, true, "ShowCardConsumeRefundForm 消费卡扣款失败记录：")
                              .IsUnknown();
            } else {
                try {
                    (void)parts.Debitor->ShowDialog(line, *work, line.PaymentAcctNO, true);
                    unknown = parts.Debitor->LastDialogUnknown();
                } catch (const std::exception &e) {
                    core::LogError(std::string("ShowAnitPaymenyCardConsumeForm消费卡扣款失败记录：") + e.what());
                    unknown = true;
                }
            }
            if (Debited(line)) {
                work->CardBanlance = line.PaymentCardBalance;
                result = true;
                break;
            }
            const std::string left = UnDebitedCardLinesText(*work);
            prompt.systemBox("提示",
                             parts.IcCardEnabled ? core::Format("请将卡片放到读写器上, 还有消费卡没有扣款！\r\n%s", left)
                                                 : core::Format("还有消费卡没有扣款！\r\n%s", left),
                             core::SystemIcon::Information);
        }
    } else {
        CardDebitListModel list(parts, *work, true, false);
        list.Refresh();
        if (parts.RunList)
            parts.RunList(list);
        result = UnDebitedCardLines(*work).empty();
        unknown = list.UnknownAny();
    }
    SumOrderPaymentPoints(*work);
    TakeBack(order, *work);
    if (outcome)
        *outcome = result    ? services::TPeerOutcome::Done({})
                   : unknown ? services::TPeerOutcome::Unknown("储值卡退回结果未知")
                             : services::TPeerOutcome::Refused("储值卡冲回未完成");
    return result;
}

bool DebitReadCardPayment(const OrderDebitParts &parts,
                          model::TPosOrder &order,
                          model::TPayment &payment,
                          const platform::TCardData *cardData,
                          const std::string &medium,
                          const model::TCardUser *cardUser)
{
    core::IPrompt &prompt = *parts.Prompt;
    auto work = model::CloneOf(order);
    model::TPayment *line = nullptr;
    for (model::TPayment *candidate : CardLines(*work))
        if (candidate->PaymentNo == payment.PaymentNo)
            line = candidate;
    if (!line)
        return false;
    std::string answer;
    if (!Debited(*line)) {
        line->PaymentSeller = work->OrderSoldBy;
        try {
            answer = parts.Debitor->DebitWithReadCard(*line, cardData, cardUser, false, medium, *work);
        } catch (const std::exception &e) {
            core::LogError(std::string("消费卡扣款失败") + e.what());
        }
    }
    bool result = true;
    if (std::fabs(line->PaymentBalance) > 0.001) {
        if (answer == kCardFail) {
            core::LogWarn(core::Format("消费卡扣款失败！单据号%s 不反结账处理，补扣记录进行补扣", work->OrderNo));
            prompt.orderTip(kTipFailure);
        } else {
            ReverseOrder(parts, *work);
            if (model::StateContains(*work->PeekOrderState(), model::PosOrderStateReversed()))
                prompt.message("卡结算消费卡扣款失败，请重新结账！");
        }
        result = false;
    } else {
        SumOrderPaymentPoints(*work);
        if (medium == kMediumIc && cardData)
            work->CardBanlance = cardData->PurseData.Balance - line->PaymentMoney;
        else
            work->CardBanlance = line->PaymentCardBalance;
    }
    TakeBack(order, *work);
    for (model::TPayment *taken : CardLines(order))
        if (taken->PaymentNo == payment.PaymentNo && taken != &payment)
            payment.Assign(taken);
    return result;
}

bool ShowCardConsumeRefundForm(const OrderDebitParts &parts, model::TPosOrder &order, bool keep, int &status)
{
    core::IPrompt &prompt = *parts.Prompt;
    auto work = model::CloneOf(order);
    const std::vector<model::TPayment *> lines = UnDebitedCardLines(*work);
    bool result = true;
    auto hasOnlinePayment = [&] {
        model::TPaymentArray *payments = work->PeekPaymentArray();
        for (int i = 0; payments && i < payments->Count(); ++i)
            if (core::IsOnlinePaymentType((*payments)[i]->PaymentPayBy))
                return true;
        return false;
    };
    if (lines.size() == 1) {
        model::TPayment &line = *lines.front();
        services::TPeerOutcome outcome = services::TPeerOutcome::Refused("");
        for (int attempt = 1; attempt <= 4; ++attempt) {
            outcome = DebitOnce(parts, line, *work, false, "ShowCardConsumeRefundForm 消费卡扣款失败记录：");
            if (Debited(line) || outcome.IsUnknown())
                break; // a debit that may be booked is never tried again unread
            core::LogError(core::Format("消费卡扣款失败！单据号%s", work->OrderNo));
            if (attempt < 4)
                prompt.message("消费卡扣款失败，请检查卡片是否放置正确！");
        }
        if (Debited(line)) {
            work->CardBanlance = line.PaymentCardBalance;
        } else if (keep || hasOnlinePayment() || outcome.IsUnknown()) {
            // a debit that may be booked keeps the order: the journal reads it back
            status = 2;
            core::LogWarn(core::Format("消费卡扣款失败！单据号%s 不反结账处理，补扣记录进行补扣", work->OrderNo));
            prompt.message("消费卡扣款失败，请到补扣记录进行补扣操作！");
        } else {
            ReverseOrder(parts, *work);
            prompt.message("退卡消费卡扣款失败，请重新结账！");
            result = false;
        }
    } else if (AllCardPaymentsReaderFree(*work)) {
        for (model::TPayment *line : lines) {
            for (int attempt = 1; attempt <= 4; ++attempt) {
                (void)DebitOnce(parts, *line, *work, false, "ShowCardConsumeRefundForm 消费卡扣款失败记录：");
                if (Debited(*line))
                    break;
                core::LogError(core::Format("退款多卡线上消费卡扣款失败！单据号%s", work->OrderNo));
                if (attempt < 4)
                    prompt.message("消费卡扣款失败，请重新扣款！");
            }
        }
    } else {
        CardDebitListModel list(parts, *work, false, false);
        list.Refresh();
        if (parts.RunList)
            parts.RunList(list);
        if (!UnDebitedCardLines(*work).empty()) {
            ReverseOrder(parts, *work);
            result = false;
        }
    }
    SumOrderPaymentPoints(*work);
    TakeBack(order, *work);
    return result;
}

// --- the list dialog -------------------------------------------------------------------------

CardDebitListModel::CardDebitListModel(const OrderDebitParts &parts, model::TPosOrder &order, bool reversal, bool keep)
    : m_parts(parts)
    , m_order(order)
    , m_reversal(reversal)
    , m_keep(keep)
{}

std::vector<CardDebitListModel::Row> CardDebitListModel::Rows() const
{
    std::vector<Row> rows;
    for (model::TPayment *line : CardLines(m_order)) {
        if (m_notPaidOnly && !StillOpen(*line))
            continue;
        line->PaymentSeller = m_order.OrderSoldBy;
        rows.push_back({line, line->PaymentBillNo, line->PaymentMoney, StillOpen(*line) ? "未扣款" : "已扣款"});
    }
    return rows;
}

void CardDebitListModel::Select(int row)
{
    const int count = static_cast<int>(Rows().size());
    m_selected = count == 0 ? 0 : std::max(0, std::min(row, count - 1));
}

void CardDebitListModel::Up()
{
    Select(m_selected - 1);
}

void CardDebitListModel::Down()
{
    Select(m_selected + 1);
}

void CardDebitListModel::Refresh()
{
    if (!m_reversal) {
        const auto shift = params::Session().ActiveShift();
        if (shift && m_order.ShiftTableNum == shift->ShiftTableNum
            && m_order.ShiftTableBizDay == shift->ShiftTableBizday) {
            try {
                if (auto payments = m_parts.Orders->RefreshPayments(&m_order); payments && payments->Count() > 0)
                    (void)m_order.SetPaymentArray(std::move(payments));
            } catch (const std::exception &e) {
                core::LogError(std::string("重新读取支付明细失败：") + e.what());
            }
        }
    }
    Select(m_selected);
}

bool CardDebitListModel::Debit()
{
    const std::vector<Row> rows = Rows();
    if (m_debiting || rows.empty())
        return false;
    model::TPayment &line = *rows[static_cast<std::size_t>(m_selected)].Payment;
    core::IPrompt &prompt = *m_parts.Prompt;
    if (!StillOpen(line)) {
        prompt.message("当前记录已扣款，不允许重复操作！");
        return false;
    }
    if (line.PaymentAcctNO == kMediumIc)
        prompt.message(core::Format("请放置会员卡[%s]到读卡器。", line.PaymentBillNo));
    core::LogInfo(core::Format("开始消费卡扣款，单据号%s，卡号[%s]", m_order.OrderNo, MaskedCardNo(line.PaymentBillNo)));
    m_debiting = true;
    DebitResult result = DebitResult::Cancel;
    try {
        result = m_parts.Debitor->ShowDialog(line, m_order, line.PaymentAcctNO, m_reversal);
    } catch (const std::exception &e) {
        core::LogError(std::string("消费卡扣款失败：") + e.what());
    }
    m_debiting = false;
    if (m_parts.Debitor->LastDialogUnknown())
        m_unknownAny = true;
    if (result == DebitResult::OK && !StillOpen(line)) {
        m_keep = true;
        m_debitedAny = true;
        m_lastPrinted = line.PaymentBillNo;
        if (line.PaymentCustNum == m_order.OrderCardUserNum)
            m_order.CardBanlance = line.PaymentCardBalance;
        core::LogInfo(core::Format("完成消费卡扣款，单据号%s，卡号[%s]", m_order.OrderNo, MaskedCardNo(line.PaymentBillNo)));
    } else {
        core::LogInfo(core::Format("消费卡扣款失败，单据号%s，卡号[%s]", m_order.OrderNo, MaskedCardNo(line.PaymentBillNo)));
    }
    Refresh();
    if (UnDebitedCardLines(m_order).empty()) {
        core::LogInfo("关闭多卡消费窗体");
        return true;
    }
    core::LogInfo("多卡消费窗体扣款异常" + UnDebitedCardLinesText(m_order));
    return false;
}

bool CardDebitListModel::TryClose()
{
    if (m_keep && !UnDebitedCardLines(m_order).empty()) {
        m_parts.Prompt->message("还有消费卡没有扣款！\r\n" + UnDebitedCardLinesText(m_order));
        return false;
    }
    return true;
}

} // namespace cards
