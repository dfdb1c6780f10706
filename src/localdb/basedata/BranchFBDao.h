// The data-access object of table branch, with the joined reads through branch_user. A till
// reads the full settings (the late switch and extension columns) only of its own branch; the
// tenant's own level, branch 99, reads them for every branch.
#pragma once

#include "core/TDateTime.h"
#include "localdb/DaoEngine.h"
#include "model/organisation.h"

#include <memory>
#include <string>
#include <vector>

namespace soci {
class session;
}

namespace localdb {

class IBranchFBDao
{
public:
    virtual ~IBranchFBDao() = default;
    virtual std::unique_ptr<model::TBranch> Read(const std::string &bookCode, int branchNum) = 0;
    virtual const model::TBranch &Save(const model::TBranch &record) = 0;
    virtual void Update(const model::TBranch &record) = 0;
    virtual void SaveOrUpdate(const model::TBranch &record) = 0;
    virtual void Delete(const model::TBranch &record) = 0;
    virtual void Refresh(std::unique_ptr<model::TBranch> &record) = 0;
    virtual std::unique_ptr<model::TBranchArray> FindAll() = 0;
    virtual bool Exists(const std::string &bookCode, int branchNum) = 0;
    virtual std::unique_ptr<model::TBranchArray> FindByBook(const model::TSystemBook &book) = 0;
    //! One of the branches the user is linked to (the last joined row), or null.
    virtual std::unique_ptr<model::TBranch> FindUserBranch(const model::TAppUser &user) = 0;
    virtual std::unique_ptr<model::TBranchArray> FindBySystemBook(const std::string &bookCode) = 0;
    //! The tenant's branch numbers as decimal texts, in ascending numeric order.
    virtual std::vector<std::string> FindBranchNums(const std::string &bookCode) = 0;
    //! Writes the extension columns only (the one writer of four of them).
    virtual void UpdateBranchExtend(const model::TBranch &record) = 0;
    //! The latest branch_last_edit_time of the tenant; 0 when it has none.
    virtual core::TDateTime FindMaxLastEditTime(const std::string &bookCode) = 0;
};

class TBranchFBDao final : public IBranchFBDao
{
public:
    //! tillBranchNum: this till's own branch number (whose late columns are read).
    TBranchFBDao(soci::session &connection, std::string dbType, int tillBranchNum);

    std::unique_ptr<model::TBranch> Read(const std::string &bookCode, int branchNum) override;
    const model::TBranch &Save(const model::TBranch &record) override;
    void Update(const model::TBranch &record) override;
    void SaveOrUpdate(const model::TBranch &record) override;
    void Delete(const model::TBranch &record) override;
    void Refresh(std::unique_ptr<model::TBranch> &record) override;
    std::unique_ptr<model::TBranchArray> FindAll() override;
    bool Exists(const std::string &bookCode, int branchNum) override;
    std::unique_ptr<model::TBranchArray> FindByBook(const model::TSystemBook &book) override;
    std::unique_ptr<model::TBranch> FindUserBranch(const model::TAppUser &user) override;
    std::unique_ptr<model::TBranchArray> FindBySystemBook(const std::string &bookCode) override;
    std::vector<std::string> FindBranchNums(const std::string &bookCode) override;
    void UpdateBranchExtend(const model::TBranch &record) override;
    core::TDateTime FindMaxLastEditTime(const std::string &bookCode) override;

    //! Every column this DAO reads and writes.
    static const TDaoTable &Table();
    //! The basic columns of the branch download (33 with the key).
    static const TDaoTable &DownloadTable();
    //! The key and the extension columns of UpdateBranchExtend.
    static const TDaoTable &ExtendTable();

private:
    std::unique_ptr<model::TBranch> Gate(std::unique_ptr<model::TBranch> branch) const;
    std::unique_ptr<model::TBranchArray> GateAll(TRecordList rows) const;

    soci::session &m_connection;
    std::string m_dbType;
    int m_tillBranchNum;
};

class CoBranchFBDao
{
public:
    //! tillBranchNum defaults to the till's own branch (TillBranchNum()).
    static std::shared_ptr<IBranchFBDao> Create(soci::session &connection,
                                                const std::string &dbType);
    static std::shared_ptr<IBranchFBDao>
    Create(soci::session &connection, const std::string &dbType, int tillBranchNum);
};

} // namespace localdb
