// Counting a check order item by item against the tenant server on loopback: the questions of
// the count, the line sent and replaced by the server's, the navigation, and the audit.
#include "LoopbackCaller.h"
#include "TillFixture.h"
#include "UiTestApp.h"
#include "fakecenter/tenant/TenantServer.h"
#include "sale/stockcheck/SingleCheckModel.h"
#include "sale/views/StockCheckViews.h"
#include "services/retail/BizJsonRpcService.h"

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace params::testing {
namespace {

using fakecenter::TenantFault;
using nlohmann::json;
using testsupport::PromptKind;

json CountLine(int num, int item, double qty, double useQty, double rate, bool finished = false)
{
    return {{"checkOrderFid", "PD-7"},   {"checkOrderDetailNum", num},
            {"itemNum", item},           {"checkOrderDetailItemName", "苹果" + std::to_string(num)},
            {"checkOrderDetailQty", qty}, {"checkOrderDetailUseQty", useQty},
            {"checkOrderDetailUseRate", rate}, {"checkOrderDetailFinished", finished}};
}

class SingleCheckTest : public TillTest
{
protected:
    SingleCheckTest()
        : server(center)
    {
        center.Start(0);
        callers = std::make_unique<LoopbackCaller>(center.Port());
        biz = services::CoBizJsonRpcService::Create(*callers);
        state.LocalData = false;
        auto user = std::make_unique<model::TAppUser>();
        user->AppUserName = "盘点员";
        state.User = std::shared_ptr<const model::TAppUser>(std::move(user));
        auto houses = std::make_unique<model::TStorehouseArray>();
        model::TStorehouse *house = houses->Add();
        house->StorehouseNum = 1;
        house->StorehouseName = "门店仓";
        PutList(cachekey::Storehouses, std::move(houses));
    }

    void Lines(json lines)
    {
        server.Tenant("4020").SetDataSet("checkOrders",
                                         json::array({{{"checkOrderFid", "PD-7"},
                                                       {"systemBookCode", "4020"},
                                                       {"branchNum", 5},
                                                       {"storehouseNum", 1},
                                                       {"checkOrderDetails", {{"list", lines}}}}}));
        order = biz->ReadCheckOrder("4020", "PD-7");
        ASSERT_TRUE(order);
        sale::TSingleCheckEnv env;
        env.BookCode = "4020";
        env.BranchNum = 5;
        env.Prompt = &prompt;
        env.Biz = biz.get();
        env.User = [this] { return state.ActiveUser(); };
        env.BookStock = [this](const model::TCheckOrderDetail &, int) { return std::make_pair(stock, 0.0); };
        model = std::make_unique<sale::TSingleCheckModel>(std::move(env), *order);
        model->Show();
    }

    std::size_t Calls(const char *method) const { return server.JournalOf(method).size(); }

    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    std::unique_ptr<LoopbackCaller> callers;
    std::unique_ptr<services::IBizJsonRpcService> biz;
    std::unique_ptr<model::TCheckOrder> order;
    std::unique_ptr<sale::TSingleCheckModel> model;
    double stock = 0;
};

TEST_F(SingleCheckTest, AnOrderWithoutLinesOrCountedWhollyIsRefused)
{
    model::TCheckOrder empty;
    prompt.ExpectMessage("当前盘点批次不存在盘点商品，请先指定！");
    EXPECT_FALSE(sale::TSingleCheckModel::MayCount(prompt, empty));
    empty.GetCheckOrderDetailList()->Add()->CheckOrderDetailFinished = true;
    prompt.ExpectMessage("当前盘点批次都已盘点完毕！");
    EXPECT_FALSE(sale::TSingleCheckModel::MayCount(prompt, empty));
    empty.GetCheckOrderDetailList()->Add();
    EXPECT_TRUE(sale::TSingleCheckModel::MayCount(prompt, empty));
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(SingleCheckTest, TheCountIsCheckedAgainstTheBookStockByFivePercentOfTheCount)
{
    Lines(json::array({CountLine(1, 11, 0, 0, 1), CountLine(2, 12, 0, 0, 1)}));
    ASSERT_EQ(model->CurrentIndex(), 0);

    // 200 against 211: a difference of 11 is more than 10; declined, nothing is sent
    stock = 211;
    model->Counted = 200;
    prompt.ExpectConfirm("当前实盘数量与系统库存差额超过5%，是否继续？").Answer(false);
    EXPECT_FALSE(model->Ok());
    EXPECT_EQ(Calls("BizJsonRPC.finishCheckOrderDetail"), 0u);

    // 0 against 2: the zero question, then the difference
    stock = 2;
    model->Counted = 0;
    prompt.ExpectConfirm("商品【苹果1】实盘数量为0，点击是确认该商品实盘为0，点击否重新盘点该商品！ ").Answer(true);
    prompt.ExpectConfirm("当前实盘数量与系统库存差额超过5%，是否继续？").Answer(false);
    EXPECT_FALSE(model->Ok());

    // 200 against 209: sent without a question; the server's line replaces the order's
    stock = 209;
    model->Counted = 200;
    EXPECT_FALSE(model->Ok());
    ASSERT_EQ(Calls("BizJsonRPC.finishCheckOrderDetail"), 1u);
    const model::TCheckOrderDetail &first = *(*order->GetCheckOrderDetailList())[0];
    EXPECT_TRUE(first.CheckOrderDetailFinished);
    EXPECT_DOUBLE_EQ(first.CheckOrderDetailQty, 200);
    EXPECT_DOUBLE_EQ(first.CheckOrderDetailStockAmount, 209);
    EXPECT_EQ(server.JournalOf("BizJsonRPC.finishCheckOrderDetail")[0].Params[2], "盘点员");
    EXPECT_EQ(model->CurrentIndex(), 1) << "on to the next line";

    // the last line: "下一个" shows it again; counted, the audit is offered and declined
    EXPECT_FALSE(model->Next());
    EXPECT_EQ(model->CurrentIndex(), 1);
    model->Counted = 209;
    prompt.ExpectConfirm("当前盘点计划已盘点完毕，是否马上审核单据？").Answer(false);
    EXPECT_FALSE(model->Ok());
    EXPECT_EQ(model->Current(), nullptr);
    EXPECT_EQ(Calls("BizJsonRPC.auditCheckOrderV2"), 0u);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(SingleCheckTest, InputsAndLinesThatDoNotAddUpAreRefusedAndARefusedFinishKeepsTheLine)
{
    Lines(json::array({CountLine(1, 11, 0, 0, 0), CountLine(2, 12, 3, 2, 1), CountLine(3, 13, 0, 0, 1)}));
    const std::pair<double, std::string> refusals[] = {
        {1000001, "商品【苹果1】实盘数量输入不合法！ "},
        {5, "商品【苹果1】库存转换率不合法！ "},
    };
    for (const auto &[counted, text] : refusals) {
        model->Counted = counted;
        prompt.ExpectMessage(text);
        EXPECT_FALSE(model->Ok());
    }
    EXPECT_FALSE(model->Next());
    ASSERT_EQ(model->CurrentIndex(), 1);
    model->Counted = 3;
    prompt.ExpectMessage("商品[苹果2]的常用数量和基本数量不符合换算率比例，请重新输入盘点数量！");
    EXPECT_FALSE(model->Ok());

    // the server refuses: its text, the line neither finished nor left
    EXPECT_FALSE(model->Next());
    ASSERT_EQ(model->CurrentIndex(), 2);
    stock = 4;
    model->Counted = 4;
    server.PlanFault("BizJsonRPC.finishCheckOrderDetail", {TenantFault::Kind::ErrorWithCode, 500, "盘点单已锁定"});
    prompt.Expect(PromptKind::SystemBox).WithCaption("错误");
    EXPECT_FALSE(model->Ok());
    EXPECT_EQ(prompt.Shown().back().text, "盘点失败[500 : 盘点单已锁定]！");
    EXPECT_EQ(model->CurrentIndex(), 2);
    EXPECT_FALSE((*order->GetCheckOrderDetailList())[2]->CheckOrderDetailFinished);

    // wrapping backwards from the first line reaches the last
    EXPECT_TRUE(model->ShowItem(11));
    EXPECT_FALSE(model->Previous());
    EXPECT_EQ(model->CurrentIndex(), 2);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(SingleCheckTest, ARefusedAuditIsNoSuccessAndAnUnknownOneIsReadBack)
{
    Lines(json::array({CountLine(1, 11, 0, 0, 1, true)}));
    ASSERT_EQ(model->Current(), nullptr);

    server.PlanFault("BizJsonRPC.auditCheckOrderV2", {TenantFault::Kind::ErrorWithCode, 500, "盘点单已审核"});
    prompt.Expect(PromptKind::Message);
    EXPECT_FALSE(model->Audit());
    EXPECT_EQ(prompt.Shown().back().text, "[500 : 盘点单已审核]");
    EXPECT_EQ(order->CheckOrderAuditor, "盘点员");
    EXPECT_EQ(order->BranchNum, 5);

    // the reply lost after the server audited: the read shows it audited, the audit sent once
    server.PlanFault("BizJsonRPC.auditCheckOrderV2", TenantFault{TenantFault::Kind::DropBeforeReply});
    const std::size_t before = Calls("BizJsonRPC.auditCheckOrderV2");
    prompt.ExpectConfirm("当前盘点计划已盘点完毕，是否马上审核单据？").Answer(true);
    prompt.ExpectMessage("审核成功！");
    EXPECT_TRUE(model->Ok()) << "the dialog closes";
    EXPECT_EQ(Calls("BizJsonRPC.auditCheckOrderV2"), before + 1);
    EXPECT_EQ(Calls("BizJsonRPC.readCheckOrder"), 2u) << "the order's first read and the read back";
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(SingleCheckTest, ScannedLabelsAddTheirWeightAndTheScaleAddsOrReplaces)
{
    model::TPosItemArray items;
    AddItem(items, 11, "A11", 1, {"2012345"})->ItemRegularPrice = 8;
    AddItem(items, 12, "A12", 1, {"6912"})->ItemAssistUnit = "箱";
    AddItem(items, 31, "C31", 9, {"6931"}); // a component of kit 12
    model::TPosItem *kit = items.GetItems(1);
    kit->ItemType = 4;
    auto kitLines = std::make_unique<model::TPosItemKitArray>();
    kitLines->Add()->ItemNum = 12;
    kitLines->GetItems(0)->KitItemNum = 31;
    kit->SetPOSItemKitList(std::move(kitLines));
    PutItems(items);
    model::TPosSaleParam &sale = Sale();
    sale.PrefixOfWeightItem = "20";
    sale.ChooseBarType = 2;
    sale.LengthOfWeight = 5;
    sale.PrecisionOfWeight = 3;
    Lines(json::array({CountLine(1, 11, 0, 0, 1), CountLine(2, 12, 0, 0, 1)}));

    // a 0.750 kg label twice: 1.5 on the item's line, which becomes current
    model->ShowItem(12);
    model->Scan(" 2012345007509 ");
    model->Scan("2012345007509");
    EXPECT_EQ(model->CurrentIndex(), 0);
    EXPECT_DOUBLE_EQ(model->Counted, 1.5);
    EXPECT_FALSE(model->AssistShown);

    // a plain barcode shows its line; a component stands for its kit away from head office
    model->Scan("6931");
    EXPECT_EQ(model->CurrentIndex(), 1);
    EXPECT_TRUE(model->AssistShown);
    EXPECT_EQ(model->FormHeight(), 449);
    EXPECT_EQ(model->Texts().Unit, "个|箱");
    EXPECT_EQ(model->Texts().ItemCode, "A12");
    EXPECT_EQ(model->Texts().Storehouse, "门店仓");
    EXPECT_EQ(model->Texts().OrderFid, "PD-7");

    prompt.ExpectMessage("不存在条码为[7777]的商品！");
    model->Scan("7777");
    AddItem(items, 40, "A40", 1, {"6940"});
    PutItems(items);
    prompt.Expect(PromptKind::SystemBox, "当前盘点批次不存在条码为[6940]的商品！").WithCaption("提示");
    model->Scan("6940");
    EXPECT_EQ(model->CurrentIndex(), 1);

    // the scale: the reading less the tare, added or in place of the input
    std::vector<double> prices;
    double reading = 2.5;
    sale::TSingleCheckEnv env;
    env.Prompt = &prompt;
    env.ReadWeight = [&](double price) -> std::optional<double> {
        prices.push_back(price);
        return reading;
    };
    sale::TSingleCheckModel scale(std::move(env), *order);
    scale.Show();
    scale.Tare = 0.5;
    scale.Counted = 1;
    scale.Weigh(false);
    EXPECT_DOUBLE_EQ(scale.Counted, 3);
    scale.AddWeight = false;
    scale.Weigh(false);
    EXPECT_DOUBLE_EQ(scale.Counted, 2);
    EXPECT_EQ(prices, (std::vector<double>{8, 8})) << "at the item's regular price";
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(SingleCheckTest, TheDialogShowsTheLineAndCountsItOnOk)
{
    uitest::EnsureApp();
    Lines(json::array({CountLine(1, 11, 4, 4, 1), CountLine(2, 12, 0, 0, 1)}));
    sale::TSingleCheckDialog dialog(*model);
    EXPECT_EQ(dialog.ItemNameBox()->text(), "苹果1");
    EXPECT_EQ(dialog.AmountBox()->text(), "4");
    EXPECT_TRUE(dialog.AssistPanel()->isHidden());
    EXPECT_TRUE(dialog.Tip()->isHidden()) << "the till is not on its own data";
    stock = 4;
    dialog.PressOk();
    EXPECT_EQ(Calls("BizJsonRPC.finishCheckOrderDetail"), 1u);
    EXPECT_EQ(dialog.ItemNameBox()->text(), "苹果2") << "on to the next line";
    EXPECT_EQ(dialog.result(), QDialog::Rejected) << "still open";
}

} // namespace
} // namespace params::testing
