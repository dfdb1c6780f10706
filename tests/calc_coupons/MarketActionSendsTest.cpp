// The market actions' rewards against the embedded database (the local coupon service and the
// day counter) and the tenant server on loopback (the limits, the lottery and the coupon
// uploads), the uploads on a job pool with an injected sleeper.
#include "StoredOrderFixture.h"
#include "calc/coupons/MarketActionSends.h"
#include "calc/promotions/RemotePorts.h"
#include "core/BackgroundJobs.h"
#include "localdb/PKFBGenerator.h"
#include "localdb/coupons/LocalTicketSendService.h"
#include "localdb/sync/LocalPosSynchService.h"
#include "model/settings.h"
#include "services/rpc/CouponJobs.h"
#include "services/rpc/CouponUploadRpc.h"
#include "services/rpc/MarketActionRpc.h"
#include "services/rpc/MemberRpcService.h"
#include "support/DeviceFakes.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>

namespace calc::testing {
namespace {

using nlohmann::json;
using testsupport::PromptKind;

// Returns at once, so the waits between upload attempts take no real time and a test that plans
// several failures still finishes quickly.
class NoSleep final : public core::IJobSleeper
{
public:
    bool Sleep(std::chrono::milliseconds) override { return true; }
};

//! Answers the queued numbers (each below its bound), then 0.
class QueuedRandom final : public localdb::IRandomSource
{
public:
    int Next(int bound) override
    {
        // The empty queue is answered before the modulo. A queued number is reduced by the bound
        // of the call that takes it, so the order of the queue has to match the order in which the
        // coupons draw their values.
        if (values.empty())
            return 0;
        const int value = values.front();
        values.pop_front();
        return value % bound;
    }
    std::deque<int> values;
};

class MemoryPosCache final : public IRemotePosCache
{
public:
    void Get(const std::string &key, std::string &value) override
    {
        const auto it = values.find(key);
        // A missing key reads as the text "null", not as an empty string, so code under test has
        // to treat that text as "no mark kept".
        value = it == values.end() ? "null" : it->second;
    }
    void Set(const std::string &key, const std::string &value, int lifetimeSeconds) override
    {
        values[key] = value;
        lifetimes[key] = lifetimeSeconds;
    }
    void Delete(const std::string &key) override { values.erase(key); }
    std::map<std::string, std::string> values;
    std::map<std::string, int> lifetimes;
};

class MarketActionSendsTest : public StoredOrderTest
{
protected:
    // The two contexts are built with empty callbacks, which the body then fills in. The callbacks
    // capture this and look up jobs, clients and local only when called, so they need a fixture
    // that stays at one address and a job pool that exists before the first reward.
    MarketActionSendsTest()
        : local(pool.get(), std::make_shared<core::FixedClock>(now))
        , remote(services::rpc::CoMarketActionRemote::Create(*callers))
        , coupons{local, *orders, prompt, clock, "1001", 7, "七号店", 2, "店长", "20260302", {}, {}, {}, {}}
        , context{coupons, *remote, random, &cache, calcSession.ExhaustedMarketActions, {}, {}, {}, {}}
    {
        // Numbers come from the pre-issued store first. Taking them and marking them used are
        // separate steps, so a number that was taken for a coupon that is then not made can remain
        // available.
        coupons.TakeNumbers = [this](int count) { return local.FindTicketStoreBySize("1001", count); };
        coupons.MarkNumbersUsed = [this](const model::TTicketStoreArray &numbers) { local.UpdateTicketStores(&numbers); };
        // The prefix stands before a four-digit counter in the till's own numbers: counter 1 gives
        // 01070001 and counter 10 gives 01070010.
        coupons.NumberPrefix = [] { return std::string("0107"); };
        coupons.NewUuid = [this] { return "U" + std::to_string(++uuids); };
        core::BackgroundJobsOptions options;
        options.Sleeper = std::make_shared<NoSleep>();
        jobs = std::make_unique<core::BackgroundJobs>(options);
        // The clients are handed over as factories rather than as finished objects, so each
        // request for one goes through Create or a new synch service instead of sharing the
        // fixture's own remote or local member.
        clients.Members = [this] { return services::rpc::CoMemberRpcService::Create(*callers); };
        clients.Uploads = [this] { return services::rpc::CoCouponUploads::Create(*callers); };
        clients.Marks = [this] { return std::make_unique<localdb::TLocalPosSynchService>(pool.get()); };
        context.UploadSend = [this](const model::TTicketSend &send) {
            services::rpc::TRemoteTicketSendService::Start(*jobs, clients, send, "T-02", "U01");
        };
        context.UploadCoupons = [this](const model::TTicketSendDetailArray &list) {
            services::rpc::TRemoteTicketSendDetailService::Start(*jobs, clients, "1001", list);
        };
        context.InvalidateCoupons = [this](const model::TTicketSendDetailArray &list) {
            services::rpc::TRemotenIvalidTicketSendService::Start(*jobs, clients, "1001", list);
        };
        // The defaults of the order are what the expectations below are computed from: 250 paid by
        // card 77 of customer C9. An action with a threshold of 100 is therefore reached twice
        // over, one of 200 once.
        order.OrderNo = "5-0100";
        order.SystemBookCode = "1001";
        order.OrderCardUserNum = 77;
        order.OrderCardPhone = "13800001111";
        order.CustomerId = "C9";
        order.OrderTotalMoney = 250;
        PaidLine(order, 250);
    }
    // The pool is stopped in the destructor body, before any member is destroyed. The client
    // factories capture this and are declared after the pool, so they would be gone first, while a
    // job could still be calling them.
    ~MarketActionSendsTest() override { jobs->Stop(); }

