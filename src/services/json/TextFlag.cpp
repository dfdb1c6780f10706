#include "services/json/TextFlag.h"

#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "core/AsciiText.h"

#include <cmath>
#include <string>

namespace services::json {

std::optional<bool> TextToFlag(std::string_view text)
{
    const std::string trimmed = TrimText(text);
    if (core::EqualsNoCase(trimmed, "true"))
        return true;
    if (core::EqualsNoCase(trimmed, "false"))
        return false;
    double number = 0;
    if (!trimmed.empty() && core::TryStrToFloat(trimmed, number) && std::isfinite(number))
        return number != 0;
    return std::nullopt;
}

int ReadFlagState(const TJsonValue &object,
                  std::string_view key,
                  std::string_view converter,
                  std::int64_t recordNumber)
{
    const std::string text = ReadText(Member(&object, key));
    if (text.empty())
        return 0;
    if (const std::optional<bool> flag = TextToFlag(text))
        return *flag ? 1 : 2;
    core::LogWarn(std::string(converter) + ": 记录[" + std::to_string(recordNumber) + "]的"
                  + std::string(key) + "不是布尔值，按未设置读取");
    return 0;
}

} // namespace services::json
