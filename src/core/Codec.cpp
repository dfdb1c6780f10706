#include "core/Codec.h"

#include "core/AsciiText.h"
#include "core/Base64.h"
#include "core/Digest.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Gbk.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <istream>
#include <iterator>
#include <memory>
#include <openssl/evp.h>
#include <ostream>
#include <sstream>

namespace core {

namespace {

constexpr char kUpperHex[] = "0123456789ABCDEF";

// A key given as hexadecimal text: pairs of digits, everything else skipped, a lone last digit
// dropped.
std::string HexKeyBytes(std::string_view text)
{
    std::string bytes;
    int high = -1;
    for (char c : text) {
        const int v = HexDigitValue(c);
        if (v < 0)
            continue;
        if (high < 0) {
            high = v;
        } else {
            bytes.push_back(static_cast<char>(high * 16 + v));
            high = -1;
        }
    }
    return bytes;
}

const EVP_CIPHER *CipherFor(std::size_t keySize)
{
    switch (keySize) {
    case 16:
        return EVP_aes_128_ecb();
    case 24:
        return EVP_aes_192_ecb();
    case 32:
        return EVP_aes_256_ecb();
    default:
        throw EConvertError(Format("Invalid key length %d", static_cast<int>(keySize)));
    }
}

struct CtxFree
{
    void operator()(EVP_CIPHER_CTX *ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

std::string AesEcb(std::string_view key, std::string_view input, bool encrypt)
{
    const EVP_CIPHER *cipher = CipherFor(key.size());
    if (input.size() % 16 != 0)
        throw EConvertError("Invalid cipher text length");
    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx
        || EVP_CipherInit_ex(ctx.get(),
                             cipher,
                             nullptr,
                             reinterpret_cast<const unsigned char *>(key.data()),
                             nullptr,
                             encrypt ? 1 : 0)
               != 1)
        throw Exception("AES initialisation failed");
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    std::string out(input.size() + 16, '\0');
    int written = 0;
    int last = 0;
    if (EVP_CipherUpdate(ctx.get(),
                         reinterpret_cast<unsigned char *>(out.data()),
                         &written,
                         reinterpret_cast<const unsigned char *>(input.data()),
                         static_cast<int>(input.size()))
            != 1
        || EVP_CipherFinal_ex(
               ctx.get(), reinterpret_cast<unsigned char *>(out.data()) + written, &last)
               != 1)
        throw Exception("AES failed");
    out.resize(static_cast<std::size_t>(written + last));
    return out;
}

std::string PadBlocks(std::string bytes, bool pkcs7)
{
    const std::size_t n = 16 - bytes.size() % 16;
    bytes.append(n, pkcs7 ? static_cast<char>(n) : '\0');
    return bytes;
}

std::string EncryptBytes(std::string_view plain, const std::string &key, bool pkcs7)
{
    const std::string plainBytes = Utf8ToGbk(TrimControl(plain), GbkMode::Lenient);
    return ToHex(AesEcb(key, PadBlocks(plainBytes, pkcs7), true));
}

std::string ReplaceAll(std::string text, std::string_view what)
{
    for (std::size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos))
        text.erase(pos, what.size());
    return text;
}

void AppendUtf8(std::string &out, unsigned code)
{
    if (code >= 0xD800 && code <= 0xDFFF) {
        // A lone surrogate is no character; GBK would show it as "?" too.
        out.push_back('?');
    } else if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

} // namespace

std::string_view TrimControl(std::string_view text)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20)
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20)
        text.remove_suffix(1);
    return text;
}

std::string StreamToString(std::istream &stream)
{
    stream.clear();
    stream.seekg(0);
    std::string bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    return bytes;
}

void StringToStream(std::string_view bytes, std::ostream &stream)
{
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string StreamToBase64Text(std::istream *stream)
{
    if (!stream)
        return {};
    const std::string encoded = EncodeBase64Str(StreamToString(*stream));
    std::string text;
    text.reserve(encoded.size() + encoded.size() / 76 * 2);
    for (std::size_t pos = 0; pos < encoded.size(); pos += 76) {
        const std::string_view line = std::string_view(encoded).substr(pos, 76);
        text.append(line);
        if (line.size() == 76)
            text.append("\r\n");
    }
    return text;
}

void Base64TextToStream(std::string_view text, std::iostream &stream)
{
    if (TrimControl(text).empty())
        return;
    StringToStream(Base64DecodeStr(text), stream);
    stream.clear();
    stream.seekg(0);
    stream.seekp(0);
}

std::string FileToBase64(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw EInOutError(Format("Cannot open file \"%s\"", file.string()));
    return EncodeBase64Str(StreamToString(in));
}

std::vector<std::uint8_t> StrToBytes(std::string_view text)
{
    const std::string bytes = Utf8ToGbk(text, GbkMode::Lenient);
    return {bytes.begin(), bytes.end()};
}

std::string StrToHexDump(std::string_view text)
{
    const std::string bytes = Utf8ToGbk(text, GbkMode::Lenient);
    std::string dump;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            dump.push_back(' ');
        const auto b = static_cast<unsigned char>(bytes[i]);
        dump.push_back(kUpperHex[b >> 4]);
        dump.push_back(kUpperHex[b & 0xF]);
    }
    return dump;
}

