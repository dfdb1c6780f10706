// The item-coupon redemption dialog on the real embedded database, the real local order
// service and settlement core, and the tenant server on loopback for the platform's calls.
#include "CouponItemRedeemFixture.h"

#include <gmock/gmock.h>

namespace checkouttest {
namespace {

using nlohmann::json;

TEST_F(CouponItemRedeemTest, ShowingPlacesOnlyTheGroupBuyingPanelsAndPicksTheDefault)
{
    struct Case
    {
        std::string resource;
        std::string preferred;
        std::string platform;
    };
    for (const Case &c : {Case{"美团,口碑,抖音,快手,支付宝", "抖音", "抖音V2"},
                          Case{"美团,口碑,抖音,快手,支付宝", "美团", "美团"},
                          Case{"快手,美团", "抖音", "快手"},
                          Case{"", "抖音", "口碑"},
                          Case{"支付宝", "抖音", "口碑"}}) {
        SCOPED_TRACE(c.resource + "|" + c.preferred);
        auto env = Env(c.resource);
        env.DefaultCouponType = c.preferred;
        checkout::TCouponItemRedeemModel dialog(env);
        dialog.Show();
        EXPECT_EQ(dialog.Platform(), c.platform);
        for (const auto &panel : dialog.Panels()) {
            EXPECT_FALSE(panel.Visible && (panel.Caption == "口碑" || panel.Caption == "支付宝")) << panel.Caption;
        }
    }
    checkout::TCouponItemRedeemModel dialog(Env());
    dialog.Show();
    std::map<std::string, int> left;
    for (const auto &panel : dialog.Panels())
        if (panel.Visible)
            left[panel.Caption] = panel.Left;
    EXPECT_EQ(left, (std::map<std::string, int>{{"美团", 8}, {"抖音", 98}, {"快手", 188}}));
    EXPECT_TRUE(dialog.FunctionKey(5)) << "the hidden 口碑 panel keeps its key";
    EXPECT_EQ(dialog.Platform(), "口碑");
}

TEST_F(CouponItemRedeemTest, CodesThatCannotRedeemItemsAreRefusedBeforeAnyRow)
{
    ItemCoupon("抖音提货", 1, 0, {100});
    Ticket("购物券").TicketCategory = "购物抵用券";
    model::TTicketParam &threshold = ItemCoupon("门槛券", 1, 0, {100});
    threshold.TicketCategory = "商品券";
    threshold.TicketLimitMoney = 5;
    PutTickets();
    Coupons(json::array({{{"code", "KB1"}, {"platform", "口碑"}, {"ticketType", "购物券"}},
                         {{"code", "DY7"},
                          {"platform", "抖音V2"},
                          {"details", json::array({{{"ticketStatus", true}, {"grouponType", 7},
                                                    {"ticketMsg", "抖音提货"}}})}}}));
    checkout::TCouponItemRedeemModel dialog(Env());
    dialog.Show();

    dialog.FunctionKey(8);
    kuaishouMode = 2;
    prompt.ExpectMessage("三方券码需要在小程序兑换成消费券后消费！");
    dialog.EditText = "KS1";
    dialog.EnterCode();

    dialog.FunctionKey(5);
    prompt.ExpectMessage("只有商品券，才能商品券核销");
    dialog.EditText = "KB1";
    dialog.EnterCode();

    prompt.ExpectMessage("券号[NONE]不存在！");
    dialog.EditText = "NONE";
    dialog.EnterCode();

    dialog.FunctionKey(7);
    prompt.ExpectMessage("抖音提货券不支持商品券核销功能！");
    dialog.EditText = "DY7";
    dialog.EnterCode();
    EXPECT_TRUE(dialog.Rows().empty());
    EXPECT_EQ(Calls("BizJsonRPC.queryTicket"), 3u) << "the Kuaishou code never reached the server";
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CouponItemRedeemTest, AMultiUseDouyinCouponGivesOneRowPerUseCountingDown)
{
    ItemCoupon("抖音次卡", 1, 0, {100});
    Coupons(json::array({{{"code", "DY3"},
                          {"platform", "抖音V2"},
                          {"details", json::array({{{"ticketStatus", true}, {"grouponType", 3}, {"timeCount", 3},
                                                    {"ticketMsg", "抖音次卡"}, {"orderId", "O3"}}})}}}));
    checkout::TCouponItemRedeemModel dialog(Env());
    dialog.Show();
    dialog.EditText = "DY3";
    dialog.EnterCode();
    ASSERT_EQ(dialog.Rows().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        dialog.ClickCheckBox(i, true);
    EXPECT_EQ(dialog.Lines().Count(), 3);
    const auto coupons = dialog.CheckedCoupons();
    ASSERT_EQ(coupons->Count(), 3);
    EXPECT_EQ(coupons->GetItems(0)->TicketDefaultValidDay, 3);
    EXPECT_EQ(coupons->GetItems(1)->TicketDefaultValidDay, 2);
    EXPECT_EQ(coupons->GetItems(2)->TicketDefaultValidDay, 1);
    EXPECT_EQ(dialog.RowCells(0)[3], "") << "Douyin rows show no code";
}

TEST_F(CouponItemRedeemTest, MeituanCountRowsShareTheirLinesAndASingleItemTypeNeedsNoChoice)
{
    ItemCoupon("美团券", 2, 0, {100});
    Coupons(json::array({{{"code", "MT2"}, {"platform", "美团"}, {"ticketType", "美团券"}, {"count", 2},
                          {"ticketValue", 20}}}));
    checkout::TCouponItemRedeemModel dialog(Env());
    dialog.Show();
    dialog.FunctionKey(6);
    dialog.EditText = "MT2";
    dialog.EnterCode();
    ASSERT_EQ(dialog.Rows().size(), 2u);
    dialog.ClickCheckBox(0, true);
    dialog.ClickCheckBox(1, true);
    EXPECT_EQ(choices, 0);
    ASSERT_EQ(dialog.Lines().Count(), 2);
    EXPECT_DOUBLE_EQ(dialog.Lines().GetItems(0)->OrderDetailAmount, 2) << "TicketItemOffsetAmount";
    dialog.ClickCheckBox(0, false);
    EXPECT_EQ(dialog.Lines().Count(), 0) << "unticking one row removes the lines of the code";
    EXPECT_EQ(dialog.CountText(), "数量合计：0.000");
}

TEST_F(CouponItemRedeemTest, ARefusalLeavesTheRowUnticked)
{
    ItemCoupon("空券", 1, 0, {999});
    Coupons(json::array({{{"code", "MT9"}, {"platform", "美团"}, {"ticketType", "空券"}}}));
    checkout::TCouponItemRedeemModel dialog(Env());
    dialog.Show();
    dialog.FunctionKey(6);
    dialog.EditText = "MT9";
    dialog.EnterCode();
    ASSERT_EQ(dialog.Rows().size(), 1u);
    prompt.ExpectMessage("未找到对应商品");
    dialog.ClickCheckBox(0, true);
    EXPECT_FALSE(dialog.Rows()[0].Ticked);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CouponItemRedeemTest, SettlementRedeemsOnceAndStoresOneCompletedOrder)
{
    ItemCoupon("美团券", 1, 0, {100});
    Coupons(json::array({{{"code", "MT1"}, {"platform", "美团"}, {"ticketType", "美团券"}, {"ticketValue", 10}}}));
    checkout::TCouponItemRedeemModel dialog(Env());
    dialog.Show();
    prompt.ExpectMessage("请选择电子券！");
    EXPECT_FALSE(dialog.Settle());

    dialog.FunctionKey(6);
    dialog.EditText = "MT1";
    dialog.EnterCode();
    dialog.ClickCheckBox(0, true);
    const bool settled = dialog.Settle();
    EXPECT_TRUE(settled);
    EXPECT_EQ(Calls("BizJsonRPC.consumeTicket"), 1u);
    EXPECT_EQ(Orders(), 1);
    EXPECT_EQ(Payments(), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM payment WHERE payment_money <> 0 OR payment_receive <> 0"), 0);
    EXPECT_EQ(ran, (std::map<std::string, int>{{checkout::service::WriteOffOrderCoupons, 1},
                                               {checkout::service::SendConsumeMarketTickets, 1},
                                               {checkout::service::StartPosOrderUpload, 1}}));
    EXPECT_EQ(receipts.Printed.size(), 1u);
    EXPECT_TRUE(dialog.Rows().empty());
    EXPECT_EQ(dialog.Order(), nullptr);
    EXPECT_TRUE(dialog.Close());
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CouponItemRedeemTest, ARefusedCouponIsMarkedAndNothingIsStoredAsSettled)
{
    ItemCoupon("美团券", 1, 0, {100});
    // The look-up still calls it usable; the check before the redemption finds it spent.
    Coupons(json::array({{{"code", "MT1"}, {"platform", "美团"}, {"ticketType", "美团券"}, {"ticketValue", 10},
                          {"ticketStatus", true}, {"relateOrderNo", "OTHER-1"}}}));
    checkout::TCouponItemRedeemModel dialog(Env());
    TickMeituanCode(dialog, "MT1");
    prompt.Expect(testsupport::PromptKind::Message);
    EXPECT_FALSE(dialog.Settle());
    EXPECT_TRUE(dialog.SettleEnabled());
    EXPECT_EQ(Payments(), 0);
    ASSERT_NE(dialog.Order(), nullptr);
    EXPECT_TRUE(dialog.Rows()[0].Ticked);
    EXPECT_EQ(dialog.RowCells(0)[1], "(异常)美团券");
    // Closing voids the saved order: no coupon was spent.
    EXPECT_TRUE(dialog.Close());
    EXPECT_EQ(Calls("BizJsonRPC.cancelConsumeTicket"), 0u);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CouponItemRedeemTest, AFailedCommitRepeatsOnlyTheCommitAndClosingReversesTheRedemption)
{
    ItemCoupon("美团券", 1, 0, {100});
    Coupons(json::array({{{"code", "MT1"}, {"platform", "美团"}, {"ticketType", "美团券"}, {"ticketValue", 10}}}));
    checkout::TCouponItemRedeemModel dialog(Env());
    TickMeituanCode(dialog, "MT1");
    bool failOnce = true;
    observer.OnPoint = [&failOnce](checkout::SettlePoint point, const std::string &) {
        if (point == checkout::SettlePoint::JournalWritten && std::exchange(failOnce, false))
            throw std::runtime_error("磁盘已满");
    };
    prompt.Expect(testsupport::PromptKind::SystemBox);
    EXPECT_FALSE(dialog.Settle()) << "the commit fails once";
    EXPECT_EQ(Calls("BizJsonRPC.consumeTicket"), 1u);

    prompt.ExpectConfirm("电子券已核销，是否撤销核销后关闭？").Answer(false);
    EXPECT_FALSE(dialog.Close()) << "no stays with the order";

    EXPECT_TRUE(dialog.Settle());
    EXPECT_EQ(Calls("BizJsonRPC.consumeTicket"), 1u) << "the redemption is never repeated";
    EXPECT_EQ(Orders(), 1);
    EXPECT_EQ(Payments(), 1);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CouponItemRedeemTest, ClosingAfterARedemptionCancelsItAtThePlatformAndVoidsTheOrder)
{
    ItemCoupon("美团券", 1, 0, {100});
    Coupons(json::array({{{"code", "MT1"}, {"platform", "美团"}, {"ticketType", "美团券"}, {"ticketValue", 10}}}));
    checkout::TCouponItemRedeemModel dialog(Env());
    TickMeituanCode(dialog, "MT1");
    observer.OnPoint = [](checkout::SettlePoint point, const std::string &) {
        if (point == checkout::SettlePoint::JournalWritten)
            throw std::runtime_error("磁盘已满");
    };
    prompt.Expect(testsupport::PromptKind::SystemBox);
    EXPECT_FALSE(dialog.Settle());

    server->PlanFault("BizJsonRPC.cancelConsumeTicket", {fakecenter::TenantFault::Kind::ErrorWithCode, 501, "撤销失败"});
    prompt.ExpectConfirm("电子券已核销，是否撤销核销后关闭？").Answer(true);
    prompt.Expect(testsupport::PromptKind::Message);
    EXPECT_FALSE(dialog.Close()) << "a refused reversal keeps the dialog and the order";

    prompt.ExpectConfirm("电子券已核销，是否撤销核销后关闭？").Answer(true);
    EXPECT_TRUE(dialog.Close());
    EXPECT_EQ(Calls("BizJsonRPC.cancelConsumeTicket"), 2u);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_order WHERE BIN_AND(order_state_code, 16) <> 0"), 1)
        << "the order is voided";
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CouponItemRedeemTest, TheItemChoiceAcceptsOnlyTheCouponsQuantity)
{
    model::TTicketParam &coupon = ItemCoupon("组合券", 2, 0, {100, 200});
    struct Case
    {
        double first;
        double second;
        std::string refusal; //!< empty: accepted
    };
    const std::vector<Case> cases{
        {1, 1, ""},
        {1.00005, 0.99996, ""},
        {1.001, 1, "商品数量已超过券最大抵扣商品数量[2.000]！"},
        {0.999, 1, "商品数量小于券最大抵扣商品数量[2.000]！"},
        {0, 0, "选择商品请输入对应的数量！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + "+" + std::to_string(c.second));
        checkout::TTouchSelectItemEnv env;
        env.Prompt = &prompt;
        checkout::TTouchSelectItemModel choice(env, coupon, "MT1");
        ASSERT_EQ(choice.Rows().size(), 2u);
        EXPECT_EQ(choice.Label(), "组合券:(可选数量2.000)");
        choice.SetQuantity(0, c.first);
        choice.SetQuantity(1, c.second);
        if (!c.refusal.empty())
            prompt.ExpectMessage(c.refusal);
        EXPECT_EQ(choice.Ok(), c.refusal.empty());
        if (c.refusal.empty()) {
            const auto lines = choice.TakeLines();
            ASSERT_EQ(lines->Count(), 2);
            EXPECT_EQ(lines->GetItems(0)->OrderDetailLotNumber, "MT1") << "the line is tied to its code";
        }
        EXPECT_TRUE(prompt.AllAnswered());
    }
}

} // namespace
} // namespace checkouttest
