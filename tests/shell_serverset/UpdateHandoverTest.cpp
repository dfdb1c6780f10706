// The update hand-over: AutoUpdateClient.ini from the server set, the channel lists, the
// sibling updater's address, the update check over a service that may be absent and the
// installation of a downloaded update client.
#include "shell/update/UpdateHandover.h"

#include "core/AtomicFile.h"
#include "core/IniFile.h"
#include "shell/ConstValue.h"
#include "shell/downloads/ResourceDownloader.h"
#include "support/DeviceFakes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace shell::updatetest {
namespace {

namespace fs = std::filesystem;
using namespace shell::update;

services::json::TSystemBookProxy
Set(int start = 8090, int end = 8093, const std::string &channel = "STABLE")
{
    services::json::TSystemBookProxy set;
    set.bookProxyUpdateServer = "u";
    set.bookProxyUpdatePortStart = start;
    set.bookProxyUpdatePortEnd = end;
    set.bookProxyUpdateChannel = channel;
    set.bookProxyRemoteServer = "biz";
    return set;
}

class UpdateHandover : public ::testing::Test
{
protected:
    UpdateHandover()
    {
        env.ProgramDir = dir.Path();
        env.TenantCode = "1001";
        env.Branch = 3;
        env.PlaceholderUrl = "http://placeholder.invalid/Bin";
        env.NimbusDownloadUrl = "http://dl.example.test/Bramble/";
        env.Values = &values;
    }
    std::string Ini() const { return core::ReadWholeFile(dir / kUpdateClientIni).value_or("-"); }

