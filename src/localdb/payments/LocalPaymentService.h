// The local payment service over the till's own database: the cashier operation log (one row
// per operation, and its counts per shift). The other operations keep the base's refusal here.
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

    //! Inserts the operation log row in one transaction (the caller's record is not changed; a
    //! log without id is stored under a new one). Practice mode is the caller's concern.
    void SaveRetailPosLog(const model::TRetailPosLog *ARetailPosLog) override;
    //! Count and money of the shift's log rows of the type; of all its rows when empty.
    std::unique_ptr<model::TRetailPosLog> SumShiftPosLogs(const model::TShiftTable *AShiftTable,
                                                          const std::string &ARetailPosLogType) override;

private:
    TShopDBPool *m_pool;
};

} // namespace localdb
