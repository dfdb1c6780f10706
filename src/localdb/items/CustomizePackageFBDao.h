// The tenant's customised packages: a package (customize_package) made of groups
// (customize_package_group), each group made of item rows (customize_package_group_detail).
// Each level's object owns the one below and cascades to it: a package read comes with its
// groups and their rows, a package saved writes them, a package updated or deleted removes them
// first. Nothing opens a transaction: the local item service does (its replace of the whole
// set is `DeleteAll`, then `Save` of each package, in one transaction).
#pragma once

#include "core/TDateTime.h"
#include "localdb/TableDao.h"
#include "model/promotions.h"

#include <memory>
#include <string>

namespace soci {
class session;
}

namespace localdb {

class ICustomizePackageGroupDetailDao
{
public:
    virtual ~ICustomizePackageGroupDetailDao() = default;

    //! The row of the key (the tenant and the number trimmed), or null.
    virtual std::unique_ptr<model::TCustomizePackageGroupDetail>
    Read(const std::string &book, const std::string &packageNo, int detailNum, int groupNum) = 0;
    //! INSERT of the row as the record holds it; hands back the record.
    virtual model::TCustomizePackageGroupDetail &Save(model::TCustomizePackageGroupDetail &detail) = 0;
    virtual void Update(model::TCustomizePackageGroupDetail &detail) = 0;
    virtual void SaveOrUpdate(model::TCustomizePackageGroupDetail &detail) = 0;
    virtual void Delete(const model::TCustomizePackageGroupDetail &detail) = 0;
    virtual void Refresh(std::unique_ptr<model::TCustomizePackageGroupDetail> &detail) = 0;
    //! At least one row has the key.
    virtual bool Exists(const std::string &book, const std::string &packageNo, int detailNum,
                        int groupNum) = 0;
    //! The rows of the group's tenant, package and group number, in no particular order.
    virtual std::unique_ptr<model::TCustomizePackageGroupDetailArray>
    FindByGroup(const model::TCustomizePackageGroup &group) = 0;
};

class ICustomizePackageGroupDao
{
public:
    virtual ~ICustomizePackageGroupDao() = default;

    //! The group of the key (the tenant and the number trimmed) with its rows, or null.
    virtual std::unique_ptr<model::TCustomizePackageGroup>
    Read(const std::string &book, const std::string &packageNo, int groupNum) = 0;
    //! INSERT of the group, then its rows in array order, each given the group's package and
    //! group number; hands back the record.
    virtual model::TCustomizePackageGroup &Save(model::TCustomizePackageGroup &group) = 0;
    //! Deletes the group's rows, updates the group, writes its rows anew.
    virtual void Update(model::TCustomizePackageGroup &group) = 0;
    virtual void SaveOrUpdate(model::TCustomizePackageGroup &group) = 0;
    //! Deletes the group's own row only: its item rows stay.
    virtual void Delete(const model::TCustomizePackageGroup &group) = 0;
    virtual void Refresh(std::unique_ptr<model::TCustomizePackageGroup> &group) = 0;
    virtual bool Exists(const std::string &book, const std::string &packageNo, int groupNum) = 0;
    //! The package's (its tenant's) groups, each with its rows, in no particular order.
    virtual std::unique_ptr<model::TCustomizePackageGroupArray>
    FindByPackage(const model::TCustomizePackage &package) = 0;
};

class ICustomizePackageDao
{
public:
    virtual ~ICustomizePackageDao() = default;

    //! The tenant's package of the number (both trimmed) with its groups and their rows, or
    //! null.
    virtual std::unique_ptr<model::TCustomizePackage> Read(const std::string &book,
                                                           const std::string &packageNo) = 0;
    //! INSERT of the package, then its groups in array order, each given the package's number
    //! (and each group's rows its numbers); hands back the record. A number already stored
    //! fails on the key.
    virtual model::TCustomizePackage &Save(model::TCustomizePackage &package) = 0;
    //! Deletes the package's rows and groups, updates the package (its tenant and number are
    //! its key), writes its groups anew.
    virtual void Update(model::TCustomizePackage &package) = 0;
    //! Exists on the package's tenant and number, then Update (which must change that row, or
    //! it raises) or Save.
    virtual void SaveOrUpdate(model::TCustomizePackage &package) = 0;
    //! Deletes the package's rows, its groups, then the tenant's package.
    virtual void Delete(const model::TCustomizePackage &package) = 0;
    virtual void Refresh(std::unique_ptr<model::TCustomizePackage> &package) = 0;
    //! The tenant (trimmed) has a package of the number (bound as given, as the package's own
    //! writes bind it).
    virtual bool Exists(const std::string &book, const std::string &packageNo) = 0;
    //! Empties the three tables, rows first.
    virtual void DeleteAll() = 0;
    //! The tenant's audited packages (state 3) still valid today (date_to not before today's
    //! date of the clock), by number descending as text, each with its groups and rows.
    virtual std::unique_ptr<model::TCustomizePackageArray> FindValid(const std::string &book) = 0;
};

class TCustomizePackageGroupDetailFBDao final : public ICustomizePackageGroupDetailDao
{
public:
    TCustomizePackageGroupDetailFBDao(soci::session &connection, std::string dbType);

