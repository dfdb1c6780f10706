// Whether the toolkit's key sequences read a shortcut text ("F5", "Ctrl+Alt+Q"), the test the
// shortcut set-up is given on the real screen.
#pragma once

#include <string>

namespace sale {

//! True for a text that reads as exactly one known key combination.
bool IsReadableKeySequence(const std::string &text);

} // namespace sale
