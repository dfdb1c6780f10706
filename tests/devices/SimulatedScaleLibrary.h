// The default scale library, simulated: every call is recorded, and its messages come from a
// thread of the simulator as the real library posts them.
#pragma once

#include "devices/vendor/DeviceBackendRegistry.h"
#include "devices/vendor/VendorBackend.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "support/DeviceFakes.h"
#include "support/TempDir.h"

#include <memory>
#include <string>

namespace devices {

struct SimulatedScaleLibrary
{
    //! Delivers one message from the library's thread and lets `ui` hand it to the dialog.
    void PostFromLibrary(testsupport::QueueDispatcher &ui, int message, const std::string &chars)
    {
        sim->DeliverAsync("SetRecvHandle", message, chars);
        sim->JoinDeliveries();
        ui.RunPending();
    }

    testsupport::TempDir dir;
    std::shared_ptr<SimulatedBackend> sim = std::make_shared<SimulatedBackend>();
    DeviceBackendRegistry backends = [this] {
        DeviceBackendRegistry b;
        b.Use("lowscaleplette.dll", sim);
        return b;
    }();
    VendorLibraryRegistry libs{dir.Path(), backends, nullptr};
};

} // namespace devices
