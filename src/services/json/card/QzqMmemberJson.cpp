#include "services/json/card/QzqMmemberJson.h"

#include "services/json/JsonValueForms.h"

namespace services::json {

std::unique_ptr<TQzqMmember> TQzqMmember::FromJson(const TJsonValue *value)
{
    if (IsNil(value) || !value->is_object() || ReadInt(Member(value, "code")) != 0)
        return nullptr;
    const TJsonValue *data = Member(value, "data");
    if (IsNil(data) || !data->is_object())
        return nullptr;
    auto member = std::make_unique<TQzqMmember>();
    member->Phone = ReadText(Member(data, "phone"));
    member->Balance = ReadDouble(Member(data, "balance"));
    member->Id = ReadText(Member(data, "id"));
    return member;
}

} // namespace services::json
