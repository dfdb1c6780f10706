// The print entries of the shift printouts: the shift table of one shift (at the close, on the
// reconciliation screen's statement and on reprint), the running shift's summary and the
// business-day statistics. Each looks its template up (the override file, the kind's records,
// the built-in template), fills its print form and prints on the till's receipt printer of
// PosConfig.xml without a preview, as text or picture by the chosen record's print mode.
// Errors of the values a template reads (operation logs, card consumptions, branch names)
// reach the caller.
#pragma once

#include "reports/shift/PaymentTotal.h"

#include <string>

namespace reports {

class IShiftPrintLookups;

//! Prints the shift table of the totals; nothing for null totals or when the branch's print
//! switch of the kind is off. Logs "开始打印交班小票" and, whatever happens, "完成打印交班小票".
//! Null look-ups: the till's own.
void PrintShiftTable(const TPaymentTotal *totals, IShiftPrintLookups *lookups = nullptr);

//! Prints the summary of the session's active shift from its orders read with their lines.
void PrintCurrentShift(IShiftPrintLookups *lookups = nullptr);

//! Prints the business-day statistics of the shifts; nothing when the print switch is off.
void PrintShiftTableList(const TPaymentTotalList &list,
                         const std::string &branchText,
                         const std::string &bizdayText,
                         IShiftPrintLookups *lookups = nullptr);

} // namespace reports
