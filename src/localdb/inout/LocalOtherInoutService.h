// The local other cash in/out service over the till's own database: a new bill saved in its
// open shift and the bills of one shift. The other operations keep the base's refusal here.
#pragma once

#include "services/checkorder.h"

#include <memory>

namespace localdb {

class TShopDBPool;

class TLocalOtherInoutService final : public services::TLocalOtherInoutServiceBase
{
public:
    //! Works with the given pool, the process-wide one when null.
    explicit TLocalOtherInoutService(TShopDBPool *pool = nullptr);

    static const char *ClassName() { return "TLocalOtherInoutService"; }

    //! Stores a new bill in one transaction with the check of its shift: a closed or missing
    //! shift refuses it and nothing is written; a bill number already stored fails. The bill
    //! is stored as given; the copy returned is the record stored.
    std::unique_ptr<model::TOtherInout> Save(const model::TOtherInout *AOtherInout) override;

    //! The bills of the shift, without a transaction.
    std::unique_ptr<model::TOtherInoutArray> FindByShiftTable(const std::string &SystemBookCode,
                                                              std::int32_t BranchNum,
                                                              const std::string &Bizday,
                                                              std::int32_t ShiftTableNum) override;

private:
    TShopDBPool *m_pool;
};

} // namespace localdb
