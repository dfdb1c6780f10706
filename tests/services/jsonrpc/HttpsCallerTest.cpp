// https endpoints are verified: a loopback TLS server with a certificate made
// here is refused until its certificate is configured as trusted.
#include "core/Exception.h"
#include "services/jsonrpc/TJsonCaller.h"
#include "support/TlsLoopback.h"

#include <gtest/gtest.h>

#include <httplib.h>
#include <memory>

namespace services {
namespace {

TEST(HttpsCaller, VerifiesTheServerCertificate)
{
    testsupport::TlsLoopback server;
    server.Post("/tundraCenter/JSON-RPC", [](const httplib::Request &, httplib::Response &res) {
        res.set_content(R"({"result":"secure"})", "application/json-rpc");
    });
    const int port = server.Start();

    TJsonCaller caller(std::make_shared<TJsonRpcIdentity>());
    caller.Update([&](TJsonCallerSettings &s) {
        s.UseHttps = true;
        s.Host = "127.0.0.1";
        s.Port = port;
        s.Path = "/tundraCenter/JSON-RPC";
        s.ReadTimeout = 10000;
    });
    // Folds the outcomes into one string: an exception becomes "error: " and its text, a reply
    // gives its result, and no result gives "".
    auto call = [&]() -> std::string {
        auto request = GetRpcFunction();
        request->SetMethodName("PosRPC.ping");
        std::shared_ptr<IJsonRpcResult> result;
        try {
            caller.Call(*request, result);
        } catch (const core::Exception &e) {
            return "error: " + e.Text();
        }
        return result && result->GetResult() ? result->GetResult()->get<std::string>() : "";
    };

    const std::string untrusted = call();
    // rfind with position 0 tests whether the text starts with the prefix.
    EXPECT_EQ(untrusted.rfind("error: ", 0), 0u) << untrusted;
    // The empty journal shows that the refusal came before the server handled a request.
    EXPECT_TRUE(server.Journal().empty());

    // The same caller is used again, so the changed setting has to take effect on its next call.
    caller.Update([&](TJsonCallerSettings &s) { s.CaFile = server.CaFile(); });
    EXPECT_EQ(call(), "secure");
    // One entry in total: the refused call left none, the accepted one left this.
    EXPECT_EQ(server.Journal(), std::vector<std::string>{"https POST /tundraCenter/JSON-RPC"});
}

} // namespace
} // namespace services