    static const TDaoTable &Table();

    std::unique_ptr<model::TCustomizePackageGroupDetail>
    Read(const std::string &book, const std::string &packageNo, int detailNum,
         int groupNum) override;
    model::TCustomizePackageGroupDetail &Save(model::TCustomizePackageGroupDetail &detail) override;
    void Update(model::TCustomizePackageGroupDetail &detail) override;
    void SaveOrUpdate(model::TCustomizePackageGroupDetail &detail) override;
    void Delete(const model::TCustomizePackageGroupDetail &detail) override;
    void Refresh(std::unique_ptr<model::TCustomizePackageGroupDetail> &detail) override;
    bool Exists(const std::string &book, const std::string &packageNo, int detailNum,
                int groupNum) override;
    std::unique_ptr<model::TCustomizePackageGroupDetailArray>
    FindByGroup(const model::TCustomizePackageGroup &group) override;

private:
    soci::session &m_connection;
    std::string m_dbType;
};

class TCustomizePackageGroupFBDao final : public ICustomizePackageGroupDao
{
public:
    TCustomizePackageGroupFBDao(soci::session &connection, std::string dbType);

    static const TDaoTable &Table();

    std::unique_ptr<model::TCustomizePackageGroup> Read(const std::string &book,
                                                        const std::string &packageNo,
                                                        int groupNum) override;
    model::TCustomizePackageGroup &Save(model::TCustomizePackageGroup &group) override;
    void Update(model::TCustomizePackageGroup &group) override;
    void SaveOrUpdate(model::TCustomizePackageGroup &group) override;
    void Delete(const model::TCustomizePackageGroup &group) override;
    void Refresh(std::unique_ptr<model::TCustomizePackageGroup> &group) override;
    bool Exists(const std::string &book, const std::string &packageNo, int groupNum) override;
    std::unique_ptr<model::TCustomizePackageGroupArray>
    FindByPackage(const model::TCustomizePackage &package) override;

private:
    void Complete(model::TCustomizePackageGroup &group);
    void SaveDetails(model::TCustomizePackageGroup &group);

    soci::session &m_connection;
    std::string m_dbType;
    std::shared_ptr<ICustomizePackageGroupDetailDao> m_details;
};

//! "Today" comes from the clock (the wall clock when none is given).
class TCustomizePackageFBDao final : public ICustomizePackageDao
{
public:
    TCustomizePackageFBDao(soci::session &connection,
                           std::string dbType,
                           std::shared_ptr<const core::IClock> clock = nullptr);

    static const TDaoTable &Table();

    std::unique_ptr<model::TCustomizePackage> Read(const std::string &book,
                                                   const std::string &packageNo) override;
    model::TCustomizePackage &Save(model::TCustomizePackage &package) override;
    void Update(model::TCustomizePackage &package) override;
    void SaveOrUpdate(model::TCustomizePackage &package) override;
    void Delete(const model::TCustomizePackage &package) override;
    void Refresh(std::unique_ptr<model::TCustomizePackage> &package) override;
    bool Exists(const std::string &book, const std::string &packageNo) override;
    void DeleteAll() override;
    std::unique_ptr<model::TCustomizePackageArray> FindValid(const std::string &book) override;

private:
    void Complete(model::TCustomizePackage &package);
    void SaveGroups(model::TCustomizePackage &package);
    void DeleteChildren(const std::string &book, const std::string &packageNo);

    soci::session &m_connection;
    std::string m_dbType;
    std::shared_ptr<ICustomizePackageGroupDao> m_groups;
    std::shared_ptr<const core::IClock> m_clock;
};

//! Each the interface on the connection when the type is "Firebird", else null.
using CoCustomizePackageDao = TDaoFactory<ICustomizePackageDao, TCustomizePackageFBDao>;
using CoCustomizePackageGroupFBDao =
    TDaoFactory<ICustomizePackageGroupDao, TCustomizePackageGroupFBDao>;
using CoCustomizePackageGroupDetailFBDao =
    TDaoFactory<ICustomizePackageGroupDetailDao, TCustomizePackageGroupDetailFBDao>;

} // namespace localdb
