#include "services/allpay/PayAppeal.h"

#include "core/Format.h"
#include "services/allpay/AllpayResponses.h"
#include "services/json/online/OnlinePayJson.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

namespace services {

TPeerOutcome PayResultOutcome(const json::TAlipayJsonResult &result)
{
    if (result.TradeState) {
        TPeerProof proof;
        proof.Number = result.TradeNo;
        proof.Amount = result.AlipayPaymentMoney;
        return TPeerOutcome::Done(std::move(proof));
    }
    // the words of a payment the customer has not finished
    static constexpr std::array<std::string_view, 3> kOpenWords = {"交易超时", "操作超时", "支付异常"};
    const auto says = [&result](std::string_view word) {
        return result.AlipayResultCode.find(word) != std::string::npos
               || result.AlipayResult.find(word) != std::string::npos;
    };
    const bool open = allpay::IsUnprovenResult(result)
                      || std::any_of(kOpenWords.begin(), kOpenWords.end(), says);
    if (open)
        return TPeerOutcome::Unknown(result.AlipayResult);
    int code = 0;
    const std::string &text = result.AlipayResultCode;
    std::from_chars(text.data(), text.data() + text.size(), code);
    return TPeerOutcome::Refused(result.AlipayResult, code);
}

} // namespace services

namespace services::allpay {

TPeerOutcome AppealOutcome(const TPayResponseJson *reply,
                           const std::string &appId,
                           const std::string &key,
                           const std::string &payNo)
{
    if (!reply)
        return TPeerOutcome::Unknown(kPayResultUnknownText);
    if (reply->Code != 0)
        // the query itself failed: it says nothing of the payment
        return TPeerOutcome::Unknown(core::Format("支付结果查询失败[%s]", reply->Msg));
    if (!reply->PayLog || !IsMerchantLog(*reply->PayLog, appId, key, payNo))
        return TPeerOutcome::Unknown(kPayResultUnknownText);
    const TPayLogJson &log = *reply->PayLog;
    if (log.PayState != 0)
        return PayNotPaid();
    if (log.ReverseState == 0)
        return PayReversed();
    if (log.ReverseState != -1)
        // a reversal still in process: the money may yet stay taken
        return TPeerOutcome::Unknown("未支付");
    TPeerProof proof;
    proof.Number = payNo;
    if (log.HasAmount)
        proof.Amount = static_cast<double>(log.Amount) / 100.0;
    proof.Signature = log.Sign;
    return TPeerOutcome::Done(std::move(proof));
}

} // namespace services::allpay
