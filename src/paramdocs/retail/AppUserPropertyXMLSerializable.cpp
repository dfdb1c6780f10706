#include "paramdocs/retail/AppUserPropertyXMLSerializable.h"

#include "paramdocs/doc/DocReader.h"

#include <cstring>

namespace paramdocs {

namespace {

//! Reads the attributes of every first-level child named `element` (a later one overwrites):
//! the required field always (a missing attribute reads as the empty text), a text whenever
//! the attribute is there, a number only when its text is not empty.
void ReadAttributes(const std::string &text,
                    const char *element,
                    const TFieldMap &map,
                    const char *required,
                    model::TROComplexType &record)
{
    const TDocument document(text);
    for (pugi::xml_node child : ElementChildren(document.Root())) {
        if (!Named(child, element))
            continue;
        for (const TFieldRule &rule : map.Rules()) {
            const pugi::xml_attribute attribute = child.attribute(rule.Element);
            const std::string value = attribute.value();
            const bool always = required && std::strcmp(rule.Element, required) == 0;
            const bool given = rule.Kind == TFieldKind::String ? bool(attribute) : !value.empty();
            if (always || given)
                map.Store(rule, record, value);
        }
    }
}

} // namespace

const TFieldMap &TAppUserPropertyXMLSerializable::Fields()
{
    static const TFieldMap map("AppUserProperty", model::TAppUserProperty::kClassInfo, {
        {"FrontTILLUser", "FrontTILLUser", TFieldKind::Boolean},
        {"UserMaxDiscount", "UserMaxDiscount", TFieldKind::Double},
        {"UserMaxDiscountRate", "UserMaxDiscountRate", TFieldKind::Double},
        {"UserMaxPolicyDiscount", "UserMaxPolicyDiscount", TFieldKind::Double},
        {"UserFeeItems", "UserFeeItems", TFieldKind::String, kRaw},
        {"UserMaxOrderNumber", "UserMaxOrderNumber", TFieldKind::Integer},
    });
    return map;
}

std::unique_ptr<model::TAppUserProperty> TAppUserPropertyXMLSerializable::Deserialize(const std::string &text)
{
    auto property = std::make_unique<model::TAppUserProperty>();
    ReadAttributes(text, "AppUserProperty", Fields(), "FrontTILLUser", *property);
    return property;
}

const TFieldMap &TBookSystemParamXMLSerializable::Fields()
{
    static const TFieldMap map("BookSystemParam", model::TBookSystemParam::kClassInfo, {
        {"JIRAUrl", "JIRAUrl", TFieldKind::String, kRaw},
    });
    return map;
}

std::unique_ptr<model::TBookSystemParam> TBookSystemParamXMLSerializable::Deserialize(const std::string &text)
{
    auto param = std::make_unique<model::TBookSystemParam>();
    ReadAttributes(text, "BookSystemParam", Fields(), "JIRAUrl", *param);
    return param;
}

} // namespace paramdocs
