/*
 * Computes MD5 and HMAC-SHA-256 through OpenSSL and writes digests as hexadecimal text. Input in
 * memory is hashed in one call, while a file goes through a streaming context block by block. Raw
 * digests may contain zero bytes, so their strings are built with an explicit length. An OpenSSL
 * failure throws Exception, but a file that cannot be read gives an empty text.
 */
#include "core/Digest.h"

#include "core/Exception.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <fstream>
#include <memory>

namespace core {

std::string Md5Bytes(std::string_view bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1)
        throw Exception("MD5 digest failed");
    return std::string(reinterpret_cast<const char *>(digest), length);
}

std::string HmacSha256(std::string_view key, std::string_view bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), digest, &length))
        throw Exception("HMAC-SHA-256 failed");
    return std::string(reinterpret_cast<const char *>(digest), length);
}

std::string ToHex(std::string_view bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    // The unsigned type keeps bytes from 0x80 up from becoming negative indexes: 0xAF gives 10 and
    // 15, so "af".
    for (unsigned char c : bytes) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    return hex;
}

std::string Md5Hex(std::string_view bytes)
{
    return ToHex(Md5Bytes(bytes));
}

std::string FileMd5Text(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return {};
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1)
        throw Exception("MD5 digest failed");
    char buffer[64 * 1024];
    // The last, short read sets the stream's fail state, yet gcount() still reports its bytes, so
    // they are hashed before the loop ends.
    while (in) {
        in.read(buffer, sizeof buffer);
        const std::streamsize got = in.gcount();
        if (got > 0 && EVP_DigestUpdate(context.get(), buffer, static_cast<std::size_t>(got)) != 1)
            throw Exception("MD5 digest failed");
    }
    // Reaching the end of the file is normal here; a real read error must not yield the digest of
    // a partial file.
    if (in.bad())
        return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
        throw Exception("MD5 digest failed");
    return ToHex(std::string_view(reinterpret_cast<const char *>(digest), length));
}

} // namespace core
