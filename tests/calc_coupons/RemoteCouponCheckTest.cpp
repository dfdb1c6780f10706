// The check of the coupon-centre coupons before payment, through the real member-centre read.
#include "CouponFixture.h"
#include "calc/coupons/RemoteCouponCheck.h"
#include "services/json/JsonValueForms.h"
#include "services/rpc/CouponIssuerRpc.h"

#include <gtest/gtest.h>

namespace calc::testing {
namespace {

using nlohmann::json;

class RemoteCouponCheckTest : public CouponTest
{
protected:
    RemoteCouponCheckTest() { centre = services::rpc::CoCouponIssuers::Create(*callers); }

    model::TPosOrderDetail &Coupon(const std::string &uuid, const std::string &memo)
    {
        model::TPosOrderDetail &line = CouponLine(order, "代金券", 5);
        line.OrderDetailTicketUuid = uuid;
        line.OrderDetailMemo = memo;
        return line;
    }
    static long long Ms(core::TDateTime time)
    {
        return services::json::DateObject(time)["time"].get<long long>();
    }

    std::unique_ptr<services::rpc::ICouponIssuers> centre;
    model::TPosOrder order;
};

TEST_F(RemoteCouponCheckTest, OnlyUsableCouponsOfTheCentreWithinTheirValidityPass)
{
    struct Case
    {
        const char *name;
        int stateCode;
        double validDays; // from now
        const char *refusal;
    };
    const Case cases[] = {
        {"valid until yesterday", 1, -1, "消费券[P-1]已过有效期，不能使用！"},
        {"valid until earlier today", 1, -0.4, ""},
        {"used", 2, 5, "消费券[P-1]状态为[已使用]，不能使用！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        order.GetPosOrderDetailArray()->Clear();
        Tenant().SetDataSet("centreTickets",
                            json::array({{{"uuid", "U-1"}, {"printNum", "P-1"}, {"stateCode", c.stateCode},
                                          {"stateName", "已使用"}, {"validDateMs", Ms(now + c.validDays)}}}));
        Coupon("U-1", "P-1");
        if (*c.refusal)
            prompt.ExpectMessage(c.refusal);
        EXPECT_EQ(coupons::CheckOrderCouponsRemote(order, prompt, *centre, clock), *c.refusal == '\0');
        EXPECT_TRUE(prompt.AllAnswered());
    }
}

TEST_F(RemoteCouponCheckTest, PlatformAndAnonymousCouponsAreNotAskedAndAFailedReadStopsThePayment)
{
    PaidLine(order, 20);
    Coupon("", "");               // anonymous
    Coupon("MT-1", "美团[MT-1]");   // redeemed at its platform
    Coupon("DP-1", "大众点评");
    Coupon("Z-1", "unknown-to-the-centre");
    EXPECT_TRUE(coupons::CheckOrderCouponsRemote(order, prompt, *centre, clock));
    ASSERT_EQ(Calls("BizJsonRPC.readDetailByUUid"), 1u);
    EXPECT_EQ(Params("BizJsonRPC.readDetailByUUid", 0), (json{{"couponId", "Z-1"}, {"queryBranch", false}}));

    server.PlanFault("BizJsonRPC.readDetailByUUid", fakecenter::TenantFault{});
    prompt.ExpectMessage("消费券[unknown-to-the-centre]远程校验失败3 : msg，请稍后再试！");
    EXPECT_FALSE(coupons::CheckOrderCouponsRemote(order, prompt, *centre, clock));
}

} // namespace
} // namespace calc::testing
