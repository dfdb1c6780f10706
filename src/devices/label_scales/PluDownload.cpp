/*
 * Makes the item files for the label scales of a group, sends them and returns a text for the
 * user. TransScale handles one group on request and AutoDownloadScalePlu up to two by their
 * switches; both hold the shared download flag for their whole run and pass through PluRunFamily.
 * There a family object, picked by name, makes the files and transfers them, while the common
 * frame builds the records, shows progress and saves the outcome of each scale. A later manual run
 * reads that saved record to go on with the scales still unsent.
 */
#include "devices/label_scales/PluDownload.h"

#include "config/Config.h"
#include "config/PluProviders.h"
#include "config/PosConfig.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "devices/label_scales/ToledoFamily.h"
#include "devices/label_scales/families/AclasFamily.h"
#include "devices/label_scales/families/AclasLs6Family.h"
#include "devices/label_scales/families/AcsFbFamily.h"
#include "devices/label_scales/families/Bc8000Family.h"
#include "devices/label_scales/families/ClFeFamily.h"
#include "devices/label_scales/families/I585Family.h"
#include "devices/label_scales/families/MdsFamily.h"
#include "devices/label_scales/families/MtScaleKeyFamily.h"
#include "devices/label_scales/families/PluFamilySupport.h"
#include "devices/label_scales/families/Rls1000aFamily.h"
#include "devices/label_scales/families/Scii800Family.h"
#include "devices/label_scales/families/Sm110Family.h"
#include "devices/label_scales/families/Sm110nFamily.h"
#include "devices/label_scales/families/Sm120Family.h"
#include "devices/label_scales/families/Tm30aFamily.h"
#include "devices/label_scales/families/TmaFamily.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "localdb/factory/ServiceFactories.h"
#include "model/items.h"
#include "model/organisation.h"
#include "model/promotions.h"
#include "model/settings.h"
#include "params/items/ItemCache.h"
#include "params/retail/ParamGetters.h"
#include "params/rights/RightsChecks.h"

#include <algorithm>

