// The quick cash screen on the real database: the checks of the settle key, the zero-out keys
// with the user's limit and the authorisation chain, a failed recalculation, and the settlement
// end to end with its points in order.
#include "CheckoutFixture.h"
#include "OperationLogs.h"
#include "ScriptedDialogs.h"
#include "calc/OrderTotals.h"
#include "checkout/ports/ISpeechPrompt.h"
#include "checkout/quickcash/QuickCashModel.h"
#include "core/AtomicFile.h"
#include "params/rights/RightsChecks.h"
#include "params/session/Privileges.h"

#include <gtest/gtest.h>

namespace checkouttest {
namespace {

using checkout::QuickCashKey;
using checkout::QuickCashModel;
using checkout::QuickCashResult;
using testsupport::PromptKind;

// Drives QuickCashModel through its keys and reads back what reached the order, the database, the
// log, the devices and the prompts. The fixture logs a cashier in, bundles its fakes into the
// screen's parts and opens a screen on a recalculated order. A test may change those parts, or the
// sale settings, before it presses a key. Expected prompts are scripted before the key that raises
// them, because the answer is needed while the key is still being handled. Refused and failed
// settlements are checked for leaving no trace, the successful ones for what they store and in
// what order.
class RecordingSpeech final : public checkout::ISpeechPrompt
{
public:
    bool IsSpeechAvailable() const override { return true; }
    void Speak(const std::string &text) override { Spoken.push_back(text); }
    std::vector<std::string> Spoken;
};

// Holds the fakes that every screen of a test shares, so their records add up when a test opens a
// second screen.
class QuickCashTest : public TenderTest
{
protected:
    void SetUp() override
    {
        TenderTest::SetUp();
        state.Rights = &rights;
        LogIn(0);
        operationLogs = std::make_unique<ScopedOperationLogs>();
    }
    // state.Rights points at a member of this fixture, so it is cleared before the fixture goes.
    // Registering a null authoriser drops the one the zero-out test leaves registered, which would
    // otherwise reach later tests.
    void TearDown() override
    {
        operationLogs.reset();
        state.Rights = nullptr;
        params::RegisterAuthorizer(nullptr);
        TenderTest::TearDown();
    }

    //! The cashier with the zero-out right and the money limit given (0: none).
    void LogIn(double maxDiscount)
    {
        // The user is placed twice, as a copy in state.User and as the original in the
        // ActiveAppUser list. The copy has to be taken first, since the move leaves the pointer
        // empty. Calling this again in mid-test changes the cashier's limit.
        auto user = CashierWithRights({"经理折扣"}, maxDiscount);
        state.User = std::shared_ptr<const model::TAppUser>(params::testing::Copy(*user));
        auto list = std::make_unique<model::TAppUserArray>();
        list->Add(std::move(user));
        PutList("ActiveAppUser", std::move(list));
    }

    // Builds a new set on each call, so a test can replace a part for one screen while the fakes
    // behind it stay shared.
    checkout::QuickCashParts CashParts()
    {
        checkout::QuickCashParts parts{prompt,   registry, devices, receipts, services,
                                       journal,  orders,   speech,  dir.Path()};
        parts.Authorizer = &authorizer;
        parts.Observer = &observer;
        parts.MachineId = [] { return std::string("MAC-1"); };
        return parts;
    }

    //! An order of the lines, recalculated as the sale screen hands it over.
    std::unique_ptr<QuickCashModel> Screen(const std::vector<std::pair<int, double>> &lines,
                                           checkout::QuickCashParts parts)
    {
        auto order = MakeOrder(lines);
        // The totals have to be worked out before the model takes the order, since ownership
        // passes to the screen on the next line.
        calc::RecalcPosOrder(*order, true, 0);
        auto screen = std::make_unique<QuickCashModel>(std::move(parts), std::move(order));
        screen->Show();
        return screen;
    }
    std::unique_ptr<QuickCashModel> Screen(const std::vector<std::pair<int, double>> &lines)
    {
        return Screen(lines, CashParts());
    }

