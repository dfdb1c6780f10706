// The crash loop: a till process settles tagged cash sales and is killed once at each point of
// the settlement, then many times after a random delay (the seed is printed), some runs killing
// the recovery too. After each kill both recovery phases run here and the database must hold
// every sale whose drawer opened, completed exactly once with its payment and its stock, and
// nothing of a sale that was not stored; a second recovery changes nothing.
#include "CheckoutFixture.h"
#include "OkPrompt.h"
#include "OnlineLedgerAppeal.h"
#include "OnlinePayFixture.h"
#include "OperationLogs.h"
#include "checkout/ports/IOnlinePayAppeal.h"
#include "checkout/refund/RefundJournal.h"
#include "checkout/snapshot/AbnormalOrderRecovery.h"
#include "checkout/snapshot/OrderSnapshotStore.h"
#include "checkout/snapshot/PendingAppealRecovery.h"
#include "checkout/snapshot/PendingAppealStore.h"
#include "fakecenter/tenant/TenantServer.h"
#include "localdb/payments/LocalPaymentService.h"
#include "support/ScriptedPrompt.h"
#include "support/PtyPair.h"
#include "support/ReportingChild.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace checkouttest {
namespace {

using namespace std::chrono_literals;

//! The stacks of every thread of the process, through gdb, onto standard error.
void PrintStacks(pid_t pid, const std::string &who)
{
    std::fprintf(stderr, "---- stacks of %s (pid %d) ----\n", who.c_str(), static_cast<int>(pid));
    std::fflush(stderr);
    const std::string command = "gdb -batch -nx -p " + std::to_string(pid)
                                + " -ex 'thread apply all bt' </dev/null 1>&2 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "(gdb could not attach)\n");
    std::fflush(stderr);
}

//! Names the step the loop is at. A step that outlasts its bound gets the stacks of the test and
//! of the running child printed, then the child is killed (its report ends, the loop goes on and
//! its checks say what was lost); a test stuck in itself is ended. A hang then fails with where
//! it stood instead of running into the test's time-out, which says nothing.
class StepWatch
{
public:
    explicit StepWatch(std::chrono::seconds bound) : m_bound(bound), m_thread([this] { Watch(); }) {}
    ~StepWatch()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    StepWatch(const StepWatch &) = delete;
    StepWatch &operator=(const StepWatch &) = delete;

    void Step(std::string name, pid_t child = 0)
    {
        const std::lock_guard lock(m_mutex);
        m_step = std::move(name);
        m_child = child;
        m_since = std::chrono::steady_clock::now();
        m_reported = false;
    }
    //! A step has outlasted its bound since the loop began.
    bool Stuck() const { return m_stuck.load(); }

private:
    void Watch()
    {
        std::unique_lock lock(m_mutex);
        while (!m_done) {
            m_wake.wait_for(lock, 1s);
            if (m_done || m_reported || m_step.empty() || std::chrono::steady_clock::now() - m_since < m_bound)
                continue;
            m_reported = true;
            m_stuck = true;
            const std::string step = m_step;
            const pid_t child = m_child;
            lock.unlock();
            std::fprintf(stderr, "crash loop stuck at \"%s\" for %lld s\n", step.c_str(),
                         static_cast<long long>(m_bound.count()));
            if (child > 0) {
                PrintStacks(child, "the child");
                PrintStacks(::getpid(), "the test");
                ::kill(child, SIGKILL);
            } else {
                PrintStacks(::getpid(), "the test");
                std::fprintf(stderr, "the test itself is stuck; ending it\n");
                std::fflush(stderr);
                std::abort();
            }
            lock.lock();
        }
    }

    const std::chrono::seconds m_bound;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::string m_step;
    pid_t m_child = 0;
    std::chrono::steady_clock::time_point m_since;
    bool m_reported = false;
    bool m_done = false;
    std::atomic<bool> m_stuck{false};
    std::thread m_thread;
};

class CrashLoopTest : public CheckoutTest
{
protected:
    //! Runs the child with the arguments; kills it after `killAfter` when given. Its report.
    std::string RunChild(const std::vector<std::string> &args, std::optional<std::chrono::microseconds> killAfter = {})
    {
        // the child has the database to itself while it runs
        localdb::SetShopDBPool(nullptr);
        pool.reset();
        std::vector<std::string> all = {testsupport::InBuild(CRASH_CHILD), dir.Path().string(), pty.Near().string(), std::to_string(shiftNum)};
        all.insert(all.end(), args.begin(), args.end());
        // Every child's engine gets a lock folder of its own: a child killed inside the engine
        // can leave a lock in its shared files taken for good, and whoever shares them next
        // waits forever. The database itself is opened by one engine at a time either way.
        const std::filesystem::path locks = dir / ("child-locks-" + std::to_string(++children));
        std::filesystem::create_directories(locks);
        std::vector<std::string> environment = testsupport::EnvironmentWithout({"FIREBIRD_LOCK="});
        environment.push_back("FIREBIRD_LOCK=" + locks.string());
        const std::string report =
            testsupport::RunReportingChild(std::move(all), std::move(environment), [&](pid_t pid) {
                watch.Step("child " + args.front(), pid);
                if (killAfter) {
                    std::this_thread::sleep_for(*killAfter);
                    ::kill(pid, SIGKILL);
                }
            }).Report;
        watch.Step("reopening the database after the child " + args.front());
        pool = std::make_unique<localdb::TShopDBPool>(settings, std::make_unique<localdb::TBookInfoFile>(dir / "BookInfo"));
        localdb::SetShopDBPool(pool.get());
        return report;
    }

