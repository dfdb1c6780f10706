#include "paramdocs/docs/PointRuleParamXMLSerializable.h"

#include "paramdocs/doc/DocLists.h"
#include "paramdocs/doc/DocReader.h"

namespace paramdocs {

const TFieldMap &TPointRuleParamXMLSerializable::Fields()
{
    static const TFieldMap map("积分规则", model::TPointRule::kClassInfo, {
        {"规则名称", "RuleName", TFieldKind::String},
        {"消费金额", "ConsumeMoney", TFieldKind::Double, kTrimValue},
        {"积分值", "PointValue", TFieldKind::Double, kTrimValue},
        {"启用", "Actived", TFieldKind::Boolean, kTrimValue},
        {"附加设置", "AddOnSetUp", TFieldKind::String},
        {"应用档案是否积分", "EnableItemPointFlag", TFieldKind::Boolean, kOptional},
    });
    return map;
}

const TFieldMap &TPointRuleParamXMLSerializable::CategoryFields()
{
    static const TFieldMap map("类别明细", model::TPointRuleCategory::kClassInfo, {
        {"类别代码", "PosItemCategoryCode", TFieldKind::String},
        {"类别名称", "PosItemCategoryName", TFieldKind::String},
        {"消费金额", "ConsumeMoney", TFieldKind::Double, kTrimValue},
        {"积分值", "PointValue", TFieldKind::Double, kTrimValue},
    });
    return map;
}

void TPointRuleParamXMLSerializable::AppendCategories(pugi::xml_node element,
                                                      model::TPointRuleCategoryArray &list)
{
    for (pugi::xml_node group : ElementChildren(element)) {
        if (!Named(group, "积分类别明细"))
            continue;
        AppendItems(group, "类别明细", list, [](pugi::xml_node node) {
            auto category = std::make_unique<model::TPointRuleCategory>();
            CategoryFields().ReadAttributes(node, *category);
            return category;
        });
    }
}

std::unique_ptr<model::TPointRuleArray> TPointRuleParamXMLSerializable::Deserialize(const std::string &text)
{
    return ReadListDocument<model::TPointRuleArray>(text, "积分规则", DeserializeNode);
}

std::unique_ptr<model::TPointRule> TPointRuleParamXMLSerializable::DeserializeNode(pugi::xml_node node)
{
    auto rule = std::make_unique<model::TPointRule>();
    Fields().ReadAttributes(node, *rule);
    AppendCategories(node, *rule->GetPointRuleCategorys());
    return rule;
}

std::unique_ptr<model::TPointRuleCategoryArray>
TCRMPointRuleParamXMLSerializable::Deserialize(const std::string &text)
{
    const TDocument document(text);
    auto list = std::make_unique<model::TPointRuleCategoryArray>();
    TPointRuleParamXMLSerializable::AppendCategories(document.Root(), *list);
    return list;
}

} // namespace paramdocs
