// The shift operations of a cashier's login, over the local database: the active shift,
// the cashier's open shift of a day, opening a new shift, the shifts of a business day and
// the hand-over mark. The local login service serves its shift calls through these.
#pragma once

#include "core/TDateTime.h"
#include "model/sales.h"

#include <memory>
#include <string>

namespace localdb {

class TShopDBPool;

class TLocalShiftOperations
{
public:
    //! Works with the given pool, or the process-wide one when null.
    explicit TLocalShiftOperations(TShopDBPool *pool = nullptr);

    //! The shift of the latest business day up to today, open or closed; null when none.
    std::unique_ptr<model::TShiftTable> GetActiveShiftTable(const std::string &ABookCode,
                                                            int ABranchNum);
    //! The cashier's open shift of that business day, or null.
    std::unique_ptr<model::TShiftTable> GetShiftTable(int AppUserNum, core::TDateTime ABizDate);
    //! Opens the shift in one transaction: refuses (model::ERemoteException with the
    //! hand-over text) while the cashier has an open shift needing a hand-over; otherwise
    //! closes the cashier's open shifts and the branch's older ones without a hand-over,
    //! stamps the start time, numbers and stores the shift. The passed record receives
    //! number and start; the result is a copy of it.
    std::unique_ptr<model::TShiftTable> NewShiftTable(model::TShiftTable &AShiftTable);
    //! The shifts of the start date's business day (the end date is not used).
    std::unique_ptr<model::TShiftTableArray>
    FindShiftTableByBranchAndDate(const std::string &ASystemBookCode,
                                  int ABranchNum,
                                  core::TDateTime AStartDate,
                                  core::TDateTime AEndDate);
    //! Marks the open shift as needing a hand-over, in one transaction.
    void UpdateNeedCarry(const model::TShiftTable &AShiftTable);

private:
    TShopDBPool *m_pool;
};

} // namespace localdb
