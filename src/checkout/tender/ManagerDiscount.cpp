#include "checkout/tender/ManagerDiscount.h"

#include "calc/OrderUtils.h"
#include "checkout/tender/ManagerDiscountLimit.h"
#include "core/prompt/IPrompt.h"
#include "model/sales.h"
#include "model/settings.h"
#include "params/retail/ParamGetters.h"

#include <cmath>

namespace checkout {

namespace {

constexpr const char *kStoredValueCard = "储值卡";

} // namespace

bool RunManagerDiscount(model::TPosOrder &order,
                        core::IPrompt &prompt,
                        params::IAuthorizer *authorizer,
                        const InputDiscountNumberFn &input)
{
    ManagerDiscountLimit limit(prompt, authorizer);
    if (!limit.CheckRight())
        return false;
    const auto sale = params::GetPosSaleParam();
    if (sale && sale->EnablePresentMoneyPayRate && std::fabs(sale->PresentMoneyPayRate) > 0.0001
        && calc::FindPayment(order, kStoredValueCard)) {
        prompt.message("启用赠金，单据已有储值卡支付，无法录入经理折扣，请删除储值卡后，再录入经理折扣！");
        return false;
    }
    double value = 0;
    bool isRate = false;
    if (!input || !input(value, isRate))
        return false;
    double discount = value;
    if (isRate) {
        if (value < 0.001) {
            prompt.message("折扣率输入不合法！");
            return false;
        }
        discount = calc::CalcRateDiscountMoney(order, value);
    }
    const double due = order.OrderPaymentMoney;
    const bool refund = due <= 0.0001;
    // A discount only ever brings the amount due towards 0: a negative one on a sale (or a rate
    // above 100%) would raise what the customer pays, a positive one on a refund what is paid out.
    if ((!refund && discount < -0.0001) || (refund && discount > 0.0001)) {
        prompt.message("折扣金额输入不合法！");
        return false;
    }
    if ((refund && due - discount > 0.0001) || (!refund && discount - due > 0.0001)) {
        prompt.message("折扣金额不能超过支付金额！");
        return false;
    }
    if (isRate ? !limit.AcceptRate(discount, due, value) : !limit.AcceptMoney(discount, due))
        return false;
    ApplyManagerDiscount(order, discount, limit.AuthorName());
    return true;
}

} // namespace checkout
