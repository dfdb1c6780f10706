/*
 * Numbers and inserts document rows, builds the conditions that pick one shift's rows, and reads
 * the rows belonging to a list of order numbers. InsertNumbered draws a number, runs the caller's
 * insert and lets IsKeyClash decide from the error text whether another number is worth trying.
 * For batch reads, OrderNoChunks cuts the list into conditions of identical text, and
 * FindByOrderNoChunks prepares the first and runs it once per chunk with new values. The document
 * counters and the fallback clock belong to TPKFBGenerator.
 */
#include "localdb/orders/OrdersCommon.h"

#include "localdb/PKFBGenerator.h"
#include "localdb/AutoCommit.h"
#include "localdb/LocalService.h"
#include "localdb/TableDao.h"
#include "model/sales.h"

#include <algorithm>
#include <iterator>

namespace localdb::orders {

bool IsKeyClash(const std::exception &error, std::string_view primaryKey)
{
    const std::string quoted = "\"" + std::string(primaryKey) + "\"";
    return std::string_view(error.what()).find(quoted) != std::string_view::npos;
}

void InsertNumbered(soci::session &session,
                    std::string &number,
                    const TDocumentNumbering &numbering,
                    const std::function<void()> &insert)
{
    // The number goes straight into the caller's string, so an insert that reads it from the
    // record sees the new one on its next run.
    auto draw = [&] {
        number = TPKFBGenerator::NextBizdayNo(
            session, numbering.KeyItem, numbering.TenantCode, numbering.BranchNum, numbering.Bizday);
    };
    // A number the record brings along is tried first; a clash replaces it just like a drawn one.
    if (number.empty())
        draw();
    // A clash at 0 to 5 leads to a new draw, at 6 the error goes out: the insert runs seven times
    // at most.
    for (int renumbered = 0;; ++renumbered) {
        try {
            insert();
            return;
        } catch (const std::exception &error) {
            // A failed statement is undone on its own; the transaction goes on.
            if (renumbered >= kMaxRenumberings || !IsKeyClash(error, numbering.PrimaryKey))
                throw;
        }
        draw();
    }
}

TSqlParam FlagParam(std::string name, bool value)
{
    return TSqlParam{std::move(name), value, TParamKind::Boolean};
}

TShiftRows ShiftRows(const std::string &book,
                     int branchNum,
                     const std::string &bizday,
                     int shiftNum,
                     const std::string &flagColumn,
                     bool unsynchronisedOnly)
{
    TShiftRows rows{"SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND BRANCH_NUM = :BRANCH_NUM AND "
                    "SHIFT_TABLE_NUM = :SHIFT_TABLE_NUM AND SHIFT_TABLE_BIZDAY = :SHIFT_TABLE_BIZDAY",
                    {TextParam("SYSTEM_BOOK_CODE", book, false),
                     IntegerParam("BRANCH_NUM", branchNum),
                     IntegerParam("SHIFT_TABLE_NUM", shiftNum),
                     TextParam("SHIFT_TABLE_BIZDAY", bizday, false)}};
    if (unsynchronisedOnly) {
        // The column name doubles as the parameter name, as in "payment_synch_flag =
        // :payment_synch_flag".
        rows.Where += " AND " + flagColumn + " = :" + flagColumn;
        rows.Params.push_back(FlagParam(flagColumn, false));
    }
    return rows;
}

void ResetShiftSynchFlag(soci::session &session,
                         const std::string &table,
                         const std::string &flagColumn,
                         const model::TShiftTable &shift)
{
    RunWrite(session,
             "UPDATE " + table + " SET   " + flagColumn + " = :" + flagColumn
                 + " WHERE system_book_code = :system_book_code AND branch_num = :branch_num AND "
                   "shift_table_num = :shift_table_num AND shift_table_bizday = :shift_table_bizday",
             {FlagParam(flagColumn, false),
              TextParam("system_book_code", shift.BookCode),
              IntegerParam("branch_num", shift.BranchNum),
              IntegerParam("shift_table_num", shift.ShiftTableNum),
              TextParam("shift_table_bizday", shift.ShiftTableBizday)});
}

core::TDateTime OrdersNow(const std::shared_ptr<const core::IClock> &clock)
{
    if (clock)
        return clock->Now();
    // The generator's settings must hold a clock by the time this line is reached.
    return TPKFBGenerator::Settings().Clock->Now();
}

} // namespace localdb::orders

namespace localdb {

std::vector<TOrderNoChunk> OrderNoChunks(const TOrderNoSelection &selection, std::string_view column)
{
    static_assert(TOrderNoSelection::kChunkSize <= TOrderNoSelection::kMaxParameters);
    std::vector<TOrderNoChunk> chunks;
    const std::vector<std::string> &numbers = selection.OrderNos;
    // A list shorter than kChunkSize makes one chunk of its own length. With 120 numbers the
    // chunks start at 0, 50 and 100; the third binds its 20 numbers and then the last one 30 times
    // more. An empty list gives size 0, but the loop below is then never entered.
    const std::size_t size = std::min(numbers.size(), TOrderNoSelection::kChunkSize);
    for (std::size_t start = 0; start < numbers.size(); start += size) {
        TOrderNoChunk chunk;
        // Room for ", :order_no_49", 14 characters, per number, plus the column name and the
        // brackets; a longer column name only makes the text grow.
        chunk.Where.reserve(16 + size * 14);
        chunk.Where.append(column).append(" IN (");
        chunk.Params.reserve(size);
        for (std::size_t i = 0; i < size; ++i) {
            // the last chunk repeats its last number: the same statement, the same rows
            const std::string &number = numbers[std::min(start + i, numbers.size() - 1)];
            // Named by the place in the chunk and not by the number, so that the text comes out
            // the same for each chunk.
            std::string name = "order_no_" + std::to_string(i);
            if (i > 0)
                chunk.Where += ", ";
            chunk.Where += ':';
            chunk.Where += name;
            chunk.Params.push_back(TSqlParam{std::move(name), number, TParamKind::String, false});
        }
        chunk.Where += ')';
        chunks.push_back(std::move(chunk));
    }
    return chunks;
}

TRecordList FindByOrderNoChunks(const TDaoTable &table,
                                soci::session &session,
                                const TOrderNoSelection &selection)
{
    const std::vector<TOrderNoChunk> chunks = OrderNoChunks(selection);
    TRecordList all;
    if (chunks.empty())
        return all;
    auto read = [&] {
        // Only the first chunk's text is prepared; the others hand over just their values, in the
        // order of their parameters.
        TDaoTable::TFinder finder(table, session, chunks.front().Where, chunks.front().Params);
        std::vector<TSqlValue> values;
        for (const TOrderNoChunk &chunk : chunks) {
            values.clear();
            for (const TSqlParam &param : chunk.Params)
                values.push_back(param.Value);
            TRecordList rows = finder.Run(values);
            std::move(rows.begin(), rows.end(), std::back_inserter(all));
        }
    };
    if (InExplicitTransaction(session))
        read();
    else
        WithTransaction(session, read);
    return all;
}

} // namespace localdb
