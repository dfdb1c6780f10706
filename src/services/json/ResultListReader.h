// Reads the elements of a reply's result.list one at a time, straight from the
// reply text, so that a large download page never stands in memory as a whole
// parsed document: each element is parsed on its own, handed over, and freed
// before the next one is read.
#pragma once

#include "services/json/JsonValueForms.h"

#include <functional>
#include <string_view>

namespace services::json {

//! Calls `element` with each element of result.list, in order. What follows a complete value
//! is ignored and invalid UTF-8 is decoded leniently, as ParseJsonLenient does. False when the
//! text is not JSON or breaks off; elements already handed over stay handed over, so a caller
//! that must not keep half a page throws them away then.
bool ReadResultListElements(std::string_view text, const std::function<void(const TJsonValue &)> &element);

} // namespace services::json
