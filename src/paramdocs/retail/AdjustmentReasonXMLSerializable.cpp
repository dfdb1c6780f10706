#include "paramdocs/retail/AdjustmentReasonXMLSerializable.h"

#include "paramdocs/doc/DocLists.h"

namespace paramdocs {

const TFieldMap &TAdjustmentReasonXMLSerializable::Fields()
{
    static const TFieldMap map("库存调整原因参数", model::TAdjustmentReason::kClassInfo, {
        {"AdjustmentReasonCode", "AdjustmentReasonCode", TFieldKind::String, kRaw},
        {"AdjustmentReasonName", "AdjustmentReasonName", TFieldKind::String, kRaw},
        {"AdjustmentInoutType", "AdjustmentInoutType", TFieldKind::String, kRaw | kOptional},
        {"AdjustmentInoutCategory", "AdjustmentInoutCategory", TFieldKind::String, kRaw | kOptional},
        {"Enable", "AdjustmentEnable", TFieldKind::Boolean, kOptional},
        {"SystemRoleNums", "SystemRoleNums", TFieldKind::String, kOptional},
        {"RoleIds", "RoleIds", TFieldKind::String, kOptional},
    });
    return map;
}

std::unique_ptr<model::TAdjustmentReasonArray>
TAdjustmentReasonXMLSerializable::Deserialize(const std::string &text)
{
    return ReadListDocument<model::TAdjustmentReasonArray>(text, "AdjustmentReason", DeserializeNode);
}

std::unique_ptr<model::TAdjustmentReason>
TAdjustmentReasonXMLSerializable::DeserializeNode(pugi::xml_node node)
{
    auto reason = std::make_unique<model::TAdjustmentReason>();
    reason->AdjustmentInoutType = "出库";
    reason->AdjustmentEnable = true;
    Fields().ReadAttributes(node, *reason);
    return reason;
}

} // namespace paramdocs
