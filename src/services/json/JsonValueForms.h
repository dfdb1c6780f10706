// How each kind of record value is written to and read from the JSON of the
// tenant's Java services. Readers are lenient and never raise: a missing
// member, JSON null, another JSON type or a text that does not parse gives the
// form's empty value. Numbers are written and read with "." whatever the locale.
#pragma once

#include "core/TDateTime.h"
#include "services/jsonrpc/JsonUtils.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace services::json {

//! The member of an object, or null when the value is not an object or has no such member.
const TJsonValue *Member(const TJsonValue *object, std::string_view key);
//! True for a missing member and for JSON null.
inline bool IsNil(const TJsonValue *value)
{
    return value == nullptr || value->is_null();
}

//! Removes characters 0..32 at both ends (not the full-width blank).
std::string TrimText(std::string_view text);
//! TrimText without the copy: a view into `text`.
std::string_view TrimmedView(std::string_view text);

//! A string as it is; a number, boolean, object or array as its JSON text; nil: "".
std::string ReadText(const TJsonValue *value);
//! As ReadInt64, cut to the low 32 bits.
std::int32_t ReadInt(const TJsonValue *value);
//! An integer; a double rounded to the nearest; a decimal text (0 when it does
//! not parse); true 1, false 0; anything else 0.
std::int64_t ReadInt64(const TJsonValue *value);
//! A number; a decimal text with "."; anything else 0.
double ReadDouble(const TJsonValue *value);
//! A boolean; a number when not 0; a string when not empty; an object or array true; nil false.
bool ReadBool(const TJsonValue *value);
//! A date object's "time" (milliseconds since 1970-01-01 UTC) as local time.
//! Nil or a time below -1: zero (no date). Present without a "time" (also a
//! plain number or text): 1970-01-01 00:00 UTC in local time.
core::TDateTime ReadDate(const TJsonValue *value);

//! "0.00##": two to four decimals, rounded, "." as the point; 0 is "0.00".
std::string DoubleText(double value);
//! {"javaClass":"java.util.Date","time":<milliseconds since 1970-01-01 UTC>}
TJsonValue DateObject(core::TDateTime localTime);
//! Base64 in lines of 76 characters separated by CR LF.
std::string Base64Lines(std::string_view bytes);
//! {"javaClass":"java.util.ArrayList","list":items}
TJsonValue ListObject(TJsonValue items = TJsonValue::array());
//! The "list" array of a list object; null when the object is nil or has no array "list".
const TJsonValue *ListItems(const TJsonValue *listObject);

} // namespace services::json

namespace services::json {

//! The wall clock, for writers that take a clock and are given none.
const core::IClock &WallClock();

} // namespace services::json
