// The member centre's times cards (exchange cards) of a tenant, kept in the peer ledger
// "exchange" beside the taking back of uses:
//  - a "cardType" entry per card type, keyed by its "id": Request the type as the centre
//    answers it, Fen the cards reserved or sold; a type whose Request carries "stock" refuses a
//    reservation beyond it;
//  - a "card" entry per card, keyed by its "cardId": Request the card as the centre answers it
//    ("balanceTime", "exchangeDayTime", ...) plus "phone" and "paycodes", which name it in the
//    look-ups and no answer carries, and "sellPrice", the price the card was sold for;
//  - a "purchase" entry per booked sale, keyed by its "billNo" (a second one is refused);
//  - an "inventory" entry per stock change, Parent the type id, Fen the count;
//  - a "consume" entry per use, keyed by its relation order number (a second use for one order
//    is refused), Request the centre's record of it.
// The list and card reads named in the data set "exchangeNullResults" answer a null result.
#pragma once

#include "fakecenter/tenant/TenantServer.h"

#include <nlohmann/json.hpp>

#include <string>

namespace fakecenter::exchange_cards {

inline constexpr const char *kExchangeLedger = "exchange";

//! Adds (or replaces) a card type; `stock` below 0: no limit.
void AddCardType(TenantState &tenant, nlohmann::json type, long long stock = -1);
//! Changes a stored card type's answer (a price changed at the centre).
void ChangeCardType(TenantState &tenant, const std::string &id, const nlohmann::json &changes);
//! The cards of the type reserved or sold; 0 for an unknown type.
long long Reserved(TenantState &tenant, const std::string &typeId);
//! Adds (or replaces) a card; its "cardId" names it.
void AddCard(TenantState &tenant, nlohmann::json card);
//! The card as the centre holds it; null for an unknown card.
nlohmann::json Card(TenantState &tenant, const std::string &cardId);

} // namespace fakecenter::exchange_cards
