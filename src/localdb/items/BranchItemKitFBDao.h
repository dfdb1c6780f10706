// The data-access objects of the branch-level item tables: branch_item, the branch's requisition
// items with their transfer price and gross, and branch_item_kit, the branch's own kit
// compositions (item_num the kit, kit_item_num the component, with the component's amount in
// one kit).
#pragma once

#include "localdb/TableDao.h"
#include "model/items.h"

#include <memory>
#include <string>

namespace localdb {

class IBranchItemDao : public IDaoCore<model::TBranchItem,
                                       model::TBranchItemArray,
                                       TKey<std::string /*SystemBookCode*/, int /*BranchNum*/, int /*ItemNum*/>>
{
public:
    //! Every row of the tenant and branch (empty when none).
    virtual std::unique_ptr<model::TBranchItemArray> FindByBranch(const std::string &book, int branchNum) = 0;
};

//! The fixed-gross flag is written as -1/0; BranchItemLabel has no column and stays empty.
class TBranchItemFBDao final : public TDaoOf<IBranchItemDao, TBranchItemFBDao>
{
public:
    using Base = TDaoOf<IBranchItemDao, TBranchItemFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    std::unique_ptr<model::TBranchItemArray> FindByBranch(const std::string &book, int branchNum) override;
};

using CoBranchItemDao = TDaoFactory<IBranchItemDao, TBranchItemFBDao>;

class IBranchItemKitDao : public IDaoCore<model::TBranchItemKit,
                                          model::TBranchItemKitArray,
                                          TKey<int /*ItemNum*/,
                                               int /*KitItemNum*/,
                                               std::string /*SystemBookCode*/,
                                               int /*BranchNum*/>>
{
public:
    //! The rows of the kit item (only ItemNum of the item is used) at the tenant and branch.
    virtual std::unique_ptr<model::TBranchItemKitArray> FindByItem(const model::TPosItem &item,
                                                                   const std::string &book,
                                                                   int branchNum) = 0;
    //! The branch's kit rows whose kit item is in POS_ITEM, kit item number descending. The
    //! book is bound as given.
    virtual std::unique_ptr<model::TBranchItemKitArray> FindByBranch(const std::string &book,
                                                                     int branchNum) = 0;
    //! Every row of the kit item, in every tenant and branch held.
    virtual void DeleteByItem(int itemNum) = 0;
    //! Every row of the table.
    virtual void DeleteAll() = 0;
};

//! FindAll lists every tenant's and branch's rows, kit item number descending. Read (and
//! Refresh, which reads through it) binds the book as given, as the finders do; Exists, Update
//! and Delete bind it trimmed.
class TBranchItemKitFBDao final : public TDaoOf<IBranchItemKitDao, TBranchItemKitFBDao>
{
public:
    using Base = TDaoOf<IBranchItemKitDao, TBranchItemKitFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    std::unique_ptr<model::TBranchItemKitArray> FindByItem(const model::TPosItem &item,
                                                           const std::string &book,
                                                           int branchNum) override;
    std::unique_ptr<model::TBranchItemKitArray> FindByBranch(const std::string &book,
                                                             int branchNum) override;
    void DeleteByItem(int itemNum) override;
    void DeleteAll() override;

protected:
    std::unique_ptr<model::TBranchItemKit> ReadKey(const std::vector<TSqlValue> &key) override;
};

using CoBranchItemKitDao = TDaoFactory<IBranchItemKitDao, TBranchItemKitFBDao>;

} // namespace localdb
