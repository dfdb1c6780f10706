/*
 * Keeps the weight, total and lamps of the sale screen's weighing panel up to date from whichever
 * scale is configured. Enter reads the settings, looks the scale up in a table and opens its
 * source: the shared serial port, a port control, a connector, a scale library or the default
 * family's frame. Port bytes arrive through Receive, while PollTick and LibraryPollTick fetch or
 * request the rest; a decoded reading then goes to m_outcomes or straight to ShowWeight, which
 * prices it. Timer and port handlers carry a weak token and do nothing once this object is gone.
 * Leave, or the next Enter, stops the timers.
 */
#include "devices/weighing/live/LiveWeighing.h"

#include "config/TenantLists.h"
#include "core/DateUtils.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "core/MoneyRound.h"
#include "core/Codec.h"
#include "devices/connector/DeviceConnector.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "devices/weighing/ScaleDecoders.h"
#include "devices/weighing/live/SaleLowScaleFrame.h"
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
// The same text as the box without its line break, so a failure stays on one log line.
constexpr const char *kLiveOpenFailedLog = "电子秤连接失败，请检查设备后重新进入收银！端口[%s]原因[%s]";
constexpr const char *kLiveVivaStart = "\x04\x02\x31\x30\x03";

constexpr const char *kLiveConnectorFailed = "电子秤连接失败，请检查设备后重新进入收银！";

//! Where a model's readings come from.
enum class LiveTransport { SharedPort, Control, Connector };

//! How each model is set up when the sale screen is entered.
struct TLiveSetupRow
{
    // Compared as a whole and case-sensitively with the configured CalcType; a name that differs
    // in one letter has no row.
    const char *CalcType;
    LiveModel Model;
    // Data bits and parity are read by OpenPort alone, so they count for the shared-port rows.
    int DataBits;
    SerialParity Parity;
    // Starts WatchdogTick every two seconds.
    bool Watchdog;
    // Starts PollTick at the configured interval, and makes FreshLimit allow for three of those
    // intervals.
    bool Poll;
    int AlarmHertz;
    // A function, so the rule is built when Enter needs it. It is called without a null test: a
    // model without frames names LiveNoFrames.
    TFrameRule (*Rule)();
    LiveTransport Transport;
    //! The port control's port when `Port` names none (or port 0).
    int DefaultPort;
    //! The watchdog's restart text on the port control, and what it logs.
    const char *WatchdogCommand;
    const char *WatchdogLog;
};

// The empty rule for models whose bytes do not go through the assembler: ACS-A280, the port
// control models and the connector.
TFrameRule LiveNoFrames()
{
    return {};
}

constexpr LiveTransport kLiveShared = LiveTransport::SharedPort;
constexpr LiveTransport kLiveControl = LiveTransport::Control;

// clang-format off
const TLiveSetupRow kLiveSetupRows[] = {
    {"VIVA", LiveModel::Viva, 7, SerialParity::Odd, true, false, 2800, &VivaFrameRule, kLiveShared, 0, nullptr, nullptr},
    {"DIGI_SM", LiveModel::DigiSm, 8, SerialParity::None, false, false, 2800, &DigiSmFrameRule, kLiveShared, 0, nullptr, nullptr},
    {"ZQ_J7", LiveModel::ZqJ7, 8, SerialParity::None, false, true, 2500, &ZqJ7FrameRule, kLiveShared, 0, nullptr, nullptr},
    {"DS-781", LiveModel::Ds781, 8, SerialParity::None, false, true, 2500, &Ds781FrameRule, kLiveShared, 0, nullptr, nullptr},
    {"GL-A622", LiveModel::GlA622, 8, SerialParity::None, false, true, 2500, &GlA622FrameRule, kLiveShared, 0, nullptr, nullptr},
    {"ACS-A280", LiveModel::AcsA280, 8, SerialParity::None, false, false, 2500, &LiveNoFrames, kLiveShared, 0, nullptr, nullptr},
    {"HAOSHUN", LiveModel::Haoshun, 7, SerialParity::Odd, false, false, 2500, &HaoshunFrameRule, kLiveShared, 0, nullptr, nullptr},
    {"TScale", LiveModel::TScale, 8, SerialParity::None, true, true, 2500, &LiveNoFrames, kLiveControl, 3, "RESUME\r\n", "系统执行开启TSCalc"},
    {"TCS", LiveModel::Tcs, 8, SerialParity::None, false, true, 2500, &LiveNoFrames, kLiveControl, 2, nullptr, nullptr},
    {"ACS_15AB", LiveModel::Acs15AB, 8, SerialParity::None, false, true, 2500, &LiveNoFrames, kLiveControl, 1, nullptr, nullptr},
    {"ACS_PC", LiveModel::AcsPc, 8, SerialParity::None, false, true, 2500, &LiveNoFrames, kLiveControl, 2, nullptr, nullptr},
    {"ACS_G310", LiveModel::AcsG310, 8, SerialParity::None, true, true, 2500, &LiveNoFrames, kLiveControl, 1, "S", "系统执行开启ACS_G310"},
    {"ACS_G315", LiveModel::AcsG315, 8, SerialParity::None, false, true, 2500, &LiveNoFrames, kLiveControl, 1, nullptr, nullptr},
    {"DIBAL CS-1000", LiveModel::Dibal, 8, SerialParity::None, false, true, 2500, &LiveNoFrames, LiveTransport::Connector, 0, nullptr, nullptr},
};
// clang-format on

//! The polls that stop their own timer while they run and start it again on every way out.
bool LivePollPauses(LiveModel model)
{
    // The answer matters for the models PollTick reads itself. Shared-port models leave PollTick
    // before it is asked, so their timer simply runs on.
    return model != LiveModel::Tcs && model != LiveModel::TScale && model != LiveModel::Dibal;
}

// Null means the scale is read through a library or by the default family's frame. A found row
// lives in the static table, so the pointer stays good.
const TLiveSetupRow *FindLiveSetup(const std::string &calcType)
{
    for (const TLiveSetupRow &row : kLiveSetupRows)
        if (calcType == row.CalcType)
            return &row;
    return nullptr;
}

bool IsBlankScaleText(std::string_view text)
{
    return core::TrimControl(text).empty();
}

bool LiveNear(double a, double b, double bound = 0.001)
{
    // The bound itself is outside: 1.2340 and 1.2345 are near, 1.234 and 1.236 are not.
    return std::fabs(a - b) < bound;
}

std::string LiveWeightText(double weight)
{
    return core::FormatFloat("0.000", weight);
}

//! A scale library model's own text of a log line.
struct TModelText
{
    LibraryModel Model;
    const char *Text;
};

template <std::size_t N> const char *TextOfModel(const TModelText (&texts)[N], LibraryModel model)
{
    // Null tells the caller that the model has no text of its own in this table.
    for (const TModelText &t : texts)
        if (t.Model == model)
            return t.Text;
    return nullptr;
}

} // namespace

std::optional<TTScaleLine> ParseTScaleLines(std::string_view text)
{
    if (IsBlankScaleText(text))
        return std::nullopt;
    // Asks for the last line of 18 characters, so older lines waiting in the same text are passed
    // over.
    const std::optional<std::string> line = LastLineOfLength(text, 18);
    if (!line)
        return std::nullopt;
    TTScaleLine out;
    // At most one of the two marks is set, and overload wins. A marked line is returned before its
    // text is parsed, so callers must look at the marks before they use Text.
    out.Overload = line->find("-OL-") != std::string::npos;
    out.Underload = !out.Overload && line->find("-UL-") != std::string::npos;
    if (out.Overload || out.Underload)
        return out;
    if (!ParseTScaleText(*line, out.Text))
        return std::nullopt;
    return out;
}

