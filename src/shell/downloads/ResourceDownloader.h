// The files the till fetches on demand from its two file servers and keeps current: the
// tenant's channel file (which update channel a branch belongs to), device and payment
// libraries, tool and updater packages, sound files, and the usage statistics. Every operation
// blocks until done and logs its progress. Nothing fetched that could run is kept unchecked: a
// library, program or package stays only when its SHA-256 equals the entry for its file name in
// the downloads manifest, fetched over verified https from the update host with a detached
// Ed25519 signature checked against the till's public key; any other file is deleted, the fetch
// counts as failed and one ERROR line names it. Sound and channel files are data: they are
// capped by the fetch step and, for sounds, type-checked. A file is replaced only after a
// complete download, so a failed fetch keeps the old one.
#pragma once

#include "config/FileHosts.h"
#include "config/TenantLists.h"
#include "shell/Startup.h"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace shell::downloads {

//! How files and texts reach the till. FetchFile leaves the target untouched on any failure
//! (the body goes to a work file that is renamed over the target only when it arrived whole).
struct TDownloadTransport
{
    std::function<bool(const std::string &url, const std::filesystem::path &target, std::string &error)>
        FetchFile;
    std::function<std::optional<std::string>(const std::string &url, std::string &error)> FetchText;
    //! Unpacks every regular file of a verified package into the folder, all or nothing,
    //! keeping what else the folder holds; false with the reason. Null: this till cannot unpack
    //! program packages yet (the package is kept and logged).
    std::function<bool(const std::filesystem::path &archive, const std::filesystem::path &folder, std::string &error)>
        UnpackAll;
};

//! The transport of the running till.
TDownloadTransport DefaultDownloadTransport();

//! Which server a path of the table below is on.
enum class TFileServer { Resource, Update };

//! One fixed fetch: the file (under the program folder) and where it comes from.
struct TDownloadPath
{
    const char *File;
    TFileServer Server;
    const char *Path;
};

inline constexpr TDownloadPath kUsageStatsLibraryPath = {"CountlyDll.dll", TFileServer::Resource,
                                                         "/Bramble/resources/CountlyDll.dll"};
inline constexpr TDownloadPath kPaymentBoxLibraryPath = {"bpaas_api.dll", TFileServer::Resource,
                                                         "/Bramble/resources/bpaas_api.dll"};
inline constexpr TDownloadPath kVcPlatformPath = {"VCPlatform.zip", TFileServer::Resource, "/ai_ali/VCPlatform.zip"};
inline constexpr TDownloadPath kIotSdkPath = {"iotsdk.zip", TFileServer::Resource, "/ai_ali/iotsdk.zip"};
inline constexpr TDownloadPath kRepairToolsPath = {"RepairData.zip", TFileServer::Resource,
                                                   "/Bramble/tools/RepairData.zip"};
inline constexpr TDownloadPath kUpdaterPackagePath = {"Nimbus.zip", TFileServer::Resource,
                                                      "/Bramble/updater/Nimbus.zip"};
inline constexpr TDownloadPath kUpdaterPackageXpPath = {"Nimbus.zip", TFileServer::Resource,
                                                        "/Bramble/updater_xp/Nimbus.zip"};
//! Where the programs of the IoT package go, under the program folder.
inline constexpr const char *kIotSdkFolder = "opt/pos/iotsdk";
//! The manifest of downloadable code on the update host; its signature is beside it (".sig").
inline constexpr const char *kDownloadsManifestPath = "/pos/downloads/manifest.txt";
inline constexpr const char *kDownloadsSignatureSuffix = ".sig";
//! The words of the ERROR line of a fetched file that could not be verified.
inline constexpr const char *kUntrustedText = "未找到可信的校验值，已拒绝";
//! Why the usage statistics never start here.
inline constexpr const char *kUsageStatsUnavailable = "CountlyDll.dll无法在本系统加载";

//! One library of the face-recognition set and where each of its two columns fetches it (a
//! null path: not in that column).
struct TFaceLibrary
{
    const char *File;
    const char *ResourcePath;
    TFileServer Win7Server;
    const char *Win7Path;
};
extern const std::vector<TFaceLibrary> kFaceLibraries;

//! The files the window show's voice step needs beside the program: the sound library and the
//! prompt sounds but "refundOrder.mp3".
std::vector<std::string> VoiceStepFiles();

//! The usage statistics' device key: StrToMd5 of tenant + branch "%.5d" + terminal "%.4d".
std::string UsageStatsDeviceKey(const std::string &tenant, int branch, int terminal);

