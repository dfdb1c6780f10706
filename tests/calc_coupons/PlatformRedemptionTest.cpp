// Redemption of platform coupons through the real member-centre calls: the tenant server keeps
// the coupons with their states and journals every call.
#include "CouponFixture.h"
#include "calc/coupons/PlatformCouponTrace.h"
#include "calc/coupons/PlatformRedemption.h"
#include "model/StateOps.h"
#include "params/documents/PendingDocumentStore.h"
#include "params/money/HandFindingEffects.h"
#include "params/money/MoneyClosing.h"
#include "services/rpc/PlatformCouponRpc.h"
#include "support/DeviceFakes.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"
#include "support/TillsWords.h"

#include <gmock/gmock.h>

namespace calc::testing {
namespace {

using nlohmann::json;
using coupons::PlatformRedemptionContext;
using testsupport::PromptKind;

class PlatformRedemptionTest : public CouponTest
{
protected:
    PlatformRedemptionTest()
    {
        remote = services::rpc::CoPlatformCoupons::Create(*callers);
        order.OrderNo = "5-0001";
        order.OrderPaymentMoney = 100;
    }

    void AddCoupons(std::initializer_list<std::pair<const char *, const char *>> codes)
    {
        json list = json::array();
        for (const json &known : server.Tenant("4020").DataSet("platformCoupons").is_array()
                                     ? server.Tenant("4020").DataSet("platformCoupons")
                                     : json::array())
            list.push_back(known);
        for (const auto &[code, platform] : codes)
            list.push_back({{"code", code}, {"platform", platform}});
        Tenant().SetDataSet("platformCoupons", list);
    }

    model::TPosOrderDetail &Platform(const std::string &code, const std::string &memo,
                                     const std::string &unit, double money = 10)
    {
        model::TPosOrderDetail &line = CouponLine(order, "团购券", money);
        line.OrderDetailMemo = memo;
        line.OrderDetailTicketUuid = code;
        line.OrderDetailOnlineUnit = unit;
        line.OrderDetailCouponState = 1;
        line.OrderDetailAmount = 1;
        return line;
    }

    bool Redeem(bool share = true)
    {
        PlatformRedemptionContext ctx{*remote, prompt, clock, "4020", 5, true, {}};
        ctx.Trace = &trace;
        ctx.OperationLog = [this](const std::string &type, const std::string &, const std::string &no,
                                  const std::string &memo) { operationLogs.push_back(type + "|" + no + "|" + memo); };
        message.clear();
        return coupons::RedeemOrderCoupons(order, message, refused, share, ctx);
    }

    //! The coupons the trace holds, "<key>|<state>".
    std::vector<std::string> Traced() const
    {
        std::vector<std::string> held;
        for (const params::TPendingDocument &entry : trace.All())
            held.push_back(entry.Kind + ":" + entry.Key + "|" + entry.State);
        return held;
    }
    //! The coupon as the platform holds it.
    json Coupon(const std::string &code)
    {
        for (const json &coupon : Tenant().DataSet("platformCoupons"))
            if (coupon.value("code", "") == code)
                return coupon;
        return {};
    }
    //! The login's resolve of the traced coupons; `sold`: the till's database holds the order.
    void ResolveTraced(bool sold)
    {
        ResolveTraced([sold](const std::string &, const std::string &) { return sold; }, {});
    }
    //! The same, with the till's reading of the order as stored.
    void ResolveTraced(std::function<bool(const std::string &, const std::string &)> soldWith,
                       std::function<bool(const std::string &)> settled)
    {
        coupons::RegisterPlatformCouponsRoad(Parts(std::move(soldWith), std::move(settled)));
        (void)params::ResolveAllMoneyRoads(params::TMoneyJournal(dir.Path()), nullptr);
        coupons::UnregisterPlatformCouponsRoad();
    }

    //! What the road runs on, with the till's reading of the order as stored.
    coupons::TPlatformCouponRoadParts Parts(std::function<bool(const std::string &, const std::string &)> soldWith,
                                            std::function<bool(const std::string &)> settled)
    {
        coupons::TPlatformCouponRoadParts parts;
        parts.Store = [this] { return std::make_unique<params::PendingDocumentStore>(config::AppPaths(dir.Path()), clock); };
        parts.Remote = [this] {
            return std::shared_ptr<services::rpc::IPlatformCoupons>(services::rpc::CoPlatformCoupons::Create(*callers));
        };
        parts.BookCode = [] { return std::string("4020"); };
        parts.BranchNum = [] { return 5; };
        parts.SoldWith = std::move(soldWith);
        parts.Settled = std::move(settled);
        return parts;
    }
    //! The 美团 coupon MT0000000001 worth 10.00 traced unknown under order 5-0001, and the order as
    //! the till stored it: settled or not, with the coupon's line (not marked redeemed) or without.
    std::unique_ptr<model::TPosOrder> TraceTheOrdersCoupon(bool settled, bool couponOnIt)
    {
        trace.Put(coupons::kPlatformRedemptionKind, "5-0001-MT0000000001",
                  {{"relateOrderNo", "5-0001"}, {"ticketPrintNum", "MT0000000001"}, {"teamType", "美团"},
                   {"grouponType", 3}, {"couponMoney", 10}},
                  params::PendingDocumentStore::kUnknown);
        auto stored = std::make_unique<model::TPosOrder>();
        stored->OrderNo = "5-0001";
        if (settled)
            stored->SetOrderState(model::CopyState(model::PosOrderStateCompleted()));
        if (couponOnIt) {
            model::TPosOrderDetail &line = CouponLine(*stored, "团购券", 10);
            line.OrderDetailTicketUuid = "MT0000000001";
            line.OrderDetailMemo = "美团";
            line.OrderDetailCouponState = 1;
        }
        return stored;
    }

