// Grid customisation of the touch screens: per grid ("表格定制设置", the grid's name in the
// attribute "表格名") its column settings, which travel as a whole column settings document
// ("列设置列表" of "列定制设置") carried as the Base64 of its GBK bytes, as the head office
// reads and writes it.
#pragma once

#include "model/settings.h"
#include "paramdocs/doc/FieldMap.h"

#include <pugixml.hpp>

#include <memory>
#include <string>

namespace paramdocs {

class TColumnCustomSettingXMLSerializable
{
public:
    TColumnCustomSettingXMLSerializable() = delete;
    static std::unique_ptr<model::TColumnCustomSettingArray> Deserialize(const std::string &text);
    static std::unique_ptr<model::TColumnCustomSetting> DeserializeNode(pugi::xml_node node);
    static std::string Serialize(const model::TColumnCustomSettingArray &columns);
    static void SerializeNode(const model::TColumnCustomSetting &column, pugi::xml_node parent);
    static const TFieldMap &Fields();
};

class TGridCustomSettingXMLSerializable
{
public:
    TGridCustomSettingXMLSerializable() = delete;
    //! An empty column list element gives no columns (an older or trimmed layout still opens).
    static std::unique_ptr<model::TGridCustomSetting> DeserializeNode(pugi::xml_node node);
    static void SerializeNode(const model::TGridCustomSetting &grid, pugi::xml_node parent);
};

} // namespace paramdocs
