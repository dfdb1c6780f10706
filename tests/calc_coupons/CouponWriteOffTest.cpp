// The write-off of a stored order's coupons through the real member-centre and coupon-centre
// calls, each written-off line stored by the real order service in an embedded database.
#include "StoredOrderFixture.h"
#include "calc/coupons/CouponWriteOff.h"
#include "calc/coupons/PlatformCouponTrace.h"
#include "config/AppPaths.h"
#include "params/documents/PendingDocumentStore.h"
#include "services/rpc/CouponIssuerRpc.h"
#include "services/rpc/PlatformCouponRpc.h"
#include "support/DeviceFakes.h"

#include <soci/soci.h>

#include <gmock/gmock.h>

#include <filesystem>

namespace calc::testing {
namespace {

using coupons::CouponWriteOffContext;
using nlohmann::json;
using testsupport::PromptKind;

class CouponWriteOffTest : public StoredOrderTest
{
protected:
    CouponWriteOffTest()
    {
        platforms = services::rpc::CoPlatformCoupons::Create(*callers);
        centre = services::rpc::CoCouponIssuers::Create(*callers);
        prompt.SetRequireAllAnswered(false);
    }

    //! A coupon line of the order (coupon state 1, as the sale leaves it).
    model::TPosOrderDetail &Coupon(const std::string &uuid, const std::string &memo, double money)
    {
        model::TPosOrderDetail &line = CouponLine(order, "代金券", money);
        line.OrderNo = order.OrderNo;
        line.OrderDetailNum = order.GetPosOrderDetailArray()->Count();
        line.OrderDetailTicketUuid = uuid;
        line.OrderDetailMemo = memo;
        line.OrderDetailCouponState = 1;
        return line;
    }
    int StoredState(int lineNum)
    {
        int stored = -99;
        pool->GetConnection() << "SELECT order_detail_coupon_state FROM pos_order_detail WHERE order_no = :no "
                                 "AND order_detail_num = :num",
            soci::use(order.OrderNo), soci::use(lineNum), soci::into(stored);
        localdb::FinishAutoStatement(pool->GetConnection(), true);
        return stored;
    }
    void CentreTickets(json list) { Tenant().SetDataSet("centreTickets", std::move(list)); }

    bool Run(bool writeOff, bool retry = false, bool cancel = true, const std::string &reverseNo = "")
    {
        CouponWriteOffContext ctx{*platforms, *centre, *orders, prompt, clock, "4020", 5, {}, "五号店", forward};
        ctx.Wait = [this](std::chrono::milliseconds ms) { waits.push_back(static_cast<int>(ms.count())); };
        ctx.Trace = trace;
        return coupons::WriteOffOrderCoupons(order, writeOff, retry, cancel, reverseNo, ctx);
    }

