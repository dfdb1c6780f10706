// The member points an order earns, stored by the order totals as their last step, so the
// points on the sale screen, the receipt and the uploaded order always follow the current
// lines, payments and coupons. They follow the member level's point rule (points per item,
// points per money spent, with category rules up the parent categories and a payment-type
// limit, or points by the card type), the order's default multiple, the point promotions
// running now (item point promotions and member point days) and the member centre's rounding
// mode when it has one.
//
// The member centre's point rule is read once and kept for one load of the cached point
// rules; a failed read is asked again at most once a minute, and the till's own rounding
// applies meanwhile, so a scan of a member sale never waits for the member centre.
#pragma once

#include "calc/promotions/Applicability.h"
#include "model/cards.h"
#include "model/itemdata.h"
#include "model/items.h"
#include "model/promotions.h"
#include "model/sales.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace calc {

class TCalcSession;

//! The point-rule types.
namespace pointrule {
inline constexpr std::string_view kPerItem = "单品积分";
inline constexpr std::string_view kConsumption = "消费积分";
inline constexpr std::string_view kByCardType = "按卡类型积分";
} // namespace pointrule

//! One group of the consumption points: an item's money (item 0 for the order's own
//! adjustments) with its multiple and, under category rules, the consume money and point value
//! of its category.
struct TPointMultipile
{
    int ItemNum = 0;
    double Money = 0;
    double Multiple = 1;
    std::string CategoryCode;
    double PointValue = 0;
    double ConsumeMoney = 0;
};

//! The points the order earns, a whole number; 0 without a point rule for its level or without
//! a member. Negative points stay only on a refund order.
double CalcOrderPoint(const model::TPosOrder &order);

//! a + b - 1 when either is within 0.001 of 1, else a + b; cut down to the member centre's
//! maximum magnification when that is above 0.0001; below 0.001 gives 1.
double CombinePointMultiples(double orderMultiple, double itemMultiple);
//! The grade's point flag when the line has a found grade whose flag is positive (1 earns),
//! else the item's; false without an item.
bool IsDetailPointActive(const model::TPosOrderDetail &line, const model::TPosItem *item);

//! Whether the policy runs now: its dates with their repetition, its hours, today's weekday
//! and, for a level id given, its level list (empty: every level).
bool IsPointPolicyRunning(const model::TPointPolicy &policy, const std::string &levelId, const TPolicyNow &now);

//! Some running member point day for the level.
bool IsMemberPointDay(const std::string &levelId);
//! The multiple of the first running member point day; 1 when none.
double GetMemberDayPointMultiple(const std::string &levelId);
//! The multiple of an item's point promotion: 1 on a member point day; else the first running
//! policy that decides for the item (stored-value consumption promotions passed over); 1 when
//! none decides. The flag has no effect.
double GetItemPointMultiple(int itemNum, const std::string &levelId, bool flag);
//! The multiple of the first running policy that is neither an item promotion nor, on a member
//! point day, a stored-value consumption promotion, nor, on other days, a member point day;
//! 1 when none.
double GetConsumePointPromotionMultiple(const std::string &levelId);
//! The multiple of the first running policy for the level that is not an item promotion; 1 when
//! none (the deposit and consumption points of the card screens).
double GetPointPolicyMultiple(const std::string &levelId);

namespace detail {
bool IsMemberPointDay(const std::string &levelId, const TPolicyNow &now);
double GetMemberDayPointMultiple(const std::string &levelId, const TPolicyNow &now);
double GetItemPointMultiple(int itemNum, const std::string &levelId, const TPolicyNow &now);
double GetConsumePointPromotionMultiple(const std::string &levelId, const TPolicyNow &now);
double GetPointPolicyMultiple(const std::string &levelId, const TPolicyNow &now);
double CalcOrderPoint(const model::TPosOrder &order, const TPolicyNow &now);
} // namespace detail

//! What the order points keep for one load of the cached VIP point rules (a download or a
//! cleared cache loads them anew and drops it): the member centre's point rule, the time of a
//! failed read of it, and the categories already warned of.
class TPointRulesMemo
{
public:
    //! The kept rule's rounding mode; without one the port is asked, unless a read failed less
    //! than a minute ago by the session clock. Empty: none (the till's own rounding).
    std::string RoundingMode(TCalcSession &session);
    //! True the first time a category code is named for the current load.
    bool FirstWarning(const std::string &categoryCode);
    //! Reads of the member centre so far (for the tests).
    int Reads() const { return m_reads; }

private:
    //! Drops what was kept when the cached rules are not those it was kept for.
    void Follow();

    std::mutex m_lock;
    std::weak_ptr<const model::TVipPointRuleArray> m_rules;
    const model::TVipPointRuleArray *m_address = nullptr;
    bool m_kept = false;
    std::string m_mode;
    bool m_failed = false;
    core::TDateTime m_failedAt;
    std::unordered_set<std::string> m_warned;
    int m_reads = 0;
};