std::optional<LibraryModel> SaleLibraryModelOf(const std::string &calcType)
{
    // The sale screen reads NAIKESI_ACS through the Naikesi library; only the weighing dialog
    // reads it through its own module.
    const std::optional<LibraryModel> model = LibraryModelOf(calcType);
    if (model == LibraryModel::NaikesiAcs)
        return LibraryModel::Naikesi;
    return model;
}

LiveModel LiveModelOf(const std::string &calcType)
{
    // Other covers the library models as well as the default family; m_library tells those two
    // apart.
    const TLiveSetupRow *row = FindLiveSetup(calcType);
    return row ? row->Model : LiveModel::Other;
}

// m_outcomes and m_failures are built from parts of m_dev, so m_dev has to stay declared ahead of
// them in the class. The constructor reads the settings but opens no port; that waits for Enter.
TLiveWeighing::TLiveWeighing(TLiveWeighingDevices devices, TWeighingRules rules)
    : m_dev(std::move(devices))
    , m_rules(std::move(rules))
    , m_outcomes(*this, m_dev.Beeper, m_dev.Scheduler)
    , m_failures(m_dev.Clock)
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
    // When the configuration cannot be read, or there is none, the scale settings from before stay
    // in use. The values below are derived from m_scale in every case, so model, library and
    // settings always belong together.
    try {
        if (const auto pos = m_dev.Session.PosConfig())
            m_scale = pos->SCalc;
    } catch (const std::exception &e) {
        core::LogWarn(std::string("PosConfig.xml SCalc: ") + e.what());
    }
    m_continuation = m_scale.ContinuationWay;
    m_model = LiveModelOf(m_scale.CalcType);
    m_library = SaleLibraryModelOf(m_scale.CalcType);
}

void TLiveWeighing::Notify()
{
    if (m_listener)
        m_listener();
}

platform::scale::TWeighPanel TLiveWeighing::Panel() const
{
    platform::scale::TWeighPanel panel = m_panel;
    // Stable is worked out anew at each call instead of being taken from the stored lamp. That is
    // why the timer set in Arrived has nothing to clear and just notifies.
    panel.Stable = IsStable();
    return panel;
}

double TLiveWeighing::CellWeight() const
{
    // While a word such as the overload mark stands in the cell, the weight counts as 0, whatever
    // number is still stored behind it.
    return m_panel.WeightWord.empty() ? m_panel.Weight : 0.0;
}

std::chrono::milliseconds TLiveWeighing::FreshLimit() const
{
    // A polled scale answers once a poll: three polls may pass before its reading is old.
    const TLiveSetupRow *row = FindLiveSetup(m_scale.CalcType);
    // At an interval of 500 ms the limit is 1500 ms, unless kReadingFreshFor is longer; a negative
    // interval counts as 0. Library models have no row and get kReadingFreshFor.
    if (row && row->Poll)
        return std::max(kReadingFreshFor, std::chrono::milliseconds(3 * std::max(m_scale.Interval, 0)));
    return kReadingFreshFor;
}

bool TLiveWeighing::Fresh() const
{
    // Without a reading since Enter, or after a library failure, m_readingAt means nothing and
    // must not be looked at.
    if (!m_haveReading)
        return false;
    return core::MillisecondsBetween(m_dev.Clock.Now(), m_readingAt) <= FreshLimit().count();
}

void TLiveWeighing::Arrived()
{
    // Marks that the scale gave a usable answer: the watchdog sees it as alive, and the age of the
    // reading starts from now. Callers do this before they show the reading, so that it is already
    // fresh when the listener asks for the panel.
    m_scaleIdle = false;
    m_haveReading = true;
    m_readingAt = m_dev.Clock.Now();
    // When nothing follows, the stable indicator goes dark once the reading is too old.
    if (m_staleCheck)
        m_dev.Scheduler.Cancel(m_staleCheck);
    const std::weak_ptr<int> alive = m_alive;
    // One millisecond past the limit, because Fresh still says yes at the limit itself. Each
    // arrival replaces the timer, so it fires only after a gap.
    m_staleCheck = m_dev.Scheduler.After(FreshLimit() + 1ms, [this, alive] {
        if (!alive.lock())
            return;
        // This timer has run. The id is cleared so that Arrived and StopTimers do not cancel it
        // again.
        m_staleCheck = 0;
        Notify();
    });
}

void TLiveWeighing::OutOfRange(const std::string &text)
{
    // Logged for the first reading of a run only; ShowWeight clears the flag at the next reading
    // in range, and Enter clears it too.
    if (!m_outOfRange)
        core::LogWarn(core::Format("电子秤读数超出金额范围，已忽略: %s × %.2f", text, m_panel.UnitPrice));
    m_outOfRange = true;
    m_weightStable = false;
    m_panel.WeightWord = "超重";
    m_panel.Weight = 0;
    m_panel.Total = 0;
    // The next reading in range counts as a change.
    m_lastWeight = -10;
    m_weightChanged = true;
    Notify();
}

// --- The weighing panel -------------------------------------------------------------------------

void TLiveWeighing::ShowWeight(const std::string &text)
{
    // Turns the scale's text into the shown weight and its price. Blank or unreadable text counts
    // as 0, so it is handled as an ordinary zero weight. m_continuous is taken off first: a text
    // of 1.500 with 0.400 in m_continuous gives 1.100, and that is what gets priced, compared and
    // passed to the host.
    double number = 0;
    const std::string trimmed(core::TrimControl(text));
    if (trimmed.empty() || !core::TryStrToFloat(trimmed, number))
        number = 0;
    const double w = number - m_continuous;
    // A weight or a total the till cannot count as money is no reading: it is never priced.
    const std::optional<double> total = m_rules.WeighedTotal(w, m_panel.UnitPrice);
    if (!total) {
        OutOfRange(trimmed);
        return;
    }
    m_outOfRange = false;
    // The negative beeper: the eighth negative display in a row beeps.
    if (m_host && m_host->CheckoutRunning()) {
        // Starts the count below zero during checkout. From -6 it takes thirteen negative readings
        // to reach 7, so the fourteenth after checkout beeps instead of the eighth.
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
        // For these two scales the difference is rounded to three decimals before the test: 0.0006
        // becomes 0.001 and counts as a change, 0.0004 becomes 0 and does not. For the other
        // scales 0.0006 is no change.
        double rounded = d;
        if (core::TryStrToFloat(LiveWeightText(d), rounded))
            d = rounded;
    }
    // Below one gram the cell and the customer screen keep what they show.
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
        m_panel.Total = *total;
    }
    // Runs for each reading in range, changed or not.
    if (m_host)
        m_host->RecognizeOnWeight(w);
    // Follows each reading in range, even one that left the cell alone, so the next difference is
    // measured from the previous reading. Several models also judge stability against this value
    // and must do so before they come here.
    m_lastWeight = w;
    // Takes in negative weights as well as an empty platter.
    if (w < 0.0001 && m_host)
        m_host->ClearRecognitionOnEmptyPlatter();
    Notify();
}

void TLiveWeighing::SetWeightWord(const std::string &word)
{
    // Sets the word and leaves the stored number alone. ShowWeight clears the word, so a caller
    // that wants both a number and a word must call ShowWeight first.
    m_panel.WeightWord = word;
    Notify();
}

