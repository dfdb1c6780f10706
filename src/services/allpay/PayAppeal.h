// What a payment query under the till's number proves of a payment, as the one outcome: done
// (the merchant's own log shows it paid and not reversed), refused (the service's proof that
// nothing stays taken: not paid, or reversed), unknown (everything else). The service's words
// are read here, once; every caller decides from the outcome.
#pragma once

#include "services/jsonrpc/PeerOutcome.h"

#include <string>

namespace services {

//! The refusals of a payment query; each proves that nothing stays taken under the number.
inline constexpr int kPayNotPaidCode = 1;
inline constexpr int kPayReversedCode = 2;
inline constexpr const char *kPayNotPaidText = "单据未支付";
inline constexpr const char *kPayReversedText = "单据已撤销";
inline constexpr const char *kPayResultUnknownText = "支付结果未知";

inline TPeerOutcome PayNotPaid()
{
    return TPeerOutcome::Refused(kPayNotPaidText, kPayNotPaidCode);
}
inline TPeerOutcome PayReversed()
{
    return TPeerOutcome::Refused(kPayReversedText, kPayReversedCode);
}

namespace json {
struct TAlipayJsonResult;
}

//! A payment's reply (either service's) as the one outcome: done when it says paid; unknown
//! when it proves nothing either way (an unproven record) or is the service's word for a
//! payment the customer has not finished ("交易超时", "操作超时", "支付异常"), which the customer may still pay; else
//! refused, with the service's numeric code where it gives one.
TPeerOutcome PayResultOutcome(const ::services::json::TAlipayJsonResult &result);

namespace allpay {

struct TPayResponseJson;

//! The aggregated service's appeal of `payNo` (null: a reply without a result). Done, with the
//! log's amount (yuan) where it names one and its sign, only for the merchant's own log of the
//! number; a log that is not the merchant's proves nothing either way.
TPeerOutcome AppealOutcome(const TPayResponseJson *reply,
                           const std::string &appId,
                           const std::string &key,
                           const std::string &payNo);

} // namespace allpay
} // namespace services
