// The refund of a return in return mode, at the end of the checkout's common checks: the returns
// the sale's payments do not allow are refused, a partial return of a times-card sale is priced
// by its share of the sale's lines, and when the refund goes back along the sale's own payments
// a whole return gets the sale's prices and shares back and the sale's coupons with it before
// the refund dialog opens. A refund that cannot go back that way is paid as a sale.
#pragma once

#include "sale/SalePorts.h"

namespace model {
class TPosOrder;
class TPosOrderDetailArray;
} // namespace model

namespace sale {

class TSaleScreenModel;

class TReturnSettlement final : public IReturnSettlement
{
public:
    explicit TReturnSettlement(TSaleScreenModel &model) : m_model(model) {}

    //! `order` is the return order (the screen's current order); the sale is the screen's
    //! OriginalOrder. A refusal shows its message and answers Refused.
    EReturnSettled SettleReturn(model::TPosOrder &order, int kind) override;

private:
    //! The refusals of the sale's payments; false when one was shown.
    bool PaymentsAllow(const model::TPosOrder &sale, bool whole);
    //! The times-card sale's lines priced by the share returned; false when a quantity is not
    //! whole (shown).
    bool PriceTimesCardLines(model::TPosOrder &order, bool whole);
    //! The sale's prices and shares back on every line of a whole return.
    void RestoreSalePrices(const model::TPosOrder &sale, model::TPosOrder &order);
    //! The sale's coupons that go back with a whole return into `refunded`; false when the
    //! member centre could not be asked (shown).
    bool CollectSaleCoupons(model::TPosOrder &sale,
                            model::TPosOrder &order,
                            model::TPosOrderDetailArray &refunded,
                            bool &untracked);
    //! The partial return's refusals and its manager discount; false when refused (shown).
    bool SettlePartialReturn(const model::TPosOrder &sale, model::TPosOrder &order);

    TSaleScreenModel &m_model;
};

} // namespace sale
