// Orders with coupons can be settled once the coupon services are registered: the write-off
// runs after the commit (repeatable) and the remote check before it.
#include "checkout/settle/AfterCommitServices.h"
#include "model/StateOps.h"
#include "model/sales.h"
#include "shell/wiring/CouponWiring.h"

#include <gtest/gtest.h>

namespace {

TEST(CouponWiringTest, CouponOrdersAreNoLongerRefusedOnceTheCouponServicesAreRegistered)
{
    model::TPosOrder order;
    model::TPosOrderDetail *line = order.GetPosOrderDetailArray()->Add();
    line->OrderDetailType = "消费券";
    line->SetOrderDetailState(model::MakeState(1, ""));

    checkout::AfterCommitServices services;
    EXPECT_FALSE(services.MissingServiceFor(order).empty());
    shell::RegisterCouponServices(services);
    EXPECT_EQ(services.MissingServiceFor(order), "");
    const checkout::AfterCommitSlot *slot = services.Find(checkout::service::WriteOffOrderCoupons);
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->Run);
    EXPECT_TRUE(slot->Repeatable);
    EXPECT_NE(services.FindCheck(checkout::precheck::CheckOrderCouponsRemote), nullptr);
}

} // namespace