void TLiveWeighing::SetIndicators(const TIndicators &indicators)
{
    // An unset value leaves its lamp as it was: {stable, zero, nullopt} does not touch Net. Stable
    // is kept twice, once for the panel and once in m_weightStable, and both must change together.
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
    // An unstable weight is priced as 0, so the total does not show money for a weight that is
    // still moving.
    const double w = IsStable() ? CellWeight() : 0.0;
    if (const std::optional<double> total = m_rules.WeighedTotal(w, price)) {
        m_panel.Total = *total;
        Notify();
    } else {
        OutOfRange(core::FormatFloat("0.000", w));
    }
    if (m_scale.DownPrice && m_library == LibraryModel::Ps1x && !m_psDirectRead && m_dev.Libraries) {
        // The poll waits while the scale takes the price.
        const bool polling = m_poll != 0;
        // Remembers whether a poll was running, so that the delayed call starts one again only if
        // this call stopped it.
        if (polling) {
            m_dev.Scheduler.Cancel(m_poll);
            m_poll = 0;
        }
        const std::weak_ptr<int> alive = m_alive;
        m_dev.Scheduler.After(100ms, [this, alive, price, polling] {
            if (!alive.lock())
                return;
            SendPs1Price(price, 1);
            if (polling)
                StartLibraryPoll();
        });
        return;
    }
    // Of the models on the serial port, only Viva is sent the price, and only when DownPrice is
    // set.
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
        // The price in hundredths as six digits: 12.8 gives 1280 and then "001280". llround keeps
        // a product such as 1279.9999 from losing a hundredth. The remainder and the wrap below
        // bring the value into 0 to 999999, so digits holds it with its end mark.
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

// Gives the weight to sell by, or 0 when there is none to be had. It may hold the caller for about
// a second while the scale settles.
double TLiveWeighing::ReadWeightNow()
{
    if (m_library == LibraryModel::Ps1x && m_psDirectRead) {
        // Read once, at the entry of the weighed item.
        m_weightChanged = true;
        TLibraryReading r;
        if (m_dev.Libraries)
            r = ReadLibraryScale(LibraryModel::Ps1x, *m_dev.Libraries);
        // Whatever is not a plain reading, overload and underload included, comes back as 0.
        if (r.Kind != LibraryRead::Reading) {
            core::LogWarn("直接读取PS系列电子秤错误");
            return 0;
        }
        return r.Reading.Weight;
    }
    if (!IsStable()) {
        // The scale gets five short chances to settle; readings keep arriving meanwhile.
        std::unique_ptr<core::IProgress> window = m_dev.Prompt.progress("", 5);
        // Up to five waits of 200 ms, so one second at most, and it stops as soon as the weight is
        // stable. The window counts 5, 4, 3, 2, 1 while its progress goes from 0 to 4. Both the
        // window and the Wait hook may be absent.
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
    // A port that nobody has taken is not a failure: nothing is written, and the true keeps
    // SendRepeated from trying again. Failure shows as an exception from Write.
    if (!comm1.IsTaken())
        return true;
    comm1.Write(bytes);
    return true;
}

// Tries to send and, on failure, sets a timer for the next try instead of waiting, so the caller
// goes on at once. Callers start with attempt 1. The bytes are taken by value because they have to
// live on in the timer's handler.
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
    // Reached once the last allowed attempt has failed. The log gets the bytes and the last
    // reason, the cashier a short tip.
    core::LogWarn(core::Format("电子秤指令[%s]发送失败，已尝试%d次：%s", HexBytes(bytes), kCommandAttempts, why));
    ShowReadingTip("电子秤指令发送失败");
}

// --- Entering and leaving ---------------------------------------------------------------------

void TLiveWeighing::Enter()
{
    // Timers of an earlier entry are stopped before the settings change under them; otherwise an
    // old poll could run with the new scale's model.
    StopTimers();
    ReadSettings();
    m_weightChanged = true;
    // A value far from any first reading: even 0.000 differs from it by 10, so the first reading
    // always counts as a change and fills the cell.
    m_lastWeight = -10;
    m_negativeCount = 0;
    m_weightStable = false;
    m_outOfRange = false;
    m_haveReading = false;
    // Starts as idle, so a scale that is silent up to the first watchdog tick is already asked to
    // start then.
    m_scaleIdle = true;
    m_glWarned = false;
    m_enterEnded = false;
    m_psDirectRead = false;
    m_failures.Succeeded();
    m_outcomes.Reset();
    const TLiveSetupRow *row = FindLiveSetup(m_scale.CalcType);
    // A new assembler, so half a frame left from the last entry cannot be joined to new bytes.
    m_assembler.emplace(row ? row->Rule() : TFrameRule{});
    m_outcomes.SetAlarmFrequency(row ? row->AlarmHertz : 2500);
    m_panel.WeightWord.clear();
    m_panel.Weight = 0;
    m_panel.Total = 0;
    m_panel.Stable = m_panel.Zero = m_panel.Net = false;
    m_panel.CalcVisible = m_scale.Enabled && m_scale.DirectShow;
    m_panel.SmartVisible = false;
    // A scale that is switched off or not shown directly ends here: no port is opened and no timer
    // starts.
    if (!m_panel.CalcVisible) {
        Notify();
        return;
    }
    if (!row) {
        if (m_library)
            EnterLibrary();
        else
            EnterLowScaleFrame();
        Notify();
        return;
    }
    m_panel.SmartVisible = true;
    bool ready = true;
    // The first two openings say whether they worked, and without a port or control no timer is
    // started. SetUpConnector gives no answer, so the connector model is polled in either case.
    if (row->Transport == LiveTransport::SharedPort)
        ready = OpenPort();
    else if (row->Transport == LiveTransport::Control)
        ready = SetUpControl(row->DefaultPort);
    else
        SetUpConnector();
    if (ready)
        StartTimers();
    Notify();
}

void TLiveWeighing::EnterLowScaleFrame()
{
    if (!m_dev.Libraries)
        return;
    if (!m_lowScaleFrame) {
        // One frame for the run of the program.
        auto pause = [this](std::chrono::milliseconds duration) {
            // Pauses through the sleeper when there is one, else through the Wait hook, and
            // without either returns at once.
            if (m_dev.Sleeper)
                m_dev.Sleeper->Sleep(duration);
            else if (m_dev.Wait)
                m_dev.Wait(duration);
        };
        m_lowScaleFrame = std::make_unique<TFmeCalcWeight>(
            TSaleLowScaleFrameDevices{*m_dev.Libraries, m_dev.Dispatcher, m_dev.Prompt, pause},
            [this](const std::string &text) { ShowWeight(text); });
    }
    // The weighing dialog of the family may have taken the library's messages since the last
    // entry: the frame takes them back.
    m_lowScaleFrame->InitFrame();
    m_lowScaleFrame->EnterFrame(m_scale.Port);
}

bool TLiveWeighing::SetUpControl(int defaultPort)
{
    // Without the device module this is false, and Enter then starts no timers.
    return m_dev.Module && OpenScaleControl(*m_dev.Module, m_scale.Port, defaultPort, m_dev.Prompt);
}

void TLiveWeighing::SetUpConnector()
{
    // A connection from an earlier entry is used again, and the opening command is not sent a
    // second time.
    if (!m_dev.Module || m_dev.Module->ClientSocket().Connected())
        return;
    if (m_dev.Module->ConnectScaleConnector()) {
        m_dev.Module->SendScaleCommand("#I#");
        return;
    }
    m_dev.Prompt.systemBox("提示", kLiveConnectorFailed, core::SystemIcon::Warning);
    core::LogWarn("DIBAL电子秤连接失败！");
}


bool TLiveWeighing::OpenPort()
{
    // The row is used without a test, so the caller must have found one for this CalcType; Enter
    // does.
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
        // A port already in use is not opened again; this object just puts its line settings and
        // handler on it.
        if (!comm1.IsTaken())
            comm1.Open(m_scale.Port, line, m_dev.Dispatcher, handler);
        else
            comm1.Attach(line, m_dev.Dispatcher, handler);
        m_attached = true;
        return true;
    } catch (const std::exception &e) {
        // Clears away whatever the failed opening left, so the next Enter starts with a closed
        // port. With false as the answer, no poll or watchdog runs on it.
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
        // An interval of zero or less would make no sense for a repeating timer, so 200 ms stands
        // in for it.
        const int interval = m_scale.Interval > 0 ? m_scale.Interval : 200;
        m_poll = m_dev.Scheduler.Every(std::chrono::milliseconds(interval), [this, alive] {
            if (alive.lock())
                PollTick();
        });
    }
}

