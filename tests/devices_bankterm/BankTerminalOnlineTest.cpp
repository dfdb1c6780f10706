// An online pay type named as the bank type goes to the online channel, which the tenant
// server's payment ledger books; a name of neither kind is refused. What the channel could not
// prove either way reaches the caller as unknown, with the line and its amount, never as refused.
#include "OnlinePayFixture.h"
#include "devices/bankterm/BankTerminalDispatch.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "fakecenter/tenant/TenantServer.h"
#include "params/payment/OnlineChannel.h"
#include "services/rpc/RemoteRpcService.h"

namespace bankterm::testing {
namespace {

using namespace params::testing;
using fakecenter::TenantFault;

class BankTerminalOnlineTest : public ::testing::Test
{
protected:
    BankTerminalOnlineTest()
        : server(center)
        , libraries(dir.Path(), backends, nullptr)
        , dispatch({libraries, dir.Path(), nullptr, nullptr,
                    [this](model::TPosOrder &order, int kind, const std::string &payType, std::string &message) {
                        asked.push_back(payType + ":" + std::to_string(kind));
                        params::OnlinePayQueries queries = till.Queries();
                        std::string info;
                        return params::PayOrderByOnlineChannel(queries, order, kind, payType, message, info);
                    },
                    nullptr})
    {
        server.Tenant("4021").SetDataSet("allpayParam", {{"AppID", kAppId}, {"Secret", kSecret}, {"levelSign", false}});
        services::testing::StartServing(center);
        till.PointAt(center.Port());
        till.legacy = params::LegacyOnlinePayOver(
            [this] { return services::rpc::CoRemoteRpcService::Create(till.callers, till.till.lists); });
    }
    std::unique_ptr<model::TPosOrder> CodeOrder(double money)
    {
        auto order = PayOrder(money);
        order->GetPaymentArray()->GetItems(0)->PaymentBillNo = kPayCode;
        return order;
    }
    size_t Payments() { return server.Tenant("4021").Ledger("allpay").Count("payment"); }

    OnlinePayLog log;
    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    OnlinePayTill till;
    testsupport::TempDir dir;
    devices::DeviceBackendRegistry backends;
    devices::VendorLibraryRegistry libraries;
    std::vector<std::string> asked;
    devices::bankterm::TBankTerminalDispatch dispatch;
};

TEST_F(BankTerminalOnlineTest, AnOnlinePayTypeIsPaidThroughTheChannelAndCashIsNoBankType)
{
    auto order = CodeOrder(12.34);
    const params::TTerminalAnswer paid = dispatch.RunOrder(*order, 2, "支付宝", nullptr);
    EXPECT_TRUE(paid.Paid()) << paid.Message;
    EXPECT_EQ(asked, std::vector<std::string>{"支付宝:2"});
    EXPECT_EQ(Payments(), 1u);

    std::string message;
    EXPECT_TRUE((dispatch.PayOrderByBankTerminal(*order, 2, message, "现金")).IsRefused());
    EXPECT_EQ(message, "未指定银行支付类型");
    EXPECT_EQ(asked.size(), 1u);
}

struct OnlineFaultCase
{
    const char *Name;
    TenantFault Fault;
    services::TPeerOutcome Outcome;
    size_t Booked; //!< payments the centre holds afterwards
};

class BankTerminalOnlineFaultTest : public BankTerminalOnlineTest,
                                    public ::testing::WithParamInterface<OnlineFaultCase>
{};

// The payment's answer decides: a refusal code is a refusal; a booking whose reply was lost is
// unknown with the line's amount, so that the caller asks before charging again.
TEST_P(BankTerminalOnlineFaultTest, TheChannelsOutcomeReachesTheCallerAsItIs)
{
    const OnlineFaultCase &row = GetParam();
    server.PlanFault("payRpc.payByBarcode", row.Fault);
    auto order = CodeOrder(12.34);
    const params::TTerminalAnswer answer = dispatch.RunOrder(*order, 2, "支付宝", nullptr);
    EXPECT_EQ(answer.Outcome.Kind, row.Outcome.Kind) << answer.Message;
    EXPECT_FALSE(answer.Message.empty());
    EXPECT_EQ(Payments(), row.Booked);
    if (row.Outcome.IsUnknown()) {
        ASSERT_EQ(answer.UnknownLines.size(), 1u);
        EXPECT_EQ(answer.UnknownLines[0].PaymentIndex, 0);
        EXPECT_EQ(answer.UnknownLines[0].Tender, "支付宝");
        EXPECT_DOUBLE_EQ(answer.UnknownLines[0].Amount, 12.34);
    } else {
        EXPECT_TRUE(answer.UnknownLines.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults,
    BankTerminalOnlineFaultTest,
    ::testing::Values(
        OnlineFaultCase{"RefusalCode", {TenantFault::Kind::ResultCode, 40004, "余额不足"}, services::TPeerOutcome::Refused(""), 0},
        OnlineFaultCase{"InProcessCode", {TenantFault::Kind::ResultCode, 12003, "交易超时"}, services::TPeerOutcome::Unknown(""), 0},
        OnlineFaultCase{"ErrorObject", {TenantFault::Kind::ErrorWithCode, 7, "参数错误"}, services::TPeerOutcome::Refused(""), 0},
        OnlineFaultCase{"BookedReplyLost", {TenantFault::Kind::DropBeforeReply}, services::TPeerOutcome::Unknown(""), 1},
        OnlineFaultCase{"BookedThen502", {TenantFault::Kind::Http502, 0, "", 0, 0, true}, services::TPeerOutcome::Unknown(""), 1}),
    [](const ::testing::TestParamInfo<OnlineFaultCase> &row) { return std::string(row.param.Name); });

} // namespace
} // namespace bankterm::testing
