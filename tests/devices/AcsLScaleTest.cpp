// The ACS_L weight service played by a loopback server: the framed requests it receives, its
// replies whole, in two parts or empty, a service that keeps silent and one that is not there.
#include "devices/connector/ScaleSocket.h"
#include "devices/weighing/AcsLScale.h"
#include "support/DeviceFakes.h"
#include "support/LoopbackServer.h"

#include "core/TDateTime.h"

#include <gtest/gtest.h>

#include <poll.h>


namespace devices {
namespace {

using namespace std::chrono_literals;
using Parts = std::vector<testsupport::LoopbackServer::Part>;

const std::string kAcsLWeightRequest = "\x02"
                                       "10\x03";

//! A wait that lets the fixed clock pass instead of time: bytes already there are read, and when
//! none are, the whole time asked for passes on the clock at once.
class AcsLClockedWait final : public ISocketWait
{
public:
    explicit AcsLClockedWait(core::FixedClock &clock)
        : m_clock(clock)
        , m_start(clock.Now())
    {}
    bool Readable(int fd, std::chrono::milliseconds upTo) override
    {
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, 0) > 0)
            return true;
        m_clock.Advance(upTo.count());
        return false;
    }
    std::chrono::milliseconds Now() const override
    {
        return std::chrono::milliseconds(core::MillisecondsBetween(m_clock.Now(), m_start));
    }

private:
    core::FixedClock &m_clock;
    core::TDateTime m_start;
};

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

TEST(AcsLScale, ASilentServiceCostsTheTimeOutOfTheClockAndFails)
{
    testsupport::LogCapture logs;
    // Part of a line, then nothing more.
    testsupport::LoopbackServer server([](const std::string &) { return Parts{{0ms, "\x02" "100.6"}}; });
    core::FixedClock clock("2024-05-01 09:30:00");
    const core::TDateTime start = clock.Now();
    AcsLClockedWait wait(clock);
    TScaleSocket socket;
    AcsLAimAt(socket, server.Port());
    socket.Wait = &wait;
    TScaleReading r;
    EXPECT_FALSE(ReadAcsLWeight(socket, r));
    EXPECT_EQ(core::MillisecondsBetween(clock.Now(), start), 2000);
    EXPECT_FALSE(socket.Connected());
    EXPECT_EQ(logs.Count("[ERROR] ACS_L读数据错误，可能网络连接不正确"), 1u);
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
