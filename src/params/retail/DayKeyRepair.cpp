/*
 * Moves the document-number counters of a shift's business day on through the local shift table
 * service. The session overload only looks up the active shift and passes it to the other one,
 * which picks the pair of counters and the text.
 */
#include "params/retail/DayKeyRepair.h"

#include "localdb/retail/LocalShiftTableService.h"
#include "params/session/SessionState.h"

namespace params {

std::string RepairDayKeys(ISessionState &session, TDayKeyRepair which, localdb::TShopDBPool *pool)
{
    // Held until the repair returns, so the raw pointer passed on stays valid if the session
    // changes its shift meanwhile.
    const std::shared_ptr<const model::TShiftTable> shift = session.ActiveShift();
    return RepairDayKeys(shift.get(), which, pool);
}

std::string RepairDayKeys(const model::TShiftTable *shift, TDayKeyRepair which, localdb::TShopDBPool *pool)
{
    if (!shift)
        return kNoShiftToRepair;
    localdb::TLocalShiftTableService shifts(pool);
    if (which == TDayKeyRepair::OrdersAndPayments) {
        shifts.AppendPosOrderShiftTableKey(shift->BookCode, shift->BranchNum, shift->ShiftTableBizday,
                                           shift->ShiftTableNum);
        return kOrderKeysRepaired;
    }
    shifts.AppendShiftTableKey(shift->BookCode, shift->BranchNum, shift->ShiftTableBizday, shift->ShiftTableNum);
    return kCardKeysRepaired;
}

} // namespace params
