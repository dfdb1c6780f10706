// The label-scale download: the frame every scale family runs in (the scale list, the log
// lines, what is shown while the files are made, the promotions, the records, the transfer and
// the operation logs), the families behind it, `TransScale` for one family and group, and the
// automatic download after the master data. Each download keeps a record of what it sent where,
// so a manual download that failed part-way goes on at the scales it did not reach.
#pragma once

#include "config/AppPaths.h"
#include "devices/label_scales/PluDownloadRecord.h"
#include "devices/label_scales/PluFamilies.h"
#include "devices/label_scales/PluRules.h"
#include "devices/label_scales/files/ScaleFiles.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace core {
class IClock;
class IPrompt;
} // namespace core

namespace config {
struct TPluConfig;
struct THandyTerminal;
} // namespace config

namespace devices {
class VendorLibraryRegistry;
}

namespace platform {
class IProcessLauncher;
}

namespace devices::label_scales {

inline constexpr const char *kPluNoScalesText = "当前未配置条码秤！";
//! The Toledo family's transfer library is not on this machine.
inline constexpr const char *kTransferEthAbsentText = "条码秤传输库TransferEth.dll未安装，无法传输到条码秤";
//! After a transfer that could not run: where the files it would have sent are (the paths).
inline constexpr const char *kPluFilesWrittenText = "传秤文件已生成：%s";
inline constexpr const char *kPluBusyText = "条码秤正在下传，请稍后再试！";
inline constexpr const char *kPluLogType = "下传条码秤";

class IPluFamily;
struct TPluDownloadEnv;

//! A manual download goes on from an unfinished one with the same files; the automatic one
//! always sends in full.
enum class PluDownloadKind { Manual, Automatic };

//! What one family routine works on.
struct TPluJob
{
    const model::TBranch &Branch;
    int Group = 0;
    const std::vector<TMTPlu> &Scales;
    TPluDownloadEnv &Env;
};

//! What a transfer did besides the scales' outcomes.
struct TPluTransfer
{
    //! One operation log "下传条码秤" per memo, for what was sent.
    std::vector<std::string> LogMemos;
    //! The transfer could not run (library absent, loader false): the loader's text.
    std::string Failure;
    //! The family's own line for each scale it served, in list order; when there are any they
    //! stand in the text in place of the frame's failure lines, also when every scale was sent.
    std::vector<std::string> ScaleLines;
};

//! One scale family: makes its files from the records and sends them.
class IPluFamily
{
public:
    virtual ~IPluFamily() = default;
    virtual const PluFamilyInfo &Info() const = 0;
    //! The title of the progress window while the files are made (progress families).
    virtual std::string GenerationTitle() const { return {}; }
    //! Runs before anything is made (the families that load their library first): a text ends
    //! the download with it, nothing written and nothing sent.
    virtual std::string Prepare(TPluJob &) { return {}; }
    //! The records carry the download's special prices (the lower one); false: the regular
    //! prices, for a family that sends the special prices apart.
    virtual bool SpecialPricesInRecords() const { return true; }
    //! Writes the family's files in the program folder; answers their names.
    virtual std::vector<std::string> Generate(TPluJob &job, const std::vector<PluRecord> &records) = 0;
    //! Sends to the scales whose outcome is not Sent (outcome i is scale i of the job). A
    //! family that sends record by record goes on from the outcome's `RecordsAccepted`.
    virtual TPluTransfer Transfer(TPluJob &job, std::vector<PluScaleOutcome> &outcomes) = 0;
    //! The files the family's tools read, from the saved scale list (the scale dialog's OK).
    virtual void WriteToolFiles(const config::AppPaths &paths, const std::vector<TMTPlu> &scales) = 0;
};

//! What a download needs from the till. The data hooks default to the till's own services
//! (the item cache, the running promotions of the branch, the operation log).
struct TPluDownloadEnv
{
    explicit TPluDownloadEnv(config::AppPaths paths)
        : Paths(std::move(paths))
    {}

    config::AppPaths Paths;
    core::IPrompt *Prompt = nullptr;
    //! The vendor libraries (TransferEth.dll...); null: none is there.
    VendorLibraryRegistry *Libraries = nullptr;
    //! Starts the makers' tools in the program folder (digicon); null: none can be started.
    platform::IProcessLauncher *Launcher = nullptr;
    //! The process-wide download flag; TransScale holds it while it runs.
    std::atomic<bool> *Downloading = nullptr;
    //! The time of the download record; null: the system clock.
    std::shared_ptr<const core::IClock> Clock;
    //! Lets pending window messages run (0) or pauses with them running.
    std::function<void(std::chrono::milliseconds)> Wait;
    //! The hourglass on (true) and off.
    std::function<void(bool)> BusyCursor;

    std::function<std::shared_ptr<const model::TPosItemArray>()> Items;
    std::function<std::unique_ptr<model::TPolicyPromotionArray>(const model::TBranch &)> Promotions;
    std::function<void(const std::string &memo)> WriteLog;
    //! The family routine of a family; null: the till's own families.
    std::function<std::unique_ptr<IPluFamily>(const PluFamilyInfo &)> MakeFamily;
};

//! The running promotions of the branch (the download's hook, else the promotion service).
std::unique_ptr<model::TPolicyPromotionArray> PluBranchPromotions(TPluDownloadEnv &env,
                                                                  const model::TBranch &branch);

//! The till's routine for a family (the Toledo one for every family not built yet).
std::unique_ptr<IPluFamily> MakePluFamily(const PluFamilyInfo &info, TPluDownloadEnv &env);

//! Downloads one family to the scales of one group; answers the text to show (empty when every
//! scale was sent or no scale is configured): a line per failed scale (or the family's own line
//! per scale, for the families that report each one) and the summary, or kPluBusyText while
//! another download runs. Exceptions of the family pass to the caller.
std::string TransScale(TPluDownloadEnv &env,
                       const model::TBranch &branch,
                       const std::string &family,
                       int group,
                       PluDownloadKind kind = PluDownloadKind::Manual);

//! What the automatic download did.
struct TPluAutoResult
{
    //! Every scale of the run was sent (also when nothing was configured).
    bool AllSent = true;
    //! The texts of the groups that did not all go.
    std::string Text;
};

//! The automatic download of both groups: each family and switch from PosConfig.xml, or from
//! Config.xml's HandyTerminal when PosConfig.xml leaves the family empty. Group 0 configured
//! with an empty scale list ends it, group 1 included.
TPluAutoResult AutoDownloadScalePlu(TPluDownloadEnv &env,
                                    const model::TBranch &branch,
                                    const config::TPluConfig &pos,
                                    const config::THandyTerminal &handy);

//! The family's tool files from the saved scale list (the scale dialog's OK): ScaleAddress.ini
//! and TransScale.ini for the Toledo family and every name the till does not know (they are
//! sent the Toledo way), Ip.xml (port "4001") for "耐克斯MDS", dhip.ini, dhplupathname.ini and
//! dhpluversion.ini for "大华TM-A", bizerbaconfig.ini for "碧彩SCII800", JHScale.ini for
//! "友声TM-30A", dibalscopScales.ini for "迪宝i585"; nothing for the other families and for an
//! empty name.
void WritePluToolFiles(const config::AppPaths &paths, std::string_view family, const std::vector<TMTPlu> &scales);

//! Appends a line to a download text, after CR LF when the text is not empty.
void AppendPluMessage(std::string &message, const std::string &line);

} // namespace devices::label_scales
