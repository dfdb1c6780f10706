// The ACS_L weight service played by a loopback server: the framed requests it receives, its
// replies whole, in two parts or empty, a service that keeps silent and one that is not there.
#include "devices/connector/ScaleSocket.h"
#include "devices/weighing/AcsLScale.h"
#include "support/DeviceFakes.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>


namespace devices {
namespace {

using namespace std::chrono_literals;
using Parts = std::vector<testsupport::LoopbackServer::Part>;

const std::string kAcsLWeightRequest = "\x02"
                                       "10\x03";

//! The socket as the device connector prepares it for the weight service.
void AcsLAimAt(TScaleSocket &socket, int port)
{
    socket.Port = port;
    socket.ReadTimeout = 2000;
}

TEST(AcsLScale, RepliesWholeOrInTwoPartsAreDecodedAndTheConnectionClosed)
{
    struct Case
    {
        const char *name;
        Parts reply;
        TScaleReading expected;
    } cases[] = {
        {"whole", {{0ms, "\x02" "100.650,0,0,1,0.000\x03\r\n"}}, {0.65, true, false, false, false}},
        {"two parts", {{0ms, "\x02" "101.2"}, {30ms, "50,1,0,0\x03\r\n"}}, {1.25, false, false, true, false}},
        {"fields missing", {{0ms, "\x02" "100.000\x03\r\n"}}, {0, false, false, false, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LoopbackServer server([&](const std::string &line) {
            return line == kAcsLWeightRequest ? c.reply : Parts{};
        });
        TScaleSocket socket;
        AcsLAimAt(socket, server.Port());
        TScaleReading r;
        ASSERT_TRUE(ReadAcsLWeight(socket, r));
        EXPECT_EQ(r, c.expected);
        EXPECT_FALSE(socket.Connected());
        // The frame ends with CR LF and a second CR LF follows it.
        EXPECT_EQ(server.LinesWhen(2), (std::vector<std::string>{kAcsLWeightRequest, ""}));
    }
}

TEST(AcsLScale, FailedReadsAreLoggedAndGiveNoReading)
{
    testsupport::LogCapture logs;
    struct Case
    {
        const char *name;
        Parts reply;
        const char *logged; //!< empty: nothing logged
    } cases[] = {
        {"empty reply", {{0ms, "\r\n"}}, ""},
        {"no number", {{0ms, "\x02" "10abc,0,0,1\x03\r\n"}}, "ACS_L解析数据错误"},
        {"silent after part of a line", {{0ms, "\x02" "100.6"}}, "ACS_L读数据错误，可能网络连接不正确"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LoopbackServer server([&](const std::string &) { return c.reply; });
        TScaleSocket socket;
        AcsLAimAt(socket, server.Port());
        const std::size_t before = std::string(c.logged).empty() ? 0 : logs.Count(c.logged);
        TScaleReading r;
        r.Weight = 9;
        EXPECT_FALSE(ReadAcsLWeight(socket, r));
        EXPECT_EQ(r, TScaleReading{});
        EXPECT_FALSE(socket.Connected());
        if (*c.logged) {
            EXPECT_EQ(logs.Count(c.logged), before + 1);
        }
    }
    TScaleSocket nobody;
        AcsLAimAt(nobody, testsupport::UnusedLoopbackPort());
    TScaleReading r;
    const std::size_t before = logs.Count("[ERROR] ACS_L读数据错误，可能网络连接不正确");
    EXPECT_FALSE(ReadAcsLWeight(nobody, r));
    EXPECT_EQ(logs.Count("[ERROR] ACS_L读数据错误，可能网络连接不正确"), before + 1);
}

TEST(AcsLScale, ZeroAndTareSendTheirFrameWithNothingAfter)
{
    testsupport::LoopbackServer server;
    TScaleSocket socket;
        AcsLAimAt(socket, server.Port());
    AcsLZero(socket);
    EXPECT_FALSE(socket.Connected());
    AcsLTare(socket);
    EXPECT_FALSE(socket.Connected());
    EXPECT_EQ(server.LinesWhen(2), (std::vector<std::string>{"\x02" "12\x03", "\x02" "11\x03"}));
    // A service that is not there changes nothing.
    TScaleSocket nobody;
        AcsLAimAt(nobody, testsupport::UnusedLoopbackPort());
    AcsLZero(nobody);
    AcsLTare(nobody);
    EXPECT_FALSE(nobody.Connected());
}

} // namespace
} // namespace devices
