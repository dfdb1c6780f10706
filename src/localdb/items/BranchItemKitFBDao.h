// The data-access object of branch_item_kit: a branch's own kit compositions (item_num the kit,
// kit_item_num the component, with the component's amount in one kit).
#pragma once

#include "localdb/TableDao.h"
#include "model/items.h"

#include <memory>
#include <string>

namespace localdb {

class IBranchItemKitDao : public IDaoCore<model::TBranchItemKit,
                                          model::TBranchItemKitArray,
                                          TKey<int /*ItemNum*/,
                                               int /*KitItemNum*/,
                                               std::string /*SystemBookCode*/,
                                               int /*BranchNum*/>>
{
public:
    //! The branch's kit rows whose kit item is in POS_ITEM, kit item number descending. The
    //! book is bound as given.
    virtual std::unique_ptr<model::TBranchItemKitArray> FindByBranch(const std::string &book,
                                                                     int branchNum) = 0;
};

//! FindAll lists every tenant's and branch's rows, kit item number descending.
class TBranchItemKitFBDao final : public TDaoOf<IBranchItemKitDao, TBranchItemKitFBDao>
{
public:
    using Base = TDaoOf<IBranchItemKitDao, TBranchItemKitFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    std::unique_ptr<model::TBranchItemKitArray> FindByBranch(const std::string &book,
                                                             int branchNum) override;
};

using CoBranchItemKitDao = TDaoFactory<IBranchItemKitDao, TBranchItemKitFBDao>;

} // namespace localdb
