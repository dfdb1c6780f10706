// When a refund goes back along the original route, and the sums over a refund order's lines.
#include "checkout/refund/RefundRoute.h"

#include "CheckoutFixture.h"
#include "model/StateOps.h"

#include <gtest/gtest.h>

namespace checkouttest {
namespace refund_route {

class RefundRouteTest : public TenderTest
{
protected:
    void PutAllpay(const std::string &appId, const std::string &secret)
    {
        auto list = std::make_unique<model::TAllpayParamArray>();
        model::TAllpayParam *param = list->Add();
        param->AppID = appId;
        param->Secret = secret;
        PutList(params::cachekey::AllpayParam, std::move(list));
    }
    //! A refund of the original's lines, each with the units given (negative).
    std::unique_ptr<model::TPosOrder> Refund(const std::vector<double> &units, double paid)
    {
        auto refund = MakeOrder({});
        for (double amount : units) {
            model::TPosOrderDetail *line = refund->GetPosOrderDetailArray()->Add();
            line->OrderDetailType = "商品项目";
            line->OrderDetailAmount = amount;
            line->OrderDetailPaymentMoney = amount * 10;
            line->SetOrderDetailState(model::CopyState(model::PosOrderDetailStateReturn()));
        }
        refund->OrderPaymentMoney = paid;
        return refund;
    }
};

TEST_F(RefundRouteTest,
       TheOriginalRouteNeedsTheAggregatedPaymentAndReturnsTheWholeOrderOfSeveralTenders)
{
    auto original = MakeOrder({{100, 10}, {200, 10}});
    original->OrderPaymentMoney = 20;
    Pay(*original, "微信支付", 20);
    auto part = Refund({-1}, -10);

    PutAllpay("", "s");
    EXPECT_FALSE(checkout::CanRefundToOriginal(*original, *part)) << "without AppID";
    PutAllpay("wx-app", "s");
    EXPECT_TRUE(checkout::CanRefundToOriginal(*original, *part)) << "one tender";

    Pay(*original, "Pomerin卡", 0);
    EXPECT_FALSE(checkout::CanRefundToOriginal(*original, *part));
    original->GetPaymentArray()->Delete(1);

    // two tenders: the whole return, by money or by units, else not
    Pay(*original, "现金", 5);
    EXPECT_FALSE(checkout::CanRefundToOriginal(*original, *part));
    EXPECT_TRUE(checkout::CanRefundToOriginal(*original, *Refund({-1, -1}, -20)));
    // a manager discount took 5: the units decide
    EXPECT_TRUE(checkout::IsWholeOrderRefund(*original, *Refund({1, 1}, -15)));
    EXPECT_TRUE(checkout::CanRefundToOriginal(*original, *Refund({1, 1}, -15)));
    EXPECT_FALSE(checkout::IsWholeOrderRefund(*original, *Refund({1}, -15)));
    // a present line counts by its magnitude, a cancelled line not at all
    auto presents = Refund({1}, -15);
    model::TPosOrderDetail *present = presents->GetPosOrderDetailArray()->Add();
    present->OrderDetailType = "商品项目";
    present->OrderDetailAmount = -1;
    present->SetOrderDetailState(model::CopyState(model::PosOrderDetailStatePresent()));
    model::TPosOrderDetail *cancelled = presents->GetPosOrderDetailArray()->Add();
    cancelled->OrderDetailType = "商品项目";
    cancelled->OrderDetailAmount = 3;
    cancelled->SetOrderDetailState(model::CopyState(model::PosOrderDetailStateCancel()));
    EXPECT_TRUE(checkout::IsWholeOrderRefund(*original, *presents));
    EXPECT_TRUE(checkout::CanRefundToOriginal(*original, *presents));
}

TEST_F(RefundRouteTest, TheSumsCountItemLinesOnly)
{
    auto refund = Refund({-2.5, -1}, -35);
    model::TPosOrderDetail *card = refund->GetPosOrderDetailArray()->Add();
    card->OrderDetailType = "次卡兑换";
    card->OrderDetailAmount = 4;
    card->OrderDetailPaymentMoney = 99;
    EXPECT_DOUBLE_EQ(checkout::CountReturnedUnits(*refund), -3);
    EXPECT_DOUBLE_EQ(checkout::SumItemPaymentMoney(*refund->GetPosOrderDetailArray()), -35);
    EXPECT_EQ(checkout::FindExchangeCardLine(*refund), card);
    EXPECT_EQ(checkout::FindExchangeCardLine(*MakeOrder({{100, 1}})), nullptr);

    EXPECT_TRUE(checkout::OnlinePaymentsHaveMoney(*refund));
    Pay(*refund, "现金", 0);
    EXPECT_TRUE(checkout::OnlinePaymentsHaveMoney(*refund));
    Pay(*refund, "支付宝", 0);
    EXPECT_FALSE(checkout::OnlinePaymentsHaveMoney(*refund));
}

} // namespace refund_route
} // namespace checkouttest
