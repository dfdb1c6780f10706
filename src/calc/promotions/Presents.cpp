/*
 * Offers the gifts of present promotions and books them as order lines. One route starts from a
 * trigger line and collects candidates by promotion type; the other judges the whole order for the
 * buy-N-get-one type. Both hand copied details to the session's chooser, drop the present lines an
 * earlier confirmation left, append the new ones and only then recalculate the order. The present
 * flag, promotion number and ticket uuid written on a line are the shared state: limit sums and
 * deletions find given presents by them, so they must be set whenever a present line is added.
 */
#include "calc/promotions/Presents.h"

#include "calc/CalcSession.h"
#include "calc/LineKinds.h"
#include "calc/LineMoney.h"
#include "calc/OrderUtils.h"
#include "calc/PolicyLookups.h"
#include "calc/TenantSwitch.h"
#include "calc/promotions/Applicability.h"
#include "calc/promotions/MoneyRewards.h"
#include "calc/promotions/PromotionChoosers.h"
#include "calc/promotions/PromotionIndexes.h"
#include "calc/promotions/PromotionLines.h"
#include "calc/promotions/SpecialPrices.h"
#include "config/TenantLists.h"
#include "core/Format.h"
#include "model/StateOps.h"
#include "params/items/ItemLookup.h"
#include "params/retail/ListGetters.h"
#include "platform/MachineIdentity.h"

#include <functional>
#include <set>
#include <vector>

