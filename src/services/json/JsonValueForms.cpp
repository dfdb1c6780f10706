#include "services/json/JsonValueForms.h"

#include "core/Base64.h"
#include "core/FormatFloat.h"

#include <cmath>
#include <limits>

namespace services::json {

const TJsonValue *Member(const TJsonValue *object, std::string_view key)
{
    if (object == nullptr || !object->is_object())
        return nullptr;
    const auto it = object->find(key);
    return it == object->end() ? nullptr : &*it;
}

std::string_view TrimmedView(std::string_view text)
{
    std::size_t start = 0;
    std::size_t end = text.size();
    while (start < end && static_cast<unsigned char>(text[start]) <= 32)
        ++start;
    while (end > start && static_cast<unsigned char>(text[end - 1]) <= 32)
        --end;
    return text.substr(start, end - start);
}

std::string TrimText(std::string_view text)
{
    return std::string(TrimmedView(text));
}

std::string ReadText(const TJsonValue *value)
{
    if (IsNil(value))
        return {};
    if (value->is_string())
        return value->get<std::string>();
    return value->dump(-1, ' ', false, TJsonValue::error_handler_t::replace);
}

std::int32_t ReadInt(const TJsonValue *value)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(ReadInt64(value)));
}

std::int64_t ReadInt64(const TJsonValue *value)
{
    if (IsNil(value))
        return 0;
    if (value->is_number_unsigned())
        return static_cast<std::int64_t>(value->get<std::uint64_t>());
    if (value->is_number_integer())
        return value->get<std::int64_t>();
    if (value->is_number_float()) {
        const double d = value->get<double>();
        if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
            return 0;
        return std::llround(d);
    }
    if (value->is_boolean())
        return value->get<bool>() ? 1 : 0;
    if (value->is_string()) {
        std::int64_t parsed = 0;
        return core::TryStrToInt64(value->get<std::string>(), parsed) ? parsed : 0;
    }
    return 0;
}

double ReadDouble(const TJsonValue *value)
{
    if (IsNil(value))
        return 0;
    if (value->is_number())
        return value->get<double>();
    if (value->is_string()) {
        double parsed = 0;
        if (core::TryStrToFloat(value->get<std::string>(), parsed) && std::isfinite(parsed))
            return parsed;
    }
    return 0;
}

bool ReadBool(const TJsonValue *value)
{
    if (IsNil(value))
        return false;
    if (value->is_boolean())
        return value->get<bool>();
    if (value->is_number())
        return value->get<double>() != 0;
    if (value->is_string())
        return !value->get_ref<const std::string &>().empty();
    return true;
}

core::TDateTime ReadDate(const TJsonValue *value)
{
    if (IsNil(value))
        return {};
    const std::int64_t millis = ReadInt64(Member(value, "time"));
    if (millis < -1)
        return {};
    try {
        return core::UnixMillisToDateTime(millis, true);
    } catch (const std::exception &) {
        return {};
    }
}

std::string DoubleText(double value)
{
    if (!std::isfinite(value))
        return "0.00";
    return core::FormatFloat("0.00##", value);
}

TJsonValue DateObject(core::TDateTime localTime)
{
    TJsonValue date = TJsonValue::object();
    date["javaClass"] = "java.util.Date";
    date["time"] = core::DateTimeToUnixMillis(localTime, true);
    return date;
}

std::string Base64Lines(std::string_view bytes)
{
    const std::string plain = core::EncodeBase64Str(bytes);
    std::string out;
    out.reserve(plain.size() + plain.size() / 76 * 2);
    for (std::size_t pos = 0; pos < plain.size(); pos += 76) {
        if (pos > 0)
            out += "\r\n";
        out.append(plain, pos, 76);
    }
    return out;
}

TJsonValue ListObject(TJsonValue items)
{
    TJsonValue list = TJsonValue::object();
    list["javaClass"] = "java.util.ArrayList";
    list["list"] = std::move(items);
    return list;
}

const TJsonValue *ListItems(const TJsonValue *listObject)
{
    const TJsonValue *items = Member(listObject, "list");
    return items && items->is_array() ? items : nullptr;
}

} // namespace services::json

namespace services::json {

const core::IClock &WallClock()
{
    static const core::SystemClock clock;
    return clock;
}

} // namespace services::json
