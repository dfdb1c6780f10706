// The network test "网络检测": a fixed number of echo requests to the retail server, one a
// second, with how many were answered, how many failed and how long the answers took, in the
// manner of a ping. The timer never runs while a request does, so requests never overlap; the
// second is counted from the end of the previous request.
#pragma once

#include "core/TDateTime.h"
#include "core/prompt/IScheduler.h"
#include "sync/screens/DataSyncHost.h"

#include <functional>
#include <string>
#include <vector>

namespace synch::screens {

inline constexpr const char *kRpcPingCaption = "网络检测";

//! Minutes and seconds of a whole number of seconds: "00:59", "01:00", "62:05".
std::string FormatElapsedTime(long long seconds);

class RpcPingModel
{
public:
    static constexpr int kDefaultTryCount = 100;
    static constexpr int kMaxTryCount = 1000;
    static constexpr int kIntervalMs = 1000;

    struct State
    {
        int TryCount = kDefaultTryCount;
        int RequestCount = 0;
        int FailCount = 0;
        int Max = 0;
        int Min = 0; //!< 0 while no answer set it
        int Avg = 0;
        int Total = 0;
        core::TDateTime Start{0};
        core::TDateTime Stop{0};
        //! The texts of the read-only boxes.
        std::string FailRateText = "0.00";
        std::string StartText;
        std::string StopText;
        std::string ElapsedText;
        std::vector<std::string> Lines;
        bool Running = false; //!< start disabled, stop enabled
        bool TimerOn = false;
    };

    //! `serverText` names the server in the reply lines (AllInPayIP).
    RpcPingModel(IDataSyncHost &host, core::IScheduler &scheduler, std::string serverText);
    ~RpcPingModel();
    RpcPingModel(const RpcPingModel &) = delete;
    RpcPingModel &operator=(const RpcPingModel &) = delete;

    const State &GetState() const noexcept { return m_state; }
    void SetOnChanged(std::function<void()> changed) { m_changed = std::move(changed); }

    //! The number of requests of the next test, held to 1 .. 1,000.
    void SetTryCount(int count);
    //! Every statistic from zero, the memo cleared, the timer started.
    void Start();
    //! What one timer tick does.
    void Tick();
    //! Stops the test and writes the summary line.
    void Stop();
    //! The screen closes: the timer stops.
    void Close();

private:
    void Refresh();
    void ArmTimer();
    void DisarmTimer();
    void Changed();

    IDataSyncHost &m_host;
    core::IScheduler &m_scheduler;
    std::string m_server;
    State m_state;
    core::IScheduler::TimerId m_timer = 0;
    std::function<void()> m_changed;
};

} // namespace synch::screens
