// The envelope and the GUID text: what is accepted, and that damaged input is
// refused before anything is allocated for it.
#include "core/Exception.h"
#include "services/ro/ROBinCodec.h"
#include "services/ro/TGuid.h"

#include <gtest/gtest.h>

namespace {

using services::DecodeEnvelope;
using services::EncodeEnvelope;
using services::TROMessageKind;

TEST(BinaryEnvelope, PlainAndCompressedPayloadsRoundTrip)
{
    const std::string payload(3000, 'q');
    for (bool compress : {false, true}) {
        const std::string bytes = EncodeEnvelope(TROMessageKind::Reply, payload, compress);
        EXPECT_EQ(bytes.size() < payload.size(), compress);
        const services::TROEnvelope e = DecodeEnvelope(bytes);
        EXPECT_EQ(e.Kind, TROMessageKind::Reply);
        EXPECT_EQ(e.Compressed, compress);
        EXPECT_EQ(e.Payload, payload);
    }
}

TEST(BinaryEnvelope, DamagedEnvelopesAreRefused)
{
    const std::string good = EncodeEnvelope(TROMessageKind::Reply, std::string(100, 'z'), true);
    std::string badKind = good;
    badKind[4] = 9;
    std::string badFlags = good;
    badFlags[5] = 0x10;
    std::string hugeSize = good;
    hugeSize[8] = hugeSize[9] = hugeSize[10] = hugeSize[11] = '\xFF';
    std::string damaged = good;
    damaged[damaged.size() - 3] ^= 0x55;
    const std::string cases[] = {
        "", "<html>", good.substr(0, 7), badKind, badFlags, hugeSize, damaged, good.substr(0, 10)};
    for (const std::string &bytes : cases)
        EXPECT_THROW(DecodeEnvelope(bytes), core::EROException) << testing::PrintToString(bytes);
}

TEST(Guid, ParsesAndFormatsTheBracedForm)
{
    const auto g = services::TGuid::Parse("{db839b14-94f8-4F4D-A22F-FDA687846723}");
    EXPECT_EQ(g.ToString(), "{DB839B14-94F8-4F4D-A22F-FDA687846723}");
    EXPECT_EQ(g.D1, 0xDB839B14u);
    EXPECT_EQ(g.D4[7], 0x23);
    EXPECT_FALSE(g.IsNull());
    EXPECT_TRUE(services::TGuid{}.IsNull());
    for (const char *bad : {"",
                            "DB839B14-94F8-4F4D-A22F-FDA687846723",
                            "{DB839B14-94F8-4F4D-A22F-FDA68784672G}",
                            "{DB839B14+94F8-4F4D-A22F-FDA687846723}"})
        EXPECT_FALSE(services::TGuid::TryParse(bad)) << bad;
    EXPECT_THROW(services::TGuid::Parse("x"), core::EConvertError);
}

} // namespace
