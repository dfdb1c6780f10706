/*
 * Maps two branch-level tables to their records and runs the queries that go beyond key access.
 * Each class gives a static column map through Table(), and the finders hand that map a condition
 * with named parameters, then turn the rows into a typed array through Rows. The kit table has its
 * own key read, a joined finder and two bulk deletes. A condition and its parameter list must
 * agree name by name.
 */
#include "localdb/items/BranchItemKitFBDao.h"

namespace localdb {

const TDaoTable &TBranchItemFBDao::Table()
{
    // Built on the first call and shared from then on. The flag column branch_item_transfer_fixed
    // fills the property BranchItemTransferFixedGross: the two names differ, so neither can be
    // derived from the other.
    static const TDaoTable table("branch_item",
                                 model::TBranchItem::kClassInfo,
                                 {
                                     {"system_book_code", "SystemBookCode", TParamKind::String, col::Key},
                                     {"branch_num", "BranchNum", TParamKind::Integer, col::Key},
                                     {"item_num", "ItemNum", TParamKind::Integer, col::Key},
                                     {"branch_item_transfer_price", "BranchItemTransferPrice", TParamKind::Bcd},
                                     {"branch_item_transfer_gross", "BranchItemTransferGross", TParamKind::Bcd},
                                     {"branch_item_transfer_fixed", "BranchItemTransferFixedGross",
                                      TParamKind::Boolean},
                                 });
    return table;
}

// The book is bound trimmed here, unlike in the kit finders below: " 01" is looked up as "01".
std::unique_ptr<model::TBranchItemArray> TBranchItemFBDao::FindByBranch(const std::string &book, int branchNum)
{
    return Rows(Table().FindWhere(Connection(),
                                  "system_book_code = :system_book_code AND branch_num = :branch_num",
                                  {TextParam("system_book_code", book), IntegerParam("branch_num", branchNum)}));
}

const TDaoTable &TBranchItemKitFBDao::Table()
{
    // The key columns stand in the order of the key's values, which ReadKey takes by position;
    // moving one here means moving its index there.
    static const TDaoTable table("branch_item_kit",
                                 model::TBranchItemKit::kClassInfo,
                                 {
                                     {"item_num", "ItemNum", TParamKind::Integer, col::Key},
                                     {"kit_item_num", "KitItemNum", TParamKind::Integer, col::Key},
                                     {"system_book_code", "SystemBookCode", TParamKind::String, col::Key},
                                     {"branch_num", "BranchNum", TParamKind::Integer, col::Key},
                                     {"item_kit_amount", "ItemKitAmount", TParamKind::Bcd},
                                 },
                                 "ITEM_NUM DESC");
    return table;
}

// Replaces the general key read so that the book is bound untrimmed. A key with fewer than four
// values throws at key.at, and one whose third value is not a string throws at std::get.
std::unique_ptr<model::TBranchItemKit> TBranchItemKitFBDao::ReadKey(const std::vector<TSqlValue> &key)
{
    // the key in the map's order: item_num, kit_item_num, system_book_code, branch_num
    TRecordList rows = Table().FindWhere(
        Connection(),
        "item_num = :item_num AND kit_item_num = :kit_item_num AND system_book_code = :system_book_code "
        "AND branch_num = :branch_num ROWS 1",
        {TSqlParam{"item_num", key.at(0), TParamKind::Integer},
         TSqlParam{"kit_item_num", key.at(1), TParamKind::Integer},
         TextParam("system_book_code", std::get<std::string>(key.at(2)), false),
         TSqlParam{"branch_num", key.at(3), TParamKind::Integer}});
    // No match gives null, not an empty record.
    return Row(rows.empty() ? nullptr : std::move(rows.front()));
}

std::unique_ptr<model::TBranchItemKitArray>
TBranchItemKitFBDao::FindByItem(const model::TPosItem &item, const std::string &book, int branchNum)
{
    return Rows(Table().FindWhere(Connection(),
                                  "item_num = :item_num AND system_book_code = :system_book_code AND "
                                  "branch_num = :branch_num",
                                  {IntegerParam("item_num", item.ItemNum), TextParam("system_book_code", book, false),
                                   IntegerParam("branch_num", branchNum)}));
}

// ITEM_NUM exists in both joined tables, so it has to be qualified in the join and in the ORDER
// BY.
std::unique_ptr<model::TBranchItemKitArray>
TBranchItemKitFBDao::FindByBranch(const std::string &book, int branchNum)
{
    // only the kit table's columns are read: the join keeps the rows whose kit item is known
    return Rows(Table().FindFrom(Connection(),
                                 "branch_item_kit INNER JOIN POS_ITEM ON branch_item_kit.ITEM_NUM = "
                                 "POS_ITEM.ITEM_NUM WHERE branch_item_kit.SYSTEM_BOOK_CODE = "
                                 ":SYSTEM_BOOK_CODE AND branch_item_kit.branch_num = :branch_num "
                                 "ORDER BY branch_item_kit.ITEM_NUM DESC",
                                 {TextParam("SYSTEM_BOOK_CODE", book, false),
                                  IntegerParam("branch_num", branchNum)},
                                 "branch_item_kit"));
}

// Only the kit side is matched: with itemNum 5, rows where 5 is the component (kit_item_num) of
// another kit stay.
void TBranchItemKitFBDao::DeleteByItem(int itemNum)
{
    Table().DeleteWhere(Connection(), "item_num = :item_num", {IntegerParam("item_num", itemNum)});
}

// DeleteWhere takes a condition, so one that is true for each row empties the table.
void TBranchItemKitFBDao::DeleteAll()
{
    Table().DeleteWhere(Connection(), "1 = 1", {});
}

} // namespace localdb
