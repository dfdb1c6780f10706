// The payment service's appeals for the recovery tests: the pay numbers it was told of are
// paid, every other answers `Unknown`; each number asked is recorded.
#pragma once

#include "checkout/ports/IOnlinePayAppeal.h"
#include "services/allpay/PayAppeal.h"

#include <map>
#include <string>
#include <vector>

namespace checkouttest {

class RecordedAppeal final : public checkout::IOnlinePayAppeal
{
public:
    checkout::OnlinePayAppealAnswer QueryOnlinePayAppeal(const std::string &payNo, const std::string &) override
    {
        Asked.push_back(payNo);
        auto it = Paid.find(payNo);
        if (it != Paid.end())
            return it->second;
        checkout::OnlinePayAppealAnswer answer;
        answer.Outcome = Unknown == services::kPayNotPaidText ? services::PayNotPaid()
                                                               : services::TPeerOutcome::Unknown(Unknown);
        return answer;
    }
    //! Paid `total`, of which the buyer paid `buyer` (negative: all of it).
    checkout::OnlinePayAppealAnswer &Pays(const std::string &payNo, double total, double buyer = -1)
    {
        checkout::OnlinePayAppealAnswer &answer = Paid[payNo];
        answer.Outcome = services::TPeerOutcome::Done({payNo, total, {}});
        answer.PaidMoney = total;
        answer.ReceivedMoney = buyer < 0 ? total : buyer;
        answer.TransactionNo = "T-" + payNo;
        answer.Channel = "微信";
        return answer;
    }
    std::map<std::string, checkout::OnlinePayAppealAnswer> Paid;
    std::vector<std::string> Asked;
    //! What every other number answers: unknown with these words, or refused for "单据未支付".
    std::string Unknown = "查无此单";
};

} // namespace checkouttest
