#include "localdb/orders/OrdersCommon.h"

#include "localdb/PKFBGenerator.h"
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
    auto draw = [&] {
        number = TPKFBGenerator::NextBizdayNo(
            session, numbering.KeyItem, numbering.TenantCode, numbering.BranchNum, numbering.Bizday);
    };
    if (number.empty())
        draw();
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
    return TPKFBGenerator::Settings().Clock->Now();
}

} // namespace localdb::orders

namespace localdb {

std::vector<TOrderNoChunk> OrderNoChunks(const TOrderNoSelection &selection, std::string_view column)
{
    std::vector<TOrderNoChunk> chunks;
    const std::vector<std::string> &numbers = selection.OrderNos;
    for (std::size_t start = 0; start < numbers.size(); start += TOrderNoSelection::kMaxParameters) {
        const std::size_t end = std::min(numbers.size(), start + TOrderNoSelection::kMaxParameters);
        TOrderNoChunk chunk;
        chunk.Where.reserve(16 + (end - start) * 8);
        chunk.Where.append(column).append(" IN (");
        chunk.Params.reserve(end - start);
        for (std::size_t i = start; i < end; ++i) {
            std::string name = "order_no_" + std::to_string(i - start);
            if (i > start)
                chunk.Where += ", ";
            chunk.Where += ':';
            chunk.Where += name;
            chunk.Params.push_back(TSqlParam{std::move(name), numbers[i], TParamKind::String, false});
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
    TRecordList all;
    for (const TOrderNoChunk &chunk : OrderNoChunks(selection)) {
        TRecordList rows = table.FindWhere(session, chunk.Where, chunk.Params);
        if (all.empty())
            all = std::move(rows);
        else
            std::move(rows.begin(), rows.end(), std::back_inserter(all));
    }
    return all;
}

} // namespace localdb
