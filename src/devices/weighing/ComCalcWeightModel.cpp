/*
 * Drives a weighing dialog for many scale models. ReaderOf turns the configured type into a
 * reader, and Open or Show starts one of three ways in: a serial line pushing bytes to Receive, a
 * channel read by PollTick, or a library read by LibraryTick. Each decodes a reading and ends in
 * ShowWeight or SetWeightLabel, which set the texts and call Changed. They share Stable,
 * LastWeight, NegativeCount and the lamps; Ok takes the weight from the label, and only while
 * Stable is set. Timers and the receive handler check a weak reference to m_alive, which Close
 * replaces.
 */
#include "devices/weighing/ComCalcWeightModel.h"

#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "core/Codec.h"
#include "core/MoneyRange.h"
#include "core/MoneyRound.h"
#include "devices/connector/DeviceConnector.h"
#include "devices/weighing/AcsLScale.h"
#include "devices/weighing/ScaleDecoders.h"
#include "devices/weighing/live/LiveWeighing.h"
#include "devices/weighing/live/SerialFrameAssembler.h"
#include "platform/ports/PortName.h"
#include "params/retail/ParamGetters.h"
#include "params/rights/RightsChecks.h"
#include "params/session/SessionState.h"
#include "params/switches/SaleSwitches.h"

#include <cmath>
#include <cstdio>
#include <exception>

