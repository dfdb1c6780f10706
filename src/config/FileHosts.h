// The hosts the till fetches files from, kept in TillSettings.ini beside the program: the
// resource host (engine bundles, branch lists, engine settings) and the update host, each
// "host[:port]". Fetches go over https with the certificate verified unless TillCentreHttps is
// "0" (a test centre on loopback).
#pragma once

#include "platform/SettingsFile.h"

#include <string>
#include <string_view>

namespace config {

inline constexpr const char *kTillResourceHost = "TillResourceHost";
inline constexpr const char *kTillUpdateHost = "TillUpdateHost";
inline constexpr const char *kTillCentreHttps = "TillCentreHttps";

struct TFileHosts
{
    std::string Resource; //!< "host[:port]"; empty when not set
    std::string Update;
    bool Https = true;

    //! Scheme, host and path ("/ai_wm/dev.ini"); empty when the host is not set.
    std::string ResourceUrl(std::string_view path) const;
    std::string UpdateUrl(std::string_view path) const;
};

//! The hosts as the settings file holds them (values trimmed).
TFileHosts ReadFileHosts(const platform::SettingsFile &settings);

} // namespace config
