// The downloader: the tenant's channel file and its refresh, the signed manifest that every
// library and package must match, the packages' unpacking, the updater's backup and version
// check, the usage statistics that never start here, and the voice step's sound files.
#include "DownloadsFixture.h"
#include "support/PackageFiles.h"

#include "core/Codec.h"
#include "core/Digest.h"
#include "core/Exception.h"
#include "devices/voice_access/AudioOut.h"
#include "devices/voice_access/PromptSoundPlayer.h"
#include "platform/SettingsFile.h"
#include "config/PosConfig.h"
#include "shell/AppContext.h"
#include "shell/ConstValue.h"
#include "shell/PostLoginStart.h"
#include "shell/ShellStartupSteps.h"
#include "shell/ai/AiBundles.h"

#include <gmock/gmock.h>

namespace shell::downloads::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

std::string ChannelFile(const std::string &entries)
{
    return "{\"list\":[" + entries + "]}";
}

TEST(ChannelOfBranchTest, EntriesChooseByListOrRangeAndTheFirstMatchWins)
{
    struct Case
    {
        const char *Name;
        std::string File;
        int Branch;
        std::string Channel;
    };
    const std::string listed = R"({"name":"L","start_branch":1,"end_branch":100,"branches":"3,7"})";
    const std::string range = R"({"name":"R","start_branch":1,"end_branch":100,"except_branch":"50"})";
    const std::vector<Case> cases = {
        {"a listed branch, whatever the range", ChannelFile(listed), 7, "L"},
        {"a branch in the range but not listed", ChannelFile(listed), 5, ""},
        {"in the range, not excepted", ChannelFile(range), 49, "R"},
        {"in the range and excepted", ChannelFile(range), 50, ""},
        {"outside the range", ChannelFile(range), 101, ""},
        {"two matches: the first wins", ChannelFile(range + "," + R"({"name":"S","start_branch":40,"end_branch":60})"), 49, "R"},
        {"a listed entry that does not match gives way", ChannelFile(listed + "," + range), 5, "R"},
        {"an empty file", "", 7, ""},
        {"no JSON", "<html>", 7, ""},
    };
    testsupport::TempDir dir;
    for (const Case &c : cases) {
        core::WriteFileAtomically(dir / "c.json", c.File);
        EXPECT_EQ(ChannelOfBranch(dir / "c.json", c.Branch), c.Channel) << c.Name;
    }
    EXPECT_THROW(ChannelOfBranch(dir / "missing.json", 7), core::EInOutError);
}

TEST_F(DownloadsTest, TheTenantsChannelComesFromItsLocalCopyRefreshedByDigest)
{
    https = false;
    const std::string path = "/Bramble/60506/channel_60506.json";
    const std::string first = ChannelFile(R"({"name":"BRAMBLE-A","branches":"7"})");
    const std::string second = ChannelFile(R"({"name":"BRAMBLE-B","branches":"7"})");
    server.Serve(path, first);

    // a tenant outside the lists: nothing is asked
    EXPECT_EQ(Downloader().LookupTenantChannel("12345", 7), "");
    EXPECT_TRUE(server.Asked().empty());

    // the first call fetches the local copy once and answers from it ("2095" shares the file)
    EXPECT_EQ(Downloader().LookupTenantChannel("2095", 7), "BRAMBLE-A");
    EXPECT_EQ(server.AskedFor(path), 1u);
    EXPECT_EQ(Text("local_channel_60506.json"), first);
    EXPECT_FALSE(Exists("remote_channel_60506.json"));

    // the next call fetches the remote copy; equal digests keep the local copy
    EXPECT_EQ(Downloader().LookupTenantChannel("60506", 7), "BRAMBLE-A");
    EXPECT_EQ(server.AskedFor(path), 2u);
    EXPECT_EQ(Text("remote_channel_60506.json"), first);

    // a changed file replaces the local copy
    server.Serve(path, second);
    EXPECT_EQ(Downloader().LookupTenantChannel("60506", 7), "BRAMBLE-B");
    EXPECT_EQ(Text("local_channel_60506.json"), second);

    // the server failing: the local copy answers
    server.Drop(path);
    EXPECT_EQ(Downloader().LookupTenantChannel("60506", 7), "BRAMBLE-B");
    EXPECT_EQ(server.AskedFor(path), 4u);

    // the process-wide channel answers the branch's channel once a lookup is set
    server.Serve(path, first);
    SetTenantChannelLookup([this] { return Downloader().LookupTenantChannel("60506", 7); });
    EXPECT_EQ(TenantUpdateChannel(), "BRAMBLE-A");
    SetTenantChannelLookup({});
    EXPECT_EQ(TenantUpdateChannel(), "");
}

