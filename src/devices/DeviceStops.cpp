#include "devices/DeviceStops.h"

#include "devices/connector/DeviceConnector.h"
#include "devices/vendor/VendorLibraryRegistry.h"

#include <string_view>

namespace devices {

namespace {

struct TScaleStopRow
{
    std::string_view Model;
    //! The stop command; null where the scale has none and only its timers stop.
    void (TClientDataModule::*Stop)();
    //! The close of a scale read through its own library.
    void (*LibraryStop)(VendorLibraryRegistry &) = nullptr;
};

void StopNaikesi(VendorLibraryRegistry &libs)
{
    libs.Naikesi().ScalePort_close();
}

void StopBizerba(VendorLibraryRegistry &libs)
{
    // Each close is tried whatever the one before it answered.
    for (const char *entry : {"CloseScale", "ClosePrinter", "CloseCashDrawer"})
        try {
            libs.BizOpos().Call(entry);
        } catch (...) {
            // ignored: the window closes
        }
}

const TScaleStopRow kScaleStopRows[] = {
    {"VIVA", &TClientDataModule::CloseVivaScale},
    {"TScale", &TClientDataModule::CloseTsScale},
    {"DIBAL CS-1000", &TClientDataModule::DisconnectScaleSocket},
    {"ACS_G310", &TClientDataModule::CloseAcsG310Scale},
    {"ACS_G315", nullptr},
    {"NAIKESI", nullptr, &StopNaikesi},
    {"BIZERBA", nullptr, &StopBizerba},
    // its library stays open: only its poll stops
    {"ETSA-15", nullptr},
};

} // namespace

void StopConfiguredScale(const config::TSCalc &scale,
                         TClientDataModule &module,
                         const std::function<void()> &stopTimers,
                         VendorLibraryRegistry *libs)
{
    for (const TScaleStopRow &row : kScaleStopRows) {
        if (row.Model != scale.CalcType && row.Model != scale.SystemType)
            continue;
        try {
            if (stopTimers)
                stopTimers();
            if (row.Stop)
                (module.*row.Stop)();
            if (row.LibraryStop && libs)
                row.LibraryStop(*libs);
        } catch (...) {
            // the close of the window goes on whatever the scale answers
        }
        return;
    }
}

} // namespace devices