//! How the consumption points group the order's lines, kept with the look-ups between
//! recalculations: the group each line's money goes to, the groups' multiples and category
//! terms, and which groups add up together. It holds while every line answers the same (item,
//! grade, sign, exclusion, adjustment) and the rule, its terms, the order's multiple, the
//! maximum magnification, the category list and the presence of the order's own adjustments
//! stay the same; the money of the lines and payments is added up afresh at every computation,
//! in the order a fresh grouping adds it, so the points are those of a fresh grouping.
struct TPointGroupPlan
{
    //! What a line answered when the plan was made, and the group its money goes to (-1: none).
    struct TLine
    {
        int Item = 0;
        std::int64_t Grade = 0;
        signed char Sign = 0;
        bool Excluded = false;
        bool Adjusts = false;
        int Group = -1;
    };

    bool Valid = false;
    std::weak_ptr<const model::TVipPointRule> Rule;
    const model::TVipPointRule *RuleAddress = nullptr;
    double RuleMoney = 0;
    double RuleValue = 0;
    bool DiscountItemNoPoint = false;
    bool Categories = false;
    double OrderMultiple = 1;
    double MaxMagnification = 0;
    std::weak_ptr<const model::TPosItemCategoryArray> CategoryList;
    const model::TPosItemCategoryArray *CategoryListAddress = nullptr;
    //! The adjustments group made after the item groups by payments, coupons or a manager's
    //! discount (not by cash-back lines).
    bool LateAdjustments = false;

    std::vector<TLine> Lines;
    //! The groups in the order they were met, their money left 0; the adjustments group at
    //! AdjustmentsAt (-1: none).
    std::vector<TPointMultipile> Groups;
    int AdjustmentsAt = -1;
    //! Per group, the merged group it adds to; the merged groups with the terms of their first.
    std::vector<int> MergedOf;
    std::vector<TPointMultipile> Merged;
    //! Working sums, kept for their room.
    std::vector<double> GroupMoney;
    std::vector<double> MergedMoney;
};

//! What the order points look up per item and grade of a line (the cached item, the grade, the
//! item's point-promotion multiple), kept between recalculations while the cached item list,
//! the cached point policies, the member level, the day and the place of the time of day among
//! the policies' own times stay the same: a scan changes one line's money and looks nothing up
//! again. It works with the point-policy index; without the index every recalculation looks
//! everything up.
class TPointItemMemo
{
public:
    struct TFacts
    {
        //! Null when the item is in neither the cached list nor the item service.
        const model::TPosItem *Item = nullptr;
        const model::TPosItemGrade *Grade = nullptr;
        double Multiple = 1;
        bool MultipleKnown = false;
        //! An item read from the item service (not in the cached list): kept for one
        //! computation only.
        std::shared_ptr<const model::TPosItem> Held;
        //! The computation that last used the entry and the entry's group in it.
        unsigned Pass = 0;
        std::size_t Group = 0;
    };
    struct TKey
    {
        std::shared_ptr<const model::TPosItemArray> Items;
        std::shared_ptr<const model::TPointPolicyArray> Policies;
        std::string Level;
        double Day = 0;
        double Today = 0;
        std::pair<int, int> Place;
        bool AlternativePeriodRule = false;
        bool MemberDay = false;
    };

    //! Starts a computation (the caller holds Lock()): what was kept under another key is
    //! dropped, and so are the items read from the item service. Returns the computation's
    //! stamp.
    unsigned Begin(const TKey &key);
    //! The entry of an item and grade, added empty when new (Item null, MultipleKnown false).
    TFacts &Of(int itemNum, std::int64_t gradeNum, bool &added);
    //! The same for the line at a position of the order: a line met at the same position with
    //! the same item and grade in the last computation finds its entry without a search.
    TFacts &OfLine(int position, const model::TPosOrderDetail &line, bool &added);
    //! An entry now holds an item of the item service (dropped at the next Begin).
    void MarkHeld() { m_hasHeld = true; }
    //! The grouping of the consumption points; dropped with the entries it was made from.
    TPointGroupPlan &Plan() { return m_plan; }
    std::mutex &Lock() { return m_lock; }
    //! Entries added so far (for the tests).
    int Additions() const { return m_additions; }

private:
    struct TItemGrade
    {
        int Item;
        std::int64_t Grade;
        bool operator==(const TItemGrade &o) const { return Item == o.Item && Grade == o.Grade; }
    };
    struct THash
    {
        std::size_t operator()(const TItemGrade &k) const
        {
            return std::hash<std::int64_t>()(k.Grade * 1000003 + k.Item);
        }
    };

    std::mutex m_lock;
    std::weak_ptr<const model::TPosItemArray> m_items;
    const model::TPosItemArray *m_itemsAddress = nullptr;
    std::weak_ptr<const model::TPointPolicyArray> m_policies;
    const model::TPointPolicyArray *m_policiesAddress = nullptr;
    std::string m_level;
    double m_day = 0;
    double m_today = 0;
    std::pair<int, int> m_place;
    bool m_alternative = false;
    bool m_memberDay = false;
    bool m_hasHeld = false;
    unsigned m_pass = 0;
    std::unordered_map<TItemGrade, TFacts, THash> m_facts;
    //! An entry depends on the item and grade alone, so a position holding the same pair finds
    //! the same entry whichever line record stands there now.
    struct TLineSlot
    {
        int Item = 0;
        std::int64_t Grade = 0;
        TFacts *Facts = nullptr;
    };
    //! By position in the order; emptied whenever an entry is dropped.
    std::vector<TLineSlot> m_lines;
    TPointGroupPlan m_plan;
    int m_additions = 0;
};

} // namespace calc
