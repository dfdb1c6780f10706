// A program folder of its own with a downloader over two roads: data files from a file server
// on loopback (the real fetch of the till), and the https addresses of the code and its signed
// manifest from local copies by address (what matters there is the check, not the transfer).
// The manifest's key pair is made by the test.
#pragma once

#include "core/AtomicFile.h"
#include "core/Base64.h"
#include "shell/downloads/DownloadsManifest.h"
#include "shell/downloads/ResourceDownloader.h"
#include "shell_main/AiBundleServer.h"
#include "support/DeviceFakes.h"
#include "support/TempDir.h"

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace shell::downloads::testing {

namespace fs = std::filesystem;

//! An Ed25519 key pair made for one test.
class TestSigningKey
{
public:
    TestSigningKey()
        : m_key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free)
    {}

    //! The public key as the setting holds it (base64 of the 32 bytes).
    std::string PublicKeyText() const
    {
        std::string raw(32, '\0');
        std::size_t size = raw.size();
        EVP_PKEY_get_raw_public_key(m_key.get(), reinterpret_cast<unsigned char *>(raw.data()), &size);
        return core::EncodeBase64Str(raw);
    }
    //! The detached signature of the text as base64.
    std::string Sign(const std::string &text) const
    {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, m_key.get());
        std::string sig(64, '\0');
        std::size_t size = sig.size();
        EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(sig.data()), &size,
                       reinterpret_cast<const unsigned char *>(text.data()), text.size());
        return core::EncodeBase64Str(sig);
    }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> m_key;
};

inline std::string DownloadsTestText(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string Sha256Of(const std::string &bytes)
{
    testsupport::TempDir dir;
    core::WriteFileAtomically(dir / "f", bytes);
    return FileSha256Text(dir / "f");
}

class DownloadsTest : public ::testing::Test
{
public:
    static constexpr const char *kCodeHost = "code.test";

    //! The downloader: data over loopback, code from the local copies under https.
    TResourceDownloader Downloader()
    {
        TDownloaderEnv env;
        env.ProgramDir = dir.Path();
        env.Hosts.Resource = resourceHost;
        env.Hosts.Update = kCodeHost;
        env.Hosts.Https = https;
        env.Hosts.DownloadsPublicKey = publicKey;
        env.Transport = DefaultDownloadTransport();
        const auto loopback = env.Transport;
        env.Transport.FetchFile = [this, loopback](const std::string &url, const fs::path &target, std::string &error) {
            asked.push_back(url);
            const auto copy = copies.find(url);
            if (copy != copies.end()) {
                core::WriteFileAtomically(target, copy->second);
                return true;
            }
            if (url.rfind("http://" + server.Host(), 0) == 0)
                return loopback.FetchFile(url, target, error);
            error = "404";
            return false;
        };
        env.Transport.FetchText = [this](const std::string &url, std::string &error) -> std::optional<std::string> {
            asked.push_back(url);
            const auto copy = copies.find(url);
            if (copy == copies.end()) {
                error = "404";
                return std::nullopt;
            }
            return copy->second;
        };
        if (unpack)
            env.Transport.UnpackAll = unpack;
        return TResourceDownloader(std::move(env));
    }

    //! Serves a code file on the resource host path and names it in the signed manifest.
    void Publish(const std::string &path, const std::string &name, const std::string &bytes)
    {
        copies["https://" + resourceHost + path] = bytes;
        entries[name] = Sha256Of(bytes);
        SignManifest();
    }
    void SignManifest()
    {
        std::string text;
        for (const auto &[name, digest] : entries)
            text += digest + "  " + name + "\n";
        const std::string url = std::string("https://") + kCodeHost + kDownloadsManifestPath;
        copies[url] = text;
        copies[url + kDownloadsSignatureSuffix] = key.Sign(text);
    }
    std::size_t AskedFor(const std::string &url) const
    {
        return static_cast<std::size_t>(std::count(asked.begin(), asked.end(), url));
    }
    void Write(const std::string &name, const std::string &bytes)
    {
        fs::create_directories((dir / name).parent_path());
        core::WriteFileAtomically(dir / name, bytes);
    }
    bool Exists(const std::string &name) const { return fs::exists(dir / name); }
    std::string Text(const std::string &name) const { return DownloadsTestText(dir / name); }

    testsupport::TempDir dir;
    ::shell::testing::AiBundleServer server;
    testsupport::LogCapture logs;
    TestSigningKey key;
    std::string publicKey = key.PublicKeyText();
    //! The data host on loopback; code addresses on it are served from the local copies.
    std::string resourceHost = server.Host();
    bool https = true;
    std::map<std::string, std::string> copies;
    std::map<std::string, std::string> entries;
    std::vector<std::string> asked;
    std::function<bool(const fs::path &, const fs::path &, std::string &)> unpack;
};

} // namespace shell::downloads::testing
