// The branch's account balances as the business server answers the login's balance check.
#pragma once

#include "services/jsonrpc/JsonUtils.h"

#include <memory>

namespace services::json {

struct TBranchBalanceJson
{
    double itemAccountBalance = 0;
    double itemAvailableAmount = 0;
    double cardAccountBalance = 0;
    double cardAvailableAmount = 0;

    //! The four amounts of the object; null for a missing or null value.
    static std::unique_ptr<TBranchBalanceJson> FromJson(const TJsonValue *value);
};

} // namespace services::json
