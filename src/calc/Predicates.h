// Read-only questions over an order's payments and lines that the checkout, payment, refund,
// receipt and display code asks all the time: which payment types the order holds, whether its
// coupons allow a payment type, whether an item or line is weighed, the unit a line shows, how
// line money is written, and three orderings. Only CheckCouponPaymentType says anything: it
// shows its refusal.
#pragma once

#include "core/prompt/IPrompt.h"
#include "model/itemdata.h"
#include "model/items.h"
#include "model/promotions.h"
#include "model/sales.h"

#include <string>

namespace calc {

// --- payments --------------------------------------------------------------------------------
//! A "储值卡" payment whose balance exceeds 0.0001 in magnitude.
bool HasStoredValueCardPayment(const model::TPosOrder &order);
bool HasPaymentType(const model::TPosOrder &order, const std::string &type);
//! A payment not stored yet (no payment number) whose type equals `type`, or contains it when
//! `contains`.
bool HasOpenPaymentOfType(const model::TPosOrder &order, const std::string &type, bool contains);
//! The money of the first payment of that type; 0 when none.
double GetPaymentMoneyOfType(const model::TPosOrder &order, const std::string &type);
//! The money of all the payments of that type; 0 when none.
double SumPaymentMoneyOfType(const model::TPosOrder &order, const std::string &type);
int CountPaymentType(const model::TPosOrder &order, const std::string &type);
double SumPaymentMoney(const model::TPosOrder &order);
double SumOrderPaymentReceive(const model::TPosOrder &order);
//! Some payment's type both ejects the cash box and opens the cash drawer.
bool HasCashDrawerPayment(const model::TPosOrder &order);
//! Every payment is "储值卡" (true without payments).
bool IsAllStoredValueCardPayment(const model::TPosOrder &order);
//! Every payment is an online channel or "储值卡" (true without payments).
bool IsAllOnlinePayment(const model::TPosOrder &order);
bool HasWinningStoredValueCardPayment(const model::TPosOrder &order);
bool HasStoredValueCardPaymentOfBill(const model::TPosOrder &order, const std::string &bill);
bool HasGiftCardPaymentOfBill(const model::TPosOrder &order, const std::string &bill);
//! The type of the first payment through the touch-link channels; empty when none.
std::string GetTouchLinkPaymentType(const model::TPosOrder &order);
//! No two payments of opposite sign, and the balance is not below -0.01.
bool ArePaymentSignsConsistent(const model::TPosOrder &order);
//! An order of an outside sales platform (no till, a platform source).
bool IsPlatformOrder(const model::TPosOrder &order);
//! Minus the payment money of the item lines whose state is exactly return.
double SumReturnPaymentMoney(const model::TPosOrder &order);
//! Equal names, or an online channel against its group name "第三方在线支付" or against
//! "线上结算"; symmetric.
bool IsSamePaymentType(const std::string &a, const std::string &b);
//! Whether every valid coupon line with a payment list allows the type; at the first that does
//! not, "消费券[coupon]不支持与支付方式[type]同时使用！" is shown and the answer is false.
bool CheckCouponPaymentType(const model::TPosOrder &order,
                            const std::string &type,
                            core::IPrompt &prompt);
//! The same through the prompt of the session's cached lists.
bool CheckCouponPaymentType(const model::TPosOrder &order, const std::string &type);

// --- weight and units ------------------------------------------------------------------------
bool IsWeightItem(const model::TPosItem &item);
//! The grade decides (1 weighed, any other non-zero value not) when the tenant uses the new
//! user centre; otherwise, and without grade, the item.
bool IsWeightItemGrade(const model::TPosItem &item, const model::TPosItemGrade *grade);
bool IsWeightOrderDetail(const model::TPosOrderDetail &line);
//! The unit text of the line's item (and grade); empty without item.
std::string GetOrderDetailUnit(const model::TPosOrderDetail &line);
std::string GetItemGradeUnit(const model::TPosItem &item, const model::TPosItemGrade *grade);
//! "#,##0.00"; with ItemRoundToFen "#,##0.000" unless that ends in "0".
std::string FormatLineMoney(double value);
//! A price as the customer screen shows it: the same form as line money.
inline std::string FormatItemPrice(double price)
{
    return FormatLineMoney(price);
}

// --- orderings (true when a comes before b) --------------------------------------------------
//! Ladders by consume money, largest first.
bool LadderBefore(const model::TLadder &a, const model::TLadder &b);
//! Lines by pay discount, largest first; ties by price, smallest first.
bool PayDiscountBefore(const model::TPosOrderDetail &a, const model::TPosOrderDetail &b);
//! Lines by price, largest first; ties by payment money, largest first.
bool CouponOrderBefore(const model::TPosOrderDetail &a, const model::TPosOrderDetail &b);

} // namespace calc
