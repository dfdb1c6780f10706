// The member centre's stored-value cards of a tenant, kept in the peer ledger "cards":
//  - a "cardUser" entry per card, keyed by its card user number: Fen the balance, Request the
//    card user as the centre answers it ("cardUserNum", "cardUserPrintedNum",
//    "cardUserPresentBalance", "cardUserDepositCount", "cardUserConsumeCount",
//    "cardUserPassword", "cardUserStorage", "state", ...), State its state name;
//  - a "deposit", "consume", "replace", "loss", "unloss", "relat" or "log" entry per booking,
//    keyed by the record's own number, Parent the card user number, Request the record as the
//    centre holds it (with its date and the balance after it).
// The ledger books what it is sent: a deposit or a payment posted twice under one number shows
// twice in the balance, as the centre does. The uploads of the background jobs, by contrast,
// are kept once per number.
#pragma once

#include "fakecenter/tenant/TenantServer.h"

#include <nlohmann/json.hpp>

#include <string>

namespace fakecenter::cards {

inline constexpr const char *kCardLedger = "cards";

//! Adds (or replaces) a card with a balance in yuan; the card's "cardUserNum" names it.
void AddCard(TenantState &tenant, nlohmann::json card, double balance);
//! The card's balance in yuan; 0 for an unknown card.
double Balance(TenantState &tenant, long long cardUserNum);
//! The card user as the centre holds it; null for an unknown card.
nlohmann::json Card(TenantState &tenant, long long cardUserNum);

} // namespace fakecenter::cards
