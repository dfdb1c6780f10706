// The coupons the till hands out on their way up: the store of reserved coupon numbers topped
// up from the member centre, a send imported at the business server, and the background jobs
// that upload, invalidate and forward coupons, against the tenant server on loopback and the
// embedded database whose rows they mark.
#include "StoredOrderFixture.h"
#include "calc/coupons/CardTickets.h"
#include "core/BackgroundJobs.h"
#include "localdb/coupons/LocalTicketSendService.h"
#include "localdb/sync/LocalPosSynchService.h"
#include "services/retail/RemoteRoutines.h"
#include "services/rpc/CouponJobs.h"
#include "services/rpc/CouponUploadRpc.h"
#include "services/rpc/MemberRpcService.h"
#include "model/runtime/CloneOf.h"
#include "support/DeviceFakes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <vector>

namespace calc::testing {
namespace {

using nlohmann::json;
using services::rpc::CouponJobClients;

// Drives coupon numbers, sends and coupons between the embedded database and the loopback tenant,
// once through direct routines and once through background jobs, and checks what each side holds
// afterwards. A test stores a send, uploads it and then counts the rows still unsent, so the marks
// in the database are the state the tests share with the code under test. Jobs take their clients
// from factories and their retry pauses from a sleeper that records the delay and returns at once.
// A job's result may be checked only after WaitIdle, since Start merely hands the work over.
class RecordingSleeper final : public core::IJobSleeper
{
public:
    bool Sleep(std::chrono::milliseconds delay) override
    {
        std::lock_guard guard(lock);
        delays.push_back(delay.count());
        return true;
    }
    std::vector<long long> Delays()
    {
        std::lock_guard guard(lock);
        return delays;
    }

private:
    std::mutex lock;
    std::vector<long long> delays;
};

// Joins one database pool, one caller and one job runner, so a row marked by a job is seen by the
// next query of the test. The services are built anew for each use; what lasts between calls lies
// in the database and at the tenant server.
class CouponUploadsTest : public StoredOrderTest
{
protected:
    CouponUploadsTest()
    {
        sleeper = std::make_shared<RecordingSleeper>();
        core::BackgroundJobsOptions options;
        // The sleeper has to be in the options before the runner is built from them. The fixture
        // keeps a second shared pointer to it, to read the recorded delays later.
        options.Sleeper = sleeper;
        jobs = std::make_unique<core::BackgroundJobs>(options);
        // Factories and not ready clients: each call builds a new one over the fixture's caller or
        // pool. The lambdas capture this, so they must not run once the fixture's members are
        // gone.
        clients.Members = [this] { return services::rpc::CoMemberRpcService::Create(*callers); };
        clients.Uploads = [this] { return services::rpc::CoCouponUploads::Create(*callers); };
        clients.Marks = [this] { return std::make_unique<localdb::TLocalPosSynchService>(pool.get()); };
    }
    // Stops the runner while the members and the base fixture's caller, pool and server still
    // exist. The destructor body runs before any of them is destroyed, and a job still at work
    // would otherwise reach them through the factories.
    ~CouponUploadsTest() override { jobs->Stop(); }

    std::unique_ptr<localdb::TLocalTicketSendService> Local()
    {
        return std::make_unique<localdb::TLocalTicketSendService>(pool.get(), std::make_shared<core::FixedClock>(now));
    }

    // Wires the direct routines to the same tenant and database as the jobs, with the upload
    // factory shared between both. Each message pump is counted in pumps, which lets a test see
    // how often a long fetch gives way to the screen.
    services::TCouponStoreRoutines Routines()
    {
        services::TCouponStoreRoutines::TParts parts;
        parts.Members = [this] { return services::rpc::CoMemberRpcService::Create(*callers); };
        parts.Local = [this]() -> std::unique_ptr<services::ITicketSendService> { return Local(); };
        parts.Uploads = clients.Uploads;
        parts.Marks = [this]() -> std::unique_ptr<services::IPosSynchService> {
            return std::make_unique<localdb::TLocalPosSynchService>(pool.get());
        };
        parts.Clock = std::make_shared<core::FixedClock>(now);
        parts.PumpMessages = [this] { ++pumps; };
        return services::TCouponStoreRoutines(std::move(parts));
    }

