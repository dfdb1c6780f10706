// The tenant's stock adjustment reasons ("库存调整原因参数"): one "AdjustmentReason" element
// per reason, every value an attribute. Code and name are required; a reason without in/out
// type takes stock out ("出库") and one without "Enable" is enabled.
#pragma once

#include "model/logistics.h"
#include "paramdocs/doc/FieldMap.h"

#include <pugixml.hpp>

#include <memory>
#include <string>

namespace paramdocs {

class TAdjustmentReasonXMLSerializable
{
public:
    TAdjustmentReasonXMLSerializable() = delete;
    static std::unique_ptr<model::TAdjustmentReasonArray> Deserialize(const std::string &text);
    static std::unique_ptr<model::TAdjustmentReason> DeserializeNode(pugi::xml_node node);
    static const TFieldMap &Fields();
};

} // namespace paramdocs
