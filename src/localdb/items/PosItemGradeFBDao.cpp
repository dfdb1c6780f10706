/*
 * Maps pos_item_grade rows to grade records and answers the two list queries on that table. The
 * static column table names the columns, fields and kinds; the finders pass it a condition with
 * named parameters, and Rows turns what it returns into the caller's array. Complete then patches
 * a record that was stored without a pinyin, so callers see one whichever way the row was saved.
 */
#include "localdb/items/PosItemGradeFBDao.h"

#include "core/Pinyin.h"

namespace localdb {

const TDaoTable &TPosItemGradeFBDao::Table()
{
    // Built on the first call and shared by every later one; C++ runs this initialisation once
    // even when several threads arrive together.
    static const TDaoTable table(
        "pos_item_grade",
        model::TPosItemGrade::kClassInfo,
        {
            {"item_grade_num", "ItemGradeNum", TParamKind::Int64, col::Key},
            {"item_num", "ItemNum", TParamKind::Integer},
            {"system_book_code", "SystemBookCode", TParamKind::String},
            {"item_grade_code", "ItemGradeCode", TParamKind::String},
            {"item_grade_barcode", "ItemGradeBarcode", TParamKind::String},
            {"item_grade_name", "ItemGradeName", TParamKind::String},
            {"item_grade_edit_time", "ItemGradeEditTime", TParamKind::DateTime},
            {"item_grade_type", "ItemGradeType", TParamKind::Integer},
            {"item_grade_weight_flag", "ItemGradeWeightFlag", TParamKind::Integer},
            {"item_grade_point_actived", "ItemGradePointActived", TParamKind::Integer},
            {"item_grade_sale_case_flag", "ItemGradeSaleCaseFlag", TParamKind::Integer},
            {"item_grade_regular_price", "ItemGradeRegularPrice", TParamKind::Bcd},
            {"item_grade_level2_price", "ItemGradeLevel2Price", TParamKind::Bcd},
            {"item_grade_level3_price", "ItemGradeLevel3Price", TParamKind::Bcd},
            {"item_grade_level4_price", "ItemGradeLevel4Price", TParamKind::Bcd},
            {"item_grade_min_price", "ItemGradeMinPrice", TParamKind::Bcd},
            {"item_grade_max_price", "ItemGradeMaxPrice", TParamKind::Bcd},
            {"item_grade_rate", "ItemGradeRate", TParamKind::Bcd},
            {"item_grade_pinyin", "ItemGradePinyin", TParamKind::String, col::NoTrimWrite},
            {"item_grade_unit", "ItemGradeUnit", TParamKind::String, col::NoTrimWrite},
            {"item_grade_change_price_flag", "ItemGradeChangePriceFlag", TParamKind::Boolean},
            {"item_grade_package_actived",
             "ItemGradePackageActived",
             TParamKind::Boolean,
             col::NullKeepsField},
            {"item_grade_non_fixed_weight",
             "ItemGradeNonFixedWeight",
             TParamKind::Boolean,
             col::NullKeepsField},
            {"item_grade_discounted",
             "ItemGradeDiscounted",
             TParamKind::Boolean,
             col::NotWritten | col::NullReadsTrue},
        });
    return table;
}

void TPosItemGradeFBDao::Complete(model::TPosItemGrade &grade)
{
    // A stored pinyin wins, even if the name has changed since; only an empty one is derived, so a
    // caller that wants it recomputed must clear the field.
    if (grade.ItemGradePinyin.empty())
        grade.ItemGradePinyin = core::GetPinyinInitials(grade.ItemGradeName);
}

std::unique_ptr<model::TPosItemGradeArray>
TPosItemGradeFBDao::FindBySystemBook(const std::string &book)
{
    // The ORDER BY travels inside the condition text, so it has to stay behind the last predicate.
    // Items 7 and 9 with grades 1 and 2 each come back as 9/2, 9/1, 7/2, 7/1.
    return Rows(Table().FindWhere(
        Connection(),
        "system_book_code = :system_book_code ORDER BY ITEM_NUM DESC, item_grade_num DESC",
        {TextParam("system_book_code", book, false)}));
}

std::unique_ptr<model::TPosItemGradeArray> TPosItemGradeFBDao::FindByItem(int itemNum)
{
    return Rows(Table().FindWhere(
        Connection(), "item_num = :item_num", {IntegerParam("item_num", itemNum)}));
}

} // namespace localdb
