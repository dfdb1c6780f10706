#include "core/DisplayDate.h"

namespace core {

std::string DisplayDateTime(std::string_view pattern, TDateTime value)
{
    // A pattern of the time of day alone shows midnight: only a date is "never set".
    const bool showsDate = pattern.find_first_of("yYdD") != std::string_view::npos;
    return showsDate && value.Value() == 0 ? std::string() : FormatDateTime(pattern, value);
}

} // namespace core
