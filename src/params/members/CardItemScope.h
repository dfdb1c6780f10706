// Which items a stored-value card type or a gift card type may pay for. Before such a card
// pays, the payment screen walks the order's item lines (cancelled ones skipped) and collects
// the names of the lines outside the card's scope, each name once, joined with ",".
#pragma once

#include "model/sales.h"

#include <string>

namespace params {

//! True when the card type is unknown or every item line is within its applied items or
//! categories; `names` holds the refused lines' names (emptied first for a known type).
bool CheckCardTypeItemScope(const model::TPosOrder &order, int cardTypeCode, std::string &names);

//! The same for a gift card type (by its id); a line with a grade is checked by its grade.
bool CheckGiftCardItemScope(const model::TPosOrder &order, const std::string &giftCardTypeId, std::string &names);

} // namespace params
