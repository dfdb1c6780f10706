// The money rounding as it was first written, through the number texts at every step. The
// tests keep it as the reference the fast rounding is compared with: both must give the same
// amount, and the same error, for every value.
#pragma once

#include <string_view>

namespace testref {

double TextRoundMoney(std::string_view mode, std::string_view unit, double x);
double TextRoundByMode(std::string_view mode, double x);

} // namespace testref
