// Item entry on the model: the closing-time check on the first line only, the guards' texts,
// merging the same item and what is never merged, refused amounts and zero prices, prices from
// a limited-time barcode, barcode-scale mode, weighing the same resting weight twice, the split
// of a limited special price, the stock mark kept under a shown promotion name, and a failure
// in the promotion step that leaves totals matching the lines.
#include "SaleFixture.h"

#include "calc/OrderTotals.h"
#include "model/StateOps.h"

#include <gtest/gtest.h>

namespace sale::testing {
namespace {

using AddItemTest = SaleTest;

TEST_F(AddItemTest, TheClosingTimeIsCheckedBeforeTheFirstLineOnly)
{
    FreeItem(1, 10);
    Sale().BranchCloseForceShiftEnd = Sale().EnableBranchCloseTime = true;
    state.Memos().SetBranchCloseTimeText("0200");
    auto shift = std::make_shared<model::TShiftTable>();
    shift->ShiftTableBizday = "20260301";
    state.Shift = shift;
    now = core::EncodeDateTime(2026, 3, 2, 1, 30, 0, 0);
    Enter(1);
    ASSERT_EQ(Lines().Count(), 1) << "01:30 is before the closing time";
    now = core::EncodeDateTime(2026, 3, 2, 2, 30, 0, 0);
    Enter(1);
    EXPECT_EQ(Lines().Count(), 2) << "with a line on the order the check does not run";

    Model().ReplaceCurrentOrder(nullptr);
    prompt.ExpectMessage("已到营业时间，请交班后继续收银！");
    Enter(1);
    EXPECT_EQ(Lines().Count(), 0);
}

TEST_F(AddItemTest, GuardsRefuseWithTheirTexts)
{
    FreeItem(1, 10);
    model::TPosItem &gone = FreeItem(2, 10);
    gone.ItemEliminativeFlag = true;
    PutCatalogue();
    struct Case
    {
        const char *Name;
        std::function<void()> Setup;
        int Item;
        std::string Text;
    };
    const Case cases[] = {
        {"return mode", [&] { Model().ReturnMode = true; }, 1, "退货模式，不允许新点单。"},
        {"no right to sell", [&] { Model().CanSell = false; }, 1, "当前用户没有[前台销售]权限， 请和管理员联系！"},
        {"loss report refused", [&] {
             state.LossReport = true;
             remote.LossReportAllowed = false;
         }, 1, "商品[商品I1]不允许退货！"},
        {"an eliminated item", [] {}, 2, "商品[商品I2]已经淘汰，不允许销售！"},
    };
    for (const Case &c : cases) {
        Model().ReturnMode = false;
        Model().CanSell = true;
        state.LossReport = false;
        remote.LossReportAllowed = true;
        c.Setup();
        prompt.ExpectMessage(c.Text);
        Enter(c.Item);
        EXPECT_EQ(Lines().Count(), 0) << c.Name;
        EXPECT_FALSE(Model().AddingItem) << c.Name;
    }
}

TEST_F(AddItemTest, TheSameItemMergesUnlessTheCodeOrTheLineForbidsIt)
{
    FreeItem(1, 10);
    Sale().PosSameItemMerge = true;
    Sale().PrefixOfWeightItem = "22";
    Enter(1, 1, false, "6901234567892");
    Enter(1, 1, false, "6901234567892");
    ASSERT_EQ(Lines().Count(), 1);
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailAmount, 2);
    EXPECT_DOUBLE_EQ(Model().CurrentOrder().OrderPaymentMoney, 20);

    for (const char *code : {"2212345678901", "221234567890123456"}) {
        const int before = Lines().Count();
        Enter(1, 1, false, code);
        EXPECT_EQ(Lines().Count(), before + 1) << code << ": a weight barcode never merges";
    }

