// Item entry on the model: the closing-time check on the first line only, the guards' texts,
// merging the same item and what is never merged, refused amounts and zero prices, prices from
// a limited-time barcode, barcode-scale mode, weighing the same resting weight twice, the split
// of a limited special price, the stock mark kept under a shown promotion name, and a failure
// in the promotion step that leaves totals matching the lines; prices from discount labels,
// weight codes and traceability codes, the price dialog, kits and grades weighed at entry,
// customised packages and the assist quantity.
#include "SaleFixture.h"

#include "calc/OrderTotals.h"
#include "config/TenantLists.h"
#include "params/cache/ParamCacheKeys.h"
#include "model/StateOps.h"

#include <gtest/gtest.h>

namespace sale::testing {
namespace {

using AddItemTest = SaleTest;

// The shift's business day is 1 March 2026 and the closing text is 0200, so both clock readings,
// 01:30 and 02:30 on 2 March, fall after midnight and differ only in which side of the closing
// time they lie on.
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

    // The clock stays at 02:30 and only the order is dropped, so the refusal that follows comes
    // from the order having no lines. The message is expected before the entry because the prompt
    // appears while the entry runs.
    Model().ReplaceCurrentOrder(nullptr);
    prompt.ExpectMessage("已到营业时间，请交班后继续收银！");
    Enter(1);
    EXPECT_EQ(Lines().Count(), 0);
}

TEST_F(AddItemTest, GuardsRefuseWithTheirTexts)
{
    FreeItem(1, 10);
    model::TPosItem &gone = FreeItem(2, 10);
    // The flag is set through the reference after the item was created, so PutCatalogue has to
    // follow it. The other tests that edit an item this way keep the same order.
    gone.ItemEliminativeFlag = true;
    PutCatalogue();
    struct Case
    {
        const char *Name;
        std::function<void()> Setup;
        int Item;
        std::string Text;
    };
    // The setups are stored as lambdas and run one at a time in the loop, after the switches are
    // reset. The last row has an empty one because its condition sits on item 2 itself.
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
        // Every switch that a row can set is put back first, so a refusal comes from the current
        // row and not from the one before it. A new row that touches another switch needs its
        // reset here too.
        Model().ReturnMode = false;
        Model().CanSell = true;
        state.LossReport = false;
        remote.LossReportAllowed = true;
        c.Setup();
        prompt.ExpectMessage(c.Text);
        Enter(c.Item);
        EXPECT_EQ(Lines().Count(), 0) << c.Name;
        // A refused entry must leave the adding state off as well as the order empty.
        EXPECT_FALSE(Model().AddingItem) << c.Name;
    }
}

TEST_F(AddItemTest, TrafficItemsAreRefusedForCardPayTenantsAndOnThe8099Server)
{
    FreeItem(1, 10);
    FreeItem(3, 10);
    model::TPosItem &graded = FreeItem(4, 10);
    params::testing::AddGrade(graded, 41, "")->ItemGradeName = "大份";
    PutCatalogue();
    // The traffic list is a separate array of items, not a flag on the catalogue items. Item 3 is
    // listed without a grade, while item 4 is listed with grade 41, the same number its catalogue
    // grade has.
    auto traffic = std::make_unique<model::TPosItemArray>();
    params::testing::AddItem(*traffic, 3, "I3");
    model::TPosItem *listedGrade = params::testing::AddItem(*traffic, 4, "I4");
    params::testing::AddGrade(*listedGrade, 41, "");
    PutList(params::cachekey::PosTrafficItems, std::move(traffic));
    // Builds the request by hand so that a grade can be passed; an index of -1 leaves the grade
    // unset. The result is whether the line count grew, which also works when the order already
    // holds lines.
    const auto enter = [&](int itemNum, int gradeIndex) {
        AddItemRequest request;
        request.Item = &Cached(itemNum);
        if (gradeIndex >= 0)
            request.Grade = Cached(itemNum).PeekPosItemGradeList()->GetItems(gradeIndex);
        const int before = Lines().Count();
        Model().AddPosItem(request);
        return Lines().Count() > before;
    };
    struct Case
    {
        const char *Name;
        bool CardPayTenant;
        bool Server8099;
    };
    for (const Case &c : {Case{"card-pay tenant", true, false}, Case{":8099 server", false, true}}) {
        // The model is dropped before the server and tenant switches change, so the model used by
        // the next entry starts with them in place.
        model.reset();
        env.TrafficItemServer = c.Server8099;
        // Both branches name the vector type because a conditional expression cannot take bare
        // braces. The empty list takes the tenant out again for the server case, so each case has
        // one reason to refuse.
        tenants.Set(config::tenantlist::CardPayDiscount, c.CardPayTenant ? std::vector<std::string>{"4020"}
                                                                          : std::vector<std::string>{});
        prompt.ExpectMessage("商品[商品I3]是引流商品，不允许销售！");
        EXPECT_FALSE(enter(3, -1)) << c.Name;
        // The graded refusal names the grade, not the item, so the two texts differ in both the
        // label and the name.
        prompt.ExpectMessage("分级商品[大份]是引流商品，不允许销售！");
        EXPECT_FALSE(enter(4, 0)) << c.Name;
        // Item 1 is not on the list and must still sell under the same switches, which shows that
        // the refusal depends on the list and not on the till alone.
        EXPECT_TRUE(enter(1, -1)) << c.Name;
    }
    model.reset();
    env.TrafficItemServer = false;
    tenants.Set(config::tenantlist::CardPayDiscount, {});
    EXPECT_TRUE(enter(3, -1)) << "other tills sell traffic items";
}

