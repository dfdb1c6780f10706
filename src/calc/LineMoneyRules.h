// The rounding settings of line money read once for many lines recalculated together, as when
// every line of one item goes back to its member price at once.
#pragma once

#include "calc/LineMoney.h"

#include <optional>

namespace calc {

//! The till's settings a line's money is rounded by, for many lines recalculated together:
//! each is read when a line first needs it and kept for the others (they cannot change on the
//! way).
struct TLineMoneyRules
{
    //! Line money cut to the fen rather than rounded half up.
    std::optional<bool> CutToFen;
    //! A weighed item's money rounded half up to the jiao (the head office's switch; a
    //! label-barcode line may have the till's own word).
    std::optional<bool> WeighedRound;
};
//! Recomputes the line in place as RecalcPosOrderDetail(line, recalcMoney) does, with the
//! settings read through `rules`.
void RecalcPosOrderDetail(model::TPosOrderDetail &line, bool recalcMoney, TLineMoneyRules &rules);

} // namespace calc
