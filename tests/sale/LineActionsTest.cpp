// The smaller line and order actions on the model with the real order calculation: row moves at
// the ends, the order and line memos, the assist quantity that leaves the money alone, the
// client's price history, and re-weighing with its refusals, its repricing of quantity-promotion
// siblings, the limited special price's remainder, the log, the label and the beep.
#include "SaleFixture.h"

#include "calc/LineMoney.h"
#include "config/PosConfig.h"
#include "core/prompt/StringInputModel.h"
#include "model/StateOps.h"
#include "params/cache/ParamCacheKeys.h"
#include "support/DeviceSettings.h"

#include <gtest/gtest.h>

namespace sale::testing {
namespace {

// Checks the smaller line actions by calling them on the model and reading back the order, the
// tip, the grid and the fake devices. The fixture routes the model's operation log into a vector
// of this struct, which keeps four of the port's arguments. A test enters lines, selects one,
// queues the answers for the prompt or the weighing dialog, and then runs the action. The queue
// comes first because the action takes its answers while it runs. A refusal is shown by an
// unchanged amount and, for re-weighing, by a queued weight that nobody took.
struct TActionLog
{
    std::string Type;
    std::string Memo;
    double Money;
    double Quantity;
};

class LineActionsTest : public SaleTest
{
protected:
    // The port passes the money before the memo, while TActionLog holds the memo first, so the
    // lambda reorders them. Money and Quantity are both doubles: swapping them would still compile
    // and would record wrong values.
    LineActionsTest()
    {
        PutList(params::cachekey::PresentReasons, std::make_unique<model::TPosReasonArray>());
        LogIn({"删除"});
        Model().OperationLogPort = [this](const std::string &type, int, const std::string &, double money,
                                          const std::string &memo, const std::string &, const std::string &, double,
                                          double quantity) { logged.push_back({type, memo, money, quantity}); };
    }
    void Select(int line) { Model().MutableView().SelectedRow = line; }
    //! A weighed item at 20 a kilogram.
    model::TPosItem &WeighedItem(int num)
    {
        model::TPosItem &item = FreeItem(num, 20);
        // The flag is set after FreeItem has made the item, so the catalogue is put again for the
        // entry to see a weighed item.
        item.ItemWeightFlag = true;
        PutCatalogue();
        return item;
    }
    const std::string &Tip() { return Model().View().TipHtml; }
    bool TipHas(const std::string &text) { return Tip().find(text) != std::string::npos; }