TEST_F(AddItemTest, TheSameItemMergesUnlessTheCodeOrTheLineForbidsIt)
{
    FreeItem(1, 10);
    Sale().PosSameItemMerge = true;
    // The first code starts with 69 and may merge. The two codes further down start with this
    // prefix and are 13 and 18 characters long, so both lengths are covered.
    Sale().PrefixOfWeightItem = "22";
    Enter(1, 1, false, "6901234567892");
    Enter(1, 1, false, "6901234567892");
    ASSERT_EQ(Lines().Count(), 1);
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailAmount, 2);
    // Two entries at 10 give one line of amount 2 and a total of 20, so the merge has to
    // recalculate the order as well as the line.
    EXPECT_DOUBLE_EQ(Model().CurrentOrder().OrderPaymentMoney, 20);

    for (const char *code : {"2212345678901", "221234567890123456"}) {
        // The count is read again on each pass because the previous code has already added a line:
        // the order goes from 1 to 2 and then to 3.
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
    // Merging is still switched on here. The mark is put on the line already on the order, between
    // two plain entries, so it is the state of the existing line that forbids the merge. The value
    // 9 used for the discount flag is the one lines from discount labels carry.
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
    // The amount 0.0005 is positive, so a check for zero or less would let it through; the refusal
    // has to use a small threshold. These refusals show a tip, and no message is expected.
    for (double amount : {0.0005, -1.0}) {
        Enter(1, amount);
        EXPECT_EQ(Lines().Count(), 0) << amount;
        EXPECT_EQ(Model().View().TipHtml, "商品数量不合法，请重新录入") << amount;
    }
    // A zero price is reported twice, as a message and as a tip, and the two texts differ in the
    // closing exclamation mark.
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
    // The barcode offers 3 pieces for 10, which is about 3.33 each. That is below the item's
    // minimum price of 4, so the line is priced at 4.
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

    // The third argument marks an entry made by the cashier rather than by code. The amount of 1
    // passed in is replaced by the 0.5 on the scale, and the item's price of 20 is sent to the
    // scale.
    Enter(1, 1, true);
    ASSERT_EQ(Lines().Count(), 1);
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailAmount, 0.5);
    EXPECT_DOUBLE_EQ(scale.UnitPrice, 20);

    // The scale still reports 0.5 for the same item, so the second entry is taken for a repeated
    // click and leaves the order as it was.
    prompt.ExpectMessage("商品[商品I1]重量未发生变动，不允许录入(可能重复点击)！");
    Enter(1, 1, true);
    EXPECT_EQ(Lines().Count(), 1) << "the same resting weight is not entered twice";
    EXPECT_EQ(Model().View().TipHtml, "请先移开上一次称重的商品");

    // Barcode-scale mode prints labels and adds nothing.
    Model().LabelPrintMode = true;
    // The weight changes from 0.5 so that the check for an unmoved item does not get in the way of
    // the label.
    scale.Weight = 0.8;
    Enter(1, 1, true);
    EXPECT_EQ(labels.Labels, 1);
    FreeItem(2, 5);
    // Item 2 is not weighed, so the number of copies is asked for. The 3 labels answered here come
    // on top of the 1 printed for the weighed item, which gives the 4 expected below.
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
    // The key holds the policy number SP1 and the customer id 41, so it must change together with
    // them. The empty list means the member has bought nothing yet and the whole limit of 2 is
    // open.
    cache->Values["KIVPOS-PolicyPromotion-SP1-41-ItemLimit"] = {R"({"list":[]})", 0};

    // Of the 5 entered, 2 fit the limit and go at 6, which is 12; the other 3 go at the ordinary
    // 10, which is 30. Together they make the total of 42 checked below.
    Enter(1, 5);
    ASSERT_EQ(Lines().Count(), 2);
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailAmount, 2);
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailPrice, 6);
    EXPECT_TRUE(LineAt(0).OrderDetailPolicyPromotionFlag);
    EXPECT_DOUBLE_EQ(LineAt(1).OrderDetailAmount, 3);
    EXPECT_DOUBLE_EQ(LineAt(1).OrderDetailPrice, 10);
    EXPECT_FALSE(LineAt(1).OrderDetailPolicyPromotionFlag);
    EXPECT_DOUBLE_EQ(Model().CurrentOrder().OrderPaymentMoney, 42);
    // The entry produces two lines but reads the cache once, so working out the remainder must not
    // ask again.
    EXPECT_EQ(cache->Gets, 1) << "the member's bought quantity is asked once, then kept locally";
    EXPECT_EQ(log.Count("INFO", "remote-policy:"), 1);
    EXPECT_EQ(log.Count("INFO", "retail-policy:"), 1);
}