    struct Case
    {
        const char *Name;
        std::function<void(model::TPosOrderDetail &)> Mark;
    };
    const Case marks[] = {
        {"promotion flag", [](auto &l) { l.OrderDetailPolicyPromotionFlag = true; }},
        {"manual price", [](auto &l) { l.OrderDetailManualChanged = true; }},
        {"package barcode", [](auto &l) { l.OrderDetailPackageBar = "P1"; }},
        {"discount-code barcode", [](auto &l) { l.DiscountCodeBarcode = "D1"; }},
        {"policy number", [](auto &l) { l.OrderDetailPolicyFid = "SP1"; }},
        {"discount flag", [](auto &l) { l.OrderDetailDiscountFlag = 9; }},
    };
    for (const Case &c : marks) {
        Model().ReplaceCurrentOrder(nullptr);
        Enter(1);
        c.Mark(LineAt(0));
        Enter(1);
        EXPECT_EQ(Lines().Count(), 2) << c.Name;
    }
}

TEST_F(AddItemTest, AmountsAndZeroPricesThatAreRefused)
{
    FreeItem(1, 10);
    FreeItem(3, 0);
    for (double amount : {0.0005, -1.0}) {
        Enter(1, amount);
        EXPECT_EQ(Lines().Count(), 0) << amount;
        EXPECT_EQ(Model().View().TipHtml, "商品数量不合法，请重新录入") << amount;
    }
    prompt.ExpectMessage("不能销售金额等于零的商品！");
    Enter(3);
    EXPECT_EQ(Lines().Count(), 0);
    EXPECT_EQ(Model().View().TipHtml, "不能销售金额等于零的商品");
    Sale().CanSaleZeroPriceItem = true;
    Enter(3);
    EXPECT_EQ(Lines().Count(), 1);
}

TEST_F(AddItemTest, ALimitedTimeOnePriceBarcodeKeepsTheMinimumPrice)
{
    model::TPosItem &item = FreeItem(1, 10);
    item.ItemMinPrice = 4;
    PutCatalogue();
    model::TLimitPolicyBarcode barcode;
    barcode.Barcode = "LT001";
    barcode.PolicyType = "ONE_PRICE";
    barcode.OnePriceMoney = 10;
    barcode.OnePriceAmount = 3;
    AddItemRequest request;
    request.Item = &Cached(1);
    request.LimitBarcode = &barcode;
    Model().AddPosItem(request);
    ASSERT_EQ(Lines().Count(), 1);
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailPrice, 4);
    EXPECT_EQ(LineAt(0).OrderDetailDiscountFlag, 10);
    EXPECT_EQ(LineAt(0).OrderDetailMemo, "限时促销条码[LT001]");
    EXPECT_EQ(LineAt(0).OrderDetailItemSerialNumber, "LT001");
}

TEST_F(AddItemTest, WeighingModesAndTheRestingWeight)
{
    model::TPosItem &item = FreeItem(1, 20);
    item.ItemWeightFlag = true;
    item.ItemUnit = "公斤";
    PutCatalogue();
    Sale().AutoCalcAfterWeightItem = true;
    scale.IsEnabled = true;
    scale.IsDirectShow = true;
    scale.Weight = 0.5;

    Enter(1, 1, true);
    ASSERT_EQ(Lines().Count(), 1);
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailAmount, 0.5);
    EXPECT_DOUBLE_EQ(scale.UnitPrice, 20);

    prompt.ExpectMessage("商品[商品I1]重量未发生变动，不允许录入(可能重复点击)！");
    Enter(1, 1, true);
    EXPECT_EQ(Lines().Count(), 1) << "the same resting weight is not entered twice";
    EXPECT_EQ(Model().View().TipHtml, "请先移开上一次称重的商品");

    // Barcode-scale mode prints labels and adds nothing.
    Model().LabelPrintMode = true;
    scale.Weight = 0.8;
    Enter(1, 1, true);
    EXPECT_EQ(labels.Labels, 1);
    FreeItem(2, 5);
    prompt.Expect(PromptKind::InputNumber, "请输入打印份数：").Answer(3);
    Enter(2, 1, true);
    EXPECT_EQ(labels.Labels, 4);
    EXPECT_EQ(Lines().Count(), 1) << "barcode-scale mode adds nothing to the order";
}

