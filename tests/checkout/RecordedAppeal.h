// The payment service's appeals for the recovery tests: the pay numbers it was told of are
// paid, every other answers `Unknown`; each number asked is recorded.
#pragma once

#include "checkout/ports/IOnlinePayAppeal.h"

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
        answer.Error = Unknown;
        return answer;
    }
    //! Paid `total`, of which the buyer paid `buyer` (negative: all of it).
    checkout::OnlinePayAppealAnswer &Pays(const std::string &payNo, double total, double buyer = -1)
    {
        checkout::OnlinePayAppealAnswer &answer = Paid[payNo];
        answer.PaidMoney = total;
        answer.ReceivedMoney = buyer < 0 ? total : buyer;
        answer.TransactionNo = "T-" + payNo;
        answer.Channel = "微信";
        return answer;
    }
    std::map<std::string, checkout::OnlinePayAppealAnswer> Paid;
    std::vector<std::string> Asked;
    std::string Unknown = "查无此单";
};

} // namespace checkouttest
