// The branch's item display order: "PosItem" elements, each an item number and its position,
// both integers taken from the text as it stands. Only those two fields of the item are set.
#pragma once

#include "model/items.h"
#include "paramdocs/doc/FieldMap.h"

#include <pugixml.hpp>

#include <memory>
#include <string>

namespace paramdocs {

class TPosItemSequenceXMLSerializable
{
public:
    TPosItemSequenceXMLSerializable() = delete;
    static std::unique_ptr<model::TPosItemArray> Deserialize(const std::string &text);
    static std::unique_ptr<model::TPosItem> DeserializeNode(pugi::xml_node node);
    static const TFieldMap &Fields();
};

} // namespace paramdocs
