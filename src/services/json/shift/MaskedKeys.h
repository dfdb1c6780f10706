// The keys of the shift and client converters that log lines must mask.
#pragma once

#include "services/json/JsonLogMask.h"

namespace services::json {

inline constexpr TLogMaskedKey kShiftMaskedKeys[] = {
    {"clientPassword", TLogMask::Hidden},
    {"clientAcctNo", TLogMask::LastFour},
};

} // namespace services::json
