// The files an older till's card-operation journal ("CardOpJournal") left: the same lines as this
// till's journal writes, under that till's own stage names and without what it did not know (a
// peer, an amount of its own, details). A row over an older till's operation writes its files
// here, and the login of this till takes them in as the upgrade does.
#pragma once

#include "params/money/MoneyJournal.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace conformance {

//! The older till's name of a stage: it numbered an operation "intent" and knew no stage for the
//! charge after it; "paid" once the money was taken.
inline const char *OlderTillStageName(params::TMoneyStage stage)
{
    switch (stage) {
    case params::TMoneyStage::Numbered:
        return "intent";
    case params::TMoneyStage::Central:
        return "central";
    case params::TMoneyStage::Local:
        return "local";
    case params::TMoneyStage::Card:
        return "card";
    default:
        return "paid";
    }
}

//! The older till's journal folder of the program folder.
inline std::filesystem::path OlderTillJournal(const std::filesystem::path &programDir)
{
    return programDir / "CardOpJournal";
}

//! Writes (or replaces) the entry's file as the older till wrote it at that stage.
inline void WriteOlderTillFile(const std::filesystem::path &programDir,
                               params::TMoneyEntry entry,
                               params::TMoneyStage stage)
{
    entry.Stage = params::TMoneyStage::Numbered;
    entry.Peer.clear();
    entry.Amount.reset();
    entry.KindText.clear();
    entry.Details.clear();
    entry.Bytes.clear();
    std::string text = params::TMoneyJournal::Encode(entry);
    const std::string numbered = "\"stage\":\"numbered\"";
    text.replace(text.find(numbered),
                 numbered.size(),
                 std::string("\"stage\":\"") + OlderTillStageName(stage) + "\"");
    const std::filesystem::path folder = OlderTillJournal(programDir);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / params::TMoneyJournal::FileNameOf(entry.Kind, entry.DocumentNum),
                  std::ios::binary | std::ios::trunc)
        << text;
}

//! The older till's files not taken in yet.
inline int OlderTillFilesLeft(const std::filesystem::path &programDir)
{
    int count = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator it(OlderTillJournal(programDir), error), end;
         !error && it != end;
         it.increment(error))
        count += it->is_regular_file() ? 1 : 0;
    return count;
}

} // namespace conformance
