#include "shell/wiring/CouponWiring.h"

#include "calc/coupons/CouponWriteOff.h"
#include "calc/coupons/RemoteCouponCheck.h"
#include "checkout/settle/AfterCommitServices.h"
#include "localdb/factory/ServiceFactories.h"
#include "model/sales.h"
#include "params/session/SessionState.h"
#include "services/posorder.h"
#include "services/rpc/CouponIssuerRpc.h"
#include "services/rpc/PlatformCouponRpc.h"
#include "services/rpc/RpcRows.h"

#include <QEventLoop>
#include <QTimer>

namespace shell {

namespace {

//! Waits on the user-interface thread with its message loop running.
void WaitWithEvents(std::chrono::milliseconds delay)
{
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(delay.count()), &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

void RegisterCouponServices(checkout::AfterCommitServices &services)
{
    services.Register(
        checkout::service::WriteOffOrderCoupons,
        [](checkout::AfterCommitCall &call) {
            static const core::SystemClock clock;
            auto provider = services::rpc::HostCallerProvider();
            auto platforms = services::rpc::CoPlatformCoupons::Create(*provider);
            auto centre = services::rpc::CoCouponIssuers::Create(*provider);
            auto orders = localdb::GetPOSOrderService(false);
            calc::coupons::CouponWriteOffContext context{*platforms, *centre, *orders, call.Prompt, clock,
                                                         params::Session().BookCode(),
                                                         params::Session().BranchNum(), WaitWithEvents};
            // A repeat after a restart asks the coupon centre first, so nothing is used twice.
            const bool done = calc::coupons::WriteOffOrderCoupons(call.Saved, true, call.Recovery, true, {}, context);
            checkout::SlotResult result;
            if (!done) {
                result.Outcome = checkout::SlotOutcome::Failed;
                result.Message = "消费券核销未完成，请到交易查询重新核销";
            }
            return result;
        },
        true);
    services.RegisterCheck(checkout::precheck::CheckOrderCouponsRemote,
                           [](model::TPosOrder &order, core::IPrompt &prompt) {
                               static const core::SystemClock clock;
                               auto provider = services::rpc::HostCallerProvider();
                               auto centre = services::rpc::CoCouponIssuers::Create(*provider);
                               return calc::coupons::CheckOrderCouponsRemote(order, prompt, *centre, clock);
                           });
}

} // namespace shell
