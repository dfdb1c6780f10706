/*
 * Checks the cipher, digest, hex, Base64 and text helpers against fixed answers and against a
 * second calculation made directly with OpenSSL. The two reference functions work on raw bytes and
 * answer in lower-case hex, so a test first converts its UTF-8 text with Utf8ToGbk and, for AES,
 * adds the padding itself. Most cipher tests share kKey128; HexTextToStr turns it into the bytes
 * the reference needs, so the hex tests further down also support the cipher tests.
 */
#include "core/Codec.h"

#include "core/Exception.h"
#include "core/Gbk.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <openssl/evp.h>
#include <sstream>
#include <string>

namespace core {
namespace {

// AES-ECB straight from OpenSSL, padding given by the caller: the reference the wrappers are
// checked against.
std::string ReferenceAes(const std::string &key, const std::string &padded)
{
    // The key length alone picks the cipher: 16 bytes give AES-128, 24 give AES-192 and the rest
    // AES-256, which reads 32 bytes from the key.
    const EVP_CIPHER *cipher = key.size() == 16   ? EVP_aes_128_ecb()
                               : key.size() == 24 ? EVP_aes_192_ecb()
                                                  : EVP_aes_256_ecb();
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(
        ctx, cipher, nullptr, reinterpret_cast<const unsigned char *>(key.data()), nullptr);
    // With padding on, OpenSSL would add a block of its own to the bytes the caller has already
    // padded. With it off, the input must be a multiple of 16 bytes long.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    // OpenSSL may need up to one block more than the input; the real length, n + last, is cut to
    // size afterwards.
    std::string out(padded.size() + 16, '\0');
    int n = 0;
    int last = 0;
    EVP_EncryptUpdate(ctx,
                      reinterpret_cast<unsigned char *>(out.data()),
                      &n,
                      reinterpret_cast<const unsigned char *>(padded.data()),
                      static_cast<int>(padded.size()));
    EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char *>(out.data()) + n, &last);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(static_cast<std::size_t>(n + last));
    static const char hex[] = "0123456789abcdef";
    std::string text;
    for (unsigned char c : out) {
        text.push_back(hex[c >> 4]);
        text.push_back(hex[c & 15]);
    }
    return text;
}

std::string Pkcs7(std::string bytes)
{
    // A full last block still gets padding, so n runs from 1 to 16: 10 bytes get six bytes of
    // value 6, and 16 bytes get sixteen of value 16.
    const std::size_t n = 16 - bytes.size() % 16;
    return bytes.append(n, static_cast<char>(n));
}

std::string ReferenceMd5(const std::string &bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &n, EVP_md5(), nullptr);
    static const char hex[] = "0123456789abcdef";
    std::string text;
    for (unsigned i = 0; i < n; ++i) {
        text.push_back(hex[digest[i] >> 4]);
        text.push_back(hex[digest[i] & 15]);
    }
    return text;
}

constexpr const char *kKey128 = "000102030405060708090A0B0C0D0E0F";

TEST(CodecCipher, HexKeyFormMatchesOpenSslOverGbkBytes)
{
    const std::string key = HexTextToStr(kKey128);
    // The Chinese texts show that GBK is what gets encrypted: five characters make 10 bytes there
    // but 15 in UTF-8, which would change both the padding and the cipher text.
    for (const std::string plain : {"a", "123456", "0123456789abcdef", "收银员密码", "密码ab12"}) {
        SCOPED_TRACE(plain);
        const std::string expected = ReferenceAes(key, Pkcs7(Utf8ToGbk(plain)));
        const std::string cipher = EncryptWithHexKey(plain, kKey128);
        EXPECT_EQ(cipher, expected);
        EXPECT_EQ(DecryptWithHexKey(cipher, kKey128, false), plain);
    }
    // 16 bytes of text and 16 of padding make 32 bytes, hence 64 hex digits.
    EXPECT_EQ(EncryptWithHexKey("0123456789abcdef", kKey128).size(), 64u)
        << "a 16-byte plain text gets a whole block of padding";
    // Blanks and tabs around the plain text and the key do not count, nor does the case of the
    // key's hex digits.
    EXPECT_EQ(EncryptWithHexKey("  abc\t", " 000102030405060708090a0b0c0d0e0f "),
              EncryptWithHexKey("abc", kKey128));
}