    std::unique_ptr<services::rpc::IPlatformCoupons> platforms;
    std::unique_ptr<services::rpc::ICouponIssuers> centre;
    std::vector<int> waits;
    std::function<void(const model::TPosOrderDetail &)> forward;
    //! Where the platform coupons' give-backs are traced (null: not kept).
    params::PendingDocumentStore *trace = nullptr;
};

TEST_F(CouponWriteOffTest, CentreTicketsShareTheCouponTotalAndAreStoredAsWrittenOff)
{
    // No valid coupon line: nothing to do, nobody asked.
    PaidLine(order, 30).OrderNo = order.OrderNo;
    EXPECT_TRUE(Run(true));
    EXPECT_TRUE(server.Journal().empty());

    CentreTickets(json::array({{{"printNum", "T1"}, {"stateCode", 1}, {"channel", "美团"}},
                               {{"printNum", "T2"}, {"stateCode", 1}},
                               {{"printNum", "T3"}, {"stateCode", 1}}}));
    model::TPosOrderDetail &a = Coupon("u1", "T1", 8);
    model::TPosOrderDetail &b = Coupon("u2", "T2", 8);
    model::TPosOrderDetail &c = Coupon("u3", "T3", 8);
    order.OrderCouponTotalMoney = 10;
    Store();

    EXPECT_TRUE(Run(true));
    EXPECT_DOUBLE_EQ(a.ActualValue, 8);
    EXPECT_DOUBLE_EQ(b.ActualValue, 2);
    EXPECT_DOUBLE_EQ(c.ActualValue, 0);
    EXPECT_DOUBLE_EQ(a.RelateOrderMoney, 10);
    EXPECT_DOUBLE_EQ(c.RelateOrderMoney, 10);
    ASSERT_EQ(Calls("BizJsonRPC.usedTicket"), 3u);
    const auto used = server.JournalOf("BizJsonRPC.usedTicket").front().Params;
    EXPECT_EQ(used[2], "收银员");
    EXPECT_DOUBLE_EQ(used[3].get<double>(), 10);
    EXPECT_EQ(a.OrderDetailCouponChannel, 3);
    EXPECT_EQ(b.OrderDetailCouponChannel, 1);
    for (int num : {a.OrderDetailNum, b.OrderDetailNum, c.OrderDetailNum})
        EXPECT_EQ(StoredState(num), 0) << num;
    EXPECT_TRUE(waits.empty());
}

TEST_F(CouponWriteOffTest, TheShiftCloseRetryOnlyMarksTicketsTheCentreShowsUsedByThisOrder)
{
    CentreTickets(json::array({{{"printNum", "R1"}, {"stateCode", 3}, {"orderNo", "5-0100"}},
                               {{"printNum", "R2"}, {"stateCode", 1}}}));
    model::TPosOrderDetail &mine = Coupon("u1", "R1", 5);
    Coupon("u2", "R2", 5);
    Coupon("", "", 3).OrderDetailAmount = 2; // anonymous: not uploaded again by the retry
    Store();

    EXPECT_TRUE(Run(true, true));
    EXPECT_EQ(Calls("BizJsonRPC.readTicketSendDetailByBarcode"), 2u);
    EXPECT_EQ(Calls("BizJsonRPC.usedTicket"), 1u);
    EXPECT_EQ(StoredState(mine.OrderDetailNum), 0);
    EXPECT_EQ(StoredState(2), 0);
    EXPECT_EQ(StoredState(3), 1);
}

TEST_F(CouponWriteOffTest, AnElectronicCouponsRedemptionIsForwardedButNotItsReversal)
{
    CentreTickets(json::array({{{"printNum", "E1"}, {"stateCode", 1}}, {{"printNum", "E2"}, {"stateCode", 1}}}));
    Coupon("u1", "E1", 5).OrderDetailItemDepartment = coupons::kElectronicCouponIssuer;
    Coupon("u2", "E2", 5);
    Store();
    std::vector<std::string> forwarded;
    forward = [&](const model::TPosOrderDetail &line) { forwarded.push_back(line.OrderDetailMemo); };

    EXPECT_TRUE(Run(true));
    EXPECT_EQ(forwarded, (std::vector<std::string>{"E1"}));
    EXPECT_EQ(Calls("BizJsonRPC.usedTicket"), 2u);
    EXPECT_TRUE(Run(false, false, true, "5-0200"));
    EXPECT_EQ(forwarded.size(), 1u);
}

// The centre's refusal of a give-back is read back before it is believed: a coupon the centre holds
// enabled is not spent by the bill, and one it still holds spent by the bill stays so, reported, and
// is never sent again by the routine.
TEST_F(CouponWriteOffTest, ARefusedReversalIsReadBackThenReportedAndTheRoutineEnds)
{
    CentreTickets(json::array({{{"printNum", "X2"}, {"stateCode", 3}, {"orderNo", "5-0100"}},
                               {{"printNum", "X1"}, {"stateCode", 1}}}));
    Coupon("u2", "X2", 5); // used by the sale: the centre refuses its give-back once
    Coupon("u1", "X1", 5); // not used: the centre refuses, and holds it enabled
    Store();
    fakecenter::TenantFault refusal;
    refusal.Message = "券中心繁忙";
    server.PlanFault("BizJsonRPC.antiUsedTicket", refusal);
    prompt.Expect(PromptKind::SystemBox);

    EXPECT_FALSE(Run(false, false, true, "5-0200"));
    EXPECT_EQ(Calls("BizJsonRPC.antiUsedTicket"), 2u);
    EXPECT_EQ(Calls("BizJsonRPC.readTicketSendDetailByBarcode"), 2u);
    EXPECT_TRUE(waits.empty());
    const auto boxes = prompt.Texts(PromptKind::SystemBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_THAT(boxes[0], ::testing::StartsWith("远程消费券[X2]使用失败，请登录后台手工核销！\r\n"));
    const auto anti = server.JournalOf("BizJsonRPC.antiUsedTicket").back().Params[1];
    EXPECT_EQ(anti["refundOrderNo"], "5-0200");
    EXPECT_EQ(anti["refundBranchNum"], 5);
}

TEST_F(CouponWriteOffTest, PlatformCouponsAreRecordedConfirmedOrCancelledOneByOne)
{
    Tenant().SetDataSet("platformCoupons",
                        json::array({{{"code", "DP1"}, {"platform", "大众点评"}},
                                     {{"code", "KS1"}, {"platform", "快手"}, {"relateOrderNo", "5-0100"}},
                                     {{"code", "DY1"}, {"platform", "抖音V2"}, {"relateOrderNo", "5-0100"}}}));
    model::TPosOrderDetail &dianping = Coupon("DP1", "大众点评", 5);
    model::TPosOrderDetail &kuaishou = Coupon("KS1", "快手", 5);
    model::TPosOrderDetail &douyin = Coupon("DY1", "抖音V2", 5);
    kuaishou.OrderDetailOnlineUnit = "KS-ORDER";
    Store();

    // A missing answer confirms nothing: the coupon stays open for the shift close.
    Tenant().SetDataSet("platformConsumeAnswer", "none");
    EXPECT_FALSE(Run(true));
    EXPECT_EQ(dianping.OrderDetailMemo, "大众点评");
    EXPECT_EQ(StoredState(dianping.OrderDetailNum), 1);
    // Coupons redeemed when they were entered only have their use recorded.
    ASSERT_EQ(Calls("BizJsonRPC.updateConsumedTicket"), 2u);
    EXPECT_EQ(server.JournalOf("BizJsonRPC.updateConsumedTicket")[0].Params[0]["orderId"], "KS-ORDER");
    EXPECT_EQ(server.JournalOf("BizJsonRPC.updateConsumedTicket")[0].Params[0]["javaClass"],
              "com.tarvik.module.cpp.export.dto.PlatformCouponDTO");

    Tenant().SetDataSet("platformConsumeAnswer", "");
    EXPECT_TRUE(Run(true));
    EXPECT_EQ(dianping.OrderDetailMemo, "大众点评[DP1]");
    EXPECT_EQ(StoredState(dianping.OrderDetailNum), 0);

    // Reversal without cancelling at the platforms leaves them alone; the platform's own coupon
    // is cancelled by hand at its site.
    const std::string byHand = "单据反结账，【大众点评[DP1]】券号【DP1】请到【大众点评[DP1]】网站上撤销处理！";
    prompt.Expect(PromptKind::SystemBox, byHand);
    prompt.Expect(PromptKind::SystemBox, byHand);
    testsupport::LogCapture capture;
    EXPECT_TRUE(Run(false, false, false));
    EXPECT_EQ(Calls("BizJsonRPC.cancelConsumeTicket"), 0u);
    EXPECT_TRUE(capture.Contains("单据卡反结账，【快手】券号【KS1】不做撤销处理！"));
    EXPECT_TRUE(capture.Contains("单据卡反结账，【抖音V2】券号【DY1】不做撤销处理！"));

    // With the cancel: a failing coupon is reported and the next one still follows.
    server.PlanFault("BizJsonRPC.cancelConsumeTicket", fakecenter::TenantFault{});
    EXPECT_FALSE(Run(false, false, true));
    EXPECT_EQ(Calls("BizJsonRPC.cancelConsumeTicket"), 2u);
    EXPECT_EQ(kuaishou.OrderDetailCouponState, 1);
    EXPECT_EQ(douyin.OrderDetailCouponState, -1);
    EXPECT_TRUE(capture.Contains("【快手】券号【KS1】撤销失败"));
    EXPECT_TRUE(prompt.AllAnswered());
}

// The give-back of a 美团 coupon at a return goes under the code the platform redeemed (the
// line's ticket number; the code the customer showed is its serial number) and the order it was
// redeemed for, traced while it is out: given back, nothing stays; a lost reply stays unknown and a
// refusal stays refused, each for the login to name, never dropped with the message alone.
TEST_F(CouponWriteOffTest, AMeituanCouponsGiveBackAtAReturnGoesUnderItsRedeemedCodeAndStaysOpenUntilKnown)
{
    const json redeemed = {{"code", "MT0000000001"}, {"platform", "美团"}, {"relateOrderNo", order.OrderNo},
                           {"usedCount", 1}};
    model::TPosOrderDetail &line = Coupon("PMT0000000001", "美团[PMT0000000001]", 10);
    line.OrderDetailItemSerialNumber = "MT0000000001";
    Store();
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "give-back-trace";
    std::filesystem::remove_all(folder);
    params::PendingDocumentStore store(config::AppPaths(folder), clock);
    trace = &store;
    const auto holder = [this] {
        return Tenant().DataSet("platformCoupons").at(0).value("relateOrderNo", std::string());
    };
    const std::string key = coupons::CouponTraceKey(order.OrderNo, "PMT0000000001");
    const auto traced = [&] { return store.Find(coupons::kPlatformCancelKind, key); };

    struct TCase
    {
        const char *Name;
        std::optional<fakecenter::TenantFault> Fault;
        bool GivenBack;
        const char *Told;
        const char *Refused;
    };
    fakecenter::TenantFault lost{fakecenter::TenantFault::Kind::DropBeforeReply};
    lost.AfterEffect = true;
    fakecenter::TenantFault refusal{fakecenter::TenantFault::Kind::ErrorWithCode};
    refusal.Code = 3;
    refusal.Message = "美团拒绝";
    const TCase cases[] = {
        {"given back", std::nullopt, true, nullptr, nullptr},
        {"its reply lost", lost, true, "退券【美团】券号【PMT0000000001】【10.00】结果未知，请勿重复退券，系统将再次核实。", nullptr},
        {"refused", refusal, false, "退券【美团】券号【PMT0000000001】【10.00】失败，请前往美团商家后台进行处理！", "美团拒绝"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Tenant().SetDataSet("platformCoupons", json::array({redeemed}));
        line.OrderDetailCouponState = 0;
        server.ClearFaults();
        if (c.Fault)
            server.PlanFault("BizJsonRPC.cancelConsumeTicket", *c.Fault);
        const std::size_t boxes = prompt.Texts(PromptKind::SystemBox).size();
        if (c.Told)
            prompt.Expect(PromptKind::SystemBox, c.Told);

        EXPECT_EQ(Run(false, false, true, "5-0200"), !c.Fault);
        const json sent = server.JournalOf("BizJsonRPC.cancelConsumeTicket").back().Params.at(0);
        EXPECT_EQ(sent.value("ticketPrintNum", std::string()), "PMT0000000001");
        EXPECT_EQ(sent.value("relateOrderNo", std::string()), order.OrderNo);
        EXPECT_EQ(holder().empty(), c.GivenBack) << "the platform holds the coupon given back";
        EXPECT_EQ(line.OrderDetailCouponState, c.Fault ? 0 : -1);
        const std::vector<std::string> shown = prompt.Texts(PromptKind::SystemBox);
        if (c.Told) {
            ASSERT_EQ(shown.size(), boxes + 1);
            EXPECT_EQ(shown.back(), c.Told);
        } else {
            EXPECT_EQ(shown.size(), boxes);
        }
        const std::optional<params::TPendingDocument> kept = traced();
        ASSERT_EQ(kept.has_value(), c.Fault.has_value()) << "open for the login exactly while its outcome is not known";
        if (kept) {
            EXPECT_EQ(kept->State, params::PendingDocumentStore::kUnknown);
            const std::string refused = kept->Document.value("refused", std::string());
            if (c.Refused)
                EXPECT_THAT(refused, ::testing::HasSubstr(c.Refused)) << "kept refused, for a person";
            else
                EXPECT_EQ(refused, "") << "unknown: read back at the login";
            EXPECT_DOUBLE_EQ(kept->Document.value("couponMoney", 0.0), 10);
            store.Remove(coupons::kPlatformCancelKind, key);
        }
    }
}

TEST_F(CouponWriteOffTest, AnonymousAndMobileCouponsAreWrittenOffAtTheirIssuers)
{
    model::TTicketParam &type = Ticket("代金券");
    type.TicketValue = 10;
    type.CouponActionDetailId = 77;
    PutTickets();
    order.OrderPaymentMoney = 40;
    order.OrderCouponTotalMoney = 15;
    model::TPosOrderDetail &anonymous = Coupon("", "", 9);
    anonymous.OrderDetailAmount = 3;
    model::TPosOrderDetail &mobile = Coupon("M1", "CM001", 6);
    mobile.OrderDetailItemDepartment = "中国移动券";
    Tenant().SetDataSet("cmccCoupons", json::array({{{"code", "CM001"}}}));
    Store();

    EXPECT_TRUE(Run(true));
    // Three anonymous coupons, the line's share of the order split over them.
    ASSERT_EQ(Calls("BizJsonRPC.uploadAndUseTicketSendDetails"), 1u);
    const json upload = server.JournalOf("BizJsonRPC.uploadAndUseTicketSendDetails")[0].Params;
    EXPECT_EQ(upload[0], "4020");
    const json &coupons = upload[1]["list"];
    ASSERT_EQ(coupons.size(), 3u);
    std::vector<std::string> orderMoney, actual, raw;
    for (const json &c : coupons) {
        orderMoney.push_back(c["ticketSendDetailOrderMoney"]);
        actual.push_back(c["actualValue"]);
        raw.push_back(c["relateOrderRawMoney"]);
        EXPECT_EQ(c["javaClass"], "com.tarvik.module.message.export.dto.TicketSendDetailDTO");
        EXPECT_EQ(c["ticketSendDetailMemo"], "不记名券");
        EXPECT_EQ(c["ticketSendDetailType"], "代金券");
        EXPECT_EQ(c["couponActionDetailId"], 77);
        EXPECT_EQ(c["state"]["stateCode"], 1);
        EXPECT_EQ(c["ticketSendDetailOrderNo"], "5-0100");
        EXPECT_EQ(c["ticketSendDetailBranch"], "五号店");
    }
    EXPECT_EQ(orderMoney, (std::vector<std::string>{"3.33", "3.33", "3.34"}));
    EXPECT_EQ(actual, (std::vector<std::string>{"3.00", "3.00", "3.00"}));
    EXPECT_EQ(raw, (std::vector<std::string>{"4.58", "4.58", "4.59"}));
    EXPECT_EQ(StoredState(anonymous.OrderDetailNum), 0);
    // The mobile coupon: written off by its code and stored.
    EXPECT_EQ(server.JournalOf("useCmccCoupon")[0].Params[1],
              json({{"branch_num", 5}, {"card_code", "CM001"}, {"pos_order_no", "5-0100"}}));
    EXPECT_EQ(StoredState(mobile.OrderDetailNum), 0);

    // The shift close's retry sends no anonymous coupon again and skips a finished mobile one.
    EXPECT_TRUE(Run(true, true));
    EXPECT_EQ(Calls("BizJsonRPC.uploadAndUseTicketSendDetails"), 1u);
    EXPECT_EQ(Calls("useCmccCoupon"), 1u);

    // Both failing: three attempts a second apart for the mobile coupon, then the cashier is
    // told where to finish each; the routine ends with the failure. The anonymous coupons' refusal
    // is believed once the centre's read by the bill shows it holds none of them.
    mobile.OrderDetailCouponState = 1;
    Tenant().SetDataSet("preOrderCoupons", json::object());
    server.PlanFault("BizJsonRPC.uploadAndUseTicketSendDetails", fakecenter::TenantFault{});
    testsupport::LogCapture capture;
    prompt.Expect(PromptKind::SystemBox);
    prompt.Expect(PromptKind::SystemBox);
    EXPECT_FALSE(Run(true));
    EXPECT_EQ(Calls("useCmccCoupon"), 4u);
    EXPECT_EQ(waits, (std::vector<int>{1000, 1000}));
    EXPECT_TRUE(capture.Contains("中国消费券核销失败5: 券已使用"));
    const auto boxes = prompt.Texts(PromptKind::SystemBox);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "【CM001】券号【M1】核销失败，请到交易查询重新核销！！");
    EXPECT_THAT(boxes[1], ::testing::StartsWith("不记名券核远程核销失败，请到交易查询重新核销！\r\n"));
}

} // namespace
} // namespace calc::testing
