/*
 * Checks one coupon by number and value and keeps it, with its type, once every test is passed. Ok
 * runs the tests in a fixed order: existence and value, dates, state, branch, type, and last the
 * password, so nobody is asked for the password of a coupon that would be refused anyway. A
 * refusal leaves the state Open for another try; Passed and Ended are final, and later calls just
 * return them.
 */
#include "sale/dialogs/ValidTicketModel.h"

#include "calc/coupons/CouponRules.h"
#include "core/Codec.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "services/rpc/CouponIssuerRpc.h"
#include "services/rpc/RpcRows.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace sale {

namespace {

constexpr int kEnabledCouponState = 1; // "启用"

void FillValidTicketDefaults(TValidTicketEnv &env)
{
    if (!env.ReadCoupon) {
        // The book code is copied into the closure, which thus does not depend on the env it is
        // stored in.
        const std::string book = env.BookCode;
        env.ReadCoupon = [book](const std::string &number) {
            // Held in a local so that the provider lives until the remote call is over.
            auto provider = services::rpc::HostCallerProvider();
            return services::rpc::CoCouponIssuers::Create(*provider)->ReadTicketSendByCode(book, number);
        };
    }
    if (!env.FindType)
        env.FindType = CachedCouponType();
    if (!env.ForThisBranch)
        env.ForThisBranch = CouponBranchRule(env.BranchNum);
}

} // namespace

std::function<params::TicketParamPtr(const std::string &name)> CachedCouponType()
{
    return [](const std::string &name) { return params::FindTicketParamByName(name); };
}

std::function<bool(const model::TTicketSendDetail &coupon)> CouponBranchRule(int branchNum)
{
    return [branchNum](const model::TTicketSendDetail &coupon) { return calc::IsTicketForThisBranch(coupon, branchNum); };
}

// Goes through the longer length without stopping at the first difference, so the time taken does
// not show how many leading characters agree. Differences pile up in diff: '2' ^ '3' leaves 1.
// Unequal lengths start it at 1, since padding with 0 alone would make "a" equal to "a" plus a
// zero byte.
bool SameSecret(const std::string &a, const std::string &b)
{
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        diff = static_cast<unsigned char>(diff | (x ^ y));
    }
    return diff == 0;
}

TValidTicketModel::TValidTicketModel(TValidTicketEnv env)
    : m_env(std::move(env))
{
    FillValidTicketDefaults(m_env);
}

TValidTicketModel::~TValidTicketModel() = default;

bool TValidTicketModel::Refuse(const std::string &text)
{
    m_tips = text;
    return false;
}

// Asks until the password fits, the user cancels or the tries run out. The count is a member, so
// wrong entries add up over several calls of Ok and over different coupons. Cancelling leaves the
// state Open; the last wrong try sets Ended.
bool TValidTicketModel::PasswordMatches(const model::TTicketSendDetail &coupon)
{
    for (;;) {
        const std::optional<std::string> typed = m_env.Prompt->inputCode("请输入消费券密码：", "", false);
        if (!typed)
            return false;
        if (SameSecret(*typed, coupon.TicketSendDetailPassword))
            return true;
        ++m_wrongPasswords;
        if (m_wrongPasswords >= kPasswordTries) {
            m_env.Prompt->message("消费券密码错误次数过多！");
            m_state = TState::Ended;
            return false;
        }
        m_env.Prompt->message("消费券密码不正确！");
    }
}

TValidTicketModel::TState TValidTicketModel::Ok()
{
    if (m_state != TState::Open)
        return m_state;
    const std::string number(core::TrimControl(Number));
    if (number.empty())
        return m_state;
    m_tips.clear();
    std::unique_ptr<model::TTicketSendDetail> coupon;
    try {
        coupon = m_env.ReadCoupon(number);
    } catch (const std::exception &e) {
        core::LogError(core::Format("消费券查询异常[%s]！", e.what()));
        Refuse(core::Format("消费券查询异常[%s]！", e.what()));
        return m_state;
    }
    // Values are doubles, hence the tolerance: 50.0005 passes for 50, 50.01 does not. A wrong
    // value gets the same answer as an unknown number.
    if (coupon && std::fabs(coupon->TicketSendDetailValue - Value) > 0.001)
        coupon.reset();
    if (!coupon) {
        Refuse("消费券不存在！");
        return m_state;
    }
    const core::TDateTime now = m_env.Clock ? m_env.Clock->Now() : core::SystemClock().Now();
    // Only whole days are compared, so a coupon can still be used at any hour of its last day:
    // 45000.75 becomes 45000, which is not past a valid date of 45000. A start of 0 sets no lower
    // limit.
    const double today = std::floor(now.Value());
    if (coupon->TicketSendDetailValidStart.Value() > 0 && today < std::floor(coupon->TicketSendDetailValidStart.Value())) {
        Refuse(core::Format("生效日期为%s，当前不能使用！",
                            core::FormatDateTime("yyyy-mm-dd", coupon->TicketSendDetailValidStart)));
        return m_state;
    }
    if (today > std::floor(coupon->TicketSendDetailValidDate.Value())) {
        Refuse(core::Format("失效日期为%s，不能使用！", core::FormatDateTime("yyyy-mm-dd", coupon->TicketSendDetailValidDate)));
        return m_state;
    }
    const model::TState *state = coupon->PeekTicketSendDetailState();
    if (!state || state->Code != kEnabledCouponState) {
        Refuse(core::Format("当前消费券状态为[%s]，不能使用！", state ? state->Name : std::string()));
        return m_state;
    }
    if (!m_env.ForThisBranch(*coupon)) {
        m_env.Prompt->message(core::Format("消费券[%s]不允许在当前店使用！", number));
        return m_state;
    }
    params::TicketParamPtr type = m_env.FindType(coupon->TicketSendDetailType);
    if (!type) {
        Refuse(core::Format("系统不存在消费券类型为[%s]的消费券，请检查中心消费券类型设法设置正确！",
                            coupon->TicketSendDetailType));
        return m_state;
    }
    if (!coupon->TicketSendDetailPassword.empty() && !PasswordMatches(*coupon))
        return m_state;
    // Stored only here, so a refused coupon never replaces these fields.
    m_coupon = std::move(coupon);
    m_type = std::move(type);
    m_state = TState::Passed;
    return m_state;
}

} // namespace sale