    //! A send of two coupons stored as a market action stores it (not uploaded yet).
    std::unique_ptr<model::TTicketSend> StoredSend(int cardUserNum = 0)
    {
        model::TTicketSend send;
        send.SystemBookCode = "1001";
        send.BranchNum = 7;
        send.TicketSendDate = now;
        send.ActionId = "A1";
        for (const char *code : {"K1", "K2"}) {
            model::TTicketSendDetail *coupon = send.GetTicketSendDetailList()->Add();
            coupon->TicketSendDetailPrintNum = code;
            coupon->TicketSendDetailValue = 5;
            coupon->TicketSendDetailType = "五元券";
            coupon->TicketSendDetailTypeCode = "T5";
            coupon->SystemBookCode = "1001";
            coupon->GetTicketSendDetailState()->Code = 1;
            coupon->TicketSendDetailValidDate = now + 30;
            coupon->TicketSendDetailCardNum = cardUserNum;
        }
        // Tests go on with the returned send and not the local one: the card test reads a
        // TicketSendFid from it that is not set here.
        return Local()->MarketPresentTicket(&send);
    }

    // Both counts are queried afresh from the database, with the book and branch that StoredSend
    // writes. They therefore show the stored marks, not flags changed on an object in memory.
    int UnsentSends() { return Local()->FindUploadTicketSend("1001", 7)->Count(); }
    int UnsentCoupons() { return Local()->FindUploadSendDetail("1001")->Count(); }

