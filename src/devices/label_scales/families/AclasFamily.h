// The Aclas network scales ("顶尖"): DUVACLAS.TXT, a tab-separated PLU list with a header line,
// sent to each scale in turn through AclasSDK.dll. The library runs each task in its own
// background and reports through a call-back from its thread; the download waits for the end of
// each task, a bounded time, and reports every scale by its outcome.
#pragma once

#include "core/TDateTime.h"
#include "devices/label_scales/PluDownload.h"

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace devices::label_scales {

//! How long one scale's task may run before the scale counts as failed.
inline constexpr std::chrono::milliseconds kAclasTaskTimeout{120000};
//! How often the waiting side looks at the task's state.
inline constexpr std::chrono::milliseconds kAclasTaskPoll{10};

//! The 59 column names of the header line.
const std::vector<std::string> &AclasColumnNames();

//! The lines of DUVACLAS.TXT: the header, then one line per record. `producedAt` is the start
//! of the generation; `chooseBarType` the sale parameter (2 and 3 change the barcode type).
std::vector<std::string> AclasDuvaclasLines(const std::vector<PluRecord> &records,
                                            const std::string &weightPrefix,
                                            int chooseBarType,
                                            core::TDateTime producedAt);

//! The state of the running task, shared by the library's call-back (its own thread) and the
//! waiting side; everything under one lock.
class AclasTaskState
{
public:
    struct Snapshot
    {
        bool Busy = false;
        //! The final status: 0 done, another value the library's error code.
        int Status = 0;
        int Position = 0;
        int Maximum = 0;
        //! A progress report came since the last look.
        bool Moved = false;
    };

    void Start();
    //! The call-back: 1 moves the progress, any other status ends the task.
    void Report(int status, int position, int maximum);
    //! The state, and the progress marked as seen.
    Snapshot Take();

private:
    std::mutex m_lock;
    Snapshot m_state;
};

class AclasFamily final : public IPluFamily
{
public:
    AclasFamily(const PluFamilyInfo &info, TPluDownloadEnv &env);

    const PluFamilyInfo &Info() const override { return m_info; }
    std::string GenerationTitle() const override { return "正在生成传输文件DUVACLAS.TXT"; }
    std::vector<std::string> Generate(TPluJob &job, const std::vector<PluRecord> &records) override;
    TPluTransfer Transfer(TPluJob &job, std::vector<PluScaleOutcome> &outcomes) override;
    void WriteToolFiles(const config::AppPaths &, const std::vector<TMTPlu> &) override {}

private:
    const PluFamilyInfo &m_info;
    TPluDownloadEnv &m_env;
};

} // namespace devices::label_scales