// --- The models read through their own libraries ----------------------------------------------

void TLiveWeighing::EnterLibrary()
{
    // Needs m_library to be set, which Enter has tested.
    const LibraryModel model = *m_library;
    m_panel.SmartVisible = model != LibraryModel::Ps1x && model != LibraryModel::Naikesi;
    if (!m_dev.Libraries) {
        core::LogWarn("电子秤[" + m_scale.CalcType + "]没有可用的设备库");
        return;
    }
    // The two OS models are opened by their own call and leave this at its defaults; the refusal
    // test below is meant for the others.
    TLibraryOpening opening;
    try {
        if (model == LibraryModel::Os2x || model == LibraryModel::Os2xV2)
            OpenOsScale(*m_dev.Libraries, m_scale.Port);
        else
            opening = OpenLibraryScale(model, *m_dev.Libraries, m_dev.Comm1, m_scale, true);
    } catch (const std::exception &e) {
        m_dev.Comm1.Close();
        core::LogError(core::Format(kLiveOpenFailedLog, m_scale.Port, std::string(e.what())));
        m_dev.Prompt.systemBox("提示", core::Format(kLiveOpenFailed, m_scale.Port, std::string(e.what())),
                               core::SystemIcon::Warning);
        return;
    }
    // A refusal is an answer from the opening, not an exception: it sets m_enterEnded, while the
    // exception above closes the shared port.
    if (opening.Refused) {
        core::LogError(core::Format(kLiveOpenFailedLog, m_scale.Port, opening.Reason));
        m_dev.Prompt.systemBox("提示", core::Format(kLiveOpenFailed, m_scale.Port, opening.Reason),
                               core::SystemIcon::Warning);
        m_enterEnded = true;
        return;
    }
    if (model == LibraryModel::Ps1x) {
        const config::TTenantLists &lists = m_dev.Session.TenantLists();
        const std::string &book = m_dev.Session.BookCode();
        // The tenant lists decide how a PS scale is read. In direct reading, ReadWeightNow asks
        // the library when an item is weighed; unless the tenant is also listed for polling, the
        // panel is hidden and no timer starts.
        m_psDirectRead = lists.Contains(config::tenantlist::AnyCardType, book)
                         || lists.Contains(config::tenantlist::PsDirectReadTenants, book);
        if (m_psDirectRead) {
            const bool poll = lists.Contains(config::tenantlist::PsDirectPollTenants, book);
            m_panel.SmartVisible = poll;
            m_panel.CalcVisible = poll;
            if (!poll)
                return;
        }
    }
    StartLibraryPoll();
}

void TLiveWeighing::StartLibraryPoll()
{
    // Keeps it to one timer, since Enter, the end of each tick and the delayed price sending all
    // come here.
    if (m_poll)
        return;
    const int interval = m_scale.Interval > 0 ? m_scale.Interval : 200;
    const std::weak_ptr<int> alive = m_alive;
    m_poll = m_dev.Scheduler.Every(std::chrono::milliseconds(interval), [this, alive] {
        if (alive.lock())
            LibraryPollTick();
    });
}

void TLiveWeighing::LibraryPollTick()
{
    const bool bizerba = m_library == LibraryModel::Bizerba;
    // BIZERBA's timer keeps running during a read, so a tick that comes in meanwhile is dropped
    // here.
    if (bizerba && m_bizerbaBusy)
        return;
    // Every poll but BIZERBA's stops its timer while it reads and starts it again on every
    // way out, so its ticks never overlap.
    if (!bizerba && m_poll) {
        m_dev.Scheduler.Cancel(m_poll);
        m_poll = 0;
    }
    const std::weak_ptr<int> alive = m_alive;
    TLibraryReading r;
    bool raised = false;
    try {
        if (bizerba)
            m_bizerbaBusy = true;
        r = ReadLibraryScale(*m_library, *m_dev.Libraries);
    } catch (const std::exception &e) {
        // An exception is turned into a failed reading, so one path handles both. The raised flag
        // keeps them apart for the wording of the log.
        r = {};
        r.Kind = LibraryRead::Failed;
        r.Detail = e.what();
        raised = true;
    }
    if (bizerba)
        m_bizerbaBusy = false;
    // A timer's handler: nothing it meets may reach the event loop.
    try {
        if (raised)
            LibraryRaised(r);
        else if (r.Kind == LibraryRead::Failed)
            LibraryFailed(r);
        else if (r.Kind != LibraryRead::Skip)
            LibraryReading(r);
    } catch (const std::exception &e) {
        core::LogWarn(core::Format("电子秤[%s]读取异常: %s", m_scale.CalcType, std::string(e.what())));
    }
    // Handling a reading calls out to the host and the listener, hence the second look at the
    // token before the timer is touched.
    if (alive.lock() && !bizerba)
        StartLibraryPoll();
}

void TLiveWeighing::LibraryFailure(const std::string &text, const TLibraryReading &r)
{
    m_failures.Failed(core::LogLevel::Warn, text, r.Detail, r.DetailLevel);
    // A library that fails gives no fresh reading: nothing it showed before stays stable.
    m_haveReading = false;
    m_weightStable = false;
    ShowWeight(LiveWeightText(0));
    // Must come after ShowWeight, which stores its own value here. From -0.01 a following 0.000 is
    // 0.01 away and counts as a change.
    m_lastWeight = -0.01;
}

void TLiveWeighing::LibraryRaised(const TLibraryReading &r)
{
    // The models whose polls name a library that raised; the others log it as a failure.
    // clang-format off
    static const TModelText texts[] = {
        {LibraryModel::Ps1x, "读取PS系列电子秤异常"},         {LibraryModel::Os2x, "读取OS系列电子秤异常"},
        {LibraryModel::Os2xV2, "读取OS系列电子秤异常"},       {LibraryModel::ISmart, "读取iSmart系列电子秤异常"},
        {LibraryModel::StarISmart, "读取iSmart系列电子秤异常"}, {LibraryModel::Wintec, "读取Wintec系列电子秤异常"},
        {LibraryModel::WintecV2, "读取Wintec系列电子秤异常"}, {LibraryModel::DigiRm5800, "读取DIGI系列电子秤异常"},
        {LibraryModel::Bizerba, "读取BIZERBA系列电子秤异常"}, {LibraryModel::SmartA180, "读取SmartA180系列电子秤异常"},
    };
    // clang-format on
    if (const char *text = TextOfModel(texts, *m_library))
        LibraryFailure(text, r);
    else
        LibraryFailed(r);
}