namespace devices {

using namespace std::chrono_literals;

namespace {

constexpr const char *kOpenFailed = "电子秤连接失败，请检查设备后重新进入收银！\r\n端口[%s]原因[%s]";
constexpr const char *kOpenFailedLog = "电子秤连接失败，请检查设备后重新进入收银！端口[%s]原因[%s]";

platform::SerialSettings Line(int baud, platform::SerialParity parity, int dataBits)
{
    // The stop bit is fixed at 1, and Dtr and Rts keep the structure's defaults; Open changes
    // those two afterwards where a model needs it.
    platform::SerialSettings s;
    s.BaudRate = baud;
    s.Parity = parity;
    s.DataBits = dataBits;
    s.StopBits = 1;
    return s;
}

//! The number a weight label shows; nothing for "负载", "超重" and the like.
std::optional<double> LabelNumber(const std::string &text)
{
    // Ok and Tare both read the weight back through here, so the label is what counts for them:
    // "0.480" gives 0.48, a word gives no value.
    double value = 0;
    if (!core::TryStrToFloat(text, value))
        return std::nullopt;
    return value;
}

// The bound itself is outside: with 0.001, a weight of 0.0004 counts as zero and 0.001 does not.
// The sign plays no part.
bool WeightNearZero(double weight, double bound = 0.001)
{
    return std::fabs(weight) < bound;
}

Lamp LampOf(bool on)
{
    return on ? Lamp::On : Lamp::Off;
}

//! Where a polled model's readings come from.
enum class PolledChannel { Control, ReadAsItIs, Connector, WeightService };

//! The polled models of the dialog: how each is opened, whether its poll stops its own timer
//! while it runs, and what a failed reading logs.
struct TPolledRow
{
    // Compared with the configured type as it stands, letter case and spaces included.
    const char *CalcType;
    ScaleReader Reader;
    // ReadAsItIs opens nothing in OpenPolled, yet its poll reads the port control's input like the
    // Control rows.
    PolledChannel Channel;
    //! The port control's port when `Port` names none (or port 0).
    int DefaultPort;
    bool PollPauses;
    // Null makes PollTick keep the shown weight when a read throws. The models whose unreadable
    // replies are logged with this text need one.
    const char *FailText;
    // Chooses Error instead of Warn for a reply that cannot be parsed; PollControlText is the one
    // place that looks at it.
    bool FailIsError;
};

// clang-format off
const TPolledRow kPolledRows[] = {
    {"TScale", ScaleReader::TScale, PolledChannel::Control, 3, false, nullptr, false},
    {"TCS", ScaleReader::Tcs, PolledChannel::Control, 3, false, nullptr, false},
    {"RB_1900", ScaleReader::RB1900, PolledChannel::Control, 2, true, "取RB1900重量失败", false},
    {"ACS_PC", ScaleReader::AcsPc, PolledChannel::Control, 2, true, "取GetACLPC重量失败", false},
    {"ACS_15AB", ScaleReader::Acs15AB, PolledChannel::Control, 1, true, "取GetACS15AB重量失败", false},
    {"ACS_G310", ScaleReader::AcsG310, PolledChannel::Control, 1, true, "取ACSG310重量失败", false},
    {"TB_MT2K_150", ScaleReader::TBMT2K, PolledChannel::ReadAsItIs, 0, true, "取TBMT2K重量失败", true},
    {"ACS_L", ScaleReader::AcsL, PolledChannel::WeightService, 0, true, "取ACS_L重量失败", false},
    {"DIBAL CS-1000", ScaleReader::Dibal, PolledChannel::Connector, 0, false, "读取DIBAL系列电子秤异常", false},
};
// clang-format on

const TPolledRow *FindPolledRow(ScaleReader reader)
{
    // Open takes null to mean that the model is not polled. The polling methods use the result
    // without a test, since only a reader with a row gets as far as them.
    for (const TPolledRow &row : kPolledRows)
        if (row.Reader == reader)
            return &row;
    return nullptr;
}

// A function-local static, so the reference given to m_failures stays valid after the constructor
// has returned.
const core::IClock &ComWallClock()
{
    static const core::SystemClock clock;
    return clock;
}

constexpr const char *kComDialogConnectorFailed = "电子秤连接失败，请检查设备后重新进入收银！";

} // namespace

// Returns whether the shared port control can be used. A control that is open already is taken as
// it is, without a look at the port. Otherwise COM4 gives port 4, and a name without a number, or
// with 0, gives defaultPort.
bool OpenScaleControl(TClientDataModule &module, const std::string &port, int defaultPort, core::IPrompt &prompt)
{
    TSerialControl &control = module.GetMsComm();
    try {
        if (!control.PortOpen()) {
            // The whole number of the port name, as every port name is read; none, or port 0,
            // takes the model's own port.
            const std::optional<int> number = platform::PortNumber(core::TrimControl(port));
            control.SetCommPort(number && *number > 0 ? *number : defaultPort);
            control.SetPortOpen(true);
        }
        return true;
    } catch (const std::exception &e) {
        // The failed opening may have left the control half open, so it is closed. That close may
        // throw too and must not displace the first error, which the log and the box still need.
        try {
            control.SetPortOpen(false);
        } catch (const std::exception &) {
            // it is closed already
        }
        core::LogError(core::Format(kOpenFailedLog, port, e.what()));
        prompt.systemBox("提示", core::Format(kOpenFailed, port, e.what()), core::SystemIcon::Warning);
        return false;
    }
}

void RB1900Zero(TClientDataModule &module)
{
    module.WriteMsCommOutput("STA88M0002WR<>162END\r\n");
}

void RB1900Tare(TClientDataModule &module)
{
    module.WriteMsCommOutput("STA88M0003WR<>163END\r\n");
}

// The first rule that applies wins, and an unset rule counts as off. For 0.333 at 12.5 the product
// is 4.1625: rounding to 角 gives 4.2, cutting to 分 gives 4.16, and with neither rule the product
// is returned unrounded.
std::optional<double> TWeighingRules::WeighedTotal(double weight, double price) const
{
    const double money = weight * price;
    // The factors are checked as well as the product: a price of 0 would otherwise turn a weight
    // of any size into 0 and let it through.
    if (!core::InMoneyRange(weight) || !core::InMoneyRange(price) || !core::InMoneyRange(money))
        return std::nullopt;
    // Within the range both roundings take any amount: nothing here raises.
    if (WeighItemRound && WeighItemRound())
        return core::RoundMoney("四舍五入", "角", money);
    if (ItemRoundToFen && ItemRoundToFen())
        return core::RoundMoney("舍零", "分", money);
    return money;
}

// Each rule is a function that asks the session when it is called, so no answer is fixed at the
// time the rules are built.
TWeighingRules TWeighingRules::FromSession()
{
    TWeighingRules rules;
    rules.WeighItemRound = [] { return params::IsWeighItemRound(); };
    rules.ItemRoundToFen = [] {
        const auto sale = params::GetPosSaleParam();
        // Without sale parameters this rounding is off.
        return sale && sale->ItemRoundToFen;
    };
    rules.HasPrivilege = [](const std::string &resource, const std::string &action) {
        return params::Session().HasPrivilege(resource, action);
    };
    rules.WriteTareLog = [](double weightBefore) {
        params::WriteRetailPosLog("去皮", 0, "", weightBefore, "", "", "", 0, 0, 1);
    };
    rules.WriteOrderTareLog = [](const std::string &orderNo, double weightBefore) {
        params::WriteRetailPosLog("去皮", 0, "", weightBefore, "", "", orderNo, 0, 0, 1);
    };
    // OpenLibrary asks this for Ps1x alone; being in either list is enough to leave the scale open
    // without a poll.
    rules.PsNoPoll = [] {
        const auto &lists = params::Session().TenantLists();
        const std::string &book = params::Session().BookCode();
        return lists.Contains(config::tenantlist::PsNoPollTenants, book)
            || lists.Contains(config::tenantlist::AnyCardType, book);
    };
    return rules;
}

// The polled table is tried first, then the library models, then the single names. A type that
// nothing recognises becomes Viva, so a misspelt one opens a serial line at 9600 baud, odd parity
// and 7 data bits.
ScaleReader ReaderOf(const std::string &calcType)
{
    for (const TPolledRow &row : kPolledRows)
        if (calcType == row.CalcType)
            return row.Reader;
    if (LibraryModelOf(calcType))
        return ScaleReader::Library;
    if (calcType == "DIGI_SM")
        return ScaleReader::DigiSm;
    if (calcType == "ZQ_J7")
        return ScaleReader::ZqJ7;
    if (calcType == "CL5000")
        return ScaleReader::Cl5000;
    if (calcType == "HAOSHUN")
        return ScaleReader::Haoshun;
    if (calcType == "IND-231")
        return ScaleReader::Ind231;
    if (calcType == "DS-781")
        return ScaleReader::Ds781;
    if (calcType == "ACS-A280")
        return ScaleReader::AcsA280;
    return ScaleReader::Viva;
}

// The reader and the library model are worked out from m_scale, because the scale parameter has
// been moved from by then; m_scale must therefore be declared ahead of both. The connection is
// opened here already, except for the OS models, which wait for Show.
TComCalcWeightModel::TComCalcWeightModel(TComCalcWeightDevices devices,
                                         config::TSCalc scale,
                                         TWeighingRules rules)
    : m_devices(devices)
    , m_scale(std::move(scale))
    , m_rules(std::move(rules))
    , m_reader(ReaderOf(m_scale.CalcType))
    , m_library(LibraryModelOf(m_scale.CalcType))
    , m_failures(devices.Clock ? *devices.Clock : ComWallClock())
{
    Open();
}

TComCalcWeightModel::~TComCalcWeightModel()
{
    Close();
}

// Library and polled models leave early. What remains are the models whose bytes arrive on Comm1,
// each with its own line settings.
void TComCalcWeightModel::Open()
{
    if (m_reader == ScaleReader::Library) {
        OpenLibrary();
        return;
    }
    if (FindPolledRow(m_reader)) {
        OpenPolled();
        return;
    }
    using platform::SerialParity;
    platform::SerialSettings line;
    switch (m_reader) {
    case ScaleReader::Viva:
        line = Line(9600, SerialParity::Odd, 7);
        break;
    case ScaleReader::Cl5000:
        line = Line(57600, SerialParity::None, 8);
        line.Dtr = false;
        line.Rts = false;
        break;
    case ScaleReader::Ind231:
        // The one speed taken from the settings; the other serial models have theirs fixed.
        line = Line(m_scale.BaudRate, SerialParity::Odd, 7);
        break;
    case ScaleReader::Ds781:
    case ScaleReader::Haoshun:
        line = Line(9600, SerialParity::Odd, 7);
        break;
    // DigiSm, ZqJ7 and AcsA280 come here.
    default:
        line = Line(9600, SerialParity::None, 8);
        break;
    }
    const std::weak_ptr<int> alive = m_alive;
    auto handler = [this, alive](const std::string &bytes) {
        if (alive.lock())
            Receive(bytes);
    };
    try {
        TComm1Port &comm1 = m_devices.Comm1;
        // If someone holds the port already, the dialog joins it with its own line settings and
        // handler instead of opening it a second time.
        if (!comm1.IsTaken())
            comm1.Open(m_scale.Port, line, m_devices.Dispatcher, handler);
        else
            comm1.Attach(line, m_devices.Dispatcher, handler);
        // Set only once Open or Attach has succeeded, so that Close detaches no handler but the
        // dialog's own.
        m_handlerAttached = true;
    } catch (const std::exception &e) {
        OpenFailed(e);
        return;
    }
    StartReading();
}

// Serves the serial models and a library opening that throws. Unlike Close, which only detaches
// the handler, it closes the port itself.
void TComCalcWeightModel::OpenFailed(const std::exception &e)
{
    m_devices.Comm1.Close();
    m_devices.Prompt.systemBox(
        "提示", core::Format(kOpenFailed, m_scale.Port, e.what()), core::SystemIcon::Warning);
    const std::string log = core::Format(kOpenFailedLog, m_scale.Port, e.what());
    if (m_reader == ScaleReader::Viva)
        core::LogWarn(log);
    else
        core::LogError(log);
}

// Viva and TScale get a start command repeated every two seconds, and ZqJ7 a timer that asks for
// each reading; the other models need no timer here. TScale arrives from OpenPolled and has its
// poll as well.
void TComCalcWeightModel::StartReading()
{
    m_reading = true;
    const std::weak_ptr<int> alive = m_alive;
    if (m_reader == ScaleReader::Viva || m_reader == ScaleReader::TScale) {
        StartPending = true;
        m_startTimer = m_devices.Scheduler.Every(2000ms, [this, alive] {
            if (alive.lock())
                StartTimerTick();
        });
    } else if (m_reader == ScaleReader::ZqJ7) {
        // An interval of zero or less becomes 200 ms, the same rule as in StartPoll and
        // StartLibraryPoll.
        const int interval = m_scale.Interval > 0 ? m_scale.Interval : 200;
        m_pollTimer = m_devices.Scheduler.Every(std::chrono::milliseconds(interval), [this, alive] {
            if (alive.lock())
                ZqPollTick();
        });
    }
}

void TComCalcWeightModel::SendPrice()
{
    if (m_reader != ScaleReader::Viva)
        return;
    try {
        // The price in hundredths: 12.5 becomes 1250 and is written as 001250. The remainder keeps
        // the number to six digits and a negative one is sent as 0, so the text and its terminator
        // fit into the eight bytes.
        const auto cents = static_cast<long long>(std::llround(Price * 100)) % 1000000;
        char digits[8];
        std::snprintf(digits, sizeof digits, "%06lld", cents < 0 ? 0 : cents);
        // None of the literals holds a zero byte, so building a string from them cuts nothing off.
        const std::string frame = std::string("\x04\x02\x30\x31\x1b") + digits + "\x1b\x03";
        m_devices.Sleeper.Sleep(100ms);
        SendRepeated(frame, "价格设置");
    } catch (const std::exception &e) {
        core::LogWarn(std::string("价格设置错误") + e.what());
    }
}

void TComCalcWeightModel::Show()
{
    // The tare button starts its alternation afresh each time the dialog is shown.
    TareToggle = false;
    PriceText = core::FormatFloat("0.00", Price);
    Notify();
    // The OS scales open as the dialog is shown, once per process, and poll either way.
    if (m_library && (*m_library == LibraryModel::Os2x || *m_library == LibraryModel::Os2xV2)
        && m_devices.Libraries && !m_pollTimer) {
        // Reached only while no poll is running, so a second Show neither opens nor polls again.
        // If the opening fails, the poll's own reads report the trouble through LibraryFailed.
        try {
            OpenOsScale(*m_devices.Libraries, m_scale.Port);
        } catch (const std::exception &e) {
            core::LogWarn(std::string("打开OS系列电子秤失败") + e.what());
        }
        m_reading = true;
        StartLibraryPoll();
    }
}

// False means that the write threw. On a port nobody has taken nothing is sent and the answer is
// true, which keeps SendRepeated from retrying where there is no line.
bool TComCalcWeightModel::SendCommand(std::string_view bytes)
{
    TComm1Port &comm1 = m_devices.Comm1;
    if (!comm1.IsTaken())
        return true;
    try {
        comm1.Write(bytes);
        return true;
    } catch (const std::exception &e) {
        core::LogDebug(std::string("电子秤指令未发送: ") + e.what());
        return false;
    }
}

// Stops at the first success and pauses 100 ms between attempts, with no pause after the last. The
// sleep holds up the calling thread. Running out of attempts is logged and returned as false, not
// thrown.
bool TComCalcWeightModel::SendRepeated(std::string_view bytes, const char *what)
{
    for (int attempt = 1; attempt <= kCommandAttempts; ++attempt) {
        if (SendCommand(bytes))
            return true;
        if (attempt < kCommandAttempts)
            m_devices.Sleeper.Sleep(100ms);
    }
    core::LogWarn(std::string(what) + "指令发送失败，已尝试" + std::to_string(kCommandAttempts)
                  + "次");
    return false;
}

void TComCalcWeightModel::StartTimerTick()
{
    // The timer keeps ticking until Close. Once ReceiveViva or PollTScale has cleared this flag,
    // its ticks do nothing.
    if (!StartPending)
        return;
    // Sent again every tick until the scale's first frame or line arrives.
    if (m_reader == ScaleReader::TScale) {
        if (m_devices.Module) {
            m_devices.Module->WriteMsCommOutput("RESUME\r\n");
            core::LogInfo("系统执行开启TSCalc");
        }
        return;
    }
    // A failed write is not logged as a start; the next tick sends the command again.
    if (!SendCommand("\x04\x02\x31\x30\x03"))
        return;
    core::LogInfo("系统执行开启VIVA");
}

// --- The polled models ------------------------------------------------------------------------

void TComCalcWeightModel::OpenPolled()
{
    const TPolledRow &row = *FindPolledRow(m_reader);
    TClientDataModule *module = m_devices.Module;
    if (!module) {
        core::LogWarn("电子秤[" + m_scale.CalcType + "]没有可用的连接，无法称重");
        return;
    }
    switch (row.Channel) {
    case PolledChannel::Control:
        // A control that does not open ends the matter: no poll starts.
        if (!OpenScaleControl(*module, m_scale.Port, row.DefaultPort, m_devices.Prompt))
            return;
        break;
    case PolledChannel::ReadAsItIs:
        break;
    case PolledChannel::Connector:
        // A failed connection is reported here but does not stop the poll below from starting, and
        // the weight service is treated the same way. Each tick then shows its own failed reading.
        if (!module->ClientSocket().Connected()) {
            if (module->ConnectScaleConnector()) {
                module->SendScaleCommand("#I#");
            } else {
                m_devices.Prompt.systemBox("提示", kComDialogConnectorFailed, core::SystemIcon::Warning);
                core::LogError("DIBAL电子秤连接失败！");
            }
        }
        break;
    case PolledChannel::WeightService:
        if (!module->ClientSocket().Connected() && !module->ConfigureWeightServiceSocket()) {
            m_devices.Prompt.systemBox("提示", "请打电子秤重量服务程序！", core::SystemIcon::Warning);
            core::LogError("ACL_S电子秤连接失败！");
        }
        break;
    }
    // Adds the repeated start command; the poll started below runs beside it on a timer of its
    // own.
    if (m_reader == ScaleReader::TScale)
        StartReading();
    m_reading = true;
    StartPoll();
}

void TComCalcWeightModel::StartPoll()
{
    const int interval = m_scale.Interval > 0 ? m_scale.Interval : 200;
    const std::weak_ptr<int> alive = m_alive;
    m_pollTimer = m_devices.Scheduler.Every(std::chrono::milliseconds(interval), [this, alive] {
        if (alive.lock())
            PollTick();
    });
}

// One poll from reading to display. Whatever the reading throws is caught here and becomes a
// failed or an unstable reading, so nothing reaches the timer's caller.
void TComCalcWeightModel::PollTick()
{
    const TPolledRow &row = *FindPolledRow(m_reader);
    // A poll that stops its timer starts it again on every way out, so its ticks never overlap.
    if (row.PollPauses && m_pollTimer) {
        m_devices.Scheduler.Cancel(m_pollTimer);
        m_pollTimer = 0;
    }
    // Taken before the read, because a Changed handler may close or destroy the dialog during the
    // tick. The token is then gone, and the restart below is skipped before any member is touched.
    const std::weak_ptr<int> alive = m_alive;
    try {
        if (m_reader == ScaleReader::AcsL)
            PollAcsL();
        else if (m_reader == ScaleReader::Dibal)
            PollDibal();
        else
            PollControlText(m_devices.Module->GetMsComm().Input());
        // A tick that ends without an exception forgets the last error, so the same failure is
        // logged again if it comes back later.
        m_pollError.clear();
    } catch (const std::exception &e) {
        // A control that stays closed fails every tick: the same failure is logged once.
        if (m_pollError != e.what()) {
            m_pollError = e.what();
            core::LogWarn(core::Format("电子秤[%s]读取异常: %s", m_scale.CalcType, m_pollError));
        }
        if (row.FailText) {
            // Dibal keeps LastWeight; for the other models it is made invalid.
            FailedReading(m_reader != ScaleReader::Dibal);
        } else {
            // TScale and TCS keep what they show; the reading is no longer stable.
            Stable = false;
            StableLamp = Lamp::Off;
            Notify();
        }
    }
    // The tick may have closed the dialog.
    if (alive.lock() && row.PollPauses && m_reading && !m_pollTimer)
        StartPoll();
}

// Parses the control's text with the model's own parser. TScale and Tcs have display rules of
// their own and leave early; the others meet in StandardReading or FailedReading.
void TComCalcWeightModel::PollControlText(const std::string &text)
{
    const TPolledRow &row = *FindPolledRow(m_reader);
    TScaleReading r;
    bool read = false;
    switch (m_reader) {
    case ScaleReader::TScale:
        PollTScale(text);
        return;
    case ScaleReader::Tcs:
        PollTcs(text);
        return;
    case ScaleReader::RB1900:
        read = ParseRB1900Text(text, r);
        break;
    case ScaleReader::AcsPc:
        read = ParseAcsPcText(text, r);
        break;
    case ScaleReader::Acs15AB:
        // No input since the last poll is not a failure: the shown reading stays until it goes
        // stale.
        if (core::TrimControl(text).empty())
            return;
        read = ParseAcs15ABText(text, r);
        // Stable once two readings in a row agree.
        r.Stable = read && std::fabs(r.Weight - LastWeight) < 0.001;
        break;
    case ScaleReader::AcsG310: {
        // The record is the ten characters up to an ETX among the last ten; without one there
        // is no reading at all.
        const std::size_t from = text.size() > 10 ? text.size() - 10 : 0;
        // The search starts ten characters from the end, or at the start of a shorter text. In a
        // text of 12 it starts at index 2, and an ETX at 11 closes the record from 2 to 11. An ETX
        // before index 9 cannot have a whole record in front of it.
        const std::size_t etx = text.find('\x03', from);
        if (etx == std::string::npos || etx < 9)
            return;
        read = ParseAcsG310Text(text, r);
        break;
    }
    case ScaleReader::TBMT2K:
        read = ParseTBMT2KText(text, r);
        break;
    default:
        return;
    }
    if (!read) {
        core::Log(row.FailIsError ? core::LogLevel::Error : core::LogLevel::Warn, row.FailText);
        FailedReading();
        return;
    }
    StandardReading(r);
    // StandardReading leaves NetLamp and ZeroLamp as they were for a negative weight; this model
    // turns all three lamps off.
    if (m_reader == ScaleReader::TBMT2K && r.Weight < -0.001) {
        StableLamp = NetLamp = ZeroLamp = Lamp::Off;
        Notify();
    }
}

void TComCalcWeightModel::PollTScale(const std::string &text)
{
    // Any text shows that the scale is sending, so the start command stops even if the line cannot
    // be parsed.
    if (!core::TrimControl(text).empty())
        StartPending = false;
    const std::optional<TTScaleLine> line = ParseTScaleLines(text);
    if (!line)
        return;
    // Cleared before the branches, so an overload or underload leaves nothing that Ok would
    // accept.
    Stable = false;
    if (line->Overload || line->Underload) {
        StableLamp = NetLamp = ZeroLamp = Lamp::Off;
        // Only an underload counts towards the warning beeps; an overload leaves the count alone.
        if (line->Underload)
            NegativeReading();
        SetWeightLabel(line->Overload ? "超重" : "负载");
        return;
    }
    const TScaleReading &rd = line->Text.Reading;
    Fresh();
    Stable = rd.Stable;
    StableLamp = LampOf(rd.Stable);
    NetLamp = LampOf(rd.Net);
    ZeroLamp = LampOf(WeightNearZero(rd.Weight));
    if (rd.Weight < -0.001)
        NegativeReading();
    else
        NegativeCount = 0;
    // The weight text is shown as the scale wrote it.
    if (!ShowWeight(line->Text.WeightText))
        Stable = false;
}

void TComCalcWeightModel::PollTcs(const std::string &text)
{
    TScaleTextReading r;
    if (!ParseTcsText(text, r))
        return;
    core::LogDebug("TCS: " + std::to_string(r.Lines) + " Value:" + text);
    const double w = r.Reading.Weight;
    Fresh();
    // An underload is never stable for Ok, while the lamp below still shows the scale's own stable
    // flag.
    Stable = r.Reading.Stable && !r.Underload;
    StableLamp = LampOf(r.Reading.Stable);
    NetLamp = LampOf(r.Reading.Net);
    ZeroLamp = LampOf(!r.Underload && WeightNearZero(w));
    if (r.Underload) {
        NegativeReading();
        SetWeightLabel("负载");
        return;
    }
    if (w < -0.001) {
        Stable = false;
        NegativeReading();
    } else {
        NegativeCount = 0;
    }
    if (!ShowWeight(r.WeightText))
        Stable = false;
}

void TComCalcWeightModel::PollAcsL()
{
    TScaleReading r;
    // Reads over the socket to the weight service. A reading that does not come off is shown as
    // 0.000 and makes LastWeight invalid.
    if (!ReadAcsLWeight(m_devices.Module->ClientSocket(), r)) {
        core::LogWarn(FindPolledRow(m_reader)->FailText);
        FailedReading();
        return;
    }
    StandardReading(r);
}

void TComCalcWeightModel::PollDibal()
{
    const std::string reply = m_devices.Module->SendScaleCommand("#WD#");
    if (reply.empty()) {
        // No answer within the connector's time-out: the reading failed and goes stale.
        core::LogWarn(FindPolledRow(m_reader)->FailText);
        FailedReading(false);
        return;
    }
    TScaleReading r;
    // A reply that cannot be parsed is passed over without Fresh, so if such replies go on, the
    // stale timer takes the stability of the last good one away.
    if (!ParseDibalText(reply, r))
        return;
    Fresh();
    Stable = r.Stable;
    StableLamp = LampOf(r.Stable);
    ZeroLamp = LampOf(r.Zero);
    NetLamp = LampOf(r.Net);
    if (!ShowWeight(core::FloatToStr(r.Weight)))
        Stable = false;
}

// The common end for models without special display rules. A weight below -0.001 is shown but not
// stable, and counts towards the beeps; from -0.001 upwards the count starts over. Stable is set
// last, and only if ShowWeight took the weight.
void TComCalcWeightModel::StandardReading(const TScaleReading &r)
{
    Stable = false;
    Fresh();
    if (r.Weight < -0.001) {
        ShowWeight(core::FormatFloat("0.000", r.Weight));
        NegativeReading();
        return;
    }
    NegativeCount = 0;
    StableLamp = LampOf(r.Stable);
    ZeroLamp = LampOf(r.Zero);
    NetLamp = LampOf(r.Net);
    if (ShowWeight(core::FormatFloat("0.000", r.Weight)))
        Stable = r.Stable;
}

void TComCalcWeightModel::FailedReading(bool lastWeightInvalid)
{
    Stable = false;
    StableLamp = Lamp::Off;
    if (lastWeightInvalid)
        LastWeight = -0.01;
    SetWeightLabel("0.000");
}

// Restarts the countdown after which a reading loses its stability. With an interval of 500 ms the
// limit is 1500 ms or kReadingFreshFor, whichever is longer; a negative interval counts as 0.
void TComCalcWeightModel::Fresh()
{
    // A polled scale answers once a poll: three polls may pass before its reading is old.
    const auto limit =
        std::max(kReadingFreshFor, std::chrono::milliseconds(3 * std::max(m_scale.Interval, 0)));
    if (m_staleTimer)
        m_devices.Scheduler.Cancel(m_staleTimer);
    const std::weak_ptr<int> alive = m_alive;
    // The extra millisecond leaves a reading exactly as old as the limit still fresh.
    m_staleTimer = m_devices.Scheduler.After(limit + 1ms, [this, alive] {
        if (!alive.lock())
            return;
        // The timer has fired, so its id is forgotten; otherwise the next Fresh or Close would
        // cancel an id that is no longer in use.
        m_staleTimer = 0;
        Stable = false;
        StableLamp = Lamp::Off;
        Notify();
    });
}

// Only asks for a reading; the answer arrives through Receive. A failed write is logged, and the
// next tick asks again.
void TComCalcWeightModel::ZqPollTick()
{
    try {
        m_devices.Comm1.Write("\x11");
    } catch (const std::exception &e) {
        core::LogWarn(std::string("ZQ 发送读取指令失败 ") + e.what());
    }
}

void TComCalcWeightModel::Notify()
{
    if (Changed)
        Changed();
}

// Changes the label alone: Stable and LastWeight stay with the caller. With a word such as 负载 on
// the label, Ok finds no number to accept.
void TComCalcWeightModel::SetWeightLabel(const std::string &text)
{
    WeightText = text;
    Notify();
}

// The gate for numbers on their way to the label. A text of 0.48 at a price of 12.5 gives the
// label 0.480 and the money 6.00. False means that the weight was not finite, was too large in
// either direction or led outside the money range; the label then reads 超重, while MoneyText and
// LastWeight keep their last values.
bool TComCalcWeightModel::ShowWeight(const std::string &text)
{
    double weight = 0;
    // Empty or unreadable text counts as 0 and is not refused.
    if (!text.empty() && !core::TryStrToFloat(text, weight))
        weight = 0;
    if (!std::isfinite(weight) || std::fabs(weight) > kMostScaleWeight) {
        core::LogWarn("电子秤读数超出称量范围，已忽略: " + text);
        Stable = false;
        StableLamp = Lamp::Off;
        SetWeightLabel("超重");
        return false;
    }
    // The money first: a total outside the money range is no reading either.
    const std::optional<double> money = m_rules.WeighedTotal(weight, Price);
    if (!money) {
        core::LogWarn(core::Format("电子秤读数超出金额范围，已忽略: %s × %.2f", text, Price));
        Stable = false;
        StableLamp = Lamp::Off;
        SetWeightLabel("超重");
        return false;
    }
    WeightText = core::FormatFloat("0.000", weight);
    MoneyText = core::FormatFloat("0.00", *money);
    // Callers that judge stability by two equal readings must compare before they call this
    // method. Afterwards LastWeight is the new weight, and every reading would agree with itself.
    LastWeight = weight;
    Notify();
    return true;
}

// The first four calls only count. The fifth beeps three times and sets the count back from 4 to
// 1, so the next beeps come with the ninth call and then every fourth. Callers set the count to 0
// when the weight is no longer negative. The pauses between beeps hold up the calling thread.
void TComCalcWeightModel::NegativeReading(int frequency)
{
    if (NegativeCount >= 4) {
        for (int i = 0; i < 3; ++i) {
            if (i > 0)
                m_devices.Sleeper.Sleep(40ms);
            m_devices.Beeper.Beep(frequency, 40ms);
        }
        NegativeCount -= 3;
    } else {
        ++NegativeCount;
    }
}

// --- Receiving --------------------------------------------------------------------------------

void TComCalcWeightModel::Append(const std::string &bytes)
{
    // The oldest bytes go first, so noise without an end marker cannot make the buffer grow
    // without limit.
    RxBuffer += bytes;
    if (RxBuffer.size() > kRxBufferLimit)
        RxBuffer.erase(0, RxBuffer.size() - kRxBufferLimit);
}

std::size_t
TComCalcWeightModel::FindMarker(char marker, std::size_t minimum, std::size_t window) const
{
    // Searches only the last window bytes but returns an index into the whole buffer: with 30
    // bytes and a window of 26 the search starts at index 4. It gives the first marker found
    // there, or npos while fewer than minimum bytes are present.
    if (RxBuffer.size() < minimum)
        return std::string::npos;
    const std::size_t from = RxBuffer.size() > window ? RxBuffer.size() - window : 0;
    return RxBuffer.find(marker, from);
}

void TComCalcWeightModel::Receive(const std::string &bytes)
{
    // Runs on the UI thread from the port's receive event: nothing a reading does may leave
    // here, so a reading that cannot be used is logged and the dialog waits for the next one.
    try {
        switch (m_reader) {
        case ScaleReader::AcsA280:
            // Each receive event is decoded by itself: nothing is buffered.
            ReceiveAcsA280(bytes);
            return;
        case ScaleReader::DigiSm:
            ReceiveDigiSm(bytes);
            return;
        // These models are read by LibraryTick, so bytes arriving here are ignored.
        case ScaleReader::Library:
            return;
        default:
            break;
        }
        // The remaining models collect bytes across events, since a frame may come in pieces. One
        // event takes at most one frame out of the buffer; what follows it waits for the next
        // event.
        Append(bytes);
        switch (m_reader) {
        case ScaleReader::Viva:
            ReceiveViva();
            break;
        case ScaleReader::ZqJ7:
            ReceiveZqJ7();
            break;
        case ScaleReader::Cl5000:
            ReceiveCl5000();
            break;
        case ScaleReader::Haoshun:
            ReceiveHaoshun();
            break;
        case ScaleReader::Ind231:
            ReceiveInd231();
            break;
        case ScaleReader::Ds781:
            ReceiveDs781();
            break;
        default:
            break;
        }
    } catch (const std::exception &e) {
        core::LogWarn(std::string("电子秤数据解析失败: ") + e.what());
    }
}

void TComCalcWeightModel::ReceiveViva()
{
    // Any bytes at all stop the repeated start command, even before a whole frame has come.
    StartPending = false;
    const std::size_t etx = FindMarker('\x03', 26, 26);
    if (etx == std::string::npos)
        return;
    // The piece runs from the start of the buffer to the marker, so it may carry older bytes in
    // front, and DecodeVivaFrame decides whether it is usable. It is erased before decoding, so a
    // refused piece is not met again.
    const std::string frame = RxBuffer.substr(0, etx + 1);
    RxBuffer.erase(0, etx + 1);
    TFrameReading r;
    if (!DecodeVivaFrame(frame, r))
        return;
    // Set ahead of the overload and underload checks; the word they put on the label still keeps
    // Ok from taking a weight.
    Stable = r.Stable;
    StableLamp = LampOf(r.Stable);
    if (r.Overload) {
        SetWeightLabel("超重");
        return;
    }
    if (r.Underload) {
        SetWeightLabel("负载");
        return;
    }
    ZeroLamp = LampOf(WeightNearZero(r.Weight));
    NetLamp = Lamp::Off;
    ShowWeight(core::FormatFloat("0.000", r.Weight));
}

void TComCalcWeightModel::ReceiveDigiSm(const std::string &bytes)
{
    // The assembler is made with the first bytes and then kept, because it holds the unfinished
    // frame between events.
    if (!m_digiFrames)
        m_digiFrames.emplace(DigiSmFrameRule());
    // The frame stays in the buffer; found again there (no newer frame in the window) it is
    // not read again, so two equal weights mean two frames.
    const TSerialFrameAssembler::TResult found = m_digiFrames->Push(bytes);
    RxBuffer = m_digiFrames->Buffer();
    if (found.Kind != TSerialFrameAssembler::Outcome::Frame)
        return;
    TFrameReading r;
    if (!DecodeDigiSmFrame(found.Frame, r))
        return;
    core::LogDebug("DIGICalc: " + HexBytes(found.Frame) + " " + HexBytes(r.WeightText));
    if (r.Overload) {
        NegativeCount = 0;
        SetWeightLabel("超重");
        return;
    }
    if (r.Underload) {
        // Far from an ordinary reading, so that the first weight after an underload is not taken
        // for a repeat of the one before it.
        LastWeight = -10.0;
        NegativeReading(2800);
        SetWeightLabel("负载");
        return;
    }
    NegativeCount = 0;
    // LastWeight still holds the previous frame's weight here: 1.250 after 1.250 is stable, 1.252
    // after 1.250 is not. ShowWeight below replaces it.
    Stable = std::fabs(r.Weight - LastWeight) < 0.001;
    StableLamp = Stable ? Lamp::On : Lamp::Black;
    ZeroLamp = WeightNearZero(r.Weight) ? Lamp::On : Lamp::Black;
    NetLamp = Lamp::Black;
    ShowWeight(core::FormatFloat("0.000", r.Weight));
}

void TComCalcWeightModel::ReceiveZqJ7()
{
    const std::size_t eot = FindMarker('\x04', 16, 15);
    if (eot == std::string::npos)
        return;
    const std::string frame = RxBuffer.substr(0, eot + 1);
    RxBuffer.erase(0, eot + 1);
    TFrameReading r;
    if (!DecodeZqJ7Frame(frame, r))
        return;
    core::LogDebug("ZQ_J7: " + HexBytes(frame));
    core::LogDebug(core::Format("StableValue=%s, NegativeStr=%s, Value=%s",
                                r.StatusText,
                                std::string(r.Negative ? "-" : ""),
                                r.WeightText));
    // Both cases show the weight but never as stable, and both count towards the beeps, provided
    // ShowWeight accepted the number.
    if (r.StatusText == "F" || r.Negative) {
        Stable = false;
        if (ShowWeight(core::FormatFloat("0.000", r.Weight)))
            NegativeReading();
        return;
    }
    NegativeCount = 0;
    Stable = r.Stable;
    StableLamp = LampOf(r.Stable);
    NetLamp = Lamp::Off;
    // A tighter bound than the usual 0.001: a weight of 0.0005 does not light the lamp here.
    ZeroLamp = LampOf(WeightNearZero(r.Weight, 0.0001));
    ShowWeight(core::FormatFloat("0.000", r.Weight));
}

void TComCalcWeightModel::ReceiveCl5000()
{
    const std::size_t eot = FindMarker('\x04', 14, 14);
    if (eot == std::string::npos)
        return;
    const std::string frame = RxBuffer.substr(0, eot + 1);
    RxBuffer.erase(0, eot + 1);
    TFrameReading r;
    if (!DecodeCl5000Frame(frame, r))
        return;
    core::LogDebug("CL5000: " + HexBytes(frame));
    core::LogDebug(core::Format("StableValue=%s, NegativeStr=%s, Value=%s",
                                r.StatusText,
                                std::string(r.Negative ? "-" : ""),
                                r.WeightText));
    // A negative weight is shown and counted but not stable; the lamps stay as the last frame left
    // them unless ShowWeight refuses the number.
    if (r.Negative) {
        Stable = false;
        if (ShowWeight(core::FormatFloat("0.000", r.Weight)))
            NegativeReading();
        return;
    }
    NegativeCount = 0;
    // Bit 0 set means stable, while bits 1 and 3 work the other way round and light their lamps
    // when clear. A status of 1 lights all three; 11 has all these bits set and lights only the
    // stable lamp.
    Stable = r.Status % 2 == 1;
    StableLamp = LampOf(Stable);
    NetLamp = LampOf((r.Status & 0x02) == 0);
    ZeroLamp = LampOf((r.Status & 0x08) == 0);
    ShowWeight(core::FormatFloat("0.000", r.Weight));
}

void TComCalcWeightModel::ReceiveHaoshun()
{
    try {
        const std::size_t cr = FindMarker('\r', 22, 22);
        if (cr == std::string::npos) {
            // At 44 bytes the buffer holds twice the 22 of a frame with no CR among the last 22,
            // so this is more than a frame still on its way.
            if (RxBuffer.size() > 43) {
                bool blank = true;
                // Control characters count as blank too; one character above a space is enough to
                // make this something else.
                for (std::size_t i = 0; i < 22; ++i)
                    if (static_cast<unsigned char>(RxBuffer[i]) > ' ')
                        blank = false;
                if (blank) {
                    // Nothing on the platter below its range: the scale sends blanks only.
                    LastWeight = -0.01;
                    Stable = false;
                    StableLamp = Lamp::Off;
                    ZeroLamp = Lamp::Off;
                    NegativeReading();
                    SetWeightLabel("负载");
                }
            }
            return;
        }
        const std::string frame = RxBuffer.substr(0, cr + 1);
        RxBuffer.erase(0, cr + 1);
        core::LogDebug("HSCalc: " + HexBytes(frame));
        // A CR that comes too early closes a cut frame. It has been erased already, so the next
        // one starts at its own first byte.
        if (frame.size() < 22)
            return;
        const std::optional<double> weight = DecodeHaoshunFrame(frame);
        // A frame without a weight is shown as zero through ShowWeight, which sets LastWeight to 0
        // as well.
        if (!weight) {
            ShowWeight("0.000");
            return;
        }
        // Compared before ShowWeight replaces LastWeight, so two equal frames in a row are needed.
        Stable = std::fabs(*weight - LastWeight) < 0.001;
        StableLamp = LampOf(Stable);
        ZeroLamp = LampOf(*weight == 0);
        ShowWeight(core::FormatFloat("0.000", *weight));
    } catch (const std::exception &) {
        // Caught here instead of in Receive, so that the label is set back and the next good frame
        // has nothing to agree with.
        LastWeight = -0.01;
        core::LogWarn("HAOSHUEN重量失败");
        SetWeightLabel("0.000");
    }
}

void TComCalcWeightModel::ReceiveInd231()
{
    const std::size_t cr = FindMarker('\r', 17, 17);
    if (cr == std::string::npos)
        return;
    // A frame is 17 bytes with the CR last, so the CR must be at index 16 or later; at 20 the
    // frame is bytes 4 to 20. An earlier CR ends a cut frame, which is erased without being
    // decoded.
    const bool whole = cr >= 16;
    const std::string frame = whole ? RxBuffer.substr(cr - 16, 17) : std::string();
    RxBuffer.erase(0, cr + 1);
    if (!whole)
        return;
    TScaleReading r;
    if (!ParseInd231Frame(frame, r)) {
        core::LogWarn("取IND231重量失败");
        SetWeightLabel("0.000");
        return;
    }
    if (r.Overload) {
        // Overload stands for both ends of the range, and the sign of the weight tells which one.
        SetWeightLabel(r.Weight >= 0 ? "超重" : "超低");
        return;
    }
    Stable = r.Stable;
    StableLamp = LampOf(r.Stable);
    ZeroLamp = LampOf(r.Zero);
    ShowWeight(core::FormatFloat("0.000", r.Weight));
}

void TComCalcWeightModel::ReceiveDs781()
{
    const std::size_t lf = FindMarker('\n', 37, 37);
    if (lf == std::string::npos)
        return;
    // The same rule as for the IND-231 with 37 bytes: an LF at index 36 closes bytes 0 to 36, and
    // an earlier one belongs to a cut frame.
    const bool whole = lf >= 36;
    const std::string frame = whole ? RxBuffer.substr(lf - 36, 37) : std::string();
    RxBuffer.erase(0, lf + 1);
    if (!whole)
        return;
    core::LogDebug("DS-781:" + frame);
    TScaleReading r;
    if (!ParseDS781Frame(frame, r)) {
        core::LogWarn("取DS-781重量失败");
        SetWeightLabel("0.000");
        return;
    }
    if (r.Overload) {
        NegativeCount = 0;
        SetWeightLabel(r.Weight >= 0 ? "超重" : "超低");
        return;
    }
    // On a refusal ShowWeight has already cleared Stable and its lamp, so the flags of this frame
    // must not be applied afterwards.
    if (!ShowWeight(core::FormatFloat("0.000", r.Weight)))
        return;
    if (r.Weight >= 0)
        NegativeCount = 0;
    else
        NegativeReading();
    Stable = r.Stable;
    StableLamp = LampOf(r.Stable);
    ZeroLamp = LampOf(r.Zero);
    NetLamp = LampOf(r.Net);
    // ShowWeight notified before the flags above were set, so the view has to be told once more.
    Notify();
}

void TComCalcWeightModel::ReceiveAcsA280(const std::string &bytes)
{
    TScaleReading r;
    if (!ParseAcsA280Text(bytes, r))
        return;
    if (r.Overload) {
        SetWeightLabel(r.Weight >= 0 ? "超重" : "超低");
        return;
    }
    if (!ShowWeight(core::FormatFloat("0.000", r.Weight)))
        return;
    if (r.Weight >= 0) {
        NegativeCount = 0;
        Stable = r.Stable;
        StableLamp = LampOf(r.Stable);
        NetLamp = LampOf(r.Net);
        ZeroLamp = LampOf(r.Zero);
        Notify();
        return;
    }
    Stable = false;
    // ShowWeight has just stored the negative weight and put it on the label; both are replaced,
    // so the label ends as 负载.
    LastWeight = -0.01;
    NegativeReading();
    SetWeightLabel("负载");
}

// --- The models read through their own libraries ----------------------------------------------

void TComCalcWeightModel::OpenLibrary()
{
    if (!m_devices.Libraries) {
        core::LogWarn("电子秤[" + m_scale.CalcType + "]没有可用的设备库，无法称重");
        return;
    }
    const LibraryModel model = *m_library;
    if (model == LibraryModel::Os2x || model == LibraryModel::Os2xV2)
        return; // at show
    TLibraryOpening opening;
    try {
        opening = OpenLibraryScale(model, *m_devices.Libraries, m_devices.Comm1, m_scale, false);
    } catch (const std::exception &e) {
        OpenFailed(e);
        return;
    }
    // The library's own refusal comes as a reason, not as an exception. It is reported without
    // closing Comm1, and no poll starts.
    if (opening.Refused) {
        m_devices.Prompt.systemBox("提示",
                                   core::Format(kOpenFailed, m_scale.Port, opening.Reason),
                                   core::SystemIcon::Warning);
        core::LogError(core::Format(kOpenFailedLog, m_scale.Port, opening.Reason));
        return;
    }
    m_reading = true;
    // The library is open and m_reading is set, but nothing reads the scale from here.
    if (model == LibraryModel::Ps1x && m_rules.PsNoPoll && m_rules.PsNoPoll())
        return;
    StartLibraryPoll();
}

void TComCalcWeightModel::StartLibraryPoll()
{
    const int interval = m_scale.Interval > 0 ? m_scale.Interval : 200;
    const std::weak_ptr<int> alive = m_alive;
    m_pollTimer = m_devices.Scheduler.Every(std::chrono::milliseconds(interval), [this, alive] {
        if (alive.lock())
            LibraryTick();
    });
}

void TComCalcWeightModel::LibraryTick()
{
    // Stopped while it reads and started again on every way out, so ticks never overlap.
    if (m_pollTimer) {
        m_devices.Scheduler.Cancel(m_pollTimer);
        m_pollTimer = 0;
    }
    const std::weak_ptr<int> alive = m_alive;
    TLibraryReading r;
    try {
        r = ReadLibraryScale(*m_library, *m_devices.Libraries);
    } catch (const std::exception &e) {
        // A read that throws becomes a Failed reading, so both kinds of failure go through
        // LibraryFailed.
        r = {};
        r.Kind = LibraryRead::Failed;
        r.Detail = e.what();
    }
    // A timer's handler: nothing it meets may reach the event loop.
    try {
        if (r.Kind == LibraryRead::Failed)
            LibraryFailed(r);
        else
            LibraryReading(r);
    } catch (const std::exception &e) {
        core::LogWarn(core::Format("电子秤[%s]读取异常: %s", m_scale.CalcType, std::string(e.what())));
    }
    // The token is tested first: a handler may have destroyed the dialog during the tick, and then
    // m_reading and m_pollTimer must not be read. A mere Close fails the same test.
    if (alive.lock() && m_reading && !m_pollTimer)
        StartLibraryPoll();
}

void TComCalcWeightModel::DarkOrStandard(const TScaleReading &r)
{
    // An overload is treated like a negative weight: lamps dark, not stable, and counted towards
    // the beeps.
    if (r.Weight < -0.001 || r.Overload) {
        Stable = false;
        Fresh();
        StableLamp = NetLamp = ZeroLamp = Lamp::Off;
        ShowWeight(core::FormatFloat("0.000", r.Weight));
        NegativeReading();
        return;
    }
    StandardReading(r);
}

void TComCalcWeightModel::LibraryReading(const TLibraryReading &lr)
{
    // A skipped read changes nothing and does not call Fresh, so the shown weight loses its
    // stability if only skips follow.
    if (lr.Kind == LibraryRead::Skip)
        return;
    m_failures.Succeeded();
    const TScaleReading &r = lr.Reading;
    const LibraryModel model = *m_library;
    const bool wintec = model == LibraryModel::Wintec || model == LibraryModel::WintecV2;
    switch (model) {
    case LibraryModel::ISmart:
    case LibraryModel::StarISmart:
    case LibraryModel::Wintec:
    case LibraryModel::WintecV2:
    case LibraryModel::DigiRm5800:
        if (lr.Kind == LibraryRead::Underload || lr.Kind == LibraryRead::Overload) {
            const bool under = lr.Kind == LibraryRead::Underload;
            if (wintec)
                core::LogWarn(under ? "取wintec重量失败，欠载状态" : "取wintec重量失败，过载状态");
            // Of the models in this group only this one counts towards the beeps, for an overload
            // as well as an underload.
            if (model == LibraryModel::DigiRm5800)
                NegativeReading();
            Stable = false;
            SetWeightLabel(under ? "负载" : "超重");
            return;
        }
        if (model == LibraryModel::DigiRm5800)
            NegativeCount = 0;
        Fresh();
        StableLamp = LampOf(r.Stable);
        ZeroLamp = LampOf(r.Zero);
        NetLamp = LampOf(r.Net);
        // ShowWeight stands first so that it runs for each reading; with the operands swapped, an
        // unstable weight would not be shown at all.
        Stable = ShowWeight(lr.WeightText) && r.Stable;
        // ShowWeight notified before Stable had its final value, hence this second call.
        Notify();
        return;
    case LibraryModel::Bizerba:
        // Whatever is neither a skip, a failure nor a plain reading is shown as an underload for
        // this model.
        if (lr.Kind != LibraryRead::Reading) {
            core::LogWarn("取BIZERBA重量失败，欠载状态");
            Stable = false;
            NegativeReading();
            SetWeightLabel("负载");
            return;
        }
        Fresh();
        NegativeCount = 0;
        StableLamp = LampOf(r.Stable);
        ZeroLamp = LampOf(r.Zero);
        NetLamp = Lamp::Off;
        Stable = ShowWeight(core::FloatToStr(r.Weight)) && r.Stable;
        Notify();
        return;
    case LibraryModel::Os2x:
    case LibraryModel::Os2xV2:
        Fresh();
        StableLamp = LampOf(r.Stable);
        ZeroLamp = LampOf(r.Zero);
        NetLamp = Lamp::Off;
        Stable = ShowWeight(lr.WeightText) && r.Stable;
        Notify();
        return;
    case LibraryModel::Ps1x: {
        // Stable once two readings in a row agree (the library says nothing of it).
        const bool agree = std::fabs(r.Weight - LastWeight) < 0.001;
        Fresh();
        StableLamp = LampOf(agree);
        ZeroLamp = LampOf(r.Weight == 0);
        // The agreement was worked out before this call, which replaces LastWeight with the new
        // weight.
        Stable = ShowWeight(lr.WeightText) && agree;
        Notify();
        return;
    }
    case LibraryModel::HprtCs1:
        Stable = false;
        if (r.Weight < -0.001) {
            Fresh();
            ShowWeight(core::FormatFloat("0.000", r.Weight));
            NegativeReading();
            // For this model the overload flag with a negative weight means the lower end of the
            // range, so the word replaces the number just shown. With any other weight the same
            // flag gives 超重.
            if (r.Overload)
                SetWeightLabel("负载");
            return;
        }
        NegativeCount = 0;
        if (r.Overload) {
            SetWeightLabel("超重");
            return;
        }
        StandardReading(r);
        return;
    case LibraryModel::SmartA180:
        Stable = false;
        Fresh();
        if (r.Weight < 0) {
            // The weight is not passed to ShowWeight, so LastWeight is made invalid by hand.
            LastWeight = -0.01;
            NegativeReading();
            SetWeightLabel("负载");
            return;
        }
        StableLamp = LampOf(r.Stable);
        ZeroLamp = LampOf(r.Zero);
        NetLamp = LampOf(r.Net);
        NegativeCount = 0;
        if (r.Overload) {
            SetWeightLabel("超重");
            return;
        }
        Stable = ShowWeight(core::FormatFloat("0.000", r.Weight)) && r.Stable;
        Notify();
        return;
    case LibraryModel::Etsa15:
        Fresh();
        if (r.Weight < -0.001 || r.Overload) {
            StableLamp = NetLamp = ZeroLamp = Lamp::Off;
            NegativeReading();
        } else {
            NegativeCount = 0;
            StableLamp = LampOf(r.Stable);
            ZeroLamp = LampOf(r.Zero);
            NetLamp = LampOf(r.Net);
        }
        // A negative weight keeps the scale's stable bit; OK refuses it by its sign.
        Stable = ShowWeight(core::FormatFloat("0.000", r.Weight)) && r.Stable;
        Notify();
        return;
    case LibraryModel::Rongta:
    case LibraryModel::Barsit:
        DarkOrStandard(r);
        return;
    case LibraryModel::Longfly:
    case LibraryModel::LongflyNew:
    case LibraryModel::Naikesi:
    case LibraryModel::NaikesiAcs:
        // These models have no branch of their own for an overload: the reading is shown by its
        // weight and flags alone.
        StandardReading(r);
        return;
    }
}

void TComCalcWeightModel::LibraryFailed(const TLibraryReading &r)
{
    struct TFailText
    {
        LibraryModel Model;
        core::LogLevel Level;
        const char *Text;
        // Handed to FailedReading. Among the library models the comparison with LastWeight is made
        // for Ps1x.
        bool LastWeightInvalid;
    };
    using core::LogLevel;
    // clang-format off
    static const TFailText texts[] = {
        {LibraryModel::ISmart, LogLevel::Warn, "取iSmart重量失败", false},
        {LibraryModel::StarISmart, LogLevel::Warn, "取iSmart重量失败", false},
        {LibraryModel::Wintec, LogLevel::Warn, "取wintec重量失败", false},
        {LibraryModel::WintecV2, LogLevel::Warn, "取wintec重量失败", false},
        {LibraryModel::DigiRm5800, LogLevel::Warn, "读取DIGI系列电子秤异常", false},
        {LibraryModel::Bizerba, LogLevel::Warn, "读取BIZERBA系列电子秤异常", false},
        {LibraryModel::Os2x, LogLevel::Warn, "读取OS系列电子秤错误", false},
        {LibraryModel::Os2xV2, LogLevel::Warn, "读取OS系列电子秤错误", false},
        {LibraryModel::Ps1x, LogLevel::Error, "读取PS系列电子秤错误", true},
        {LibraryModel::HprtCs1, LogLevel::Warn, "取GetHPRTCS1Weight重量失败", true},
        {LibraryModel::SmartA180, LogLevel::Warn, "取SmartA180重量失败", true},
        {LibraryModel::Etsa15, LogLevel::Warn, "取ETSA-15重量失败", true},
        {LibraryModel::Rongta, LogLevel::Error, "取RONGDA重量失败", true},
        {LibraryModel::Barsit, LogLevel::Warn, "取BARSIT-15A重量失败", false},
        {LibraryModel::Longfly, LogLevel::Warn, "取GetLONGFLY重量失败", true},
        {LibraryModel::LongflyNew, LogLevel::Warn, "取GetLONGFLY重量失败", true},
        {LibraryModel::Naikesi, LogLevel::Error, "取NAIKESI重量失败", true},
        {LibraryModel::NaikesiAcs, LogLevel::Warn, "取NAIKESI_ACS重量失败", false},
    };
    // clang-format on
    for (const TFailText &t : texts)
        if (t.Model == *m_library) {
            m_failures.Failed(t.Level, t.Text, r.Detail, r.DetailLevel);
            FailedReading(t.LastWeightInvalid);
            return;
        }
}

// --- OK, Cancel and closing -------------------------------------------------------------------

void TComCalcWeightModel::Ok()
{
    // An unstable weight is ignored without a message; the cashier can press again once the scale
    // has settled.
    if (!Stable)
        return;
    // Read from the label, so the accepted weight is the one on show with its three decimals: a
    // reading of 0.4804 is accepted as 0.480.
    const std::optional<double> weight = LabelNumber(WeightText);
    if (!weight) {
        m_devices.Prompt.message("请称重！");
        return;
    }
    if (*weight <= 0) {
        m_devices.Prompt.message("称重数量不正确！");
        return;
    }
    Weight = *weight;
    // Accepting a weight needs no deletion right, so CloseQuery must let the dialog go from here
    // on.
    CancelNeedsDeleteRight = false;
    Result = DialogResult::Ok;
}

void TComCalcWeightModel::Cancel()
{
    if (CloseQuery())
        Result = DialogResult::Cancel;
}

bool TComCalcWeightModel::CloseQuery()
{
    // Without a HasPrivilege rule the right counts as missing, and the dialog stays open while the
    // flag is set.
    if (CancelNeedsDeleteRight && !(m_rules.HasPrivilege && m_rules.HasPrivilege("删除", "查询"))) {
        m_devices.Prompt.message("当前用户没有[POS销售-删除]权限， 请和管理员联系！");
        return false;
    }
    return true;
}

// Serial models are reached through Comm1, polled ones through the module and library ones through
// their library. Failed sends on Comm1 are only logged; the error box is for what the module or a
// library throws. Models that cannot be zeroed from here get a message, except Tcs, for which
// nothing happens.
void TComCalcWeightModel::Zero()
{
    try {
        switch (m_reader) {
        case ScaleReader::Viva:
            SendRepeated("\x04\x02\x31\x31\x03", "归零");
            break;
        case ScaleReader::Cl5000:
            SendRepeated("\x01\x36\x35\x04", "归零");
            break;
        case ScaleReader::AcsA280:
            SendCommand("\x5a\r\n");
            break;
        case ScaleReader::ZqJ7:
            SendCommand("<ZK>\t");
            break;
        case ScaleReader::TScale:
            if (m_devices.Module)
                m_devices.Module->WriteMsCommOutput("ZERO\r\n");
            break;
        case ScaleReader::TBMT2K:
            if (m_devices.Module)
                m_devices.Module->WriteMsCommOutput("Z");
            break;
        case ScaleReader::RB1900:
            if (m_devices.Module)
                RB1900Zero(*m_devices.Module);
            break;
        case ScaleReader::Dibal:
            if (m_devices.Module)
                m_devices.Module->SendScaleCommand("#WZ#");
            break;
        case ScaleReader::AcsL:
            // The command shares the socket with the poll, so the poll is stopped around it.
            PausedForCommand(&AcsLZero);
            break;
        case ScaleReader::DigiSm:
        case ScaleReader::Ind231:
        case ScaleReader::Ds781:
        case ScaleReader::Haoshun:
        case ScaleReader::AcsPc:
        case ScaleReader::Acs15AB:
        case ScaleReader::AcsG310:
            m_devices.Prompt.message("当前设备不支持，请在电子秤上操作【置零】！");
            break;
        case ScaleReader::Library:
            if (m_devices.Libraries)
                LibraryZero(*m_library, *m_devices.Libraries, false);
            break;
        case ScaleReader::Tcs:
            break;
        }
    } catch (const std::exception &e) {
        m_devices.Prompt.systemBox("提示",
                                   core::Format("归零失败，请检查电子秤设置是否正确！\r\n[%s]",
                                                std::string(e.what())),
                                   core::SystemIcon::Error);
    }
}

void TComCalcWeightModel::Tare()
{
    try {
        // Taken before the command, since the weight ahead of the tare is what the tare log
        // records; a word on the label counts as 0.
        const double before = LabelNumber(WeightText).value_or(0.0);
        switch (m_reader) {
        case ScaleReader::Viva:
            SendRepeated("\x04\x02\x31\x32\x03", "去皮");
            break;
        case ScaleReader::Cl5000:
            SendRepeated("\x01\x36\x36\x04", "去皮");
            break;
        case ScaleReader::AcsA280:
            // The two commands take turns: the first press after Show sends S000000, the next one
            // T, and so on.
            if (TareToggle) {
                SendCommand("T\r\n");
                TareToggle = false;
            } else {
                SendCommand("S000000\r\n");
                TareToggle = true;
            }
            break;
        case ScaleReader::ZqJ7:
            SendCommand("<TK>\t");
            break;
        case ScaleReader::TScale:
            if (m_devices.Module)
                m_devices.Module->WriteMsCommOutput("TARE\r\n");
            break;
        case ScaleReader::TBMT2K:
            if (m_devices.Module)
                m_devices.Module->WriteMsCommOutput("T");
            break;
        case ScaleReader::RB1900:
            if (m_devices.Module)
                RB1900Tare(*m_devices.Module);
            break;
        case ScaleReader::Dibal:
            // The choice follows the net lamp as the last reading left it.
            if (m_devices.Module)
                m_devices.Module->SendScaleCommand(NetLamp == Lamp::On ? "#TR#" : "#TP#");
            break;
        case ScaleReader::AcsL:
            PausedForCommand(&AcsLTare);
            break;
        case ScaleReader::DigiSm:
        case ScaleReader::Ind231:
        case ScaleReader::Ds781:
        case ScaleReader::Haoshun:
        case ScaleReader::AcsPc:
        case ScaleReader::Acs15AB:
        case ScaleReader::AcsG310:
            m_devices.Prompt.message("当前设备不支持，请在电子秤上操作【去皮】！");
            // Returns instead of breaking, so that no tare is logged when no command was sent.
            return;
        case ScaleReader::Library:
            if (m_devices.Libraries)
                LibraryTare(*m_library, *m_devices.Libraries, TareToggle, false);
            break;
        case ScaleReader::Tcs:
            break;
        }
        // Read straight after the command, so a weight that comes with a later poll or receive
        // event is not in it yet.
        const double after = LabelNumber(WeightText).value_or(0.0);
        if (m_rules.WriteTareLog)
            m_rules.WriteTareLog(before);
        core::LogInfo(core::Format("去皮前重量：%.3f, 去皮后重量：%.3f", before, after));
    } catch (const std::exception &e) {
        m_devices.Prompt.systemBox("提示",
                                   core::Format("去皮失败，请检查电子秤设置是否正确！\r\n[%s]",
                                                std::string(e.what())),
                                   core::SystemIcon::Error);
    }
}

void TComCalcWeightModel::PausedForCommand(void (*command)(TScaleSocket &))
{
    if (!m_devices.Module)
        return;
    // The poll waits while the service takes the command on its own connection.
    const bool polling = m_pollTimer != 0;
    if (polling) {
        m_devices.Scheduler.Cancel(m_pollTimer);
        m_pollTimer = 0;
    }
    command(m_devices.Module->ClientSocket());
    if (polling)
        StartPoll();
}

// Called by the destructor as well, so a second run must find nothing left to do: the ids are
// zeroed and the handler flag is cleared.
void TComCalcWeightModel::Close()
{
    // Cleared first, so that a tick running at this moment does not start its timer again on the
    // way out.
    m_reading = false;
    for (core::IScheduler::TimerId *id : {&m_startTimer, &m_pollTimer, &m_staleTimer})
        if (*id) {
            m_devices.Scheduler.Cancel(*id);
            *id = 0;
        }
    if (m_handlerAttached) {
        // The port stays open for the sale screen; only the dialog's handler goes.
        m_devices.Comm1.Detach();
        m_handlerAttached = false;
    }
    // Work already queued holds the old token and stops at its check. The new token only keeps
    // m_alive filled; it does not bring old callbacks back.
    m_alive.reset();
    m_alive = std::make_shared<int>(0);
}

} // namespace devices
