// Removing a platform coupon line from the sale after its redemption: the redemption is taken
// back at once at the member centre on loopback, under the order's number and the code the
// platform redeemed, traced in the pending documents while it is out; a Douyin pick-up coupon's
// lines go together; a lost answer leaves the trace for the login.
#include "SaleFixture.h"

#include "PlatformCouponCentre.h"
#include "calc/coupons/PlatformCouponTrace.h"
#include "model/StateOps.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <optional>

namespace sale::testing {
namespace {

using nlohmann::json;

constexpr const char *kOrderNo = "5-0300";

class CouponLineRemovalTest : public SaleTest
{
protected:
    CouponLineRemovalTest()
    {
        LogIn({"删除"});
        centre.WireInto(env);
        FreeItem(1, 30);
    }
    //! A new sale screen holding item 1 on the order kOrderNo, its operation log recorded.
    void NewSale()
    {
        model.reset();
        Model().OperationLogPort = [this](const std::string &type, int, const std::string &, double,
                                          const std::string &, const std::string &, const std::string &orderNo,
                                          double, double) { logged.push_back(type + " " + orderNo); };
        Enter(1);
        Model().CurrentOrder().OrderNo = kOrderNo;
        Model().CurrentOrder().OrderTime = now;
    }
    fakecenter::TenantState &Tenant() { return centre.Tenant(); }
    //! A coupon line redeemed before payment (coupon state 0): the code shown as its serial
    //! number, the platform's code as its ticket number.
    model::TPosOrderDetail &Redeemed(const std::string &shown, const std::string &platform, double money,
                                     const std::string &package = {})
    {
        model::TPosOrderDetail *line = Lines().Add();
        line->OrderNo = kOrderNo;
        line->OrderDetailNum = Lines().Count();
        line->OrderDetailType = "消费券";
        line->OrderDetailItem = platform + "券";
        line->OrderDetailAmount = 1;
        line->OrderDetailMoney = line->OrderDetailPaymentMoney = money;
        line->SetOrderDetailState(model::CopyState(model::PosOrderDetailStateSale()));
        line->OrderDetailItemSerialNumber = shown;
        line->OrderDetailTicketUuid = "P" + shown;
        line->OrderDetailMemo = platform + "[P" + shown + "]";
        line->OrderDetailCouponState = 0;
        line->CustomizePackageNo = package;
        return *line;
    }
    //! The platform's coupon of that code, redeemed for the order.
    static json Spent(const std::string &code, const std::string &platform)
    {
        return {{"code", code}, {"platform", platform}, {"relateOrderNo", kOrderNo}, {"usedCount", 1}};
    }
    //! The order the platform holds the coupon redeemed for (empty: the customer's again).
    std::string Holder(const std::string &code)
    {
        for (const json &coupon : Tenant().DataSet("platformCoupons"))
            if (coupon.value("code", "") == code)
                return coupon.value("relateOrderNo", "");
        return "<none>";
    }
    void Remove(int row)
    {
        Model().MutableView().SelectedRow = row;
        Model().ActRemoveOrderDetail();
    }
    bool Cancelled(int row)
    {
        const model::TState *own = LineAt(row).PeekOrderDetailState();
        return own && model::StateContains(*own, model::PosOrderDetailStateCancel());
    }
    std::optional<params::TPendingDocument> Traced(const std::string &code)
    {
        return trace.Find(calc::coupons::kPlatformCancelKind, calc::coupons::CouponTraceKey(kOrderNo, code));
    }

