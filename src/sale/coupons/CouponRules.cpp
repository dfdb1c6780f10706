/*
 * Decides whether one coupon may go onto an order, by a table that gives every way of entering
 * coupons its own sequence of checks. CheckCouponForOrder looks up the path's row, builds a
 * TCouponCheck that lives for that call, and runs the steps until one refuses; the verdict of that
 * step is the result. The checks lean on the calc and params helpers for spend, counts and
 * categories, and show their refusals through the prompt in the environment, which therefore has
 * to be set. AskCouponPassword stands apart: it compares typed passwords with one issued coupon
 * and looks at no order.
 */
#include "sale/coupons/CouponRules.h"

#include "calc/LineKinds.h"
#include "calc/Tolerances.h"
#include "calc/coupons/CouponRules.h"
#include "core/Format.h"
#include "core/prompt/IPrompt.h"
#include "params/coupons/TicketParams.h"
#include "params/lines/OrderLines.h"
#include "sale/dialogs/ValidTicketModel.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace sale::coupons {

namespace {

// The order of these names means nothing; the order in which checks run comes from the path's row
// in kPathRules.
enum class ECheck { None, StoredValue, CategoryMix, Threshold, Combination, Count, DailyLimit };

// A check together with the verdict handed back when it refuses, so the same check can end the
// entry on one path and skip the coupon on another.
struct TStep
{
    ECheck Check = ECheck::None;
    ECouponVerdict OnRefusal = ECouponVerdict::Skip;
};

//! One way of entering coupons: its checks in order, whether the daily limit counts only item
//! coupons, whether its refusals close by themselves, whether only a member card (not a member
//! id alone) is asked to be dropped for a coupon excluding member prices, and whether the
//! daily-limit refusal ends in "！" (the coupon key's and the dialogs' read without it).
struct TPathRule
{
    ECouponPath Path;
    // Rows with fewer than six steps are filled up with default steps, whose check is None and
    // passes. A seventh step needs a larger array.
    std::array<TStep, 6> Steps;
    bool DailyItemCouponsOnly;
    bool AutoClose;
    bool DropCardOnly = false;
    bool DailyLimitExclaims = false;
};

// Absorbs binary rounding in the threshold comparison, where a shortfall of exactly the tolerance
// can come out a hair larger.
constexpr double kResidue = 1e-9;
constexpr ECouponVerdict kSkip = ECouponVerdict::Skip;
constexpr ECouponVerdict kEnd = ECouponVerdict::End;

// clang-format off
constexpr TPathRule kPathRules[] = {
    {ECouponPath::Issued,
     {{{ECheck::Threshold, kEnd}, {ECheck::Combination, kEnd}, {ECheck::Count, kEnd}, {ECheck::DailyLimit, kEnd}}},
     false, false},
    {ECouponPath::Validated,
     {{{ECheck::Threshold, kEnd}, {ECheck::Combination, kEnd}, {ECheck::Count, kEnd}, {ECheck::DailyLimit, kEnd}}},
     true, false},
    {ECouponPath::Anonymous,
     {{{ECheck::Threshold, kSkip}, {ECheck::Combination, kSkip}, {ECheck::Count, kSkip}, {ECheck::DailyLimit, kSkip}}},
     false, true},
    {ECouponPath::Card,
     {{{ECheck::Threshold, kSkip}, {ECheck::StoredValue, kSkip}, {ECheck::Combination, kSkip}, {ECheck::Count, kSkip},
       {ECheck::DailyLimit, kSkip}}},
     false, false},
    {ECouponPath::Electronic,
     {{{ECheck::Combination, kSkip}, {ECheck::DailyLimit, kEnd}}},
     false, true},
    {ECouponPath::Barcode,
     {{{ECheck::StoredValue, kEnd}, {ECheck::CategoryMix, kEnd}, {ECheck::Threshold, kEnd}, {ECheck::Combination, kEnd},
       {ECheck::Count, kEnd}, {ECheck::DailyLimit, kEnd}}},
     false, false, true, true},
    {ECouponPath::Offer,
     {{{ECheck::Threshold, kSkip}, {ECheck::StoredValue, kSkip}, {ECheck::Combination, kSkip}, {ECheck::Count, kSkip},
       {ECheck::DailyLimit, kSkip}}},
     false, false, true, true},
};
// clang-format on

const TPathRule &RuleOf(ECouponPath path)
{
    // The search result is dereferenced untested, so a new path needs its row in kPathRules before
    // it is used.
    return *std::find_if(std::begin(kPathRules), std::end(kPathRules),
                         [path](const TPathRule &rule) { return rule.Path == path; });
}

bool IsItemOrThresholdCategory(const std::string &category)
{
    return category == calc::couponkind::kItem || category == calc::couponkind::kThreshold;
}

//! One coupon checked against the order; the threshold spend is worked out once and shared.
class TCouponCheck
{
public:
    TCouponCheck(const TCouponCheckEnv &env, model::TPosOrder &order, const model::TTicketParam &type,
                 const TPathRule &rule, int adding)
        : m_env(env)
        , m_order(order)
        , m_type(type)
        , m_rule(rule)
        , m_adding(adding)
        // The calculation takes the type as shared; this one is the caller's for the call.
        , m_typeRef(std::shared_ptr<const model::TTicketParam>(), &type)
    {}

