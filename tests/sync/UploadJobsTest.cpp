// The background uploads of a settled order, the open shift and an order's rating, run on a
// real pool against the tenant server on loopback, over orders seeded in the real database:
// what goes up, what is marked, and what every kind of failing call leaves for the shift
// upload.
#include "ShiftFixture.h"
#include "core/BackgroundJobs.h"
#include "../services/jsonrpc/LoopbackHelpers.h"
#include "fakecenter/TenantServerProcess.h"
#include "localdb/cards/CardDepositFBDao.h"
#include "localdb/LocalService.h"
#include "localdb/PKFBGenerator.h"
#include "localdb/orders/LocalPosOrderService.h"
#include "localdb/retail/RetailCommon.h"
#include "localdb/retail/LocalLoginService.h"
#include "localdb/retail/LocalShiftTableService.h"
#include "localdb/sync/LocalPosSynchService.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"
#include "services/json/JsonValueForms.h"
#include "services/rpc/SynchRpcService.h"
#include "services/upload/UploadJobs.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

namespace synchtest {
namespace {

// The till's side as the upload jobs see it. The plain fields have no lock, so the tests change
// them only before a job is started or after the pool is idle; allpayReady is atomic because the
// uploads change it themselves.
class TestUploadHost final : public services::upload::IUploadJobHost
{
public:
    bool PracticeMode() const override { return practice; }
    std::unique_ptr<model::TShiftTable> ActiveShiftCopy() const override
    {
        // Each call hands out its own copy, so a job cannot alter the test's shift. Null means
        // that no shift is open; tests reset the shift to keep shift uploads out of what they
        // count.
        return shift ? model::CloneOf(*shift) : nullptr;
    }
    std::string BookCode() const override { return kBook; }
    std::string BranchName() const override { return "三店"; }
    std::string MachineId() const override { return "MAC1"; }
    std::string UserCode() const override { return "U1"; }
    // Half an hour after the fixture's other clock, so a time taken from here can be recognised in
    // what was sent.
    core::TDateTime Now() const override { return core::StrToDateTime("2024-03-01 09:30:00"); }
    std::atomic<bool> &AllpayComponentReady() override { return allpayReady; }

    bool practice = false;
    std::unique_ptr<model::TShiftTable> shift;
    std::atomic<bool> allpayReady{true};
};

class UploadJobsTest : public ShiftFixture
{
protected:
    // One worker by default, so jobs do not overlap and the results are predictable. The uploads
    // are given factories instead of finished clients: a client or store is made when the uploads
    // ask for it, which also lets a test hold a worker inside a factory.
    explicit UploadJobsTest(int workers = 1)
        : jobs(Options(workers))
        , uploads(jobs,
                  {uploadHost,
                   [this] { return services::rpc::CoKivRetailRpcService::Create(*host); },
                   [this] { return std::make_unique<localdb::TLocalPosSynchService>(pool.get()); },
                   [this] { return services::rpc::CoSynchRpcService::Create(*host); }})
    {
        uploadHost.shift = Shift(false);
    }
    // The workers use the host, the database pool and the factories, so they have to end before
    // the members and the base fixture are torn down. A test may already have stopped the pool;
    // this is then the second call.
    ~UploadJobsTest() override { jobs.Stop(); }

    // Static because the constructor calls it in its initialiser list, before the members exist.
    static core::BackgroundJobsOptions Options(int workers)
    {
        core::BackgroundJobsOptions options;
        options.Workers = workers;
        return options;
    }

    //! The order as the settlement hands it over: read back whole from the database.
    std::unique_ptr<model::TPosOrder> Stored(const std::string &no)
    {
        // The order is looked up among those that the store gives for the upload of this shift. A
        // missing list and a number not in it both give null.
        auto orders = localdb::TLocalPosSynchService(pool.get()).FindUploadPosOrder(Shift(true).get());
        for (int i = 0; orders && i < orders->Count(); ++i)
            if ((*orders)[i]->OrderNo == no)
                return model::CloneOf(*(*orders)[i]);
        return nullptr;
    }
    void Upload(model::TPosOrder &order, bool reminderOnly = false)
    {
        // True means only that the job was accepted, not that the order reached the server. The
        // wait covers a shift job started along with the order too, so the calls and marks can be
        // checked straight after.
        EXPECT_TRUE(uploads.StartPosOrderUpload(order, reminderOnly, false));
        jobs.WaitIdle();
    }
    std::size_t StoredOrders()
    {
        // Counts what the server holds, not what was called: an order sent twice under one number
        // is expected to count once here, while CallsOf would show both calls.
        return server.Tenant(kBook).StoredCount(fakecenter::stored::kOrders);
    }
    //! Points the retail, sync and member callers at another port.
    void PointCallersAt(int port)
    {
        // The callers' settings are changed in place, for clients made later as well. All three
        // move together, so that one upload run is not split between two servers.
        for (auto which : {shell::THostServices::Caller::Retail, shell::THostServices::Caller::Sync,
                           shell::THostServices::Caller::Crm})
            host->CallerOf(which).Update([&](services::TJsonCallerSettings &s) { s.Port = port; });
    }

