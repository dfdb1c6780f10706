// What the scale families share while they send: the progress window of a transfer, the
// pauses and message runs of the injected wait function, the download's clock, and the
// shelf-life text of the Teraoka files.
#pragma once

#include "core/TDateTime.h"

#include <chrono>
#include <memory>
#include <string>

namespace core {
class IProgress;
}

namespace devices::label_scales {

struct TPluDownloadEnv;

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

} // namespace devices::label_scales