    std::vector<TActionLog> logged;
};

TEST_F(LineActionsTest, RowMovesStopAtTheFirstAndLastLine)
{
    FreeItem(1, 10);
    FreeItem(2, 5);
    Enter(1);
    Enter(2);
    Select(0);
    Model().ActOrderDetailPreview();
    EXPECT_EQ(Model().View().SelectedRow, 0) << "上一个 on the first line stays";
    Model().ActOrderDetailNext();
    EXPECT_EQ(Model().View().SelectedRow, 1);
    Model().ActOrderDetailNext();
    EXPECT_EQ(Model().View().SelectedRow, 1) << "下一个 on the last line stays";
    Model().ActOrderDetailPreview();
    EXPECT_EQ(Model().View().SelectedRow, 0);
}

TEST_F(LineActionsTest, MemosGoOnTheOrderAndTheLineWithinTheMemoLimit)
{
    FreeItem(1, 10);
    Enter(1);
    Select(0);
    // Each 备 takes two bytes in GBK, so the hundred of them make exactly the 200 the dialog
    // allows, and one more makes 202.
    std::string hundred;
    for (int i = 0; i < 100; ++i)
        hundred += "备";
    prompt.Expect(PromptKind::InputMemo, "请输入整单备注：").Answer(hundred);
    Model().ActOrderMemo();
    EXPECT_EQ(Model().CurrentOrder().OrderMemo, hundred);
    ASSERT_FALSE(prompt.Shown().empty());
    EXPECT_EQ(prompt.Shown().back().detail, "initial= max=200") << "the memo dialog counts 200 GBK bytes";
    // The toolkit's memo input with that limit: 100 Chinese characters fit, 101 do not.
    const core::StringInputModel memo(core::StringInputMode::Memo, "", false, 200);
    // CheckOk returns an optional message, and no value means the text is accepted; that is why
    // the fitting memo is tested with EXPECT_FALSE.
    EXPECT_FALSE(memo.CheckOk(hundred));
    EXPECT_EQ(memo.CheckOk(hundred + "备").value_or(""), "已超过最大备注信息，请重新输入！");

    prompt.Expect(PromptKind::InputMemo).Cancel();
    Model().ActOrderMemo();
    EXPECT_EQ(Model().CurrentOrder().OrderMemo, hundred) << "a cancel keeps the memo";

    prompt.Expect(PromptKind::InputText, "请输入商品[商品I1]备注信息：").Answer("不要袋子");
    Model().ActOrderDetailMemo();
    EXPECT_EQ(LineAt(0).OrderDetailMemo, "不要袋子");
}

TEST_F(LineActionsTest, TheAssistQuantityNeedsAnAssistUnitAndLeavesTheMoney)
{
    model::TPosItem &item = FreeItem(1, 10);
    Enter(1, 3);
    Select(0);
    Model().ActEditAssistAmount();
    EXPECT_TRUE(TipHas("该商品没有辅助计量单位，不需要输入辅助数量！"));
    EXPECT_TRUE(prompt.Shown().empty());

    // The line was entered before the item had an assist unit and is not entered again, so the
    // action has to find the unit through the item. The money stays 3 × 10 = 30 after the assist
    // quantity of 2.5.
    item.ItemAssistUnit = "箱";
    PutCatalogue();
    prompt.Expect(PromptKind::InputNumber).Answer(2.5);
    Model().ActEditAssistAmount();
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailAssistAmount, 2.5);
    EXPECT_TRUE(TipHas("修改商品[商品I1]销售辅助数量为[2.50]")) << Tip();
    EXPECT_NEAR(LineAt(0).OrderDetailPaymentMoney, 30, 1e-9);
    EXPECT_NEAR(Model().CurrentOrder().OrderPaymentMoney, 30, 1e-9);
}

TEST_F(LineActionsTest, TheClientHistoryNeedsAClientAndALine)
{
    FreeItem(1, 10);
    Model().CurrentOrder();
    // Both the client and the line are missing at this point, and the tip names the client: that
    // check comes first.
    Model().ActClientItemHistory();
    EXPECT_TRUE(TipHas("请先选择客户！"));
    model::TPosClient *client = Model().CurrentOrder().GetPosClient();
    client->ClientFid = "C-9";
    Model().ActClientItemHistory();
    EXPECT_TRUE(TipHas("请选择商品项目！"));
    Enter(1);
    Select(0);
    Model().ActClientItemHistory();
    ASSERT_EQ(dialogs.Histories.size(), 1u);
    EXPECT_EQ(dialogs.Histories[0], std::make_pair(std::string("C-9"), 1));

    Model().ReturnMode = true;
    prompt.ExpectMessage("退货模式，不允许使用此功能。");
    Model().ActClientItemHistory();
    // Client and line are still valid here, so return mode alone is what keeps a second history
    // from being opened.
    EXPECT_EQ(dialogs.Histories.size(), 1u);
}

TEST_F(LineActionsTest, ReweighingRefusesWhatMayNotBeWeighedAgain)
{
    WeighedItem(1);
    FreeItem(2, 5);
    model::TPosItem &kit = FreeItem(3, 30);
    kit.ItemType = 4;
    // The kit carries the weight flag itself, so its refusal comes from the component of unfixed
    // amount and not from the rule that stops the plain item 2.
    kit.ItemWeightFlag = true;
    kit.GetPOSItemKitList()->Add()->PosItemAmountUnFixed = true;
    PutCatalogue();
    // Prepare alters the line after it has been entered and selected. A null Tip means the tip is
    // not checked, and a null Message means no message box is expected.
    struct Case
    {
        const char *Name;
        int Item;
        std::function<void(model::TPosOrderDetail &)> Prepare;
        const char *Tip;
        const char *Message;
    };
    const Case cases[] = {
        {"a returned line", 1,
         [](model::TPosOrderDetail &l) { l.SetOrderDetailState(model::CopyState(model::PosOrderDetailStateReturn())); },
         nullptr, "退货的商品不允许更改数量"},
        {"a present", 1, [](model::TPosOrderDetail &l) { l.OrderDetailPolicyPresentFlag = true; },
         "赠品促销商品，不允许修改数量", "赠品促销商品，不允许修改数量"},
        {"a coupon to verify", 1, [this](model::TPosOrderDetail &l) {
             l.ItemNum = 0;
             Sale().ValidTicket = true;
         },
         "消费券需要验证，不能直接修改数量", nullptr},
        {"a plain line", 2, [](model::TPosOrderDetail &) {}, "非称重类商品不允许使用电子秤", nullptr},
        {"a kit with a weighed component", 3, [](model::TPosOrderDetail &) {},
         "组合中的明细包含称重类商品，不允许修改数量", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The coupon case turns ValidTicket on, so it is turned off for every case, and the order
        // is dropped so that no altered line carries over.
        Sale().ValidTicket = false;
        Model().ReplaceCurrentOrder(nullptr);
        Enter(c.Item, 0.5);
        ASSERT_EQ(Lines().Count(), 1);
        Select(0);
        c.Prepare(LineAt(0));
        if (c.Message)
            prompt.ExpectMessage(c.Message);
        // A weight is on offer in every case: if a refusal were lost, the amount would become 0.8
        // and the queue would be empty.
        dialogs.Weights.push_back(0.8);
        Model().ActCalc();
        EXPECT_TRUE(prompt.AllAnswered());
        if (c.Tip) {
            EXPECT_TRUE(TipHas(c.Tip)) << Tip();
        }
        EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailAmount, 0.5);
        EXPECT_EQ(dialogs.Weights.size(), 1u) << "no weighing after a refusal";
        dialogs.Weights.clear();
    }

    // Return mode and continuous weighing.
    Model().ReplaceCurrentOrder(nullptr);
    Enter(1, 0.5);
    Select(0);
    Model().ReturnMode = true;
    prompt.ExpectMessage("退货模式，不允许操作。");
    Model().ActCalc();
    Model().ReturnMode = false;
    scale.Continuation = true;
    dialogs.Weights.push_back(0.8);
    // Continuous weighing refuses without a message, so the unchanged 0.5 is the evidence. Return
    // mode is switched off first, or it would refuse before this rule is tried.
    Model().ActCalc();
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailAmount, 0.5);
    // The log is not cleared anywhere in this test, so this covers all the refusals above.
    EXPECT_TRUE(logged.empty());
}

