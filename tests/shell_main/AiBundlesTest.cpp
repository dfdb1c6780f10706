// The engines' bundles in a program folder of their own against a resource host on loopback:
// lists, files, digests that do not match, a failing file, branch texts and the set-aside of the
// built-in engine's feature data.
#include "AiBundleServer.h"

#include "config/Config.h"
#include "core/AtomicFile.h"
#include "shell/ConstValue.h"
#include "shell/ShellStartupSteps.h"
#include "shell/ai/AiBundles.h"
#include "support/DeviceFakes.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace shell::ai {
namespace {

namespace fs = std::filesystem;
using testsupport::PromptKind;

// Each test publishes lists and files on the loopback host, runs a TAiBundles from Bundles() and
// then reads the temporary folder, the requests made, the log and the prompt. Nearly every call
// gets a new object, so what carries over from run to run is the folder on disk and the fixture's
// members, and the steps inside a test depend on their order. The last test takes the same road
// through TShellStartupSteps with a real settings file. BundleTestText returns a file's raw bytes
// and an empty string for a missing file, so absence is checked with fs::exists instead.
std::string BundleTestText(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Holds one program folder, one host and one fixed clock per test, and records the versions saved
// by the code under test.
class AiBundlesTest : public ::testing::Test
{
protected:
    // With https set the same plain port is addressed over https, which lets a test show that
    // there is no fall back to http.
    TAiBundles Bundles(bool https = false)
    {
        TAiBundleEnv env;
        env.ProgramDir = dir.Path();
        // Both host roles point at the same server, so Asked() holds the requests of either in one
        // sequence.
        env.Hosts.Resource = host.Host();
        env.Hosts.Update = host.Host();
        env.Hosts.Https = https;
        env.ImageDir = dir / "pictures";
        env.Prompt = &prompt;
        // Looking up a library that was never set adds it with an empty version, which is also how
        // a file without version information is played.
        env.LibraryVersion = [this](const std::string &library) { return versions[library]; };
        env.Clock = clock;
        env.SaveAiNewVersion = [this](int version) { saved.push_back(version); };
        return TAiBundles(std::move(env));
    }
    void Write(const fs::path &file, const std::string &bytes) { core::WriteFileAtomically(file, bytes); }
    //! The positions the progress windows were set to since the last call.
    std::string Positions()
    {
        // The seen index moves past every prompt entry, not only the progress steps, so a call
        // whose result is dropped serves to skip what an earlier run left.
        std::string text;
        const auto &shown = prompt.Shown();
        for (; seen < shown.size(); ++seen)
            if (shown[seen].kind == PromptKind::ProgressStep)
                text += (text.empty() ? "" : ",") + shown[seen].detail;
        return text;
    }

    testsupport::TempDir dir;
    testing::AiBundleServer host;
    testsupport::ScriptedPrompt prompt;
    testsupport::LogCapture logs;
    std::map<std::string, std::string> versions;
    // The backup's name is made from this time: 2024-03-05 09:30:00 becomes 20240305093000.
    std::shared_ptr<core::FixedClock> clock = std::make_shared<core::FixedClock>("2024-03-05 09:30:00");
    std::vector<int> saved;
    // Index of the first prompt entry that Positions() has not looked at yet.
    std::size_t seen = 0;
};

TEST_F(AiBundlesTest, TheAlipayBundleFollowsItsListAndKeepsTheOldFileOnAWrongDigest)
{
    // Three entries of which only the digest of a.dll varies: a picture with its true digest, the
    // library, and a name that climbs out of the folder with "..".
    const auto list = [this](const std::string &dllMd5) {
        return "[{\"id\":\"p.jpg\",\"url\":\"" + host.Url("/f/p.jpg") + "\",\"md5\":\"" + core::Md5Hex("P")
               + "\",\"type\":\"img\"},{\"id\":\"a.dll\",\"url\":\"" + host.Url("/f/a.dll") + "\",\"md5\":\""
               + dllMd5 + "\",\"type\":\"dll\"},{\"id\":\"../x.dll\",\"url\":\"" + host.Url("/f/x.dll")
               + "\",\"md5\":\"00\",\"type\":\"dll\"}]";
    };
    host.Serve("/ai_ali/property_ai_ali.json", list(core::Md5Hex("A1")));
    host.Serve("/f/p.jpg", "P");
    host.Serve("/f/a.dll", "A1");
    host.Serve("/f/x.dll", "X");

    // a first installation: the library to the program folder, the picture to its folder
    EXPECT_TRUE(Bundles().DownloadAlipayAiBundle());
    EXPECT_EQ(BundleTestText(dir / "a.dll"), "A1");
    EXPECT_EQ(BundleTestText(dir / "pictures" / "p.jpg"), "P");
    EXPECT_EQ(BundleTestText(dir / "property_ai_ali.json"), list(core::Md5Hex("A1")));
    EXPECT_EQ(host.AskedFor("/f/x.dll"), 0u) << "a name leaving the folder is skipped";
    EXPECT_FALSE(fs::exists(dir.Path().parent_path() / "x.dll"));
    // Two files are fetched here and one in the later run, which reports one 10 fewer:
    // 10,10,20,90,100.
    EXPECT_EQ(Positions(), "10,10,10,20,90,100");

    // a new library whose bytes do not match the list: the old file stays byte for byte
    host.Serve("/ai_ali/property_ai_ali.json", list(core::Md5Hex("A2")));
    // The list now promises the digest of "A2" while the host sends "XX", so the check after the
    // download has to fail.
    host.Serve("/f/a.dll", "XX");
    EXPECT_FALSE(Bundles().DownloadAlipayAiBundle());
    EXPECT_EQ(BundleTestText(dir / "a.dll"), "A1");
    // The bytes go to a file beside the target first, and a failed check must not leave that
    // behind.
    EXPECT_FALSE(fs::exists(dir / "a.dll.download"));
    // The old list has to stay: a run whose list equals the local one fetches nothing, so storing
    // the new list after a failure would keep a.dll from ever being tried again.
    EXPECT_EQ(BundleTestText(dir / "property_ai_ali.json"), list(core::Md5Hex("A1"))) << "not replaced";
    EXPECT_TRUE(logs.Contains((dir / "a.dll").string() + " AI组件下载失败：文件校验失败"));
    EXPECT_EQ(host.AskedFor("/f/p.jpg"), 1u) << "a file with its digest is not fetched";
    // Two runs, one good and one failed, and the progress window was closed after both.
    EXPECT_EQ(prompt.ProgressCloses(), 2);

    // the right bytes: only the library is fetched, and only it moves the progress
    host.Serve("/f/a.dll", "A2");
    // Drops the positions of the failed run, so the next reading covers the following run alone.
    Positions();
    EXPECT_TRUE(Bundles().DownloadAlipayAiBundle());
    EXPECT_EQ(BundleTestText(dir / "a.dll"), "A2");
    EXPECT_EQ(host.AskedFor("/f/p.jpg"), 1u);
    EXPECT_EQ(Positions(), "10,10,20,90,100");
    EXPECT_EQ(BundleTestText(dir / "property_ai_ali.json"), list(core::Md5Hex("A2")));

    // the list unchanged: nothing is fetched, not even a file deleted by hand
    fs::remove(dir / "a.dll");
    // Taken before the run, so that the one request added can only be the list itself.
    const std::size_t asked = host.Asked().size();
    EXPECT_TRUE(Bundles().DownloadAlipayAiBundle());
    EXPECT_FALSE(fs::exists(dir / "a.dll"));
    EXPECT_EQ(host.Asked().size(), asked + 1) << "the list only";
}

TEST_F(AiBundlesTest, EachBundleHasItsListAndItsLocalListFile)
{
    // Served name and local name may differ: the wm list is asked for without an extension and
    // stored as property_wm.json, and its grey variant gets a local file of its own.
    const struct
    {
        const char *name;
        // Each entry checks its own result, because the functions do not share one return type.
        std::function<void(TAiBundles &)> run;
        const char *listPath;
        const char *localList;
    } bundles[] = {
        {"alipay", [](TAiBundles &b) { EXPECT_TRUE(b.DownloadAlipayAiBundle()); }, "/ai_ali/property_ai_ali.json",
         "property_ai_ali.json"},
        {"alipay beta", [](TAiBundles &b) { EXPECT_TRUE(b.DownloadAlipayAiBetaBundle()); },
         "/ai_ali_beta/property_ai_ali.json", "property_ai_ali.json"},
        {"alipay v2", [](TAiBundles &b) { EXPECT_TRUE(b.DownloadAlipayAiV2Bundle()); }, "/AliAIdll/property-60506V2.json",
         "property-60506V2.json"},
        {"wm", [](TAiBundles &b) { EXPECT_EQ(b.DownloadWmAiBundle({}), 1); }, "/ai_wm/property_wm", "property_wm.json"},
        {"wm grey", [](TAiBundles &b) { b.DownloadWmAiGreyBundle(); }, "/ai_wm_beta/property_wm.json",
         "property_grey_wm.json"},
    };
    for (const auto &bundle : bundles) {
        SCOPED_TRACE(bundle.name);
        // The first two bundles share a local list file. Without the removal the second would find
        // the "[]" of the first, and the check of its content would prove nothing.
        fs::remove(dir / bundle.localList);
        host.Serve(bundle.listPath, "[]");
        // A named object, since run takes a reference that a temporary cannot bind to.
        TAiBundles running = Bundles();
        bundle.run(running);
        EXPECT_EQ(host.AskedFor(bundle.listPath), 1u);
        EXPECT_EQ(BundleTestText(dir / bundle.localList), "[]");
        // Withdrawn again, so a later bundle that asked for this path by mistake would get a 404.
        host.Drop(bundle.listPath);
    }
}

TEST_F(AiBundlesTest, AFailedFirstInstallationIsTriedAgainAndAnHttpsListStaysHttps)
{
    // These entries carry no address of their own, unlike the Alipay list: the files are fetched
    // from the folder of the list, here /ai_wm/.
    const std::string list = "[{\"name\":\"WmAceKG-x86.dll\",\"md5\":\"" + core::Md5Hex("W") + "\"},"
                             "{\"name\":\"model.bin\",\"md5\":\"" + core::Md5Hex("M") + "\"}]";
    host.Serve("/ai_wm/property_wm", list);
    host.Serve("/ai_wm/WmAceKG-x86.dll", "W");

    // https against the plain port: the list is not fetched, and no plain request is made
    EXPECT_EQ(Bundles(true).DownloadWmAiBundle({}), 0);
    EXPECT_TRUE(Bundles(true).DownloadAlipayAiBundle()) << "no list: nothing to do";
    EXPECT_TRUE(host.Asked().empty());

    // The results seen in this test are 0 for a failure, 1 for an installation and 2 for a list
    // that has not changed.
    EXPECT_EQ(Bundles().DownloadWmAiBundle({}), 0) << "the second file is missing";
    EXPECT_EQ(BundleTestText(dir / "WmAceKG-x86.dll"), "W");
    // With no local list the next run cannot take the bundle for up to date, so it goes through
    // the files again and fetches just the missing one.
    EXPECT_FALSE(fs::exists(dir / "property_wm.json")) << "no local list after a failed first installation";

    host.Serve("/ai_wm/model.bin", "M");
    EXPECT_EQ(Bundles().DownloadWmAiBundle({}), 1);
    EXPECT_EQ(host.AskedFor("/ai_wm/WmAceKG-x86.dll"), 1u) << "the file with its digest stays";
    EXPECT_EQ(BundleTestText(dir / "model.bin"), "M");
    EXPECT_EQ(BundleTestText(dir / "property_wm.json"), list);
    EXPECT_FALSE(fs::exists(dir / "property_wm_remote.json")) << "renamed onto the local list";

    fs::remove(dir / "model.bin");
    // The local list equals the served one, which ends the run before the files are looked at; the
    // deleted model.bin therefore stays away.
    EXPECT_EQ(Bundles().DownloadWmAiBundle({}), 2);
    EXPECT_FALSE(fs::exists(dir / "model.bin"));
    EXPECT_EQ(Bundles().DownloadWmAiBundle(host.Url("/elsewhere")), 0) << "no list at the given address";
}

TEST_F(AiBundlesTest, TheGatesAnswerByBranchListsVersionsAndDigests)
{
    // -99 stands for all branches of the tenant, which is why branch 1 is listed without being
    // named.
    host.Serve("/Bramble/1001/branch_ai_ali.txt", "-99");
    // Whole numbers are compared: branch 12 is listed and branch 1 is not, although "12" begins
    // with a 1. Tenant 3003 has no list at all, which answers no.
    host.Serve("/Bramble/2002/branch_ai_ali.txt", "3,12");
    Write(dir / "SnackDetectSolution.dll", "S");
    Write(dir / "WmAceKG-x86.dll", "W");
    // Both engines are present and new enough here, so the branch lists alone decide the rows that
    // follow.
    versions["SnackDetectSolution.dll"] = "2.1.0.0";
    versions["WmAceKG-x86.dll"] = "3.0.3.0";
    const struct
    {
        const char *tenant;
        int branch;
        bool listed;
    } branches[] = {{"1001", 1, true}, {"2002", 12, true}, {"2002", 1, false}, {"2002", 3, true},
                    {"3003", 1, false}};
    for (const auto &b : branches) {
        SCOPED_TRACE(std::string(b.tenant) + "/" + std::to_string(b.branch));
        EXPECT_EQ(Bundles().IsAlipayAiGreyBranch(b.tenant, b.branch), b.listed);
        EXPECT_EQ(Bundles().IsWmGreyBranch(b.tenant, b.branch), b.listed);
    }
    EXPECT_TRUE(logs.Contains("need_update_all_dll"));
    EXPECT_TRUE(logs.Contains("need_update_dll"));
    // Tenant 1001 lists every branch, so the refusal can only come from the version.
    versions["SnackDetectSolution.dll"] = "1.9.0.0";
    EXPECT_FALSE(Bundles().IsAlipayAiGreyBranch("1001", 1)) << "an old engine";

    const struct
    {
        const char *version;
        bool present;
        bool fresh;
    } engines[] = {{"3.0.2.1", true, false}, {"3.0.3.0", true, true}, {"3.0.10.0", true, false},
                   {"", true, false}, {"3.0.3.0", false, false}};
    for (const auto &e : engines) {
        SCOPED_TRACE(e.version);
        versions["WmAceKG-x86.dll"] = e.version;
        // The library is removed in the last row only and stays removed, which the grey-branch
        // check after the loop relies on.
        if (!e.present)
            fs::remove(dir / "WmAceKG-x86.dll");
        EXPECT_EQ(Bundles().IsWmAceNew(), e.fresh);
    }
    EXPECT_FALSE(Bundles().IsWmGreyBranch("1001", 1)) << "no library";

    // The content of the list does not matter for a channel, only that one is published: "{}" is
    // enough, and the channel without a file is off.
    host.Serve("/Bramble/beta/property_wm", "{}");
    EXPECT_TRUE(Bundles().IsWmChannelEnabled("beta"));
    EXPECT_TRUE(logs.Contains("ai:{}"));
    EXPECT_FALSE(Bundles().IsWmChannelEnabled("gamma"));

    // From here the answers build on each other: no list means not outdated, a missing library
    // means outdated even if the list does not name it, and a library that is there is outdated
    // only when its listed digest differs.
    EXPECT_FALSE(Bundles().IsIotSdkOutdated()) << "no list published";
    host.Serve("/Bramble/zaduru/property_zaduru", R"([{"name":"other.dll","md5":"1"}])");
    Write(dir / "IoTLinkSdk.dll", "I");
    EXPECT_FALSE(Bundles().IsIotSdkOutdated()) << "not listed, library there";
    fs::remove(dir / "IoTLinkSdk.dll");
    EXPECT_TRUE(Bundles().IsIotSdkOutdated()) << "library missing";
    Write(dir / "IoTLinkSdk.dll", "I");
    host.Serve("/Bramble/zaduru/property_zaduru", R"([{"name":"IoTLinkSdk.dll","md5":"ab"}])");
    EXPECT_TRUE(Bundles().IsIotSdkOutdated());
    // The log names both digests, the one computed from the file's byte "I" and the one from the
    // list.
    EXPECT_TRUE(logs.Contains("local:" + core::Md5Hex("I") + "; remote:ab"));
    host.Serve("/Bramble/zaduru/property_zaduru",
               "[{\"name\":\"IoTLinkSdk.dll\",\"md5\":\"" + core::Md5Hex("I") + "\"}]");
    EXPECT_FALSE(Bundles().IsIotSdkOutdated());
}

TEST_F(AiBundlesTest, TheOldFeatureDataIsSetAsideBeforeTheBundleIsInstalledAgain)
{
    host.Serve("/ai_wm/property_wm", "[{\"name\":\"model.bin\",\"md5\":\"" + core::Md5Hex("M") + "\"}]");
    host.Serve("/ai_wm/model.bin", "M");
    host.Serve("/ai_wm/dev.ini", "[dev]\n");
    Write(dir / "featurexYz.db", "old features");
    // Both leftover lists are planted so that the installation has old state to get past; the
    // served list differs from this "[]".
    Write(dir / "property_wm.json", "[]");
    Write(dir / "property_wm_remote.json", "[]");
    const fs::path backup = dir / "featurexYz_V1_20240305093000.db";

    // the backup name is taken by a folder: the box, and nothing else changes
    fs::create_directories(backup / "in-use");
    prompt.ExpectMessage("AI特征库文件备份失败，请关闭程序后重试！");
    Bundles().UpgradeWmAceData();
    EXPECT_EQ(BundleTestText(dir / "featurexYz.db"), "old features");
    EXPECT_TRUE(fs::exists(dir / "property_wm.json"));
    EXPECT_TRUE(saved.empty());
    // Nothing was asked for, so the data is set aside before the first download and a failure
    // there costs nothing.
    EXPECT_TRUE(host.Asked().empty());

    // The folder is not empty, so a plain remove would fail.
    fs::remove_all(backup);
    // The engine library is absent, so it does not count as new and the upgrade goes ahead.
    Bundles().UpgradeWmAceData();
    EXPECT_FALSE(fs::exists(dir / "featurexYz.db"));
    EXPECT_EQ(BundleTestText(backup), "old features");
    EXPECT_EQ(BundleTestText(dir / "model.bin"), "M");
    EXPECT_EQ(BundleTestText(dir / "dev.ini"), "[dev]\n");
    // Exactly one save, with the value 2: the failed attempt before it saved nothing.
    EXPECT_EQ(saved, std::vector<int>{2});

    // a new engine keeps its data
    Write(dir / "WmAceKG-x86.dll", "W");
    // This version together with the library in the folder makes the engine new, and the upgrade
    // then leaves the feature file where it is.
    versions["WmAceKG-x86.dll"] = "3.0.3.0";
    Write(dir / "featurexYz.db", "new features");
    Bundles().UpgradeWmAceData();
    EXPECT_EQ(BundleTestText(dir / "featurexYz.db"), "new features");
}

// The till's own start-up steps over its settings file, Config.xml and device module.
TEST_F(AiBundlesTest, TheStartUpRunsTheGreyBundleAndWithoutAChannelTheDataUpgrade)
{
    // Tenant 1001 and branch 12 match the branch list served next, and https is off because the
    // host speaks plain http.
    Write(dir / "TillSettings.ini", "TillBookCode=1001\nTillBranchNum=12\nTillCentreHttps=0\nTillResourceHost="
                                        + host.Host() + "\n");
    host.Serve("/Bramble/1001/branch_ai_ali.txt", "3,12");
    host.Serve("/ai_wm_beta/property_wm.json", "[{\"name\":\"grey.bin\",\"md5\":\"" + core::Md5Hex("G") + "\"}]");
    host.Serve("/ai_wm_beta/grey.bin", "G");
    host.Serve("/ai_wm/property_wm", "[{\"name\":\"model.bin\",\"md5\":\"" + core::Md5Hex("M") + "\"}]");
    host.Serve("/ai_wm/model.bin", "M");
    host.Serve("/ai_wm/dev.ini", "[dev]\n");
    TConstValues values;
    TAppContext context(config::AppPaths(dir.Path(), dir / "FrontTill"));
    TShellStartupSteps steps(context, values);
    // Prompt and clock are put in before the first step runs, so that no step works with others.
    steps.Prompt = &prompt;
    steps.Clock = clock;
    steps.InitializeContext();
    // Works on a copy that is saved and then swapped in, so the context's current configuration is
    // not edited in place. Starting AINewVersion at 1 makes the later 2 a visible change.
    auto config = std::make_shared<config::TConfig>(*context.Config());
    config->DBServer.EnableAI = true;
    config->DBServer.AIType = "PellowAI";
    config->DBServer.AINewVersion = 1;
    config->Save();
    context.ReplaceConfig(config);
    steps.CreateDeviceModule();
    std::string version = "3.0.3.0";
    // The probe reads the local variable by reference, so assigning a new version further down
    // changes the engine without touching the file, whose content "W" carries no version.
    steps.Devices()->Recognition().SetVersionProbe([&version](const fs::path &) { return version; });
    Write(dir / "WmAceKG-x86.dll", "W");

    ASSERT_TRUE(steps.IsWmGreyBranch()) << "branch 12 of the list";
    steps.DownloadWmAiGreyBundle();
    EXPECT_EQ(BundleTestText(dir / "grey.bin"), "G");
    EXPECT_TRUE(fs::exists(dir / "property_grey_wm.json"));

    // a new engine but no update channel: the data-upgrade road, which keeps a new engine's data
    Write(dir / "featurexYz.db", "features");
    steps.UpgradeWmAceData();
    EXPECT_EQ(BundleTestText(dir / "featurexYz.db"), "features");
    // The plain bundle's list was not requested at all, so the new engine stopped the upgrade
    // before any download.
    EXPECT_EQ(host.AskedFor("/ai_wm/property_wm"), 0u);

    // an old engine: its data set aside, the bundle again, the settings and AINewVersion 2
    version = "3.0.2.1";
    // The same call as before with only the version changed, which now sets the data aside and
    // installs the bundle.
    steps.UpgradeWmAceData();
    EXPECT_EQ(BundleTestText(dir / "featurexYz_V1_20240305093000.db"), "features");
    EXPECT_EQ(BundleTestText(dir / "model.bin"), "M");
    EXPECT_EQ(BundleTestText(dir / "dev.ini"), "[dev]\n");
    EXPECT_EQ(context.Config()->DBServer.AINewVersion, 2);
    // A second configuration object is loaded from disk, as the context's own would show 2 even if
    // nothing had been written.
    config::TConfig reread(context.Paths().ConfigXml());
    reread.LoadFromFile(context.Paths().ConfigXml());
    EXPECT_EQ(reread.DBServer.AINewVersion, 2) << "saved in Config.xml";
}

} // namespace
} // namespace shell::ai
