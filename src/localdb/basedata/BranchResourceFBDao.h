// The data-access object of branch_resource: the branch's parameter documents and the digest
// rows of the downloads (data-set name + "_DIGEST"), and the digest check every download
// store shares.
#pragma once

#include "localdb/DaoEngine.h"
#include "model/organisation.h"
#include "model/sync.h"

#include <memory>
#include <string>

namespace soci {
class session;
}

namespace localdb {

class IBranchResourceFBDao
{
public:
    virtual ~IBranchResourceFBDao() = default;
    //! The row of the key (texts trimmed), or null.
    virtual std::unique_ptr<model::TBranchResource>
    Read(const std::string &bookCode, int branchNum, const std::string &name) = 0;
    virtual const model::TBranchResource &Save(const model::TBranchResource &record) = 0;
    virtual void Update(const model::TBranchResource &record) = 0;
    virtual void SaveOrUpdate(const model::TBranchResource &record) = 0;
    virtual void Delete(const model::TBranchResource &record) = 0;
    virtual void
    DeleteByKey(const std::string &bookCode, int branchNum, const std::string &name) = 0;
    //! Removes the branch's rows whose name ends in "_DIGEST".
    virtual void DeleteDigests(const std::string &bookCode, int branchNum) = 0;
    virtual void Refresh(std::unique_ptr<model::TBranchResource> &record) = 0;
    virtual std::unique_ptr<model::TBranchResourceArray> FindAll() = 0;
    virtual bool Exists(const std::string &bookCode, int branchNum, const std::string &name) = 0;
    //! The rows of the branch's BookCode (bound untrimmed) and BranchNum.
    virtual std::unique_ptr<model::TBranchResourceArray>
    FindByBranch(const model::TBranch &branch) = 0;
};

class TBranchResourceFBDao final : public IBranchResourceFBDao
{
public:
    TBranchResourceFBDao(soci::session &connection, std::string dbType);

    std::unique_ptr<model::TBranchResource>
    Read(const std::string &bookCode, int branchNum, const std::string &name) override;
    const model::TBranchResource &Save(const model::TBranchResource &record) override;
    void Update(const model::TBranchResource &record) override;
    void SaveOrUpdate(const model::TBranchResource &record) override;
    void Delete(const model::TBranchResource &record) override;
    void DeleteByKey(const std::string &bookCode, int branchNum, const std::string &name) override;
    void DeleteDigests(const std::string &bookCode, int branchNum) override;
    void Refresh(std::unique_ptr<model::TBranchResource> &record) override;
    std::unique_ptr<model::TBranchResourceArray> FindAll() override;
    bool Exists(const std::string &bookCode, int branchNum, const std::string &name) override;
    std::unique_ptr<model::TBranchResourceArray>
    FindByBranch(const model::TBranch &branch) override;

    static const TDaoTable &Table();

private:
    soci::session &m_connection;
    std::string m_dbType;
};

class CoBranchResourceFBDao
{
public:
    static std::shared_ptr<IBranchResourceFBDao> Create(soci::session &connection,
                                                        const std::string &dbType);
};

//! The digest row of a download: read once (outside any transaction) when made; Unchanged
//! tells whether the download equals what was stored last; Store writes the new digest (inside
//! the caller's transaction).
class TSynchDigest
{
public:
    //! The suffix of the digest rows' names unless a service names its own.
    static constexpr const char *kDefaultSuffix = "_DIGEST";

    //! The digest row named after the download's data set followed by `suffix`.
    TSynchDigest(soci::session &connection,
                 const model::TSynchBasic &download,
                 const std::string &suffix = kDefaultSuffix);

    //! The row's name: the data set's name followed by the suffix.
    static std::string RowName(const std::string &itemName,
                               const std::string &suffix = kDefaultSuffix);

    //! The stored digest equals the download's (an absent row counts as the empty digest).
    bool Unchanged() const;
    void Store();

private:
    soci::session &m_connection;
    std::unique_ptr<model::TBranchResource> m_row;
    std::string m_digest;
};

} // namespace localdb
