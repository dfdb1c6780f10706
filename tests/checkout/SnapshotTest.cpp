// The order snapshot files and the pending appeal on a temporary program folder: the file's
// form and its reading back, the refused writes, the start-up clean-up against the real local
// database, and the pending appeal across a restart and a settlement.
#include "CheckoutFixture.h"
#include "checkout/snapshot/OrderSnapshotStore.h"
#include "checkout/session/CheckoutRegistry.h"
#include "checkout/snapshot/PendingAppealRecovery.h"
#include "checkout/snapshot/PendingAppealStore.h"
#include "core/AtomicFile.h"
#include "params/money/MoneyJournal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>

namespace checkouttest {
namespace {

namespace fs = std::filesystem;
using checkout::OrderSnapshotStore;

class SnapshotTest : public CheckoutTest
{
protected:
    std::unique_ptr<model::TPosOrder> OnlineOrder(const std::string &orderNo)
    {
        auto order = MakeOrder({{100, 12.5}, {200, 7.25}});
        order->OrderNo = orderNo;
        order->OrderPayNo = "B";
        order->OrderMemo = "会员备注";
        order->OrderPaymentMoney = 19.75;
        model::TPayment &online = Pay(*order, "微信支付", 19.75);
        online.PaymentBillNo = "134567890123456789";
        return order;
    }

    //! The file's last write `days` before the fixture's now.
    void Age(const fs::path &file, double days)
    {
        const auto written = std::chrono::file_clock::now() - std::chrono::hours(static_cast<int>(days * 24));
        fs::last_write_time(file, written);
    }

    //! In a read-only folder the write is refused with a reason (the superuser writes anyway,
    //! so only for a till user).
    static void ExpectRefusedInReadOnlyFolder(
        const std::function<bool(const OrderSnapshotStore &, std::string &)> &write)
    {
        if (::geteuid() == 0)
            return;
        testsupport::TempDir other;
        OrderSnapshotStore readOnly(other.Path());
        ASSERT_TRUE(readOnly.EnsureFolder());
        fs::permissions(readOnly.Folder(), fs::perms::owner_read | fs::perms::owner_exec);
        std::string why;
        EXPECT_FALSE(write(readOnly, why));
        EXPECT_FALSE(why.empty());
        fs::permissions(readOnly.Folder(), fs::perms::owner_all);
    }

    OrderSnapshotStore store{dir.Path()};
};

TEST_F(SnapshotTest, ASnapshotIsIndentedAsciiWithCrLfAndReadsBackAsTheOrder)
{
    auto order = OnlineOrder("P0701");
    std::string error;
    ASSERT_TRUE(store.Write("P0701", *order, error)) << error;

    const fs::path file = dir / "PosOrders" / "P0701";
    ASSERT_TRUE(fs::is_regular_file(file));
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    const std::string text = store.ReadText("P0701");
    for (std::size_t i = 0; i < text.size(); ++i) {
        ASSERT_LT(static_cast<unsigned char>(text[i]), 0x80) << "non-ASCII byte at " << i;
        if (text[i] == '\n') {
            ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at " << i;
        }
    }
    EXPECT_NE(text.find("\\u5fae\\u4fe1\\u652f\\u4ed8"), std::string::npos) << "微信支付 escaped";
    EXPECT_NE(text.find("\"javaClass\""), std::string::npos);
    EXPECT_NE(text.find("\r\n  \""), std::string::npos) << "indented";
    EXPECT_NE(text.find("\"posOrderDetails\""), std::string::npos);
    EXPECT_NE(text.find("\"payments\""), std::string::npos);

    std::unique_ptr<model::TPosOrder> back = store.Read("P0701");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->OrderNo, "P0701");
    EXPECT_EQ(back->OrderPayNo, "B");
    EXPECT_EQ(back->OrderMemo, "会员备注");
    EXPECT_DOUBLE_EQ(back->OrderPaymentMoney, 19.75);
    ASSERT_TRUE(back->PeekPosOrderDetailArray());
    ASSERT_EQ(back->PeekPosOrderDetailArray()->Count(), 2);
    EXPECT_DOUBLE_EQ((*back->PeekPosOrderDetailArray())[1]->OrderDetailMoney, 7.25);
    ASSERT_TRUE(back->PeekPaymentArray());
    ASSERT_EQ(back->PeekPaymentArray()->Count(), 1);
    EXPECT_EQ((*back->PeekPaymentArray())[0]->PaymentPayBy, "微信支付");
    EXPECT_EQ((*back->PeekPaymentArray())[0]->PaymentBillNo, "134567890123456789");

