// The aggregated-payment client made for the running host: its operations reach the host's
// aggregated-payment caller (the pay operations too while no mini-pay host is configured).
#include "TenantFixture.h"
#include "core/Exception.h"
#include "model/sales.h"
#include "services/allpay/AllpayRpcService.h"

#include <gtest/gtest.h>

namespace services::rpc::testing {
namespace {

class AllpayHostTest : public TenantFixture
{
protected:
    AllpayHostTest()
    {
        // The tenant server answers on its own paths; its fault plan stands in for the service.
        host->CallerOf(shell::THostServices::Caller::Allpay).Update([&](TJsonCallerSettings &s) {
            s.Host = "127.0.0.1";
            s.Port = center.Port();
            s.Path = "/corvid-pos/JSON-RPC";
        });
        context.TillBookCode = kBook;
        context.TillBranchNum = 1;
        context.RefundNumbers = &refunds;
    }

    static std::string FailureOf(const std::function<void()> &call)
    {
        try {
            call();
        } catch (const core::Exception &e) {
            return e.Text();
        }
        return "(no error)";
    }

    allpay::TRefundNumbers refunds;
    allpay::TAllpayContext context;
};

TEST_F(AllpayHostTest, OperationsGoThroughTheHostsPaymentCaller)
{
    const auto service = allpay::CoAllpayRpcService::Create(context);
    // Whatever the server answers, the calls must reach it on the payment caller's path.
    FailureOf([&] { service->ReadVxoaByAppId("app", "k3y", kBook, 1); });
    model::TPosOrder order;
    order.OrderNo = "A1";
    order.SystemBookCode = kBook;
    FailureOf([&] {
        service->PayByBarcode("app", "fedcba9876543210", order, "1234567890123456", "", "");
    });
    for (const char *method : {"payRpc.readVxoaByAppId", "payRpc.payByBarcode"}) {
        const auto calls = server.JournalOf(method);
        ASSERT_EQ(calls.size(), 1u) << method;
        EXPECT_EQ(calls.back().Path, "/corvid-pos/JSON-RPC") << method;
    }
    EXPECT_EQ(server.JournalOf("payRpc.readVxoaByAppId").back().ParamsText, R"(["app"])");
    const std::string log = LogText();
    EXPECT_EQ(log.find("k3y"), std::string::npos);
    EXPECT_EQ(log.find("1234567890123456"), std::string::npos);
}

} // namespace
} // namespace services::rpc::testing
