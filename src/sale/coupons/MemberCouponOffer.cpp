#include "sale/coupons/MemberCouponOffer.h"

#include "calc/MemberPredicates.h"
#include "calc/OrderTotals.h"
#include "calc/coupons/CouponRules.h"
#include "calc/coupons/CouponThreshold.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/TextUtils.h"
#include "core/prompt/IPrompt.h"
#include "localdb/PKFBGenerator.h"
#include "params/coupons/TicketParams.h"
#include "params/coupons/UsableTickets.h"
#include "params/members/CardLookups.h"
#include "params/session/SessionState.h"
#include "platform/display/CustomerScreen.h"
#include "sale/SaleScreenModel.h"
#include "sale/coupons/CouponRules.h"
#include "sale/dialogs/ValidTicketModel.h"

namespace sale {

namespace {

//! The SMS codes run from 1000 to 9998.
constexpr int kSmsCodeLow = 1000;
constexpr int kSmsCodeSpan = 8999;

} // namespace

void FilterOfferableCoupons(const model::TPosOrder &order, model::TTicketSendDetailArray &coupons, int branchNum)
{
    for (int i = coupons.Count() - 1; i >= 0; --i)
        if (!calc::IsTicketForThisBranch(*coupons.GetItems(i), branchNum))
            coupons.Delete(i);
    for (int i = coupons.Count() - 1; i >= 0; --i) {
        model::TTicketSendDetail &coupon = *coupons.GetItems(i);
        const bool unmet = calc::IsCouponThresholdUnmet(order, coupon);
        coupon.TicketSendDetailValid = unmet ? 1 : 0;
        bool drop = unmet;
        if (!drop && order.OrderCardUserNum != 0) {
            const params::TicketParamPtr type = params::FindTicketParamByName(coupon.TicketSendDetailType);
            drop = type && type->TicketExceptMemberPrice;
        }
        if (drop)
            coupons.Delete(i);
    }
}

bool TMemberCouponOffer::CheckSmsCode(const std::string &phone)
{
    TSaleEnv &env = m_screen.Env();
    const TCouponPorts &ports = m_screen.CouponPorts();
    const std::string code = std::to_string(kSmsCodeLow + ports.Random->Next(kSmsCodeSpan));
    ports.SendSmsCode(code, phone);
    for (int wrong = 0; wrong < kSmsTries;) {
        const std::optional<std::string> typed = env.Prompt->inputNumberString("请输入短信验证码：", "", false);
        if (!typed)
            return false;
        if (SameSecret(*typed, code))
            return true;
        ++wrong;
        env.Prompt->message("验证码不正确！");
    }
    return false;
}

void TMemberCouponOffer::OfferMemberCoupons(model::TPosOrder &order)
{
    TSaleEnv &env = m_screen.Env();
    params::ISessionState &session = *env.Session;
    if (calc::OrderHasCouponLine(order))
        return;
    // Without a member there is nobody whose coupons could be offered.
    if (order.OrderCardUserNum == 0 && order.CustomerId.empty())
        return;
    const auto cardParams = params::GetCardParameter();
    if (!session.IsOnline() || !cardParams || !cardParams->PosRemindCoupon
        || calc::IsUsedTicketNoDiscount(order.OrderCardType, order.CustomerLevel))
        return;
    const TCouponPorts &ports = m_screen.CouponPorts();
    std::unique_ptr<model::TTicketSendDetailArray> coupons;
    try {
        const auto issuers = ports.Issuers();
        coupons = params::RemoteFindUsableTickets(*issuers, session.BookCode(), session.BranchNum(),
                                                  order.OrderCardUserNum, order.CustomerId, 0, 0, session.Now());
    } catch (const std::exception &e) {
        core::LogError(core::Format("远程自动读取消费券异常：%s", std::string(e.what())));
        return;
    }
    if (coupons)
        FilterOfferableCoupons(order, *coupons, session.BranchNum());
    if (!coupons || coupons->Count() == 0) {
        env.Prompt->message("当前会员卡无可用消费券！");
        return;
    }
    if (order.InputCardType == 1 && cardParams->InputPhoneUseCouponNeedSmsCheck
        && core::IsMobileNumber(order.OrderCardPhone) && !CheckSmsCode(order.OrderCardPhone))
        return;
    if (env.CustomerScreenOps)
        env.CustomerScreenOps->CustomerScreenShowCoupons(*coupons);
    if (!env.Dialogs || !env.Dialogs->SelectOrderTickets(*coupons, order))
        return;

    m_screen.AddIssuedCoupons(order, *coupons, coupons::ECouponPath::Offer);
    calc::RecalcPosOrder(order, true, 0);
    order.UsedTicketNoDiscount = calc::IsMemberPriceExcluded(order);
    m_screen.ShowOrderSummary(&order);
    m_screen.RefreshOrderView(&order);
}

} // namespace sale
