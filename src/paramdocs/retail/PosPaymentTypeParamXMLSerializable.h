// The payment type document ("零售支付方式参数"): one "PosPaymentType" per tender. Gift cards
// ("礼品卡") are never a tender of this list. The drawer flag and the sort switch come from
// which elements a type carries, not only from their values.
#pragma once

#include "model/settings.h"
#include "paramdocs/doc/FieldMap.h"

#include <pugixml.hpp>

#include <memory>
#include <string>

namespace paramdocs {

class TPosPaymentTypeParamXMLSerializable
{
public:
    TPosPaymentTypeParamXMLSerializable() = delete;

    static std::unique_ptr<model::TPosPaymentTypeParamArray> Deserialize(const std::string &text);
    static std::unique_ptr<model::TPosPaymentTypeParam> DeserializeNode(pugi::xml_node node);

    static const TFieldMap &Fields();
};

} // namespace paramdocs