namespace devices::label_scales {

namespace {

//! The download flag held for one download, cleared on every way out.
class PluDownloadFlagGuard
{
public:
    // Sets the flag without testing it; both entry points look for a running download before they
    // build the guard. A null flag is allowed and makes the guard do nothing.
    explicit PluDownloadFlagGuard(std::atomic<bool> *flag)
        : m_flag(flag)
    {
        if (m_flag)
            *m_flag = true;
    }
    ~PluDownloadFlagGuard()
    {
        if (m_flag)
            *m_flag = false;
    }
    // A copy would clear the flag in its own destructor while the first guard's download was still
    // running.
    PluDownloadFlagGuard(const PluDownloadFlagGuard &) = delete;
    PluDownloadFlagGuard &operator=(const PluDownloadFlagGuard &) = delete;

private:
    std::atomic<bool> *m_flag;
};

//! The hourglass or the progress window while the files are made, taken down on every way out.
class PluGenerationDisplayGuard
{
public:
    // Shows one of the two displays, or neither when the environment lacks the matching hook. The
    // environment is held by reference and must outlive the guard.
    PluGenerationDisplayGuard(TPluDownloadEnv &env, const IPluFamily &family)
        : m_env(env)
    {
        if (family.Info().Display == PluGenerationDisplay::Hourglass) {
            if (m_env.BusyCursor) {
                m_env.BusyCursor(true);
                // Remembered so that Close turns the cursor off only when this guard turned it on.
                m_cursor = true;
            }
        } else if (m_env.Prompt) {
            const std::string title = family.GenerationTitle();
            m_progress = m_env.Prompt->progress(title, 100);
            // The window may be null. It is set to 10 of 100 once and does not move further while
            // the files are made.
            if (m_progress)
                m_progress->set(10, title);
        }
    }
    ~PluGenerationDisplayGuard() { Close(); }
    // Can run twice: PluRunFamily calls it when the files are done and the destructor calls it
    // again, so each part is forgotten once it has been taken down.
    void Close()
    {
        if (m_cursor) {
            m_env.BusyCursor(false);
            m_cursor = false;
        }
        if (m_progress) {
            m_progress->close();
            m_progress.reset();
        }
    }
    PluGenerationDisplayGuard(const PluGenerationDisplayGuard &) = delete;
    PluGenerationDisplayGuard &operator=(const PluGenerationDisplayGuard &) = delete;

private:
    TPluDownloadEnv &m_env;
    bool m_cursor = false;
    std::unique_ptr<core::IProgress> m_progress;
};

// Calls the environment's wait hook with zero milliseconds, giving it a turn without asking for a
// delay.
void PluProcessMessages(TPluDownloadEnv &env)
{
    if (env.Wait)
        env.Wait(std::chrono::milliseconds(0));
}

// May return null; PluRunFamily then goes on with an empty record list.
std::shared_ptr<const model::TPosItemArray> PluItems(TPluDownloadEnv &env)
{
    if (env.Items)
        return env.Items();
    return params::GetCacheFilterPosItems();
}

std::unique_ptr<model::TPolicyPromotionArray> PluPromotions(TPluDownloadEnv &env,
                                                            const model::TBranch &branch,
                                                            const model::TPosSaleParam &sale,
                                                            const IPluFamily &family)
{
    // When the family's records hold no special prices, or the sale settings do not use them, the
    // promotion lookup is skipped. An empty array stands in, so the caller gets an object here and
    // not null.
    if (!family.SpecialPricesInRecords() || !UsesScaleSpecialPrices(sale))
        return std::make_unique<model::TPolicyPromotionArray>();
    return PluBranchPromotions(env, branch);
}

void PluWriteLog(TPluDownloadEnv &env, const std::string &memo)
{
    if (env.WriteLog)
        env.WriteLog(memo);
    else
        params::WriteRetailPosLog(kPluLogType, 0, "", 0, memo, "", "", 0, 0, 0);
}

//! The earlier record goes on when it is of the same family and files, for the same scales,
//! and some scale was not sent; otherwise the download starts afresh.
std::vector<PluScaleOutcome> PluStartingOutcomes(const std::optional<PluDownloadRecord> &previous,
                                                 PluDownloadKind kind,
                                                 const std::string &family,
                                                 const std::map<std::string, std::string> &files,
                                                 const std::vector<TMTPlu> &scales)
{
    // The fresh list keeps the order of the scale list. PluOutcomeText relies on this, as it
    // compares outcomes by position.
    std::vector<PluScaleOutcome> fresh;
    for (const TMTPlu &scale : scales)
        fresh.push_back({scale.PluName, scale.PluIp, PluScaleState::NotReached, {}, 0});
    // An automatic download starts afresh every time. The size test must come before the loop,
    // which indexes both lists together.
    if (kind != PluDownloadKind::Manual || !previous || !previous->Resumes(family, files)
        || previous->Scales.size() != scales.size())
        return fresh;
    bool unfinished = false;
    for (std::size_t i = 0; i < scales.size(); ++i) {
        const PluScaleOutcome &old = previous->Scales[i];
        // Compared by position, so the same scales in a different order also start afresh.
        if (old.Name != scales[i].PluName || old.Address != scales[i].PluIp)
            return fresh;
        unfinished = unfinished || old.State != PluScaleState::Sent;
    }
    // A record with every scale sent must not be resumed, or the next manual download would start
    // with no scale left to send to.
    if (!unfinished)
        return fresh;
    std::vector<PluScaleOutcome> resumed = previous->Scales;
    for (PluScaleOutcome &o : resumed)
        if (o.State != PluScaleState::Sent) {
            // Sent scales keep their state and the rest start again without their old reason:
            // Sent, Failed, NotReached becomes Sent, NotReached, NotReached.
            o.State = PluScaleState::NotReached;
            o.Reason.clear();
        }
    return resumed;
}

//! The failure lines and the summary; empty when every scale was sent.
std::string PluOutcomeText(const std::vector<PluScaleOutcome> &before,
                           const std::vector<PluScaleOutcome> &after,
                           const TPluTransfer &transfer)
{
    std::string text;
    // The failure has to stay the first thing in the text: PluRunFamily later cuts it off by its
    // length to insert the file paths.
    if (!transfer.Failure.empty())
        AppendPluMessage(text, transfer.Failure);
    for (const std::string &line : transfer.ScaleLines)
        AppendPluMessage(text, line);
    // When the family brings its own lines, the general failure line for each scale is left out,
    // but the scales are still counted for the summary.
    const bool ownLines = !transfer.ScaleLines.empty();
    int sentNow = 0;
    int notSent = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
        const PluScaleOutcome &o = after[i];
        if (o.State == PluScaleState::Sent) {
            // Scales already sent in an earlier run are not counted again. Before: Sent,
            // NotReached, NotReached; after: Sent, Sent, Failed; the summary says 1 sent and 1
            // failed.
            if (before[i].State != PluScaleState::Sent)
                ++sentNow;
            continue;
        }
        // A scale that was never reached counts as not sent as well, though only Failed scales get
        // a line with a reason.
        ++notSent;
        if (o.State == PluScaleState::Failed && !ownLines)
            AppendPluMessage(
                text, core::Format("条码秤[%s][%s]下发失败：%s", o.Name, o.Address, o.Reason));
    }
    // No summary in this case, so the text holds nothing but what the transfer itself supplied.
    if (notSent == 0)
        return text;
    AppendPluMessage(text,
                     core::Format("本次下发成功%d台，失败%d台，再次下传条码秤将继续未完成的条码秤",
                                  sentNow,
                                  notSent));
    return text;
}

//! The Toledo scales, and every name without a family of its own: DUVMT.txt sent with
//! TransferEth.dll once for the whole group.
class ToledoPluFamily final : public IPluFamily
{
public:
    // Info and environment are kept as references, so both must outlive the family object.
    ToledoPluFamily(const PluFamilyInfo &info, TPluDownloadEnv &env)
        : m_info(info)
        , m_env(env)
    {}