TEST_F(AddItemTest, ABillLimitLeavesARemainderAndNothingForALaterEntry)
{
    FreeItem(1, 10);
    model::TPolicyPromotion &policy = SpecialPrice("SP2");
    // The limit of 2 sits on the policy's detail row instead of the policy, and no customer is
    // set. An entry of 3 therefore splits into 2 at 7 and 1 at 10.
    Detail(policy, 1, 7).PolicyPromotionDetailBillLimit = 2;
    PutSpecials();
    Enter(1, 3);
    ASSERT_EQ(Lines().Count(), 2);
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailAmount, 2);
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailPrice, 7);
    EXPECT_DOUBLE_EQ(LineAt(1).OrderDetailAmount, 1);
    EXPECT_DOUBLE_EQ(LineAt(1).OrderDetailPrice, 10);
    // The 2 pieces already on the order count against the limit, so nothing is left for this entry
    // and it goes wholly at the ordinary price.
    Enter(1, 1);
    ASSERT_EQ(Lines().Count(), 3);
    EXPECT_DOUBLE_EQ(LineAt(2).OrderDetailPrice, 10) << "the bill's limit is used up";
}

TEST_F(AddItemTest, TheStockMarkStaysAndAFailureLeavesMatchingTotals)
{
    PricedItem(1, 10); // needs stock; the branch does not check stock at the till
    model::TPolicyPromotion &policy = SpecialPrice("SP3");
    // Showing the promotion name on the ticket is switched on so that the name competes with the
    // stock mark for the line's info text. The special price of 8 still applies, which proves the
    // policy was used.
    policy.PolicyPromotionTicketShowName = true;
    policy.PolicyPromotionName = "周末特价";
    Detail(policy, 1, 8);
    PutSpecials();
    Enter(1);
    ASSERT_EQ(Lines().Count(), 1);
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailPrice, 8);
    EXPECT_EQ(LineAt(0).OrderDetailAiInfo, "Inventory") << "the stock mark is never overwritten";

    // The failure is injected into a promotion call made after the line is appended. The entry
    // must catch it, keep the line and still bring the totals and the view up to date.
    promotions.FailIn = "ApplyTimeslot";
    Enter(1, 2);
    ASSERT_EQ(Lines().Count(), 2) << "the line was appended before the failing step";
    // The log text is matched literally, including the step number 24, so renumbering the steps of
    // an entry changes this expectation.
    EXPECT_EQ(log.Count("ERROR", "FillOrder ERROR  OrderDetailStep = 24 ERROR: 注入的错误"), 1);
    // The total is compared with the sum over the lines and not with a fixed figure, because what
    // matters after the failure is that the two agree.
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
    // Comparing the whole list fixes the order of the promotion steps and also that each runs once
    // for a single entry.
    EXPECT_EQ(promotions.Calls, calls);
    // The amount is padded to eight characters with three decimals, which is where the spaces in
    // the tip come from.
    EXPECT_EQ(Model().View().TipHtml, "交易[   2.000]个[商品I1]商品");
    EXPECT_EQ(pole.Calls.back(), "PriceTotal");
}

