// The stored form of the till's templates: XML with the root <TillReport version="1">, kept
// verbatim in the report records and in the override files. docs/report-templates.md gives
// every element and attribute.
#pragma once

#include "reports/engine/TemplateModel.h"

#include <optional>
#include <string>

namespace reports {

inline constexpr const char *kTemplateRoot = "TillReport";

//! Reads a template of the till's format. On a text that is not one (not XML, another root,
//! another version, an unknown element or a bad value) answers nothing and puts the reason
//! into `reason`. The template comes back compiled.
std::optional<ReportTemplate> ReadTillTemplate(const std::string &text, std::string &reason);

//! The XML text of a template; ReadTillTemplate reads it back to the same model.
std::string WriteTillTemplate(const ReportTemplate &report);

//! True when the text is well-formed XML whose root element is <TillReport>.
bool HasTillRoot(const std::string &text);

} // namespace reports
