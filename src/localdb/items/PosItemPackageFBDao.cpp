/*
 * Maps packaging boxes and item specifications to their tables. For a box, Complete turns the
 * stored branch text into the branch array after a read, choosing the reader by the text's format.
 * For specifications, two extra queries give the newest edit date and the set of stored keys, and
 * SpecKey defines the key format that the set and its users must share.
 */
#include "localdb/items/PosItemPackageFBDao.h"

#include "core/Codec.h"
#include "localdb/FieldList.h"

#include "paramdocs/retail/AppliedBranchXMLSerializable.h"
#include "services/json/PolicyListJson.h"

#include <soci/soci.h>

namespace localdb {

const TDaoTable &TPosItemPackageFBDao::Table()
{
    static const TDaoTable table(
        "pos_item_package",
        model::TPosItemPackage::kClassInfo,
        {
            {"pos_item_package_num", "PosItemPackageNum", TParamKind::Integer, col::Key},
            {"system_book_code", "SystemBookCode", TParamKind::String},
            {"pos_item_package_name", "PosItemPackageName", TParamKind::String},
            {"pos_item_package_specs", "PosItemPackageSpecs", TParamKind::String},
            {"pos_item_package_weight", "PosItemPackageWeight", TParamKind::Bcd},
            {"pos_item_package_manufacturer", "PosItemPackageManufacturer", TParamKind::String},
            {"pos_item_package_branchs",
             "PosItemPackageAppliedBranch",
             TParamKind::Memo,
             col::NoTrimWrite},
        });
    return table;
}

void TPosItemPackageFBDao::Complete(model::TPosItemPackage &box)
{
    const std::string &text = box.PosItemPackageAppliedBranch;
    // Without a text the array stays as the record has it, and neither parser sees an empty input.
    if (text.empty())
        return;
    // The marker is searched for in the whole text, so characters ahead of the XML declaration do
    // not change the choice.
    if (text.find("?xml") != std::string::npos)
        box.SetAppliedBranchArray(paramdocs::TAppliedBranchXMLSerializable::Deserialize(text));
    else
        box.SetAppliedBranchArray(services::json::TAppliedBranchJson::FromJsonText(text));
}

const TDaoTable &TItemSpecFBDao::Table()
{
    static const TDaoTable table(
        "item_spec",
        model::TItemSpec::kClassInfo,
        {
            {"item_spec_num", "ItemSpecNum", TParamKind::String, col::Key | col::NoTrimWrite},
            {"item_num", "ItemNum", TParamKind::Integer, col::Key},
            {"item_grade_num", "ItemGradeNum", TParamKind::Integer},
            {"item_spec_edit_time", "ItemSpecEditTime", TParamKind::Date},
            {"item_spec_create_time", "ItemSpecCreateTime", TParamKind::Date},
        });
    return table;
}

// Item 12 with "A1" gives "12-A1". Look-ups in the set from FindSpecKeys must build their key here
// too, or untrimmed numbers would miss.
std::string TItemSpecFBDao::SpecKey(int itemNum, const std::string &specNum)
{
    return std::to_string(itemNum) + "-" + std::string(core::TrimControl(specNum));
}

core::TDateTime TItemSpecFBDao::FindLastEditTime()
{
    core::TDateTime latest;
    TFieldList fields;
    // MAX without GROUP BY returns one row even for an empty table, holding NULL, so the callback
    // still runs. The alias supplies the column name that the callback looks up.
    ForEachRow(Connection(), "SELECT MAX(item_spec_edit_time) AS LAST_EDIT_TIME FROM item_spec", {},
               [&](const soci::row &row) {
                   fields.LoadFields(row);
                   latest = TRowValues(row, fields).DateTime("LAST_EDIT_TIME");
               });
    return latest;
}

std::unordered_set<std::string> TItemSpecFBDao::FindSpecKeys()
{
    std::unordered_set<std::string> keys;
    TFieldList fields;
    // Specification numbers that differ only in what the trim removes fall together into one key.
    ForEachRow(Connection(), "SELECT item_num, item_spec_num FROM item_spec", {}, [&](const soci::row &row) {
        fields.LoadFields(row);
        const TRowValues values(row, fields);
        keys.insert(SpecKey(values.Integer("ITEM_NUM"), values.Text("ITEM_SPEC_NUM")));
    });
    return keys;
}

} // namespace localdb
