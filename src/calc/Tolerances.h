// The fixed tolerances of the order calculation. Money is a double: every comparison of an
// amount or a quantity with zero, a cover or a threshold goes through one of these.
#pragma once

namespace calc {

//! Tests of zero, of cover and of quantity thresholds.
inline constexpr double kZeroTolerance = 0.0001;
//! Money thresholds and limits.
inline constexpr double kMoneyTolerance = 0.001;
//! A value below this counts as negative.
inline constexpr double kNegativeLimit = -0.001;

} // namespace calc
