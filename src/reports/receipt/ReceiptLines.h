// The lists a receipt prints besides the order itself: the print lines (order lines with the
// cancelled ones left out and equal lines merged), one copy per present-ticket type with its
// count, and copies of the stored-value card payments. Each is a list of copies the print form
// owns; the order is never changed.
#pragma once

#include "model/promotions.h"
#include "model/sales.h"

#include <functional>
#include <memory>
#include <vector>

namespace reports {

template <typename Record>
using RecordList = std::vector<std::unique_ptr<Record>>;

//! Merging of equal lines is asked for (`printMerge`) and allowed: never for the stock-check
//! order "盘点模式" nor for orders whose number holds "ZXDD_".
bool ReceiptMergeEnabled(const model::TPosOrder &order, bool printMerge);

//! The print lines: cancelled lines skipped; a "消费券" line merged into an earlier one of the
//! same text and price whatever `merge` says; with `merge`, any other line into an earlier one
//! of the same item, variant, state and price; the rest copied in order.
RecordList<model::TPosOrderDetail> BuildReceiptLines(const model::TPosOrder &order, bool merge);

//! As BuildReceiptLines, leaving out also the lines `skip` answers true for.
RecordList<model::TPosOrderDetail>
BuildReceiptLinesExcept(const model::TPosOrder &order,
                        bool merge,
                        const std::function<bool(const model::TPosOrderDetail &line)> &skip);

//! The first ticket of each type, its count kept in TicketSendDetailBranchNum.
RecordList<model::TTicketSendDetail> BuildPresentTicketSummary(const model::TPosOrder &order);

//! Copies of the "储值卡" payments, in order.
RecordList<model::TPayment> BuildCardPayments(const model::TPosOrder &order);

//! The line's state contains the bits of `code`.
bool LineStateContains(const model::TPosOrderDetail &line, int code);
int LineStateCode(const model::TPosOrderDetail &line);

} // namespace reports
