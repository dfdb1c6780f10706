/*
 * Keeps the state of a weighing dialog fed by a library that pushes messages. The constructor
 * hooks the library, and each message travels through the dispatcher to Message, which sets the
 * display fields; UpdateMoney derives the money from the display text and Notify tells the view.
 * Message and the timer's ClearTick share m_dataSeen, the mark by which a silent scale is noticed.
 * Ok reads the weight back out of the display text. Both callbacks hold a weak reference to
 * m_alive, which Close replaces, so late ones do nothing.
 */
#include "devices/weighing/CalcWeightModel.h"

#include "core/Exception.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "devices/weighing/ScaleDecoders.h"

#include <exception>

namespace devices {

using namespace std::chrono_literals;

namespace {

std::string TrimSpaces(const std::string &text)
{
    const auto b = text.find_first_not_of(' ');
    if (b == std::string::npos)
        return {};
    const auto e = text.find_last_not_of(' ');
    return text.substr(b, e - b + 1);
}

} // namespace

TCalcWeightModel::TCalcWeightModel(TCalcWeightDevices devices, std::string port)
    : m_devices(devices)
    , m_port(std::move(port))
{
    const std::weak_ptr<int> alive = m_alive;
    core::IDispatcher &dispatcher = m_devices.Dispatcher;
    // The library calls from its own thread; the message is read at once (the characters are
    // copied) and handled on the UI thread.
    m_devices.Library.SetRecvHandle([this, alive, &dispatcher](int message, const std::string &chars) {
        // The token is tested inside the posted task and not before posting, because the dialog
        // may close between the library's call and the moment the UI thread runs the task.
        dispatcher.Post([this, alive, message, chars] {
            if (alive.lock())
                Message(message, chars);
        });
    });
    m_timer = m_devices.Scheduler.Every(700ms, [this, alive] {
        if (alive.lock())
            ClearTick();
    });
}

TCalcWeightModel::~TCalcWeightModel()
{
    Close();
}

void TCalcWeightModel::Notify()
{
    if (Changed)
        Changed();
}

void TCalcWeightModel::Show()
{
    OpenPort();
}

void TCalcWeightModel::OpenPort()
{
    // A thrown error and an empty result lead to the same tip; only the thrown one is logged as
    // well.
    bool opened = false;
    try {
        opened = m_devices.Library.openport(TrimSpaces(m_port), 9600).has_value();
    } catch (const std::exception &e) {
        core::LogError(std::string("电子秤端口打开失败: ") + e.what());
    }
    if (!opened)
        m_devices.Prompt.tip("Open Port Error");
    m_devices.Sleeper.Sleep(400ms);
}

void TCalcWeightModel::Key(DialogKey key)
{
    switch (key) {
    case DialogKey::F1:
        OpenPort();
        break;
    case DialogKey::F3:
        m_devices.Library.uFunction();
        break;
    case DialogKey::F5:
        m_devices.Library.uCleart();
        break;
    }
}

void TCalcWeightModel::Message(int message, const std::string &chars)
{
    try {
        switch (message) {
        case kScaleWeight: {
            Line1.clear();
            // DisplayText has to be set before UpdateMoney, which computes from it.
            DisplayText = LowScaleWeightText(chars);
            UpdateMoney();
            ReadingShown = true;
            KgShown = true;
            // The next tick turns 2 into 0 and the one after that blanks the display, so a reading
            // outlives its last marked message by 700 to 1400 ms.
            m_dataSeen = 2;
            break;
        }
        case kScaleStatus:
            StatusText = chars;
            m_dataSeen = 2;
            KgShown = true;
            break;
        case kScaleIndicator: {
            // The library passes the indicator code where other messages pass a count.
            std::int32_t code = 0;
            if (!core::TryStrToInt(chars, code))
                code = static_cast<std::int32_t>(chars.size());
            if (code == 1)
                TareOn = true;
            else if (code == 2)
                TareOn = false;
            else if (code == 3)
                ZeroOn = true;
            else if (code == 4)
                ZeroOn = false;
            m_dataSeen = 2;
            KgShown = true;
            break;
        }
        case kScaleLearned:
            m_devices.Library.uCleart();
            // StatusText is what the last status message left. The comparison is exact, trailing
            // spaces included, so a trimmed text would not match.
            if (StatusText == "满重学习成功         ") {
                m_devices.Sleeper.Sleep(500ms);
                m_devices.Library.uFunction();
            }
            KgShown = true;
            break;
        case kScaleOther:
            DisplayText = chars;
            Line1.clear();
            UpdateMoney();
            ReadingShown = false;
            m_dataSeen = 2;
            KgShown = false;
            break;
        case kScaleOtherQuiet:
            DisplayText = chars;
            Line1.clear();
            UpdateMoney();
            // m_dataSeen is left alone here, so a run of these messages alone does not keep
            // ClearTick from blanking the display.
            ReadingShown = chars.find('.') != std::string::npos;
            KgShown = false;
            break;
        case kScaleLine:
            Line1 = chars;
            KgShown = false;
            break;
        case kScaleLineMarked:
            Line1 = chars;
            m_dataSeen = 2;
            KgShown = false;
            break;
        default:
            // An unknown number changes nothing, so the view is not notified.
            return;
        }
    } catch (const std::exception &e) {
        // A message that cannot be shown is dropped; the dialog waits for the next one.
        core::LogWarn(std::string("电子秤数据解析失败: ") + e.what());
        return;
    }
    Notify();
}

void TCalcWeightModel::ClearTick()
{
    if (m_dataSeen == 2) {
        m_dataSeen = 0;
        return;
    }
    // No marked message since the last tick: the scale fell silent.
    DisplayText.clear();
    ReadingShown = false;
    StatusText.clear();
    // Runs after DisplayText is cleared, which makes the money 0.00 again.
    UpdateMoney();
    Notify();
}

// Blank or unreadable text gives 0.00; a display of 0.480 at a price of 12.5 gives 6.00. A new
// Price alone does not refresh MoneyText until the next call.
void TCalcWeightModel::UpdateMoney()
{
    if (TrimSpaces(DisplayText).empty()) {
        MoneyText = "0.00";
        return;
    }
    double weight = 0;
    if (!core::TryStrToFloat(DisplayText, weight))
        weight = 0;
    MoneyText = core::FormatFloat("0.00", Price * weight);
}

void TCalcWeightModel::Ok()
{
    double weight = 0;
    if (!core::TryStrToFloat(DisplayText, weight)) {
        m_devices.Prompt.message("请称重！");
        return;
    }
    // The library hands its display text over as it is: a garbled one may read as any number.
    if (weight <= 0 || !(weight <= kMostScaleWeight)) {
        m_devices.Prompt.message("称重数量不正确！");
        return;
    }
    // Reached only with an acceptable weight; a refusal leaves both Weight and Result as they
    // were.
    Weight = weight;
    Result = DialogResult::Ok;
}

void TCalcWeightModel::Cancel()
{
    Result = DialogResult::Cancel;
}

void TCalcWeightModel::Zero()
{
    try {
        // An empty result is turned into an exception, so that it reaches the same error box as a
        // thrown one.
        if (!m_devices.Library.uCleart())
            throw core::Exception("电子秤库不可用");
    } catch (const std::exception &e) {
        m_devices.Prompt.systemBox(
            "提示",
            core::Format("归零失败，请检查电子秤设置是否正确！\r\n[%s]", std::string(e.what())),
            core::SystemIcon::Error);
    }
}

void TCalcWeightModel::Tare()
{
    try {
        if (!m_devices.Library.udeTare())
            throw core::Exception("电子秤库不可用");
    } catch (const std::exception &e) {
        m_devices.Prompt.systemBox(
            "提示",
            core::Format("去皮失败，请检查电子秤设置是否正确！\r\n[%s]", std::string(e.what())),
            core::SystemIcon::Error);
    }
}

// The destructor calls this again after an explicit close, so it has to bear being run twice: the
// zeroed id keeps the timer from being cancelled a second time.
void TCalcWeightModel::Close()
{
    if (m_timer)
        m_devices.Scheduler.Cancel(m_timer);
    m_timer = 0;
    m_alive.reset();
    m_alive = std::make_shared<int>(0);
}

} // namespace devices