    //! An action running today over all items, with one coupon grade.
    model::TMarketAction &Action(const std::string &id, const char *type, double actionMoney)
    {
        // The action is added to the fixture's own list and is not visible to the code under test
        // until PutActions is called. The returned reference lets a test set limits and flags
        // before that.
        model::TMarketAction &action = *actions.Add();
        action.ActionId = id;
        action.ActionName = "活动" + id;
        action.ActionType = type;
        // The window reaches one day to either side of the fixture's clock, so the action is
        // running whatever the time of day.
        action.ActionDateFrom = now - 1;
        action.ActionDateTo = now + 1;
        model::TPosActionParam &params = *action.GetPosActionParam();
        params.ActionType = "全部商品";
        params.ActionMoney = actionMoney;
        return action;
    }
    // The grade is the spend from which the coupon is given, and a gradeTo of 0 means that there
    // is no upper bound. The name, value and 30 days are defaults that a test overwrites through
    // the returned reference.
    model::TMarketActionDetail &Detail(model::TMarketAction &action, double grade, int amount, double gradeTo = 0)
    {
        model::TMarketActionDetail &detail = *action.GetMarketActionDetailArray()->Add();
        detail.MarketActionDetailGrade = grade;
        detail.MarketActionDetailGradeTo = gradeTo;
        detail.MarketActionDetailAmount = amount;
        detail.MarketActionDetailTypeName = "五元券";
        detail.MarketActionDetailTypeCode = "T5";
        detail.MarketActionDetailValue = 5;
        detail.MarketActionDetailDay = 30;
        return detail;
    }
    // Caches a copy, so later changes to the list have no effect until this is called again. Tests
    // that loop over cases clear the list, rebuild it and call this each time.
    void PutActions() { PutList(coupons::kMarketActionCache, Copy(actions)); }

    // The list hangs on the order and is null when nothing was granted, which SentCount turns into
    // 0. A test that rewards the same order object twice clears it in between, or the earlier
    // coupons could be taken for new ones.
    const model::TTicketSendDetailArray *Sent() const { return order.PeekPresendTicketSendDetails(); }
    int SentCount() const { return Sent() ? Sent()->Count() : 0; }
    // Counts the locally stored coupons that still wait for upload. Jobs change this number in the
    // background, so it is only meaningful after WaitIdle.
    int Unsent() { return local.FindUploadSendDetail("1001")->Count(); }

