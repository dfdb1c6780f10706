#include "sync/screens/RpcPingModel.h"

#include "core/Format.h"
#include "core/FormatFloat.h"

#include <algorithm>
#include <chrono>
#include <exception>

namespace synch::screens {

std::string FormatElapsedTime(long long seconds)
{
    if (seconds > 59)
        return core::Format("%s:%s", core::FormatFloat("00", static_cast<double>(seconds / 60)),
                            core::FormatFloat("00", static_cast<double>(seconds % 60)));
    return core::Format("00:%s", core::FormatFloat("00", static_cast<double>(seconds)));
}

RpcPingModel::RpcPingModel(IDataSyncHost &host, core::IScheduler &scheduler, std::string serverText)
    : m_host(host)
    , m_scheduler(scheduler)
    , m_server(std::move(serverText))
{}

RpcPingModel::~RpcPingModel()
{
    DisarmTimer();
}

void RpcPingModel::Changed()
{
    if (m_changed)
        m_changed();
}

void RpcPingModel::SetTryCount(int count)
{
    m_state.TryCount = std::clamp(count, 1, kMaxTryCount);
    Changed();
}

void RpcPingModel::ArmTimer()
{
    DisarmTimer();
    m_timer = m_scheduler.After(std::chrono::milliseconds(kIntervalMs), [this] {
        m_timer = 0;
        m_state.TimerOn = false;
        Tick();
    });
    m_state.TimerOn = true;
}

void RpcPingModel::DisarmTimer()
{
    if (m_timer)
        m_scheduler.Cancel(m_timer);
    m_timer = 0;
    m_state.TimerOn = false;
}

void RpcPingModel::Start()
{
    const int tries = m_state.TryCount;
    m_state = State{};
    m_state.TryCount = tries;
    m_state.Start = m_host.Clock().Now();
    Refresh();
    ArmTimer();
    m_state.Running = true;
    Changed();
}

void RpcPingModel::Tick()
{
    if (m_state.RequestCount >= m_state.TryCount) {
        Stop();
        return;
    }
    DisarmTimer();
    ++m_state.RequestCount;
    try {
        const core::TDateTime sent = m_host.Clock().Now();
        m_host.EchoTime();
        const int ms = static_cast<int>(core::MillisecondsBetween(m_host.Clock().Now(), sent));
        m_state.Max = std::max(m_state.Max, ms);
        if (m_state.Min == 0 || ms < m_state.Min)
            m_state.Min = ms;
        m_state.Total += ms;
        const int answered = m_state.RequestCount - m_state.FailCount;
        if (answered > 0)
            m_state.Avg = m_state.Total / answered;
        m_state.Lines.push_back(
            core::Format("#%d Reply 32 bytes from %s: time=%dms", m_state.RequestCount, m_server, ms));
    } catch (const std::exception &error) {
        ++m_state.FailCount;
        m_state.Lines.push_back(core::Format("#%d *****(32 bytes) %s", m_state.RequestCount, error.what()));
    } catch (...) {
        ++m_state.FailCount;
        m_state.Lines.push_back(core::Format("#%d *****(32 bytes) %s", m_state.RequestCount, "unknown error"));
    }
    // the next second counts from the end of this request
    if (m_state.Running)
        ArmTimer();
    Refresh();
    Changed();
}

void RpcPingModel::Stop()
{
    DisarmTimer();
    m_state.Running = false;
    m_state.Stop = m_host.Clock().Now();
    Refresh();
    const double rate = m_state.FailCount == 0 ? 0.0 : m_state.FailCount * 100.0 / m_state.RequestCount;
    m_state.Lines.push_back(core::Format("=== %d 有效发送,   %d 接收,     %f%% 丢失, %dms 平均值  ===",
                                         m_state.RequestCount, m_state.RequestCount - m_state.FailCount,
                                         rate, m_state.Avg));
    Changed();
}

void RpcPingModel::Close()
{
    DisarmTimer();
    m_state.Running = false;
    Changed();
}

void RpcPingModel::Refresh()
{
    const double rate = m_state.FailCount == 0 ? 0.0 : m_state.FailCount * 100.0 / m_state.RequestCount;
    m_state.FailRateText = core::Format("%f", rate);
    m_state.StartText = m_state.Start.Value() == 0 ? std::string()
                                                   : core::FormatDateTime("hh:nn:ss", m_state.Start);
    if (m_state.Stop.Value() != 0) {
        m_state.StopText = core::FormatDateTime("hh:nn:ss", m_state.Stop);
        m_state.ElapsedText =
            FormatElapsedTime(core::MillisecondsBetween(m_state.Stop, m_state.Start) / 1000);
    } else {
        m_state.StopText.clear();
        m_state.ElapsedText.clear();
    }
}

} // namespace synch::screens
