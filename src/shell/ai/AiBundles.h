// The recognition engines' files in the program folder, kept equal to the bundle lists the
// server publishes per engine and release track, with the gates that choose the early track of
// a branch, the one-time set-aside of the built-in engine's feature data and the check of the
// IoT library. A bundle list names every file with its MD5 digest; the till keeps the list it
// last installed ("local list") beside a fresh copy ("remote list") and fetches the files whose
// digest differs. Each file goes to a work name, is checked against its digest and only then
// replaces the old one, so a failed or wrong fetch keeps the old file; a first installation
// writes its local list only when every file arrived, so a failed one is tried again at the
// next start. Nothing fetched here is loaded or started on this till: libraries and programs
// are kept as files for a Windows till's updater; the settings file and the feature database
// are data.
#pragma once

#include "config/FileHosts.h"
#include "core/TDateTime.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace core {
class IPrompt;
}

namespace shell::ai {

//! The TillSettings key of the folder for bundle files that are not libraries.
inline constexpr const char *kAiImageFolderKey = "AiImageFolder";

struct TAiBundleEnv
{
    std::filesystem::path ProgramDir;
    config::TFileHosts Hosts;
    //! Where entries of another type than "dll" go (default "ai_img" under the program folder).
    std::filesystem::path ImageDir;
    //! The progress window and the boxes; none: nothing is shown.
    core::IPrompt *Prompt = nullptr;
    //! A library's file version in the program folder; "0.0.0.0" when it cannot be read.
    std::function<std::string(const std::string &library)> LibraryVersion;
    std::shared_ptr<const core::IClock> Clock;
    //! Stores AINewVersion in Config.xml.
    std::function<void(int version)> SaveAiNewVersion;
};

class TAiBundles
{
public:
    explicit TAiBundles(TAiBundleEnv env);

    //! True when the bundle is complete or nothing had to be done; false after a failed file.
    bool DownloadAlipayAiBundle();
    bool DownloadAlipayAiBetaBundle();
    bool DownloadAlipayAiV2Bundle();
    //! `listUrl` empty: the default list. 0 nothing installed (no list, or a file failed),
    //! 1 the list was processed, 2 the list had not changed.
    int DownloadWmAiBundle(const std::string &listUrl);
    void DownloadWmAiGreyBundle();

    //! The gates never raise: any failure answers false.
    bool IsAlipayAiGreyBranch(const std::string &tenant, int branch);
    bool IsWmGreyBranch(const std::string &tenant, int branch);
    //! The built-in engine's library is there and its version text is above "3.0.2.1" in text
    //! order (so "3.0.10.0" is not).
    bool IsWmAceNew();
    //! The channel publishes a property of the built-in engine.
    bool IsWmChannelEnabled(const std::string &channel);
    //! "IoTLinkSdk.dll" is missing or differs from the published list.
    bool IsIotSdkOutdated();
    //! Sets the old feature database aside, clears the built-in engine's lists and installs its
    //! bundle again; then the engine settings and AINewVersion 2.
    void UpgradeWmAceData();

    const TAiBundleEnv &Env() const { return m_env; }

private:
    struct Road;
    int Refresh(const Road &road);
    bool BranchListed(const std::string &tenant, int branch);
    std::string Version(const std::string &library) const;

    TAiBundleEnv m_env;
};

//! The env of the running till: the program folder, the hosts and the picture folder of
//! TillSettings.ini.
TAiBundleEnv AiBundleEnvFor(const std::filesystem::path &programDir);

} // namespace shell::ai

namespace shell {

//! The tenant's update channel from the tenant's channel file (SetTenantChannelLookup of the
//! downloader); "" until a lookup is set or while it finds none.
std::string TenantUpdateChannel();

} // namespace shell
