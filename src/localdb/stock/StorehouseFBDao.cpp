/*
 * Maps two tables, the storehouses and the links between branches and storehouses, each through a
 * static column table of its own. Reads go through those tables on the object's connection and
 * return arrays the caller owns. The two classes do not call each other, so code that needs a
 * storehouse with its links asks both. They differ in their keys: a storehouse is known by its
 * number alone, a link by all of its columns.
 */
#include "localdb/stock/StorehouseFBDao.h"

namespace localdb {

using K = TParamKind;

const TDaoTable &TStorehouseFBDao::Table()
{
    // The number alone is the key. The book code is a plain column, so an update can rewrite it,
    // and storehouse numbers must be unique across books.
    static const TDaoTable table("storehouse",
                                 model::TStorehouse::kClassInfo,
                                 {
                                     {"storehouse_num", "StorehouseNum", K::Integer, col::Key},
                                     {"system_book_code", "SystemBookCode", K::String},
                                     {"storehouse_code", "StorehouseCode", K::String},
                                     {"storehouse_name", "StorehouseName", K::String},
                                     {"storehouse_location", "StorehouseLocation", K::String},
                                     {"storehouse_actived", "StorehouseActived", K::Boolean},
                                     {"storehouse_memo", "StorehouseMemo", K::String},
                                     {"storehouse_linkman", "StorehouseLinkman", K::String},
                                     {"storehouse_linktel", "StorehouseLinktel", K::String},
                                     {"storehouse_addr", "StorehouseAddr", K::String},
                                     {"storehouse_postcode", "StorehousePostcode", K::String},
                                     {"storehouse_email", "StorehouseEmail", K::String},
                                     {"storehouse_del_tag", "StorehouseDelTag", K::Boolean},
                                 });
    return table;
}

std::unique_ptr<model::TStorehouseArray> TStorehouseFBDao::FindByBook(const std::string &book)
{
    return FindBookRows(book);
}

const TDaoTable &TBranchStorehouseFBDao::Table()
{
    // With all three columns in the key, one storehouse can be linked to several branches and one
    // branch to several storehouses, while the same link cannot be stored twice.
    static const TDaoTable table("branch_storehouse",
                                 model::TBranchStorehouse::kClassInfo,
                                 {
                                     {"system_book_code", "SystemBookCode", K::String, col::Key},
                                     {"branch_num", "BranchNum", K::Integer, col::Key},
                                     {"storehouse_num", "StorehouseNum", K::Integer, col::Key},
                                 });
    return table;
}

std::int64_t TBranchStorehouseFBDao::Update(model::TBranchStorehouse &)
{
    // An UPDATE built from this table would have an empty SET list, which SQL does not accept. The
    // answer is 0 even when the link exists, so the count says nothing about its presence.
    return 0;
}

std::unique_ptr<model::TBranchStorehouseArray>
TBranchStorehouseFBDao::FindByStorehouse(const model::TStorehouse &storehouse)
{
    // The book is not part of the condition, so links of several books can come back together.
    return Rows(Table().FindWhere(Connection(),
                                  "storehouse_num = :storehouse_num",
                                  {IntegerParam("storehouse_num", storehouse.StorehouseNum)}));
}

} // namespace localdb
