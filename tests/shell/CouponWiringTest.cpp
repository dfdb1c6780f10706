// Orders with coupons or card payments can be settled once the coupon services are registered:
// the card debits and the write-off run after the commit (repeatable), the remote check before.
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

TEST(CouponWiringTest, CardPaymentsOfEveryCardSystemAreDebitedOnceRegistered)
{
    checkout::AfterCommitServices services;
    model::TPosOrder gift;
    gift.GetPaymentArray()->Add()->PaymentPayBy = "礼品卡";
    EXPECT_EQ(services.MissingServiceFor(gift), "礼品卡扣款");
    shell::RegisterCouponServices(services);
    EXPECT_EQ(services.MissingServiceFor(gift), "");
    const checkout::AfterCommitSlot *slot = services.Find(checkout::service::DeductGiftCardPayments);
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->Run);
    EXPECT_TRUE(slot->Repeatable);
    for (const char *payBy : {"礼品卡", "农贸支付", "Pomerin卡"}) {
        model::TPosOrder order;
        order.GetPaymentArray()->Add()->PaymentPayBy = payBy;
        EXPECT_TRUE(slot->IsNeededBy(order)) << payBy;
    }
    model::TPosOrder cash;
    cash.GetPaymentArray()->Add()->PaymentPayBy = "现金";
    EXPECT_FALSE(slot->IsNeededBy(cash));
}

} // namespace
