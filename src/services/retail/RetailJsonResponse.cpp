/*
 * Walks two levels of "result" down a server reply and turns the value found there into a flag,
 * time, count or text; ReadOssUrl is handed the outer result already, so it goes down one level
 * and then to its named member.
 */
#include "services/retail/RetailJsonResponse.h"

#include "services/json/JsonValueForms.h"

namespace services {

namespace {

const TJsonValue *InnerResult(const TJsonValue *reply)
{
    return json::Member(json::Member(reply, "result"), "result");
}

} // namespace

bool TRetailJsonResponse::ResultFlag(const TJsonValue *reply)
{
    return json::ReadBool(InnerResult(reply));
}

core::TDateTime TRetailJsonResponse::ResultTime(const TJsonValue *reply)
{
    const TJsonValue *value = InnerResult(reply);
    if (json::IsNil(value))
        return core::TDateTime();
    const std::int64_t millis = json::ReadInt64(value);
    // -1 still converts, to one millisecond before the epoch; -2 and below give the zero time.
    if (millis < -1)
        return core::TDateTime();
    return core::UnixMillisToDateTime(millis, true);
}

int TRetailJsonResponse::ResultCount(const TJsonValue *reply)
{
    return json::ReadInt(InnerResult(reply));
}

void TRetailJsonResponse::ResultText(const TJsonValue *reply, std::string &text)
{
    text = json::ReadText(InnerResult(reply));
}

std::string TRetailJsonResponse::ResultText(const TJsonValue *reply)
{
    return json::ReadText(InnerResult(reply));
}

std::string TRetailResponse::ReadOssUrl(const TJsonValue *result)
{
    return json::ReadText(json::Member(json::Member(result, "result"), "ossUrl"));
}

} // namespace services
