#include "devices/label_scales/families/PluFamilySupport.h"

#include "core/prompt/IPrompt.h"
#include "devices/label_scales/PluDownload.h"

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

void PluFamilyProgress::Set(int position, const std::string &title)
{
    if (position >= 0)
        m_position = position;
    if (m_progress)
        m_progress->set(m_position, title);
}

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

} // namespace devices::label_scales
