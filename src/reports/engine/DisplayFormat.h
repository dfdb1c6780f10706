// Display masks of the templates, locale-free: the decimal point is always "." and the
// thousands separator ",".
//  - "0.00", "#,##0.00", "0.00#", "0.000", "0.###": number patterns;
//  - "%.2f", "%.3f" (any mask starting with "%"): the message format of one number;
//  - "yyyy-mm-dd", "yyyy-mm-dd hh:nn:ss", "mm-dd HH:nn": date-time patterns.
// Without a mask a value prints in its plain form.
#pragma once

#include "reports/engine/DataSet.h"

#include <string>
#include <string_view>

namespace reports {

//! The value as the template shows it. A text that reads as a number takes a number mask; a
//! text that does not is shown as it is. A number mask on a date-time formats its day count.
std::string FormatValue(const ReportValue &value, std::string_view mask);

} // namespace reports
