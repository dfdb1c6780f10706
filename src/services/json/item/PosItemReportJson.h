// The inspection report numbers the retail POS server keeps per item ("PosItemReportRPC.find"):
// the request by item numbers and the rows of its answer.
#pragma once

#include "services/jsonrpc/JsonUtils.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace services::json {

class TPosItemReport
{
public:
    std::int32_t ItemNum = 0;
    std::string ItemReportDisplayNo;

    //! The row of the object; nothing for nil or a value that is not an object.
    static std::optional<TPosItemReport> FromJson(const TJsonValue *object);
    //! The rows of the reply's "result"."list" in their order; empty without one. A null row is
    //! left out.
    static std::vector<TPosItemReport> FromResultList(const TJsonValue *reply);
    //! {"itemNums": list object of the comma-separated numbers as integers}; an empty text
    //! gives an empty list. A part that is not a decimal integer raises core::EConvertError.
    static TJsonValue ItemNumsRequest(const std::string &itemNums);
};

} // namespace services::json