    std::shared_ptr<RecordingSleeper> sleeper;
    std::unique_ptr<core::BackgroundJobs> jobs;
    CouponJobClients clients;
    int pumps = 0;
};

TEST_F(CouponUploadsTest, TheNumberStoreIsToppedUpInBatchesAndTheShortfallFetched)
{
    auto routines = Routines();
    testsupport::LogCapture capture;
    // An empty store runs low: 2500 numbers take three batches of 1000 first.
    auto taken = routines.TakeTicketStoreNumbers("4020", 2500);
    ASSERT_EQ(Calls("CustomerRPC.createCouponBarcodes"), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(server.JournalOf("CustomerRPC.createCouponBarcodes").at(i).Params.at(0), 1000);
    ASSERT_EQ(taken->Count(), 2500);
    EXPECT_EQ(capture.Count("远程获取券3 1000"), 3u);
    EXPECT_TRUE(capture.Contains("完成数据查询券编号2500"));
    EXPECT_TRUE(capture.Contains("开始获取券信息4020"));
    EXPECT_EQ(pumps, 3);

    // The numbers used; 500 remain, so the store is not topped up, and the shortfall of 100 is
    // fetched, stored and handed out with the stored ones.
    routines.SaveTicketStores(*taken);
    // 600 wanted less 500 stored leaves 100, and exactly that is asked for instead of a full batch
    // of 1000.
    auto more = routines.FetchTicketStores("4020", 600);
    ASSERT_EQ(Calls("CustomerRPC.createCouponBarcodes"), 4u);
    EXPECT_EQ(server.JournalOf("CustomerRPC.createCouponBarcodes").at(3).Params.at(0), 100);
    ASSERT_EQ(more->Count(), 600);
    EXPECT_TRUE(capture.Contains("远程查询券编号：100"));
    EXPECT_TRUE(capture.Contains("完成远程查询券编号600"));
    // The query's limit of 1000 lies above the expected 600, so the answer is the real stock and
    // not the limit. The 100 fetched were stored as well, and all 600 are still unused.
    EXPECT_EQ(Local()->FindTicketStoreBySize("1001", 1000)->Count(), 600);

    // A refill only when the store runs low.
    routines.RefillTicketStore("4020");
    EXPECT_EQ(Calls("CustomerRPC.createCouponBarcodes"), 4u);
    routines.SaveTicketStores(*more);
    // With the 600 used the store is empty, and a single batch of 1000 refills it. The refill
    // before it made no call while 600 were left.
    routines.RefillTicketStore("4020");
    EXPECT_EQ(Calls("CustomerRPC.createCouponBarcodes"), 5u);
    EXPECT_EQ(Local()->FindTicketStoreBySize("1001", 2000)->Count(), 1000);
}

TEST_F(CouponUploadsTest, AMemberCentreThatGivesNoNumbersLeavesTheStoredOnes)
{
    auto routines = Routines();
    model::TTicketStoreArray stored;
    for (const char *number : {"S-1", "S-2"}) {
        model::TTicketStore *store = stored.Add();
        store->TicketPrintNum = number;
        store->CreateTime = now;
    }
    Local()->SaveOrUpdateTicketStore("1001", "20260302", &stored);
    // Two faults are planned so that a second request for numbers would fail just as the first
    // does.
    for (int i = 0; i < 2; ++i)
        server.PlanFault("CustomerRPC.createCouponBarcodes", fakecenter::TenantFault{});
    auto taken = routines.FetchTicketStores("4020", 5);
    // Five were asked for and two come back, without an exception: a caller has to go by Count and
    // not by the size it requested.
    ASSERT_EQ(taken->Count(), 2);
    EXPECT_EQ(taken->GetItems(0)->TicketPrintNum, "S-1");
}

TEST_F(CouponUploadsTest, AnImportedSendIsMarkedUploadedAndAFailedOneStaysUnsent)
{
    auto send = StoredSend();
    ASSERT_EQ(UnsentSends(), 1);
    auto routines = Routines();
    testsupport::LogCapture capture;

    server.PlanFault("BizJsonRPC.importTicket", fakecenter::TenantFault{});
    // The failure is logged and not thrown, and neither the send nor its two coupons are marked,
    // so the same object can be uploaded again below.
    routines.UploadTicketSend(*send);
    EXPECT_TRUE(capture.Contains("上传营销活动赠券错误["));
    EXPECT_EQ(UnsentSends(), 1);
    EXPECT_EQ(UnsentCoupons(), 2);

    routines.UploadTicketSend(*send);
    const json imported = Tenant().DataSet("importedTicketSends");
    // Two uploads were tried but one import is held: the faulted call left nothing at the server,
    // so the repeat does not double the send.
    ASSERT_EQ(imported.size(), 1u);
    EXPECT_EQ(imported[0]["ticketSendDetails"]["list"].size(), 2u);
    EXPECT_EQ(imported[0]["ticketSendDetails"]["list"][1]["ticketSendDetailPrintNum"], "K2");
    EXPECT_EQ(UnsentSends(), 0);
    EXPECT_EQ(UnsentCoupons(), 0);
    EXPECT_TRUE(capture.Contains("完成上传营销活动赠券"));
}

TEST_F(CouponUploadsTest, ASendJobRetriesEachPhaseAndMarksOnlyAfterBoth)
{
    auto send = StoredSend();
    testsupport::LogCapture capture;
    // Two faults make the third attempt the one that succeeds, which gives three calls with a
    // pause of 2000 ms after each failure and none after the success.
    for (int i = 0; i < 2; ++i)
        server.PlanFault("TicketSendRPC.ticketSend", fakecenter::TenantFault{});
    ASSERT_TRUE(services::rpc::TRemoteTicketSendService::Start(*jobs, clients, *send, "T-02", "1001"));
    jobs->WaitIdle();
    EXPECT_EQ(Calls("TicketSendRPC.ticketSend"), 3u);
    EXPECT_EQ(sleeper->Delays(), (std::vector<long long>{2000, 2000}));
    EXPECT_TRUE(capture.Contains("异步上传营销活动赠券错误["));
    EXPECT_TRUE(capture.Contains("第[2]次异步上传营销活动赠券错误："));
    EXPECT_TRUE(capture.Contains("完成第[3]次异步上传营销活动赠券"));
    const json request = Tenant().DataSet("ticketSendRequests")[0];
    EXPECT_EQ(request["terminalId"], "T-02");
    EXPECT_EQ(request["ticketSends"]["list"].size(), 1u);
    // The coupons travel in a second request of their own, after the send's. Both rows and coupons
    // are marked once this one is through as well.
    const json details = Tenant().DataSet("ticketSendDetailRequests")[0];
    EXPECT_EQ(details["ticketSendDetails"]["list"].size(), 2u);
    EXPECT_EQ(details["ticketSendDetails"]["list"][0]["javaClass"], "com.tarvik.module.card.dto.TicketSendDetailDTO");
    EXPECT_EQ(UnsentSends(), 0);
    EXPECT_EQ(UnsentCoupons(), 0);
    EXPECT_TRUE(capture.Contains("完成异步上传营销活动赠券"));
}

TEST_F(CouponUploadsTest, ASendJobThatFailsThreeTimesMarksNothingAndSkipsTheCoupons)
{
    auto send = StoredSend();
    // Three faults use up the three attempts of the first phase. The coupon phase is then not
    // started, so no coupon can arrive at the server ahead of its send.
    for (int i = 0; i < 3; ++i)
        server.PlanFault("TicketSendRPC.ticketSend", fakecenter::TenantFault{});
    ASSERT_TRUE(services::rpc::TRemoteTicketSendService::Start(*jobs, clients, *send, "T-02", "1001"));
    jobs->WaitIdle();
    EXPECT_EQ(Calls("TicketSendRPC.ticketSend"), 3u);
    EXPECT_EQ(Calls("TicketSendRPC.ticketSendDetail"), 0u);
    EXPECT_EQ(UnsentSends(), 1);
    EXPECT_EQ(UnsentCoupons(), 2);

    // A send the server holds already goes with an empty list; only its coupons are marked.
    send->TicketSendSyncFlag = true;
    ASSERT_TRUE(services::rpc::TRemoteTicketSendService::Start(*jobs, clients, *send, "T-02", "1001"));
    jobs->WaitIdle();
    EXPECT_EQ(Tenant().DataSet("ticketSendRequests")[0]["ticketSends"]["list"], json::array());
    EXPECT_EQ(UnsentCoupons(), 0);
    // The flag was set on the object in memory alone, so the stored send still counts as unsent
    // after its coupons are marked.
    EXPECT_EQ(UnsentSends(), 1);
}

TEST_F(CouponUploadsTest, TheSingleCallJobsSendTheirCopiesAndMarkWhatTheyOwn)
{
    auto send = StoredSend();
    model::TTicketSendDetailArray coupons;
    // Clones give the array coupons of its own, while the send keeps those in its list.
    for (int i = 0; i < send->GetTicketSendDetailList()->Count(); ++i)
        coupons.Add(model::CloneOf(*send->GetTicketSendDetailList()->GetItems(i)));
    testsupport::LogCapture capture;

    // a failed upload leaves the coupons unsent
    server.PlanFault("PosSynchJsonRPC.uploadTicketSendDetails", fakecenter::TenantFault{});
    ASSERT_TRUE(services::rpc::TRemoteTicketSendDetailService::Start(*jobs, clients, "4020", coupons));
    jobs->WaitIdle();
    EXPECT_TRUE(capture.Contains("异步上传消费券错误["));
    EXPECT_EQ(UnsentCoupons(), 2);
    ASSERT_TRUE(services::rpc::TRemoteTicketSendDetailService::Start(*jobs, clients, "4020", coupons));
    // Changed between Start and WaitIdle on purpose: the memo arrives empty, which shows that
    // Start copied the coupons before it returned. A job that kept a reference could send the
    // changed text.
    coupons.GetItems(0)->TicketSendDetailMemo = "changed after the start";
    jobs->WaitIdle();
    EXPECT_EQ(Tenant().DataSet("uploadedCoupons").size(), 2u);
    EXPECT_EQ(Tenant().DataSet("uploadedCoupons")[0]["ticketSendDetailMemo"], "");
    EXPECT_EQ(UnsentCoupons(), 0);
    EXPECT_TRUE(capture.Contains("完成异步上传消费券"));

    ASSERT_TRUE(services::rpc::TRemotenIvalidTicketSendService::Start(*jobs, clients, "4020", coupons));
    jobs->WaitIdle();
    EXPECT_EQ(Tenant().DataSet("invalidatedCoupons").size(), 2u);
    EXPECT_TRUE(capture.Contains("完成异步作废消费券"));

    // a refund's coupon lines go with the refund order's number and branch
    model::TPosOrderDetailArray lines;
    model::TPosOrderDetail *line = lines.Add();
    line->ItemNum = 0;
    line->OrderDetailType = "消费券";
    line->OrderDetailTicketUuid = "U-1";
    line->OrderNo = "S-1";
    // The refund number is passed with blanks around it. The request carries it trimmed as R-1,
    // while the log line keeps it as given.
    ASSERT_TRUE(services::rpc::TRemoteAntiPosCouponService::Start(*jobs, clients, "4020", lines, " R-1 ", "S-1", 7));
    lines.GetItems(0)->OrderDetailTicketUuid = "changed after the start";
    jobs->WaitIdle();
    ASSERT_EQ(Tenant().DataSet("invalidatedPosCoupons").size(), 1u);
    const json invalidated = Tenant().DataSet("invalidatedPosCoupons")[0];
    ASSERT_TRUE(invalidated.is_object()) << invalidated.dump();
    EXPECT_EQ(invalidated["branchNum"], 7);
    EXPECT_EQ(invalidated["refundedOrderNo"], "S-1");
    EXPECT_EQ(invalidated["line"]["refundOrderNo"], "R-1");
    EXPECT_EQ(invalidated["line"]["refundBranchNum"], 7);
    EXPECT_EQ(invalidated["line"]["orderDetailTicketUuid"], "U-1");
    EXPECT_TRUE(capture.Contains("开始异步作废退款单据[ R-1 ]消费券")) << "the start line names the refund";
    EXPECT_TRUE(capture.Contains("完成异步作废退款单据消费券"));

    // The electronic coupon's write-off goes through the queue only with its keys.
    ASSERT_TRUE(services::rpc::TRemoteMCouponService::Start(*jobs, clients, {}, "MC1", 7, "租户", "商品"));
    jobs->WaitIdle();
    EXPECT_EQ(Calls("BizJsonRPC.putMNSV2"), 0u);
    EXPECT_TRUE(capture.Contains("异步核销MCoupon消费券"));
    ASSERT_TRUE(services::rpc::TRemoteMCouponService::Start(*jobs, clients, {"Q1", "Q2"}, "MC1", 7, "租户", "商品"));
    jobs->WaitIdle();
    // The message body is the coupon, branch and the two texts joined by commas in the order of
    // the arguments.
    EXPECT_EQ(Tenant().DataSet("queueMessages")[0],
              json({{"keys", {"Q1", "Q2"}}, {"body", "MC1,7,租户,商品"}, {"charset", "GBK"}}));
    EXPECT_TRUE(capture.Contains("开始异步核销MCoupon消费券[MC1]"));
}

TEST_F(CouponUploadsTest, ImportingAllWithNothingSendsTheBookAndTwoEmptyLists)
{
    auto uploads = services::rpc::CoCouponUploads::Create(*callers);
    // Empty arrays do not suppress the call or shorten it: the server gets all three parameters,
    // the last two as objects with an empty list.
    uploads->ImportAllTicketsV2("4020", model::TTicketSendArray(), model::TTicketSendDetailArray());
    const json params = server.JournalOf("BizJsonRPC.importAllTicketsV2").at(0).Params;
    ASSERT_EQ(params.size(), 3u);
    EXPECT_EQ(params[0], "4020");
    EXPECT_EQ(params[1]["list"], json::array());
    EXPECT_EQ(params[2]["list"], json::array());
    // A failure reaches the caller with the row's label in the log.
    testsupport::LogCapture capture;
    server.PlanFault("BizJsonRPC.invalidTicketSendDetails", fakecenter::TenantFault{});
    // At this level the error is thrown as well as logged. The upload routine above swallows it,
    // so code that calls the client directly must catch it itself.
    EXPECT_ANY_THROW(uploads->InvalidTicketSendDetails("4020", model::TTicketSendDetailArray()));
    EXPECT_TRUE(capture.Contains("InvalidTicketSendDetails RPC ERROR："));
}

TEST_F(CouponUploadsTest, ACardsCouponSentHereIsUploadedAndListedOnce)
{
    auto send = StoredSend(77);
    const model::TTicketSendDetail &first = *send->GetTicketSendDetailList()->GetItems(0);
    // The card service already shows the first coupon, and one of its own.
    Tenant().SetDataSet("cardTickets",
                        json::array({{{"ticketSendFid", first.TicketSendFid},
                                      {"ticketSendDetailNum", first.TicketSendDetailNum},
                                      {"ticketSendDetailPrintNum", "K1"},
                                      {"ticketSendDetailCardNum", 77}},
                                     {{"ticketSendFid", "REMOTE"},
                                      {"ticketSendDetailNum", 1},
                                      {"ticketSendDetailPrintNum", "R1"},
                                      {"ticketSendDetailCardNum", 77},
                                      {"ticketSendDetailBranch",
                                       "<AppliedBranchArray><AppliedBranch><AppliedBranchNum>7</AppliedBranchNum>"
                                       "</AppliedBranch></AppliedBranchArray>"}}}));
    auto uploads = services::rpc::CoCouponUploads::Create(*callers);
    auto local = Local();
    int pumped = 0;
    coupons::CardTicketsContext context{*uploads, *local, prompt, [&] { ++pumped; }};
    testsupport::LogCapture capture;
    auto listed = coupons::FindCardTicketsWithLocal("1001", 7, 77, context);
    ASSERT_EQ(listed->Count(), 3);
    std::vector<std::string> codes;
    for (int i = 0; i < listed->Count(); ++i)
        codes.push_back(listed->GetItems(i)->TicketSendDetailPrintNum);
    // The remote coupons come first in their own order, then the local ones not yet listed: K1 and
    // R1 from the service, K2 from the database. K1 is held by both and appears once.
    EXPECT_EQ(codes, (std::vector<std::string>{"K1", "R1", "K2"}));
    ASSERT_NE(listed->GetItems(1)->PeekAppliedBranchArray(), nullptr);
    EXPECT_EQ(server.JournalOf("CardJsonRPC.findCardBindValidTickets").at(0).Params,
              json::array({"1001", 7, 77}));
    EXPECT_EQ(pumped, 1);
    EXPECT_TRUE(capture.Contains("完成RPC查询可用消费券77"));
    // the local coupons went up with the unsent send, and are marked
    const json imported = Tenant().DataSet("importedAllTickets");
    ASSERT_EQ(imported.size(), 1u);
    EXPECT_EQ(imported[0]["sends"].size(), 1u);
    // Both coupons are uploaded, including K1, which the service already listed: the upload goes
    // by what is unsent here and not by the remote answer.
    EXPECT_EQ(imported[0]["coupons"].size(), 2u);
    EXPECT_EQ(imported[0]["coupons"][0]["systemBookCode"], "1001");
    EXPECT_EQ(UnsentSends(), 0);
    EXPECT_EQ(UnsentCoupons(), 0);

    // A failed upload is shown and the list goes on with the coupons sent here.
    StoredSend(77);
    server.PlanFault("BizJsonRPC.importAllTicketsV2", fakecenter::TenantFault{});
    // The box has to be announced before the call that raises it.
    prompt.Expect(testsupport::PromptKind::SystemBox);
    Tenant().SetDataSet("cardTickets", json::array());
    listed = coupons::FindCardTicketsWithLocal("1001", 7, 77, context);
    // The remote list was emptied, so both coupons come from the database although their upload
    // has just failed.
    EXPECT_EQ(listed->Count(), 2);
    ASSERT_EQ(prompt.Texts(testsupport::PromptKind::SystemBox).size(), 1u);
    EXPECT_EQ(prompt.Texts(testsupport::PromptKind::SystemBox)[0].rfind("远程上传消费券失败[", 0), 0u);
    EXPECT_TRUE(capture.Contains("远程上传消费券失败"));
}

} // namespace
} // namespace calc::testing
