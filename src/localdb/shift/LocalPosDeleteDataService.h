// The local pruning of old sales: after a shift close the till removes settled sales, their
// temporary payments and the summary lines of shifts that already reached the server, so that
// the local database does not grow without bound. Every other pruning of the interface is the
// server's.
#pragma once

#include "localdb/shift/ShiftDaoProvider.h"
#include "services/retailshift.h"

#include <memory>

namespace localdb {

class TShopDBPool;

class TLocalPosDeleteDataService final : public services::TLocalPosDeleteDataServiceBase
{
public:
    //! Works with the given pool (the process-wide one when null) and the given DAOs (the
    //! factories when null). The close-cash screen creates it directly.
    explicit TLocalPosDeleteDataService(TShopDBPool *pool = nullptr,
                                        std::shared_ptr<TShiftDaoProvider> daos = nullptr);

    static const char *ClassName() { return "TLocalPosDeleteDataService"; }

    //! In one transaction, from the branch's oldest settled order on, at most six passes of
    //! ten days up to the deadline: the uploaded orders, temporary payments and summary lines
    //! before each pass's cut go; the latest business day up to today is always kept. No
    //! settled order: nothing happens. Any error is logged, undoes every pass, and is raised.
    void DeletePosOrder(const std::string &SystemBookCode,
                        std::int32_t BranchNum,
                        core::TDateTime Deadline) override;

private:
    TShopDBPool *m_pool;
    std::shared_ptr<TShiftDaoProvider> m_daos;
};

} // namespace localdb
