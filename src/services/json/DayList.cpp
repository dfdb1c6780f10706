#include "services/json/DayList.h"

#include "services/jsonrpc/JsonUtils.h"

namespace services::json {

std::string DayListToText(std::string_view json)
{
    const std::shared_ptr<TJsonValue> parsed = ParseJsonLenient(json);
    if (!parsed || !parsed->is_object())
        return {};
    const auto list = parsed->find("list");
    if (list == parsed->end() || !list->is_array())
        return {};
    std::string text;
    for (const TJsonValue &day : *list) {
        if (!day.is_number_integer())
            continue;
        const long long value = day.get<long long>();
        if (!text.empty())
            text += ",";
        if (value >= 0 && value <= 9)
            text += "0";
        text += std::to_string(value);
    }
    return text;
}

} // namespace services::json
