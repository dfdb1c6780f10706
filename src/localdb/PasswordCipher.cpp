#include "localdb/PasswordCipher.h"

#include "core/Exception.h"

#include <algorithm>
#include <memory>
#include <openssl/evp.h>
#include <vector>

namespace localdb {

namespace {

std::string_view TrimView(std::string_view text)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

//! Hexadecimal digits two at a time; other characters skipped, an unpaired last digit dropped.
std::vector<unsigned char> HexBytes(std::string_view text)
{
    std::vector<unsigned char> bytes;
    int high = -1;
    for (char c : text) {
        const int v = HexValue(c);
        if (v < 0)
            continue;
        if (high < 0) {
            high = v;
        } else {
            bytes.push_back(static_cast<unsigned char>(high * 16 + v));
            high = -1;
        }
    }
    return bytes;
}

const EVP_CIPHER *CipherFor(std::size_t keyLength)
{
    switch (keyLength) {
    case 16:
        return EVP_aes_128_ecb();
    case 24:
        return EVP_aes_192_ecb();
    case 32:
        return EVP_aes_256_ecb();
    default:
        throw core::Exception("The password-store key must have 32, 48 or 64 hexadecimal digits");
    }
}

std::vector<unsigned char> RunCipher(const std::vector<unsigned char> &key,
                                     const std::vector<unsigned char> &input,
                                     bool encrypt)
{
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    if (!ctx
        || EVP_CipherInit_ex(
               ctx.get(), CipherFor(key.size()), nullptr, key.data(), nullptr, encrypt ? 1 : 0)
               != 1)
        throw core::Exception("Cipher initialisation failed");
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0); // padding is ours, as the stored form wants it
    std::vector<unsigned char> output(input.size() + 16);
    int written = 0;
    int last = 0;
    if (EVP_CipherUpdate(
            ctx.get(), output.data(), &written, input.data(), static_cast<int>(input.size()))
            != 1
        || EVP_CipherFinal_ex(ctx.get(), output.data() + written, &last) != 1)
        throw core::Exception("Cipher failed");
    output.resize(static_cast<std::size_t>(written + last));
    return output;
}

} // namespace

std::string EncryptWithHexKey(std::string_view plain, std::string_view hexKey)
{
    const std::vector<unsigned char> key = HexBytes(TrimView(hexKey));
    const std::string_view text = TrimView(plain);
    std::vector<unsigned char> input(text.begin(), text.end());
    const std::size_t pad = 16 - input.size() % 16;
    input.insert(input.end(), pad, static_cast<unsigned char>(pad));
    const std::vector<unsigned char> output = RunCipher(key, input, true);
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(output.size() * 2);
    for (unsigned char b : output) {
        hex.push_back(kDigits[b >> 4]);
        hex.push_back(kDigits[b & 15]);
    }
    return hex;
}

std::string DecryptWithHexKey(std::string_view cipher, std::string_view hexKey, bool lower)
{
    const std::vector<unsigned char> key = HexBytes(TrimView(hexKey));
    const std::vector<unsigned char> input = HexBytes(TrimView(cipher));
    if (input.size() % 16 != 0)
        throw core::Exception("The enciphered text is not a whole number of blocks");
    std::vector<unsigned char> output = RunCipher(key, input, false);
    if (!output.empty()) {
        const unsigned n = output.back();
        if (n >= 1 && n <= 16 && n <= output.size()
            && std::all_of(output.end() - n, output.end(), [n](unsigned char b) { return b == n; }))
            output.resize(output.size() - n);
    }
    std::string result;
    for (unsigned char b : output) {
        if (b == ' ')
            continue;
        char c = static_cast<char>(b);
        if (lower && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        result.push_back(c);
    }
    return result;
}

} // namespace localdb
