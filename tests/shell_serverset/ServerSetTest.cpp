// The server set at start-up: the copy into Config.xml, the sound-set rule, the hotline and the
// QR-code picture, against the tenant proxy on loopback and a program folder of its own.
#include "shell/serverset/ServerSet.h"

#include "ServerSetFixture.h"
#include "config/TillIdentity.h"
#include "core/IniFile.h"
#include "platform/SettingsFile.h"
#include "shell/AppContext.h"
#include "shell/ConstValue.h"
#include "shell/ShellStartupSteps.h"

#include <atomic>
#include <fstream>

namespace shell::serversettest {
namespace {

namespace fs = std::filesystem;
using serverset::LoadServerSet;
using serverset::TServerSetEnv;

// Adds a till's program folder and one start of the server set, Run(). The context and the
// constants stay between runs, so calling Run() twice acts like a second start that finds what the
// first one saved.
class ServerSetStart : public ServerSetFixture
{
protected:
    ServerSetStart()
        : context(config::AppPaths(dir.Path(), dir / "FrontTill"))
    {
        // The book code and the key must be in the settings file, and the other files in place,
        // before LoadConfiguration reads the folder.
        const auto settings = platform::SettingsFile::InProgramDir(dir.Path());
        settings.Write(config::kTillBookCode, kTenant);
        settings.Write(config::kTillSigningKey, kKey);
        // A single "x" is enough to tell later whether the file was rewritten.
        std::ofstream(dir / "logKit_touch.properties") << "x";
        core::WriteFileAtomically(dir / "AutoUpdateClient.ini",
                                  "[Configuration]\r\nProject=OLD\r\n");
        defaults.MSNIP = "msn.prod";
        defaults.AllPayIP = "allpay.prod";
        defaults.OMSIP = "oms.prod";
        defaults.GiftIP = "gift.prod";
        defaults.TundraOMSIP = "tundra.prod";
        defaults.MeadowIP = "meadow.prod";
        defaults.JavaOMSIP = "java.prod";
        // Filled by position, so the order matters: java comes before tundra and meadow here,
        // unlike in the assignments above. The last three have no production partner in this
        // block.
        defaults.Test = {"msn.test",
                         "allpay.test",
                         "oms.test",
                         "gift.test",
                         "java.test",
                         "tundra.test",
                         "meadow.test",
                         "mini.test",
                         "kiv.test",
                         "gw.test"};
        context.LoadConfiguration(defaults);
        center.Get("/qr.jpg", [this](const httplib::Request &, httplib::Response &res) {
            // Counted on the server's thread and read on the test's, hence the atomic.
            ++pictureFetches;
            res.set_content(std::string("\xff\xd8\xff\xe0", 4) + std::string(64, 'j'),
                            "image/jpeg");
        });
    }

    //! One start's server set; the update clients are counted, not written.
    void Run(services::proxy::TTenantProxySettings settings)
    {
        // The environment refers to this local proxy, so it must not be kept beyond the call.
        const services::proxy::TTenantProxy proxy(std::move(settings));
        TServerSetEnv env{context, values, proxy, defaults, "400-000-0000", true, {}, {}};
        // Notes the channel in place of writing the update clients' files. An empty list
        // afterwards means that this step was not reached.
        env.PrepareUpdateClient = [this](const services::json::TSystemBookProxy &set) {
            updatedChannels.push_back(set.bookProxyUpdateChannel);
        };
        LoadServerSet(env);
    }
    void Run() { Run(ProxySettings()); }

    void SetTargetUrl(const std::string &url)
    {
        // Works on a copy and swaps it in whole, so whoever still holds the old config sees no
        // change under its hands. It is saved first, so the file and the config in memory agree
        // when Run() starts.
        auto changed = std::make_shared<config::TConfig>(*context.Config());
        changed->ClientBizServer.TargetUrl = url;
        changed->Save();
        context.ReplaceConfig(changed);
    }
    std::string Bytes(const char *name) const
    {
        // A missing file reads as "-", which keeps it apart from an empty one.
        return core::ReadWholeFile(dir / name).value_or("-");
    }
    // Asks the context anew on each call, because a run may swap the config. Do not keep the
    // reference across Run() or SetTargetUrl().
    const config::TClientBizServer &Servers() const { return context.Config()->ClientBizServer; }