    //! True when the check passes; a refusal was shown.
    bool Passes(ECheck check)
    {
        switch (check) {
        case ECheck::None: return true;
        case ECheck::StoredValue: return StoredValue();
        case ECheck::CategoryMix: return CategoryMix();
        case ECheck::Threshold: return Threshold();
        case ECheck::Combination: return Combination();
        case ECheck::Count: return Count();
        case ECheck::DailyLimit: return DailyLimit();
        }
        return true;
    }

private:
    // Returns false so that a check can show its text and fail in one statement. The path's
    // AutoClose reaches only messages shown here, not those of calc::CheckTicketCombination, which
    // gets the prompt itself.
    bool Refuse(const std::string &text)
    {
        m_env.Prompt->message(text, m_rule.AutoClose);
        return false;
    }
    // Calculated on first use, then reused by Threshold and Count. The electronic path runs
    // neither and never needs it.
    double Spend()
    {
        if (!m_spend)
            m_spend = calc::CalcTicketDoorsillMoney(m_order, m_typeRef);
        return *m_spend;
    }
    bool StoredValue()
    {
        if (m_type.TicketCategory == "会员卡储值券")
            return Refuse("会员卡储值券,不能POS消费使用！");
        return true;
    }
    //! The scanned coupon against the coupon lines already there: a discount coupon stands
    //! alone, item and threshold coupons go only among themselves.
    bool CategoryMix()
    {
        // A line's category is read from OrderDetailLotNumber, where the coupon line builder puts
        // TicketCategory.
        const std::string &category = m_type.TicketCategory;
        bool hasCoupons = false;
        bool hasItemCoupons = false;
        const model::TPosOrderDetailArray *lines = m_order.PeekPosOrderDetailArray();
        for (int i = 0; lines && i < lines->Count(); ++i) {
            const model::TPosOrderDetail *line = lines->GetItems(i);
            if (!line || !calc::IsCouponLine(*line) || calc::HasState(*line, calc::linestate::kCancel))
                continue;
            // A discount line already on the order refuses whatever is scanned, a second discount
            // coupon included.
            if (line->OrderDetailLotNumber == calc::couponkind::kDiscount)
                return Refuse("消费折扣券不能和其他券同时使用！");
            if (IsItemOrThresholdCategory(line->OrderDetailLotNumber) && !IsItemOrThresholdCategory(category))
                return Refuse("商品/指定门槛券不能和其他券同时使用！");
            hasCoupons = true;
            hasItemCoupons = hasItemCoupons || IsItemOrThresholdCategory(line->OrderDetailLotNumber);
        }
        if (category == calc::couponkind::kDiscount && hasCoupons)
            return Refuse("消费折扣券不能和其他券同时使用！");
        // Item and threshold coupons mix freely: with an item line present, a threshold coupon
        // passes. If the only coupon lines are of other categories, the loop lets them by and this
        // test refuses.
        if (IsItemOrThresholdCategory(category) && hasCoupons && !hasItemCoupons)
            return Refuse("商品/指定门槛券不能和其他券同时使用！");
        return true;
    }
    bool Threshold()
    {
        // Coupons of other categories, or without a minimum spend, pass before the spend is worked
        // out.
        if (!params::IsThresholdTicketCategory(m_type.TicketCategory) || m_type.TicketLimitMoney <= calc::kMoneyTolerance)
            return true;
        const double spend = Spend();
        // A spend short by the tolerance itself still counts as reached (no binary residue).
        if (spend - m_type.TicketLimitMoney >= -calc::kMoneyTolerance - kResidue)
            return true;
        // With a minimum of 100 and a spend of 60, the text reports 40 still missing.
        return Refuse(core::Format("消费券类型[%s]必须指定商品最低消费金额达到[%f],当前消费金额[%f]元,还差[%f]元！",
                                   m_type.TicketName, m_type.TicketLimitMoney, spend,
                                   m_type.TicketLimitMoney - spend));
    }
    bool Combination()
    {
        if (!calc::CheckTicketCombination(m_order, m_type, *m_env.Prompt))
            return false;
        // With DropCardOnly, an order that has a customer id but no card number passes without the
        // question.
        const bool member = m_rule.DropCardOnly ? m_order.OrderCardUserNum != 0 : OrderHasMember(m_order);
        if (m_type.TicketExceptMemberPrice && member)
            return m_env.DropMember && m_env.DropMember(m_order);
        return true;
    }
    bool Count()
    {
        // A limit of zero or less means no limit. With a limit of 2 and one such coupon on the
        // order, adding 1 gives 2 and passes; adding 2 gives 3 and is refused.
        const int limit = calc::GetTicketLimitAmount(m_type, Spend());
        if (limit <= 0 || calc::CountOrderTickets(m_order, m_type) + m_adding <= limit)
            return true;
        return Refuse(core::Format("消费券类型[%s]本次消费仅可以使用[%d]张！", m_type.TicketName, limit));
    }
    bool DailyLimit()
    {
        const std::string &category = m_type.TicketCategory;
        const bool counted = m_rule.DailyItemCouponsOnly ? category == calc::couponkind::kItem
                                                         : params::IsItemOrShoppingTicketCategory(category);
        if (!counted || m_type.TicketDailyLimit <= calc::kMoneyTolerance)
            return true;
        // The daily count is kept per customer id, so a card number alone is not enough here.
        if (m_order.CustomerId.empty())
            return Refuse("当前消费券必须先录入会员，录入会员卡后才可以使用消费券！");
        const std::string refusal =
            core::Format("商品券类型[%s]已超出每日使用[%d]张数", m_type.TicketName, m_type.TicketDailyLimit)
            + (m_rule.DailyLimitExclaims ? "！" : "");
        // A count that cannot be read never lets a daily-limited coupon through.
        const std::optional<int> used =
            m_env.ConsumeCount ? m_env.ConsumeCount(m_order.CustomerId, m_type.TicketCode) : std::nullopt;
        if (!used)
            return Refuse(refusal);
        // Today's used coupons, those already on this order and those being added count together
        // against the limit.
        const int onOrder = calc::CountOrderTickets(m_order, m_type);
        if (onOrder + *used + m_adding - m_type.TicketDailyLimit > calc::kMoneyTolerance)
            return Refuse(refusal);
        return true;
    }

