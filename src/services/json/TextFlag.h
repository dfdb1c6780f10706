// Flags that the servers send as text: "true"/"false" in any letter case or a
// number (0 false, anything else true).
#pragma once

#include "services/json/JsonValueForms.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace services::json {

//! The flag a text stands for; nothing for a text that is neither a boolean word nor a number.
std::optional<bool> TextToFlag(std::string_view text);

//! The member read as a flag text: 0 when it is missing, null or empty, 1 for true, 2 for
//! false. A text that is no flag reads as 0 and logs one WARN line naming the converter, the
//! record's number and the key (never the value), so one bad record does not lose its list.
int ReadFlagState(const TJsonValue &object,
                  std::string_view key,
                  std::string_view converter,
                  std::int64_t recordNumber);

} // namespace services::json