    const PluFamilyInfo &Info() const override { return m_info; }

    std::vector<std::string> Generate(TPluJob &job, const std::vector<PluRecord> &records) override
    {
        WriteToledoPluFile(job.Env.Paths, records, job.Scales);
        // The name returned here is what PluRunFamily hashes into the record and looks for when it
        // tells the user where the files are.
        return {"DUVMT.txt"};
    }

    TPluTransfer Transfer(TPluJob &, std::vector<PluScaleOutcome> &outcomes) override
    {
        // With no library the outcomes stay as they are and only the failure text is returned.
        // That text makes PluRunFamily add the paths of the files already written.
        if (!m_env.Libraries)
            return {{}, kTransferEthAbsentText, {}};
        TTransferEthLibrary lib = m_env.Libraries->TransferEth();
        // The function is looked up before the call, so a library that lacks it gives the same
        // answer as no library at all.
        if (!lib.Library().Resolved("Transfer_Ethernet_EX"))
            return {{}, kTransferEthAbsentText, {}};
        try {
            // The library reads the job list and the files it names in the program folder;
            // it does not tell how each scale fared.
            lib.Transfer_Ethernet_EX("TransScale.ini", 0);
        } catch (const std::exception &e) {
            core::LogError(core::Format("TransScale传输到条码秤失败：%s", e.what()));
            // One call covers the whole group, so every scale not yet sent gets the same reason.
            // Scales sent in an earlier run keep their state.
            for (PluScaleOutcome &o : outcomes)
                if (o.State != PluScaleState::Sent) {
                    o.State = PluScaleState::Failed;
                    o.Reason = e.what();
                }
            // No failure text is returned here, because the reasons now stand in the outcomes and
            // PluOutcomeText writes a line for each.
            return {};
        }
        core::LogInfo("TransScale完成传输到条码秤");
        // The group is sent as a whole, so success marks every scale, including those carried over
        // from an earlier run.
        for (PluScaleOutcome &o : outcomes)
            o.State = PluScaleState::Sent;
        return {{"托利多 OK "}, {}, {}};
    }

