/*
 * Reads and writes a branch's prices for item grades, and builds the text keys by which a download
 * tells known grade prices from new ones. Two column tables share one column list and differ in
 * how the book code is bound. FindByBranch returns whole records, while FindGradeKeysByBranch
 * reads two columns and returns keys made by GradeKey. A caller testing membership must build its
 * own keys with GradeKey too, or they will not match.
 */
#include "localdb/storematrix/BranchItemGradeFBDao.h"

#include <soci/soci.h>

namespace localdb {

using K = TParamKind;

namespace {

// The flags given are added to the book column's key flag, so a column added here reaches both
// tables. The change-price column is item_grade_change_price_flag, yet its record field is
// BranchGradeChangePriceFlag.
std::vector<TColumnDef> GradeColumns(unsigned bookFlags)
{
    return {
        {"system_book_code", "SystemBookCode", K::String, col::Key | bookFlags},
        {"branch_num", "BranchNum", K::Integer, col::Key},
        {"item_num", "ItemNum", K::Integer, col::Key},
        {"item_grade_num", "ItemGradeNum", K::Int64, col::Key},
        {"item_grade_regular_price", "ItemGradeRegularPrice", K::Bcd},
        {"item_grade_level2_price", "ItemGradeLevel2Price", K::Bcd},
        {"item_grade_level3_price", "ItemGradeLevel3Price", K::Bcd},
        {"item_grade_level4_price", "ItemGradeLevel4Price", K::Bcd},
        {"item_grade_sale_cease_flag", "ItemGradeSaleCeaseFlag", K::Boolean},
        {"item_grade_min_price", "ItemGradeMinPrice", K::Bcd},
        {"item_grade_max_price", "ItemGradeMaxPrice", K::Bcd},
        {"item_grade_change_price_flag", "BranchGradeChangePriceFlag", K::Integer},
        {"item_grade_pos_discount", "ItemGradePosDiscount", K::Integer},
        {"branch_grade_package_actived", "BranchGradePackageActived", K::Integer},
        {"item_grade_sale_cease_state", "ItemGradeSaleCeaseState", K::Integer},
    };
}

} // namespace

const TDaoTable &TBranchItemGradeFBDao::Table()
{
    static const TDaoTable table(
        "branch_item_grade", model::TBranchItemGrade::kClassInfo, GradeColumns(0));
    return table;
}

const TDaoTable &TBranchItemGradeFBDao::DownloadTable()
{
    // A separate static, because the flags are fixed when a table is built.
    static const TDaoTable table(
        "branch_item_grade", model::TBranchItemGrade::kClassInfo, GradeColumns(col::NoTrimWrite));
    return table;
}

std::string TBranchItemGradeFBDao::GradeKey(int itemNum, std::int64_t gradeNum)
{
    // The underscore keeps the pairs apart: item 12 with grade 3 gives "12_3" and item 1 with
    // grade 23 gives "1_23", where plain joining would give "123" for both.
    return std::to_string(itemNum) + "_" + std::to_string(gradeNum);
}

std::unique_ptr<model::TBranchItemGradeArray>
TBranchItemGradeFBDao::FindByBranch(const std::string &book, int branchNum)
{
    return Rows(Table().FindWhere(
        Connection(),
        "system_book_code = :system_book_code AND branch_num = :branch_num",
        {TextParam("system_book_code", book), IntegerParam("branch_num", branchNum)}));
}

items::TItemNumList TBranchItemGradeFBDao::FindGradeKeysByBranch(const std::string &book,
                                                                 int branchNum)
{
    items::TItemNumList keys;
    ForEachRow(Connection(),
               "SELECT item_num, item_grade_num FROM branch_item_grade WHERE system_book_code = "
               ":system_book_code AND branch_num = :branch_num",
               {TextParam("system_book_code", book, false), IntegerParam("branch_num", branchNum)},
               [&](const soci::row &row) {
                   // Columns are read by position, so the order in the SELECT must stay item, then
                   // grade. The types must fit as well: SOCI throws when a column is read as
                   // another type or is NULL.
                   keys.Add(GradeKey(row.get<int>(0), row.get<long long>(1)));
               });
    return keys;
}

} // namespace localdb
