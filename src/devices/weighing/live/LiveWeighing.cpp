#include "devices/weighing/live/LiveWeighing.h"

#include "core/DateUtils.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "core/MoneyRound.h"
#include "core/Codec.h"
#include "devices/weighing/ScaleDecoders.h"
#include "devices/weighing/live/ScaleCommands.h"
#include "params/session/SessionState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

namespace devices {

using namespace std::chrono_literals;
using platform::SerialParity;

namespace {

constexpr const char *kLiveOpenFailed = "电子秤连接失败，请检查设备后重新进入收银！\r\n端口[%s]原因[%s]";
constexpr const char *kLiveOpenFailedLog = "电子秤连接失败，请检查设备后重新进入收银！端口[%s]原因[%s]";
constexpr const char *kLiveVivaStart = "\x04\x02\x31\x30\x03";

//! How each shared-port model is set up when the sale screen is entered.
struct TLiveSetupRow
{
    const char *CalcType;
    LiveModel Model;
    int DataBits;
    SerialParity Parity;
    bool Watchdog;
    bool Poll;
    int AlarmHertz;
    TFrameRule (*Rule)();
};

TFrameRule LiveNoFrames()
{
    return {};
}

const TLiveSetupRow kLiveSetupRows[] = {
    {"VIVA", LiveModel::Viva, 7, SerialParity::Odd, true, false, 2800, &VivaFrameRule},
    {"DIGI_SM", LiveModel::DigiSm, 8, SerialParity::None, false, false, 2800, &DigiSmFrameRule},
    {"ZQ_J7", LiveModel::ZqJ7, 8, SerialParity::None, false, true, 2500, &ZqJ7FrameRule},
    {"DS-781", LiveModel::Ds781, 8, SerialParity::None, false, true, 2500, &Ds781FrameRule},
    {"GL-A622", LiveModel::GlA622, 8, SerialParity::None, false, true, 2500, &GlA622FrameRule},
    {"ACS-A280", LiveModel::AcsA280, 8, SerialParity::None, false, false, 2500, &LiveNoFrames},
    {"HAOSHUN", LiveModel::Haoshun, 7, SerialParity::Odd, false, false, 2500, &HaoshunFrameRule},
};

const TLiveSetupRow *FindLiveSetup(const std::string &calcType)
{
    for (const TLiveSetupRow &row : kLiveSetupRows)
        if (calcType == row.CalcType)
            return &row;
    return nullptr;
}

bool LiveNear(double a, double b, double bound = 0.001)
{
    return std::fabs(a - b) < bound;
}

std::string LiveWeightText(double weight)
{
    return core::FormatFloat("0.000", weight);
}

} // namespace

LiveModel LiveModelOf(const std::string &calcType)
{
    const TLiveSetupRow *row = FindLiveSetup(calcType);
    return row ? row->Model : LiveModel::Other;
}

TLiveWeighing::TLiveWeighing(TLiveWeighingDevices devices, TWeighingRules rules)
    : m_dev(std::move(devices))
    , m_rules(std::move(rules))
    , m_outcomes(*this, m_dev.Beeper, m_dev.Scheduler)
{
    ReadSettings();
}

TLiveWeighing::~TLiveWeighing()
{
    // The port may already be gone at the end of the program: its handler finds this object
    // gone through the alive token, so the port is not touched here.
    StopTimers();
}

void TLiveWeighing::ReadSettings()
{
    try {
        if (const auto pos = m_dev.Session.PosConfig())
            m_scale = pos->SCalc;
    } catch (const std::exception &e) {
        core::LogWarn(std::string("PosConfig.xml SCalc: ") + e.what());
    }
    m_continuation = m_scale.ContinuationWay;
    m_model = LiveModelOf(m_scale.CalcType);
}

void TLiveWeighing::Notify()
{
    if (m_listener)
        m_listener();
}

platform::scale::TWeighPanel TLiveWeighing::Panel() const
{
    platform::scale::TWeighPanel panel = m_panel;
    panel.Stable = IsStable();
    return panel;
}

double TLiveWeighing::CellWeight() const
{
    return m_panel.WeightWord.empty() ? m_panel.Weight : 0.0;
}

std::chrono::milliseconds TLiveWeighing::FreshLimit() const
{
    // A polled scale answers once a poll: three polls may pass before its reading is old.
    const TLiveSetupRow *row = FindLiveSetup(m_scale.CalcType);
    if (row && row->Poll)
        return std::max(kReadingFreshFor, std::chrono::milliseconds(3 * std::max(m_scale.Interval, 0)));
    return kReadingFreshFor;
}

bool TLiveWeighing::Fresh() const
{
    if (!m_haveReading)
        return false;
    return core::MillisecondsBetween(m_dev.Clock.Now(), m_readingAt) <= FreshLimit().count();
}

void TLiveWeighing::Arrived()
{
    m_scaleIdle = false;
    m_haveReading = true;
    m_readingAt = m_dev.Clock.Now();
    // When nothing follows, the stable indicator goes dark once the reading is too old.
    if (m_staleCheck)
        m_dev.Scheduler.Cancel(m_staleCheck);
    const std::weak_ptr<int> alive = m_alive;
    m_staleCheck = m_dev.Scheduler.After(FreshLimit() + 1ms, [this, alive] {
        if (!alive.lock())
            return;
        m_staleCheck = 0;
        Notify();
    });
}

double TLiveWeighing::RoundTotal(double money) const
{
    if (m_rules.WeighItemRound && m_rules.WeighItemRound())
        return core::RoundMoney("四舍五入", "角", money);
    if (m_rules.ItemRoundToFen && m_rules.ItemRoundToFen())
        return core::RoundMoney("舍零", "分", money);
    return money;
}

// --- The weighing panel -------------------------------------------------------------------------

void TLiveWeighing::ShowWeight(const std::string &text)
{
    double number = 0;
    const std::string trimmed(core::TrimControl(text));
    if (trimmed.empty() || !core::TryStrToFloat(trimmed, number) || !std::isfinite(number))
        number = 0;
    const double w = number - m_continuous;
    // The negative beeper: the eighth negative display in a row beeps.
    if (m_host && m_host->CheckoutRunning()) {
        m_negativeCount = -6;
    } else if (w < -0.0001) {
        if (m_negativeCount > 6) {
            m_outcomes.BeepThrice(2800);
            m_negativeCount = 0;
        } else {
            ++m_negativeCount;
        }
    } else {
        m_negativeCount = 0;
    }
    double d = std::fabs(w - m_lastWeight);
    if (m_scale.CalcType == "OS2X" || m_scale.CalcType == "OS2X_V2") {
        double rounded = d;
        if (core::TryStrToFloat(LiveWeightText(d), rounded))
            d = rounded;
    }
    const bool changed = d >= 0.001;
    if (changed) {
        m_weightChanged = true;
        if (m_host)
            m_host->ShowWeightOnCustomerScreen(w);
    }
    // A word in the cell (an overload) gives way to the next number even when the weight
    // behind it did not move.
    if (changed || !m_panel.WeightWord.empty()) {
        m_panel.WeightWord.clear();
        m_panel.Weight = w;
        m_panel.Total = RoundTotal(m_panel.UnitPrice * w);
    }
    if (m_host)
        m_host->RecognizeOnWeight(w);
    m_lastWeight = w;
    if (w < 0.0001 && m_host)
        m_host->ClearRecognitionOnEmptyPlatter();
    Notify();
}

void TLiveWeighing::SetWeightWord(const std::string &word)
{
    m_panel.WeightWord = word;
    Notify();
}

void TLiveWeighing::SetIndicators(const TIndicators &indicators)
{
    if (indicators.Stable) {
        m_panel.Stable = *indicators.Stable;
        m_weightStable = *indicators.Stable;
    }
    if (indicators.Zero)
        m_panel.Zero = *indicators.Zero;
    if (indicators.Net)
        m_panel.Net = *indicators.Net;
    Notify();
}

void TLiveWeighing::ShowReadingTip(const std::string &text)
{
    if (m_host)
        m_host->ShowTip(text);
}

void TLiveWeighing::FocusInput()
{
    if (m_host)
        m_host->FocusInput();
}

std::string TLiveWeighing::SelectedItemText() const
{
    return m_host ? m_host->SelectedLineItemText() : std::string();
}

void TLiveWeighing::SetUnitPrice(double price)
{
    m_panel.UnitPrice = price;
    const double w = IsStable() ? CellWeight() : 0.0;
    m_panel.Total = RoundTotal(price * w);
    Notify();
    if (!m_scale.DownPrice || m_model != LiveModel::Viva)
        return;
    const std::weak_ptr<int> alive = m_alive;
    m_dev.Scheduler.After(100ms, [this, alive, price] {
        if (alive.lock())
            SendPriceFrame(price);
    });
}

void TLiveWeighing::SendPriceFrame(double price)
{
    try {
        long long fen = std::llround(price * 100) % 1000000;
        if (fen < 0)
            fen += 1000000;
        char digits[8];
        std::snprintf(digits, sizeof digits, "%06lld", fen);
        SendRepeated(std::string("\x04\x02\x30\x31\x1b") + digits + "\x1b\x03", 1);
    } catch (const std::exception &e) {
        core::LogWarn(std::string("价格设置错误") + e.what());
    }
}

double TLiveWeighing::ReadWeightNow()
{
    if (!IsStable()) {
        // The scale gets five short chances to settle; readings keep arriving meanwhile.
        std::unique_ptr<core::IProgress> window = m_dev.Prompt.progress("", 5);
        for (int left = 5; left >= 1 && !IsStable(); --left) {
            if (window)
                window->set(5 - left, std::to_string(left));
            if (m_dev.Wait)
                m_dev.Wait(200ms);
        }
        if (window)
            window->close();
        if (!IsStable())
            return 0;
    }
    return CellWeight();
}

// --- Sending ----------------------------------------------------------------------------------

bool TLiveWeighing::SendToScalePort(std::string_view bytes)
{
    TComm1Port &comm1 = m_dev.Comm1;
    if (!comm1.IsTaken())
        return true;
    comm1.Write(bytes);
    return true;
}

void TLiveWeighing::SendRepeated(std::string bytes, int attempt)
{
    std::string why;
    try {
        if (SendToScalePort(bytes))
            return;
    } catch (const std::exception &e) {
        why = e.what();
    }
    if (attempt < kCommandAttempts) {
        const std::weak_ptr<int> alive = m_alive;
        m_dev.Scheduler.After(100ms, [this, alive, bytes = std::move(bytes), attempt] {
            if (alive.lock())
                SendRepeated(bytes, attempt + 1);
        });
        return;
    }
    core::LogWarn(core::Format("电子秤指令[%s]发送失败，已尝试%d次：%s", HexBytes(bytes), kCommandAttempts, why));
    ShowReadingTip("电子秤指令发送失败");
}

// --- Entering and leaving ---------------------------------------------------------------------

void TLiveWeighing::Enter()
{
    StopTimers();
    ReadSettings();
    m_weightChanged = true;
    m_lastWeight = -10;
    m_negativeCount = 0;
    m_weightStable = false;
    m_haveReading = false;
    m_scaleIdle = true;
    m_glWarned = false;
    m_outcomes.Reset();
    const TLiveSetupRow *row = FindLiveSetup(m_scale.CalcType);
    m_assembler.emplace(row ? row->Rule() : TFrameRule{});
    m_outcomes.SetAlarmFrequency(row ? row->AlarmHertz : 2500);
    m_panel.WeightWord.clear();
    m_panel.Weight = 0;
    m_panel.Total = 0;
    m_panel.Stable = m_panel.Zero = m_panel.Net = false;
    m_panel.CalcVisible = m_scale.Enabled && m_scale.DirectShow;
    m_panel.SmartVisible = false;
    if (!m_panel.CalcVisible) {
        Notify();
        return;
    }
    if (!row) {
        core::LogWarn("电子秤[" + m_scale.CalcType + "]的读数暂不可用");
        Notify();
        return;
    }
    m_panel.SmartVisible = true;
    if (OpenPort())
        StartTimers();
    Notify();
}

bool TLiveWeighing::OpenPort()
{
    const TLiveSetupRow &row = *FindLiveSetup(m_scale.CalcType);
    platform::SerialSettings line;
    line.BaudRate = 9600;
    line.DataBits = row.DataBits;
    line.Parity = row.Parity;
    line.StopBits = 1;
    const std::weak_ptr<int> alive = m_alive;
    auto handler = [this, alive](const std::string &bytes) {
        if (alive.lock())
            Receive(bytes);
    };
    TComm1Port &comm1 = m_dev.Comm1;
    try {
        if (!comm1.IsTaken())
            comm1.Open(m_scale.Port, line, m_dev.Dispatcher, handler);
        else
            comm1.Attach(m_dev.Dispatcher, handler);
        m_attached = true;
        return true;
    } catch (const std::exception &e) {
        comm1.Close();
        m_attached = false;
        core::LogError(core::Format(kLiveOpenFailedLog, m_scale.Port, std::string(e.what())));
        m_dev.Prompt.systemBox("提示", core::Format(kLiveOpenFailed, m_scale.Port, std::string(e.what())),
                               core::SystemIcon::Warning);
        return false;
    }
}

void TLiveWeighing::StartTimers()
{
    const TLiveSetupRow &row = *FindLiveSetup(m_scale.CalcType);
    const std::weak_ptr<int> alive = m_alive;
    if (row.Watchdog)
        m_watchdog = m_dev.Scheduler.Every(2000ms, [this, alive] {
            if (alive.lock())
                WatchdogTick();
        });
    if (row.Poll) {
        const int interval = m_scale.Interval > 0 ? m_scale.Interval : 200;
        m_poll = m_dev.Scheduler.Every(std::chrono::milliseconds(interval), [this, alive] {
            if (alive.lock())
                PollTick();
        });
    }
}

void TLiveWeighing::StopTimers()
{
    for (core::IScheduler::TimerId *id : {&m_watchdog, &m_poll, &m_staleCheck})
        if (*id) {
            m_dev.Scheduler.Cancel(*id);
            *id = 0;
        }
}

void TLiveWeighing::Leave()
{
    StopTimers();
    if (m_attached) {
        m_dev.Comm1.Detach();
        m_attached = false;
    }
}

void TLiveWeighing::WatchdogTick()
{
    try {
        if (m_scaleIdle && m_model == LiveModel::Viva) {
            const std::weak_ptr<int> alive = m_alive;
            if (m_dev.Comm1.Attach(m_dev.Dispatcher, [this, alive](const std::string &bytes) {
                    if (alive.lock())
                        Receive(bytes);
                }))
                m_attached = true;
            SendToScalePort(kLiveVivaStart);
            core::LogInfo("系统执行开启VIVA");
        }
    } catch (const std::exception &e) {
        core::LogWarn(std::string("系统执行开启VIVA失败: ") + e.what());
    }
    m_scaleIdle = true;
}

void TLiveWeighing::PollTick()
{
    try {
        SendToScalePort("\x11");
    } catch (const std::exception &e) {
        core::LogWarn(std::string("ZQ 发送读取指令失败 ") + e.what());
    }
}

// --- Receiving --------------------------------------------------------------------------------

void TLiveWeighing::Receive(const std::string &bytes)
{
    // Runs from the port's receive event: a reading that cannot be used is dropped and the next
    // one is waited for.
    try {
        if (m_model == LiveModel::AcsA280) {
            ReceiveAcsA280(bytes);
            return;
        }
        if (!m_assembler)
            return;
        if (m_model == LiveModel::Viva)
            m_scaleIdle = false;
        const TSerialFrameAssembler::TResult result = m_assembler->Push(bytes);
        if (m_model == LiveModel::Haoshun) {
            ReceiveHaoshun(result);
            return;
        }
        if (result.Kind != TSerialFrameAssembler::Outcome::Frame)
            return;
        switch (m_model) {
        case LiveModel::Viva: ReceiveViva(result.Frame); break;
        case LiveModel::DigiSm: ReceiveDigiSm(result.Frame); break;
        case LiveModel::ZqJ7: ReceiveZqJ7(result.Frame); break;
        case LiveModel::Ds781: ReceiveDs781(result.Frame); break;
        case LiveModel::GlA622: ReceiveGlA622(result.Frame); break;
        default: break;
        }
    } catch (const std::exception &e) {
        core::LogDebug(std::string("电子秤数据解析失败: ") + e.what());
    }
}

void TLiveWeighing::FeedRecognition(double weight, bool stable)
{
    if (!m_host || m_host->CheckoutRunning() || !m_host->IsRecognitionWeightFeedActive())
        return;
    platform::scale::TRecognitionWeight frame;
    frame.Grams = static_cast<float>(weight * 1000.0);
    frame.Stable = stable ? 1 : 0;
    frame.UnixMillis = core::DateTimeToUnixMillis(m_dev.Clock.Now(), true);
    m_host->FeedRecognitionWeight(frame);
}

bool TLiveWeighing::FrameWord(const TFrameReading &r)
{
    if (r.Overload) {
        m_outcomes.Overload("超重", "", false);
        return true;
    }
    if (r.Underload) {
        m_outcomes.Overload("负载", kUnderloadRedTip, true);
        m_lastWeight = -10;
        return true;
    }
    return false;
}

void TLiveWeighing::NormalFrame(double weight, bool stable)
{
    Arrived();
    m_outcomes.Normal(LiveWeightText(weight),
                      {stable, LiveNear(weight, m_continuous), std::fabs(m_continuous) > 0.001});
}

void TLiveWeighing::ReceiveViva(const std::string &frame)
{
    TFrameReading r;
    if (!DecodeVivaFrame(frame, r) || FrameWord(r))
        return;
    NormalFrame(r.Weight, r.Stable);
    FeedRecognition(r.Weight, r.Stable);
}

void TLiveWeighing::ReceiveDigiSm(const std::string &frame)
{
    TFrameReading r;
    if (!DecodeDigiSmFrame(frame, r) || FrameWord(r))
        return;
    // Stable when two frames in a row weigh the same.
    NormalFrame(r.Weight, LiveNear(r.Weight, m_lastWeight));
}

void TLiveWeighing::ReceiveZqJ7(const std::string &frame)
{
    TFrameReading r;
    if (!DecodeZqJ7Frame(frame, r))
        return;
    m_scaleIdle = false;
    Arrived();
    const TIndicators dark{false, false, false};
    if (r.Negative) {
        ShowWeight(LiveWeightText(r.Weight));
        m_outcomes.Warning(kUnderloadTip);
        SetIndicators(dark);
        return;
    }
    if (r.StatusText == "F") {
        ShowWeight(LiveWeightText(0));
        m_outcomes.Warning(kOverloadTip);
        SetIndicators(dark);
        return;
    }
    m_outcomes.Normal(LiveWeightText(r.Weight), {r.Stable, std::fabs(r.Weight) < 0.0001, false});
    FeedRecognition(r.Weight, r.Stable);
}

void TLiveWeighing::ReceiveDs781(const std::string &frame)
{
    if (frame.size() < 37)
        return;
    m_scaleIdle = false;
    TScaleReading r;
    if (!ParseDS781Frame(std::string_view(frame).substr(frame.size() - 37), r))
        return;
    ShowFlaggedReading(r, "超低");
}

void TLiveWeighing::ShowFlaggedReading(const TScaleReading &r, const char *negativeOutOfRange)
{
    Arrived();
    if (r.Overload) {
        if (r.Weight >= 0)
            m_outcomes.Overload("超重", kOverloadTip, false);
        else
            m_outcomes.Overload(negativeOutOfRange, "", false);
        return;
    }
    if (r.Weight < 0) {
        ShowWeight(LiveWeightText(r.Weight));
        m_outcomes.Warning(kUnderloadTip);
        return;
    }
    m_outcomes.Normal(LiveWeightText(r.Weight), {r.Stable, r.Zero, r.Net});
}

void TLiveWeighing::ReceiveGlA622(const std::string &frame)
{
    m_scaleIdle = false;
    const std::string ten = frame.size() > 10 ? frame.substr(frame.size() - 10) : frame;
    core::LogInfo("GL-781:" + HexBytes(ten));
    // The layout of this scale's frame is not known: nothing it sends is taken as a weight.
    if (!m_glWarned) {
        core::LogWarn("GL-A622重量帧无法解析");
        m_glWarned = true;
    }
    SetIndicators({false, std::nullopt, std::nullopt});
    ShowWeight(LiveWeightText(0));
}

void TLiveWeighing::ReceiveHaoshun(const TSerialFrameAssembler::TResult &result)
{
    try {
        if (result.Kind == TSerialFrameAssembler::Outcome::BlankUnderload) {
            m_lastWeight = -0.01;
            SetIndicators({false, false, std::nullopt});
            m_outcomes.Overload("负载", kUnderloadRedTip, true);
            return;
        }
        if (result.Kind != TSerialFrameAssembler::Outcome::Frame || result.Frame.size() < 22)
            return;
        const std::optional<double> weight = DecodeHaoshunFrame(result.Frame);
        Arrived();
        if (!weight) {
            ShowWeight(LiveWeightText(0));
            return;
        }
        const bool stable = LiveNear(m_lastWeight, *weight);
        m_outcomes.Normal(LiveWeightText(*weight), {stable, *weight == 0, std::nullopt});
    } catch (const std::exception &) {
        m_outcomes.Failed("HAOSHUEN重量失败");
    }
}

void TLiveWeighing::ReceiveAcsA280(const std::string &bytes)
{
    TScaleReading r;
    if (ParseAcsA280Text(bytes, r))
        ShowFlaggedReading(r, "负载");
}

// --- Zero and tare ----------------------------------------------------------------------------

void TLiveWeighing::Zero()
{
    const double before = CellWeight();
    try {
        if (const TScaleCommandRow *row = FindScaleCommands(m_scale.CalcType)) {
            if (row->Unsupported) {
                m_dev.Prompt.message(kZeroUnsupported);
            } else {
                if (row->Repeat)
                    SendRepeated(std::string(row->Zero), 1);
                else
                    SendToScalePort(row->Zero);
                if (row->ClearTipAfterZero)
                    ShowReadingTip("");
                core::LogInfo(core::Format("%s归零前重量：%.3f, 归零后重量：%.3f", SelectedItemText(), before, 0.0));
            }
        }
    } catch (const std::exception &e) {
        m_dev.Prompt.systemBox("提示",
                               core::Format("归零失败，请检查电子秤设置是否正确！\r\n[%s]", std::string(e.what())),
                               core::SystemIcon::Error);
    }
    FocusInput();
}

void TLiveWeighing::Tare()
{
    const double before = CellWeight();
    try {
        if (const TScaleCommandRow *row = FindScaleCommands(m_scale.CalcType)) {
            if (row->Unsupported) {
                m_dev.Prompt.message(kTareUnsupported);
            } else {
                std::string_view command = row->Tare;
                if (!row->TareOff.empty() && m_tareSet)
                    command = row->TareOff;
                if (row->Repeat)
                    SendRepeated(std::string(command), 1);
                else
                    SendToScalePort(command);
                if (!row->TareOff.empty())
                    m_tareSet = !m_tareSet;
                const double after = CellWeight();
                if (m_rules.WriteOrderTareLog)
                    m_rules.WriteOrderTareLog(m_host ? m_host->CurrentOrderNo() : std::string(), before);
                core::LogInfo(core::Format("%s去皮前重量：%.3f, 去皮后重量：%.3f", SelectedItemText(), before, after));
                m_continuous = 0;
            }
        }
    } catch (const std::exception &e) {
        m_dev.Prompt.systemBox("提示",
                               core::Format("去皮失败，请检查电子秤设置是否正确！\r\n[%s]", std::string(e.what())),
                               core::SystemIcon::Error);
    }
    FocusInput();
}

} // namespace devices