TEST_F(AddItemTest, PricesFromLabelAndWeightCodes)
{
    model::TPosItem &item = FreeItem(1, 10);
    item.ItemMinPrice = 4;
    PutCatalogue();
    Sale().PrefixOfWeightItem = "22";
    tenants.Set(config::tenantlist::StoreDataPreload, {"4020"});
    struct Case
    {
        const char *Name;
        std::string Label;
        double Money;
        double Amount;
        bool RoundToFen;
        double Price;
        double Payment;
        bool Manual;
        int Flag;
        std::string Memo;
    };
    // The code is 20 characters long and the weight prefix 22 stands at characters 3 and 4, not at
    // the start. The money of 7.5 and the amount of 0.5 are passed in the request, and 7.5 / 0.5
    // gives the price of 15.
    const std::string weight20 = "XX22000010500001234X";
    // In the money rows, 15 / 1.5 is exactly the price of 10, and 10.05 / 1 is close enough that
    // 10 is kept and 10 is paid. 18 / 1.5 gives 12 and counts as a manual price, while 14.97 / 1.5
    // gives 9.98 and does not. For the labels, 0080 means 0.8 and gives 8; 0030 would give 3 and
    // is raised to the minimum of 4.
    const Case cases[] = {
        // Weight-code money: the price is the money over the weight.
        {"weight money at the regular price", "", 15, 1.5, false, 10, 15, false, 0, ""},
        {"weight money a little above the entry price", "", 10.05, 1, false, 10, 10, false, 0, ""},
        {"weight money far above the price is a manual price", "", 18, 1.5, false, 12, 18, true, 0, ""},
        {"weight money below the price, to the fen", "", 14.97, 1.5, true, 9.98, 14.97, false, 0, ""},
        // The 20-character weight code prices like the money, and is marked as a label.
        {"20-character weight code", weight20, 7.5, 0.5, false, 15, 7.5, true, 9, "特惠折扣标签[" + weight20 + "]"},
        // Discount labels: characters 3 to 6 are the rate in hundredths.
        {"discount label of 80%", "990080123456", 0, 1, false, 8, 8, false, 9, "特惠折扣标签[990080123456]"},
        {"discount label below the minimum price", "990030123456", 0, 1, false, 4, 4, false, 9,
         "特惠折扣标签[990030123456]"},
        {"unreadable rate counts as 1", "99ab12123456", 0, 1, false, 10, 10, false, 9, "特惠折扣标签[99ab12123456]"},
        {"a rate of 0 counts as 1", "990000123456", 0, 1, false, 10, 10, false, 9, "特惠折扣标签[990000123456]"},
        // The traceability code only names the lot.
        {"traceability code", "211234567820260302", 0, 1, false, 10, 10, false, 0, ""},
    };
    for (const Case &c : cases) {
        // The setting is written on every pass, so the one row that rounds to the fen does not
        // affect the rows after it.
        Sale().ItemRoundToFen = c.RoundToFen;
        Model().ReplaceCurrentOrder(nullptr);
        AddItemRequest request;
        request.Item = &Cached(1);
        request.LabelCode = c.Label;
        request.LabelMoney = c.Money;
        request.Amount = c.Amount;
        Model().AddPosItem(request);
        ASSERT_EQ(Lines().Count(), 1) << c.Name;
        const model::TPosOrderDetail &line = LineAt(0);
        EXPECT_NEAR(line.OrderDetailPrice, c.Price, 0.0001) << c.Name;
        EXPECT_NEAR(line.OrderDetailPaymentMoney, c.Payment, 0.0001) << c.Name;
        EXPECT_NEAR(Model().CurrentOrder().OrderPaymentMoney, c.Payment, 0.0001) << c.Name;
        EXPECT_EQ(line.OrderDetailManualChanged, c.Manual) << c.Name;
        EXPECT_EQ(line.OrderDetailDiscountFlag, c.Flag) << c.Name;
        EXPECT_EQ(line.OrderDetailMemo, c.Memo) << c.Name;
        // The rows priced from money alone carry no code, so there is no serial number to compare.
        if (!c.Label.empty()) {
            EXPECT_EQ(line.OrderDetailItemSerialNumber, c.Label) << c.Name;
        }
    }
    // This reads the line left by the last pass of the loop, so the traceability row has to stay
    // last in the table.
    EXPECT_EQ(LineAt(0).OrderDetailLotNumber, "82026030") << "characters 10 to 17 of the traceability code";
    EXPECT_EQ(log.Count("INFO", "解析折扣率异常：99ab12123456"), 1);
}