    void Recover()
    {
        watch.Step("recovery in the test");
        OkPrompt ok;
        checkout::SettlementParts parts{orders, journal, devices, receipts, services, ok};
        checkout::SettleRecovery recovery(journal, orders, pool.get());
        recovery.RunPhaseA();
        recovery.RunPhaseB(parts);
    }

    //! Both phases with the cashier's answers and the terminal given.
    checkout::RecoveryReport RecoverWith(core::IPrompt &cashier, checkout::IBankTerminalDispatch &terminal)
    {
        watch.Step("recovery with the cashier in the test");
        checkout::SettlementParts parts{orders, journal, devices, receipts, services, cashier};
        checkout::SettleRecovery recovery(journal, orders, pool.get());
        recovery.UseBankTerminal(terminal);
        recovery.RunPhaseA();
        return recovery.RunPhaseB(parts);
    }
    long long CompletedWithMemo(const std::string &tag)
    {
        return Scalar("SELECT COUNT(*) FROM pos_order WHERE order_memo = '" + tag + "' AND BIN_AND(order_state_code, 4) = 4");
    }

    //! The sales whose drawer bytes reached the pseudo-terminal.
    void ReadDrawer()
    {
        watch.Step("reading the drawer");
        const std::string bytes = pty.FarReadFor(30ms);
        std::size_t at = 0;
        while ((at = bytes.find("\x1bp0", at)) != std::string::npos) {
            const std::size_t end = bytes.find('\n', at);
            if (end == std::string::npos)
                break;
            opened.insert(bytes.substr(at + 3, end - at - 3));
            at = end;
        }
    }

    void CheckInvariants(const std::string &when)
    {
        SCOPED_TRACE(when);
        watch.Step("checks after " + when);
        EXPECT_TRUE(journal.Files().empty()) << "no journal outside failed and bad";
        for (const std::string &tag : opened) {
            EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_order WHERE order_memo = '" + tag
                             + "' AND BIN_AND(order_state_code, 4) = 4"),
                      1)
                << tag;
            EXPECT_EQ(Scalar("SELECT COUNT(*) FROM payment p JOIN pos_order o ON o.order_no = p.order_no WHERE "
                             "o.order_memo = '" + tag + "'"),
                      1)
                << tag;
            EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_order WHERE order_memo = '" + tag
                             + "' AND ABS(order_balance) > 0.009"),
                      0);
        }
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM (SELECT order_memo FROM pos_order GROUP BY order_memo HAVING COUNT(*) > 1)"), 0)
            << "no tag twice";
        const long long stored = Scalar("SELECT COUNT(*) FROM pos_order WHERE BIN_AND(order_state_code, 4) = 4");
        EXPECT_DOUBLE_EQ(Stock(100), 1000 - static_cast<double>(stored)) << "stock moved once per stored sale, never else";
        if (stored > 0) {
            EXPECT_EQ(Scalar("SELECT shift_table_need_carry FROM shift_table WHERE shift_table_num = " + std::to_string(shiftNum)), -1);
        }
        // a second recovery changes nothing
        const long long orderCount = Orders();
        const long long paymentCount = Payments();
        Recover();
        EXPECT_EQ(Orders(), orderCount);
        EXPECT_EQ(Payments(), paymentCount);
        EXPECT_DOUBLE_EQ(Stock(100), 1000 - static_cast<double>(stored));
    }

    void TearDown() override
    {
        EXPECT_FALSE(watch.Stuck()) << "a step outlasted its bound (stacks above)";
        CheckoutTest::TearDown();
    }

    testsupport::PtyPair pty;
    std::set<std::string> opened;
    int children = 0;
    //! A whole run takes about a minute; no single step comes near this.
    StepWatch watch{90s};
};

