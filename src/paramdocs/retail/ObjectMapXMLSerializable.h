// The key/value list: "ObjectMap" elements whose attributes "Key" and "Value" (both required,
// kept as they stand) make one entry each. The customer groups, and key/value columns of the
// promotion tables when their text is XML.
#pragma once

#include "model/settings.h"

#include <pugixml.hpp>

#include <memory>
#include <string>

namespace paramdocs {

class TObjectMapXMLSerializable
{
public:
    TObjectMapXMLSerializable() = delete;

    static std::unique_ptr<model::TObjectMapArray> Deserialize(const std::string &text);
    static std::unique_ptr<model::TObjectMap> DeserializeNode(pugi::xml_node node);
};

} // namespace paramdocs
