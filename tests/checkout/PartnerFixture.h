// The partner card programmes' tests: the tenant server on loopback with its ledger "partner",
// the till's gift-card client over it, and the refunds' waits on a manual scheduler.
#pragma once

#include "CheckoutFixture.h"
#include "OnlinePayFixture.h"
#include "ScriptedDialogs.h"
#include "checkout/partners/PartnerRefunds.h"
#include "fakecenter/tenant/TenantServer.h"
#include "services/rpc/GiftRpcService.h"
#include "support/DeviceFakes.h"

#include <chrono>

namespace checkouttest {

class PartnerTest : public TenderTest
{
protected:
    PartnerTest()
        : server(center)
    {
        server.Tenant("4021");
        services::testing::StartServing(center);
        till.PointAt(center.Port());
        till.callers.Callers[services::TJsonCallerKind::Channel] = &till.centre;
    }

    fakecenter::TenantState &Tenant() { return server.Tenant("4021"); }
    fakecenter::PeerLedger &Ledger() { return Tenant().Ledger("partner"); }
    std::unique_ptr<services::rpc::IGiftRpcService> Gift()
    {
        return services::rpc::CoGiftRpcService::Create(till.callers);
    }
    std::size_t Calls(const std::string &method) { return server.JournalOf(method).size(); }

    //! The refunds' parts over the tenant server; `waited` adds up their waits.
    checkout::PartnerRefundPorts RefundPorts()
    {
        using namespace std::chrono_literals;
        checkout::PartnerRefundPorts ports;
        ports.Gift = [this] { return Gift(); };
        ports.Scheduler = &scheduler;
        ports.RunUntil = [this](const std::function<bool()> &due) {
            while (!due()) {
                scheduler.Advance(250ms);
                waited += 250ms;
            }
        };
        return ports;
    }

    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    params::testing::OnlinePayTill till;
    testsupport::ManualScheduler scheduler;
    std::chrono::milliseconds waited{0};
};

} // namespace checkouttest
