// The days-of-the-month lists the central system stores as a serialised Java list
// ({"javaClass":"java.util.ArrayList","list":[1,15]}) and the till keeps as "01,15".
#pragma once

#include <string>
#include <string_view>

namespace services::json {

//! The integers of the object's member "list", joined by ",", each below 10 with a leading "0"
//! ("01,15"); an empty text when the text is no object or the object has no list. Members of
//! the list that are no whole numbers are left out.
std::string DayListToText(std::string_view json);

} // namespace services::json
