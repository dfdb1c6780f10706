// The item-coupon redemption dialog on the real embedded database, the real local order
// service and settlement core, and the tenant server on loopback for the platform's calls.
#include "CouponItemRedeemFixture.h"
#include "support/DeviceFakes.h"

#include <gmock/gmock.h>

namespace checkouttest {
namespace {

using nlohmann::json;

// The resource list decides which panels show, and 口碑 and 支付宝 stay hidden even when it names them.
// Show then picks the platform: the preferred one if its panel is there, otherwise one from the
// list, otherwise 口碑.
TEST_F(CouponItemRedeemTest, ShowingPlacesOnlyTheGroupBuyingPanelsAndPicksTheDefault)
{
    struct Case
    {
        std::string resource;
        std::string preferred;
        std::string platform;
    };
    // Asking for 抖音 reads back as 抖音V2. With "快手,美团" the preferred 抖音 is absent, so 快手, the first
    // name in the list, wins. An empty list and one holding just 支付宝 both leave no visible choice
    // and end at 口碑.
    for (const Case &c : {Case{"美团,口碑,抖音,快手,支付宝", "抖音", "抖音V2"},
                          Case{"美团,口碑,抖音,快手,支付宝", "美团", "美团"},
                          Case{"快手,美团", "抖音", "快手"},
                          Case{"", "抖音", "口碑"},
                          Case{"支付宝", "抖音", "口碑"}}) {
        SCOPED_TRACE(c.resource + "|" + c.preferred);
        auto env = Env(c.resource);
        env.DefaultCouponType = c.preferred;
        checkout::TCouponItemRedeemModel dialog(env);
        dialog.Show();
        EXPECT_EQ(dialog.Platform(), c.platform);
        for (const auto &panel : dialog.Panels()) {
            EXPECT_FALSE(panel.Visible && (panel.Caption == "口碑" || panel.Caption == "支付宝")) << panel.Caption;
        }
    }
    checkout::TCouponItemRedeemModel dialog(Env());
    dialog.Show();
    // Visible panels stand 90 apart from 8 on, giving 8, 98 and 188, with no gap left for a hidden
    // one. Comparing the whole map also fails the test if an extra panel shows.
    std::map<std::string, int> left;
    for (const auto &panel : dialog.Panels())
        if (panel.Visible)
            left[panel.Caption] = panel.Left;
    EXPECT_EQ(left, (std::map<std::string, int>{{"美团", 8}, {"抖音", 98}, {"快手", 188}}));
    EXPECT_TRUE(dialog.FunctionKey(5)) << "the hidden 口碑 panel keeps its key";
    EXPECT_EQ(dialog.Platform(), "口碑");
}

// Each of the four codes must raise its own message on entry and leave the row list empty. One
// dialog serves them all, so a row left behind by an earlier refusal would still be seen at the
// end.
TEST_F(CouponItemRedeemTest, CodesThatCannotRedeemItemsAreRefusedBeforeAnyRow)
{
    ItemCoupon("抖音提货", 1, 0, {100});
    Ticket("购物券").TicketCategory = "购物抵用券";
    model::TTicketParam &threshold = ItemCoupon("门槛券", 1, 0, {100});
    threshold.TicketCategory = "商品券";
    threshold.TicketLimitMoney = 5;
    // Put after the last change made through the returned references. Tests that keep a type just
    // as ItemCoupon made it go without this call.
    PutTickets();
    Coupons(json::array({{{"code", "KB1"}, {"platform", "口碑"}, {"ticketType", "购物券"}},
                         {{"code", "DY7"},
                          {"platform", "抖音V2"},
                          {"details", json::array({{{"ticketStatus", true}, {"grouponType", 7},
                                                    {"ticketMsg", "抖音提货"}}})}}}));
    checkout::TCouponItemRedeemModel dialog(Env());
    dialog.Show();

    dialog.FunctionKey(8);
    kuaishouMode = 2;
    prompt.ExpectMessage("三方券码需要在小程序兑换成消费券后消费！");
    dialog.EditText = "KS1";
    dialog.EnterCode();

    dialog.FunctionKey(5);
    prompt.ExpectMessage("只有商品券，才能商品券核销");
    dialog.EditText = "KB1";
    dialog.EnterCode();

    // The panel is still the one chosen with key 5. An unknown code can only be refused after
    // asking the server, so it adds to the query count below.
    prompt.ExpectMessage("券号[NONE]不存在！");
    dialog.EditText = "NONE";
    dialog.EnterCode();

    // The type named 抖音提货 is an ordinary item coupon here, so the refusal has to come from the
    // grouponType of 7 in the server's answer, not from the local coupon type.
    dialog.FunctionKey(7);
    prompt.ExpectMessage("抖音提货券不支持商品券核销功能！");
    dialog.EditText = "DY7";
    dialog.EnterCode();
    EXPECT_TRUE(dialog.Rows().empty());
    // The three queries are KB1, NONE and DY7. KS1 was refused before a query was sent.
    EXPECT_EQ(Calls("BizJsonRPC.queryTicket"), 3u) << "the Kuaishou code never reached the server";
    EXPECT_TRUE(prompt.AllAnswered());
}

// One code with a timeCount of 3 becomes three rows, each with its own line and its own coupon.
// TicketDefaultValidDay carries the use number, 3, 2, 1 in row order, and at settlement that
// number ends up in the memo sent to the platform.
TEST_F(CouponItemRedeemTest, AMultiUseDouyinCouponGivesOneRowPerUseCountingDown)
{
    ItemCoupon("抖音次卡", 1, 0, {100});
    Coupons(json::array({{{"code", "DY3"},
                          {"platform", "抖音V2"},
                          {"uses", 3},
                          {"details", json::array({{{"ticketStatus", true}, {"grouponType", 3}, {"timeCount", 3},
                                                    {"ticketMsg", "抖音次卡"}, {"orderId", "O3"}}})}}}));
    checkout::TCouponItemRedeemModel dialog(Env());
    dialog.Show();
    // No function key is pressed, so the code is entered on the platform that Show picked.
    dialog.EditText = "DY3";
    dialog.EnterCode();
    // An assertion, not an expectation: the loop below indexes the rows and must not run when
    // there are fewer than three.
    ASSERT_EQ(dialog.Rows().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        dialog.ClickCheckBox(i, true);
    EXPECT_EQ(dialog.Lines().Count(), 3);
    const auto coupons = dialog.CheckedCoupons();
    ASSERT_EQ(coupons->Count(), 3);
    EXPECT_EQ(coupons->GetItems(0)->TicketDefaultValidDay, 3);
    EXPECT_EQ(coupons->GetItems(1)->TicketDefaultValidDay, 2);
    EXPECT_EQ(coupons->GetItems(2)->TicketDefaultValidDay, 1);
    EXPECT_EQ(dialog.RowCells(0)[3], "") << "Douyin rows show no code";

    // settled together, the coupon lines carry the uses counting down to the platform
    EXPECT_TRUE(dialog.Settle());
    EXPECT_EQ(Orders(), 1);
    // The three uses travel in a single consumeTicket call, as three entries of one list. Sending
    // one call per row would break the size check before the memos are compared.
    const auto consumed = server->JournalOf("BizJsonRPC.consumeTicket");
    ASSERT_EQ(consumed.size(), 1u);
    std::vector<std::string> memos;
    const json request = json::parse(consumed[0].ParamsText);
    for (const json &entry : request[0]["coupons"]["list"])
        memos.push_back(entry["memo"].get<std::string>());
    EXPECT_EQ(memos, (std::vector<std::string>{"电子券核销|次卡3", "电子券核销|次卡2", "电子券核销|次卡1"}));
}

// A count of 2 on one code gives two rows, and each ticked row adds a line. The lines are tied to
// the code and not to the row, so rows of one code cannot be unticked independently. With a single
// item in the type, the item choice is skipped and choices stays 0.
TEST_F(CouponItemRedeemTest, MeituanCountRowsShareTheirLinesAndASingleItemTypeNeedsNoChoice)
{
    ItemCoupon("美团券", 2, 0, {100});
    Coupons(json::array({{{"code", "MT2"}, {"platform", "美团"}, {"ticketType", "美团券"}, {"count", 2},
                          {"ticketValue", 20}}}));
    checkout::TCouponItemRedeemModel dialog(Env());
    dialog.Show();
    dialog.FunctionKey(6);
    dialog.EditText = "MT2";
    dialog.EnterCode();
    ASSERT_EQ(dialog.Rows().size(), 2u);
    dialog.ClickCheckBox(0, true);
    dialog.ClickCheckBox(1, true);
    EXPECT_EQ(choices, 0);
    ASSERT_EQ(dialog.Lines().Count(), 2);
    EXPECT_DOUBLE_EQ(dialog.Lines().GetItems(0)->OrderDetailAmount, 2) << "TicketItemOffsetAmount";
    // Both lines carry the code MT2, so clearing row 0 takes the line added by row 1 with it, and
    // the quantity total falls back to zero.
    dialog.ClickCheckBox(0, false);
    EXPECT_EQ(dialog.Lines().Count(), 0) << "unticking one row removes the lines of the code";
    EXPECT_EQ(dialog.CountText(), "数量合计：0.000");
}

// Both codes pass the entry checks and give a row. Their items are looked up when the row is
// ticked, so the refusal comes there and has to undo the tick and leave no line behind.
TEST_F(CouponItemRedeemTest, ARefusalLeavesTheRowUnticked)
{
    // Item 400 sells at no price.
    auto list = std::make_unique<model::TPosItemArray>();
    for (int num : {100, 200, 300, 400}) {
        auto item = itemstest::MakeItem(num, 1, "商品" + std::to_string(num));
        // The price is set before the item is moved into the list, because the local pointer no
        // longer owns it afterwards.
        if (num == 400)
            item->ItemRegularPrice = 0;
        list->Add(std::move(item));
    }
    // The cached list is replaced before the first dialog is built, so both dialogs see item 400
    // with its price of zero.
    host.RemoveCache2("FILTER", "POS_ITEM");
    host.AddCache2("FILTER", "POS_ITEM", std::move(list), -1, -1);
    // Item 999 is not among the four items cached above, which is what makes this coupon find no
    // goods.
    ItemCoupon("空券", 1, 0, {999});
    ItemCoupon("零价券", 1, 0, {400});
    Coupons(json::array({{{"code", "MT9"}, {"platform", "美团"}, {"ticketType", "空券"}},
                         {{"code", "MT0"}, {"platform", "美团"}, {"ticketType", "零价券"}}}));
    for (const auto &[code, refusal] : {std::pair<std::string, std::string>{"MT9", "未找到对应商品"},
                                        std::pair<std::string, std::string>{"MT0", "不能销售金额等于零的商品！"}}) {
        SCOPED_TRACE(code);
        // A new dialog for each code keeps the row of the first refusal out of the second case, so
        // row 0 is the code under test.
        checkout::TCouponItemRedeemModel dialog(Env());
        dialog.Show();
        dialog.FunctionKey(6);
        dialog.EditText = code;
        dialog.EnterCode();
        ASSERT_EQ(dialog.Rows().size(), 1u);
        prompt.ExpectMessage(refusal);
        dialog.ClickCheckBox(0, true);
        EXPECT_FALSE(dialog.Rows()[0].Ticked);
        EXPECT_EQ(dialog.Lines().Count(), 0);
        EXPECT_TRUE(prompt.AllAnswered());
    }
}

// Codes that fail a date, branch or minimum-spend rule are refused on entry and give no row. Dates
// are compared by day, not by time: a coupon is good through the whole of its last day and from
// the start of its first.
TEST_F(CouponItemRedeemTest, DatesBranchesAndMinimumSpendDecideWhetherACodeGivesRows)
{
    ItemCoupon("美团券", 1, 0, {100});
    ItemCoupon("抖音券", 1, 0, {100});
    ItemCoupon("门槛券", 1, 0, {100}).TicketLimitMoney = 5;
    // The three branch types differ in one entry. An applied list holding just branch 3 shuts this
    // till out, an exception entry of 7 shuts it out too, and an applied entry of 0 lets it in.
    ItemCoupon("外店券", 1, 0, {100}).GetAppliedBranchArray()->Add()->AppliedBranchNum = 3;
    ItemCoupon("除外券", 1, 0, {100}).GetOfflineExceptionBranchIds()->Add()->AppliedBranchNum = 7;
    ItemCoupon("通用券", 1, 0, {100}).GetAppliedBranchArray()->Add()->AppliedBranchNum = 0;
    PutTickets();
    // The till's clock reads 2024-03-01 09:30:15.
    const auto ms = [](const char *at) { return core::DateTimeToUnixMillis(core::StrToDateTime(at), true); };
    // A Meituan answer holds its type and end date at the top level, while a Douyin answer holds
    // them inside details. The start dates below are therefore set on details[0].
    const auto meituan = [](const std::string &code, const std::string &type) {
        return json{{"code", code}, {"platform", "美团"}, {"ticketType", type}, {"ticketValue", 10}};
    };
    const auto douyin = [](const std::string &code, const std::string &type) {
        return json{{"code", code},
                    {"platform", "抖音V2"},
                    {"details", json::array({{{"ticketStatus", true}, {"ticketMsg", type}}})}};
    };
    json expired = meituan("MTOLD", "美团券");
    expired["ticketValidDateMs"] = ms("2024-02-29 23:59:59");
    // The end date is midnight at the start of the till's own day, more than nine hours before the
    // clock's 09:30:15. Comparing full times would refuse it; comparing days accepts it.
    json lastDay = meituan("MTLAST", "美团券");
    lastDay["ticketValidDateMs"] = ms("2024-03-01 00:00:00");
    // A date this close to the epoch counts as no end date. Read literally, it would have expired
    // decades ago, yet the table expects a row.
    json noDate = meituan("MT1970", "美团券");
    noDate["ticketValidDateMs"] = ms("1970-01-05 00:00:00");
    json early = douyin("DYSOON", "抖音券");
    early["details"][0]["ticketStartDateMs"] = ms("2024-03-02 00:00:00");
    // The start lies at 23:00 on the till's day, still hours ahead of the clock, and the code is
    // accepted because the day has begun.
    json started = douyin("DYNOW", "抖音券");
    started["details"][0]["ticketStartDateMs"] = ms("2024-03-01 23:00:00");
    Coupons(json::array({expired, lastDay, noDate, early, started, meituan("MTLIMIT", "门槛券"),
                         douyin("DYOTHER", "外店券"), douyin("DYEXCEPT", "除外券"), douyin("DYALL", "通用券")}));
    struct Case
    {
        int key; //!< F6 美团, F7 抖音
        std::string code;
        std::string refusal; //!< empty: the code gives its row
    };
    const std::vector<Case> cases{
        {6, "MTOLD", "券号[MTOLD]已过有效期[2024-02-29]，无法使用！"},
        {6, "MTLAST", ""},
        {6, "MT1970", ""},
        {7, "DYSOON", "券号[DYSOON]未到券有效期[2024-03-02]，无法使用！"},
        {7, "DYNOW", ""},
        {6, "MTLIMIT", "商品券设置最低消费金额应该为零，才能使用！"},
        {7, "DYOTHER", "消费券类型[外店券]总部设置不允许在当前门店使用！"},
        {7, "DYEXCEPT", "消费券类型[除外券]总部设置不允许在当前门店使用！"},
        {7, "DYALL", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        checkout::TCouponItemRedeemModel dialog(Env());
        dialog.Show();
        dialog.FunctionKey(c.key);
        // The message is announced before the code is entered because the refusal is raised inside
        // EnterCode.
        if (!c.refusal.empty())
            prompt.ExpectMessage(c.refusal);
        dialog.EditText = c.code;
        dialog.EnterCode();
        EXPECT_EQ(dialog.Rows().size(), c.refusal.empty() ? 1u : 0u);
        EXPECT_TRUE(prompt.AllAnswered());
    }
}

// Jin and client price change how a line is shown, not what it holds. In jin the quantity doubles
// and the price halves, so 1.5 at 20.00 reads as 3.000 at 10.00 and the money stays 30.00 both
// ways.
TEST_F(CouponItemRedeemTest, TheLinesShowJinAssistQuantitiesAndTheClientPrice)
{
    ItemCoupon("称重券", 1, 0, {100, 200});
    Coupons(json::array({{{"code", "MTW"}, {"platform", "美团"}, {"ticketType", "称重券"}}}));
    struct Case
    {
        bool jin;
        bool clientPrices;
        double assist;
        std::string quantity;
        std::string price;
    };
    // The assist quantity appears in brackets after the quantity when it is not zero, and the
    // client price after the price when its switch is on. The assist quantity is not doubled: 2
    // stays 2.00 beside 3.000.
    const std::vector<Case> cases{
        {false, false, 0, "1.500", "20.00"},
        {true, false, 0, "3.000", "10.00"},
        {true, false, 2, "3.000(2.00)", "10.00"},
        {false, true, 0, "1.500", "20.00(18.50)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.quantity + " " + c.price);
        Sale().ShowClientHisoryPrice = c.clientPrices;
        auto env = Env();
        env.OrderJin = c.jin;
        env.ChooseItems = [&c](const model::TTicketParam &, const std::string &code) {
            auto lines = std::make_unique<model::TPosOrderDetailArray>();
            model::TPosOrderDetail *line = lines->Add();
            auto item = itemstest::MakeItem(100, 1, "苹果");
            item->ItemUnit = "公斤";
            line->SetPosItem(std::move(item));
            line->OrderDetailItem = "苹果";
            line->OrderDetailAmount = 1.5;
            line->OrderDetailAssistAmount = c.assist;
            line->OrderDetailPrice = 20;
            line->OrderDetailClientPrice = 18.5;
            line->OrderDetailPaymentMoney = 30;
            // The lot number holds the coupon code while the dialog is open; this is how a line is
            // tied to its row.
            line->OrderDetailLotNumber = code;
            return lines;
        };
        checkout::TCouponItemRedeemModel dialog(env);
        TickMeituanCode(dialog, "MTW");
        ASSERT_EQ(dialog.Lines().Count(), 1);
        const std::vector<std::string> cells = dialog.LineCells(0);
        EXPECT_EQ(cells[2], c.quantity);
        EXPECT_EQ(cells[3], c.price);
        EXPECT_EQ(cells[4], "30.00");
        // The totals ignore the jin display: the quantity stays at 1.500 even where the cell reads
        // 3.000. The coupon value equals the line's money although this code has no ticketValue.
        EXPECT_EQ(dialog.CountText(), "数量合计：1.500");
        EXPECT_EQ(dialog.MoneyText(), "商品合计：30.00");
        EXPECT_EQ(dialog.CouponValueText(), "券总抵用：30.00");
    }
}

// Follows one redemption from the refusal with nothing ticked to the stored order. The coupon
// covers the goods in full, so the order still gets one payment, in cash, with zero paid and zero
// received. Success empties the dialog, which lets it close without a question.
TEST_F(CouponItemRedeemTest, SettlementRedeemsOnceAndStoresOneCompletedOrder)
{
    ItemCoupon("美团券", 1, 0, {100});
    Coupons(json::array({{{"code", "MT1"}, {"platform", "美团"}, {"ticketType", "美团券"}, {"ticketValue", 10}}}));
    checkout::TCouponItemRedeemModel dialog(Env());
    dialog.Show();
    prompt.ExpectMessage("请选择电子券！");
    EXPECT_FALSE(dialog.Settle());

    dialog.FunctionKey(6);
    dialog.EditText = "MT1";
    dialog.EnterCode();
    dialog.ClickCheckBox(0, true);
    const bool settled = dialog.Settle();
    EXPECT_TRUE(settled);
    EXPECT_EQ(Calls("BizJsonRPC.consumeTicket"), 1u);
    EXPECT_EQ(Orders(), 1);
    EXPECT_EQ(Payments(), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM payment WHERE payment_money <> 0 OR payment_receive <> 0"), 0);
    // Comparing the whole map checks that each service ran once and that no other one was
    // recorded.
    EXPECT_EQ(ran, (std::map<std::string, int>{{checkout::service::WriteOffOrderCoupons, 1},
                                               {checkout::service::SendConsumeMarketTickets, 1},
                                               {checkout::service::StartPosOrderUpload, 1}}));
    EXPECT_EQ(receipts.Printed.size(), 1u);
    EXPECT_TRUE(dialog.Rows().empty());
    EXPECT_EQ(dialog.Order(), nullptr);
    EXPECT_TRUE(dialog.Close());
    EXPECT_TRUE(prompt.AllAnswered());

    // The customer display shows no change and nothing received; the progress window follows
    // the services and closes with the settlement.
    EXPECT_EQ(devices.Calls, (std::vector<std::string>{"change:0.00", "paid:0.00/0.00"}));
    // Captions and steps go into one list in the order shown, so a step reported before the window
    // opened would fail the comparison.
    std::vector<std::string> progress;
    for (const auto &shown : prompt.Shown())
        if (shown.kind == testsupport::PromptKind::Progress)
            progress.push_back(shown.caption);
        else if (shown.kind == testsupport::PromptKind::ProgressStep)
            progress.push_back(shown.detail + " " + shown.text);
    EXPECT_EQ(progress, (std::vector<std::string>{"开始券核销", "80 正在应用营销活动", "85 正在应用营销活动",
                                                  "90 正在打印结账小票"}));
    EXPECT_EQ(prompt.ProgressCloses(), 1);

    ASSERT_EQ(receipts.Printed.size(), 1u);
    // The receipt recorder keeps the order number, which is used to read the order back from the
    // database instead of trusting the dialog's copy.
    const auto stored = orders.Read(receipts.Printed[0]);
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(model::StateContains(*stored->GetOrderState(), model::PosOrderStateCompleted()));
    ASSERT_EQ(stored->GetPaymentArray()->Count(), 1);
    EXPECT_EQ(stored->GetPaymentArray()->GetItems(0)->PaymentPayBy, "现金");
    int couponLines = 0;
    // The stored order mixes item lines and coupon lines. Each kind has its own check: the coupon
    // must be marked redeemed, and the item must have lost the code that tied it to a row.
    for (int i = 0; i < stored->GetPosOrderDetailArray()->Count(); ++i) {
        const model::TPosOrderDetail &line = *stored->GetPosOrderDetailArray()->GetItems(i);
        if (line.OrderDetailType == "消费券") {
            ++couponLines;
            EXPECT_EQ(line.OrderDetailCouponState, 0) << "redeemed";
            EXPECT_EQ(line.OrderDetailTicketUuid, "PMT1") << "the platform's code";
        } else {
            EXPECT_EQ(line.OrderDetailLotNumber, "") << "the item line is no longer tied to its code";
        }
    }
    EXPECT_EQ(couponLines, 1);
}

// The receipt is printed after the order is committed, so a printer failure can no longer undo the
// sale. Settle still returns true, and the cashier gets a warning box where a failed settlement
// would return false.
TEST_F(CouponItemRedeemTest, AReceiptThatFailsAfterTheRedemptionIsLoggedAndShownInAWarningBox)
{
    ItemCoupon("美团券", 1, 0, {100});
    Coupons(json::array({{{"code", "MT1"}, {"platform", "美团"}, {"ticketType", "美团券"}, {"ticketValue", 10}}}));
    receipts.Failure = "打印机缺纸";
    testsupport::LogCapture log;
    checkout::TCouponItemRedeemModel dialog(Env());
    TickMeituanCode(dialog, "MT1");
    prompt.Expect(testsupport::PromptKind::SystemBox);
    EXPECT_TRUE(dialog.Settle()) << "the redemption still counts";
    EXPECT_EQ(Orders(), 1);
    bool shown = false;
    for (const auto &p : prompt.Shown())
        if (p.kind == testsupport::PromptKind::SystemBox)
            shown = p.caption == "警告" && p.text == "支付操作完成，打印单据时发生错误：打印机缺纸";
    EXPECT_TRUE(shown);
    // The log text runs straight on into the printer's message, while the box puts a full-width
    // colon between them; the two strings differ on purpose.
    EXPECT_EQ(log.Count("支付操作完成，打印单据时发生错误打印机缺纸"), 1u);
    EXPECT_TRUE(prompt.AllAnswered());
}

// The platform has redeemed the coupon and the journal is written, but the order is not yet
// completed. Recovery must finish it from the journal and the database alone, without redeeming
// again or adding a second order or payment.
TEST_F(CouponItemRedeemTest, ATillStoppedAfterTheJournalSettlesTheRedeemedOrderAtTheNextStart)
{
    ItemCoupon("美团券", 1, 0, {100});
    Coupons(json::array({{{"code", "MT1"}, {"platform", "美团"}, {"ticketType", "美团券"}, {"ticketValue", 10}}}));
    checkout::TCouponItemRedeemModel dialog(Env());
    TickMeituanCode(dialog, "MT1");
    // The stop is thrown where the observer hears of the journal, past every catch of the
    // settlement: nothing after it runs, as when the till is killed there.
    struct Stopped
    {
    };
    // Stopped does not derive from std::exception, so handlers for that type let it through. The
    // runtime_error thrown at this same point in later tests is caught, and Settle returns false.
    observer.OnPoint = [](checkout::SettlePoint point, const std::string &) {
        if (point == checkout::SettlePoint::JournalWritten)
            throw Stopped{};
    };
    EXPECT_THROW(dialog.Settle(), Stopped);
    // Cleared so that no later step reaching the observer can throw again.
    observer.OnPoint = nullptr;
    ASSERT_NE(dialog.Order(), nullptr);
    const std::string orderNo = dialog.Order()->OrderNo;
    const std::string completed = "SELECT COUNT(*) FROM pos_order WHERE BIN_AND(order_state_code, 4) = 4";
    EXPECT_EQ(Scalar(completed), 0);
    EXPECT_EQ(journal.Files().size(), 1u);

    // Phase A alone turns the order into a completed one. Each phase gets its own SettleRecovery,
    // so whatever phase B needs has to come from the journal, the database and the parts handed to
    // it.
    checkout::SettleRecovery(journal, orders, pool.get()).RunPhaseA();
    EXPECT_EQ(Scalar(completed), 1);
    prompt.ExpectMessage(core::Format("单据[%s]已调整为已收款。", orderNo));
    checkout::SettleRecovery(journal, orders, pool.get()).RunPhaseB(CommitParts());
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_EQ(Orders(), 1);
    EXPECT_EQ(Payments(), 1);
    // Still the one call made before the stop: recovery takes the redemption as done.
    EXPECT_EQ(Calls("BizJsonRPC.consumeTicket"), 1u);
    EXPECT_EQ(ran[checkout::service::StartPosOrderUpload], 1);
    const auto stored = orders.Read(orderNo);
    ASSERT_NE(stored, nullptr);
    int redeemed = 0;
    for (int i = 0; i < stored->GetPosOrderDetailArray()->Count(); ++i)
        redeemed += stored->GetPosOrderDetailArray()->GetItems(i)->OrderDetailType == "消费券"
                    && stored->GetPosOrderDetailArray()->GetItems(i)->OrderDetailCouponState == 0;
    EXPECT_EQ(redeemed, 1) << "settled with its coupon as redeemed";
}

// The platform ties MT1 to another order, so Settle stops before redeeming. The order is already
// saved by then, but without a payment. The row stays ticked with an 异常 mark, and settling stays
// enabled.
TEST_F(CouponItemRedeemTest, ARefusedCouponIsMarkedAndNothingIsStoredAsSettled)
{
    ItemCoupon("美团券", 1, 0, {100});
    // The look-up still calls it usable; the check before the redemption finds it spent.
    Coupons(json::array({{{"code", "MT1"}, {"platform", "美团"}, {"ticketType", "美团券"}, {"ticketValue", 10},
                          {"ticketStatus", true}, {"relateOrderNo", "OTHER-1"}}}));
    checkout::TCouponItemRedeemModel dialog(Env());
    TickMeituanCode(dialog, "MT1");
    prompt.Expect(testsupport::PromptKind::Message);
    EXPECT_FALSE(dialog.Settle());
    EXPECT_TRUE(dialog.SettleEnabled());
    EXPECT_EQ(Payments(), 0);
    ASSERT_NE(dialog.Order(), nullptr);
    EXPECT_TRUE(dialog.Rows()[0].Ticked);
    EXPECT_EQ(dialog.RowCells(0)[1], "(异常)美团券");
    // Closing voids the saved order: no coupon was spent.
    EXPECT_TRUE(dialog.Close());
    // Closing asks no question here, unlike after a redemption, and there is nothing to cancel at
    // the platform.
    EXPECT_EQ(Calls("BizJsonRPC.cancelConsumeTicket"), 0u);
    EXPECT_TRUE(prompt.AllAnswered());
}

// The commit fails after the platform has redeemed the coupon. The dialog has to remember that: a
// second Settle repeats the commit without another consumeTicket, and Close asks before giving the
// redemption up. Answering no changes nothing, and the order can still be settled.
TEST_F(CouponItemRedeemTest, AFailedCommitRepeatsOnlyTheCommitAndClosingReversesTheRedemption)
{
    ItemCoupon("美团券", 1, 0, {100});
    Coupons(json::array({{{"code", "MT1"}, {"platform", "美团"}, {"ticketType", "美团券"}, {"ticketValue", 10}}}));
    checkout::TCouponItemRedeemModel dialog(Env());
    TickMeituanCode(dialog, "MT1");
    bool failOnce = true;
    observer.OnPoint = [&failOnce](checkout::SettlePoint point, const std::string &) {
        // The exchange returns true once and false from then on. It stands after the point check,
        // so other points do not use up the single failure.
        if (point == checkout::SettlePoint::JournalWritten && std::exchange(failOnce, false))
            throw std::runtime_error("磁盘已满");
    };
    prompt.Expect(testsupport::PromptKind::SystemBox);
    EXPECT_FALSE(dialog.Settle()) << "the commit fails once";
    EXPECT_EQ(Calls("BizJsonRPC.consumeTicket"), 1u);

    prompt.ExpectConfirm("电子券已核销，是否撤销核销后关闭？").Answer(false);
    EXPECT_FALSE(dialog.Close()) << "no stays with the order";
    EXPECT_EQ(Calls("BizJsonRPC.cancelConsumeTicket"), 0u);
    // Flag 16 marks a voided order. It is tested as one bit because the state code can hold other
    // flags as well.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_order WHERE BIN_AND(order_state_code, 16) <> 0"), 0);
    ASSERT_NE(dialog.Order(), nullptr);

    EXPECT_TRUE(dialog.Settle());
    EXPECT_EQ(Calls("BizJsonRPC.consumeTicket"), 1u) << "the redemption is never repeated";
    EXPECT_EQ(Orders(), 1);
    EXPECT_EQ(Payments(), 1);
    EXPECT_TRUE(prompt.AllAnswered());
}

// After a redemption, closing with yes first cancels at the platform and voids the order only when
// that succeeds. The order matters: voiding first would leave a spent coupon with no order if the
// platform then refused.
TEST_F(CouponItemRedeemTest, ClosingAfterARedemptionCancelsItAtThePlatformAndVoidsTheOrder)
{
    ItemCoupon("美团券", 1, 0, {100});
    Coupons(json::array({{{"code", "MT1"}, {"platform", "美团"}, {"ticketType", "美团券"}, {"ticketValue", 10}}}));
    checkout::TCouponItemRedeemModel dialog(Env());
    TickMeituanCode(dialog, "MT1");
    observer.OnPoint = [](checkout::SettlePoint point, const std::string &) {
        if (point == checkout::SettlePoint::JournalWritten)
            throw std::runtime_error("磁盘已满");
    };
    prompt.Expect(testsupport::PromptKind::SystemBox);
    EXPECT_FALSE(dialog.Settle());

    // The planned fault hits the first cancellation and not the second. The refused call is
    // counted too, hence two calls in the end.
    server->PlanFault("BizJsonRPC.cancelConsumeTicket", {fakecenter::TenantFault::Kind::ErrorWithCode, 501, "撤销失败"});
    prompt.ExpectConfirm("电子券已核销，是否撤销核销后关闭？").Answer(true);
    prompt.Expect(testsupport::PromptKind::Message);
    EXPECT_FALSE(dialog.Close()) << "a refused reversal keeps the dialog and the order";

    prompt.ExpectConfirm("电子券已核销，是否撤销核销后关闭？").Answer(true);
    EXPECT_TRUE(dialog.Close());
    EXPECT_EQ(Calls("BizJsonRPC.cancelConsumeTicket"), 2u);
    // Redeeming ties the coupon to an order through relateOrderNo, the same field that blocks MT1
    // in the test of a refused coupon. Its absence shows the cancellation reached the platform's
    // data.
    EXPECT_FALSE(server->Tenant("1001").DataSet("platformCoupons")[0].contains("relateOrderNo"))
        << "the coupon is usable again";
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_order WHERE BIN_AND(order_state_code, 16) <> 0"), 1)
        << "the order is voided";
    EXPECT_TRUE(prompt.AllAnswered());
}

// The quantities of all items together must match the coupon's allowance of 2. Too many, too few
// and none at all have separate messages, and after a refusal no lines are taken.
TEST_F(CouponItemRedeemTest, TheItemChoiceAcceptsOnlyTheCouponsQuantity)
{
    model::TTicketParam &coupon = ItemCoupon("组合券", 2, 0, {100, 200});
    struct Case
    {
        double first;
        double second;
        std::string refusal; //!< empty: accepted
    };
    // Small rounding is forgiven: 1.00005 + 0.99996 is 2.00001 and passes, while 2.001 and 1.999
    // are refused. Two zeros are also below 2 but get their own message, so that check comes
    // before the one for too few.
    const std::vector<Case> cases{
        {1, 1, ""},
        {1.00005, 0.99996, ""},
        {1.001, 1, "商品数量已超过券最大抵扣商品数量[2.000]！"},
        {0.999, 1, "商品数量小于券最大抵扣商品数量[2.000]！"},
        {0, 0, "选择商品请输入对应的数量！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + "+" + std::to_string(c.second));
        checkout::TTouchSelectItemEnv env;
        env.Prompt = &prompt;
        checkout::TTouchSelectItemModel choice(env, coupon, "MT1");
        ASSERT_EQ(choice.Rows().size(), 2u);
        EXPECT_EQ(choice.Label(), "组合券:(可选数量2.000)");
        choice.SetQuantity(0, c.first);
        choice.SetQuantity(1, c.second);
        if (!c.refusal.empty())
            prompt.ExpectMessage(c.refusal);
        EXPECT_EQ(choice.Ok(), c.refusal.empty());
        if (c.refusal.empty()) {
            // One line comes back for each item with a quantity, here two.
            const auto lines = choice.TakeLines();
            ASSERT_EQ(lines->Count(), 2);
            EXPECT_EQ(lines->GetItems(0)->OrderDetailLotNumber, "MT1") << "the line is tied to its code";
        }
        EXPECT_TRUE(prompt.AllAnswered());
    }
}

} // namespace
} // namespace checkouttest
