// Counting stock on the sale screen against a check order read from the business server, every
// count sent over real HTTP to the tenant server on loopback: the refusals of an item that cannot
// be counted, the count by amount, number pad and scale, the list of the last count, the change
// and the removal of a counted line, server failures, and the print of the counted lines.
#include "LoopbackCaller.h"
#include "SaleFixture.h"
#include "fakecenter/tenant/TenantServer.h"
#include "services/retail/BizJsonRpcService.h"

#include <gmock/gmock.h>

namespace sale::testing {
namespace {

using fakecenter::TenantFault;
using nlohmann::json;
using ::testing::HasSubstr;

// One line of the check order in the server's JSON. The quantity in base units and the one in
// counting units agree when useQty * rate equals qty, as in 8 * 0.5 = 4; tests break that rule or
// set a rate of 0 on purpose.
json CheckLine(int num, int item, double qty, double useQty, double rate, bool finished = false)
{
    return {{"checkOrderFid", "PD-1"},
            {"checkOrderDetailNum", num},
            {"itemNum", item},
            {"checkOrderDetailItemName", "盘点" + std::to_string(item)},
            {"checkOrderDetailPrice", 5.0},
            {"checkOrderDetailQty", qty},
            {"checkOrderDetailUseQty", useQty},
            {"checkOrderDetailUseRate", rate},
            {"checkOrderDetailFinished", finished}};
}

// Loads check order PD-1 into the screen model and sends counts through a port bound to the JSON
// service, so a test can compare three places: the server's stored line, the model's copy of it
// and the rows counted in this visit. Each test starts from the same six lines.
class StockCheckTest : public SaleTest
{
protected:
    StockCheckTest() : server(center)
    {
        // The server must be started before Port() is read for the caller below.
        center.Start(0);
        callers = std::make_unique<params::testing::LoopbackCaller>(center.Port());
        biz = services::CoBizJsonRpcService::Create(*callers);
        server.Tenant("4020").SetDataSet(
            "checkOrders",
            json::array({{{"checkOrderFid", "PD-1"},
                          {"systemBookCode", "4020"},
                          {"branchNum", 5},
                          {"storehouseNum", 1},
                          {"checkOrderDetails",
                           {{"list", json::array({CheckLine(1, 11, 2, 2, 1), CheckLine(2, 12, 0, 0, 0), CheckLine(3, 13, 1, 1, 1, true),
                                                  CheckLine(4, 14, 3, 2, 1), CheckLine(5, 15, 0, 0, 1),
                                                  CheckLine(6, 16, 4, 8, 0.5)})}}}}}));
        // Item 99 is in the catalogue but on no line of the check order, which makes it the item
        // outside the count.
        for (int num : {11, 12, 13, 14, 16, 99})
            FreeItem(num, 5);
        FreeItem(15, 5).ItemWeightFlag = true;
        PutCatalogue();
        // The returned line is the server's answer, which takes the place of the model's own copy.
        Model().SynchCheckOrderDetailPort = [this](const model::TCheckOrderDetail &detail) {
            return biz->SynchCheckOrderDetail("4020", detail);
        };
        Model().LoadCheckOrder(biz->ReadCheckOrder("4020", "PD-1"), "批量逐个盘点");
    }

    //! The stored count of a line on the server.
    double ServerQty(int num)
    {
        for (const json &order : server.Tenant("4020").DataSet("checkOrders"))
            for (const json &line : order["checkOrderDetails"]["list"])
                if (line["checkOrderDetailNum"] == num)
                    return line["checkOrderDetailQty"].get<double>();
        // No stored count in these tests is negative, so a missing line cannot pass for a count of
        // 0.
        return -1;
    }
    //! The screen's copy of a line of the check order.
    const model::TCheckOrderDetail &Detail(int num)
    {
        model::TCheckOrderDetailArray &details = *Model().CheckOrder->GetCheckOrderDetailList();
        for (int i = 0; i < details.Count(); ++i)
            if (details.GetItems(i)->CheckOrderDetailNum == num)
                return *details.GetItems(i);
        throw std::logic_error("no such line");
    }
    std::size_t Sent() { return server.JournalOf("BizJsonRPC.synchCheckOrderDetail").size(); }
    // The list may be null, as it is after ExitScreen, and that counts as no rows.
    int Counted() { return Model().CheckOrderLines ? Model().CheckOrderLines->Count() : 0; }
    double CountedAt(int row) { return Model().CheckOrderLines->GetItems(row)->OrderDetailAmount; }