namespace calc {

namespace {

using namespace presenttype;

// Has to stay part of the memo text that TagMemo writes, because TagMemo searches for it to see
// whether a line is already tagged.
constexpr const char *kPresentMemoTag = "赠品促销";

// The card type and member level count only for card-only presents; any other present needs
// nothing but running terms.
bool IsRunningFor(const model::TPolicyPresent &p, const model::TPosOrder &order, int cardTypeCode, const TPolicyNow &now)
{
    if (!IsPolicyRunning(TermsOf(p), now))
        return false;
    return !p.PolicyPresentCardOnly ||
           PassesPolicyMemberTest(order, cardTypeCode, p.PolicyPresentLevelIds, p.PeekCardTypeArray());
}

// Both the group number and the package number must be set; a line with just one of them is
// treated as an ordinary line.
bool InCustomisedPackage(const model::TPosOrderDetail &line)
{
    return line.CustomizePackageGroupNum != 0 && !line.CustomizePackageNo.empty();
}

bool HasAnyPromotionFlag(const model::TPosOrderDetail &line)
{
    return line.OrderDetailPolicyPromotionFlag || line.OrderDetailPolicyPromotionQuantityFlag ||
           line.OrderDetailPolicyPromotionMoneyFlag || line.OrderDetailPolicyPresentFlag ||
           line.OrderDetailPolicyDiscountFlag;
}

// Resets the same five flags that HasAnyPromotionFlag reads, so a flag added to one belongs in the
// other. OrderDetailPolicyPresentItemFlag is not among them; callers set it themselves afterwards.
void ClearPromotionFlags(model::TPosOrderDetail &line)
{
    line.OrderDetailPolicyPromotionFlag = false;
    line.OrderDetailPolicyPromotionQuantityFlag = false;
    line.OrderDetailPolicyPromotionMoneyFlag = false;
    line.OrderDetailPolicyPresentFlag = false;
    line.OrderDetailPolicyDiscountFlag = false;
}

// Accepts a null array and passes over null and cancelled details. The callback cannot stop the
// walk, so a caller that wants only the first hit has to keep its own flag.
template <class F>
void ForEachDetail(const model::TPolicyPresentDetailArray *details, F &&f)
{
    for (int i = 0; details && i < details->Count(); ++i)
        if (const model::TPolicyPresentDetail *d = details->GetItems(i); d && !d->PolicyPresentDetailCancel)
            f(*d);
}

// With anyGrade the first live entry of the item matches whatever its grade. The result points
// into the promotion's own array, so it is valid only as long as the promotion is held.
const model::TPolicyPresentBuyDetail *BuyDetailOf(const model::TPolicyPresent &p, int itemNum, std::int64_t gradeNum,
                                                  bool anyGrade = false)
{
    const model::TPolicyPresentBuyDetailArray *buys = p.PeekPolicyPresentBuyDetailArray();
    for (int i = 0; buys && i < buys->Count(); ++i) {
        const model::TPolicyPresentBuyDetail *b = buys->GetItems(i);
        if (b && !b->BuyDetailCancel && b->ItemNum == itemNum && (anyGrade || b->ItemGradeNum == gradeNum))
            return b;
    }
    return nullptr;
}

//! Adds a copy of the detail unless one of the same present and detail number is there.
void AddCandidate(model::TPolicyPresentDetailArray &candidates, const model::TPolicyPresentDetail &d)
{
    // Several order lines can lead to the same present in the buy-N walk; this test keeps its
    // details from being offered once per line.
    if (FindPresentDetail(candidates, d.PolicyPresentNo, d.PolicyPresentDetailNum))
        return;
    // The clone comes back as a base-class pointer, so ownership is released, cast and taken up
    // again at once. Working on a copy lets the send amount be changed without touching the
    // promotion record.
    candidates.Add(std::unique_ptr<model::TPolicyPresentDetail>(
        static_cast<model::TPolicyPresentDetail *>(d.Clone().release())));
}

// Candidates carry only the promotion number, so one whose promotion can no longer be looked up is
// useless later. Walking from the end keeps a deletion from shifting entries still to be tested.
void DropUncached(model::TPolicyPresentDetailArray &candidates)
{
    for (int i = candidates.Count() - 1; i >= 0; --i)
        if (!candidates[i] || !FindPresentPromotionByNo(candidates[i]->PolicyPresentNo))
            candidates.Delete(i);
}

void TagMemo(model::TPosOrderDetail &line, const std::string &presentNo)
{
    // The first promotion number stays: once a line is tagged for present A, a later call for
    // present B leaves the memo alone.
    if (line.OrderDetailMemo.find(kPresentMemoTag) == std::string::npos)
        line.OrderDetailMemo = core::Format("赠品促销：%s", presentNo);
}

//! Appends the present line of a chosen detail; false when its item is not cached.
bool AddPresentLine(model::TPosOrder &order, const model::TPolicyPresentDetail &d, const std::string &uuid)
{
    const auto item = params::FindPosItemByNum(d.ItemNum);
    if (!item)
        return false;
    auto line = NewItemLine(*item, d.ItemGradeNum, d.PolicyPresentDetailSendAmount);
    line->OrderDetailItemMatrixNum = 0;
    // A price up to 0.001 counts as free and turns the line into the present state. A dearer
    // present keeps the state NewItemLine gave it and takes the detail's price, for example 1.00,
    // unless discounts are closed for the item; then the price from NewItemLine stands.
    if (d.PolicyPresentDetailPrice <= 0.001) {
        line->SetOrderDetailState(model::MakeState(linestate::kPresent, ""));
    } else if (!IsDiscountClosedForItem(*item, d.ItemGradeNum)) {
        line->OrderDetailPrice = d.PolicyPresentDetailPrice;
    }
    // Must come before the next lines, since it also resets the present flag that they set.
    ClearPromotionFlags(*line);
    line->OrderDetailPolicyPresentFlag = true;
    line->OrderDetailPolicyPresentItemFlag = true;
    // SumPresentGivenForDetail and SumPresentGivenForPolicy count given units by this number;
    // without it the line would not use up any limit.
    line->OrderDetailPolicyFid = d.PolicyPresentNo;
    line->OrderDetailPolicyDetailNum = d.PolicyPresentDetailNum;
    // Ties the present to its trigger, so that confirming the trigger again can find and replace
    // this line.
    line->OrderDetailTicketUuid = uuid;
    BuildKitDetails(*line);
    RecalcPosOrderDetail(*line, true);
    // The order owns the line from here on and the local pointer is empty, so every change to the
    // line has to be made above.
    order.GetPosOrderDetailArray()->Add(std::move(line));
    return true;
}

// Only lines with the present flag reach the predicate. That protects the trigger, which carries
// the same ticket uuid as its presents but has the flag cleared.
void DeletePresentLines(model::TPosOrder &order, const std::function<bool(const model::TPosOrderDetail &)> &which)
{
    model::TPosOrderDetailArray *lines = order.GetPosOrderDetailArray();
    for (int i = lines->Count() - 1; i >= 0; --i)
        if (const model::TPosOrderDetail *line = lines->GetItems(i); line && line->OrderDetailPolicyPresentFlag && which(*line))
            lines->Delete(i);
}

//! The candidates a running present offers the trigger, by its type.
void CollectCandidates(const model::TPosOrder &order, const model::TPolicyPresent &p,
                       const model::TPosOrderDetail &trigger, model::TPolicyPresentDetailArray &candidates)
{
    const double free = SumItemAmountByPromotion(order, trigger.ItemNum, trigger.ItemGradeNum, 7);
    const model::TPolicyPresentDetailArray *details = p.PeekPolicyPresentDetailArray();
    // The untyped present names its one trigger item and grade on the promotion itself; once the
    // sale amount is met, all its live details are offered together.
    if (p.PolicyPresentType.empty()) {
        if (free < p.PolicyPresentSaleAmount || IsPresentLimitReached(order, p, nullptr))
            return;
        if (p.ItemNum == trigger.ItemNum && p.ItemGradeNum == trigger.ItemGradeNum)
            ForEachDetail(details, [&](const model::TPolicyPresentDetail &d) { AddCandidate(candidates, d); });
    } else if (p.PolicyPresentType == kBuyOneGetOne) {
        // Here each detail is its own condition: the trigger must be that very item and grade, and
        // the limit is tested for that detail alone. The 0.0001 absorbs rounding, so with a buy
        // amount of 2 a sum of 1.99995 still qualifies.
        ForEachDetail(details, [&](const model::TPolicyPresentDetail &d) {
            if (d.ItemNum == trigger.ItemNum && d.ItemGradeNum == trigger.ItemGradeNum &&
                free >= d.PolicyPresentDetailBuyAmount - 0.0001 && !IsPresentLimitReached(order, p, &d))
                AddCandidate(candidates, d);
        });
    } else if (p.PolicyPresentType == kBuyOneGetN) {
        // The condition sits in the buy details while the gifts sit in the present details, so one
        // matching buy entry, say with an item count of 3 and 3 units bought, opens all the gifts.
        const model::TPolicyPresentBuyDetail *buy = BuyDetailOf(p, trigger.ItemNum, trigger.ItemGradeNum);
        if (buy && free >= buy->ItemCount - 0.0001 && !IsPresentLimitReached(order, p, nullptr))
            ForEachDetail(details, [&](const model::TPolicyPresentDetail &d) { AddCandidate(candidates, d); });
    }
}

} // namespace

// Sale lines count as well as present lines, because a present with a price of its own is not put
// into the present state. Lines in other states use up nothing of the detail's limit.
double SumPresentGivenForDetail(const model::TPosOrder &order, const model::TPolicyPresentDetail &d)
{
    double sum = 0;
    for (int i = 0; i < LineCount(order); ++i) {
        const model::TPosOrderDetail *line = order.PeekPosOrderDetailArray()->GetItems(i);
        const int code = line ? StateCode(*line) : 0;
        if (line && line->OrderDetailPolicyPresentFlag && line->ItemNum == d.ItemNum &&
            line->ItemGradeNum == d.ItemGradeNum && line->OrderDetailPolicyFid == d.PolicyPresentNo &&
            (code == linestate::kSale || code == linestate::kPresent))
            sum += line->OrderDetailAmount;
    }
    return sum;
}

// Adds up the units over all items of the promotion, unlike the sum per detail, and does not look
// at the line's state.
double SumPresentGivenForPolicy(const model::TPosOrder &order, const std::string &presentNo)
{
    double sum = 0;
    for (int i = 0; i < LineCount(order); ++i) {
        const model::TPosOrderDetail *line = order.PeekPosOrderDetailArray()->GetItems(i);
        if (line && line->OrderDetailPolicyPresentFlag && line->OrderDetailPolicyFid == presentNo)
            sum += line->OrderDetailAmount;
    }
    return sum;
}

// Detail numbers are compared together with the promotion number, since one candidate list can mix
// details of several promotions. The result points into the given array and must not be used after
// that entry is deleted.
const model::TPolicyPresentDetail *FindPresentDetail(const model::TPolicyPresentDetailArray &details,
                                                     const std::string &presentNo,
                                                     int detailNum)
{
    for (int i = 0; i < details.Count(); ++i)
        if (const model::TPolicyPresentDetail *d = details.GetItems(i);
            d && d->PolicyPresentNo == presentNo && d->PolicyPresentDetailNum == detailNum)
            return d;
    return nullptr;
}

bool IsPresentLimitReached(const model::TPosOrder &order,
                           const model::TPolicyPresent &p,
                           const model::TPolicyPresentDetail *detail)
{
    // A limit of 0 means no limit. Otherwise 0.001 is allowed for rounding: with a limit of 5,
    // 4.9995 given units already count as reached.
    auto detailReached = [&](const model::TPolicyPresentDetail &d) {
        return d.PolicyPresentDetailPresentLimit > 0.0001 &&
               SumPresentGivenForDetail(order, d) >= d.PolicyPresentDetailPresentLimit - 0.001;
    };
    bool reached = false;
    if (detail) {
        reached = detailReached(*detail);
    } else {
        const model::TPolicyPresentDetailArray *details = p.PeekPolicyPresentDetailArray();
        // The buyer may pick among the gifts of this type, so it is exhausted only when every
        // detail has a limit and has reached it. One unlimited detail, or an empty list, keeps it
        // open.
        if (p.PolicyPresentType == kBuyOneGetN) {
            bool all = details && details->Count() > 0;
            for (int i = 0; all && i < details->Count(); ++i) {
                const model::TPolicyPresentDetail *d = details->GetItems(i);
                all = d && d->PolicyPresentDetailPresentLimit > 0.0001 && detailReached(*d);
            }
            reached = all;
        } else {
            // For the other types a single exhausted detail is enough to close the whole promotion
            // when no particular detail was asked for.
            for (int i = 0; details && i < details->Count() && !reached; ++i)
                if (const model::TPolicyPresentDetail *d = details->GetItems(i))
                    reached = detailReached(*d);
        }
    }
    // The cap on the whole promotion joins the detail limits, except for the buy-one-get-N type,
    // where a cap decides alone. With a cap of 10 and 9 units given, that type stays open whatever
    // its details say.
    if (p.PolicyPresentItemCount > 0) {
        const bool countReached = SumPresentGivenForPolicy(order, p.PolicyPresentNo) >= p.PolicyPresentItemCount - 0.001;
        if (p.PolicyPresentType == kBuyOneGetN)
            return countReached;
        return reached || countReached;
    }
    return reached;
}

// Works in two steps: first it looks for one running present with room left that the item could
// trigger, then for the line to hang it on. The bought quantity is not compared here; that happens
// when ApplyPresentPromotion collects the candidates. Returns a line index, or -1 when either step
// finds nothing.
int FindPresentTriggerLine(const model::TPosOrder &order, const model::TPosItem &item, const model::TPosItemGrade *grade)
{
    if (order.CancleNoPolcy || LineCount(order) == 0)
        return -1;
    const auto presents = params::GetPresentPromotions();
    if (!presents)
        return -1;
    const TPolicyNow now = TPolicyNow::Take();
    const std::int64_t gradeNum = grade ? grade->ItemGradeNum : 0;
    // Without a grade, any grade of the item matches, both in the promotions and in the order
    // lines.
    auto sameItem = [&](int itemNum, std::int64_t g) { return itemNum == item.ItemNum && (!grade || g == gradeNum); };
    const model::TPolicyPresent *found = nullptr;
    for (int i = 0; i < presents->Count() && !found; ++i) {
        const model::TPolicyPresent *p = presents->GetItems(i);
        if (!p || !IsRunningFor(*p, order, order.OrderCardType, now))
            continue;
        if (p->PolicyPresentType.empty()) {
            if (sameItem(p->ItemNum, p->ItemGradeNum) && !IsPresentLimitReached(order, *p, nullptr))
                found = p;
        } else if (p->PolicyPresentType == kBuyOneGetOne) {
            // The walk over the details cannot be left early, so the test of found skips the
            // remaining work after a hit.
            ForEachDetail(p->PeekPolicyPresentDetailArray(), [&](const model::TPolicyPresentDetail &d) {
                if (!found && sameItem(d.ItemNum, d.ItemGradeNum) && !IsPresentLimitReached(order, *p, &d))
                    found = p;
            });
        } else if (p->PolicyPresentType == kBuyOneGetN) {
            if (BuyDetailOf(*p, item.ItemNum, gradeNum, !grade) && !IsPresentLimitReached(order, *p, nullptr))
                found = p;
        }
    }
    if (!found)
        return -1;
    // Searches from the end, so of two equal lines the one added last becomes the trigger. Lines
    // already drawn into a promotion or belonging to a customised package are passed over.
    for (int i = LineCount(order) - 1; i >= 0; --i) {
        const model::TPosOrderDetail *line = order.PeekPosOrderDetailArray()->GetItems(i);
        if (line && HasState(*line, linestate::kSale) && !InCustomisedPackage(*line) &&
            sameItem(line->ItemNum, line->ItemGradeNum) && line->OrderDetailPolicyFlag != 6 &&
            line->OrderDetailPolicyFlag != 7 && !HasAnyPromotionFlag(*line))
            return i;
    }
    return -1;
}

// Tries the running presents in list order and stops at the first one whose choice is confirmed;
// later presents are then not offered in this call. A refusal moves on to the next present. True
// means the order was changed and recalculated.
bool ApplyPresentPromotion(model::TPosOrder &order,
                           model::TPosOrderDetail &trigger,
                           int cardTypeCode,
                           int triggerIndex,
                           bool oncePerItem)
{
    if (order.CancleNoPolcy || !HasState(trigger, linestate::kSale) || trigger.ItemNum == 0)
        return false;
    const auto presents = params::GetPresentPromotions();
    // Without a present policy the key and the clock are not needed.
    if (!presents || presents->Count() == 0)
        return false;
    TCalcSession &session = CalcSession();
    IPresentChooser *chooser = session.PresentChooser.get();
    const std::string key = ItemGradeKey(trigger.ItemNum, trigger.ItemGradeNum);
    const TPolicyNow now = TPolicyNow::Take();
    for (int i = 0; i < presents->Count(); ++i) {
        const model::TPolicyPresent *p = presents->GetItems(i);
        // These two types do not hang on a single trigger line; buy-N-get-one is handled by
        // ApplyBuyNGetOnePresents.
        if (!p || p->PolicyPresentType == kBuyNGetOne || p->PolicyPresentType == kBuyNFreeM ||
            !IsRunningFor(*p, order, cardTypeCode, now))
            continue;
        model::TPolicyPresentDetailArray candidates;
        CollectCandidates(order, *p, trigger, candidates);
        DropUncached(candidates);
        // The key covers item and grade, not the promotion. Once it is set, by a confirmation or a
        // refusal, no further present is offered for that item in once-per-item mode, not even
        // later in this loop.
        if (oncePerItem && !session.PresentPrompts.Get(key).empty())
            continue;
        if (candidates.Count() == 0)
            continue;
        // Stored before the chooser runs, because the chooser receives the trigger by mutable
        // reference and may change its amount.
        trigger.OrderDetailOriAmount = trigger.OrderDetailAmount;
        model::TPolicyPresentDetailArray chosen;
        // No registered chooser has the same effect as a refusal by the cashier.
        if (!chooser || !chooser->SelectPolicyPresents(order, candidates, oncePerItem, trigger, triggerIndex, chosen)) {
            if (oncePerItem)
                session.PresentPrompts.Set(key, "1");
            continue;
        }
        // A ticket uuid means the trigger was confirmed before. Its uuid is kept and the earlier
        // presents are removed, so the new choice replaces them instead of adding to them.
        // Confirming with send amounts of 0 therefore withdraws the presents.
        if (!trigger.OrderDetailTicketUuid.empty()) {
            const std::string uuid = trigger.OrderDetailTicketUuid;
            DeletePresentLines(order, [&](const model::TPosOrderDetail &l) { return l.OrderDetailTicketUuid == uuid; });
        } else {
            // On the first confirmation the trigger is detached from any other promotion before it
            // gets its uuid. The cleared present flag is also what later keeps DeletePresentLines
            // from removing the trigger.
            trigger.OrderDetailPolicyFid.clear();
            ClearPromotionFlags(trigger);
            trigger.OrderDetailPolicyDetailNum = 0;
            trigger.OrderDetailPolicyPresentItemFlag = true;
            trigger.OrderDetailTicketUuid = platform::NewGuidText();
            RecalcPosOrderDetail(trigger, true);
            if (oncePerItem)
                for (int k = 0; k < LineCount(order); ++k) {
                    model::TPosOrderDetail *line = OrderLineAt(order, k);
                    if (!line || line == &trigger || line->ItemNum != trigger.ItemNum ||
                        line->ItemGradeNum != trigger.ItemGradeNum || line->OrderDetailPolicyPromotionFlag ||
                        line->OrderDetailPolicyPromotionQuantityFlag)
                        continue;
                    // The other lines of the same item and grade share the uuid, so a later
                    // confirmation started from one of them replaces the same present lines.
                    line->OrderDetailTicketUuid = trigger.OrderDetailTicketUuid;
                    line->OrderDetailPresentCount = line->OrderDetailAmount;
                    line->OrderDetailPolicyPresentItemFlag = true;
                }
        }
        const std::string uuid = trigger.OrderDetailTicketUuid;
        const bool thirdParty = IsTenantIn(config::tenantlist::ThirdPartyPayment);
        for (int d = 0; d < chosen.Count(); ++d) {
            const model::TPolicyPresentDetail *detail = chosen[d];
            // The order of the tests matters: the line is added inside the condition, so moving
            // thirdParty in front would leave other tenants without presents. The memo is tagged
            // only when the line was really added.
            if (detail && detail->PolicyPresentDetailSendAmount >= 0.001 && AddPresentLine(order, *detail, uuid) &&
                thirdParty)
                TagMemo(trigger, detail->PolicyPresentNo);
        }
        if (oncePerItem)
            session.PresentPrompts.Set(key, "1");
        RecalcOrderAfterPromotion(order);
        return true;
    }
    return false;
}

bool ApplyPresentsToOrderLines(model::TPosOrder &order)
{
    if (order.CancleNoPolcy)
        return false;
    std::set<std::string> done;
    bool applied = false;
    // Taken before the walk because confirmed presents are appended to the same order; lines added
    // from this index on are not visited as triggers.
    const int count = LineCount(order);
    for (int i = 0; i < count; ++i) {
        model::TPosOrderDetail *line = OrderLineAt(order, i);
        if (!line)
            continue;
        const std::string key = ItemGradeKey(line->ItemNum, line->ItemGradeNum);
        if (done.count(key))
            continue;
        // An item is marked done only after a confirmed choice, so another line of an item that
        // was refused is offered again. Once-per-item mode is off, which leaves the session's
        // prompt record unused here.
        if (ApplyPresentPromotion(order, *line, order.OrderCardType, 0, false)) {
            done.insert(key);
            applied = true;
        }
    }
    return applied;
}

bool HasRunningCardOnlyPresent(const model::TPosOrder &order, int cardTypeCode)
{
    if (order.CancleNoPolcy)
        return false;
    const auto presents = params::GetPresentPromotions();
    if (!presents)
        return false;
    const TPolicyNow now = TPolicyNow::Take();
    for (int i = 0; i < presents->Count(); ++i)
        if (const model::TPolicyPresent *p = presents->GetItems(i);
            p && p->PolicyPresentCardOnly && IsRunningFor(*p, order, cardTypeCode, now))
            return true;
    return false;
}

// Units of different buy items are pooled: with a sale amount of 3, 2 units of one item and 1 of
// another are enough. Without buy details the total stays 0.
bool IsBuyNThresholdReached(const model::TPolicyPresent &p, const model::TPosOrder &order)
{
    double total = 0;
    const model::TPolicyPresentBuyDetailArray *buys = p.PeekPolicyPresentBuyDetailArray();
    for (int b = 0; buys && b < buys->Count(); ++b) {
        const model::TPolicyPresentBuyDetail *buy = buys->GetItems(b);
        if (!buy)
            continue;
        for (int i = 0; i < LineCount(order); ++i) {
            const model::TPosOrderDetail *line = order.PeekPosOrderDetailArray()->GetItems(i);
            const int code = line ? StateCode(*line) : 0;
            if (line && !InCustomisedPackage(*line) && (code == linestate::kSale || code == linestate::kPresent) &&
                line->ItemNum == buy->ItemNum && line->ItemGradeNum == buy->ItemGradeNum) {
                // The sum already covers the item and grade over the whole order, so one matching
                // line is enough. Without the break, two lines of 1 and 2 units would count as 6
                // instead of 3.
                total += SumItemAmountByPromotion(order, buy->ItemNum, buy->ItemGradeNum, 6);
                break;
            }
        }
    }
    return total >= p.PolicyPresentSaleAmount - 0.0001;
}

// Collects candidates over all lines, removes those below their threshold, asks once for the whole
// order and then replaces the presents. False means that nothing was chosen and that this function
// has changed no line.
bool ApplyBuyNGetOnePresents(model::TPosOrder &order, int cardTypeCode, bool membersOnly)
{
    if (order.CancleNoPolcy)
        return false;
    const auto presents = params::GetPresentPromotions();
    // No present promotion, no walk of the lines (a long order at every checkout).
    if (!presents || presents->Count() == 0)
        return false;
    const TPolicyNow now = TPolicyNow::Take();
    model::TPolicyPresentDetailArray candidates;
    const std::shared_ptr<const TPresentBuyIndex> index = PresentBuyIndexOf(presents);
    // Returns true when the line has found its present, which ends the search for that line, even
    // if all the details were already collected through another line.
    auto firstPresent = [&](const model::TPosOrderDetail &line, int k) {
        const model::TPolicyPresent *p = presents->GetItems(k);
        // The cheap tests first; all must pass, so their order does not change the present found.
        if (!p || p->PolicyPresentType != kBuyNGetOne || (membersOnly && !p->PolicyPresentCardOnly) ||
            !BuyDetailOf(*p, line.ItemNum, line.ItemGradeNum))
            return false;
        if (p->PolicyPresentCardOnly &&
            !IsMemberConditionMet(cardTypeCode, p->PolicyPresentLevelIds, p->PeekCardTypeArray(), order.CustomerLevel))
            return false;
        if (!IsPolicyRunning(TermsOf(*p), now))
            return false;
        ForEachDetail(p->PeekPolicyPresentDetailArray(),
                      [&](const model::TPolicyPresentDetail &d) { AddCandidate(candidates, d); });
        return true;
    };
    for (int i = 0; i < LineCount(order); ++i) {
        const model::TPosOrderDetail *line = OrderLineAt(order, i);
        if (!line)
            continue;
        if (index) {
            // The index only narrows the search, since each hit is still tested in full. The first
            // hit wins, so it has to yield positions in list order to agree with the full scan
            // used when there is no index.
            for (int k : index->CandidatesFor(line->ItemNum, line->ItemGradeNum))
                if (firstPresent(*line, k))
                    break;
            continue;
        }
        for (int k = 0; k < presents->Count(); ++k)
            if (firstPresent(*line, k))
                break;
    }
    // The threshold concerns the order as a whole, so it is tested once the lines have settled on
    // their presents; all details of a present that falls short go together.
    for (int i = candidates.Count() - 1; i >= 0; --i) {
        const auto present = FindPresentPromotionByNo(candidates[i]->PolicyPresentNo);
        if (!present || !IsBuyNThresholdReached(*present, order))
            candidates.Delete(i);
    }
    if (candidates.Count() == 0)
        return false;
    IPresentChooser *chooser = CalcSession().PresentChooser.get();
    model::TPolicyPresentDetailArray chosen;
    if (!chooser || !chooser->SelectBuyNPresents(order, candidates, chosen))
        return false;
    // Several chosen details can belong to one present; the set lets each promotion be tagged once
    // and lets the deletion test a line by a simple look-up.
    std::set<std::string> chosenPresents;
    for (int d = 0; d < chosen.Count(); ++d)
        if (chosen[d])
            chosenPresents.insert(chosen[d]->PolicyPresentNo);
    if (IsTenantIn(config::tenantlist::ThirdPartyPayment))
        for (const std::string &no : chosenPresents) {
            const auto present = FindPresentPromotionByNo(no);
            // Tags the bought lines that match a buy entry and skips present lines, which may hold
            // the same item.
            for (int i = 0; present && i < LineCount(order); ++i)
                if (model::TPosOrderDetail *line = OrderLineAt(order, i);
                    line && !line->OrderDetailPolicyPresentFlag && BuyDetailOf(*present, line->ItemNum, line->ItemGradeNum))
                    TagMemo(*line, no);
        }
    // A second confirmation replaces the presents given before, never adds them again.
    DeletePresentLines(order, [&](const model::TPosOrderDetail &l) { return chosenPresents.count(l.OrderDetailPolicyFid) > 0; });
    // The present lines of the order carry a uuid of their own: the last line's would make a
    // later present confirmation of that line delete them as its earlier presents.
    const std::string uuid = platform::NewGuidText();
    for (int d = 0; d < chosen.Count(); ++d) {
        const model::TPolicyPresentDetail *detail = chosen[d];
        if (detail && !detail->PolicyPresentDetailCancel && detail->PolicyPresentDetailSendAmount >= 0.001)
            AddPresentLine(order, *detail, uuid);
    }
    // Comes last, so that the totals include both the removed and the newly added present lines.
    RecalcOrderAfterPromotion(order);
    return true;
}

bool ApplyBuyNPresentsOfOrder(model::TPosOrder &order, bool membersOnly)
{
    return ApplyBuyNGetOnePresents(order, order.OrderCardType, membersOnly);
}

} // namespace calc
