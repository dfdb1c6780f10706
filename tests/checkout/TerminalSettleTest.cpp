// The bank terminal of the settle under the settlement journal, on the real database: the
// journal written before the first call and after every charge, the unknown answer with the
// slip's trace number, and the voids of a sale given up.
#include "CheckoutFixture.h"
#include "checkout/settle/TerminalCharges.h"
#include "core/Format.h"
#include "localdb/payments/LocalPaymentService.h"
#include "params/money/MoneyJournal.h"
#include "support/DeviceSettings.h"

#include <gtest/gtest.h>

namespace checkouttest {
namespace {

using checkout::CheckoutSession;
using checkout::SettleOutcome;
using testsupport::PromptKind;

// Settles two-card sales against a scripted bank terminal and compares three records afterwards:
// the calls the terminal received, the journal on disk and the rows in the database. A test queues
// one answer per terminal call in bank.LineAnswers, scripts the cashier's replies on prompt, then
// runs a settle or a recovery. bank.LineCalls holds a charge as "2:amount" and a void as
// "3:amount:trace number", so its exact content shows which lines went out and in what order.
// Bank, prompt and journal carry over between the settles of one test, which is why the call list
// is cleared along the way.
class TerminalSettleTest : public CheckoutTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, so that the terminal settings assigned below are the
        // ones in force when a test starts.
        CheckoutTest::SetUp();
        auto config = std::make_shared<config::TRetailPosConfig>(testsupport::TempDeviceSettings());
        // Enabled and PayType together route the card lines to the bank terminal. The PayType also
        // decides whether the order is stored before the terminal is called: with the one set here
        // it is not, and the CCB test swaps in another config to get the stored case.
        config->MisAllinPay.Enabled = true;
        config->MisAllinPay.PayType = "通联商务";
        state.PosSettings = config;
        bank.Lines = true;
    }

    //! A sale of 20 paid by two card lines of 12 and 8.
    std::unique_ptr<CheckoutSession> TwoCardLines()
    {
        auto session = std::make_unique<CheckoutSession>(MakeOrder({{100, 10}, {200, 10}}));
        // The order of these two lines fixes the order of the calls: 12 goes out first and 8
        // second, so the first queued answer belongs to payment item 0 and the second to item 1.
        Pay(session->Order(), "银联卡", 12);
        Pay(session->Order(), "银联卡", 8);
        return session;
    }

    std::string Text(const std::string &sql)
    {
        std::string value;
        // SOCI throws on a NULL column when no indicator is bound. With one bound, NULL is
        // reported through ind and returned below as an empty string, so a caller cannot tell NULL
        // from empty text.
        soci::indicator ind = soci::i_ok;
        Session() << sql, soci::into(value, ind);
        localdb::FinishAutoStatement(Session(), true);
        return ind == soci::i_null ? std::string() : value;
    }

    checkout::SettleJournalEntry OnlyJournal()
    {
        const auto files = journal.Files();
        // Zero files would make files[0] invalid and several would make the choice arbitrary, so
        // both throw and end the test with the count in the message.
        if (files.size() != 1)
            throw std::runtime_error("expected one journal file, found " + std::to_string(files.size()));
        return checkout::SettleJournal::Read(files[0]);
    }
};