TEST_F(LineActionsTest, ADirectReadingMustBeAWeightAndADialogZeroRemovesTheLine)
{
    WeighedItem(1);
    Enter(1, 0.5);
    Select(0);
    scale.IsEnabled = true;
    scale.IsDirectShow = true;
    struct Case
    {
        double Weight;
        double Amount;
    };
    // The two weights lie on either side of the limit: 0.0019 is refused and leaves 0.5, 0.002 is
    // taken. The refused one must run first, because the line still has to hold 0.5 then.
    for (const Case c : {Case{0.0019, 0.5}, Case{0.002, 0.002}}) {
        SCOPED_TRACE(c.Weight);
        scale.Weight = c.Weight;
        // An expected amount equal to the starting 0.5 marks the refused case, the one that shows
        // a message.
        if (c.Amount == 0.5)
            prompt.ExpectMessage("商品[商品I1]未正确称重，请放置称重商品并保持稳定状态！");
        Model().ActCalc();
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailAmount, c.Amount);
    }

    // With direct reading off, the weight comes from the dialog queue instead of the scale. No
    // value stands for a cancel, which differs from a weight of 0.
    scale.IsDirectShow = false;
    dialogs.Weights.push_back(std::nullopt);
    Model().ActCalc();
    EXPECT_EQ(Lines().Count(), 1) << "a cancelled weighing changes nothing";
    dialogs.Weights.push_back(0.0);
    Model().ActCalc();
    EXPECT_EQ(Lines().Count(), 0) << "a weight of 0 removes the line through the remove action";
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.back().Type, "删除");
}

