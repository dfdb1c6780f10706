#include "services/retail/PolicyAction.h"

#include "services/json/JsonValueForms.h"

namespace services {

namespace {
constexpr const char *kPolicyActionClass = "com.tarvik.module.cpp.export.dto.PolicyActionDTO";
}

std::unique_ptr<TPolicyAction> TPolicyAction::FromJson(const TJsonValue *object)
{
    if (json::IsNil(object))
        return nullptr;
    auto action = std::make_unique<TPolicyAction>();
    action->PolicyFid = json::ReadText(json::Member(object, "policyFid"));
    action->PolicyType = json::ReadText(json::Member(object, "policyType"));
    action->PolicySaleAmount = json::ReadInt(json::Member(object, "policySaleAmount"));
    action->BranchLimit = json::ReadBool(json::Member(object, "branchLimit"));
    return action;
}

TPolicyActionList TPolicyAction::FromJsonList(const TJsonValue *object)
{
    TPolicyActionList actions;
    const TJsonValue *list = json::Member(object, "list");
    if (!list || !list->is_array())
        return actions;
    for (const TJsonValue &item : *list)
        if (auto action = FromJson(&item))
            actions.push_back(std::move(action));
    return actions;
}

TJsonValue TPolicyAction::ToJson(const TPolicyAction &action)
{
    TJsonValue object = TJsonValue::object();
    object["javaClass"] = kPolicyActionClass;
    object["policyFid"] = json::TrimText(action.PolicyFid);
    object["policyType"] = json::TrimText(action.PolicyType);
    object["policySaleAmount"] = action.PolicySaleAmount;
    object["branchLimit"] = action.BranchLimit;
    return object;
}

TJsonValue TPolicyAction::ToJsonList(const TPolicyActionList &actions)
{
    TJsonValue items = TJsonValue::array();
    for (const auto &action : actions)
        if (action)
            items.push_back(ToJson(*action));
    return json::ListObject(std::move(items));
}

} // namespace services