    testsupport::TempDir dir;
    params::PendingDocumentStore trace{config::AppPaths(dir.Path()), clock};
    std::unique_ptr<services::rpc::IPlatformCoupons> remote;
    model::TPosOrder order;
    std::string message;
    std::string refused;
    std::vector<std::string> operationLogs;
};

TEST_F(PlatformRedemptionTest, CouponsEnteredMoreThanFiveWholeMinutesAgoAreRefusedBeforeAnyCall)
{
    struct Case
    {
        int secondsAgo;
        bool redeemed;
    };
    for (const Case c : {Case{360, false}, Case{359, true}}) {
        SCOPED_TRACE(c.secondsAgo);
        order.GetPosOrderDetailArray()->Clear();
        server.ClearFaults();
        const std::string code = "MT" + std::to_string(c.secondsAgo);
        AddCoupons({{code.c_str(), "美团"}});
        Platform(code, "美团", "U1");
        order.OrderCouponDate = now + (-c.secondsAgo / 86400.0);
        const std::size_t before = Calls("BizJsonRPC.consumeTicket");
        if (!c.redeemed)
            prompt.ExpectMessage("券核销失败，该券录入已超过5分钟，请重新扫券");
        EXPECT_EQ(Redeem(), c.redeemed);
        EXPECT_EQ(Calls("BizJsonRPC.consumeTicket") - before, c.redeemed ? 1u : 0u);
        EXPECT_EQ(message, "");
        EXPECT_TRUE(prompt.AllAnswered());
    }
}

TEST_F(PlatformRedemptionTest, OnePlatformOrderGoesInOneRequestAndEachLineIsRewritten)
{
    AddCoupons({{"A1", "美团"}, {"A2", "美团"}, {"A3", "美团"}, {"B1", "快手"}});
    model::TPosOrderDetail *lines[] = {&Platform("A1", "美团", "MT-ORDER"), &Platform("A2", "美团", "MT-ORDER"),
                                       &Platform("B1", "快手", "KS-ORDER"), &Platform("A3", "美团", "MT-ORDER")};
    order.OrderCouponTotalMoney = 40;

    ASSERT_TRUE(Redeem()) << message;
    EXPECT_EQ(refused, "");

    // Two platform orders: two requests, the first with its three coupons.
    ASSERT_EQ(Calls("BizJsonRPC.consumeTicket"), 2u);
    const json meituan = Params("BizJsonRPC.consumeTicket", 0);
    EXPECT_EQ(meituan["javaClass"], "com.tarvik.module.card.dto.PlatformCouponConsumeV2DTO");
    EXPECT_EQ(meituan["count"], 3);
    EXPECT_EQ(meituan["barcode"], "A1");
    EXPECT_FALSE(meituan.contains("orderId") && meituan["orderId"] != "") << "美团 sends no order id";
    ASSERT_EQ(meituan["coupons"]["list"].size(), 3u);
    EXPECT_EQ(meituan["coupons"]["list"][2]["barcode"], "A3");
    EXPECT_FALSE(meituan["coupons"]["list"][0].contains("coupons"));
    const json kuaishou = Params("BizJsonRPC.consumeTicket", 1);
    EXPECT_EQ(kuaishou["orderId"], "KS-ORDER");
    EXPECT_FALSE(kuaishou.contains("count"));
    EXPECT_EQ(Calls("BizJsonRPC.checkTicket"), 4u);

    // The payable money shared over the four coupons, the last taking what remains.
    const double expected[] = {25, 25, 25, 25};
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(lines[i]->RelateOrderMoney, expected[i]);

    const model::TPosOrderDetail &first = *lines[0];
    EXPECT_EQ(first.OrderDetailCouponState, 0);
    EXPECT_EQ(first.OrderDetailItemSerialNumber, "A1");
    EXPECT_EQ(first.OrderDetailTicketUuid, "PA1");
    EXPECT_EQ(first.OrderDetailMemo, "美团[PA1]");
    EXPECT_EQ(first.OrderDetailCouponChannel, 3);
    EXPECT_DOUBLE_EQ(first.OrderDetailCouponDate.Value(), now.Value());
    EXPECT_EQ(lines[2]->OrderDetailMemo, "快手[PB1]");
    EXPECT_EQ(lines[2]->OrderDetailCouponChannel, 5);
    EXPECT_THAT(operationLogs, ::testing::Contains("核销电子券|5-0001|PA1"));
    EXPECT_EQ(operationLogs.size(), 4u);

    // Redeemed lines are left out of a second run.
    ASSERT_TRUE(Redeem());
    EXPECT_EQ(Calls("BizJsonRPC.consumeTicket"), 2u);
}

TEST_F(PlatformRedemptionTest, PayableMoneyIsSharedToTheFenWithTheLastCouponTakingTheRest)
{
    AddCoupons({{"S1", "美团"}, {"S2", "美团"}, {"S3", "美团"}});
    Platform("S1", "美团", "U");
    Platform("S2", "美团", "U");
    Platform("S3", "美团", "U");
    ASSERT_TRUE(Redeem());
    const auto &lines = *order.GetPosOrderDetailArray();
    EXPECT_DOUBLE_EQ(lines[0]->RelateOrderMoney, 33.33);
    EXPECT_DOUBLE_EQ(lines[1]->RelateOrderMoney, 33.33);
    EXPECT_DOUBLE_EQ(lines[2]->RelateOrderMoney, 33.34);

    // Less than one whole coupon on the order: the first coupon carries the whole payable money.
    order.GetPosOrderDetailArray()->Clear();
    AddCoupons({{"H1", "美团"}});
    Platform("H1", "美团", "H").OrderDetailAmount = 0.5;
    testsupport::LogCapture capture;
    ASSERT_TRUE(Redeem());
    EXPECT_DOUBLE_EQ(lines[0]->RelateOrderMoney, 100);
    EXPECT_EQ(capture.Count("[ WARN]"), 1u);
}

TEST_F(PlatformRedemptionTest, ACouponThePlatformNoLongerAcceptsStopsTheCheckoutAndIsReturned)
{
    AddCoupons({{"OK1", "美团"}});
    Tenant().AddRecords("platformCoupons", json::array({{{"code", "USED"}, {"platform", "美团"}, {"relateOrderNo", "OTHER"}}}));
    Platform("OK1", "美团", "U");
    model::TPosOrderDetail &used = Platform("USED", "美团", "U");

    EXPECT_FALSE(Redeem());
    EXPECT_EQ(message, "券核销失败，消费券已核销，请删除对应的券！");
    EXPECT_EQ(refused, "USED");
    EXPECT_EQ(used.OrderDetailCouponState, -1);
    EXPECT_EQ(Calls("BizJsonRPC.consumeTicket"), 0u);

    // A check that fails stops the redemption with the server's words, never the transport's.
    used.OrderDetailCouponState = 1;
    refused.clear();
    fakecenter::TenantFault busy;
    busy.Message = "券服务繁忙";
    server.PlanFault("BizJsonRPC.checkTicket", busy);
    EXPECT_FALSE(Redeem());
    EXPECT_EQ(message, "券核销失败，请重试！错误信息：3 : 券服务繁忙");
    EXPECT_EQ(refused, "");
    server.PlanFault("BizJsonRPC.checkTicket", {fakecenter::TenantFault::Kind::DropConnection});
    EXPECT_FALSE(Redeem());
    EXPECT_EQ(message, "券核销失败，请重试！错误信息：网络请求繁忙，请稍后再试！");

    // No valid coupon line at all: false without a message or a call.
    model::TPosOrder empty;
    std::string msg, codes;
    PlatformRedemptionContext ctx{*remote, prompt, clock, "4020", 5, true, {}};
    EXPECT_FALSE(coupons::RedeemOrderCoupons(empty, msg, codes, true, ctx));
    EXPECT_EQ(msg, "");
}

TEST_F(PlatformRedemptionTest, ALostDouyinAnswerIsCheckedAgainBeforeItIsReported)
{
    struct Case
    {
        const char *name;
        bool carriedOut; // the centre redeemed the coupons before the answer was lost
        bool redeemed;
        const char *refusedCodes;
    };
    for (const Case c : {Case{"redeemed", true, true, ""}, Case{"not redeemed", false, false, "D1,D2"}}) {
        SCOPED_TRACE(c.name);
        order.GetPosOrderDetailArray()->Clear();
        Tenant().SetDataSet("platformCoupons", json::array());
        refused.clear();
        AddCoupons({{"D1", "抖音V2"}, {"D2", "抖音V2"}});
        Platform("D1", "抖音V2", "DY");
        Platform("D2", "抖音V2", "DY");
        // the gateway's 502 in place of the answer: the redemption may or may not have happened
        fakecenter::TenantFault fault{fakecenter::TenantFault::Kind::Http502};
        fault.AfterEffect = c.carriedOut;
        server.PlanFault("BizJsonRPC.consumeTicket", fault);
        const std::size_t checksBefore = Calls("BizJsonRPC.checkTicket");

        EXPECT_EQ(Redeem(), c.redeemed) << message;
        EXPECT_EQ(refused, c.refusedCodes);
        // Two pre-checks and two re-checks.
        EXPECT_EQ(Calls("BizJsonRPC.checkTicket") - checksBefore, 4u);
        if (c.redeemed)
            EXPECT_EQ(order.GetPosOrderDetailArray()->GetItems(0)->OrderDetailMemo, "抖音V2[PD1]");
        else
            EXPECT_EQ(message, "券核销失败，请重试！");
    }

    // Another platform's refusal is read back the same way, then reported with the server's words.
    order.GetPosOrderDetailArray()->Clear();
    AddCoupons({{"M9", "美团"}});
    Platform("M9", "美团", "M");
    fakecenter::TenantFault busy;
    busy.Message = "券服务繁忙";
    server.PlanFault("BizJsonRPC.consumeTicket", busy);
    EXPECT_FALSE(Redeem());
    EXPECT_EQ(message, "券核销失败，请重试！错误信息：3 : 券服务繁忙");
    EXPECT_TRUE(Traced().empty());
}

TEST_F(PlatformRedemptionTest, AnswersWithoutDetailsAndWalletCouponsOneByOne)
{
    // A redemption answered with the confirmed codes only.
    Tenant().SetDataSet("platformConsumeAnswer", "codes");
    AddCoupons({{"K1", "快手"}, {"K2", "快手"}, {"Z1", "支付宝"}, {"Z2", "支付宝"}});
    model::TPosOrderDetail &k1 = Platform("K1", "快手", "KS");
    model::TPosOrderDetail &k2 = Platform("K2", "快手", "KS");
    model::TPosOrderDetail &z1 = Platform("Z1", "支付宝", "W1");
    Platform("Z2", "支付宝", "W2").OrderDetailTicketActionId = "user-9";
    order.OrderMemo = "备注";

    ASSERT_TRUE(Redeem()) << message;
    EXPECT_EQ(k1.OrderDetailMemo, "快手[PK1]");
    EXPECT_EQ(k2.OrderDetailTicketUuid, "PK2");
    // Wallet coupons keep their number and go one request each.
    ASSERT_EQ(Calls("BizJsonRPC.consumeTicket"), 3u);
    const json wallet = Params("BizJsonRPC.consumeTicket", 2);
    EXPECT_EQ(wallet["barcode"], "Z2");
    EXPECT_EQ(wallet["userId"], "user-9");
    EXPECT_EQ(wallet["orderId"], "W2");
    EXPECT_EQ(wallet["coupons"]["list"].size(), 1u);
    EXPECT_DOUBLE_EQ(wallet["relateOrderMoney"].get<double>(), 25.0);
    EXPECT_EQ(z1.OrderDetailMemo, "支付宝[Z1]");
    EXPECT_EQ(z1.OrderDetailTicketUuid, "Z1");
    EXPECT_EQ(z1.OrderDetailCouponChannel, 6);
    EXPECT_EQ(z1.OrderDetailCouponState, 0);
    EXPECT_THAT(operationLogs, ::testing::Contains("核销电子券|5-0001|备注"));
}

TEST_F(PlatformRedemptionTest, DepositCouponsAreRedeemedByBatchAndWrittenOnTheDeposit)
{
    AddCoupons({{"MT1", "美团"}, {"MT2", "美团"}, {"ZF1", "支付宝"}});
    model::TTicketParamArray entries;
    const auto add = [&](const char *kind, const char *batch, const char *code, int amount) {
        model::TTicketParam *entry = entries.Add();
        entry->TicketKind = kind;
        entry->TicketOrderId = batch;
        entry->TicketRefNo = code;
        entry->TicketAmount = amount;
        entry->TicketValue = 20;
        entry->TicketName = "储值券";
    };
    add("美团", "B1", "MT1", 0);
    add("美团", "B1", "MT2", 2);
    add("支付宝", "W1", "ZF1", 1);
    model::TCardDeposit deposit;
    deposit.DepositFid = "D-1";
    deposit.DepositPrintedNum = "8801";
    PlatformRedemptionContext ctx{*remote, prompt, clock, "4020", 5, false, {}};
    ctx.OperationLog = [this](const std::string &type, const std::string &what, const std::string &no,
                              const std::string &memo) {
        operationLogs.push_back(type + "|" + what + "|" + no + "|" + memo);
    };
    testsupport::LogCapture capture;
    EXPECT_TRUE(coupons::RedeemDepositCoupons(entries, deposit, message, ctx)) << message;
    // one request for the batch, one for the wallet coupon
    ASSERT_EQ(Calls("BizJsonRPC.consumeTicket"), 2u);
    const json batch = Params("BizJsonRPC.consumeTicket", 0);
    EXPECT_EQ(batch["coupons"]["list"].size(), 2u);
    EXPECT_EQ(batch["coupons"]["list"][0]["relateOrderNo"], "D-1");
    EXPECT_EQ(batch["coupons"]["list"][1]["value"], 40.0);
    EXPECT_EQ(entries.GetItems(0)->TicketAmount, 1); // a count below 1 counts as one
    EXPECT_EQ(deposit.DepositMemo, "储值券[支付宝|ZF1]");
    EXPECT_EQ(deposit.DepositBillref, "ZF1");
    ASSERT_EQ(operationLogs.size(), 3u);
    EXPECT_EQ(operationLogs[0], "核销电子券|卡存款8801|D-1|PMT1");
    EXPECT_TRUE(capture.Contains("开始核销券:D-1"));
    EXPECT_TRUE(capture.Contains("完成核销券"));

    // The same deposit run again finds its batch redeemed under its own number by the check and
    // sends it no more (the wallet coupon, which has no check, goes again under that number and is
    // found its own); another deposit is refused them at the check.
    EXPECT_TRUE(coupons::RedeemDepositCoupons(entries, deposit, message, ctx)) << message;
    EXPECT_EQ(Calls("BizJsonRPC.consumeTicket"), 3u);
    model::TCardDeposit other;
    other.DepositFid = "D-2";
    EXPECT_FALSE(coupons::RedeemDepositCoupons(entries, other, message, ctx));
    EXPECT_EQ(message, "券核销失败，消费券已核销，请删除对应的券！");
    EXPECT_EQ(Calls("BizJsonRPC.consumeTicket"), 3u);
}

//! A batch whose reply was lost is read back coupon by coupon: when only some are found held, the
//! batch failed, and each held one stays traced under the till's number (as one nobody can tell),
//! so the login gives back what a sale or deposit never completed took; the deposit, which keeps
//! no mark of it, names it with its number and value, and a retry of the same deposit finds both
//! its own.
TEST_F(PlatformRedemptionTest, ACouponFoundHeldInABatchThatFailedStaysTracedForTheLogin)
{
    struct Case
    {
        const char *name;
        bool deposit;
    };
    for (const Case c : {Case{"a sale's batch", false}, Case{"a deposit's batch", true}}) {
        SCOPED_TRACE(c.name);
        Tenant().SetDataSet("platformCoupons", json::array());
        server.ClearFaults();
        order.GetPosOrderDetailArray()->Clear();
        AddCoupons({{"MT0000000001", "美团"}, {"MT0000000002", "美团"}});
        // the platform redeemed both and the reply was lost; the read-back finds the first coupon
        // held and cannot read the second (the pre-checks and the first read-back answer)
        fakecenter::TenantFault lost{fakecenter::TenantFault::Kind::DropBeforeReply};
        lost.AfterEffect = true;
        server.PlanFault("BizJsonRPC.consumeTicket", lost);
        fakecenter::TenantFault checkLost{fakecenter::TenantFault::Kind::DropConnection};
        checkLost.AfterCalls = 3;
        server.PlanFault("BizJsonRPC.checkTicket", checkLost);
        const std::string number = c.deposit ? "D-1" : "5-0001";
        const std::size_t sent = Calls("BizJsonRPC.consumeTicket");

        model::TTicketParamArray entries;
        model::TCardDeposit deposit;
        deposit.DepositFid = "D-1";
        PlatformRedemptionContext ctx{*remote, prompt, clock, "4020", 5, false, {}};
        ctx.Trace = &trace;
        ctx.OperationLog = [](const std::string &, const std::string &, const std::string &, const std::string &) {};
        if (c.deposit) {
            for (const char *code : {"MT0000000001", "MT0000000002"}) {
                model::TTicketParam *entry = entries.Add();
                entry->TicketKind = "美团";
                entry->TicketOrderId = "B1";
                entry->TicketRefNo = code;
                entry->TicketAmount = 1;
                entry->TicketValue = 20;
                entry->TicketName = "储值券";
            }
            EXPECT_FALSE(coupons::RedeemDepositCoupons(entries, deposit, message, ctx));
            EXPECT_TRUE(deposit.DepositMemo.empty()) << "the deposit is not made";
            EXPECT_THAT(message, ::testing::HasSubstr("美团券[MT0000000001]已核销而本单未完成，单号[D-1-MT0000000001]金额[20.00]"))
                << "the held coupon named with its number and value";
            EXPECT_THAT(message, ::testing::HasSubstr("美团券[MT0000000002]核销结果未确认，单号[D-1-MT0000000002]金额[20.00]"));
        } else {
            model::TPosOrderDetail &first = Platform("MT0000000001", "美团", "U1");
            Platform("MT0000000002", "美团", "U1");
            EXPECT_FALSE(Redeem());
            EXPECT_EQ(first.OrderDetailCouponState, 0) << "the line shows the coupon the platform holds";
        }
        EXPECT_EQ(Traced(), (std::vector<std::string>{"platformCoupon:" + number + "-MT0000000001|unknown",
                                                      "platformCoupon:" + number + "-MT0000000002|unknown"}))
            << "a coupon spent under the till's number for a batch that failed left no trace";
        EXPECT_EQ(Calls("BizJsonRPC.consumeTicket") - sent, 1u);
        server.ClearFaults();

        if (c.deposit) {
            // the same deposit tried again: the check names it for both, nothing sent again
            ASSERT_TRUE(coupons::RedeemDepositCoupons(entries, deposit, message, ctx)) << message;
            EXPECT_EQ(Calls("BizJsonRPC.consumeTicket") - sent, 1u);
            EXPECT_EQ(deposit.DepositBillref, "PMT0000000002");
            EXPECT_TRUE(Traced().empty());
            continue;
        }
        // the sale abandoned (never stored): the login gives both coupons back to the customer
        ResolveTraced(false);
        EXPECT_TRUE(Traced().empty());
        EXPECT_EQ(Coupon("MT0000000001").value("relateOrderNo", ""), "") << "spent for a sale never made";
        EXPECT_EQ(Coupon("MT0000000002").value("relateOrderNo", ""), "");
    }
}

TEST_F(PlatformRedemptionTest, AWalletCouponWhoseReplyWasLostIsTracedAndTheResendUnderItsNumberCompletesIt)
{
    AddCoupons({{"Z1", "支付宝"}});
    model::TPosOrderDetail &z1 = Platform("Z1", "支付宝", "W1");
    std::vector<std::string> whileSending;
    fakecenter::TenantFault lost{fakecenter::TenantFault::Kind::DropBeforeReply};
    lost.AfterEffect = true;
    server.PlanFault("BizJsonRPC.consumeTicket", lost);

    EXPECT_FALSE(Redeem());
    EXPECT_EQ(message, "支付宝券[Z1]核销结果未确认，单号[5-0001-Z1]金额[10.00]，请勿删除此券：再次结算时系统先向平台核实！")
        << "named with its number and value, in the till's words";
    EXPECT_EQ(Coupon("Z1").value("relateOrderNo", ""), "5-0001") << "the platform spent it";
    EXPECT_EQ(Traced(), (std::vector<std::string>{"platformCoupon:5-0001-Z1|unknown"}))
        << "a redemption whose reply was lost is kept under the order's number";
    EXPECT_EQ(z1.OrderDetailCouponState, 1);

    // the cashier tries again: the platform says the coupon is spent, and its check names this order
    ASSERT_TRUE(Redeem()) << message;
    EXPECT_EQ(Calls("BizJsonRPC.consumeTicket"), 2u) << "the same number sent again";
    EXPECT_EQ(z1.OrderDetailCouponState, 0);
    EXPECT_EQ(z1.OrderDetailMemo, "支付宝[Z1]");
    EXPECT_TRUE(Traced().empty());

    // a coupon another order spent is refused, and nothing stays traced
    order.GetPosOrderDetailArray()->Clear();
    order.OrderNo = "5-0002";
    Platform("Z1", "支付宝", "W1");
    EXPECT_FALSE(Redeem());
    EXPECT_EQ(message, "券核销失败，请重试！错误信息：部分券核销失败");
    EXPECT_TRUE(Traced().empty());
}

TEST_F(PlatformRedemptionTest, TheLoginReadsEveryTracedCouponBackAndGivesBackOneNoSaleHolds)
{
    struct Case
    {
        const char *name;
        bool booked; // the platform spent the coupon before the reply was lost
        bool sold;   // the till's database holds the order sold with it
        bool checkFails;
        bool spentAfter;
        bool tracedAfter;
    };
    for (const Case c : {Case{"not spent: dropped", false, false, false, false, false},
                         Case{"spent, the order sold: kept as sold", true, true, false, true, false},
                         Case{"spent, no sale: given back", true, false, false, false, false},
                         Case{"the check cannot answer: stays", true, false, true, true, true}}) {
        SCOPED_TRACE(c.name);
        Tenant().SetDataSet("platformCoupons", json::array());
        server.ClearFaults();
        order.GetPosOrderDetailArray()->Clear();
        AddCoupons({{"Z1", "支付宝"}});
        Platform("Z1", "支付宝", "W1", 12.5);
        fakecenter::TenantFault lost{fakecenter::TenantFault::Kind::Http502};
        lost.AfterEffect = c.booked;
        server.PlanFault("BizJsonRPC.consumeTicket", lost);
        EXPECT_FALSE(Redeem());
        ASSERT_EQ(Traced().size(), 1u);
        const auto open = params::PendingDocumentsRoad(config::AppPaths(dir.Path())).Open();
        ASSERT_EQ(open.size(), 1u);
        EXPECT_EQ(open[0].KindText, "平台券核销");
        EXPECT_EQ(open[0].DocumentNum, "5-0001-Z1") << "named with the order's number and the coupon's";
        EXPECT_EQ(open[0].Money, 12.5);

        if (c.checkFails)
            server.PlanFault("BizJsonRPC.checkTicket", {fakecenter::TenantFault::Kind::Http502});
        ResolveTraced(c.sold);
        EXPECT_EQ(!Coupon("Z1").value("relateOrderNo", "").empty(), c.spentAfter);
        EXPECT_EQ(Traced().size(), c.tracedAfter ? 1u : 0u);
        trace.Remove(coupons::kPlatformRedemptionKind, "5-0001-Z1");
    }
}

TEST_F(PlatformRedemptionTest, ALostReplyOfEveryPlatformIsReadBackBeforeTheCashierIsTold)
{
    using K = fakecenter::TenantFault::Kind;
    struct Case
    {
        const char *name;
        const char *platform;
        K fault;
        bool carriedOut; // the platform redeemed the coupon before the reply was lost
        const char *told;
    };
    for (const Case c : {Case{"美团, reply dropped after the redemption", "美团", K::DropBeforeReply, true, ""},
                         Case{"美团, the gateway's 502 in place of the redemption", "美团", K::Http502, false,
                              "券核销失败，请重试！"},
                         Case{"快手, reply cut", "快手", K::CutBody, true, ""},
                         Case{"抖音V2, reply dropped", "抖音V2", K::DropBeforeReply, true, ""}}) {
        SCOPED_TRACE(c.name);
        order.GetPosOrderDetailArray()->Clear();
        Tenant().SetDataSet("platformCoupons", json::array());
        server.ClearFaults();
        refused.clear();
        AddCoupons({{"MT0000000001", c.platform}});
        model::TPosOrderDetail &line = Platform("MT0000000001", c.platform, "U1");
        fakecenter::TenantFault lost{c.fault};
        lost.AfterEffect = c.carriedOut;
        server.PlanFault("BizJsonRPC.consumeTicket", lost);
        const std::size_t sent = Calls("BizJsonRPC.consumeTicket");

        EXPECT_EQ(Redeem(), c.carriedOut) << message;
        EXPECT_EQ(message, c.told);
        EXPECT_TRUE(Traced().empty()) << "the read-back settled it";
        EXPECT_EQ(Calls("BizJsonRPC.consumeTicket") - sent, 1u);
        if (c.carriedOut) {
            EXPECT_EQ(line.OrderDetailCouponState, 0);
            EXPECT_EQ(line.OrderDetailMemo, std::string(c.platform) + "[PMT0000000001]");
            continue;
        }
        // proven usable: the coupon stays on the order and a second settlement redeems it
        EXPECT_EQ(line.OrderDetailCouponState, 1);
        ASSERT_TRUE(Redeem()) << message;
        EXPECT_EQ(Calls("BizJsonRPC.consumeTicket") - sent, 2u);
        EXPECT_EQ(Coupon("MT0000000001").value("relateOrderNo", ""), "5-0001");
    }
}

TEST_F(PlatformRedemptionTest, ACouponWhoseRedemptionNobodyCanTellIsNeverCalledUsedAndTheRetryFindsItTheOrdersOwn)
{
    // 美团, the redemption carried out and its reply lost, and the read-back's check lost too
    AddCoupons({{"MT0000000001", "美团"}});
    model::TPosOrderDetail &line = Platform("MT0000000001", "美团", "MT-ORDER");
    fakecenter::TenantFault lost{fakecenter::TenantFault::Kind::DropBeforeReply};
    lost.AfterEffect = true;
    server.PlanFault("BizJsonRPC.consumeTicket", lost);
    fakecenter::TenantFault checkLost{fakecenter::TenantFault::Kind::DropConnection};
    checkLost.AfterCalls = 1; // the pre-check answers, the read-back does not
    server.PlanFault("BizJsonRPC.checkTicket", checkLost);

    EXPECT_FALSE(Redeem());
    const std::string unknown =
        "美团券[MT0000000001]核销结果未确认，单号[5-0001-MT0000000001]金额[10.00]，请勿删除此券：再次结算时系统先向平台核实！";
    EXPECT_EQ(message, unknown);
    EXPECT_FALSE(testsupport::HasLatinWord(message)) << message;
    EXPECT_EQ(refused, "") << "a coupon nobody can tell is not refused";
    EXPECT_EQ(line.OrderDetailCouponState, 1);
    EXPECT_EQ(Traced(), (std::vector<std::string>{"platformCoupon:5-0001-MT0000000001|unknown"}));

    // the retry while the check still cannot answer: told again, never "used, delete it"
    server.PlanFault("BizJsonRPC.checkTicket", {fakecenter::TenantFault::Kind::Http502});
    EXPECT_FALSE(Redeem());
    EXPECT_EQ(message, unknown);
    EXPECT_EQ(Traced().size(), 1u);

    // the retry: the check names this very order, which proves the till's own redemption
    ASSERT_TRUE(Redeem()) << message;
    EXPECT_EQ(Calls("BizJsonRPC.consumeTicket"), 1u) << "never sent again";
    EXPECT_EQ(line.OrderDetailCouponState, 0);
    EXPECT_EQ(line.OrderDetailMemo, "美团[PMT0000000001]");
    EXPECT_EQ(line.OrderDetailItemSerialNumber, "MT0000000001");
    EXPECT_TRUE(Traced().empty());
    EXPECT_THAT(operationLogs, ::testing::ElementsAre("核销电子券|5-0001|PMT0000000001"));
}

TEST_F(PlatformRedemptionTest, TheCheckTellsTheOrdersOwnRedemptionFromAnothersWhateverTheTraceHolds)
{
    struct Case
    {
        const char *name;
        const char *holder; // the order the platform holds the coupon spent for
        bool traced;        // an earlier send of this order left its trace
        bool redeemed;
    };
    for (const Case c : {Case{"this order, traced", "5-0001", true, true},
                         Case{"this order, no trace (an older till's send)", "5-0001", false, true},
                         Case{"another order, traced", "5-0999", true, false},
                         Case{"another order", "5-0999", false, false}}) {
        SCOPED_TRACE(c.name);
        order.GetPosOrderDetailArray()->Clear();
        refused.clear();
        Tenant().SetDataSet("platformCoupons",
                            json::array({{{"code", "MT0000000001"}, {"platform", "美团"}, {"relateOrderNo", c.holder}}}));
        if (c.traced)
            trace.Put(coupons::kPlatformRedemptionKind, "5-0001-MT0000000001",
                      {{"relateOrderNo", "5-0001"}, {"ticketPrintNum", "MT0000000001"}, {"teamType", "美团"}},
                      params::PendingDocumentStore::kUnknown);
        model::TPosOrderDetail &line = Platform("MT0000000001", "美团", "U1");
        const std::size_t sent = Calls("BizJsonRPC.consumeTicket");

        EXPECT_EQ(Redeem(), c.redeemed) << message;
        EXPECT_EQ(Calls("BizJsonRPC.consumeTicket"), sent) << "nothing sent";
        EXPECT_TRUE(Traced().empty());
        EXPECT_EQ(line.OrderDetailCouponState, c.redeemed ? 0 : -1);
        EXPECT_EQ(message, c.redeemed ? "" : "券核销失败，消费券已核销，请删除对应的券！");
        EXPECT_EQ(refused, c.redeemed ? "" : "MT0000000001");
    }
}

TEST_F(PlatformRedemptionTest, TheLoginReadsTheOrderAsStoredAndASettledSaleKeepsItsCoupon)
{
    struct Case
    {
        const char *name;
        bool settled;
        bool couponOnIt;   // the stored sale holds the coupon line (not marked redeemed)
        bool spentAfter;   // the redemption stands
        const char *logged;
    };
    for (const Case c : {Case{"settled with the coupon", true, true, true, ""},
                         Case{"settled, the coupon taken off", true, false, false, "单据结算未用此券"},
                         Case{"never settled", false, true, false, "单据未结算"}}) {
        SCOPED_TRACE(c.name);
        Tenant().SetDataSet("platformCoupons",
                            json::array({{{"code", "MT0000000001"}, {"platform", "美团"}, {"relateOrderNo", "5-0001"}}}));
        const std::unique_ptr<model::TPosOrder> stored = TraceTheOrdersCoupon(c.settled, c.couponOnIt);
        testsupport::LogCapture capture;
        ResolveTraced(
            [&stored](const std::string &, const std::string &code) {
                return coupons::OrderHoldsRedeemedCoupon(*stored, code) || coupons::OrderSettledWithCoupon(*stored, code);
            },
            [&stored](const std::string &) { return coupons::OrderStoredSettled(*stored); });
        EXPECT_EQ(Coupon("MT0000000001").value("relateOrderNo", "") == "5-0001", c.spentAfter);
        EXPECT_TRUE(Traced().empty());
        if (*c.logged)
            EXPECT_TRUE(capture.Contains(c.logged)) << capture.Text();
        if (c.settled)
            EXPECT_FALSE(capture.Contains("单据未结算")) << "a settled sale is never called unsettled";
    }
}

// A cancel of a redemption left traced (its answer lost) is completed at the login while the
// platform still holds the coupon redeemed under the order's number, unless the order was stored
// settled with the coupon since (redeemed again for it): that redemption stands. A give-back (the
// order returned, or its redemption reversed by a manager) keeps its order stored with the coupon
// line: that never makes the redemption stand, and the coupon is given back. A cancel's refusal
// is read back by the coupon's check before it is believed.
TEST_F(PlatformRedemptionTest, ATracedCancelIsCompletedAtTheLoginUnlessTheOrderTookTheCouponAgainAndARefusalIsReadBack)
{
    struct Stored
    {
        const char *Name;
        bool StoredWithIt;
        bool GivesBack;
        bool Stands; //!< the platform still holds the coupon spent for the order after the login
    };
    // the manager is told before his finding of a give-back that it is cancelled again
    coupons::RegisterPlatformCouponsRoad(Parts({}, {}));
    for (const bool givesBack : {false, true}) {
        params::TMoneyEntry entry;
        entry.Kind = coupons::kPlatformCancelKind;
        params::KeepMoneyDetails(entry, {{"document", {{"givesBack", givesBack}}}});
        EXPECT_EQ(params::HandFindingEffectText(entry, params::EHandFinding::NotMoved).find("再次撤销该券的核销")
                      != std::string::npos,
                  givesBack);
    }
    coupons::UnregisterPlatformCouponsRoad();
    for (const Stored c : {Stored{"the order without it", false, false, false},
                           Stored{"the order stored with the coupon again", true, false, true},
                           Stored{"a give-back of an order stored with it", true, true, false}}) {
        SCOPED_TRACE(c.Name);
        Tenant().SetDataSet("platformCoupons",
                            json::array({{{"code", "MT0000000001"}, {"platform", "美团"}, {"relateOrderNo", "5-0001"}}}));
        json document = {{"relateOrderNo", "5-0001"}, {"ticketPrintNum", "PMT0000000001"}, {"teamType", "美团"},
                         {"grouponType", 1}, {"couponMoney", 10}};
        if (c.GivesBack)
            document["givesBack"] = true;
        trace.Put(coupons::kPlatformCancelKind, "5-0001-PMT0000000001", document, params::PendingDocumentStore::kUnknown);
        ResolveTraced([c](const std::string &, const std::string &) { return c.StoredWithIt; }, {});
        EXPECT_EQ(Coupon("MT0000000001").value("relateOrderNo", "") == "5-0001", c.Stands);
        EXPECT_TRUE(Traced().empty());
    }

    // refused by an error object after the platform took it back: done; refused while it holds
    // the coupon redeemed: refused; refused and the check cannot tell: unknown, traced
    struct Case
    {
        const char *Name;
        bool Booked;
        bool CheckFails;
        services::EPeerOutcome Outcome;
    };
    for (const Case c : {Case{"taken back behind its error", true, false, services::EPeerOutcome::Done},
                         Case{"refused", false, false, services::EPeerOutcome::Refused},
                         Case{"refused, the check failing", false, true, services::EPeerOutcome::Unknown}}) {
        SCOPED_TRACE(c.Name);
        Tenant().SetDataSet("platformCoupons",
                            json::array({{{"code", "MT0000000001"}, {"platform", "美团"}, {"relateOrderNo", "5-0001"}}}));
        server.ClearFaults();
        fakecenter::TenantFault refusal{fakecenter::TenantFault::Kind::ErrorWithCode};
        refusal.Code = 500;
        refusal.Message = "Read Timeout";
        refusal.AfterEffect = c.Booked;
        server.PlanFault("BizJsonRPC.cancelConsumeTicket", refusal);
        if (c.CheckFails)
            for (int i = 0; i < 4; ++i)
                server.PlanFault("BizJsonRPC.checkTicket", {fakecenter::TenantFault::Kind::Http502});
        const services::TPeerOutcome cancelled =
            coupons::CancelTracedRedemption(*remote, &trace, "4020", 5, {"PMT0000000001", "美团", 1, 10}, "5-0001");
        EXPECT_EQ(cancelled.Kind, c.Outcome);
        EXPECT_EQ(Traced().size(), c.Outcome == services::EPeerOutcome::Unknown ? 1u : 0u);
        for (const params::TPendingDocument &entry : trace.All())
            trace.Remove(entry.Kind, entry.Key);
    }
}

//! A manager's finding stands for a check that cannot tell (the closing by hand), and the road does
//! what it does for that answer: a redemption found made stands for the sale stored with the coupon
//! and is cancelled for one never settled. One found not made is cancelled at the platform first,
//! whatever the manager saw, so that the coupon is the customer's again: where the platform takes
//! the cancel (it held the coupon spent, the manager was wrong) the road goes on as for a coupon
//! never redeemed (the value a settled sale took named to be collected from the customer); where it
//! takes none (nothing was spent) the coupon stays open with his finding until the check answers,
//! and then goes the same way. The coupon is never left spent for a sale that does not hold it, nor
//! collected from the customer while it stays spent.
TEST_F(PlatformRedemptionTest, AManagersFindingStandsForTheCheckAndASettledSaleIsNeverCancelled)
{
    struct Case
    {
        const char *name;
        bool settled;  // the stored sale holds the coupon, settled
        bool redeemed; // the platform holds it spent for the sale
        bool found;    // the manager found it redeemed
        bool spentAfter;
        const char *told;
        unsigned cancels;
    };
    const char *collect = "销售单[5-0001]的美团券[MT0000000001][10.00]平台未核销，请向顾客另行收取10.00元";
    for (const Case c : {Case{"settled, found redeemed: it stands", true, true, true, true, "", 0},
                         Case{"settled, found not redeemed: its value collected", true, false, false, false, collect, 1},
                         Case{"never settled, found redeemed: given back", false, true, true, false, "", 1},
                         Case{"never settled, found not redeemed: nothing", false, false, false, false, "", 1},
                         Case{"settled, wrongly found not redeemed: given back, its value collected", true, true, false,
                              false, collect, 1},
                         Case{"never settled, wrongly found not redeemed: given back", false, true, false, false, "", 1}}) {
        SCOPED_TRACE(c.name);
        json coupon = {{"code", "MT0000000001"}, {"platform", "美团"}};
        if (c.redeemed)
            coupon["relateOrderNo"] = "5-0001";
        Tenant().SetDataSet("platformCoupons", json::array({coupon}));
        const std::unique_ptr<model::TPosOrder> stored = TraceTheOrdersCoupon(c.settled, true);
        coupons::RegisterPlatformCouponsRoad(Parts(
            [&stored](const std::string &, const std::string &code) { return coupons::OrderSettledWithCoupon(*stored, code); },
            [&stored](const std::string &) { return coupons::OrderStoredSettled(*stored); }));
        const std::size_t cancelsBefore = Calls("BizJsonRPC.cancelConsumeTicket");
        // every check fails: the login and the closing's own read-back cannot tell
        for (int i = 0; i < 4; ++i)
            server.PlanFault("BizJsonRPC.checkTicket", {fakecenter::TenantFault::Kind::Http502});
        const params::TMoneyJournal journal(dir.Path());
        (void)params::ResolveAllMoneyRoads(journal, nullptr);
        const std::vector<params::TOpenMoneyOp> open = params::HandClosableMoneyOps(journal);
        ASSERT_EQ(open.size(), 1u);
        std::string told;
        // found not redeemed where the platform holds nothing to cancel: kept with the finding
        const bool kept = !c.found && !c.redeemed;
        EXPECT_EQ(params::CloseMoneyOpByHand(journal, open[0].JournalFile,
                                             c.found ? params::EHandFinding::Moved : params::EHandFinding::NotMoved,
                                             "店长王", &told),
                  kept ? params::EHandClosed::FindingKept : params::EHandClosed::Closed);
        server.ClearFaults();
        if (kept) {
            EXPECT_EQ(told, "");
            EXPECT_EQ(Traced().size(), 1u) << "left open while the platform cannot tell";
            // the check answers at the next login, which names what is left to collect
            testsupport::ScriptedPrompt login;
            if (*c.told != 0)
                login.Expect(testsupport::PromptKind::LongMessage);
            (void)params::ResolveAllMoneyRoads(journal, &login);
            const std::vector<std::string> said = login.Texts(testsupport::PromptKind::LongMessage);
            if (*c.told != 0) {
                ASSERT_EQ(said.size(), 1u);
                EXPECT_NE(said[0].find(c.told), std::string::npos) << said[0];
            }
        } else {
            // (a finding that it was redeemed is checked against the platform once it answers)
            EXPECT_EQ(told, std::string(c.told) + (c.found ? params::kCheckedOnceThePeerAnswersText : ""));
        }
        coupons::UnregisterPlatformCouponsRoad();
        EXPECT_TRUE(Traced().empty());
        EXPECT_EQ(Coupon("MT0000000001").value("relateOrderNo", "") == "5-0001", c.spentAfter);
        EXPECT_EQ(Calls("BizJsonRPC.cancelConsumeTicket") - cancelsBefore, c.cancels)
            << "a settled sale's redemption is never cancelled on a finding that it stands";
    }
}

//! A manager's "资金已发生" on a cancel (a return's give-back, or a coupon taken off a sale) is a
//! person's word that the platform took it, and it stands only until the platform can answer: the
//! cancel goes again under the same order, which the platform takes once (a cancel it took already
//! is answered "券核销已被撤销", taken as done), and only that answer closes it. While the
//! platform cannot answer it stays open, named, and not offered for a finding again; the login
//! after the platform answers cancels it. A coupon taken off a sale that was stored with it again
//! keeps that redemption. The platform gives the coupon back once, whatever he found.
TEST_F(PlatformRedemptionTest, ACancelFoundDoneIsSentAgainUnderItsOrderAndOnlyThePlatformsAnswerClosesIt)
{
    //! What became of the first cancel.
    enum class EFirst {
        Lost,    // lost on its way: the platform never had it
        Reached, // taken by the platform, its reply lost
        Refused, // refused by the platform where the goods were back: kept for a person
    };
    struct Case
    {
        const char *name;
        bool givesBack;   // a return's give-back (the original stored with the coupon line)
        EFirst first;
        bool unreachable; // the platform takes no cancel at the closing either
        bool storedAgain; // the order was stored with the coupon again since (a coupon taken off)
        params::EHandClosed closed;
        bool spentAfter;
        std::size_t givenBack; // the cancels the platform's ledger holds
    };
    for (const Case c : {Case{"a give-back that never reached the platform: sent again, the platform answers", true,
                              EFirst::Lost, false, false, params::EHandClosed::Closed, false, 1},
                         Case{"a give-back that never reached the platform, which cannot answer: stays open", true,
                              EFirst::Lost, true, false, params::EHandClosed::FindingKept, false, 1},
                         Case{"a give-back the platform took: its \"券核销已被撤销\" closes it", true, EFirst::Reached,
                              false, false, params::EHandClosed::Closed, false, 1},
                         Case{"a give-back the platform refused, found settled there: sent again for its answer", true,
                              EFirst::Refused, false, false, params::EHandClosed::Closed, false, 1},
                         Case{"a coupon taken off that never reached the platform: sent again", false, EFirst::Lost,
                              false, false, params::EHandClosed::Closed, false, 1},
                         Case{"a coupon taken off a sale stored with it again: its redemption stands", false,
                              EFirst::Lost, false, true, params::EHandClosed::Closed, true, 0}}) {
        SCOPED_TRACE(c.name);
        server.ClearFaults();
        Tenant().Ledger("platformCoupons").Clear();
        Tenant().SetDataSet("platformCoupons", json::array({{{"code", "MT0000000001"},
                                                             {"platform", "美团"},
                                                             {"relateOrderNo", "5-0001"},
                                                             {"usedCount", 1}}}));
        fakecenter::TenantFault first{fakecenter::TenantFault::Kind::Http502};
        if (c.first == EFirst::Refused) {
            first.What = fakecenter::TenantFault::Kind::ErrorWithCode;
            first.Code = 500;
            first.Message = "券已过有效期，不能撤销";
        }
        first.AfterEffect = c.first == EFirst::Reached;
        server.PlanFault("BizJsonRPC.cancelConsumeTicket", first);
        const auto checksFail = [this] {
            for (int i = 0; i < 40; ++i)
                server.PlanFault("BizJsonRPC.checkTicket", {fakecenter::TenantFault::Kind::Http502});
        };
        // every check fails, the cancel's own (but that of a refusal, which proves it), the
        // login's and the closing's
        if (c.first != EFirst::Refused)
            checksFail();
        EXPECT_EQ(coupons::CancelTracedRedemption(*remote, &trace, "4020", 5,
                                                  {"PMT0000000001", "美团", 1, 10, c.givesBack}, "5-0001", true)
                      .Kind,
                  c.first == EFirst::Refused ? services::EPeerOutcome::Refused : services::EPeerOutcome::Unknown);
        if (c.first == EFirst::Refused)
            checksFail();
        const bool storedWithIt = c.givesBack || c.storedAgain;
        coupons::RegisterPlatformCouponsRoad(
            Parts([storedWithIt](const std::string &, const std::string &) { return storedWithIt; }, {}));
        const params::TMoneyJournal journal(dir.Path());
        (void)params::ResolveAllMoneyRoads(journal, nullptr);
        const std::vector<params::TOpenMoneyOp> open = params::HandClosableMoneyOps(journal);
        ASSERT_EQ(open.size(), 1u);
        // he is told before his finding that the cancel goes again
        EXPECT_NE(params::HandFindingEffectOfFile(open[0].JournalFile, params::EHandFinding::Moved).find("再次撤销"),
                  std::string::npos)
            << params::HandFindingEffectOfFile(open[0].JournalFile, params::EHandFinding::Moved);
        if (c.unreachable)
            for (int i = 0; i < 4; ++i)
                server.PlanFault("BizJsonRPC.cancelConsumeTicket", {fakecenter::TenantFault::Kind::Http502});
        const std::size_t cancelsBefore = Calls("BizJsonRPC.cancelConsumeTicket");
        std::string told;
        EXPECT_EQ(params::CloseMoneyOpByHand(journal, open[0].JournalFile, params::EHandFinding::Moved, "店长王", &told),
                  c.closed);
        EXPECT_EQ(Calls("BizJsonRPC.cancelConsumeTicket") - cancelsBefore, c.storedAgain ? 0u : 1u)
            << "sent again at once under its order";
        if (c.unreachable) {
            EXPECT_EQ(Traced().size(), 1u) << "closed on his word while the platform cannot answer";
            EXPECT_TRUE(params::HandClosableMoneyOps(journal).empty()) << "his finding offered again";
            // a login while the platform still cannot answer names it with its number and value
            (void)params::ResolveAllMoneyRoads(journal, nullptr);
            const std::vector<params::TOpenMoneyOp> named = params::OpenMoneyOpsOfAllRoads(journal);
            EXPECT_EQ(named.size(), 1u);
            for (const params::TOpenMoneyOp &op : named) {
                EXPECT_EQ(op.DocumentNum, "5-0001-PMT0000000001");
                EXPECT_EQ(op.Money, 10);
            }
            server.ClearFaults();
            (void)params::ResolveAllMoneyRoads(journal, nullptr);
        }
        coupons::UnregisterPlatformCouponsRoad();
        EXPECT_TRUE(Traced().empty());
        EXPECT_EQ(Coupon("MT0000000001").value("relateOrderNo", "") == "5-0001", c.spentAfter);
        EXPECT_EQ(Tenant().Ledger("platformCoupons").Count("cancel"), c.givenBack) << "the coupon given back once";
    }
}

//! A sale stopped inside its commit is recovered by its own road after the coupons are read back
//! at the login: its redeemed coupon waits for it, never cancelled while the sale may yet be
//! stored with it, and stands once it is.
TEST_F(PlatformRedemptionTest, ACouponWaitsForItsSaleStillOpenAtItsOwnRoadAndStandsOnceItIsStored)
{
    Tenant().SetDataSet("platformCoupons",
                        json::array({json{{"code", "MT0000000001"}, {"platform", "美团"}, {"relateOrderNo", "5-0001"}}}));
    std::unique_ptr<model::TPosOrder> stored = TraceTheOrdersCoupon(false, false);
    bool saleOpen = true;
    coupons::TPlatformCouponRoadParts parts = Parts(
        [&stored](const std::string &, const std::string &code) { return coupons::OrderSettledWithCoupon(*stored, code); },
        [&stored](const std::string &) { return coupons::OrderStoredSettled(*stored); });
    parts.SaleStillOpen = [&saleOpen](const std::string &orderNo) { return saleOpen && orderNo == "5-0001"; };
    coupons::RegisterPlatformCouponsRoad(parts);
    const params::TMoneyJournal journal(dir.Path());
    (void)params::ResolveAllMoneyRoads(journal, nullptr);
    EXPECT_EQ(Calls("BizJsonRPC.cancelConsumeTicket"), 0u) << "cancelled while its sale may be stored with it";
    EXPECT_EQ(Traced().size(), 1u);

    // the sale's road stores it, settled with the coupon: the next login leaves the redemption
    saleOpen = false;
    stored = TraceTheOrdersCoupon(true, true);
    (void)params::ResolveAllMoneyRoads(journal, nullptr);
    coupons::UnregisterPlatformCouponsRoad();
    EXPECT_EQ(Calls("BizJsonRPC.cancelConsumeTicket"), 0u);
    EXPECT_TRUE(Traced().empty());
    EXPECT_EQ(Coupon("MT0000000001").value("relateOrderNo", ""), "5-0001");
}

TEST_F(PlatformRedemptionTest, AnOrdersRedemptionShowsNoProgressWindowWhileBroadcastsRunOrForACardPayDiscountTenant)
{
    EXPECT_TRUE(coupons::ShowsOrderRedemptionProgress(false));
    EXPECT_FALSE(coupons::ShowsOrderRedemptionProgress(true)) << "the main window applies broadcast commands";
    tenants.Set(config::tenantlist::CardPayDiscount, {"4020"});
    EXPECT_FALSE(coupons::ShowsOrderRedemptionProgress(false)) << "a tenant of the card-payment discount";
}

} // namespace
} // namespace calc::testing