TEST_F(DownloadsTest, ALibraryIsKeptOnlyWhenTheSignedManifestVouchesForIt)
{
    struct Case
    {
        const char *Name;
        std::function<void(DownloadsTest &)> Spoil;
    };
    const std::vector<Case> cases = {
        {"a wrong digest", [](DownloadsTest &t) {
             t.entries["bpaas_api.dll"] = Sha256Of("other");
             t.SignManifest();
         }},
        {"no entry", [](DownloadsTest &t) {
             t.entries.erase("bpaas_api.dll");
             t.SignManifest();
         }},
        {"a bad signature", [](DownloadsTest &t) {
             const std::string url = std::string("https://") + kCodeHost + kDownloadsManifestPath;
             t.copies[url + kDownloadsSignatureSuffix] = TestSigningKey().Sign(t.copies[url]);
         }},
        {"no key", [](DownloadsTest &t) { t.publicKey.clear(); }},
        {"an http manifest address", [](DownloadsTest &t) { t.https = false; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Write("bpaas_api.dll", "OLD");
        publicKey = key.PublicKeyText();
        https = true;
        entries.clear();
        Publish("/Bramble/resources/bpaas_api.dll", "bpaas_api.dll", "NEW");
        c.Spoil(*this);
        const std::size_t before = logs.Count(kUntrustedText);
        Downloader().DownloadPaymentBoxLibrary();
        EXPECT_EQ(Text("bpaas_api.dll"), "OLD") << "the old library stays";
        EXPECT_FALSE(Exists("bpaas_api.dll.download"));
        EXPECT_EQ(logs.Count(kUntrustedText), before + 1);
        EXPECT_TRUE(logs.Contains((dir / "bpaas_api.dll").string() + kUntrustedText));
    }
    // everything in order: the new library replaces the old one
    https = true;
    publicKey = key.PublicKeyText();
    Publish("/Bramble/resources/bpaas_api.dll", "bpaas_api.dll", "NEW");
    Downloader().DownloadPaymentBoxLibrary();
    EXPECT_EQ(Text("bpaas_api.dll"), "NEW");
}

TEST_F(DownloadsTest, TheFaceLibrariesFetchTheMissingFilesOfTheirColumn)
{
    for (const TFaceLibrary &library : kFaceLibraries) {
        Publish(library.ResourcePath, library.File, std::string("R-") + library.File);
        if (library.Win7Path) {
            const std::string host = library.Win7Server == TFileServer::Update ? kCodeHost : resourceHost;
            copies["https://" + host + library.Win7Path] = std::string("R-") + library.File;
        }
    }
    Write("libcurl.dll", "mine");
    Downloader().DownloadFaceLibrariesWin7();
    EXPECT_EQ(AskedFor(std::string("https://") + kCodeHost + "/pos/win7/AccessControl.dll"), 1u);
    EXPECT_EQ(AskedFor("https://" + resourceHost + "/Bramble/resources/zlibwapi.dll"), 1u);
    EXPECT_FALSE(Exists("IEShims.dll")) << "not in the second column";
    EXPECT_FALSE(Exists("wer.dll"));
    EXPECT_EQ(Text("libcurl.dll"), "mine") << "present files are not fetched";
    EXPECT_EQ(Text("AccessControl.dll"), "R-AccessControl.dll");

    Downloader().DownloadFaceLibraries();
    for (const TFaceLibrary &library : kFaceLibraries)
        EXPECT_TRUE(Exists(library.File)) << library.File;
    EXPECT_EQ(AskedFor("https://" + resourceHost + "/Bramble/resources/AccessControl.dll"), 0u);
    EXPECT_EQ(Text("libcurl.dll"), "mine");
}

TEST_F(DownloadsTest, APackageIsUnpackedOnlyWhenVerifiedAndDeletedWhenItFailsToUnpack)
{
    std::vector<std::string> unpacked;
    bool unpackWorks = true;
    unpack = [&](const fs::path &archive, const fs::path &folder, std::string &error) {
        unpacked.push_back(archive.filename().string() + ">" + folder.string());
        error = "bad entry";
        return unpackWorks;
    };
    Publish(kUpdaterPackagePath.Path, "Nimbus.zip", "ZIP1");
    Downloader().DownloadUpdaterPackage();
    EXPECT_THAT(unpacked, ElementsAre("Nimbus.zip>" + dir.Path().string()));
    EXPECT_EQ(Text("Nimbus.zip"), "ZIP1") << "a package that unpacked stays";

    // a package that fails to unpack is deleted, so the next call fetches it again
    unpackWorks = false;
    Downloader().DownloadUpdaterPackage();
    EXPECT_FALSE(Exists("Nimbus.zip"));
    EXPECT_TRUE(logs.Contains((dir / "Nimbus.zip").string() + ";error:bad entry"));

    // a package lying there that the manifest does not know is deleted, never unpacked
    unpacked.clear();
    Write("RepairData.zip", "FOREIGN");
    Downloader().DownloadRepairTools();
    EXPECT_TRUE(unpacked.empty());
    EXPECT_FALSE(Exists("RepairData.zip"));
    EXPECT_TRUE(logs.Contains((dir / "RepairData.zip").string() + kUntrustedText));

    // the IoT package goes to its own folder under the program folder
    unpackWorks = true;
    Publish(kIotSdkPath.Path, "iotsdk.zip", "IOT");
    Downloader().DownloadIotSdk();
    EXPECT_THAT(unpacked, ElementsAre("iotsdk.zip>" + (dir / kIotSdkFolder).string()));

    // the till's own unpacking: every file of the package lands in the program folder, beside
    // what the folder already holds
    unpack = nullptr;
    Write("keep.txt", "KEEP");
    Publish(kRepairToolsPath.Path, "RepairData.zip",
            testsupport::ZipOf({{"tools/gfix.cfg", "CFG"}, {"readme.txt", "README"}}));
    Downloader().DownloadRepairTools();
    EXPECT_EQ(Text("tools/gfix.cfg"), "CFG");
    EXPECT_EQ(Text("readme.txt"), "README");
    EXPECT_EQ(Text("keep.txt"), "KEEP");
    EXPECT_FALSE(Exists(".package-unpack")) << "no work folder left";
    EXPECT_EQ(AskedFor("https://" + resourceHost + "/Bramble/updater/7z.dll"), 0u) << "no 7-Zip library";

    // a signed package is held to the bounds of any fetched package: an entry out of proportion
    // to the packed size refuses it whole, nothing of it lands and it is deleted
    Publish(kUpdaterPackagePath.Path, "Nimbus.zip",
            testsupport::ZipOf({{"Nimbus.exe", "EXE"}, {"filler.bin", std::string(8 << 20, ' ')}}));
    Downloader().DownloadUpdaterPackage();
    EXPECT_FALSE(Exists("Nimbus.exe"));
    EXPECT_FALSE(Exists("filler.bin"));
    EXPECT_FALSE(Exists(".package-unpack"));
    EXPECT_FALSE(Exists("Nimbus.zip"));
    EXPECT_TRUE(logs.Contains((dir / "Nimbus.zip").string() + ";error:压缩包压缩比异常"));
}

TEST_F(DownloadsTest, TheUpdaterBackupReplacesADifferentUpdater)
{
    struct Case
    {
        const char *Name;
        const char *Updater; //!< null: a folder in its place, so the copy fails
        bool Restored;
    };
    const std::vector<Case> cases = {
        {"equal digests do nothing", "BAK", false},
        {"a different updater is replaced", "OLD", true},
        {"a failed copy keeps the backup", nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(dir / "Nimbus");
        Write("updater_bak.exe", "BAK");
        if (c.Updater)
            Write("Nimbus/updater.exe", c.Updater);
        else
            Write("Nimbus/updater.exe/inside", "x");
        Downloader().RestoreUpdaterBackup();
        EXPECT_EQ(Exists("updater_bak.exe"), !c.Restored);
        if (c.Updater) {
            EXPECT_EQ(Text("Nimbus/updater.exe"), c.Restored ? "BAK" : c.Updater);
        }
        EXPECT_FALSE(Exists("Nimbus/updater.exe.restore"));
    }
}

TEST_F(DownloadsTest, TheClientNeedsAnUpdateWhenThePublishedVersionFileDiffers)
{
    https = false;
    const std::string path = "/Bramble/BRAMBLE-A/property_Windows";
    // without the installed file the client must be updated, nothing asked
    EXPECT_TRUE(Downloader().NeedClientUpdate("BRAMBLE-A", "127.0.0.1"));
    EXPECT_TRUE(server.Asked().empty());

    Write("Nimbus/property_Windows", "v1");
    server.Serve(path, "v1");
    // a server text of 9 characters asks the resource host
    EXPECT_FALSE(Downloader().NeedClientUpdate("BRAMBLE-A", "127.0.0.1"));
    EXPECT_EQ(server.AskedFor(path), 1u);
    EXPECT_TRUE(logs.Contains("remote:" + core::Md5Hex("v1") + "; local:" + core::Md5Hex("v1")));

    server.Serve(path, "v2");
    EXPECT_TRUE(Downloader().NeedClientUpdate("BRAMBLE-A", server.Url("")));
    EXPECT_EQ(server.AskedFor(path), 2u);

    server.Drop(path);
    EXPECT_FALSE(Downloader().NeedClientUpdate("BRAMBLE-A", "127.0.0.1"));
    EXPECT_TRUE(logs.Contains("[ERROR] 下载版本文件失败"));
}

TEST_F(DownloadsTest, TheUsageStatisticsNeverStartAndTheirKeyIsNeverLogged)
{
    platform::SettingsFile settings = platform::SettingsFile::InProgramDir(dir.Path());
    settings.Write(config::kTillUsageStatsServer, "stats.test");
    settings.Write(config::kTillUsageStatsKey, "5ecret5ecret");
    settings.Write(config::kTillDownloadsPublicKey, publicKey);
    const config::TFileHosts hosts = config::ReadFileHosts(settings);
    EXPECT_EQ(hosts.UsageStatsServer, "stats.test");
    EXPECT_EQ(hosts.UsageStatsKey, "5ecret5ecret");
    EXPECT_EQ(hosts.DownloadsPublicKey, publicKey);

    TResourceDownloader downloader(DownloaderEnvFor(dir.Path(), {}));
    std::string error;
    EXPECT_FALSE(downloader.LoadUsageStatsLibrary(error));
    EXPECT_EQ(error, kUsageStatsUnavailable);
    downloader.StartUsageStats({"Win", "1024x768", "id", "1.0", "Bramble", "DS1X"});
    EXPECT_FALSE(downloader.UsageStatsReady());
    EXPECT_FALSE(Exists("CountlyDll.dll")) << "nothing is fetched";
    EXPECT_FALSE(logs.Contains("5ecret5ecret"));

    EXPECT_EQ(UsageStatsDeviceKey("60506", 12, 3), core::StrToMd5("60506000120003"));
}

// The window show's voice step fetches exactly the sound files that are missing; the sound
// library is code and never fetched this way; a failed fetch or a body that is no sound
// leaves no file.
TEST_F(DownloadsTest, TheVoiceStepFetchesTheMissingSoundsButNeverTheLibrary)
{
    https = false;
    const std::vector<std::string> files = VoiceStepFiles();
    EXPECT_EQ(files.front(), "bass.dll");
    EXPECT_EQ(std::count(files.begin(), files.end(), "refundOrder.mp3"), 0);
    for (const std::string &file : files) {
        server.Serve("/Bramble/resources/" + file, "ID3" + file);
        if (file != "oms.mp3" && file != "settleSuccess.mp3" && file != "bass.dll")
            Write(file, "ID3");
    }
    TPostLoginEnv env;
    env.VoiceSoundType = 1;
    int loads = 0;
    env.LoadSoundPlayer = [&loads] { return ++loads > 0; };
    env.FetchMissingSoundFiles = [this, &files] { Downloader().FetchMissingResourceFiles(files); };
    TPostLoginStart(std::move(env)).WindowShowEngines();
    EXPECT_THAT(server.Asked(), UnorderedElementsAre("/Bramble/resources/oms.mp3", "/Bramble/resources/settleSuccess.mp3"));
    EXPECT_EQ(Text("oms.mp3"), "ID3oms.mp3");
    EXPECT_FALSE(Exists("bass.dll"));
    EXPECT_EQ(loads, 1);

    fs::remove(dir / "oms.mp3");
    fs::remove(dir / "settleSuccess.mp3");
    server.Drop("/Bramble/resources/oms.mp3");
    server.Serve("/Bramble/resources/settleSuccess.mp3", "<html>not found</html>");
    EXPECT_EQ(Downloader().FetchMissingResourceFiles(files), 0);
    EXPECT_FALSE(Exists("oms.mp3"));
    EXPECT_FALSE(Exists("settleSuccess.mp3"));
    EXPECT_FALSE(Exists("settleSuccess.mp3.download"));
    EXPECT_EQ(Downloader().FetchMissingResourceFiles({"../evil.mp3", "x/y.mp3"}), 0);
}

// A prompt the program folder lacks is fetched from the resource host when it is first played,
// then plays; one the host lacks too plays nothing and is asked for once a run.
TEST_F(DownloadsTest, APromptMissingWhenPlayedIsFetchedFromTheResourceHostFirst)
{
    https = false;
    std::vector<std::string> expected = {"bass.dll"};
    for (const char *file : devices::voice::kPromptFiles)
        if (std::string_view(file) != "refundOrder.mp3")
            expected.emplace_back(file);
    EXPECT_EQ(VoiceStepFiles(), expected) << "the window show leaves out only the refund reminder";

    for (const char *file : devices::voice::kPromptFiles)
        if (std::string_view(file) != "refundOrder.mp3" && std::string_view(file) != "JoinWeCom.MP3")
            Write(file, "ID3" + std::string(file));
    server.Serve("/Bramble/resources/refundOrder.mp3", "ID3refund");
    testsupport::ManualScheduler scheduler;
    testsupport::QueueDispatcher dispatcher;
    devices::voice::TRecordingAudioOut out;
    devices::voice::TPromptSoundPlayer player(dir.Path(), out, dispatcher, scheduler);
    TResourceDownloader downloader = Downloader();
    player.SetFetchMissing(
        [&downloader](const std::string &name) { return downloader.FetchMissingResourceFiles({name}) == 1; });
    ASSERT_TRUE(player.LoadBassLibrary());
    const auto asked = [this](const std::string &name) {
        const std::vector<std::string> paths = server.Asked();
        return std::count(paths.begin(), paths.end(), "/Bramble/resources/" + name);
    };

    player.PlayVoicePrompt("refundOrder.mp3");
    EXPECT_EQ(Text("refundOrder.mp3"), "ID3refund");
    player.PlayVoicePrompt("refundOrder.mp3");
    EXPECT_EQ(out.CallsStartingWith("play").size(), 2u);
    EXPECT_EQ(asked("refundOrder.mp3"), 1);

    player.PlayVoicePrompt("JoinWeCom.MP3");
    player.PlayVoicePrompt("JoinWeCom.MP3");
    EXPECT_EQ(out.CallsStartingWith("play").size(), 2u);
    EXPECT_EQ(asked("JoinWeCom.MP3"), 1);
    EXPECT_FALSE(Exists("JoinWeCom.MP3"));
    EXPECT_EQ(logs.Count("语音文件不存在："), 1u);
}

TEST(DownloadsManifestTest, EntriesAreBareNamesWithTheirDigests)
{
    const std::string digest(64, 'A');
    const auto entries = ParseDownloadsManifest(digest + "  a.dll\n" + digest + " *b.zip\r\n# note\n" + digest
                                                + "  ../c.dll\nshort  d.dll\n");
    EXPECT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries.at("a.dll"), std::string(64, 'a'));
    EXPECT_EQ(entries.count("b.zip"), 1u);

    TestSigningKey key;
    std::string reason;
    EXPECT_TRUE(VerifyDetachedSignature(key.PublicKeyText(), "text", key.Sign("text"), reason));
    EXPECT_FALSE(VerifyDetachedSignature(key.PublicKeyText(), "texT", key.Sign("text"), reason));
    EXPECT_FALSE(VerifyDetachedSignature("short", "text", key.Sign("text"), reason));
    EXPECT_EQ(reason, "公钥格式无效");
}

} // namespace
} // namespace shell::downloads::testing

