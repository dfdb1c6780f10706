// The card user logs the card screens write when a card is issued ("发卡") or recycled ("回收"):
// one TCardUserLog of the active shift and the logged-in cashier, stored through the card user
// query service. Written in practice mode too. User-interface thread only.
#pragma once

#include "model/cards.h"

#include <string>

namespace params {

//! The log of a card user: its number, the till's branch name.
void WriteCardUserLog(const model::TCardUser &cardUser, const std::string &type);
//! The log of a deposit: the deposit's card user number and branch name.
void WriteCardDepositUserLog(const model::TCardDeposit &deposit, const std::string &type);

} // namespace params
