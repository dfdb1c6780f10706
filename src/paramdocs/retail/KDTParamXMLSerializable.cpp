/*
 * Reads the shop list from XML into parameter objects. Deserialize picks the "KDTParam" elements
 * and passes each to DeserializeNode, which fills a new object through the shared field map.
 */
#include "paramdocs/retail/KDTParamXMLSerializable.h"

#include "paramdocs/doc/DocLists.h"

namespace paramdocs {

const TFieldMap &TKDTParamXMLSerializable::Fields()
{
    // The first name is the child element, the second the model field it fills. They need not
    // match: "type" goes to KdtType. "网店设置参数" names the map, while the list reader looks for
    // "KDTParam".
    static const TFieldMap map("网店设置参数", model::TKDTParam::kClassInfo, {
        {"kdtId", "KdtId", TFieldKind::String},
        {"kdtSecret", "KdtSecret", TFieldKind::String},
        {"storehouseNum", "StorehouseNum", TFieldKind::Integer},
        {"type", "KdtType", TFieldKind::String},
        {"deliverType", "DeliverType", TFieldKind::String},
        {"wShopName", "WShopName", TFieldKind::String},
        {"outBranchNum", "OutBranchNum", TFieldKind::Integer},
        {"showCategoryNameInWshop", "ShowCategoryNameInWshop", TFieldKind::Boolean},
        {"quzrtz", "Quzrtz", TFieldKind::Boolean},
        {"allowSharedOrder", "AllowSharedOrder", TFieldKind::Boolean},
    });
    return map;
}

std::unique_ptr<model::TKDTParamArray> TKDTParamXMLSerializable::Deserialize(const std::string &text)
{
    return ReadListDocument<model::TKDTParamArray>(text, "KDTParam", DeserializeNode);
}

std::unique_ptr<model::TKDTParam> TKDTParamXMLSerializable::DeserializeNode(pugi::xml_node node)
{
    auto param = std::make_unique<model::TKDTParam>();
    Fields().ReadChildren(node, *param);
    return param;
}

} // namespace paramdocs