    // The order of these members matters: server is built from center, and biz from callers.
    // Destruction runs in reverse, so each one goes before the object it was built on.
    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    std::unique_ptr<params::testing::LoopbackCaller> callers;
    std::unique_ptr<services::IBizJsonRpcService> biz;
};

TEST_F(StockCheckTest, AnItemThatCannotBeCountedIsRefusedWithItsText)
{
    struct Case
    {
        int item;
        std::string text;
    };
    // The first two texts carry the catalogue name, the last two the name stored on the check
    // line.
    for (const Case &c : {Case{99, "商品[商品I99]不在本次盘点范围"},
                          Case{13, "商品[商品I13]已完成差异处理，不能再次盘点"},
                          Case{12, "商品[盘点12]库存转换率不合法！"},
                          Case{14, "商品[盘点14]的常用数量和基本数量不符合换算率比例，请重新输入盘点数量！"}}) {
        prompt.ExpectMessage(c.text);
        Enter(c.item);
        EXPECT_TRUE(prompt.AllAnswered()) << c.text;
    }
    EXPECT_EQ(Sent(), 0u);
    EXPECT_EQ(Counted(), 0);
    EXPECT_EQ(Lines().Count(), 0) << "the sale order is never touched";
}

TEST_F(StockCheckTest, CountsAddUpOnTheServerAndShowOnlyThisVisit)
{
    // An amount other than 1 is the count; 1 asks the number pad.
    Enter(11, 3);
    // The seeded 2 plus the 3 entered.
    EXPECT_DOUBLE_EQ(ServerQty(1), 5);
    EXPECT_DOUBLE_EQ(Detail(1).CheckOrderDetailQty, 5);
    EXPECT_DOUBLE_EQ(Detail(1).CheckOrderDetailUseQty, 5);
    EXPECT_TRUE(Detail(1).CheckOrderDetailSynchronized) << "the server's answer replaced the line";
    EXPECT_EQ(Model().View().TipHtml, "商品[商品I11]本次录入盘点数量[3.000]，点击[结算]可打印盘点记录。");
    prompt.Expect(PromptKind::InputNumber).Answer(2);
    Enter(11);
    EXPECT_EQ(prompt.Shown().back().text, "请输入商品[商品I11]的盘点数量：") << "the pad names the item";
    EXPECT_DOUBLE_EQ(ServerQty(1), 7);
    // A second entry of the same item adds its own row instead of raising the first.
    ASSERT_EQ(Counted(), 2);
    EXPECT_DOUBLE_EQ(CountedAt(0), 3);
    EXPECT_DOUBLE_EQ(CountedAt(1), 2);
    EXPECT_EQ(Model().View().Rows.size(), 2u);
    EXPECT_EQ(Model().View().SelectedRow, 1);

    // The counting unit follows the rate: 0.5 base units each.
    Enter(16, 2);
    // In base units 4 + 2 = 6, and in counting units 6 / 0.5 = 12.
    EXPECT_DOUBLE_EQ(Detail(6).CheckOrderDetailQty, 6);
    EXPECT_DOUBLE_EQ(Detail(6).CheckOrderDetailUseQty, 12);

    // Bad counts: nothing sent.
    const std::size_t sent = Sent();
    // Too large a number and a zero are refused with different texts; the first one ends in a
    // space.
    prompt.Expect(PromptKind::InputNumber).Answer(2000000);
    prompt.ExpectMessage("数量输入不合法！ ");
    Enter(11);
    prompt.Expect(PromptKind::InputNumber).Answer(0);
    prompt.ExpectMessage("数量输入不合法");
    Enter(11);
    // Item 11 has rows 0 and 1 and item 16 has row 2, so the selection moves to the first match.
    EXPECT_EQ(Model().View().SelectedRow, 0) << "the row already counting the item";
    prompt.Expect(PromptKind::InputNumber).Cancel();
    Enter(11);
    EXPECT_EQ(Sent(), sent);
    EXPECT_EQ(Counted(), 3);
    EXPECT_EQ(Lines().Count(), 0);
    EXPECT_TRUE(prompt.AllAnswered());

    // A new visit starts from an empty grid.
    Model().LoadCheckOrder(biz->ReadCheckOrder("4020", "PD-1"), "批量逐个盘点");
    EXPECT_EQ(Counted(), 0);
    // The server keeps 2 + 3 + 2 = 7 although the grid was emptied.
    EXPECT_DOUBLE_EQ(Detail(1).CheckOrderDetailQty, 7);
}

TEST_F(StockCheckTest, AZeroCountMayListTheLastCountWithoutSendingIt)
{
    Enter(16, 2);
    // Loading again clears the grid. The offer to list the last count comes for an item without a
    // row in this visit; with a row already there, a zero is simply refused.
    Model().LoadCheckOrder(biz->ReadCheckOrder("4020", "PD-1"), "批量逐个盘点");
    const std::size_t sent = Sent();
    prompt.Expect(PromptKind::InputNumber).Answer(0);
    prompt.ExpectConfirm("当前录入数量为0，是否列出该商品上次盘点数量？").Answer(false);
    Enter(16);
    EXPECT_EQ(Counted(), 0);
    prompt.Expect(PromptKind::InputNumber).Answer(0);
    prompt.ExpectConfirm("当前录入数量为0，是否列出该商品上次盘点数量？").Answer(true);
    Enter(16);
    ASSERT_EQ(Counted(), 1);
    // The listed amount is the stored total, 4 + 2. Sending it would add it to the server a second
    // time.
    EXPECT_DOUBLE_EQ(CountedAt(0), 6);
    EXPECT_EQ(Sent(), sent);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(StockCheckTest, AWeighedItemIsCountedByTheScaleOnce)
{
    // With both flags on, the entry takes its amount from the scale and no number pad is expected.
    scale.IsEnabled = true;
    scale.IsDirectShow = true;
    scale.Weight = 0.75;
    Enter(15);
    EXPECT_DOUBLE_EQ(ServerQty(5), 0.75);
    // The same resting weight again is a double tap.
    prompt.ExpectMessage("商品[商品I15]重量未发生变动，不允许录入(可能重复点击)！");
    Enter(15);
    EXPECT_EQ(Model().View().TipHtml, "请先移开上一次称重的商品");
    // Nothing on the scale while the item is in the grid already.
    scale.Weight = 0;
    prompt.ExpectMessage("商品[商品I15]未录入，请放置称重商品并保持稳定状态！");
    Enter(15);
    EXPECT_EQ(Model().View().TipHtml, "请先放置称重商品");
    EXPECT_DOUBLE_EQ(ServerQty(5), 0.75);
    EXPECT_EQ(Counted(), 1);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(StockCheckTest, ACountedLineIsChangedOrRemovedOnTheServerToo)
{
    Enter(11, 3);
    Enter(16, 2);
    // Row 0 is item 11; the entry of item 16 came after it.
    Model().MutableView().SelectedRow = 0;
    prompt.Expect(PromptKind::InputNumber).Answer(1);
    Model().ActChangeAmount();
    EXPECT_DOUBLE_EQ(CountedAt(0), 1);
    // The stored count moves by the change of the row: 5 + (1 - 3) = 3.
    EXPECT_DOUBLE_EQ(ServerQty(1), 3);
    EXPECT_EQ(Model().View().TipHtml, "商品[商品I11]修改盘点数量为[1.000000]。");
    EXPECT_EQ(prompt.Shown().back().detail, "initial=3");
    EXPECT_EQ(prompt.Shown().back().text, "请输入商品[商品I11]的盘点数量：");

    // "累加" adds what is typed from 0.
    Model().MutableView().SelectedRow = 0;
    prompt.Expect(PromptKind::InputNumber).Answer(2);
    Model().ActAmountAdd();
    // The row goes from 1 to 3 and the server from 3 to 5, both by the 2 typed.
    EXPECT_DOUBLE_EQ(CountedAt(0), 3);
    EXPECT_DOUBLE_EQ(ServerQty(1), 5);
    EXPECT_EQ(prompt.Shown().back().detail, "initial=0");

    Model().MutableView().SelectedRow = 0;
    prompt.Expect(PromptKind::InputNumber).Answer(-1);
    prompt.ExpectMessage("数量输入不合法");
    Model().ActChangeAmount();
    EXPECT_DOUBLE_EQ(CountedAt(0), 3);

    // Removal asks first and never takes the stored count below 0.
    Model().MutableView().SelectedRow = 0;
    prompt.ExpectConfirm("确定要删除商品[商品I11]本次盘点数据?").Answer(false);
    Model().ActRemoveOrderDetail();
    EXPECT_EQ(Counted(), 2);
    Model().MutableView().SelectedRow = 0;
    prompt.ExpectConfirm("确定要删除商品[商品I11]本次盘点数据?").Answer(true);
    Model().ActRemoveOrderDetail();
    // Removing the row takes its 3 off the stored 5, which leaves the seeded count.
    EXPECT_DOUBLE_EQ(ServerQty(1), 2);
    ASSERT_EQ(Counted(), 1);
    // The value is 2 with one counted line and also with none, so it cannot be used as the number
    // of counted lines.
    EXPECT_EQ(Model().View().GridRowCount, 2);
    Model().MutableView().SelectedRow = 0;
    // The screen's copy below the counted amount: the count goes to 0, not below.
    Model().CheckOrder->GetCheckOrderDetailList()->GetItems(5)->CheckOrderDetailQty = 1;
    prompt.ExpectConfirm("确定要删除商品[商品I16]本次盘点数据?").Answer(true);
    Model().ActRemoveOrderDetail();
    // What is sent is a total worked out from the screen's copy, not a difference: 1 - 2 is held
    // at 0 and overwrites the server's 6. A difference would have left 4.
    EXPECT_DOUBLE_EQ(ServerQty(6), 0);
    EXPECT_EQ(Counted(), 0);
    EXPECT_EQ(Model().View().GridRowCount, 2);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(StockCheckTest, AServerFailureCountsNothingAndSaysSo)
{
    // A planned fault is spent by one call, so the same entry further down succeeds without any
    // clean-up.
    server.PlanFault("BizJsonRPC.synchCheckOrderDetail", {TenantFault::Kind::ErrorWithCode, 500, "单据已审核"});
    prompt.Expect(PromptKind::SystemBox).WithCaption("错误");
    Enter(11, 3);
    EXPECT_THAT(prompt.Shown().back().text, HasSubstr("盘点失败["));
    EXPECT_THAT(prompt.Shown().back().text, HasSubstr("单据已审核"));
    EXPECT_EQ(Counted(), 0);
    // The copy changes only with an answer from the server, so it still holds the seeded 2.
    EXPECT_DOUBLE_EQ(Detail(1).CheckOrderDetailQty, 2);

    Enter(11, 3);
    Model().MutableView().SelectedRow = 0;
    server.PlanFault("BizJsonRPC.synchCheckOrderDetail", {TenantFault::Kind::ErrorWithCode, 500, "网络中断"});
    prompt.ExpectConfirm("确定要删除商品[商品I11]本次盘点数据?").Answer(true);
    prompt.Expect(PromptKind::SystemBox).WithCaption("错误");
    Model().ActRemoveOrderDetail();
    EXPECT_THAT(prompt.Shown().back().text, HasSubstr("盘点删除失败["));
    EXPECT_EQ(Counted(), 1) << "the row stays";
    EXPECT_DOUBLE_EQ(Detail(1).CheckOrderDetailQty, 5);

    // Without the server row nothing is counted either.
    Model().SynchCheckOrderDetailPort = nullptr;
    prompt.Expect(PromptKind::SystemBox).WithCaption("错误");
    Enter(11, 3);
    EXPECT_THAT(prompt.Shown().back().text, HasSubstr("SynchCheckOrderDetail接口尚未实现！"));
    EXPECT_EQ(Counted(), 1);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(StockCheckTest, AChangeTheServerRefusedKeepsTheOldAmountAndLaterCountsSendTheTrueTotal)
{
    Enter(11, 3);
    ASSERT_DOUBLE_EQ(ServerQty(1), 5);
    Model().MutableView().SelectedRow = 0;
    const std::string tipBefore = Model().View().TipHtml;
    // Taken as copies, since the view itself may change during the action.
    const auto rowBefore = Model().View().Rows.at(0).Cells;
    server.PlanFault("BizJsonRPC.synchCheckOrderDetail", {TenantFault::Kind::ErrorWithCode, 500, "单据已审核"});
    prompt.Expect(PromptKind::InputNumber).Answer(1);
    prompt.Expect(PromptKind::SystemBox).WithCaption("错误");
    Model().ActChangeAmount();
    EXPECT_DOUBLE_EQ(CountedAt(0), 3) << "the line keeps the amount the server holds";
    EXPECT_EQ(Model().View().Rows.at(0).Cells, rowBefore) << "the row is not redrawn";
    EXPECT_DOUBLE_EQ(Detail(1).CheckOrderDetailQty, 5);
    EXPECT_EQ(Model().View().TipHtml, tipBefore) << "no tip of a change that did not happen";
    EXPECT_EQ(Counted(), 1) << "the row stays";

    // The next change moves the stored count from the true total: 5 + (4 - 3).
    Model().MutableView().SelectedRow = 0;
    prompt.Expect(PromptKind::InputNumber).Answer(4);
    Model().ActChangeAmount();
    // Had the refused 1 stayed on the row, the difference would be 4 - 1 and the server would hold
    // 8.
    EXPECT_DOUBLE_EQ(ServerQty(1), 6);
    EXPECT_DOUBLE_EQ(CountedAt(0), 4);
    EXPECT_EQ(Model().View().TipHtml, "商品[商品I11]修改盘点数量为[4.000000]。");

    // And the next entry sends the server's total plus the new count.
    Enter(11, 2.5);
    // The total of 6 plus 2.5, on a new row.
    EXPECT_DOUBLE_EQ(ServerQty(1), 8.5);
    EXPECT_EQ(Counted(), 2);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(StockCheckTest, TheCheckoutPrintsTheCountedLinesAndLeavesTheSaleOrderEmpty)
{
    std::vector<std::string> printed;
    env.PrintStockTake = [&](model::TPosOrder &order) {
        printed.push_back(order.OrderNo + " " + std::to_string(order.GetPosOrderDetailArray()->Count()));
    };
    // The fixture's constructor has already built a model, before the print hook was set. Dropping
    // it lets Model() build one that has the hook, and the new model needs its port and check
    // order again.
    model.reset();
    Model().SynchCheckOrderDetailPort = [this](const model::TCheckOrderDetail &detail) {
        return biz->SynchCheckOrderDetail("4020", detail);
    };
    Model().LoadCheckOrder(biz->ReadCheckOrder("4020", "PD-1"), "批量逐个盘点");
    Enter(11, 3);
    Enter(16, 2);
    Model().Checkout(0);
    // The counted rows are printed through an order made for the purpose, with this fixed text as
    // its number; the current sale order keeps an empty number and no lines.
    EXPECT_EQ(printed, (std::vector<std::string>{"盘点模式 2"}));
    EXPECT_EQ(Lines().Count(), 0);
    EXPECT_TRUE(Model().CurrentOrder().OrderNo.empty());

    EXPECT_TRUE(Model().ExitScreen());
    EXPECT_FALSE(Model().StockCheckMode);
    // Leaving the screen drops the counted rows along with the mode.
    EXPECT_EQ(Model().CheckOrderLines, nullptr);
}

TEST_F(StockCheckTest, ReweighingACountedLineSendsTheNewWeight)
{
    scale.IsEnabled = true;
    scale.IsDirectShow = true;
    scale.Weight = 0.75;
    Enter(15);
    const std::size_t sent = Sent();
    Model().MutableView().SelectedRow = 0;
    scale.Weight = 1.25;
    // On a selected weighed row this action reads the scale again and replaces the amount instead
    // of adding a row.
    Model().ActCalc();
    EXPECT_DOUBLE_EQ(CountedAt(0), 1.25);
    // 0.75 + (1.25 - 0.75) = 1.25; adding the whole new weight would have given 2.
    EXPECT_DOUBLE_EQ(ServerQty(5), 1.25) << "the stored count moves by the difference";
    EXPECT_EQ(Sent(), sent + 1);
}

} // namespace
} // namespace sale::testing
