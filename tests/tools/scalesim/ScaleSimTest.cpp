// The simulated scales send what the till's own readers decode: the line texts through the
// decoders of the port-control models, the connector and the weight service over loopback TCP
// through the till's scale socket.
#include "scalesim/ScaleSim.h"

#include "devices/connector/ScaleSocket.h"
#include "devices/weighing/AcsLScale.h"
#include "devices/weighing/ScaleDecoders.h"
#include "devices/weighing/live/LiveWeighing.h"
#include "support/PtyPair.h"

#include "core/Codec.h"
#include "core/FormatFloat.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <cmath>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Sets only the model and the weight. The flags the tests leave alone must default to off: the
// first TScale test sets net alone and still expects a stable reading without overload.
scalesim::Options SimOptions(const char *model, double weight)
{
    scalesim::Options o;
    o.model = model;
    o.weight = weight;
    return o;
}

TEST(ScaleSimLines, TScaleLinesDecode)
{
    scalesim::Options o = SimOptions("TScale", 2.15);
    o.net = true;
    const std::string line = scalesim::Frame(o);
    ASSERT_EQ(line.size(), 20u); // 18 characters and CR LF
    auto parsed = devices::ParseTScaleLines(line);
    ASSERT_TRUE(parsed);
    EXPECT_FALSE(parsed->Overload);
    EXPECT_DOUBLE_EQ(parsed->Text.Reading.Weight, 2.15);
    EXPECT_TRUE(parsed->Text.Reading.Stable);
    EXPECT_TRUE(parsed->Text.Reading.Net);

    // One Options object is changed step by step, so a flag stays set until it is cleared. The
    // overload frame below is therefore also unstable and negative, and overload is cleared before
    // underload is set so that a frame never carries both.
    o.net = false;
    o.unstable = true;
    o.negative = true;
    parsed = devices::ParseTScaleLines(scalesim::Frame(o));
    ASSERT_TRUE(parsed);
    // The sign is a flag of its own: o.weight is still 2.15, and the decoder has to put the minus
    // back.
    EXPECT_DOUBLE_EQ(parsed->Text.Reading.Weight, -2.15);
    EXPECT_FALSE(parsed->Text.Reading.Stable);
    EXPECT_FALSE(parsed->Text.Reading.Net);

    o.overload = true;
    parsed = devices::ParseTScaleLines(scalesim::Frame(o));
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->Overload);
    o.overload = false;
    o.underload = true;
    parsed = devices::ParseTScaleLines(scalesim::Frame(o));
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->Underload);
}

TEST(ScaleSimLines, TcsLinesDecode)
{
    scalesim::Options o = SimOptions("TCS", 1.5);
    o.net = true;
    const std::string line = scalesim::Frame(o);
    // The weight is written with three decimals and three leading places, so 1.5 becomes 001.500
    // behind four spaces. The decoder must step over this padding.
    EXPECT_EQ(line, "ST,NT,    001.500\r\n");
    devices::TScaleTextReading r;
    ASSERT_TRUE(devices::ParseTcsText(line, r));
    EXPECT_DOUBLE_EQ(r.Reading.Weight, 1.5);
    EXPECT_TRUE(r.Reading.Stable);
    EXPECT_TRUE(r.Reading.Net);

    o.underload = true;
    o.unstable = true;
    o.net = false;
    // The reading r is reused on purpose. Stable and Net are true from the first frame, so the two
    // false checks also show that the decoder overwrites them instead of only ever setting them.
    ASSERT_TRUE(devices::ParseTcsText(scalesim::Frame(o), r));
    EXPECT_TRUE(r.Underload);
    EXPECT_FALSE(r.Reading.Stable);
    EXPECT_FALSE(r.Reading.Net);
}

// One row of the table below: what the simulator is told to send, the decoder that has to read it,
// and the reading that must come out.
struct SimReadingCase
{
    const char *model;
    double weight;
    bool negative;
    bool unstable;
    // A plain function pointer works because the decoders share one signature: they take the text
    // received so far, fill the reading and return false when they find none.
    bool (*decode)(std::string_view, devices::TScaleReading &);
    // Signed, unlike weight: a row with weight 0.25 and negative set expects -0.25.
    double expected;
    bool stable; //!< as the decoder reports it
    bool zero;
};

