/*
 * Gives the scale families their common steps: progress display, waiting, the clock, small text
 * rules, starting a maker's program and marking outcomes. Prompt, wait function, clock, launcher
 * and libraries come from the download environment, and each may be absent: display and waiting
 * then do nothing, the clock falls back to the system's, and a missing launcher or library is
 * reported as a failure.
 */
#include "devices/label_scales/families/PluFamilySupport.h"

#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "devices/label_scales/PluDownload.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "platform/ProcessLauncher.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace devices::label_scales {

PluFamilyProgress::PluFamilyProgress(TPluDownloadEnv &env, const std::string &title)
{
    if (env.Prompt)
        m_progress = env.Prompt->progress(title, 100);
}

PluFamilyProgress::~PluFamilyProgress()
{
    Close();
}

// The position is remembered even without a window, so a later call with -1 changes the title and
// leaves the bar where it was.
void PluFamilyProgress::Set(int position, const std::string &title)
{
    if (position >= 0)
        m_position = position;
    if (m_progress)
        m_progress->set(m_position, title);
}

// May be called repeatedly: the pointer is reset after the first time, so the destructor does
// nothing more after an explicit Close.
void PluFamilyProgress::Close()
{
    if (m_progress) {
        m_progress->close();
        m_progress.reset();
    }
}

void PluFamilyWait(TPluDownloadEnv &env, std::chrono::milliseconds pause)
{
    if (env.Wait)
        env.Wait(pause);
}

core::TDateTime PluFamilyNow(const TPluDownloadEnv &env)
{
    return env.Clock ? env.Clock->Now() : core::Now();
}

std::string PluShelfLifeText(int days)
{
    return days >= 0 ? std::to_string(days) : std::string();
}

// Counts characters, not bytes: after each lead byte the loop takes in all continuation bytes
// (10xxxxxx). "é12" cut to 2 gives "é1", three bytes. A shorter number comes back whole.
std::string PluNumberCut(const std::string &plu, std::size_t count)
{
    std::size_t end = 0;
    for (std::size_t seen = 0; end < plu.size() && seen < count; ++seen) {
        ++end;
        while (end < plu.size() && (static_cast<unsigned char>(plu[end]) & 0xC0) == 0x80)
            ++end;
    }
    return plu.substr(0, end);
}

int PluShelfLifeOrOne(int days)
{
    return days > 0 ? days : 1;
}

// Looks for the file before starting it, so that callers can tell a program that is not installed
// from one that would not start.
PluToolStart StartPluTool(TPluDownloadEnv &env, const char *program, std::vector<std::string> args)
{
    const std::filesystem::path tool = env.Paths.File(program);
    if (!std::filesystem::exists(tool))
        return PluToolStart::Missing;
    const platform::ProcessRequest request{tool, std::move(args), env.Paths.ProgramDir()};
    if (!env.Launcher || !env.Launcher->Start(request)) {
        core::LogError(std::string(program) + "程序启动失败");
        return PluToolStart::Failed;
    }
    return PluToolStart::Started;
}

TPluTransfer HandOverToPluTool(TPluJob &job,
                               std::vector<PluScaleOutcome> &outcomes,
                               const char *program,
                               const char *missingText,
                               const char *memo)
{
    TPluDownloadEnv &env = job.Env;
    PluFamilyProgress progress(env, "正在下载到条码秤");
    progress.Set(-1, "正在下载到条码秤");
    switch (StartPluTool(env, program)) {
    case PluToolStart::Missing:
        progress.Close();
        core::LogError(missingText);
        if (env.Prompt)
            env.Prompt->systemBox("提示", missingText, core::SystemIcon::Information);
        // The operator has seen the box, so the answer is empty and no outcome is touched.
        return {};
    case PluToolStart::Failed:
        return {{}, std::string(program) + "程序启动失败", {}};
    case PluToolStart::Started:
        break;
    }
    // The program sends on its own and answers nothing the till reads: handed over counts as
    // sent.
    for (PluScaleOutcome &o : outcomes)
        o.State = PluScaleState::Sent;
    return {{memo}, {}, {}};
}

std::string
PluLoadLibrary(TPluDownloadEnv &env, bool (VendorLibraryRegistry::*load)(), const char *absentText)
{
    // The registry is tested first; the loader is called through the member pointer only when
    // there is one.
    if (!env.Libraries || !(env.Libraries->*load)())
        return absentText;
    return {};
}

void PluRefusedForAll(TPluDownloadEnv &env,
                      PluFamilyProgress &progress,
                      std::vector<PluScaleOutcome> &outcomes,
                      const std::string &reason)
{
    if (env.Prompt)
        env.Prompt->systemBox("提示", "条码秤下发失败！", core::SystemIcon::Warning);
    progress.Close();
    // Scales already sent keep their state, so the refusal does not undo them.
    for (PluScaleOutcome &o : outcomes)
        if (o.State != PluScaleState::Sent) {
            o.State = PluScaleState::Failed;
            o.Reason = reason;
        }
}

// With a maximum of 99, "12A" gives 12, "A1" gives 0 and "250" gives 1.
int PluFirstScaleLabel(const std::vector<TMTPlu> &scales, int maximum)
{
    if (scales.empty() || scales.front().PluType.empty())
        return 1;
    long long value = 0;
    for (const char c : scales.front().PluType) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            break;
        // Past the maximum the value no longer matters: it becomes 1.
        value = std::min<long long>(value * 10 + (c - '0'), static_cast<long long>(maximum) + 1);
    }
    return value > maximum ? 1 : static_cast<int>(value);
}

} // namespace devices::label_scales