TEST_F(CrashLoopTest, NoKillLosesAPaidSaleOrSettlesOneTwice)
{
    ASSERT_TRUE(pty.Ok());
    Exec("UPDATE inventory SET inventory_amount = 1000 WHERE item_num = 100");
    EXPECT_EQ(Scalar("SELECT MON$FORCED_WRITES FROM MON$DATABASE"), 1) << "a commit must be on disk when it returns";

    int tag = 0;
    bool landedInside = false;
    const auto started = std::chrono::steady_clock::now();

    // one kill at each point
    struct Point
    {
        std::string point;
        std::string detail;
        //! A sale settled before, unkilled, has the killed sale's external number (two sales of
        //! one second may share it): the recovery must not take the one for the other.
        std::string sharedExternalNo;
    };
    const std::vector<Point> points = {
        {"numbers", "", ""}, {"journal", "", ""}, {"drawer", "", ""}, {"inside-dopayment", "", ""}, {"committed", "", ""},
        {"service-begun", checkout::service::StartPosOrderUpload, ""},
        {"service-done", checkout::service::StartPosOrderUpload, ""},
        {"printed", "", ""}, {"deleted", "", ""},
        {"drawer", "", "X0724061093015AB"}};
    for (const auto &[point, detail, sharedExternalNo] : points) {
        std::vector<std::string> args = {"settle", std::to_string(tag), "1", point};
        if (!detail.empty())
            args.push_back(detail);
        if (!sharedExternalNo.empty()) {
            RunChild({"settle", std::to_string(tag), "1", "none", "external=" + sharedExternalNo});
            ReadDrawer();
            args[1] = std::to_string(++tag);
            args.push_back("external=" + sharedExternalNo);
        }
        const std::string report = RunChild(args);
        tag += 1;
        if (report.find("dopayment") != std::string::npos && report.find("committed") == std::string::npos)
            landedInside = true;
        EXPECT_EQ(report.find("settled"), std::string::npos) << point << " killed before the sale ended";
        ReadDrawer();
        Recover();
        CheckInvariants("kill at " + point + (sharedExternalNo.empty() ? "" : " of a shared external number"));
    }

    // a whole run, unkilled, measures how long the random delays may be
    const auto runStart = std::chrono::steady_clock::now();
    RunChild({"settle", std::to_string(tag), "3", "none"});
    tag += 3;
    const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - runStart);
    ReadDrawer();
    CheckInvariants("a whole run");

    // then after a random delay, some runs killing the recovery too; within the time budget
    // TILL_CRASH_SEED replays the delays of an earlier run.
    const char *seedText = std::getenv("TILL_CRASH_SEED");
    const unsigned seed = seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10))
                                   : static_cast<unsigned>(std::random_device{}());
    std::cout << "crash loop seed " << seed << std::endl;
    std::mt19937 random(seed);
    // As many of the 200 runs as fit in a budget of their own, so that the whole test stays
    // within two minutes on a loaded machine; TILL_CRASH_RANDOM=1 runs all 200 whatever they take.
    const int runs = 200;
    const auto budget = std::getenv("TILL_CRASH_RANDOM") != nullptr ? std::chrono::seconds(3600) : 40s;
    const auto randomStart = std::chrono::steady_clock::now();
    int ran = 0;
    for (int run = 0; run < runs && !HasFatalFailure() && std::chrono::steady_clock::now() - randomStart < budget;
         ++run, ++ran) {
        const auto delay = std::chrono::microseconds(
            std::uniform_int_distribution<long>(0, static_cast<long>(whole.count()))(random));
        const std::string report = RunChild({"settle", std::to_string(tag), "3", "none"}, delay);
        tag += 3;
        const std::size_t begun = report.rfind("dopayment");
        if (begun != std::string::npos && report.find("committed", begun) == std::string::npos)
            landedInside = true;
        if (run % 5 == 4) {
            const auto recoveryDelay = std::chrono::microseconds(
                std::uniform_int_distribution<long>(0, static_cast<long>(whole.count()))(random));
            RunChild({"recover"}, recoveryDelay);
        }
        ReadDrawer();
        Recover();
        CheckInvariants("random run " + std::to_string(run));
    }
    EXPECT_TRUE(landedInside) << "no kill landed inside DoPayment";
    const auto took = std::chrono::steady_clock::now() - started;
    std::cout << "crash loop: " << ran << " random runs, " << tag << " sales, " << opened.size() << " drawers opened, "
              << std::chrono::duration_cast<std::chrono::seconds>(took).count() << " s" << std::endl;
}

