// How members earn points: the tenant's point rules ("积分规则") and the category amounts of
// a member point rule (its RuleContent text). Every value stands in an attribute: a rule's
// five required attributes, an optional item-flag switch, and per-category amounts in
// "类别明细" elements grouped under "积分类别明细". Both come down from the servers; the till
// never writes them.
#pragma once

#include "model/cards.h"
#include "paramdocs/doc/FieldMap.h"

#include <pugixml.hpp>

#include <memory>
#include <string>

namespace paramdocs {

class TPointRuleParamXMLSerializable
{
public:
    TPointRuleParamXMLSerializable() = delete;
    //! The root's "积分规则" children, in order (disabled rules included).
    static std::unique_ptr<model::TPointRuleArray> Deserialize(const std::string &text);
    //! One rule: a missing required attribute is the missing-value error; amounts and the
    //! enabled flag from the trimmed text; "应用档案是否积分" from its text as it stands.
    static std::unique_ptr<model::TPointRule> DeserializeNode(pugi::xml_node node);
    static const TFieldMap &Fields();
    //! The four attributes of a "类别明细".
    static const TFieldMap &CategoryFields();
    //! Appends the categories of every "积分类别明细" child of the element, in order.
    static void AppendCategories(pugi::xml_node element, model::TPointRuleCategoryArray &list);
};

class TCRMPointRuleParamXMLSerializable
{
public:
    TCRMPointRuleParamXMLSerializable() = delete;
    //! The categories under the root's "积分类别明细" children; a "类别明细" straight under
    //! the root is not one.
    static std::unique_ptr<model::TPointRuleCategoryArray> Deserialize(const std::string &text);
};

} // namespace paramdocs
