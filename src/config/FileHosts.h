// The hosts the till fetches files from, kept in TillSettings.ini beside the program: the
// resource host (engine bundles, branch lists, engine settings) and the update host, each
// "host[:port]". Fetches go over https with the certificate verified unless TillCentreHttps is
// "0" (a test centre on loopback). The same file names the usage-statistics server and its
// application key, and the public key (Ed25519) that signs the manifest of downloadable programs
// and libraries; none of them has a default.
#pragma once

#include "platform/SettingsFile.h"

#include <string>
#include <string_view>

namespace config {

inline constexpr const char *kTillResourceHost = "TillResourceHost";
inline constexpr const char *kTillUpdateHost = "TillUpdateHost";
inline constexpr const char *kTillCentreHttps = "TillCentreHttps";
inline constexpr const char *kTillUsageStatsServer = "TillUsageStatsServer";
inline constexpr const char *kTillUsageStatsKey = "TillUsageStatsKey";
inline constexpr const char *kTillDownloadsPublicKey = "TillDownloadsPublicKey";

struct TFileHosts
{
    std::string Resource; //!< "host[:port]"; empty when not set
    std::string Update;
    bool Https = true;
    std::string UsageStatsServer;
    //! The usage statistics' application key: a secret, never logged.
    std::string UsageStatsKey;
    //! The downloads manifest's public key (32 bytes, base64 or hexadecimal); empty: nothing
    //! fetched can be verified.
    std::string DownloadsPublicKey;

    //! Scheme, host and path ("/ai_wm/dev.ini"); empty when the host is not set.
    std::string ResourceUrl(std::string_view path) const;
    std::string UpdateUrl(std::string_view path) const;
};

//! The hosts as the settings file holds them (values trimmed).
TFileHosts ReadFileHosts(const platform::SettingsFile &settings);

} // namespace config
