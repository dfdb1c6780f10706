// An online pay type named as the bank type goes to the online channel, which the tenant
// server's payment ledger books; a name of neither kind is refused.
#include "OnlinePayFixture.h"
#include "devices/bankterm/BankTerminalDispatch.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "fakecenter/tenant/TenantServer.h"
#include "params/payment/OnlineChannel.h"
#include "services/rpc/RemoteRpcService.h"

namespace bankterm::testing {
namespace {

using namespace params::testing;

TEST(BankTerminalOnlineTest, AnOnlinePayTypeIsPaidThroughTheChannelAndCashIsNoBankType)
{
    OnlinePayLog log;
    fakecenter::FakeCenter center;
    fakecenter::TenantServer server(center);
    server.Tenant("4021").SetDataSet("allpayParam", {{"AppID", kAppId}, {"Secret", kSecret}, {"levelSign", false}});
    services::testing::StartServing(center);
    OnlinePayTill till;
    till.PointAt(center.Port());
    till.legacy = params::LegacyOnlinePayOver(
        [&] { return services::rpc::CoRemoteRpcService::Create(till.callers, till.till.lists); });

    testsupport::TempDir dir;
    devices::DeviceBackendRegistry backends;
    devices::VendorLibraryRegistry libraries(dir.Path(), backends, nullptr);
    std::vector<std::string> asked;
    devices::bankterm::TBankTerminalDispatch dispatch({libraries, dir.Path(), nullptr, nullptr,
                                                       [&](model::TPosOrder &order, int kind,
                                                           const std::string &payType, std::string &message) {
                                                           asked.push_back(payType + ":" + std::to_string(kind));
                                                           params::OnlinePayQueries queries = till.Queries();
                                                           std::string info;
                                                           return params::PayOrderByOnlineChannel(
                                                               queries, order, kind, payType, message, info);
                                                       },
                                                       nullptr});

    auto order = PayOrder(12.34);
    order->GetPaymentArray()->GetItems(0)->PaymentBillNo = kPayCode;
    const params::TTerminalAnswer paid = dispatch.RunOrder(*order, 2, "支付宝", nullptr);
    EXPECT_TRUE(paid.Paid()) << paid.Message;
    EXPECT_EQ(asked, std::vector<std::string>{"支付宝:2"});
    EXPECT_EQ(server.Tenant("4021").Ledger("allpay").Count("payment"), 1u);

    std::string message;
    EXPECT_EQ(dispatch.PayOrderByBankTerminal(*order, 2, message, "现金"), params::TerminalOutcome::Failed);
    EXPECT_EQ(message, "未指定银行支付类型");
    EXPECT_EQ(asked.size(), 1u);
}

} // namespace
} // namespace bankterm::testing
