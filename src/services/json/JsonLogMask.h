// What a log line may show of a JSON object sent to or read from the servers:
// payment codes, card, account and bill numbers (a bill number may hold the
// pay code) and open ids keep only their last four characters; passwords are
// "***". Every line that logs such an object logs a masked copy.
#pragma once

#include "services/jsonrpc/JsonUtils.h"

#include <span>
#include <string_view>

namespace services::json {

enum class TLogMask {
    LastFour, //!< "****5678", wholly starred when four characters or fewer
    Hidden,   //!< "***"
};

struct TLogMaskedKey
{
    std::string_view Key;
    TLogMask Mask;
};

//! A copy of the value whose members named in the key lists are masked, at any depth.
TJsonValue MaskedForLog(const TJsonValue &value);

//! Every masked key: the lists of the converter folders that write them.
std::span<const TLogMaskedKey> LogMaskedKeys();

} // namespace services::json
