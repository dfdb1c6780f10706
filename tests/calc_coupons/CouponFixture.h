// The calculation's till session with a member centre on loopback: the tenant server of the
// test's own, a CRM caller pointed at it and the till's clock standing still.
#pragma once

#include "CalcFixture.h"
#include "core/TDateTime.h"
#include "LoopbackCaller.h"
#include "fakecenter/tenant/TenantServer.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace calc::testing {

using params::testing::LoopbackCaller;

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
