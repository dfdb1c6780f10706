// The local card consumption service: posts a card debit into card_consume in one transaction
// with the check of its shift, and answers the shift's and the lucky-customer questions. The
// operations only the head office answers keep the refusal of the generated base.
#pragma once

#include "core/TDateTime.h"
#include "services/cards.h"

#include <memory>

namespace localdb {

class TShopDBPool;

class TLocalCardConsumeService final : public services::TLocalCardConsumeServiceBase
{
public:
    //! The pool given, else the process-wide one; "now" of a consumption without date from the
    //! clock (the system clock when none is given).
    explicit TLocalCardConsumeService(TShopDBPool *pool = nullptr,
                                      std::shared_ptr<const core::IClock> clock = nullptr);

    static const char *ClassName() { return "TLocalCardConsumeService"; }

    //! Inserts the consumption (a date of exactly 0 becomes now, an empty number the day's
    //! document number), checks that its shift is open (whatever its branch) and marks it as
    //! needing a hand-over, all in one transaction; any error rolls everything back and goes on
    //! unchanged. Returns a copy of the posted record.
    std::unique_ptr<model::TCardConsume> ConsumeCenter(const model::TCardConsume *ACardConsume) override;
    std::unique_ptr<model::TCardConsumeArray> FindByShiftTable(const std::string &SystemBookCode,
                                                               std::int32_t BranchNum,
                                                               const std::string &ShiftTableBizDay,
                                                               std::int32_t ShiftTableNum) override;
    std::int32_t FindLastWinningNo(const std::string &ASystemBookCode,
                                   std::int32_t ABranchNum,
                                   core::TDateTime AStartDate) override;
    std::int32_t FindTotalCount(const std::string &ASystemBookCode,
                                std::int32_t ABranchNum,
                                core::TDateTime AStartDate) override;
    std::unique_ptr<model::TCardConsumeArray> FindReCardByShift(const std::string &ASystemBookCode,
                                                                std::int32_t ABranchNum,
                                                                const std::string &AShiftTableBizDay,
                                                                std::int32_t AShiftTableNum) override;

private:
    TShopDBPool *m_pool;
    std::shared_ptr<const core::IClock> m_clock;
};

} // namespace localdb