    const TCouponCheckEnv &m_env;
    model::TPosOrder &m_order;
    const model::TTicketParam &m_type;
    const TPathRule &m_rule;
    int m_adding;
    // Points at the caller's type without owning it: releasing it deletes nothing, and a copy kept
    // beyond the call would dangle.
    std::shared_ptr<const model::TTicketParam> m_typeRef;
    std::optional<double> m_spend;
};

} // namespace

ECouponVerdict CheckCouponForOrder(const TCouponCheckEnv &env,
                                   model::TPosOrder &order,
                                   const model::TTicketParam &type,
                                   ECouponPath path,
                                   int adding)
{
    // Steps run strictly in table order and stop at the first refusal, so that order decides which
    // message the cashier sees.
    const TPathRule &rule = RuleOf(path);
    TCouponCheck check(env, order, type, rule, adding);
    for (const TStep &step : rule.Steps)
        if (!check.Passes(step.Check))
            return step.OnRefusal;
    return ECouponVerdict::Pass;
}

bool OrderHasMember(const model::TPosOrder &order)
{
    // Either mark is enough: a card user number or a customer id.
    return order.OrderCardUserNum != 0 || !order.CustomerId.empty();
}

bool AskCouponPassword(core::IPrompt &prompt, const model::TTicketSendDetail &coupon, const std::string &title)
{
    constexpr int kTries = 3;
    // Only wrong entries count; a cancel leaves at once without a message. The third wrong entry
    // shows just the "too many" text.
    for (int wrong = 0;;) {
        const std::optional<std::string> typed = prompt.inputCode(title, "", false);
        if (!typed)
            return false;
        if (SameSecret(*typed, coupon.TicketSendDetailPassword))
            return true;
        if (++wrong >= kTries) {
            prompt.message("消费券密码错误次数过多！");
            return false;
        }
        prompt.message("消费券密码不正确！");
    }
}

} // namespace sale::coupons
