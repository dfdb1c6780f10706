// The reason lists of the sale screen: return, present and card revocation reasons
// ("PosReason"), the quick order notes ("PosNote") and the inner request reasons
// ("InnerOrderReason"). Names and codes are attributes kept as they stand; "Enable" is
// optional and true when absent. A disabled reason stays in the list: filtering is the
// screens' work.
#pragma once

#include "model/settings.h"

#include <pugixml.hpp>

#include <memory>
#include <string>

namespace paramdocs {

class TPosReasonXMLSerializable
{
public:
    TPosReasonXMLSerializable() = delete;
    static std::unique_ptr<model::TPosReasonArray> Deserialize(const std::string &text);
    //! A "PosReason": the required "ReasonName".
    static std::unique_ptr<model::TPosReason> DeserializeNode(pugi::xml_node node);
};

class TPosNotXMLSerializable
{
public:
    TPosNotXMLSerializable() = delete;
    static std::unique_ptr<model::TPosReasonArray> Deserialize(const std::string &text);
    //! A "PosNote": the required "Note".
    static std::unique_ptr<model::TPosReason> DeserializeNode(pugi::xml_node node);
};

class TInnerReasonXMLSerializable
{
public:
    TInnerReasonXMLSerializable() = delete;
    static std::unique_ptr<model::TPosReasonArray> Deserialize(const std::string &text);
    //! An "InnerOrderReason": the required "InnerOrderReasonName" and "InnerOrderReasonCode".
    static std::unique_ptr<model::TPosReason> DeserializeNode(pugi::xml_node node);
};

} // namespace paramdocs
