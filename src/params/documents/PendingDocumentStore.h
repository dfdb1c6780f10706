// The documents the till is sending to the business server, kept on disk until the server's
// answer says what became of them: one JSON file per document (its kind, the till's key, the
// document as sent, when, and whether it is still "sending" or its outcome is "unknown") in
// the program's folder "PendingDocs". A file is written whole or not at all, readable by the
// till's user only, and removed once the save is confirmed or refused.
#pragma once

#include "config/AppPaths.h"
#include "core/TDateTime.h"
#include "params/money/MoneyJournal.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace params {

struct TPendingDocument
{
    std::string Kind;
    std::string Key;
    nlohmann::json Document;
    core::TDateTime Time;
    //! "sending" or "unknown".
    std::string State;
};

class PendingDocumentStore
{
public:
    static constexpr const char *kSending = "sending";
    static constexpr const char *kUnknown = "unknown";

    PendingDocumentStore(const config::AppPaths &paths, const core::IClock &clock);

    std::filesystem::path Folder() const { return m_folder; }
    //! Writes (or replaces) the entry of that kind and key, stamped with the clock's time.
    //! Raises core::EInOutError when it cannot be written.
    void Put(const std::string &kind, const std::string &key, const nlohmann::json &document,
             const std::string &state);
    //! The entry; nothing when there is none or its file cannot be read as one.
    std::optional<TPendingDocument> Find(const std::string &kind, const std::string &key) const;
    //! Every readable entry, by file name.
    std::vector<TPendingDocument> All() const;
    //! Removes the entry (nothing when there is none).
    void Remove(const std::string &kind, const std::string &key);

private:
    std::filesystem::path FileOf(const std::string &kind, const std::string &key) const;

    std::filesystem::path m_folder;
    const core::IClock &m_clock;
};

//! The store as a road of the one money resolve: nothing is resolved by itself (each kind's own
//! screen reads its document back before it sends anything), but every entry still held is named
//! at the login with its kind, its number and the money its document carries.
TMoneyRoad PendingDocumentsRoad(const config::AppPaths &paths);

} // namespace params