//! The channel of a branch in a channel file; "" for an empty file or no matching entry.
//! core::EInOutError when the file cannot be opened.
std::string ChannelOfBranch(const std::filesystem::path &file, int branch);

struct TDownloaderEnv
{
    std::filesystem::path ProgramDir;
    config::TFileHosts Hosts;
    config::TTenantLists Lists;
    TDownloadTransport Transport;
};

//! The env of the running till: the program folder, the hosts of TillSettings.ini, the tenant
//! lists and the default transport.
TDownloaderEnv DownloaderEnvFor(const std::filesystem::path &programDir, config::TTenantLists lists);

class TResourceDownloader
{
public:
    explicit TResourceDownloader(TDownloaderEnv env);

    //! The tenant's channel file code ("" for a tenant outside the lists; a tenant in two lists
    //! takes the later one).
    std::string ChannelFileCode(const std::string &tenant) const;
    //! The branch's update channel from the tenant's channel file, kept locally and refreshed
    //! from the server by digest; the local copy answers when the server cannot. "" for a
    //! tenant outside the lists (nothing is fetched) or when no file answers.
    std::string LookupTenantChannel(const std::string &tenant, int branch);

    //! Windows libraries are never loaded here: false with kUsageStatsUnavailable.
    bool LoadUsageStatsLibrary(std::string &error);
    //! Does nothing while the library is not ready (never, on this till).
    void StartUsageStats(const UsageStatsArgs &args);
    bool UsageStatsReady() const { return m_usageStatsReady; }

    //! "bpaas_api.dll" fetched every time; the old file stays unless a verified one arrives.
    void DownloadPaymentBoxLibrary();
    //! The face-recognition set, each library only when missing.
    void DownloadFaceLibraries();
    void DownloadFaceLibrariesWin7();
    //! Nothing: packages are unpacked without the 7-Zip library.
    void Download7zLibrary();
    void DownloadVcPlatform();
    void DownloadIotSdk();
    void DownloadRepairTools();
    void DownloadUpdaterPackage();
    //! Puts "updater_bak.exe" over "Nimbus/updater.exe" when their digests differ, then deletes
    //! the backup; a failed copy keeps both files.
    void RestoreUpdaterBackup();
    //! True when "Nimbus/property_Windows" is missing or the channel's published one differs;
    //! false when the published one cannot be fetched. A server text under 10 characters
    //! means the resource host.
    bool NeedClientUpdate(const std::string &channel, const std::string &server);
    static bool IsNotWindowsXp() { return true; }

    //! Fetches each named data file that is missing beside the program from the resource host
    //! "/Bramble/resources/" + name; libraries and programs are never fetched this way, nor
    //! names that leave the folder. A sound that is no sound file is not kept. The number of
    //! files fetched.
    int FetchMissingResourceFiles(const std::vector<std::string> &names);

    //! Fetches `url` into `target` and keeps it only when the manifest vouches for it under
    //! `name`; false (one ERROR line) otherwise, the old target then as it was.
    bool FetchVerified(const std::string &url, const std::filesystem::path &target, const std::string &name);
    //! True when the signed manifest has `name` with the file's SHA-256; false with the reason.
    bool Verify(const std::filesystem::path &file, const std::string &name, std::string &reason);

    //! Fetches a data file (no check); false, logged, with the target as it was.
    bool FetchData(const std::string &url, const std::filesystem::path &target);

    const TDownloaderEnv &Env() const { return m_env; }

private:
    std::string Url(const TDownloadPath &path) const;
    std::filesystem::path File(const std::string &name) const { return m_env.ProgramDir / name; }
    //! Unpacks a package that the manifest vouches for (one that does not is deleted); a package
    //! that fails to unpack is deleted when asked, so that the next call fetches it again.
    void UnpackPackage(const std::filesystem::path &package, const std::filesystem::path &folder, bool deleteOnFailure);
    //! The repair tools and the updater package: fetched when missing, then unpacked.
    void DownloadProgramPackage(const TDownloadPath &path, bool fetch);

    TDownloaderEnv m_env;
    bool m_usageStatsReady = false;
    //! The verified manifest, fetched once per downloader.
    std::optional<std::map<std::string, std::string>> m_manifest;
};

} // namespace shell::downloads

namespace shell {

//! Where the tenant's update channel comes from once the configuration is loaded (the running
//! till: the channel file lookup). The first call of TenantUpdateChannel asks it; its answer is
//! kept for the run. An empty function withdraws it and forgets the answer.
void SetTenantChannelLookup(std::function<std::string()> lookup);

} // namespace shell
