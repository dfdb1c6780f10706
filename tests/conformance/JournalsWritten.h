// The money journals a row's road wrote into while a case ran, by their program folders: where a
// case looks for what is left for a person to close by hand.
#pragma once

#include "params/money/MoneyClosing.h"
#include "params/money/MoneyJournal.h"

#include <filesystem>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace conformance {

//! The journals the road wrote into, by their program folders (seen at each write).
class TJournalsWritten
{
public:
    TJournalsWritten()
        : m_watch([this](const params::TMoneyEntry &, const std::filesystem::path &folder) {
            // (the checks of findings kept aside are no journal of the till's open operations)
            if (folder.string().find(params::kClosedByHandFolder) != std::string::npos)
                return;
            std::lock_guard lock(m_mutex);
            m_programDirs.insert(folder.parent_path());
        })
    {}
    std::vector<std::filesystem::path> ProgramDirs()
    {
        std::lock_guard lock(m_mutex);
        return {m_programDirs.begin(), m_programDirs.end()};
    }

private:
    std::mutex m_mutex;
    std::set<std::filesystem::path> m_programDirs;
    params::TMoneyKindsWritten m_watch;
};

//! What the journals the road wrote into hold for a person to close, each with its program folder.
inline std::vector<std::pair<std::filesystem::path, params::TOpenMoneyOp>> LeftForAPerson(TJournalsWritten &journals)
{
    std::vector<std::pair<std::filesystem::path, params::TOpenMoneyOp>> left;
    for (const std::filesystem::path &dir : journals.ProgramDirs())
        for (params::TOpenMoneyOp &op : params::HandClosableMoneyOps(params::TMoneyJournal(dir)))
            left.emplace_back(dir, std::move(op));
    return left;
}

} // namespace conformance