TEST_F(CrashLoopTest, AQuickCashSaleKilledAtAnyOfItsPointsIsStoredOnceWhenItsDrawerOpened)
{
    ASSERT_TRUE(pty.Ok());
    Exec("UPDATE inventory SET inventory_amount = 1000 WHERE item_num = 100");
    int tag = 0;
    for (const std::string point : {"payment-built", "journal", "drawer", "inside-dopayment", "committed", "printed"}) {
        const std::string report = RunChild({"quick", std::to_string(tag++), "1", point});
        EXPECT_NE(report.find("sale "), std::string::npos) << report;
        EXPECT_EQ(report.find("settled"), std::string::npos) << point << " killed before the sale ended";
        ReadDrawer();
        Recover();
        CheckInvariants("quick cash killed at " + point);
    }
    RunChild({"quick", std::to_string(tag++), "1", "none"});
    ReadDrawer();
    CheckInvariants("a whole quick cash sale");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_order WHERE order_memo = 'TAG-" + std::to_string(tag - 1) + "'"), 1);
}

TEST_F(CrashLoopTest, ASaleKilledAfterItsCardWasChargedIsSettledOrVoidedOnceByThePhaseB)
{
    ASSERT_TRUE(pty.Ok());
    int tag = 100;
    struct Case
    {
        const char *killAt;
        int answer;
    };
    for (const Case &c : {Case{"charged 1", 1}, Case{"charged 1", 3}, Case{"numbers", 1}, Case{"numbers", 3}}) {
        const int answer = c.answer;
        SCOPED_TRACE(std::string(c.killAt) + " answered " + std::to_string(answer));
        const std::string memo = "TAG-" + std::to_string(tag);
        const std::string report = RunChild({"terminal", std::to_string(tag++), c.killAt});
        EXPECT_NE(report.find("charged 1"), std::string::npos) << report;
        EXPECT_EQ(report.find("settled"), std::string::npos) << report;
        ASSERT_EQ(journal.Files().size(), 1u);
        const checkout::SettleJournalEntry entry = checkout::SettleJournal::Read(journal.Files()[0]);
        ASSERT_EQ(entry.Stage, checkout::JournalStage::Terminal);
        ASSERT_EQ(entry.ChargedLines.size(), 1u);
        EXPECT_EQ(entry.ChargedLines[0].TraceNo, "T1");

        testsupport::ScriptedPrompt cashier;
        ScriptedBank terminal;
        terminal.Lines = true;
        cashier.Expect(testsupport::PromptKind::ConfirmThreeAnswers,
                       "单据[" + entry.OrderNo + "]银行卡已扣款[10.00]元，尚未结账。\r\n按【确定】完成结账，"
                       "按【取消】稍后处理，按【-】撤销银行卡交易。")
            .Answer(answer);
        cashier.ExpectMessage(answer == 1 ? "单据[" + entry.OrderNo + "]已调整为已收款。"
                                          : "单据[" + entry.OrderNo + "]银行卡交易已撤销，未结账。");
        RecoverWith(cashier, terminal);
        EXPECT_TRUE(cashier.AllAnswered());
        EXPECT_TRUE(journal.Files().empty());
        if (answer == 1) {
            EXPECT_TRUE(terminal.LineCalls.empty()) << "settled without a void";
            EXPECT_EQ(CompletedWithMemo(memo), 1);
            EXPECT_EQ(Scalar("SELECT COUNT(*) FROM payment p JOIN pos_order o ON o.order_no = p.order_no WHERE "
                             "o.order_memo = '" + memo + "' AND p.payment_bill_no = 'T1'"),
                      1);
        } else {
            EXPECT_EQ(terminal.LineCalls, std::vector<std::string>{"3:10.00:T1"});
            EXPECT_EQ(CompletedWithMemo(memo), 0) << "voided, never settled";
        }
        // a second recovery asks nothing and changes nothing
        testsupport::ScriptedPrompt silent;
        RecoverWith(silent, terminal);
        EXPECT_TRUE(silent.Shown().empty());
        EXPECT_EQ(CompletedWithMemo(memo), answer == 1 ? 1 : 0);
        EXPECT_EQ(terminal.LineCalls.size(), answer == 1 ? 0u : 1u);
    }
}

TEST_F(CrashLoopTest, ACardSaleKilledAfterItsCommitBeforeItsDebitIsDebitedOnceByTheRecovery)
{
    ASSERT_TRUE(pty.Ok());
    const std::string memo = "TAG-300";
    const std::string report = RunChild({"card", "300", "committed"});
    EXPECT_NE(report.find("dopayment"), std::string::npos) << report;
    EXPECT_EQ(report.find("debit"), std::string::npos) << "killed before the debit: " << report;
    EXPECT_EQ(report.find("settled"), std::string::npos) << report;
    EXPECT_EQ(CompletedWithMemo(memo), 1) << "the sale is stored";
    ASSERT_EQ(journal.Files().size(), 1u);

    const std::string recovered = RunChild({"recover"});
    EXPECT_NE(recovered.find("phase-b"), std::string::npos) << recovered;
    std::size_t debitLines = 0;
    for (std::size_t at = recovered.find("debit " + memo); at != std::string::npos;
         at = recovered.find("debit " + memo, at + 1))
        ++debitLines;
    EXPECT_EQ(debitLines, 1u) << "the recovery debits the card once: " << recovered;
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_EQ(CompletedWithMemo(memo), 1) << "stored once";
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM payment p JOIN pos_order o ON o.order_no = p.order_no WHERE o.order_memo = '"
                     + memo + "' AND p.payment_pay_by = '储值卡'"),
              1);

    // a second recovery debits nothing more
    const std::string again = RunChild({"recover"});
    EXPECT_EQ(again.find("debit"), std::string::npos) << again;
}

