// The debit of a settled sale's stored-value card payments, as the settlement's service after
// the commit: a card settlement hands over the card it read, and its payment is debited with
// that card; every other sale (and the recovery) goes through the card-debit form with the flags
// of its caller. The sale is stored before any card is debited, so a failed debit never makes
// it unsettled unless the debit routine reversed the stored order itself: the order is read
// back to find out, and a sale that stands is left for the supplementary debit.
#pragma once

#include "checkout/ports/ICardTenderPorts.h"
#include "checkout/settle/AfterCommitServices.h"

#include <functional>
#include <memory>
#include <string>

namespace model {
class TPosOrder;
}

namespace checkout {

//! What the cashier is told of a debit left for later.
inline constexpr const char *kLaterCardDebitText = "消费卡扣款失败，请到未扣款明细进行补扣操作！";

struct CardConsumeSlotParts
{
    //! The member-card screens' ports of the moment (they may be filled after the wiring).
    std::function<const TCardTenderPorts *()> Ports;
    //! The stored order read back; empty: the till's order service.
    std::function<std::unique_ptr<model::TPosOrder>(const std::string &orderNo)> ReadOrder = {};
};

//! The flags of the card-debit form: the checkout's settle reverses a failed debit, the recovery
//! only books it for the supplementary debit.
TCardConsumeFlags CardConsumeFlagsFor(const AfterCommitCall &call);

//! One run of the service.
SlotResult RunCardConsume(AfterCommitCall &call, const CardConsumeSlotParts &parts);

//! Registers the service (repeatable: the debit routine knows what it debited); it can run
//! while the card-debit form is filled.
void RegisterCardConsumeSlot(AfterCommitServices &services, CardConsumeSlotParts parts);

} // namespace checkout
