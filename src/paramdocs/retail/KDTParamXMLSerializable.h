// The branch's online-shop settings ("网店设置参数"): one "KDTParam" element per shop, one
// child element per value; texts trimmed, numbers and switches converted.
#pragma once

#include "model/settings.h"
#include "paramdocs/doc/FieldMap.h"

#include <pugixml.hpp>

#include <memory>
#include <string>

namespace paramdocs {

class TKDTParamXMLSerializable
{
public:
    TKDTParamXMLSerializable() = delete;
    static std::unique_ptr<model::TKDTParamArray> Deserialize(const std::string &text);
    static std::unique_ptr<model::TKDTParam> DeserializeNode(pugi::xml_node node);
    static const TFieldMap &Fields();
};

} // namespace paramdocs
