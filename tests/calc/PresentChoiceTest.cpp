// The present choice dialogs headless: the rows with what is given and what may still be
// given, the multiples, the kind limit and the "买N赠1" checks.
#include "OrderPromotionFixture.h"
#include "calc/promotions/PresentChoice.h"
#include "calc/promotions/Presents.h"
#include "params/items/ItemLookup.h"
#include "model/StateOps.h"
#include "support/DeviceFakes.h"

#include <gtest/gtest.h>

namespace calc::testing {
namespace {

// Drives both present choice dialogs without a window. A test sells a line, builds a dialog from
// copies of a present's details, ticks rows, sets units or enters codes, and confirms with Ok.
// Expected messages are queued in the prompt before the call that raises them, and AllAnswered
// shows at the end that none is left. The constructor prices three items at 10, lets them be sold
// without stock and puts the catalogue into the cache.
class PresentChoiceTest : public OrderPromotionTest
{
protected:
    PresentChoiceTest()
    {
        for (int n = 1; n <= 3; ++n)
            PricedItem(n, 10).ItemSaleNoStore = true;
        PutCatalogue();
    }
    //! Copies of the present's details as the present promotion offers them.
    static std::unique_ptr<model::TPolicyPresentDetailArray> Offered(const model::TPolicyPresent &p)
    {
        // The callers pass this copy as a temporary that ends with the constructor call, so a
        // dialog must take what it needs from the details while it is being built.
        return Copy(*p.PeekPolicyPresentDetailArray());
    }
};

TEST_F(PresentChoiceTest, OnePerTwoBoughtAllowsTheMultipleAndAReopenedDialogShowsWhatIsGiven)
{
    model::TPolicyPresent &p = Present("P1", presenttype::kBuyOneGetOne);
    // One unit is given for every 2 bought, so 5 bought allow 2; the odd unit earns nothing.
    PresentItem(p, 1).PolicyPresentDetailBuyAmount = 2;
    PutAll();
    model::TPosOrder order;
    model::TPosOrderDetail &trigger = Sold(order, 1, 10, 5);
    Total(order);
    TPresentChoiceModel model(order, *Offered(p), false, trigger, 0, prompt);
    ASSERT_EQ(model.Rows().size(), 1u);
    EXPECT_DOUBLE_EQ(model.ConditionQuantity(), 5);
    EXPECT_DOUBLE_EQ(model.Rows()[0].Units, 2) << "two multiples of 2 in 5";
    EXPECT_EQ(model.Rows()[0].LimitText, "无限制");
    EXPECT_FALSE(model.Rows()[0].Ticked);
    // Confirming with no row ticked is refused with a message, and the dialog stays usable.
    prompt.ExpectMessage("请选择促销商品！");
    EXPECT_FALSE(model.Ok());
    model.Toggle(0);
    // Three units are accepted as input and refused only by Ok, after which the same dialog can be
    // corrected to 2 and confirmed.
    model.SetUnits(0, 3);
    prompt.ExpectMessage("商品[商品I1]赠送/特价数量不能超过倍数数量[2.000]！");
    EXPECT_FALSE(model.Ok());
    model.SetUnits(0, 2);
    ASSERT_TRUE(model.Ok());
    EXPECT_DOUBLE_EQ(model.Chosen()[0]->PolicyPresentDetailSendAmount, 2);
    // A successful Ok also stores the condition quantity, 5, on the trigger line.
    EXPECT_DOUBLE_EQ(trigger.OrderDetailPresentCount, 5);

    // This line stands for a present given earlier: it carries the present flag, the promotion
    // number and detail number 1. The reopened dialog must find it and offer 2 − 1 = 1 more unit.
    model::TPosOrderDetail &given = Sold(order, 1, 10, 1);
    given.OrderDetailPolicyPresentFlag = true;
    given.OrderDetailPolicyFid = "P1";
    given.OrderDetailPolicyDetailNum = 1;
    given.SetOrderDetailState(model::MakeState(linestate::kPresent, ""));
    TPresentChoiceModel reopened(order, *Offered(p), false, trigger, 0, prompt);
    EXPECT_TRUE(reopened.Rows()[0].Ticked);
    EXPECT_DOUBLE_EQ(reopened.Rows()[0].Given, 1);
    EXPECT_DOUBLE_EQ(reopened.Rows()[0].Units, 1) << "what may still be given";
    EXPECT_FALSE(TPresentChoiceModel(order, *Offered(p), true, trigger, 0, prompt).SetConditionQuantity(8))
        << "once per item the condition quantity stays";
    // Raising the quantity to 8 recalculates the row: 8 / 2 = 4 multiples, less the 1 already
    // given, leaves 3.
    EXPECT_TRUE(reopened.SetConditionQuantity(8));
    EXPECT_DOUBLE_EQ(reopened.Rows()[0].Units, 3);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(PresentChoiceTest, KindLimitAndTheBuyNChecks)
{
    model::TPolicyPresent &many = Present("P2", presenttype::kBuyOneGetN);
    BuyItem(many, 1);
    PresentItem(many, 2);
    PresentItem(many, 3);
    // Two different items are offered but only one kind may be chosen, so ticking both rows must
    // fail.
    many.MaxPresentItemType = 1;
    PutAll();
    model::TPosOrder order;
    model::TPosOrderDetail &trigger = Sold(order, 1, 10, 5);
    Total(order);
    TPresentChoiceModel model(order, *Offered(many), false, trigger, 0, prompt);
    model.Toggle(0);
    model.Toggle(1);
    prompt.ExpectMessage("可选赠送/特价商品数量不能超过[1]样数！");
    EXPECT_FALSE(model.Ok());
    // A refused Ok must not write to the trigger; the quantity is stored only once the checks have
    // passed.
    EXPECT_DOUBLE_EQ(trigger.OrderDetailPresentCount, 0) << "the trigger is left as it was";
    model.Toggle(1);
    ASSERT_TRUE(model.Ok());
    EXPECT_EQ(model.Chosen().Count(), 1);

    // This dialog takes no trigger line and works from the order itself. The 5 units of item 1
    // sold above give two multiples of 2, so 3 units are refused and 2 accepted.
    model::TPolicyPresent &buyN = Present("P3", presenttype::kBuyNGetOne);
    BuyItem(buyN, 1);
    buyN.PolicyPresentSaleAmount = 2;
    PresentItem(buyN, 2);
    PutAll();
    TBuyNPresentChoiceModel dialog(order, *Offered(buyN), prompt);
    ASSERT_EQ(dialog.Rows().size(), 1u);
    dialog.Toggle(0);
    dialog.SetUnits(0, 3);
    prompt.ExpectMessage("商品[商品I2]赠送/特价数量不能超过倍数数量[2.000]！");
    EXPECT_FALSE(dialog.Ok());
    dialog.SetUnits(0, 2);
    ASSERT_TRUE(dialog.Ok());
    EXPECT_DOUBLE_EQ(dialog.Chosen()[0]->PolicyPresentDetailSendAmount, 2);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(PresentChoiceTest, AScannedPresentItemTicksItsRowsInBothDialogs)
{
    // Item 4 will be offered as a present and item 5 will not, which separates "known but no
    // present" from "unknown code".
    AddItem(items, 4, "I4", 1, {"6900000000044"})->ItemRegularPrice = 10;
    AddItem(items, 5, "I5", 1, {"6900000000055"})->ItemRegularPrice = 10;
    // The constructor ran before these two items existed, so they need the flag as well, and the
    // catalogue has to be put again.
    for (int i = 0; i < items.Count(); ++i)
        items[i]->ItemSaleNoStore = true;
    PutCatalogue();
    model::TPolicyPresent &one = Present("P1", presenttype::kBuyOneGetOne);
    PresentItem(one, 2).PolicyPresentDetailBuyAmount = 1;
    PresentItem(one, 4).PolicyPresentDetailBuyAmount = 1;
    model::TPolicyPresent &buyN = Present("P3", presenttype::kBuyNGetOne);
    BuyItem(buyN, 1);
    PresentItem(buyN, 2);
    PresentItem(buyN, 4);
    PutAll();
    model::TPosOrder order;
    model::TPosOrderDetail &trigger = Sold(order, 1, 10, 2);
    Total(order);
    testsupport::RecordingBeeper beeper;
    TPresentChoiceModel onePresents(order, *Offered(one), false, trigger, 0, prompt);
    TBuyNPresentChoiceModel buyNPresents(order, *Offered(buyN), prompt);
    onePresents.SetBeeper(&beeper);
    buyNPresents.SetBeeper(&beeper);
    EXPECT_EQ(onePresents.Rows()[0].Unit, "个");
    EXPECT_EQ(onePresents.ConditionUnit(), "个");
    // Both dialogs offer items 2 and 4 in that order, so the same codes must tick row 1 in each.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "one trigger" : "buy N");
        auto enter = [&](const std::string &code) {
            pass == 0 ? onePresents.EnterCode(code) : buyNPresents.EnterCode(code);
        };
        // The rows are held by reference, so the checks below see ticks set after this point.
        const auto &rows = pass == 0 ? onePresents.Rows() : buyNPresents.Rows();
        enter("6900000000044");
        EXPECT_TRUE(rows[1].Ticked);
        EXPECT_FALSE(rows[0].Ticked);
        EXPECT_EQ(pass == 0 ? onePresents.CursorRow() : buyNPresents.CursorRow(), 1);
        prompt.ExpectMessage("无此赠品！");
        enter("6900000000055");
        prompt.ExpectMessage("商品[123]不存在， 请确认输入的条码是否正确！");
        enter("123");
        EXPECT_TRUE(prompt.AllAnswered());
    }
    // Six codes were entered and four of them refused, yet there are only two tones, one for each
    // dialog: not every refusal sounds.
    EXPECT_EQ(beeper.tones, (std::vector<int>{2800, 2800}));
}

TEST_F(PresentChoiceTest, AHandedInSearchAnswersTheScanWithItsCancelAndItsEmptyFind)
{
    model::TPolicyPresent &p = Present("P1", presenttype::kBuyOneGetOne);
    PresentItem(p, 2);
    PresentItem(p, 3);
    PutAll();
    model::TPosOrder order;
    model::TPosOrderDetail &trigger = Sold(order, 1, 10, 2);
    Total(order);
    testsupport::RecordingBeeper beeper;
    TPresentChoiceModel dialog(order, *Offered(p), false, trigger, 0, prompt);
    dialog.SetBeeper(&beeper);
    // The search hands out a plain pointer to this item, so the owner must stay alive as long as
    // the dialog may scan.
    const auto item3 = params::FindPosItemByNum(3);
    std::vector<std::string> searched;
    dialog.SetScanSearch([&](const std::string &code) {
        searched.push_back(code);
        TScanAnswer answer;
        // The answers are 2 for a cancelled choice, 1 for a finished search, with or without an
        // item, and 0 for any other code, which ends in the "does not exist" message.
        answer.Result = code == "cancel" ? 2 : code == "empty" ? 1 : code == "three" ? 1 : 0;
        if (code == "three")
            answer.Item = item3.get();
        return answer;
    });
    dialog.EnterCode("cancel");
    EXPECT_FALSE(dialog.Rows()[0].Ticked || dialog.Rows()[1].Ticked) << "a cancelled choice ticks nothing";
    EXPECT_TRUE(beeper.tones.empty()) << "and says nothing";
    prompt.ExpectMessage("商品[empty]不存在！");
    dialog.EnterCode("empty");
    dialog.EnterCode("three");
    // Item 3 is the second detail of the present, hence row 1.
    EXPECT_TRUE(dialog.Rows()[1].Ticked);
    EXPECT_EQ(dialog.CursorRow(), 1);
    prompt.ExpectMessage("商品[none]不存在， 请确认输入的条码是否正确！");
    dialog.EnterCode("none");
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(beeper.tones, (std::vector<int>{2500, 2800}));
    // Every code reaches the search exactly once and in the order entered, including those that
    // tick nothing.
    EXPECT_EQ(searched, (std::vector<std::string>{"cancel", "empty", "three", "none"}));
}

} // namespace
} // namespace calc::testing