TEST_F(TerminalSettleTest, ATimeOutAsksAndTheSlipTraceNumberSettlesWithoutASecondCall)
{
    std::unique_ptr<CheckoutSession> session = TwoCardLines();
    // The first line is charged under trace number 111 and the second gets no answer. The queue
    // holds nothing more, because the slip's number has to settle the second line without another
    // call.
    bank.LineAnswers = {"ok:111", "timeout"};
    // what the journal held when each call went out
    std::vector<std::string> journaled;
    bank.OnEvent = [&](const std::string &event) {
        // Only events that start with "pending" are sampled. They come before each charge goes
        // out, which is the moment the journal must already cover what was charged so far.
        if (event.rfind("pending", 0) != 0)
            return;
        const checkout::SettleJournalEntry entry = OnlyJournal();
        std::string text = checkout::JournalStageName(entry.Stage) + ":";
        // Each charged line becomes tender/amount/trace number, so the first charge reads
        // 银联卡/12.00/111; and an empty list leaves only the stage name.
        for (const checkout::JournalChargedLine &line : entry.ChargedLines)
            text += core::Format("%s/%.2f/%s;", line.Tender, line.Amount, line.TraceNo);
        journaled.push_back(text);
    };
    // Answer 3 is the 【-】 button, by which the cashier says the slip shows the 8.00 as charged.
    // The settle then has to ask for the trace number, since the terminal never returned one.
    prompt.Expect(PromptKind::ConfirmThreeAnswers,
                  "银行卡交易结果未知[交易超时]，金额[8.00]元\r\n请核对终端签购单：未扣款按【确定】重试，按【取消】退出，"
                  "已扣款按【-】录入签购单流水号。")
        .Answer(3);
    prompt.Expect(PromptKind::InputNumberString, "请输入签购单流水号[8.00]").Answer("123456");

    EXPECT_EQ(Settle(*session), SettleOutcome::Settled);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(bank.LineCalls, (std::vector<std::string>{"2:12.00", "2:8.00"})) << "no second call for the second line";
    // Two samples for two calls. At the first the journal exists with no charged line, and at the
    // second it already holds the 12 with trace 111, so a stop during the second call would not
    // lose the first charge.
    EXPECT_EQ(journaled, (std::vector<std::string>{"terminal:", "terminal:银联卡/12.00/111;"}));
    const std::string orderNo = session->Order().OrderNo;
    // Both numbers must reach the payment rows: 111 from the terminal's answer and 123456 as typed
    // by the cashier.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM payment WHERE order_no = '" + orderNo
                     + "' AND payment_bill_no IN ('111', '123456')"),
              2);
    // The log row of the timed-out call is the one closed by the cashier, so it takes the typed
    // number. The row of the first call does not carry the CASHIER code.
    EXPECT_EQ(Text("SELECT pos_trace_number FROM allinpay_log WHERE rej_code = 'CASHIER'"), "123456");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM allinpay_log WHERE synch_flag = 0"), 2) << "both rows go up";
    EXPECT_TRUE(journal.Files().empty());
}