namespace shell::downloads::testing {
namespace {

// The start-up steps of the running till reach the downloader: the tenant's channel once the
// configuration names the tenant, the updater backup and the usage statistics' answer.
TEST_F(DownloadsTest, TheStartupStepsUseTheDownloaderOfTheProgramFolder)
{
    core::WriteFileAtomically(dir / "TillSettings.ini", "TillBookCode=66600\nTillBranchNum=7\nTillResourceHost="
                                                            + server.Host() + "\nTillCentreHttps=0\n");
    server.Serve("/Bramble/66600/channel_66600.json", ChannelFile(R"({"name":"BRAMBLE-66","branches":"7"})"));
    Write("updater_bak.exe", "BAK");
    Write("Nimbus/updater.exe", "OLD");
    TConstValues values;
    {
        TAppContext context(config::AppPaths(dir.Path(), dir / "FrontTill"));
        TShellStartupSteps steps(context, values);
        steps.InitializeContext();
        EXPECT_EQ(TenantUpdateChannel(), "BRAMBLE-66");
        EXPECT_EQ(Text("local_channel_66600.json"), ChannelFile(R"({"name":"BRAMBLE-66","branches":"7"})"));
        steps.RestoreUpdaterBackup();
        EXPECT_EQ(Text("Nimbus/updater.exe"), "BAK");
        std::string error;
        EXPECT_FALSE(steps.LoadUsageStatsLibrary(error));
        EXPECT_EQ(error, kUsageStatsUnavailable);
    }
    config::SetDeviceSettingsContext(nullptr);
    EXPECT_EQ(TenantUpdateChannel(), "") << "the lookup ends with the steps";
}

} // namespace
} // namespace shell::downloads::testing
