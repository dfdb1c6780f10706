#include "services/json/org/BranchBalanceJson.h"

#include "services/json/JsonValueForms.h"

namespace services::json {

std::unique_ptr<TBranchBalanceJson> TBranchBalanceJson::FromJson(const TJsonValue *value)
{
    if (IsNil(value) || !value->is_object())
        return nullptr;
    auto balance = std::make_unique<TBranchBalanceJson>();
    balance->itemAccountBalance = ReadDouble(Member(value, "itemAccountBalance"));
    balance->itemAvailableAmount = ReadDouble(Member(value, "itemAvailableAmount"));
    balance->cardAccountBalance = ReadDouble(Member(value, "cardAccountBalance"));
    balance->cardAvailableAmount = ReadDouble(Member(value, "cardAvailableAmount"));
    return balance;
}

} // namespace services::json
