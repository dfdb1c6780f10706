// Orders with coupons or card payments can be settled once the coupon services are registered:
// the card debits and the write-off run after the commit (repeatable), the remote check before.
#include "checkout/settle/AfterCommitServices.h"
#include "model/StateOps.h"
#include "model/sales.h"
#include "shell/wiring/CouponWiring.h"
#include "shell/wiring/MarketActionWiring.h"
#include "config/TillIdentity.h"
#include "core/BackgroundJobs.h"
#include "platform/SettingsFile.h"
#include "support/TempDir.h"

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

TEST(CouponWiringTest, TheMarketActionRewardsRunOnceAfterTheCommitAndTheQueueKeysAreSettings)
{
    checkout::AfterCommitServices services;
    core::BackgroundJobs pool;
    shell::RegisterMarketActionServices(services, pool, [] { return std::string("MAC-01"); });
    const checkout::AfterCommitSlot *slot = services.Find(checkout::service::SendConsumeMarketTickets);
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->Run);
    // A repeat would grant a second time.
    EXPECT_FALSE(slot->Repeatable);
    pool.Stop();

    testsupport::TempDir dir;
    const auto settings = platform::SettingsFile::InProgramDir(dir.Path());
    EXPECT_EQ(shell::MCouponQueueSetting(settings).QueueKey, "");
    settings.Write(config::kTillMCouponQueueKey, "Q1");
    settings.Write(config::kTillMCouponSecondKey, "Q2");
    const auto queue = shell::MCouponQueueSetting(settings);
    EXPECT_EQ(queue.QueueKey, "Q1");
    EXPECT_EQ(queue.SecondKey, "Q2");
}

} // namespace
