// One promotion policy as the business server counts its sales: the request and the answer of
// the sold-amount look-up are lists of these.
#pragma once

#include "services/jsonrpc/JsonUtils.h"

#include <memory>
#include <string>
#include <vector>

namespace services {

struct TPolicyAction
{
    std::string PolicyFid;
    //! "促销特价" or "超额奖励" in the calculation's requests.
    std::string PolicyType;
    int PolicySaleAmount = 0;
    bool BranchLimit = false;

    //! Null for a null object.
    static std::unique_ptr<TPolicyAction> FromJson(const TJsonValue *object);
    //! The items of the object's "list" array; empty (never null) when the object is null or
    //! holds no such array.
    static std::vector<std::unique_ptr<TPolicyAction>> FromJsonList(const TJsonValue *object);
    //! "javaClass" and the four keys, the texts trimmed, the amount as a JSON integer.
    static TJsonValue ToJson(const TPolicyAction &action);
    //! {"javaClass":"java.util.ArrayList","list":[...]} in list order.
    static TJsonValue ToJsonList(const std::vector<std::unique_ptr<TPolicyAction>> &actions);
};

using TPolicyActionList = std::vector<std::unique_ptr<TPolicyAction>>;

} // namespace services
