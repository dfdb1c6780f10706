// The bulk store of downloaded data sets: a member hands every row of its set to prepared
// statements (one INSERT per target table, one DELETE per table for replaced rows), all in one
// transaction, so a set is stored whole or not at all. The scripts of a member keep their
// batches of more than 10000 lines for the progress lines only. A member with a digest skips
// a set whose digest equals the stored one and stores the new digest in the same
// transaction; a failed digest write is logged and the data still commits. When a set fails,
// the lines of the batch in progress are dumped as readable SQL into the member's file.
#pragma once

#include "localdb/DaoEngine.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace soci {
class session;
}

namespace localdb {

//! The log texts and the dump file of one script of a member.
struct TBulkTexts
{
    std::string BatchStart; //!< logged with the line count before a batch is run
    std::string BatchEnd;   //!< logged with the line count after it
    std::string LastStart;  //!< logged with the line count before the last batch (empty: none)
    std::string LastEnd;    //!< logged after the last batch, without a count (empty: none)
    std::string DumpFile;   //!< the dump of a failure, in DumpFolder()
};

//! The digest of a member's set: whether it equals the stored one, and the write of the new
//! one; DigestError prefixes the message of a failed write in the error log.
struct TBulkDigest
{
    std::function<bool()> Unchanged;
    std::function<void()> Store;
    std::string DigestError;
};

class TBulkStore
{
public:
    //! More than this many lines in a script end a batch after the element that brought them.
    static constexpr std::size_t kBatchLines = 10000;

    //! Runs `fill` in one transaction of the session. With a digest whose Unchanged answers
    //! true nothing is run or logged. A failure dumps the script in progress and is raised
    //! again; nothing of the set is stored.
    static void Store(soci::session &session,
                      const TBulkDigest *digest,
                      const std::function<void(TBulkStore &)> &fill);

    soci::session &Session() { return m_session; }

    //! A prepared INSERT into the table, kept by the store for the rest of the call (so that a
    //! dump can still render its lines); `fixed` adds columns of one value for every row.
    TDaoTable::TWriter &Writer(const TDaoTable &table, std::vector<TSqlParam> fixed = {});
    //! A prepared UPDATE of the table's row by its key, kept likewise; `fixed` sets columns of
    //! one value for every row.
    TDaoTable::TWriter &UpdateWriter(const TDaoTable &table, std::vector<TSqlParam> fixed = {});
    //! A prepared DELETE FROM the table WHERE where, kept likewise.
    TDaoTable::TDeleter &Deleter(const TDaoTable &table,
                                 std::string_view where,
                                 std::vector<TSqlParam> params);

    //! The lines that follow belong to a new script with these texts.
    void BeginScript(TBulkTexts texts);
    void Insert(TDaoTable::TWriter &writer, const model::TROComplexType &record);
    //! A line of an UpdateWriter.
    void Update(TDaoTable::TWriter &writer, const model::TROComplexType &record)
    {
        Insert(writer, record);
    }
    //! As Insert, for a row the member made for the store (a copy with its parent's number):
    //! the store keeps it as long as a dump may need it.
    void Insert(TDaoTable::TWriter &writer, std::unique_ptr<model::TROComplexType> record);
    void Delete(TDaoTable::TDeleter &deleter, std::vector<TSqlValue> values);
    //! After the lines of one element: a batch ends when the script holds more than
    //! kBatchLines lines.
    void EndElement();
    //! The last batch of the script and its log lines.
    void EndScript();
    //! The lines of the batch in progress (for members that cut and log batches themselves).
    std::size_t BatchLines() const { return m_lines.size(); }
    //! Ends the batch in progress without a log line: a later failure dumps only the lines
    //! that follow.
    void EndBatch() { m_lines.clear(); }

    TBulkStore(const TBulkStore &) = delete;
    TBulkStore &operator=(const TBulkStore &) = delete;

private:
    explicit TBulkStore(soci::session &session);
    void Fail(const std::exception &error);

    //! One line of the batch in progress, rendered only for a dump.
    struct TLine
    {
        TDaoTable::TWriter *Writer = nullptr;
        const model::TROComplexType *Record = nullptr;
        TDaoTable::TDeleter *Deleter = nullptr;
        std::vector<TSqlValue> Values;
        std::unique_ptr<model::TROComplexType> Owned; //!< the record, when the store keeps it
    };

    soci::session &m_session;
    TBulkTexts m_texts;
    std::vector<TLine> m_lines;
    std::vector<std::unique_ptr<TDaoTable::TWriter>> m_writers;
    std::vector<std::unique_ptr<TDaoTable::TDeleter>> m_deleters;
};

} // namespace localdb
