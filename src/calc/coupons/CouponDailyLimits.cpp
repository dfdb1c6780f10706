/*
 * Counts an order's coupon lines whose type has a daily limit, reports those counts per customer
 * and type, and reads back how many the customer has consumed. Counting and reporting share one
 * filter over the order lines, so they agree on which lines matter. Reading goes through the
 * calculation session, which keeps each answer as text under customer and type.
 */
#include "calc/coupons/CouponDailyLimits.h"

#include "calc/CalcSession.h"
#include "calc/LineKinds.h"
#include "calc/OrderUtils.h"
#include "calc/Tolerances.h"
#include "core/Logging.h"
#include "params/coupons/TicketParams.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace calc::coupons {

namespace {

//! The coupon type of a daily-limited coupon line; null for any other line.
params::TicketParamPtr DailyLimitedType(const model::TPosOrderDetail &line)
{
    if (!IsCouponLine(line) || HasState(line, linestate::kCancel))
        return nullptr;
    params::TicketParamPtr param = params::FindTicketParamByName(line.OrderDetailItem);
    // A limit no greater than the money tolerance counts as no limit, so such a type is filtered
    // out like an unknown one.
    if (!param || !params::IsItemOrShoppingTicketCategory(param->TicketCategory)
        || param->TicketDailyLimit <= kMoneyTolerance)
        return nullptr;
    return param;
}

// Visits once per matching line, not per type: two lines of one type give two calls, which the
// counting relies on.
template <typename Visit>
void ForEachDailyLimited(const model::TPosOrder &order, Visit visit)
{
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    for (int i = 0; lines && i < lines->Count(); ++i)
        if (const model::TPosOrderDetail *line = lines->GetItems(i))
            if (params::TicketParamPtr param = DailyLimitedType(*line))
                visit(*param);
}

} // namespace

int CountDailyLimitCouponLines(const model::TPosOrder &order, const std::string &couponCode)
{
    int count = 0;
    ForEachDailyLimited(order, [&](const model::TTicketParam &param) {
        if (param.TicketCode == couponCode)
            ++count;
    });
    return count;
}

void PostCouponDailyLimits(const model::TPosOrder &order, const CouponConsumeIncrement &increment)
{
    if (!increment || order.CustomerId.empty() || !HasDailyLimitCouponLine(order))
        return;
    // Distinct codes are collected first so that each type is posted once with its total: lines A,
    // A, B give A with 2 and B with 1.
    std::vector<std::string> codes;
    ForEachDailyLimited(order, [&](const model::TTicketParam &param) {
        if (std::find(codes.begin(), codes.end(), param.TicketCode) == codes.end())
            codes.push_back(param.TicketCode);
    });
    for (const std::string &code : codes) {
        const int count = CountDailyLimitCouponLines(order, code);
        core::LogInfo("ticket_limit:" + order.CustomerId + "-" + code + "; add_value:" + std::to_string(count));
        increment(order.CustomerId, code, count);
    }
}

// Folds an unknown count into 0; a caller that must tell "none consumed" from "no answer" needs
// ReadCouponConsumeCount.
int GetCouponConsumeCount(const std::string &customerId, const std::string &typeId)
{
    return ReadCouponConsumeCount(customerId, typeId).value_or(0);
}

// Returns nullopt when no port is set or its answer is empty. Neither case is stored, so the next
// call asks again, while a non-empty answer is reused from the session.
std::optional<int> ReadCouponConsumeCount(const std::string &customerId, const std::string &typeId)
{
    TCalcSession &session = CalcSession();
    const std::string key = customerId + "-" + typeId;
    const std::string kept = session.CouponLimits.Get(key);
    if (!kept.empty())
        return std::atoi(kept.c_str());
    // Reads through the increment port with an amount of 0, so the request itself adds nothing.
    const std::string text =
        session.CouponConsumeIncrementPort ? session.CouponConsumeIncrementPort(customerId, typeId, 0) : std::string();
    if (text.empty())
        return std::nullopt;
    core::LogInfo("ticket_limt:" + text);
    session.CouponLimits.Set(key, text);
    // Text that does not start with a number becomes 0 here, not nullopt.
    return std::atoi(text.c_str());
}

} // namespace calc::coupons
