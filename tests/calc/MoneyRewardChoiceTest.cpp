// The reward choice dialogs headless: the rows and their prices, ticking in single-activity
// mode, a scanned reward item, and the checks of OK with their texts.
#include "OrderPromotionFixture.h"
#include "calc/promotions/MoneyRewardChoice.h"
#include "params/retail/ListGetters.h"
#include "support/DeviceFakes.h"

#include <gtest/gtest.h>

namespace calc::testing {
namespace {

using testsupport::PromptKind;

// Works the reward choice without a window: a test builds a TMoneyRewardChoiceModel from rewards
// and an order total, ticks rows or enters codes, and reads the result from Chosen(). Prompts are
// scripted before the call that raises them, and AllAnswered() at the end shows that none was left
// over. Confirmation comes either from Ok() or directly from EnterCode() when a one-kind reward is
// scanned.
class MoneyRewardChoiceTest : public OrderPromotionTest
{
protected:
    MoneyRewardChoiceTest()
    {
        // Sold without stock: the saleable stock is the local stock table's (its own test).
        BarcodedItems({{2, "6900000000022"}, {3, "6900000000033"}});
    }
    // A reward from 80.00 up: item 2 at 5.00 for at most 2 units and item 3 at 6.00 for 1. Tests
    // may change the returned reward after PutAll because they pass it straight to the model.
    model::TPolicyPromotionMoney &TwoItems(const std::string &no)
    {
        model::TPolicyPromotionMoney &r = Reward(no, 80);
        RewardItem(r, 2, 5.0, 2);
        RewardItem(r, 3, 6.0, 1);
        PutAll();
        return r;
    }
};

TEST_F(MoneyRewardChoiceTest, RowsShowThePromotionPriceAndTheMostUnits)
{
    struct Case
    {
        int priceType;
        double rate;
        // Price type 1 applies the rate to the regular 10.00, so 0.8 gives 8.00, while 1.2 is out
        // of range and leaves 10.00. Type 0 takes the fixed 5.00 of the detail.
        double expected;
    } cases[] = {{1, 0.8, 8.00}, {1, 1.2, 10.00}, {0, 0, 5.00}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rate);
        // Each pass starts from an empty list, so moneys[0] after the loop is the reward of the
        // last case.
        moneys.Clear();
        model::TPolicyPromotionMoney &r = TwoItems("M1");
        r.PromotionMoneyPriceType = c.priceType;
        r.PromotionMoneyDiscount = c.rate;
        // Lets the reward repeat for each full 80.00: 170 holds two, so the 2 units of the row
        // become 4.
        r.PromotionMoneyAppend = true;
        TMoneyRewardChoiceModel model(r, 170, prompt);
        ASSERT_EQ(model.Rows().size(), 2u);
        EXPECT_DOUBLE_EQ(model.Rows()[0].Price, c.expected);
        EXPECT_DOUBLE_EQ(model.Rows()[0].MostUnits, 4) << "two multiples of 2";
        EXPECT_DOUBLE_EQ(model.Rows()[0].ChosenUnits, 4);
        EXPECT_FALSE(model.Rows()[0].Ticked);
    }
    // Despite its name this field limits units, while PromotionItemCount limits the kinds. The
    // reward still repeats, so without the cap the row would again allow 4.
    moneys[0]->PromotionMoneyMaxKind = 3;
    moneys[0]->PromotionItemCount = 2;
    TMoneyRewardChoiceModel capped(*moneys[0], 170, prompt);
    EXPECT_DOUBLE_EQ(capped.Rows()[0].MostUnits, 3) << "the most units of the reward";
}

// The tips name the limits the reward sets; a count or a quantity of 0 is no limit and is not
// shown as one.
TEST_F(MoneyRewardChoiceTest, TheTipsNameOnlyTheLimitsTheRewardSets)
{
    struct Case
    {
        int kinds;
        double units;
        const char *tips;
    } cases[] = {
        {0, 0, "当前小票已满80.00元，可以相应优惠价格购买商品"},
        {1, 0, "当前小票已满80.00元，可以相应优惠价格购买商品【只限1种】"},
        {0, 2, "当前小票已满80.00元，可以相应优惠价格购买商品, 数量【只限2.000件】"},
        {2, 3, "当前小票已满80.00元，可以相应优惠价格购买商品【只限2种】, 数量【只限3.000件】"},
    };
    model::TPolicyPromotionMoney &r = TwoItems("M1");
    for (const Case &c : cases) {
        // A limit on kinds is shown as a whole number and one on units with three decimals. The
        // four cases cover each limit alone, both and neither.
        r.PromotionItemCount = c.kinds;
        r.PromotionMoneyMaxKind = c.units;
        EXPECT_EQ(TMoneyRewardChoiceModel(r, 100, prompt).Tips(), c.tips) << c.kinds << " kinds, " << c.units;
    }
}

TEST_F(MoneyRewardChoiceTest, OkChecksTheUnitsAndAsksAboutTheExcess)
{
    model::TPolicyPromotionMoney &r = TwoItems("M1");
    TMoneyRewardChoiceModel model(r, 100, prompt);
    prompt.ExpectMessage("请先勾选特价商品！");
    EXPECT_FALSE(model.Ok());

    model.Toggle(0);
    // Above zero but still too small to be accepted, so the check is stricter than a test for a
    // positive number.
    model.SetChosenUnits(0, 0.005);
    prompt.ExpectMessage("已选择商品[商品I2]购买数量输入不正确，请重新输入。");
    EXPECT_FALSE(model.Ok());

    model.SetChosenUnits(0, 5);
    prompt.ExpectConfirm("已选择商品[商品I2]，最多可购买数量为[2.000]，超出部分将按原价购买， 继续请按【确定】，不办理请按【取消】？")
        .Answer(false);
    EXPECT_FALSE(model.Ok()) << "refused: the dialog stays open";
    // The refusal kept the tick and the 5 units, so the second Ok() asks the same question again.
    prompt.ExpectConfirm("已选择商品[商品I2]，最多可购买数量为[2.000]，超出部分将按原价购买， 继续请按【确定】，不办理请按【取消】？")
        .Answer(true);
    ASSERT_TRUE(model.Ok());
    ASSERT_EQ(model.Chosen().Count(), 1);
    // The two amounts divide the purchase: 2 units at the promotion price, out of 5 wanted in
    // total. The difference of 3 is sold at the regular price.
    EXPECT_DOUBLE_EQ(model.Chosen()[0]->PromotionConfirmAmount, 2);
    EXPECT_DOUBLE_EQ(model.Chosen()[0]->PromotionLimitConfirmAmount, 5);
    EXPECT_DOUBLE_EQ(r.GetPromotionMoneyDetailArray()->GetItems(0)->PromotionConfirmAmount, 0)
        << "the reward's own detail is never written";

    r.PromotionItemCount = 1;
    r.PromotionMoneyMaxKind = 2.5;
    TMoneyRewardChoiceModel limited(r, 100, prompt);
    limited.Toggle(0);
    limited.Toggle(1);
    // With two rows ticked against a limit of one kind, Ok() reports the kinds and stops there.
    prompt.ExpectMessage("请重新选择特价商品，最多可选择1种！");
    EXPECT_FALSE(limited.Ok());
    limited.Toggle(1);
    // 3 is above the row's own limit of 2 as well as the reward's 2.5. The reward's limit refuses
    // outright, so the question about the excess is never reached.
    limited.SetChosenUnits(0, 3);
    prompt.ExpectMessage("已选择商品[商品I2]购买数量输入不正确，最多可选择2.500件！");
    EXPECT_FALSE(limited.Ok());
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(MoneyRewardChoiceTest, AScannedRewardItemIsTickedAskedAndConfirmedAtOnce)
{
    model::TPolicyPromotionMoney &r = TwoItems("M1");
    // Allowing one kind only is what lets a scan finish the choice at once.
    r.PromotionItemCount = 1;
    TMoneyRewardChoiceModel model(r, 100, prompt);
    prompt.ExpectMessage("商品[123]不存在， 请确认输入的条码是否正确！");
    EXPECT_FALSE(model.EnterCode("123"));
    // 1.5 is over the row's limit of 1, so the quantity prompt is followed by the question about
    // the excess.
    prompt.Expect(PromptKind::InputQuantity).Answer(1.5);
    prompt.ExpectConfirm("已选择商品[商品I3]，最多可购买数量为[1.000]，超出部分将按原价购买， 继续请按【确定】，不办理请按【取消】？")
        .Answer(true);
    // True means the choice is complete: Chosen() is filled without a call of Ok().
    ASSERT_TRUE(model.EnterCode("6900000000033"));
    EXPECT_TRUE(model.Rows()[1].Ticked);
    ASSERT_EQ(model.Chosen().Count(), 1);
    EXPECT_EQ(model.Chosen()[0]->ItemNum, 3);
    EXPECT_DOUBLE_EQ(model.Chosen()[0]->PromotionConfirmAmount, 1) << "the limit of 1, the rest beyond it";
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(MoneyRewardChoiceTest, SingleActivityModeKeepsToOneRewardAndSeveralRewardsAreCheckedEach)
{
    TwoItems("M1");
    TwoItems("M2");
    const auto list = params::GetMoneyPromotions();
    // Each pointer refers to one reward but shares ownership of the whole list, so the rewards
    // live as long as the offer does.
    TMoneyRewardList rewardsOffered{std::shared_ptr<const model::TPolicyPromotionMoney>(list, list->GetItems(0)),
                                    std::shared_ptr<const model::TPolicyPromotionMoney>(list, list->GetItems(1))};
    model::TPosOrder order;
    TMoneyRewardChoiceModel single(order, rewardsOffered, true, prompt);
    // Rows 0 and 1 belong to M1, rows 2 and 3 to M2.
    ASSERT_EQ(single.Rows().size(), 4u);
    EXPECT_TRUE(single.Rows()[0].Ticked && single.Rows()[1].Ticked) << "the first reward's rows start ticked";
    prompt.ExpectMessage("已选择其他促销活动，请取消后，在进行选择活动明细！");
    single.Toggle(2);
    EXPECT_FALSE(single.Rows()[2].Ticked);
    // Both rows of M1 must be cleared before a row of M2 can be ticked.
    single.Toggle(0);
    single.Toggle(1);
    single.Toggle(2);
    EXPECT_TRUE(single.Rows()[2].Ticked) << "once the first reward's rows are cleared";

    // Outside single-activity mode no row starts ticked, so two toggles select one row of each
    // reward.
    TMoneyRewardChoiceModel several(order, rewardsOffered, false, prompt);
    several.Toggle(0);
    several.Toggle(2);
    several.SetChosenUnits(0, 1);
    several.SetChosenUnits(2, 1);
    ASSERT_TRUE(several.Ok());
    EXPECT_EQ(several.Chosen().Count(), 2);
    EXPECT_EQ(several.Chosen()[1]->PromotionMoneyNo, "M2");
    // The rule is read when Ok() runs: the same model with the same ticks was accepted a moment
    // ago and is now refused.
    Sale().PolicyMoneyApplyRule = 1;
    prompt.ExpectMessage("请选择单个活动，不支持多个促销奖励活动");
    EXPECT_FALSE(several.Ok());
    EXPECT_EQ(log.Count("WARN", "请选择单个活动"), 1);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(MoneyRewardChoiceTest, WeightBarcodesAndTheScaleFillTheChosenUnits)
{
    BarcodedItems({{2, "6900000000022"}, {3, "6900000000033"}, {4, "2000004"}, {5, "2000005"}});
    // The third item is number 4, the weighed one. Item 5 has a barcode of the same form but is in
    // no reward.
    items[2]->ItemWeightFlag = true;
    PutCatalogue();
    model::TPosSaleParam &sale = Sale();
    // Codes start with 20 and have seven digits. Then 01250 reads as 1.250 by weight, and 000010
    // in the money field as 0.10. A final digit closes the code.
    sale.PrefixOfWeightItem = "20";
    sale.LengthOfWeight = 5;
    sale.PrecisionOfWeight = 3;
    sale.LengthOfMoney = 6;
    sale.PrecisionOfMoney = 2;
    sale.ChooseBarType = 2;
    model::TPolicyPromotionMoney &r = Reward("M1", 80);
    RewardItem(r, 2, 5.0, 2);
    RewardItem(r, 4, 6.0, 2);
    PutAll();
    // The units row 1 starts with, its limit of 2; a refused code must leave them as they are.
    const double untouched = 2;

    struct Case
    {
        const char *what;
        std::string text;
        std::optional<bool> lowPriceAnswer; // the question of a unit price below 0.1
        std::string refusal;
        bool ticked;
        double units;
        // clang-format off
    } cases[] = {
        {"weight layout", "2000004" "01250" "9", std::nullopt, "", true, 1.25},
        {"the last of several codes", "2000004" "01250" "9," "2000004" "00500" "9", std::nullopt, "", true, 0.5},
        {"a weight that is no number", "2000004" "0A250" "9", std::nullopt, "商品条码输入有误！", false, untouched},
        {"an item nobody sells", "2099999" "01250" "9", std::nullopt,
         "商品[2099999]不存在， 请确认输入的条码是否正确！", false, untouched},
        {"an item of no reward", "2000005" "01250" "9", std::nullopt, "无此促销商品！", false, untouched},
        {"money and weight, the low price dropped", "2000004" "000010" "01250" "9", false, "", false, untouched},
        {"money and weight, the low price taken", "2000004" "000010" "01250" "9", true, "", true, 1.25},
        {"money and weight at a plain price", "2000004" "001250" "00750" "9", std::nullopt, "", true, 0.75},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TMoneyRewardChoiceModel model(r, 100, prompt);
        // The question comes when money divided by weight is below 0.1: 0.10 / 1.250 = 0.08 asks,
        // 12.50 / 0.750 does not.
        if (c.lowPriceAnswer)
            prompt.ExpectConfirm("扫描的商品单价小于0.1，确定要录入？").Answer(*c.lowPriceAnswer);
        if (!c.refusal.empty())
            prompt.ExpectMessage(c.refusal);
        // False even for an accepted code: the reward is not limited to one kind, so the dialog
        // stays open for more.
        EXPECT_FALSE(model.EnterCode(c.text));
        EXPECT_EQ(model.Rows()[1].Ticked, c.ticked);
        EXPECT_DOUBLE_EQ(model.Rows()[1].ChosenUnits, c.units);
        EXPECT_FALSE(model.Rows()[0].Ticked);
        EXPECT_TRUE(prompt.AllAnswered());
    }

    // The one kind of a one-kind reward: the weight code confirms at once.
    r.PromotionItemCount = 1;
    TMoneyRewardChoiceModel atOnce(r, 100, prompt);
    ASSERT_TRUE(atOnce.EnterCode("2000004" "01250" "9"));
    ASSERT_EQ(atOnce.Chosen().Count(), 1);
    EXPECT_DOUBLE_EQ(atOnce.Chosen()[0]->PromotionLimitConfirmAmount, 1.25);

    // Weighing: only a weighed item, at the row's promotion price, to three decimals.
    TMoneyRewardChoiceModel weighed(r, 100, prompt);
    // Records each call of the scale, so an empty list proves that the scale was not asked for an
    // item sold by the piece.
    std::vector<double> prices;
    auto scale = [&prices](double price) -> std::optional<double> {
        prices.push_back(price);
        return 0.7506;
    };
    prompt.ExpectMessage("非称重商品不允许称重");
    weighed.Weigh(0, scale);
    EXPECT_TRUE(prices.empty());
    weighed.Weigh(1, scale);
    EXPECT_EQ(prices, std::vector<double>{6.0});
    // The reading of 0.7506 is rounded to three decimals.
    EXPECT_DOUBLE_EQ(weighed.Rows()[1].ChosenUnits, 0.751);
    weighed.Weigh(1, [](double) { return std::nullopt; });
    EXPECT_DOUBLE_EQ(weighed.Rows()[1].ChosenUnits, 0.751) << "a cancelled weighing keeps the units";
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(MoneyRewardChoiceTest, AnUnknownCodeBeeps)
{
    BarcodedItems({{2, "6900000000022"}, {3, "6900000000033"}, {9, "6900000000099"}});
    model::TPolicyPromotionMoney &r = TwoItems("M1");
    // Declared before the model, which is given its address, so that it outlives the model.
    testsupport::RecordingBeeper beeper;
    TMoneyRewardChoiceModel reward(r, 100, prompt);
    reward.SetBeeper(&beeper);
    prompt.ExpectMessage("商品[123]不存在， 请确认输入的条码是否正确！");
    EXPECT_FALSE(reward.EnterCode("123"));
    EXPECT_EQ(beeper.tones, std::vector<int>{2800});
    prompt.ExpectMessage("无此促销商品！");
    EXPECT_FALSE(reward.EnterCode("6900000000099")) << "a sold item of no reward is no unknown code";
    // Still the one tone from the unknown code, so the second refusal gave its message silently.
    EXPECT_EQ(beeper.tones.size(), 1u);
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
} // namespace calc::testing
