// Row makers shared by the promotion policy readers.
#pragma once

#include "core/Codec.h"
#include "services/json/RowMakers.h"

#include <string>

namespace services::json::rows {

//! The applied-branch numbers: when the member reads as a non-empty text it replaces the
//! applied-branch text read before it.
template <typename TRecord>
TJsonKeyRow AppliedBranchNums(const char *key, std::string TRecord::*field)
{
    return Computed(key, {}, [=](const TJsonValue &object, TROComplexType &record) {
        std::string numbers = ReadText(Member(&object, key));
        if (!numbers.empty())
            As<TRecord>(record).*field = std::move(numbers);
    });
}

//! A Java list of numbers as its comma-separated text ("3,8"); "" when missing.
template <typename TRecord>
TJsonKeyRow Unwrapped(const char *key, std::string TRecord::*field)
{
    return Computed(key, {}, [=](const TJsonValue &object, TROComplexType &record) {
        As<TRecord>(record).*field = core::UnwrapJavaList(ReadText(Member(&object, key)));
    });
}

//! An Integer that reads `fallback` when the member is missing or null: a policy the server
//! sends without the key gets the value the local store gives the column by default, where the
//! plain Integer form would read 0 (for a count, "no limit").
template <typename TRecord, typename TInteger>
TJsonKeyRow IntOr(const char *key, TInteger TRecord::*field, TInteger fallback)
{
    return Computed(key, {}, [=](const TJsonValue &object, TROComplexType &record) {
        const TJsonValue *value = Member(&object, key);
        As<TRecord>(record).*field = IsNil(value) ? fallback : static_cast<TInteger>(ReadInt(value));
    });
}

//! A TState read from {"stateCode","stateName"}; left untouched without the object.
inline TJsonKeyRow StateObject(std::string key, std::string property)
{
    return Row(std::move(key), std::move(property), TJsonForm::StateObject, TJsonWhen::Always);
}

} // namespace services::json::rows

namespace services::json {

//! The records of result.<member>.list read by the converter; empty when a step is missing.
template <typename TConverter>
auto ReadPolicyList(const TJsonValue *reply, const char *member)
{
    return TConverter::FromJsonList(Member(Member(reply, "result"), member));
}

} // namespace services::json
