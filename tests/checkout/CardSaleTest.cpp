// A card sale from the sale screen to the stored order: items entered on the sale screen's
// model, the card key with the cashier's medium choice, the card input handing over a magnetic
// card, the card settlement through the checkout entry as the shell wires it, and the order
// stored, the card debited once and the receipt printed.
#include "checkout/partners/PartnerRefunds.h"
#include "CardSettlementFixture.h"
#include "EntryScreens.h"
#include "calc/promotions/OrderPromotions.h"
#include "checkout/payment/PaymentScreenModel.h"
#include "checkout/payment/TouchPaymentEntry.h"
#include "checkout/ports/IPartnerRefunds.h"
#include "checkout/session/CheckoutEntries.h"
#include "params/items/ItemCache.h"
#include "sale/CalcEntryPromotions.h"
#include "sale/SaleScreenModel.h"

#include <gtest/gtest.h>

namespace checkouttest {
namespace {

using testsupport::PromptKind;

// Drives a sale end to end: the screen model takes items through Enter, and its Checkout reaches
// the roads set on entry, which run the card settlement with the inherited fixture's ports and
// database. The choices and screensShown counters record whether the cashier was asked for a
// medium and whether the payment screen came up. That screen is scripted to press Close at once,
// so a bill the card cannot cover is left unpaid. The base SetUp must run before this one and the
// base TearDown after it.
class CardSaleTest : public CardSettlementFixtureTest
{
protected:
    void SetUp() override
    {
        CardSettlementFixtureTest::SetUp();
        Sale().PosSameItemMerge = true;
        Sale().CanSaleZeroPriceItem = false;
        ports.ChooseCardStorage = [this] {
            ++choices;
            return std::optional<std::string>("磁条卡");
        };
        // entry is constructed with empty roads, and an empty road cancels without a word, so both
        // roads must be set before Checkout. FlowParts() runs inside the lambda, so a settlement
        // gets its parts from the fixture as it stands at that moment.
        entry.Roads().CardSettlement = [this](std::unique_ptr<model::TPosOrder> &order,
                                              const std::string &medium) {
            return checkout::PayByCardWithTouchPayment(FlowParts(), payment, order, medium);
        };
        entry.Roads().CardStorage = [this] { return checkout::ChooseCardStorage(ports, prompt); };

        env.Session = &state;
        env.Prompt = &prompt;
        env.Promotions = &entryPromotions;
        env.Dialogs = &saleDialogs;
        env.Payments = &screens;
        env.OrderPromotions = &orderPromotions;
        // The deleter does nothing because orders belongs to the fixture; the default one would
        // delete a member object.
        env.OrderService = [this] {
            return std::shared_ptr<services::IPOSOrderService>(&orders,
                                                               [](services::IPOSOrderService *) {});
        };
        model = std::make_unique<sale::TSaleScreenModel>(env);
        model::TPosMachine machine;
        machine.StorehouseNum = 1;
        machine.PosMachineName = "收银机1";
        model->SetPosMachine(machine);
        model->CanSell = true;
    }
    void TearDown() override
    {
        // The model works on an env full of pointers to fixture objects, so it goes before the
        // base takes its own set-up down.
        model.reset();
        CardSettlementFixtureTest::TearDown();
    }

    void Enter(int num)
    {
        const auto cached = params::GetCacheFilterPosItems();
        for (int i = 0; i < cached->Count(); ++i)
            if (cached->GetItems(i)->ItemNum == num) {
                sale::AddItemRequest request;
                request.Item = cached->GetItems(i);
                request.Amount = 1;
                model->AddPosItem(request);
                return;
            }
        // FAIL leaves only Enter; the calling test runs on with the failure recorded.
        FAIL() << "no item " << num;
    }

    ScriptedDialogs dialogs;
    checkout::PartnerRefunds refunds{{}};
    checkout::PaymentScreenOptions options;
    int screensShown = 0;
    int choices = 0;
    checkout::TouchPaymentEntry payment{
        [this] {
            return checkout::PaymentScreenParts{Parts(), dialogs, refunds, options};
        },
        [this](checkout::PaymentScreenModel &screen) {
            ++screensShown;
            screen.Press(checkout::PaymentKey::Close);
        }};
    checkout::CheckoutEntries entry{checkout::CheckoutEntryRoads{}};
    // Constructed from entry, so it must stay declared after it: members are initialised in
    // declaration order.
    EntryScreens screens{prompt, entry};
    sale::TCalcEntryPromotions entryPromotions;
    sale::TSaleDialogDefaults saleDialogs{prompt};
    calc::TOrderPromotions orderPromotions;
    sale::TSaleEnv env;
    std::unique_ptr<sale::TSaleScreenModel> model;
};

TEST_F(CardSaleTest, TheCardKeySettlesAMagneticCardSaleStoredDebitedOnceAndPrinted)
{
    ServerCard(5, 100);
    TypeCard(5);
    GrantCashier({"消费卡消费"});
    Enter(100);
    Enter(200);
    ASSERT_NE(model->PeekCurrentOrder(), nullptr);
    model->Checkout(2);

    EXPECT_EQ(choices, 1) << "the cashier chose the medium";
    EXPECT_EQ(model->PeekCurrentOrder(), nullptr) << "the settled order is gone from the screen";
    EXPECT_NE(model->View().TipHtml.find("单据已卡结算"), std::string::npos)
        << model->View().TipHtml;
    EXPECT_EQ(Orders(), 1);
    EXPECT_EQ(Payments(), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM payment WHERE payment_pay_by = '储值卡' AND "
                     "payment_acct_no = '磁条卡'"),
              1);
    // Reads as card user, amount and medium: two items of 10.00 each make 20.00, and no ":chip"
    // follows because a magnetic card brings no chip data.
    EXPECT_EQ(debits, std::vector<std::string>{"5:20.00:磁条卡"});
    EXPECT_EQ(receipts.Printed.size(), 1u);
    EXPECT_EQ(screensShown, 0) << "the card paid the whole bill";
    EXPECT_FALSE(state.Memos().SaleFlags.CheckoutRunning.load());
    EXPECT_EQ(LogText().find("620000005"), std::string::npos);
}

// The bill is 20.00 and the card holds 15.00, so 5.00 is left for the payment screen. Since that
// screen closes unpaid, neither an order nor a debit may remain: the card is debited only once the
// sale is stored.
TEST_F(CardSaleTest, ACardThatPaysPartOfTheBillOpensThePaymentScreenForTheRest)
{
    ServerCard(5, 15);
    TypeCard(5);
    // The second right opens the three-way balance dialogue; without it a short balance ends in a
    // plain message.
    GrantCashier({"消费卡消费", "消费卡存款"});
    Enter(100);
    Enter(200);
    // Answer 3 lets the card pay what it has and leaves the rest to other tenders.
    prompt.Expect(PromptKind::ConfirmThree).Answer(3.0);
    model->Checkout(2);

    EXPECT_EQ(screensShown, 1);
    EXPECT_EQ(Orders(), 0) << "the cashier left the payment screen";
    EXPECT_TRUE(debits.empty());
}

} // namespace
} // namespace checkouttest