    void WriteToolFiles(const config::AppPaths &paths, const std::vector<TMTPlu> &scales) override
    {
        WriteToledoToolFiles(paths, scales);
    }

private:
    const PluFamilyInfo &m_info;
    TPluDownloadEnv &m_env;
};

// Returns the text to show, empty when there is nothing to tell. The allSent pointer may be null,
// which is how TransScale calls it.
std::string PluRunFamily(TPluDownloadEnv &env,
                         const model::TBranch &branch,
                         const std::string &familyName,
                         int group,
                         PluDownloadKind kind,
                         bool *allSent)
{
    // Frame step 1: the scale list of the group.
    const TMTPluConfig list(env.Paths, group);
    // Returns before allSent is written, so the caller's starting value stands. The user is told
    // by the message box and not by the returned text.
    if (list.Scales.empty()) {
        if (env.Prompt)
            env.Prompt->systemBox("提示", kPluNoScalesText, core::SystemIcon::Information);
        return {};
    }
    const PluFamilyInfo &info = FindPluFamily(familyName);
    std::unique_ptr<IPluFamily> family = env.MakeFamily ? env.MakeFamily(info) : nullptr;
    // Without a hook, or when the hook returns null, the built-in choice by name is used.
    if (!family)
        family = MakePluFamily(info, env);
    TPluJob job{branch, group, list.Scales, env};
    const std::string tag(info.Tag);

    // A family that loads its library first ends here without it: nothing is made or sent,
    // and the record of an earlier download stays as it was.
    if (const std::string refused = family->Prepare(job); !refused.empty()) {
        // The same list serves as before and after, so the text gives the refusal and then a
        // summary of 0 sent and all scales of the group unsent.
        const std::vector<PluScaleOutcome> untouched =
            PluStartingOutcomes(std::nullopt, kind, familyName, {}, list.Scales);
        if (allSent)
            *allSent = false;
        const std::string text = PluOutcomeText(untouched, untouched, {{}, refused, {}});
        core::LogWarn(text);
        return text;
    }

    // Steps 3 to 6: the records and the family's files.
    std::vector<std::string> fileNames;
    {
        core::LogInfo(tag + "开始生成传秤文件");
        // If making the files throws, the guard takes the hourglass or progress window down on the
        // way out.
        PluGenerationDisplayGuard display(env, *family);
        const std::shared_ptr<const model::TPosSaleParam> sale = params::GetPosSaleParam();
        const std::unique_ptr<model::TPolicyPromotionArray> promotions =
            PluPromotions(env, branch, *sale, *family);
        const std::shared_ptr<const model::TPosItemArray> items = PluItems(env);
        // Without items the family still makes its files, from zero records.
        const std::vector<PluRecord> records =
            items ? BuildPluRecords(branch, *items, *sale, promotions.get(), info.Grades)
                  : std::vector<PluRecord>();
        fileNames = family->Generate(job, records);
        // Taken down before the transfer starts, so the transfer runs without the hourglass or
        // progress window.
        display.Close();
        core::LogInfo((info.DoneTag.empty() ? tag : std::string(info.DoneTag)) + "完成生成传秤文件");
    }
    PluProcessMessages(env);

    // Step 7: the transfer, from the earlier record where it goes on.
    PluDownloadRecord record;
    record.Family = familyName;
    record.Time = PluFamilyNow(env);
    // Hashed after Generate, so the hashes describe the files of this run. Comparing them with the
    // stored ones decides whether an earlier download may go on.
    record.Files = PluDownloadRecord::HashFiles(env.Paths, fileNames);
    // The old record has to be loaded before the first Save below, which writes the record of the
    // same group.
    record.Scales = PluStartingOutcomes(
        PluDownloadRecord::Load(env.Paths, group), kind, familyName, record.Files, list.Scales);
    // A copy, because Transfer changes record.Scales in place and the summary needs the states
    // from before it.
    const std::vector<PluScaleOutcome> before = record.Scales;
    // Written before the transfer too, so a run that ends in the middle leaves its start.
    record.Save(env.Paths, group);
    TPluTransfer transfer;
    try {
        transfer = family->Transfer(job, record.Scales);
    } catch (...) {
        // Scales finished before the exception keep their state on disk, so the next manual run
        // can go on from there. The exception then goes on to the caller, and the flag guard there
        // still clears the flag.
        record.Save(env.Paths, group);
        throw;
    }
    record.Save(env.Paths, group);

    // Step 8: an operation log for what was sent.
    for (const std::string &memo : transfer.LogMemos)
        PluWriteLog(env, memo);
    std::string text = PluOutcomeText(before, record.Scales, transfer);
    if (!transfer.Failure.empty()) {
        // Nothing was sent, but the files are made: the manager learns where they are.
        std::string written;
        for (const std::string &name : fileNames) {
            // With the error code overload a path that cannot be examined counts as no file
            // instead of throwing.
            std::error_code missing;
            if (std::filesystem::is_regular_file(env.Paths.File(name), missing))
                written += (written.empty() ? "" : "、") + env.Paths.File(name).string();
        }
        // The paths go between the failure and the rest. A text of failure, line break and summary
        // becomes failure, line break, paths, line break, summary, since the cut-off remainder
        // begins with its own line break.
        if (!written.empty())
            text = transfer.Failure + "\r\n" + core::Format(kPluFilesWrittenText, written)
                   + text.substr(transfer.Failure.size());
    }
    if (allSent)
        *allSent =
            std::all_of(record.Scales.begin(), record.Scales.end(), [](const PluScaleOutcome &o) {
                return o.State == PluScaleState::Sent;
            });
    if (!text.empty())
        core::LogWarn(text);
    return text;
}

} // namespace