TEST_F(AddItemTest, ThePriceDialogAtEntry)
{
    model::TPosItem &item = FreeItem(1, 10);
    item.ItemMinPrice = 4;
    item.ItemMaxPrice = 20;
    item.ItemPosChangePriceFlag = true;
    PutCatalogue();
    // The dialog needs three things together: the item's own flag, this setting and the cashier's
    // right granted on the next line.
    Sale().ChangePriceItemShowDialog = true;
    LogIn({"修改单价"});
    struct Case
    {
        const char *Name;
        std::optional<double> Answer;
        int Lines;
        double Price;
        bool Manual;
        std::string Tip;
    };
    // The answers 3 and 20.5 lie just outside the range of 4 to 20 and are refused with a tip.
    // Answering with the current price of 10 enters the line without marking it as changed by
    // hand.
    const Case cases[] = {
        {"cancelled", std::nullopt, 0, 0, false, ""},
        {"below the minimum price", 3, 0, 0, false, "商品项目[商品I1]设置单价[3.00]不能低于系统设置最低价[4.00]！"},
        {"above the maximum price", 20.5, 0, 0, false, "商品项目[商品I1]设置单价[20.50]不能高于系统设置最高价[20.00]！"},
        {"the same price", 10, 1, 10, false, "交易[   1.000]个[商品I1]商品"},
        {"a new price", 12.5, 1, 12.5, true, "交易[   1.000]个[商品I1]商品"},
    };
    for (const Case &c : cases) {
        Model().ReplaceCurrentOrder(nullptr);
        // The tip is cleared first because the cancelled row expects an empty one, which a text
        // left by an earlier entry would spoil.
        Model().ShowTip("");
        dialogs.Prices = {c.Answer};
        Enter(1, 1, true);
        ASSERT_EQ(Lines().Count(), c.Lines) << c.Name;
        EXPECT_EQ(Model().View().TipHtml, c.Tip) << c.Name;
        if (c.Lines == 0)
            continue;
        EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailPrice, c.Price) << c.Name;
        // The standard price follows a higher price upwards: 12.5 raises it from 10 to 12.5.
        EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailStdPrice, std::max(10.0, c.Price)) << c.Name;
        EXPECT_EQ(LineAt(0).OrderDetailManualChanged, c.Manual) << c.Name;
    }
    EXPECT_EQ(log.Count("INFO", "商品[商品I1]手工改价10.00修改为现单价12.50"), 1);
    EXPECT_EQ(log.Count("WARN", "操作日志[修改价格]未写入"), 1)
        << "no operation log is kept here, and the line is entered all the same";
    // The order of the last case is still open here, so the total is its single line at 12.5.
    EXPECT_NEAR(Model().CurrentOrder().OrderPaymentMoney, 12.5, 0.001);

    // Neither a plain entry from code nor a cashier without the right sees the dialog.
    dialogs.Calls.clear();
    Enter(1);
    LogIn({});
    Enter(1, 1, true);
    EXPECT_TRUE(dialogs.Calls.empty());
    // The line of the last case is still there, and the two entries without a dialog add one each.
    EXPECT_EQ(Lines().Count(), 3);
}

