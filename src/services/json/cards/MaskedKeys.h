// The keys of the member-card converters that log lines must mask: printed and physical card
// numbers, phones, card passwords and the records' check texts.
#pragma once

#include "services/json/JsonLogMask.h"

namespace services::json {

inline constexpr TLogMaskedKey kCardMaskedKeys[] = {
    {"cardUserPassword", TLogMask::Hidden},
    {"depositCrypt", TLogMask::Hidden},
    {"consumeCrypt", TLogMask::Hidden},
    {"password", TLogMask::Hidden},
    {"consumePrintedNum", TLogMask::LastFour},
    {"consumePhysicalNum", TLogMask::LastFour},
    {"depositPrintedNum", TLogMask::LastFour},
    {"depositPhysicalNum", TLogMask::LastFour},
    {"cardUserPhysicalNum", TLogMask::LastFour},
    {"cardUserPhone", TLogMask::LastFour},
    {"cardLossPrintedNum", TLogMask::LastFour},
    {"cardLossPhysicalNum", TLogMask::LastFour},
    {"replaceCardOldPrintedNum", TLogMask::LastFour},
    {"replaceCardOldPhysicalNum", TLogMask::LastFour},
    {"replaceCardNewPrintedNum", TLogMask::LastFour},
    {"replaceCardNewPhysicalNum", TLogMask::LastFour},
    {"relatCardPrintedNum", TLogMask::LastFour},
    {"relatCardPhysicalNum", TLogMask::LastFour},
};

} // namespace services::json
