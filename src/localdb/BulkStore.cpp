#include "localdb/BulkStore.h"

#include "core/Logging.h"
#include "localdb/FailureDump.h"
#include "localdb/LocalService.h"
#include "model/runtime/TROComplexType.h"

#include <soci/soci.h>

#include <exception>

namespace localdb {

TBulkStore::TBulkStore(soci::session &session)
    : m_session(session)
{}

void TBulkStore::Store(soci::session &session,
                       const TBulkDigest *digest,
                       const std::function<void(TBulkStore &)> &fill)
{
    if (digest && digest->Unchanged && digest->Unchanged())
        return;
    TBulkStore store(session);
    try {
        WithTransaction(session, [&] {
            fill(store);
            if (digest && digest->Store) {
                // a failed statement undoes only itself: the data still commits, and the next
                // download of the same set is stored again
                try {
                    digest->Store();
                } catch (const std::exception &e) {
                    core::LogError(digest->DigestError + e.what());
                }
            }
        });
    } catch (const std::exception &e) {
        store.Fail(e);
        throw;
    }
}

TDaoTable::TWriter &TBulkStore::Writer(const TDaoTable &table, std::vector<TSqlParam> fixed)
{
    m_writers.push_back(fixed.empty() ? std::make_unique<TDaoTable::TWriter>(
                                            table, m_session, TDaoTable::TWriter::TMode::Insert)
                                      : std::make_unique<TDaoTable::TWriter>(
                                            table, m_session, std::move(fixed)));
    return *m_writers.back();
}

TDaoTable::TWriter &TBulkStore::UpdateWriter(const TDaoTable &table, std::vector<TSqlParam> fixed)
{
    m_writers.push_back(std::make_unique<TDaoTable::TWriter>(
        table, m_session, TDaoTable::TWriter::TMode::Update, std::move(fixed)));
    return *m_writers.back();
}

TDaoTable::TDeleter &TBulkStore::Deleter(const TDaoTable &table,
                                         std::string_view where,
                                         std::vector<TSqlParam> params)
{
    m_deleters.push_back(
        std::make_unique<TDaoTable::TDeleter>(table, m_session, where, std::move(params)));
    return *m_deleters.back();
}

void TBulkStore::BeginScript(TBulkTexts texts)
{
    m_texts = std::move(texts);
    m_lines.clear();
}

void TBulkStore::Insert(TDaoTable::TWriter &writer, const model::TROComplexType &record)
{
    m_lines.push_back(TLine{&writer, &record, nullptr, {}, nullptr});
    writer.Run(record);
}

void TBulkStore::Insert(TDaoTable::TWriter &writer, std::unique_ptr<model::TROComplexType> record)
{
    const model::TROComplexType &row = *record;
    m_lines.push_back(TLine{&writer, &row, nullptr, {}, std::move(record)});
    writer.Run(row);
}

void TBulkStore::Delete(TDaoTable::TDeleter &deleter, std::vector<TSqlValue> values)
{
    deleter.Run(values);
    m_lines.push_back(TLine{nullptr, nullptr, &deleter, std::move(values), nullptr});
}

void TBulkStore::EndElement()
{
    if (m_lines.size() <= kBatchLines)
        return;
    const std::string count = std::to_string(m_lines.size());
    core::LogInfo(m_texts.BatchStart + count);
    core::LogInfo(m_texts.BatchEnd + count);
    m_lines.clear();
}

void TBulkStore::EndScript()
{
    if (!m_texts.LastStart.empty())
        core::LogInfo(m_texts.LastStart + std::to_string(m_lines.size()));
    if (!m_texts.LastEnd.empty())
        core::LogInfo(m_texts.LastEnd);
    m_lines.clear();
    m_texts = {};
}

void TBulkStore::Fail(const std::exception &error)
{
    if (m_texts.DumpFile.empty())
        return;
    // the database's own message: the statement and its values follow as the dump's lines,
    // where the secret columns are masked
    const auto *database = dynamic_cast<const soci::soci_error *>(&error);
    std::string dump =
        "-- " + (database ? database->get_error_message() : std::string(error.what())) + "\n";
    try {
        for (const TLine &line : m_lines)
            dump += (line.Writer ? line.Writer->SqlText(*line.Record)
                                 : line.Deleter->SqlText(line.Values))
                    + "\n";
    } catch (const std::exception &e) {
        dump += "-- " + std::string(e.what()) + "\n";
    }
    // a dump that cannot be written is logged; the caller sees the original error
    WriteFailureDump(m_texts.DumpFile, dump);
}

} // namespace localdb
