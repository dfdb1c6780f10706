// The settle step on the real database: its checks, the drawer, the change wallet, the bank
// terminal, the commit and what follows it.
#include "CheckoutFixture.h"
#include "checkout/session/CheckoutOperations.h"
#include "core/AtomicFile.h"
#include "model/ERemoteException.h"
#include "model/runtime/CloneOf.h"
#include "platform/sound/IVoicePrompt.h"
#include "support/DeviceSettings.h"

#include <gtest/gtest.h>

#include <map>

namespace checkouttest {
namespace {

using checkout::CheckoutSession;
using checkout::SettleOutcome;
using testsupport::PromptKind;

// Adds nothing to CheckoutTest; it only gives the tests below their own suite name.
class SettleTest : public CheckoutTest
{
};

// The cases lie close to a limit. Overpaying by 0.009 settles while 0.01 missing does not, and
// change of exactly 100 is already refused. A refusal has to come before anything is stored or
// journalled and must leave the session ready for another try.
TEST_F(SettleTest, ChecksStopBeforeAnythingIsStoredAndPassingOrdersSettle)
{
    struct Case
    {
        const char *name;
        // Gets the order and also the session, because the points case changes a value that is
        // kept on the session.
        std::function<void(model::TPosOrder &, CheckoutSession &)> build;
        std::string message; //!< empty: it settles
        std::string logLine;
    };
    const std::vector<Case> cases = {
        {"two open cash tenders",
         [this](model::TPosOrder &o, CheckoutSession &) {
             // The two halves make up the 10 to be paid, so the amounts are right and only the
             // second open cash tender can be the reason to refuse.
             Pay(o, "现金", 5);
             Pay(o, "现金", 5);
         },
         "存在多次[现金]支付方式，请检查输入是否正确！", "[普通结账]触发两次事件"},
        {"a numbered cash payment does not count",
         [this](model::TPosOrder &o, CheckoutSession &) {
             // A payment that already has a number is not open. It still counts towards the total,
             // 5 + 5 = 10, but only one open cash tender remains.
             Pay(o, "现金", 5).PaymentNo = "OLD-1";
             Pay(o, "现金", 5);
         },
         "", ""},
        {"an online tender without its transaction",
         [this](model::TPosOrder &o, CheckoutSession &) { Pay(o, "支付宝", 10); },
         "单据存在[线上结算]支付方式，请检查输入是否正确！", "[普通结账]触发线上结算"},
        {"overpaid by 0.009", [this](model::TPosOrder &o, CheckoutSession &) { Pay(o, "现金", 10.009); },
         "", ""},
        {"0.01 missing", [this](model::TPosOrder &o, CheckoutSession &) { Pay(o, "现金", 9.99); },
         "如果用现金支付，还需0.01元。", ""},
        {"change of exactly 100",
         [this](model::TPosOrder &o, CheckoutSession &) { Pay(o, "现金", 10, 100); },
         "找零金额不允许大于100", ""},
        {"payment signs differ",
         [this](model::TPosOrder &o, CheckoutSession &) {
             // 20 - 10 gives exactly the 10 due, so the balance passes and the mixed signs are
             // what refuses. The pay code is set to prove further down that it never reaches the
             // log in full.
             Pay(o, "现金", 20);
             Pay(o, "银联卡", -10).PaymentPaycode = "6222020200112233445";
         },
         "支付方式输入不合法！", "check_porder："},
        {"points value beyond the range",
         [this](model::TPosOrder &o, CheckoutSession &s) {
             // The allowed change is 5 either way from the order's own points; 6 more is just
             // outside it.
             Sale().ModifyPointActive = true;
             Sale().ModifyPointRange = 5;
             Pay(o, "现金", 10);
             s.PointValue = o.OrderPoint + 6;
         },
         "积分修改不能超过幅度[5.00]", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The sale parameters outlive a case, so the points check is switched off before each one
        // and only the case that needs it turns it on.
        Sale().ModifyPointActive = false;
        CheckoutSession session(MakeOrder({{100, 10}}));
        c.build(session.Order(), session);
        // Settled cases add up in the database, so each case is measured against the count before
        // it.
        const long long before = Orders();
        if (!c.message.empty())
            prompt.ExpectMessage(c.message);
        const SettleOutcome outcome = Settle(session);
        EXPECT_TRUE(prompt.AllAnswered());
        if (c.message.empty()) {
            EXPECT_EQ(outcome, SettleOutcome::Settled);
            EXPECT_EQ(Orders(), before + 1);
        } else {
            EXPECT_EQ(outcome, SettleOutcome::Stay);
            EXPECT_EQ(Orders(), before) << "a refused settle stores nothing";
            EXPECT_TRUE(journal.Files().empty());
            // A session still marked as busy after a refusal could not be corrected and settled
            // again.
            EXPECT_FALSE(session.FBusy);
        }
        if (!c.logLine.empty()) {
            EXPECT_NE(LogText().find(c.logLine), std::string::npos);
        }
    }
    EXPECT_EQ(LogText().find("6222020200112233445"), std::string::npos) << "no payment code in clear";
    // These are the sale with the numbered cash payment and the one overpaid by 0.009. No refused
    // case may have opened the drawer on its way.
    EXPECT_EQ(devices.Drawers(), 2) << "only the two settled cash sales opened the drawer";
}

// An order of 0 has nothing to pay, but it is still stored with a payment. The settle adds that
// payment itself and stamps it with the machine and the shift like one entered by the cashier.
TEST_F(SettleTest, AZeroOrderWithoutTenderGetsOneCashPaymentOfZero)
{
    CheckoutSession session(MakeOrder({{100, 0}}));
    ASSERT_EQ(Settle(session), SettleOutcome::Settled);
    const model::TPaymentArray &payments = *session.Order().PeekPaymentArray();
    ASSERT_EQ(payments.Count(), 1);
    EXPECT_EQ(payments[0]->PaymentPayBy, "现金");
    EXPECT_EQ(payments[0]->PaymentMoney, 0);
    EXPECT_EQ(payments[0]->PaymentMachine, "MAC-1");
    EXPECT_EQ(payments[0]->ShiftTableNum, shiftNum);
    EXPECT_EQ(payments[0]->ShiftTableBizday, "20240301");
    EXPECT_EQ(Payments(), 1);
}

// 20 + 30.40 + 18 = 68.40 is due and 100 is handed over, which leaves 31.60 of change. The test
// follows this one sale through its rows, stock, devices, receipt and settlement points.
TEST_F(SettleTest, ACashSaleIsStoredWithItsStockDrawerChangeAndReceiptAndLeavesNoJournal)
{
    CheckoutSession session(MakeOrder({{100, 20}, {200, 30.40}, {300, 18}}));
    // The arguments are the amount and the change; the 100 received is set separately, as the
    // display of the paid amount needs it.
    Pay(session.Order(), "现金", 68.40, 31.60).PaymentReceive = 100;
    ASSERT_EQ(Settle(session), SettleOutcome::Settled);

    const model::TPosOrder &order = session.Order();
    EXPECT_FALSE(order.OrderNo.empty());
    EXPECT_EQ(Orders(), 1);
    EXPECT_EQ(Payments(), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_order_detail WHERE order_no = '" + order.OrderNo + "'"), 3);
    // The stock starts at 50 and each line sells one piece.
    EXPECT_DOUBLE_EQ(Stock(100), 49);
    EXPECT_DOUBLE_EQ(Stock(300), 49);
    EXPECT_TRUE(model::StateContains(*order.PeekOrderState(), model::PosOrderStateCompleted()));
    EXPECT_EQ(order.OrderPayee, "张三");
    EXPECT_EQ(order.OrderMachine, "MAC-1");
    // The order of the calls counts: the drawer opens first, then the change is shown, then the
    // paid amount.
    EXPECT_EQ(devices.Calls, (std::vector<std::string>{"drawer", "change:31.60", "paid:31.60/100.00"}));
    EXPECT_EQ(receipts.Printed, std::vector<std::string>{order.OrderNo});
    EXPECT_TRUE(journal.Files().empty());
    // the journal is on disk before the drawer opens, the drawer opens before the commit
    EXPECT_EQ(observer.Points,
              (std::vector<std::string>{"numbers@0", "journal@0", "drawer@1", "committed@1", "printed@1", "deleted@1"}));
    // The commit also writes the row of the current shift. That is why another transaction holding
    // this row can block a settlement, as the database failure test shows.
    EXPECT_EQ(Scalar("SELECT shift_table_need_carry FROM shift_table WHERE shift_table_num = " + std::to_string(shiftNum)),
              -1);
}

// Cash alone opens the drawer before the commit. With a stored-value card in the sale the drawer
// has to wait until the card was debited, because the debit comes after the commit and can still
// fail. When the payment types control the drawer, their flag decides.
TEST_F(SettleTest, TheDrawerFollowsTheTendersAndThePaymentTypeControl)
{
    struct Case
    {
        const char *name;
        std::vector<std::pair<std::string, double>> tenders;
        bool control;
        bool eject;
        std::vector<std::string> points; //!< with the drawer count at each point
    };
    const std::vector<Case> cases = {
        {"stored-value card only", {{"储值卡", 10}}, false, false, {}},
        {"stored-value card and cash", {{"储值卡", 5}, {"现金", 5}}, false, false, {}},
        {"cash, drawer control without the flag", {{"现金", 10}}, true, false, {}},
        {"cash, drawer control with the flag", {{"现金", 10}}, true, true, {}},
    };
    // a card debit that succeeds, registered for these orders
    services.Register(checkout::service::ShowCardConsumeForm,
                      [](checkout::AfterCommitCall &) { return checkout::SlotResult{}; }, false);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without control an empty list of payment types is put in place, so that a case does not
        // depend on what was cached before it.
        if (c.control)
            PutDrawerPaymentType("现金", c.eject);
        else
            PutList(params::cachekey::PosPaymentTypeParams, std::make_unique<model::TPosPaymentTypeParamArray>());
        // The devices and the observer collect over the whole test, and the checks below need the
        // calls of one sale only.
        devices.Calls.clear();
        observer.Points.clear();
        CheckoutSession session(MakeOrder({{100, 10}}));
        for (const auto &[name, money] : c.tenders) {
            model::TPayment &p = Pay(session.Order(), name, money);
            // A balance of 20 covers either card amount used here, 5 or 10.
            if (name == "储值卡")
                p.PaymentBalance = 20;
        }
        ASSERT_EQ(Settle(session), SettleOutcome::Settled);
        const std::vector<std::string> &points = observer.Points;
        const bool card = c.tenders.front().first == "储值卡";
        // Here the drawer stays shut: a card sale without cash has nothing to put into it, and
        // under drawer control a payment type without the flag does not open it.
        if (std::string(c.name) == "stored-value card only" || (c.control && !c.eject)) {
            EXPECT_EQ(devices.Drawers(), 0);
        } else if (card) {
            EXPECT_EQ(devices.Drawers(), 1);
            // The number after @ is how often the drawer was opened by then. It is 0 at the commit
            // and when the debit is done, and 1 at the print, so the drawer opened between the
            // debit and the receipt.
            EXPECT_NE(std::find(points.begin(), points.end(), "committed@0"), points.end()) << "not before the commit";
            EXPECT_NE(std::find(points.begin(), points.end(), "service-done:ShowCardConsumeForm@0"), points.end());
            EXPECT_NE(std::find(points.begin(), points.end(), "printed@1"), points.end()) << "after the debit";
        } else {
            EXPECT_EQ(devices.Drawers(), 1);
            EXPECT_NE(std::find(points.begin(), points.end(), "drawer@1"), points.end());
        }
    }

    // a sale of nothing to pay settled with 现金 0.00 moves no money: the drawer stays shut
    PutList(params::cachekey::PosPaymentTypeParams, std::make_unique<model::TPosPaymentTypeParamArray>());
    devices.Calls.clear();
    CheckoutSession free(MakeOrder({{100, 0}}));
    // Unlike the order of 0 without a tender, this one carries a cash payment entered by hand. The
    // amount and not the presence of cash decides about the drawer.
    Pay(free.Order(), "现金", 0);
    ASSERT_EQ(Settle(free), SettleOutcome::Settled);
    EXPECT_EQ(devices.Drawers(), 0);
}

// The change is 13.70. Of this 3.70 may go to the wallet, which leaves 10.00 to hand out. Answer 1
// stores it and turns the wallet on, 3 stores it this once, and 2 stores nothing, so the whole
// 13.70 is handed out.
TEST_F(SettleTest, TheMemberWalletTakesTheSmallChangeAsTheCashierAnswers)
{
    PutCardParameter(true, "");
    PutCrmMemberParam(true, "小于5元");
    struct Case
    {
        int answer;
        // False for the first case only. A registered service stays registered for the rest of the
        // test, so the case without the switch has to come first.
        bool switchRegistered;
        double walletMoney;
        bool switched;
    };
    int switchCalls = 0;
    std::string switchedCustomer;
    const std::string question = "是否开启会员零钱包功能？开启后每次找零金额少于【5.00】零钱均会自动存入零钱包, "
                                 "本次存入零钱包金额 ￥3.70元？";
    // without the wallet switch, answer 1 stores the change this time only
    const std::vector<Case> cases = {{1, false, 3.70, false}, {1, true, 3.70, true}, {3, true, 3.70, false}, {2, true, 0, false}};
    // Storing the change needs its own service, registered here for the cases that put money into
    // the wallet.
    services.Register(checkout::service::PostOrderCoinWallet,
                      [](checkout::AfterCommitCall &) { return checkout::SlotResult{}; }, false);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        // The switch service is registered once, when the first case asks for it. Its handler
        // captures the counter and the customer by reference, so both collect over the later
        // cases.
        if (c.switchRegistered && !services.IsRegistered(checkout::service::RemoteSetCustomerEnableCoinWallet))
            services.Register(checkout::service::RemoteSetCustomerEnableCoinWallet,
                              [&](checkout::AfterCommitCall &call) {
                                  ++switchCalls;
                                  switchedCustomer = call.Saved.CustomerId;
                                  return checkout::SlotResult{};
                              },
                              false);
        // The counter runs on through the cases; the difference shows whether this sale called the
        // switch.
        const int before = switchCalls;
        CheckoutSession session(MakeOrder({{100, 10}}));
        session.Order().EnableCardChange = true;
        session.Order().CustomerId = "C-88";
        Pay(session.Order(), "现金", 10, 13.70);
        // The question names the threshold 5.00 and the amount 3.70, so it also pins down how the
        // change was split before the cashier answers.
        prompt.Expect(PromptKind::ConfirmThreeAnswers, question).Answer(c.answer);
        ASSERT_EQ(Settle(session), SettleOutcome::Settled);
        EXPECT_NEAR(session.Order().OrderCardChange, c.walletMoney, 1e-9);
        // Wallet money and cash change together are always the full change: 3.70 + 10.00, or 0 +
        // 13.70.
        EXPECT_NEAR(session.Order().OrderChange, 13.70 - c.walletMoney, 1e-9);
        EXPECT_EQ(switchCalls - before, c.switched ? 1 : 0);
    }
    EXPECT_EQ(switchedCustomer, "C-88");
}

// The order is stored before the terminal is called, so that the terminal has a number to charge
// under. A failure therefore leaves a stored order, which is either retried or has to be voided.
TEST_F(SettleTest, TheBankTerminalRetriesOnYesAndCancelsOnNoVoidingACcbPreSavedOrder)
{
    auto config = std::make_shared<config::TRetailPosConfig>(testsupport::TempDeviceSettings());
    config->MisAllinPay.Enabled = true;
    config->MisAllinPay.PayType = "中国建行";
    state.PosSettings = config;
    // The question carries the terminal's own error inside the brackets and says what Yes and No
    // will do.
    const std::string failure = "银行卡支付失败[bankpos.dll加载失败[本机没有银行卡终端接口]]\r\n"
                                "点击“是”将进行重试，点击“否”将自动退出。";

    // a failure, Yes, then success: the sale settles
    {
        // One answer is used per attempt. The two calls counted below are the failed attempt and
        // the retry, and both belong to one stored order.
        bank.Answers = {false, true};
        CheckoutSession session(MakeOrder({{100, 10}}));
        Pay(session.Order(), "银联卡", 10);
        prompt.ExpectConfirm(failure).Answer(true);
        EXPECT_EQ(Settle(session), SettleOutcome::Settled);
        EXPECT_EQ(bank.Calls.size(), 2u);
        EXPECT_EQ(Orders(), 1);
    }
    // a failure and No: the pre-saved order is voided and the screen closes with cancel
    {
        // With No the attempt is not repeated, so a single answer is enough.
        bank.Answers = {false};
        CheckoutSession session(MakeOrder({{200, 10}}));
        Pay(session.Order(), "银联卡", 10);
        prompt.ExpectConfirm(failure).Answer(false);
        EXPECT_EQ(Settle(session), SettleOutcome::ClosedWithCancel);
        const std::string orderNo = session.Order().OrderNo;
        ASSERT_FALSE(orderNo.empty()) << "the order was pre-saved for the terminal";
        // The voided order must keep no payment row, as the bank took nothing.
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM payment WHERE order_no = '" + orderNo + "'"), 0);
        // Voiding keeps the order in the database with a memo that tells why, instead of deleting
        // it.
        std::unique_ptr<model::TPosOrder> stored = orders.Read(orderNo);
        ASSERT_TRUE(stored);
        EXPECT_FALSE(model::StateContains(*stored->PeekOrderState(), model::PosOrderStateCompleted()));
        EXPECT_EQ(stored->OrderMemo, "银行卡支付失败，系统自动取消");
        EXPECT_TRUE(journal.Files().empty());
        // The stock of 50 is unchanged: the order stored in advance must not end up as sold goods.
        EXPECT_DOUBLE_EQ(Stock(200), 50);
    }
    // a number already sent to a channel gets a letter for the terminal, and its number back
    {
        bank.Answers = {true};
        // The earlier sales of this test are still recorded, and the check below compares the
        // whole list.
        bank.Calls.clear();
        CheckoutSession session(MakeOrder({{300, 10}}));
        session.Order().OrderNo = "N-1";
        // Once N-1 is known as used, the terminal has to get another number. The registry's first
        // letter makes it N-1A, while the order keeps N-1 and stores the letter A as its pay
        // number, so the number sent can be put together again later.
        registry.AddUsedOnlinePayOrderNo("N-1");
        Pay(session.Order(), "银联卡", 10);
        EXPECT_EQ(Settle(session), SettleOutcome::Settled);
        EXPECT_EQ(bank.Calls, std::vector<std::string>{"中国建行:2:N-1A"});
        EXPECT_EQ(session.Order().OrderNo, "N-1");
        EXPECT_EQ(session.Order().OrderPayNo, "A");
    }
}

// The commit can fail in three ways. A server's refusal and a lock conflict store nothing and
// leave only cancel. A lost answer comes after the order was stored, so the settle has to find it
// and finish the sale instead of reporting a failure.
TEST_F(SettleTest, CommitFailuresLeaveOnlyCancelAndAStoredOrderCountsAsSettled)
{
    // a server error: its addon text, only cancel left, the journal "failed" until cancel
    class RefusingOrders final : public localdb::TLocalPosOrderService
    {
    public:
        using TLocalPosOrderService::TLocalPosOrderService;
        // Mode 1 refuses as a server would, with a text meant for the cashier. Mode 2 fails with
        // an engine text before anything is stored. Any other value stores the order through the
        // real service and throws afterwards.
        std::unique_ptr<model::TPosOrder> DoPayment(const model::TPosOrder *order) override
        {
            if (Mode == 1)
                throw model::ERemoteException("refused", "服务器拒绝结账");
            if (Mode == 2)
                throw std::runtime_error("lock conflict on no wait transaction");
            // stored, but the answer is lost
            TLocalPosOrderService::DoPayment(order);
            // By now the order is in the database, but the caller sees only an exception. Taken as
            // a plain failure it would lead the cashier to cancel or repeat a sale that exists.
            throw std::runtime_error("connection lost");
        }
        int Mode = 1;
    };
    RefusingOrders refusing{nullptr};
    // The parts hold the refusing service itself, so a change of `Mode` between the blocks takes
    // effect for the settle built next.
    auto parts = [&] {
        checkout::PaymentSettleParts p{prompt, registry, devices, receipts, bank, services, journal, refusing};
        p.MachineId = [] { return std::string("MAC-1"); };
        return p;
    };
    {
        // The settle object is built here and not through the fixture's helper, because the same
        // object is needed afterwards to discard the failed commit.
        checkout::PaymentSettle settle(parts());
        CheckoutSession session(MakeOrder({{100, 10}}));
        Pay(session.Order(), "现金", 10);
        // A refusal by the server appears with its own text under 提示; the other failures use 错误
        // and a prefix.
        prompt.Expect(PromptKind::SystemBox, "服务器拒绝结账").WithCaption("提示");
        EXPECT_EQ(settle.Run(session), SettleOutcome::Stay);
        // After a failed commit the session allows cancel but no second settle.
        EXPECT_FALSE(session.SettleEnabled);
        EXPECT_TRUE(session.CancelEnabled);
        ASSERT_EQ(journal.Files().size(), 1u);
        // The journal stays on disk as failed until the cashier cancels, so a stop in between
        // still leaves a record of what happened.
        EXPECT_EQ(checkout::SettleJournal::Read(journal.Files()[0]).Stage, checkout::JournalStage::Failed);
        // Cancel goes through this call, which removes the journal of the failed commit.
        EXPECT_TRUE(settle.DiscardFailedCommit(session.Order()));
        EXPECT_TRUE(journal.Files().empty());
        EXPECT_EQ(Orders(), 0);
    }
    {
        refusing.Mode = 2;
        checkout::PaymentSettle settle(parts());
        CheckoutSession session(MakeOrder({{100, 10}}));
        Pay(session.Order(), "现金", 10);
        prompt.Expect(PromptKind::SystemBox).WithCaption("错误");
        EXPECT_EQ(settle.Run(session), SettleOutcome::Stay);
        // Searching backwards from position 0 can match only at the start, so this checks the
        // prefix and leaves the rest of the text open.
        EXPECT_EQ(prompt.Shown().back().text.rfind("支付失败：", 0), 0u);
        // The payments are written to the log with the failure, so that the tender can be traced
        // although nothing was stored.
        EXPECT_NE(LogText().find("付款方式：支付方式：现金; 付款金额 10.00"), std::string::npos);
        EXPECT_TRUE(settle.DiscardFailedCommit(session.Order()));
    }
    {
        refusing.Mode = 3;
        checkout::PaymentSettle settle(parts());
        CheckoutSession session(MakeOrder({{100, 10}}));
        Pay(session.Order(), "现金", 10);
        // No prompt is expected in this block: the lost answer is settled from the database
        // without troubling the cashier, and the sale gets its one receipt.
        EXPECT_EQ(settle.Run(session), SettleOutcome::Settled);
        EXPECT_EQ(Orders(), 1);
        EXPECT_TRUE(journal.Files().empty());
        EXPECT_EQ(receipts.Printed.size(), 1u);
    }
}

//! The engine refuses a memo whose bytes are not UTF-8: the cashier reads the till's reason,
//! cancel stays possible and cleans the journal; the failed commit leaves the sale as it was, so
//! the mended sale settles once.
TEST_F(SettleTest, AWriteRefusedForBytesThatAreNotUtf8LeavesTheSaleToSettleOnceMended)
{
    CheckoutSession session(MakeOrder({{100, 10}}));
    Pay(session.Order(), "现金", 10);
    // The bytes FF and FE never occur in UTF-8, so the memo cannot be turned into valid text
    // further on.
    session.Order().OrderMemo = "备注\xff\xfe";
    prompt.Expect(PromptKind::SystemBox).WithCaption("错误");
    checkout::PaymentSettle settle(Parts());
    EXPECT_EQ(settle.Run(session), SettleOutcome::Stay);
    EXPECT_TRUE(prompt.AllAnswered());
    const std::string shown = prompt.Shown().back().text;
    EXPECT_EQ(shown.rfind("支付失败：", 0), 0u) << shown;
    EXPECT_EQ(shown.find("json"), std::string::npos) << "never the JSON library's words: " << shown;
    EXPECT_TRUE(session.CancelEnabled);
    EXPECT_EQ(Orders(), 0);
    // Had the failed commit marked the order as completed, the second attempt would be refused as
    // a sale settled twice.
    EXPECT_FALSE(checkout::IsSettledOrder(session.Order())) << "the failed commit left the sale as it was";

    // mended, the same sale settles once
    session.Order().OrderMemo = "备注";
    EXPECT_TRUE(settle.DiscardFailedCommit(session.Order()));
    EXPECT_TRUE(journal.Files().empty()) << "cancel cleans the journal as for any failed commit";
    // A new settle object takes the same session, so only the order and the session carry over
    // from the failed attempt.
    checkout::PaymentSettle again(Parts());
    EXPECT_EQ(again.Run(session), SettleOutcome::Settled);
    EXPECT_EQ(Orders(), 1);
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_TRUE(prompt.AllAnswered());

    // the journal cannot be written: nothing is stored, and once it can the same sale
    // settles (it is not taken for settled already)
    CheckoutSession next(MakeOrder({{100, 10}}));
    Pay(next.Order(), "现金", 10);
    // a file where the folder should be (permissions do not stop a test run as root)
    std::filesystem::remove_all(journal.Folder());
    // With a plain file at the folder's path no journal can be created beneath it, whoever runs
    // the test.
    core::WriteFileAtomically(journal.Folder(), "in the way");
    prompt.Expect(PromptKind::SystemBox).WithCaption("错误");
    checkout::PaymentSettle blocked(Parts());
    EXPECT_EQ(blocked.Run(next), SettleOutcome::Stay);
    EXPECT_EQ(prompt.Shown().back().text.rfind("支付失败：", 0), 0u);
    // The count is still 1 from the mended sale above. Without a journal the commit must not go on
    // to store the order.
    EXPECT_EQ(Orders(), 1);
    // Only the obstacle is taken away and the folder is not put back, so the next settle has to
    // create it before it can write its journal.
    std::filesystem::remove(journal.Folder());
    checkout::PaymentSettle mended(Parts());
    EXPECT_EQ(mended.Run(next), SettleOutcome::Settled);
    EXPECT_EQ(Orders(), 2);
    EXPECT_TRUE(prompt.AllAnswered());
}

// Two real engine failures are provoked, one by a trigger and one by a row lock. The cashier gets
// the till's short reason, the journal keeps that same reason for the recovery, and the engine's
// words go to the log alone.
TEST_F(SettleTest, ADatabaseFailureShowsTheTillsOwnReasonAndOnlyTheLogHasTheEnginesText)
{
    Exec("CREATE EXCEPTION test_refused 'refused by the test'");
    // Declared outside the cases, because the transaction opened by the second one has to stay
    // open while the sale is settled and is rolled back only at the end.
    std::unique_ptr<soci::session> upload;
    struct Case
    {
        const char *name;
        std::function<void()> fault;
        std::string shown;
        // The exception is created with a lower-case name, but the engine stores unquoted names in
        // upper case, so the log has TEST_REFUSED.
        std::string engineText; //!< what the log has of the engine's own words
    };
    const std::vector<Case> cases = {
        {"the engine refuses the payment row",
         [this] {
             Exec("CREATE TRIGGER test_payment_insert FOR payment BEFORE INSERT AS BEGIN EXCEPTION test_refused; END");
         },
         "支付失败：数据库保存失败", "TEST_REFUSED"},
        {"an upload holds the shift row past the settlement's wait",
         [&] {
             // The trigger of the first case would refuse the payment as well, so it goes before
             // the lock is set up.
             Exec("DROP TRIGGER test_payment_insert");
             localdb::orders::TPosOrderServiceSettings waiting;
             // The settlement gives up after one second of waiting, which keeps the test short
             // while still going through the wait.
             waiting.LockWaitSeconds = 1;
             localdb::orders::ConfigurePosOrderService(waiting);
             // The lock needs a connection of its own: a row changed inside the settlement's own
             // transaction would not block it. The update stays uncommitted, so the shift row is
             // held until the rollback.
             upload = pool->CloneConnection();
             upload->begin();
             *upload << "UPDATE shift_table SET shift_table_need_carry = 0 WHERE shift_table_num = "
                            + std::to_string(shiftNum);
         },
         "支付失败：单据正被其他操作占用，请稍后重试", "update conflicts with concurrent update"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.fault();
        CheckoutSession session(MakeOrder({{100, 10}}));
        Pay(session.Order(), "现金", 10);
        prompt.Expect(PromptKind::SystemBox, c.shown).WithCaption("错误");
        checkout::PaymentSettle settle(Parts());
        EXPECT_EQ(settle.Run(session), SettleOutcome::Stay);
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(Orders(), 0) << "nothing of the sale is stored";
        EXPECT_DOUBLE_EQ(Stock(100), 50);
        ASSERT_EQ(journal.Files().size(), 1u);
        // The journal has the reason without the prefix 支付失败：, so that prefix is cut from the
        // expected message before the two are compared.
        EXPECT_EQ(checkout::SettleJournal::Read(journal.Files()[0]).Error, c.shown.substr(std::string("支付失败：").size()))
            << "the recovery shows the same reason";
        // The journal is discarded in every case, so that the next one again finds exactly one
        // file.
        EXPECT_TRUE(settle.DiscardFailedCommit(session.Order()));
        EXPECT_NE(LogText().find(c.engineText), std::string::npos) << "the engine's text is logged";
    }
    // Ends the other transaction and releases the shift row before the test is over.
    upload->rollback();
    // Goes over every prompt of the test, so that SQL text in one that matched its expectation by
    // other means would be found too.
    for (const testsupport::PromptRecord &shown : prompt.Shown())
        EXPECT_EQ(shown.text.find("INSERT"), std::string::npos) << shown.text;
}

// Services fall into two groups here. One that the order itself needs, such as the coupon
// write-off, is required before the settle begins. The others may be absent or fail: the sale
// stands, with a log line or a warning.
TEST_F(SettleTest, ServicesAfterTheCommitWarnButNeverUnsettleAndMissingOnesAreRefusedOrSkipped)
{
    // an unregistered coupon write-off: refused before anything is stored or opened (the remote
    // coupon check is there; without it the settle names the check)
    services.RegisterCheck(checkout::precheck::CheckOrderCouponsRemote,
                           [](model::TPosOrder &, core::IPrompt &) { return true; });
    {
        CheckoutSession session(MakeOrder({{100, 10}}));
        model::TPosOrderDetail *coupon = session.Order().GetPosOrderDetailArray()->Add();
        coupon->OrderDetailType = "消费券";
        coupon->OrderDetailItem = "券";
        // The line has to be a sale line with a coupon on it for the write-off to be needed.
        coupon->SetOrderDetailState(model::CopyState(model::PosOrderDetailStateSale()));
        Pay(session.Order(), "现金", 10);
        prompt.ExpectMessage("单据包含[消费券核销]，当前版本暂不支持结算！");
        EXPECT_EQ(Settle(session), SettleOutcome::Stay);
        EXPECT_EQ(Orders(), 0);
        // A refusal after the drawer had opened would leave the till open for a sale that does not
        // exist.
        EXPECT_EQ(devices.Drawers(), 0);
    }
    // a failing upload: settled with warning; a missing market-coupon slot: one WARN line
    services.Register(checkout::service::StartPosOrderUpload, [](checkout::AfterCommitCall &) {
        return checkout::SlotResult{checkout::SlotOutcome::Failed, "网络不通"};
    }, true);
    {
        CheckoutSession session(MakeOrder({{100, 10}}));
        Pay(session.Order(), "现金", 10);
        prompt.ExpectMessage("单据上传失败：网络不通");
        // The outcome tells the screen that there was a warning, but the sale counts as settled:
        // it is stored and its journal is removed.
        EXPECT_EQ(Settle(session), SettleOutcome::SettledWithWarning);
        EXPECT_EQ(Orders(), 1);
        EXPECT_TRUE(journal.Files().empty());
    }
    const std::string text = LogText();
    const std::string warn = "结账服务[SendConsumeMarketTickets]未接入，已跳过";
    // This must be an ASSERT: with no match the position plus one wraps to 0, and the second
    // search would start from the beginning of the log.
    ASSERT_NE(text.find(warn), std::string::npos);
    EXPECT_EQ(text.find(warn, text.find(warn) + 1), std::string::npos) << "said once";

    // the printer: asked first with the sale parameter, a failure shown, the sale stands
    Sale().ShowPrintTips = true;
    // The printer fails only after the commit, so the fault can add a message but cannot take back
    // the sale.
    receipts.Failure = "缺纸";
    {
        CheckoutSession session(MakeOrder({{100, 10}}));
        Pay(session.Order(), "现金", 10);
        // The upload registered above still fails. The prompts come in the order of the work: the
        // upload's warning, the question whether to print, then the printer's error.
        prompt.ExpectMessage("单据上传失败：网络不通");
        prompt.ExpectConfirm("确实要打印单据么？").Answer(true);
        prompt.ExpectMessage("支付操作完成，打印单据时发生错误：结账支付操作完成，打印单据时发生错误缺纸");
        EXPECT_EQ(Settle(session), SettleOutcome::SettledWithWarning);
        EXPECT_EQ(Orders(), 2);
    }
}

TEST_F(SettleTest, ATillWithoutRecognitionHasNoRecognitionReportToSkip)
{
    // Recognition not configured: the report is never wired, and no sale (a plain one, one whose
    // line carries a mark of its own in the recognition field) says it was skipped, while a
    // service every till should have wired still says so.
    for (const char *mark : {"", "Inventory"}) {
        SCOPED_TRACE(mark);
        CheckoutSession session(MakeOrder({{100, 10}}));
        // The mark Inventory shows that a filled field alone does not make the recognition report
        // a needed service.
        session.Order().GetPosOrderDetailArray()->GetItems(0)->OrderDetailAiInfo = mark;
        Pay(session.Order(), "现金", 10);
        EXPECT_EQ(Settle(session), SettleOutcome::Settled);
    }
    const std::string text = LogText();
    EXPECT_EQ(text.find("结账服务[ReportOrderAiItems]"), std::string::npos) << text;
    // This is the counter-check: skipped services are logged in this very run, so the missing line
    // for the recognition report means that it was not considered skipped.
    EXPECT_NE(text.find("结账服务[SendConsumeMarketTickets]未接入，已跳过"), std::string::npos);
}

// A settled sale can come back as the same session, as the order moved into a new one, as a copy,
// or as a copy whose state was reset. Each is refused with the same message before the drawer, the
// services, the receipt or the journal are touched.
TEST_F(SettleTest, ASettledSaleIsRefusedBeforeAnythingHappensHoweverItComesBackToBeSettled)
{
    // a service that moves money and the upload, both needed by every order, counted
    std::map<std::string, int> runs;
    // Both handlers count under their own name. The predicate is true for any order, so the
    // services run although the sale has no points payment.
    for (const char *name : {checkout::service::PostOrderPointPayments, checkout::service::StartPosOrderUpload})
        services.Register(
            name,
            [&runs, name](checkout::AfterCommitCall &) {
                ++runs[name];
                return checkout::SlotResult{};
            },
            false, [](const model::TPosOrder &) { return true; });
    // Comparing the whole map catches a service that ran twice and also one that did not run at
    // all.
    const std::map<std::string, int> once = {{checkout::service::PostOrderPointPayments, 1},
                                             {checkout::service::StartPosOrderUpload, 1}};
    struct Way
    {
        const char *name;
        //! The checkout that tries the settled sale again (null: the same checkout).
        std::function<std::unique_ptr<CheckoutSession>(CheckoutSession &settled)> again;
    };
    // The last way is the hard one: the copy's state says it was never paid, so looking at the
    // order in hand is not enough. Its number has to be checked against the stored order.
    const std::vector<Way> ways = {
        {"the same checkout settled twice", nullptr},
        {"the settled order handed into a new checkout",
         [](CheckoutSession &settled) { return std::make_unique<CheckoutSession>(settled.TakeOrder()); }},
        {"a copy of it",
         [](CheckoutSession &settled) { return std::make_unique<CheckoutSession>(model::CloneOf(settled.Order())); }},
        {"a copy of it that looks unpaid (only the stored order tells)",
         [](CheckoutSession &settled) {
             std::unique_ptr<model::TPosOrder> copy = model::CloneOf(settled.Order());
             copy->SetOrderState(model::CopyState(model::PosOrderStateMade()));
             return std::make_unique<CheckoutSession>(std::move(copy));
         }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        // The records are emptied per way, so the counts of 1 below are those of the first, proper
        // settlement.
        runs.clear();
        devices.Calls.clear();
        receipts.Printed.clear();
        CheckoutSession first(MakeOrder({{100, 10}}));
        Pay(first.Order(), "现金", 10);
        ASSERT_EQ(Settle(first), SettleOutcome::Settled);
        // Number, payments and stock are noted now because one of the ways moves the order out of
        // `first`, which must not be asked for it afterwards.
        const std::string orderNo = first.Order().OrderNo;
        const long long payments = Payments();
        const double stock = Stock(100);
        // Emptied after the first settlement, so that any point reported from here on belongs to
        // the repeated one.
        observer.Points.clear();

        std::unique_ptr<CheckoutSession> other = way.again ? way.again(first) : nullptr;
        // Without a new checkout the reference is the first session itself, which is the case of
        // settling twice in a row.
        CheckoutSession &again = other ? *other : first;
        prompt.ExpectMessage("账单已结账，不允许重复结账！");
        EXPECT_EQ(Settle(again), SettleOutcome::Stay);
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(devices.Drawers(), 1) << "the drawer stays shut";
        EXPECT_EQ(receipts.Printed, std::vector<std::string>{orderNo}) << "one receipt";
        EXPECT_EQ(runs, once) << "each service after the commit ran once";
        EXPECT_TRUE(observer.Points.empty()) << "nothing of a settlement was begun";
        EXPECT_EQ(Payments(), payments);
        EXPECT_DOUBLE_EQ(Stock(100), stock);
        EXPECT_TRUE(journal.Files().empty());
    }

    // Below the checks: the commit refuses a settled sale too, and a number drawn again (a
    // restored counter) whose stored sale the order service refuses never finishes that sale.
    CheckoutSession settled(MakeOrder({{200, 10}}));
    Pay(settled.Order(), "现金", 10);
    ASSERT_EQ(Settle(settled), SettleOutcome::Settled);
    const std::string settledNo = settled.Order().OrderNo;
    runs.clear();
    receipts.Printed.clear();
    devices.Calls.clear();
    {
        // The commit is called directly, without the checks of the settle step before it, so it
        // has to refuse the settled order on its own.
        checkout::SettlementCommit commit(CommitParts());
        checkout::SettleRequest request;
        // Opening the drawer is requested, so a count of 0 shows that the refusal comes before it.
        request.OpenDrawer = true;
        prompt.ExpectMessage("账单已结账，不允许重复结账！");
        EXPECT_EQ(commit.Run(settled.Order(), request).Status, checkout::CommitStatus::Refused);
        EXPECT_EQ(devices.Drawers(), 0);
    }
    {
        checkout::SettlementParts parts = CommitParts();
        // Gives a fresh sale the number of one already stored. A stored order normally counts as
        // proof that a commit went through, but here the row belongs to another sale, so finding
        // it must not turn the failure into a success.
        parts.ReserveNumbers = [&settledNo](model::TPosOrder &order) { order.OrderNo = settledNo; };
        checkout::SettlementCommit commit(std::move(parts));
        std::unique_ptr<model::TPosOrder> fresh = MakeOrder({{300, 10}});
        Pay(*fresh, "现金", 10);
        checkout::SettleRequest request;
        prompt.Expect(PromptKind::SystemBox, "账单已结账，不允许重复结账！").WithCaption("提示");
        EXPECT_EQ(commit.Run(*fresh, request).Status, checkout::CommitStatus::FailedRemote);
        // Removes what the failed commit left, by its number. The settled sale under the same
        // number stays as it is.
        commit.DiscardFailed(settledNo);
    }
    EXPECT_TRUE(prompt.AllAnswered());
    // Neither attempt may print or run a service, which would otherwise happen a second time for
    // the sale that holds this number.
    EXPECT_TRUE(receipts.Printed.empty());
    EXPECT_TRUE(runs.empty());
}

// The 26 calls give 25 letters, A to Z without O, and then A again. The list of used numbers may
// grow to 501: it is emptied on the next addition once it holds more than 500, and then has the
// new number only.
TEST(CheckoutRegistry, SuffixesSkipOAndWrapAndTheUsedListEmptiesAboveFiveHundred)
{
    checkout::CheckoutRegistry registry;
    std::string letters;
    for (int i = 0; i < 26; ++i)
        letters += registry.NextOrderNoSuffix();
    EXPECT_EQ(letters, "ABCDEFGHIJKLMNPQRSTUVWXYZA");
    for (int i = 0; i < 501; ++i)
        registry.AddUsedOnlinePayOrderNo("N" + std::to_string(i));
    EXPECT_EQ(registry.UsedOnlinePayOrderNoCount(), 501u);
    registry.AddUsedOnlinePayOrderNo("NEXT");
    EXPECT_EQ(registry.UsedOnlinePayOrderNoCount(), 1u);
    EXPECT_TRUE(registry.IsOnlinePayOrderNoUsed("NEXT"));
    // The numbers noted before the list was emptied are forgotten with it.
    EXPECT_FALSE(registry.IsOnlinePayOrderNoUsed("N1"));
}

TEST(CheckoutOperations, PaymentsCouponLinesAndCustomers)
{
    model::TPosOrder order;
    model::TPayment *cash = order.GetPaymentArray()->Add();
    cash->PaymentPayBy = "现金";
    cash->PaymentMoney = 12.5;
    model::TPayment *card = order.GetPaymentArray()->Add();
    card->PaymentPayBy = "储值卡";
    card->PaymentBillNo = "88001234";
    card->PaymentMoney = 3;
    // A payment with a number is no longer open, so the card is not counted while the cash payment
    // without one is.
    card->PaymentNo = "P-1";
    EXPECT_EQ(checkout::CountOpenPaymentsOfType(order, "现金"), 1);
    EXPECT_EQ(checkout::CountOpenPaymentsOfType(order, "储值卡"), 0);
    // The payments follow one another without a separator, amounts get two decimals, and of the
    // bill number 88001234 only the last four digits are shown.
    EXPECT_EQ(checkout::DescribeOrderPayments(order), "支付方式：现金; 付款金额 12.50卡号：****1234; 付款金额 3.00");

    model::TTicketParam ticket;
    ticket.TicketName = "满减券";
    ticket.TicketValue = 5;
    // An amount of 0 is raised to 1, and this is written back to the ticket itself, as the check
    // on `ticket` shows. The line's money follows from it: 1 * 5 = 5.
    ticket.TicketAmount = 0;
    ticket.TicketRefNo = "REF-9";
    ticket.TicketKind = "现金券";
    std::unique_ptr<model::TPosOrderDetail> line = checkout::NewCouponLineFromTicket(ticket);
    EXPECT_EQ(ticket.TicketAmount, 1);
    EXPECT_EQ(line->OrderDetailMoney, 5);
    EXPECT_EQ(line->OrderDetailCouponState, 1);
    order.GetPosOrderDetailArray()->Add(std::move(line));
    // A line is found by its ticket's reference number or by its kind. An empty search text finds
    // nothing, so an unset reference does not match some line by accident.
    EXPECT_TRUE(checkout::OrderHasCouponLine(order, "REF-9"));
    EXPECT_TRUE(checkout::OrderHasCouponLine(order, "现金券"));
    EXPECT_FALSE(checkout::OrderHasCouponLine(order, ""));
    EXPECT_FALSE(checkout::OrderHasCustomerId(order));

    // a voice that fails never stops the checkout
    struct FailingVoice final : platform::IVoicePrompt
    {
        // The call is noted before the throw, so the test can tell a player that was asked and
        // failed from one that was never asked.
        void PlayVoicePrompt(const std::string &fileName) override
        {
            played.push_back(fileName);
            throw std::runtime_error("no sound");
        }
        std::vector<std::string> played;
    } voice;
    // The exception has to end inside this call; if it came out, the test would stop here.
    checkout::PlayPaymentVoice(voice, "paid.mp3");
    EXPECT_EQ(voice.played, std::vector<std::string>{"paid.mp3"});
}

} // namespace
} // namespace checkouttest
