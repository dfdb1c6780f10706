#include "config/FileHosts.h"

#include "core/Codec.h"

namespace config {

namespace {

std::string FileHostUrl(const std::string &host, bool https, std::string_view path)
{
    if (host.empty())
        return {};
    return (https ? "https://" : "http://") + host + std::string(path);
}

} // namespace

std::string TFileHosts::ResourceUrl(std::string_view path) const
{
    return FileHostUrl(Resource, Https, path);
}

std::string TFileHosts::UpdateUrl(std::string_view path) const
{
    return FileHostUrl(Update, Https, path);
}

TFileHosts ReadFileHosts(const platform::SettingsFile &settings)
{
    TFileHosts hosts;
    hosts.Resource = std::string(core::TrimControl(settings.Read(kTillResourceHost).value_or("")));
    hosts.Update = std::string(core::TrimControl(settings.Read(kTillUpdateHost).value_or("")));
    const auto value = [&settings](const char *key) {
        return std::string(core::TrimControl(settings.Read(key).value_or("")));
    };
    hosts.UsageStatsServer = value(kTillUsageStatsServer);
    hosts.UsageStatsKey = value(kTillUsageStatsKey);
    hosts.DownloadsPublicKey = value(kTillDownloadsPublicKey);
    const auto https = settings.Read(kTillCentreHttps);
    hosts.Https = !(https && *https == "0");
    return hosts;
}

} // namespace config
