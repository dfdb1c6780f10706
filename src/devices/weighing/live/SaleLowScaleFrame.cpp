#include "devices/weighing/live/SaleLowScaleFrame.h"

#include "core/Codec.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "devices/weighing/CalcWeightModel.h"
#include "devices/weighing/ScaleDecoders.h"

#include <exception>

namespace devices {

using namespace std::chrono_literals;

TFmeCalcWeight::TFmeCalcWeight(TSaleLowScaleFrameDevices devices,
                               std::function<void(const std::string &)> showWeight)
    : m_devices(std::move(devices))
    , m_showWeight(std::move(showWeight))
{}

TFmeCalcWeight::~TFmeCalcWeight()
{
    DoneFrame();
}

void TFmeCalcWeight::InitFrame()
{
    // One registration at a time: the sink of an earlier entry is dropped with its token.
    m_alive = std::make_shared<int>(0);
    const std::weak_ptr<int> alive = m_alive;
    core::IDispatcher &dispatcher = m_devices.Dispatcher;
    // The library calls from its own thread; the characters are copied there and handled on the
    // UI thread.
    m_devices.Libraries.LowScalePlette().SetRecvHandle(
        [this, alive, &dispatcher](int message, const std::string &chars) {
            dispatcher.Post([this, alive, message, chars] {
                if (alive.lock())
                    ScaleMessage(message, chars);
            });
        });
}

void TFmeCalcWeight::EnterFrame(const std::string &port)
{
    std::string why;
    try {
        if (!m_devices.Libraries.LowScalePlette().openport(std::string(core::TrimControl(port)),
                                                           9600))
            why = "lowscaleplette.dll未加载";
    } catch (const std::exception &e) {
        why = e.what();
    }
    if (!why.empty())
        m_devices.Prompt.systemBox(
            "提示", core::Format("电子秤端口打开错误[%s]！", why), core::SystemIcon::Error);
    if (m_devices.Pause)
        m_devices.Pause(400ms);
}

void TFmeCalcWeight::DoneFrame()
{
    m_alive.reset();
}

void TFmeCalcWeight::ScaleMessage(int message, const std::string &chars)
{
    // Nothing the library sends may leave here: a message that cannot be shown is dropped.
    try {
        switch (message) {
        case kScaleWeight:
            m_showWeight(LowScaleWeightText(chars));
            break;
        case kScaleLearned:
            m_devices.Libraries.LowScalePlette().uCleart();
            break;
        case kScaleOther:
        case kScaleOtherQuiet:
            m_showWeight(chars);
            break;
        default:
            break;
        }
    } catch (const std::exception &e) {
        core::LogDebug(std::string("电子秤消息未处理: ") + e.what());
    }
}

} // namespace devices