// Does not test whether special prices are in use; PluPromotions does that before it calls here.
std::unique_ptr<model::TPolicyPromotionArray> PluBranchPromotions(TPluDownloadEnv &env,
                                                                  const model::TBranch &branch)
{
    if (env.Promotions)
        return env.Promotions(branch);
    return localdb::GetPolicyPromotionService()->FindValidPolicy(branch.BookCode, branch.BranchNum);
}

// Puts the line break only between entries: "A" and then "B" give "A", CR LF, "B", with none at
// the start or the end.
void AppendPluMessage(std::string &message, const std::string &line)
{
    if (!message.empty())
        message += "\r\n";
    message += line;
}

// Compares the name in the info entry, which PluRunFamily gets from FindPluFamily, and not the raw
// setting. A new family needs a test here, or it runs as Toledo.
std::unique_ptr<IPluFamily> MakePluFamily(const PluFamilyInfo &info, TPluDownloadEnv &env)
{
    // The families with a routine of their own, by name; every other name runs as the Toledo
    // family.
    if (info.Name == "顶尖")
        return std::make_unique<AclasFamily>(info, env);
    if (info.Name == "顶尖LS6系列")
        return std::make_unique<AclasLs6Family>(info, env);
    if (info.Name == "SM-110")
        return std::make_unique<Sm110Family>(info, env);
    if (info.Name == "SM-120")
        return MakeSm120Family(info);
    if (info.Name == "SM-110N")
        return MakeSm110nFamily(info);
    if (info.Name == "太航")
        return MakeAcsFbFamily(info);
    if (info.Name == "大华TM-A")
        return MakeTmaFamily(info);
    if (info.Name == "容大RLS1000A")
        return MakeRls1000aFamily(info);
    if (info.Name == "碧彩SCII800")
        return MakeScii800Family(info);
    if (info.Name == "耐克斯MDS")
        return MakeMdsFamily(info);
    if (info.Name == "石田BC8000")
        return MakeBc8000Family(info);
    if (info.Name == "石田BC8000L")
        return MakeBc8000lFamily(info);
    if (info.Name == "MTScaleKey")
        return MakeMtScaleKeyFamily(info);
    if (info.Name == "友声TM-30A")
        return MakeTm30aFamily(info);
    if (info.Name == "壹佳一C-L-115FE")
        return MakeClFeFamily(info);
    if (info.Name == "迪宝i585")
        return MakeI585Family(info);
    return std::make_unique<ToledoPluFamily>(info, env);
}

