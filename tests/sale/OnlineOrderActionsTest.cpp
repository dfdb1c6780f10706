// The online-order screen's actions against the tenant server's platform on loopback: the
// receipt order built from a copy, the take-over with its checks, its receipt and its close, a
// take-over whose answer is lost (dropped after or before the platform did it, the read
// failing, a crash leaving the acceptance behind), pick-up marks by tick box, the reprint and
// packing done.
#include "OnlineOrderFixture.h"
#include "UiTestApp.h"
#include "config/AppPaths.h"
#include "params/documents/PendingDocumentStore.h"
#include "sale/LargeOrderEnd.h"
#include "sale/online/OmsCompletionWait.h"
#include "sale/online/OmsOrderActions.h"
#include "sale/online/OmsReceiptOrder.h"
#include "sale/views/OmsCompletionWaitView.h"
#include "support/DeviceFakes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include <gmock/gmock.h>

namespace sale::testing {
namespace {

using fakecenter::TenantFault;
using nlohmann::json;
using online::TOmsActionsEnv;
using online::TOmsOrderActions;
using online::TOnlineOrderScreenModel;
using testsupport::PromptKind;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Builds one order line in the platform's JSON form. By default it matches nothing special: refund
// status 4 still gives a receipt line, and total_kiv_num starts equal to num. The money fields
// stay at 10.0 whatever num is, so a test that depends on amounts overwrites the single keys it
// needs.
json Item(int id, const std::string &kiv, const std::string &title, int num = 1)
{
    return {{"id", id},         {"kiv_item_id", kiv}, {"num", num},         {"title", title},
            {"refund_status", 4}, {"total_kiv_num", num}, {"total_fee", 10.0}, {"payment", 10.0},
            {"raw_money", 10.0},  {"price", 10.0}};
}

//! A pick-up order on platform 58 ready to be handed out.
json ReadyOrder(const std::string &id, const std::string &number)
{
    json order = OmsOrder(id, number);
    order["deliverable"] = true;
    order["raw_money"] = 12.5;
    // The id is a string here, while the till looks items up by number. "11" is the number of the
    // apple that the test class's constructor puts in the item map, so the line matches; tests of
    // unmatched items swap in "", "x" or "99".
    order["order_items"] = json::array({Item(1, "11", "苹果")});
    return order;
}

class OnlineOrderActionsTest : public OnlineOrderTest
{
protected:
    OnlineOrderActionsTest()
        : paths(programDir.Path())
        , pending(paths, clock)
    {
        // Tests match nearly every order line to this one item. The map holds a shared pointer, so
        // a derived fixture can change the item after this constructor has run and the till sees
        // the change.
        auto apple = std::make_shared<model::TPosItem>();
        apple->ItemNum = 11;
        apple->ItemName = "苹果";
        apple->ItemUnit = "kg";
        items[11] = apple;
        // The packing notice goes through the gateway.
        services::oms::TOmsContext signing;
        signing.SigningKey = kOmsKey;
        signing.Clock = &clock;
        signing.GatewayConfigured = true;
        oms = services::oms::CoOMSRpcService::Create(*callers, signing);
        TOnlineOrderEnvFill(signing);
    }

    // Two kinds of setting meet here. The callbacks capture the fixture and read members such as
    // printFailure, weights and waitAnswer when they are called, so a test may change those at any
    // time. The flags near the end are copied, so a test must set them before the first Screen()
    // or drop the screen first.
    TOmsActionsEnv ActionsEnv()
    {
        TOmsActionsEnv e;
        e.Queries = queries.get();
        e.Prompt = &prompt;
        e.Pending = &pending;
        // Run for each till that is asked for, so the time and the shift are those of that moment
        // and not of the moment the environment was built.
        e.Till = [this] {
            online::TOmsReceiptTill till;
            till.BookCode = "4020";
            till.BranchNum = 5;
            till.StorehouseNum = 2;
            till.UserName = "张三";
            till.MachineId = "M1";
            till.Now = clock.Now();
            till.Shift = state.Shift;
            // A number missing from the map gives null, which is how an item such as "99" comes to
            // count as unmatched although its id is a valid number.
            till.FindItem = [this](int num) -> std::shared_ptr<const model::TPosItem> {
                const auto it = items.find(num);
                return it == items.end() ? nullptr : it->second;
            };
            return till;
        };
        // The failure is thrown before the number is recorded, so printed lists only receipts that
        // came out.
        e.PrintReceipt = [this](const model::TPosOrder &order, const online::TOmsReceiptDiscounts &) {
            if (!printFailure.empty())
                throw core::Exception(printFailure);
            printed.push_back(order.OrderNo);
        };
        // The count lets a test prove that nobody was asked. The name and phone come back joined
        // in the tests' expectations as "王五;139".
        e.SelectWaiter = [this]() -> std::optional<online::TOmsPicker> {
            ++waiterAsks;
            return online::TOmsPicker{"王五", "139"};
        };
        e.UserName = "张三";
        e.UserPhone = "138";
        e.Now = [this] { return clock.Now(); };
        // Hands out the planned readings from the front, one for each call. Both an empty queue
        // and an empty entry mean that the scale gave no weight. The price is recorded first, so
        // it is known even for a reading that fails.
        e.ReadScaleWeight = [this](double price) -> std::optional<double> {
            scalePrices.push_back(price);
            if (weights.empty())
                return std::nullopt;
            const std::optional<double> w = weights.front();
            weights.erase(weights.begin());
            return w;
        };
        e.LevelPrice = [](const model::TPosItem &item) { return item.ItemRegularPrice; };
        e.UnitName = [](const model::TPosItem &item) { return item.ItemUnit; };
        // Stands in for the waiting box: it returns at once with the planned answer and keeps the
        // text and the order number, joined by "|", for the test to compare.
        e.WaitComplete = [this](const std::string &text, const std::string &number) {
            waits.push_back(text + "|" + number);
            return waitAnswer;
        };
        // From here the flags are taken by value; changing the member later has no effect on
        // actions already built.
        e.OnlineOrderTesvarAddItemWeightFlag = mustWeigh;
        e.ShowPrintTips = printTips;
        e.AnyCardTypeTenant = anyCardType;
        e.PosFetchOrderCheckPickOperator = checkPickOperator;
        e.FetchOrderOnlyScanConsume = scanOnly;
        e.ReturnFreeHeap = [this] { ++givenBack; };
        return e;
    }

