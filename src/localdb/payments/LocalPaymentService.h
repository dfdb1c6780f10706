// The local payment service over the till's own database: the payments of a shift and two
// payment summaries, the bank-terminal log and the cashier operation log with their upload
// flags, and two counting questions. The operations without local meaning keep the base's
// refusal.
#pragma once

#include "services/payment.h"

#include <memory>

namespace localdb {

class TShopDBPool;

class TLocalPaymentService final : public services::TLocalPaymentServiceBase
{
public:
    //! Works with the given pool, the process-wide one when null.
    explicit TLocalPaymentService(TShopDBPool *pool = nullptr);

    static const char *ClassName() { return "TLocalPaymentService"; }

    //! The shift's payments, whatever their upload flag.
    std::unique_ptr<model::TPaymentArray> FindByShiftTable(const std::string &SystemBookCode,
                                                           std::int32_t BranchNum,
                                                           const std::string &ShiftTableBizday,
                                                           std::int32_t ShiftTableNum) override;
    //! One payment per business day of the range with settled orders, in day order: the day
    //! in ShiftTableBizday, its payment money less manager discount in PaymentMoney.
    std::unique_ptr<model::TPaymentArray> FindAllAccountPayment(const std::string &ASystemBookCode,
                                                                std::int32_t ABranchNum,
                                                                core::TDateTime ADateFrom,
                                                                core::TDateTime ADateTo) override;
    //! The client's sign bills not uploaded yet whose balance is not zero.
    std::unique_ptr<model::TPaymentArray> FindUnClearData(const std::string &ASystemBookCode,
                                                          std::int32_t ABranchNum,
                                                          const model::TPosClient *APosClient) override;
    //! Inserts the terminal log row in one transaction; hands back a copy of the record as
    //! stored (its id filled, over-wide texts cut).
    std::unique_ptr<model::TAllinpayLog> SaveAllinpayLog(const model::TAllinpayLog *AAllinpayLog) override;
    //! Writes the terminal log row over the stored one with its id (inserts it when there is
    //! none) in one transaction; hands back the record as stored. A call's "PENDING" row is
    //! completed with the answer through this.
    std::unique_ptr<model::TAllinpayLog> UpdateAllinpayLog(const model::TAllinpayLog *AAllinpayLog);
    //! The terminal log rows of the tenant and branch still "PENDING": calls whose answer never
    //! came back (the till stopped during them).
    std::unique_ptr<model::TAllinpayLogArray> FindPendingAllinpayLogs(const std::string &ASystemBookCode,
                                                                      std::int32_t ABranchNum);
    //! The terminal log rows of the tenant and branch whose call's outcome is "UNKNOWN" (its
    //! answer never came, or proved nothing).
    std::unique_ptr<model::TAllinpayLogArray> FindUnknownAllinpayLogs(const std::string &ASystemBookCode,
                                                                      std::int32_t ABranchNum);
    //! The terminal log rows of the tenant and branch of the calls made for one order (its
    //! number in the row's memo), uploaded or not.
    std::unique_ptr<model::TAllinpayLogArray> FindAllinpayLogsOf(const std::string &ASystemBookCode,
                                                                 std::int32_t ABranchNum,
                                                                 const std::string &AOrderNo);
    //! The terminal log rows of the tenant and branch not uploaded yet.
    std::unique_ptr<model::TAllinpayLogArray> FindUploadLogs(const std::string &ASystemBookCode,
                                                             std::int32_t ABranchNum) override;
    //! Marks every element uploaded, in one transaction: a failing row rolls back the stored
    //! flags of the whole array; the flags already set on the records stay set.
    void UpdateTranFlag(const model::TAllinpayLogArray *AllinpayLogs) override;
    //! Inserts the operation log row in one transaction (the caller's record is not changed; a
    //! log without id is stored under a new one). Practice mode is the caller's concern.
    void SaveRetailPosLog(const model::TRetailPosLog *ARetailPosLog) override;
    //! The operation log rows of the tenant and branch not uploaded yet.
    std::unique_ptr<model::TRetailPosLogArray> FindUpLoadPosLogs(const std::string &ASystemBookCode,
                                                                 std::int32_t ABranchNum) override;
    //! Marks every element uploaded, as UpdateTranFlag does.
    void UpdatePosLogFlag(const model::TRetailPosLogArray *ARetailPosLogs) override;
    //! Count and money of the shift's log rows of the type; of all its rows when empty.
    std::unique_ptr<model::TRetailPosLog> SumShiftPosLogs(const model::TShiftTable *AShiftTable,
                                                          const std::string &ARetailPosLogType) override;
    //! The quantity of the item the card bought on the business day; 0 when none.
    double FindCardItemAmount(const std::string &ASystemBookCode,
                              std::int32_t ABranchNum,
                              const std::string &ABizday,
                              std::int32_t AItemNum,
                              std::int32_t ACardNum) override;
    //! Exactly one operation log row of the shift has the type.
    bool CheckShiftTableAndType(const std::string &ASystemBookCode,
                                std::int32_t ABranchNum,
                                const std::string &ShiftTableBizday,
                                std::int32_t ShiftTableNum,
                                const std::string &PosLogType) override;

private:
    TShopDBPool *m_pool;
};

} // namespace localdb