TEST(CodecCipher, KeyLengthsAndKeyTextFormWithZeroPadding)
{
    const std::string key24 = "000102030405060708090A0B0C0D0E0F1011121314151617";
    // 48 hex digits are 24 key bytes, so this row runs AES-192.
    EXPECT_EQ(EncryptWithHexKey("x", key24), ReferenceAes(HexTextToStr(key24), Pkcs7("x")));
    // The 32 characters serve directly as key bytes, without hex decoding, which selects AES-256.
    const std::string keyText = "abcdefghijklmnopqrstuvwxyz012345";
    std::string zeroPadded = Utf8ToGbk("密码");
    // Two Chinese characters are 4 GBK bytes, so twelve zero bytes fill the block.
    zeroPadded.append(16 - zeroPadded.size(), '\0');
    EXPECT_EQ(EncryptWithKeyText("密码", keyText), ReferenceAes(keyText, zeroPadded));
    // Two key bytes fit no AES key size, and four cipher bytes are not a whole block; both raise
    // instead of giving an empty text.
    EXPECT_THROW(EncryptWithHexKey("x", "0011"), EConvertError);
    EXPECT_THROW(DecryptWithHexKey("00112233", kKey128, false), EConvertError);
}

TEST(CodecCipher, DecryptRemovesBlanksLowerCasesAndKeepsBadPadding)
{
    EXPECT_EQ(DecryptWithHexKey(EncryptWithHexKey("AB CD", kKey128), kKey128, true), "abcd");
    // A block whose last byte is no valid padding keeps all its bytes.
    const std::string block = "abcdefghijklmnop";
    // The block ends in 'p', which is 112 and so above the largest padding length of 16.
    const std::string cipher = ReferenceAes(HexTextToStr(kKey128), block);
    EXPECT_EQ(DecryptWithHexKey(cipher, kKey128, false), block);
}

TEST(CodecCipher, TheStrictDecryptionGivesTheRawBytesOrNothing)
{
    const std::string key = HexTextToStr(kKey128);
    const std::string utf8 = "会员,1";
    // The text is encrypted as UTF-8 here and must come back unchanged, which a conversion from
    // GBK would spoil.
    EXPECT_EQ(TryDecryptBytesWithHexKey(ReferenceAes(key, Pkcs7(utf8)), kKey128), utf8)
        << "the bytes stay in the writer's encoding";
    EXPECT_EQ(TryDecryptBytesWithHexKey(" " + EncryptWithHexKey("abc", kKey128) + " ", kKey128), "abc");
    const std::string noPadding = ReferenceAes(key, "abcdefghijklmnop");
    // The bad inputs are an empty text, two bytes, a block without valid padding, and two texts of
    // 32 characters that have the right length but hold characters other than hex digits.
    for (const std::string &bad : {std::string(), std::string("0011"), noPadding, noPadding.substr(0, 31) + "G",
                                   std::string("not hexadecimal text at all!!!!!")})
        EXPECT_EQ(TryDecryptBytesWithHexKey(bad, kKey128), std::nullopt) << bad;
    EXPECT_EQ(TryDecryptBytesWithHexKey(EncryptWithHexKey("abc", kKey128), "0011"), std::nullopt) << "a bad key";
}