TEST_F(AddItemTest, AMemberLimitSplitsTheEntryIntoASpecialLineAndARemainder)
{
    FreeItem(1, 10);
    PutCardParameter("身份等级");
    model::TPolicyPromotion &policy = SpecialPrice("SP1");
    policy.PolicyPromotionCardOnly = true;
    policy.PolicyPromotionCustomerItemLimit = 2;
    Detail(policy, 1, 6);
    PutSpecials();
    Model().CurrentOrder();
    Model().Customer = model::NewCustomerDTO();
    Model().Customer->CustomerId = 41;
    Model().Customer->Level = 3;
    cache->Values["KIVPOS-PolicyPromotion-SP1-41-ItemLimit"] = {R"({"list":[]})", 0};

    Enter(1, 5);
    ASSERT_EQ(Lines().Count(), 2);
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailAmount, 2);
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailPrice, 6);
    EXPECT_TRUE(LineAt(0).OrderDetailPolicyPromotionFlag);
    EXPECT_DOUBLE_EQ(LineAt(1).OrderDetailAmount, 3);
    EXPECT_DOUBLE_EQ(LineAt(1).OrderDetailPrice, 10);
    EXPECT_FALSE(LineAt(1).OrderDetailPolicyPromotionFlag);
    EXPECT_DOUBLE_EQ(Model().CurrentOrder().OrderPaymentMoney, 42);
    EXPECT_EQ(cache->Gets, 1) << "the member's bought quantity is asked once, then kept locally";
    EXPECT_EQ(log.Count("INFO", "remote-policy:"), 1);
    EXPECT_EQ(log.Count("INFO", "retail-policy:"), 1);
}

TEST_F(AddItemTest, ABillLimitLeavesARemainderAndNothingForALaterEntry)
{
    FreeItem(1, 10);
    model::TPolicyPromotion &policy = SpecialPrice("SP2");
    Detail(policy, 1, 7).PolicyPromotionDetailBillLimit = 2;
    PutSpecials();
    Enter(1, 3);
    ASSERT_EQ(Lines().Count(), 2);
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailAmount, 2);
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailPrice, 7);
    EXPECT_DOUBLE_EQ(LineAt(1).OrderDetailAmount, 1);
    EXPECT_DOUBLE_EQ(LineAt(1).OrderDetailPrice, 10);
    Enter(1, 1);
    ASSERT_EQ(Lines().Count(), 3);
    EXPECT_DOUBLE_EQ(LineAt(2).OrderDetailPrice, 10) << "the bill's limit is used up";
}

TEST_F(AddItemTest, TheStockMarkStaysAndAFailureLeavesMatchingTotals)
{
    PricedItem(1, 10); // needs stock; the branch does not check stock at the till
    model::TPolicyPromotion &policy = SpecialPrice("SP3");
    policy.PolicyPromotionTicketShowName = true;
    policy.PolicyPromotionName = "周末特价";
    Detail(policy, 1, 8);
    PutSpecials();
    Enter(1);
    ASSERT_EQ(Lines().Count(), 1);
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailPrice, 8);
    EXPECT_EQ(LineAt(0).OrderDetailAiInfo, "Inventory") << "the stock mark is never overwritten";

    promotions.FailIn = "ApplyTimeslot";
    Enter(1, 2);
    ASSERT_EQ(Lines().Count(), 2) << "the line was appended before the failing step";
    EXPECT_EQ(log.Count("ERROR", "FillOrder ERROR  OrderDetailStep = 24 ERROR: 注入的错误"), 1);
    EXPECT_NEAR(Model().CurrentOrder().OrderPaymentMoney, LinesPayment(), 0.001);
    EXPECT_EQ(Model().View().Rows.size(), 2u);
}

TEST_F(AddItemTest, NullPromotionRowsChangeNoLine)
{
    FreeItem(1, 10);
    Enter(1, 2);
    ASSERT_EQ(Lines().Count(), 1);
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailPrice, 10);
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailPaymentMoney, 20);
    const std::vector<std::string> calls = {"FindPresentTriggerLine", "ApplyTimeslot", "ApplyRangeQuantityPrice",
                                            "ApplyPresentPromotion"};
    EXPECT_EQ(promotions.Calls, calls);
    EXPECT_EQ(Model().View().TipHtml, "交易[   2.000]个[商品I1]商品");
    EXPECT_EQ(pole.Calls.back(), "PriceTotal");
}

} // namespace
} // namespace sale::testing
