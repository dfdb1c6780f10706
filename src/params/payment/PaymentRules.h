// What the payment, cash and card screens ask of the till's tender list before they offer or
// accept a tender: the cash drawer, same-route refunds, automatic deduction, online tenders,
// the tenders of an order, the tenant's cash rounding and the two tender orders.
#pragma once

#include "model/sales.h"
#include "model/settings.h"

#include <string>

namespace params {

//! routeName becomes the name itself when that tender refunds to the same tender, else empty
//! (also when the tender is not configured).
void GetSameRoutePaymentName(const std::string &name, std::string &routeName);
//! EnableEjectCashBox of the first tender of the name that controls the drawer; false if none.
bool ShouldOpenCashDrawerForPayment(const std::string &name);
//! Some configured tender controls the cash drawer.
bool AnyPaymentTypeControlsCashDrawer();
bool AnyPaymentTypeSortSequence(const model::TPosPaymentTypeParamArray &list);
//! AutomaticDeduct of the last configured tender of the name; false when there is none.
bool PaymentTypeAutoDeducts(const std::string &name);

//! The first configured online tender, in the fixed order of the online tender names.
const model::TPosPaymentTypeParam *FindOnlinePaymentTypeParam();
//! Some configured online tender applies at the till's branch.
bool IsOnlinePaymentTypeAvailable();
//! scene "POS" a sale, "DEPOSIT" a card deposit, other any use. True when the tender list is
//! empty, when no online tender is configured, or when one qualifies for the scene.
bool IsOnlinePaymentEnabledFor(const std::string &scene);

//! One of the payment partner's nine tender names.
bool IsPartnerPaymentTypeName(const std::string &name);
bool OrderHasOnlinePayment(const model::TPosOrder &order);
//! An online payment, and the order has no transaction number.
bool OrderHasOnlinePaymentWithoutTransaction(const model::TPosOrder &order);
//! A payment by the partner's stored-value card ("Zinnow储值卡", or customer number -2).
bool OrderHasPartnerStoredCardPayment(const model::TPosOrder &order);
//! A cash tender that took nothing (现金 0.00, as a settlement of an order with nothing to pay
//! leaves it): no money moved through the drawer, and a receipt has nothing to show of it.
bool IsEmptyCashTender(const model::TPayment &payment);
//! The order has tenders and every one of them is an empty cash tender.
bool OrderTakesOnlyEmptyCash(const model::TPosOrder &order);

//! False for the tenants with their own cash rounding and refund rules.
bool IsNotSpecialRoundingTenant();
bool IsTenantOwnCashRounding();

//! -1, 0 or 1 by PaymentTypeSequence.
int ComparePaymentTypeSequence(const model::TPosPaymentTypeParam &a,
                               const model::TPosPaymentTypeParam &b);
//! -1, 0 or 1 by PaymentTypeCode, byte by byte.
int ComparePaymentTypeCode(const model::TPosPaymentTypeParam &a,
                           const model::TPosPaymentTypeParam &b);

} // namespace params
