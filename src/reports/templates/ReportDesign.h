// The design entries of the printouts. The till has no report designer: a template is written
// as text (docs/report-templates.md) and stored centrally, so every design entry tells the
// cashier so and changes no record.
#pragma once

#include <string>

namespace core {
class IPrompt;
}

namespace reports {

inline constexpr const char *kNoReportDesignerText = "报表设计器不可用";

//! Shows "报表设计器不可用" and answers 0 (nothing designed).
int RefuseReportDesign(core::IPrompt &prompt);

} // namespace reports
