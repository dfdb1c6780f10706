// The texts of the recognition libraries' codes, as the cashier and the log read them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::recognition {

//! The text of a WmAceKG code; an unknown code gives "系统错误，请重试一次！错误代码：" + code.
std::string WmAceKGErrorText(std::int32_t code);
//! The text of a SnackDetectSolution code, matched as text; an unknown code gives "".
std::string SnackDetectErrorText(std::string_view code);

} // namespace platform::recognition
