/*
 * Maps the three sale-mode tables to their record classes and runs the searches and deletes by
 * book on them. The item and branch tables each have two maps built from one column list: the
 * ordinary one, and a download one that leaves texts untrimmed. The bulk replaces use the download
 * maps, the DAO searches the ordinary ones.
 */
#include "localdb/salemodes/SaleModeFBDao.h"

#include <vector>

namespace localdb {

using K = TParamKind;

namespace {

//! The map of a table with every text column also bound as it comes (the download's form).
std::vector<TColumnDef> AsTheyCome(std::vector<TColumnDef> columns)
{
    // The list arrives by value, so the changes stay in this copy. The flag is added with |=,
    // which keeps flags already set, such as Key. Of the item columns, system_book_code and the
    // name, specification and unit get it; numbers and prices pass unchanged.
    for (TColumnDef &c : columns)
        if (c.Kind == K::String)
            c.Flags |= col::NoTrimWrite;
    return columns;
}

// Both item maps start from this list, so a column added here reaches reads and downloads
// together. Price and rate use the decimal kind rather than floating point, which could not hold a
// value such as 0.1 exactly.
std::vector<TColumnDef> ItemColumns()
{
    return {
        {"sale_mode_item_num", "SaleModeItemNum", K::Int64, col::Key},
        {"sale_mode_num", "SaleModeNum", K::Int64},
        {"item_num", "ItemNum", K::Integer},
        {"system_book_code", "SystemBookCode", K::String},
        {"sale_mode_item_name", "SaleModeItemName", K::String},
        {"sale_mode_item_spec", "SaleModeItemSpec", K::String},
        {"sale_mode_item_unit", "SaleModeItemUnit", K::String},
        {"sale_mode_item_price", "SaleModeItemPrice", K::Bcd},
        {"sale_mode_item_rate", "SaleModeItemRate", K::Bcd},
    };
}

// The counterpart for branch prices, again the one source of both maps. Mode numbers are 64-bit
// here as in the mode table, while branch and item numbers are plain integers.
std::vector<TColumnDef> BranchColumns()
{
    return {
        {"sale_mode_branch_num", "SaleModeBranchNum", K::Int64, col::Key},
        {"system_book_code", "SystemBookCode", K::String},
        {"branch_num", "BranchNum", K::Integer},
        {"item_num", "ItemNum", K::Integer},
        {"sale_mode_num", "SaleModeNum", K::Int64},
        {"sale_mode_branch_price", "SaleModeBranchPrice", K::Bcd},
        {"sale_mode_branch_unit", "SaleModeBranchUnit", K::String},
        {"sale_mode_branch_rate", "SaleModeBranchRate", K::Bcd},
    };
}

// The placeholder name has to equal the one given to TextParam in the methods that use this
// condition.
const char *const kBookWhere = "system_book_code = :system_book_code";

} // namespace

const TDaoTable &TSaleModeFBDao::Table()
{
    static const TDaoTable table("sale_mode",
                                 model::TSaleMode::kClassInfo,
                                 {
                                     {"sale_mode_num", "SaleModeNum", K::Int64, col::Key},
                                     {"system_book_code", "SystemBookCode", K::String},
                                     {"sale_mode_name", "SaleModeName", K::String},
                                     {"sale_mode_pay", "SaleModePay", K::String},
                                 });
    return table;
}

std::unique_ptr<model::TSaleModeArray> TSaleModeFBDao::FindByBook(const std::string &book)
{
    return Rows(Table().FindWhere(Connection(), kBookWhere, {TextParam("system_book_code", book, false)}));
}

void TSaleModeFBDao::DeleteByBook(const std::string &book)
{
    // Only the modes go. Item and branch rows that name them by number stay and have to be
    // replaced separately.
    Table().DeleteWhere(Connection(), kBookWhere, {TextParam("system_book_code", book, false)});
}

const TDaoTable &TSaleModeItemFBDao::Table()
{
    static const TDaoTable table("sale_mode_item", model::TSaleModeItem::kClassInfo, ItemColumns());
    return table;
}

const TDaoTable &TSaleModeItemFBDao::DownloadTable()
{
    // A static of its own, apart from the one in Table(), so the untrimmed form does not affect
    // ordinary writes.
    static const TDaoTable table("sale_mode_item", model::TSaleModeItem::kClassInfo, AsTheyCome(ItemColumns()));
    return table;
}

std::unique_ptr<model::TSaleModeItemArray> TSaleModeItemFBDao::FindByBook(const std::string &book)
{
    // The book is bound untrimmed, as the download stores it, so a code with a trailing blank is
    // sought in the form in which it was written.
    return Rows(Table().FindWhere(Connection(), kBookWhere, {TextParam("system_book_code", book, false)}));
}

void TSaleModeItemFBDao::DeleteByBook(const std::string &book)
{
    // Bound in the same way as in the search above, so both work on the same rows.
    Table().DeleteWhere(Connection(), kBookWhere, {TextParam("system_book_code", book, false)});
}

const TDaoTable &TSaleModeBranchFBDao::Table()
{
    static const TDaoTable table("sale_mode_branch", model::TSaleModeBranch::kClassInfo, BranchColumns());
    return table;
}

const TDaoTable &TSaleModeBranchFBDao::DownloadTable()
{
    static const TDaoTable table(
        "sale_mode_branch", model::TSaleModeBranch::kClassInfo, AsTheyCome(BranchColumns()));
    return table;
}

std::unique_ptr<model::TSaleModeBranchArray> TSaleModeBranchFBDao::FindByBookAndBranch(const std::string &book,
                                                                                       int branchNum)
{
    // Both conditions have to hold, and the branch is matched exactly: 0 finds only rows stored
    // under 0, not those of all branches.
    return Rows(Table().FindWhere(Connection(),
                                  "system_book_code = :system_book_code AND branch_num = :branch_num",
                                  {TextParam("system_book_code", book), IntegerParam("branch_num", branchNum)}));
}

} // namespace localdb