    // rewritten in place, listed, deleted
    order->OrderNo = "P0701";
    (*order->GetPaymentArray())[0]->PaymentPosOrder.clear();
    ASSERT_TRUE(store.Write("P0701", *order, error));
    auto other = OnlineOrder("P0700");
    ASSERT_TRUE(store.Write("P0700", *other, error));
    EXPECT_EQ(store.List(), (std::vector<std::string>{"P0700", "P0701"}));
    store.Delete("P0701");
    EXPECT_FALSE(store.Exists("P0701"));
    EXPECT_EQ(store.Read("P0701"), nullptr);
    EXPECT_EQ(store.List(), (std::vector<std::string>{"P0700"}));
}

TEST_F(SnapshotTest, AWriteThatCannotHappenIsReportedAndLeavesTheOldFile)
{
    auto order = OnlineOrder("P0702");
    std::string error;
    // numbers that are no plain key never name a file
    for (const char *bad : {"", "../P0702", "P07/02", "P0702.json", "pending.appeal"}) {
        EXPECT_FALSE(store.Write(bad, *order, error)) << bad;
        EXPECT_TRUE(store.FileOf(bad).empty()) << bad;
    }

    // the folder cannot be made: a file stands in its place
    {
        testsupport::TempDir other;
        std::ofstream(other / "PosOrders") << "x";
        OrderSnapshotStore blocked(other.Path());
        error.clear();
        EXPECT_FALSE(blocked.Write("P0702", *order, error));
        EXPECT_FALSE(error.empty());
    }
    ExpectRefusedInReadOnlyFolder([&](const OrderSnapshotStore &readOnly, std::string &why) {
        return readOnly.Write("P0702", *order, why);
    });
    // the old snapshot stays whole when the new one cannot take its place
    ASSERT_TRUE(store.Write("P0702", *order, error));
    const std::string before = store.ReadText("P0702");
    fs::create_directories(dir / "PosOrders" / "P0703");
    EXPECT_FALSE(store.Write("P0703", *order, error));
    EXPECT_EQ(store.ReadText("P0702"), before);
}

TEST_F(SnapshotTest, ThePayNumbersOfAnOrderAreEntriesOfTheMoneyJournalAndGoWithItsSnapshot)
{
    std::string error;
    for (const char *no : {"P0901", "P0901A", "P0901", "P0901B"})
        ASSERT_TRUE(store.AddPayNo("P0901", no, 19.75, error)) << error;
    EXPECT_EQ(store.PayNos("P0901"), (std::vector<std::string>{"P0901", "P0901A", "P0901B"}));
    const params::TMoneyJournal journal(dir.Path());
    const std::vector<fs::path> entries = journal.FilesOf(params::moneykind::kOnlinePay);
    ASSERT_EQ(entries.size(), 3u) << "one entry per number, none twice";
    for (const fs::path &file : entries) {
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
        const params::TMoneyEntry entry = params::TMoneyJournal::Read(file);
        // written before the payment's first byte: the money may be moving
        EXPECT_EQ(entry.Stage, params::TMoneyStage::InFlight);
        ASSERT_TRUE(entry.Amount);
        EXPECT_NEAR(*entry.Amount, 19.75, 0.001);
        EXPECT_THAT(entry.Details, ::testing::HasSubstr("\"orderNo\":\"P0901\""));
    }
    EXPECT_FALSE(fs::exists(dir / "PosOrders" / "P0901.paynos")) << "no file beside the snapshot";
    EXPECT_TRUE(store.PayNos("P0902").empty());

    auto order = OnlineOrder("P0901");
    ASSERT_TRUE(store.Write("P0901", *order, error));
    EXPECT_EQ(store.List(), (std::vector<std::string>{"P0901"})) << "the pay numbers are no snapshot";
    store.Delete("P0901");
    EXPECT_TRUE(journal.FilesOf(params::moneykind::kOnlinePay).empty());
    EXPECT_TRUE(store.PayNos("P0901").empty());

    for (const auto &[orderNo, payNo] : {std::pair{"../P0901", "P0901"}, std::pair{"P0901", "P09/01"}}) {
        error.clear();
        EXPECT_FALSE(store.AddPayNo(orderNo, payNo, error));
        EXPECT_FALSE(error.empty());
    }
    // a journal that cannot be written refuses the number, with its reason: nothing is sent
    testsupport::TempDir other;
    std::ofstream(other.Path() / "MoneyJournal") << "not a folder";
    error.clear();
    EXPECT_FALSE(OrderSnapshotStore(other.Path()).AddPayNo("P0901", "P0901", 19.75, error));
    EXPECT_FALSE(error.empty());
}

TEST_F(SnapshotTest, ThePayNumbersAndTheAppealListOfAnOlderTillAreTakenInOnceWithNothingLostOrDoubled)
{
    // What an older till left beside its snapshots: the pay numbers of three orders (one of them
    // with a line that is no number), and the appeal list (naming an order without numbers and
    // one line that is no number). One number is already an entry of the journal.
    std::string error;
    for (const char *no : {"P0901", "P0902"})
        ASSERT_TRUE(store.Write(no, *OnlineOrder(no), error)) << error;
    ASSERT_TRUE(store.AddPayNo("P0901", "P0901A", 5, error)) << error;
    const fs::path folder = dir / "PosOrders";
    const auto older = [&folder](const std::string &name, const std::string &text) {
        std::ofstream(folder / name, std::ios::binary) << text;
    };
    older("P0901.paynos", "P0901\r\nP0901A\r\nP0901B\r\n");
    older("P0902.paynos", "P0902\r\n");
    older("P0903.paynos", "P0903\r\n../../x\r\n");
    older(checkout::PendingAppealStore::kFileName, "P0901\r\nP0904\r\n" + std::string(80, 'X') + "\r\n");

    const params::TMoneyJournal journal(dir.Path());
    const auto entryCount = [&journal] { return journal.FilesOf(params::moneykind::kOnlinePay).size(); };
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "the first start takes them in" : "the next start doubles nothing");
        checkout::PendingAppealStore appeals(dir.Path());
        EXPECT_THAT(store.PayNos("P0901"), ::testing::UnorderedElementsAre("P0901", "P0901A", "P0901B"));
        EXPECT_EQ(store.PayNos("P0902"), std::vector<std::string>{"P0902"});
        EXPECT_EQ(store.PayNos("P0903"), std::vector<std::string>{"P0903"});
        EXPECT_TRUE(store.PayNos("P0904").empty()) << "an appeal is no pay number";
        EXPECT_EQ(appeals.OrderNos(), (std::vector<std::string>{"P0901", "P0904"}));
        EXPECT_EQ(entryCount(), 6u);
        // the entry already there wins: its amount stays; a taken-in one has its snapshot's
        const params::TMoneyEntry kept =
            params::TMoneyJournal::Read(journal.FileOf(params::moneykind::kOnlinePay, "P0901A"));
        EXPECT_NEAR(kept.Amount.value_or(0), 5, 0.001);
        const params::TMoneyEntry taken =
            params::TMoneyJournal::Read(journal.FileOf(params::moneykind::kOnlinePay, "P0902"));
        EXPECT_NEAR(taken.Amount.value_or(0), 19.75, 0.001);
        // the old files are gone; the two that could not be read whole are kept in "bad/"
        for (const char *name : {"P0901.paynos", "P0902.paynos", "P0903.paynos", "pending.appeal"})
            EXPECT_FALSE(fs::exists(folder / name)) << name;
        EXPECT_EQ(store.Payments().BadFiles(),
                  (std::vector<std::string>{"onlinePay-P0903.paynos", "onlinePay-pending.appeal"}));
    }

    // named at the login: the appeals with their amounts, the files that could not be read
    checkout::PendingAppealStore appeals(dir.Path());
    checkout::CheckoutRegistry restarted;
    restarted.KeepPendingAppealIn(&appeals);
    const params::TMoneyRoad road = checkout::OnlinePaymentsRoad(
        [&restarted] { return &restarted; }, std::make_shared<const OrderSnapshotStore>(dir.Path()), {}, nullptr);
    const std::string named = params::OpenMoneyOpsText(road.Open());
    EXPECT_THAT(named, ::testing::HasSubstr("[线上支付]单号[P0901]金额[19.75]"));
    EXPECT_THAT(named, ::testing::HasSubstr("[线上支付]单号[P0904]"));
    EXPECT_THAT(named, ::testing::HasSubstr("[线上支付记录无法读取]单号[onlinePay-P0903.paynos]"));
    EXPECT_THAT(named, ::testing::HasSubstr("[线上支付记录无法读取]单号[onlinePay-pending.appeal]"));
    restarted.KeepPendingAppealIn(nullptr);
}