void TLiveWeighing::LibraryFailed(const TLibraryReading &r)
{
    const LibraryModel model = *m_library;
    // These libraries report an overload as a failure with OverWeight set. It is a live answer, so
    // it refreshes the reading's age, but the weight is not stable.
    if ((model == LibraryModel::Longfly || model == LibraryModel::LongflyNew) && r.OverWeight) {
        // The scale's overload characters: a reading of its own kind, not a failure.
        m_failures.Succeeded();
        Arrived();
        m_weightStable = false;
        m_outcomes.Overload("超重", "超重，请注意", true);
        return;
    }
    // clang-format off
    static const TModelText texts[] = {
        {LibraryModel::Ps1x, "读取PS系列电子秤错误"},     {LibraryModel::Os2x, "读取OS系列电子秤错误"},
        {LibraryModel::Os2xV2, "读取OS系列电子秤错误"},   {LibraryModel::Wintec, "取Wintec重量失败"},
        {LibraryModel::WintecV2, "取Wintec重量失败"},     {LibraryModel::DigiRm5800, "读取DIGI系列电子秤异常"},
        {LibraryModel::Bizerba, "读取BIZERBA系列电子秤异常"}, {LibraryModel::HprtCs1, "取GetHPRTCS1Weight重量失败"},
        {LibraryModel::SmartA180, "取SmartA180重量失败"}, {LibraryModel::Etsa15, "取ETSA-15重量失败"},
        {LibraryModel::Rongta, "取RONGDA重量失败"},       {LibraryModel::Barsit, "取BARSIT-15A重量失败"},
        {LibraryModel::Longfly, "取GetLONGFLY重量失败"},  {LibraryModel::LongflyNew, "取GetLONGFLY重量失败"},
        {LibraryModel::Naikesi, "取NAIKESI_ACS重量失败"},
    };
    // clang-format on
    if (model == LibraryModel::ISmart || model == LibraryModel::StarISmart) {
        LibraryFailure("取iSmart重量失败: " + r.ResultText, r);
        return;
    }
    // NaikesiAcs has no entry, because SaleLibraryModelOf turns it into Naikesi before m_library
    // is set.
    if (const char *text = TextOfModel(texts, model))
        LibraryFailure(text, r);
}

void TLiveWeighing::LibraryReading(const TLibraryReading &lr)
{
    // Any answer that is not a failure or a skip comes here, overload and underload included, so
    // the models below have to sort those out by Kind or by the reading's flags.
    m_failures.Succeeded();
    Arrived();
    const TScaleReading &r = lr.Reading;
    const double w = r.Weight;
    const TIndicators flags{r.Stable, r.Zero, r.Net};
    const TIndicators dark{false, false, false};
    // The library's own text is preferred; the weight is formatted with three decimals when there
    // is none.
    const std::string text = lr.WeightText.empty() ? LiveWeightText(w) : lr.WeightText;
    switch (*m_library) {
    case LibraryModel::Ps1x: {
        // The scale gives no stable mark that is used here: a weight is stable when it lies within
        // 0.001 of the previous one. This has to be worked out before Normal, since showing the
        // weight replaces m_lastWeight.
        const bool stable = LiveNear(w, m_lastWeight);
        m_outcomes.Normal(text, {stable, w == 0, std::nullopt});
        FeedRecognition(w, stable);
        return;
    }
    case LibraryModel::Os2x:
    case LibraryModel::Os2xV2:
        if (lr.Kind == LibraryRead::Overload) {
            ShowWeight(LiveWeightText(0));
            SetIndicators(dark);
            m_outcomes.Warning(kOverloadTip);
            return;
        }
        // When the scale reports zero, the panel shows 0.000 even if a small rest is left in the
        // weight.
        m_outcomes.Normal(r.Zero ? LiveWeightText(0) : text, {r.Stable, r.Zero, std::nullopt});
        FeedRecognition(w, r.Stable);
        return;
    case LibraryModel::ISmart:
    case LibraryModel::StarISmart:
        if (lr.Kind == LibraryRead::Underload) {
            // The word replaces the number, and the weight must not be sold, so it stops being
            // stable before anything is shown.
            m_weightStable = false;
            m_outcomes.Overload("负载", kUnderloadRedTip, true);
            return;
        }
        if (lr.Kind == LibraryRead::Overload) {
            m_weightStable = false;
            m_outcomes.Overload("超重", "", false);
            return;
        }
        m_outcomes.Normal(text, flags);
        FeedRecognition(w, r.Stable);
        return;
    case LibraryModel::Wintec:
    case LibraryModel::WintecV2:
        if (lr.Kind == LibraryRead::Overload) {
            // Counts as a failure although Succeeded was called above: this model's overload goes
            // to the log.
            m_failures.Failed(core::LogLevel::Warn, "取Wintec重量失败，过载状态");
            m_weightStable = false;
            m_outcomes.Overload("超重", "", false);
            m_lastWeight = -0.01;
            return;
        }
        if (w < -0.001) {
            // The zero lamp is forced dark here, whatever the scale says, while stable and net are
            // passed on.
            SetIndicators({r.Stable, false, r.Net});
            Underload(text);
        } else {
            m_outcomes.Normal(text, flags);
        }
        FeedRecognition(w, r.Stable);
        return;
    case LibraryModel::DigiRm5800:
        if (lr.Kind == LibraryRead::Underload) {
            m_weightStable = false;
            m_outcomes.Overload("负载", kUnderloadTip, true);
            return;
        }
        m_outcomes.Normal(text, flags);
        return;
    case LibraryModel::Bizerba:
        if (lr.Kind != LibraryRead::Reading) {
            // Anything but a plain reading is either overload or, failing that, underload; the
            // flag picks log text, word and tip together.
            const bool over = lr.Kind == LibraryRead::Overload;
            m_failures.Failed(core::LogLevel::Warn,
                              over ? "取BIZERBA重量失败，超重状态" : "取BIZERBA重量失败，欠载状态");
            m_weightStable = false;
            m_outcomes.Overload(over ? "超重" : "负载", over ? "超重，请注意" : kUnderloadTip, true);
            m_lastWeight = -0.01;
            return;
        }
        if (w < -0.001) {
            ShowWeight(core::FloatToStr(w));
            m_outcomes.Warning(kUnderloadTip);
            m_lastWeight = -0.01;
            return;
        }
        m_outcomes.Normal(core::FloatToStr(w), {r.Stable, r.Zero, false});
        return;
    case LibraryModel::HprtCs1:
        if (w < -0.001) {
            m_weightStable = false;
            ShowWeight(text);
            // Comes after ShowWeight, which would clear the word again.
            if (r.Overload)
                SetWeightWord("负载");
            m_outcomes.Warning(kUnderloadTip);
            return;
        }
        if (r.Overload) {
            m_weightStable = false;
            m_outcomes.Overload("超重", "", false);
            return;
        }
        m_outcomes.Normal(text, {r.Stable, std::fabs(w) < 0.001, false});
        return;
    case LibraryModel::SmartA180:
        // Any negative weight at all is underload for this model. Most of the others allow for
        // noise down to -0.001, so -0.0005 passes there as normal.
        if (w < 0) {
            m_weightStable = false;
            m_outcomes.Overload("负载", kUnderloadTip, true);
            m_lastWeight = -0.01;
            return;
        }
        if (r.Overload) {
            m_weightStable = false;
            m_outcomes.Overload("超重", kOverloadTip, false);
            return;
        }
        m_outcomes.Normal(LiveWeightText(w), flags);
        return;
    case LibraryModel::Etsa15:
        if (w < -0.001 || r.Overload) {
            // The shapes go dark, and a negative weight is never taken as stable here.
            ShowWeight(LiveWeightText(w));
            SetIndicators(dark);
            m_outcomes.Warning(w < -0.001 ? kUnderloadTip : kOverloadTip);
            return;
        }
        m_outcomes.Normal(LiveWeightText(w), flags);
        return;
    case LibraryModel::Rongta:
    case LibraryModel::Barsit:
        if (w < -0.001) {
            SetIndicators(dark);
            Underload(LiveWeightText(w));
            return;
        }
        if (r.Overload) {
            ShowWeight(LiveWeightText(w));
            SetIndicators(dark);
            m_outcomes.Warning(kOverloadTip);
            return;
        }
        m_outcomes.Normal(LiveWeightText(w), flags);
        return;
    case LibraryModel::Longfly:
    case LibraryModel::LongflyNew:
    case LibraryModel::Naikesi:
    case LibraryModel::NaikesiAcs:
        if (w < -0.001) {
            // Only stability is taken away; the zero and net lamps stay as the last normal reading
            // left them.
            m_weightStable = false;
            Underload(LiveWeightText(w));
            return;
        }
        m_outcomes.Normal(LiveWeightText(w), flags);
        if (*m_library == LibraryModel::Longfly || *m_library == LibraryModel::LongflyNew)
            FeedRecognition(w, r.Stable);
        return;
    }
}

