// The start-up's part of the tenant's server set and of the update hand-over.
#include "config/FileHosts.h"
#include "core/Logging.h"
#include "platform/SettingsFile.h"
#include "shell/ConstValue.h"
#include "shell/ShellStartupSteps.h"
#include "shell/serverset/ServerSet.h"
#include "shell/update/UpdateHandover.h"

namespace shell {

services::proxy::TTenantProxySettings TShellStartupSteps::TenantProxySettings() const
{
    const auto settings = platform::SettingsFile::InProgramDir(m_context.Paths().ProgramDir());
    services::proxy::TTenantProxySettings proxy;
    proxy.Host = m_configDefaults.TenantProxyHost;
    proxy.TestHost = m_configDefaults.TenantProxyTestHost;
    proxy.UseHttps = config::ReadFileHosts(settings).Https;
    proxy.BookCode = m_context.Identity().BookCode;
    proxy.SigningKey = m_context.Identity().SigningKey;
    proxy.Clock = Clock;
    if (AdjustTenantProxy)
        AdjustTenantProxy(proxy);
    return proxy;
}

void TShellStartupSteps::RunServerSet(const config::TConfigDefaults &defaults)
{
    const services::proxy::TTenantProxy proxy(TenantProxySettings());
    update::TUpdateEnv updates;
    updates.ProgramDir = m_context.Paths().ProgramDir();
    updates.TenantCode = TenantCode();
    updates.Branch = BranchNumber();
    updates.Lists = m_context.TenantSwitches().Lists();
    updates.TenantChannel = [this](const std::string &tenant, int branch) {
        return Downloader().LookupTenantChannel(tenant, branch);
    };
    updates.PlaceholderUrl = defaults.UpdatePlaceholderUrl;
    updates.NimbusDownloadUrl = defaults.NimbusDownloadUrl;
    updates.Values = &m_values;

    const serverset::TServerSetEnv env{
        m_context,
        m_values,
        proxy,
        defaults,
        m_values.ServiceHotline,
        ServerSet,
        [&updates](const services::json::TSystemBookProxy &set) {
            update::PrepareUpdateClient(updates, set);
        },
        [&updates](const std::string &channel, const services::json::TSystemBookProxy &set) {
            update::UpdateNimbusConfig(updates, channel, set);
        }};
    serverset::LoadServerSet(env);
}

std::string TShellStartupSteps::UpdateChannel() const
{
    return m_values.UpdateChannel;
}

std::string TShellStartupSteps::UpdateServer() const
{
    return m_values.UpdateServer;
}

bool TShellStartupSteps::CheckForUpdate()
{
    m_updateClient = std::make_unique<update::TAutoUpdateClientData>(
        m_context.Paths().ProgramDir(), m_configDefaults.UpdatePlaceholderUrl, UpdateService);
    const bool offered = m_updateClient->CheckForUpdate();
    if (!UpdateService)
        core::LogInfo("本机没有自动更新服务，不检测新版本");
    return offered;
}

void TShellStartupSteps::SwapUpdatedClient()
{
    if (!m_updateClient)
        m_updateClient = std::make_unique<update::TAutoUpdateClientData>(
            m_context.Paths().ProgramDir(), m_configDefaults.UpdatePlaceholderUrl, UpdateService);
    m_updateClient->SwapUpdatedClient(
        [this](const std::filesystem::path &file, const std::string &name, std::string &reason) {
            return Downloader().Verify(file, name, reason);
        });
}

} // namespace shell
