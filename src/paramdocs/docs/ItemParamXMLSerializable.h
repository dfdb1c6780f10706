// Three tenant documents about items and clients, each read by the till only: the item
// brands ("商品项目品牌", "PosItemBrand" elements), the item-master options ("商品项目参数")
// and the retail client options ("零售客户参数"), both with one element per field under the
// root. Element names are matched exactly as the head office spells them (CodeLenth,
// SupportMatirx, ...).
#pragma once

#include "model/itemdata.h"
#include "model/sales.h"
#include "paramdocs/doc/FieldMap.h"

#include <pugixml.hpp>

#include <memory>
#include <string>

namespace paramdocs {

class TPosItemBrandXMLSerializable
{
public:
    TPosItemBrandXMLSerializable() = delete;
    static std::unique_ptr<model::TPosItemBrandArray> Deserialize(const std::string &text);
    //! One brand; a short code empty after trimming becomes the pinyin initials of the name.
    static std::unique_ptr<model::TPosItemBrand> DeserializeNode(pugi::xml_node node);
    static const TFieldMap &Fields();
};

class TPosItemParamXMLSerializable
{
public:
    TPosItemParamXMLSerializable() = delete;
    //! A new record with the item-master defaults (new-item mark 7 days, stock limit 0.1,
    //! 180 and 8 purchasing days, the three switches on), then the document's values.
    static std::unique_ptr<model::TPosItemParam> Deserialize(const std::string &text);
    static const TFieldMap &Fields();
};

class TPosClientParamXMLSerializable
{
public:
    TPosClientParamXMLSerializable() = delete;
    //! A new record of the document's values; no defaults.
    static std::unique_ptr<model::TPosClientParam> Deserialize(const std::string &text);
    static const TFieldMap &Fields();
};

} // namespace paramdocs
