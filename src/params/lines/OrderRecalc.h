// The order recalculation the line rules call after they removed lines. The order
// calculation implements it and registers it at start-up, beside the order service's
// line recalculation; until then a removal that needs it raises "IOrderRecalc接口尚未实现！".
#pragma once

#include "model/sales.h"

#include <memory>

namespace params {

class IOrderRecalc
{
public:
    virtual ~IOrderRecalc() = default;
    //! Recalculates the order's lines, promotions and totals.
    virtual void RecalcPosOrder(model::TPosOrder &order, bool recalcPolicy, int mode) = 0;
};

//! Stores the recalculation of the process (null clears it).
void RegisterOrderRecalc(std::shared_ptr<IOrderRecalc> recalc);
//! The registered recalculation; core::Exception "IOrderRecalc接口尚未实现！" when none is.
std::shared_ptr<IOrderRecalc> OrderRecalc();

} // namespace params