std::string UnknownChargeQuestion(const std::string &orderNo, const char *amount)
{
    return "单据[" + orderNo + "]银行卡交易结果未知[" + amount
           + "]元，未结账。\r\n请核对终端签购单：已扣款按【确定】录入签购单流水号，未扣款按【-】，按【取消】稍后处理。";
}

std::string ChargedQuestion(const std::string &orderNo, const char *amount)
{
    return "单据[" + orderNo + "]银行卡已扣款[" + amount
           + "]元，尚未结账。\r\n按【确定】完成结账，按【取消】稍后处理，按【-】撤销银行卡交易。";
}

//! A till killed inside its only terminal call: the restart names the charge of unknown outcome
//! with its amount, and the slip decides: charged (its trace number settles the sale without
//! another call), uncharged (the sale is dropped, nothing stored) or later (asked again).
TEST_F(CrashLoopTest, ASaleKilledInsideItsTerminalCallIsNamedAtTheRestartAndTheSlipDecides)
{
    ASSERT_TRUE(pty.Ok());
    struct Case
    {
        const char *name;
        int slip; //!< 1 charged (trace number typed), 3 uncharged, 2 later
        bool settled;
    };
    const Case cases[] = {{"charged", 1, true}, {"uncharged", 3, false}, {"later", 2, false}};
    int tag = 200;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string memo = "TAG-" + std::to_string(tag);
        const std::string report = RunChild({"terminal", std::to_string(tag++), "pending 1"});
        EXPECT_NE(report.find("pending 1"), std::string::npos) << report;
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM allinpay_log WHERE rej_code = 'PENDING' AND synch_flag <> 0"), 1)
            << "the row of the call was stored before it and held back";
        EXPECT_EQ(checkout::SettleRecovery(journal, orders, pool.get()).RunPhaseA().UnknownTerminalCalls, 1);
        ASSERT_EQ(journal.Files().size(), 1u) << "phase A leaves the terminal entry alone";
        const checkout::SettleJournalEntry entry = checkout::SettleJournal::Read(journal.Files()[0]);
        ASSERT_EQ(entry.UnansweredLines.size(), 1u) << "the call was journaled before it went out";

        testsupport::ScriptedPrompt cashier;
        ScriptedBank terminal;
        terminal.Lines = true;
        cashier.Expect(testsupport::PromptKind::ConfirmThreeAnswers, UnknownChargeQuestion(entry.OrderNo, "10.00"))
            .Answer(c.slip);
        if (c.slip == 1) {
            cashier.Expect(testsupport::PromptKind::InputNumberString, "请输入签购单流水号[10.00]").Answer("SLIP01");
            cashier.Expect(testsupport::PromptKind::ConfirmThreeAnswers, ChargedQuestion(entry.OrderNo, "10.00"))
                .Answer(1);
            cashier.ExpectMessage("单据[" + entry.OrderNo + "]已调整为已收款。");
        } else if (c.slip == 3) {
            cashier.ExpectMessage("单据[" + entry.OrderNo + "]银行卡未扣款，未结账。");
        }
        const checkout::RecoveryReport recovered = RecoverWith(cashier, terminal);
        EXPECT_TRUE(cashier.AllAnswered());
        EXPECT_TRUE(terminal.LineCalls.empty()) << "the restart never calls the terminal by itself";
        EXPECT_EQ(CompletedWithMemo(memo), c.settled ? 1 : 0);
        std::unique_ptr<model::TAllinpayLogArray> upload =
            localdb::TLocalPaymentService(pool.get()).FindUploadLogs("1001", 7);
        ASSERT_TRUE(upload);
        ASSERT_EQ(upload->Count(), 1) << "the row goes up whatever the slip said";
        EXPECT_DOUBLE_EQ(upload->GetItems(0)->TransAmount, 10);
        if (c.slip == 2) {
            EXPECT_EQ(recovered.UnknownCharges, std::vector<std::string>{entry.OrderNo});
            EXPECT_EQ(upload->GetItems(0)->RejCode, "UNKNOWN");
            EXPECT_EQ(upload->GetItems(0)->RejCodeExplain, "交易结果未知，请核对终端签购单");
            // the next restart asks again
            testsupport::ScriptedPrompt again;
            again.Expect(testsupport::PromptKind::ConfirmThreeAnswers, UnknownChargeQuestion(entry.OrderNo, "10.00"))
                .Answer(3);
            again.ExpectMessage("单据[" + entry.OrderNo + "]银行卡未扣款，未结账。");
            RecoverWith(again, terminal);
            EXPECT_TRUE(again.AllAnswered());
        } else {
            EXPECT_EQ(upload->GetItems(0)->RejCode, "CASHIER");
            EXPECT_EQ(upload->GetItems(0)->PosTraceNumber, c.slip == 1 ? "SLIP01" : "");
        }
        EXPECT_TRUE(journal.Files().empty());
        // a second recovery asks nothing
        testsupport::ScriptedPrompt silent;
        RecoverWith(silent, terminal);
        EXPECT_TRUE(silent.Shown().empty());
        EXPECT_EQ(CompletedWithMemo(memo), c.settled ? 1 : 0);
        Exec("DELETE FROM allinpay_log");
    }
}

