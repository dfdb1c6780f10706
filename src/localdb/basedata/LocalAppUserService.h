// The local user service: reads the users of the local database, changes a password and
// stores the user download; the rest of the service is the server's.
#pragma once

#include "services/users.h"

namespace localdb {

class TShopDBPool;

class TLocalAppUserService final : public services::TLocalAppUserServiceBase
{
public:
    //! Works with the given pool, or the process-wide one when null.
    explicit TLocalAppUserService(TShopDBPool *pool = nullptr);

    static const char *ClassName() { return "TLocalAppUserService"; }

    std::unique_ptr<model::TAppUserArray>
    FindBySystemBookCode(const std::string &ASystemBookCode) override;
    //! AAppUser carries the user number and the new password in plain text; only the password
    //! and its key are written (a user without a key gets one).
    void ChangePassword(const model::TAppUser *AAppUser) override;
    std::unique_ptr<model::TAppUserArray> FindByBranch(const std::string &SystemBookCode,
                                                       std::int32_t BranchNum) override;
    //! False when the download's digest equals the stored one (nothing written).
    bool Synchronize(const model::TSynchBasic *SynchBasic) override;
    std::unique_ptr<model::TAppUser> ReadAppUser(std::int32_t AAppUserNum) override;
    std::unique_ptr<model::TAppUserArray> FindByBranchNotRole(const std::string &SystemBookCode,
                                                              std::int32_t BranchNum) override;
    //! "number;name;number;name..." of the branch's users; a database error is raised.
    std::string FindAllAppUserNums(const std::string &SystemBookCode,
                                   std::int32_t BranchNum) override;
    std::unique_ptr<model::TAppUser> ReadAuthorizeCard(const std::string &SystemBookCode,
                                                       const std::string &ACard) override;

private:
    TShopDBPool *m_pool;
};

} // namespace localdb