    testsupport::TempDir dir;
    testsupport::LogCapture log;
    TConstValues values;
    TUpdateEnv env;
};

TEST_F(UpdateHandover, TheUpdateClientsFileFollowsTheSetAndIsLeftAloneWhenTheChannelStays)
{
    PrepareUpdateClient(env, Set());
    core::TIniFile ini(dir / kUpdateClientIni);
    EXPECT_EQ(ini.ReadString("Channel", "TargetURL"), "http://u:8090/Bin");
    EXPECT_EQ(ini.ReadString("Channel", "Class"), "TROWinINETHTTPChannel");
    EXPECT_EQ(ini.ReadSection("Servers"), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(ini.ReadString("Servers", "1"), "u:8091");
    EXPECT_EQ(ini.ReadString("Servers", "3"), "u:8093");
    EXPECT_EQ(ini.ReadString("Configuration", "Project"), "STABLE");
    EXPECT_EQ(ini.ReadString("AutoUpdateClient", "DownloadBufferSize"), "10240000");
    EXPECT_EQ(ini.ReadSection("Directories"),
              (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(ini.ReadString("Directories", "1"), "$APPLICATION\\FrontTill.exe|$APPLICATION");
    EXPECT_EQ(ini.ReadString("Directories", "6"),
              "$APPLICATION\\AutoUpdateClient.exe|$APPLICATION");
    EXPECT_EQ(values.UpdateChannel, "STABLE");
    EXPECT_EQ(values.UpdateServer, "u");
    EXPECT_TRUE(log.Contains("update_channel:STABLE"));

    const std::string first = Ini();
    const auto time = fs::last_write_time(dir / kUpdateClientIni) - std::chrono::hours(1);
    fs::last_write_time(dir / kUpdateClientIni, time);
    PrepareUpdateClient(env, Set());
    EXPECT_EQ(Ini(), first);
    EXPECT_EQ(fs::last_write_time(dir / kUpdateClientIni), time) << "not even rewritten";

    PrepareUpdateClient(env, Set(8100, 8100, "BETA"));
    const core::TIniFile equal(dir / kUpdateClientIni);
    EXPECT_EQ(equal.ReadString("Channel", "TargetURL"), "http://u:8100/Bin");
    EXPECT_FALSE(equal.SectionExists("Servers")) << "equal ports, no further servers";

    // a set without update ports or channel writes nothing
    fs::remove(dir / kUpdateClientIni);
    PrepareUpdateClient(env, Set(0, 8093));
    PrepareUpdateClient(env, Set(8090, 8093, ""));
    EXPECT_FALSE(fs::exists(dir / kUpdateClientIni));
}

TEST_F(UpdateHandover, ListedTenantsTakeTheChannelOfTheirFileAndTheLaterListWins)
{
    env.TenantCode = "2072";
    std::vector<std::string> asked;
    env.TenantChannel = [&asked](const std::string &tenant, int branch) {
        asked.push_back(tenant + "/" + std::to_string(branch));
        return std::string("FILE_CHANNEL");
    };
    env.Lists.Set(config::tenantlist::ChannelFile60506Tenants, {"2072"});
    PrepareUpdateClient(env, Set());
    EXPECT_EQ(asked, (std::vector<std::string>{"2072/3", "2072/3", "2072/3"}));
    EXPECT_TRUE(log.Contains("60506_chanenl:FILE_CHANNEL"));
    EXPECT_TRUE(log.Contains("66600_channel:FILE_CHANNEL"));
    EXPECT_TRUE(log.Contains("4173_channel:FILE_CHANNEL"));
    EXPECT_EQ(core::TIniFile(dir / kUpdateClientIni).ReadString("Configuration", "Project"),
              "FILE_CHANNEL");

    // the downloader reads the file of the later list
    downloads::TDownloaderEnv downloader;
    downloader.ProgramDir = dir.Path();
    downloader.Lists.Set(config::tenantlist::ChannelFile60506Tenants, {"9"});
    downloader.Lists.Set(config::tenantlist::ChannelFile4173Tenants, {"9"});
    EXPECT_EQ(downloads::TResourceDownloader(downloader).ChannelFileCode("9"), "4173");
    downloads::TDownloaderEnv builtIn;
    builtIn.ProgramDir = dir.Path();
    EXPECT_EQ(downloads::TResourceDownloader(builtIn).ChannelFileCode("2072"), "4173")
        << "the built-in lists";

    // an empty answer of the file falls back to the set's channel
    env.TenantChannel = [](const std::string &, int) { return std::string(); };
    PrepareUpdateClient(env, Set(8090, 8093, "STABLE"));
    EXPECT_EQ(values.UpdateChannel, "STABLE");
}

TEST_F(UpdateHandover, TheSiblingUpdaterGetsItsAddressForABrambleChannel)
{
    const struct
    {
        const char *server;
        const char *url;
    } urls[] = {
        {"host:8000", "http://host:8000/Bramble/C1/"},
        {"host", "http://:0/Bramble/C1/"},
        {"host:x", "http://host:0/Bramble/C1/"},
        {"", "http://dl.example.test/Bramble/C1/"},
    };
    for (const auto &u : urls) {
        services::json::TSystemBookProxy set = Set();
        set.bookProxyNimbusUpdateServer = u.server;
        EXPECT_EQ(BuildNimbusUpdateUrl("C1", set, env.NimbusDownloadUrl), u.url) << u.server;
    }

    // without uconfig.ini nothing is written
    services::json::TSystemBookProxy set = Set(8090, 8093, "BRAMBLE_A");
    set.bookProxyNimbusUpdateServer = "n:8000";
    UpdateNimbusConfig(env, "BRAMBLE_A", set);
    EXPECT_FALSE(fs::exists(dir / "Nimbus"));

    fs::create_directories(dir / "Nimbus");
    core::WriteFileAtomically(dir / "Nimbus" / "uconfig.ini",
                              "[Updater]\r\nmain=x.exe\r\nupdateurl=old\r\n");
    PrepareUpdateClient(env, set);
    const core::TIniFile nimbus(dir / "Nimbus" / "uconfig.ini");
    EXPECT_EQ(nimbus.ReadString("Updater", "main"), "FrontTill.exe");
    EXPECT_EQ(nimbus.ReadString("Updater", "updateurl"), "http://n:8000/Bramble/BRAMBLE_A/");
    const std::string text = log.Text();
    const auto start = text.find("start_channel:BRAMBLE_A");
    const auto url = text.find("url:http://n:8000/Bramble/BRAMBLE_A/;id_url:old");
    const auto end = text.find("end_channel:BRAMBLE_A");
    ASSERT_NE(url, std::string::npos);
    EXPECT_LT(start, url);
    EXPECT_LT(url, end);
    EXPECT_NE(end, std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "AutoUpdateClientConfig.ini")) << "only for the sibling edition";
}

TEST_F(UpdateHandover, TheUpdateCheckAsksOnlyAConfiguredServiceAndNeverRaises)
{
    auto service = std::make_shared<TSimulatedUpdateService>();
    {
        TAutoUpdateClientData data(dir.Path(), env.PlaceholderUrl, service);
        const core::TIniFile ini(dir / kUpdateClientIni);
        EXPECT_EQ(ini.ReadString("Directories", "0"), (dir / "FrontTill.exe").string());
        EXPECT_EQ(ini.ReadString("AutoUpdateClient", "DownloadBufferSize"), "1024");
        EXPECT_EQ(data.TargetURL(), env.PlaceholderUrl);
        EXPECT_EQ(data.Project(), "POS");
        EXPECT_FALSE(data.CheckForUpdate());
        EXPECT_EQ(service->Calls, 0) << "the placeholder address asks nothing";
    }

    PrepareUpdateClient(env, Set());
    TAutoUpdateClientData data(dir.Path(), env.PlaceholderUrl, service);
    EXPECT_EQ(data.Project(), "STABLE");
    int heard = 0;
    data.OnUpdateInfo = [&heard](const TUpdateInfo &) { ++heard; };
    service->Offered = {"FrontTill 2.1"};
    service->Timeout = 30000;
    EXPECT_TRUE(data.CheckForUpdate());
    EXPECT_EQ(service->LastTimeoutMs, 10000);
    EXPECT_EQ(service->Timeout, 30000) << "the channel's own time-out is put back";
    EXPECT_EQ(heard, 1);

    service->Offered.clear();
    EXPECT_FALSE(data.CheckForUpdate());
    service->Failure = "连接超时";
    EXPECT_FALSE(data.CheckForUpdate());
    EXPECT_EQ(data.UpdateInfo(), nullptr);

    TAutoUpdateClientData absent(dir.Path(), env.PlaceholderUrl, nullptr);
    EXPECT_FALSE(absent.CheckForUpdate());
}

TEST_F(UpdateHandover, ADownloadedUpdateClientIsInstalledOnlyWhenTheManifestListsIt)
{
    TAutoUpdateClientData data(dir.Path(), env.PlaceholderUrl, nullptr);
    const auto lay = [this] {
        core::WriteFileAtomically(dir / kUpdateClientExe, "old client");
        core::WriteFileAtomically(dir / kNewUpdateClientExe, "new client");
    };
    std::vector<std::string> checked;
    const auto listed = [&checked](const fs::path &file, const std::string &name, std::string &) {
        checked.push_back(file.filename().string() + ":" + name);
        return true;
    };
    const auto unlisted = [](const fs::path &, const std::string &, std::string &reason) {
        reason = "清单中没有 AutoUpdateClient.exe";
        return false;
    };

    lay();
    data.SwapUpdatedClient(listed);
    EXPECT_EQ(checked, std::vector<std::string>{"$$AutoUpdateClient.exe:AutoUpdateClient.exe"});
    EXPECT_EQ(core::ReadWholeFile(dir / kUpdateClientExe), "new client");
    EXPECT_FALSE(fs::exists(dir / kNewUpdateClientExe));

    lay();
    data.SwapUpdatedClient(unlisted);
    EXPECT_EQ(core::ReadWholeFile(dir / kUpdateClientExe), "old client");
    EXPECT_FALSE(fs::exists(dir / kNewUpdateClientExe));
    EXPECT_TRUE(
        log.Contains(std::string(downloads::kUntrustedText) + "：清单中没有 AutoUpdateClient.exe"));

    // nothing downloaded: nothing checked
    checked.clear();
    data.SwapUpdatedClient(listed);
    EXPECT_TRUE(checked.empty());
}

} // namespace
} // namespace shell::updatetest
