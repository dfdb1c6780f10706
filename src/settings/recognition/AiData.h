// The learning data of the "PellowAI" vision library and its cloud: the automatic download the
// synchronisations run after their master data, and the recognition page's four tools (the
// full download by item batches or by customer code, the incremental download, the upload of
// the till's learning results and the initialisation of the library's database file). The
// library is reached only through its engine seam; the till's parts it needs come in the
// environment. No widgets.
#pragma once

#include "config/TenantLists.h"
#include "platform/recognition/LibraryGrade.h"
#include "platform/recognition/RecognitionEngines.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace config {
class TConfig;
}

namespace core {
class IClock;
class IPrompt;
} // namespace core

namespace settings::recognition {

//! The library's database file in the program folder and the folder of the item batches.
inline constexpr const char *kAiDatabaseFile = "featurexYz.db";
inline constexpr const char *kAiBatchFolder = "Ai_Items";
//! Most item numbers in one batch file.
inline constexpr int kAiBatchSize = 3000;
//! The automatic download takes the incremental route only up to this many changed items.
inline constexpr int kAiAutoDownloadLimit = 100;
//! The library's status: the cloud holds no data for the request.
inline constexpr std::int32_t kAiNoCloudData = -2006;

inline constexpr const char *kAiUploadModule = "AI学习结果上传";
inline constexpr const char *kAiUploadOperation = "查询";

//! The till's parts the recognition data works with, besides the library's engine.
struct TAiDataPorts
{
    //! The region number of the till's branch; nothing when the branch cannot be read.
    std::function<std::optional<int>()> BranchRegion;
    //! The item service's FindItemByNum: up to 3000 item numbers from `from` on, in ascending
    //! order and joined by ","; empty when there are none.
    std::function<std::string(const std::string &book, int from)> FindItemByNum;
    //! The address of a path on the maker's download server; empty: none is configured.
    std::function<std::string(const std::string &path)> DownloadUrl;
    //! The sale parameter EnableUserAuthorization; null reads off.
    std::function<bool()> EnableUserAuthorization;
    //! The authorisation of one operation by another user; true when granted. Null: nobody can
    //! grant.
    std::function<bool(const std::string &module, const std::string &operation)> ShowTempAuth;
    //! "Now" of the backup names; null: the system clock.
    std::shared_ptr<const core::IClock> Clock;
};

//! Everything one run of the recognition data works with.
struct TAiDataEnvironment
{
    core::IPrompt *Prompt = nullptr;
    std::string BookCode;
    config::TTenantLists TenantLists;
    std::filesystem::path ProgramDir;
    //! Config.xml as the till runs it (EnableAI, AIType); null reads recognition off.
    std::shared_ptr<const config::TConfig> Config;
    //! Null: every file reads "0.0.0.0".
    platform::recognition::FileVersionProbe FileVersion;
    //! Null: the till has no vision library (nothing is called).
    platform::recognition::IWmAceEngine *WmAce = nullptr;
    //! Loads the library; false when it could not be (its loader has told why).
    std::function<bool()> LoadWmAceKG;
    //! The logged-in user holds the right [module][operation] (nothing shown).
    std::function<bool(const std::string &module, const std::string &operation)> HasPrivilege;
    TAiDataPorts Ports;
};

//! The customer code of the library's cloud: the tenant code followed by the region number.
std::string AiCustomerCode(const std::string &book, int region);
//! The minutes an incremental download of `count` items is expected to take.
int AiDownloadMinutes(int count);

//! The automatic download after the master data: nothing for the tenants that skip it, nor
//! without "PellowAI" or at grade 1; at grade 4 for the customer-code tenants the new items of
//! the region; else the changed items, when at most 100. Only a failed incremental download is
//! shown; everything else goes to the log. What the library raises reaches the caller.
void DownloadAiData(const TAiDataEnvironment &env);

//! The four tools of the recognition page. `ensureReady` is the page's getting the library
//! ready (false when it told why not); `level` the library's grade after it.
class TAiDataTools
{
public:
    TAiDataTools(TAiDataEnvironment env, std::function<bool()> ensureReady, std::function<int()> level);

    //! "全部下载".
    void DownloadAll();
    //! "增量下载".
    void DownloadNew();
    //! "上传".
    void Upload();
    //! "初始化AI数据库": a new database file from the maker's download server, or the whole
    //! data by customer code. The live file is replaced only by a complete download.
    void InitDatabase();

private:
    platform::recognition::IWmAceEngine *Engine() const { return m_env.WmAce; }
    int Region() const;
    bool UsesCustomerCode(const char *list) const;
    void DownloadByCustomerCode();
    void DownloadBatches();
    void DownloadDatabaseFile();

    TAiDataEnvironment m_env;
    std::function<bool()> m_ensureReady;
    std::function<int()> m_level;
};

} // namespace settings::recognition
