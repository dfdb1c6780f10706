// The payment service's appeal through the till's own online-pay queries, for the checkout
// tests and the crash till that pay at the tenant server's ledger.
#pragma once

#include "OnlinePayFixture.h"
#include "checkout/ports/IOnlinePayAppeal.h"

namespace checkouttest {

class LedgerAppeal final : public checkout::IOnlinePayAppeal
{
public:
    explicit LedgerAppeal(params::testing::OnlinePayTill &till)
        : m_till(till)
    {}
    checkout::OnlinePayAppealAnswer QueryOnlinePayAppeal(const std::string &payNo, const std::string &op) override
    {
        const params::TOnlinePayAppealResult r = m_till.Queries().QueryOnlinePayAppeal(payNo, op, false, {});
        return {r.Outcome, r.Amount(), r.ReceiptAmount, r.TransactionNo, r.ChannelName};
    }
    checkout::OnlinePayAppealAnswer QueryOnlinePayAppealMadeIn(const std::string &payNo, const std::string &op,
                                                               const std::optional<std::string> &mode) override
    {
        const params::TOnlinePayAppealResult r =
            m_till.Queries().QueryOnlinePayAppealMadeIn(payNo, mode, op, false, {});
        return {r.Outcome, r.Amount(), r.ReceiptAmount, r.TransactionNo, r.ChannelName};
    }

private:
    params::testing::OnlinePayTill &m_till;
};

} // namespace checkouttest
