#include "shell/downloads/DownloadsManifest.h"

#include "core/Base64.h"
#include "core/Codec.h"
#include "core/Digest.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <memory>

namespace shell::downloads {

namespace {

bool ManifestIsHex(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

//! The raw bytes of a key or signature text of `size` bytes; "" when it is neither form.
std::string ManifestRawBytes(std::string_view text, std::size_t size)
{
    text = core::TrimControl(text);
    if (text.size() == size * 2 && ManifestIsHex(text))
        return core::HexTextToStr(text);
    const std::string bytes = core::Base64DecodeStr(text);
    if (bytes.size() == size && core::EncodeBase64Str(bytes) == text)
        return bytes;
    return {};
}

} // namespace

std::string FileSha256Text(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return {};
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
        return {};
    std::array<char, 64 * 1024> buffer{};
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto got = in.gcount();
        if (got > 0 && EVP_DigestUpdate(ctx.get(), buffer.data(), static_cast<std::size_t>(got)) != 1)
            return {};
    }
    if (!in.eof())
        return {};
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx.get(), digest.data(), &length) != 1)
        return {};
    return core::ToHex(std::string_view(reinterpret_cast<const char *>(digest.data()), length));
}

bool VerifyDetachedSignature(std::string_view publicKey,
                             std::string_view message,
                             std::string_view signature,
                             std::string &reason)
{
    const std::string key = ManifestRawBytes(publicKey, 32);
    if (key.empty()) {
        reason = "公钥格式无效";
        return false;
    }
    const std::string sig = ManifestRawBytes(signature, 64);
    if (sig.empty()) {
        reason = "签名格式无效";
        return false;
    }
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char *>(key.data()), key.size()),
        &EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!pkey || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) {
        reason = "公钥无法使用";
        return false;
    }
    const int ok = EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(sig.data()), sig.size(),
                                    reinterpret_cast<const unsigned char *>(message.data()), message.size());
    if (ok != 1) {
        reason = "签名不符";
        return false;
    }
    return true;
}

std::map<std::string, std::string> ParseDownloadsManifest(std::string_view text)
{
    std::map<std::string, std::string> entries;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = core::TrimControl(text.substr(start, end - start));
        start = end + 1;
        const std::size_t gap = line.find_first_of(" \t");
        if (gap != 64 || !ManifestIsHex(line.substr(0, 64)))
            continue;
        std::string_view name = line.substr(gap);
        name = core::TrimControl(name);
        if (!name.empty() && name.front() == '*')
            name.remove_prefix(1);
        if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\:") != std::string_view::npos)
            continue;
        std::string digest(line.substr(0, 64));
        std::transform(digest.begin(), digest.end(), digest.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        entries.emplace(std::string(name), std::move(digest));
    }
    return entries;
}

} // namespace shell::downloads
