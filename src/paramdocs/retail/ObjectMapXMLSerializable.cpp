/*
 * Turns a list document into key/value objects, Deserialize calling DeserializeNode for each
 * "ObjectMap" element.
 */
#include "paramdocs/retail/ObjectMapXMLSerializable.h"

#include "paramdocs/doc/DocLists.h"

namespace paramdocs {

std::unique_ptr<model::TObjectMapArray> TObjectMapXMLSerializable::Deserialize(const std::string &text)
{
    return ReadListDocument<model::TObjectMapArray>(text, "ObjectMap", DeserializeNode);
}

std::unique_ptr<model::TObjectMap> TObjectMapXMLSerializable::DeserializeNode(pugi::xml_node node)
{
    auto map = std::make_unique<model::TObjectMap>();
    // Both values are read through RequiredAttribute, unlike the optional attributes of other
    // lists, so an entry needs both.
    map->Key = RequiredAttribute(node, "Key", kVariantText);
    map->Value = RequiredAttribute(node, "Value", kVariantText);
    return map;
}

} // namespace paramdocs