//! Killed inside the second card line's call after the first was charged: the restart asks
//! about the unanswered line before anything, and only a line the slip shows uncharged is sent
//! again, once the cashier completes the sale.
TEST_F(CrashLoopTest, AfterAKillInsideTheSecondCardCallThatLineIsAskedAboutBeforeAnyCharge)
{
    ASSERT_TRUE(pty.Ok());
    struct Case
    {
        const char *name;
        int slip; //!< 1 charged (trace number typed), 3 uncharged
        std::vector<std::string> calls; //!< the terminal calls of the restart
    };
    const Case cases[] = {{"the slip shows it charged", 1, {}}, {"the slip shows it uncharged", 3, {"2:5.00"}}};
    int tag = 210;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string memo = "TAG-" + std::to_string(tag);
        const std::string report = RunChild({"terminal", std::to_string(tag++), "pending 2", "two"});
        EXPECT_NE(report.find("charged 1"), std::string::npos) << report;
        ASSERT_EQ(journal.Files().size(), 1u);
        const checkout::SettleJournalEntry entry = checkout::SettleJournal::Read(journal.Files()[0]);
        ASSERT_EQ(entry.ChargedLines.size(), 1u);

        testsupport::ScriptedPrompt cashier;
        ScriptedBank terminal;
        terminal.Lines = true;
        cashier.Expect(testsupport::PromptKind::ConfirmThreeAnswers, UnknownChargeQuestion(entry.OrderNo, "5.00"))
            .Answer(c.slip);
        if (c.slip == 1)
            cashier.Expect(testsupport::PromptKind::InputNumberString, "请输入签购单流水号[5.00]").Answer("SLIP02");
        cashier.Expect(testsupport::PromptKind::ConfirmThreeAnswers,
                       ChargedQuestion(entry.OrderNo, c.slip == 1 ? "15.00" : "10.00"))
            .Answer(1);
        cashier.ExpectMessage("单据[" + entry.OrderNo + "]已调整为已收款。");
        RecoverWith(cashier, terminal);
        EXPECT_TRUE(cashier.AllAnswered());
        EXPECT_EQ(terminal.LineCalls, c.calls);
        EXPECT_EQ(CompletedWithMemo(memo), 1);
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM payment p JOIN pos_order o ON o.order_no = p.order_no WHERE "
                         "o.order_memo = '" + memo + "' AND p.payment_bill_no <> ''"),
                  2)
            << "both card lines stored with a trace number";
        EXPECT_TRUE(journal.Files().empty());
        testsupport::ScriptedPrompt silent;
        RecoverWith(silent, terminal);
        EXPECT_TRUE(silent.Shown().empty());
        EXPECT_EQ(terminal.LineCalls, c.calls) << "nothing sent twice";
    }
}

} // namespace
} // namespace checkouttest

namespace checkouttest {
namespace {

//! The tenant server's payment service on loopback with the merchant of tenant 4021, and the
//! till's callers pointed at it.
struct PaymentPeer
{
    PaymentPeer()
    {
        server.Tenant("4021").SetDataSet("allpayParam", {{"AppID", services::allpay::testing::kAppId},
                                                         {"Secret", services::allpay::testing::kSecret},
                                                         {"levelSign", false}});
        services::testing::StartServing(center);
        till.PointAt(center.Port());
        till.callers.Callers[services::TJsonCallerKind::Channel] = &till.centre;
    }
    fakecenter::PeerLedger &Ledger() { return server.Tenant("4021").Ledger("allpay"); }
    //! The customer's payment of 10 for the original order, booked at the ledger.
    bool CustomerPaid(const std::string &orderNo)
    {
        auto paid = services::allpay::testing::PayOrder(10);
        paid->OrderNo = orderNo;
        return till.Services()
            .Allpay()
            ->PayByBarcode(services::allpay::testing::kAppId, services::allpay::testing::kSecret, *paid,
                           services::allpay::testing::kPayCode, "", "")
            ->TradeState;
    }