    // Members are initialised in the order of declaration, not in that of the initialiser list.
    // The contexts take local, remote, random and cache, so these have to stay declared above
    // them.
    localdb::TLocalTicketSendService local;
    std::unique_ptr<services::rpc::IMarketActionRemote> remote;
    QueuedRandom random;
    MemoryPosCache cache;
    // The member has the same name as the namespace. Calls such as
    // coupons::SendConsumeMarketTickets still compile because the name before :: is looked up
    // among namespaces and types only.
    coupons::ExchangeCouponContext coupons;
    coupons::MarketActionContext context;
    std::unique_ptr<core::BackgroundJobs> jobs;
    services::rpc::CouponJobClients clients;
    model::TMarketActionArray actions;
    int uuids = 0;
};

TEST_F(MarketActionSendsTest, APaidOrderGetsTheFirstTriedActionsCouponsStoredAndUploaded)
{
    Detail(Action("A50", "POS消费赠券", 50), 0, 1);
    model::TMarketAction &big = Action("A100", "POS消费赠券", 100);
    big.GetPosActionParam()->ActionIncrease = true;
    // The flag ties the coupon to the branch that grants it, which is why the branch text of each
    // coupon is expected to contain the name of branch 7.
    Detail(big, 100, 2).MarketActionDetailSelfBranch = true;
    PutActions();

    coupons::SendConsumeMarketTickets(order, context);
    // Storing the coupons is done within the call, but their upload runs on the pool. Without this
    // wait the checks on the tenant server and on the unsent count would race with the jobs.
    jobs->WaitIdle();

    // The larger spend is tried first: 250 over steps of 100 is two grants of two coupons.
    ASSERT_EQ(SentCount(), 4);
    for (int i = 0; i < 4; ++i) {
        const model::TTicketSendDetail &coupon = *Sent()->GetItems(i);
        EXPECT_EQ(coupon.ActionId, "A100");
        EXPECT_EQ(coupon.TicketSendDetailPrintNum, "0107000" + std::to_string(i + 1));
        EXPECT_EQ(coupon.TicketSendDetailPreOrderNo, "5-0100");
        EXPECT_EQ(coupon.TicketSendDetailCardNum, 77);
        EXPECT_EQ(coupon.TicketSendDetailPhone, "13800001111");
        EXPECT_DOUBLE_EQ(coupon.CreateOrderMoney, 250);
        EXPECT_NE(coupon.TicketSendDetailBranch.find("七号店"), std::string::npos);
    }
    EXPECT_EQ(local.ReadByCode("1001", "01070004")->TicketSendDetailCustomerId, "C9");
    // The counter holds the last number issued and not the next free one: after 01070001 to
    // 01070004 it reads 4.
    EXPECT_EQ(orders->GetTicketSendDetailBizdayKey("1001", 7, "20260302"), "4");
    // The member centre took the send, so its coupons are marked uploaded.
    EXPECT_EQ(Tenant().DataSet("ticketSendDetailRequests")[0]["ticketSendDetails"]["list"].size(), 4u);
    EXPECT_EQ(Unsent(), 0);
    // Neither action has a limit, so the server is not asked for the amounts already granted.
    EXPECT_EQ(Calls("BizJsonRPC.getActionAmount"), 0u);

    // The next order continues the day's numbers.
    order.OrderNo = "5-0101";
    order.SetPresendTicketSendDetails(nullptr);
    coupons::SendConsumeMarketTickets(order, context);
    ASSERT_EQ(SentCount(), 4);
    EXPECT_EQ(Sent()->GetItems(0)->TicketSendDetailPrintNum, "01070005");
    jobs->WaitIdle();
}

TEST_F(MarketActionSendsTest, GrantsFollowTheStepsTheMostCountAndTheRemainingLimit)
{
    struct Case
    {
        const char *name;
        int mostCount;
        int totalLimit;
        int totalUsed;
        int coupons;
        bool warned;
    };
    const Case cases[] = {
        {"two steps", 0, 0, 0, 4, false},
        {"most one", 1, 0, 0, 2, false},
        {"one left", 0, 10, 9, 2, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        actions.Clear();
        // Each case has an action id of its own, so neither the server's amounts nor the session's
        // list of exhausted actions can carry over from one case to the next.
        model::TMarketAction &action = Action("L" + std::string(c.name), "POS消费赠券", 100);
        action.GetPosActionParam()->ActionIncrease = true;
        // A MostCount or limit of 0 means that none is set. The order earns 250 / 100 = 2 grants
        // of two coupons. MostCount 1 cuts that to one grant, hence 2 coupons; a limit of 10 with
        // 9 used leaves one grant, again 2 coupons.
        action.GetPosActionParam()->MostCount = c.mostCount;
        action.GetPosActionParam()->ActionTotalLimit = c.totalLimit;
        Detail(action, 100, 2);
        PutActions();
        Tenant().SetDataSet("actionAmounts", {{action.ActionId, {{"total", c.totalUsed}}}});
        // The warning speaks of grants, not coupons: 1 remaining against the 2 that this order
        // earned. The reward is reduced to what is left rather than refused.
        if (c.warned)
            prompt.Expect(PromptKind::SystemBox, "当前营销赠券活动[" + action.ActionName + "]剩余份数[1]小于本单赠送份数[2]！");
        order.SetPresendTicketSendDetails(nullptr);
        coupons::SendConsumeMarketTickets(order, context);
        EXPECT_EQ(SentCount(), c.coupons);
        EXPECT_TRUE(prompt.AllAnswered());
        if (c.totalLimit > 0) {
            // The total rises from 9 to 10, by the one grant and not by its two coupons. It is
            // read before WaitIdle, so the count must have reached the server by the time the call
            // returns.
            EXPECT_EQ(Tenant().DataSet("actionAmounts")[action.ActionId]["total"], c.totalLimit);
        }
    }
    jobs->WaitIdle();
    // Only the limited action was counted, once.
    EXPECT_EQ(Calls("BizJsonRPC.addActionAmount"), 1u);
}

TEST_F(MarketActionSendsTest, AReachedLimitIsWarnedOnceAndAnUnreadableLimitGrantsNothing)
{
    model::TMarketAction &limited = Action("B1", "POS消费赠券", 100);
    // The limit applies per branch. The server reports 5 already granted at branch 7, so nothing
    // remains, and B1 is met first because it asks for the larger spend.
    limited.GetPosActionParam()->ActionBranchLimit = 5;
    Detail(limited, 0, 1);
    Detail(Action("B2", "POS消费赠券", 10), 0, 1);
    PutActions();
    Tenant().SetDataSet("actionAmounts", {{"B1", {{"branches", {{"7", 5}}}}}});
    testsupport::LogCapture capture;

    prompt.Expect(PromptKind::SystemBox, "当前营销赠券活动[活动B1]赠券份数已达到单店限量！");
    coupons::SendConsumeMarketTickets(order, context);
    // The exhausted action gives way to the next one.
    ASSERT_EQ(SentCount(), 1);
    EXPECT_EQ(Sent()->GetItems(0)->ActionId, "B2");
    EXPECT_TRUE(capture.Contains("活动[B1]已超过单店限量"));

    order.SetPresendTicketSendDetails(nullptr);
    // The session remembers B1 as exhausted, so the second order neither asks the server again nor
    // opens another box. The count of one request below and the single expected prompt both depend
    // on that.
    coupons::SendConsumeMarketTickets(order, context);
    EXPECT_EQ(SentCount(), 1);
    EXPECT_EQ(Calls("BizJsonRPC.getActionAmount"), 1u);
    EXPECT_TRUE(capture.Contains("活动[B1]已超过限量"));

    // A limit that cannot be read stops the routine: not even the unlimited action grants.
    calcSession.ExhaustedMarketActions.Clear();
    // The session's memory has just been cleared; otherwise B1 would be skipped without a request
    // and this fault would never be met.
    server.PlanFault("BizJsonRPC.getActionAmount", fakecenter::TenantFault{});
    order.SetPresendTicketSendDetails(nullptr);
    // The uploads of the earlier coupons have to finish before the count is taken, or they would
    // lower it between the two readings and hide or imitate a difference.
    jobs->WaitIdle();
    const int before = Unsent();
    coupons::SendConsumeMarketTickets(order, context);
    EXPECT_EQ(SentCount(), 0);
    EXPECT_TRUE(capture.Contains("远程读取赠券活动限量异常["));
    jobs->WaitIdle();
    EXPECT_EQ(Unsent(), before);
}

TEST_F(MarketActionSendsTest, AServerThatRefusesTheSendLeavesTheCouponsUnsent)
{
    Detail(Action("F1", "POS消费赠券", 100), 0, 2);
    PutActions();
    // One fault is planned for each attempt. The three calls counted below show that the job gives
    // up after the third, and the upload of the details, which follows a successful send, is not
    // started.
    for (int i = 0; i < 3; ++i)
        server.PlanFault("TicketSendRPC.ticketSend", fakecenter::TenantFault{});
    coupons::SendConsumeMarketTickets(order, context);
    jobs->WaitIdle();
    EXPECT_EQ(SentCount(), 2);
    EXPECT_EQ(Calls("TicketSendRPC.ticketSend"), 3u);
    EXPECT_EQ(Calls("TicketSendRPC.ticketSendDetail"), 0u);
    EXPECT_EQ(Unsent(), 2);
}

TEST_F(MarketActionSendsTest, GradesSelectTheHighestReachedAndItsUnboundedPeers)
{
    // Selection takes the highest grade reached by the spend, together with the other entries of
    // that grade, in list order. At 120 both entries of 100 are chosen. At 80 the bounded entry is
    // out, since 80 lies above its 40, and 50 wins. At 30 the range 10 to 40 beats the entry
    // without a threshold.
    model::TMarketAction &action = Action("G", "POS消费赠券", 0);
    Detail(action, 100, 1).MarketActionDetailTypeName = "甲";
    Detail(action, 50, 1).MarketActionDetailTypeName = "丙";
    Detail(action, 100, 1).MarketActionDetailTypeName = "乙";
    Detail(action, 0, 1).MarketActionDetailTypeName = "无门槛";
    Detail(action, 10, 1, 40).MarketActionDetailTypeName = "带上限";
    const auto names = [&](double spend) {
        std::string text;
        auto selected = coupons::SelectMarketActionDetails(action, spend);
        for (int i = 0; i < selected->Count(); ++i)
            text += selected->GetItems(i)->MarketActionDetailTypeName + ";";
        return text;
    };
    EXPECT_EQ(names(120), "甲;乙;");
    EXPECT_EQ(names(80), "丙;");
    EXPECT_EQ(names(30), "带上限;");
    EXPECT_EQ(names(5), "无门槛;");
}

TEST_F(MarketActionSendsTest, ValidityRandomValuesAndStoreNumbers)
{
    model::TTicketStoreArray stored;
    for (const char *number : {"S-1", "S-2"}) {
        model::TTicketStore *store = stored.Add();
        store->TicketPrintNum = number;
        store->CreateTime = now;
    }
    // Exactly two numbers are stored for three possible coupons, so the test can tell whether a
    // coupon that is dropped uses one up.
    local.SaveOrUpdateTicketStore("1001", "20260302", &stored);
    Ticket("抵用券").TicketCategory = "购物抵用券";
    PutTickets();
    model::TMarketAction &action = Action("V", "POS消费赠券", 100);
    model::TMarketActionDetail &weekly = Detail(action, 0, 1);
    // The validity counts its first day: seven days that start 7 days from now end on day 7 + 7 -
    // 1 = 13, as checked below.
    weekly.MarketActionDetailDay = 7;
    weekly.MarketActionDetailEffectiveDate = core::DateOf(now) + 7; // next Monday
    model::TMarketActionDetail &lucky = Detail(action, 0, 2);
    lucky.MarketActionDetailTypeName = "抵用券";
    lucky.MarketActionDetailAutoValue = true;
    lucky.MarketActionDetailValueMin = 0;
    lucky.MarketActionDetailValueMax = 3;
    PutActions();
    // One draw is made for each of the two coupons with a random value. The first comes out at 0
    // and the second at 2; the weekly coupon has a fixed value and draws nothing.
    random.values = {0, 2};

    coupons::SendConsumeMarketTickets(order, context);
    jobs->WaitIdle();
    ASSERT_EQ(SentCount(), 2);
    const model::TTicketSendDetail &week = *Sent()->GetItems(0);
    EXPECT_EQ(week.TicketSendDetailPrintNum, "S-1");
    EXPECT_DOUBLE_EQ(core::DateOf(week.TicketSendDetailValidStart).Value(), core::DateOf(now).Value() + 7);
    EXPECT_DOUBLE_EQ(core::DateOf(week.TicketSendDetailValidDate).Value(), core::DateOf(now).Value() + 13);
    // The first random value is 0: that coupon is not made and its number stays free.
    const model::TTicketSendDetail &second = *Sent()->GetItems(1);
    EXPECT_DOUBLE_EQ(second.TicketSendDetailValue, 2);
    EXPECT_EQ(second.TicketSendDetailPrintNum, "S-2");
    EXPECT_EQ(local.FindTicketStoreBySize("1001", 10)->Count(), 0);
    // Both coupons were covered by the store, so the till issued no number of its own and the
    // day's counter was not even created.
    EXPECT_EQ(orders->GetTicketSendDetailBizdayKey("1001", 7, "20260302"), "");
}

TEST_F(MarketActionSendsTest, LotteryDrawsAreSentCountedAndRefundedWithTheOrdersCoupons)
{
    model::TMarketAction &lottery = Action("D1", "POS消费赠抽奖次数", 0);
    lottery.LotteryActivityId = "LA-1";
    lottery.LotteryTimes = 2;
    lottery.AmountMin = 100;
    lottery.OnlyUseOnce = true;
    lottery.OnlyCardUse = true;
    // The order of 250 covers the minimum of 100 twice, so with this flag it earns two grants of
    // LotteryTimes 2, which makes 4 draws. K1 does not have the flag and gives its one coupon just
    // once.
    lottery.GetPosActionParam()->ActionIncrease = true;
    lottery.GetPosActionParam()->EnableSingleMemberTotalCount = true;
    lottery.GetPosActionParam()->SingleMemberTotalCount = 3;
    Detail(Action("K1", "POS消费赠券", 100), 0, 1);
    PutActions();

    coupons::SendConsumeMarketTickets(order, context);
    jobs->WaitIdle();
    // Two grants of two draws, the once-only key and the member's counter kept.
    ASSERT_EQ(Calls("LotteryRPC.send"), 1u);
    const json send = Params("LotteryRPC.send", 0);
    EXPECT_EQ(send["giftLottery"], 4);
    EXPECT_EQ(send["actionId"], "LA-1");
    EXPECT_EQ(send["actionType"], "POS_CONSUMER_LOTTERY");
    EXPECT_EQ(Tenant().DataSet("lotteryDraws")["C9"], 4);
    // The once-only mark holds the number of the order that took part. The second key counts
    // participations for the limit of 3 per member: it reads 1.000 although two grants and four
    // draws were given.
    EXPECT_EQ(cache.values["MarketAction_D1_C9"], "5-0100");
    EXPECT_EQ(cache.values["MarketAction_D1_C9_All"], "1.000");
    EXPECT_GT(cache.lifetimes["MarketAction_D1_C9"], 86400);
    ASSERT_EQ(SentCount(), 1);

    // The member took part: the next order gets no draws.
    order.OrderNo = "5-0101";
    // Only the lottery step is run for the second order. The mark left by the first order blocks
    // it, so the number of sends stays at one.
    coupons::SendConsumeLotteryTimes(order, context);
    EXPECT_EQ(Calls("LotteryRPC.send"), 1u);

    // Revoking the first order takes the draws back and voids its coupons locally.
    coupons::RevokeOrderMarketTickets(order, "5-0100", context);
    jobs->WaitIdle();
    EXPECT_EQ(Tenant().DataSet("lotteryDraws")["C9"], 0);
    EXPECT_EQ(local.ReadByCode("1001", "01070001")->PeekTicketSendDetailState()->Code, 5);
    EXPECT_EQ(Tenant().DataSet("uploadedCoupons").size(), 1u);
    // The coupons were found in the local database, so the server is not asked for them.
    EXPECT_EQ(Calls("BizJsonRPC.findTicketSendDetailByDepositFid"), 0u);
}

TEST_F(MarketActionSendsTest, RevokingAnOrderWithoutLocalCouponsInvalidatesTheServersUsableOnes)
{
    // Nothing is stored locally for 5-0090, so the coupons have to come from the server. X1 is in
    // state 1 and is invalidated; X2 is in state 5 already and is left out.
    Tenant().SetDataSet("grantedCoupons",
                        json::array({{{"depositFid", "5-0090"}, {"ticketSendDetailPrintNum", "X1"}, {"state", {{"stateCode", 1}}}},
                                     {{"depositFid", "5-0090"}, {"ticketSendDetailPrintNum", "X2"}, {"state", {{"stateCode", 5}}}}}));
    // The failed refund of the draws is logged and must not keep the coupons from being
    // invalidated, which the checks below confirm.
    server.PlanFault("LotteryRPC.refund", fakecenter::TenantFault{});
    testsupport::LogCapture capture;
    coupons::RevokeOrderMarketTickets(order, "5-0090", context);
    jobs->WaitIdle();
    EXPECT_TRUE(capture.Contains("远程退款赠送抽奖次数错误["));
    const json invalid = Tenant().DataSet("invalidatedCoupons");
    ASSERT_EQ(invalid.size(), 1u);
    EXPECT_EQ(invalid[0]["ticketSendDetailPrintNum"], "X1");
    EXPECT_EQ(invalid[0]["invalidScore"], "原单退货");
    // The invalidation names the returning order's own number with an A appended, not the number
    // of the original order.
    EXPECT_EQ(invalid[0]["invalidOrderNo"], "5-0100A");
}

TEST_F(MarketActionSendsTest, DepositAndNewCardCouponsGoToTheCard)
{
    model::TMarketAction &deposit = Action("P1", "卡存款赠券", 100);
    // Limits the action to the first deposit of a card, read from DepositCount: 1 gets the coupon,
    // 2 gets nothing although the amount is the same.
    deposit.GetPosActionParam()->FirstAction = true;
    Detail(deposit, 0, 1);
    model::TMarketAction &open = Action("O1", "开卡赠券", 0);
    Detail(open, 0, 1);
    // A new card has no spend to measure against the grades, so both entries are given, including
    // the one with grade 50. For a paid order only the highest reached grade would count.
    Detail(open, 50, 1);
    PutActions();

    model::TCardDeposit stored;
    stored.DepositFid = "DF1";
    stored.DepositCustNum = 88;
    stored.DepositCash = 200;
    stored.DepositCount = 1;
    stored.CardUserPhone = "13900002222";
    coupons::SendDepositMarketTickets(stored, context);
    ASSERT_TRUE(stored.PeekPresendTicketSendDetails());
    ASSERT_EQ(stored.PeekPresendTicketSendDetails()->Count(), 1);
    EXPECT_EQ(stored.PeekPresendTicketSendDetails()->GetItems(0)->TicketSendDetailPreOrderNo, "DF1A");
    // Not the card's first deposit: nothing.
    stored.DepositCount = 2;
    stored.SetPresendTicketSendDetails(nullptr);
    coupons::SendDepositMarketTickets(stored, context);
    EXPECT_FALSE(stored.PeekPresendTicketSendDetails());

    model::TCardUser card;
    card.CardUserNum = 99;
    coupons::SendOpenCardMarketTickets(card, context);
    jobs->WaitIdle();
    ASSERT_TRUE(card.PeekPresendTicketSendDetails());
    EXPECT_EQ(card.PeekPresendTicketSendDetails()->Count(), 2);
    // A new card has no order or deposit number, so the card's own number is kept as the source of
    // the coupon.
    EXPECT_EQ(card.PeekPresendTicketSendDetails()->GetItems(1)->TicketSendDetailPreOrderNo, "99");
}

// A reward that outgrows the pre-issued numbers goes on with the till's own numbers after the
// day's counter, whatever it rewards; the counter then names the last number used, so the next
// reward of the day issues none of them again. A deposit's and a new card's coupons advance the
// till's numbers over the store's as well.
TEST_F(MarketActionSendsTest, CouponsBeyondTheStoreNumbersContinueTheDaysCounter)
{
    struct Case
    {
        const char *name;
        const char *type;
        std::vector<std::string> first;
        std::string counter;
        std::string next;
    };
    const std::vector<Case> cases = {
        {"a paid order", "POS消费赠券", {"S-1", "01070007", "01070008"}, "8", "01070009"},
        {"a card deposit", "卡存款赠券", {"S-2", "01070008", "01070009"}, "9", "01070010"},
        {"a new card", "开卡赠券", {"S-3", "01070008", "01070009"}, "9", "01070010"},
    };
    int storeNumber = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        actions.Clear();
        // Three coupons against a single stored number force each reward to run past the store.
        // The action's id uses the count before it is raised and the stored number the count
        // after, so the first case has N0 and S-1.
        Detail(Action(std::string("N") + std::to_string(storeNumber), c.type, 100), 0, 3);
        PutActions();
        model::TTicketStoreArray stored;
        model::TTicketStore *store = stored.Add();
        store->TicketPrintNum = "S-" + std::to_string(++storeNumber);
        store->CreateTime = now;
        local.SaveOrUpdateTicketStore("1001", "20260302", &stored);
        // Every case starts from 6. A paid order moves the counter only for its own two numbers, 7
        // and 8. A deposit or a new card also counts the stored number, so its own numbers are 8
        // and 9 and the next one is 10.
        orders->SaveOrUpdateTicketSendDetailBizdayKey("1001", 7, "20260302", "6");

        // Runs one reward of the case's kind and returns the printed numbers. The deposit and the
        // card live only for the call and own the list that sent points to, so the numbers are
        // copied out as strings before they go.
        const auto reward = [&] {
            std::vector<std::string> numbers;
            const model::TTicketSendDetailArray *sent = nullptr;
            model::TCardDeposit deposit;
            model::TCardUser card;
            if (std::string(c.type) == "POS消费赠券") {
                order.SetPresendTicketSendDetails(nullptr);
                coupons::SendConsumeMarketTickets(order, context);
                sent = order.PeekPresendTicketSendDetails();
            } else if (std::string(c.type) == "卡存款赠券") {
                deposit.DepositFid = "DF" + std::to_string(storeNumber);
                deposit.DepositCustNum = 88;
                deposit.DepositCash = 250;
                coupons::SendDepositMarketTickets(deposit, context);
                sent = deposit.PeekPresendTicketSendDetails();
            } else {
                card.CardUserNum = 99;
                coupons::SendOpenCardMarketTickets(card, context);
                sent = card.PeekPresendTicketSendDetails();
            }
            for (int i = 0; sent && i < sent->Count(); ++i)
                numbers.push_back(sent->GetItems(i)->TicketSendDetailPrintNum);
            return numbers;
        };
        EXPECT_EQ(reward(), c.first);
        EXPECT_EQ(orders->GetTicketSendDetailBizdayKey("1001", 7, "20260302"), c.counter);
        const std::vector<std::string> second = reward();
        // An assertion rather than an expectation, since calling front on an empty vector would be
        // undefined.
        ASSERT_EQ(second.size(), 3u);
        EXPECT_EQ(second.front(), c.next) << "the store is used up: the day's numbers go on";
    }
    jobs->WaitIdle();
}

// A reward whose every coupon comes out at a random value of nothing sends nothing, so it is
// no grant: nothing is counted against the action's limits and no once-only mark is kept.
TEST_F(MarketActionSendsTest, ARewardOfOnlyWorthlessCouponsIsNoGrant)
{
    Ticket("抵用券").TicketCategory = "购物抵用券";
    PutTickets();
    testsupport::LogCapture capture;
    for (const char *type : {"POS消费赠券", "卡存款赠券"}) {
        SCOPED_TRACE(type);
        actions.Clear();
        model::TMarketAction &action = Action(std::string("Z") + type, type, 100);
        action.OnlyUseOnce = true;
        action.OnlyCardUse = true;
        // The limit and the once-only flags are set because each would leave a trace after a real
        // grant: a count on the server and a mark in the cache. Without them the checks at the end
        // would prove nothing.
        action.GetPosActionParam()->ActionTotalLimit = 10;
        model::TMarketActionDetail &worthless = Detail(action, 0, 2);
        worthless.MarketActionDetailTypeName = "抵用券";
        worthless.MarketActionDetailAutoValue = true;
        // Minimum and maximum are both 0, so both coupons are worth nothing whatever is drawn; the
        // empty random queue answers 0 as well.
        worthless.MarketActionDetailValueMin = 0;
        worthless.MarketActionDetailValueMax = 0;
        PutActions();
        Tenant().SetDataSet("actionAmounts", {{action.ActionId, {{"total", 0}}}});

        model::TCardDeposit deposit;
        deposit.DepositFid = "DZ";
        deposit.DepositCustNum = 88;
        deposit.DepositCash = 250;
        order.SetPresendTicketSendDetails(nullptr);
        if (std::string(type) == "POS消费赠券")
            coupons::SendConsumeMarketTickets(order, context);
        else
            coupons::SendDepositMarketTickets(deposit, context);
        EXPECT_EQ(SentCount(), 0);
        EXPECT_EQ(deposit.PeekPresendTicketSendDetails(), nullptr);
        EXPECT_EQ(Tenant().DataSet("actionAmounts")[action.ActionId]["total"], 0);
    }
    // Waits for the pool so that an upload or a count started by mistake would show up in the
    // checks below.
    jobs->WaitIdle();
    EXPECT_TRUE(capture.Contains("消费券随机金额为0，不赠券"));
    EXPECT_EQ(Calls("BizJsonRPC.addActionAmount"), 0u);
    EXPECT_TRUE(cache.values.empty()) << "no once-only mark";
    EXPECT_EQ(Unsent(), 0);
}

TEST_F(MarketActionSendsTest, APromotedOrCheapenedLineCountsNotWhenPromotionsAreIgnored)
{
    model::TMarketAction &action = Action("I1", "POS消费赠券", 200);
    action.GetPosActionParam()->IgnorePromotionItem = true;
    Detail(action, 0, 1);
    PutActions();
    model::TPosOrderDetail &line = *order.GetPosOrderDetailArray()->GetItems(0);
    // A standard price above the price paid makes the line count as cheapened. It is the order's
    // only line, so the spend that counts falls below the threshold of 200 and nothing is granted.
    line.OrderDetailStdPrice = 300;
    EXPECT_TRUE(coupons::IsLineBelowStdPriceForCustomer(order, line));
    coupons::SendConsumeMarketTickets(order, context);
    EXPECT_EQ(SentCount(), 0);
    // With both prices equal the line counts in full and its 250 reaches the threshold. The
    // order's list needs no clearing, because the first call left none.
    line.OrderDetailStdPrice = line.OrderDetailPrice;
    coupons::SendConsumeMarketTickets(order, context);
    jobs->WaitIdle();
    EXPECT_EQ(SentCount(), 1);
}

} // namespace
} // namespace calc::testing
