// A host over a fresh application context, with the ClientBizServer section a test writes.
#pragma once

#include "config/AppPaths.h"
#include "shell/AppContext.h"
#include "shell/HostServices.h"
#include "support/TempDir.h"

#include <memory>

namespace shell::testing {

inline constexpr const char *kTillBook = "4020";

class HostFixture
{
public:
    HostFixture()
        : app(config::AppPaths(dir.Path(), dir / "FrontTill"))
        , identity(std::make_shared<services::TJsonRpcIdentity>())
    {}

    //! Plain http so the loopback stand-in can answer; the callers use the test's identity.
    THostServices &MakeHost(const config::TClientBizServer &server,
                            bool omsRefundDiff = false,
                            THostSettings settings = PlainSettings(),
                            THostHooks hooks = {})
    {
        hostServices.reset();
        hostServices = std::make_unique<THostServices>(
            app, server, kTillBook, omsRefundDiff, std::move(settings), std::move(hooks), identity);
        return *hostServices;
    }

    static THostSettings PlainSettings()
    {
        THostSettings s;
        s.UseHttps = false;
        s.ThirdPartHost = "thirdpart.example";
        s.ThirdPartTestHost = "thirdpart-test.example";
        s.GlacierPosHost = "glacier.example";
        s.GlacierPosTestHost = "glacier-test.example";
        s.QzqzCardHost = "qzqz.example";
        s.QzqzCardTestHost = "qzqz-test.example";
        s.RetiredCentreHosts = {{"old-centre.example", "centre.example"}};
        s.RetiredOnlineOrderHosts = {{"old-oms.example", "oms.example"}};
        return s;
    }

    testsupport::TempDir dir;
    TAppContext app;
    std::shared_ptr<services::TJsonRpcIdentity> identity;
    std::unique_ptr<THostServices> hostServices;
};

} // namespace shell::testing
