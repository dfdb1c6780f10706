/*
 * Maps the picture reference record to its table once in Table(), and both the delete and the
 * tenant search build their SQL on that one map, so a column changed there changes for every
 * method.
 */
#include "localdb/items/PosImageFBDao.h"

namespace localdb {

const TDaoTable &TPosImageFBDao::Table()
{
    static const TDaoTable table(
        "pos_item_image",
        model::TPosImage::kClassInfo,
        {
            {"item_num", "ItemNum", TParamKind::Integer, col::Key},
            {"system_book_code", "SystemBookCode", TParamKind::String},
            {"pos_image_url", "PosImageUrl", TParamKind::String},
            {"pos_image_type", "PosImageType", TParamKind::String, col::NoTrimWrite},
        });
    return table;
}

void TPosImageFBDao::DeleteByItem(int itemNum)
{
    // The key column alone picks the row, whichever tenant it belongs to.
    Table().DeleteWhere(Connection(), "item_num = :item_num",
                        {TSqlParam{"item_num", static_cast<std::int64_t>(itemNum), TParamKind::Integer}});
}

std::unique_ptr<model::TPosImageArray> TPosImageFBDao::FindBySystemBook(const std::string &systemBookCode)
{
    return ArrayOf(Table().FindWhere(
        Connection(), "system_book_code = :system_book_code ORDER BY ITEM_NUM DESC",
        {TSqlParam{"system_book_code", systemBookCode, TParamKind::String, /*Trim=*/false}}));
}

} // namespace localdb
