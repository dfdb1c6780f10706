// The payment screen's configured keys F5 and F6: which configured tender each shows, the
// partner payment reference, the refusals before a partner dialog opens, and a meal card paid
// through F6 against the tenant server's ledger "partner" that the screen's cancel gives back.
#include "PartnerFixture.h"
#include "ScriptedDialogs.h"
#include "calc/OrderTotals.h"
#include "checkout/partners/ConfiguredPaymentKeys.h"
#include "checkout/partners/PartnerChargeJournal.h"
#include "checkout/partners/PartnerRefunds.h"
#include "checkout/payment/PaymentScreenModel.h"
#include "checkout/session/CheckoutSession.h"
#include "checkout/settle/SettleRecovery.h"
#include "fakecenter/tenant/TenantServer.h"
#include "services/rpc/GiftRpcService.h"
#include "support/DeviceFakes.h"

#include <gtest/gtest.h>

namespace checkouttest {
namespace configured_keys {

using checkout::ConfiguredPaymentKeys;
using checkout::PaymentKey;
using checkout::PaymentScreenResult;
using params::testing::OnlinePayTill;
using namespace std::chrono_literals;

constexpr const char *kMealCode = "288800001111222233";

class ConfiguredKeysTest : public PartnerTest
{
protected:
    void SetUp() override
    {
        PartnerTest::SetUp();
        checkout::ForgetSettlementCompanies();
        Tenant().SetDataSet("partnerCards",
                            {{{"programme", "qxn"}, {"code", kMealCode}, {"balance", 50}}});
        checkout::PartnerRefundPorts ports = RefundPorts();
        ports.Charges = &charges;
        refunds = std::make_unique<checkout::PartnerRefunds>(std::move(ports));
    }
    void TearDown() override
    {
        checkout::ForgetSettlementCompanies();
        PartnerTest::TearDown();
    }

    static const model::TPayment &PaymentAt(const model::TPosOrder &order, int i)
    {
        return *order.PeekPaymentArray()->GetItems(i);
    }
    static int PaymentCount(const model::TPosOrder &order)
    {
        return order.PeekPaymentArray() ? order.PeekPaymentArray()->Count() : 0;
    }

    void PutTypes(const std::vector<std::string> &names)
    {
        auto types = std::make_unique<model::TPosPaymentTypeParamArray>();
        for (const std::string &name : names) {
            model::TPosPaymentTypeParam *type = types->Add();
            type->PaymentTypeName = name;
            type->POSPaymentType = true;
            type->POSOrderPaymentType = true;
        }
        PutList(params::cachekey::PosPaymentTypeParams, std::move(types));
    }

    std::unique_ptr<ConfiguredPaymentKeys> Keys(bool thirdParty = false, bool mealCard = false)
    {
        checkout::ConfiguredKeyParts parts{prompt, registry, orders, dialogs, *refunds};
        parts.ThirdPartyTenant = thirdParty;
        parts.MealCardTenant = mealCard;
        parts.Gift = [this] { return Gift(); };
        parts.MachineId = [] { return std::string("MAC-1"); };
        parts.Clock = clock.get();
        parts.Charges = &charges;
        parts.ShowPartnerInput = [this](checkout::PartnerPayInputModel &dialog) {
            dialog.Show();
            opened.push_back(dialog.Texts().Caption);
            if (!payCode)
                return false;
            dialog.LookUp(payCode);
            return dialog.Ok(dialog.AmountText()) == checkout::AmountOk::Closed;
        };
        return std::make_unique<ConfiguredPaymentKeys>(std::move(parts));
    }

