/*
 * Reads "PosItem" elements into item objects through a two-entry field map, Deserialize walking
 * the list and DeserializeNode building one item.
 */
#include "paramdocs/retail/PosItemSequenceXMLSerializable.h"

#include "paramdocs/doc/DocLists.h"

namespace paramdocs {

const TFieldMap &TPosItemSequenceXMLSerializable::Fields()
{
    // This map and the one for "商品" elements fill the same model class from different documents;
    // keep their entries apart.
    static const TFieldMap map("PosItem", model::TPosItem::kClassInfo, {
        {"ItemNum", "ItemNum", TFieldKind::Integer},
        {"ItemSequence", "ItemSequence", TFieldKind::Integer},
    });
    return map;
}

std::unique_ptr<model::TPosItemArray>
TPosItemSequenceXMLSerializable::Deserialize(const std::string &text)
{
    return ReadListDocument<model::TPosItemArray>(text, "PosItem", DeserializeNode);
}

std::unique_ptr<model::TPosItem> TPosItemSequenceXMLSerializable::DeserializeNode(pugi::xml_node node)
{
    return ReadRecord<model::TPosItem>(Fields(), node);
}

} // namespace paramdocs