TEST_F(SnapshotTest, TheCleanUpDeletesOnlyOldSnapshotsOfCompletedOrdersAndArchivesTheRest)
{
    // one order stored completed through the settlement
    auto paid = MakeOrder({{100, 10}});
    Pay(*paid, "现金", 10);
    checkout::CheckoutSession session(std::move(paid));
    ASSERT_EQ(Settle(session), checkout::SettleOutcome::Settled);
    const std::string completedNo = session.Order().OrderNo;
    ASSERT_FALSE(completedNo.empty());

    std::string error;
    for (const std::string &no : {completedNo, std::string("P0801"), std::string("P0802")}) {
        auto order = OnlineOrder(no);
        ASSERT_TRUE(store.Write(no, *order, error)) << error;
    }
    for (const std::string &no : {completedNo, std::string("P0801")})
        ASSERT_TRUE(store.AddPayNo(no, no, 12.5, error)) << error;
    Age(store.FileOf(completedNo), 16);
    Age(store.FileOf("P0801"), 15.5);
    Age(store.FileOf("P0802"), 14);

    const core::TDateTime wallNow = core::Now();
    const OrderSnapshotStore::PurgeCounts counts = store.PurgeOld(wallNow, [this](const std::string &no) {
        std::unique_ptr<model::TPosOrder> stored = orders.Read(no);
        return stored && model::StateContains(*stored->GetOrderState(), model::PosOrderStateCompleted());
    });
    EXPECT_EQ(counts.Deleted, 1);
    EXPECT_EQ(counts.Archived, 1);
    EXPECT_FALSE(store.Exists(completedNo));
    EXPECT_FALSE(store.Exists("P0801"));
    EXPECT_TRUE(fs::is_regular_file(dir / "PosOrdersArchive" / "P0801"));
    // the archived order's numbers go with it, the completed order's go
    EXPECT_EQ(core::ReadWholeFile(dir / "PosOrdersArchive" / "P0801.paynos").value_or(""), "P0801\r\n");
    EXPECT_TRUE(store.PayNos("P0801").empty());
    EXPECT_TRUE(store.PayNos(completedNo).empty());
    EXPECT_TRUE(store.Exists("P0802"));
    EXPECT_EQ(store.List(), (std::vector<std::string>{"P0802"}));

    // a snapshot whose online payment still waits for its read-back stays, completed or not
    for (const char *no : {"P0803", "P0804"}) {
        ASSERT_TRUE(store.Write(no, *OnlineOrder(no), error)) << error;
        Age(store.FileOf(no), 30);
    }
    const auto open = store.PurgeOld(
        wallNow, [](const std::string &no) { return std::string(no) == "P0803"; },
        [](const std::string &no) { return no == "P0803" || no == "P0804"; });
    EXPECT_EQ(open.Deleted + open.Archived, 0);
    EXPECT_TRUE(store.Exists("P0803"));
    EXPECT_TRUE(store.Exists("P0804"));
    store.Delete("P0803");
    store.Delete("P0804");

    // a failing look-up keeps the file too
    Age(store.FileOf("P0802"), 20);
    const auto again = store.PurgeOld(wallNow, [](const std::string &) -> bool { throw std::runtime_error("db"); });
    EXPECT_EQ(again.Deleted, 0);
    EXPECT_EQ(again.Archived, 1);
    EXPECT_TRUE(fs::is_regular_file(dir / "PosOrdersArchive" / "P0802"));
}

