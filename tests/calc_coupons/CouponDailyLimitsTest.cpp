// The daily limits of a member's item and shopping coupons, posted to the member centre on
// loopback when the paid order's member keys are saved.
#include "CouponFixture.h"
#include "calc/coupons/CouponDailyLimits.h"
#include "calc/promotions/MemberOncePromotions.h"
#include "services/rpc/CouponIssuerRpc.h"
#include "support/DeviceFakes.h"

#include <gtest/gtest.h>

namespace calc::testing {
namespace {

using nlohmann::json;

// Runs the save of a paid order's member keys through a real issuer client to a loopback tenant,
// and checks which coupon counts are posted and which stay in the session. The session's port
// leads to tenant 4020, so the save and the reading of today's count end in the same remote call,
// whose journal the tests count. Three coupon types are set up before each test: A1 limited to 2 a
// day, B1 to 1, and C1 with limit 0, which is not counted.
class CouponDailyLimitsTest : public CouponTest
{
protected:
    CouponDailyLimitsTest()
    {
        issuers = services::rpc::CoCouponIssuers::Create(*callers);
        calcSession.CouponConsumeIncrementPort = [this](const std::string &customer, const std::string &type,
                                                        int count) {
            return issuers->CouponConsumeIncrement("4020", customer, type, count);
        };
        Type("商品券A", "商品券", "A1", 2);
        Type("抵用券B", "购物抵用券", "B1", 1);
        Type("商品券C", "商品券", "C1", 0);
    }
    void Type(const std::string &name, const std::string &category, const std::string &code, double limit)
    {
        model::TTicketParam &t = Ticket(name);
        t.TicketCategory = category;
        t.TicketCode = code;
        t.TicketDailyLimit = limit;
        PutTickets();
    }

    std::unique_ptr<services::rpc::ICouponIssuers> issuers;
};

TEST_F(CouponDailyLimitsTest, AMembersDailyLimitedCouponsArePostedOncePerCode)
{
    model::TPosOrder order;
    order.CustomerId = "C9";
    CouponLine(order, "商品券A", 5);
    CouponLine(order, "商品券A", 5);
    CouponLine(order, "抵用券B", 5);
    CouponLine(order, "商品券C", 5);
    // This third A1 line is cancelled and does not count, so A1 gives 2 and not 3. C1 gives 0
    // although one of its coupons is sold, because its daily limit is 0.
    Line(order, 5, 1, 5, linestate::kSale | linestate::kCancel, linetype::kCoupon).OrderDetailItem = "商品券A";
    EXPECT_EQ(coupons::CountDailyLimitCouponLines(order, "A1"), 2);
    EXPECT_EQ(coupons::CountDailyLimitCouponLines(order, "B1"), 1);
    EXPECT_EQ(coupons::CountDailyLimitCouponLines(order, "C1"), 0);

    // Seeded under customer, hyphen and code, so that the empty value read after the save shows a
    // removal and not an entry that was never there.
    calcSession.CouponLimits.Set("C9-A1", "1");
    testsupport::LogCapture capture;
    calcSession.MemberOnce().SaveMemberOncePromotionKeys(order);
    ASSERT_EQ(Calls("CustomerRPC.couponConsumeIncrement"), 2u);
    EXPECT_EQ(Params("CustomerRPC.couponConsumeIncrement", 0),
              json({{"javaClass", "com.tarvik.module.pos.export.dto.CouponConsumeIncrementDTO"},
                    {"customerId", "C9"},
                    {"typeId", "A1"},
                    {"consumeNum", 2}}));
    EXPECT_EQ(Params("CustomerRPC.couponConsumeIncrement", 1)["typeId"], "B1");
    EXPECT_EQ(capture.Count("ticket_limit:C9-A1; add_value:2"), 1u);
    EXPECT_EQ(Tenant().DataSet("couponConsumeCounts")["C9-A1"], 2);
    // The counts read before the sale are stale now.
    EXPECT_EQ(calcSession.CouponLimits.Get("C9-A1"), "");

    // A failed post is logged; the sale's save goes on.
    server.PlanFault("CustomerRPC.couponConsumeIncrement", fakecenter::TenantFault{});
    // Both codes are posted again, which takes the calls from 2 to 4: one failed post does not
    // keep the other from being sent.
    calcSession.MemberOnce().SaveMemberOncePromotionKeys(order);
    EXPECT_EQ(Calls("CustomerRPC.couponConsumeIncrement"), 4u);
    EXPECT_TRUE(capture.Contains("CustomerRPC.couponConsumeIncrement RPC ERROR："));

    // A walk-in customer posts nothing.
    order.CustomerId.clear();
    calcSession.MemberOnce().SaveMemberOncePromotionKeys(order);
    EXPECT_EQ(Calls("CustomerRPC.couponConsumeIncrement"), 4u);
}

TEST_F(CouponDailyLimitsTest, TheCountUsedTodayIsAskedOnceAndAnEmptyAnswerAgain)
{
    Tenant().SetDataSet("couponConsumeCounts", json{{"C7-A1", 7}});
    server.PlanFault("CustomerRPC.couponConsumeIncrement", {fakecenter::TenantFault::Kind::ErrorWithCode, 500, "维护"});
    EXPECT_EQ(coupons::GetCouponConsumeCount("C7", "A1"), 0) << "no answer: asked again";
    EXPECT_EQ(coupons::GetCouponConsumeCount("C7", "A1"), 7);
    EXPECT_EQ(coupons::GetCouponConsumeCount("C7", "A1"), 7);
    // Three reads make two calls: the failed one leaves no count in the session, the second keeps
    // its 7 and the third is answered from there.
    EXPECT_EQ(Calls("CustomerRPC.couponConsumeIncrement"), 2u);
    // Reading is an increment by 0, so the same remote call returns the count without changing it.
    EXPECT_EQ(Params("CustomerRPC.couponConsumeIncrement", 1)["consumeNum"], 0);
}

} // namespace
} // namespace calc::testing
