// https endpoints are verified: a loopback TLS server with a certificate made
// here is refused until its certificate is configured as trusted.
#include "core/Exception.h"
#include "services/jsonrpc/TJsonCaller.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <httplib.h>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <thread>

namespace services {
namespace {

// A self-signed certificate for 127.0.0.1 that may also act as its own CA.
void MakeCertificate(const std::string &certFile, const std::string &keyFile)
{
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("prime256v1"),
                                                            EVP_PKEY_free);
    ASSERT_TRUE(key);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(
        name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
    for (const auto &[nid, value] :
         {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
          std::pair{NID_basic_constraints, "critical,CA:TRUE"},
          std::pair{NID_key_usage, "critical,digitalSignature,keyCertSign"}}) {
        X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        ASSERT_NE(ext, nullptr);
        X509_add_ext(cert.get(), ext, -1);
        X509_EXTENSION_free(ext);
    }
    ASSERT_GT(X509_sign(cert.get(), key.get(), EVP_sha256()), 0);

    FILE *out = std::fopen(certFile.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    PEM_write_X509(out, cert.get());
    std::fclose(out);
    out = std::fopen(keyFile.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    PEM_write_PrivateKey(out, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(out);
}

TEST(HttpsCaller, VerifiesTheServerCertificate)
{
    testsupport::TempDir dir;
    const std::string certFile = (dir / "server.pem").string();
    const std::string keyFile = (dir / "server.key").string();
    MakeCertificate(certFile, keyFile);
    ASSERT_FALSE(HasFatalFailure());

    httplib::SSLServer server(certFile.c_str(), keyFile.c_str());
    ASSERT_TRUE(server.is_valid());
    server.Post("/tundraCenter/JSON-RPC", [](const httplib::Request &, httplib::Response &res) {
        res.set_content(R"({"result":"secure"})", "application/json-rpc");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { server.listen_after_bind(); });

    TJsonCaller caller(std::make_shared<TJsonRpcIdentity>());
    caller.Update([&](TJsonCallerSettings &s) {
        s.UseHttps = true;
        s.Host = "127.0.0.1";
        s.Port = port;
        s.Path = "/tundraCenter/JSON-RPC";
        s.ReadTimeout = 10000;
    });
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
    EXPECT_EQ(untrusted.rfind("error: ", 0), 0u) << untrusted;

    caller.Update([&](TJsonCallerSettings &s) { s.CaFile = certFile; });
    EXPECT_EQ(call(), "secure");

    server.stop();
    serving.join();
}

} // namespace
} // namespace services