TEST(ScaleSimLines, PolledModelsDecode)
{
    // The expected stable value isn't simply the opposite of unstable. ACS_15AB reads as not
    // stable although the simulator is told nothing of the kind, and ACS_G310 at -0.5 reads as not
    // stable although only negative is set.
    const SimReadingCase cases[] = {
        {"ACS_15AB", 1.5, false, false, &devices::ParseAcs15ABText, 1.5, false, false},
        {"ACS_15AB", 0.0, false, false, &devices::ParseAcs15ABText, 0.0, false, true},
        {"ACS_PC", 1.5, false, false, &devices::ParseAcsPcText, 1.5, true, false},
        {"ACS_PC", 0.25, true, true, &devices::ParseAcsPcText, -0.25, false, false},
        {"ACS_G310", 2.345, false, false, &devices::ParseAcsG310Text, 2.345, true, false},
        {"ACS_G310", 2.345, false, true, &devices::ParseAcsG310Text, 2.345, false, false},
        {"ACS_G310", 0.5, true, false, &devices::ParseAcsG310Text, -0.5, false, false},
        {"RB_1900", 1.25, false, false, &devices::ParseRB1900Text, 1.25, true, false},
        {"RB_1900", 0.5, true, true, &devices::ParseRB1900Text, -0.5, false, false},
        {"RB_1900", 0.0, false, false, &devices::ParseRB1900Text, 0.0, true, true},
        {"TB_MT2K_150", 1.25, false, false, &devices::ParseTBMT2KText, 1.25, true, false},
        {"TB_MT2K_150", 0.0, false, true, &devices::ParseTBMT2KText, 0.0, false, true},
    };
    for (const SimReadingCase &c : cases) {
        scalesim::Options o = SimOptions(c.model, c.weight);
        o.negative = c.negative;
        o.unstable = c.unstable;
        // A new reading for each row, so that no flag left by one decoder can satisfy the checks
        // of the next.
        devices::TScaleReading r;
        // Two readings in a row, as the port control's input holds them after a while.
        ASSERT_TRUE(c.decode(scalesim::Frame(o) + scalesim::Frame(o), r)) << c.model;
        EXPECT_NEAR(r.Weight, c.expected, 1e-9) << c.model;
        EXPECT_EQ(r.Stable, c.stable) << c.model;
        EXPECT_EQ(r.Zero, c.zero) << c.model;
    }

    // This decoder reports overload by returning false, where the TScale decoder returns a reading
    // with its Overload flag set.
    scalesim::Options g310 = SimOptions("ACS_G310", 1.0);
    g310.overload = true;
    devices::TScaleReading r;
    EXPECT_FALSE(devices::ParseAcsG310Text(scalesim::Frame(g310), r)); // 'E': no reading
}

// No decoder of its own is used for this model. The answer is a bare number with three decimals
// and a line end, without padding or status letters, and a minus is the only sign of a negative
// weight.
TEST(ScaleSimLines, AcsG315AnswersANumber)
{
    scalesim::Options o = SimOptions("ACS_G315", 1.25);
    EXPECT_TRUE(scalesim::AnswersOnRequest(o));
    EXPECT_EQ(scalesim::Frame(o), "1.250\r\n");
    o.negative = true;
    EXPECT_EQ(scalesim::Frame(o), "-1.250\r\n");
}

