// Gold-bean (金豆) payments of an order at the partner platform, their refunds, and the
// pre-check of a partner programme's point deduction. The calls go to the platform for the
// order's book, from the till's branch and logged-in user; any failure is raised with the
// platform's text.
//
// A payment after the commit goes on the money journal (kind "goldBeanPay") under the order's
// number, the one the platform keeps it by, in flight before its first byte. The platform answers
// no read-back of a payment: its refusal (an error object, or its code) is believed; a payment
// whose outcome was not learnt stays open and named at every login as one a person checks at the
// platform, and is never sent again by the till.
#pragma once

#include "core/TDateTime.h"
#include "model/sales.h"
#include "params/money/MoneyJournal.h"
#include "services/jsonrpc/PeerOutcome.h"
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

//! The journal kind of a sale's gold-bean payment.
inline constexpr const char *kGoldBeanPayJournalKind = "goldBeanPay";

//! How a sale's gold-bean payment ended: its number (the order's), its money and the outcome.
struct GoldBeanPayOutcome
{
    std::string Number;
    double Money = 0;
    services::TPeerOutcome Outcome;
};

//! Takes the beans of every "金豆" tender of the stored order that is still unpaid (its
//! balance above 0.0001): the tender's `PaymentAcctNO` is the buyer, `PaymentPoint` the
//! beans. The platform's bill number goes into `PaymentBillNo`, the balance to 0, and the
//! tender is stored again. Stops at the first payment not done and answers its outcome (done when
//! every one went); tenders paid before stay paid. An order whose earlier payment is open in
//! `journal` sends nothing and answers unknown.
GoldBeanPayOutcome PayJdBeans(services::rpc::IGiftRpcService &gift, services::IPOSOrderService &orders,
                              model::TPosOrder &order, const TMoneyJournal *journal = nullptr,
                              core::TDateTime now = {});

//! The login's resolver of a sale's gold-bean payment: one the platform answered before the till
//! stopped is stored paid (completed); numbered or refused goes; one whose outcome was never
//! learnt stays, marked for a person to check.
TMoneyResolution ResolveGoldBeanPay(TMoneyEntry &entry, const TMoneyJournal &journal,
                                    services::IPOSOrderService &orders);

//! What the member's points may deduct of `amount` on this order; null when the platform says
//! nothing may be deducted.
std::unique_ptr<services::rpc::TVqbPointResponse> QueryVqdQualifications(services::rpc::IGiftRpcService &gift,
                                                                         const model::TPosOrder &order,
                                                                         const std::string &customerId, double amount);

} // namespace params
