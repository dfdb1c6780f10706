// The calculation's till session with a member centre on loopback: the tenant server of the
// test's own, a CRM caller pointed at it and the till's clock standing still.
#pragma once

#include "CalcFixture.h"
#include "core/TDateTime.h"
#include "fakecenter/tenant/TenantServer.h"
#include "services/jsonrpc/RpcOperation.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace calc::testing {

//! Every caller kind is the one caller of the test.
class LoopbackCaller final : public services::IJsonCallerProvider
{
public:
    explicit LoopbackCaller(int port)
    {
        caller.Update([port](services::TJsonCallerSettings &s) {
            s.Host = "127.0.0.1";
            s.Port = port;
            s.Path = "/corvid-pos/JSON-RPC";
            s.BookCode = "4020";
        });
    }
    services::TJsonCaller &GetJsonCaller(services::TJsonCallerKind, int) override { return caller; }

    services::TJsonCaller caller{std::make_shared<services::TJsonRpcIdentity>()};
};

class CouponTest : public CalcTest
{
protected:
    CouponTest()
        : server(center)
    {
        server.Tenant("4020");
        center.Start(0);
        callers = std::make_unique<LoopbackCaller>(center.Port());
    }

    fakecenter::TenantState &Tenant() { return server.Tenant("4020"); }
    std::size_t Calls(const std::string &method) const { return server.JournalOf(method).size(); }
    nlohmann::json Params(const std::string &method, std::size_t index) const
    {
        return server.JournalOf(method).at(index).Params.at(0);
    }

    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    std::unique_ptr<LoopbackCaller> callers;
    core::FixedClock clock{now};
};

} // namespace calc::testing