    // Initialised while the fixture is constructed, before SetUp runs, so the base class must
    // already have lists by then.
    params::TPrivileges rights{*lists, nullptr, false};
    std::unique_ptr<ScopedOperationLogs> operationLogs;
    RecordingSpeech speech;
    ScriptedAuthorizer authorizer;
};

TEST_F(QuickCashTest, TheSettleKeyRefusesWrongAmountsAndStoresNothing)
{
    struct Case
    {
        const char *name;
        const char *amount;
        std::string message; //!< empty: no message
        std::string logLine;
        bool unnumberedCash = false;
    };
    // The order is 30 + 20 = 50.00 due: 40 leaves 10.00 missing, and 200 would give 150.00 back.
    // The last row offers the exact amount and is stopped only by the cash line already on the
    // order, with a log line and no message.
    const std::vector<Case> cases = {
        {"too little", "40", "如果用现金支付，还需10.00元。", ""},
        {"too much change", "200", "请检查找零金额150.00，付款金额200.00是否有误。", "change_porder："},
        {"too large", "1000000.01", "请检查现金支付金额1000000.01是否有误。", ""},
        {"three decimals", "50.005", "扣款金额只允许输入两位小数！", ""},
        {"a cash payment already there", "50", "", "[现金结账]触发两次事件", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto order = MakeOrder({{100, 30}, {200, 20}});
        if (c.unnumberedCash)
            Pay(*order, "现金", 0);
        calc::RecalcPosOrder(*order, true, 0);
        // Set after the recalculation so that its result cannot replace it: the order then still
        // owes 50 although it carries a cash payment of 0.
        if (c.unnumberedCash)
            order->OrderBalance = 50;
        // Built directly because Screen() makes its own order and leaves no point at which to add
        // the cash line.
        QuickCashModel screen(CashParts(), std::move(order));
        screen.Show();
        ASSERT_EQ(screen.SettleState(), 2);
        screen.AmountChanged(c.amount);
        if (!c.message.empty())
            prompt.ExpectMessage(c.message);
        screen.Settle();
        EXPECT_TRUE(prompt.AllAnswered());
        if (!c.logLine.empty()) {
            EXPECT_NE(LogText().find(c.logLine), std::string::npos);
        }
        // A refusal must leave the screen usable: not paying, cancel enabled, the idle tips back
        // and no result yet, so the cashier can correct the amount.
        EXPECT_FALSE(screen.Paying());
        EXPECT_TRUE(screen.State().CancelEnabled);
        EXPECT_EQ(screen.State().Tips, QuickCashModel::kTipsIdle);
        EXPECT_EQ(screen.Result(), QuickCashResult::Open);
        EXPECT_EQ(Orders(), 0);
        EXPECT_EQ(devices.Drawers(), 0);
    }
    EXPECT_EQ(Payments(), 0);
}

TEST_F(QuickCashTest, TheZeroOutKeysTakeTheCashiersLimitAndTheAuthorisationChain)
{
    Sale().CashPaymentNeedDiscount = true;
    {
        auto screen = Screen({{100, 10.3}});
        EXPECT_TRUE(screen->State().ZeroOutVisible);
        // On a bill of 10.30 this key takes off 0.30 and leaves 10.00 due.
        screen->Press(QuickCashKey::ZeroOut3);
        EXPECT_DOUBLE_EQ(screen->Order().OrderMgrDiscountMoney, 0.3);
        EXPECT_EQ(screen->State().MgrDiscount, "0.30");
        EXPECT_EQ(screen->State().Due, "10.00");
        EXPECT_NE(LogText().find("经理折扣：0.30"), std::string::npos);
        ASSERT_EQ(operationLogs->Logs().size(), 1u);
        EXPECT_EQ(operationLogs->Logs()[0]->RetailPosLogType, "经理折扣");
        EXPECT_DOUBLE_EQ(operationLogs->Logs()[0]->RetailPosLogMoney, 0.3);

        // custom: 0.004 rounds to nothing and logs nothing; a cancelled input changes nothing
        prompt.Expect(PromptKind::InputNumber).Answer(0.004);
        screen->Press(QuickCashKey::ZeroOutCustom);
        // The rounded entry replaces the earlier 0.30 instead of adding to it, so the due amount
        // returns to 10.30.
        EXPECT_DOUBLE_EQ(screen->Order().OrderMgrDiscountMoney, 0);
        EXPECT_EQ(screen->State().Due, "10.30");
        prompt.Expect(PromptKind::InputNumber).Cancel();
        screen->Press(QuickCashKey::ZeroOutCustom);
        EXPECT_DOUBLE_EQ(screen->Order().OrderMgrDiscountMoney, 0);
        EXPECT_EQ(LogText().find("经理折扣：0.00"), std::string::npos);
        EXPECT_EQ(operationLogs->Logs().size(), 1u) << "a zero-out of nothing logs nothing";
        screen->Press(QuickCashKey::ZeroOut4);
        screen->Press(QuickCashKey::ZeroOutClear);
        EXPECT_DOUBLE_EQ(screen->Order().OrderMgrDiscountMoney, 0);
    }

    // a limit of 5 and a zero-out of 8: refused without authorisation, authorised with it
    LogIn(5);
    {
        auto screen = Screen({{100, 30}});
        // 8 is above the cashier's 5. Authorisation is still switched off, so the refusal comes
        // without the authoriser being asked.
        prompt.Expect(PromptKind::InputNumber).Answer(8);
        prompt.ExpectMessage("用户授权允许最大折扣金额为[5.00]，请重新输入。");
        screen->Press(QuickCashKey::ZeroOutCustom);
        EXPECT_DOUBLE_EQ(screen->Order().OrderMgrDiscountMoney, 0);
        EXPECT_TRUE(authorizer.Asked.empty());

        // Switched on while the screen is open, and the next press already follows it. The
        // manager's limit of 10 covers the 8, so 30 - 8 leaves 22.00 due.
        Sale().EnableUserAuthorization = true;
        auto manager = std::make_shared<model::TAppUser>();
        manager->AppUserNum = 9;
        manager->AppUserName = "店长";
        manager->GetUserProperty()->UserMaxDiscount = 10;
        authorizer.Answer = manager;
        prompt.Expect(PromptKind::InputNumber).Answer(8);
        screen->Press(QuickCashKey::ZeroOutCustom);
        EXPECT_EQ(authorizer.Asked, (std::vector<std::string>{"经理折扣/查询"}));
        EXPECT_DOUBLE_EQ(screen->Order().OrderMgrDiscountMoney, 8);
        EXPECT_EQ(screen->State().Due, "22.00");

        // more than the bill is never taken off
        prompt.Expect(PromptKind::InputNumber).Answer(31);
        // 31 is more than the bill of 30, and also more than either user's limit, yet the message
        // is the one about the bill. The 8 taken off before stays.
        prompt.ExpectMessage("折扣金额不能超过支付金额！");
        screen->Press(QuickCashKey::ZeroOutCustom);
        EXPECT_DOUBLE_EQ(screen->Order().OrderMgrDiscountMoney, 8);

        // a screen given no authoriser asks the till's registered one
        auto registered = std::make_shared<ScriptedAuthorizer>();
        registered->Answer = manager;
        params::RegisterAuthorizer(registered);
        checkout::QuickCashParts parts = CashParts();
        parts.Authorizer = nullptr;
        auto plain = Screen({{100, 30}}, std::move(parts));
        prompt.Expect(PromptKind::InputNumber).Answer(8);
        plain->Press(QuickCashKey::ZeroOutCustom);
        EXPECT_EQ(registered->Asked, (std::vector<std::string>{"经理折扣/查询"}));
        EXPECT_DOUBLE_EQ(plain->Order().OrderMgrDiscountMoney, 8);
    }
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(QuickCashTest, AFailedRecalculationStopsTheSettleAndLeavesTheOrderInCash)
{
    checkout::QuickCashParts parts = CashParts();
    // Stands in for the recalculation at settlement only; Screen() has already worked out the
    // totals with the real one.
    parts.Recalculate = [](model::TPosOrder &) { throw std::runtime_error("明细金额不符"); };
    auto screen = Screen({{100, 30}}, std::move(parts));
    screen->AmountChanged("50");
    prompt.ExpectMessage("支付失败：明细金额不符");
    screen->Settle();
    EXPECT_NE(LogText().find("单据明细异常：明细金额不符"), std::string::npos);
    EXPECT_EQ(Orders(), 0);
    EXPECT_EQ(devices.Drawers(), 0);
    // A missing payment array and an empty one both count as no payment.
    EXPECT_FALSE(screen->Order().PeekPaymentArray() && screen->Order().PeekPaymentArray()->Count() > 0)
        << "the built payment goes again";
    EXPECT_FALSE(screen->Paying());
    EXPECT_TRUE(screen->State().CancelEnabled);

    std::vector<std::filesystem::path> files;
    for (const auto &entry : std::filesystem::directory_iterator(dir / "Cash"))
        files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    // 4 + 2 + 2 + 2 + 2 + 2 + 3 = 17 characters, which also means the name has no extension.
    EXPECT_EQ(files[0].filename().string().size(), 17u) << "yyyymmddhhnnsszzz";
    // Compared for equality, so any permission for group or others fails as well.
    EXPECT_EQ(std::filesystem::status(files[0]).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // An unreadable file becomes empty text and fails the search.
    EXPECT_NE(core::ReadWholeFile(files[0]).value_or("").find("posOrderDetails"), std::string::npos);
}

TEST_F(QuickCashTest, ACashSaleIsStoredOnceThePaymentIsBuiltAndTheDrawerOpensAfterTheJournal)
{
    checkout::QuickCashParts parts = CashParts();
    parts.VoiceSpeak = true;
    auto screen = Screen({{100, 30}, {200, 20}}, std::move(parts));
    EXPECT_EQ(devices.Calls, (std::vector<std::string>{"total:50.00"}));
    screen->AmountChanged("60");
    EXPECT_EQ(screen->State().Paid, "60.00");
    EXPECT_EQ(screen->State().Change, "10.00");
    EXPECT_TRUE(screen->State().ChangeIsRed);

    screen->Settle();
    ASSERT_EQ(screen->Result(), QuickCashResult::Ok);
    EXPECT_EQ(screen->SettleState(), 1);
    EXPECT_EQ(screen->State().Tips, QuickCashModel::kTipsDone);
    EXPECT_EQ(Orders(), 1);
    EXPECT_EQ(Payments(), 1);
    // Money is compared in hundredths as whole numbers. The stored payment is the 50.00 due, not
    // the 60 handed over, and the 10.00 of change has its own column.
    EXPECT_EQ(Scalar("SELECT CAST(payment_money * 100 AS BIGINT) FROM payment"), 5000);
    EXPECT_EQ(Scalar("SELECT CAST(payment_change * 100 AS BIGINT) FROM payment"), 1000);
    EXPECT_TRUE(journal.Files().empty()) << "no journal left";
    EXPECT_EQ(receipts.Printed.size(), 1u);

    // the payment before the journal, the journal before the drawer, the drawer before the commit
    std::vector<std::string> order;
    // rfind(text, 0) == 0 tests for a prefix, so other points are ignored and new ones do not
    // break this check.
    for (const std::string &point : observer.Points)
        if (point.rfind("payment-built", 0) == 0 || point.rfind("journal@", 0) == 0
            || point.rfind("drawer", 0) == 0 || point.rfind("committed", 0) == 0)
            order.push_back(point);
    EXPECT_EQ(order, (std::vector<std::string>{"payment-built@0", "journal@0", "drawer@1", "committed@1"}));
    EXPECT_EQ(devices.Calls,
              (std::vector<std::string>{"total:50.00", "drawer", "change:10.00", "paid:10.00/60.00"}));

    // a second press does nothing; the window closed after the settle answers OK
    screen->Settle();
    EXPECT_EQ(Orders(), 1);
    screen->Close();
    EXPECT_EQ(screen->Result(), QuickCashResult::Ok);
    EXPECT_NE(LogText().find("现金结算完成，使用关闭按钮退出现金结算页面！"), std::string::npos);
    // Ownership of the order passes to the caller, and a settled order carries its number by now.
    std::unique_ptr<model::TPosOrder> settled = screen->TakeOrder();
    ASSERT_TRUE(settled);
    EXPECT_FALSE(settled->OrderNo.empty());

    // a cancelled screen stores nothing and answers cancel
    auto other = Screen({{300, 5}});
    other->Cancel();
    EXPECT_EQ(other->Result(), QuickCashResult::Cancel);
    EXPECT_EQ(other->TakeOrder(), nullptr);
    // Still the one order of the first sale.
    EXPECT_EQ(Orders(), 1);
}

// A sale of nothing to pay settled in cash (现金 0.00) is stored and printed, and the drawer,
// which no money goes into, stays shut.
TEST_F(QuickCashTest, ACashSaleOfNothingToPayOpensNoDrawer)
{
    auto screen = Screen({{100, 0}});
    // Zero is accepted as an amount when nothing is due.
    screen->AmountChanged("0");
    screen->Settle();
    ASSERT_EQ(screen->Result(), QuickCashResult::Ok);
    EXPECT_EQ(Orders(), 1);
    EXPECT_EQ(receipts.Printed.size(), 1u);
    EXPECT_EQ(devices.Drawers(), 0);
}

} // namespace
} // namespace checkouttest
