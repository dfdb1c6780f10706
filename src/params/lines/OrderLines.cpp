/*
 * Answers questions about the lines of a till order, builds their display texts and removes lines
 * from the order. Most tests over a whole order go through AnyLine and the removals through
 * RemoveLines; both take the condition as a callable and cope with a missing line array and null
 * lines. A removal recalculates the order once, after the last deletion, and not at all when
 * nothing changed. Platform coupons are recognised by a platform name inside the line's memo,
 * against one of two lists that differ in "口碑".
 */
#include "params/lines/OrderLines.h"

#include "model/StateOps.h"
#include "params/lines/OrderRecalc.h"
#include "params/promotions/PromotionLists.h"
#include "params/retail/ListGetters.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"

#include <cmath>
#include <initializer_list>
#include <string_view>

namespace params {

namespace {

constexpr const char *kCouponLine = "消费券";
// The order counts: GetPlatformNameFromMemo goes through all names and keeps the last one it
// finds.
constexpr std::initializer_list<const char *> kPlatforms = {"抖音V2", "快手", "美团", "支付宝"};
// The names of kPlatforms and "口碑". The order has no effect here, as this list is only asked
// whether one of its names occurs.
constexpr std::initializer_list<const char *> kPlatformsWithKoubei = {
    "美团", "口碑", "抖音V2", "快手", "支付宝"};

// A line or order without a state holds none, so a missing state never counts as cancelled.
bool Has(const model::TState *state, const model::TState &member)
{
    return state && model::StateContains(*state, member);
}

bool Contains(const std::string &text, const char *part)
{
    return text.find(part) != std::string::npos;
}

bool NamesOneOf(const std::string &memo, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        if (Contains(memo, name))
            return true;
    return false;
}

// All four conditions must hold: the coupon type, not cancelled, a ticket uuid and a platform name
// anywhere in the memo. Callers choose the list of names and with it whether "口碑" counts.
bool IsPlatformLine(const model::TPosOrderDetail &line, std::initializer_list<const char *> names)
{
    return line.OrderDetailType == kCouponLine
           && !Has(line.PeekOrderDetailState(), model::PosOrderDetailStateCancel())
           && !line.OrderDetailTicketUuid.empty() && NamesOneOf(line.OrderDetailMemo, names);
}

// False for a null order, an order without a line array or an empty one. It stops at the first
// line that passes, so the test should not rely on seeing every line.
template <class Test>
bool AnyLine(const model::TPosOrder *order, Test &&test)
{
    const model::TPosOrderDetailArray *lines = order ? order->PeekPosOrderDetailArray() : nullptr;
    if (!lines)
        return false;
    for (int i = 0; i < lines->Count(); ++i)
        if (const model::TPosOrderDetail *line = lines->GetItems(i); line && test(*line))
            return true;
    return false;
}

//! Deletes, from the last line to the first, the lines remove(line) picks; true when the
//! order counts as changed (remove sets changed for lines it looked at but kept).
template <class Remove>
bool RemoveLines(model::TPosOrder &order, Remove &&remove)
{
    model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    bool changed = false;
    if (!lines)
        return false;
    // Runs backwards because Delete moves the later lines down by one; counting upwards would skip
    // the line after each deleted one.
    for (int i = lines->Count() - 1; i >= 0; --i) {
        model::TPosOrderDetail *line = lines->GetItems(i);
        if (line && remove(*line, changed)) {
            lines->Delete(i);
            changed = true;
        }
    }
    return changed;
}

// Finds the promotion whose number equals fid and puts its name and number behind the caption.
// With number "P01" and name "A" under " 促销特价:" the note is " 促销特价:A,P01"; without a name it is "
// 促销特价:P01". The note is empty when the list is null or has no such number.
template <class TArray, class Number, class Name>
std::string NoteOf(const std::shared_ptr<const TArray> &list,
                   const std::string &fid,
                   const char *caption,
                   Number number,
                   Name name)
{
    if (!list)
        return {};
    // The element type differs with TArray, so the null pointer takes its type from what GetItems
    // returns.
    const auto *found = static_cast<decltype(list->GetItems(0))>(nullptr);
    // The loop does not stop at a hit: when several promotions carry the number, the last one is
    // used.
    for (int i = 0; i < list->Count(); ++i)
        if (const auto *p = list->GetItems(i); p && number(*p) == fid)
            found = p;
    if (!found)
        return {};
    const std::string &text = name(*found);
    return std::string(caption) + (text.empty() ? number(*found) : text + "," + number(*found));
}

} // namespace

// The text is joined in a fixed order: state mark, front note, tag, item name, closing note. An
// untagged, unmarked coupon line for item "A" with "抖音V2" in its memo and coupon state -1 reads
// "(异常)A(消费券)".
std::string GetOrderDetailDisplayName(const model::TPosOrderDetail &line)
{
    // Drawn for every grid row: the pieces are picked first and joined once.
    const model::TState *state = line.PeekOrderDetailState();
    // The shared states' codes are taken once: a state holds one when it has all its bits.
    static const std::int32_t presentCode = model::PosOrderDetailStatePresent().Code;
    static const std::int32_t returnCode = model::PosOrderDetailStateReturn().Code;
    static const std::int32_t cancelCode = model::PosOrderDetailStateCancel().Code;
    // Zero means that no bit of code is missing from the state: code 6 against state 7 leaves 0,
    // against state 5 it leaves 2. Without a state the answer is false.
    const auto has = [state](std::int32_t code) { return state && (code & ~state->Code) == 0; };
    const bool present = has(presentCode);
    const bool returned = has(returnCode);
    const bool cancelled = has(cancelCode);
    const std::string_view type = line.OrderDetailType;
    const bool couponLine = type == std::string_view(kCouponLine);

    // The first branch that applies wins, so a package line shows "【套餐】" even when it also has a
    // promotion flag. For a money promotion a price within 1e-12 of zero counts as free and gives
    // "【赠送】". The views point at literals, so they stay valid up to the join.
    std::string_view tag;
    if (!line.CustomizePackageNo.empty() && !couponLine)
        tag = "【套餐】";
    else if (line.OrderDetailPolicyPromotionQuantityFlag)
        tag = "【特价】";
    else if (line.OrderDetailPolicyPromotionMoneyFlag)
        tag = std::fabs(line.OrderDetailPrice) <= 1e-12 ? "【赠送】" : "【促销】";
    else if (line.OrderDetailPolicyPromotionFlag || line.OrderDetailPolicyDiscountFlag
             || line.OrderDetailPolicyFlag == 7)
        tag = "【促销】";
    else if (line.OrderDetailPolicyPresentFlag && !present)
        tag = "【促销】";
    else if (line.OrderDetailCouponFlag == 1 && !present && !returned && !cancelled)
        tag = "【券】";

    std::string_view before;
    std::string_view after;
    // The lot number is tested first, so a discount coupon never gets the "(异常)" mark, whatever
    // its memo and coupon state say.
    if (couponLine) {
        if (line.OrderDetailLotNumber == "消费折扣券") {
            after = "(折扣券)";
        } else if (Contains(line.OrderDetailMemo, "抖音V2") && line.OrderDetailCouponState == -1) {
            before = "(异常)";
            after = "(消费券)";
        } else {
            after = "(消费券)";
        }
    } else if (type == "次卡兑换") {
        after = "(次卡兑换)";
    } else if (type == "返现金") {
        after = "(返现金)";
    } else if (type == "抵价货物") {
        after = "(抵价购物)";
    }
    // If marked is true there is a state, because has answers false without one; this is what
    // allows state->Name to be read.
    const bool marked = present || returned || cancelled;
    const std::string_view stateName = marked ? std::string_view(state->Name) : std::string_view();

    std::string text;
    // The 6 is for the brackets "【" and "】", three bytes each in UTF-8. It is reserved for
    // unmarked lines too, where it is merely spare room.
    text.reserve(stateName.size() + 6 + before.size() + tag.size() + line.OrderDetailItem.size()
                 + after.size());
    if (marked)
        text.append("【").append(stateName).append("】");
    text.append(before).append(tag).append(line.OrderDetailItem).append(after);
    return text;
}

// The flags are tested in a fixed order and the first one set chooses the list. If that list lacks
// the line's number the note stays empty; the later flags are not tried.
std::string GetDetailPromotionNote(const model::TPosOrderDetail &line)
{
    const std::string &fid = line.OrderDetailPolicyFid;
    if (line.OrderDetailPolicyPromotionQuantityFlag)
        return NoteOf(
            GetQuantityPromotions(), fid, " 超量特价:",
            [](const model::TPolicyPromotionQuantity &p) -> const std::string & {
                return p.PromotionQuantityNo;
            },
            [](const model::TPolicyPromotionQuantity &p) -> const std::string & {
                return p.PromotionQuantityName;
            });
    if (line.OrderDetailPolicyPromotionMoneyFlag)
        return NoteOf(
            GetMoneyPromotions(), fid, " 超额奖励:",
            [](const model::TPolicyPromotionMoney &p) -> const std::string & {
                return p.PromotionMoneyNo;
            },
            [](const model::TPolicyPromotionMoney &p) -> const std::string & {
                return p.PromotionMoneyName;
            });
    if (line.OrderDetailPolicyPromotionFlag)
        return NoteOf(
            GetPromotionSpecialPrices(), fid, " 促销特价:",
            [](const model::TPolicyPromotion &p) -> const std::string & {
                return p.PolicyPromotionNo;
            },
            [](const model::TPolicyPromotion &p) -> const std::string & {
                return p.PolicyPromotionName;
            });
    if (line.OrderDetailPolicyDiscountFlag)
        return NoteOf(
            GetPolicyDiscounts(), fid, " 超额折扣:",
            [](const model::TPolicyDiscount &p) -> const std::string & {
                return p.PolicyDiscountNo;
            },
            [](const model::TPolicyDiscount &p) -> const std::string & {
                return p.PolicyDiscountName;
            });
    if (line.OrderDetailPolicyPresentFlag)
        return NoteOf(
            GetPresentPromotions(), fid, " 赠品促销:",
            [](const model::TPolicyPresent &p) -> const std::string & {
                return p.PolicyPresentNo;
            },
            [](const model::TPolicyPresent &p) -> const std::string & {
                return p.PolicyPresentName;
            });
    return {};
}

// Needs both the package number and a group number other than 0. GetOrderDetailDisplayName is
// wider: there the package number alone is enough for the tag.
bool IsCustomizePackageLine(const model::TPosOrderDetail &line)
{
    return !line.CustomizePackageNo.empty() && line.CustomizePackageGroupNum != 0;
}

// Package lines and the discount flags 9 and 10 rule a policy out at once.
bool CanApplyPolicyToDetail(const model::TPosOrderDetail &line)
{
    if (IsCustomizePackageLine(line))
        return false;
    if (line.OrderDetailDiscountFlag == 9 || line.OrderDetailDiscountFlag == 10)
        return false;
    // A manual change blocks the policy only together with a discount barcode; either of them
    // alone does not.
    return !(line.OrderDetailManualChanged && !line.DiscountCodeBarcode.empty());
}

// An order without a number counts as open whatever its state says, and so does one without a
// state. Besides the two named states, bit 32 of the state code closes an order by itself.
bool IsPosOrderClosed(const model::TPosOrder *order)
{
    if (!order || order->OrderNo.empty())
        return false;
    const model::TState *state = order->PeekOrderState();
    return state
           && (model::StateContains(*state, model::PosOrderStateCompleted())
               || model::StateContains(*state, model::PosOrderStateCancelled())
               || (state->Code & 32) != 0);
}

// Goes by ItemNum alone, so every line without an item number leaves, whatever its type or coupon
// state.
void RemoveItemlessLines(model::TPosOrder &order)
{
    if (RemoveLines(order, [](const model::TPosOrderDetail &line, bool &) {
            return line.ItemNum == 0;
        }))
        OrderRecalc()->RecalcPosOrder(order, true, 0);
}

// Looks at lines without an item number and spares those still waiting. With coupon state 0,
// channel 2 and "美团" in the memo such a line stays; with channel 1 it goes.
void RemoveLapsedCouponLines(model::TPosOrder &order)
{
    if (RemoveLines(order, [](const model::TPosOrderDetail &line, bool &changed) {
            if (line.ItemNum != 0)
                return false;
            // Set before the decision, so the order is recalculated even when the line is kept.
            changed = true;
            const bool waiting = line.OrderDetailCouponState == 0
                                 && line.OrderDetailCouponChannel > 1
                                 && !GetPlatformNameFromMemo(line.OrderDetailMemo).empty();
            return !waiting;
        }))
        OrderRecalc()->RecalcPosOrder(order, true, 0);
}

// Marks the lines first, then deletes, recalculates and finally checks the outcome. Coupon state 1
// is set on each line, goods lines included, so it is already in place when the recalculation
// runs.
void RemoveAllCouponLines(model::TPosOrder &order)
{
    model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    if (!lines)
        return;
    for (int i = 0; i < lines->Count(); ++i)
        if (model::TPosOrderDetail *line = lines->GetItems(i))
            line->OrderDetailCouponState = 1;
    if (RemoveLines(order, [](const model::TPosOrderDetail &line, bool &) {
            return line.ItemNum == 0 || line.OrderDetailType == kCouponLine;
        }))
        OrderRecalc()->RecalcPosOrder(order, true, 0);

    // The array is fetched again so that the check sees the lines as they are after the
    // recalculation. RemoveLines leaves no matching line, so a hit below means that one has come
    // back since; it is logged and stays in the order.
    lines = order.PeekPosOrderDetailArray();
    if (!lines)
        return;
    services::ILogContext &log = Session().Log();
    for (int i = 0; i < lines->Count(); ++i) {
        model::TPosOrderDetail *line = lines->GetItems(i);
        if (!line)
            continue;
        line->OrderDetailCouponState = 1;
        if (line->ItemNum == 0)
            log.LogError("单据明细存在券信息：" + line->OrderDetailItem);
        else if (line->OrderDetailType == kCouponLine)
            log.LogError("单据明细有券信息：" + line->OrderDetailItem);
    }
}

// Loss reporting overrules the sale parameter, and missing parameters count as switched off.
bool ShouldAutoCreateOrderOnFirstItem()
{
    if (Session().LossReportEnabled())
        return false;
    auto sale = GetPosSaleParam();
    return sale && sale->AutoFirstItemCreateOrder;
}

bool IsThresholdTicketCategory(const std::string &category)
{
    return category == "购物抵用券" || category == "消费折扣券" || category == "商品券";
}

// One line that is neither a coupon nor cancelled is enough; a line without a state counts as
// active.
bool OrderHasActiveNonCouponLine(const model::TPosOrder *order)
{
    return AnyLine(order, [](const model::TPosOrderDetail &line) {
        return line.OrderDetailType != kCouponLine
               && !Has(line.PeekOrderDetailState(), model::PosOrderDetailStateCancel());
    });
}

bool OrderHasPlatformCoupon(const model::TPosOrder *order)
{
    return AnyLine(order,
                   [](const model::TPosOrderDetail &line) { return IsPlatformLine(line, kPlatforms); });
}

bool OrderHasPlatformCouponWithKoubei(const model::TPosOrder *order)
{
    return AnyLine(order, [](const model::TPosOrderDetail &line) {
        return IsPlatformLine(line, kPlatformsWithKoubei);
    });
}

bool IsPlatformCouponLine(const model::TPosOrderDetail *line)
{
    return line && IsPlatformLine(*line, kPlatformsWithKoubei);
}

// Uses the list without "口碑": an order whose one platform coupon is from there gives false here,
// while OrderHasPlatformCouponWithKoubei gives true.
bool OrderHasUnredeemedPlatformCoupon(const model::TPosOrder *order)
{
    return AnyLine(order, [](const model::TPosOrderDetail &line) {
        return IsPlatformLine(line, kPlatforms) && line.OrderDetailCouponState == 0;
    });
}

// A memo that names both "抖音V2" and "美团" gives "美团", the later of the two in kPlatforms, wherever
// they stand in the memo. The result is empty when no name occurs, which RemoveLapsedCouponLines
// takes as not a platform coupon.
std::string GetPlatformNameFromMemo(const std::string &memo)
{
    std::string name;
    for (const char *platform : kPlatforms)
        if (Contains(memo, platform))
            name = platform;
    return name;
}

// Negative puts a first. The higher sequence leads, so 5 comes before 3; with equal sequences the
// later audit time leads, and 0 means that both are equal.
int ComparePolicyPromotionBySequence(const model::TPolicyPromotion &a,
                                     const model::TPolicyPromotion &b)
{
    if (a.PolicyPromotionSequence != b.PolicyPromotionSequence)
        return a.PolicyPromotionSequence > b.PolicyPromotionSequence ? -1 : 1;
    if (a.PolicyPromotionAuditTime > b.PolicyPromotionAuditTime)
        return -1;
    if (a.PolicyPromotionAuditTime < b.PolicyPromotionAuditTime)
        return 1;
    return 0;
}

} // namespace params
