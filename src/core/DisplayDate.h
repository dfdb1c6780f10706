// Dates as a cashier reads them on screens and slips.
#pragma once

#include "core/TDateTime.h"

#include <string>
#include <string_view>

namespace core {

//! The zero date (a date never set, 1899-12-30 00:00) shows as nothing where the pattern shows
//! a date; any other value as FormatDateTime gives it. Wire formats keep FormatDateTime.
std::string DisplayDateTime(std::string_view pattern, TDateTime value);

} // namespace core
