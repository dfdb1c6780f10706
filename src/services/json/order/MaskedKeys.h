// The keys of the sale converters that log lines must mask.
#pragma once

#include "services/json/JsonLogMask.h"

namespace services::json {

inline constexpr TLogMaskedKey kSaleMaskedKeys[] = {
    {"paymentPaycode", TLogMask::LastFour},
    {"paymentBillNo", TLogMask::LastFour},
    {"paymentAcctNo", TLogMask::LastFour},
    {"paymentTransactionNo", TLogMask::LastFour},
    // a card payment keeps the card's number in its memo
    {"paymentMemo", TLogMask::LastFour},
    {"orderPayNo", TLogMask::LastFour},
    {"orderPrintedNum", TLogMask::LastFour},
    {"cardUserPrintedNum", TLogMask::LastFour},
    {"openId", TLogMask::LastFour},
    {"alipayUserId", TLogMask::LastFour},
    {"onlineUserId", TLogMask::LastFour},
    {"cardUserOpenId", TLogMask::LastFour},
    {"cardUserAlipayNo", TLogMask::LastFour},
};

} // namespace services::json
