// The documents the till is sending to the business server, kept until the server's answer says
// what became of them: each is an entry of the money journal (its kind, the till's key as the
// entry's number, the money the document carries, the document itself as the entry's details,
// stage in flight while "sending" and unknown once its outcome is "unknown"), written whole or
// not at all and removed once the save is confirmed or refused. The login's one resolve names
// them as it names every entry of the journal. The files an older till kept in its folder
// "PendingDocs" are taken into the journal once.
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
    //! The caller's word for where it stands ("sending", "unknown"; other income's payment
    //! "paying" and "paid", its local copy "saved"), kept as the entry's stage of the journal.
    std::string State;
};

class PendingDocumentStore
{
public:
    static constexpr const char *kSending = "sending";
    static constexpr const char *kUnknown = "unknown";

    //! Takes the older till's files into the journal first.
    PendingDocumentStore(const config::AppPaths &paths, const core::IClock &clock);

    //! The journal's folder, where the entries are.
    std::filesystem::path Folder() const { return m_journal.Folder(); }
    //! Writes (or replaces) the entry of that kind and key, stamped with the clock's time.
    //! Raises core::EInOutError when it cannot be written, core::Exception for an empty kind or
    //! key (nothing is written).
    void Put(const std::string &kind, const std::string &key, const nlohmann::json &document,
             const std::string &state);
    //! The entry; nothing when there is none or its file cannot be read as one.
    std::optional<TPendingDocument> Find(const std::string &kind, const std::string &key) const;
    //! Every readable document entry of the journal, by file name.
    std::vector<TPendingDocument> All() const;
    //! Removes the entry (nothing when there is none).
    void Remove(const std::string &kind, const std::string &key);

private:
    TMoneyJournal m_journal;
    const core::IClock &m_clock;
};

//! A document's entry as the login names it (its kind's name, its key as the number, the money it
//! carries, its time): what a road that completes it tells the one resolve.
TOpenMoneyOp PendingDocumentOp(const TPendingDocument &document);

//! The peer of a pending document's entry: what tells the store's entries from the journal's
//! others.
inline constexpr const char *kPendingDocumentPeer = "business centre";

//! Takes the files an older till left in its folder "PendingDocs" into the journal: each readable
//! one is written as an entry (unless the journal holds one of its kind and key already: that is
//! the newer) and then deleted; an unreadable one is moved into the journal's folder, where the
//! journal's resolve sets it aside as bad and names it. A crash between the two steps leaves the
//! older file and the entry, and the next call only deletes the file. The number taken in.
int AdoptOlderPendingDocuments(const config::AppPaths &paths);

//! The store as a road of the one money resolve. Nothing is read back by itself (each kind's own
//! screen reads its document back before it sends anything): the road's resolve only takes an
//! older till's files in. Its entries are the journal's, named at the login with the journal's
//! others with their kind, number and the money the document carries; `Open` lists them as the
//! journal names them, and an older till's file the journal could not take in yet (its write
//! failed) as the file gives it.
TMoneyRoad PendingDocumentsRoad(const config::AppPaths &paths);

} // namespace params
