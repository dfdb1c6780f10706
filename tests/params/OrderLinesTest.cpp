/*
 * Exercises the order-line helpers of params on small orders built by hand: display names, removal
 * of coupon lines, yes/no questions about orders and lines, promotion notes and sort order. A test
 * adds lines with AddLine, sets the fields that matter on the returned pointers, calls the helper
 * and compares the names or flags that result. The removing helpers call back into the registered
 * IOrderRecalc, so the fixture registers a counting one before each of its tests and takes it away
 * afterwards. That registration, the cached lists and the session state are shared with the
 * helpers rather than passed to them, so they must be in place before the call.
 */
#include "params/lines/OrderLines.h"
#include "params/lines/OrderRecalc.h"

#include "TillFixture.h"
#include "core/Exception.h"
#include "model/StateOps.h"

#include <gtest/gtest.h>

#include <functional>

namespace params {
namespace {

using namespace params::testing;

//! Counts the recalculations; may change the order as a recalculation would.
class CountingRecalc final : public IOrderRecalc
{
public:
    // Records the call before running After, so the counters hold even if the hook throws. The
    // hook works on the caller's own order: lines it adds are there when the removing helper
    // continues.
    void RecalcPosOrder(model::TPosOrder &order, bool recalcPolicy, int mode) override
    {
        ++Calls;
        LastPolicy = recalcPolicy;
        LastMode = mode;
        if (After)
            After(order);
    }
    int Calls = 0;
    bool LastPolicy = false;
    // Starts at -1 so that a call with mode 0, which the tests expect, can't be confused with no
    // call at all.
    int LastMode = -1;
    // Empty unless a test sets it; calling an empty std::function throws, hence the check before
    // the call.
    std::function<void(model::TPosOrder &)> After;
};

// Appends a line in the sale state and returns a pointer the order's array still owns. The pointer
// must not be used once a helper has removed the line. An itemNum of 0 makes an itemless line, and
// the type 消费券 makes a coupon line.
model::TPosOrderDetail *AddLine(model::TPosOrder &order,
                                int itemNum,
                                const std::string &name,
                                const std::string &type = "销售")
{
    model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    // A new order may have no detail array yet. It is created on first use and peeked again,
    // because the unique_ptr has moved into the order.
    if (!lines) {
        order.SetPosOrderDetailArray(std::make_unique<model::TPosOrderDetailArray>());
        lines = order.PeekPosOrderDetailArray();
    }
    model::TPosOrderDetail *line = lines->Add();
    line->ItemNum = itemNum;
    line->OrderDetailItem = name;
    line->OrderDetailType = type;
    line->SetOrderDetailState(model::CopyState(model::PosOrderDetailStateSale()));
    return line;
}

void SetState(model::TPosOrderDetail &line, const model::TState &state)
{
    line.SetOrderDetailState(model::CopyState(state));
}

class OrderLinesTest : public TillTest
{
protected:
    // recalc is declared further down but is already built here, since member initializers run
    // before the constructor body.
    OrderLinesTest() { RegisterOrderRecalc(recalc); }
    // Clears the shared registration so that a later test can't reach this test's counter. It does
    // no harm when the test has already unregistered it.
    ~OrderLinesTest() override { RegisterOrderRecalc(nullptr); }

    // Gives the item names in line order, or an empty list when the order has no detail array; the
    // null check sits in the loop condition.
    std::vector<std::string> Names(const model::TPosOrder &order) const
    {
        std::vector<std::string> names;
        const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
        for (int i = 0; lines && i < lines->Count(); ++i)
            names.push_back(lines->GetItems(i)->OrderDetailItem);
        return names;
    }

