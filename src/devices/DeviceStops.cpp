#include "devices/DeviceStops.h"

#include "devices/connector/DeviceConnector.h"

#include <string_view>

namespace devices {

namespace {

struct TScaleStopRow
{
    std::string_view Model;
    void (*Stop)(TClientDataModule &module, const std::function<void()> &stopTimers);
};

void StopVivaScale(TClientDataModule &module, const std::function<void()> &stopTimers)
{
    if (stopTimers)
        stopTimers();
    module.CloseVivaScale();
}

const TScaleStopRow kScaleStopRows[] = {
    {"VIVA", &StopVivaScale},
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
            row.Stop(module, stopTimers);
        } catch (...) {
            // the close of the window goes on whatever the scale answers
        }
        return;
    }
}

} // namespace devices
