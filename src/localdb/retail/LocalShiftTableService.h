// The local shift-table service: the shift's totals for the close screen, today's
// document-number prefix and the jumps of the day counters, over the till's own database.
// The other operations are still the base's refusal here.
#pragma once

#include "localdb/shift/ShiftDaoProvider.h"
#include "services/shifts.h"

#include <memory>

namespace localdb {

class TShopDBPool;

class TLocalShiftTableService final : public services::TLocalShiftTableServiceBase
{
public:
    //! Works with the given pool (the process-wide one when null) and the given DAOs (the
    //! factories when null).
    explicit TLocalShiftTableService(TShopDBPool *pool = nullptr,
                                     std::shared_ptr<TShiftDaoProvider> daos = nullptr);

    static const char *ClassName() { return "TLocalShiftTableService"; }

    //! The shift's payment, card-deposit and card-consumption totals with the shift's key;
    //! number, account, money, flag and cashier stay empty.
    std::unique_ptr<model::TShiftTableSummary>
    CalcShiftTableSummary(const model::TShiftTable *AShiftTable) override;
    //! The first 14 characters of today's document numbers (book, branch, yy, day of the year,
    //! this till's machine sequence).
    std::string FindPrix(const std::string &ASystemBookCode, std::int32_t ABranchNum) override;
    //! Moves the day's card-deposit and card-consumption counters on by 100, in one
    //! transaction (the shift number takes no part).
    void AppendShiftTableKey(const std::string &ASystemBookCode,
                             std::int32_t ABranchNum,
                             const std::string &AShiftTableBizday,
                             std::int32_t AShiftTableNum) override;
    //! Moves the day's order and payment counters on by 1000, in one transaction.
    void AppendPosOrderShiftTableKey(const std::string &ASystemBookCode,
                                     std::int32_t ABranchNum,
                                     const std::string &AShiftTableBizday,
                                     std::int32_t AShiftTableNum) override;

private:
    void AdvanceDayCounters(const std::string &bookCode,
                            int branchNum,
                            const std::string &bizday,
                            const char *firstItem,
                            const char *secondItem,
                            int step);

    TShopDBPool *m_pool;
    std::shared_ptr<TShiftDaoProvider> m_daos;
};

} // namespace localdb
