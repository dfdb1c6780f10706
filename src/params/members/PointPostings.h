// The point rule in force for a card type, the points an order's member spends in its
// payments, and the postings of a settled order's points: the points earned to the member
// centre, the points paid with to the member centre or the partner programme. A posting only
// hands its record to a background job and returns; the job retries and logs on its own.
#pragma once

#include "model/cards.h"
#include "model/sales.h"
#include "services/rpc/PointJobs.h"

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
};

//! The order's earned points (whole, halves to even) as a "POINT_POS" movement of the
//! order's member: reference the order number, "R" + it for a return; the till's branch and
//! the logged-in user as operator. Nothing for an order without member ("" or "0").
void PostOrderPointsToCustomer(const model::TPosOrder &order,
                               bool isReturn,
                               const std::string &returnedBillNo,
                               const PointPostingPorts &ports);

//! Each "积分消费" payment as a "POINT_TO_DEPOSIT" movement of points used (reference order
//! number + "C", "R" first for a return), each "积分抵扣" payment as a partner deduction or,
//! for a return or money below 0.001, its refund. Other payments are skipped.
void PostOrderPointPayments(const model::TPosOrder &order, bool isReturn, const PointPostingPorts &ports);

} // namespace params
