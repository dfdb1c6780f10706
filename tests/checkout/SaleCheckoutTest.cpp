// A sale from the sale screen to the stored order on the real embedded database: items entered
// on the sale screen's model (one twice, merged), the cash key's checkout, the payment screen
// over the checkout entry with the cashier's cash, the settle step with the real local order
// service, and the fresh order and the settled tip on the sale screen afterwards.
#include "EntryScreens.h"
#include "ScriptedDialogs.h"

#include "calc/promotions/OrderPromotions.h"
#include "checkout/payment/PaymentScreenModel.h"
#include "checkout/payment/TouchPaymentEntry.h"
#include "checkout/partners/PartnerRefunds.h"
#include "checkout/session/CheckoutEntries.h"
#include "params/items/ItemCache.h"
#include "sale/CalcEntryPromotions.h"
#include "sale/SaleScreenModel.h"

#include <gtest/gtest.h>

namespace checkouttest {
namespace {

// Drives a sale from entered items to the stored order, with the test's scripts in the cashier's
// place. SetUp fills the parameter cache and the environment, then builds the sale screen's model
// from it. A checkout on the model goes through `screens` to `entry`, whose road opens the payment
// screen; a lambda there presses the keys, and the typed cash comes from `dialogs`. One test pays
// and looks in the database, the other leaves the screen and looks at the order that comes back.
class SaleCheckoutTest : public TenderTest
{
protected:
    void SetUp() override
    {
        TenderTest::SetUp();
        for (const char *key : {params::cachekey::PosMachineItems})
            PutList(key, std::make_unique<model::TPosItemArray>());
        PutList(params::cachekey::ItemSpecs, std::make_unique<model::TItemSpecArray>());
        // The promotion and discount lists are cached empty, so no promotion can change the sums
        // the tests expect.
        PutList(params::cachekey::QuantityPromotions, std::make_unique<model::TPolicyPromotionQuantityArray>());
        PutList(params::cachekey::TimeslotPromotions, std::make_unique<model::TPolicyTimeslotArray>());
        PutList(params::cachekey::MoneyPromotions, std::make_unique<model::TPolicyPromotionMoneyArray>());
        PutList(params::cachekey::PackagePromotions, std::make_unique<model::TPolicyPackageArray>());
        PutList(params::cachekey::PresentPromotions, std::make_unique<model::TPolicyPresentArray>());
        PutList(params::cachekey::PolicyDiscounts, std::make_unique<model::TPolicyDiscountArray>());
        PutList(params::cachekey::PromotionSpecialPrices, std::make_unique<model::TPolicyPromotionArray>());
        PutCrmMemberParam(false, "");
        PutList(params::cachekey::CardTypes, std::make_unique<model::TCardTypeArray>());
        // The till of the open shift.
        state.Book = "1001";
        state.Branch = 7;
        // The first test depends on this switch: its second entry of item 100 raises the amount of
        // the existing line instead of adding a third line.
        Sale().PosSameItemMerge = true;
        Sale().CanSaleZeroPriceItem = false;

        // The environment gets the addresses of the fixture's own members, so these must live
        // longer than the model built from it.
        env.Session = &state;
        env.Prompt = &prompt;
        env.Promotions = &entryPromotions;
        env.Dialogs = &saleDialogs;
        env.Payments = &screens;
        env.OrderPromotions = &orderPromotions;
        env.OrderService = [this] {
            // The deleter does nothing because the fixture owns `orders`; with the default one,
            // releasing the last pointer would delete a member object.
            return std::shared_ptr<services::IPOSOrderService>(&orders, [](services::IPOSOrderService *) {});
        };
        env.RunBroadcastCommands = [this] { ++broadcasts; };
        model = std::make_unique<sale::TSaleScreenModel>(env);
        model::TPosMachine machine;
        machine.StorehouseNum = 1;
        machine.PosMachineName = "收银机1";
        model->SetPosMachine(machine);
        model->CanSell = true;
    }
    void TearDown() override
    {
        // The model goes first, since it works on the session, prompt and order service that
        // belong to the base fixture.
        model.reset();
        TenderTest::TearDown();
    }
    // Looks the item up in the cached list by its number and throws on an unknown one, so a wrong
    // number fails the test at once. The reference points at the list's item, not at a copy.
    const model::TPosItem &Item(int num)
    {
        const auto cached = params::GetCacheFilterPosItems();
        for (int i = 0; i < cached->Count(); ++i)
            if (cached->GetItems(i)->ItemNum == num)
                return *cached->GetItems(i);
        throw std::runtime_error("no item");
    }
    // Enters one unit, as a single tap would; a larger amount is made by calling it again.
    void Enter(int num)
    {
        sale::AddItemRequest request;
        request.Item = &Item(num);
        request.Amount = 1;
        model->AddPosItem(request);
    }

