/*
 * Lowers the price of one order line by the first time-slot detail that fits it. After the line's
 * own gates, the candidate details come from the list's index or from a full walk, both grouped by
 * policy in list order. Each policy is tested for running time and member, then its details for
 * hour or batch age, and the first one that yields a price no dearer than the present one is
 * written to the line and ends the search. The line, the order and one reading of the clock travel
 * together in a context.
 */
#include "calc/promotions/Timeslots.h"

#include "calc/CalcSession.h"
#include "calc/LineMoney.h"
#include "calc/TenantSwitch.h"
#include "calc/promotions/Applicability.h"
#include "calc/promotions/MemberOncePromotions.h"
#include "core/DateUtils.h"
#include "core/TDateTime.h"
#include "params/items/BranchItemAttributes.h"
#include "params/lines/OrderLines.h"
#include "params/retail/ListGetters.h"
#include "calc/OrderUtils.h"

#include <algorithm>
#include <exception>

namespace calc {

namespace {

constexpr std::string_view kNearExpiry = "NEAR_EXPIRY_PROMOTION";
constexpr std::string_view kByRate = "DISCOUNT";
// Date values count in days, so a minute is a fraction of one: 90 minutes add 0.0625.
constexpr double kMinute = 1.0 / (24 * 60);
constexpr double kSecond = 1.0 / (24 * 60 * 60);

// Order, Line and Now are references, so a context must not outlive the call that built it. Line
// is the one part that gets written.
struct TLineContext
{
    const model::TPosOrder &Order;
    model::TPosOrderDetail &Line;
    const TPolicyNow &Now;
    params::TPosItemPtr Item;
    bool NearExpiryLine;
};

// A customer id of "0" counts as no customer; a card user number other than 0 is enough by itself.
bool HasMember(const model::TPosOrder &order)
{
    return (!order.CustomerId.empty() && order.CustomerId != "0") || order.OrderCardUserNum != 0;
}

// Whether the policy is running and open to the order's member.
bool PolicyOpen(const model::TPolicyTimeslot &p, const TLineContext &c)
{
    const TPolicyTerms t = TermsOf(p);
    if (!IsPolicyRunning(t, c.Now))
        return false;
    if (!p.PolicyTimeslotCardOnly)
        return true;
    // A members-only price needs a member on the order, whatever its lists say.
    if (!HasMember(c.Order))
        return false;
    // Level ids and card types restrict independently: when both are filled, the order must match
    // both.
    if (!p.PolicyTimeslotLevelIds.empty() && !LevelIdsContain(p.PolicyTimeslotLevelIds, c.Order.CustomerLevel))
        return false;
    if (t.HasCardTypes() && !CardTypesContain(t.CardTypes, c.Order.OrderCardType))
        return false;
    if (p.PolicyTimeslotCardOnce) {
        // The once-only use is looked up by customer id when the policy has level ids and the
        // order a customer. Otherwise a policy with card types is looked up by card user number,
        // so one order is checked under one identity, not both.
        TMemberOncePromotions &once = CalcSession().MemberOnce();
        if (!p.PolicyTimeslotLevelIds.empty() && !c.Order.CustomerId.empty())
            return !once.IsMemberOncePromotionUsed("PolicyTimeslot", p.PolicyTimeslotNo, {}, c.Order.CustomerId);
        if (t.HasCardTypes() && c.Order.OrderCardUserNum != 0)
            return !once.IsMemberOncePromotionUsed("PolicyTimeslot", p.PolicyTimeslotNo,
                                                   std::to_string(c.Order.OrderCardUserNum), {});
    }
    return true;
}

// The price of the detail for the line; false when the detail is passed over.
bool DetailPrice(const model::TPolicyTimeslot &p, const model::TPolicyTimeslotDetail &d, const TLineContext &c,
                 double &price)
{
    const std::int64_t grade = c.Line.ItemGradeNum;
    // A fixed price is refused when the item is closed to discounts, while a rate below needs the
    // item to be open to them. A line whose item was not found skips either check.
    if (p.PolicyTimeslotPolicyType != kByRate) {
        if (c.Item && IsDiscountClosedForItem(*c.Item, grade))
            return false;
        price = d.PolicyTimeslotDetailPolicyPrice;
        return true;
    }
    const double rate = d.PolicyTimeslotDetailDiscountRate;
    if (rate > 0 && rate < 1) {
        if (c.Item && !IsDiscountOpenForItem(*c.Item, grade))
            return false;
        // The rate applies to the standard price, not to the line's present price, so discounts do
        // not stack: standard 20.00 at rate 0.85 gives 17.00, even if the line already stands at
        // 18.00.
        price = c.Line.OrderDetailStdPrice * rate;
        return true;
    }
    // A rate outside 0 to 1, both ends excluded, keeps the present price. That passes the
    // not-dearer test, so the line is still marked with this policy.
    price = c.Line.OrderDetailPrice;
    return true;
}

// Clears the marks of other promotion kinds before the line carries this one, so it is not counted
// under two.
void PriceLine(model::TPosOrderDetail &line, const model::TPolicyTimeslotDetail &d, double price)
{
    line.OrderDetailPolicyPromotionFlag = false;
    line.OrderDetailPolicyPromotionQuantityFlag = false;
    line.OrderDetailPolicyFlag = kTimeslotPolicyFlag;
    line.OrderDetailPolicyFid = d.PolicyTimeslotNo;
    line.OrderDetailPolicyDetailNum = d.PolicyTimeslotDetailNum;
    line.OrderDetailPolicyPromotionMoneyFlag = false;
    line.OrderDetailPolicyPresentFlag = false;
    line.OrderDetailPrice = price;
    // Must come after the new price is set, since the line is recalculated from its fields.
    RecalcPosOrderDetail(line, true);
}

// Prices the line when the detail counts and is not dearer; true when it did.
bool TryDetail(const model::TPolicyTimeslot &p, const model::TPolicyTimeslotDetail &d, const TLineContext &c)
{
    double price = 0;
    // The 0.0001 absorbs floating-point noise, so an equal price still counts and marks the line.
    // With the line at 16.00, a detail giving 17.00 is passed over and the search goes on.
    if (!DetailPrice(p, d, c, price) || price - c.Line.OrderDetailPrice > 0.0001)
        return false;
    PriceLine(c.Line, d, price);
    return true;
}

bool DetailNamesLine(const model::TPolicyTimeslotDetail &d, const model::TPosOrderDetail &line)
{
    return !d.PolicyTimeslotDetailCancle && d.ItemNum == line.ItemNum && d.ItemGradeNum == line.ItemGradeNum;
}

// The near-expiry details of the line, the most minutes first, that the batch date has reached.
bool ApplyNearExpiry(const model::TPolicyTimeslot &p, std::vector<const model::TPolicyTimeslotDetail *> details,
                     const TLineContext &c)
{
    core::TDateTime batch;
    try {
        // The batch starts one second past midnight of its date. A detail of 1200 minutes
        // therefore becomes valid at 20:00:01 that day.
        batch = core::YyyymmddToDate(c.Line.OrderDetailLotNumber) + kSecond;
    } catch (const std::exception &) {
        CalcLogWarn("临期促销: 商品[" + std::to_string(c.Line.ItemNum) + "]批次[" + c.Line.OrderDetailLotNumber +
                    "]不是日期，不参与临期促销");
        // An unreadable date drops this policy for the line; the caller goes on to the next one.
        return false;
    }
    // Later stages go first so that the furthest one reached wins: with details at 600 and 1200
    // minutes, a batch is priced by the second at 21:00 and by the first at noon. The stable sort
    // keeps list order among equal minutes. The vector is a copy, so the caller's order is
    // untouched.
    std::stable_sort(details.begin(), details.end(),
                     [](const auto *a, const auto *b) { return CompareTimeslotMinutesAfter(*a, *b); });
    for (const model::TPolicyTimeslotDetail *d : details) {
        const core::TDateTime valid = batch + d->PolicyTimeslotDetailMinutesAfter * kMinute;
        CalcLogInfo("now:" + core::FormatDateTime("yyyy-mm-dd hh:nn:ss", c.Now.Now) +
                    ";valid:" + core::FormatDateTime("yyyy-mm-dd hh:nn:ss", valid));
        // Half a second of tolerance keeps rounding in the day fractions from missing the exact
        // second. A detail that is reached but dearer does not stop the loop; an earlier stage may
        // still price the line.
        if (c.Now.Now.Value() + kSecond / 2 >= valid.Value() && TryDetail(p, *d, c))
            return true;
    }
    return false;
}

// One policy for the line, its details given in list order; true when it priced the line.
bool ApplyPolicy(const model::TPolicyTimeslot &p, const std::vector<const model::TPolicyTimeslotDetail *> &details,
                 const TLineContext &c)
{
    // The empty test comes first, so the walk spends no policy or member check on policies that do
    // not name the line.
    if (details.empty() || !PolicyOpen(p, c))
        return false;
    if (p.PolicyTimeslotType == kNearExpiry) {
        if (!c.NearExpiryLine)
            return false;
        return ApplyNearExpiry(p, details, c);
    }
    for (const model::TPolicyTimeslotDetail *d : details)
        if (core::IsTimeOfDayInRange(d->PolicyTimeslotDetailTimeFrom, d->PolicyTimeslotDetailTimeTo, c.Now.Now) &&
            TryDetail(p, *d, c))
            return true;
    return false;
}

void ByWalk(const model::TPolicyTimeslotArray &list, const TLineContext &c)
{
    std::vector<const model::TPolicyTimeslotDetail *> details;
    for (int i = 0; i < list.Count(); ++i) {
        const model::TPolicyTimeslot *p = list.GetItems(i);
        const model::TPolicyTimeslotDetailArray *rows = p ? p->PeekPolicyTimeslotDetails() : nullptr;
        if (!rows)
            continue;
        details.clear();
        for (int d = 0; d < rows->Count(); ++d)
            if (rows->GetItems(d) && DetailNamesLine(*rows->GetItems(d), c.Line))
                details.push_back(rows->GetItems(d));
        if (ApplyPolicy(*p, details, c))
            return;
    }
}

// Candidates of one policy lie next to each other, so the inner loop gathers a run and leaves i at
// the next policy. Positions (2,0), (2,3), (5,1) give policy 2 with two details, then policy 5
// with one. The index must have been built from this same list, as its positions are used without
// null checks.
void ByIndex(const model::TPolicyTimeslotArray &list, const TTimeslotIndex &index, const TLineContext &c)
{
    const std::vector<TSpecialPriceCandidate> *candidates = index.Candidates(c.Line.ItemNum, c.Line.ItemGradeNum);
    if (!candidates)
        return;
    std::vector<const model::TPolicyTimeslotDetail *> details;
    for (std::size_t i = 0; i < candidates->size();) {
        const int policy = (*candidates)[i].Policy;
        const model::TPolicyTimeslot *p = list.GetItems(policy);
        const model::TPolicyTimeslotDetailArray *rows = p->PeekPolicyTimeslotDetails();
        details.clear();
        for (; i < candidates->size() && (*candidates)[i].Policy == policy; ++i)
            details.push_back(rows->GetItems((*candidates)[i].Detail));
        if (ApplyPolicy(*p, details, c))
            return;
    }
}

} // namespace

// Ascending loops leave each entry sorted by policy, then detail, which the grouping in ByIndex
// relies on. Null rows and cancelled details are left out here; dates, hours and members are not
// looked at, as they depend on the moment and the order.
TTimeslotIndex::TTimeslotIndex(const model::TPolicyTimeslotArray &list)
{
    for (int i = 0; i < list.Count(); ++i) {
        const model::TPolicyTimeslot *p = list.GetItems(i);
        const model::TPolicyTimeslotDetailArray *rows = p ? p->PeekPolicyTimeslotDetails() : nullptr;
        for (int d = 0; rows && d < rows->Count(); ++d) {
            const model::TPolicyTimeslotDetail *row = rows->GetItems(d);
            if (row && !row->PolicyTimeslotDetailCancle)
                m_details[TItemGrade{row->ItemNum, row->ItemGradeNum}].push_back({i, d});
        }
    }
}

const std::vector<TSpecialPriceCandidate> *TTimeslotIndex::Candidates(int itemNum, std::int64_t gradeNum) const
{
    const auto it = m_details.find(TItemGrade{itemNum, gradeNum});
    return it == m_details.end() ? nullptr : &it->second;
}

bool CompareTimeslotMinutesAfter(const model::TPolicyTimeslotDetail &a, const model::TPolicyTimeslotDetail &b)
{
    // Strictly greater, as a sort needs: equal minutes compare false both ways.
    return a.PolicyTimeslotDetailMinutesAfter > b.PolicyTimeslotDetailMinutesAfter;
}

bool ApplyTimeslotPolicy(const model::TPosOrder &order, model::TPosOrderDetail &line)
{
    if (order.CancleNoPolcy)
        return false;
    // A manual change blocks the time slot here only together with a discount code; by itself it
    // is left to CanApplyPolicyToDetail.
    if ((line.OrderDetailManualChanged && !line.DiscountCodeBarcode.empty()) || !params::CanApplyPolicyToDetail(line))
        return false;
    const auto list = params::GetTimeslotPromotions();
    if (!list || list->Count() == 0)
        return false;
    // Taken once, so that every policy and detail of this line is judged at the same moment.
    const TPolicyNow now = TPolicyNow::Take();
    // The lot number must have the eight characters of a yyyymmdd date, which ApplyNearExpiry
    // parses. Lines failing this test can still get ordinary time slots.
    const bool nearExpiryLine = line.OrderDetailItemSerialNumber.size() == 18 &&
                                line.OrderDetailLotNumber.size() == 8 &&
                                IsTenantIn(config::tenantlist::StoreDataPreload);
    const TLineContext context{order, line, now, FindLineItem(line), nearExpiryLine};
    if (HasCalcSession() && CalcSession().UseTimeslotIndex)
        ByIndex(*list, *CalcSession().TimeslotIndexes().IndexOf(list), context);
    else
        ByWalk(*list, context);
    return false;
}

} // namespace calc