    //! The screen with its actions, as the program wires them.
    TOnlineOrderScreenModel &Screen()
    {
        // Built on first use, so that a test can set its flags beforehand. After screen.reset()
        // the next call makes new actions as well as a new screen, both with the flags as they
        // stand then.
        if (!screen) {
            actions = std::make_unique<TOmsOrderActions>(ActionsEnv());
            online::TOnlineOrderScreenEnv screenEnv = ScreenEnv();
            screenEnv.FetchOrderOnlyScanConsume = scanOnly;
            // The callbacks reach the actions through the fixture's pointer, so the screen must
            // not outlive them; the old actions are replaced only when no screen exists.
            screenEnv.OrderAction = [this](TOnlineOrderScreenModel &m, const std::string &a) { return actions->Run(m, a); };
            screenEnv.OrderShown = [this](TOnlineOrderScreenModel &m) { actions->OrderShown(m); };
            screen = std::make_unique<TOnlineOrderScreenModel>(std::move(screenEnv), false);
            screen->Show();
        }
        return *screen;
    }
    //! The orders listed and the first shown, as the find of a scanned code leaves them.
    TOnlineOrderScreenModel &Opened(json orders)
    {
        // The orders go to both sides: to the server, where the actions read and change them, and
        // below into the list that the screen opens with. With only the list, a read from the
        // platform would not find them.
        PutOrders(orders);
        online::TOnlineOrderList list;
        for (const json &o : orders)
            list.push_back(TOMSOrderJsonOf(o));
        TOnlineOrderScreenModel &om = Screen();
        om.OpenWithList(std::move(list));
        return om;
    }
    static services::json::TOMSOrderJson TOMSOrderJsonOf(const json &o)
    {
        // The order passes through its text form to get from the test's JSON type to the one the
        // services parse.
        const services::TJsonValue value = services::TJsonValue::parse(o.dump());
        // FromJson reads the platform's object as it comes.
        return *services::json::TOMSOrderJson::FromJson(&value);
    }
    // Counts verifications that the platform carried out, not requests sent: a request answered
    // with a 502 leaves this at zero.
    std::size_t Verifies() { return Ledger().Count("verify"); }

