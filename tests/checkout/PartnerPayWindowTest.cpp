// The partner payment window offscreen: what each programme's window shows and that OK goes
// through its model (a refusal keeps the window open).
#include "PartnerFixture.h"
#include "UiTestApp.h"
#include "calc/OrderTotals.h"
#include "checkout/partners/PartnerRefunds.h"
#include "checkout/views/PartnerPayDialog.h"
#include "services/rpc/GiftRpcService.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace checkouttest {
namespace partner_pay_window {

class PartnerPayWindowTest : public PartnerTest
{
protected:
    void SetUp() override
    {
        PartnerTest::SetUp();
        gift = Gift();
        uitest::EnsureApp();
        context.clock = clock.get();
        context.screenWidth = 1280;
        order = MakeOrder({{100, 30}});
        calc::RecalcPosOrder(*order, true, 0);
        tender.PaymentAcctNO = "S-1";
    }

    std::unique_ptr<checkout::PartnerPayInputModel> Model(checkout::PartnerPayKind kind)
    {
        checkout::PartnerPayPorts ports{
            prompt, *gift, refunds, *clock, "4021", 7, "20240301", "张三"};
        return std::make_unique<checkout::PartnerPayInputModel>(
            kind,
            *order,
            tender,
            std::move(ports),
            std::vector<services::rpc::TQelCompany>{{"华东礼品", "5"}, {"总部礼品", "8"}});
    }

    ui::DialogContext context;
    std::unique_ptr<services::rpc::IGiftRpcService> gift;
    checkout::PartnerRefunds refunds{{}};
    std::unique_ptr<model::TPosOrder> order;
    model::TPayment tender;
};

TEST_F(PartnerPayWindowTest, EachProgrammeShowsItsTextsAndOkGoesThroughTheModel)
{
    auto company = Model(checkout::PartnerPayKind::GiftCompany);
    checkout::TFrmPartnerPayInput gifts(*company, context);
    EXPECT_EQ(gifts.windowTitle(), QString::fromUtf8("礼品公司消费"));
    EXPECT_FALSE(gifts.Companies()->isHidden());
    ASSERT_EQ(gifts.Companies()->count(), 2);
    EXPECT_EQ(gifts.Companies()->itemText(1), QString::fromUtf8("总部礼品"));
    EXPECT_EQ(gifts.Amount()->text(), "30.00");
    EXPECT_EQ(gifts.CardBalance()->text(), "0.00");

    auto meal = Model(checkout::PartnerPayKind::MealCard);
    checkout::TFrmPartnerPayInput meals(*meal, context);
    EXPECT_EQ(meals.windowTitle(), QString::fromUtf8("餐卡消费"));
    EXPECT_TRUE(meals.Companies()->isHidden());
    auto *title = meals.findChild<QLabel *>("lblTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QString::fromUtf8("请输入本次使用餐卡金额"));
    // OK before a look-up: the model refuses and the window stays
    meals.Amount()->setText("20");
    prompt.ExpectMessage("本次使用餐卡金额[20.00]不能超过餐卡余额[0.00]，请重新输入！");
    meals.Ok();
    EXPECT_NE(meals.result(), QDialog::Accepted);
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace partner_pay_window
} // namespace checkouttest
