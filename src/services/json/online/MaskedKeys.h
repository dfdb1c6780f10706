// The keys of the online-payment converters that log lines must mask.
#pragma once

#include "services/json/JsonLogMask.h"

namespace services::json {

inline constexpr TLogMaskedKey kOnlinePayMaskedKeys[] = {
    {"secretKey", TLogMask::Hidden},
    {"certStr", TLogMask::Hidden},
    {"payCode", TLogMask::LastFour},
    {"yhfToken", TLogMask::LastFour},
    {"buyerUserId", TLogMask::LastFour},
};

} // namespace services::json
