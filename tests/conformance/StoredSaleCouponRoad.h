// A sale of the till stored with its coupons in an embedded database, its coupons written off
// after the store through the real coupon-centre calls and the money journal of a program folder
// of its own: what the rows of a sale's coupons share.
#pragma once

#include "MoneyRoadTable.h"
#include "OkPrompt.h"
#include "StoredOrderFixture.h"
#include "calc/coupons/CouponWriteOff.h"
#include "services/rpc/CouponIssuerRpc.h"
#include "services/rpc/PlatformCouponRpc.h"
#include "support/TempDir.h"

#include <soci/soci.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace conformance {

class TStoredSaleCouponRoad : public calc::testing::StoredOrderTest, public IMoneyRoad
{
public:
    void TestBody() override {}
    fakecenter::TenantServer &Centre() override { return server; }
    void Login() override { (void)params::ResolveAllMoneyRoads(journal, &cashier); }
    std::vector<std::string> Told() override { return cashier.Shown(); }

protected:
    TStoredSaleCouponRoad()
    {
        platforms = services::rpc::CoPlatformCoupons::Create(*callers);
        coupons = services::rpc::CoCouponIssuers::Create(*callers);
    }

    calc::coupons::CouponWriteOffContext Context()
    {
        calc::coupons::CouponWriteOffContext context{*platforms, *coupons, *orders, cashier, clock, "4020", 5, {},
                                                     "五号店", {}};
        context.Journal = &journal;
        return context;
    }
    //! The write-off after the store, as the settlement runs it.
    void WriteOff(std::function<void(const std::string &)> reached = {})
    {
        calc::coupons::CouponWriteOffContext context = Context();
        context.Reached = std::move(reached);
        (void)calc::coupons::WriteOffOrderCoupons(order, true, false, true, "", context);
    }
    long long Count(const std::string &sql)
    {
        long long value = 0;
        soci::indicator ind = soci::i_ok;
        pool->GetConnection() << sql, soci::into(value, ind);
        localdb::FinishAutoStatement(pool->GetConnection(), true);
        return ind == soci::i_ok ? value : 0;
    }

    std::unique_ptr<services::rpc::IPlatformCoupons> platforms;
    std::unique_ptr<services::rpc::ICouponIssuers> coupons;
    testsupport::TempDir programDir;
    params::TMoneyJournal journal{programDir.Path()};
    checkouttest::OkPrompt cashier;
};

} // namespace conformance
