// What the scale families share while they send: the progress window of a transfer, the
// pauses and message runs of the injected wait function, the download's clock, and the
// shelf-life text of the Teraoka files, the makers' programs started from the program folder,
// and the label number some families take from the first scale's type.
#pragma once

#include "core/TDateTime.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace core {
class IProgress;
}

namespace devices {
class VendorLibraryRegistry;
}

namespace devices::label_scales {

struct TPluDownloadEnv;
struct TPluJob;
struct TPluTransfer;
struct TMTPlu;
struct PluScaleOutcome;

//! The progress window of one transfer, taken down on every way out. Without a prompt it
//! shows nothing.
class PluFamilyProgress
{
public:
    PluFamilyProgress(TPluDownloadEnv &env, const std::string &title);
    ~PluFamilyProgress();
    PluFamilyProgress(const PluFamilyProgress &) = delete;
    PluFamilyProgress &operator=(const PluFamilyProgress &) = delete;

    //! Moves the bar and shows the title; -1 keeps the position.
    void Set(int position, const std::string &title);
    void Close();

private:
    std::unique_ptr<core::IProgress> m_progress;
    int m_position = 0;
};

//! Pending window messages run (0) or the download pauses with them running.
void PluFamilyWait(TPluDownloadEnv &env, std::chrono::milliseconds pause = std::chrono::milliseconds(0));
//! The download's clock (the system clock when none is injected).
core::TDateTime PluFamilyNow(const TPluDownloadEnv &env);
//! The days in decimal, empty for a negative value.
std::string PluShelfLifeText(int days);
//! The first `count` characters of the PLU number (whole UTF-8 characters).
std::string PluNumberCut(const std::string &plu, std::size_t count);
//! The days, 1 for an item without shelf life (0 or less).
int PluShelfLifeOrOne(int days);

enum class PluToolStart { Started, Missing, Failed };
//! Starts a maker's program of the program folder by its absolute path with the program
//! folder as working folder, never through a shell; the till does not wait for it.
PluToolStart
StartPluTool(TPluDownloadEnv &env, const char *program, std::vector<std::string> args = {});

//! Hands the download over to a maker's program that sends it on its own ("耐克斯MDS",
//! "石田BC8000"): started, every scale counts as sent and `memo` is logged; missing, the box
//! `missingText` and nothing else (the scales stay not reached).
TPluTransfer HandOverToPluTool(TPluJob &job,
                               std::vector<PluScaleOutcome> &outcomes,
                               const char *program,
                               const char *missingText,
                               const char *memo);

//! Loads the family's library before anything is made: empty when it is there, else
//! `absentText`, which ends the download (the loader has shown its own text).
std::string
PluLoadLibrary(TPluDownloadEnv &env, bool (VendorLibraryRegistry::*load)(), const char *absentText);

//! The one answer of a transfer for every scale was a refusal: the box "条码秤下发失败！"
//! (a warning), the window down, and every scale not sent yet failed with `reason`.
void PluRefusedForAll(TPluDownloadEnv &env,
                      PluFamilyProgress &progress,
                      std::vector<PluScaleOutcome> &outcomes,
                      const std::string &reason);

//! 1, or the leading digits of the first scale's `PluType` read as a number when it has one
//! (0 without digits), 1 again above `maximum`.
int PluFirstScaleLabel(const std::vector<TMTPlu> &scales, int maximum);

} // namespace devices::label_scales