TEST(CodecCipher, MatchesEncryptedComparesExactly)
{
    // With an empty key the two texts are compared as they are, case included.
    EXPECT_TRUE(MatchesEncrypted("Plain", "", "Plain"));
    EXPECT_FALSE(MatchesEncrypted("plain", "", "Plain"));
    const std::string stored = EncryptWithHexKey("1234", kKey128);
    EXPECT_TRUE(MatchesEncrypted(stored, kKey128, "1234"));
    EXPECT_FALSE(MatchesEncrypted(stored, kKey128, "1235"));
    std::string upper = stored;
    for (char &c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Hex in capitals stands for the same bytes but does not match, so stored values have to keep
    // the lower-case form that EncryptWithHexKey writes.
    EXPECT_FALSE(MatchesEncrypted(upper, kKey128, "1234"));
}

TEST(CodecDigest, Md5OverGbkBytes)
{
    EXPECT_EQ(Md5LowerHex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5LowerHex("中文abc"), ReferenceMd5(Utf8ToGbk("中文abc")));
    // StrToMd5 answers in capitals, Md5LowerHex in small letters.
    EXPECT_EQ(StrToMd5("abc"), "900150983CD24FB0D6963F7D28E17F72");
}

TEST(CodecHex, DumpAndReadBack)
{
    EXPECT_EQ(StrToHexDump("AB"), "41 42");
    EXPECT_EQ(StrToHexDump("中"), "D6 D0");
    EXPECT_EQ(HexTextToStr("41 42"), "AB");
    EXPECT_EQ(HexTextToStr("4142"), "AB");
    // A blank ends a byte, so a lone digit counts as one: "4 1" gives 04 and 01, while "41" gives
    // the single byte 41.
    EXPECT_EQ(HexTextToStr("4 1"), std::string("\x04\x01", 2));
    EXPECT_EQ(HexTextToStr("41 "), "A");
    EXPECT_EQ(StrToBytes("a中"), (std::vector<std::uint8_t>{0x61, 0xD6, 0xD0}));
}

TEST(CodecBase64, LinesOf76AndFiles)
{
    std::istringstream hundred(std::string(100, 'x'));
    const std::string text = StreamToBase64Text(&hundred);
    // 57 bytes fill a line of 76 characters. The other 43 bytes need 15 groups of four, so 60
    // characters follow the line break, with no break after them.
    ASSERT_EQ(text.size(), 76u + 2 + 60);
    EXPECT_EQ(text.substr(76, 2), "\r\n");
    std::istringstream exact(std::string(57, 'x'));
    const std::string one = StreamToBase64Text(&exact);
    // A last line that is exactly full does get its line break: 76 + 2 = 78.
    EXPECT_EQ(one.size(), 78u);
    EXPECT_EQ(one.substr(76), "\r\n");
    EXPECT_EQ(StreamToBase64Text(nullptr), "");

    std::stringstream back;
    Base64TextToStream("YWI=", back);
    // The stream is left at its start, so the caller can read it without seeking.
    EXPECT_EQ(back.tellg(), 0);
    EXPECT_EQ(StreamToString(back), "ab");
    std::stringstream untouched;
    Base64TextToStream(" \r\n", untouched);
    EXPECT_EQ(untouched.str(), "");

    testsupport::TempDir dir;
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before FileToBase64 opens it.
    std::ofstream(dir / "ab.bin", std::ios::binary) << "ab";
    EXPECT_EQ(FileToBase64(dir / "ab.bin"), "YWI=");
    EXPECT_THROW(FileToBase64(dir / "missing.bin"), EInOutError);
}

TEST(CodecText, UrlEncodingAndJsonHelpers)
{
    // Plain letters are escaped too, one %XX for each UTF-8 byte.
    EXPECT_EQ(UrlEncodeUtf8("a"), "%61");
    EXPECT_EQ(UrlEncodeUtf8("中"), "%E4%B8%AD");
    // The bytes EE 80 80 are U+E000, the first code point of the private use area.
    EXPECT_TRUE(HasPrivateUseChar("x\xee\x80\x80"));
    EXPECT_FALSE(HasPrivateUseChar("中文"));
    EXPECT_EQ(UnwrapJavaList(R"({"javaClass":"java.util.ArrayList","list":["1","2"]})"), "1,2");
    EXPECT_EQ(StripJsonArrayChars(R"(["a\"b",1])"), "ab,1");
    // An escape takes exactly four hex digits, so the "b" after 4e2d is ordinary text.
    EXPECT_EQ(UnicodeEscapesToText("a\\u4e2db"), "a中b");
    EXPECT_EQ(UnicodeEscapesToText("no escape"), "no escape");
    EXPECT_THROW(UnicodeEscapesToText("\\u4g00"), EConvertError);
    EXPECT_THROW(UnicodeEscapesToText("\\u4e"), EConvertError);
}

} // namespace
} // namespace core
