#include "devices/DeviceStops.h"

#include "devices/connector/DeviceConnector.h"

#include <string_view>

namespace devices {

namespace {

struct TScaleStopRow
{
    std::string_view Model;
    //! The stop command; null where the scale has none and only its timers stop.
    void (TClientDataModule::*Stop)();
};

const TScaleStopRow kScaleStopRows[] = {
    {"VIVA", &TClientDataModule::CloseVivaScale},
    {"TScale", &TClientDataModule::CloseTsScale},
    {"DIBAL CS-1000", &TClientDataModule::DisconnectScaleSocket},
    {"ACS_G310", &TClientDataModule::CloseAcsG310Scale},
    {"ACS_G315", nullptr},
};

} // namespace

void StopConfiguredScale(const config::TSCalc &scale,
                         TClientDataModule &module,
                         const std::function<void()> &stopTimers)
{
    for (const TScaleStopRow &row : kScaleStopRows) {
        if (row.Model != scale.CalcType && row.Model != scale.SystemType)
            continue;
        try {
            if (stopTimers)
                stopTimers();
            if (row.Stop)
                (module.*row.Stop)();
        } catch (...) {
            // the close of the window goes on whatever the scale answers
        }
        return;
    }
}

} // namespace devices
