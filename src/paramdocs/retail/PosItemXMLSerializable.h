// Item lists ("商品" elements: the items assigned to a till, the items of a coupon category
// or a card type) and item category lists ("商品类别" elements, the category code in the
// attribute "商品类别编码"). The till writes category lists too (its own category choice for
// local orders).
#pragma once

#include "model/itemdata.h"
#include "model/items.h"
#include "paramdocs/doc/FieldMap.h"

#include <pugixml.hpp>

#include <memory>
#include <string>

namespace paramdocs {

class TPosItemXMLSerializable
{
public:
    TPosItemXMLSerializable() = delete;
    static std::unique_ptr<model::TPosItemArray> Deserialize(const std::string &text);
    static std::unique_ptr<model::TPosItem> DeserializeNode(pugi::xml_node node);
    static const TFieldMap &Fields();
};

class TPosItemGradeXMLSerializable
{
public:
    TPosItemGradeXMLSerializable() = delete;
    static std::unique_ptr<model::TPosItemGrade> DeserializeNode(pugi::xml_node node);
    static const TFieldMap &Fields();
};

class TPOSItemCategoryXMLSerializable
{
public:
    TPOSItemCategoryXMLSerializable() = delete;
    static std::unique_ptr<model::TPosItemCategoryArray> Deserialize(const std::string &text);
    static std::unique_ptr<model::TPosItemCategory> DeserializeNode(pugi::xml_node node);
    //! Root "商品类别列表", one "商品类别" per category in array order.
    static std::string Serialize(const model::TPosItemCategoryArray &categories);
    static void SerializeNode(const model::TPosItemCategory &category, pugi::xml_node parent);
    static const TFieldMap &Fields();
};

} // namespace paramdocs
