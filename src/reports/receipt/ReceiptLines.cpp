/*
 * Turns one order into the lists of copies that a receipt prints from. The line builder walks the
 * order's lines once, drops the cancelled or skipped ones, and either adds each remaining line to
 * a copy already in the result or appends a new copy. The ticket summary and the card payment list
 * read their own arrays of the order in the same way. Totals build up only in the copies, and a
 * missing array gives an empty list.
 */
#include "reports/receipt/ReceiptLines.h"

#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"

#include <cmath>
#include <map>
#include <string>

namespace reports {

namespace {

constexpr const char *kCouponLineType = "消费券";
constexpr int kCancelledState = 8;

using model::CloneOf;

} // namespace

int LineStateCode(const model::TPosOrderDetail &line)
{
    // A line without a state counts as code 0, so it is never taken as cancelled and can merge
    // with another line of code 0.
    const model::TState *state = line.PeekOrderDetailState();
    return state ? state->Code : 0;
}

bool LineStateContains(const model::TPosOrderDetail &line, int code)
{
    // All bits of the code must be set: state 12 contains 8 (12 & 8 = 8), state 4 does not. A code
    // of 0 matches every line.
    return (LineStateCode(line) & code) == code;
}

bool ReceiptMergeEnabled(const model::TPosOrder &order, bool printMerge)
{
    // The marker blocks merging wherever it stands in the order number, not just at its start.
    return printMerge && order.OrderNo != "盘点模式"
           && order.OrderNo.find("ZXDD_") == std::string::npos;
}

RecordList<model::TPosOrderDetail> BuildReceiptLines(const model::TPosOrder &order, bool merge)
{
    // The null becomes an empty function, which the loop tests before calling.
    return BuildReceiptLinesExcept(order, merge, nullptr);
}

RecordList<model::TPosOrderDetail>
BuildReceiptLinesExcept(const model::TPosOrder &order,
                        bool merge,
                        const std::function<bool(const model::TPosOrderDetail &line)> &skip)
{
    RecordList<model::TPosOrderDetail> printed;
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    if (!lines)
        return printed;
    for (int i = 0; i < lines->Count(); ++i) {
        const model::TPosOrderDetail *line = lines->GetItems(i);
        // The cancelled test comes first, so the skip function never sees a null or cancelled
        // line.
        if (!line || LineStateContains(*line, kCancelledState) || (skip && skip(*line)))
            continue;
        model::TPosOrderDetail *into = nullptr;
        if (line->OrderDetailType == kCouponLineType) {
            for (auto &candidate : printed)
                if (candidate->OrderDetailType == kCouponLineType
                    && candidate->OrderDetailItem == line->OrderDetailItem
                    && std::fabs(candidate->OrderDetailPrice - line->OrderDetailPrice) <= 1e-16) {
                    into = candidate.get();
                    break;
                }
            if (into) {
                into->OrderDetailAmount += line->OrderDetailAmount;
                // Money is recomputed from the summed amount, not added up: 2 and then 1 at 3.5
                // give 3 * 3.5 = 10.5.
                into->OrderDetailMoney = into->OrderDetailAmount * into->OrderDetailPrice;
                into->OrderDetailOnlineQty += line->OrderDetailOnlineQty;
                continue;
            }
        } else if (merge) {
            // The first match in print order takes the line, so a merged line keeps the position
            // and remaining fields of its earliest member.
            for (auto &candidate : printed)
                if (candidate->ItemNum == line->ItemNum
                    && candidate->OrderDetailItemMatrixNum == line->OrderDetailItemMatrixNum
                    && LineStateCode(*candidate) == LineStateCode(*line)
                    && std::fabs(candidate->OrderDetailPrice - line->OrderDetailPrice) <= 1e-16) {
                    into = candidate.get();
                    break;
                }
            if (into) {
                into->OrderDetailAmount += line->OrderDetailAmount;
                into->OrderDetailMoney = into->OrderDetailAmount * into->OrderDetailPrice;
                into->OrderDetailDiscount += line->OrderDetailDiscount;
                into->OrderDetailPaymentMoney += line->OrderDetailPaymentMoney;
                into->OrderDetailOnlineQty += line->OrderDetailOnlineQty;
                into->OrderDetailShareDiscount += line->OrderDetailShareDiscount;
                continue;
            }
        }
        // Reached by the first line of each group and by lines that may not merge. Later additions
        // change this copy, so it must not be the order's own line.
        printed.push_back(CloneOf(*line));
    }
    return printed;
}

RecordList<model::TTicketSendDetail> BuildPresentTicketSummary(const model::TPosOrder &order)
{
    RecordList<model::TTicketSendDetail> summary;
    const model::TTicketSendDetailArray *tickets = order.PeekPresendTicketSendDetails();
    if (!tickets)
        return summary;
    // These pointers stay valid while the summary grows, because the vector moves its unique_ptrs
    // and not the tickets they own.
    std::map<std::string, model::TTicketSendDetail *> byType;
    for (int i = 0; i < tickets->Count(); ++i) {
        const model::TTicketSendDetail *ticket = tickets->GetItems(i);
        if (!ticket)
            continue;
        auto found = byType.find(ticket->TicketSendDetailType);
        if (found != byType.end()) {
            ++found->second->TicketSendDetailBranchNum;
            continue;
        }
        summary.push_back(CloneOf(*ticket));
        // Overwrites the copied branch number so that counting starts at one: types A, B, A end as
        // A with 2 and B with 1.
        summary.back()->TicketSendDetailBranchNum = 1;
        byType.emplace(ticket->TicketSendDetailType, summary.back().get());
    }
    return summary;
}

RecordList<model::TPayment> BuildCardPayments(const model::TPosOrder &order)
{
    RecordList<model::TPayment> payments;
    if (const model::TPaymentArray *all = order.PeekPaymentArray())
        for (int i = 0; i < all->Count(); ++i)
            if (const model::TPayment *payment = all->GetItems(i);
                payment && payment->PaymentPayBy == "储值卡")
                payments.push_back(CloneOf(*payment));
    return payments;
}

} // namespace reports
