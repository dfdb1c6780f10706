// The local card deposit service: posted and pending deposits with the shift check of the
// till's own branch, the shift's deposit and change-wallet lists, and the sums the deposit
// screens limit by. The three reports of the member server keep the refusal of the generated
// base.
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

    //! Posts a deposit: a date of exactly 0 becomes now, an empty number "A" + the day's
    //! document number; a deposit of the till's own branch needs its shift open (outside
    //! practice mode), one of another branch is not checked; all in one transaction.
    std::unique_ptr<model::TCardDeposit> DepositCenter(const model::TCardDeposit *ACardDeposit) override;
    //! The same into the pending deposits.
    std::unique_ptr<model::TCardDeposit> SaveTmpDeposit(const model::TCardDeposit *ACardDeposit) override;
    //! Every deposit of the shift, delivered or not.
    std::unique_ptr<model::TCardDepositArray> FindByShiftTable(const std::string &SystemBookCode,
                                                               std::int32_t BranchNum,
                                                               const std::string &BizDay,
                                                               std::int32_t ShiftTableNum) override;
    std::unique_ptr<model::TCardDepositArray> FindTmpByShiftTable(const std::string &SystemBookCode,
                                                                  std::int32_t BranchNum,
                                                                  const std::string &BizDay,
                                                                  std::int32_t ShiftTableNum) override;
    double SumUnSynchDeposit(const std::string &ASystemBookCode, std::int32_t ABranchNum) override;
    //! The tenant resource "UN_SETTLEMENT_DEPOSIT" as a number; 0 without it. One that holds no
    //! number raises "未结算存款额度读取失败" (the deposit screens refuse on it). The branch is
    //! not used.
    double SumUnSettlementDeposit(const std::string &ASystemBookCode, std::int32_t ABranchNum) override;
    //! Only the shift's change-wallet movements still to upload.
    std::unique_ptr<model::TCardChangeArray> FindChangeByShiftTable(const std::string &SystemBookCode,
                                                                    std::int32_t BranchNum,
                                                                    const std::string &BizDay,
                                                                    std::int32_t ShiftTableNum) override;
    void DeleteTmpDeposit(const std::string &DepositFid) override;
    //! Whether the deposit of that number has been posted already (pending ones do not count).
    bool CheckTmpDepositFid(const std::string &DepositFid) override;
    //! Stores the movement with now as its date, in one transaction.
    void SaveCardChange(const model::TCardChange *ACardChange) override;

protected:
    TShopDBPool *Pool() const { return m_pool; }
    const std::shared_ptr<const core::IClock> &Clock() const { return m_clock; }

private:
    std::unique_ptr<model::TCardDeposit> Post(const model::TCardDeposit *ACardDeposit, bool pending,
                                              const char *operation);

    TShopDBPool *m_pool;
    std::shared_ptr<const core::IClock> m_clock;
};

} // namespace localdb
