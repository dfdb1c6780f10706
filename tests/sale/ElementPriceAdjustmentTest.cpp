// The component-item price adjustment editor and its rule dialog over cached items: the save
// checks in their order, the combination items of component lines, the level string, and the
// price rules with their rounding.
#include "PriceTagsFixture.h"
#include "model/StateOps.h"
#include "sale/pricetags/ElementPriceAdjustmentModel.h"

#include <gtest/gtest.h>

namespace params::testing {
namespace {

using sale::TElementPriceAdjustmentModel;
using testsupport::PromptKind;

// These tests drive the component-item price adjustment editor through scripted prompts, pickers
// and rule callbacks, then check both the editor's rows and the order behind them. The editor is
// built lazily from the order, so a test prepares the branch, the order's state and its lines
// before the first call of Editor(), and resets the editor when it wants the order read again.
// Edits stay in the editor's rows until a successful Save puts them in the order. A refusal shows
// as a prompt text queued before the call, and AllAnswered() then tells whether each expected
// prompt came.
class ElementPriceAdjustmentTest : public PriceTagsTest
{
protected:
    ElementPriceAdjustmentTest()
    {
        // Item 7 costs 10.37 and the combination item 8 costs 12, so a later check can tell
        // whether a line kept its own price or took the combination item's.
        model::TPosItem &component = Tagged(7, "07", "成分甲", 10.37, 9);
        component.ItemLevel2Price = 9;
        Tagged(17, "17", "成分乙", 8, 9);
        model::TPosItem &kit = Tagged(8, "08", "组合K", 12, 6);
        kit.ItemLevel2Price = 11;
        // Three decimals on purpose: the finest rounding unit of the rules is 0.01, so a result of
        // 10.123 proves that no rounding took place.
        kit.ItemLevel3Price = 10.123;
        kit.ItemLevel4Price = 9;
        kit.ItemMinPrice = 8;
        PutItems(items);
        order.SystemBookCode = "4020";
        order.BranchNum = 5;
        order.SetElementPriceAdjustmentState(model::MakeState(1, "制单"));
    }

    // Call this before the first Editor() of a test, or reset the editor after it, so that the
    // editor is built with the branch's new setting.
    void WithKits(bool enabled)
    {
        Branch(5).BranchKitEnabled = enabled;
        SellAt(5);
    }
    // Builds the editor on first use and returns the same one until editor.reset(). The callbacks
    // capture this and read pick and onRules when they run, so a test may fill both after the
    // editor exists.
    TElementPriceAdjustmentModel &Editor()
    {
        if (!editor) {
            sale::TElementPriceAdjustmentEnv env;
            env.BookCode = "4020";
            env.BranchNum = 5;
            env.Prompt = &prompt;
            env.Picker = &picker;
            env.SelectItems = [this](model::TPosItemArray &chosen) {
                for (int i = 0; i < pick.Count(); ++i)
                    chosen.Add(Copy(*pick[i]));
                return pick.Count() > 0;
            };
            env.SelectMadeKitItem = [] { return FindPosItemByNum(8); };
            env.ShowRules = [this](sale::TPriceAdjustmentRuleModel &rules) {
                if (onRules)
                    onRules(rules);
            };
            editor = std::make_unique<TElementPriceAdjustmentModel>(std::move(env), order);
        }
        return *editor;
    }
    // Adds a line straight to the order, bypassing the editor. An editor that already exists is
    // not told of it. The returned reference is to the order's own line, so replacing the detail
    // array ends its use.
    model::TElementPriceAdjustmentDetail &OrderLine(int item, double regular, double min)
    {
        model::TElementPriceAdjustmentDetail *line =
            order.GetElementPriceAdjustmentDetailArray()->Add();
        line->ItemNum = item;
        line->AdjustmentDetailState = true;
        line->AdjustmentDetailRegularPrice = regular;
        line->AdjustmentDetailMinPrice = min;
        return *line;
    }
    // Appends to the earlier picks, so a second round needs pick.Clear() first. Each number must
    // be a cached item, since the lookup result is dereferenced unchecked.
    void Pick(std::initializer_list<int> nums)
    {
        for (int num : nums)
            pick.Add(Copy(*FindPosItemByNum(num)));
    }
    // Peeks at the array, which may be null when the order has no lines; null counts as zero.
    int OrderLines() const
    {
        const auto *lines = order.PeekElementPriceAdjustmentDetailArray();
        return lines ? lines->Count() : 0;
    }

