/*
 * Decides whether a refund may take the original route and reads small figures off an order's
 * lines and tenders. CanRefundToOriginal refuses first on the payment setting and the excluded
 * tenders, then accepts on the tender count or the money, and compares the lines last. The
 * functions keep no state and change no order; a null line or tender array counts as empty.
 */
#include "checkout/refund/RefundRoute.h"

#include "calc/LineKinds.h"
#include "calc/OrderUtils.h"
#include "core/ErrorTexts.h"
#include "core/Logging.h"
#include "model/sales.h"
#include "params/payment/AllpayParam.h"

#include <algorithm>
#include <cmath>

namespace checkout {

std::vector<std::string> DefaultExcludedRefundTenders()
{
    return {"Pomerin卡", "农贸支付"};
}

bool CanRefundToOriginal(const model::TPosOrder &original,
                         const model::TPosOrder &refund,
                         const std::vector<std::string> &excluded)
{
    std::shared_ptr<const model::TAllpayParam> allpay;
    // A failed read of the setting is logged and refuses the route, so the exception does not
    // reach the caller.
    try {
        allpay = params::GetAllpayParam();
    } catch (const std::exception &e) {
        core::LogError(std::string("支付聚合参数读取失败：") + e.what());
        return false;
    }
    if (!allpay || allpay->AppID.empty() || allpay->Secret.empty())
        return false;
    const model::TPaymentArray *tenders = original.PeekPaymentArray();
    const int count = tenders ? tenders->Count() : 0;
    for (int i = 0; i < count; ++i)
        if (std::find(excluded.begin(), excluded.end(), (*tenders)[i]->PaymentPayBy)
            != excluded.end())
            return false;
    // The refund's money is negative, so a full one cancels out: 100.00 and -100.00 add to 0. With
    // two tenders and -60.00 the rest is 40.00, and the lines decide.
    if (count == 1 || std::fabs(original.OrderPaymentMoney + refund.OrderPaymentMoney) < 0.009)
        return true;
    return IsWholeOrderRefund(original, refund);
}

bool IsWholeOrderRefund(const model::TPosOrder &original, const model::TPosOrder &refund)
{
    return calc::IsWholeReturn(original, refund);
}

double CountReturnedUnits(const model::TPosOrder &order)
{
    // Each line is cut to whole units before the sum: two lines of 1.5 count 2, not 3.
    double units = 0;
    if (const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray())
        for (int i = 0; i < lines->Count(); ++i)
            if (calc::IsItemLine(*(*lines)[i]))
                units += std::trunc((*lines)[i]->OrderDetailAmount);
    return units;
}

double SumItemPaymentMoney(const model::TPosOrderDetailArray &lines)
{
    double money = 0;
    for (int i = 0; i < lines.Count(); ++i)
        if (calc::IsItemLine(*lines[i]))
            money += lines[i]->OrderDetailPaymentMoney;
    return money;
}

// The pointer is into the order's own lines, so it must not outlive them.
const model::TPosOrderDetail *FindExchangeCardLine(const model::TPosOrder &order)
{
    if (const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray())
        for (int i = 0; i < lines->Count(); ++i)
            if ((*lines)[i]->OrderDetailType == calc::linetype::kCountCard)
                return (*lines)[i];
    return nullptr;
}

bool OnlinePaymentsHaveMoney(const model::TPosOrder &order)
{
    if (const model::TPaymentArray *tenders = order.PeekPaymentArray())
        for (int i = 0; i < tenders->Count(); ++i)
            if (core::IsOnlinePaymentType((*tenders)[i]->PaymentPayBy)
                && std::fabs((*tenders)[i]->PaymentMoney) < 0.001)
                return false;
    return true;
}

} // namespace checkout