TEST_F(TerminalSettleTest, AnUnknownLineRetriedOrGivenUpNeverLosesTheChargedLine)
{
    struct Case
    {
        const char *name;
        int answer;                          //!< to the unknown question
        std::deque<std::string> lineAnswers; //!< the second call's, then the next calls'
        std::vector<std::string> lineCalls;
        SettleOutcome outcome;
        //! Given up with the unknown call unanswered: it stays journaled and named.
        bool keptUnknown;
    };
    // The retried case has to stay first. It ends with no journal, while the given-up case leaves
    // one that is removed at the bottom of the loop, and the count of CASHIER rows below runs on a
    // database that both cases share.
    const std::vector<Case> cases = {
        {"retried: only the unknown line goes again", 1, {"ok:111", "timeout", "ok:222"},
         {"2:12.00", "2:8.00", "2:8.00"}, SettleOutcome::Settled, false},
        {"given up: the charged line is voided, the unknown one stays", 2, {"ok:111", "timeout", "ok"},
         {"2:12.00", "2:8.00", "3:12.00:111"}, SettleOutcome::ClosedWithCancel, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The bank belongs to the fixture, so calls recorded in the previous case would otherwise
        // be compared with this case's list.
        bank.LineCalls.clear();
        bank.LineAnswers = c.lineAnswers;
        std::unique_ptr<CheckoutSession> session = TwoCardLines();
        // Answer 1 sends the unknown line again, and answer 2 gives the sale up. No text is given
        // here because the first test already checks the wording.
        prompt.Expect(PromptKind::ConfirmThreeAnswers).Answer(c.answer);
        if (c.keptUnknown)
            prompt.Expect(PromptKind::Message);
        EXPECT_EQ(Settle(*session), c.outcome);
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(bank.LineCalls, c.lineCalls);
        // A settled sale leaves no journal. The first call's log row is closed as not charged by
        // the cashier's word, and the retry gets a row of its own, hence exactly one CASHIER row.
        if (!c.keptUnknown) {
            EXPECT_TRUE(journal.Files().empty());
            EXPECT_EQ(Scalar("SELECT COUNT(*) FROM allinpay_log WHERE rej_code = 'CASHIER' AND "
                             "rej_code_explain = '收银员核对签购单：未扣款'"),
                      1)
                << "the row of the call the slip showed uncharged says so";
            continue;
        }
        const checkout::SettleJournalEntry kept = OnlyJournal();
        // The two lists move separately: voiding the 12 under trace 111 empties the charged list,
        // while the 8 stays in the unanswered list because nobody knows yet whether it was
        // charged.
        EXPECT_TRUE(kept.ChargedLines.empty()) << "the voided line is off the journal";
        // This stops the test before the index below would read an empty list.
        ASSERT_EQ(kept.UnansweredLines.size(), 1u);
        EXPECT_DOUBLE_EQ(kept.UnansweredLines[0].Amount, 8);

        // the same sale settled again: the slip is asked about before anything is charged
        const std::string orderNo = kept.OrderNo;
        EXPECT_EQ(prompt.Texts(PromptKind::Message).back(),
                  "单据[" + orderNo + "]银行卡交易结果未知[8.00]元，未结账。\r\n请核对终端签购单，再次结账或重新登录时按签购单处理。")
            << "the cashier is told the amount the slip decides";
        bank.LineCalls.clear();
        // The buttons mean something else here than in the first question. Now 【确定】 enters the
        // trace number and 【-】 says not charged, whereas during the settle 【确定】 retried and 【-】
        // meant charged. Answer 2 postpones the decision, so the settle returns Stay.
        prompt.Expect(PromptKind::ConfirmThreeAnswers,
                      "单据[" + orderNo + "]银行卡交易结果未知[8.00]元，未结账。\r\n请核对终端签购单：已扣款按【确定】录入"
                      "签购单流水号，未扣款按【-】，按【取消】稍后处理。")
            .Answer(2);
        EXPECT_EQ(Settle(*session), SettleOutcome::Stay);
        EXPECT_TRUE(bank.LineCalls.empty()) << "nothing charged while the slip is unread";
        EXPECT_TRUE(prompt.AllAnswered());
        // The postponed sale keeps its journal, so it is removed by hand to leave the folder empty
        // for any case that follows.
        journal.Remove(orderNo);
    }
}

TEST_F(TerminalSettleTest, NoAfterOneChargedLineVoidsItOnceAndAFailingVoidKeepsTheJournal)
{
    const std::string retry = "银行卡支付失败[错误代码[51][交易失败]]\r\n点击“是”将进行重试，点击“否”将自动退出。";

    // the void goes through: the screen closes, nothing stays
    {
        std::unique_ptr<CheckoutSession> session = TwoCardLines();
        // Three answers for three calls: the 12 is charged, the 8 is declined with code 51, and
        // the void of the 12 succeeds.
        bank.LineAnswers = {"ok:111", "51", "ok"};
        prompt.ExpectConfirm(retry).Answer(false);
        EXPECT_EQ(Settle(*session), SettleOutcome::ClosedWithCancel);
        EXPECT_EQ(bank.LineCalls, (std::vector<std::string>{"2:12.00", "2:8.00", "3:12.00:111"}));
        // The void must also clear the trace number on the payment line. A line that kept it would
        // count as charged, and a later settle would skip it.
        EXPECT_TRUE(session->Order().GetPaymentArray()->GetItems(0)->PaymentBillNo.empty());
        EXPECT_TRUE(journal.Files().empty());
        EXPECT_EQ(Orders(), 0);
    }
    // the void is refused: the screen stays with the charge in the journal, and the next settle
    // sends only the line still unpaid
    {
        bank.LineCalls.clear();
        std::unique_ptr<CheckoutSession> session = TwoCardLines();
        // The same course as above, except that the void of the 12 is refused with code 96.
        bank.LineAnswers = {"ok:111", "51", "96"};
        prompt.ExpectConfirm(retry).Answer(false);
        prompt.ExpectMessage("银行卡撤销失败[错误代码[96][交易失败]]，请在终端处理后再退出");
        EXPECT_EQ(Settle(*session), SettleOutcome::Stay);
        EXPECT_EQ(bank.LineCalls, (std::vector<std::string>{"2:12.00", "2:8.00", "3:12.00:111"}));
        // The refused void leaves everything needed to try again: the stage, the trace number, the
        // amount and the order number that ties the journal to the sale still on the screen.
        const checkout::SettleJournalEntry entry = OnlyJournal();
        EXPECT_EQ(entry.Stage, checkout::JournalStage::Terminal);
        ASSERT_EQ(entry.ChargedLines.size(), 1u);
        EXPECT_EQ(entry.ChargedLines[0].TraceNo, "111");
        EXPECT_DOUBLE_EQ(entry.ChargedLines[0].Amount, 12);
        EXPECT_EQ(entry.OrderNo, session->Order().OrderNo);
        EXPECT_EQ(Orders(), 0);

        bank.LineCalls.clear();
        // A single answer is enough, because the 12 still carries trace 111 and is not sent again.
        // Only the 8 goes out and comes back with 222.
        bank.LineAnswers = {"ok:222"};
        EXPECT_EQ(Settle(*session), SettleOutcome::Settled);
        EXPECT_EQ(bank.LineCalls, std::vector<std::string>{"2:8.00"});
        EXPECT_TRUE(journal.Files().empty());
        // The first block also used trace 111 but stored no order, so the two rows counted here
        // are the two lines of this sale.
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM payment WHERE payment_bill_no IN ('111', '222')"), 2);
    }
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(TerminalSettleTest, LeavingAfterAFailedCommitVoidsWhatTheTerminalChargedFirst)
{
    // the cards are charged, then the store refuses the sale: leaving the screen must give the
    // money back before the sale's journal goes
    class TerminalRefusingOrders final : public localdb::TLocalPosOrderService
    {
    public:
        using TLocalPosOrderService::TLocalPosOrderService;
        // Throws before touching any database, so the null passed to the constructor is never
        // used. The failure comes after both cards are charged, which is the state this test
        // needs.
        std::unique_ptr<model::TPosOrder> DoPayment(const model::TPosOrder *) override
        {
            throw std::runtime_error("lock conflict on no wait transaction");
        }
    };
    TerminalRefusingOrders refusing{nullptr};
    // The same collaborators as an ordinary settle except for the order service, so the terminal,
    // the journal and the prompts behave as in the other tests.
    checkout::PaymentSettleParts parts{prompt, registry, devices, receipts, bank, services, journal, refusing};
    parts.MachineId = [] { return std::string("MAC-1"); };
    checkout::PaymentSettle settle(std::move(parts));
    std::unique_ptr<CheckoutSession> session = TwoCardLines();
    // The first two answers serve the charges and the last three the voids: 96 refuses trace 111,
    // ok voids 222, and the final ok voids 111 on the second attempt.
    bank.LineAnswers = {"ok:111", "ok:222", "96", "ok", "ok"};
    prompt.Expect(PromptKind::SystemBox).WithCaption("错误");
    EXPECT_EQ(settle.Run(*session), SettleOutcome::Stay);
    EXPECT_EQ(Orders(), 0);

    // the first line's void is refused, the second's goes through: the screen stays and the
    // refused line keeps its trace number
    prompt.ExpectMessage("银行卡撤销失败[错误代码[96][交易失败]]，请在终端处理后再退出");
    // A refused void does not end the round. The second line is still voided, and false tells the
    // caller that the screen cannot be left yet.
    EXPECT_FALSE(settle.DiscardFailedCommit(session->Order()));
    EXPECT_EQ(journal.Files().size(), 1u);
    EXPECT_EQ(session->Order().GetPaymentArray()->GetItems(0)->PaymentBillNo, "111");
    EXPECT_TRUE(session->Order().GetPaymentArray()->GetItems(1)->PaymentBillNo.empty());

    // the next try voids only the line still charged, then the journal goes
    EXPECT_TRUE(settle.DiscardFailedCommit(session->Order()));
    EXPECT_EQ(bank.LineCalls, (std::vector<std::string>{"2:12.00", "2:8.00", "3:12.00:111", "3:8.00:222",
                                                        "3:12.00:111"}));
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_TRUE(session->Order().GetPaymentArray()->GetItems(0)->PaymentBillNo.empty());
    EXPECT_TRUE(session->Order().GetPaymentArray()->GetItems(1)->PaymentBillNo.empty());
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(TerminalSettleTest, ACcbOrderStoredForTheTerminalIsVoidedOnlyAfterItsChargedLines)
{
    auto config = std::make_shared<config::TRetailPosConfig>(testsupport::TempDeviceSettings());
    config->MisAllinPay.Enabled = true;
    config->MisAllinPay.PayType = "中国建行";
    // Replaces the config from SetUp. With this PayType the order is stored before the terminal is
    // called, so giving up has two things to undo: the charged card and the stored order.
    state.PosSettings = config;
    const std::string retry = "银行卡支付失败[错误代码[51][交易失败]]\r\n点击“是”将进行重试，点击“否”将自动退出。";
    std::unique_ptr<CheckoutSession> session = TwoCardLines();
    bank.LineAnswers = {"ok:111", "51", "96"};
    prompt.ExpectConfirm(retry).Answer(false);
    prompt.ExpectMessage("银行卡撤销失败[错误代码[96][交易失败]]，请在终端处理后再退出");
    EXPECT_EQ(Settle(*session), SettleOutcome::Stay);
    const std::string orderNo = session->Order().OrderNo;
    // The number is used to read the stored order back on the following lines, so an empty one
    // stops the test here.
    ASSERT_FALSE(orderNo.empty()) << "stored for the terminal";
    EXPECT_NE(orders.Read(orderNo)->OrderMemo, "银行卡支付失败，系统自动取消") << "not voided while a card is charged";
    // The journal records that the order was stored beforehand.
    EXPECT_TRUE(OnlyJournal().PreSaved);

    // the next time the void goes through: then the stored order is voided
    bank.LineCalls.clear();
    // The 12 is still charged from the first round, so the first answer declines the 8 and the
    // second lets the void of the 12 through.
    bank.LineAnswers = {"51", "ok"};
    prompt.ExpectConfirm(retry).Answer(false);
    EXPECT_EQ(Settle(*session), SettleOutcome::ClosedWithCancel);
    EXPECT_EQ(bank.LineCalls, (std::vector<std::string>{"2:8.00", "3:12.00:111"}));
    // The memo is the mark of the automatic cancellation. It appears only now, after the last
    // charged card was voided; had it been set earlier, the order would read as cancelled while
    // the customer's money was still taken.
    EXPECT_EQ(orders.Read(orderNo)->OrderMemo, "银行卡支付失败，系统自动取消");
    EXPECT_EQ(session->Order().OrderNo, orderNo);
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(TerminalSettleTest, ThePhaseBVoidsEveryChargedLineAndDropsTheJournalOnlyWhenAllWentThrough)
{
    // a settle left in the journal with both card lines charged
    std::unique_ptr<CheckoutSession> session = TwoCardLines();
    session->Order().OrderNo = "T-100";
    session->Order().GetPaymentArray()->GetItems(0)->PaymentBillNo = "111";
    session->Order().GetPaymentArray()->GetItems(1)->PaymentBillNo = "222";
    // Writes the journal by hand in the order a settle would: the entry before the first call,
    // then one record per charged line. The trace numbers are set on the order first, so the order
    // and the charged lines agree.
    checkout::TerminalJournal written(journal, "T-100", "通联商务", false);
    written.BeforeFirstCall(session->Order());
    written.LineCharged(session->Order(), {0, "银联卡", 12, "111", ""});
    written.LineCharged(session->Order(), {1, "银联卡", 8, "222", ""});

    const std::string question = "单据[T-100]银行卡已扣款[20.00]元，尚未结账。\r\n按【确定】完成结账，按【取消】稍后处理，"
                                 "按【-】撤销银行卡交易。";
    // Builds a new recovery on each call, as a new login would, so what one round leaves for the
    // next can only come from the journal. The question text is fixed to 20.00, the 12 and the 8
    // together.
    auto phaseB = [&](int answer, const std::string &message) {
        checkout::SettleRecovery recovery(journal, orders, pool.get());
        recovery.UseBankTerminal(bank);
        prompt.Expect(PromptKind::ConfirmThreeAnswers, question).Answer(answer);
        if (!message.empty())
            prompt.ExpectMessage(message);
        return recovery.RunPhaseB(CommitParts());
    };
    // later: nothing is sent, the journal stays
    phaseB(2, "");
    EXPECT_TRUE(bank.LineCalls.empty());
    ASSERT_EQ(OnlyJournal().ChargedLines.size(), 2u);
    // the second void is refused: the first line is off the journal, the second stays
    bank.LineAnswers = {"ok", "96"};
    phaseB(3, "银行卡撤销失败[错误代码[96][交易失败]]，请在终端处理后重新登录再撤销");
    EXPECT_EQ(bank.LineCalls, (std::vector<std::string>{"3:12.00:111", "3:8.00:222"}));
    checkout::SettleJournalEntry entry = OnlyJournal();
    ASSERT_EQ(entry.ChargedLines.size(), 1u);
    EXPECT_EQ(entry.ChargedLines[0].TraceNo, "222");
    // the next void goes through: only the line still charged is sent, the journal goes
    bank.LineCalls.clear();
    bank.LineAnswers = {"ok"};
    prompt.Expect(PromptKind::ConfirmThreeAnswers,
                  "单据[T-100]银行卡已扣款[8.00]元，尚未结账。\r\n按【确定】完成结账，按【取消】稍后处理，"
                  "按【-】撤销银行卡交易。")
        .Answer(3);
    prompt.ExpectMessage("单据[T-100]银行卡交易已撤销，未结账。");
    checkout::SettleRecovery recovery(journal, orders, pool.get());
    recovery.UseBankTerminal(bank);
    // The order is reported as voided only in the round that clears its last charged line.
    EXPECT_EQ(recovery.RunPhaseB(CommitParts()).Voided, std::vector<std::string>{"T-100"});
    EXPECT_EQ(bank.LineCalls, std::vector<std::string>{"3:8.00:222"});
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_EQ(Orders(), 0) << "voided, never settled";
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(TerminalSettleTest, ThePhaseBChargesALineTheStopLeftUnpaidBeforeItCommits)
{
    std::unique_ptr<CheckoutSession> session = TwoCardLines();
    session->Order().OrderNo = "T-200";
    // Only item 0 gets a trace number. Item 1 stays without one, as if the till had stopped
    // between the two charges.
    session->Order().GetPaymentArray()->GetItems(0)->PaymentBillNo = "111";
    checkout::TerminalJournal written(journal, "T-200", "通联商务", false);
    written.BeforeFirstCall(session->Order());
    written.LineCharged(session->Order(), {0, "银联卡", 12, "111", ""});

    bank.LineAnswers = {"ok:333"};
    // Answer 1 completes the sale. The missing 8 has to be charged before the commit, otherwise an
    // order of 20 would be stored with only 12 collected.
    prompt.Expect(PromptKind::ConfirmThreeAnswers).Answer(1);
    prompt.ExpectMessage("单据[T-200]已调整为已收款。");
    checkout::SettleRecovery recovery(journal, orders, pool.get());
    recovery.UseBankTerminal(bank);
    EXPECT_EQ(recovery.RunPhaseB(CommitParts()).Finished, std::vector<std::string>{"T-200"});
    EXPECT_EQ(bank.LineCalls, std::vector<std::string>{"2:8.00"}) << "only the unpaid line";
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM payment WHERE order_no = 'T-200' AND payment_bill_no IN ('111', '333')"), 2);
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(TerminalSettleTest, TheLoginNamesEveryTerminalCallOfUnknownOutcomeWithItsNumberAndAmount)
{
    // Terminal calls as a stop or a lost answer leaves them, and calls settled: the login's one
    // resolve turns the unanswered ones unknown and names every one of unknown outcome of the
    // last days with its order number (or its log id) and amount; settled and old ones are not
    // named.
    struct Row
    {
        const char *Id;
        const char *RejCode;
        const char *OrderNo;
        double Amount;
        int DaysAgo;
        bool Named;
    };
    // Each row isolates one condition: PENDING and UNKNOWN are named, a missing order number falls
    // back to the log id, 2 days ago is still recent while 30 is not, and a row closed by the
    // cashier or answered with 00 is left out.
    const Row rows[] = {
        {"L-PENDING", "PENDING", "S-1", 12.5, 0, true},
        {"L-UNKNOWN", "UNKNOWN", "S-2", 8, 2, true},
        {"L-NO-ORDER", "UNKNOWN", "", 30, 0, true},
        {"L-OLD", "UNKNOWN", "S-3", 5, 30, false},
        {"L-CASHIER", "CASHIER", "S-4", 6, 0, false},
        {"L-DONE", "00", "S-5", 7, 0, false},
    };
    localdb::TLocalPaymentService payments(pool.get());
    for (const Row &row : rows) {
        model::TAllinpayLog log;
        log.AllinpayLogId = row.Id;
        log.SystemBookCode = pool->Settings().TenantCode;
        log.BranchNum = pool->Settings().BranchNum;
        log.RejCode = row.RejCode;
        // The order number travels in Memo, and the message reads it back from there.
        log.Memo = row.OrderNo;
        log.TransAmount = row.Amount;
        log.Transdate = core::IncDay(now, -row.DaysAgo);
        payments.SaveAllinpayLog(&log);
    }
    // The callbacks capture this test object, so the road is unregistered right after the resolve;
    // left in place, it would refer to a destroyed fixture.
    params::RegisterMoneyRoad(params::moneyroad::kAllinpay,
                              checkout::AllinpayLogRoad([this] { return pool.get(); }, [this] { return now; }, dir.Path()));
    prompt.Expect(PromptKind::LongMessage);
    params::ResolveAllMoneyRoads(params::TMoneyJournal(dir.Path()), &prompt);
    params::UnregisterMoneyRoad(params::moneyroad::kAllinpay);
    ASSERT_FALSE(prompt.Shown().empty());
    const std::string told = prompt.Shown().back().text;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Id);
        // Builds the expected text for each row, for example 单号[S-1]金额[12.50]. An empty OrderNo
        // begins with the terminating zero, so the third row is looked up as
        // 单号[L-NO-ORDER]金额[30.00].
        const std::string named = core::Format("[银行卡交易]单号[%s]金额[%.2f]", *row.OrderNo ? row.OrderNo : row.Id,
                                               row.Amount);
        EXPECT_EQ(told.find(named) != std::string::npos, row.Named) << told;
    }
    // Being named is not enough: the pending row must also be rewritten, as no answer to that call
    // will come any more.
    EXPECT_EQ(Text("SELECT rej_code FROM allinpay_log WHERE allinpay_log_id = 'L-PENDING'"), "UNKNOWN");
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
} // namespace checkouttest
