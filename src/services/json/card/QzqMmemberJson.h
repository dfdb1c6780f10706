// A member of the partner chain's card programme as its "readMember" answers it: the phone
// (for a phone-member code), the card's balance and the card's number ("id").
#pragma once

#include "services/jsonrpc/JsonUtils.h"

#include <memory>
#include <string>

namespace services::json {

struct TQzqMmember
{
    std::string Phone;
    double Balance = 0;
    std::string Id;

    //! Read from the reply's result: null when it is missing, its "code" is not 0 or it has
    //! no "data" object.
    static std::unique_ptr<TQzqMmember> FromJson(const TJsonValue *value);
};

} // namespace services::json
