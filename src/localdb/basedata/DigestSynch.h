// The two ways a local service stores a download of one data kind into its tables:
// `SynchronizeReplacing`, the digest-guarded replacement of the book's rows (nothing is written
// when the download's digest equals the stored one; otherwise the book's rows are deleted, every
// element is inserted and the new digest is stored, all in one transaction), and
// `SynchronizeEach`, which saves every element by its key in one transaction without a digest.
// A failure rolls the whole download back: the old rows and the old digest stay.
#pragma once

#include "localdb/LocalService.h"
#include "localdb/basedata/BranchResourceFBDao.h"
#include "model/sync.h"

#include <functional>
#include <memory>
#include <string>

namespace soci {
class session;
}

namespace localdb {

//! The log texts and the digest row of one service's download.
struct TSynchTexts
{
    //! Logged (INFO) with the element count on every call; empty: none.
    std::string Download;
    //! Logged (INFO) with the element count when the download is stored; empty: none.
    std::string Save;
    //! The Save text comes after the commit instead of before the transaction.
    bool SaveAfterCommit = false;
    //! The digest row is the data kind's name followed by this suffix.
    std::string DigestSuffix = TSynchDigest::kDefaultSuffix;
    //! Logged (INFO) with the count once the rows and the digest are written, before the commit;
    //! empty: none.
    std::string Stored = {};
};

//! The digest-guarded replacement. `replace` deletes the book's rows and inserts the elements;
//! it runs inside the transaction that then stores the digest.
void SynchronizeReplacing(soci::session &session,
                          const model::TSynchBasic &download,
                          int count,
                          const TSynchTexts &texts,
                          const std::function<void()> &replace);

//! The digest-guarded replacement through a table object: `DeleteByBook` of the download's book,
//! then `Insert` of a copy of every element in array order (the download stays as it came).
template <class TDao, class TArray>
void SynchronizeBook(soci::session &session,
                     const model::TSynchBasic &download,
                     const TArray *elements,
                     TDao &dao,
                     const TSynchTexts &texts)
{
    const int count = elements ? elements->Count() : 0;
    SynchronizeReplacing(session, download, count, texts, [&] {
        dao.DeleteByBook(download.SystemBookCode);
        for (int i = 0; i < count; ++i) {
            auto copy = elements->GetItems(i)->Clone();
            dao.Insert(static_cast<typename TDao::Record &>(*copy));
        }
    });
}

//! `SaveOrUpdate` of a copy of every element in one transaction, no digest.
template <class TDao, class TArray>
void SynchronizeEach(soci::session &session, const TArray *elements, TDao &dao)
{
    WithTransaction(session, [&] {
        const int count = elements ? elements->Count() : 0;
        for (int i = 0; i < count; ++i) {
            auto copy = elements->GetItems(i)->Clone();
            dao.SaveOrUpdate(static_cast<typename TDao::Record &>(*copy));
        }
    });
}

} // namespace localdb
