// Line money: the money, payment money, discount, gross profit, joint-operation cost and tax
// of one line, as one case table, then the lines left whole and the standard money of an order.
#include "CalcFixture.h"
#include "calc/LineMoney.h"
#include "calc/LineMoneyRules.h"
#include "calc/OrderUtils.h"

#include "support/DeviceSettings.h"

#include <gtest/gtest.h>

namespace calc::testing {
namespace {

struct LineCase
{
    const char *name;
    double price;
    double amount;
    double stdPrice;
    bool weighed;       //!< the item is weighed
    bool cut;           //!< ItemRoundToFen
    bool tenantCut;     //!< the tenant rounds line money down to the fen
    bool weighRound;    //!< the sale parameter EnableWeighItemRound
    double money;
    double payment;
    double discount;
};

const LineCase kLineCases[] = {
    {"HalfUpWithDiscountAgainstStandard", 3.33, 3, 3.50, false, false, false, false, 9.99, 9.99, 0.51},
    {"PriceTimesWeightHalfUp", 12.80, 0.653, 12.80, false, false, false, false, 8.36, 8.36, 0},
    {"PriceTimesWeightCutBySaleParameter", 12.80, 0.653, 12.80, false, true, false, false, 8.35, 8.35, 0},
    {"PriceTimesWeightCutByTenant", 12.80, 0.653, 12.80, false, false, true, false, 8.35, 8.35, 0},
    {"WeighedItemRoundsToJiao", 12.80, 0.653, 12.80, true, false, false, true, 8.40, 8.40, 0},
    {"WeighedItemRoundsToJiaoWhateverTheLineMode", 12.80, 0.653, 12.80, true, true, true, true, 8.40, 8.40, 0},
    {"WeighedItemWithoutTheSwitchKeepsTheLineMode", 12.80, 0.653, 12.80, true, false, false, false, 8.36, 8.36, 0},
    {"NegativeLineRoundsTheMagnitude", 12.80, -0.653, 13.00, false, false, false, false, -8.36, -8.36, 0},
    {"PriceAboveStandardHasNoDiscount", 5.00, 2, 4.00, false, false, false, false, 10.00, 10.00, 0},
};

class LineMoneyCases : public CalcTest, public ::testing::WithParamInterface<LineCase>
{
};

TEST_P(LineMoneyCases, FormsTheLineMoney)
{
    const LineCase &c = GetParam();
    Sale().ItemRoundToFen = c.cut;
    Sale().EnableWeighItemRound = c.weighRound;
    if (c.tenantCut)
        tenants.Set(config::tenantlist::RoundDownToFen, {"4020"});
    model::TPosItem *item = AddItem(items, 10, "0010");
    item->ItemWeightFlag = c.weighed;
    item->ItemRegularPrice = c.stdPrice;
    PutCatalogue();
    model::TPosOrder order;
    model::TPosOrderDetail &line = ItemLine(order, *item, c.price, c.amount);
    line.OrderDetailStdPrice = c.stdPrice;
    RecalcPosOrderDetail(line, true);
    EXPECT_DOUBLE_EQ(line.OrderDetailMoney, c.money);
    EXPECT_DOUBLE_EQ(line.OrderDetailPaymentMoney, c.payment);
    EXPECT_DOUBLE_EQ(line.OrderDetailDiscount, c.discount);
    EXPECT_DOUBLE_EQ(line.OrderDetailCommission, 0);
}

INSTANTIATE_TEST_SUITE_P(Lines, LineMoneyCases, ::testing::ValuesIn(kLineCases),
                         [](const auto &row) { return std::string(row.param.name); });

// The till's own switch rounds the lines of a scale's label barcode only; every other weighed
// line follows the head office's switch. The plain recalculation and the one with its settings
// read once agree.
TEST_F(CalcTest, TheTillsWeighRoundDecidesOnlyLabelBarcodeLines)
{
    auto settings = std::make_shared<config::TRetailPosConfig>(testsupport::TempDeviceSettings());
    state.PosSettings = settings;
    Sale().PrefixOfWeightItem = "22";
    model::TPosItem *item = AddItem(items, 10, "0010");
    item->ItemWeightFlag = true;
    item->ItemRegularPrice = 12.80;
    PutCatalogue();
    struct Case
    {
        const char *name;
        const char *serial;
        int tillOption;
        bool headOffice;
        double money;
    };
    const Case cases[] = {
        {"a label, the till on", "2200100006530", 1, false, 8.40},
        {"a label, the till off", "2200100006530", 2, true, 8.36},
        {"a label, the till unset", "2200100006530", 0, true, 8.40},
        {"an 18-character label, the till on", "220010000653012345", 1, false, 8.40},
        {"weighed at the till, the till on", "6900000000010", 1, false, 8.36},
        {"weighed at the till, the till off", "6900000000010", 2, true, 8.40},
        {"too short for a label", "220010000653", 1, false, 8.36},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        settings->PosOption.BarEnableWeighRound = c.tillOption;
        Sale().EnableWeighItemRound = c.headOffice;
        model::TPosOrder order;
        model::TPosOrderDetail &line = ItemLine(order, *item, 12.80, 0.653);
        line.OrderDetailItemSerialNumber = c.serial;
        RecalcPosOrderDetail(line, true);
        EXPECT_DOUBLE_EQ(line.OrderDetailMoney, c.money);
        line.OrderDetailMoney = 0;
        TLineMoneyRules rules;
        RecalcPosOrderDetail(line, true, rules);
        EXPECT_DOUBLE_EQ(line.OrderDetailMoney, c.money) << "with the settings read once";
    }
}

TEST_F(CalcTest, PresentLineDiscountsTheWholeStandardMoneyAndCostsItsGoods)
{
    model::TPosItem *item = AddItem(items, 11, "0011");
    item->ItemRegularPrice = 4.50;
    item->ItemOutTax = 0.13;
    PutCatalogue();
    model::TPosOrder order;
    model::TPosOrderDetail &line = ItemLine(order, *item, 0, 2);
    line.SetOrderDetailState(model::MakeState(linestate::kPresent, ""));
    line.OrderDetailStdPrice = 4.50;
    line.OrderDetailCost = 1.20;
    RecalcPosOrderDetail(line, true);
    EXPECT_DOUBLE_EQ(line.OrderDetailMoney, 0);
    EXPECT_DOUBLE_EQ(line.OrderDetailPaymentMoney, 0);
    EXPECT_DOUBLE_EQ(line.OrderDetailDiscount, 9.00);
    EXPECT_DOUBLE_EQ(line.OrderDetailGrossProfit, -2.40);
    EXPECT_DOUBLE_EQ(line.OrderDetailTax, 0);
}

TEST_F(CalcTest, JointOperationItemTakesItsRateAsProfitAndTheRestAsCost)
{
    model::TPosItem *item = AddItem(items, 12, "0012");
    item->ItemMethod = "联营";
    item->ItemGrossRate = 20;
    item->ItemOutTax = 0.1;
    PutCatalogue();
    model::TPosOrder order;
    model::TPosOrderDetail &line = ItemLine(order, *item, 25, 2);
    RecalcPosOrderDetail(line, true);
    EXPECT_DOUBLE_EQ(line.OrderDetailPaymentMoney, 50);
    EXPECT_DOUBLE_EQ(line.OrderDetailGrossProfit, 10);
    EXPECT_DOUBLE_EQ(line.OrderDetailCost, 20);
    EXPECT_DOUBLE_EQ(line.OrderDetailTax, 5.00);
}

TEST_F(CalcTest, CountCardAndNotCalculatedLinesAreLeftWhole)
{
    model::TPosItem *item = AddItem(items, 13, "0013");
    item->ItemOutTax = 0.13;
    PutCatalogue();
    model::TPosOrder order;
    model::TPosOrderDetail &card = ItemLine(order, *item, 3.33, 3);
    card.OrderDetailMemo = "次卡兑换商品";
    model::TPosOrderDetail &fixed = ItemLine(order, *item, 3.33, 3);
    fixed.OrderDetailNotNeedCalc = true;
    for (model::TPosOrderDetail *line : {&card, &fixed}) {
        line->OrderDetailMoney = 1;
        line->OrderDetailPaymentMoney = 2;
        line->OrderDetailDiscount = 3;
        line->OrderDetailTax = 4;
        line->OrderDetailGrossProfit = 5;
        RecalcPosOrderDetail(*line, true);
        EXPECT_DOUBLE_EQ(line->OrderDetailMoney, 1);
        EXPECT_DOUBLE_EQ(line->OrderDetailPaymentMoney, 2);
        EXPECT_DOUBLE_EQ(line->OrderDetailDiscount, 3);
        EXPECT_DOUBLE_EQ(line->OrderDetailTax, 4);
        EXPECT_DOUBLE_EQ(line->OrderDetailGrossProfit, 5);
    }
}

TEST_F(CalcTest, WithoutTheMoneyFlagOnlyTheDerivedFieldsChange)
{
    model::TPosItem *item = AddItem(items, 14, "0014");
    PutCatalogue();
    model::TPosOrder order;
    model::TPosOrderDetail &line = ItemLine(order, *item, 3.33, 3);
    line.OrderDetailPaymentMoney = 7;
    line.OrderDetailMoney = 7;
    line.OrderDetailCost = 1;
    RecalcPosOrderDetail(line, false);
    EXPECT_DOUBLE_EQ(line.OrderDetailMoney, 7);
    EXPECT_DOUBLE_EQ(line.OrderDetailGrossProfit, 4);
}

TEST_F(CalcTest, OrderStandardMoneyAddsSalesAndSubtractsReturns)
{
    model::TPosOrder order;
    Line(order, 3.30, 2);
    Line(order, 1.25, 1, 1.25, linestate::kReturn);
    Line(order, 9.99, 1, 9.99, linestate::kCancel);
    Line(order, 5, 1, 5, linestate::kSale, linetype::kCoupon);
    EXPECT_DOUBLE_EQ(SumOrderStdMoney(order), 5.35);
}

TEST_F(CalcTest, KitLineSharesItsPaymentByRegularPriceAndTheLastTakesTheRest)
{
    model::TPosItem *a = AddItem(items, 21, "0021");
    a->ItemRegularPrice = 3;
    model::TPosItem *b = AddItem(items, 22, "0022");
    b->ItemRegularPrice = 1;
    model::TPosItem *kit = AddItem(items, 20, "0020", 4);
    auto components = std::make_unique<model::TPosItemKitArray>();
    components->Add()->KitItemNum = 21;
    (*components)[0]->PosItemKitAmount = 1;
    components->Add()->KitItemNum = 22;
    (*components)[1]->PosItemKitAmount = 2;
    kit->SetPOSItemKitList(std::move(components));
    PutCatalogue();
    calcSession.ItemSpecNumPort = [](int item, std::int64_t) { return "规格" + std::to_string(item); };

    model::TPosOrder order;
    model::TPosOrderDetail &line = ItemLine(order, *kit, 4, 1);
    line.OrderDetailPaymentMoney = 4;
    BuildKitDetails(line);
    ASSERT_EQ(KitLineCount(line), 2);
    model::TPosOrderKitDetailArray &kits = *line.PeekPosOrderKitDetailList();
    EXPECT_DOUBLE_EQ(kits[0]->OrderKitDetailPaymentMoney, 2.40);
    EXPECT_DOUBLE_EQ(kits[1]->OrderKitDetailPaymentMoney, 1.60);
    EXPECT_EQ(kits[0]->SpecNum, "规格21");
    EXPECT_DOUBLE_EQ(kits[1]->OrderKitDetailAmount, 2);

    // A new price re-shares the kit lines from the new payment money.
    line.OrderDetailPrice = 3.33;
    RecalcPosOrderDetail(line, true);
    EXPECT_DOUBLE_EQ(kits[0]->OrderKitDetailPaymentMoney, 2.00);
    EXPECT_DOUBLE_EQ(kits[1]->OrderKitDetailPaymentMoney, 1.33);
    EXPECT_DOUBLE_EQ(kits[0]->OrderKitDetailPaymentMoney + kits[1]->OrderKitDetailPaymentMoney,
                     line.OrderDetailPaymentMoney);
}

} // namespace
} // namespace calc::testing
