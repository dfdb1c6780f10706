/*
 * Decides whether a discount may be given and, when the current user's limit is too small, asks
 * one authorising user after another until the discount fits or a request fails. CheckRight picks
 * the user whose limits count first; AcceptMoney and AcceptRate then run the same loop in
 * AcceptWith and differ in the test they hand to it. Each new authorisation replaces both
 * m_limitUser and m_authorName, so the name passed on to the log belongs to the user whose limit
 * let the discount through.
 */
#include "checkout/tender/ManagerDiscountLimit.h"

#include "calc/OrderUtils.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "model/organisation.h"
#include "model/sales.h"
#include "model/settings.h"
#include "paramdocs/retail/AppUserPropertyXMLSerializable.h"
#include "params/payment/PaymentTypes.h"
#include "params/retail/ParamGetters.h"
#include "params/rights/RightsChecks.h"
#include "params/session/SessionState.h"

#include <cmath>

namespace checkout {

namespace {

constexpr const char *kResource = "经理折扣";
constexpr const char *kAction = "查询";

//! The user's limits: the record's own, else its stored text.
bool UserLimits(const model::TAppUser &user, double &maxMoney, double &maxRate)
{
    if (const model::TAppUserProperty *property = user.PeekUserProperty()) {
        maxMoney = property->UserMaxDiscount;
        maxRate = property->UserMaxDiscountRate;
        return true;
    }
    if (user.AppUserProperty.empty())
        return false;
    try {
        std::unique_ptr<model::TAppUserProperty> parsed =
            paramdocs::TAppUserPropertyXMLSerializable::Deserialize(user.AppUserProperty);
        if (!parsed)
            return false;
        maxMoney = parsed->UserMaxDiscount;
        maxRate = parsed->UserMaxDiscountRate;
        return true;
    } catch (const std::exception &e) {
        core::LogError(std::string("用户属性解析失败：") + e.what());
        return false;
    }
}

std::shared_ptr<const model::TAppUser> ActiveUser()
{
    return params::HasSession() ? params::Session().ActiveUser() : nullptr;
}

} // namespace

double UserDiscountLimitMoney(const model::TAppUser *user, double due, bool afterNewAuthorisation)
{
    double maxMoney = 0;
    double maxRate = 0;
    if (!user || !UserLimits(*user, maxMoney, maxRate))
        return kNoDiscountLimit;
    // The money limit wins over the rate: with UserMaxDiscount 50 and a rate of 0.8 on 200 due the
    // result is 50, not 40.
    if (maxMoney > 0.0001)
        return maxMoney;
    // The rate is the share of the price that must still be charged, so 0.8 on 200 due allows (1 -
    // 0.8) * 200 = 40. After a new authorisation a rate above 1 is passed over and the tests below
    // decide.
    if (maxRate > 0.0001 && (!afterNewAuthorisation || maxRate <= 1))
        return (1 - maxRate) * due;
    if (maxMoney < -0.0001 || maxRate < -0.0001)
        return 0;
    return kNoDiscountLimit;
}

double UserMaxDiscountRate(const model::TAppUser *user)
{
    double maxMoney = 0;
    double maxRate = 0;
    if (!user || !UserLimits(*user, maxMoney, maxRate))
        return 0;
    return maxRate;
}

bool IsWithinUserDiscountRate(const model::TAppUser *user, double rate)
{
    const double own = UserMaxDiscountRate(user);
    // A smaller own rate permits a deeper discount: 0.8 permits 0.85 but not 0.75. An own rate of
    // 0 means not set and permits nothing here.
    return own > 0.0001 && own <= 1 && own <= rate;
}

ManagerDiscountLimit::ManagerDiscountLimit(core::IPrompt &prompt, params::IAuthorizer *authorizer)
    : m_prompt(prompt)
    , m_authorizer(authorizer)
{}

bool ManagerDiscountLimit::CheckRight()
{
    std::shared_ptr<const model::TAppUser> authoriser;
    if (!params::CheckPrivilegeUser(kResource, authoriser, kAction))
        return false;
    // When another user granted the right, that user's limits apply from here on, not those of the
    // active user.
    m_limitUser = authoriser ? authoriser : ActiveUser();
    m_authorName = authoriser ? authoriser->AppUserName : std::string();
    return true;
}

bool ManagerDiscountLimit::AcceptMoney(double discount, double due)
{
    // Amounts are compared without their sign, so the negative discount of a refund meets the same
    // test. With a limit of 40, 40.00 passes and 40.01 does not; up to 0.001 passes even at a
    // limit of 0.
    return AcceptWith(
        due, [&](double limit) { return std::fabs(discount) <= 0.001 || std::fabs(discount) - limit <= 0.0001; },
        nullptr);
}

bool ManagerDiscountLimit::AcceptRate(double discount, double due, double rate)
{
    // Reads m_limitUser at the time of the call, so the answer follows the loop in AcceptWith to
    // each newly authorised user.
    const auto tooDeep = [&] {
        const double own = UserMaxDiscountRate(m_limitUser.get());
        return own > 0.0001 && own > rate;
    };
    return AcceptWith(
        due,
        [&](double limit) {
            // The user's rate is tested first, so a large money limit cannot make up for a rate
            // that is too deep. In turn a fitting rate outweighs the money limit: with
            // UserMaxDiscount 20 and an own rate of 0.8, a rate of 0.85 on 200 due takes off 30
            // and is accepted.
            return !tooDeep()
                   && (std::fabs(discount) <= 0.001 || std::fabs(discount) - limit <= 0.0001
                       || IsWithinUserDiscountRate(m_limitUser.get(), rate));
        },
        tooDeep);
}

bool ManagerDiscountLimit::AcceptWith(double due,
                                      const std::function<bool(double limit)> &accepted,
                                      const std::function<bool()> &rateTexts)
{
    if (!m_limitUser)
        m_limitUser = ActiveUser();
    double limit = UserDiscountLimitMoney(m_limitUser.get(), due, false);
    while (!accepted(limit)) {
        // Chosen anew in each round, because the next user may fail on the other kind of limit.
        const bool byRate = rateTexts && rateTexts();
        const double shown = byRate ? UserMaxDiscountRate(m_limitUser.get()) : limit;
        const std::string retype =
            core::Format(byRate ? "用户授权允许最大折扣率为[%.2f]，请重新输入。" : "用户授权允许最大折扣金额为[%.2f]，请重新输入。",
                         shown);
        auto sale = params::GetPosSaleParam();
        if (!sale || !sale->EnableUserAuthorization) {
            m_prompt.message(retype);
            return false;
        }
        const auto active = ActiveUser();
        // The question comes only when the limit user is not the active user, that is, after
        // somebody has already authorised. The active user's own shortfall leads straight to the
        // request.
        if (active && m_limitUser && m_limitUser->AppUserNum != active->AppUserNum
            && !m_prompt.confirm(core::Format(byRate ? "授权用户允许最大折扣率为[%.2f]，是否继续其他用户授权？"
                                                     : "授权用户允许最大折扣金额为[%.2f]，是否继续其他用户授权？",
                                              shown)))
            return false;
        // Keeps the registered authoriser alive while the raw pointer below is in use.
        std::shared_ptr<params::IAuthorizer> registered = m_authorizer ? nullptr : params::GetAuthorizer();
        params::IAuthorizer *authorizer = m_authorizer ? m_authorizer : registered.get();
        std::shared_ptr<const model::TAppUser> next;
        if (authorizer)
            next = authorizer->RequestTempAuthorization(kResource, kAction);
        if (!next) {
            m_prompt.message(retype);
            return false;
        }
        m_limitUser = next;
        m_authorName = next->AppUserName;
        limit = UserDiscountLimitMoney(m_limitUser.get(), due, true);
    }
    return true;
}

void ApplyManagerDiscount(model::TPosOrder &order, double discount, const std::string &authorName)
{
    // Set even when the discount is zero, so that a 0 replaces an earlier discount; only the logs
    // are skipped then.
    order.OrderMgrDiscountMoney = params::RoundMoneyToFen(discount);
    if (std::fabs(order.OrderMgrDiscountMoney) <= 0.0001)
        return;
    params::WriteRetailPosLog("经理折扣", 0, calc::GetOrderItemsText(order), order.OrderMgrDiscountMoney,
                              order.OrderMemo, authorName, order.OrderNo, 0, 0, 0);
    core::LogInfo(core::Format("订单[%s]经理折扣：%.2f", order.OrderNo, order.OrderMgrDiscountMoney));
}

} // namespace checkout
