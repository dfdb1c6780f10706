// The money journals a row's road wrote into while a case ran, by their program folders: where a
// case looks for what is left for a person to close by hand.
#pragma once

#include "MoneyRoadTable.h"
#include "params/money/MoneyClosing.h"
#include "params/money/MoneyJournal.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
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

//! A business day passes over every finding that waits for its read-back.
inline void ADayPasses(const std::vector<std::filesystem::path> &dirs)
{
    for (const std::filesystem::path &dir : dirs) {
        const params::TMoneyJournal journal(dir);
        for (const std::filesystem::path &file : journal.Files()) {
            params::TMoneyEntry entry = params::TMoneyJournal::Read(file);
            if (entry.Details.find(params::kClosedByHandDetail) == std::string::npos)
                continue;
            services::TJsonValue details = params::MoneyDetailsOf(entry);
            const auto earlier = [](services::TJsonValue &closing) {
                if (closing.is_object() && closing.value("waits", false))
                    closing["time"] = "2000-01-01 09:00:00";
            };
            if (details.contains(params::kClosedByHandDetail))
                earlier(details[params::kClosedByHandDetail]);
            if (details.contains("closedByHandSteps") && details["closedByHandSteps"].is_object())
                for (auto &[step, closing] : details["closedByHandSteps"].items())
                    earlier(closing);
            params::KeepMoneyDetails(entry, details);
            journal.Write(entry);
        }
    }
}

//! Every operation still open in the journals has one way to settle: its road reads it back by
//! itself (unless `closableByAManager`), or a person's finding of it (of each step) is offered, or
//! it names the rule that settles it instead; none is left with a finding taken and nothing that
//! finishes it.
inline void ExpectEveryOpenOpHasAWayToSettle(const std::vector<std::filesystem::path> &dirs, const char *when,
                                             bool closableByAManager = false)
{
    for (const std::filesystem::path &dir : dirs) {
        const params::TMoneyJournal journal(dir);
        const std::vector<params::TOpenMoneyOp> offered = params::HandClosableMoneyOps(journal);
        for (const params::TOpenMoneyOp &op : params::OpenMoneyOps(journal)) {
            const bool isOffered = std::any_of(offered.begin(), offered.end(), [&](const params::TOpenMoneyOp &o) {
                return o.JournalFile == op.JournalFile;
            });
            EXPECT_TRUE(isOffered || !op.NotForAFinding.empty() || (!closableByAManager && op.ReadBackByItself))
                << when << ": " << params::MoneyOpLine(op)
                << (closableByAManager ? " cannot be closed by a manager" : " has no way to settle");
        }
    }
}

//! Whether the texts tell the peer's answer that differed from a person's finding, with the
//! operation's number and amount in the same text; true for no texts at all (a row whose login
//! shows the cashier nothing is held to the ledgers alone).
inline bool TellsTheDifferenceIfAnything(const std::vector<std::string> &texts, const IMoneyRoad &road)
{
    std::vector<std::string> notices;
    std::copy_if(texts.begin(), texts.end(), std::back_inserter(notices), [](const std::string &text) {
        return text.find("以下操作经对方核实与人工核实结果不符") != std::string::npos;
    });
    return texts.empty() || NamesTheOperation(notices, road);
}

} // namespace conformance
