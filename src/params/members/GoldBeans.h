// Gold-bean (金豆) payments of an order at the partner platform, their refunds, and the
// pre-check of a partner programme's point deduction. The calls go to the platform for the
// order's book, from the till's branch and logged-in user; any failure is raised with the
// platform's text.
#pragma once

#include "model/sales.h"
#include "services/posorder.h"
#include "services/rpc/GiftRpcService.h"

#include <memory>
#include <string>

namespace params {

//! Pays `amount` beans of `buyerId` for the order; `result` becomes the platform's bill number
//! ("error" when the call failed, which is then raised).
void PayByJinDou(services::rpc::IGiftRpcService &gift, const model::TPosOrder &order, const std::string &buyerId,
                 std::string &result, double amount);

//! Refunds `amount` beans of the sale `refundedSaleId` to `buyerId`, the order being the refund
//! order; `result` as for PayByJinDou.
void RefundJinDou(services::rpc::IGiftRpcService &gift, const model::TPosOrder &order, const std::string &buyerId,
                  const std::string &refundedSaleId, std::string &result, double amount);

//! Takes the beans of every "金豆" tender of the stored order that is still unpaid (its
//! balance above 0.0001): the tender's `PaymentAcctNO` is the buyer, `PaymentPoint` the
//! beans. The platform's bill number goes into `PaymentBillNo`, the balance to 0, and the
//! tender is stored again. Raises the platform's text; tenders paid before stay paid.
void PayJdBeans(services::rpc::IGiftRpcService &gift, services::IPOSOrderService &orders, model::TPosOrder &order);

//! What the member's points may deduct of `amount` on this order; null when the platform says
//! nothing may be deducted.
std::unique_ptr<services::rpc::TVqbPointResponse> QueryVqdQualifications(services::rpc::IGiftRpcService &gift,
                                                                         const model::TPosOrder &order,
                                                                         const std::string &customerId, double amount);

} // namespace params
