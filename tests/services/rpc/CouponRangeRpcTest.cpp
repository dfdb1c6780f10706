// The business server's sent coupons in effect, of a number range or of one number, over loopback.
#include "TenantFixture.h"
#include "services/rpc/CouponIssuerRpc.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace services::rpc {
namespace {

using ::testing::HasSubstr;

// Runs the coupon reads of ICouponIssuers through HTTP: a test seeds the tenant's data set, calls
// the issuers, then compares the returned objects, the params the server journalled and the log
// text. The constructor builds the issuers on the fixture's host and then points the Center caller
// at the fixture's port, so a test body can call at once. Failures are planned on the server by
// wire method name, before the call that is to meet them.
class CouponRangeRpcTest : public testing::TenantFixture
{
protected:
    CouponRangeRpcTest()
        : issuers(CoCouponIssuers::Create(*host))
    {
        // the business server's calls go to the centre's caller
        Caller(shell::THostServices::Caller::Center).Update([&](services::TJsonCallerSettings &s) {
            s.Host = "127.0.0.1";
            s.Port = center.Port();
            s.GzipRequest = false;
            // A path that is already set stays; only an empty one is filled in.
            if (s.Path.empty())
                s.Path = "/corvid-pos/JSON-RPC";
        });
    }

    std::unique_ptr<ICouponIssuers> issuers;
};

TEST_F(CouponRangeRpcTest, TheCouponsInTheRangeOrOfANumberComeBackAndAFailureRaisesItsLabel)
{
    auto &tenant = server.Tenant(testing::kBook);
    nlohmann::json coupons = nlohmann::json::array();
    // The numbers surround the range C200 to C209: C199 lies below it, C210 and C2100 above it,
    // which leaves C205 and the lower bound C200 itself.
    for (const char *number : {"C199", "C200", "C205", "C210", "C2100"})
        coupons.push_back({{"ticketSendDetailPrintNum", number}, {"ticketSendDetailValue", 5.0}});
    tenant.SetDataSet("effectTickets", coupons);

    auto found = issuers->FindEffectTicketByCode(testing::kBook, "C200", "C209");
    ASSERT_EQ(found->Count(), 2);
    EXPECT_EQ((*found)[0]->TicketSendDetailPrintNum, "C200");
    EXPECT_EQ((*found)[1]->TicketSendDetailPrintNum, "C205");
    EXPECT_DOUBLE_EQ((*found)[1]->TicketSendDetailValue, 5.0);
    EXPECT_EQ(LastParams("BizJsonRPC.findEffectTicketByCode"),
              std::string("[\"") + testing::kBook + "\",\"C200\",\"C209\"]");
    EXPECT_EQ(issuers->FindEffectTicketByCode(testing::kBook, "D1", "D9")->Count(), 0);

    auto one = issuers->ReadTicketSendByCode(testing::kBook, "C210");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->TicketSendDetailPrintNum, "C210");
    // An unknown number gives a null pointer, whereas a range without coupons gives an empty list,
    // so the two results need different tests.
    EXPECT_EQ(issuers->ReadTicketSendByCode(testing::kBook, "X1"), nullptr);

    server.PlanFault("BizJsonRPC.findEffectTicketByCode", {fakecenter::TenantFault::Kind::ErrorWithCode, 500, "boom"});
    EXPECT_THROW(issuers->FindEffectTicketByCode(testing::kBook, "C200", "C209"), std::exception);
    EXPECT_THAT(LogText(), HasSubstr("FindEffectTicketByCode RPC ERROR："));
}

// Each read of one coupon names what it asks for in the log before it asks, also when the call
// then fails.
TEST_F(CouponRangeRpcTest, EachReadOfOneCouponLogsItsNumberFirst)
{
    struct Case
    {
        const char *name;
        const char *method;
        std::function<void()> read;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"by code", "BizJsonRPC.readTicketSendByCode",
         [this] { issuers->ReadTicketSendByCode(testing::kBook, "C77"); }, "readTicketSendByCode[C77]"},
        {"by barcode", "BizJsonRPC.readTicketSendDetailByBarcode",
         [this] { issuers->ReadTicketSendDetailByBarcode(testing::kBook, "B88"); },
         "readTicketSendDetailByBarcode[B88]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A 502 brings no coupon back, so the number found in the log can only come from the
        // request side.
        server.PlanFault(c.method, {fakecenter::TenantFault::Kind::Http502});
        EXPECT_THROW(c.read(), std::exception);
        EXPECT_THAT(LogText(), HasSubstr(c.line));
    }
}

} // namespace
} // namespace services::rpc
