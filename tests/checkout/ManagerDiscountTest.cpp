// The payment screen's functions that change the order itself, on the real database and the
// real local order service: the manager discount key with its limits, directions and the
// authorisation chain; the price quotation on a copy of the order; and the points value box.
#include "CheckoutFixture.h"
#include "OperationLogs.h"
#include "ScriptedDialogs.h"
#include "calc/OrderTotals.h"
#include "checkout/partners/PartnerRefunds.h"
#include "checkout/payment/PaymentScreenModel.h"
#include "core/Exception.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"
#include "paramdocs/states/DocStates.h"
#include "params/rights/RightsChecks.h"
#include "params/session/Guards.h"
#include "params/session/Privileges.h"

#include <gtest/gtest.h>

#include <deque>

namespace checkouttest {
namespace {

using checkout::PaymentKey;
using checkout::PaymentScreenResult;
using testsupport::PromptKind;

//! The order service of a till that asks the centre, taking quotations and keeping a copy of each.
class QuotingOrders final : public localdb::TLocalPosOrderService
{
public:
    QuotingOrders() : localdb::TLocalPosOrderService(nullptr) {}
    // Two separate clones are made: one is kept as the order stood at the moment of the call,
    // whatever the screen does to it later, and the other is handed back. An empty Quoted
    // therefore shows that a quotation was stopped before it reached the service.
    std::unique_ptr<model::TPosOrder> DoQuote(const model::TPosOrder *order) override
    {
        Quoted.push_back(model::CloneOf(*order));
        return model::CloneOf(*order);
    }
    std::vector<std::unique_ptr<model::TPosOrder>> Quoted;
};

// One scripted answer to the discount number dialog. As a rate, Value is the share still to be
// paid, so 0.85 on 50 due takes off 7.50; otherwise it is the money taken off, negative on a
// refund order.
struct TDiscountEntry
{
    double Value;
    bool Rate;
};

// Scripts the discount dialog through entries and the authoriser through authorizer, so that a
// test sets limits with LogIn, builds a screen, queues an answer and presses the key.
class OrderFunctionsTest : public TenderTest
{
protected:
    // The base comes first because the lines after it work on the state it prepares. LogIn(0, 0)
    // leaves the cashier without limits: a limit of 0 refuses nothing, which the accepted 7.50
    // discount in the refusal table relies on.
    void SetUp() override
    {
        TenderTest::SetUp();
        state.Rights = &rights;
        LogIn(0, 0);
        operationLogs = std::make_unique<ScopedOperationLogs>();
    }
    // Practice mode is global, so it is switched off here too, in case a test ends before its own
    // reset. The rights pointer is cleared because it points at a member of this fixture, which is
    // destroyed soon after.
    void TearDown() override
    {
        params::PracticeMode() = false;
        operationLogs.reset();
        state.Rights = nullptr;
        TenderTest::TearDown();
    }
    // The user goes to two places that must agree: the session's current user and the
    // ActiveAppUser list. The copy for the session has to be made before the original is moved
    // into the list. A test that needs other limits calls this again before it builds its screen.
    void LogIn(double maxMoney, double maxRate)
    {
        auto user = CashierWithRights({"经理折扣"}, maxMoney);
        user->GetUserProperty()->UserMaxDiscountRate = maxRate;
        state.User = std::shared_ptr<const model::TAppUser>(params::testing::Copy(*user));
        auto list = std::make_unique<model::TAppUserArray>();
        list->Add(std::move(user));
        PutList("ActiveAppUser", std::move(list));
    }
    checkout::PaymentScreenParts ScreenParts(services::IPOSOrderService &service)
    {
        checkout::PaymentSettleParts settle{prompt, registry, devices, receipts, bank, services, journal, service};
        // The spaces around the number are deliberate: the stored quotation is expected to carry
        // "MAC-1", so the screen has to trim it.
        settle.MachineId = [] { return std::string(" MAC-1 "); };
        checkout::PaymentScreenParts parts{std::move(settle), dialogs, refunds};
        // An empty queue plays a cashier who cancels: it returns false and leaves both values
        // alone. Otherwise each call uses up one entry, so an entry left over proves that the
        // dialog was not opened. The lambda holds the fixture's this pointer, so the screen must
        // not outlive the test.
        parts.InputDiscountNumber = [this](double &value, bool &isRate) {
            EXPECT_EQ(value, 0) << "the dialog starts from 0";
            if (entries.empty())
                return false;
            value = entries.front().Value;
            isRate = entries.front().Rate;
            entries.pop_front();
            return true;
        };
        parts.Authorizer = &authorizer;
        return parts;
    }
    //! The screen over an order of one line of item 100 (50 due by default).
    std::unique_ptr<checkout::PaymentScreenModel> Screen(services::IPOSOrderService &service, double money = 50)
    {
        auto order = MakeOrder({{100, money}});
        // The totals are worked out before the screen takes the order, since the discount checks
        // compare with the amount due. A negative line such as -50 makes it a refund order.
        calc::RecalcPosOrder(*order, true, 0);
        auto screen = std::make_unique<checkout::PaymentScreenModel>(ScreenParts(service), std::move(order));
        screen->Show();
        return screen;
    }
    std::unique_ptr<checkout::PaymentScreenModel> Screen() { return Screen(orders); }
    // Counts by log type, so other operations logged by the same test do not matter. The count
    // runs over all screens of one test, not just the latest.
    int DiscountLogs() const
    {
        int count = 0;
        for (const auto &written : operationLogs->Logs())
            count += written->RetailPosLogType == "经理折扣";
        return count;
    }
    // The person who answers an authorisation request. Just the money limit is set; the name is
    // what the discount's log must show as authoriser.
    std::shared_ptr<model::TAppUser> Manager(double maxMoney)
    {
        auto manager = std::make_shared<model::TAppUser>();
        manager->AppUserNum = 9;
        manager->AppUserName = "店长";
        manager->GetUserProperty()->UserMaxDiscount = maxMoney;
        return manager;
    }

