// The field rule the device settings and scale texts share: a text split at commas, where a run
// of blanks separates too, blanks next to a comma belong to that comma, a comma at the very end
// adds an empty last field, and a field that starts with a double quote runs to the closing
// quote ("27, 112" is two fields; "27,112," is three).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace devices {

std::vector<std::string> SplitFieldText(std::string_view text);

} // namespace devices
