#include "calc/RecalcAdapters.h"

#include "calc/LineMoney.h"
#include "calc/OrderTotals.h"

#include <memory>

namespace calc {

void TOrderRecalc::RecalcPosOrder(model::TPosOrder &order, bool, int)
{
    // The line rules ask for the totals after they removed lines; the promotions of the order
    // are applied by their own steps, which call this again.
    calc::RecalcPosOrder(order, true, 0);
}

void TOrderLineRecalc::RecalcPosOrderDetail(model::TPosOrderDetail &line, bool recomputeMoney)
{
    calc::RecalcPosOrderDetail(line, recomputeMoney);
}

void RegisterOrderRecalculations()
{
    params::RegisterOrderRecalc(std::make_shared<TOrderRecalc>());
    localdb::RegisterOrderLineRecalc(std::make_shared<TOrderLineRecalc>());
}

void UnregisterOrderRecalculations()
{
    localdb::RegisterOrderLineRecalc(nullptr);
    params::RegisterOrderRecalc(nullptr);
}

} // namespace calc