    // *lists is read while the fixture is being constructed, so the lists must exist before SetUp
    // runs.
    params::TPrivileges rights{*lists, nullptr, false};
    std::unique_ptr<ScopedOperationLogs> operationLogs;
    ScriptedAuthorizer authorizer;
    ScriptedDialogs dialogs;
    checkout::PartnerRefunds refunds{{}};
    std::deque<TDiscountEntry> entries;
};

TEST_F(OrderFunctionsTest, TheManagerDiscountKeyHoldsTheMoneyLimitAndAsksForAnAuthoriser)
{
    LogIn(5, 0);
    auto screen = Screen();
    ASSERT_TRUE(screen->State().Key(PaymentKey::MgrDiscount).Usable());
    EXPECT_EQ(screen->State().Key(PaymentKey::MgrDiscount).Caption, "经理折扣\r\n(F3)");

    // 8 is above the cashier's own limit of 5 and authorisation is still off, so the press ends
    // with the message, and the authoriser must not have been asked.
    entries.push_back({8, false});
    prompt.ExpectMessage("用户授权允许最大折扣金额为[5.00]，请重新输入。");
    screen->Press(PaymentKey::MgrDiscount);
    EXPECT_DOUBLE_EQ(screen->Session().Order().OrderMgrDiscountMoney, 0);
    EXPECT_TRUE(authorizer.Asked.empty());

    // With authorisation on, the same 8 goes to the manager, whose limit of 10 covers it. No
    // message is queued this time, as the cashier's own limit no longer ends the matter.
    Sale().EnableUserAuthorization = true;
    authorizer.Answer = Manager(10);
    entries.push_back({8, false});
    screen->Press(PaymentKey::MgrDiscount);
    EXPECT_EQ(authorizer.Asked, std::vector<std::string>{"经理折扣/查询"});
    const model::TPosOrder &order = screen->Session().Order();
    EXPECT_DOUBLE_EQ(order.OrderMgrDiscountMoney, 8);
    EXPECT_EQ(screen->State().MgrDiscount, "8.00");
    // The key was pressed twice but one log is right: the refused press writes none.
    ASSERT_EQ(DiscountLogs(), 1);
    EXPECT_EQ(operationLogs->Logs().back()->RetailPosLogAuthorize, "店长");
    EXPECT_NE(LogText().find(core::Format("订单[%s]经理折扣：8.00", order.OrderNo)), std::string::npos);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(OrderFunctionsTest, TheManagerDiscountRefusesWhatItMayNotTakeOff)
{
    struct Case
    {
        const char *Name;
        TDiscountEntry Entry;
        const char *Message; //!< null: accepted
        double Discount;
    };
    // The amount due is 50 in each case. A rate of 0 is refused as a rate, 60 exceeds the amount
    // due, and a rate of 1.2 would give 50 - 60 = -10, so it gets the same text as a plain
    // negative discount. 0.85 takes off 50 - 42.50 = 7.50, and 0.004 rounds to 0.00 and is
    // accepted without a message.
    const Case cases[] = {
        {"rate 0%", {0, true}, "折扣率输入不合法！", 0},
        {"more than due", {60, false}, "折扣金额不能超过支付金额！", 0},
        {"a negative discount on a sale", {-5, false}, "折扣金额输入不合法！", 0},
        {"a rate above 100% on a sale", {1.2, true}, "折扣金额输入不合法！", 0},
        {"85% of 50", {0.85, true}, nullptr, 7.5},
        {"a discount rounding to nothing", {0.004, false}, nullptr, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // A new screen for each case keeps an accepted discount from changing the amount due in
        // the next one.
        auto screen = Screen();
        entries.push_back(c.Entry);
        if (c.Message)
            prompt.ExpectMessage(c.Message);
        screen->Press(PaymentKey::MgrDiscount);
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_NEAR(screen->Session().Order().OrderMgrDiscountMoney, c.Discount, 1e-9);
    }
    EXPECT_EQ(DiscountLogs(), 1) << "only the 85% wrote a log; one rounding to 0.00 writes none";

    // A refund order: the discount only brings the refund towards 0.
    auto refund = Screen(orders, -50);
    // A discount is subtracted from the amount due: 5 would move the refund from -50 to -55 and is
    // refused, while -2 moves it to -48 and is taken.
    entries.push_back({5, false});
    prompt.ExpectMessage("折扣金额输入不合法！");
    refund->Press(PaymentKey::MgrDiscount);
    entries.push_back({-2, false});
    refund->Press(PaymentKey::MgrDiscount);
    EXPECT_NEAR(refund->Session().Order().OrderMgrDiscountMoney, -2, 1e-9);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(OrderFunctionsTest, ARateDeeperThanTheUsersOwnRateUsesTheRateTexts)
{
    // The user's rate is the lowest share a customer may be left to pay, so the comparison runs
    // the other way from money: 0.70 is below 0.80 and refused, 0.85 is above it and accepted. The
    // money limit of 0 does not stand in the way of the 7.50.
    LogIn(0, 0.8);
    auto screen = Screen();
    entries.push_back({0.7, true});
    prompt.ExpectMessage("用户授权允许最大折扣率为[0.80]，请重新输入。");
    screen->Press(PaymentKey::MgrDiscount);
    EXPECT_DOUBLE_EQ(screen->Session().Order().OrderMgrDiscountMoney, 0);

    entries.push_back({0.85, true});
    screen->Press(PaymentKey::MgrDiscount);
    EXPECT_NEAR(screen->Session().Order().OrderMgrDiscountMoney, 7.5, 1e-9);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(OrderFunctionsTest, BonusMoneyOnStoredValueCardsShutsTheManagerDiscount)
{
    Sale().EnablePresentMoneyPayRate = true;
    Sale().PresentMoneyPayRate = 0.1;
    auto order = MakeOrder({{100, 50}});
    calc::RecalcPosOrder(*order, true, 0);
    // The stored value card payment is on the order before the screen opens. Together with the
    // bonus money setting, that alone must shut the key, however small the discount.
    Pay(*order, "储值卡", 10);
    checkout::PaymentScreenModel screen(ScreenParts(orders), std::move(order));
    screen.Show();
    entries.push_back({2, false});
    prompt.ExpectMessage("启用赠金，单据已有储值卡支付，无法录入经理折扣，请删除储值卡后，再录入经理折扣！");
    screen.Press(PaymentKey::MgrDiscount);
    EXPECT_EQ(entries.size(), 1u) << "refused before the number is asked";
    EXPECT_DOUBLE_EQ(screen.Session().Order().OrderMgrDiscountMoney, 0);
}

//! The order service of a till that asks the centre: it refuses the quotation.
class RefusingQuotes final : public localdb::TLocalPosOrderService
{
public:
    RefusingQuotes() : localdb::TLocalPosOrderService(nullptr) {}
    // The exception's text must reach the cashier and the log after the prefix "询价失败：".
    std::unique_ptr<model::TPosOrder> DoQuote(const model::TPosOrder *) override
    {
        throw core::Exception("单据已锁定");
    }
};

TEST_F(OrderFunctionsTest, AQuotationTheServiceRefusesTakesThePaymentsOffAndLeavesTheRestAsItWas)
{
    // In local-data mode the screen refuses by itself, and the service's refusal would never be
    // reached.
    state.LocalData = false;
    RefusingQuotes refusing;
    auto order = MakeOrder({{100, 50}});
    calc::RecalcPosOrder(*order, true, 0);
    Pay(*order, "现金", 20);
    Pay(*order, "现金", 10);
    // Both are copied before the order is moved into the screen. A quotation is stored with its
    // own payee and machine, so the comparison shows that a failed one leaves neither on the
    // order.
    const std::string payee = order->OrderPayee;
    const std::string machine = order->OrderMachine;
    checkout::PaymentScreenModel screen(ScreenParts(refusing), std::move(order));
    screen.Show();
    // Two rows must be there first, or the empty list checked after the refusal would prove
    // nothing.
    ASSERT_EQ(screen.State().Rows.size(), 2u);
    prompt.ExpectMessage("询价失败：单据已锁定");
    screen.Press(PaymentKey::PriceQuote);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(screen.Result(), PaymentScreenResult::Open);
    const model::TPosOrder &kept = screen.Session().Order();
    EXPECT_TRUE(!kept.PeekPaymentArray() || kept.PeekPaymentArray()->Count() == 0)
        << "the quotation took the tenders off before it was asked for";
    EXPECT_TRUE(screen.State().Rows.empty()) << "and the screen shows none";
    // A stored quotation carries the enquiry state; after a refusal the order still open on the
    // screen must not, or it would pass for a quotation.
    EXPECT_FALSE(kept.PeekOrderState() && model::StateContains(*kept.PeekOrderState(), *paramdocs::NewPosOrderStateEnquiry()));
    EXPECT_EQ(kept.OrderPayee, payee);
    EXPECT_EQ(kept.OrderMachine, machine);
    EXPECT_NE(LogText().find("询价失败：单据已锁定"), std::string::npos);
}

// A quotation that could only lose something is refused before anything changes: on a till
// whose own order service keeps no quotations (the local-data mode), and on an order already
// paid in part by a tender that moved money through a peer (its payment is the only record).
TEST_F(OrderFunctionsTest, AQuotationThatWouldLoseAPaymentOrCannotBeKeptIsRefusedFirst)
{
    struct Case
    {
        const char *Name;
        bool LocalData;
        const char *Tender;
        const char *Message;
    };
    // Cash alone does not stop a quotation, so the first case is refused for the mode and the
    // other two for the 10.00 tender beside the cash. The message names that tender and its
    // amount, not the cash 20.
    const Case cases[] = {
        {"the local-data mode", true, "现金", "本机使用本地数据，不能询价！"},
        {"a bank card charged", false, "银联卡", "单据已有[银联卡]支付10.00元，不能询价！请先撤销该支付。"},
        {"a payment code paid", false, "微信支付", "单据已有[微信支付]支付10.00元，不能询价！请先撤销该支付。"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        state.LocalData = c.LocalData;
        // This service accepts whatever it is given, so an empty Quoted means the screen itself
        // refused.
        QuotingOrders quoting;
        auto order = MakeOrder({{100, 50}});
        calc::RecalcPosOrder(*order, true, 0);
        Pay(*order, "现金", 20);
        Pay(*order, c.Tender, 10);
        checkout::PaymentScreenModel screen(ScreenParts(quoting), std::move(order));
        screen.Show();
        prompt.ExpectMessage(c.Message);
        screen.Press(PaymentKey::PriceQuote);
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_TRUE(quoting.Quoted.empty());
        EXPECT_EQ(screen.Result(), PaymentScreenResult::Open);
        ASSERT_NE(screen.Session().Order().PeekPaymentArray(), nullptr);
        EXPECT_EQ(screen.Session().Order().PeekPaymentArray()->Count(), 2) << "the tenders stay";
        EXPECT_EQ(screen.State().Rows.size(), 2u);
    }
}

TEST_F(OrderFunctionsTest, AQuotationIsStoredWithoutPaymentsAndItsStateAndOffersTheReceipt)
{
    state.LocalData = false;
    QuotingOrders quoting;
    auto order = MakeOrder({{100, 50}});
    calc::RecalcPosOrder(*order, true, 0);
    Pay(*order, "现金", 20);
    checkout::PaymentScreenModel screen(ScreenParts(quoting), std::move(order));
    screen.Show();

    params::PracticeMode() = true;
    prompt.Expect(PromptKind::Tip);
    screen.PriceQuote();
    EXPECT_TRUE(quoting.Quoted.empty()) << "practice mode refuses before anything";
    // The same screen is used again, which shows that the practice mode refusal left it open and
    // the order fit to quote.
    params::PracticeMode() = false;

    prompt.ExpectConfirm("确实要打印单据么？").Answer(true);
    screen.PriceQuote();
    ASSERT_EQ(quoting.Quoted.size(), 1u);
    // This is the copy taken inside the service call, so it shows what was sent, not what the
    // screen's order looks like afterwards.
    const model::TPosOrder &stored = *quoting.Quoted[0];
    EXPECT_TRUE(!stored.PeekPaymentArray() || stored.PeekPaymentArray()->Count() == 0);
    ASSERT_NE(stored.PeekOrderState(), nullptr);
    EXPECT_TRUE(model::StateContains(*stored.PeekOrderState(), *paramdocs::NewPosOrderStateEnquiry()));
    EXPECT_EQ(stored.OrderMachine, "MAC-1");
    EXPECT_EQ(stored.OrderPayee, "张三");
    EXPECT_EQ(screen.Result(), PaymentScreenResult::Ok);
    EXPECT_EQ(receipts.Printed.size(), 1u);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(OrderFunctionsTest, ThePointsValueIsEditedWithinItsRange)
{
    auto screen = Screen();
    EXPECT_FALSE(screen->State().PointEditable);
    screen->CheckPoint(true);
    EXPECT_FALSE(screen->State().PointChecked) << "without ModifyPointActive the box cannot be ticked";

    // The switch and the range are set before the second screen is built; the first one has
    // already shown the box locked.
    Sale().ModifyPointActive = true;
    Sale().ModifyPointRange = 50;
    state.LocalData = false;
    QuotingOrders quoting;
    auto points = Screen(quoting);
    // The order's points and the screen's value both start at 200, which with a range of 50 allows
    // 150 to 250.
    points->Session().Order().OrderPoint = 200;
    points->Session().PointValue = 200;
    ASSERT_TRUE(points->State().PointEditable);
    // Ticking the box asks for the number at once. 260 is accepted and shown there; the range is
    // checked when the quotation is asked for.
    prompt.Expect(PromptKind::InputNumber).Answer(260);
    points->CheckPoint(true);
    EXPECT_TRUE(points->State().PointChecked);
    EXPECT_EQ(points->State().Point, "260.00");
    prompt.Expect(PromptKind::Message);
    points->PriceQuote();
    EXPECT_TRUE(quoting.Quoted.empty()) << "260 is beyond 200 ± 50";

    // 240 lies within 150 to 250, so this quotation goes through. Declining the receipt does not
    // undo it: the service has still received one order.
    prompt.Expect(PromptKind::InputNumber).Answer(240);
    points->ClickPointValue();
    prompt.ExpectConfirm("确实要打印单据么？").Answer(false);
    points->PriceQuote();
    EXPECT_EQ(quoting.Quoted.size(), 1u);
    EXPECT_DOUBLE_EQ(quoting.Quoted[0]->OrderPoint, 200) << "the edited value never goes into the order";

    points->CheckPoint(false);
    EXPECT_FALSE(points->State().PointChecked);
    points->ClickPointValue();
    EXPECT_TRUE(prompt.AllAnswered()) << "an unticked box asks nothing";
}

} // namespace
} // namespace checkouttest
