/*
 * Holds one random key per key file and uses it to turn short texts into prefixed cipher text and
 * back. The constructor settles the key once, by reading or creating it; after that both
 * conversions are const and work only from that member. Protect always adds the prefix, and
 * Unprotect relies on it to tell cipher text from plain text, so the two must keep agreeing on it.
 */
#include "config/LocalSecret.h"

#include "core/AtomicFile.h"
#include "core/Codec.h"
#include "core/Digest.h"
#include "core/Exception.h"
#include "core/Gbk.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace config {

namespace {

constexpr std::string_view kPrefix = "enc1:";

bool IsHexKey(const std::string &text)
{
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](unsigned char c) {
               return std::isxdigit(c);
           });
}

struct CtxFree
{
    void operator()(EVP_CIPHER_CTX *ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// Strict AES-256-ECB decryption with PKCS#7 checked: nothing when the value does not decrypt.
std::optional<std::string> TryDecrypt(const std::string &key, const std::string &cipher)
{
    // AES works on 16-byte blocks, so any other length cannot be its output. The key is not
    // checked here: OpenSSL reads 32 bytes from it, which the 64 hex digits demanded by IsHexKey
    // supply.
    if (cipher.empty() || cipher.size() % 16 != 0)
        return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx
        || EVP_DecryptInit_ex(ctx.get(),
                              EVP_aes_256_ecb(),
                              nullptr,
                              reinterpret_cast<const unsigned char *>(key.data()),
                              nullptr)
               != 1)
        return std::nullopt;
    // OpenSSL may need one block more than the input. For 32 cipher bytes, Update yields 16 and
    // Final up to 15 more.
    std::string out(cipher.size() + 16, '\0');
    int n = 0;
    int last = 0;
    if (EVP_DecryptUpdate(ctx.get(),
                          reinterpret_cast<unsigned char *>(out.data()),
                          &n,
                          reinterpret_cast<const unsigned char *>(cipher.data()),
                          static_cast<int>(cipher.size()))
            != 1
        || EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(out.data()) + n, &last)
               != 1)
        return std::nullopt;
    out.resize(static_cast<std::size_t>(n + last));
    return out;
}

} // namespace

LocalSecret::LocalSecret(const std::filesystem::path &keyFile)
{
    if (const auto text = core::ReadWholeFile(keyFile)) {
        // The file is written with a line end, which would make 65 characters and fail the length
        // test if it were not trimmed.
        std::string key(core::TrimControl(*text));
        if (IsHexKey(key)) {
            m_hexKey = key;
            return;
        }
    }
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw core::Exception("无法生成本机密钥");
    // A fresh key cannot recover values protected under an earlier one.
    m_hexKey = core::ToHex(std::string_view(reinterpret_cast<const char *>(bytes), sizeof bytes));
    core::WriteFileAtomically(keyFile,
                              m_hexKey + "\n",
                              std::filesystem::perms::owner_read
                                  | std::filesystem::perms::owner_write);
}

std::string LocalSecret::Protect(std::string_view plain) const
{
    if (plain.empty())
        return {};
    return std::string(kPrefix) + core::EncryptWithHexKey(plain, m_hexKey);
}

std::string LocalSecret::Unprotect(std::string_view stored) const
{
    if (!stored.starts_with(kPrefix))
        return std::string(stored);
    const std::string_view hex = stored.substr(kPrefix.size());
    if (hex.size() % 2 != 0
        || !std::all_of(hex.begin(), hex.end(), [](unsigned char c) { return std::isxdigit(c); }))
        return std::string(stored);
    const auto plain =
        TryDecrypt(core::HexTextToStr(core::TrimControl(m_hexKey)), core::HexTextToStr(hex));
    if (!plain)
        return std::string(stored);
    // The decrypted bytes are taken as GBK, while callers get UTF-8.
    return core::GbkToUtf8(*plain, core::GbkMode::Lenient);
}

} // namespace config
