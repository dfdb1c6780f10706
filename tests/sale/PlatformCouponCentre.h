// A member centre on loopback that holds the platform coupons, and the pending documents a sale
// traces its coupons' cancels in, for a sale screen's environment.
#pragma once

#include "LoopbackCaller.h"
#include "config/AppPaths.h"
#include "core/TDateTime.h"
#include "fakecenter/FakeCenter.h"
#include "fakecenter/tenant/TenantServer.h"
#include "params/documents/PendingDocumentStore.h"
#include "sale/SaleScreenModel.h"
#include "services/rpc/PlatformCouponRpc.h"

#include <filesystem>
#include <functional>
#include <memory>

namespace sale::testing {

class TPlatformCouponCentre
{
public:
    TPlatformCouponCentre(const std::filesystem::path &traceDir, core::TDateTime now)
        : server(center)
        , traceClock(now)
        , trace(config::AppPaths(traceDir), traceClock)
    {
        server.Tenant("4020");
        center.Start(0);
        callers = std::make_unique<params::testing::LoopbackCaller>(center.Port());
        // the 美团 way is asked once per process: each test asks its own centre
        services::rpc::ForgetMeituanAuthWay();
    }
    ~TPlatformCouponCentre() { services::rpc::ForgetMeituanAuthWay(); }

    fakecenter::TenantState &Tenant() { return server.Tenant("4020"); }
    //! The platform-coupon calls over the centre.
    std::function<std::shared_ptr<services::rpc::IPlatformCoupons>()> Remote()
    {
        return [this] {
            return std::shared_ptr<services::rpc::IPlatformCoupons>(services::rpc::CoPlatformCoupons::Create(*callers));
        };
    }
    //! The sale screen calls the centre and traces in the store.
    void WireInto(TSaleEnv &env)
    {
        env.PlatformCoupons = Remote();
        env.CouponTrace = &trace;
    }

    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    std::unique_ptr<params::testing::LoopbackCaller> callers;
    core::FixedClock traceClock;
    params::PendingDocumentStore trace;
};

} // namespace sale::testing
