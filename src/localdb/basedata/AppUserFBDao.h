// The data-access object of the users: app_user with the relations written with a user
// (user_role, branch_user); a read user carries its roles (with their grants), its branch and
// its property document.
#pragma once

#include "localdb/DaoEngine.h"
#include "model/organisation.h"

#include <memory>
#include <string>
#include <vector>

namespace soci {
class session;
}

namespace localdb {

class IAppUserFBDao
{
public:
    virtual ~IAppUserFBDao() = default;
    virtual std::unique_ptr<model::TAppUser> Read(int appUserNum) = 0;
    //! The active user of that code at the branch (the log-in's look-up), or null.
    virtual std::unique_ptr<model::TAppUser>
    FindByCode(const std::string &bookCode, int branchNum, const std::string &userCode) = 0;
    virtual const model::TAppUser &Save(const model::TAppUser &user) = 0;
    virtual void Update(const model::TAppUser &user) = 0;
    virtual void SaveOrUpdate(const model::TAppUser &user) = 0;
    virtual void Delete(const model::TAppUser &user) = 0;
    virtual void Refresh(std::unique_ptr<model::TAppUser> &user) = 0;
    virtual std::unique_ptr<model::TAppUserArray> FindAll() = 0;
    virtual bool Exists(int appUserNum) = 0;
    //! The branch's users not marked deleted.
    virtual std::unique_ptr<model::TAppUserArray> FindByBranch(const std::string &bookCode,
                                                               int branchNum) = 0;
    //! As FindByBranch, the roles copied from the cached role list.
    virtual std::unique_ptr<model::TAppUserArray>
    FindByBranchWithCachedRoles(const std::string &bookCode, int branchNum) = 0;
    //! Every user of the tenant, deleted ones included.
    virtual std::unique_ptr<model::TAppUserArray> FindBySystemBook(const std::string &bookCode) = 0;
    //! Removes every relation of every user and marks every user deleted.
    virtual void ClearBeforeSynchronize() = 0;
    //! The user's row only; roles and branches stay.
    virtual void UpdateUserOnly(const model::TAppUser &user) = 0;
    //! Inserts the user's roles and branch row, deleting nothing.
    virtual void AddRelations(const model::TAppUser &user) = 0;
    //! Every user number, ascending, as decimal texts.
    virtual std::vector<std::string> FindAllNums() = 0;
    //! The numbers of the active users, ascending.
    virtual std::vector<std::string> FindActiveNums() = 0;
    //! Per user of the branch (deleted ones included), its number and then its trimmed name.
    virtual std::vector<std::string> FindNumsAndNames(const std::string &bookCode,
                                                      int branchNum) = 0;
    virtual std::unique_ptr<model::TAppUser> ReadAuthorizeCard(const std::string &bookCode,
                                                               const std::string &card) = 0;
    //! Writes only the password and its key (a password change keeps every relation).
    virtual void UpdatePassword(const model::TAppUser &user) = 0;
};

class TAppUserFBDao final : public IAppUserFBDao
{
public:
    TAppUserFBDao(soci::session &connection, std::string dbType);

    std::unique_ptr<model::TAppUser> Read(int appUserNum) override;
    std::unique_ptr<model::TAppUser>
    FindByCode(const std::string &bookCode, int branchNum, const std::string &userCode) override;
    const model::TAppUser &Save(const model::TAppUser &user) override;
    void Update(const model::TAppUser &user) override;
    void SaveOrUpdate(const model::TAppUser &user) override;
    void Delete(const model::TAppUser &user) override;
    void Refresh(std::unique_ptr<model::TAppUser> &user) override;
    std::unique_ptr<model::TAppUserArray> FindAll() override;
    bool Exists(int appUserNum) override;
    std::unique_ptr<model::TAppUserArray> FindByBranch(const std::string &bookCode,
                                                       int branchNum) override;
    std::unique_ptr<model::TAppUserArray> FindByBranchWithCachedRoles(const std::string &bookCode,
                                                                      int branchNum) override;
    std::unique_ptr<model::TAppUserArray> FindBySystemBook(const std::string &bookCode) override;
    void ClearBeforeSynchronize() override;
    void UpdateUserOnly(const model::TAppUser &user) override;
    void AddRelations(const model::TAppUser &user) override;
    std::vector<std::string> FindAllNums() override;
    std::vector<std::string> FindActiveNums() override;
    std::vector<std::string> FindNumsAndNames(const std::string &bookCode, int branchNum) override;
    std::unique_ptr<model::TAppUser> ReadAuthorizeCard(const std::string &bookCode,
                                                       const std::string &card) override;
    void UpdatePassword(const model::TAppUser &user) override;

    static const TDaoTable &Table();

private:
    enum class TRoles { Joined, Cached };
    std::unique_ptr<model::TAppUser> Complete(std::unique_ptr<model::TROComplexType> row,
                                              TRoles roles);
    std::unique_ptr<model::TAppUserArray> CompleteAll(TRecordList rows, TRoles roles);
    void DeleteRoles(int appUserNum);
    void DeleteBranchLinks(const model::TAppUser &user);
    void InsertRelations(const model::TAppUser &user);
    std::vector<std::string> Numbers(const std::string &sql, const std::vector<TSqlParam> &params);

    soci::session &m_connection;
    std::string m_dbType;
};

class CoAppUserFBDao
{
public:
    static std::shared_ptr<IAppUserFBDao> Create(soci::session &connection,
                                                 const std::string &dbType);
};

} // namespace localdb
