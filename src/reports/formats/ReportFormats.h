// The categories of the report-format manager: each display name stands for one report kind,
// in the order the manager lists them. One table answers both ways.
#pragma once

#include <string>
#include <vector>

namespace reports {

//! The 17 display names in the manager's order.
const std::vector<std::string> &ReportCategoryNames();
//! The display name of a kind; a kind without one is answered unchanged.
std::string ReportKindToDisplay(const std::string &kind);
//! The kind of a display name; a text that is no display name is answered unchanged.
std::string DisplayToReportKind(const std::string &display);

} // namespace reports
