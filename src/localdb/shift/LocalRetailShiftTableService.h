// The local retail shift-table service: closing a shift with the money counted per account,
// storing and auditing the shift's totals per payment type, and reading shifts, summary lines
// and payment totals back, over the till's own database.
#pragma once

#include "core/TDateTime.h"
#include "localdb/shift/ShiftDaoProvider.h"
#include "services/retailshift.h"

#include <memory>

namespace localdb {

class TShopDBPool;

class TLocalRetailShiftTableService final : public services::TLocalRetailShiftTableServiceBase
{
public:
    //! Works with the given pool (the process-wide one when null), the given DAOs (the
    //! factories when null) and the given clock (the retail clock when null).
    explicit TLocalRetailShiftTableService(TShopDBPool *pool = nullptr,
                                           std::shared_ptr<TShiftDaoProvider> daos = nullptr,
                                           std::shared_ptr<const core::IClock> clock = nullptr);

    static const char *ClassName() { return "TLocalRetailShiftTableService"; }

    //! In one transaction: the shift row is read again, and a shift that is missing or already
    //! closed is refused (EClientHint) with nothing written; otherwise the row is closed
    //! (end now; closed, carried and needing a hand-over) and every summary is inserted (a
    //! number of 0 gets the table's next one) with its money added to its account's balance.
    //! The result is a copy of the shift as stored; the upload flag is left as it was.
    std::unique_ptr<model::TShiftTable>
    CloseShiftTable(const model::TShiftTable *AShiftTable,
                    const model::TShiftTableSummaryArray *AShiftTableSummaryList) override;
    std::unique_ptr<model::TShiftTableSummaryArray> FindByShiftTable(const std::string &ASystemBookCode,
                                                                     std::int32_t ABranchNum,
                                                                     const std::string &AShiftTableBizday,
                                                                     std::int32_t AShiftTableNum) override;
    std::unique_ptr<model::TShiftTable> ReadShiftTable(const std::string &ASystemBookCode,
                                                       std::int32_t ABranchNum,
                                                       const std::string &AShiftTableBizDay,
                                                       std::int32_t AShiftTableNum) override;
    //! Replaces the shift's payment totals (numbered 1, 2, ... in list order), then marks the
    //! shift not uploaded, in one transaction.
    void SaveShiftTablePayments(const model::TShiftTable *AShiftTable,
                                const model::TShiftTablePaymentArray *AShiftTablePayments) override;
    std::unique_ptr<model::TShiftTableArray> FindUnAuditShiftTable(const std::string &ASystemBookCode,
                                                                   std::int32_t ABranchNum,
                                                                   const std::string &AStartBizday) override;
    //! As SaveShiftTablePayments, with the shift marked first.
    void AuditShiftTablePayments(const model::TShiftTable *AShiftTable,
                                 const model::TShiftTablePaymentArray *AShiftTablePayments) override;
    std::unique_ptr<model::TShiftTablePaymentArray>
    FindShiftTablePayments(const std::string &ASystemBookCode,
                           std::int32_t ABranchNum,
                           const std::string &AShiftTableBizday,
                           std::int32_t AShiftTableNum) override;

private:
    void WritePayments(const model::TShiftTable &shift,
                       const model::TShiftTablePaymentArray *payments,
                       bool markShiftFirst);

    TShopDBPool *m_pool;
    std::shared_ptr<TShiftDaoProvider> m_daos;
    std::shared_ptr<const core::IClock> m_clock;
};

} // namespace localdb
