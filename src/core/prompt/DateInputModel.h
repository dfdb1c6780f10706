// The rules of the date dialog, without widgets: the "yyyy-mm-dd" box with its blank mask,
// how its text is read, the 1900 floor, and dates returned at 00:00:01.
#pragma once

#include "core/TDateTime.h"
#include "core/prompt/PromptTexts.h"

#include <algorithm>
#include <optional>
#include <string>

namespace core {

//! OK's verdict: the date, or the refusal text.
struct DateCheck
{
    std::optional<TDateTime> date;
    std::string message;
};

class DateInputModel
{
public:
    //! The box untouched and empty.
    static constexpr const char *kEmptyMask = "    -  -  ";

    //! The box's text on opening: the date given, or today when it is 0.
    static std::string InitialText(TDateTime date, TDateTime today)
    {
        return DateToStr(date.Value() == 0 ? today : date);
    }

    //! Reads the first 10 characters, trimmed, as a date: separators "-" (or "/") removed, the
    //! eight digits read with the time 00:00:01.
    static std::optional<TDateTime> Parse(const std::string &boxText)
    {
        std::string text = Trim(boxText.substr(0, std::min<std::size_t>(10, boxText.size())));
        if (text.empty() || Trim(kEmptyMask) == text)
            return std::nullopt;
        if (auto date = ReadDigits(Without(text, '-')))
            return date;
        return ReadDigits(Without(Without(text, '-'), '/'));
    }

    static DateCheck Check(const std::string &boxText)
    {
        const std::optional<TDateTime> date = Parse(boxText);
        if (!date)
            return {std::nullopt, prompt_texts::kDateInvalid};
        if (*date < EncodeDate(1900, 1, 1))
            return {std::nullopt, prompt_texts::kDateBefore1900};
        return {date, {}};
    }

private:
    static std::string Trim(const std::string &text)
    {
        const std::size_t first = text.find_first_not_of(' ');
        if (first == std::string::npos)
            return {};
        const std::size_t last = text.find_last_not_of(' ');
        return text.substr(first, last - first + 1);
    }
    static std::string Without(std::string text, char c)
    {
        text.erase(std::remove(text.begin(), text.end(), c), text.end());
        return text;
    }
    static std::optional<TDateTime> ReadDigits(const std::string &digits)
    {
        if (digits.size() != 8)
            return std::nullopt;
        auto value = TryStrToDateTimeFmt("yyyymmdd hh:nn:ss", digits + " 00:00:01");
        if (!value || value->Value() == 0)
            return std::nullopt;
        return value;
    }
};

} // namespace core
