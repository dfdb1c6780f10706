/*
 * Answers two look-ups by item number: each reads the asked numbers from the call's params, then
 * filters the tenant's data sets by them. Both convert numbers the same lenient way, so 101 and
 * "101" match, and a data set that is not an array counts as empty. The results are bare; the
 * route table adds the reply envelope.
 */
#include "fakecenter/tenant/PriceTagRoutes.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace fakecenter {

using nlohmann::json;

namespace {

//! A number or its decimal text; 0 for anything else.
long long PriceTagNumber(const json &value)
{
    if (value.is_number())
        return value.get<long long>();
    // atoll skips leading blanks and stops at the first non-digit, so " 102" reads as 102 and
    // "abc" as 0.
    return value.is_string() ? std::atoll(value.get<std::string>().c_str()) : 0;
}

long long PriceTagItemNum(const json &record)
{
    return record.is_object() && record.contains("itemNum") ? PriceTagNumber(record["itemNum"]) : 0;
}

json PriceTagRecords(const TenantState &tenant, const char *name)
{
    json set = tenant.DataSet(name);
    return set.is_array() ? set : json::array();
}

} // namespace

json PosItemMatriesResult(const TenantState &tenant, const json &params)
{
    std::vector<long long> asked;
    std::set<long long> seen;
    if (params.is_array() && params.size() > 1 && params[1].is_string()) {
        const std::string text = params[1].get<std::string>();
        std::size_t start = 0;
        // For "101,102,101" the pieces start at 0, 4 and 8. For the last one min turns npos into
        // the length 11, so start becomes 12 and the loop ends.
        while (start <= text.size()) {
            const std::size_t comma = std::min(text.find(',', start), text.size());
            const long long num = PriceTagNumber(json(text.substr(start, comma - start)));
            if (seen.insert(num).second)
                asked.push_back(num);
            start = comma + 1;
        }
    }
    const json items = PriceTagRecords(tenant, "posItems");
    json rows = json::array();
    for (const long long num : asked)
        for (const json &item : items)
            if (PriceTagItemNum(item) == num && item.contains("posItemMatrix")
                && item["posItemMatrix"].is_object()) {
                json row = item["posItemMatrix"];
                row["itemNum"] = num;
                rows.push_back(std::move(row));
                // The first item of the number that has a matrix object wins.
                break;
            }
    for (const json &row : PriceTagRecords(tenant, "posItemMatries"))
        if (seen.count(PriceTagItemNum(row)))
            rows.push_back(row);
    return {{"list", rows}};
}

json PosItemReportsResult(const TenantState &tenant, const json &params)
{
    std::set<long long> asked;
    if (params.is_array() && !params.empty() && params[0].is_object()) {
        // A missing "itemNums" reads as an empty object, so nothing is asked for and the list
        // stays empty.
        const json &numbers = params[0].value("itemNums", json::object());
        if (numbers.is_object() && numbers.contains("list") && numbers["list"].is_array())
            for (const json &num : numbers["list"])
                asked.insert(PriceTagNumber(num));
    }
    json rows = json::array();
    for (const json &row : PriceTagRecords(tenant, "posItemReports"))
        if (asked.count(PriceTagItemNum(row)))
            rows.push_back(row);
    return {{"javaClass", "java.util.ArrayList"}, {"list", rows}};
}

} // namespace fakecenter
