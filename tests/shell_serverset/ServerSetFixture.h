// The tenant proxy of fakecenter's tenant server behind an https server on loopback (a test
// certificate the caller trusts through CaFile), a program folder of its own with Config.xml
// and the update clients' files, and the till's log.
#pragma once

#include "core/AtomicFile.h"
#include "core/DateUtils.h"
#include "core/TDateTime.h"
#include "fakecenter/FakeCenter.h"
#include "fakecenter/tenant/TenantProxyRoutes.h"
#include "fakecenter/tenant/TenantServer.h"
#include "services/proxy/TenantProxy.h"
#include "support/DeviceFakes.h"
#include "support/TempDir.h"
#include "support/TlsLoopback.h"

#include <gtest/gtest.h>

#include <httplib.h>
#include <memory>
#include <string>

namespace shell::serversettest {

inline constexpr const char *kTenant = "1001";
// Used by the proxy's script and by the till's settings alike. A test that wants a mismatch can
// pass another key to Script().
inline constexpr const char *kKey = "Tenant-Signing-Key-9";
//! 2023-11-14 22:13:20 UTC as the servers read the till's clock.
inline constexpr std::int64_t kStampMillis = 1700000000000;

//! A whole server set as the proxy publishes it.
inline nlohmann::json SampleSet()
{
    // Returned by value, so a test can change or erase fields without touching another test's set.
    // Some fields are empty and the gateway addresses carry their scheme on purpose: the copy into
    // Config.xml has rules for both.
    return {{"bookProxyId", "77"},
            {"bookProxyName", "华东一区"},
            {"bookProxyRemoteServer", "biz.example.test"},
            {"bookProxyPort", 30000},
            {"bookProxyUpdateServer", "u"},
            {"bookProxyUpdatePortStart", 8090},
            {"bookProxyUpdatePortEnd", 8093},
            {"bookProxyUpdateChannel", "STABLE"},
            {"bookProxySynchRemoteServer", "sync.example.test"},
            {"bookProxyCardRemoteServer", ""},
            {"bookProxyPayServer", "pay.example.test:8443"},
            {"bookProxyMinipayServer", ""},
            {"bookProxyPayHide", "7,9"},
            {"bookProxyPayHideBranchs", "3"},
            {"bookProxyPosPort", 18080},
            {"bookProxyMeadowGatewayUrl", "http://kiv.example.test/retail"},
            {"bookProxyPosGatewayUrl", "https://gw.example:9443/pos"},
            {"bookProxyDeployEnvironment", "PROD"}};
}

// Gives a test a signed https path to the tenant server: the caller talks to tls, whose handler
// passes the request on to center over plain http. center is declared first and tls after it, so
// on the way down the front goes before the server it forwards to.
class ServerSetFixture : public ::testing::Test
{
protected:
    ServerSetFixture()
        : tenants(center, {fakecenter::kTenantProxyPath})
    {
        center.Start(0);
        httplib::Client(std::string("127.0.0.1"), center.Port()).Get("/ping");
        // the https front: every request goes on to the tenant server as it came
        tls.Post(
            fakecenter::kTenantProxyPath,
            [this](const httplib::Request &req, httplib::Response &res) {
                httplib::Client inner("127.0.0.1", center.Port());
                // If the tenant server takes longer than one second, the inner call fails and the
                // front answers 502.
                inner.set_read_timeout(1, 0);
                httplib::Headers headers;
                // Host and Content-Length are left to the inner client, which sets them for its
                // own connection. The REMOTE_ and LOCAL_ entries are not from the caller:
                // httplib's server adds them to the headers it received.
                for (const auto &[name, value] : req.headers)
                    if (name != "Host" && name != "Content-Length" && name != "REMOTE_ADDR"
                        && name != "REMOTE_PORT" && name != "LOCAL_ADDR" && name != "LOCAL_PORT")
                        headers.emplace(name, value);
                const auto reply =
                    inner.Post(req.path, headers, req.body, req.get_header_value("Content-Type"));
                // No reply at all becomes a 502. A reply with an error status is a reply, and is
                // passed on below with its status and body.
                if (!reply) {
                    res.status = 502;
                    return;
                }
                res.status = reply->status;
                res.set_content(reply->body, reply->get_header_value("Content-Type"));
            });
        tls.Start();
        Script();
    }

    //! The tenant's proxy answers; the key defaults to the till's.
    void Script(nlohmann::json set = SampleSet(),
                nlohmann::json saleInfo = {{"phone", "4001234567"}, {"qrcodeUrl", ""}},
                std::string key = kKey)
    {
        // May be called again in the middle of a test; the new script then stands in place of the
        // earlier one for this tenant.
        fakecenter::TenantProxyScript script;
        script.SigningKey = std::move(key);
        script.SystemBookProxy = std::move(set);
        script.SaleInfo = std::move(saleInfo);
        script.PayImageUrl = "https://pay.example.test/qr/1.png";
        script.UserCenterClientUrl = "https://uc.example.test/client?t=1";
        fakecenter::SetTenantProxy(tenants.Tenant(kTenant), script);
    }

    services::proxy::TTenantProxySettings ProxySettings() const
    {
        services::proxy::TTenantProxySettings s;
        s.Host = "127.0.0.1:" + std::to_string(tls.Port());
        // Both hosts lead to the same front, so a call with the test flag set is answered as well.
        s.TestHost = s.Host;
        s.CaFile = tls.CaFile();
        s.BookCode = kTenant;
        s.SigningKey = kKey;
        // The fixed clock shows local time eight hours ahead of UTC: 28800000 ms are 8 hours, so
        // 22:13:20 UTC reads as 06:13:20 on the next day. With the fixed nonce, the time and nonce
        // of a request are the same in every run.
        s.Clock = std::make_shared<core::FixedClock>(
            core::UnixMillisToDateTime(kStampMillis + 28800000, false));
        s.Nonce = [] { return std::string("ABC"); };
        return s;
    }

    fakecenter::FakeCenter center;
    fakecenter::TenantServer tenants;
    testsupport::TlsLoopback tls;
    testsupport::TempDir dir;
    testsupport::LogCapture log;
};

} // namespace shell::serversettest
