// The network test's model: echo requests to the tenant server on loopback, driven by a manual
// scheduler with the clock moved inside each request; the lines, the statistics, the stop at the
// number of requests and the elapsed time.
#include "DataSyncFixture.h"

#include "support/DeviceFakes.h"
#include "sync/screens/RpcPingModel.h"

#include <gmock/gmock.h>

#include <chrono>

namespace synchtest {
namespace {

using synch::screens::FormatElapsedTime;
using synch::screens::RpcPingModel;
using namespace std::chrono_literals;

class RpcPingModelTest : public DataSyncFixture
{
protected:
    RpcPingModel &Ping()
    {
        if (!ping)
            ping = std::make_unique<RpcPingModel>(screenHost, scheduler, screenHost.AllInPayIP());
        return *ping;
    }
    //! The echo of each request fails or takes that many milliseconds.
    void Answers(std::vector<int> times)
    {
        answers = std::move(times);
        next = 0;
        screenHost.echo = [this] {
            EXPECT_EQ(scheduler.Pending(), 0u) << "no tick while a request runs";
            const int ms = next < answers.size() ? answers[next] : 1;
            ++next;
            if (ms < 0)
                server.PlanFault("PosEchoRPC.echoTime",
                                 fakecenter::TenantFault{fakecenter::TenantFault::Kind::ErrorWithCode, 3, "超时"});
            else
                fakeHost.clock.Advance(ms);
            common->EchoTime();
        };
    }
    //! Runs the test to its end: a tick a second.
    void RunToEnd()
    {
        for (int i = 0; i < 2000 && Ping().GetState().Running; ++i)
            scheduler.Advance(1000ms);
    }

    testsupport::ManualScheduler scheduler;
    std::unique_ptr<RpcPingModel> ping;
    std::vector<int> answers;
    std::size_t next = 0;
};

TEST_F(RpcPingModelTest, RequestsGoOneASecondUntilTheirNumberAndEndWithTheSummary)
{
    struct Case
    {
        const char *Name;
        int Tries;
        std::vector<int> Answers;
        std::vector<std::string> Lines;
        int Max, Min, Avg;
        const char *Rate;
    };
    const Case cases[] = {
        {"one request", 1, {5},
         {"#1 Reply 32 bytes from 10.0.0.8: time=5ms", "=== 1 有效发送,   1 接收,     0.00% 丢失, 5ms 平均值  ==="},
         5, 5, 5, "0.00"},
        {"a failure between", 3, {4, -1, 9},
         {"#1 Reply 32 bytes from 10.0.0.8: time=4ms", "#2 *****(32 bytes) ", "#3 Reply 32 bytes from 10.0.0.8: time=9ms",
          "=== 3 有效发送,   2 接收,     33.33% 丢失, 6ms 平均值  ==="},
         9, 4, 6, "33.33"},
        {"all failing", 2, {-1, -1},
         {"#1 *****(32 bytes) ", "#2 *****(32 bytes) ", "=== 2 有效发送,   0 接收,     100.00% 丢失, 0ms 平均值  ==="},
         0, 0, 0, "100.00"},
        {"an answer of 0 ms leaves the minimum open", 3, {0, 7, 3},
         {"#1 Reply 32 bytes from 10.0.0.8: time=0ms", "#2 Reply 32 bytes from 10.0.0.8: time=7ms",
          "#3 Reply 32 bytes from 10.0.0.8: time=3ms", "=== 3 有效发送,   3 接收,     0.00% 丢失, 3ms 平均值  ==="},
         7, 3, 3, "0.00"},
    };
    // one model for all: each test starts from zero
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        server.ClearFaults();
        Answers(c.Answers);
        Ping().SetTryCount(c.Tries);
        Ping().Start();
        EXPECT_TRUE(Ping().GetState().Running);
        EXPECT_TRUE(Ping().GetState().Lines.empty());
        EXPECT_EQ(Ping().GetState().StopText, "");
        RunToEnd();
        const RpcPingModel::State &s = Ping().GetState();
        ASSERT_EQ(s.Lines.size(), c.Lines.size());
        for (std::size_t i = 0; i < c.Lines.size(); ++i)
            EXPECT_EQ(s.Lines[i].rfind(c.Lines[i], 0), 0u) << s.Lines[i];
        EXPECT_EQ(s.RequestCount, c.Tries);
        EXPECT_EQ(s.Max, c.Max);
        EXPECT_EQ(s.Min, c.Min);
        EXPECT_EQ(s.Avg, c.Avg);
        EXPECT_EQ(s.FailRateText, c.Rate);
        EXPECT_FALSE(s.Running);
        EXPECT_EQ(scheduler.Pending(), 0u) << "the timer is off after the stop";
    }
}

TEST_F(RpcPingModelTest, TheTimesShowTheStartTheStopAndTheElapsedMinutesAndSeconds)
{
    EXPECT_EQ(FormatElapsedTime(0), "00:00");
    EXPECT_EQ(FormatElapsedTime(59), "00:59");
    EXPECT_EQ(FormatElapsedTime(60), "01:00");
    EXPECT_EQ(FormatElapsedTime(3725), "62:05");

    Answers({});
    Ping().SetTryCount(5000);
    EXPECT_EQ(Ping().GetState().TryCount, RpcPingModel::kMaxTryCount);
    Ping().SetTryCount(0);
    EXPECT_EQ(Ping().GetState().TryCount, 1);
    Ping().SetTryCount(100);
    Ping().Start();
    EXPECT_EQ(Ping().GetState().StartText, "09:00:00");
    scheduler.Advance(1000ms);
    EXPECT_EQ(Ping().GetState().RequestCount, 1);
    fakeHost.clock.Advance(59000 - 1);
    Ping().Stop();
    EXPECT_EQ(Ping().GetState().StopText, "09:00:59");
    EXPECT_EQ(Ping().GetState().ElapsedText, "00:59");
    EXPECT_EQ(Ping().GetState().Lines.back(), "=== 1 有效发送,   1 接收,     0.00% 丢失, 1ms 平均值  ===");
    scheduler.Advance(5000ms);
    EXPECT_EQ(Ping().GetState().RequestCount, 1) << "no request after the stop";

    // closing stops a running test
    Ping().Start();
    EXPECT_EQ(Ping().GetState().RequestCount, 0);
    EXPECT_EQ(Ping().GetState().StopText, "");
    Ping().Close();
    scheduler.Advance(5000ms);
    EXPECT_EQ(Ping().GetState().RequestCount, 0);
}

} // namespace
} // namespace synchtest
