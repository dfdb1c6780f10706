// The local other cash in/out service over the till's own database: the bills of one shift.
// The other operations keep the base's refusal here.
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

    //! The bills of the shift, without a transaction.
    std::unique_ptr<model::TOtherInoutArray> FindByShiftTable(const std::string &SystemBookCode,
                                                              std::int32_t BranchNum,
                                                              const std::string &Bizday,
                                                              std::int32_t ShiftTableNum) override;

private:
    TShopDBPool *m_pool;
};

} // namespace localdb