    model::TElementPriceAdjustment order;
    model::TPosItemArray pick;
    std::function<void(sale::TPriceAdjustmentRuleModel &)> onRules;
    std::unique_ptr<TElementPriceAdjustmentModel> editor;
};

TEST_F(ElementPriceAdjustmentTest, NoLinesOrNoPriceKindStopsTheSave)
{
    // With every price kind ticked, the missing lines are the sole reason left for the first
    // refusal.
    for (bool &kind : Editor().PriceKinds)
        kind = true;
    prompt.Expect(PromptKind::SystemBox, "该单没有明细，无法保存！");
    EXPECT_FALSE(Editor().Save());

    Pick({1});
    Editor().AddItems();
    // Now there is a line but no price kind, which brings the second check into play. PriceKinds
    // is walked by reference, so the editor's own flags change.
    for (bool &kind : Editor().PriceKinds)
        kind = false;
    prompt.Expect(PromptKind::SystemBox, "请勾选调整价格类型！");
    EXPECT_FALSE(Editor().Save());
    EXPECT_EQ(OrderLines(), 0) << "a refused save leaves the order's lines";
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(ElementPriceAdjustmentTest, TheLowestPriceMayNotExceedTheSetPrices)
{
    // In the first case the lowest price is 0.00004 above the standard price and still passes, so
    // the comparison is not exact, while 0.01 above is refused. A level 2 price of 0 sets no
    // bound, but 4.5 does. With -0.01 against a lowest price of 0 the refusal names the standard
    // price, so the sign is checked before the two are compared. Even -0.002 counts as negative.
    const struct
    {
        double Regular, Level2, Min;
        const char *Refusal;
    } cases[] = {
        {4.99996, 0, 5.00, nullptr},
        {5.00, 0, 5.01, "商品[苹果]最低售价设置有误，不能大于标准售价"},
        {5.00, 4.5, 5.00, "商品[苹果]最低售价设置有误，不能大于售价2"},
        {-0.01, 0, 0, "商品[苹果]标准售价不合法"},
        {5.00, 0, -0.002, "商品[苹果]最低售价不合法"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Min);
        // The order outlives each case, so its lines are dropped, a new one is added, and the
        // editor is rebuilt to load it.
        order.SetElementPriceAdjustmentDetailArray(nullptr);
        OrderLine(1, c.Regular, c.Min).AdjustmentDetailLevel2Price = c.Level2;
        editor.reset();
        if (c.Refusal)
            prompt.Expect(PromptKind::Tip, c.Refusal);
        EXPECT_EQ(Editor().Save(), c.Refusal == nullptr);
        EXPECT_TRUE(prompt.AllAnswered());
    }
}

TEST_F(ElementPriceAdjustmentTest, TheLevelStringTicksThePriceKindsAndIsWrittenBack)
{
    // Each character stands for the price kind at its index: "0010" ticks index 2. Index 0 is
    // ticked regardless, so the save writes "1010".
    order.ElementPriceAdjustmentLevel = "0010";
    OrderLine(1, 5, 0);
    EXPECT_EQ(Editor().PriceKinds[0], true) << "the standard price always";
    EXPECT_EQ(Editor().PriceKinds[2], true);
    EXPECT_EQ(Editor().PriceKinds[1], false);
    Editor().Memo = "备注";
    ASSERT_TRUE(Editor().Save());
    EXPECT_EQ(order.ElementPriceAdjustmentLevel, "1010");
    EXPECT_EQ(order.ElementPriceAdjustmentMemo, "备注");
}

TEST_F(ElementPriceAdjustmentTest, AnItemAddedTwiceByPickerOrCodeGivesOneLine)
{
    Pick({1, 1});
    Editor().AddItems();
    ASSERT_EQ(Editor().Rows().size(), 2u) << "one line and the empty row";
    const model::TElementPriceAdjustmentDetail &line = *Editor().Rows()[0].Line;
    EXPECT_DOUBLE_EQ(line.AdjustmentDetailOriRegularPrice, 5.0);
    EXPECT_DOUBLE_EQ(line.AdjustmentDetailCenterPrice, 5.0);
    EXPECT_DOUBLE_EQ(line.AdjustmentDetailLevel3Price, 3.0);
    EXPECT_TRUE(line.AdjustmentDetailState);
    // Row 1 is the empty row at the end. The code belongs to an item that already has a line, so
    // no row is added; the next code is a new item's, which fills row 1 and brings a new empty
    // row.
    Editor().EnterCode(1, "01");
    EXPECT_EQ(Editor().Rows().size(), 2u);
    Editor().EnterCode(1, "6900002");
    ASSERT_EQ(Editor().Rows().size(), 3u);
    EXPECT_EQ(Editor().Rows()[1].Item->ItemNum, 2);
    // From the last price column the cursor goes to the next row: to its standard price when that
    // row has an item, to its code when it is the empty row.
    EXPECT_EQ(Editor().NextCell(0, TElementPriceAdjustmentModel::kColLevel4),
              std::make_pair(1, int(TElementPriceAdjustmentModel::kColRegular)));
    EXPECT_EQ(Editor().NextCell(1, TElementPriceAdjustmentModel::kColLevel4),
              std::make_pair(2, int(TElementPriceAdjustmentModel::kColCode)));
    const auto &steps = prompt.Texts(PromptKind::ProgressStep);
    EXPECT_EQ(steps.front(), "开始导入商品");
}

TEST_F(ElementPriceAdjustmentTest, ComponentLinesNeedACombinationItemOnlyWhereTheBranchUsesThem)
{
    WithKits(false);
    Pick({7});
    Editor().AddItems();
    EXPECT_FALSE(Editor().NeedsKits());
    EXPECT_TRUE(Editor().KitChoices(0).empty());
    EXPECT_TRUE(Editor().Save()) << "no combination item asked for";

    WithKits(true);
    // The first save left a line in the order and the picks add up, so editor, order lines and
    // picks are all cleared before the second half.
    editor.reset();
    order.SetElementPriceAdjustmentDetailArray(nullptr);
    pick.Clear();
    // The combination item comes first on purpose: it is refused with a prompt, yet item 7 behind
    // it is still added and becomes row 0.
    Pick({8, 7});
    prompt.Expect(PromptKind::SystemBox, "制单组合商品[组合K]不允许当前门店调价！");
    Editor().AddItems();
    ASSERT_TRUE(Editor().Rows()[0].Line);
    EXPECT_EQ(Editor().Rows()[0].Item->ItemNum, 7);
    prompt.Expect(PromptKind::SystemBox, "成分商品[成分甲]调价必须指定新制单组合商品！");
    EXPECT_FALSE(Editor().Save());

    ASSERT_EQ(Editor().KitChoices(0).size(), 1u);
    Editor().ChooseKit(0, Editor().KitChoices(0)[0]);
    EXPECT_FALSE(Editor().Editable(0, TElementPriceAdjustmentModel::kColRegular))
        << "prices come from the kit";
    EXPECT_FALSE(Editor().SetPrice(0, TElementPriceAdjustmentModel::kColRegular, 1));
    ASSERT_TRUE(Editor().Save());
    const model::TElementPriceAdjustmentDetail &saved =
        *order.PeekElementPriceAdjustmentDetailArray()->GetItems(0);
    EXPECT_EQ(saved.ParentItemNum, 8);
    // The line now has the combination item's 12 in place of item 7's own 10.37.
    EXPECT_DOUBLE_EQ(saved.AdjustmentDetailRegularPrice, 12);
    EXPECT_DOUBLE_EQ(saved.AdjustmentDetailLevel3Price, 10.123);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(ElementPriceAdjustmentTest, ACancelledEditorLeavesTheOrdersLines)
{
    OrderLine(1, 5, 0);
    ASSERT_TRUE(Editor().SetPrice(0, TElementPriceAdjustmentModel::kColRegular, 7));
    prompt.Expect(PromptKind::InputNumber).Answer(12.0);
    Editor().EditStock(0);
    Editor().DeleteRow(0);
    // Dropping the editor without Save discards the new price, the stock entry and the deletion;
    // the order still has its one line at 5.
    editor.reset();
    ASSERT_EQ(OrderLines(), 1);
    EXPECT_DOUBLE_EQ(
        order.PeekElementPriceAdjustmentDetailArray()->GetItems(0)->AdjustmentDetailRegularPrice,
        5);
}

TEST_F(ElementPriceAdjustmentTest, AnAuditedOrderIsReadOnly)
{
    OrderLine(1, 5, 0);
    // The state is set before the first Editor() call. It locks the prices and the OK button, but
    // the tick column stays editable.
    order.SetElementPriceAdjustmentState(model::MakeState(3, "制单|审核"));
    EXPECT_TRUE(Editor().Audited());
    EXPECT_FALSE(Editor().OkEnabled());
    EXPECT_FALSE(Editor().SetPrice(0, TElementPriceAdjustmentModel::kColRegular, 7));
    EXPECT_TRUE(Editor().Editable(0, TElementPriceAdjustmentModel::kColTick));
}

// --- rules ---------------------------------------------------------------------------------

struct RuleCase
{
    const char *Name;
    // Counts from 1, while the rule model's arrays count from 0; hence the c.Rule - 1 in the test.
    int Rule;
    const char *Source;
    const char *Target;
    // Rule 1 takes it as a percentage of the source price, rule 2 adds it to the source price, and
    // rule 3 uses it as the new price itself.
    double Value;
    int RoundType; // 0 四舍五入, 1 舍零, 2 舍入
    int RoundUnit; // 0 元, 1 角, 2 分
    double Expected;
};

class PriceRuleTest : public ElementPriceAdjustmentTest,
                      public ::testing::WithParamInterface<RuleCase>
{
};

TEST_P(PriceRuleTest, RewritesTheTickedLinesRounded)
{
    const RuleCase &c = GetParam();
    Pick({7, 17});
    Editor().AddItems();
    Editor().SetTicked(1, false);
    // Runs inside Editor().Rules(), so the captured references are still alive. Rule 3 has no
    // source price, so Source is filled for rules 1 and 2 only.
    onRules = [&](sale::TPriceAdjustmentRuleModel &rules) {
        rules.RoundType = c.RoundType;
        rules.RoundUnit = c.RoundUnit;
        rules.Target[c.Rule - 1] = c.Target;
        if (c.Rule < 3)
            rules.Source[c.Rule - 1] = c.Source;
        rules.Value[c.Rule - 1] = c.Value;
        rules.Apply(c.Rule);
    };
    Editor().Rules();
    EXPECT_NEAR(Editor().Rows()[0].Line->AdjustmentDetailRegularPrice, c.Expected, 1e-9);
    EXPECT_DOUBLE_EQ(Editor().Rows()[1].Line->AdjustmentDetailRegularPrice, 8)
        << "an unticked line keeps its price";
}

// Item 7 has a standard price of 10.37 and a level 2 price of 9. 85 percent of 10.37 is 8.8145,
// cut to 8.8; 9 + 1.05 is 10.05, rounded to 10.1. Rounding up lifts 7.2003 to 7.21 but ignores the
// excess in 7.200001. A binary double holds 2.675 slightly too low, and the rule must still give
// 2.68.
INSTANTIATE_TEST_SUITE_P(
    Rules,
    PriceRuleTest,
    ::testing::Values(RuleCase{"percent_cut_jiao", 1, "原标准售价", "现标准售价", 85, 1, 1, 8.8},
                      RuleCase{"fixed_up_jiao", 3, "", "现标准售价", 12.46, 2, 1, 12.5},
                      RuleCase{"fixed_up_fen", 3, "", "现标准售价", 7.2003, 2, 2, 7.21},
                      RuleCase{"fixed_up_fen_tiny", 3, "", "现标准售价", 7.200001, 2, 2, 7.20},
                      RuleCase{"fixed_half_fen", 3, "", "现标准售价", 2.675, 0, 2, 2.68},
                      RuleCase{"plus_price2", 2, "原售价2", "现标准售价", 1.05, 0, 1, 10.1}),
    [](const ::testing::TestParamInfo<RuleCase> &rule) { return std::string(rule.param.Name); });

TEST_F(ElementPriceAdjustmentTest, TheCombinationItemRuleTakesItsPricesUnroundedAndStopsTheOthers)
{
    Pick({7, 17});
    Editor().AddItems();
    Editor().SetTicked(1, false);
    onRules = [&](sale::TPriceAdjustmentRuleModel &rules) {
        // Each prompt is queued right before the call that raises it: first no combination item is
        // chosen, then rule 1 has none of its inputs set.
        prompt.Expect(PromptKind::SystemBox, "请选择制单组合商品！");
        rules.ApplyKit();
        prompt.Expect(PromptKind::SystemBox, "请输入有效的调整规则！");
        rules.Apply(1);
        rules.PickKit();
        EXPECT_EQ(rules.KitIndex, 0);
        rules.ApplyKit();
        rules.Target[2] = "现标准售价";
        rules.Value[2] = 1;
        // A fixed price of 1 would replace the 12 if it took effect; the line must keep 12,
        // because the combination item now sets its prices.
        rules.Apply(3);
    };
    Editor().Rules();
    const model::TElementPriceAdjustmentDetail &line = *Editor().Rows()[0].Line;
    EXPECT_EQ(line.ParentItemNum, 8);
    EXPECT_DOUBLE_EQ(line.AdjustmentDetailRegularPrice, 12);
    EXPECT_DOUBLE_EQ(line.AdjustmentDetailLevel3Price, 10.123);
    EXPECT_DOUBLE_EQ(line.AdjustmentDetailMinPrice, 8);
    ASSERT_TRUE(Editor().Rows()[0].Kit);
    EXPECT_EQ(Editor().Rows()[0].Kit->ItemNum, 8) << "the grid shows the combination item";
    EXPECT_EQ(Editor().Rows()[1].Line->ParentItemNum, 0) << "unticked";
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
} // namespace params::testing
