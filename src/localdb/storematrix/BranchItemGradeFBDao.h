// The branch grade prices (branch_item_grade): a branch's own prices and switches for the
// grades of an item, read and written by book, branch, item and 64-bit grade number.
#pragma once

#include "localdb/TableObject.h"
#include "localdb/items/ItemsCommon.h"
#include "model/itemdata.h"

#include <cstdint>
#include <memory>
#include <string>

namespace localdb {

class IBranchItemGradeDao
    : public ITableObject<model::TBranchItemGrade,
                          model::TBranchItemGradeArray,
                          TKey<std::string /*SystemBookCode*/,
                               int /*BranchNum*/,
                               int /*ItemNum*/,
                               std::int64_t /*ItemGradeNum*/>>
{
public:
    //! The grade prices of the book (trimmed) and branch, in database order.
    virtual std::unique_ptr<model::TBranchItemGradeArray> FindByBranch(const std::string &book,
                                                                       int branchNum) = 0;
    //! "<item>_<grade>" of every grade price of the book (untrimmed) and branch, in row order,
    //! with a hashed set for membership.
    virtual items::TItemNumList FindGradeKeysByBranch(const std::string &book, int branchNum) = 0;
};

//! Every text trimmed, the sale-stop flag read False when NULL; no statement orders its rows.
class TBranchItemGradeFBDao final : public TTableObjectOf<IBranchItemGradeDao, TBranchItemGradeFBDao>
{
public:
    using Base = TTableObjectOf<IBranchItemGradeDao, TBranchItemGradeFBDao>;
    using Base::Base;

    //! The 15 columns, the first four the key.
    static const TDaoTable &Table();
    //! The same columns with the book code bound as it comes (the download's statements).
    static const TDaoTable &DownloadTable();
    //! The key text of a grade price: "1203_7".
    static std::string GradeKey(int itemNum, std::int64_t gradeNum);

    std::unique_ptr<model::TBranchItemGradeArray> FindByBranch(const std::string &book,
                                                               int branchNum) override;
    items::TItemNumList FindGradeKeysByBranch(const std::string &book, int branchNum) override;
};

using CoBranchItemGradeDao = TDaoFactory<IBranchItemGradeDao, TBranchItemGradeFBDao>;

} // namespace localdb
