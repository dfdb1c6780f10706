// The data-access objects of branch_group (the tenant's branch groups) and branch_region (the
// tree of the tenant's regions).
#pragma once

#include "localdb/DaoEngine.h"
#include "model/settings.h"

#include <memory>
#include <string>

namespace soci {
class session;
}

namespace localdb {

class IBranchGroupFBDao
{
public:
    virtual ~IBranchGroupFBDao() = default;
    virtual std::unique_ptr<model::TBranchGroup> Read(const std::string &groupId) = 0;
    virtual const model::TBranchGroup &Save(const model::TBranchGroup &group) = 0;
    virtual void Update(const model::TBranchGroup &group) = 0;
    virtual void SaveOrUpdate(const model::TBranchGroup &group) = 0;
    virtual void Delete(const model::TBranchGroup &group) = 0;
    virtual void Refresh(std::unique_ptr<model::TBranchGroup> &group) = 0;
    virtual std::unique_ptr<model::TBranchGroupArray> FindAll() = 0;
    virtual bool Exists(const std::string &groupId) = 0;
    virtual void DeleteBySystemBook(const std::string &bookCode) = 0;
    virtual std::unique_ptr<model::TBranchGroupArray>
    FindBySystemBook(const std::string &bookCode) = 0;
};

class TBranchGroupFBDao final : public IBranchGroupFBDao
{
public:
    TBranchGroupFBDao(soci::session &connection, std::string dbType);
    std::unique_ptr<model::TBranchGroup> Read(const std::string &groupId) override;
    const model::TBranchGroup &Save(const model::TBranchGroup &group) override;
    void Update(const model::TBranchGroup &group) override;
    void SaveOrUpdate(const model::TBranchGroup &group) override;
    void Delete(const model::TBranchGroup &group) override;
    void Refresh(std::unique_ptr<model::TBranchGroup> &group) override;
    std::unique_ptr<model::TBranchGroupArray> FindAll() override;
    bool Exists(const std::string &groupId) override;
    void DeleteBySystemBook(const std::string &bookCode) override;
    std::unique_ptr<model::TBranchGroupArray>
    FindBySystemBook(const std::string &bookCode) override;

    static const TDaoTable &Table();
    //! The download's form: texts as sent, a branch number of 0 stored as 0.
    static const TDaoTable &DownloadTable();

private:
    soci::session &m_connection;
    std::string m_dbType;
};

class CoBranchGroupFBDao
{
public:
    static std::shared_ptr<IBranchGroupFBDao> Create(soci::session &connection,
                                                     const std::string &dbType);
};

class IBranchRegionFBDao
{
public:
    virtual ~IBranchRegionFBDao() = default;
    virtual std::unique_ptr<model::TBranchRegion> Read(int regionNum) = 0;
    virtual const model::TBranchRegion &Save(const model::TBranchRegion &region) = 0;
    virtual void Update(const model::TBranchRegion &region) = 0;
    virtual void SaveOrUpdate(const model::TBranchRegion &region) = 0;
    virtual void Delete(const model::TBranchRegion &region) = 0;
    virtual void Refresh(std::unique_ptr<model::TBranchRegion> &region) = 0;
    virtual std::unique_ptr<model::TBranchRegionArray> FindAll() = 0;
    virtual bool Exists(int regionNum) = 0;
    //! The tenant's regions; the code is bound as given (untrimmed).
    virtual std::unique_ptr<model::TBranchRegionArray>
    FindBySystemBook(const std::string &bookCode) = 0;
};

class TBranchRegionFBDao final : public IBranchRegionFBDao
{
public:
    TBranchRegionFBDao(soci::session &connection, std::string dbType);
    std::unique_ptr<model::TBranchRegion> Read(int regionNum) override;
    const model::TBranchRegion &Save(const model::TBranchRegion &region) override;
    void Update(const model::TBranchRegion &region) override;
    void SaveOrUpdate(const model::TBranchRegion &region) override;
    void Delete(const model::TBranchRegion &region) override;
    void Refresh(std::unique_ptr<model::TBranchRegion> &region) override;
    std::unique_ptr<model::TBranchRegionArray> FindAll() override;
    bool Exists(int regionNum) override;
    std::unique_ptr<model::TBranchRegionArray>
    FindBySystemBook(const std::string &bookCode) override;

    static const TDaoTable &Table();

private:
    soci::session &m_connection;
    std::string m_dbType;
};

class CoBranchRegionFBDao
{
public:
    static std::shared_ptr<IBranchRegionFBDao> Create(soci::session &connection,
                                                      const std::string &dbType);
};

} // namespace localdb
