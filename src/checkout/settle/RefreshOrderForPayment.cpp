/*
 * Brings the session's order up to date in place after its payments changed, then hands it to the
 * customer screen. The steps build on each other: the recalculation leaves the balance that is
 * rounded, the change is read after that, and the screen comes last so that it gets the finished
 * order. The change shown goes into the session, while the order keeps its own change figure.
 */
#include "checkout/settle/RefreshOrderForPayment.h"

#include "calc/OrderTotals.h"
#include "calc/Predicates.h"
#include "calc/members/CoinWallet.h"
#include "checkout/ports/ICheckoutDevices.h"
#include "checkout/session/CheckoutSession.h"
#include "config/TenantLists.h"
#include "params/members/CardLookups.h"
#include "params/members/CrmMemberParam.h"
#include "params/payment/PaymentRules.h"
#include "params/payment/PaymentTypes.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"

#include <algorithm>
#include <cmath>

namespace checkout {

namespace {

void TakeRounding(model::TPosOrder &order, bool toFen)
{
    const double remainder = params::PaymentRoundingRemainder(toFen, order.OrderBalance);
    // Differences of 0.001 or less are floating-point residue. The absolute value lets a negative
    // remainder through as well, which raises the payment money.
    if (std::fabs(remainder) > 0.001) {
        order.OrderPaymentMoney -= remainder;
        order.OrderRound += remainder;
        order.OrderBalance = params::RoundPaymentMoney(toFen, order.OrderBalance);
    }
}

} // namespace

bool IsChangeWalletActive(const model::TPosOrder &order, core::IPrompt &prompt)
{
    if (!order.CardUserChangeEnabled)
        return false;
    // This setting picks the one switch that counts; the other is not consulted. A parameter
    // object that is null counts as switched off.
    if (params::IsCardChangeMigrateToCustomer()) {
        auto crm = params::GetCrmMemberParam(prompt);
        return crm && crm->EnableCoinWallet;
    }
    auto card = params::GetCardParameter();
    return card && card->EnableCardChange;
}

void RefreshOrderForPayment(CheckoutSession &session, ICheckoutDevices &devices, core::IPrompt &prompt)
{
    model::TPosOrder &order = session.Order();
    calc::RecalcPosOrder(order, true, 0);

    auto sale = params::GetPosSaleParam();
    const bool cashRound = sale && sale->EnableCashRound;
    TakeRounding(order, cashRound);
    // Needed only when the first pass ran with true; with cashRound false that pass has already
    // rounded this way.
    if (session.FCashRounded && cashRound)
        TakeRounding(order, false);

    session.ShownChange = order.OrderChange;
    if (IsChangeWalletActive(order, prompt)) {
        // Change of 3.70 with 0.70 going to the wallet shows 3.00; the floor at zero keeps a
        // negative figure from being shown.
        const double shown = order.OrderChange - calc::CalcCoinWalletMoney(order.OrderChange, prompt);
        session.ShownChange = std::max(0.0, shown);
    }

    if (model::TPaymentArray *payments = order.PeekPaymentArray()) {
        const bool thirdPartyTenant =
            params::HasSession()
            && params::Session().TenantLists().Contains(config::tenantlist::ThirdPartyPayment, order.SystemBookCode);
        for (int i = 0; i < payments->Count(); ++i) {
            const model::TPayment &payment = *payments->GetItems(i);
            std::string route;
            params::GetSameRoutePaymentName(payment.PaymentPayBy, route);
            // The last payment that has a route wins, and payments without one leave the source
            // alone. For a listed tenant the source is emptied instead while the order has such an
            // open payment.
            if (!route.empty())
                order.OrderSource =
                    thirdPartyTenant && calc::HasOpenPaymentOfType(order, "第三方支付", true) ? std::string() : route;
            // The loop only raises this flag and never clears it; a payment of zero does not raise
            // it.
            if (!order.EnableOpenCashBox && params::ShouldOpenCashDrawerForPayment(payment.PaymentPayBy)
                && std::fabs(payment.PaymentMoney) > 0.001)
                order.EnableOpenCashBox = true;
        }
    }
    devices.CustomerScreenShowOrder(order);
}

} // namespace checkout
