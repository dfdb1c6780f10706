// Process-wide values the screens read: the weight unit, the pictures folder, the screen size,
// the service hotline, the test-environment flag and the update channel. Written on the
// user-interface thread at start-up (and by the server set), read everywhere.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>

namespace shell {

struct TConstValues
{
    //! "斤", or "500g" when the till's ShowJinUnit option is above 0.
    std::string WeightUnit = "斤";
    std::filesystem::path ImagesDir;
    int ScreenWidth = 0;
    int ScreenHeight = 0;
    //! The service hotline shown on the splash and in messages; a setting, replaced by the
    //! tenant's hotline at start-up.
    std::string ServiceHotline;
    //! Config.xml's TargetUrl contains ":8099".
    bool TestEnvironment = false;
    std::string UpdateChannel;
    //! Host, ":" and port.
    std::string UpdateServer;
    //! The aggregated-payment component has been initialised; a cache reset clears it.
    std::atomic<bool> AggregatedPayInitialised{false};
};

//! The one set of values of the process.
TConstValues &ConstValues();

} // namespace shell
