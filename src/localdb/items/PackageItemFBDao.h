// Package items made up at a branch (package_item) with the items they hold (package_item_detail).
// The package item's object writes and reads its rows itself through a row object of its own:
// a package item read comes with its rows, one saved or updated writes them numbered 1..n in
// array order, one updated or deleted loses its stored rows first. Nothing opens a transaction.
#pragma once

#include "localdb/TableDao.h"
#include "model/itemdata.h"

#include <memory>
#include <string>

namespace soci {
class session;
}

namespace localdb {

class IPackageItemDetailDao
{
public:
    virtual ~IPackageItemDetailDao() = default;

    //! The row of the key (the id trimmed), or null.
    virtual std::unique_ptr<model::TPackageItemDetail> Read(const std::string &packageItemId,
                                                            int detailNum) = 0;
    virtual model::TPackageItemDetail &Save(model::TPackageItemDetail &detail) = 0;
    //! Writes the item and both quantities of the row's key.
    virtual void Update(model::TPackageItemDetail &detail) = 0;
    virtual void SaveOrUpdate(model::TPackageItemDetail &detail) = 0;
    virtual void Delete(const model::TPackageItemDetail &detail) = 0;
    virtual void Refresh(std::unique_ptr<model::TPackageItemDetail> &detail) = 0;
    //! The rows of the package item's id (trimmed), in no particular order.
    virtual std::unique_ptr<model::TPackageItemDetailArray>
    FindByPackageItem(const model::TPackageItem &packageItem) = 0;
    //! At least one row has the key.
    virtual bool Exists(const std::string &packageItemId, int detailNum) = 0;
    //! As FindByPackageItem, the id bound as it is.
    virtual std::unique_ptr<model::TPackageItemDetailArray>
    FindDetails(const model::TPackageItem &packageItem) = 0;
};

class IPackageItemDao
{
public:
    virtual ~IPackageItemDao() = default;

    //! The package item of the id (trimmed) with its rows, or null.
    virtual std::unique_ptr<model::TPackageItem> Read(const std::string &packageItemId) = 0;
    //! A record without an id gets a new one (32 hexadecimal digits, kept in the record); the
    //! package item's row, then its rows numbered 1..n in array order under its id. Hands back
    //! the record.
    virtual model::TPackageItem &Save(model::TPackageItem &packageItem) = 0;
    //! Deletes the stored rows, updates the package item, writes its rows anew as Save does.
    virtual void Update(model::TPackageItem &packageItem) = 0;
    virtual void SaveOrUpdate(model::TPackageItem &packageItem) = 0;
    //! Deletes the rows, then the package item.
    virtual void Delete(const model::TPackageItem &packageItem) = 0;
    virtual void Refresh(std::unique_ptr<model::TPackageItem> &packageItem) = 0;
    //! Every package item with its rows, in no particular order.
    virtual std::unique_ptr<model::TPackageItemArray> FindAll() = 0;
    //! At least one package item has the id (trimmed).
    virtual bool Exists(const std::string &packageItemId) = 0;
    //! The greatest code beginning with the prefix, over every book and branch, in the
    //! database's text order; empty when none does.
    virtual std::string FindMaxCode(const std::string &prefix) = 0;
    //! The first package item of the code at the branch (book and code trimmed), or null.
    virtual std::unique_ptr<model::TPackageItem>
    FindByCode(const std::string &book, int branchNum, const std::string &code) = 0;
};

class TPackageItemDetailFBDao final : public IPackageItemDetailDao
{
public:
    TPackageItemDetailFBDao(soci::session &connection, std::string dbType);

    static const TDaoTable &Table();

    std::unique_ptr<model::TPackageItemDetail> Read(const std::string &packageItemId,
                                                    int detailNum) override;
    model::TPackageItemDetail &Save(model::TPackageItemDetail &detail) override;
    void Update(model::TPackageItemDetail &detail) override;
    void SaveOrUpdate(model::TPackageItemDetail &detail) override;
    void Delete(const model::TPackageItemDetail &detail) override;
    void Refresh(std::unique_ptr<model::TPackageItemDetail> &detail) override;
    std::unique_ptr<model::TPackageItemDetailArray>
    FindByPackageItem(const model::TPackageItem &packageItem) override;
    bool Exists(const std::string &packageItemId, int detailNum) override;
    std::unique_ptr<model::TPackageItemDetailArray>
    FindDetails(const model::TPackageItem &packageItem) override;

private:
    std::unique_ptr<model::TPackageItemDetailArray> FindOf(const std::string &id, bool trim);

    soci::session &m_connection;
    std::string m_dbType;
};

//! The record's default price has no column: never written, 0 in every record read.
class TPackageItemFBDao final : public IPackageItemDao
{
public:
    TPackageItemFBDao(soci::session &connection, std::string dbType);

    static const TDaoTable &Table();

    std::unique_ptr<model::TPackageItem> Read(const std::string &packageItemId) override;
    model::TPackageItem &Save(model::TPackageItem &packageItem) override;
    void Update(model::TPackageItem &packageItem) override;
    void SaveOrUpdate(model::TPackageItem &packageItem) override;
    void Delete(const model::TPackageItem &packageItem) override;
    void Refresh(std::unique_ptr<model::TPackageItem> &packageItem) override;
    std::unique_ptr<model::TPackageItemArray> FindAll() override;
    bool Exists(const std::string &packageItemId) override;
    std::string FindMaxCode(const std::string &prefix) override;
    std::unique_ptr<model::TPackageItem>
    FindByCode(const std::string &book, int branchNum, const std::string &code) override;

private:
    std::unique_ptr<model::TPackageItem> Completed(std::unique_ptr<model::TROComplexType> row);
    std::unique_ptr<model::TPackageItemArray> Completed(TRecordList rows);
    void SaveDetails(model::TPackageItem &packageItem);
    void DeleteDetails(const model::TPackageItem &packageItem);

    soci::session &m_connection;
    std::string m_dbType;
    std::shared_ptr<IPackageItemDetailDao> m_details;
};

//! Each the interface on the connection when the type is "Firebird", else null.
using CoPackageItemDao = TDaoFactory<IPackageItemDao, TPackageItemFBDao>;
using CoPackageItemDetailDao = TDaoFactory<IPackageItemDetailDao, TPackageItemDetailFBDao>;

} // namespace localdb