std::string HexTextToStr(std::string_view text)
{
    std::string bytes;
    std::size_t i = 0;
    while (i < text.size()) {
        const int high = HexDigitValue(text[i]);
        if (high < 0) {
            ++i;
            continue;
        }
        const int low = i + 1 < text.size() ? HexDigitValue(text[i + 1]) : -1;
        bytes.push_back(static_cast<char>(low >= 0 ? high * 16 + low : high));
        i += 2;
    }
    return bytes;
}

std::string UrlEncodeUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size() * 3);
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        out.push_back('%');
        out.push_back(kUpperHex[b >> 4]);
        out.push_back(kUpperHex[b & 0xF]);
    }
    return out;
}

bool HasPrivateUseChar(std::string_view text)
{
    return UrlEncodeUtf8(text).find("%EE") != std::string::npos;
}

std::string Md5LowerHex(std::string_view text)
{
    return Md5Hex(Utf8ToGbk(text, GbkMode::Lenient));
}

std::string StrToMd5(std::string_view text)
{
    std::string digest = Md5LowerHex(text);
    std::transform(digest.begin(), digest.end(), digest.begin(), [](unsigned char c) {
        return static_cast<char>(std::toupper(c));
    });
    return digest;
}

std::string EncryptWithHexKey(std::string_view plain, std::string_view hexKey)
{
    return EncryptBytes(plain, HexKeyBytes(TrimControl(hexKey)), true);
}

std::string EncryptWithKeyText(std::string_view plain, std::string_view keyText)
{
    return EncryptBytes(plain, Utf8ToGbk(TrimControl(keyText), GbkMode::Lenient), false);
}

std::string DecryptWithHexKey(std::string_view cipher, std::string_view hexKey, bool lower)
{
    const std::string key = HexKeyBytes(TrimControl(hexKey));
    std::string bytes = AesEcb(key, HexKeyBytes(TrimControl(cipher)), false);
    if (!bytes.empty()) {
        const auto n = static_cast<unsigned char>(bytes.back());
        if (n >= 1 && n <= 16 && n <= bytes.size()
            && std::all_of(bytes.end() - n, bytes.end(), [n](char c) {
                   return static_cast<unsigned char>(c) == n;
               }))
            bytes.resize(bytes.size() - n);
    }
    std::string plain = GbkToUtf8(bytes, GbkMode::Lenient);
    plain.erase(std::remove(plain.begin(), plain.end(), ' '), plain.end());
    if (lower) {
        std::transform(plain.begin(), plain.end(), plain.begin(), [](unsigned char c) {
            return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        });
    }
    return plain;
}

std::optional<std::string> TryDecryptBytesWithHexKey(std::string_view cipher, std::string_view hexKey)
{
    const std::string_view text = TrimControl(cipher);
    if (text.empty() || text.size() % 32 != 0
        || !std::all_of(text.begin(), text.end(), [](char c) { return HexDigitValue(c) >= 0; }))
        return std::nullopt;
    const std::string key = HexKeyBytes(TrimControl(hexKey));
    if (key.size() != 16 && key.size() != 24 && key.size() != 32)
        return std::nullopt;
    std::string bytes = AesEcb(key, HexKeyBytes(text), false);
    const auto n = static_cast<unsigned char>(bytes.back());
    if (n < 1 || n > 16
        || !std::all_of(bytes.end() - n, bytes.end(), [n](char c) { return static_cast<unsigned char>(c) == n; }))
        return std::nullopt;
    bytes.resize(bytes.size() - n);
    return bytes;
}

bool MatchesEncrypted(std::string_view stored, std::string_view hexKey, std::string_view plain)
{
    if (hexKey.empty())
        return stored == plain;
    return stored == EncryptWithHexKey(plain, hexKey);
}

std::string UnwrapJavaList(std::string_view json)
{
    std::string text =
        ReplaceAll(std::string(json), R"({"javaClass":"java.util.ArrayList","list":[)");
    text = ReplaceAll(std::move(text), "]}");
    return ReplaceAll(std::move(text), "\"");
}

std::string StripJsonArrayChars(std::string_view json)
{
    std::string text(json);
    text.erase(std::remove_if(text.begin(),
                              text.end(),
                              [](char c) { return c == '[' || c == ']' || c == '\\' || c == '"'; }),
               text.end());
    return text;
}

std::string UnicodeEscapesToText(std::string_view text)
{
    std::string out;
    for (std::size_t pos = text.find("\\u"); pos != std::string_view::npos;
         pos = text.find("\\u")) {
        out.append(text.substr(0, pos));
        const std::string_view digits = text.substr(pos + 2, 4);
        unsigned code = 0;
        for (char c : digits) {
            const int v = HexDigitValue(c);
            if (v < 0 || digits.size() < 4)
                throw EConvertError(
                    Format("'%s' is not a valid integer value", "$" + std::string(digits)));
            code = code * 16 + static_cast<unsigned>(v);
        }
        if (digits.size() < 4)
            throw EConvertError(
                Format("'%s' is not a valid integer value", "$" + std::string(digits)));
        AppendUtf8(out, code);
        text.remove_prefix(pos + 6);
    }
    out.append(text);
    return out;
}

} // namespace core
