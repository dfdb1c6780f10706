// The member's coupons offered before a card or online payment, on the real calculation: which
// coupons are offered for which payment, which picked ones join the order, and that the payment
// goes on whatever the cashier picks or when the coupon dialog is not there.
#include "CheckoutFixture.h"
#include "ScriptedDialogs.h"
#include "calc/OrderUtils.h"
#include "calc/coupons/CouponRules.h"
#include "checkout/coupons/ApplyCouponsForPayType.h"
#include "checkout/ports/IOrderCouponChooser.h"

#include <gtest/gtest.h>

namespace checkouttest {
namespace {

//! Records what it is offered and picks everything (or what `pick` leaves).
class CancellingChooser final : public checkout::IOrderCouponChooser
{
public:
    bool SelectOrderTickets(model::TTicketSendDetailArray &, const model::TPosOrder &) override
    {
        ++Asked;
        return false;
    }
    int Asked = 0;
};

class PickingChooser final : public checkout::IOrderCouponChooser
{
public:
    bool SelectOrderTickets(model::TTicketSendDetailArray &coupons, const model::TPosOrder &) override
    {
        Offered.clear();
        for (int i = 0; i < coupons.Count(); ++i)
            Offered.push_back(coupons[i]->TicketSendDetailPrintNum);
        if (Pick)
            Pick(coupons);
        return true;
    }
    std::vector<std::string> Offered;
    std::function<void(model::TTicketSendDetailArray &)> Pick;
};

class CouponStepTest : public TenderTest
{
protected:
    void SetUp() override
    {
        TenderTest::SetUp();
        Remind(true);
        auto types = std::make_unique<model::TTicketParamArray>();
        for (const auto &[name, payments, daily] : {std::tuple{"十元券", "", 0}, std::tuple{"卡用券", "现金,储值卡", 0},
                                                    std::tuple{"日限券", "", 2},
                                                    std::tuple{"商品十元", "", 0}}) {
            model::TTicketParam *type = types->Add();
            type->TicketName = name;
            type->TicketCode = name;
            type->TicketCategory = std::string(name) == "商品十元" ? "商品券" : "购物抵用券";
            type->TicketValue = 10;
            type->PaymentTypes = payments;
            type->TicketDailyLimit = daily;
        }
        PutList(params::cachekey::TicketParams, std::move(types));
    }

    void Remind(bool on)
    {
        auto list = std::make_unique<model::TCardParameterArray>();
        list->Add()->PosRemindCoupon = on;
        PutList(params::cachekey::CardParameter, std::move(list));
    }

    checkout::TCouponStepPorts Ports(checkout::IOrderCouponChooser &chooser)
    {
        checkout::TCouponStepPorts ports{prompt, chooser, {}, {}};
        ports.ReadUsableTickets = [this](const model::TPosOrder &) {
            ++reads;
            auto coupons = std::make_unique<model::TTicketSendDetailArray>();
            for (const auto &[print, type] : held) {
                model::TTicketSendDetail *coupon = coupons->Add();
                coupon->TicketSendDetailPrintNum = print;
                coupon->TicketSendDetailUuid = "U-" + print;
                coupon->TicketSendDetailType = type;
                coupon->TicketSendDetailValue = 10;
            }
            return coupons;
        };
        ports.ConsumeCount = [this](const std::string &, const std::string &) { return usedToday; };
        return ports;
    }

    std::unique_ptr<model::TPosOrder> MemberOrder()
    {
        auto order = MakeOrder({{100, 50}});
        order->CustomerId = "6000000001";
        calc::RecalcPosOrder(*order, true, 0);
        return order;
    }

    int CouponLines(const model::TPosOrder &order)
    {
        int n = 0;
        for (int i = 0; i < order.PeekPosOrderDetailArray()->Count(); ++i)
            n += (*order.PeekPosOrderDetailArray())[i]->OrderDetailType == "消费券";
        return n;
    }

