// The data-access objects of the item labels: item_label (the tenant's labels with their
// display type, corner and branches), item_label_item (which items carry a label across the
// tenant) and item_label_branch_item (which items carry a label at one branch). The download
// fills the three tables by script; the till reads them for its item cache.
#pragma once

#include "localdb/TableDao.h"
#include "model/items.h"

#include <memory>
#include <string>

namespace localdb {

class IItemLabelDao
    : public IDaoCore<model::TItemLabel, model::TItemLabelArray, TKey<std::string /*ItemLabelNum*/>>
{
public:
    //! The tenant's labels by ascending sequence (labels without one first).
    virtual std::unique_ptr<model::TItemLabelArray> FindBySystemBook(const std::string &book) = 0;
};

//! Every column stored; texts trimmed both ways.
class TItemLabelFBDao final : public TDaoOf<IItemLabelDao, TItemLabelFBDao>
{
public:
    using Base = TDaoOf<IItemLabelDao, TItemLabelFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    std::unique_ptr<model::TItemLabelArray> FindBySystemBook(const std::string &book) override;
};

using CoItemLabelFBDao = TDaoFactory<IItemLabelDao, TItemLabelFBDao>;

class IItemLabelItemDao
    : public IDaoCore<model::TItemLabelItem,
                      model::TItemLabelItemArray,
                      TKey<std::string /*SystemBookCode*/, std::string /*ItemLabelNum*/, int /*ItemNum*/>>
{
public:
    //! Every link of the tenant, in no defined order.
    virtual std::unique_ptr<model::TItemLabelItemArray>
    FindBySystemBook(const std::string &book) = 0;
};

//! The row is its key: Update changes nothing.
class TItemLabelItemFBDao final : public TDaoOf<IItemLabelItemDao, TItemLabelItemFBDao>
{
public:
    using Base = TDaoOf<IItemLabelItemDao, TItemLabelItemFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    void Update(const model::TItemLabelItem &) override {}
    std::unique_ptr<model::TItemLabelItemArray> FindBySystemBook(const std::string &book) override;
};

using CoItemLabelItemFBDao = TDaoFactory<IItemLabelItemDao, TItemLabelItemFBDao>;

class IItemLabelBranchItemDao
    : public IDaoCore<model::TItemLabelBranchItem,
                      model::TItemLabelBranchItemArray,
                      TKey<std::string /*SystemBookCode*/,
                           int /*BranchNum*/,
                           int /*ItemNum*/,
                           std::string /*ItemLabelNum*/>>
{
public:
    //! The links of one branch of the tenant, in no defined order.
    virtual std::unique_ptr<model::TItemLabelBranchItemArray>
    FindByBranch(const std::string &book, int branchNum) = 0;
};

//! The row is its key: Update changes nothing.
class TItemLabelBranchItemFBDao final
    : public TDaoOf<IItemLabelBranchItemDao, TItemLabelBranchItemFBDao>
{
public:
    using Base = TDaoOf<IItemLabelBranchItemDao, TItemLabelBranchItemFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    void Update(const model::TItemLabelBranchItem &) override {}
    std::unique_ptr<model::TItemLabelBranchItemArray> FindByBranch(const std::string &book,
                                                                   int branchNum) override;
};

using CoItemLabelBranchItemFBDao = TDaoFactory<IItemLabelBranchItemDao, TItemLabelBranchItemFBDao>;

} // namespace localdb