    testsupport::TempDir dir;
    TPlatformCouponCentre centre{dir.Path(), now};
    fakecenter::TenantServer &server = centre.server;
    params::PendingDocumentStore &trace = centre.trace;
    std::vector<std::string> logged;
};

TEST_F(CouponLineRemovalTest, ARedeemedPlatformCouponLineIsCancelledAtItsPlatformWhenItIsRemoved)
{
    struct TCase
    {
        const char *Platform;
        //! The 美团 way of the tenant ("RETAIL": ten minutes to take a redemption back).
        const char *AuthWay;
        //! The platform still takes the redemption back (asked the other 美团 way).
        bool Cancellable;
        bool Removed;
        const char *Told;
    };
    const TCase cases[] = {
        {"抖音V2", "", true, true, nullptr},
        {"美团", "RETAIL", true, true, nullptr},
        {"美团", "", true, true, nullptr},
        {"美团", "", false, false, "美团券反核销失败，请继续结账"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::string(c.Platform) + " " + c.AuthWay + (c.Cancellable ? "" : " no longer cancellable"));
        services::rpc::ForgetMeituanAuthWay();
        Tenant().SetDataSet("meituanAuthWay", c.AuthWay);
        Tenant().SetDataSet("consumedTickets", json{{"PC0001", c.Cancellable}});
        Tenant().SetDataSet("platformCoupons", json::array({Spent("C0001", c.Platform)}));
        NewSale();
        model::TPosOrderDetail &coupon = Redeemed("C0001", c.Platform, 10);
        coupon.OrderDetailCouponDate = now;
        logged.clear();
        if (c.Told)
            prompt.ExpectMessage(c.Told);

        Remove(1);
        EXPECT_EQ(Cancelled(1), c.Removed);
        EXPECT_EQ(Holder("C0001").empty(), c.Removed) << "the platform holds the coupon the customer's again";
        if (c.Removed) {
            const json sent = server.JournalOf("BizJsonRPC.cancelConsumeTicket").back().Params.at(0);
            EXPECT_EQ(sent.value("ticketPrintNum", std::string()), "PC0001") << "the code the platform redeemed";
            EXPECT_EQ(sent.value("relateOrderNo", std::string()), kOrderNo);
            EXPECT_EQ(LineAt(1).OrderDetailCouponState, 1);
            EXPECT_EQ(LineAt(1).OrderDetailMemo, c.Platform);
            EXPECT_EQ(logged, std::vector<std::string>{std::string("反核销电子券 ") + kOrderNo});
        } else {
            EXPECT_EQ(LineAt(1).OrderDetailCouponState, 0) << "still redeemed: the line stays";
        }
        EXPECT_FALSE(Traced("PC0001")) << "its fate is known: nothing left open";
        EXPECT_TRUE(prompt.AllAnswered());
    }
}

TEST_F(CouponLineRemovalTest, ADouyinPickUpCouponsLinesGoTogetherAndALostAnswerLeavesItsTraceForTheLogin)
{
    Tenant().SetDataSet("platformCoupons", json::array({Spent("D0001", "抖音V2"), Spent("D0002", "抖音V2")}));
    NewSale();
    Redeemed("D0001", "抖音V2", 10, "PK1");
    Redeemed("D0001", "抖音V2", 5, "PK1");
    Redeemed("D0002", "抖音V2", 5, "PK2");

    // taken back at once; the package's other line goes with it, the other package stays
    prompt.ExpectConfirm("同一提货券将一起删除，确定删除吗？").Answer(true);
    Remove(1);
    EXPECT_TRUE(Cancelled(1));
    EXPECT_TRUE(Cancelled(2)) << "the pick-up coupon's other line";
    EXPECT_EQ(LineAt(2).OrderDetailCouponState, 1);
    EXPECT_EQ(LineAt(2).OrderDetailMemo, "抖音V2");
    EXPECT_FALSE(Cancelled(3));
    EXPECT_EQ(LineAt(3).OrderDetailCouponState, 0);
    EXPECT_TRUE(Holder("D0001").empty());
    EXPECT_EQ(Holder("D0002"), kOrderNo);
    EXPECT_FALSE(Traced("PD0001"));

    // the answer lost after the platform took it back: the line goes all the same (the sale never
    // takes the value of a coupon that may be given back), the cashier is told, and the trace
    // waits for the login
    fakecenter::TenantFault lost{fakecenter::TenantFault::Kind::DropBeforeReply};
    lost.AfterEffect = true;
    server.PlanFault("BizJsonRPC.cancelConsumeTicket", lost);
    prompt.ExpectConfirm("同一提货券将一起删除，确定删除吗？").Answer(true);
    prompt.ExpectMessage(std::string("抖音V2券[") + kOrderNo
                         + "-PD0002]金额[5.00]撤销核销结果未知，请勿再用此券，系统将再次核实。");
    Remove(3);
    EXPECT_TRUE(Cancelled(3));
    EXPECT_EQ(LineAt(3).OrderDetailCouponState, 1);
    EXPECT_TRUE(Holder("D0002").empty());
    ASSERT_TRUE(Traced("PD0002"));
    EXPECT_EQ(Traced("PD0002")->State, params::PendingDocumentStore::kUnknown);
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
} // namespace sale::testing