TEST(ScaleSimLines, AcsG315AnswersEachRequestOnTheSerialLine)
{
    testsupport::PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
    // process.
    const int fd = ::open(pty.Near().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    scalesim::Options o = SimOptions("ACS_G315", 0.75);
    // AnswerRequests returns after two answers, which lets the thread end and join() come back.
    o.count = 2;
    // Starts at -1 so that 0 can only come from AnswerRequests. The thread writes it and the test
    // reads it only after join(), so the two never touch it at the same time.
    int rc = -1;
    std::thread scale([&] { rc = scalesim::AnswerRequests(fd, o); });
    // A stray character goes ahead of the request; the '$' behind it must still be answered.
    pty.FarWrite("x$");
    // Seven characters are one whole answer: five for 0.750 and two for CR LF.
    const std::string first = pty.FarRead(7);
    pty.FarWrite("$");
    const std::string second = pty.FarRead(7);
    // The thread uses fd until it ends, so the join comes before the close. No ASSERT may stand
    // between starting the thread and this line: its early return would destroy a joinable thread
    // and terminate the program.
    scale.join();
    ::close(fd);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(first, "0.750\r\n");
    EXPECT_EQ(second, first);
    double w = 0;
    EXPECT_TRUE(core::TryStrToFloat(core::TrimControl(first), w));
    EXPECT_DOUBLE_EQ(w, 0.75);
}

//! The simulated scale serving on a loopback port of its own for the test's lifetime.
class SimTcpScale
{
public:
    // The comma expression sets the port to 0 before the options are moved into m_scale. Port 0
    // lets the system pick a free port, so tests running side by side don't collide.
    explicit SimTcpScale(scalesim::Options o)
        : m_scale((o.tcpPort = 0, std::move(o)))
    {
        // Listening starts on the calling thread, before Serve has its own, so a client may
        // connect as soon as the constructor returns. On failure port isn't positive and no thread
        // starts, which is why each test checks port first.
        port = m_scale.Listen();
        if (port > 0)
            m_thread = std::thread([this] { m_scale.Serve(); });
    }
    ~SimTcpScale()
    {
        // Stop has to come before the join, because the thread ends only when Serve returns.
        m_scale.Stop();
        if (m_thread.joinable())
            m_thread.join();
    }
    // The serving thread holds a pointer to this object, so a copy could not take it over.
    SimTcpScale(const SimTcpScale &) = delete;
    SimTcpScale &operator=(const SimTcpScale &) = delete;

    int port = -1;

private:
    scalesim::TcpScale m_scale;
    std::thread m_thread;
};

TEST(ScaleSimTcp, WeightServiceAnswersTheAcsLReader)
{
    struct
    {
        double weight;
        bool unstable;
        bool net;
        bool zero;
    } cases[] = {
        {0.65, false, false, false},
        {0.0, true, true, true},
    };
    for (const auto &c : cases) {
        scalesim::Options o = SimOptions("ACS_L", c.weight);
        o.unstable = c.unstable;
        o.net = c.net;
        // Declared before the socket, so at the end of each round the client is destroyed first
        // and the server stops after it.
        SimTcpScale scale(o);
        ASSERT_GT(scale.port, 0);
        devices::TScaleSocket socket;
        socket.Port = scale.port;
        devices::TScaleReading r;
        ASSERT_TRUE(devices::ReadAcsLWeight(socket, r));
        EXPECT_DOUBLE_EQ(r.Weight, c.weight);
        EXPECT_EQ(r.Stable, !c.unstable);
        EXPECT_EQ(r.Zero, c.zero);
        EXPECT_EQ(r.Net, c.net);
        // The test never calls Connect: ReadAcsLWeight opens the connection itself and must have
        // closed it again by the time it returns.
        EXPECT_FALSE(socket.Connected());

        // Zero and tare get no answer, and the service still answers the next read.
        devices::AcsLZero(socket);
        devices::AcsLTare(socket);
        ASSERT_TRUE(devices::ReadAcsLWeight(socket, r));
        EXPECT_DOUBLE_EQ(r.Weight, c.weight);
    }
}

//! What the connector sends back to one command, waiting for a whole reply (four parts).
std::string SimConnectorReply(devices::TScaleSocket &socket, const std::string &command)
{
    socket.Send(command + "\r\n");
    std::string reply;
    devices::TScaleReading r;
    // TCP may deliver the reply in pieces, so the decoder itself decides when it is complete.
    // After 200 waits of 10 ms, about two seconds, the loop gives up and returns what has arrived,
    // which the caller's comparison then shows.
    for (int i = 0; i < 200 && !devices::ParseDibalText(reply, r); ++i)
        reply += socket.ReceiveWithin(10ms);
    return reply;
}

TEST(ScaleSimTcp, ConnectorAnswersTheDibalDecoder)
{
    struct
    {
        double weight;
        bool net;
        // The weight travels in thousandths: 0.85 is sent as 850 and 1.2 as 1200. The last number
        // is 100 when net is set and 0 otherwise, and the decoder's Net follows it.
        const char *reply;
        bool zero;
    } cases[] = {
        {0.85, false, "#1#850#1#0#", false},
        {0.0, false, "#1#0#1#0#", true},
        {1.2, true, "#1#1200#1#100#", false},
    };
    for (const auto &c : cases) {
        scalesim::Options o = SimOptions("DIBAL CS-1000", c.weight);
        o.net = c.net;
        SimTcpScale scale(o);
        ASSERT_GT(scale.port, 0);
        devices::TScaleSocket socket;
        socket.Port = scale.port;
        ASSERT_TRUE(socket.Connect());
        // This command gets no reply. An answer to it would stand ahead of the one to #WD# and
        // spoil the exact comparison below.
        socket.Send("#I#\r\n");
        const std::string reply = SimConnectorReply(socket, "#WD#");
        EXPECT_EQ(reply, c.reply);
        devices::TScaleReading r;
        ASSERT_TRUE(devices::ParseDibalText(reply, r));
        EXPECT_DOUBLE_EQ(r.Weight, c.weight);
        EXPECT_TRUE(r.Stable);
        EXPECT_EQ(r.Zero, c.zero);
        EXPECT_EQ(r.Net, c.net);
    }
}

} // namespace
