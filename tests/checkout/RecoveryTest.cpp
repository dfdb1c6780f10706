// The journal and its recovery: a settlement stopped at each point, then both recovery phases,
// twice. The stop is an exception that no settlement step catches, thrown where the observer is
// told of the point: nothing after it runs, as when the till is killed there.
#include "CheckoutFixture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace checkouttest {
namespace {

using checkout::JournalStage;
using checkout::SettleJournal;
using checkout::SettleJournalEntry;
using checkout::SettlePoint;
using testsupport::PromptKind;

struct Killed
{
};

class RecoveryTest : public CheckoutTest
{
protected:
    //! Settles a cash sale of item 100, stopped at the point (and service) given.
    std::string SettleUntil(SettlePoint point, const std::string &detail = {}, const std::string &memo = {},
                            const std::string &externalNo = {})
    {
        observer.OnPoint = [point, detail](SettlePoint reached, const std::string &name) {
            if (reached == point && (detail.empty() || name == detail))
                throw Killed{};
        };
        auto order = MakeOrder({{100, 10}});
        order->OrderMemo = memo;
        order->OrderExternalNo = externalNo;
        Pay(*order, "现金", 10);
        checkout::SettlementCommit commit(CommitParts());
        checkout::SettleRequest request;
        request.OpenDrawer = true;
        try {
            commit.Run(*order, request);
        } catch (const Killed &) {
        }
        observer.OnPoint = nullptr;
        return order->OrderNo;
    }
    checkout::RecoveryReport PhaseA()
    {
        checkout::SettleRecovery recovery(journal, orders, pool.get());
        return recovery.RunPhaseA();
    }
    checkout::RecoveryReport PhaseB()
    {
        checkout::SettleRecovery recovery(journal, orders, pool.get());
        return recovery.RunPhaseB(CommitParts());
    }
    //! Phase B finishes the sale stored under the number, says so, prints it again and leaves
    //! no journal.
    void PhaseBFinishesAndReprints(const std::string &storedNo)
    {
        prompt.ExpectMessage(core::Format("单据[%s]已调整为已收款。", storedNo));
        PhaseB();
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(receipts.Printed, std::vector<std::string>{storedNo + "(reprint)"});
        EXPECT_TRUE(journal.Files().empty());
    }
    long long CompletedOrders(const std::string &orderNo)
    {
        return Scalar("SELECT COUNT(*) FROM pos_order WHERE order_no = '" + orderNo + "' AND BIN_AND(order_state_code, 4) = 4");
    }
    long long PaymentsOf(const std::string &orderNo)
    {
        return Scalar("SELECT COUNT(*) FROM payment WHERE order_no = '" + orderNo + "'");
    }
};

TEST_F(RecoveryTest, TheJournalKeepsTheWholeOrderAndRefusesACutFile)
{
    auto order = MakeOrder({{100, 10}, {200, 2.5}});
    order->OrderNo = "J-1";
    order->OrderMemo = "备注";
    Pay(*order, "现金", 12.5).PaymentPaycode = "1234";
    SettleJournalEntry entry;
    entry.OrderNo = "J-1";
    entry.ExternalNo = "EX-1";
    entry.BizDay = "20240301";
    entry.Begun = {"A"};
    entry.Done = {"A"};
    entry.Printed = true;
    entry.Order.reset(static_cast<model::TPosOrder *>(order->Clone().release()));
    journal.Write(entry);

    const auto file = journal.FileOf("J-1");
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(std::filesystem::status(journal.Folder()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    SettleJournalEntry read = SettleJournal::Read(file);
    EXPECT_EQ(read.Stage, JournalStage::Intent);
    EXPECT_EQ(read.ExternalNo, "EX-1");
    EXPECT_TRUE(read.IsDone("A"));
    EXPECT_TRUE(read.Printed);
    ASSERT_TRUE(read.Order);
    EXPECT_EQ(read.Order->PeekPosOrderDetailArray()->Count(), 2);
    EXPECT_EQ(read.Order->OrderMemo, "备注");
    EXPECT_DOUBLE_EQ(read.Order->PeekPaymentArray()->GetItems(0)->PaymentMoney, 12.5);

    const std::string whole = SettleJournal::Encode(entry);
    for (std::size_t cut : {std::size_t(0), std::size_t(10), whole.find('\n'), whole.size() - 1})
        EXPECT_THROW(SettleJournal::Decode(whole.substr(0, cut)), checkout::EJournalUnreadable) << cut;
    // a damaged or edited number that is no integer of the range: unreadable, never converted
    const std::size_t end = whole.find('\n');
    for (const char *key : {"version", "shiftNum"})
        for (const char *value : {"1e300", "-1e300", "2147483648", "2.5", "\"x\"", "null"}) {
            services::TJsonValue header = services::TJsonValue::parse(whole.substr(0, end));
            // the journal's own version, the settlement's own details
            (std::string(key) == "version" ? header : header["details"])[key] = services::TJsonValue::parse(value);
            EXPECT_THROW(SettleJournal::Decode(header.dump() + whole.substr(end)), checkout::EJournalUnreadable)
                << key << " " << value;
        }
    journal.Remove("J-1");
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_NO_THROW(journal.Remove("J-1"));
}

TEST_F(RecoveryTest, EveryStopIsFinishedOnceByTheTwoPhases)
{
    int uploads = 0;
    services.Register(checkout::service::StartPosOrderUpload, [&](checkout::AfterCommitCall &) {
        ++uploads;
        return checkout::SlotResult{};
    }, true);
    struct Case
    {
        const char *name;
        SettlePoint point;
        std::string detail;
        bool storedBeforeRecovery;
        int uploadsInRecovery;
        bool reprinted;
    };
    const std::vector<Case> cases = {
        {"numbers reserved", SettlePoint::NumbersReserved, "", false, 0, false},
        {"journal written", SettlePoint::JournalWritten, "", false, 1, true},
        {"drawer opened", SettlePoint::DrawerOpened, "", false, 1, true},
        {"committed", SettlePoint::Committed, "", true, 1, true},
        {"upload begun", SettlePoint::ServiceBegun, checkout::service::StartPosOrderUpload, true, 1, true},
        {"upload done", SettlePoint::ServiceDone, checkout::service::StartPosOrderUpload, true, 0, true},
        {"printed", SettlePoint::Printed, "", true, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        receipts.Printed.clear();
        // a memo of its own: the sales of one second may draw the same external number, and the
        // recovery must not take one of them for another
        const std::string orderNo = SettleUntil(c.point, c.detail, c.name);
        const int uploadsBefore = uploads;
        EXPECT_EQ(CompletedOrders(orderNo), c.storedBeforeRecovery ? 1 : 0);
        const bool journaled = c.point != SettlePoint::NumbersReserved;
        EXPECT_EQ(journal.Files().size(), journaled ? 1u : 0u);

        PhaseA();
        EXPECT_EQ(CompletedOrders(orderNo), journaled ? 1 : 0);
        if (journaled)
            prompt.ExpectMessage(core::Format("单据[%s]已调整为已收款。", orderNo));
        PhaseB();
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_TRUE(journal.Files().empty());
        EXPECT_EQ(uploads - uploadsBefore, c.uploadsInRecovery);
        if (c.reprinted) {
            EXPECT_EQ(receipts.Printed, std::vector<std::string>{orderNo + "(reprint)"});
        }
        if (journaled) {
            EXPECT_EQ(PaymentsOf(orderNo), 1) << "committed once";
        }

        // both phases again: nothing changes
        const long long orderCount = Orders();
        const long long paymentCount = Payments();
        const double stock = Stock(100);
        PhaseA();
        PhaseB();
        EXPECT_EQ(Orders(), orderCount);
        EXPECT_EQ(Payments(), paymentCount);
        EXPECT_DOUBLE_EQ(Stock(100), stock);
    }
    EXPECT_DOUBLE_EQ(Stock(100), 50 - 6) << "each journaled sale moved its stock once";
}

TEST_F(RecoveryTest, AnExternalNumberFindsOnlyTheSaleItself)
{
    // The external number is the second of the sale and two random letters: another sale of
    // that second may have it. A sale stopped once its drawer opened is still committed, and
    // the other sale is neither finished nor reprinted in its place.
    const std::string shared = "X0724061093015AB";
    const std::string other = SettleUntil(SettlePoint::JournalDeleted, "", "先结的单", shared);
    receipts.Printed.clear();
    const std::string stopped = SettleUntil(SettlePoint::DrawerOpened, "", "中断的单", shared);
    ASSERT_NE(other, stopped);
    PhaseA();
    EXPECT_EQ(CompletedOrders(stopped), 1) << "committed by the recovery";
    PhaseBFinishesAndReprints(stopped);
    EXPECT_EQ(PaymentsOf(other), 1);
    EXPECT_EQ(PaymentsOf(stopped), 1);

    // The sale itself stored under another number (a clash at the insert) is found by its
    // external number: not committed again, finished under its stored number, journal gone.
    receipts.Printed.clear();
    const std::string journaled = SettleUntil(SettlePoint::DrawerOpened);
    SettleJournalEntry entry = SettleJournal::Read(journal.FileOf(journaled));
    std::unique_ptr<model::TPosOrder> renumbered(static_cast<model::TPosOrder *>(entry.Order->Clone().release()));
    renumbered->OrderNo.clear();
    const std::string storedNo = orders.DoPayment(renumbered.get())->OrderNo;
    ASSERT_NE(storedNo, journaled);
    const long long stored = Orders();
    PhaseA();
    EXPECT_EQ(Orders(), stored) << "not committed twice";
    PhaseBFinishesAndReprints(storedNo);
    EXPECT_EQ(CompletedOrders(journaled), 0);
    EXPECT_DOUBLE_EQ(Stock(100), 50 - 3) << "each sale moved its stock once";
}

TEST_F(RecoveryTest, AServiceThatMayNotRunTwiceIsNamedToTheCashier)
{
    int debits = 0;
    services.Register(checkout::service::ShowCardConsumeForm, [&](checkout::AfterCommitCall &) {
        ++debits;
        return checkout::SlotResult{};
    }, false);
    observer.OnPoint = [](SettlePoint reached, const std::string &name) {
        if (reached == SettlePoint::ServiceBegun && name == checkout::service::ShowCardConsumeForm)
            throw Killed{};
    };
    auto order = MakeOrder({{100, 10}});
    Pay(*order, "储值卡", 10).PaymentBalance = 30;
    checkout::SettlementCommit commit(CommitParts());
    try {
        commit.Run(*order, {});
    } catch (const Killed &) {
    }
    observer.OnPoint = nullptr;
    PhaseA();
    prompt.ExpectMessage(core::Format("单据[%s]的[储值卡扣款]在结账中断时已开始，请核对是否已完成！", order->OrderNo));
    prompt.ExpectMessage(core::Format("单据[%s]已调整为已收款。", order->OrderNo));
    PhaseB();
    EXPECT_EQ(debits, 0) << "never debited twice";
    EXPECT_TRUE(journal.Files().empty());
}

TEST_F(RecoveryTest, FailedUnreadableAndCutFilesAreSetAside)
{
    // an intent whose commit fails: "failed", then shown once and moved
    Exec("CREATE EXCEPTION test_recovery_refused 'refused by the test'");
    Exec("CREATE TRIGGER test_recovery_refuse FOR pos_order BEFORE INSERT OR UPDATE AS BEGIN "
         "IF (NEW.order_no = 'BAD-1') THEN EXCEPTION test_recovery_refused; END");
    auto bad = MakeOrder({{100, 10}});
    Pay(*bad, "现金", 10);
    bad->OrderNo = "BAD-1";
    SettleJournalEntry entry;
    entry.OrderNo = "BAD-1";
    entry.Order = std::move(bad);
    journal.Write(entry);
    // a commit the cashier saw fail
    SettleJournalEntry seen;
    seen.OrderNo = "SEEN-1";
    seen.Stage = JournalStage::Failed;
    seen.Error = "服务器拒绝结账";
    seen.Order = MakeOrder({{200, 10}});
    seen.Order->OrderNo = "SEEN-1";
    journal.Write(seen);
    // a foreign file and a cut write
    const std::string foreign = journal.FileOf("X-9").filename().string();
    std::ofstream(journal.FileOf("X-9")) << "{\"version\":1}\n";
    std::ofstream(journal.Folder() / ("." + journal.FileOf("Y-1").filename().string() + ".ab12Cd")) << "{";

    const checkout::RecoveryReport a = PhaseA();
    EXPECT_EQ(a.Failed, std::vector<std::string>{"BAD-1"});
    EXPECT_EQ(a.Bad.size(), 1u);
    EXPECT_EQ(a.TemporaryFilesDeleted, 1);
    EXPECT_EQ(SettleJournal::Read(journal.FileOf("BAD-1")).Stage, JournalStage::Failed);
    EXPECT_TRUE(std::filesystem::exists(journal.SubFolder("bad") / foreign));
    EXPECT_NE(LogText().find("结账日志[" + foreign + "]无法读取"), std::string::npos);
    EXPECT_EQ(Orders(), 0);

    prompt.Expect(PromptKind::Message);
    prompt.Expect(PromptKind::Message);
    prompt.ExpectMessage("[单据结账失败]原因：服务器拒绝结账");
    PhaseB();
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_NE(prompt.Shown()[0].text.find(foreign), std::string::npos);
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_TRUE(std::filesystem::exists(journal.SubFolder("failed") / journal.FileOf("BAD-1").filename()));
    EXPECT_TRUE(std::filesystem::exists(journal.SubFolder("failed") / journal.FileOf("SEEN-1").filename()));

    const std::size_t shown = prompt.Shown().size();
    PhaseA();
    PhaseB();
    EXPECT_EQ(prompt.Shown().size(), shown) << "each named once";
    EXPECT_EQ(Orders(), 0);
}

} // namespace
} // namespace checkouttest