void TLiveWeighing::SendPs1Price(double price, int attempt)
{
    try {
        // A result other than 0 means the price was taken. No result at all counts as 0 and leads
        // to another attempt, whereas an exception ends the attempts.
        if (m_dev.Libraries->Ps1().SendPrice(price).value_or(0) != 0)
            return;
    } catch (const std::exception &e) {
        core::LogWarn(std::string("价格设置错误") + e.what());
        return;
    }
    if (attempt >= kCommandAttempts) {
        core::LogWarn(core::Format("PS系列电子秤单价发送失败，已尝试%d次", kCommandAttempts));
        return;
    }
    // Tried again after 100 ms, at most ten times.
    const std::weak_ptr<int> alive = m_alive;
    m_dev.Scheduler.After(100ms, [this, alive, price, attempt] {
        if (alive.lock())
            SendPs1Price(price, attempt + 1);
    });
}

void TLiveWeighing::StopTimers()
{
    // Clearing each id makes a second call harmless and lets the start functions, which refuse
    // while m_poll is set, run again.
    for (core::IScheduler::TimerId *id : {&m_watchdog, &m_poll, &m_staleCheck, &m_pollRead})
        if (*id) {
            m_dev.Scheduler.Cancel(*id);
            *id = 0;
        }
}

void TLiveWeighing::Leave()
{
    StopTimers();
    // Gives the port back only if this object had put its handler on it. The port is detached, not
    // closed.
    if (m_attached) {
        m_dev.Comm1.Detach();
        m_attached = false;
    }
}

