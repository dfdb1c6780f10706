// A tenant server on loopback with a host whose retail and main callers point at it, for the
// login tests that reach the servers.
#pragma once

#include "fakecenter/tenant/TenantServer.h"
#include "shell/HostFixture.h"

namespace shell::logintest {

struct TenantLoopback
{
    TenantLoopback()
    {
        server.Tenant(testing::kTillBook);
        center.Start(0);
        config::TClientBizServer section;
        section.KivRetailIp = "127.0.0.1";
        section.SynchIP = "127.0.0.1";
        host = &hosts.MakeHost(section);
        for (auto which : {THostServices::Caller::Retail, THostServices::Caller::Sync,
                           THostServices::Caller::Crm, THostServices::Caller::Center})
            host->CallerOf(which).Update([&](services::TJsonCallerSettings &s) {
                s.Host = "127.0.0.1";
                s.Port = center.Port();
                s.GzipRequest = false;
                if (s.Path.empty())
                    s.Path = "/corvid-pos/JSON-RPC";
            });
    }

    fakecenter::TenantState &Tenant() { return server.Tenant(testing::kTillBook); }

    fakecenter::FakeCenter center;
    fakecenter::TenantServer server{center};
    testing::HostFixture hosts;
    THostServices *host = nullptr;
};

} // namespace shell::logintest