    fakecenter::FakeCenter center;
    fakecenter::TenantServer server{center};
    params::testing::OnlinePayTill till;
};

TEST_F(CrashLoopTest, AnOnlineSaleKilledBeforeItsCommitIsSettledOnceAfterTheRestart)
{
    // the operation logs of the restarted till's recovery
    ScopedOperationLogs operationLogs;
    PaymentPeer peer;
    fakecenter::FakeCenter &center = peer.center;
    params::testing::OnlinePayTill &till = peer.till;
    fakecenter::PeerLedger &ledger = peer.Ledger();

    struct Case
    {
        const char *Tag;
        const char *KillAt;
        //! The customer paid before the kill.
        bool Paid;
    };
    const Case cases[] = {
        {"ONLINE-1", "numbers", true},         // paid, killed as its commit began
        {"ONLINE-2", "online-records", false}, // killed before its snapshot: nothing sent
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.KillAt);
        const std::size_t paidBefore = ledger.Count("payment");
        const std::string report = RunChild({"online", c.Tag, c.KillAt, std::to_string(center.Port())});
        ASSERT_NE(report.find("sale TAG-" + std::string(c.Tag)), std::string::npos) << report;
        ASSERT_EQ(report.find("settled"), std::string::npos) << "killed: " << report;
        EXPECT_EQ(ledger.Count("payment"), paidBefore + (c.Paid ? 1u : 0u)) << report;

        // the restarted till: the journal's recovery, then the pending appeal at the login
        Recover();
        checkout::OrderSnapshotStore snapshots(dir.Path());
        checkout::PendingAppealStore appeals(dir.Path());
        checkout::CheckoutRegistry restarted;
        restarted.KeepPendingAppealIn(&appeals);
        OkPrompt ok;
        LedgerAppeal appeal(till);
        const checkout::RecoveryParts parts{ok, restarted, devices, receipts, services, journal, orders, snapshots, appeal};
        const std::vector<std::string> told = checkout::RecoverPendingAppealsAtLogin(
            restarted, snapshots, [&parts](model::TPosOrder &order, const std::string &appealNo) {
                return checkout::RecoverPendingPayment(parts, nullptr, order, appealNo);
            });
        const bool settled = restarted.PendingAppealOrderNos().empty() && c.Paid;
        EXPECT_EQ(settled, c.Paid);
        // the sale the login settled and printed is named to the cashier
        EXPECT_EQ(told.size(), c.Paid ? 1u : 0u);
        if (c.Paid && !told.empty())
            EXPECT_THAT(told[0], ::testing::HasSubstr("]已调整为已收款。"));
        // the recovery adds its note to the memo
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_order WHERE order_memo LIKE 'TAG-" + std::string(c.Tag)
                         + "%' AND BIN_AND(order_state_code, 4) = 4"),
                  c.Paid ? 1 : 0);
        EXPECT_EQ(ledger.Count("payment"), paidBefore + (c.Paid ? 1u : 0u)) << "never paid twice";
        EXPECT_TRUE(appeals.OrderNos().empty());
        EXPECT_TRUE(snapshots.List().empty());
        // a second login finds nothing left
        EXPECT_TRUE(checkout::RecoverPendingAppealsAtLogin(
                        restarted, snapshots,
                        [](model::TPosOrder &, const std::string &) { return services::TPeerOutcome::Done({}); })
                        .empty());
        EXPECT_TRUE(journal.Files().empty());
    }
}

TEST_F(CrashLoopTest, ARefundKilledAfterItsOnlineRefundIsStoredOnceWhenOpenedAgain)
{
    PaymentPeer peer;
    fakecenter::FakeCenter &center = peer.center;
    fakecenter::PeerLedger &ledger = peer.Ledger();
    ASSERT_TRUE(peer.CustomerPaid("S-R1"));
    const std::string count = "SELECT COUNT(*) FROM pos_order WHERE order_memo = 'TAG-R1'";

    const std::string killed = RunChild({"refund", "R1", "refund-done", std::to_string(center.Port())});
    ASSERT_NE(killed.find("refund-done 微信支付"), std::string::npos) << killed;
    ASSERT_EQ(killed.find("refunded"), std::string::npos) << "killed: " << killed;
    EXPECT_EQ(ledger.Count("refund"), 1u);
    EXPECT_EQ(Scalar(count), 0);

    // the restarted till opens the refund again: the refund is confirmed, not sent again
    const std::string again = RunChild({"refund", "R1", "none", std::to_string(center.Port())});
    EXPECT_NE(again.find("refunded TAG-R1"), std::string::npos) << again;
    EXPECT_EQ(ledger.Count("refund"), 1u);
    EXPECT_EQ(Scalar(count), 1);
    EXPECT_TRUE(checkout::RefundJournal(dir.Path()).SavedEntries().empty());
    EXPECT_FALSE(checkout::RefundJournal(dir.Path()).Read("S-R1"));
}

