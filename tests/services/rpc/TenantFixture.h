// The host's callers (plain http) pointed at a tenant server on loopback, with the log sent to
// a folder of the test's own.
#pragma once

#include "../json/LogCapture.h"
#include "fakecenter/tenant/TenantServer.h"
#include "shell/HostFixture.h"

#include <nlohmann/json.hpp>

#include <string>

namespace services::rpc::testing {

inline constexpr const char *kBook = shell::testing::kTillBook;

class TenantFixture : public json::testing::LogCapture, public shell::testing::HostFixture
{
protected:
    TenantFixture()
        : server(center)
    {
        server.Tenant(kBook);
        center.Start(0);
        config::TClientBizServer section;
        section.KivRetailIp = "127.0.0.1";
        section.SynchIP = "127.0.0.1";
        host = &MakeHost(section);
        for (auto which : {shell::THostServices::Caller::Retail,
                           shell::THostServices::Caller::Sync,
                           shell::THostServices::Caller::Crm})
            AimAtServer(which);
    }

    //! Points the caller at the tenant server (plain http, the default path when it has none).
    void AimAtServer(shell::THostServices::Caller which)
    {
        host->CallerOf(which).Update([&](services::TJsonCallerSettings &s) {
            s.Host = "127.0.0.1";
            s.Port = center.Port();
            s.GzipRequest = false;
            if (s.Path.empty())
                s.Path = "/corvid-pos/JSON-RPC";
        });
    }

    //! Points the main caller at the tenant server too (its rows are on the main caller).
    void PointMainCaller()
    {
        Caller(shell::THostServices::Caller::Center).Update([&](services::TJsonCallerSettings &s) {
            s.Host = "127.0.0.1";
            s.Port = center.Port();
            s.GzipRequest = false;
            if (s.Path.empty())
                s.Path = "/corvid-pos/JSON-RPC";
        });
    }

    services::TJsonCaller &Caller(shell::THostServices::Caller which)
    {
        return host->CallerOf(which);
    }

    //! The params of the last call of the method, compact.
    std::string LastParams(const std::string &method) const
    {
        const auto calls = server.JournalOf(method);
        return calls.empty() ? std::string("<no call>") : calls.back().ParamsText;
    }

    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    shell::THostServices *host = nullptr;
};

} // namespace services::rpc::testing