void TLiveWeighing::WatchdogTick()
{
    const TLiveSetupRow *row = FindLiveSetup(m_scale.CalcType);
    // Each tick sets m_scaleIdle and arriving data clears it, so the flag is still set only when
    // nothing came for a whole two-second round.
    if (row && row->WatchdogCommand) {
        // A control model that sent nothing since the last tick is asked to start again.
        if (m_scaleIdle && m_dev.Module) {
            m_dev.Module->WriteMsCommOutput(row->WatchdogCommand);
            core::LogInfo(row->WatchdogLog);
        }
        m_scaleIdle = true;
        return;
    }
    try {
        if (m_scaleIdle && m_model == LiveModel::Viva) {
            const std::weak_ptr<int> alive = m_alive;
            // Puts the handler on the port again before asking the scale to start, so that its
            // answer ends up here. A false result leaves m_attached as it was.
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
    // Stands outside the try block, so the next round is measured properly even when the start
    // command failed.
    m_scaleIdle = true;
}

void TLiveWeighing::PollTick()
{
    const TLiveSetupRow *row = FindLiveSetup(m_scale.CalcType);
    // For the serial models a poll is just a request; the answer comes later through Receive.
    if (!row || row->Transport == LiveTransport::SharedPort) {
        try {
            SendToScalePort("\x11");
        } catch (const std::exception &e) {
            core::LogWarn(std::string("ZQ 发送读取指令失败 ") + e.what());
        }
        return;
    }
    if (!m_dev.Module)
        return;
    // A poll that stops its timer starts it again on every way out, so its ticks never overlap.
    const bool pauses = LivePollPauses(m_model);
    if (pauses && m_poll) {
        m_dev.Scheduler.Cancel(m_poll);
        m_poll = 0;
    }
    // Leaves without RestartPoll, because its answer is still to come: ReadAcsG315 starts the
    // timer again itself when it is done.
    if (m_model == LiveModel::AcsG315) {
        ReadAcsG315();
        return;
    }
    try {
        if (m_model == LiveModel::Dibal) {
            PollDibal();
        } else {
            // Takes what the control has received so far; no request is sent and nothing is waited
            // for.
            const std::string text = m_dev.Module->GetMsComm().Input();
            switch (m_model) {
            case LiveModel::Tcs:
                PollTcs(text);
                break;
            case LiveModel::TScale:
                PollTScale(text);
                break;
            case LiveModel::Acs15AB:
                PollAcs15AB(text);
                break;
            case LiveModel::AcsPc:
                PollAcsPc(text);
                break;
            case LiveModel::AcsG310:
                PollAcsG310(text);
                break;
            default:
                break;
            }
        }
    } catch (const std::exception &e) {
        core::LogWarn(
            core::Format("电子秤[%s]读取异常: %s", m_scale.CalcType, std::string(e.what())));
    }
    // An exception above ends up here too, so one bad reading does not stop the polling.
    if (pauses)
        RestartPoll();
}

void TLiveWeighing::RestartPoll()
{
    if (m_poll)
        return;
    const int interval = m_scale.Interval > 0 ? m_scale.Interval : 200;
    const std::weak_ptr<int> alive = m_alive;
    m_poll = m_dev.Scheduler.Every(std::chrono::milliseconds(interval), [this, alive] {
        if (alive.lock())
            PollTick();
    });
}

// Keeps the negative number on the panel and adds a warning, whereas m_outcomes.Overload is given
// a word for the cell.
void TLiveWeighing::Underload(const std::string &weightText)
{
    ShowWeight(weightText);
    m_outcomes.Warning(kUnderloadTip);
}

void TLiveWeighing::PollTcs(const std::string &text)
{
    if (!IsBlankScaleText(text))
        m_scaleIdle = false;
    TScaleTextReading r;
    // Text that gives no reading is dropped without Arrived, so the last reading goes on ageing.
    if (!ParseTcsText(text, r))
        return;
    Arrived();
    const double w = r.Reading.Weight;
    // The panel shows the weight less m_continuous, so the zero lamp compares with that and not
    // with 0: with 0.400 in m_continuous, a scale weight of 0.400 shows as 0.000 and lights it.
    const TIndicators lamps{
        r.Reading.Stable, !r.Underload && LiveNear(w, m_continuous), r.Reading.Net};
    if (r.Underload) {
        SetIndicators(lamps);
        m_outcomes.Overload("负载", kUnderloadTip, true);
        return;
    }
    if (w < -0.001) {
        SetIndicators(lamps);
        Underload(LiveWeightText(w));
        return;
    }
    m_outcomes.Normal(LiveWeightText(w), lamps);
}

void TLiveWeighing::PollTScale(const std::string &text)
{
    const std::optional<TTScaleLine> line = ParseTScaleLines(text);
    // Even text that cannot be read shows that the scale is sending, so the watchdog does not ask
    // it to restart.
    if (!IsBlankScaleText(text))
        m_scaleIdle = false;
    if (!line)
        return;
    Arrived();
    const TIndicators dark{false, false, false};
    if (line->Overload || line->Underload) {
        SetIndicators(dark);
        m_outcomes.Warning(line->Overload ? kOverloadTip : kUnderloadTip);
        return;
    }
    const TScaleReading &r = line->Text.Reading;
    const TIndicators lamps{r.Stable, LiveNear(r.Weight, m_continuous), r.Net};
    if (r.Weight < -0.001) {
        SetIndicators(lamps);
        Underload(line->Text.WeightText);
        return;
    }
    // The weight text is shown as the scale wrote it.
    m_outcomes.Normal(line->Text.WeightText, lamps);
}

void TLiveWeighing::PollAcs15AB(const std::string &text)
{
    // Nothing received since the last poll is no failure; text that cannot be parsed is.
    if (text.empty())
        return;
    TScaleReading r;
    if (!ParseAcs15ABText(text, r)) {
        m_outcomes.Failed("取GetACS15AB重量失败");
        return;
    }
    Arrived();
    if (r.Weight < 0) {
        Underload(LiveWeightText(r.Weight));
        return;
    }
    // Stable once two readings in a row agree.
    m_outcomes.Normal(LiveWeightText(r.Weight), {LiveNear(m_lastWeight, r.Weight), r.Zero, r.Net});
}

void TLiveWeighing::PollAcsPc(const std::string &text)
{
    TScaleReading r;
    // Text the parser refuses is reported as a failure. Unlike PollAcs15AB, there is no early way
    // out for empty text.
    if (!ParseAcsPcText(text, r)) {
        m_outcomes.Failed("取GetACLPC重量失败");
        return;
    }
    Arrived();
    if (r.Weight < 0) {
        Underload(LiveWeightText(r.Weight));
        return;
    }
    m_outcomes.Normal(LiveWeightText(r.Weight), {r.Stable, r.Zero, r.Net});
}

void TLiveWeighing::PollAcsG310(const std::string &text)
{
    // The record is the ten characters up to an ETX among the last ten; without one there is no
    // reading at all.
    const std::size_t from = text.size() > 10 ? text.size() - 10 : 0;
    // With 14 characters and the ETX at index 13, the record runs from 4 to 13 and its sign is at
    // 5. The test for at least 9 makes sure that ten characters exist, so reading at etx - 8 stays
    // inside the text.
    const std::size_t etx = text.find_last_of('\x03');
    if (etx == std::string::npos || etx < from || etx < 9)
        return;
    m_scaleIdle = false;
    const char sign = text[etx - 8];
    TScaleReading r;
    // A minus sign or an E in the sign's place is treated as a failed reading before the parser is
    // asked.
    if (sign == '-' || sign == 'E'
        || !ParseAcsG310Text(std::string_view(text).substr(0, etx + 1), r)) {
        m_outcomes.Failed("取ACSG310重量失败");
        return;
    }
    Arrived();
    // Only a plus sign makes the reading stable; with any other sign that is left, the weight is
    // shown with all lamps dark.
    if (sign == '+')
        m_outcomes.Normal(LiveWeightText(r.Weight), {true, std::fabs(r.Weight) < 0.001, false});
    else
        m_outcomes.Normal(LiveWeightText(r.Weight), {false, false, false});
}

// Reads in two steps: a request now and the answer from a timer. PollTick has stopped the poll by
// then, so both the failed request and the end of the second step must call RestartPoll, or the
// scale would not be read again.
void TLiveWeighing::ReadAcsG315()
{
    try {
        m_dev.Module->GetMsComm().Output("$");
    } catch (const std::exception &e) {
        core::LogWarn(std::string("读取ACS_G315电子秤异常: ") + e.what());
        m_outcomes.Failed("取ACSG315重量失败");
        RestartPoll();
        return;
    }
    // The scale answers within 40 ms; the user-interface thread does not wait for it.
    const std::weak_ptr<int> alive = m_alive;
    // The id is kept so that StopTimers can cancel an answer still waited for.
    m_pollRead = m_dev.Scheduler.After(40ms, [this, alive] {
        if (!alive.lock())
            return;
        m_pollRead = 0;
        try {
            const std::string text(core::TrimControl(m_dev.Module->GetMsComm().Input()));
            double w = 0;
            // An empty answer counts as a real 0 and may become stable. Unreadable text is shown
            // as 0 too, but number is false and keeps it from being stable.
            const bool number = text.empty() || core::TryStrToFloat(text, w);
            if (!number || !std::isfinite(w))
                w = 0;
            Arrived();
            if (w < 0) {
                Underload(LiveWeightText(w));
            } else {
                const bool stable = number && LiveNear(m_lastWeight, w);
                m_outcomes.Normal(LiveWeightText(w), {stable, std::fabs(w) < 0.0001, std::nullopt});
            }
        } catch (const std::exception &e) {
            core::LogWarn(std::string("读取ACS_G315电子秤异常: ") + e.what());
            m_outcomes.Failed("取ACSG315重量失败");
        }
        RestartPoll();
    });
}

void TLiveWeighing::PollDibal()
{
    const std::string reply = m_dev.Module->SendScaleCommand("#WD#");
    if (reply.empty()) {
        // No answer within the connector's time-out: the reading failed and goes stale.
        m_outcomes.Failed("读取DIBAL系列电子秤异常");
        return;
    }
    TScaleReading r;
    // An answer that cannot be parsed is dropped quietly. Without Arrived, the previous reading
    // keeps its age and goes stale in time.
    if (!ParseDibalText(reply, r))
        return;
    Arrived();
    m_outcomes.Normal(core::FloatToStr(r.Weight), {r.Stable, r.Zero, r.Net});
}

// --- Receiving --------------------------------------------------------------------------------

void TLiveWeighing::Receive(const std::string &bytes)
{
    // Runs from the port's receive event: a reading that cannot be used is dropped and the next
    // one is waited for.
    try {
        // This model is read straight from each chunk of bytes and does not use the assembler.
        if (m_model == LiveModel::AcsA280) {
            ReceiveAcsA280(bytes);
            return;
        }
        if (!m_assembler)
            return;
        // Any bytes count as a sign of life, even before a whole frame has come together.
        if (m_model == LiveModel::Viva)
            m_scaleIdle = false;
        const TSerialFrameAssembler::TResult result = m_assembler->Push(bytes);
        // Handed over before the frame test, because this model also uses the BlankUnderload
        // outcome, which the test below would drop.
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

// Called after the weight has been shown, so that m_outOfRange already speaks of this reading. The
// weight goes out as the scale gave it, without taking off m_continuous; 1.234 becomes 1234 grams.
void TLiveWeighing::FeedRecognition(double weight, bool stable)
{
    // A weight outside the range would not even fit the frame's grams.
    if (m_outOfRange || !m_host || m_host->CheckoutRunning() || !m_host->IsRecognitionWeightFeedActive())
        return;
    platform::scale::TRecognitionWeight frame;
    frame.Grams = static_cast<float>(weight * 1000.0);
    frame.Stable = stable ? 1 : 0;
    frame.UnixMillis = core::DateTimeToUnixMillis(m_dev.Clock.Now(), true);
    m_host->FeedRecognitionWeight(frame);
}

bool TLiveWeighing::FrameWord(const TFrameReading &r)
{
    // True means the frame was a word and is dealt with, so the caller stops. Such a frame does
    // not go through Arrived.
    if (r.Overload) {
        m_outcomes.Overload("超重", "", false);
        return true;
    }
    if (r.Underload) {
        m_outcomes.Overload("负载", kUnderloadRedTip, true);
        // From -10 the next weight, whatever it is, counts as a change.
        m_lastWeight = -10;
        return true;
    }
    return false;
}

void TLiveWeighing::NormalFrame(double weight, bool stable)
{
    // Zero and net lamps come from m_continuous and not from the frame: zero lights when the
    // weight matches it, net when it is more than 0.001 away from 0.
    Arrived();
    m_outcomes.Normal(LiveWeightText(weight),
                      {stable, LiveNear(weight, m_continuous), std::fabs(m_continuous) > 0.001});
}

void TLiveWeighing::ReceiveViva(const std::string &frame)
{
    TFrameReading r;
    // The order matters: FrameWord may look at the reading only after it has been decoded.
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
    // Status F is shown as 0.000 with the overload warning. The lamps are put out last, after the
    // weight and the warning.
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
    // The last 37 characters are taken as the record; anything ahead of them is ignored, and a
    // shorter frame is dropped.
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
    // Shared by DS-781 and ACS-A280. The overload flag stands for out of range in both directions,
    // and the sign of the weight picks the word; for the negative side each caller brings its own.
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
    // The log gets the last ten bytes of each frame, while the warning below appears once per
    // entry, since Enter clears its flag.
    const std::string ten = frame.size() > 10 ? frame.substr(frame.size() - 10) : frame;
    core::LogInfo("GL-781:" + HexBytes(ten));
    // The layout of this scale's frame is not known: nothing it sends is taken as a weight.
    if (!m_glWarned) {
        core::LogWarn("GL-A622重量帧无法解析");
        m_glWarned = true;
    }
    // Only the stable lamp is put out, as nothing is known about the other two; the weight is
    // shown as 0.
    SetIndicators({false, std::nullopt, std::nullopt});
    ShowWeight(LiveWeightText(0));
}

void TLiveWeighing::ReceiveHaoshun(const TSerialFrameAssembler::TResult &result)
{
    // Has its own handler, so a frame that fails to decode is reported as a failed reading instead
    // of ending in Receive's debug log.
    try {
        if (result.Kind == TSerialFrameAssembler::Outcome::BlankUnderload) {
            m_lastWeight = -0.01;
            SetIndicators({false, false, std::nullopt});
            m_outcomes.Overload("负载", kUnderloadRedTip, true);
            return;
        }
        if (result.Kind != TSerialFrameAssembler::Outcome::Frame || result.Frame.size() < 22)
            return;
        // Decoded before Arrived is called, so a frame that raises does not pass for a fresh
        // reading. A frame without a weight does, and shows 0.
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
    // Each chunk is parsed on its own and nothing is carried over, so a record split between two
    // chunks is not put together.
    TScaleReading r;
    if (ParseAcsA280Text(bytes, r))
        ShowFlaggedReading(r, "负载");
}

// --- Zero and tare ----------------------------------------------------------------------------

bool TLiveWeighing::SendToModel(std::string_view bytes)
{
    if (!m_dev.Module)
        return false;
    // Connector models get the command through the connector, all others through the port control.
    const TScaleCommandRow *row = FindScaleCommands(m_scale.CalcType);
    if (row && row->Channel == ScaleCommandChannel::Connector)
        m_dev.Module->SendScaleCommand(std::string(bytes));
    else
        m_dev.Module->WriteMsCommOutput(bytes);
    return true;
}

void TLiveWeighing::Zero()
{
    // Taken before the command goes out, as the log wants the weight from before it.
    const double before = CellWeight();
    try {
        bool sent = true;
        // Three ways in a fixed order: a model with a command row, then a scale library, then the
        // default family. With none of them, or when the row says it is not supported, sent turns
        // false and nothing is logged.
        if (const TScaleCommandRow *row = FindScaleCommands(m_scale.CalcType)) {
            if (row->Unsupported) {
                m_dev.Prompt.message(kZeroUnsupported);
                sent = false;
            } else {
                if (row->Channel != ScaleCommandChannel::SharedPort)
                    SendToModel(row->Zero);
                else if (row->Repeat)
                    SendRepeated(std::string(row->Zero), 1);
                else
                    SendToScalePort(row->Zero);
                if (row->ClearTipAfterZero)
                    ShowReadingTip("");
            }
        } else if (m_library && m_dev.Libraries) {
            LibraryZero(*m_library, *m_dev.Libraries, true);
            switch (*m_library) {
            case LibraryModel::ISmart:
            case LibraryModel::StarISmart:
            case LibraryModel::Wintec:
            case LibraryModel::WintecV2:
            case LibraryModel::DigiRm5800:
            case LibraryModel::Bizerba:
                ShowReadingTip("");
                break;
            default:
                break;
            }
        } else if (m_dev.Libraries) {
            // The default scale family zeroes through its library.
            m_dev.Libraries->LowScalePlette().uCleart();
        } else {
            sent = false;
        }
        if (sent)
            core::LogInfo(core::Format("%s归零前重量：%.3f, 归零后重量：%.3f", SelectedItemText(), before, 0.0));
    } catch (const std::exception &e) {
        m_dev.Prompt.systemBox("提示",
                               core::Format("归零失败，请检查电子秤设置是否正确！\r\n[%s]", std::string(e.what())),
                               core::SystemIcon::Error);
    }
    // Outside the try block, so the cashier's input gets the focus back after a failure as well.
    FocusInput();
}

void TLiveWeighing::Tare()
{
    const double before = CellWeight();
    try {
        bool sent = true;
        if (const TScaleCommandRow *row = FindScaleCommands(m_scale.CalcType)) {
            if (row->Unsupported) {
                m_dev.Prompt.message(kTareUnsupported);
                sent = false;
            } else {
                // The plain command is the starting point, and the last match wins: TareWhenNet,
                // tested second, overrides TareOff when the net lamp is on.
                std::string_view command = row->Tare;
                if (!row->TareOff.empty() && m_tareSet)
                    command = row->TareOff;
                if (!row->TareWhenNet.empty() && m_panel.Net)
                    command = row->TareWhenNet;
                if (row->Channel != ScaleCommandChannel::SharedPort)
                    SendToModel(command);
                else if (row->Repeat)
                    SendRepeated(std::string(command), 1);
                else
                    SendToScalePort(command);
                // Turned over after sending, so an exception leaves it alone. For a row with
                // TareOff the presses alternate: tare, off, tare again.
                if (!row->TareOff.empty())
                    m_tareSet = !m_tareSet;
            }
        } else if (m_library && m_dev.Libraries) {
            LibraryTare(*m_library, *m_dev.Libraries, m_tareSet, true);
        } else if (m_dev.Libraries) {
            // The default scale family tares through its library.
            m_dev.Libraries->LowScalePlette().udeTare();
        } else {
            sent = false;
        }
        if (sent) {
            // Whatever the scale now shows is the new base: the weight already taken starts over.
            const double after = CellWeight();
            if (m_rules.WriteOrderTareLog)
                m_rules.WriteOrderTareLog(m_host ? m_host->CurrentOrderNo() : std::string(), before);
            core::LogInfo(core::Format("%s去皮前重量：%.3f, 去皮后重量：%.3f", SelectedItemText(), before, after));
            // From here on ShowWeight takes nothing off: a scale text of 0.250 is shown as 0.250.
            m_continuous = 0;
        }
    } catch (const std::exception &e) {
        m_dev.Prompt.systemBox("提示",
                               core::Format("去皮失败，请检查电子秤设置是否正确！\r\n[%s]", std::string(e.what())),
                               core::SystemIcon::Error);
    }
    FocusInput();
}

} // namespace devices