//! Killed after the refund order was stored and before its journal was marked saved: opened
//! again, the refund finishes the stored refund order instead of storing (or refunding) again.
TEST_F(CrashLoopTest, ARefundKilledRightAfterItsRefundOrderWasStoredIsFinishedWhenOpenedAgain)
{
    PaymentPeer peer;
    fakecenter::FakeCenter &center = peer.center;
    fakecenter::PeerLedger &ledger = peer.Ledger();
    ASSERT_TRUE(peer.CustomerPaid("S-R3"));
    const std::string count = "SELECT COUNT(*) FROM pos_order WHERE order_memo = 'TAG-R3'";

    const std::string killed = RunChild({"refund", "R3", "refund-stored", std::to_string(center.Port())});
    ASSERT_NE(killed.find("refund-stored R-R3"), std::string::npos) << killed;
    ASSERT_EQ(killed.find("refunded"), std::string::npos) << "killed: " << killed;
    EXPECT_EQ(Scalar(count), 1) << "stored before the kill";
    ASSERT_TRUE(checkout::RefundJournal(dir.Path()).Read("S-R3"));
    EXPECT_FALSE(checkout::RefundJournal(dir.Path()).Read("S-R3")->Saved);

    const std::string again = RunChild({"refund", "R3", "none", std::to_string(center.Port())});
    EXPECT_NE(again.find("refunded TAG-R3"), std::string::npos) << again;
    EXPECT_EQ(again.find("refund-stored"), std::string::npos) << "never stored again: " << again;
    EXPECT_NE(again.find("refund-bookings TAG-R3"), std::string::npos) << "the steps after the save ran";
    EXPECT_EQ(ledger.Count("refund"), 1u) << "the money went back once";
    EXPECT_EQ(Scalar(count), 1);
    EXPECT_FALSE(checkout::RefundJournal(dir.Path()).Read("S-R3"));
}

TEST_F(CrashLoopTest, ARefundKilledAfterItsSaveHasTheStepsAfterItFinishedOnceByTheRecovery)
{
    PaymentPeer peer;
    fakecenter::FakeCenter &center = peer.center;
    fakecenter::PeerLedger &ledger = peer.Ledger();
    ASSERT_TRUE(peer.CustomerPaid("S-R2"));
    const std::string count = "SELECT COUNT(*) FROM pos_order WHERE order_memo = 'TAG-R2'";
    auto times = [](const std::string &output, const std::string &line) {
        std::size_t found = 0;
        for (auto at = output.find(line + "\n"); at != std::string::npos; at = output.find(line + "\n", at + 1))
            ++found;
        return found;
    };

    // killed once the points were begun: the bookings ran, the points may or may not have
    const std::string killed = RunChild({"refund", "R2", "refund-step points", std::to_string(center.Port())});
    ASSERT_NE(killed.find("refund-saved "), std::string::npos) << killed;
    ASSERT_EQ(killed.find("refunded"), std::string::npos) << "killed: " << killed;
    EXPECT_EQ(times(killed, "refund-bookings TAG-R2"), 1u) << killed;
    EXPECT_EQ(Scalar(count), 1);
    ASSERT_EQ(checkout::RefundJournal(dir.Path()).SavedEntries().size(), 1u);

    const std::string recovered = RunChild({"recover"});
    EXPECT_NE(recovered.find("phase-b"), std::string::npos) << recovered;
    EXPECT_EQ(times(recovered, "refund-bookings TAG-R2"), 0u) << "done before the stop: " << recovered;
    EXPECT_EQ(times(recovered, "refund-points TAG-R2"), 0u) << "begun before the stop, left to the cashier";
    EXPECT_EQ(times(recovered, "refund-upload TAG-R2"), 1u) << recovered;
    EXPECT_EQ(times(recovered, "print TAG-R2"), 1u) << recovered;
    EXPECT_EQ(ledger.Count("refund"), 1u);
    EXPECT_EQ(Scalar(count), 1);
    EXPECT_FALSE(checkout::RefundJournal(dir.Path()).Read("S-R2"));

    // a second recovery finds nothing left
    const std::string again = RunChild({"recover"});
    EXPECT_EQ(times(again, "refund-upload TAG-R2"), 0u) << again;
}

} // namespace
} // namespace checkouttest
