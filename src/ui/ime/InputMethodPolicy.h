// The names and rules of the input methods the till deals with: the name reported for a
// layout, and the online-order screen's rule that keeps scanned pick-up codes plain.
#pragma once

#include <string>

namespace ui {

//! The name shown for an input method: its description; a method without one whose file is
//! "WNWBIO.IME" (any letter case) is "万能五笔输入法".
std::string ImeDisplayName(const std::string &description, const std::string &fileName);

//! The online-order screen accepts only a layout without input-method name (plain keys).
bool OnlineOrderAcceptsIme(const std::string &imeName);

} // namespace ui
