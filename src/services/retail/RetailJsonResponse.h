// Readers of the small answers of the retail POS server: a flag, a time, a count or a text
// held in the "result" member of the reply's "result" object. A missing member (or a reply
// without a result object) reads as false, the zero time, 0 or the empty text.
#pragma once

#include "core/TDateTime.h"
#include "services/jsonrpc/JsonRpcClient.h"

#include <string>

namespace services {

class TRetailJsonResponse
{
public:
    //! "result"."result" as a Boolean.
    static bool ResultFlag(const TJsonValue *reply);
    //! "result"."result" as epoch milliseconds turned into local time; zero when missing or
    //! below -1.
    static core::TDateTime ResultTime(const TJsonValue *reply);
    //! "result"."result" as a whole number.
    static int ResultCount(const TJsonValue *reply);
    //! "result"."result" as a text.
    static void ResultText(const TJsonValue *reply, std::string &text);
    static std::string ResultText(const TJsonValue *reply);
};

//! Readers of the retail POS server's answers that carry a named member in the inner result.
class TRetailResponse
{
public:
    //! The text "ossUrl" of the "result" object of the call's result; empty when either is
    //! missing.
    static std::string ReadOssUrl(const TJsonValue *result);
};

} // namespace services