TEST_F(AddItemTest, KitComponentsAndGradesWeighedAtEntry)
{
    FreeItem(6, 30);
    FreeItem(7, 2);
    model::TPosItem &kit = FreeItem(5, 25);
    kit.ItemType = 4;
    auto parts = std::make_unique<model::TPosItemKitArray>();
    // Item 7 has a fixed amount, 99 is not in the catalogue and 6 has to be weighed. The unknown
    // component is logged and skipped without stopping the entry.
    for (int component : {7, 99, 6}) {
        model::TPosItemKit *part = parts->Add();
        part->ItemNum = 5;
        part->KitItemNum = component;
        part->PosItemAmountUnFixed = component != 7;
    }
    // The list is handed over to the kit here, so it must be filled before this point.
    kit.SetPOSItemKitList(std::move(parts));
    model::TPosItem &empty = FreeItem(8, 12);
    empty.ItemType = 4;
    model::TPosItem &graded = FreeItem(9, 16);
    model::TPosItemGrade *grade = params::testing::AddGrade(graded, 91, "");
    grade->ItemGradeName = "大份";
    grade->ItemGradeNonFixedWeight = true;
    PutCatalogue();
    scale.Weight = 0.35;

    prompt.ExpectMessage("正在读取[商品I6]的重量，请放置商品等待稳定后点击[确定]");
    Enter(5);
    ASSERT_EQ(Lines().Count(), 1);
    const model::TPosOrderKitDetailArray *weighed = LineAt(0).PeekPosOrderKitDetailList();
    ASSERT_NE(weighed, nullptr);
    ASSERT_EQ(weighed->Count(), 1) << "only the component of no fixed amount is weighed";
    EXPECT_EQ(weighed->GetItems(0)->ItemNum, 6);
    EXPECT_EQ(weighed->GetItems(0)->OrderKitDetailItemName, "商品I6");
    EXPECT_DOUBLE_EQ(weighed->GetItems(0)->OrderKitDetailAmount, 0.35);
    EXPECT_EQ(log.Count("INFO", "未找到商品:99"), 1);
    // This holds only while the item carries its own components; item 8, created as a kit without
    // any, is the one that leads to a server read.
    EXPECT_EQ(remote.KitReads, 0) << "the item's own kit list is used";

    // Nothing on the platter: the entry ends.
    scale.Weight = 0.001;
    prompt.ExpectMessage("正在读取[商品I6]的重量，请放置商品等待稳定后点击[确定]");
    prompt.ExpectMessage("商品[商品I6]未录入，请放置称重商品并保持稳定状态！");
    Enter(5);
    EXPECT_EQ(Lines().Count(), 1);
    EXPECT_EQ(Model().View().TipHtml, "请先放置称重商品");

    // A kit with no components asks the server; with PosKitEmptyNotSale it is not sold.
    Enter(8);
    EXPECT_EQ(Lines().Count(), 2);
    Sale().PosKitEmptyNotSale = true;
    prompt.ExpectMessage("商品项目[商品I8]未配置明细，无法销售！");
    Enter(8);
    EXPECT_EQ(Lines().Count(), 2);
    // Item 8 was entered twice and each entry asked the server, so an empty answer is not kept for
    // the next time.
    EXPECT_EQ(remote.KitReads, 2);

    // A grade of no fixed weight: read under the item's name, refused under the grade's.
    AddItemRequest request;
    request.Item = &Cached(9);
    request.Grade = Cached(9).PeekPosItemGradeList()->GetItems(0);
    prompt.ExpectMessage("正在读取[商品I9]的重量，请放置商品等待稳定后点击[确定]");
    prompt.ExpectMessage("商品[大份]未录入，请放置称重商品并保持稳定状态！");
    Model().AddPosItem(request);
    EXPECT_EQ(Lines().Count(), 2);
    scale.Weight = 0.6;
    prompt.ExpectMessage("正在读取[商品I9]的重量，请放置商品等待稳定后点击[确定]");
    Model().AddPosItem(request);
    ASSERT_EQ(Lines().Count(), 3);
    const model::TPosOrderKitDetailArray *gradeWeight = LineAt(2).PeekPosOrderKitDetailList();
    ASSERT_NE(gradeWeight, nullptr);
    ASSERT_EQ(gradeWeight->Count(), 1);
    // The weight of a grade is kept in the same list as kit components, as a single row that
    // carries the item's own number.
    EXPECT_EQ(gradeWeight->GetItems(0)->ItemNum, 9);
    EXPECT_DOUBLE_EQ(gradeWeight->GetItems(0)->OrderKitDetailAmount, 0.6);
}

