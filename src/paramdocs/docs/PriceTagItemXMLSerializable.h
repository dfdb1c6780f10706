// A branch's price-tag templates ("价签参数"): per template ("PriceTag", its name in the
// attribute "Name") the printed fields ("Items"/"Item"), the item categories it serves
// ("Categorys"/"Category"), the report template file as Base64 of its bytes, and optionally
// the branches that may use it and a report id. The older form, with "Item" elements straight
// under the root, is still read: such items join the template before them, or a template
// named "系统默认格式" when there is none.
#pragma once

#include "model/itemdata.h"
#include "model/items.h"
#include "paramdocs/doc/FieldMap.h"

#include <pugixml.hpp>

#include <memory>
#include <string>

namespace paramdocs {

class TPriceTagItemXMLSerializable
{
public:
    TPriceTagItemXMLSerializable() = delete;
    static std::unique_ptr<model::TPriceTagArray> Deserialize(const std::string &text);
    static std::unique_ptr<model::TPriceTag> DeserializeTagNode(pugi::xml_node node);
    //! One field: barcode type 25 and height 60 unless the item gives them (an empty value
    //! keeps them, and an empty "WordWrap" keeps false).
    static std::unique_ptr<model::TPriceTagItem> DeserializeItemNode(pugi::xml_node node);
    //! Root "PriceTags", one "PriceTag" per template in array order.
    static std::string Serialize(const model::TPriceTagArray &tags);
    //! Fills the template's element: the name, "Items", "Categorys", "ReportFile", then
    //! "BranchNums" and "ReportId" when they are not empty.
    static void SerializeTagNode(const model::TPriceTag &tag, pugi::xml_node element);
    //! Appends one "Item" to the "Items" element; the name is written trimmed.
    static void SerializeItemNode(const model::TPriceTagItem &item, pugi::xml_node items);

    //! The template's own elements after its two lists.
    static const TFieldMap &TagFields();
    static const TFieldMap &ItemFields();
    //! The three attributes of a "Category", required and kept as they stand.
    static const TFieldMap &CategoryFields();
};

} // namespace paramdocs
