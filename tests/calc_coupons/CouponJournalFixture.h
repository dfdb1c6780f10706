// A stored sale whose coupons go to the coupon centre under the money journal of a program folder
// of its own: the real coupon-centre calls against the tenant server on loopback, faulted in the
// transport's real forms, and the login's one resolve over that journal, what it tells the cashier
// kept.
#pragma once

#include "StoredOrderFixture.h"
#include "checkout/OkPrompt.h"
#include "params/money/MoneyJournal.h"
#include "services/rpc/CouponIssuerRpc.h"
#include "services/rpc/PlatformCouponRpc.h"
#include "support/TempDir.h"

#include <memory>
#include <string>

namespace calc::testing {

class CouponJournalTest : public StoredOrderTest
{
protected:
    using K = fakecenter::TenantFault::Kind;

    CouponJournalTest()
    {
        platforms = services::rpc::CoPlatformCoupons::Create(*callers);
        centre = services::rpc::CoCouponIssuers::Create(*callers);
    }

    //! The method faulted `times` in a row; an error object is the centre's "Read Timeout".
    void Fault(const std::string &method, K kind, bool afterEffect, int times = 1)
    {
        fakecenter::TenantFault fault{kind};
        fault.AfterEffect = afterEffect;
        if (kind == K::ErrorWithCode) {
            fault.Code = 500;
            fault.Message = "Read Timeout";
        }
        for (int i = 0; i < times; ++i)
            server.PlanFault(method, fault);
    }
    //! The login's one resolve; what it told the cashier.
    std::string Login()
    {
        const std::size_t before = cashier.Shown().size();
        (void)params::ResolveAllMoneyRoads(journal, &cashier);
        std::string told;
        for (std::size_t i = before; i < cashier.Shown().size(); ++i)
            told += cashier.Shown()[i];
        return told;
    }
    //! Whether the cashier was shown a text beginning with (or containing) the words.
    bool Shown(const std::string &words, bool atStart = false)
    {
        for (const std::string &text : cashier.Shown())
            if (atStart ? text.rfind(words, 0) == 0 : text.find(words) != std::string::npos)
                return true;
        return false;
    }

    std::unique_ptr<services::rpc::IPlatformCoupons> platforms;
    std::unique_ptr<services::rpc::ICouponIssuers> centre;
    testsupport::TempDir programDir;
    params::TMoneyJournal journal{programDir.Path()};
    checkouttest::OkPrompt cashier;
};

} // namespace calc::testing
