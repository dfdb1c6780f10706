// The sale screen's frame for the default scale family: the scale library keeps the port and
// the protocol and posts its readings from its own thread to the one sink registered last. The
// weighing dialog of that family registers its own sink and keeps it after it closes, so the
// frame registers again each time the sale screen is entered, opens the port through the library
// and hands every weight text to the sale screen. User-interface thread only: the library's
// messages are handed over through the dispatcher.
#pragma once

#include "core/prompt/IDispatcher.h"
#include "core/prompt/IPrompt.h"
#include "devices/vendor/VendorLibraryRegistry.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace devices {

struct TSaleLowScaleFrameDevices
{
    VendorLibraryRegistry &Libraries;
    core::IDispatcher &Dispatcher;
    core::IPrompt &Prompt;
    //! The pause after opening the port.
    std::function<void(std::chrono::milliseconds)> Pause;
};

class TFmeCalcWeight
{
public:
    //! `showWeight` is the sale screen's way in for a weight text.
    TFmeCalcWeight(TSaleLowScaleFrameDevices devices,
                   std::function<void(const std::string &)> showWeight);
    ~TFmeCalcWeight();
    TFmeCalcWeight(const TFmeCalcWeight &) = delete;
    TFmeCalcWeight &operator=(const TFmeCalcWeight &) = delete;

    //! Makes the frame the library's sink (again).
    void InitFrame();
    //! Opens the scale port on the trimmed `port` at 9600, then pauses 400 ms.
    void EnterFrame(const std::string &port);
    //! The frame takes no more messages.
    void DoneFrame();
    //! One message of the library (on the UI thread).
    void ScaleMessage(int message, const std::string &chars);

private:
    TSaleLowScaleFrameDevices m_devices;
    std::function<void(const std::string &)> m_showWeight;
    //! Each registration's token: a message of an earlier one finds it gone.
    std::shared_ptr<int> m_alive;
};

} // namespace devices
