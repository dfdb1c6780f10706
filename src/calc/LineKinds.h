// The line and payment kinds the calculation tells apart: the line states (bits of the state
// code), the line types and the coupon kinds, with the small tests over them.
#pragma once

#include "model/sales.h"
#include "model/state.h"

#include <string_view>

namespace calc {

namespace linestate {
inline constexpr int kSale = 1;
inline constexpr int kPresent = 2;
inline constexpr int kReturn = 4;
inline constexpr int kCancel = 8;
inline constexpr int kOrdered = 16;
} // namespace linestate

namespace linetype {
inline constexpr std::string_view kItem = "商品项目";
inline constexpr std::string_view kCoupon = "消费券";
inline constexpr std::string_view kCashBack = "返现金";
inline constexpr std::string_view kGoodsInPayment = "抵价货物";
inline constexpr std::string_view kCountCard = "次卡兑换";
} // namespace linetype

namespace couponkind {
inline constexpr std::string_view kDiscount = "消费折扣券";
inline constexpr std::string_view kItem = "商品券";
inline constexpr std::string_view kThreshold = "指定门槛券";
} // namespace couponkind

inline constexpr std::string_view kCash = "现金";

//! The line's state code; 0 for a line without state.
inline int StateCode(const model::TPosOrderDetail &line)
{
    const model::TState *state = line.PeekOrderDetailState();
    return state ? state->Code : 0;
}
//! Every bit of `bits` is set in the line's state.
inline bool HasState(const model::TPosOrderDetail &line, int bits)
{
    return (StateCode(line) & bits) == bits;
}
inline bool IsItemLine(const model::TPosOrderDetail &line)
{
    return line.OrderDetailType == linetype::kItem;
}
inline bool IsCouponLine(const model::TPosOrderDetail &line)
{
    return line.OrderDetailType == linetype::kCoupon;
}

//! The order's lines and payments, empty when the order has none (never created here).
inline int LineCount(const model::TPosOrder &order)
{
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    return lines ? lines->Count() : 0;
}
inline int PaymentCount(const model::TPosOrder &order)
{
    const model::TPaymentArray *payments = order.PeekPaymentArray();
    return payments ? payments->Count() : 0;
}
inline int KitLineCount(const model::TPosOrderDetail &line)
{
    const model::TPosOrderKitDetailArray *kits = line.PeekPosOrderKitDetailList();
    return kits ? kits->Count() : 0;
}

} // namespace calc
