// The local card deposit service: the change-wallet movements so far; the other operations
// keep the refusal of the generated base until the rest of the card services joins them.
#pragma once

#include "core/TDateTime.h"
#include "services/cards.h"

#include <memory>

namespace localdb {

class TShopDBPool;

class TLocalCardDepositService : public services::TLocalCardDepositServiceBase
{
public:
    //! The pool given, else the process-wide one; "now" from the clock (the system clock when
    //! none is given).
    explicit TLocalCardDepositService(TShopDBPool *pool = nullptr,
                                      std::shared_ptr<const core::IClock> clock = nullptr);

    static const char *ClassName() { return "TLocalCardDepositService"; }

    //! Stores the movement with now as its date, in one transaction.
    void SaveCardChange(const model::TCardChange *ACardChange) override;

protected:
    TShopDBPool *Pool() const { return m_pool; }
    const std::shared_ptr<const core::IClock> &Clock() const { return m_clock; }

private:
    TShopDBPool *m_pool;
    std::shared_ptr<const core::IClock> m_clock;
};

} // namespace localdb