    // The members are declared in the order they depend on each other: the uploads use both the
    // host and the pool. The host holds a unique_ptr and an atomic and cannot be copied, so the
    // uploads work on this very object and see what a test changes in it.
    TestUploadHost uploadHost;
    core::BackgroundJobs jobs;
    services::upload::TUploadJobs uploads;
};

// Two orders through one fixture, told apart by three things: the payment platform number, the
// state of the shift and the sign of the money. The journal keeps growing, so the second order is
// found at index 1 and the shift count stays at 1.
TEST_F(UploadJobsTest, ASettledOrderGoesUpWithTheOpenShiftAndIsMarked)
{
    AddOrder("S001");
    auto order = Stored("S001");
    ASSERT_TRUE(order);
    // The number is set only on the object in memory, with spaces around it. The upload fills the
    // branch name into this same object, so the caller's order is changed here, unlike in the
    // rating upload.
    order->OrderCardAlipayNo = " ALI-7 ";
    Upload(*order);

    EXPECT_EQ(StoredOrders(), 1u);
    EXPECT_EQ(UnsentOrders(), 0) << "marked after the accepted reply";
    EXPECT_EQ(CallsOf("ShiftTableRPC.upload"), 1) << "the shift is not sent yet";
    EXPECT_EQ(order->BranchName, "三店") << "an order paid by a payment platform names its branch";
    // at() throws on an empty journal, so a call that never came fails the test cleanly instead of
    // reading past the end.
    const auto sent = server.JournalOf("PosOrderRPC.uploadPosOrder").at(0).Params[0];
    EXPECT_EQ(sent["posOrder"]["orderNo"], "S001");
    EXPECT_EQ(sent["posOrder"]["anti"], false);
    EXPECT_EQ(sent["posOrder"]["returnOrder"], false);
    const std::string log = LogText();
    EXPECT_NE(log.find("开始异步RETAIL上传POS单据:S001"), std::string::npos);
    EXPECT_NE(log.find("完成异步RETAIL上传POS单据:S001"), std::string::npos);

    // a shift already sent starts no shift job; an anti-settled refund says so itself
    uploadHost.shift->ShiftTableSendFlag = true;
    AddOrder("S002", 17);
    auto refund = Stored("S002");
    ASSERT_TRUE(refund);
    // The negative payment is what differs from the first order on the money side: S001 goes up
    // with returnOrder false, this one with true.
    refund->OrderPaymentMoney = -10;
    EXPECT_TRUE(uploads.StartPosOrderUpload(*refund, false, true));
    jobs.WaitIdle();
    EXPECT_EQ(CallsOf("ShiftTableRPC.upload"), 1);
    const auto second = server.JournalOf("PosOrderRPC.uploadPosOrder").at(1).Params[0]["posOrder"];
    EXPECT_EQ(second["anti"], true) << "state 17 holds the bit 16";
    EXPECT_EQ(second["returnOrder"], true);
    EXPECT_EQ(refund->BranchName, "") << "no payment platform: the branch name is left";
}

TEST_F(UploadJobsTest, PracticeModeSendsNoOrderButTheShiftStillGoesUp)
{
    AddOrder("S001");
    auto order = Stored("S001");
    ASSERT_TRUE(order);
    uploadHost.practice = true;
    // Upload expects the start to return true in practice mode as well, so that result alone does
    // not tell that an order went up; the journal and the unsent count do.
    Upload(*order);
    EXPECT_EQ(CallsOf("PosOrderRPC.uploadPosOrder"), 0);
    EXPECT_EQ(CallsOf("ShiftTableRPC.upload"), 1);
    EXPECT_EQ(UnsentOrders(), 1);
    EXPECT_NE(LogText().find("练习模式POS单据不上传:S001"), std::string::npos);
}

// Three tries with one order: without a card payment, with member 7's payment on member 12's
// order, and with member 12's own. Only the last one sends, so the call count goes 0, 0, 1.
TEST_F(UploadJobsTest, AReminderGoesUpOnlyWithTheOrdersOwnCardPaymentAndIsNotMarked)
{
    AddOrder("S001");
    auto order = Stored("S001");
    ASSERT_TRUE(order);
    // Without an open shift, each call in the journal belongs to the order itself.
    uploadHost.shift.reset();
    Upload(*order, true);
    EXPECT_EQ(CallsOf("PosOrderRPC.uploadPosOrder"), 0) << "no stored-value payment: nothing";

    order->OrderCardUserNum = 12;
    // A reference into the order's own payment list: changing the member number below changes the
    // order without adding a second payment. It stays valid as long as nothing more is added to
    // the list.
    model::TPayment &card = *order->GetPaymentArray()->Add();
    card.PaymentPayBy = "储值卡";
    card.PaymentCustNum = 7;
    Upload(*order, true);
    EXPECT_EQ(CallsOf("PosOrderRPC.uploadPosOrder"), 0) << "another member's card";

    card.PaymentCustNum = 12;
    Upload(*order, true);
    ASSERT_EQ(CallsOf("PosOrderRPC.uploadPosOrder"), 1);
    EXPECT_EQ(UnsentOrders(), 1) << "a reminder is never marked";
    const auto sent = server.Tenant(kBook).StoredOne(fakecenter::stored::kOrders, "S001");
    // The expected time is the host's Now. Both sides are compared as dumped text, so the form in
    // which the date is written counts as well as the moment.
    EXPECT_EQ(sent["orderTime"].dump(),
              services::json::DateObject(core::StrToDateTime("2024-03-01 09:30:00")).dump())
        << "sent with the current time";
}

TEST_F(UploadJobsTest, TheRatingPadsFacesSetTheScoresAndAnyOtherRatingKeepsTheOrders)
{
    struct Case
    {
        int Rating;
        int Stars;
        int Score;
    };
    // The last case is the one that keeps the order's values. The 2 stars and the score of 40
    // given to each order below match none of the three faces, so a kept rating cannot be mistaken
    // for a set one.
    const Case cases[] = {{4, 5, 100}, {5, 3, 60}, {6, 1, 0}, {7, 2, 40}};
    for (const Case &c : cases) {
        model::TPosOrder order;
        // Each case has its own number, E4 to E7, so each rating is found as a separate record at
        // the server.
        order.OrderNo = "E" + std::to_string(c.Rating);
        order.SystemBookCode = kBook;
        order.OrderEvaluationStarScore = 2;
        order.OrderEvaluationScore = 40;
        EXPECT_TRUE(uploads.StartOrderEvaluationUpload(order, c.Rating));
        jobs.WaitIdle();
        const auto stored = server.Tenant(kBook).StoredOne(fakecenter::stored::kEvaluations, order.OrderNo);
        // The default of -1 makes a missing field fail. With 0 as the default, rating 6, whose
        // score is 0, would pass even if nothing had been sent.
        EXPECT_EQ(stored.value("orderEvaluationStarScore", -1), c.Stars) << c.Rating;
        EXPECT_EQ(stored.value("orderEvaluationScore", -1), c.Score) << c.Rating;
        EXPECT_EQ(order.OrderEvaluationStarScore, 2) << "the caller's order is not touched";
    }
    EXPECT_NE(LogText().find("完成异步RETAIL上传POS单据评价:E4;value:4"), std::string::npos);
}

// Whatever cuts the call, nothing is marked that no accepted reply confirmed: the order goes
// up with the next shift upload, under its own number, and the server holds it once.
TEST_F(UploadJobsTest, EveryFailingCallLeavesTheOrderForTheShiftUpload)
{
    using Kind = fakecenter::TenantFault::Kind;
    struct Case
    {
        const char *Name;
        Kind What;
    };
    // The last two differ in what the till can know: in both the connection breaks, but with the
    // final one the server has already stored the order. Sending that order again later is what
    // puts the single-copy check at the end to the test.
    const Case cases[] = {
        {"error with a code", Kind::ErrorWithCode},
        {"error with code 0", Kind::ErrorCodeZero},
        {"error without code", Kind::ErrorWithoutCode},
        {"html", Kind::Html},
        {"empty body", Kind::EmptyBody},
        {"cut body", Kind::CutBody},
        {"http 500", Kind::Http500},
        {"dropped after half the reply", Kind::DropConnection},
        {"stored, then dropped before any byte", Kind::DropBeforeReply},
    };
    // With no open shift there is no shift upload beside the order's, so each round has only the
    // failing call to deal with.
    uploadHost.shift.reset();
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // n numbers the orders and is also the expected unsent count: none of the earlier orders
        // gets marked, so after the third case three are waiting.
        const std::string no = No(++n);
        AddOrder(no);
        auto order = Stored(no);
        ASSERT_TRUE(order);
        fakecenter::TenantFault fault;
        fault.What = c.What;
        server.PlanFault("PosOrderRPC.uploadPosOrder", fault);
        // Set back in each round, so that the false expected below comes from this round's failure
        // and not from the one before.
        uploadHost.allpayReady = true;
        Upload(*order);
        EXPECT_EQ(UnsentOrders(), n) << "not marked";
        EXPECT_FALSE(uploadHost.allpayReady) << "the payment-code input sets its component up again";
    }
    EXPECT_NE(LogText().find("RPC交易单据异常上传错误"), std::string::npos);

