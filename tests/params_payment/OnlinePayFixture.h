// The online-pay helpers against a payment service on loopback: the merchant of the payment
// client's tests, the till's callers of the three paths pointed at one fake centre (scripted
// replies, or the tenant server's payment service and its ledger), the services the helpers
// reach it through, and a log that must never hold the secret or a whole pay code.
#pragma once

#include "AllpayTestOrders.h"
#include "core/Exception.h"
#include "core/Logging.h"
#include "fakecenter/JsonRpcEndpoint.h"
#include "jsonrpc/LoopbackHelpers.h"
#include "params/payment/OnlinePayQueries.h"
#include "services/allpay/AllpayRpcService.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace params::testing {

//! What a query's outcome shows the cashier: nothing when done, else its reason.
inline std::string Shown(const services::TPeerOutcome &outcome)
{
    return outcome.IsDone() ? std::string() : outcome.Reason;
}

using namespace services::allpay::testing;

inline constexpr const char *kAllpayPath = "/allpay/json";
inline constexpr const char *kMiniPayPath = "/minipay/json/JSON-RPC";
inline constexpr const char *kCentrePath = "/tundraCenter/JSON-RPC";

class OnlinePayCallers final : public services::IJsonCallerProvider
{
public:
    services::TJsonCaller &GetJsonCaller(services::TJsonCallerKind kind, int) override
    {
        const auto it = Callers.find(kind);
        if (it == Callers.end())
            throw core::Exception("no caller");
        return *it->second;
    }
    std::map<services::TJsonCallerKind, services::TJsonCaller *> Callers;
};

//! The callers and the services; the server is the test's.
class OnlinePayTill
{
public:
    OnlinePayTill()
        : identity(std::make_shared<services::TJsonRpcIdentity>())
        , allpay(identity)
        , miniPay(identity)
        , centre(identity)
        , sync(identity)
        , param(std::make_shared<model::TAllpayParam>())
    {
        identity->SetCurrentBookCode("4021");
        callers.Callers = {{services::TJsonCallerKind::Allpay, &allpay},
                           {services::TJsonCallerKind::MiniPay, &miniPay},
                           {services::TJsonCallerKind::Main, &centre},
                           {services::TJsonCallerKind::Sync, &sync}};
        param->AppID = kAppId;
        param->Secret = kSecret;
    }

    void PointAt(int port)
    {
        Point(allpay, kAllpayPath, port);
        Point(miniPay, kMiniPayPath, port);
        Point(centre, kCentrePath, port);
        Point(sync, kCentrePath, port);
    }

    static void Point(services::TJsonCaller &caller, const char *path, int port)
    {
        caller.Update([&](services::TJsonCallerSettings &s) {
            s.Host = "127.0.0.1";
            s.Port = port;
            s.Path = path;
            s.ReadTimeout = 20000;
        });
    }

    TOnlinePayServices Services()
    {
        TOnlinePayServices made;
        made.BookCode = "4021";
        made.BranchNum = 12;
        made.AllpayParam = [this] { return std::shared_ptr<const model::TAllpayParam>(param); };
        made.Allpay = [this] {
            return services::allpay::CoAllpayRpcService::Create(callers, till.context);
        };
        made.AlipayType = [this] { return alipayType; };
        made.RuyiSerial = [this] { return ruyiSerial; };
        made.Legacy = legacy;
        return made;
    }
    OnlinePayQueries Queries() { return OnlinePayQueries(Services()); }
    //! The aggregated service off: the legacy calls answer.
    void WithoutAllpay() { param->AppID.clear(); }

    std::shared_ptr<services::TJsonRpcIdentity> identity;
    services::TJsonCaller allpay;
    services::TJsonCaller miniPay;
    services::TJsonCaller centre;
    services::TJsonCaller sync;
    OnlinePayCallers callers;
    AllpayTestTill till;
    std::shared_ptr<model::TAllpayParam> param;
    std::string alipayType;
    std::string ruyiSerial;
    TLegacyOnlinePay legacy;
};

//! The log of the test, checked for secrets when the test ends.
class OnlinePayLog
{
public:
    OnlinePayLog() { core::InitLogging(logDir.Path(), core::LogLevel::Debug); }
    ~OnlinePayLog()
    {
        const std::string log = Text();
        EXPECT_THAT(log, ::testing::Not(::testing::HasSubstr(kSecret)));
        EXPECT_THAT(log, ::testing::Not(::testing::HasSubstr("k3y")));
        EXPECT_THAT(log, ::testing::Not(::testing::HasSubstr(kPayCode)));
        core::ShutdownLogging();
    }
    std::string Text() const
    {
        std::ifstream in(core::LogFilePath());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    int Count(const std::string &part) const
    {
        const std::string log = Text();
        int n = 0;
        for (auto at = log.find(part); at != std::string::npos; at = log.find(part, at + part.size()))
            ++n;
        return n;
    }

private:
    testsupport::TempDir logDir;
};

//! A paid log of the merchant for the pay number, signed with the secret.
inline services::TJsonValue PaidLog(const std::string &payNo, std::int64_t fen)
{
    return services::TJsonValue{{"payId", "P-1"},
                                {"appId", kAppId},
                                {"orderNo", payNo},
                                {"payState", 0},
                                {"reverseState", -1},
                                {"amount", fen},
                                {"payType", "微信条码支付"},
                                {"operator", "张三"},
                                {"transactionNo", "T-1"},
                                {"channelTransactionNo", "CT-1"},
                                {"receiptAmount", fen}, // fen, as the service writes it
                                {"sign", services::allpay::ReplyLogSign(payNo, kSecret)}};
}

//! Scripted replies on the three paths.
class ScriptedOnlinePayTest : public ::testing::Test
{
protected:
    ScriptedOnlinePayTest()
        : endpoint(center, {kAllpayPath, kMiniPayPath, kCentrePath})
    {
        services::testing::StartServing(center);
        till.PointAt(center.Port());
    }
    void Reply(services::TJsonValue result) { endpoint.Script(fakecenter::JsonRpcEndpoint::Result(std::move(result))); }

    OnlinePayLog log;
    fakecenter::FakeCenter center;
    fakecenter::JsonRpcEndpoint endpoint;
    OnlinePayTill till;
};

} // namespace params::testing
