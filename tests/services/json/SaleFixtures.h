// The records the converter tests write: a settled sale, a closed shift with
// its totals and three operation logs, built field by field here. The
// expected objects of the tests are written by hand from the same values.
#pragma once

#include "model/cards.h"
#include "model/promotions.h"
#include "model/sales.h"
#include "model/sync.h"
#include "services/jsonrpc/JsonUtils.h"

#include <memory>
#include <string>
#include <vector>

namespace services::json::testing {

//! 2024-05-01 09:30:00 local time, 1714527000000 on the wire under Asia/Shanghai.
core::TDateTime At(const char *text);

//! Sale S0001 of tenant 4301, branch 5, shift 3 of 20240501, member card 88:
//!  1 "套餐A" (item 101, a kit of one line), 2 "面包" (item 102, promotion discount 4),
//!  3 a "美团" coupon line, 4 a cancelled own coupon line; a cash payment of 16.50 and a
//!  "储值卡" payment of 20.00 by card 88; one invoice change.
std::unique_ptr<model::TPosOrder> SettledSale();
//! The closed shift 3 of 20240501 with two summaries and two payment totals in its bundle.
std::unique_ptr<model::TShiftTable> ClosedShift();
std::unique_ptr<model::TShiftTableSummaryArray> ShiftSummaries();
std::unique_ptr<model::TShiftTablePaymentArray> ShiftPayments();
//! Three logs: machines "", "002", "003"; business days "", "20240501", "20240501".
std::unique_ptr<model::TRetailPosLogArray> PosLogs();

//! The fields that differ between two records of one class, as paths
//! ("PaymentArray[1].PaymentOnlineUnDiscount"). An absent record or array counts as an
//! empty one; doubles within 1e-9 and dates of the same millisecond are equal.
std::vector<std::string> DifferingFields(const model::TROComplexType &a,
                                         const model::TROComplexType &b);

TJsonValue J(const std::string &text);
//! The keys of an object in their order.
std::vector<std::string> Keys(const TJsonValue &object);

} // namespace services::json::testing