    // a refused connection: nobody listens on the port
    {
        PointCallersAt(services::testing::ClosedLoopbackPort());
        const std::string no = No(++n);
        AddOrder(no);
        auto order = Stored(no);
        Upload(*order);
        EXPECT_EQ(UnsentOrders(), n);
        // The callers go back to the fixture's own server, otherwise the shift upload below would
        // be refused as well.
        PointCallersAt(center.Port());
    }

    // One run now clears the whole backlog: nine planned faults and one refused connection make
    // ten orders. The count at the server is ten too, although one of them had been stored there
    // before.
    EXPECT_TRUE(UploadEngine().UploadShiftBizData(*Shift(true), true));
    EXPECT_EQ(UnsentOrders(), 0);
    EXPECT_EQ(StoredOrders(), static_cast<std::size_t>(n)) << "each order held once";
}

// A reversed order has a call of its own, separate from the ordinary order upload. Here it
// succeeds once and then fails with a server error.
TEST_F(UploadJobsTest, AReversedOrderGoesUpOnceAndIsMarkedAndAFailureLeavesItUnsent)
{
    uploadHost.shift.reset();
    AddOrder("SA01", 9);
    auto reversed = Stored("SA01");
    ASSERT_TRUE(reversed);
    EXPECT_TRUE(uploads.StartAntiPosOrderUpload(*reversed));
    jobs.WaitIdle();
    EXPECT_EQ(CallsOf("PosSynchJsonRPC.synchronizeAntiPosOrder"), 1);
    EXPECT_EQ(StoredOrders(), 1u);
    EXPECT_EQ(UnsentOrders(), 0) << "marked after the accepted reply";

    AddOrder("SA02", 9);
    auto failing = Stored("SA02");
    ASSERT_TRUE(failing);
    fakecenter::TenantFault fault;
    fault.What = fakecenter::TenantFault::Kind::Http500;
    server.PlanFault("PosSynchJsonRPC.synchronizeAntiPosOrder", fault);
    EXPECT_TRUE(uploads.StartAntiPosOrderUpload(*failing));
    jobs.WaitIdle();
    // The first order is already marked, so the single unsent one is SA02.
    EXPECT_EQ(UnsentOrders(), 1) << "left for the unsent-data upload";
    EXPECT_NE(LogText().find("反结账单据[SA02]上传失败"), std::string::npos);
}

// The till's pool has two workers, as the running till's: a reversal of an order paid partly by
// stored-value card starts the order's reminder upload (its card debits reversed) and then the
// reversed order's own upload. The second waits for the first, however long the first takes,
// while other jobs go on: the centre ends with the reversed order.
class UploadJobsOnTwoWorkersTest : public UploadJobsTest
{
protected:
    UploadJobsOnTwoWorkersTest()
        : UploadJobsTest(2)
    {}
};

// The order of the two uploads is forced by signals between the threads and not by sleeping: the
// first upload is stopped inside its client factory, a probe job shows that the other worker is
// free, and only then is the first let go.
TEST_F(UploadJobsOnTwoWorkersTest, TheUploadsOfOneOrderGoOutInTheOrderTheyWereStarted)
{
    uploadHost.shift.reset();
    AddOrder("SR01");
    auto order = Stored("SR01");
    ASSERT_TRUE(order);
    order->OrderCardUserNum = 12;
    model::TPayment &card = *order->GetPaymentArray()->Add();
    card.PaymentPayBy = "储值卡";
    card.PaymentCustNum = 12;
    card.PaymentMoney = -20;
    // Cloned before the state is set, so the two objects share number SR01 and the card payment,
    // but only the clone carries state 9.
    auto reversed = model::CloneOf(*order);
    reversed->SetOrderState(model::MakeState(9, "反结账"));

    // the first retail call of the lane is held until the test lets it go
    std::mutex lock;
    std::condition_variable wake;
    bool held = false, released = false, probed = false;
    // A second set of uploads on the same pool, differing only in its retail factory. That factory
    // uses the locals above by reference, so the jobs must be finished before this test returns;
    // WaitIdle near the end sees to it.
    services::upload::TUploadJobs gated(
        jobs,
        {uploadHost,
         [&] {
             // Waiting gives the mutex up, so the test can take it while the worker is parked
             // here. released stays true once it is set, so a later call of this factory passes
             // straight through.
             std::unique_lock guard(lock);
             held = true;
             wake.notify_all();
             wake.wait(guard, [&] { return released; });
             return services::rpc::CoKivRetailRpcService::Create(*host);
         },
         [this] { return std::make_unique<localdb::TLocalPosSynchService>(pool.get()); },
         [this] { return services::rpc::CoSynchRpcService::Create(*host); }});
    ASSERT_TRUE(gated.StartPosOrderUpload(*order, true, false));
    ASSERT_TRUE(gated.StartAntiPosOrderUpload(*reversed));
    {
        // From here on it is certain that one worker sits in the first upload. Without this wait
        // the probe could run before the upload had begun, and its result would prove nothing.
        std::unique_lock guard(lock);
        wake.wait(guard, [&] { return held; });
    }
    // a job queued after both runs on the free worker, before the held upload is let go
    ASSERT_TRUE(jobs.Submit("probe", [&](core::JobContext &) {
        std::lock_guard guard(lock);
        probed = true;
        wake.notify_all();
    }));
    {
        std::unique_lock guard(lock);
        wake.wait(guard, [&] { return probed; });
        EXPECT_EQ(CallsOf("PosSynchJsonRPC.synchronizeAntiPosOrder"), 0)
            << "the reversed order went up beside the order's upload";
        // Set under the mutex, so the parked worker cannot miss the change between testing the
        // flag and going to sleep.
        released = true;
    }
    wake.notify_all();
    jobs.WaitIdle();

    EXPECT_EQ(CallsOf("PosOrderRPC.uploadPosOrder"), 1);
    EXPECT_EQ(CallsOf("PosSynchJsonRPC.synchronizeAntiPosOrder"), 1);
    const auto atCentre = server.Tenant(kBook).StoredOne(fakecenter::stored::kOrders, "SR01");
    // Both uploads write the same record, so the last one decides the state. If the reminder came
    // second, the record would not show 9.
    EXPECT_EQ(atCentre.value("orderStateCode", 0), 9) << "the centre ends with the order's last state";
    EXPECT_EQ(UnsentOrders(), 0) << "the reversed order is marked";
}

// A job still queued when the till exits is dropped: its order stays unsent.
TEST_F(UploadJobsTest, AnOrderQueuedBehindASlowJobAtExitStaysUnsent)
{
    AddOrder("S001");
    auto order = Stored("S001");
    ASSERT_TRUE(order);
    uploadHost.shift.reset();
    std::mutex lock;
    std::condition_variable wake;
    bool started = false;
    // Takes up the pool's only worker for up to 30 seconds, so that the order queued next cannot
    // start.
    ASSERT_TRUE(jobs.Submit("slow", [&](core::JobContext &context) {
        {
            std::lock_guard guard(lock);
            started = true;
        }
        wake.notify_all();
        context.Sleep(std::chrono::seconds(30));
    }));
    {
        std::unique_lock guard(lock);
        // The order is queued only once the slow job is known to be running; it is then surely
        // behind it when the pool is stopped.
        wake.wait(guard, [&] { return started; });
    }
    // Accepted, since the pool is still open. The same call after Stop returns false, so the
    // caller learns at once that nothing was queued, whereas a job dropped from the queue has
    // already been reported as started.
    EXPECT_TRUE(uploads.StartPosOrderUpload(*order, false, false));
    jobs.Stop();
    EXPECT_EQ(CallsOf("PosOrderRPC.uploadPosOrder"), 0);
    EXPECT_EQ(UnsentOrders(), 1);
    EXPECT_FALSE(uploads.StartPosOrderUpload(*order, false, false)) << "a stopped pool refuses";
}

// The server process killed by its process id while it holds a batch: the call fails and
// nothing is marked; a new server on the same port gets the same batch whole at the next run.
TEST_F(UploadJobsTest, AServerKilledWhileHoldingABatchLeavesItForTheNextServer)
{
    for (int i = 1; i <= 20; ++i)
        AddOrder(No(i));
    testsupport::TempDir data;
    // Both server processes are started on this data folder. The temporary stream closes at the
    // end of the statement, so the file is complete before the first one reads it.
    std::ofstream(data / "tenant.json") << R"({"branchNum":3})";
    const int port = fakecenter::FreePort();
    auto first = std::make_unique<fakecenter::TTenantServerProcess>(testsupport::InBuild(FAKECENTER_BIN), kBook,
                                                                    data.Path(), port);
    ASSERT_TRUE(fakecenter::Accepts(port)) << "the tenant server did not start";
    PointCallersAt(port);
    httplib::Client control("127.0.0.1", port);
    // The server runs in another process, so the fault is planned over HTTP and not through the
    // fixture's server object. The delay of 60 seconds is well beyond the roughly 15 seconds for
    // which the killer thread polls.
    const auto planned = control.Post(
        "/fakecenter/control/fault",
        R"({"method":"PosOrderRPC.batchUploadPosOrder","kind":"delay","delayMs":60000})",
        "application/json");
    // The result has to be tested before its status is read: a request that failed has no reply to
    // look into.
    ASSERT_TRUE(planned && planned->status == 200);

    // Makes its own client at each poll, as it runs on the killer thread and the control client
    // belongs to the test's. Once the method appears in the journal, the server has the batch
    // while its reply is still being delayed.
    auto batchArrived = [port] {
        httplib::Client journal("127.0.0.1", port);
        const auto reply = journal.Get("/fakecenter/control/journal");
        return reply && reply->body.find("PosOrderRPC.batchUploadPosOrder") != std::string::npos;
    };
    // A separate thread is needed because the upload below blocks until its call ends. The loop
    // tries 300 times with pauses of 50 milliseconds and then kills the server anyway, so a batch
    // that never arrives cannot hang the test.
    std::thread killer([&] {
        for (int i = 0; i < 300 && !batchArrived(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        first->Kill();
    });
    EXPECT_THROW(UploadEngine().UploadShiftBizData(*Shift(true), true), std::exception);
    // Joined before anything else is checked, as the thread uses the first server and the lambda
    // above by reference. A std::thread destroyed without a join would end the whole program.
    killer.join();
    EXPECT_EQ(UnsentOrders(), 20) << "nothing marked that no reply confirmed";

    // Started on the same port, so the callers already point at it and need no change.
    const fakecenter::TTenantServerProcess second(testsupport::InBuild(FAKECENTER_BIN), kBook, data.Path(), port);
    ASSERT_TRUE(fakecenter::Accepts(port));
    EXPECT_TRUE(UploadEngine().UploadShiftBizData(*Shift(true), true));
    EXPECT_EQ(UnsentOrders(), 0);
    httplib::Client journal("127.0.0.1", port);
    const auto reply = journal.Get("/fakecenter/control/journal");
    ASSERT_TRUE(reply);
    const auto entries = nlohmann::json::parse(reply->body);
    std::size_t received = 0;
    // Adds up the orders in the batches instead of counting the calls, so the check holds however
    // the 20 orders are split.
    for (const auto &entry : entries)
        if (entry.value("method", std::string()) == "PosOrderRPC.batchUploadPosOrder")
            received += ListOf(entry["params"][0]["posOrders"]).size();
    EXPECT_EQ(received, 20u) << "the same 20 orders, once";
}

// The shift read never drops orders: an order of the previous shift paid in this one goes too.
TEST_F(UploadJobsTest, AShiftOfSixteenHundredOrdersSendsThemAllWithTheOrderPaidFromTheShiftBefore)
{
    {
        // The till's own transaction: the data-access objects commit each statement of their
        // own outside it, which made the seeding thousands of commits.
        localdb::TLocalTransaction seeding(Session());
        // The offset gives the numbers one width, L10001 to L11600, so sorting them as text is the
        // same as sorting them by value.
        for (int i = 1; i <= 1600; ++i)
            AddOrder("L" + std::to_string(10000 + i));
        AddOrder("PREV1");
        // Committed before the upload, which has to find the rows, and before the update below
        // moves one of them.
        seeding.Commit();
    }
    // Only the order row is moved to shift 9 of the day before. The payment rows that AddOrder
    // wrote are not touched, so this order can be reached just through its payment in the current
    // shift.
    Exec("UPDATE pos_order SET shift_table_num = 9, shift_table_bizday = '20240229' "
         "WHERE order_no = 'PREV1'");
    EXPECT_TRUE(UploadEngine().UploadShiftBizData(*Shift(true), true));
    // 1600 orders of the shift and the one moved out of it.
    EXPECT_EQ(StoredOrders(), 1601u);
    EXPECT_FALSE(server.Tenant(kBook).StoredOne(fakecenter::stored::kOrders, "PREV1").is_null());
}

// A card-deposit bundle whose reply is lost after the server stored it goes again under the
// same numbers at the next run; the server holds it once.
TEST_F(UploadJobsTest, ACardDepositBundleCutAfterItWasStoredIsSentAgainAndHeldOnce)
{
    model::TCardDeposit deposit;
    deposit.DepositFid = "DEP1";
    deposit.SystemBookCode = kBook;
    deposit.BranchNum = 3;
    deposit.ShiftTableNum = 1;
    deposit.ShiftTableBizday = kDay;
    deposit.DepositCustNum = 5;
    deposit.DepositType = "充值";
    deposit.DepositMoney = 10;
    deposit.DepositDate = core::StrToDateTime("2024-03-01 08:10:00");
    // Written straight into the table: no upload job is started for it, so it can only go up with
    // the shift's data.
    localdb::CoCardDepositDao::Create(Session(), "Firebird")->Insert(deposit);
    auto unsentDeposits = [this] {
        int count = 0;
        Session() << "SELECT COUNT(*) FROM card_deposit WHERE deposit_synch_flag = 0", soci::into(count);
        return count;
    };

    fakecenter::TenantFault fault;
    // The server stores the bundle and then drops the connection. The till sees a failed call for
    // data that has arrived, which is the case where a second copy could appear.
    fault.What = fakecenter::TenantFault::Kind::DropBeforeReply;
    server.PlanFault("PosSynchJsonRPC.uploadShiftTableBizData", fault);
    EXPECT_THROW(UploadEngine().UploadShiftBizData(*Shift(true), true), std::exception);
    EXPECT_EQ(unsentDeposits(), 1);
    EXPECT_TRUE(UploadEngine().UploadShiftBizData(*Shift(true), true));
    EXPECT_EQ(unsentDeposits(), 1) << "deposits are not marked: the shift is, after its check";

    // Counts bundles of this one kind among everything stored. The size is asserted before the
    // first entry is read, since an empty list has none.
    std::size_t deposits = 0;
    for (const auto &bundle : server.Tenant(kBook).Stored(fakecenter::stored::kBizData))
        if (bundle.value("synchBizName", std::string()) == "IC卡存款") {
            ++deposits;
            const auto list = ListOf(bundle["cardDeposits"]);
            ASSERT_EQ(list.size(), 1u);
            EXPECT_EQ(list[0]["depositFid"], "DEP1");
            EXPECT_TRUE(list[0].contains("depositCrypt"));
        }
    EXPECT_EQ(deposits, 1u) << "the re-sent bundle is held once";
    EXPECT_EQ(CallsOf("PosSynchJsonRPC.uploadShiftTableBizData"), 3) << "cut, again, the last bundles";
}

// The sale road at the service level: a cash sale settled by the local order service goes up
// with its own job and is marked; then its shift closes and goes up in the daily
// synchronisation's order (the shift record, its business data, the completeness check, the
// synchronised tag). The server holds the order once.
TEST_F(UploadJobsTest, ACashSaleGoesUpWithItsJobAndItsClosedShiftIsSynchronisedWhole)
{
    // the till's numbering and retail state, as the start-up configures them
    const auto clock = std::make_shared<core::FixedClock>(std::string_view("2024-03-01 09:30:15"));
    // Gives the key generator what it needs for numbering: machine sequence, book, branch and
    // clock. The sale below is given no order number of its own and takes the settled order's
    // number after payment.
    localdb::TKeyGeneratorSettings keys;
    keys.MachineSequence = 2;
    keys.TenantCode = kBook;
    keys.BranchNum = 3;
    keys.Clock = clock;
    localdb::TPKFBGenerator::Configure(keys);
    localdb::retail::TRetailState retailState;
    retailState.MachineId = "MAC1";
    retailState.Clock = clock;
    localdb::retail::ConfigureRetailState(retailState);
    // The two configurations are shared by the whole process. A destructor puts them back even
    // when an ASSERT leaves the test early, so the following tests do not inherit them.
    struct Reset
    {
        ~Reset()
        {
            localdb::retail::ConfigureRetailState({});
            localdb::TPKFBGenerator::Configure({});
        }
    } reset;

    model::TShiftTable given;
    given.BookCode = kBook;
    given.BranchNum = 3;
    given.ShiftTableBizday = kDay;
    given.ShiftTableBizDate = core::StrToDateTime("2024-03-01 00:00:00");
    given.ShiftTableUserNum = 1;
    given.ShiftTableUserCode = "U1";
    given.ShiftTableUserName = "收银员";
    given.ShiftTableTerminalId = "MAC1";
    // The shift number comes from the service. The sale, its payment and the later updates all
    // take it from the result instead of assuming a value.
    const auto opened = localdb::TLocalLoginService(pool.get()).NewShiftTable(&given);
    ASSERT_TRUE(opened);

    model::TPosOrder sale;
    sale.SystemBookCode = kBook;
    sale.BranchNum = 3;
    sale.StorehouseNum = 1;
    sale.ShiftTableNum = opened->ShiftTableNum;
    sale.ShiftTableBizDay = kDay;
    sale.OrderDate = core::StrToDateTime("2024-03-01 09:00:00");
    sale.OrderSoldBy = "U1";
    sale.OrderOperator = "U1";
    sale.OrderOperateTime = sale.OrderDate;
    sale.OrderTime = core::StrToDateTime("2024-03-01 09:01:00");
    sale.OrderMachine = "MAC1";
    sale.OrderPayee = "U1";
    // The sums have to agree: one line of 2 pieces at 10 makes 20, which is the order's total, its
    // payment money and the cash received, so there is no change to give.
    sale.OrderTotalMoney = 20;
    sale.OrderPaymentMoney = 20;
    sale.SetOrderState(model::CopyState(model::PosOrderStateMade()));
    model::TPosOrderDetail *line = sale.GetPosOrderDetailArray()->Add();
    line->ItemNum = 100;
    line->OrderDetailType = "商品项目";
    line->OrderDetailItem = "商品100";
    line->OrderDetailAmount = 2;
    line->OrderDetailPrice = 10;
    line->OrderDetailMoney = 20;
    line->OrderDetailPaymentMoney = 20;
    line->SetOrderDetailState(model::MakeState(1, "销售"));
    model::TPayment *cash = sale.GetPaymentArray()->Add();
    cash->SystemBookCode = kBook;
    cash->BranchNum = 3;
    cash->ShiftTableNum = opened->ShiftTableNum;
    cash->ShiftTableBizday = kDay;
    cash->PaymentTime = core::StrToDateTime("2024-03-01 09:01:00");
    cash->PaymentPayBy = "现金";
    cash->PaymentMoney = 20;
    cash->PaymentReceive = 20;
    cash->PaymentMachine = "MAC1";
    const auto settled = localdb::TLocalPosOrderService(pool.get()).DoPayment(&sale);
    ASSERT_TRUE(settled);
    const std::string no = settled->OrderNo;
    // Reads the mark from the table at each call, so it shows what the upload job wrote and not
    // what the object in memory says.
    auto flag = [&] {
        int value = 0;
        Session() << "SELECT order_synch_flag FROM pos_order WHERE order_no = :no", soci::use(no), soci::into(value);
        return value;
    };

    // the settlement hands the order to its job, with the open shift not yet sent
    uploadHost.shift = model::CloneOf(*opened);
    Upload(*settled);
    EXPECT_EQ(StoredOrders(), 1u);
    // Tested against zero and not against one: the update that closes the shift below writes its
    // true flag as -1.
    EXPECT_NE(flag(), 0) << "marked after the accepted reply";

    // the shift closes and the daily synchronisation sends it
    Session() << "UPDATE shift_table SET shift_table_closed = -1, shift_table_end = '2024-03-01 18:00:00' "
                 "WHERE shift_table_num = :num AND shift_table_bizday = :day",
        soci::use(opened->ShiftTableNum), soci::use(std::string(kDay));
    // The update above changes only the row. The engine is handed an object, so the same two
    // changes are repeated on a copy of the shift.
    auto closed = model::CloneOf(*opened);
    closed->ShiftTableClosed = true;
    closed->ShiftTableEnd = core::StrToDateTime("2024-03-01 18:00:00");
    auto engine = UploadEngine();
    // The order of these steps counts: the shift record first, then its data, then the check, and
    // the tag last. Both results are asserted, so a shift that is not complete at the server never
    // gets the tag.
    engine.SendShiftTable(*closed);
    ASSERT_TRUE(engine.UploadShiftBizData(*closed, true));
    ASSERT_TRUE(engine.CheckShiftUploadComplete(*closed)) << LogText();
    // Works on the local row only, which is why the flag is read back from the table below.
    localdb::TLocalShiftTableService(pool.get()).UpdateSynchronizedTag(closed.get());
    int synchronised = 0;
    Session() << "SELECT shift_table_synchronized FROM shift_table WHERE shift_table_num = :num AND "
                 "shift_table_bizday = :day",
        soci::use(opened->ShiftTableNum), soci::use(std::string(kDay)), soci::into(synchronised);
    EXPECT_NE(synchronised, 0);

    EXPECT_EQ(StoredOrders(), 1u) << "the server holds the order once";
    EXPECT_EQ(SentOrders(), 0u) << "marked, it does not go again with the shift";
    // At least two and not exactly two: the open shift with the sale and the closed one are
    // certain, and a further send of the record does no harm here.
    EXPECT_GE(CallsOf("ShiftTableRPC.upload"), 2) << "the open shift with the order, the closed one after";
}

} // namespace
} // namespace synchtest