std::string TransScale(TPluDownloadEnv &env,
                       const model::TBranch &branch,
                       const std::string &family,
                       int group,
                       PluDownloadKind kind)
{
    // Returns at once instead of waiting. Without a flag in the environment, a running download is
    // not noticed.
    if (env.Downloading && *env.Downloading)
        return kPluBusyText;
    // Has to be a named local: a temporary would be destroyed at the end of this statement and
    // clear the flag before the download began.
    PluDownloadFlagGuard flag(env.Downloading);
    return PluRunFamily(env, branch, family, group, kind, nullptr);
}

TPluAutoResult AutoDownloadScalePlu(TPluDownloadEnv &env,
                                    const model::TBranch &branch,
                                    const config::TPluConfig &pos,
                                    const config::THandyTerminal &handy)
{
    TPluAutoResult result;
    // The busy text is logged here as well as returned, unlike in TransScale, which only returns
    // it.
    if (env.Downloading && *env.Downloading) {
        core::LogWarn(kPluBusyText);
        result.AllSent = false;
        result.Text = kPluBusyText;
        return result;
    }
    // One guard covers both groups, so the flag does not drop between them and no manual download
    // can slip in.
    PluDownloadFlagGuard flag(env.Downloading);
    // A family PosConfig.xml leaves empty is taken from Config.xml, with its switch.
    const config::TPluProvider first = config::PluProviderOfGroup(&pos, &handy, 0);
    const config::TPluProvider second = config::PluProviderOfGroup(&pos, &handy, 1);
    // References into the two provider objects above, which must therefore stay alive to the end
    // of the function.
    const std::string &family1 = first.Family;
    const bool switch1 = first.AutoDownload;
    const std::string &family2 = second.Family;
    const bool switch2 = second.AutoDownload;

    const auto runGroup = [&](const std::string &family, int group) {
        // Starts as true because PluRunFamily leaves it untouched when the scale list is empty.
        bool allSent = true;
        const std::string text =
            PluRunFamily(env, branch, family, group, PluDownloadKind::Automatic, &allSent);
        PluProcessMessages(env);
        // Once a group has left a scale unsent the result stays false, even if the next group
        // succeeds.
        result.AllSent = result.AllSent && allSent;
        if (!text.empty())
            AppendPluMessage(result.Text, text);
    };
    // The early return sits inside this test, so a first group that has no family or is switched
    // off does not keep the second from running.
    if (!family1.empty() && switch1) {
        // An empty list of the first group ends the whole download.
        if (TMTPluConfig(env.Paths, 0).Scales.empty())
            return result;
        runGroup(family1, 0);
    }
    // An empty second list skips only this group. Unsent scales in the first group do not prevent
    // the second download.
    if (!family2.empty() && switch2 && !TMTPluConfig(env.Paths, 1).Scales.empty())
        runGroup(family2, 1);
    return result;
}

// Families with tool files of their own are matched by exact name and leave at once, so the Toledo
// test at the end sees only the other names.
void WritePluToolFiles(const config::AppPaths &paths,
                       std::string_view family,
                       const std::vector<TMTPlu> &scales)
{
    if (family == "耐克斯MDS") {
        WriteMdsToolFiles(paths, scales);
        return;
    }
    if (family == "大华TM-A") {
        WriteTmaToolFiles(paths, scales);
        return;
    }
    if (family == "碧彩SCII800") {
        WriteScii800ToolFiles(paths, scales);
        return;
    }
    if (family == "友声TM-30A") {
        WriteTm30aToolFiles(paths, scales);
        return;
    }
    if (family == "迪宝i585") {
        WriteI585ToolFiles(paths, scales);
        return;
    }
    // An empty family writes nothing. For the rest the entry found decides, not the name given, so
    // a name that resolves to the Toledo entry gets its files, and a family with another entry
    // gets none.
    if (!family.empty() && FindPluFamily(family).Name == kToledoFamilyName)
        WriteToledoToolFiles(paths, scales);
}

} // namespace devices::label_scales
