/*
 * Steps through a card's point exchanges, decides whether the current one may be undone, and
 * builds the record that reverses it. The position and the current record are kept apart: the
 * position may run one place past either end, while the current record remains a real one for
 * Refusal and the run to read. The record, card and list are borrowed and must outlive the model.
 * The two free functions keep no state and serve the run directly.
 */
#include "cards/detail/UnConsumePointModel.h"

#include "core/Format.h"
#include "core/FormatFloat.h"
#include "model/runtime/CloneOf.h"
#include "model/state.h"

#include <cmath>

namespace cards {

namespace {

std::string Points(double value)
{
    return core::FormatFloat("#,##0.00", value);
}

} // namespace

UnConsumePointModel::UnConsumePointModel(const model::TConsumePoint &record,
                                         const model::TCardUser &card,
                                         const model::TConsumePointArray &records)
    : m_current(&record)
    , m_card(card)
    , m_records(records)
{
    // Matched by number, the first hit winning; when the list lacks the record, the position stays
    // -1 and Next leads to the first entry.
    for (int i = 0; i < records.Count(); ++i)
        if (records[i]->ConsumePointFid == record.ConsumePointFid) {
            m_position = i;
            break;
        }
    Show(record);
}

void UnConsumePointModel::Previous()
{
    if (m_position > 0) {
        --m_position;
        m_current = m_records[m_position];
        Show(*m_current);
        return;
    }
    // One place before the first record, so that a following Next lands on index 0 again; repeated
    // calls stay at -1.
    m_position = -1;
    ShowNone("无上一张积分兑换");
}

void UnConsumePointModel::Next()
{
    // Stops at Count: with 3 records the position goes no further than 3, and one Previous then
    // returns to index 2.
    if (m_position < m_records.Count())
        ++m_position;
    if (m_position >= m_records.Count()) {
        ShowNone("无下一张积分兑换");
        return;
    }
    m_current = m_records[m_position];
    Show(*m_current);
}

// The first failing check gives the text, so the order decides what the cashier reads.
std::string UnConsumePointModel::Refusal(int tillBranchNum, bool hasMember) const
{
    const model::TConsumePoint &r = *m_current;
    if (r.ConsumePointType != kPointForGoods && r.ConsumePointType != kPointForCoupons)
        return "非积分兑换物品/积分兑券记录不能进行退货操作！";
    // Also stops the undo of an undo: reversing 100 points books -100, which falls below this
    // limit.
    if (r.ConsumePointPoint < 0.0001)
        return "负兑换记录不允许退货操作！";
    if (r.ConsumePointRepealed)
        return "已退货兑换记录不允许退货操作！";
    if (r.BranchNum != tillBranchNum)
        return "只允许本门店兑换记录进行退货操作！";
    if (!hasMember)
        return "兑换记录无会员，不允许退货操作！";
    return {};
}

void UnConsumePointModel::Show(const model::TConsumePoint &record)
{
    m_fields.PrintedNum = m_card.CardUserPrintedNum;
    m_fields.OperatorTime = core::FormatDateTime("yyyy-mm-dd hh:nn:ss", record.ConsumePointDate);
    m_fields.OldPoint = Points(record.ConsumePointBalance);
    m_fields.Point = Points(record.ConsumePointPoint);
    // The stored balance is the one before the exchange: 500 with 100 exchanged shows 400 left.
    m_fields.Balance = Points(record.ConsumePointBalance - record.ConsumePointPoint);
    m_fields.Operator = record.ConsumePointOperator;
    m_fields.Memo = record.ConsumePointMemo;
}

void UnConsumePointModel::ShowNone(const char *text)
{
    m_fields = UnConsumePointFields();
    m_fields.PrintedNum = text;
}

std::unique_ptr<model::TConsumePoint> PointReversal(const model::TConsumePoint &record,
                                                    const PointReversalContext &context)
{
    // Starting from a clone keeps every field not set below, such as the exchange type, as it was
    // in the original.
    auto reversal = model::CloneOf(record);
    reversal->ConsumePointFid = context.Fid;
    reversal->ConsumePointRepealed = false;
    reversal->ConsumePointPoint = -record.ConsumePointPoint;
    reversal->ConsumePointAmount = -record.ConsumePointAmount;
    reversal->ConsumePointDate = context.Now;
    reversal->ConsumePointOperator = context.Operator;
    reversal->ConsumePointMemo = "退货" + record.ConsumePointMemo;
    // The link back to the exchange; the run finds a pending undo by it and derives the coupon
    // lookup key from it.
    reversal->ConsumePointRefBillNo = record.ConsumePointFid;
    reversal->ConsumePointBalance = context.MemberPoint;
    reversal->ShiftTableNum = context.ShiftTableNum;
    reversal->ShiftTableBizday = context.ShiftTableBizday;
    reversal->CustomerId = context.CustomerId;
    // Amounts within 0.001 count as no money, and the cloned value is then left as it is.
    if (record.ConsumePointType == kPointForGoods && std::fabs(record.ConsumePointMoney) > 0.001)
        reversal->ConsumePointMoney = -record.ConsumePointMoney;
    return reversal;
}

std::string BlockingCouponsText(const model::TTicketSendDetailArray &coupons, core::TDateTime today)
{
    std::string text;
    for (int i = 0; i < coupons.Count(); ++i) {
        const model::TTicketSendDetail &coupon = *coupons[i];
        const model::TState *state = coupon.PeekTicketSendDetailState();
        // A coupon without a state gets code 0, so only its date can block it.
        const int code = state ? state->Code : 0;
        const char *why = code == 3                                           ? "已消费"
                          : code == 5                                         ? "已作废"
                          : coupon.TicketSendDetailValidDate < core::DateOf(today) ? "已过期"
                                                                              : nullptr;
        if (!why)
            continue;
        if (!text.empty())
            text += "\r\n";
        text += core::Format("[%s][%s][%s]！", coupon.TicketSendDetailType, coupon.TicketSendDetailPrintNum,
                             std::string(why));
    }
    return text.empty() ? text : text + " 不支持退回！";
}

} // namespace cards
