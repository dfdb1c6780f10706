// The data-access objects of the packaging boxes (pos_item_package: name, specification,
// weight, manufacturer and the branches a box applies to) and of the item specifications
// (item_spec: the specification number of an item and grade).
#pragma once

#include "localdb/TableDao.h"

#include <string>
#include <unordered_set>
#include "model/items.h"

#include <memory>
#include <string>

namespace localdb {

class IPosItemPackageDao : public IDaoCore<model::TPosItemPackage,
                                           model::TPosItemPackageArray,
                                           TKey<int /*PosItemPackageNum*/>>
{
};

//! POS_ITEM_PACKAGE_BRANCHS is the text PosItemPackageAppliedBranch, written untrimmed. A read
//! text that is not blank also fills AppliedBranchArray: a text holding "?xml" through the
//! applied-branch XML reader, any other through the {"list":[...]} reader. The array is never
//! written back. PosItemPackageAmount has no column. FindAll lists every tenant's boxes.
class TPosItemPackageFBDao final : public TDaoOf<IPosItemPackageDao, TPosItemPackageFBDao>
{
public:
    using Base = TDaoOf<IPosItemPackageDao, TPosItemPackageFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

protected:
    void Complete(model::TPosItemPackage &box) override;
};

using CoPosItemPackageDao = TDaoFactory<IPosItemPackageDao, TPosItemPackageFBDao>;

class IItemSpecDao
    : public IDaoCore<model::TItemSpec,
                      model::TItemSpecArray,
                      TKey<std::string /*ItemSpecNum*/, int /*ItemNum*/>>
{
};

//! The two times are kept as dates (their time of day is not stored). FindAll lists every row
//! in no defined order.
class TItemSpecFBDao final : public TDaoOf<IItemSpecDao, TItemSpecFBDao>
{
public:
    using Base = TDaoOf<IItemSpecDao, TItemSpecFBDao>;
    using Base::Base;

    static const TDaoTable &Table();
    //! The newest stored edit time; zero for an empty table.
    core::TDateTime FindLastEditTime();
    //! One key per stored row: the item number, "-" and the trimmed specification number.
    std::unordered_set<std::string> FindSpecKeys();
    static std::string SpecKey(int itemNum, const std::string &specNum);
};

using CoItemSpecFBDao = TDaoFactory<IItemSpecDao, TItemSpecFBDao>;

} // namespace localdb