    // Held as a concrete type next to the registration, so a test can set After and read the
    // counters while the helpers see just the interface.
    std::shared_ptr<CountingRecalc> recalc = std::make_shared<CountingRecalc>();
};

// Each row starts from the same sold line 可乐 and changes only the fields it needs, so the expected
// text shows what those fields add.
TEST(OrderLineTextTest, DisplayNamesWithTagsSuffixesAndStates)
{
    struct Case
    {
        const char *what;
        // Runs after AddLine, so it can override the type and the sale state set there.
        std::function<void(model::TPosOrderDetail &)> setUp;
        const char *expected;
    } cases[] = {
        {"plain", [](auto &) {}, "可乐"},
        {"package coupon line",
         [](auto &l) {
             // The package number alone gives the tag 【套餐】, as the next row shows; with the coupon
             // type the suffix (消费券) replaces that tag.
             l.CustomizePackageNo = "P1";
             l.OrderDetailType = "消费券";
         },
         "可乐(消费券)"},
        {"package line", [](auto &l) { l.CustomizePackageNo = "P1"; }, "【套餐】可乐"},
        {"quantity special price",
         [](auto &l) { l.OrderDetailPolicyPromotionQuantityFlag = true; },
         "【特价】可乐"},
        {"money reward at 0",
         [](auto &l) { l.OrderDetailPolicyPromotionMoneyFlag = true; },
         "【赠送】可乐"},
        {"money reward at 0.01",
         [](auto &l) {
             l.OrderDetailPolicyPromotionMoneyFlag = true;
             // The row above leaves the price alone and reads 【赠送】. A price of 0.01 is enough to
             // turn the same flag into 【促销】.
             l.OrderDetailPrice = 0.01;
         },
         "【促销】可乐"},
        {"another promotion kind", [](auto &l) { l.OrderDetailPolicyFlag = 7; }, "【促销】可乐"},
        {"present flag on a sold line",
         [](auto &l) { l.OrderDetailPolicyPresentFlag = true; },
         "【促销】可乐"},
        {"present line",
         [](auto &l) {
             // Three marks compete here, and the present state wins: neither 【促销】 from the policy
             // flag nor 【券】 from the coupon flag appears.
             l.OrderDetailPolicyPresentFlag = true;
             l.OrderDetailCouponFlag = 1;
             SetState(l, model::PosOrderDetailStatePresent());
         },
         "【赠送】可乐"},
        {"coupon-paid line", [](auto &l) { l.OrderDetailCouponFlag = 1; }, "【券】可乐"},
        {"returned coupon line",
         [](auto &l) {
             l.OrderDetailType = "消费券";
             SetState(l, model::PosOrderDetailStateReturn());
         },
         "【退货】可乐(消费券)"},
        {"cancelled coupon-paid line",
         [](auto &l) {
             // The cancelled state replaces the 【券】 tag instead of standing in front of it. A
             // promotion tag behaves differently and stays behind the state tag, as a later row
             // shows.
             l.OrderDetailCouponFlag = 1;
             SetState(l, model::PosOrderDetailStateCancel());
         },
         "【取消】可乐"},
        {"discount coupon",
         [](auto &l) {
             l.OrderDetailType = "消费券";
             // The lot number changes the suffix from (消费券) to (折扣券) while the type stays 消费券.
             l.OrderDetailLotNumber = "消费折扣券";
         },
         "可乐(折扣券)"},
        {"failed 抖音V2 coupon",
         [](auto &l) {
             l.OrderDetailType = "消费券";
             l.OrderDetailMemo = "抖音V2团购券";
             // With this memo a coupon state of -1 puts (异常) in front; the next row has state 1
             // and gets no mark.
             l.OrderDetailCouponState = -1;
         },
         "(异常)可乐(消费券)"},
        {"used 抖音V2 coupon",
         [](auto &l) {
             l.OrderDetailType = "消费券";
             l.OrderDetailMemo = "抖音V2团购券";
             l.OrderDetailCouponState = 1;
         },
         "可乐(消费券)"},
        {"returned failed 抖音V2 coupon under a promotion",
         [](auto &l) {
             // Fixes the order when everything applies: state tag, failure mark, promotion tag,
             // name, type suffix.
             l.OrderDetailType = "消费券";
             l.OrderDetailMemo = "抖音V2团购券";
             l.OrderDetailCouponState = -1;
             l.OrderDetailPolicyPromotionFlag = true;
             SetState(l, model::PosOrderDetailStateReturn());
         },
         "【退货】(异常)【促销】可乐(消费券)"},
        {"count-card exchange", [](auto &l) { l.OrderDetailType = "次卡兑换"; }, "可乐(次卡兑换)"},
        {"cash back", [](auto &l) { l.OrderDetailType = "返现金"; }, "可乐(返现金)"},
        {"voucher goods", [](auto &l) { l.OrderDetailType = "抵价货物"; }, "可乐(抵价购物)"},
    };
    // A new order per row keeps flags from leaking into the next one. EXPECT_EQ lets the loop go
    // on after a mismatch, and the text in what names the row.
    for (const Case &c : cases) {
        model::TPosOrder order;
        model::TPosOrderDetail *line = AddLine(order, 1, "可乐");
        c.setUp(*line);
        EXPECT_EQ(GetOrderDetailDisplayName(*line), c.expected) << c.what;
    }

    // Both memos name two platforms in opposite order and both give 美团, so the order of the tests
    // in the function decides, not the position in the text.
    EXPECT_EQ(GetPlatformNameFromMemo("抖音V2 转 美团"), "美团") << "the later test wins";
    EXPECT_EQ(GetPlatformNameFromMemo("美团 转 抖音V2"), "美团");
    EXPECT_EQ(GetPlatformNameFromMemo("支付宝"), "支付宝");
    EXPECT_EQ(GetPlatformNameFromMemo("口碑"), "");
}

// Of the three itemless 美团 coupons only the one with channel 2 and no coupon state of 1 stays:
// channel 1 drops the second, state 1 drops the third.
TEST_F(OrderLinesTest, RemovingLapsedCouponLinesKeepsWaitingPlatformCoupons)
{
    model::TPosOrder order;
    AddLine(order, 1, "可乐");
    model::TPosOrderDetail *waiting = AddLine(order, 0, "美团券2", "消费券");
    waiting->OrderDetailMemo = "美团";
    waiting->OrderDetailCouponChannel = 2;
    model::TPosOrderDetail *lapsed = AddLine(order, 0, "美团券1", "消费券");
    lapsed->OrderDetailMemo = "美团";
    lapsed->OrderDetailCouponChannel = 1;
    model::TPosOrderDetail *used = AddLine(order, 0, "美团券3", "消费券");
    used->OrderDetailMemo = "美团";
    used->OrderDetailCouponChannel = 2;
    used->OrderDetailCouponState = 1;

    RemoveLapsedCouponLines(order);
    EXPECT_EQ(Names(order), (std::vector<std::string>{"可乐", "美团券2"}));
    // Two lines went but the order is recalculated once, so the call is made per removal pass and
    // not per line.
    EXPECT_EQ(recalc->Calls, 1);
    EXPECT_TRUE(recalc->LastPolicy);
    EXPECT_EQ(recalc->LastMode, 0);

    RemoveLapsedCouponLines(order);
    EXPECT_EQ(Names(order), (std::vector<std::string>{"可乐", "美团券2"}));
    EXPECT_EQ(recalc->Calls, 2) << "an itemless line counts as a change even when kept";

    // This helper makes no exception for waiting platform coupons: item number 0 is enough, so
    // 美团券2 goes as well.
    RemoveItemlessLines(order);
    EXPECT_EQ(Names(order), std::vector<std::string>{"可乐"});
    EXPECT_EQ(recalc->Calls, 3);
    RemoveItemlessLines(order);
    EXPECT_EQ(recalc->Calls, 3) << "nothing removed: no recalculation";

    RegisterOrderRecalc(nullptr);
    // Nothing is itemless now, so the call must return quietly even with no recalculation
    // registered. Only the line added next makes one necessary and brings the exception.
    RemoveItemlessLines(order);
    AddLine(order, 0, "券");
    try {
        RemoveItemlessLines(order);
        ADD_FAILURE() << "no recalculation registered";
    } catch (const core::Exception &e) {
        // The text is compared too, which is why this is a try block and not a plain EXPECT_THROW.
        EXPECT_STREQ(e.what(), "IOrderRecalc接口尚未实现！");
    }
}

// 代金券商品 has an item number and still goes because of its type; 券 goes because it has no item.
TEST_F(OrderLinesTest, RemovingAllCouponLinesLogsWhatTheRecalculationLeft)
{
    model::TPosOrder order;
    AddLine(order, 1, "可乐");
    AddLine(order, 2, "代金券商品", "消费券");
    AddLine(order, 0, "券");
    // Runs inside the recalculation, after the removal, so these two lines survive and stand for
    // coupons a recalculation brings back.
    recalc->After = [](model::TPosOrder &o) {
        AddLine(o, 0, "残留券");
        AddLine(o, 3, "残留商品券", "消费券");
    };

    RemoveAllCouponLines(order);
    EXPECT_EQ(recalc->Calls, 1);
    EXPECT_EQ(Names(order), (std::vector<std::string>{"可乐", "残留券", "残留商品券"}));
    // The two messages differ by one word: 存在 for the leftover without an item, 有 for the
    // coupon-type line that has one.
    EXPECT_EQ(log.Count("ERROR", "单据明细存在券信息：残留券"), 1);
    EXPECT_EQ(log.Count("ERROR", "单据明细有券信息：残留商品券"), 1);
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    // The plain 可乐 and the lines added by the hook carry state 1 as well, so the state is set on
    // all remaining lines after the recalculation.
    for (int i = 0; i < lines->Count(); ++i)
        EXPECT_EQ(lines->GetItems(i)->OrderDetailCouponState, 1);
}

TEST_F(OrderLinesTest, PlatformCouponAndOrderQuestions)
{
    EXPECT_FALSE(OrderHasPlatformCoupon(nullptr));
    EXPECT_FALSE(IsPlatformCouponLine(nullptr));
    EXPECT_FALSE(IsPosOrderClosed(nullptr));

    model::TPosOrder order;
    // IsPosOrderClosed depends on the number too: clearing it at the end makes the same closed
    // order count as not closed.
    order.OrderNo = "X1";
    order.SetOrderState(model::CopyState(model::PosOrderStateMade()));
    model::TPosOrderDetail *koubei = AddLine(order, 0, "口碑券", "消费券");
    koubei->OrderDetailMemo = "口碑";
    koubei->OrderDetailTicketUuid = "U1";
    // A 口碑 line with a ticket id is a platform coupon line, but only the question that names
    // Koubei counts it for the order.
    EXPECT_FALSE(OrderHasPlatformCoupon(&order));
    EXPECT_TRUE(OrderHasPlatformCouponWithKoubei(&order));
    EXPECT_TRUE(IsPlatformCouponLine(koubei));
    EXPECT_FALSE(OrderHasActiveNonCouponLine(&order));

    model::TPosOrderDetail *meituan = AddLine(order, 0, "美团券", "消费券");
    meituan->OrderDetailMemo = "美团";
    EXPECT_FALSE(OrderHasPlatformCoupon(&order)) << "no ticket id";
    meituan->OrderDetailTicketUuid = "U2";
    EXPECT_TRUE(OrderHasPlatformCoupon(&order));
    EXPECT_TRUE(OrderHasUnredeemedPlatformCoupon(&order));
    // Coupon state 1 ends the unredeemed question while the line itself still counts as a platform
    // coupon until it is cancelled.
    meituan->OrderDetailCouponState = 1;
    EXPECT_FALSE(OrderHasUnredeemedPlatformCoupon(&order));
    SetState(*meituan, model::PosOrderDetailStateCancel());
    EXPECT_FALSE(OrderHasPlatformCoupon(&order)) << "a cancelled line";

    model::TPosOrderDetail *sold = AddLine(order, 1, "可乐");
    EXPECT_TRUE(OrderHasActiveNonCouponLine(&order));
    SetState(*sold, model::PosOrderDetailStateCancel());
    EXPECT_FALSE(OrderHasActiveNonCouponLine(&order));

    EXPECT_FALSE(IsPosOrderClosed(&order));
    order.SetOrderState(model::CopyState(model::PosOrderStateCompleted()));
    EXPECT_TRUE(IsPosOrderClosed(&order));
    order.SetOrderState(model::MakeState(32, "询价"));
    EXPECT_TRUE(IsPosOrderClosed(&order));
    order.OrderNo.clear();
    EXPECT_FALSE(IsPosOrderClosed(&order));

    EXPECT_TRUE(IsThresholdTicketCategory("商品券"));
    EXPECT_FALSE(IsThresholdTicketCategory("代金券"));

    // Each new line below tries one reason against a policy, starting from a default line that
    // accepts one.
    model::TPosOrderDetail line;
    EXPECT_TRUE(CanApplyPolicyToDetail(line));
    line.CustomizePackageNo = "P";
    EXPECT_TRUE(CanApplyPolicyToDetail(line)) << "a package needs its group too";
    line.CustomizePackageGroupNum = 1;
    EXPECT_TRUE(IsCustomizePackageLine(line));
    EXPECT_FALSE(CanApplyPolicyToDetail(line));
    model::TPosOrderDetail coded;
    // A manual change alone doesn't block a policy; together with a discount code barcode it does.
    coded.OrderDetailManualChanged = true;
    EXPECT_TRUE(CanApplyPolicyToDetail(coded));
    coded.DiscountCodeBarcode = "DC1";
    EXPECT_FALSE(CanApplyPolicyToDetail(coded));
    model::TPosOrderDetail flagged;
    flagged.OrderDetailDiscountFlag = 10;
    EXPECT_FALSE(CanApplyPolicyToDetail(flagged));
}

TEST_F(OrderLinesTest, PromotionNotesAutoOrderAndSequenceOrder)
{
    // The note is looked up in the cached lists, so both must be put there first. Two records
    // share the number Q1 to show which name is taken.
    auto quantity = std::make_unique<model::TPolicyPromotionQuantityArray>();
    model::TPolicyPromotionQuantity *q1 = quantity->Add();
    q1->PromotionQuantityNo = "Q1";
    q1->PromotionQuantityName = "旧";
    model::TPolicyPromotionQuantity *q2 = quantity->Add();
    q2->PromotionQuantityNo = "Q1";
    q2->PromotionQuantityName = "新";
    PutList(cachekey::QuantityPromotions, std::move(quantity));
    auto discounts = std::make_unique<model::TPolicyDiscountArray>();
    discounts->Add()->PolicyDiscountNo = "D1";
    PutList(cachekey::PolicyDiscounts, std::move(discounts));

    model::TPosOrderDetail line;
    EXPECT_EQ(GetDetailPromotionNote(line), "");
    line.OrderDetailPolicyFid = "Q1";
    line.OrderDetailPolicyPromotionQuantityFlag = true;
    // Both flags are on, but D1 is the only discount number, so Q1 yields the quantity note alone.
    line.OrderDetailPolicyDiscountFlag = true;
    EXPECT_EQ(GetDetailPromotionNote(line), " 超量特价:新,Q1") << "the last of the number";
    line.OrderDetailPolicyPromotionQuantityFlag = false;
    EXPECT_EQ(GetDetailPromotionNote(line), "") << "not in the discount list";
    line.OrderDetailPolicyFid = "D1";
    EXPECT_EQ(GetDetailPromotionNote(line), " 超额折扣:D1") << "no name: the number only";

    Sale().AutoFirstItemCreateOrder = true;
    EXPECT_TRUE(ShouldAutoCreateOrderOnFirstItem());
    // A loss report overrides the sale parameter, which stays switched on.
    state.LossReport = true;
    EXPECT_FALSE(ShouldAutoCreateOrderOnFirstItem());

    model::TPolicyPromotion a, b;
    a.PolicyPromotionSequence = 2;
    b.PolicyPromotionSequence = 1;
    // The higher sequence comes first: 2 against 1 gives -1. The audit time decides only when the
    // sequences are equal.
    EXPECT_EQ(ComparePolicyPromotionBySequence(a, b), -1);
    EXPECT_EQ(ComparePolicyPromotionBySequence(b, a), 1);
    b.PolicyPromotionSequence = 2;
    a.PolicyPromotionAuditTime = core::EncodeDate(2026, 1, 2);
    b.PolicyPromotionAuditTime = core::EncodeDate(2026, 1, 1);
    EXPECT_EQ(ComparePolicyPromotionBySequence(a, b), -1) << "newer first";
    EXPECT_EQ(ComparePolicyPromotionBySequence(a, a), 0);
}

} // namespace
} // namespace params