    config::AppPaths paths;
    // Built from paths and the clock, so it has to stay declared after paths; members are
    // initialised in the order of declaration.
    params::PendingDocumentStore pending;
    // Declared before the screen, so that the screen, whose callbacks call into the actions, is
    // destroyed first.
    std::unique_ptr<TOmsOrderActions> actions;
    std::unique_ptr<TOnlineOrderScreenModel> screen;
    std::vector<std::string> printed;
    // When not empty, PrintReceipt throws it as the error text.
    std::string printFailure;
    int waiterAsks = 0;
    std::vector<std::optional<double>> weights;
    std::vector<double> scalePrices;
    std::vector<std::string> waits;
    // What WaitComplete returns: true for a payment that came in, false for one given up.
    bool waitAnswer = false;
    bool mustWeigh = false;
    bool printTips = false;
    bool anyCardType = false;
    bool checkPickOperator = false;
    bool scanOnly = false;
    //! The times the heap's free memory was given back.
    int givenBack = 0;
};

// --- the receipt order ------------------------------------------------------------------------

class OmsReceiptOrderTest : public OnlineOrderActionsTest
{
protected:
    // Runs either of the two builders on the same order: the one for the take-over or the one for
    // the reprint. A shownPlatform of 0 means the order's own platform. The result is null when
    // the builder refuses the order, and the refusal's message must have been planned on the
    // prompt beforehand.
    std::unique_ptr<model::TPosOrder> Build(const json &o, bool reprint = false, int shownPlatform = 0)
    {
        source = TOMSOrderJsonOf(o);
        const services::json::TOMSOrderJson before = source;
        // The environment is a temporary that is gone after this line. The till stays usable
        // because its callbacks capture the fixture and not the environment.
        online::TOmsReceiptTill till = ActionsEnv().Till();
        till.Prompt = &prompt;
        std::unique_ptr<model::TPosOrder> built =
            reprint ? online::BuildPrintOrder(source, true, titles, unmatched, till)
                    : online::BuildReceiptOrder(source, false, "", unmatched, till,
                                                shownPlatform ? shownPlatform : source.Platform);
        // The items are compared as JSON text, so a change to any item field that ItemsToJson
        // writes shows up here.
        EXPECT_EQ(TOMSOrderJson::ItemsToJson(source).dump(), TOMSOrderJson::ItemsToJson(before).dump())
            << "building leaves the shown order as it is";
        return built;
    }
    using TOMSOrderJson = services::json::TOMSOrderJson;
    TOMSOrderJson source;
    std::string titles;
    bool unmatched = false;
};

// One order with four kinds of item: a plain one, one refunded in part, one in refund and a
// giveaway. Three of them become lines, and the order's money is split over two payments.
TEST_F(OmsReceiptOrderTest, NumbersLinesAndPayments)
{
    json o = ReadyOrder("A1", "123");
    // The payments are made from this amount: 5.0 of it was paid in points, which leaves 30.0 -
    // 5.0 = 25.0 for the platform's own payment. The raw money of 32.0 appears in neither.
    o["payment"] = 30.0;
    o["raw_money"] = 32.0;
    o["point_money"] = 5.0;
    json partly = Item(2, "11", "梨", 3);
    // One of three pieces is refunded, so 3 - 1 = 2 remain online and the quantity shrinks in
    // proportion: 1.5 * 2 / 3 = 1.0. Status 14 keeps the line, whereas status 9 on the next item
    // drops it.
    partly["refund_status"] = 14;
    partly["refunded_num"] = 1;
    partly["total_kiv_num"] = 1.5;
    json refunded = Item(3, "11", "桃");
    refunded["refund_status"] = 9;
    json gift = Item(4, "11", "赠品");
    gift["is_giveaway"] = true;
    // For a giveaway the fee turns up as the line's discount, while its online price becomes 0.
    gift["total_fee"] = 4.0;
    o["order_items"] = json::array({Item(1, "11", "苹果"), partly, refunded, gift});

    const auto takeOver = Build(o);
    ASSERT_TRUE(takeOver);
    EXPECT_EQ(takeOver->OrderNo, "ZXDD_123");
    EXPECT_EQ(takeOver->OrderExternalNo, "ZXDD_123");
    EXPECT_EQ(takeOver->OrderRefBillNo, "123");
    EXPECT_EQ(takeOver->StorehouseNum, 2);
    EXPECT_EQ(takeOver->ShiftTableNum, 3);
    model::TPosOrderDetailArray &lines = *takeOver->GetPosOrderDetailArray();
    ASSERT_EQ(lines.Count(), 3) << "the item in refund 9 gives no line";
    EXPECT_NEAR(lines.GetItems(1)->OrderDetailAmount, 1.0, 1e-9) << "two thirds of 1.5";
    EXPECT_EQ(lines.GetItems(1)->OrderDetailOnlineQty, 2);
    model::TPosOrderDetail &present = *lines.GetItems(2);
    EXPECT_EQ(present.GetOrderDetailState()->Name, "赠送");
    EXPECT_DOUBLE_EQ(present.OrderDetailDiscount, 4.0);
    EXPECT_DOUBLE_EQ(present.OrderDetailOnlinePrice, 0);
    model::TPaymentArray &payments = *takeOver->GetPaymentArray();
    ASSERT_EQ(payments.Count(), 2);
    EXPECT_EQ(payments.GetItems(0)->PaymentPayBy, "线上积分支付");
    EXPECT_DOUBLE_EQ(payments.GetItems(0)->PaymentMoney, 5.0);
    EXPECT_EQ(payments.GetItems(1)->PaymentPayBy, "美团支付");
    EXPECT_DOUBLE_EQ(payments.GetItems(1)->PaymentMoney, 25.0);
    EXPECT_EQ(takeOver->GetPosClient()->ClientName, "李四");

    // The same order gives another number on a reprint, so the two slips can be told apart: the
    // prefix is ZXDD_TRAN instead of ZXDD_.
    const auto reprint = Build(o, true);
    ASSERT_TRUE(reprint);
    EXPECT_EQ(reprint->OrderNo, "ZXDD_TRAN123");
}

// The reprint of an order still under way (a 配货单) names when it was placed, leaves out an
// expected delivery the platform wrote as "null", and lists items sent without a refund
// status; an item in refund is still left out.
TEST_F(OmsReceiptOrderTest, AReprintShowsThePlacedTimeTheDeliveryAndTheItemsWithoutRefundStatus)
{
    json o = ReadyOrder("A1", "123");
    o["status"] = 13;
    o["created_at"] = "2024-03-01 08:15:30";
    // This is the four-letter string and not a JSON null, so a check for a missing value alone
    // would let it through to the slip.
    o["expected_delivery_time"] = "null";
    json plain = Item(1, "11", "苹果", 2);
    // The key is removed altogether. A missing status has to count as "not in refund", unlike the
    // 7 of the next item.
    plain.erase("refund_status");
    json refunding = Item(2, "11", "梨");
    refunding["refund_status"] = 7;
    o["order_items"] = json::array({plain, refunding});

    const auto reprint = Build(o, true);
    ASSERT_TRUE(reprint);
    EXPECT_EQ(core::FormatDateTime("yyyy-mm-dd hh:nn:ss", reprint->OrderTime), "2024-03-01 08:15:30");
    EXPECT_EQ(reprint->ExpectedDeliveryTime, "");
    ASSERT_EQ(reprint->GetPosOrderDetailArray()->Count(), 1) << "the item in refund 7 gives no line";
    EXPECT_EQ(reprint->GetPosOrderDetailArray()->GetItems(0)->OrderDetailItem, "苹果");

    // Without a time from the platform the reprint shows the till's now; a delivery time stays.
    o.erase("created_at");
    o["expected_delivery_time"] = "2024-03-01 12:00";
    const auto untimed = Build(o, true);
    ASSERT_TRUE(untimed);
    // An exact comparison works because both times are read from the fixture's clock.
    EXPECT_EQ(untimed->OrderTime.Value(), ActionsEnv().Till().Now.Value());
    EXPECT_EQ(untimed->ExpectedDeliveryTime, "2024-03-01 12:00");
}

// Walks an item without a match through the platforms: 58 refuses the take-over, 80 takes it with
// a blank line, 75 refuses the reprint, and 20 allows it but lists the titles.
TEST_F(OmsReceiptOrderTest, UnmatchedItemsByPlatform)
{
    json o = ReadyOrder("A1", "123");
    o["order_items"] = json::array({Item(1, "", "苹果")});
    prompt.ExpectMessage("商品[苹果]无对应kiv商品编号，无法取货！");
    EXPECT_FALSE(Build(o));

    o["platform"] = 80;
    // Platform 58 is passed as the shown one while the order itself is on 80. The line is built
    // all the same, so a shown platform of 58 is not enough for the refusal seen above.
    const auto blank = Build(o, false, 58);
    ASSERT_TRUE(blank);
    EXPECT_TRUE(unmatched);
    model::TPosOrderDetail &line = *blank->GetPosOrderDetailArray()->GetItems(0);
    EXPECT_EQ(line.ItemNum, 0);
    EXPECT_DOUBLE_EQ(line.GetPosItem()->ItemRegularPrice, 10.0) << "the blank line takes the online price";

    o["order_items"] = json::array({Item(1, "x", "苹果")});
    o["platform"] = 75;
    prompt.ExpectMessage("当前订单未匹配KIV商品，不允许操作！");
    EXPECT_FALSE(Build(o, true));
    // an id beyond the range of item numbers is no item: cut to 32 bits it would name item 11
    o["order_items"] = json::array({Item(1, "4294967307", "苹果")});
    // 4294967307 is 4294967296 + 11, so its low 32 bits alone are 11, the number of the apple.
    prompt.ExpectMessage("当前订单未匹配KIV商品，不允许操作！");
    EXPECT_FALSE(Build(o, true));
    // This id is a proper number, but the till has no such item. It counts as unmatched just as
    // the blank and the unreadable ids do.
    o["order_items"] = json::array({Item(1, "99", "苹果")});
    o["platform"] = 20;
    const auto listed = Build(o, true);
    ASSERT_TRUE(listed);
    EXPECT_EQ(titles, "苹果") << "the reprint lists the unmatched items of other platforms";
}

// --- take-over --------------------------------------------------------------------------------

TEST_F(OnlineOrderActionsTest, TakeOverOfTheOnlyOrderClosesTheScreenAndOfOneOfTwoStays)
{
    TOnlineOrderScreenModel &om = Opened(json::array({ReadyOrder("A1", "123")}));
    prompt.ExpectMessage("订单核销成功！");
    // The action returns 3 when the take-over also closes the screen, as it does when no other
    // order is listed, and 0 when the screen stays.
    EXPECT_EQ(om.RunOrderAction("actPayment"), 3);
    EXPECT_THAT(printed, ElementsAre("ZXDD_123"));
    EXPECT_EQ(Verifies(), 1u);
    EXPECT_EQ(Ledger().Count("print"), 1u);
    // The acceptance kept for the case of a lost answer must be gone once the take-over is
    // complete, or showing the order later would complete it again.
    EXPECT_TRUE(pending.All().empty());
}

TEST_F(OnlineOrderActionsTest, DeliveryOrderOfTwoIsShippedAndTheScreenStays)
{
    json delivery = ReadyOrder("A1", "123");
    // This shipping type turns the take-over into a dispatch: the message differs and the order
    // ends in status 23, where a pick-up order ends in 28.
    delivery["shipping_type"] = 3;
    TOnlineOrderScreenModel &om = Opened(json::array({delivery, ReadyOrder("A2", "124")}));
    prompt.ExpectMessage("订单发货成功！");
    EXPECT_EQ(om.RunOrderAction("actPayment"), 0);
    ASSERT_TRUE(om.Order);
    EXPECT_EQ(om.Order->Id, "A1");
    EXPECT_EQ(om.Order->Status, 23);
    EXPECT_TRUE(om.ListRows[0].HandedOut);
}

// Each case spoils one property of an order that could otherwise be taken over, and names the
// message that must stop it. The first two show the order of the checks: a refund of 14 stops
// platform 2 at once, while platform 1 gets past it and is stopped by the platform check.
TEST_F(OnlineOrderActionsTest, TakeOverRefusals)
{
    struct TCase
    {
        const char *Name;
        std::function<void(json &)> Change;
        const char *Text;
    };
    const TCase cases[] = {
        {"refund 14 elsewhere", [](json &o) { o["refund_status"] = 14; o["platform"] = 2; o["platform_str"] = "饿了么"; },
         "当前选择的单据状态为[已退款]，不允许操作！"},
        {"refund 14 on platform 1 passes the refund check",
         [](json &o) { o["refund_status"] = 14; o["platform"] = 1; o["platform_str"] = "有赞"; },
         "当前单据所在平台[有赞]不允许操作！"},
        {"not deliverable", [](json &o) { o["deliverable"] = false; }, "当前选择的单据不允许结算操作！"},
        {"store 0", [](json &o) { o["kiv_store_id"] = 0; }, "该活动本店未参与"},
        {"unmatched item", [](json &o) { o["order_items"] = json::array({Item(1, "", "苹果")}); },
         "商品[苹果]无对应kiv商品编号，无法取货！"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Without this Screen() would return the previous case's screen, with its order still
        // shown.
        screen.reset();
        json o = ReadyOrder("A1", "123");
        c.Change(o);
        TOnlineOrderScreenModel &om = Opened(json::array({o}));
        prompt.ExpectMessage(c.Text);
        EXPECT_EQ(om.RunOrderAction("actPayment"), 0);
    }
    // Checked once after the loop: nothing clears the ledger or the printed list between cases, so
    // a single verification or receipt in any of them would show here.
    EXPECT_EQ(Verifies(), 0u);
    EXPECT_TRUE(printed.empty());
}

TEST_F(OnlineOrderActionsTest, ScanOnlyPickupNotOpenedByScanIsRefused)
{
    // Has to come before Screen(), which copies the flag into both the actions' and the screen's
    // environment.
    scanOnly = true;
    PutOrders(json::array({ReadyOrder("A1", "123")}));
    TOnlineOrderScreenModel &om = Screen();
    om.Shown.push_back(TOMSOrderJsonOf(ReadyOrder("A1", "123")));
    ASSERT_TRUE(om.ShowOrder("A1", 58));
    // Set after the order is shown, so that the test does not depend on what showing it does to
    // the flag.
    om.OpenedByScan = false;
    prompt.ExpectMessage("自提订单只允许扫码核销！");
    EXPECT_EQ(om.RunOrderAction("actPayment"), 0);
    EXPECT_EQ(Verifies(), 0u);
}

// The order is already verified on the platform when the printer fails, so the error may only
// warn. The result is still 3, the success message still follows, and the stored order stays in
// status 28.
TEST_F(OnlineOrderActionsTest, PrintErrorAfterSettlingWarnsAndTheTakeOverStaysDone)
{
    printFailure = "打印机缺纸";
    TOnlineOrderScreenModel &om = Opened(json::array({ReadyOrder("A1", "123")}));
    prompt.Expect(PromptKind::SystemBox, "支付操作完成，打印单据时发生错误：打印机缺纸").WithCaption("警告");
    prompt.ExpectMessage("订单核销成功！");
    EXPECT_EQ(om.RunOrderAction("actPayment"), 3);
    EXPECT_EQ(Verifies(), 1u);
    EXPECT_EQ(StoredOrder(0)["status"], 28);
}

// --- a take-over whose answer is lost ---------------------------------------------------------

TEST_F(OnlineOrderActionsTest, VerifyDroppedAfterThePlatformDidItCompletesOnce)
{
    TOnlineOrderScreenModel &om = Opened(json::array({ReadyOrder("A1", "123")}));
    TenantFault fault{TenantFault::Kind::DropBeforeReply};
    // The platform carries out the verification and then closes the connection, so the till sees a
    // failure although the order is done.
    fault.AfterEffect = true;
    server.PlanFault("verifyOrder", fault);
    prompt.ExpectMessage("订单核销成功！");
    // One call is enough: the order read back shows it verified, and the action goes on to print
    // and close as if the answer had arrived.
    EXPECT_EQ(om.RunOrderAction("actPayment"), 3);
    EXPECT_THAT(printed, ElementsAre("ZXDD_123"));
    EXPECT_EQ(Verifies(), 1u);
    EXPECT_TRUE(pending.All().empty());
}

// A 502 says nothing of whether the platform took the verification: the order read at once
// still waiting proves nothing either. The acceptance stays unknown (never "failed"), and the
// next F2 reads the order again before it verifies once.
TEST_F(OnlineOrderActionsTest, VerifyDroppedBeforeThePlatformDidItStaysUnknownUntilTheNextF2ReadsItBack)
{
    TOnlineOrderScreenModel &om = Opened(json::array({ReadyOrder("A1", "123"), ReadyOrder("A2", "124")}));
    server.PlanFault("verifyOrder", TenantFault{TenantFault::Kind::Http502});
    prompt.ExpectMessage("订单核销结果未知，请刷新订单确认后再操作！");
    EXPECT_EQ(om.RunOrderAction("actPayment"), 0);
    ASSERT_EQ(pending.All().size(), 1u) << "the acceptance is kept while its outcome is unknown";
    // The state must say that the outcome is open. Recording a failure here would be a claim about
    // the platform that a 502 does not support.
    EXPECT_EQ(pending.All()[0].State, params::PendingDocumentStore::kUnknown);
    EXPECT_EQ(Verifies(), 0u);
    prompt.ExpectMessage("订单核销成功！");
    // The 0 here means that the second order keeps the screen open, not that the take-over failed;
    // the success message and the count below tell the two apart.
    EXPECT_EQ(om.RunOrderAction("actPayment"), 0);
    EXPECT_EQ(Verifies(), 1u);
    EXPECT_THAT(printed, ElementsAre("ZXDD_123"));
}

TEST_F(OnlineOrderActionsTest, VerifyLostAndTheReadFailingKeepsTheAcceptanceUntilTheNextF2)
{
    // Done on the platform, then the connection closed; or done, then slower than the time-out.
    TenantFault dropped{TenantFault::Kind::DropBeforeReply};
    TenantFault late{TenantFault::Kind::Delay};
    // Well beyond the read time-out of 150 ms set below, so the till gives up while the platform's
    // answer is still on its way.
    late.DelayMs = 600;
    // Taken by value, so each pass can set AfterEffect on its own copy.
    for (TenantFault lost : {dropped, late}) {
        SCOPED_TRACE(lost.What == TenantFault::Kind::Delay ? "late" : "dropped");
        screen.reset();
        printed.clear();
        TOnlineOrderScreenModel &om = Opened(json::array({ReadyOrder("A1", "123")}));
        callers->caller.Update([](services::TJsonCallerSettings &s) { s.ReadTimeout = 150; });
        lost.AfterEffect = true;
        server.PlanFault("verifyOrder", lost);
        TenantFault readFails{TenantFault::Kind::ErrorWithCode, 500, "平台维护中"};
        // Lets one read of the order through, so the action gets as far as the verification; the
        // read that should settle the lost answer then fails.
        readFails.AfterCalls = 1;
        server.PlanFault("getOrder", readFails);
        prompt.ExpectMessage("订单核销结果未知，请刷新订单确认后再操作！");
        EXPECT_EQ(om.RunOrderAction("actPayment"), 0);
        EXPECT_EQ(pending.All().size(), 1u);
        EXPECT_TRUE(printed.empty());
        // Ends the short time-out before the second attempt, which must not be cut off in the same
        // way.
        callers->caller.Update([](services::TJsonCallerSettings &s) { s.ReadTimeout = 0; });

        prompt.ExpectMessage("订单核销成功！");
        EXPECT_EQ(om.RunOrderAction("actPayment"), 3);
        EXPECT_EQ(Verifies(), 1u) << "the kept acceptance completes from the read, sending nothing again";
        EXPECT_THAT(printed, ElementsAre("ZXDD_123"));
        EXPECT_TRUE(pending.All().empty());
        // The next case starts from a waiting order and an empty ledger of its own.
        PutOrders(json::array({ReadyOrder("A1", "123")}));
        Ledger().Clear();
    }
}

TEST_F(OnlineOrderActionsTest, AcceptanceLeftByACrashCompletesWhenTheOrderIsShownVerified)
{
    json verified = ReadyOrder("A1", "123");
    verified["status"] = 28;
    PutOrders(json::array({verified}));
    // Puts the record in place as an interrupted take-over would leave it. It is found by its kind
    // and the order's id, and carries the picker as name and phone joined by a semicolon.
    pending.Put(online::kOmsPendingVerify, "A1", {{"orderId", "A1"}, {"platform", 58}, {"picker", "王五;139"}},
                params::PendingDocumentStore::kUnknown);
    TOnlineOrderScreenModel &om = Screen();
    prompt.ExpectMessage("订单核销成功！");
    // Showing the order is enough to complete the take-over, through the screen's OrderShown
    // callback. The second showing finds no record any more, which is why one message is planned
    // for two calls.
    ASSERT_TRUE(om.ShowOrder("A1", 58));
    ASSERT_TRUE(om.ShowOrder("A1", 58));
    EXPECT_THAT(printed, ElementsAre("ZXDD_123")) << "printed once";
    EXPECT_EQ(Verifies(), 0u);
    EXPECT_TRUE(pending.All().empty());
}

TEST_F(OnlineOrderActionsTest, PrintQuestionsOfTheTakeOverAndTheReprint)
{
    // Both flags are copied when the screen is built, so they are set before Opened().
    printTips = true;
    anyCardType = true;
    json o = ReadyOrder("A1", "123");
    o["platform"] = 20;
    o["platform_str"] = "自营";
    // No item 99 exists on the till. On platform 20 this does not stop the take-over, but the
    // reprint has to ask about it.
    o["order_items"] = json::array({Item(1, "99", "无名果")});
    TOnlineOrderScreenModel &om = Opened(json::array({o, ReadyOrder("A2", "124")}));
    prompt.ExpectConfirm("确实要打印单据么？").Answer(false);
    prompt.ExpectMessage("订单核销成功！");
    EXPECT_EQ(om.RunOrderAction("actPayment"), 0);
    EXPECT_TRUE(printed.empty()) << "no at the question prints nothing and the take-over stays done";
    EXPECT_EQ(Verifies(), 1u);

    // The reprint asks two questions in this order: first about the unmatched items, then about
    // the order's state, which reads as verified because of the take-over above. A no to the
    // second must leave both the printer and the platform's print count untouched.
    prompt.ExpectConfirm("无法匹配到以下商品：无名果 \r\n【取消】不打印，【确定】打印").Answer(true);
    prompt.ExpectConfirm("单据[123]状态[已核销]，是否要打印？\r\n【取消】不打印，【确定】打印").Answer(false);
    om.RunOrderAction("actPrint");
    EXPECT_TRUE(printed.empty());
    EXPECT_EQ(Ledger().Count("print"), 0u);
}

// A large order taken over gives the heap's free memory back once its receipt is printed and gone;
// a small one does not (the give-back walks the whole heap), nor a large one refused.
TEST_F(OnlineOrderActionsTest, ALargeOrderTakenOverGivesTheFreedMemoryBack)
{
    // Taken from the production constant, so the test keeps sitting exactly on the limit if that
    // number changes.
    constexpr int kLarge = TLargeOrderEnd::kLargeOrderLines;
    const struct
    {
        const char *What;
        int Items;
        bool Deliverable;
        int GivesBack;
    } cases[] = {
        {"a large order taken over", kLarge, true, 1},
        {"a small order taken over", 3, true, 0},
        {"a large order refused", kLarge, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        screen.reset();
        givenBack = 0;
        json o = ReadyOrder("A1", "123");
        o["deliverable"] = c.Deliverable;
        // This local list hides the fixture's item map of the same name. The till still looks
        // items up in the map, where each of these lines finds item 11.
        json items = json::array();
        for (int i = 1; i <= c.Items; ++i)
            items.push_back(Item(i, "11", "苹果"));
        o["order_items"] = items;
        TOnlineOrderScreenModel &om = Opened(json::array({o, ReadyOrder("A2", "124")}));
        prompt.ExpectMessage(c.Deliverable ? "订单核销成功！" : "当前选择的单据不允许结算操作！");
        om.RunOrderAction("actPayment");
        EXPECT_EQ(givenBack, c.GivesBack);
        // Asked inside the loop, so that a message that never came is reported under the case it
        // belongs to.
        EXPECT_TRUE(prompt.AllAnswered());
    }
}

// --- pick-up marks, reprint, packing ----------------------------------------------------------

TEST_F(OnlineOrderActionsTest, PickupMarksSendTheChosenPickerOnlyForTheLastItem)
{
    // With this flag the mark that finishes the order needs a picker. Marks before it are sent
    // without asking for one.
    checkPickOperator = true;
    json o = ReadyOrder("A1", "me1000001");
    o["order_items"] = json::array({Item(1, "11", "苹果"), Item(2, "11", "梨"), Item(3, "11", "桃")});
    TOnlineOrderScreenModel &om = Opened(json::array({o}));
    prompt.ExpectConfirm("商品[苹果]确定标记提货?").Answer(true);
    om.RunOrderAction("tick:0");
    EXPECT_EQ(Ledger().Count("pickup"), 1u);
    // The picker is sent as name;phone, so an empty name and an empty phone leave just the
    // semicolon.
    EXPECT_EQ(server.JournalOf("markPickup").back().Params[4], ";");
    EXPECT_TRUE(om.ItemRows[0].Ticked);
    EXPECT_EQ(waiterAsks, 0);

    prompt.ExpectMessage("商品[苹果]已标记提货,不允许操作！");
    // Ticking a marked item again only brings up the message; it neither clears the tick nor asks
    // for confirmation.
    om.RunOrderAction("tick:0");
    EXPECT_TRUE(om.ItemRows[0].Ticked) << "a tick is never cleared";

    prompt.ExpectConfirm("商品[梨]确定标记提货?").Answer(true);
    om.RunOrderAction("tick:1");
    prompt.ExpectConfirm("商品[桃]确定标记提货?").Answer(true);
    om.RunOrderAction("tick:2");
    // Three items were marked but the waiter was chosen once, at the last one, and that choice is
    // what the platform receives.
    EXPECT_EQ(waiterAsks, 1);
    EXPECT_EQ(server.JournalOf("markPickup").back().Params[4], "王五;139");
}

TEST_F(OnlineOrderActionsTest, PickupMarkDroppedAfterThePlatformMarkedItTicksAndPrints)
{
    // With a single item the first tick is also the last, so the receipt follows from it directly.
    json o = ReadyOrder("A1", "me1000001");
    o["is_shipped"] = true;
    TOnlineOrderScreenModel &om = Opened(json::array({o}));
    TenantFault drop{TenantFault::Kind::DropBeforeReply};
    drop.AfterEffect = true;
    server.PlanFault("markPickup", drop);
    prompt.ExpectConfirm("商品[苹果]确定标记提货?").Answer(true);
    prompt.ExpectMessage("提货成功！");
    om.RunOrderAction("tick:0");
    EXPECT_TRUE(om.ItemRows[0].Ticked);
    // The lost answer must not lead to a second mark: the item is ticked from what the platform
    // has already recorded.
    EXPECT_EQ(Ledger().Count("pickup"), 1u);
    EXPECT_THAT(printed, ElementsAre("ZXDD_me1000001"));
}

TEST_F(OnlineOrderActionsTest, ReprintAndPackingDone)
{
    TOnlineOrderScreenModel &om = Opened(json::array({ReadyOrder("A1", "123")}));
    om.RunOrderAction("actPrint");
    EXPECT_THAT(printed, ElementsAre("ZXDD_TRAN123"));
    // A reprint is reported to the platform too, which counts it in the same ledger as the receipt
    // of a take-over.
    EXPECT_EQ(Ledger().Count("print"), 1u);

    prompt.ExpectConfirm("当前单据[123]，请确认是否打包完成？").Answer(true);
    prompt.ExpectMessage("打包完成！");
    om.RunOrderAction("actPack");
    EXPECT_EQ(Ledger().Count("deliveryNotice"), 1u);

    om.RunOrderAction("btnEmployee");
    // The header shows name and phone joined, while PickerName holds the name alone.
    EXPECT_EQ(om.Header.Waiter, "王五;139");
    EXPECT_EQ(om.PickerName, "王五");
}

} // namespace
} // namespace sale::testing

// --- the completion wait ----------------------------------------------------------------------

namespace sale::testing {
namespace {

// Runs the waiting model on a scheduler whose time moves only in Advance(), so the polls fall on
// exact milliseconds and the tests never sleep.
class OmsCompletionWaitTest : public OnlineOrderActionsTest
{
protected:
    online::TOmsCompletionWaitModel &Wait()
    {
        wait = std::make_unique<online::TOmsCompletionWaitModel>(*queries, &prompt, scheduler, "等待补差", "123");
        // Set before Shown(), which starts the polling, so that no closing can go unrecorded.
        wait->Close = [this](online::TOmsCompletionWaitModel::EResult r) { closed.push_back(r); };
        wait->Shown();
        return *wait;
    }
    testsupport::ManualScheduler scheduler;
    std::unique_ptr<online::TOmsCompletionWaitModel> wait;
    // Holds each result the model closed with, so a test can check both the value and that it came
    // once.
    std::vector<int> closed;
};

TEST_F(OmsCompletionWaitTest, ACompleteOrderClosesOnTheFirstTickThreeSecondsAfterOpening)
{
    json o = ReadyOrder("A1", "123");
    o["more_refund_less_pay_state"] = "complete";
    PutOrders(json::array({o}));
    online::TOmsCompletionWaitModel &w = Wait();
    // One millisecond short of the interval nothing may have been asked; the next step reaches
    // 3000 and brings the first query.
    scheduler.Advance(std::chrono::milliseconds(2999));
    EXPECT_EQ(Queries(), 0u);
    scheduler.Advance(std::chrono::milliseconds(1));
    EXPECT_EQ(w.Result(), online::TOmsCompletionWaitModel::Ok);
    EXPECT_EQ(LastQuery()["display_order_id"], "123");
    EXPECT_EQ(scheduler.Pending(), 0u);
}

TEST_F(OmsCompletionWaitTest, NoOrderKeepsWaitingAndF12GivesUp)
{
    PutOrders(json::array());
    online::TOmsCompletionWaitModel &w = Wait();
    // Covers two intervals: polls at 3000 and 6000 ms, each finding no order, which counts as "not
    // yet" and not as an error.
    scheduler.Advance(std::chrono::milliseconds(6000));
    EXPECT_EQ(Queries(), 2u);
    EXPECT_EQ(w.Result(), online::TOmsCompletionWaitModel::Open);
    w.Cancel();
    EXPECT_EQ(w.Result(), online::TOmsCompletionWaitModel::Cancelled);
    EXPECT_EQ(scheduler.Pending(), 0u);
    EXPECT_EQ(closed, std::vector<int>{online::TOmsCompletionWaitModel::Cancelled});
}

TEST_F(OmsCompletionWaitTest, AFailingPollShowsOneBoxAtATimeAndResumesThreeSecondsAfterItCloses)
{
    PutOrders(json::array({ReadyOrder("A1", "123")}));
    // Each planned fault spoils one call, so the first two polls fail and the third gets through.
    server.PlanFault("getOrder", TenantFault{TenantFault::Kind::ErrorWithCode, 500, "平台维护中"});
    server.PlanFault("getOrder", TenantFault{TenantFault::Kind::ErrorWithCode, 500, "平台维护中"});
    online::TOmsCompletionWaitModel &w = Wait();
    // Starts at a value the scheduler would not give here, so the check for 0 also proves that the
    // box was opened.
    std::size_t pendingWhileBoxOpen = 99;
    for (int i = 0; i < 2; ++i)
        prompt.Expect(PromptKind::SystemBox).WithCaption("提示").AnswerBy([&] {
            pendingWhileBoxOpen = scheduler.Pending();
            return testsupport::PromptAnswer{};
        });
    scheduler.Advance(std::chrono::milliseconds(3000));
    EXPECT_EQ(pendingWhileBoxOpen, 0u) << "no poll is due while the box is open";
    EXPECT_EQ(scheduler.Pending(), 1u);
    scheduler.Advance(std::chrono::milliseconds(3000));
    EXPECT_EQ(pendingWhileBoxOpen, 0u);
    scheduler.Advance(std::chrono::milliseconds(3000));
    // Failed polls count as well: two that ended in a box and a third that found the order without
    // the complete state, so the wait stays open.
    EXPECT_EQ(Queries(), 3u);
    EXPECT_EQ(w.Result(), online::TOmsCompletionWaitModel::Open);
}

} // namespace
} // namespace sale::testing

// --- weighing and the difference settlement ---------------------------------------------------

namespace sale::testing {
namespace {

//! A pick-up order settled by weight difference with one weighed item of 1.2 kg.
json SettlementOrder()
{
    json o = ReadyOrder("A1", "123");
    // The flag is needed twice, on the order and on the item. Clearing it on the order alone
    // already makes it an ordinary order whose new quantity goes to the platform.
    o["more_refund_less_pay"] = true;
    json apple = Item(1, "11", "苹果");
    apple["more_refund_less_pay"] = true;
    apple["total_kiv_num"] = 1.2;
    apple["total_weight"] = 1.2;
    o["order_items"] = json::array({apple});
    return o;
}

// Turns the shared apple into a weighed item. Its till price of 8 differs from the online price of
// 10, so a test can tell which of the two reached the scale.
class OmsWeighingTest : public OnlineOrderActionsTest
{
protected:
    OmsWeighingTest()
    {
        items[11]->ItemWeightFlag = true;
        items[11]->ItemUnit = "公斤";
        items[11]->ItemRegularPrice = 8;
    }
};

// Runs the ways of changing a quantity from the same starting point of 1.2 kg. actCalc replaces
// the quantity with the reading, and actCalc1 adds the reading to it.
TEST_F(OmsWeighingTest, QuantityWaysAsOneTable)
{
    struct TCase
    {
        const char *Name;
        std::function<void(json &)> Change;
        const char *Action;
        std::optional<double> Weight;
        const char *Refusal;
        // An empty text means that the quantity is not compared in that case.
        const char *Quantity;
        // How many changes this case sends to the platform. They are added up over the loop,
        // because the ledger keeps counting from case to case.
        std::size_t ModifyNums;
    };
    // The numbers: a reading of 0.0005 is too small to count and leaves 1.20; 0.3 added to 1.2
    // gives 1.50 but is not sent; on an ordinary order a reading of 1.5 replaces 1.2 and is sent
    // once.
    const TCase cases[] = {
        {"a weight within 0.001 does nothing", [](json &) {}, "actCalc", 0.0005, nullptr, "1.20/公斤", 0},
        {"added weight stays on the till", [](json &) {}, "actCalc1", 0.3, nullptr, "1.50/公斤", 0},
        {"parcel order", [](json &o) { o["shipping_type"] = 1; }, "actCalc", std::nullopt, "快递单据不支持修改数量！",
         "1.20/公斤", 0},
        {"points paid", [](json &o) { o["point_money"] = 1.0; }, "quantity:0", std::nullopt,
         "积分支付订单商品不支持修改数量！", "1.20/公斤", 0},
        {"unweighed item", [](json &o) { o["order_items"][0]["kiv_item_id"] = "12"; }, "actCalc1", std::nullopt,
         "非称重商品不允许累加！", "", 0},
        {"giveaway", [](json &o) { o["order_items"][0]["is_giveaway"] = true; }, "actCalc", std::nullopt,
         "当前商品是赠品，不允许称重操作！", "1.20/公斤", 0},
        {"ordinary order goes to the platform", [](json &o) { o["more_refund_less_pay"] = false; }, "actCalc", 1.5,
         nullptr, "1.50/公斤", 1},
    };
    // The till knows item 12, but it is not flagged as weighed. That case is therefore refused for
    // the missing flag and not for a missing item.
    auto pear = std::make_shared<model::TPosItem>();
    pear->ItemNum = 12;
    items[12] = pear;
    std::size_t modifyNums = 0;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        screen.reset();
        json o = SettlementOrder();
        c.Change(o);
        TOnlineOrderScreenModel &om = Opened(json::array({o}));
        // Assigned anew in each pass, so an entry that a refused case never read cannot reach the
        // next one.
        weights = {c.Weight};
        if (c.Refusal)
            prompt.ExpectMessage(c.Refusal);
        om.RunOrderAction(c.Action);
        if (*c.Quantity) {
            EXPECT_EQ(om.ItemRows[0].Quantity, c.Quantity);
        }
        modifyNums += c.ModifyNums;
        EXPECT_EQ(Ledger().Count("modifyNum"), modifyNums);
    }
    // The quantity travels as text with three decimals, although the screen shows two.
    EXPECT_EQ(server.JournalOf("modifyNum").back().ParamsText.find("\"1.500\"") != std::string::npos, true)
        << server.JournalOf("modifyNum").back().ParamsText;
    EXPECT_DOUBLE_EQ(StoredOrder(0)["order_items"][0]["total_kiv_num"].get<double>(), 1.5);
    // The till's price from LevelPrice, not the online price of 10.0.
    EXPECT_EQ(scalePrices.front(), 8) << "the scale weighs at the level-1 price";
}

TEST_F(OmsWeighingTest, SettlementRefusals)
{
    json started = SettlementOrder();
    started["more_refund_less_pay_state"] = "in_progress";
    TOnlineOrderScreenModel &om = Opened(json::array({started}));
    prompt.ExpectMessage("已生成多退少补单，如需取消请在APP或者Web端操作！");
    om.RunOrderAction("actMoreRefound");

    // The screen has to go before the flag is changed, since its actions hold a copy of the old
    // value.
    screen.reset();
    mustWeigh = true;
    TOnlineOrderScreenModel &weighed = Opened(json::array({SettlementOrder()}));
    prompt.ExpectMessage("当前系统商品[苹果]多退少补商品必须称重！");
    weighed.RunOrderAction("actMoreRefound");
    EXPECT_EQ(Ledger().Count("settlement"), 0u);
    // One reading is enough to count the apple as weighed on this till. The total_weight that came
    // with the order did not satisfy the check above.
    weights = {0.1};
    weighed.RunOrderAction("actCalc1");
    // Weighed on this till: the query is asked (an empty answer ends the action).
    weighed.RunOrderAction("actMoreRefound");
    // Exactly one query shows that both refusals came before anything was sent.
    EXPECT_EQ(server.JournalOf("queryMoreRefundLessPay").size(), 1u);
}

TEST_F(OmsWeighingTest, Code888SkipsTheWaitAndAPaymentGivenUpPrintsNothing)
{
    // The length is given explicitly: 4 bytes and the 7 letters of "picture" make 11.
    files["https://127.0.0.1/oms/qr/A1.png"] = std::string("\xFF\xD8\xFF\xE0picture", 11);
    // Scripts the platform's answer to the query. Its msg is the text the cashier is then asked to
    // confirm, and its code decides whether a wait follows.
    server.Tenant("4020").SetDataSet(
        "omsScript", json::array({{{"method", "queryMoreRefundLessPay"}, {"code", 888}, {"msg", "退补1.00元？"}}}));
    TOnlineOrderScreenModel &om = Opened(json::array({SettlementOrder()}));
    prompt.ExpectConfirm("退补1.00元？").Answer(true);
    prompt.ExpectMessage("核销成功！");
    om.RunOrderAction("actMoreRefound");
    // With code 888 the settlement finishes without waiting for a payment.
    EXPECT_TRUE(waits.empty());
    EXPECT_EQ(Ledger().Count("settlement"), 1u);
    EXPECT_THAT(customer.Calls, ::testing::Contains(::testing::StartsWith("qr ")));

    screen.reset();
    json second = SettlementOrder();
    second["id"] = "A2";
    second["display_order_id"] = "124";
    PutOrders(json::array({second}));
    // The same query now answers with code 0, which leads through a second confirmation into the
    // wait.
    server.Tenant("4020").SetDataSet(
        "omsScript", json::array({{{"method", "queryMoreRefundLessPay"}, {"code", 0}, {"msg", "需补差，是否继续？"}}}));
    online::TOnlineOrderList list{TOMSOrderJsonOf(second)};
    TOnlineOrderScreenModel &again = Screen();
    again.OpenWithList(list);
    prompt.ExpectConfirm("需补差，是否继续？").Answer(true);
    prompt.ExpectConfirm("多退少补提交成功，等待补差！").Answer(true);
    // waitAnswer is still false, so the wait ends as given up and no success message is planned.
    again.RunOrderAction("actMoreRefound");
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_EQ(waits[0], "订单号：124, 顾客支付中... 等待补差金额 0.00;|124");
    EXPECT_TRUE(printed.empty());
}

TEST_F(OmsWeighingTest, SettlementDroppedAfterThePlatformStartedItShowsTheCodeAndWaits)
{
    files["https://127.0.0.1/oms/qr/A1.png"] = std::string("\xFF\xD8\xFF\xE0picture", 11);
    server.Tenant("4020").SetDataSet(
        "omsScript", json::array({{{"method", "queryMoreRefundLessPay"}, {"code", 0}, {"msg", "需补差，是否继续？"}}}));
    TenantFault drop{TenantFault::Kind::DropBeforeReply};
    drop.AfterEffect = true;
    server.PlanFault("moreRefundLessPay", drop);
    // The wait reports the payment as received, so the action goes on to its closing message.
    waitAnswer = true;
    TOnlineOrderScreenModel &om = Opened(json::array({SettlementOrder()}));
    prompt.ExpectConfirm("需补差，是否继续？").Answer(true);
    prompt.ExpectConfirm("多退少补提交成功，等待补差！").Answer(true);
    prompt.ExpectMessage("订单号：123, 补款 0.00已完成;");
    om.RunOrderAction("actMoreRefound");
    EXPECT_EQ(waits.size(), 1u);
    // The settlement was started although its answer was lost. The count of one shows that it was
    // not started again, and the wait and the customer's code follow as usual.
    EXPECT_EQ(Ledger().Count("settlement"), 1u);
    EXPECT_THAT(customer.Calls, ::testing::Contains(::testing::StartsWith("qr ")));
}

} // namespace
} // namespace sale::testing

// --- the wait's box ---------------------------------------------------------------------------

namespace sale::testing {
namespace {

TEST_F(OmsCompletionWaitTest, TheBoxIsSmallOnTopAndF12GivesUp)
{
    uitest::EnsureApp();
    PutOrders(json::array());
    online::TOmsCompletionWaitModel waiting(*queries, &prompt, scheduler, "订单号：123, 顾客支付中...", "123");
    // Queued before the box opens, because RunOmsCompletionWait does not return until the box is
    // closed. The timer fires inside the box's own event loop, where the box is the active modal
    // window.
    QTimer::singleShot(0, [] {
        auto *box = dynamic_cast<TFrmConfirmOmsDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->size(), QSize(579, 88));
        EXPECT_EQ(box->windowTitle(), QStringLiteral("提示框"));
        EXPECT_FALSE(box->OkButton()->isVisible());
        EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint);
        QKeyEvent f12(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
        // Delivered at once, without passing through the event queue; this key press is what ends
        // the wait below. The scheduler's time never moves here, so no poll can close the box
        // first.
        QApplication::sendEvent(box, &f12);
    });
    EXPECT_EQ(RunOmsCompletionWait(waiting), online::TOmsCompletionWaitModel::Cancelled);
    EXPECT_EQ(scheduler.Pending(), 0u) << "no poll is left behind";
    EXPECT_EQ(online::TOmsCompletionWaitModel::FontSize(1280), 14);
}

} // namespace
} // namespace sale::testing
