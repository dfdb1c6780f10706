// How the card tables bind their rows (every card table's data-access object follows it):
// - texts are trimmed when a row is read, and when it is written, except the member-centre
//   customer_id, which is written as it comes (col::NoTrimWrite on that column);
// - Booleans are SMALLINT -1 and 0 (any other number reads true, a NULL reads false);
// - timestamps are written as "yyyy-mm-dd hh:nn:ss" (whole seconds), business days are the
//   "yyyymmdd" texts of shift_table_bizday (CardBizday below);
// - money and points are Double in the record, NUMERIC(16,4) in the table (TParamKind::Bcd);
// - every value is a bound named parameter; nothing opens a transaction.
// The engine (DaoEngine.h) applies these rules; a card table declares only its column map.
#pragma once

#include "core/TDateTime.h"
#include "localdb/DaoEngine.h"

#include <string>
#include <vector>

namespace model {
class TShiftTable;
}

namespace localdb::cards {

//! The condition that selects one shift's rows, bound by ShiftParams.
extern const char kShiftWhere[];

//! The parameters of kShiftWhere.
std::vector<TSqlParam> ShiftParams(const std::string &bookCode, int branchNum,
                                   const std::string &bizday, int shiftTableNum);

//! Sets the flag column of every row of the shift to false, so the shift is delivered again.
void ResetShiftFlag(soci::session &session, const std::string &table, const std::string &flagColumn,
                    const model::TShiftTable &shift);

//! Sets the flag column of the row whose key column holds key.
void SetRowFlag(soci::session &session, const std::string &table, const std::string &flagColumn,
                bool value, const std::string &keyColumn, const std::string &key);

//! The "yyyymmdd" text a day is compared as with shift_table_bizday.
std::string CardBizday(core::TDateTime day);

//! A Boolean parameter of a hand-written statement, bound -1 or 0.
TSqlParam FlagParam(std::string name, bool value);

//! Money, totals and points of the downloads, stored with two decimals: halves away from zero
//! (a nudge keeps 12.345, held as 12.3449999..., on the half it was written as).
double TwoDecimals(double value);

} // namespace localdb::cards