TEST_F(SnapshotTest, EveryPendingAppealSurvivesARestartAndStaysUntilItsOwnSaleResolvesIt)
{
    {
        checkout::PendingAppealStore appeals(dir.Path());
        EXPECT_TRUE(appeals.OrderNos().empty());
        registry.KeepPendingAppealIn(&appeals);
        EXPECT_TRUE(registry.SetPendingAppealOrderNo("P0901C"));
        EXPECT_TRUE(registry.SetPendingAppealOrderNo("P0902"));
        EXPECT_TRUE(registry.SetPendingAppealOrderNo("P0901C"));
        EXPECT_EQ(registry.PendingAppealOrderNos(), (std::vector<std::string>{"P0901C", "P0902"}));
    }
    // the till restarts: a new registry and store read both back
    checkout::PendingAppealStore restarted(dir.Path());
    EXPECT_EQ(restarted.OrderNos(), (std::vector<std::string>{"P0901C", "P0902"}));
    checkout::CheckoutRegistry fresh;
    fresh.KeepPendingAppealIn(&restarted);
    EXPECT_TRUE(fresh.IsPendingAppeal("P0902"));
    EXPECT_FALSE(fresh.IsPendingAppeal(""));
    // the pending appeal file is never taken for a snapshot
    EXPECT_TRUE(store.List().empty());

    // another sale stored meanwhile leaves both listed: they belong to their own orders
    registry.KeepPendingAppealIn(&restarted);
    auto order = MakeOrder({{100, 10}});
    Pay(*order, "现金", 10);
    checkout::CheckoutSession session(std::move(order));
    ASSERT_EQ(Settle(session), checkout::SettleOutcome::Settled);
    EXPECT_EQ(registry.PendingAppealOrderNos(), (std::vector<std::string>{"P0901C", "P0902"}));

    // resolving one forgets that one only, on disk too
    registry.ClearPendingAppealOrderNo("P0901C");
    EXPECT_EQ(checkout::PendingAppealStore(dir.Path()).OrderNos(), (std::vector<std::string>{"P0902"}));
    registry.ClearPendingAppealOrderNo("P0902");
    EXPECT_TRUE(checkout::PendingAppealStore(dir.Path()).OrderNos().empty());
    EXPECT_FALSE(fs::exists(dir / "PosOrders" / checkout::PendingAppealStore::kFileName));
    EXPECT_TRUE(params::TMoneyJournal(dir.Path()).FilesOf(params::moneykind::kOnlinePay).empty())
        << "nothing is left of the appeals resolved";
}

} // namespace
} // namespace checkouttest
