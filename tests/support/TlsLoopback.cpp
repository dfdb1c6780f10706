#include "support/TlsLoopback.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <stdexcept>

namespace testsupport {

namespace {

void TlsWritePem(const std::string &file, const std::function<int(FILE *)> &write)
{
    std::unique_ptr<FILE, decltype(&std::fclose)> out(std::fopen(file.c_str(), "wb"), std::fclose);
    if (!out || write(out.get()) != 1)
        throw std::runtime_error("cannot write " + file);
}

//! A self-signed certificate for 127.0.0.1 that may also act as its own CA.
void TlsMakeCertificate(const std::string &certFile, const std::string &keyFile)
{
    // EVP_EC_gen's macro casts the curve's name to a writable string; a buffer of our own keeps
    // a string literal's constness from being cast away
    char curve[] = "prime256v1";
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen(curve), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
    if (!key || !cert)
        throw std::runtime_error("cannot make a test certificate");
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"), -1,
                               -1, 0);
    X509_set_issuer_name(cert.get(), name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
    for (const auto &[nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                                     std::pair{NID_basic_constraints, "critical,CA:TRUE"},
                                     std::pair{NID_key_usage, "critical,digitalSignature,keyCertSign"}}) {
        X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        if (!ext)
            throw std::runtime_error("cannot make a test certificate");
        X509_add_ext(cert.get(), ext, -1);
        X509_EXTENSION_free(ext);
    }
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) <= 0)
        throw std::runtime_error("cannot sign the test certificate");
    TlsWritePem(certFile, [&](FILE *out) { return PEM_write_X509(out, cert.get()); });
    TlsWritePem(keyFile, [&](FILE *out) {
        return PEM_write_PrivateKey(out, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
}

} // namespace

TlsLoopback::TlsLoopback()
    : m_certFile((m_dir / "server.pem").string())
    , m_keyFile((m_dir / "server.key").string())
{
    TlsMakeCertificate(m_certFile, m_keyFile);
    m_server = std::make_unique<httplib::SSLServer>(m_certFile.c_str(), m_keyFile.c_str());
    if (!m_server->is_valid())
        throw std::runtime_error("the loopback TLS server cannot use its certificate");
    m_server->set_logger([this](const httplib::Request &req, const httplib::Response &) {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_journal.push_back("https " + req.method + " " + req.path);
    });
}

TlsLoopback::~TlsLoopback()
{
    Stop();
}

void TlsLoopback::Get(const std::string &pattern, Handler handler)
{
    m_server->Get(pattern, std::move(handler));
}

void TlsLoopback::Post(const std::string &pattern, Handler handler)
{
    m_server->Post(pattern, std::move(handler));
}

int TlsLoopback::Start()
{
    if (m_thread.joinable())
        throw std::runtime_error("the loopback TLS server is already started");
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        throw std::runtime_error("the loopback TLS server cannot bind a port");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // a stop before the loop runs would be lost: start returns once it runs
    while (!m_server->is_running())
        std::this_thread::yield();
    return m_port;
}

void TlsLoopback::Stop()
{
    if (m_thread.joinable()) {
        m_server->stop();
        m_thread.join();
    }
}

std::string TlsLoopback::BaseUrl() const
{
    return "https://127.0.0.1:" + std::to_string(m_port);
}

std::vector<std::string> TlsLoopback::Journal() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_journal;
}

} // namespace testsupport
