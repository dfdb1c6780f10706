// The point rule in force for a card type, the points an order's member spends in its
// payments, and the postings of a settled order's points: the points earned to the member
// centre, the points paid with to the member centre or the partner programme. A posting only
// hands its record to a background job and returns; the job retries and logs on its own.
//
// A member's points earned or spent go under their bill number (the order's number, "R" before
// it for a return, "C" after it for points turned into money), the till's own and the same on
// every attempt and after a restart, which the centre checks: each is journaled in flight under
// that number before the job may send it, and its entry goes once the centre took it or answered
// that it holds that number already (the proof of an earlier send whose reply was lost). The
// centre keeps nothing else the till can ask of a movement, so a posting whose outcome is not
// known is read back by sending it again under its number (the centre's duplicate answer or its
// booking settles it) by the job's next attempt and by the login's one resolve, which names a
// posting still open with its number and points; the centre's refusal closes it.
//
// A partner programme's deduction ("积分抵扣") and its refund go under their POS order number,
// journaled in flight with their money before their job may send them. The programme answers no
// read of what it booked and keeps no check of the number: a request that may have reached it is
// never sent again (only one that provably never left the till is), and one whose outcome was not
// learnt stays open, named at every login with its number and money as one a person checks at the
// programme and closes by hand; its own refusal closes it, logged.
#pragma once

#include "model/cards.h"
#include "model/sales.h"
#include "params/money/MoneyJournal.h"
#include "services/rpc/PointJobs.h"

#include <functional>
#include <memory>
#include <string>

namespace params {

//! The first active cached point rule; null when none is stored or none is active. A card type
//! naming a VIP point rule that is found gives instead a new rule (not cached) with that rule's
//! type as name, its money and value, and active.
std::shared_ptr<const model::TPointRule> GetActivePointRule(int cardTypeCode);

//! Over the payments whose bill number is the order's member: the points of "积分消费" added,
//! those of "积分抵扣" taken off, each rounded to whole points (halves to even).
double GetOrderCustomerPointsUsed(const model::TPosOrder &order);

//! Where the postings run: the till's job pool and the clients the jobs make.
struct PointPostingPorts
{
    core::BackgroundJobs &Jobs;
    services::rpc::PointJobClients Clients;
    //! Where a member's point movement is journaled while it is not proven; null: the journal of
    //! the program folder.
    const TMoneyJournal *Journal = nullptr;
};

//! The journal kind of a member's points earned or spent in a sale, under the movement's bill
//! number; its entry keeps the movement as sent and whether it is points earned.
inline constexpr const char *kSalePointsJournalKind = "salePoints";

//! Registers the read-back of the sale's point movements with the one resolve (and how an open
//! one is named: its bill number and points): a movement that may have been sent goes again under
//! its number, through the member centre client `members` makes; one its job still sends is left
//! to the job.
void RegisterSalePointsRecovery(std::function<std::unique_ptr<services::rpc::IMemberRpcService>()> members);
void UnregisterSalePointsRecovery();

//! The journal kind of a partner programme's deduction or refund, under its POS order number; its
//! entry keeps the request as sent and its money.
inline constexpr const char *kPartnerPointsJournalKind = "partnerPoints";

//! Registers how the one resolve treats a partner request: one that may have reached the programme
//! is kept open for a person (nothing the till can ask settles it), never sent again; one the
//! programme refused is kept for a person too (its sale holds the tender paid), named under a
//! heading of its own; one whose request never left the till is sent through the client `partner`
//! makes (none: kept and named).
void RegisterPartnerPointsRecovery(std::function<std::unique_ptr<services::rpc::IGiftRpcService>()> partner = {});
void UnregisterPartnerPointsRecovery();

//! The order's earned points (whole, halves to even) as a "POINT_POS" movement of the
//! order's member: reference the order number, "R" + it for a return; the till's branch and
//! the logged-in user as operator. Nothing for an order without member ("" or "0").
void PostOrderPointsToCustomer(const model::TPosOrder &order,
                               bool isReturn,
                               const std::string &returnedBillNo,
                               const PointPostingPorts &ports);

//! The "积分消费" payments as a "POINT_TO_DEPOSIT" movement of points used (reference order
//! number + "C", "R" first for a return), one per member with the points of all its payments,
//! each "积分抵扣" payment as a partner deduction or, for a return or money below 0.001, its
//! refund, journaled (kPartnerPointsJournalKind) before its job sends it. Other payments are
//! skipped.
void PostOrderPointPayments(const model::TPosOrder &order, bool isReturn, const PointPostingPorts &ports);

} // namespace params
