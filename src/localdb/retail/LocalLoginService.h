// The local login service: checks a cashier against the users of the local database and
// serves the shift calls of the login dialog (active shift, the cashier's open shift, opening
// a shift, the shifts of a day, the hand-over mark). Everything else is the server's.
#pragma once

#include "services/shifts.h"

namespace localdb {

class TShopDBPool;

class TLocalLoginService final : public services::TLocalLoginServiceBase
{
public:
    //! Works with the given pool, or the process-wide one when null.
    explicit TLocalLoginService(TShopDBPool *pool = nullptr);

    static const char *ClassName() { return "TLocalLoginService"; }

    //! The cashier's user record with BranchNum set to the login branch, or null with
    //! AMessage telling why (branch missing or disabled, unknown user, wrong password).
    //! Users of the tenant's branch 99 may log in at every branch.
    std::unique_ptr<model::TAppUser> Login(const std::string &SystemBookCode,
                                           std::int32_t BranchNum,
                                           const std::string &UserCode,
                                           const std::string &Password,
                                           const std::string &TerminalId,
                                           const std::string &AVersion,
                                           std::string &AMessage) override;
    //! Nothing to do locally.
    void Logout() override;
    std::unique_ptr<model::TShiftTable> GetActiveShiftTable(const std::string &ABookCode,
                                                            std::int32_t ABranchNum) override;
    std::unique_ptr<model::TShiftTable> GetShiftTable(std::int32_t AppUserNum,
                                                      core::TDateTime ABizDate) override;
    //! Opens the shift in one transaction and returns the stored copy (numbered, with its
    //! start time); refused while the cashier has a shift due for hand-over.
    std::unique_ptr<model::TShiftTable>
    NewShiftTable(const model::TShiftTable *AShiftTable) override;
    //! The shifts of the start date's business day; the end date is not used.
    std::unique_ptr<model::TShiftTableArray>
    FindShiftTableByBranchAndDate(const std::string &ASystemBookCode,
                                  std::int32_t ABranchNum,
                                  core::TDateTime AStartDate,
                                  core::TDateTime AEndDate) override;
    void UpdateNeedCarry(const model::TShiftTable *AShiftTable) override;

private:
    TShopDBPool *m_pool;
};

} // namespace localdb
