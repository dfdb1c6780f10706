// The order calculation behind the two recalculation interfaces the layers below call: the
// line rules' order recalculation and the order service's line recalculation. The program
// registers both at start-up and withdraws them when it ends.
#pragma once

#include "localdb/orders/OrderLineRecalc.h"
#include "params/lines/OrderRecalc.h"

namespace calc {

//! Recomputes the order's totals (refund rounding on, no fixed coupon total).
class TOrderRecalc final : public params::IOrderRecalc
{
public:
    void RecalcPosOrder(model::TPosOrder &order, bool recalcPolicy, int mode) override;
};

//! Recomputes one line's money.
class TOrderLineRecalc final : public localdb::IOrderLineRecalc
{
public:
    void RecalcPosOrderDetail(model::TPosOrderDetail &line, bool recomputeMoney) override;
};

//! Registers the calculation's implementations of both interfaces.
void RegisterOrderRecalculations();
//! Withdraws them (both interfaces then have nothing registered).
void UnregisterOrderRecalculations();

} // namespace calc