    ScriptedDialogs dialogs;
    checkout::PartnerRefunds refunds{{}};
    checkout::PaymentScreenOptions options;
    // The first callback gathers the parts when a payment screen is opened, the second stands in
    // for the cashier: Cash takes the amount from `dialogs.Cash`, then Pay finishes.
    checkout::TouchPaymentEntry payment{[this] {
                                            return checkout::PaymentScreenParts{Parts(), dialogs, refunds, options};
                                        },
                                        [](checkout::PaymentScreenModel &screen) {
                                            screen.Press(checkout::PaymentKey::Cash);
                                            screen.Press(checkout::PaymentKey::Pay);
                                        }};
    // The two filled roads both end in `payment`, one handing on the tender it was given. The
    // other three are left empty, so a test must not lead the checkout there.
    checkout::CheckoutEntries entry{checkout::CheckoutEntryRoads{
        [this](std::unique_ptr<model::TPosOrder> &order, const std::string &tender) {
            return payment.ShowTouchPayment(order, tender);
        },
        [this](std::unique_ptr<model::TPosOrder> &order) { return payment.ShowTouchPayment(order, ""); }, {}, {},
        {}}};
    // Built on `entry` and so declared after it. A road exchanged through `entry.Roads()` takes
    // effect without building the screens or the model again.
    EntryScreens screens{prompt, entry};
    sale::TCalcEntryPromotions entryPromotions;
    sale::TSaleDialogDefaults saleDialogs{prompt};
    calc::TOrderPromotions orderPromotions;
    sale::TSaleEnv env;
    std::unique_ptr<sale::TSaleScreenModel> model;
    int broadcasts = 0;
};

TEST_F(SaleCheckoutTest, TheCashKeySettlesTheEnteredOrderIntoTheDatabaseAndTheScreenStartsAfresh)
{
    Enter(100);
    Enter(100);
    Enter(200);
    // An assertion that stops the test, because the next line goes through this pointer.
    ASSERT_NE(model->PeekCurrentOrder(), nullptr);
    ASSERT_EQ(model->PeekCurrentOrder()->GetPosOrderDetailArray()->Count(), 2) << "the same item merged";
    // The cashier types 50 against 30.00 due; the tip shows both sums.
    dialogs.Cash = {"50"};
    model->Checkout(1);

    EXPECT_EQ(model->PeekCurrentOrder(), nullptr) << "the settled order is freed";
    EXPECT_NE(model->View().TipHtml.find("应收金额[30.00]实收金额[50.00]"), std::string::npos) << model->View().TipHtml;
    EXPECT_EQ(broadcasts, 1);
    EXPECT_EQ(Orders(), 1);
    // The queries have no filter: they count on a database that holds this one sale. Amounts 2 and
    // 1 give two rows and a sum of 3.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_order_detail"), 2);
    EXPECT_EQ(Scalar("SELECT CAST(SUM(order_detail_amount) AS INTEGER) FROM pos_order_detail"), 3);
    EXPECT_EQ(Payments(), 1);
    // The stored payment is the 30.00 due, not the 50 handed over, so the 20 of change must not
    // show up here.
    EXPECT_EQ(Scalar("SELECT CAST(payment_money * 100 AS INTEGER) FROM payment"), 3000);
    EXPECT_EQ(receipts.Printed.size(), 1u);
    EXPECT_FALSE(state.Memos().SaleFlags.CheckoutRunning.load());
}

TEST_F(SaleCheckoutTest, ThePaymentScreenWorksOnTheLiveOrderAndACancelBringsBackTheOrderFromBeforeTheCheckout)
{
    Enter(100);
    Enter(200);
    // Kept for its address: after the checkout it is compared but not read, as the order may be
    // gone by then.
    const model::TPosOrder *live = model->PeekCurrentOrder();
    ASSERT_NE(live, nullptr);
    const double due = live->OrderPaymentMoney;
    // the screen changes the order it works on, then the cashier leaves it
    const model::TPosOrder *worked = nullptr;
    // A second payment entry whose script notes the order's address, marks the order and closes
    // the screen without paying.
    checkout::TouchPaymentEntry leaving{[this] { return checkout::PaymentScreenParts{Parts(), dialogs, refunds, options}; },
                                        [&worked](checkout::PaymentScreenModel &screen) {
                                            worked = &screen.Session().Order();
                                            // The changed memo is the marker: an order that comes
                                            // back with it would be the one the screen worked on.
                                            screen.Session().Order().OrderMemo = "改过";
                                            screen.Press(checkout::PaymentKey::Close);
                                        }};
    // The road refers to a local object, which is fine because the checkout below ends before the
    // test does and the next test gets a new fixture.
    entry.Roads().TouchPayment = [&leaving](std::unique_ptr<model::TPosOrder> &order, const std::string &tender) {
        return leaving.ShowTouchPayment(order, tender);
    };
    model->Checkout(0);

    // This also proves that the road was taken: otherwise `worked` would still be null.
    EXPECT_EQ(worked, live) << "the checkout's one deep copy is its saved copy: the screen has the order itself";
    const model::TPosOrder *restored = model->PeekCurrentOrder();
    ASSERT_NE(restored, nullptr);
    // The saved copy is made while the live order exists, so the two addresses cannot be the same
    // by chance.
    EXPECT_NE(restored, live) << "the saved copy came back";
    EXPECT_EQ(restored->OrderMemo, "") << "what the screen did to the order is dropped";
    EXPECT_DOUBLE_EQ(restored->OrderPaymentMoney, due);
    EXPECT_EQ(restored->PeekPosOrderDetailArray()->Count(), 2);
    EXPECT_NE(model->View().TipHtml.find("收款结账取消。"), std::string::npos) << model->View().TipHtml;
    EXPECT_EQ(Orders(), 0);
    EXPECT_FALSE(state.Memos().SaleFlags.CheckoutRunning.load());
}

} // namespace
} // namespace checkouttest
