/*
 * Finds card payment lines whose debit is still open and finishes one of them at the cashier's
 * request. Load fills m_lines, Select keeps m_selected inside it, and SupplementaryDebit and
 * ViewDetails act on that line after ReadOrder fetches its whole order. The shift of a line
 * decides the source: the active shift is read through the local order service, other shifts from
 * the retail server. A supplementary debit first asks CompleteBooked whether the consumption is
 * already booked, and a new debit starts only when that finds nothing and raises no stop. Points
 * are posted only after one of these two ways succeeds.
 */
#include "cards/debit/UnpaidCardLinesModel.h"

#include "calc/Predicates.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "model/runtime/CloneOf.h"
#include "params/members/CardRemote.h"
#include "params/payment/PaymentRules.h"
#include "params/session/SessionState.h"
#include "services/jsonrpc/HttpPost.h"
#include "services/posorder.h"
#include "services/retail/BizJsonRpcService.h"
#include "services/rpc/KivRetailRpcService.h"

#include <cmath>

namespace cards {

namespace {

constexpr const char *kPartnerStoredCard = "Zinnow储值卡";

// Day and number must both match, since shift 2 of yesterday is not shift 2 of today. With no
// shift open the answer is false, so ReadOrder then sends each line to the retail server.
bool IsActiveShift(const std::string &bizDay, int shiftNum)
{
    const auto shift = params::Session().ActiveShift();
    return shift && shift->ShiftTableBizday == bizDay && shift->ShiftTableNum == shiftNum;
}

} // namespace

std::unique_ptr<model::TPosOrder> RemoteReadPosOrder(services::rpc::IKivRetailRpcService &retail,
                                                     const std::string &bookCode,
                                                     const std::string &orderNo)
{
    core::LogInfo(core::Format("开始获取单据信息%s", orderNo));
    // The destructor writes the finish line after the read returns and also when it throws, so the
    // log shows a pair either way.
    struct Finish
    {
        const std::string &No;
        ~Finish() { core::LogInfo(core::Format("完成获取单据信息%s", No)); }
    } finish{orderNo};
    return retail.ReadPosOrder(bookCode, orderNo);
}

UnpaidCardLinesModel::UnpaidCardLinesModel(const UnpaidLinesParts &parts)
    : m_parts(parts)
{
    m_parts.Debit = parts.Debit.Filled();
}

// The old lines go first, and the order service's query is not guarded: if it throws, the caller
// gets the exception and an empty list. A failure of the later business server query is only
// logged and keeps what was collected so far.
void UnpaidCardLinesModel::Load()
{
    params::ISessionState &session = params::Session();
    const auto shift = session.ActiveShift();
    m_lines.clear();
    std::unique_ptr<model::TPaymentArray> local;
    if (session.IsLocalDataMode())
        local = m_parts.Debit.Orders->FindShiftUnPaidPayments(session.BookCode(), session.BranchNum(),
                                                             shift ? shift->ShiftTableBizday : std::string(),
                                                             shift ? shift->ShiftTableNum : 0);
    else
        local = m_parts.Debit.Orders->FindShiftUnPaidPayments(session.BookCode(), session.BranchNum(), "", 0);
    // The lines are cloned because the array that owns them is freed when Load returns.
    for (int i = 0; local && i < local->Count(); ++i)
        m_lines.push_back(model::CloneOf(*(*local)[i]));
    if (session.IsLocalDataMode() && session.IsOnline()) {
        try {
            auto remote = m_parts.Debit.Biz->FindShiftUnPaidPayments(session.BookCode(), session.BranchNum());
            for (int i = 0; remote && i < remote->Count(); ++i) {
                const model::TPayment &p = *(*remote)[i];
                // Lines of the active shift already came from the local table; taking them here
                // again would list them twice.
                if (IsActiveShift(p.ShiftTableBizday, p.ShiftTableNum))
                    continue;
                m_lines.push_back(model::CloneOf(p));
            }
        } catch (const std::exception &e) {
            core::LogWarn(std::string("查询未扣款记录失败：") + e.what());
        }
    }
    // The reloaded list may be shorter: with row 4 selected and three lines left, the selection
    // moves to row 2.
    Select(m_selected);
}

void UnpaidCardLinesModel::Select(int row)
{
    const int count = static_cast<int>(m_lines.size());
    // With three lines, row 7 becomes 2 and row -1 becomes 0. An empty list also gives 0, which is
    // no valid index then, so users of m_selected test for an empty list first.
    m_selected = count == 0 ? 0 : std::max(0, std::min(row, count - 1));
}

// May return null or throw; both callers handle the two cases separately.
std::unique_ptr<model::TPosOrder> UnpaidCardLinesModel::ReadOrder(const model::TPayment &line)
{
    if (!IsActiveShift(line.ShiftTableBizday, line.ShiftTableNum)) {
        // Holds a client created here until the read is over; a client supplied in the parts stays
        // owned by the caller.
        std::unique_ptr<services::rpc::IKivRetailRpcService> own;
        services::rpc::IKivRetailRpcService *retail = m_parts.Retail;
        if (!retail) {
            own = services::rpc::CoKivRetailRpcService::Create();
            retail = own.get();
        }
        return RemoteReadPosOrder(*retail, params::Session().BookCode(), line.OrderNo);
    }
    return m_parts.Debit.Orders->Read(line.OrderNo);
}

void UnpaidCardLinesModel::PostPoints(model::TPosOrder &order)
{
    if (std::fabs(order.OrderPoint) > 0.0001 && m_parts.PostOrderPoints)
        m_parts.PostOrderPoints(order);
}

// Three answers: true means the selected line is completed; false with stop unset means no booking
// was found and a new debit may follow; false with stop set means a new debit must not start,
// because the booking is uncertain or exists but could not be stored.
bool UnpaidCardLinesModel::CompleteBooked(model::TPosOrder &order, const model::TPayment &selected, bool &stop)
{
    core::IPrompt &prompt = *m_parts.Debit.Prompt;
    model::TPaymentArray *payments = order.PeekPaymentArray();
    bool completed = false;
    for (int i = 0; payments && i < payments->Count(); ++i) {
        model::TPayment &line = *(*payments)[i];
        if (line.PaymentPayBy != kStoredValueCard || std::fabs(line.PaymentBalance) <= 0.001)
            continue;
        try {
            // The medium is refreshed on each open card line, before the selected one is singled
            // out, because the same order object goes on to the debit form. If the card cannot be
            // read or names no medium, the line keeps the one it had.
            if (auto card = m_parts.Debit.ReadCardUser(line.PaymentCustNum); card && !card->CardUserStorage.empty())
                line.PaymentAcctNO = card->CardUserStorage;
        } catch (const std::exception &e) {
            core::LogError(std::string("读取会员卡介质失败：") + e.what());
        }
        if (line.PaymentAcctNO == kMediumIc)
            line.PaymentMemo.clear();
        if (line.PaymentNo != selected.PaymentNo)
            continue;
        // every medium is looked up: the local table for an IC card, then the member centre
        std::unique_ptr<model::TCardConsume> booked;
        try {
            if (line.PaymentAcctNO == kMediumIc)
                booked = BookedConsumeOf(m_parts.Debit, line, line.PaymentCustNum, true);
            if (!booked)
                booked = BookedConsumeOf(m_parts.Debit, line, line.PaymentCustNum, false);
        } catch (const std::exception &e) {
            // the centre cannot tell: no new debit now, so nothing is charged twice
            core::LogError(std::string("远程校验卡消费失败：") + e.what());
            prompt.message(std::string("远程校验卡消费失败：") + services::CashierFailureText(e));
            stop = true;
            return false;
        }
        if (!booked)
            continue;
        CompletePaymentFromConsume(line, *booked, line.PaymentAcctNO != kMediumIc);
        // A line with this flag counts as completed without being stored here.
        if (line.CardAntiPaymentFlag) {
            completed = true;
            continue;
        }
        try {
            StorePaymentLine(m_parts.Debit, line);
        } catch (const std::exception &e) {
            core::LogError(core::Format("补扣ID消费卡扣款完成，但更新对应的支付明细时发生错误[支付单编号=%s]：%s",
                                        line.PaymentNo, e.what()));
            prompt.systemBox("错误", core::Format("消费卡扣款完成，但更新对应的支付明细时发生错误：%s", services::CashierFailureText(e)),
                             core::SystemIcon::Error);
            // The card has already been charged at this point, so stop keeps the caller from
            // debiting it again although the result is false.
            stop = true;
            return false;
        }
        completed = true;
    }
    return completed;
}

bool UnpaidCardLinesModel::SupplementaryDebit()
{
    if (m_lines.empty())
        return false;
    core::IPrompt &prompt = *m_parts.Debit.Prompt;
    // Refers into m_lines, so the list must not be reloaded before CompleteBooked has returned.
    const model::TPayment &selected = *m_lines[static_cast<std::size_t>(m_selected)];
    if (!prompt.confirm(core::Format("确定要补扣单据[%s]金额[%f]？", selected.OrderNo, selected.PaymentBalance)))
        return false;
    std::unique_ptr<model::TPosOrder> order;
    try {
        order = ReadOrder(selected);
    } catch (const std::exception &e) {
        core::LogError(core::Format("读取单据[%s]失败：%s", selected.OrderNo, std::string(e.what())));
        prompt.message(services::CashierFailureText(e));
        return false;
    }
    if (!order) {
        prompt.message(core::Format("POS单据号[%s]不存在，可能未上传！", selected.OrderNo));
        return false;
    }
    // An order with a partner card payment ends inside this block and never reaches the
    // stored-value debit. Its first open partner line decides, as the save takes the whole order.
    if (params::OrderHasPartnerStoredCardPayment(*order)) {
        model::TPaymentArray *payments = order->PeekPaymentArray();
        for (int i = 0; payments && i < payments->Count(); ++i) {
            const model::TPayment &p = *(*payments)[i];
            if (p.PaymentPayBy == kPartnerStoredCard && p.PaymentCustNum == -2 && std::fabs(p.PaymentBalance) > 0.001) {
                if (m_parts.SaveQzqzCardConsumes && m_parts.SaveQzqzCardConsumes(*order)) {
                    prompt.message("补扣完成！");
                    return true;
                }
                return false;
            }
        }
        return false;
    }
    if (!calc::HasStoredValueCardPayment(*order)) {
        prompt.message("当前单据不需要储值卡重新补扣！");
        return false;
    }
    core::LogInfo(core::Format("单据[%s]会员卡[%d]卡号[%s]开始补扣", selected.OrderNo, selected.PaymentCustNum,
                               MaskedCardNo(selected.PaymentBillNo)));
    bool stop = false;
    if (CompleteBooked(*order, selected, stop)) {
        PostPoints(*order);
        core::LogInfo("远程校验卡消费完成，进行Payment调整处理！");
        prompt.message("补扣完成！");
        return true;
    }
    // Reached with stop unset only when no booking was found, which is what permits a fresh debit.
    if (stop || !m_parts.ShowCardConsumeForm)
        return false;
    if (!m_parts.ShowCardConsumeForm(*order))
        return false;
    PostPoints(*order);
    prompt.message("补扣完成！");
    return true;
}

void UnpaidCardLinesModel::ViewDetails()
{
    if (m_lines.empty() || !m_parts.ShowPosOrderView)
        return;
    std::unique_ptr<model::TPosOrder> order;
    try {
        order = ReadOrder(*m_lines[static_cast<std::size_t>(m_selected)]);
    } catch (const std::exception &e) {
        core::LogError(std::string("读取单据失败：") + e.what());
        m_parts.Debit.Prompt->message(services::CashierFailureText(e));
        return;
    }
    if (order)
        m_parts.ShowPosOrderView(*order);
}

// The model lives on this stack frame, so RunDialog must not keep the reference after it returns.
void ShowCardUnpayForm(const UnpaidLinesParts &parts)
{
    UnpaidCardLinesModel list(parts);
    list.Load();
    if (parts.RunDialog)
        parts.RunDialog(list);
}

} // namespace cards
