// What the order-side tables share: the business-day document numbers of orders, payments and
// anti-settlement records (drawn when a record has none, drawn again when the number is taken
// already), the clock of their "now", and the read-step marker the order reads set.
#pragma once

#include "core/TDateTime.h"
#include "localdb/DaoEngine.h"
#include "localdb/items/ItemsCommon.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace soci {
class session;
}

namespace model {
class TShiftTable;
}

namespace localdb::orders {

//! How far the last order read came, written into the order service's failure log (the
//! order-side marker, shared with the item look-up's 311 to 320).
using items::OrderReadStep;

//! Where the numbers of one document table come from.
struct TDocumentNumbering
{
    std::string KeyItem;    //!< the day's counter: "POS_ORDER", "PAYMENT", "INVOICE_CHANGE"
    std::string PrimaryKey; //!< the table's primary-key constraint: "PK_PAYMENT"
    std::string TenantCode;
    int BranchNum = 0;
    std::string Bizday; //!< "yyyymmdd"
};

//! How often a taken number is replaced before the clash is raised.
inline constexpr int kMaxRenumberings = 6;

//! True when the error is a violation of that very constraint: the database quotes the
//! constraint's name in its message ("PK_PAYMENT" in quotes, never "PK_PAYMENT_X").
bool IsKeyClash(const std::exception &error, std::string_view primaryKey);

//! Inserts a document row under a business-day number: an empty `number` is first drawn from
//! the numbering's counter (TPKFBGenerator::NextBizdayNo) and written into it; `insert` then
//! writes the row. When the insert fails on the table's own primary key, a fresh number is
//! drawn into `number` and the insert runs again, six renumberings at most; the seventh clash,
//! and any other failure at once, reaches the caller unchanged. The caller's record holds the
//! number the row was stored under (or the last one drawn, when it failed).
void InsertNumbered(soci::session &session,
                    std::string &number,
                    const TDocumentNumbering &numbering,
                    const std::function<void()> &insert);

//! A Boolean parameter (-1 or 0).
TSqlParam FlagParam(std::string name, bool value);

//! The rows of one shift of a document table: book, branch, shift number and business day
//! bound as given; with `unsynchronisedOnly` also the upload flag column at 0.
struct TShiftRows
{
    std::string Where;
    std::vector<TSqlParam> Params;
};
TShiftRows ShiftRows(const std::string &book,
                     int branchNum,
                     const std::string &bizday,
                     int shiftNum,
                     const std::string &flagColumn,
                     bool unsynchronisedOnly);

//! Every row of the shift in the table counts as not uploaded again: its upload flag column
//! set to 0, the shift's book and day trimmed. Table and column come from our code only.
void ResetShiftSynchFlag(soci::session &session,
                         const std::string &table,
                         const std::string &flagColumn,
                         const model::TShiftTable &shift);

//! The "now" of the order tables: the clock given, else the key generator's configured clock
//! (the one document numbers are made with), read when asked.
core::TDateTime OrdersNow(const std::shared_ptr<const core::IClock> &clock);

} // namespace localdb::orders

namespace localdb {

//! The orders whose rows a batch read selects: their numbers, in the order given. The numbers
//! are always bound, kChunkSize to a statement (never more than the database's kMaxParameters),
//! and the reader joins the results: any number of orders reads as a short list does (a shift
//! filter in place of a long list would drop the orders of other shifts paid in the shift).
//! Every chunk has the same size, the last one filled up by repeating its last number, so that
//! one prepared statement serves them all: preparing a long IN list costs far more than running
//! it, and grows faster than the list.
struct TOrderNoSelection
{
    static constexpr std::size_t kMaxParameters = 1499;
    static constexpr std::size_t kChunkSize = 50;
    std::vector<std::string> OrderNos;
};

//! One statement's share of a selection: the condition on the column (an IN list with one
//! parameter per number, the numbers bound as given) and its parameters.
struct TOrderNoChunk
{
    std::string Where;
    std::vector<TSqlParam> Params;
};
std::vector<TOrderNoChunk> OrderNoChunks(const TOrderNoSelection &selection,
                                         std::string_view column = "order_no");
//! The table's rows of the selected orders, chunk after chunk through one prepared statement,
//! in one transaction (the caller's, else one of its own).
TRecordList FindByOrderNoChunks(const TDaoTable &table,
                                soci::session &session,
                                const TOrderNoSelection &selection);

} // namespace localdb