TEST_F(AddItemTest, CustomisedPackageLines)
{
    model::TPosItem &item = FreeItem(1, 10);
    item.SetItemBarList(std::make_unique<model::TItemBarArray>());
    // The item gets a barcode of its own so that the line has something to record as its serial
    // number when the scanned code is not a barcode.
    item.GetItemBarList()->Add()->ItemBarCode = "6901234567892";
    PutCatalogue();
    struct Case
    {
        const char *Name;
        double PackagePrice;
        double Price;
        double StdPrice;
    };
    const Case cases[] = {
        {"no package price: the standard price", 0, 10, 10},
        {"a package price below the standard price", 8, 8, 10},
        {"a package price above it raises the standard price", 12, 12, 12},
    };
    // The rows trace the price rule: 0 falls back to 10, 8 is charged while the standard price
    // stays 10, and 12 raises both to 12.
    for (const Case &c : cases) {
        Model().ReplaceCurrentOrder(nullptr);
        // The request holds a pointer to this local object, so it must outlive the call that adds
        // the item.
        model::TCustomizePackageGroupDetail group;
        group.CustomizePackageNo = "CP01";
        group.CustomizePackageName = "午餐套餐";
        group.GroupNum = 2;
        group.ItemNum = 1;
        group.PackagePrice = c.PackagePrice;
        AddItemRequest request;
        request.Item = &Cached(1);
        request.PackageGroupDetail = &group;
        // The selection id travels in the field for scanned codes. The line must file it as the
        // online unit and must not take it as the serial number.
        request.ScannedCode = "SEL-0001";
        Model().AddPosItem(request);
        ASSERT_EQ(Lines().Count(), 1) << c.Name;
        const model::TPosOrderDetail &line = LineAt(0);
        EXPECT_DOUBLE_EQ(line.OrderDetailPrice, c.Price) << c.Name;
        EXPECT_DOUBLE_EQ(line.OrderDetailStdPrice, c.StdPrice) << c.Name;
        EXPECT_DOUBLE_EQ(line.OrderDetailPaymentMoney, c.Price) << c.Name;
        EXPECT_EQ(line.CustomizePackageNo, "CP01") << c.Name;
        EXPECT_EQ(line.CustomizePackageGroupNum, 2) << c.Name;
        EXPECT_EQ(line.OrderDetailOnlineUnit, "SEL-0001") << c.Name << ": the selection id its lines share";
        EXPECT_EQ(line.OrderDetailItemSerialNumber, "6901234567892") << c.Name << ": the selection id is no barcode";
        EXPECT_EQ(line.OrderDetailMemo, "CP01|午餐套餐") << c.Name;
    }
}

TEST_F(AddItemTest, TheAssistQuantityIsAskedWhenTheItemParametersSaySo)
{
    model::TPosItem &item = FreeItem(1, 10);
    item.ItemAssistUnit = "箱";
    PutCatalogue();
    Enter(1);
    EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailAssistAmount, 0) << "assist quantities are off";

    // Until this list is put in place, the item's assist unit alone does not bring up the
    // question, as the first entry has shown.
    auto param = std::make_unique<model::TPosItemParamArray>();
    param->Add()->EnableAssistQty = true;
    PutList(params::cachekey::PosItemParam, std::move(param));
    // The question quotes both the item's name and its assist unit, and the prompt is expected
    // before the entry that raises it.
    prompt.Expect(PromptKind::InputNumber, "请输入项目[商品I1]辅助数量\n请输入辅助数量:单位(箱)").Answer(2);
    Enter(1);
    ASSERT_EQ(Lines().Count(), 2);
    EXPECT_DOUBLE_EQ(LineAt(1).OrderDetailAssistAmount, 2);
    // The amount cell shows the amount with three decimals and the assist quantity in brackets
    // with two.
    EXPECT_EQ(Model().View().Rows.at(1).Cells[2], "1.000(2.00)");
    // Cancelling differs from the price dialog, where it ends the entry: here the line is kept
    // with an assist quantity of 0.
    prompt.Expect(PromptKind::InputNumber, "请输入项目[商品I1]辅助数量\n请输入辅助数量:单位(箱)").Cancel();
    Enter(1);
    ASSERT_EQ(Lines().Count(), 3) << "a cancelled assist quantity keeps the line";
    EXPECT_DOUBLE_EQ(LineAt(2).OrderDetailAssistAmount, 0);
}

} // namespace
} // namespace sale::testing
