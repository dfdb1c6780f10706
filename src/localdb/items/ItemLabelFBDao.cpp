/*
 * Reads the label tables by tenant or by branch. Each class pairs one static column map with a
 * finder that gives the map a condition with named parameters and passes the rows on as a typed
 * array owned by the caller. The classes hold no rows of their own between calls.
 */
#include "localdb/items/ItemLabelFBDao.h"

namespace localdb {

const TDaoTable &TItemLabelFBDao::Table()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Each entry ties a column to a record property by name; a rename on either side must
    // be repeated here. The label number alone is the key, the tenant an ordinary column.
    static const TDaoTable table("item_label",
                                 model::TItemLabel::kClassInfo,
                                 {
                                     {"item_label_num", "ItemLabelNum", TParamKind::String, col::Key},
                                     {"system_book_code", "SystemBookCode", TParamKind::String},
                                     {"item_label_name", "ItemLabelName", TParamKind::String},
                                     {"pos_type", "PosType", TParamKind::Integer},
                                     {"pos_corner", "PosCorner", TParamKind::Integer},
                                     {"pos_corner_content", "PosCornerContent", TParamKind::String},
                                     {"sequence", "Sequence", TParamKind::Integer},
                                     {"pos_branch_nums", "PosBranchNums", TParamKind::Memo},
                                 });
    return table;
}

// Labels that share a sequence come in no fixed order among themselves, as nothing else is sorted
// on.
std::unique_ptr<model::TItemLabelArray> TItemLabelFBDao::FindBySystemBook(const std::string &book)
{
    return Rows(Table().FindWhere(Connection(),
                                  "system_book_code = :system_book_code order by sequence",
                                  {TextParam("system_book_code", book)}));
}

const TDaoTable &TItemLabelItemFBDao::Table()
{
    // All three columns form the key, in the order of the TKey in the header: an item may carry
    // several labels, but each label only once per tenant.
    static const TDaoTable table(
        "item_label_item",
        model::TItemLabelItem::kClassInfo,
        {
            {"system_book_code", "SystemBookCode", TParamKind::String, col::Key},
            {"item_label_num", "ItemLabelNum", TParamKind::String, col::Key},
            {"item_num", "ItemNum", TParamKind::Integer, col::Key},
        });
    return table;
}

std::unique_ptr<model::TItemLabelItemArray>
TItemLabelItemFBDao::FindBySystemBook(const std::string &book)
{
    return Rows(Table().FindWhere(
        Connection(), "system_book_code = :system_book_code", {TextParam("system_book_code", book)}));
}

const TDaoTable &TItemLabelBranchItemFBDao::Table()
{
    static const TDaoTable table(
        "item_label_branch_item",
        model::TItemLabelBranchItem::kClassInfo,
        {
            {"system_book_code", "SystemBookCode", TParamKind::String, col::Key},
            {"branch_num", "BranchNum", TParamKind::Integer, col::Key},
            {"item_num", "ItemNum", TParamKind::Integer, col::Key},
            {"item_label_num", "ItemLabelNum", TParamKind::String, col::Key},
        });
    return table;
}

std::unique_ptr<model::TItemLabelBranchItemArray>
TItemLabelBranchItemFBDao::FindByBranch(const std::string &book, int branchNum)
{
    // Both conditions are needed because the key starts with the tenant, so a branch number may
    // recur under another one: asking for tenant A, branch 3 must leave out branch 3 of tenant B.
    return Rows(Table().FindWhere(Connection(),
                                  "system_book_code = :system_book_code AND branch_num = :branch_num",
                                  {TextParam("system_book_code", book),
                                   IntegerParam("branch_num", branchNum)}));
}

} // namespace localdb
