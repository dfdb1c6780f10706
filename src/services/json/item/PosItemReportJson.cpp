#include "services/json/item/PosItemReportJson.h"

#include "core/FormatFloat.h"
#include "services/json/JsonValueForms.h"

#include <string_view>

namespace services::json {

std::optional<TPosItemReport> TPosItemReport::FromJson(const TJsonValue *object)
{
    if (object == nullptr || !object->is_object())
        return std::nullopt;
    TPosItemReport report;
    report.ItemNum = ReadInt(Member(object, "itemNum"));
    report.ItemReportDisplayNo = ReadText(Member(object, "itemReportDisplayNo"));
    return report;
}

std::vector<TPosItemReport> TPosItemReport::FromResultList(const TJsonValue *reply)
{
    std::vector<TPosItemReport> reports;
    if (const TJsonValue *items = ListItems(Member(reply, "result")))
        for (const TJsonValue &item : *items)
            if (auto report = FromJson(&item))
                reports.push_back(std::move(*report));
    return reports;
}

TJsonValue TPosItemReport::ItemNumsRequest(const std::string &itemNums)
{
    TJsonValue numbers = TJsonValue::array();
    if (!itemNums.empty()) {
        std::string_view rest = itemNums;
        for (;;) {
            const std::size_t comma = rest.find(',');
            numbers.push_back(core::StrToInt(rest.substr(0, comma)));
            if (comma == std::string_view::npos)
                break;
            rest.remove_prefix(comma + 1);
        }
    }
    return TJsonValue{{"itemNums", ListObject(std::move(numbers))}};
}

} // namespace services::json
