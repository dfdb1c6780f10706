/*
 * Reads three kinds of reason list into the same model type. The classes differ only in the
 * element and attribute names they pass on; the shared ReadReason does the work for a single
 * element.
 */
#include "paramdocs/retail/PosReasonXMLSerializable.h"

#include "paramdocs/doc/DocLists.h"

namespace paramdocs {

namespace {

// The attribute names are parameters so that one function serves each list. A null codeAttribute
// means the list has no codes, and ReasonCode then stays as constructed.
std::unique_ptr<model::TPosReason> ReadReason(pugi::xml_node node,
                                              const char *nameAttribute,
                                              const char *codeAttribute)
{
    auto reason = std::make_unique<model::TPosReason>();
    reason->ReasonName = RequiredAttribute(node, nameAttribute, kVariantText);
    if (codeAttribute)
        reason->ReasonCode = RequiredAttribute(node, codeAttribute, kVariantText);
    // Set before the optional attribute is looked at, so an element without "Enable" ends up
    // enabled and only a present attribute can change that.
    reason->Enable = true;
    std::string enable;
    if (OptionalAttribute(node, "Enable", enable))
        reason->Enable = ToBoolean(enable);
    return reason;
}

} // namespace

std::unique_ptr<model::TPosReasonArray> TPosReasonXMLSerializable::Deserialize(const std::string &text)
{
    return ReadListDocument<model::TPosReasonArray>(text, "PosReason", DeserializeNode);
}

std::unique_ptr<model::TPosReason> TPosReasonXMLSerializable::DeserializeNode(pugi::xml_node node)
{
    return ReadReason(node, "ReasonName", nullptr);
}

std::unique_ptr<model::TPosReasonArray> TPosNotXMLSerializable::Deserialize(const std::string &text)
{
    return ReadListDocument<model::TPosReasonArray>(text, "PosNote", DeserializeNode);
}

std::unique_ptr<model::TPosReason> TPosNotXMLSerializable::DeserializeNode(pugi::xml_node node)
{
    return ReadReason(node, "Note", nullptr);
}

std::unique_ptr<model::TPosReasonArray>
TInnerReasonXMLSerializable::Deserialize(const std::string &text)
{
    return ReadListDocument<model::TPosReasonArray>(text, "InnerOrderReason", DeserializeNode);
}

std::unique_ptr<model::TPosReason> TInnerReasonXMLSerializable::DeserializeNode(pugi::xml_node node)
{
    // The one list that passes a code attribute, which makes the code required along with the
    // name.
    return ReadReason(node, "InnerOrderReasonName", "InnerOrderReasonCode");
}

} // namespace paramdocs
