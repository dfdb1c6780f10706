#include "cards/detail/CouponAppeal.h"

#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"

namespace cards {

namespace {

constexpr std::int64_t kAppealWindowMs = 60 * 60 * 1000;

} // namespace

bool AppealDepositCoupon(const model::TCardDeposit *deposit, const DepositCouponCancelParts &parts)
{
    core::IPrompt &prompt = *parts.Prompt;
    if (!deposit) {
        prompt.message("请先选择单据！");
        return false;
    }
    if (deposit->DepositAntiFid.empty()) {
        prompt.message("请选择退款卡存款单据！");
        return false;
    }
    if (deposit->DepositPaymentTypeName != "会员卡储值券") {
        prompt.message("只有储值券存款单据才能申述处理！");
        return false;
    }
    if (core::MillisecondsBetween(parts.Clock->Now(), deposit->DepositDate) >= kAppealWindowMs) {
        prompt.message("第三方券退券已超过 1小时，无法退券！");
        return false;
    }
    if (!NamesPlatformCoupon(deposit->DepositMemo)) {
        prompt.message("非第三方券，无法退券！");
        return false;
    }
    const bool retailMeituan = deposit->DepositMemo.find("美团") != std::string::npos
                            && deposit->DepositMemo.find("抖音") == std::string::npos
                            && parts.IsMeituanRetailAuthWay && parts.IsMeituanRetailAuthWay();
    switch (CancelDepositCoupon(*deposit, deposit->DepositFid, parts)) {
    case DepositCouponCancel::Cancelled:
        // The retail Meituan way takes the coupon back without a word to the cashier.
        if (!retailMeituan)
            prompt.message("退券成功！");
        return true;
    case DepositCouponCancel::Unknown:
        // whether the platform took the coupon back is not known: nothing is claimed
        prompt.message("第三方券退券结果未知，请到平台后台确认券状态后再处理！");
        break;
    case DepositCouponCancel::HandedOver:
    case DepositCouponCancel::NotPlatform:
    case DepositCouponCancel::Refused:
        break;
    }
    return false;
}

} // namespace cards
