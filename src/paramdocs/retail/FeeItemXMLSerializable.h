// The fee item list ("费用项目"): the tenant's income and expense items, one "FeeItem" element
// each with its values in child elements. Only the items meant for the till's other cash
// income and expense survive reading: an item whose type is empty or names "POS其他收支".
#pragma once

#include "model/sales.h"
#include "paramdocs/doc/FieldMap.h"

#include <pugixml.hpp>

#include <memory>
#include <string>

namespace paramdocs {

//! The use of a fee item that the till keeps.
inline constexpr const char *kFeeItemTillUse = "POS其他收支";

class TFeeItemXMLSerializable
{
public:
    TFeeItemXMLSerializable() = delete;

    //! The till's items of the list, in document order.
    static std::unique_ptr<model::TFeeItemArray> Deserialize(const std::string &text);
    //! One "FeeItem" element, whatever its type; a repeated child keeps its last value.
    static std::unique_ptr<model::TFeeItem> DeserializeNode(pugi::xml_node node);

    //! Texts trimmed; the two flags converted from their text as it stands.
    static const TFieldMap &Fields();
};

} // namespace paramdocs
