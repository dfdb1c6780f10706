// The local point consumption service: points spent on exchange items or turned into stored
// value, each posting in one transaction with its negative movement in the point ledger (and
// for stored value the deposit). Neither posting checks the shift or changes the card user.
#pragma once

#include "core/TDateTime.h"
#include "services/cards.h"

#include <memory>

namespace localdb {

class TShopDBPool;

class TLocalConsumePointService final : public services::TLocalConsumePointServiceBase
{
public:
    explicit TLocalConsumePointService(TShopDBPool *pool = nullptr,
                                       std::shared_ptr<const core::IClock> clock = nullptr);

    static const char *ClassName() { return "TLocalConsumePointService"; }

    //! Stores the consumption (dated now, numbered when it has no number) and its movement
    //! "积分兑换"; returns the movement.
    std::unique_ptr<model::TClientPoint> ConsumePointCenter(const model::TConsumePoint *AConsumePoint) override;
    std::unique_ptr<model::TConsumePointArray> FindByShiftTable(const std::string &SystemBookCode,
                                                                std::int32_t BranchNum,
                                                                const std::string &ShiftTableBizday,
                                                                std::int32_t ShiftTableNum) override;
    //! As ConsumePointCenter with "积分转储值", and the deposit (dated now, referring to the
    //! consumption's number); returns the movement.
    std::unique_ptr<model::TClientPoint> PointToDepositCenter(const model::TConsumePoint *AConsumePoint,
                                                              const model::TCardDeposit *ACardDeposit) override;

private:
    TShopDBPool *m_pool;
    std::shared_ptr<const core::IClock> m_clock;
};

} // namespace localdb