TEST_F(LineActionsTest, AReweighedLineIsLoggedRepricedLabelledAndBeeped)
{
    WeighedItem(1);
    Sale().WeightItemPrintLabel = true;
    auto pos = std::make_shared<config::TRetailPosConfig>(testsupport::TempDeviceSettings());
    pos->PosOption.TouchSpeak = true;
    state.PosSettings = pos;
    Enter(1, 1);
    // Cleared after the entry, so that the label and the tone counted below belong to the
    // re-weighing and not to selling the line.
    labels.Labels = 0;
    beeper.tones.clear();
    Select(0);
    dialogs.Weights.push_back(1.5);
    Model().ActCalc();
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailAmount, 1.5);
    EXPECT_NEAR(Model().CurrentOrder().OrderPaymentMoney, 30, 1e-9);
    ASSERT_EQ(logged.size(), 1u);
    // The money is that of the old quantity, 1 × 20 = 20, although the order already stands at 1.5
    // × 20 = 30. The memo writes quantities with three decimals, the tip with two.
    EXPECT_EQ(logged[0].Type, "更改数量");
    EXPECT_EQ(logged[0].Memo, "原数量1.000修改为现数量1.500");
    EXPECT_NEAR(logged[0].Money, 20, 1e-9) << "the money before the change";
    EXPECT_EQ(logged[0].Quantity, 0);
    EXPECT_EQ(log.Count("INFO", "商品[商品I1]重称原数量1.000修改为现数量1.500"), 1);
    EXPECT_EQ(labels.Labels, 1);
    EXPECT_EQ(beeper.tones, std::vector<int>{2800});
    EXPECT_TRUE(TipHas("修改商品[商品I1]销售数量为[1.50]")) << Tip();
    EXPECT_FALSE(pole.Calls.empty());
}

TEST_F(LineActionsTest, AQuantityPromotionLineGivesItsPromotionBackOnEverySibling)
{
    WeighedItem(1);
    Enter(1, 1);
    Enter(1, 2);
    ASSERT_EQ(Lines().Count(), 2);
    for (int i = 0; i < 2; ++i) {
        // The promotion is written onto the lines by hand and no promotion Q1 is put in the cache,
        // so a fresh pricing finds the plain 20. RecalcPosOrderDetail brings the line's money in
        // step with the new price.
        model::TPosOrderDetail &line = LineAt(i);
        line.OrderDetailPolicyFid = "Q1";
        line.OrderDetailPolicyDetailNum = 1;
        line.OrderDetailPolicyPromotionQuantityFlag = true;
        line.OrderDetailPrice = 12;
        calc::RecalcPosOrderDetail(line, true);
    }
    // The lines were changed behind the model's back, so the grid is refilled. Seeing 12.00 first
    // gives the later 20.00 its meaning: the action itself must have redrawn the rows.
    Model().FillOrderDetailGrid(Model().CurrentOrder());
    ASSERT_EQ(Model().View().Rows[1].Cells[3], "12.00");
    Select(0);
    dialogs.Weights.push_back(1.25);
    Model().ActCalc();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(LineAt(i).OrderDetailPrice, 20) << "back to the member price";
        EXPECT_TRUE(LineAt(i).OrderDetailPolicyFid.empty());
        EXPECT_FALSE(LineAt(i).OrderDetailPolicyPromotionQuantityFlag);
        ASSERT_GT(Model().View().Rows.size(), static_cast<std::size_t>(i));
        EXPECT_EQ(Model().View().Rows[static_cast<std::size_t>(i)].Cells[3], "20.00") << "the grid shows the new price";
        EXPECT_EQ(Model().View().Rows[static_cast<std::size_t>(i)].Cells[1].find("【特价】"), std::string::npos);
    }
    EXPECT_NEAR(Model().CurrentOrder().OrderPaymentMoney, 20 * 3.25, 1e-9);
    EXPECT_NEAR(LinesPayment(), Model().CurrentOrder().OrderPaymentMoney, 1e-9);
}

TEST_F(LineActionsTest, ALimitedSpecialPriceKeepsTheRemainderOnANewLine)
{
    WeighedItem(1);
    model::TPolicyPromotion &p = SpecialPrice("S1");
    // The special price of 15 covers one kilogram per bill. Re-weighing to 1.5 therefore splits
    // the line: 1 × 15 + 0.5 × 20 = 25.
    Detail(p, 1, 15).PolicyPromotionDetailBillLimit = 1;
    PutSpecials();
    Enter(1, 1);
    ASSERT_EQ(Lines().Count(), 1);
    ASSERT_DOUBLE_EQ(LineAt(0).OrderDetailPrice, 15);
    Select(0);
    dialogs.Weights.push_back(1.5);
    Model().ActCalc();
    ASSERT_EQ(Lines().Count(), 2) << "the half kilogram over the limit is still sold";
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailAmount, 1);
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailPrice, 15);
    EXPECT_DOUBLE_EQ(LineAt(1).OrderDetailAmount, 0.5);
    EXPECT_DOUBLE_EQ(LineAt(1).OrderDetailPrice, 20);
    EXPECT_NEAR(Model().CurrentOrder().OrderPaymentMoney, 25, 1e-9);
}

} // namespace
} // namespace sale::testing