    config::TConfigDefaults defaults;
    TAppContext context;
    TConstValues values;
    std::vector<std::string> updatedChannels;
    std::atomic<int> pictureFetches{0};
};

TEST_F(ServerSetStart, TheSetIsCopiedIntoConfigXmlByItsRules)
{
    // One row per rule. An empty change leaves the sample set as it is, and a null targetUrl
    // stands for the production address given in the loop.
    const struct
    {
        const char *what;
        std::function<void(nlohmann::json &)> change;
        const char *targetUrl;
        std::function<void(const config::TClientBizServer &, const std::string &properties)> expect;
    } cases[] = {
        {"no POS port",
         [](nlohmann::json &s) {
             // The other port is set to 9 to show that a missing POS port is not taken from it:
             // the result is 18001.
             s.erase("bookProxyPosPort");
             s["bookProxyPort"] = 9;
         },
         nullptr,
         [](const config::TClientBizServer &c, const std::string &) {
             EXPECT_EQ(c.PayPort, 18001);
         }},
        {"empty synchronisation server",
         [](nlohmann::json &s) { s["bookProxySynchRemoteServer"] = ""; },
         nullptr,
         [](const config::TClientBizServer &c, const std::string &) {
             // An empty synchronisation server falls back to bookProxyRemoteServer, here
             // biz.example.test.
             EXPECT_EQ(c.SynchIP, "biz.example.test");
             EXPECT_EQ(c.AllInPayIP, "biz.example.test");
         }},
        {"production hosts and gateways",
         {},
         nullptr,
         [](const config::TClientBizServer &c, const std::string &properties) {
             EXPECT_EQ(c.PayPort, 18080);
             EXPECT_EQ(c.SynchIP, "sync.example.test");
             // In production the MSN and OMS hosts come from the defaults and the payment host
             // from the set, with its port. An empty mini-pay server stays empty.
             EXPECT_EQ(c.MSNIP, "msn.prod");
             EXPECT_EQ(c.OMSIP, "oms.prod");
             EXPECT_EQ(c.AllPayIP, "pay.example.test:8443");
             EXPECT_EQ(c.MiniAllPayIP, "");
             EXPECT_EQ(c.PosGatewayUrl, "gw.example:9443/pos");
             EXPECT_EQ(c.KivRetailIp, "kiv.example.test/retail");
             EXPECT_EQ(c.DeployEnvironment, "PROD");
             EXPECT_EQ(c.PayHide, "7,9");
             EXPECT_EQ(c.PayBranchs, "3");
             EXPECT_EQ(properties, "x") << "no level asked, no rewrite";
         }},
        {"Debug",
         [](nlohmann::json &s) { s["bookProxyDebug"] = "Debug"; },
         nullptr,
         [](const config::TClientBizServer &c, const std::string &properties) {
             EXPECT_EQ(c.PosDebug, "Debug");
             // The level depends on the exact spelling: "Debug" gives debug, while "debug" in the
             // next row gives info. PosDebug keeps the text as it came in both.
             EXPECT_NE(properties.find("rootLogger=debug"), std::string::npos);
         }},
        {"debug",
         [](nlohmann::json &s) { s["bookProxyDebug"] = "debug"; },
         nullptr,
         [](const config::TClientBizServer &c, const std::string &properties) {
             EXPECT_EQ(c.PosDebug, "debug");
             EXPECT_NE(properties.find("rootLogger=info"), std::string::npos);
         }},
        {"test environment",
         {},
         "http://localhost:8099/Bin",
         [](const config::TClientBizServer &c, const std::string &) {
             // The target address is the one thing changed in this row, so it alone moves the till
             // to the test hosts. They win over the set: the mini-pay host is filled although the
             // set leaves it empty, and PROD becomes TEST.
             EXPECT_EQ(c.MSNIP, "msn.test");
             EXPECT_EQ(c.AllPayIP, "allpay.test");
             EXPECT_EQ(c.MiniAllPayIP, "mini.test");
             EXPECT_EQ(c.KivRetailIp, "kiv.test");
             EXPECT_EQ(c.PosGatewayUrl, "gw.test");
             EXPECT_EQ(c.DeployEnvironment, "TEST");
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts from a fresh set, so an erased or changed field does not carry over. The
        // config does carry over from row to row.
        nlohmann::json set = SampleSet();
        if (c.change)
            c.change(set);
        Script(set);
        // An earlier row may have rewritten the file, so it is put back to "x" before the run.
        std::ofstream(dir / "logKit_touch.properties", std::ios::trunc) << "x";
        SetTargetUrl(c.targetUrl ? c.targetUrl : "http://localhost:30000/Bin");
        Run();
        // what was swapped in is what the file holds
        config::TConfig saved(dir / "Config.xml");
        // Read back from disk, so the expectations are checked against what was saved. The
        // comparison at the end of the loop then ties the config in memory to the same bytes.
        saved.LoadFromFile(dir / "Config.xml");
        c.expect(saved.ClientBizServer, Bytes("logKit_touch.properties"));
        EXPECT_EQ(saved.SaveToBytes(), context.Config()->SaveToBytes());
    }
    // These look at what the last row left behind, so the test environment has to stay at the end
    // of the table.
    EXPECT_TRUE(values.TestEnvironment);
    // The set's update server "u" with port 8000, not a port from the set's own range of 8090 to
    // 8093.
    EXPECT_EQ(values.UpdateServer, "u:8000") << "the test environment's update server";
    // Six rows ran and the one for the test environment prepared nothing.
    EXPECT_EQ(updatedChannels.size(), 5u) << "production prepares the update clients";
}

TEST_F(ServerSetStart, AFailedOrUnsoundSetChangesNothing)
{
    // Both files are read before the first run, so each row is compared with the untouched state
    // and not with the row before it.
    const std::string config = Bytes("Config.xml");
    const std::string updates = Bytes("AutoUpdateClient.ini");
    using Kind = fakecenter::TenantFault::Kind;
    // A row either plans a fault for the call or spoils one field of a good set. In the second
    // case the error text ends with the name of that field. A null error means that no log text is
    // checked.
    const struct
    {
        const char *what;
        std::optional<fakecenter::TenantFault> fault;
        std::function<void(nlohmann::json &)> change;
        const char *error;
    } cases[] = {
        {"proxy error", fakecenter::TenantFault{Kind::Http502}, {}, nullptr},
        {"time-out", fakecenter::TenantFault{Kind::Delay, 0, "", 3000}, {}, nullptr},
        {"JSON-RPC error", fakecenter::TenantFault{Kind::ErrorWithCode, 500, "x"}, {}, nullptr},
        {"a host with a path",
         std::nullopt,
         [](nlohmann::json &s) { s["bookProxySynchRemoteServer"] = "evil/..\\x"; },
         "GetSystemBookProxy 错误：bookProxySynchRemoteServer"},
        {"a gateway climbing up",
         std::nullopt,
         [](nlohmann::json &s) { s["bookProxyPosGatewayUrl"] = "https://gw/../x"; },
         "GetSystemBookProxy 错误：bookProxyPosGatewayUrl"},
        {"a port out of range",
         std::nullopt,
         [](nlohmann::json &s) { s["bookProxyPosPort"] = 70000; },
         "GetSystemBookProxy 错误：bookProxyPosPort"},
        {"update ports too far apart",
         std::nullopt,
         [](nlohmann::json &s) { s["bookProxyUpdatePortEnd"] = 8191; },
         "GetSystemBookProxy 错误：bookProxyUpdatePortEnd"},
        {"a channel with a line break",
         std::nullopt,
         [](nlohmann::json &s) { s["bookProxyUpdateChannel"] = "A\r\n[Channel]"; },
         "GetSystemBookProxy 错误：bookProxyUpdateChannel"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        nlohmann::json set = SampleSet();
        if (c.change)
            c.change(set);
        Script(set);
        if (c.fault)
            tenants.PlanFault("BookProxyJsonRPC.getSystemBookProxy", *c.fault);
        services::proxy::TTenantProxySettings s = ProxySettings();
        // Short enough that the delayed reply of 3000 ms runs into the caller's own time limit,
        // well before the front gives up after one second.
        s.SystemBookTimeoutMs = 300;
        Run(s);
        EXPECT_EQ(Bytes("Config.xml"), config);
        EXPECT_EQ(Bytes("AutoUpdateClient.ini"), updates);
        if (c.error) {
            // The log grows over the rows, but each error names another field, so a count of 1
            // still holds for every row.
            EXPECT_EQ(log.Count(c.error), 1u) << log.Text();
        }
    }
    EXPECT_TRUE(updatedChannels.empty());
    // Still the empty value from before the first run: even the good fields of a refused set are
    // not taken over.
    EXPECT_EQ(Servers().SynchIP, "");
}

// Three starts, one for each source: the proxy's number, the setting when the call fails, and the
// setting when the call works but brings an empty number.
TEST_F(ServerSetStart, TheHotlineComesFromTheProxyOrTheSetting)
{
    Run();
    EXPECT_EQ(values.ServiceHotline, "4001234567");

    // Only the call for the sale information fails; the server set itself has no fault planned.
    tenants.PlanFault("BookProxyJsonRPC.getSaleInfo",
                      {fakecenter::TenantFault::Kind::ErrorWithCode, 500, "x"});
    Run();
    EXPECT_EQ(values.ServiceHotline, "400-000-0000");
    EXPECT_TRUE(log.Contains("获取4000电话异常[[500: x]]"));

    Script(SampleSet(), {{"phone", ""}});
    // The run before left the same number here, so it is cleared. Otherwise the next check would
    // pass even if the run did nothing.
    values.ServiceHotline = "";
    Run();
    EXPECT_EQ(values.ServiceHotline, "400-000-0000");
}

TEST_F(ServerSetStart, TheQrPictureIsFetchedOnlyForANewAddress)
{
    const std::string url = center.BaseUrl() + "/qr.jpg";
    // Counts the picture under its three possible extensions, and lay() below puts an old file
    // under each of them.
    const auto pictures = [this] {
        int n = 0;
        for (const char *name : {"QrcodeUrl.png", "QrcodeUrl.jpg", "QrcodeUrl.jpeg"})
            n += fs::exists(dir / name) ? 1 : 0;
        return n;
    };
    const auto lay = [this] {
        for (const char *name : {"QrcodeUrl.png", "QrcodeUrl.jpg", "QrcodeUrl.jpeg"})
            std::ofstream(dir / name) << "old";
    };

    Script(SampleSet(), {{"phone", "4001234567"}, {"qrcodeUrl", url}});
    Run();
    EXPECT_EQ(pictureFetches, 1);
    EXPECT_EQ(Servers().QrcodeUrl, url);

    Run();
    // The address is compared with the one saved in the config by the first run.
    EXPECT_EQ(pictureFetches, 1) << "an unchanged address fetches nothing";

    lay();
    // The query makes it a new address for the till, while the server still finds the same route,
    // as httplib matches the path without the query.
    Script(SampleSet(), {{"phone", "4001234567"}, {"qrcodeUrl", url + "?v=2"}});
    Run();
    EXPECT_EQ(pictureFetches, 2);
    EXPECT_EQ(Servers().QrcodeUrl, url + "?v=2");
    // The new picture is a JPEG, so the files with the other extensions must go, or an old picture
    // would lie beside the new one.
    EXPECT_FALSE(fs::exists(dir / "QrcodeUrl.png"));
    EXPECT_FALSE(fs::exists(dir / "QrcodeUrl.jpeg"));

    lay();
    Script(SampleSet(), {{"phone", "4001234567"}, {"qrcodeUrl", ""}});
    Run();
    // An empty address means no picture: the three old files are removed, the saved address is
    // cleared, and nothing is fetched.
    EXPECT_EQ(pictures(), 0);
    EXPECT_EQ(Servers().QrcodeUrl, "");
    EXPECT_EQ(pictureFetches, 2);
}

TEST_F(ServerSetStart, AnUnchangedSetLeavesConfigXmlAsItIs)
{
    Run();
    const auto written = fs::last_write_time(dir / "Config.xml");
    const std::string bytes = Bytes("Config.xml");
    // The file is dated back by an hour because two writes close together could carry the same
    // time. If the second run wrote the file, even with the same bytes, the time would jump
    // forward and show it.
    fs::last_write_time(dir / "Config.xml", written - std::chrono::hours(1));
    Run();
    EXPECT_EQ(Bytes("Config.xml"), bytes);
    EXPECT_EQ(fs::last_write_time(dir / "Config.xml"), written - std::chrono::hours(1));
}

} // namespace
} // namespace shell::serversettest

namespace shell::serversettest {
namespace {

namespace fs = std::filesystem;

// Runs the real start-up steps, on the plain fixture: the settings file below is the only thing
// put into the folder, and the steps have to make the configuration from it.
TEST_F(ServerSetFixture, TheStartUpTakesTheSetAndGoesOnWithoutAnUpdater)
{
    core::WriteFileAtomically(dir / "TillSettings.ini",
                              "TillBookCode=1001\nTillBranchNum=3\nTillSigningKey="
                                  + std::string(kKey)
                                  + "\nTenantProxyHost=127.0.0.1:" + std::to_string(tls.Port())
                                  + "\nUpdatePlaceholderUrl=http://placeholder.invalid/Bin\n"
                                    "ServiceHotline=400-000-0000\n");
    TAppContext context(config::AppPaths(dir.Path(), dir / "FrontTill"));
    TConstValues values;
    {
        TShellStartupSteps steps(context, values);
        // The host and the key come from the settings file. The hook adds what the file does not
        // give, the test certificate and the fixed clock, and must be in place before
        // InitializeContext.
        steps.AdjustTenantProxy = [this](services::proxy::TTenantProxySettings &s) {
            s.CaFile = tls.CaFile();
            s.Clock = ProxySettings().Clock;
        };
        steps.InitializeContext();
        EXPECT_EQ(values.ServiceHotline, "4001234567");
        EXPECT_EQ(context.Config()->ClientBizServer.SynchIP, "sync.example.test");
        EXPECT_EQ(steps.UpdateChannel(), "STABLE");
        EXPECT_EQ(steps.UpdateServer(), "u");
        const core::TIniFile ini(dir / "AutoUpdateClient.ini");
        // Built from the set's update server "u" and the first port of its range, 8090.
        EXPECT_EQ(ini.ReadString("Channel", "TargetURL"), "http://u:8090/Bin");

        // no update platform here: no update, one INFO line, the start goes on
        EXPECT_FALSE(steps.CheckForUpdate());
        EXPECT_EQ(log.Count("本机没有自动更新服务"), 1u);
        // With no update fetched there is nothing to swap in, so the call must pass quietly and
        // leave no client program behind.
        steps.SwapUpdatedClient();
        EXPECT_FALSE(fs::exists(dir / "AutoUpdateClient.exe"));
    }
    // The steps are gone by now, so this reads what a next start would find on disk.
    config::TConfig saved(dir / "Config.xml");
    saved.LoadFromFile(dir / "Config.xml");
    EXPECT_EQ(saved.ClientBizServer.PayPort, 18080);
    EXPECT_EQ(saved.ClientBizServer.PosGatewayUrl, "gw.example:9443/pos");
}

} // namespace
} // namespace shell::serversettest
