// A till killed at a point its road really passes: right after the road wrote an entry of a kind
// at a stage. The journal's files as they were at that moment are what the next start finds;
// whatever the road wrote after it is put back as the kill left it once the run ends. The row
// fails every call of the centre the killed till would not have made after that point.
#pragma once

#include "params/money/MoneyJournal.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace conformance {

class TKillAfterWrite
{
public:
    //! `killed` is called at the kill: where the row makes the centre fail every later call.
    TKillAfterWrite(std::string kind, params::TMoneyStage stage, std::filesystem::path keep,
                    std::function<void()> killed)
        : m_kind(std::move(kind))
        , m_stage(stage)
        , m_keep(std::move(keep))
        , m_killed(std::move(killed))
        , m_watch([this](const params::TMoneyEntry &entry, const std::filesystem::path &folder) {
            if (m_folder || entry.Kind != m_kind || entry.Stage != m_stage)
                return;
            std::filesystem::remove_all(m_keep);
            std::filesystem::copy(folder, m_keep, std::filesystem::copy_options::recursive);
            m_folder = folder;
            m_killed();
        })
    {}

    //! Leaves the journal's files as they were right after that write; false when the road never
    //! wrote the kind at that stage (the row then does not meet the case).
    bool LeaveTheFiles() const
    {
        if (!m_folder)
            return false;
        std::filesystem::remove_all(*m_folder);
        std::filesystem::copy(m_keep, *m_folder, std::filesystem::copy_options::recursive);
        return true;
    }

private:
    std::string m_kind;
    params::TMoneyStage m_stage;
    std::filesystem::path m_keep;
    std::function<void()> m_killed;
    std::optional<std::filesystem::path> m_folder;
    params::TMoneyKindsWritten m_watch;
};

} // namespace conformance