    std::vector<std::pair<std::string, std::string>> held = {{"C1", "十元券"}, {"C2", "卡用券"}};
    int reads = 0;
    int usedToday = 0;
};

TEST_F(CouponStepTest, TheCouponsOfferedFollowThePaymentAndNothingIsReadWhenTheyCannotApply)
{
    PickingChooser chooser;
    chooser.Pick = [](model::TTicketSendDetailArray &coupons) {
        while (coupons.Count() > 0)
            coupons.Delete(0);
    };
    struct Case
    {
        const char *payment;
        const char *second;
        std::vector<std::string> offered;
    };
    for (const Case &c : {Case{"储值卡", "", {"C1", "C2"}}, Case{"第三方在线支付", "储值卡", {"C1"}}}) {
        SCOPED_TRACE(c.payment);
        auto order = MemberOrder();
        EXPECT_TRUE(checkout::ApplyCouponsForPayType(*order, c.payment, c.second, Ports(chooser)));
        EXPECT_EQ(chooser.Offered, c.offered);
    }
    EXPECT_EQ(reads, 2);

    // off, or a coupon on the order already: no read at all
    auto withCoupon = MemberOrder();
    withCoupon->GetPosOrderDetailArray()->Add()->OrderDetailType = "消费券";
    (*withCoupon->GetPosOrderDetailArray())[1]->SetOrderDetailState(model::CopyState(model::PosOrderDetailStateSale()));
    EXPECT_TRUE(checkout::ApplyCouponsForPayType(*withCoupon, "储值卡", "", Ports(chooser)));
    Remind(false);
    auto plain = MemberOrder();
    EXPECT_TRUE(checkout::ApplyCouponsForPayType(*plain, "储值卡", "", Ports(chooser)));
    EXPECT_EQ(reads, 2);

    // a cancelled choice picks nothing and the payment goes on
    Remind(true);
    CancellingChooser cancelling;
    auto online = MemberOrder();
    EXPECT_TRUE(checkout::ApplyCouponsForPayType(*online, "第三方在线支付", "", Ports(cancelling)));
    EXPECT_EQ(CouponLines(*online), 0);
    EXPECT_EQ(cancelling.Asked, 1);
}

TEST_F(CouponStepTest, PickedCouponsJoinUnlessARuleRefusesThem)
{
    PickingChooser chooser;
    // the same coupon twice: the second is refused, the first joins
    held = {{"C1", "十元券"}, {"C1", "十元券"}};
    prompt.ExpectMessage("消费券[C1]面值[10.00]不能重复录入！");
    auto order = MemberOrder();
    EXPECT_TRUE(checkout::ApplyCouponsForPayType(*order, "储值卡", "", Ports(chooser)));
    EXPECT_TRUE(prompt.AllAnswered());
    ASSERT_EQ(CouponLines(*order), 1);
    const model::TPosOrderDetail &line = *(*order->GetPosOrderDetailArray())[1];
    EXPECT_EQ(line.OrderDetailTicketUuid, "U-C1");
    EXPECT_EQ(line.OrderDetailMemo, "C1");
    EXPECT_EQ(line.OrderDetailCouponState, 1);

    // a daily limit of 2: one used today allows it, two refuse it
    held = {{"D1", "日限券"}};
    struct Case
    {
        int used;
        int lines;
    };
    for (const Case c : {Case{1, 1}, Case{2, 0}}) {
        SCOPED_TRACE(c.used);
        usedToday = c.used;
        if (c.lines == 0)
            prompt.ExpectMessage("商品券类型[日限券]已超出每日使用[2]张数");
        auto daily = MemberOrder();
        EXPECT_TRUE(checkout::ApplyCouponsForPayType(*daily, "第三方在线支付", "", Ports(chooser)));
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(CouponLines(*daily), c.lines);
    }
}

TEST_F(CouponStepTest, AnItemCouponLineThatDeductsNothingMustGo)
{
    // the item coupon joins an order it can deduct from; once the order's only item is
    // cancelled it deducts nothing: the item-coupon check tells the cashier to remove it, the
    // voucher check has nothing to say
    PickingChooser chooser;
    held = {{"G1", "商品十元"}};
    auto order = MemberOrder();
    EXPECT_TRUE(checkout::ApplyCouponsForPayType(*order, "第三方在线支付", "", Ports(chooser)));
    ASSERT_EQ(CouponLines(*order), 1);
    EXPECT_FALSE(calc::CheckItemCouponLines(*order, prompt));
    (*order->GetPosOrderDetailArray())[0]->SetOrderDetailState(model::CopyState(model::PosOrderDetailStateCancel()));
    EXPECT_FALSE(calc::CheckVoucherCouponLines(*order, prompt));
    prompt.ExpectMessage("消费券类型[商品十元]当前单据抵扣金额为[0.00]，请移除对应的消费券！");
    EXPECT_TRUE(calc::CheckItemCouponLines(*order, prompt));
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
} // namespace checkouttest