    ScriptedDialogs dialogs;
    std::unique_ptr<checkout::PartnerRefunds> refunds;
    std::vector<std::string> opened;
    const char *payCode = nullptr;
    checkout::PartnerChargeJournal charges{journal};
};

TEST_F(ConfiguredKeysTest, TheKeysShowTheConfiguredTypesAsTheTenantsVariantsSay)
{
    struct Case
    {
        std::vector<std::string> Types;
        bool ThirdParty;
        bool MealCard;
        const char *F5;
        const char *F6;
    };
    const Case cases[] = {
        {{"购物卡"}, false, false, "", "购物卡(F6)"},
        {{"购物卡", "提货卡", "礼券"}, false, false, "购物卡(F5)", "提货卡(F6)"},
        {{"购物卡", "抖音惠享卡"}, false, false, "购物卡(F5)", "抖音惠享卡(F6)"},
        {{"购物卡", "第三方支付"}, true, false, "购物卡(F5)", "第三方支付(F6)"},
        {{"第三方支付", "抖音惠享卡"}, true, false, "抖音惠享卡(F5)", "第三方支付(F6)"},
        {{"餐卡"}, false, true, "", "餐卡(F6)"},
        // without its tenant variant the meal card is one more configured type
        {{"餐卡", "购物卡"}, false, false, "餐卡(F5)", "购物卡(F6)"},
        {{}, false, false, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.F5) + "|" + c.F6);
        PutTypes(c.Types);
        auto keys = Keys(c.ThirdParty, c.MealCard);
        checkout::PaymentKeyState f5;
        checkout::PaymentKeyState f6;
        auto order = MakeOrder({{100, 30}});
        keys->SetUp(*order, f5, f6);
        EXPECT_EQ(f5.Shown() ? f5.Caption : "", c.F5);
        EXPECT_EQ(f6.Shown() ? f6.Caption : "", c.F6);
        if (f6.Shown()) {
            EXPECT_EQ(keys->Hint(false) + "(F6)", f6.Caption);
        }
    }
}

TEST_F(ConfiguredKeysTest, APartnerPaymentIsRefusedBeforeItsDialogWhenTheOrderCannotTakeIt)
{
    PutTypes({"第三方支付"});
    auto keys = Keys(true);
    checkout::PaymentKeyState f5;
    checkout::PaymentKeyState f6;
    auto sale = MakeOrder({{100, 30}});
    calc::RecalcPosOrder(*sale, true, 0);
    sale->OrderNo = "S-1";
    keys->SetUp(*sale, f5, f6);
    checkout::CheckoutSession session(std::move(sale));

    session.Order().OrderCouponPaymentMoney = 5;
    prompt.ExpectMessage("第三方支付不可与优惠券一同使用，请取消优惠券后重试！");
    EXPECT_EQ(keys->Press(false, session), nullptr);
    session.Order().OrderCouponPaymentMoney = 0;

    // the companies cannot be read: nothing opens, and the next press reads them again
    fakecenter::TenantFault down;
    down.What = fakecenter::TenantFault::Kind::Http500;
    server.PlanFault("getCompany", down);
    prompt.ExpectMessage("未找到有效结算公司");
    EXPECT_EQ(keys->Press(false, session), nullptr);
    EXPECT_EQ(checkout::SettlementCompanies(), nullptr);
    prompt.ExpectMessage("无有效结算公司");
    EXPECT_EQ(keys->Press(false, session), nullptr);
    EXPECT_TRUE(opened.empty());

    // a number already sent to a channel takes the next letter
    Tenant().SetDataSet("partnerCompanies", {{{"company_id", "5"}, {"company_name", "华东礼品"}}});
    checkout::ForgetSettlementCompanies();
    registry.AddUsedOnlinePayOrderNo("S-1");
    EXPECT_EQ(keys->Press(false, session), nullptr) << "the cashier cancelled the dialog";
    EXPECT_EQ(opened, std::vector<std::string>{"礼品公司消费"});
    ASSERT_NE(checkout::SettlementCompanies(), nullptr);
    EXPECT_EQ(checkout::SettlementCompanies()->size(), 1u);
    EXPECT_EQ(keys->PaymentReference(session, false).substr(0, 3), "S-1");
    EXPECT_EQ(keys->PaymentReference(session, false).size(), 4u);
    EXPECT_EQ(server.JournalOf("getCompany").size(), 3u);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(ConfiguredKeysTest, AMealCardPaidThroughF6IsStoredFirstAndTheCancelGivesItBackOnce)
{
    PutTypes({"餐卡"});
    auto keys = Keys(false, true);
    payCode = kMealCode;
    checkout::PaymentScreenParts parts{Parts(), dialogs, *refunds};
    parts.ConfiguredKeys = keys.get();
    auto sale = MakeOrder({{100, 30}});
    checkout::PaymentScreenModel screen(std::move(parts), std::move(sale));
    screen.Show();
    ASSERT_TRUE(screen.State().Key(PaymentKey::OtherPayment2).Usable());
    EXPECT_EQ(screen.State().Key(PaymentKey::OtherPayment2).Caption, "餐卡(F6)");
    EXPECT_FALSE(screen.State().Key(PaymentKey::OtherPayment1).Shown());

    screen.Press(PaymentKey::OtherPayment2);
    const model::TPosOrder &order = screen.Session().Order();
    ASSERT_FALSE(order.OrderNo.empty()) << "stored before its number was sent";
    EXPECT_EQ(Orders(), 1);
    ASSERT_EQ(PaymentCount(order), 1);
    EXPECT_EQ(PaymentAt(order, 0).PaymentPayBy, "餐卡");
    EXPECT_DOUBLE_EQ(PaymentAt(order, 0).PaymentMoney, 30);
    EXPECT_EQ(PaymentAt(order, 0).PaymentAcctNO, order.OrderNo);
    ASSERT_TRUE(Ledger().Find("payment", order.OrderNo));
    EXPECT_TRUE(registry.IsOnlinePayOrderNoUsed(order.OrderNo));

    // once only
    prompt.Expect(testsupport::PromptKind::Tip, "收款方式[餐卡]只能输入一次。");
    screen.Press(PaymentKey::OtherPayment2);
    EXPECT_EQ(Ledger().Count("payment"), 1u);

    prompt.ExpectConfirm("当前单据存在餐卡，是否要退款处理？").Answer(true);
    screen.Press(PaymentKey::Close);
    EXPECT_EQ(screen.Result(), PaymentScreenResult::Cancel);
    EXPECT_EQ(Ledger().Count("refund"), 1u);
    EXPECT_DOUBLE_EQ(Tenant().DataSet("partnerCards").at(0).at("balance").get<double>(), 50);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(ConfiguredKeysTest,
       AMealCardChargeLeftByAStopIsNamedAndComesBackWithItsOrderNeverChargedTwice)
{
    PutTypes({"餐卡"});
    auto keys = Keys(false, true);
    payCode = kMealCode;
    std::string orderNo;
    {
        checkout::PaymentScreenParts parts{Parts(), dialogs, *refunds};
        parts.ConfiguredKeys = keys.get();
        checkout::PaymentScreenModel screen(std::move(parts), MakeOrder({{100, 30}}));
        screen.Show();
        screen.Press(PaymentKey::OtherPayment2);
        orderNo = screen.Session().Order().OrderNo;
        ASSERT_EQ(Ledger().Count("payment"), 1u);
        // the charge is journaled before the dialog closed
        const auto kept = checkout::SettleJournal::Read(journal.FileOf(orderNo));
        EXPECT_EQ(kept.Stage, checkout::JournalStage::Partner);
        ASSERT_EQ(kept.PartnerCharges.size(), 1u);
        EXPECT_EQ(kept.PartnerCharges[0].Tender, "餐卡");
        EXPECT_DOUBLE_EQ(kept.PartnerCharges[0].Amount, 30);
        EXPECT_FALSE(kept.PartnerCharges[0].PaymentLogId.empty());
    } // the till stops here: neither settled nor cancelled

    // after the restart the recovery names the order and keeps its charge
    prompt.Expect(testsupport::PromptKind::Message);
    checkout::SettleRecovery recovery(journal, orders, pool.get());
    const checkout::RecoveryReport report = recovery.RunPhaseB(CommitParts());
    EXPECT_EQ(report.PartnerHeld, std::vector<std::string>{orderNo});
    EXPECT_NE(prompt.Shown().back().text.find(orderNo), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(journal.FileOf(orderNo)));

    // the order comes back: its meal card is back on it and is not charged again
    std::unique_ptr<model::TPosOrder> back = orders.Read(orderNo);
    ASSERT_TRUE(back);
    checkout::PaymentScreenParts parts{Parts(), dialogs, *refunds};
    parts.ConfiguredKeys = keys.get();
    checkout::PaymentScreenModel again(std::move(parts), std::move(back));
    again.Show();
    ASSERT_EQ(PaymentCount(again.Session().Order()), 1);
    EXPECT_EQ(PaymentAt(again.Session().Order(), 0).PaymentPayBy, "餐卡");
    prompt.Expect(testsupport::PromptKind::Tip, "收款方式[餐卡]只能输入一次。");
    again.Press(PaymentKey::OtherPayment2);
    EXPECT_EQ(Ledger().Count("payment"), 1u);

    // the cancel gives it back once, and the journal lets go of it
    prompt.ExpectConfirm("当前单据存在餐卡，是否要退款处理？").Answer(true);
    again.Press(PaymentKey::Close);
    EXPECT_EQ(again.Result(), PaymentScreenResult::Cancel);
    EXPECT_EQ(Ledger().Count("refund"), 1u);
    EXPECT_FALSE(std::filesystem::exists(journal.FileOf(orderNo)));
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace configured_keys
} // namespace checkouttest
