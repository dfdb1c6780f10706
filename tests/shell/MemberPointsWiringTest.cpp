// A member's sale that earns or spends points, or moves the coin wallet, can be settled once
// the member point services are registered; none of them is repeated after a crash.
#include "checkout/settle/AfterCommitServices.h"
#include "model/sales.h"
#include "shell/wiring/MemberPointsWiring.h"

#include <gtest/gtest.h>

namespace {

TEST(MemberPointsWiringTest, MemberPointOrdersAreNoLongerRefusedOnceThePostingsAreRegistered)
{
    model::TPosOrder order;
    order.CustomerId = "41";
    order.OrderPoint = 12;
    order.OrderCardChange = 0.4;
    model::TPayment *points = order.GetPaymentArray()->Add();
    points->PaymentPayBy = "积分抵扣";
    points->PaymentMoney = 2;

    core::BackgroundJobs pool;
    checkout::AfterCommitServices services;
    EXPECT_FALSE(services.MissingServiceFor(order).empty());
    shell::RegisterMemberPointServices(services, pool, [] { return std::string("MAC-01"); });
    EXPECT_EQ(services.MissingServiceFor(order), "");
    for (const char *name : {checkout::service::PostOrderPointPayments, checkout::service::PostOrderCoinWallet,
                             checkout::service::ReadCustomerPointBalance, checkout::service::PostOrderPointsToCustomer}) {
        SCOPED_TRACE(name);
        const checkout::AfterCommitSlot *slot = services.Find(name);
        ASSERT_NE(slot, nullptr);
        EXPECT_TRUE(slot->Run);
        EXPECT_FALSE(slot->Repeatable) << "a begun posting is named to the cashier, never sent twice";
    }
    EXPECT_NE(services.FindCheck(checkout::precheck::CheckOrderPointBalance), nullptr);
}

} // namespace
