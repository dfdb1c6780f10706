/*
 * Checks Base64 coding and MD5 digests against fixed expected texts, for strings in memory and for
 * files on disk. The decoder is held to being lenient, dropping what it cannot use instead of
 * raising, and the file digest to answering with empty text when there is no file.
 */
#include "core/Base64.h"
#include "core/Digest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

TEST(Base64Test, EncodesAsTheStandardSaysWithPadding)
{
    const struct
    {
        const char *bytes;
        const char *text;
    } cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},    {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
    for (const auto &c : cases) {
        EXPECT_EQ(core::EncodeBase64Str(c.bytes), c.text);
        EXPECT_EQ(core::Base64EncodeStr(c.bytes), c.text);
        EXPECT_EQ(core::Base64DecodeStr(c.text), c.bytes);
    }
    // The explicit length keeps the leading zero byte; built from the literal alone, the string
    // would be empty.
    const std::string binary("\x00\xFF\xFE\x10", 4);
    EXPECT_EQ(core::Base64DecodeStr(core::EncodeBase64Str(binary)), binary);
}

// Each character carries 6 bits: two left over give 12, enough for one byte, while a single one
// cannot fill a byte. The characters - and _ are skipped like spaces, not read as digits of the
// URL-safe alphabet.
TEST(Base64Test, DecodingSkipsWhatIsNotBase64AndNeverRaises)
{
    EXPECT_EQ(core::Base64DecodeStr("Zm8"), "fo");       // padding left out
    EXPECT_EQ(core::Base64DecodeStr("Zm8="), "fo");
    EXPECT_EQ(core::Base64DecodeStr("Zg"), "f");         // two left-over characters
    EXPECT_EQ(core::Base64DecodeStr("Zm9vY"), "foo");    // a single one is dropped
    EXPECT_EQ(core::Base64DecodeStr("Zm9v\r\nYmFy"), "foobar");
    EXPECT_EQ(core::Base64DecodeStr("Zm 9v-_Y mFy"), "foobar");
    EXPECT_EQ(core::Base64DecodeStr("!!!"), "");
}

TEST(DigestTest, Md5MatchesKnownDigests)
{
    EXPECT_EQ(core::Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(core::Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(core::Md5Bytes("abc").size(), 16u);
}

TEST(DigestTest, AFileDigestIsTheDigestOfItsBytesAndEmptyWithoutTheFile)
{
    // The process id keeps test processes running at the same time out of each other's folder.
    const auto folder =
        std::filesystem::temp_directory_path() / ("digest-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::string big(200 * 1024, 'x');
    // A zero byte in the middle would expose a digest that treats the content as a C string.
    big[123456] = '\0';
    std::ofstream(folder / "a.dll", std::ios::binary) << "abc";
    std::ofstream(folder / "big.bin", std::ios::binary).write(big.data(), static_cast<std::streamsize>(big.size()));
    std::ofstream(folder / "empty.bin", std::ios::binary);
    EXPECT_EQ(core::FileMd5Text(folder / "a.dll"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(core::FileMd5Text(folder / "big.bin"), core::Md5Hex(big)) << "read in pieces";
    // An empty file has the digest of no bytes, which keeps it distinct from a missing one.
    EXPECT_EQ(core::FileMd5Text(folder / "empty.bin"), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(core::FileMd5Text(folder / "missing.dll"), "");
    std::filesystem::remove_all(folder);
}

} // namespace
