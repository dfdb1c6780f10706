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
#include "core/AtomicFile.h"
#include "fakecenter/tenant/TenantServer.h"
#include "services/rpc/GiftRpcService.h"
#include "support/DeviceFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace checkouttest {
namespace configured_keys {

using checkout::ConfiguredPaymentKeys;
using checkout::PaymentKey;
using checkout::PaymentScreenResult;
using params::testing::OnlinePayTill;
using namespace std::chrono_literals;

// Runs configured payments from key set-up to refund against the fake tenant server. PutTypes
// fills the parameter cache, Keys builds the key logic over scripted dialogs, and a press then
// charges the tenant's ledger while the charge journal records it on disk. The keys, the refunds
// and the login recovery all work from that journal, so a test can drop a screen halfway and check
// what the next login or checkout makes of it. Expected prompts are queued before the action that
// raises them. The settlement companies are cached outside the fixture and must be forgotten
// between tests.
constexpr const char *kMealCode = "288800001111222233";

// One journal, one refund service and one scripted partner dialog per test. The keys hold
// references and captured pointers into this fixture, so nothing made by Keys may outlive the
// test.
class ConfiguredKeysTest : public PartnerTest
{
protected:
    // The base set-up goes first because the tenant and the refund ports come from it. The one
    // card starts with 50, enough for the 30 the screen tests charge, and the company cache is
    // emptied so that an earlier test's list cannot answer for this one.
    void SetUp() override
    {
        PartnerTest::SetUp();
        checkout::ForgetSettlementCompanies();
        Tenant().SetDataSet("partnerCards",
                            {{{"programme", "qxn"}, {"code", kMealCode}, {"balance", 50}}});
        checkout::PartnerRefundPorts ports = RefundPorts();
        // The refunds get the same charge journal as the keys, so a tender given back can also be
        // cleared from the file that the charge wrote.
        ports.Charges = &charges;
        refunds = std::make_unique<checkout::PartnerRefunds>(std::move(ports));
    }
    // The cache is dropped again on the way out, since it would otherwise carry this tenant's
    // companies into whichever test runs next in the process.
    void TearDown() override
    {
        checkout::ForgetSettlementCompanies();
        PartnerTest::TearDown();
    }

    static const model::TPayment &PaymentAt(const model::TPosOrder &order, int i)
    {
        return *order.PeekPaymentArray()->GetItems(i);
    }
    // An order that has taken no tender may have no payment array at all, which counts as zero.
    // PaymentAt has no such guard, so check the count before calling it.
    static int PaymentCount(const model::TPosOrder &order)
    {
        return order.PeekPaymentArray() ? order.PeekPaymentArray()->Count() : 0;
    }

    // Both flags are set so that a type is allowed at the till and on orders, leaving the names
    // and their order as what varies between cases. Call it before SetUp on the keys, which reads
    // the list.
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

    // Needs the refunds made in SetUp, as the parts keep a reference to them. The two flags stand
    // for the tenant variants that reserve F6 for a partner tender; with both off, the names are
    // handled as plain configured types.
    std::unique_ptr<ConfiguredPaymentKeys> Keys(bool thirdParty = false, bool mealCard = false)
    {
        checkout::ConfiguredKeyParts parts{prompt, registry, orders, dialogs, *refunds};
        parts.ThirdPartyTenant = thirdParty;
        parts.MealCardTenant = mealCard;
        parts.Gift = [this] { return Gift(); };
        parts.MachineId = [] { return std::string("MAC-1"); };
        parts.Clock = clock.get();
        parts.Charges = &charges;
        // Plays the cashier. Its caption is recorded even when the dialog is then cancelled, so an
        // empty list proves that no dialog opened. With a code set, it looks the card up and
        // confirms the amount the dialog itself proposes; only a Closed answer counts as paid.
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
    // Null means the cashier cancels the partner dialog; a test that wants a payment sets it
    // before pressing the key.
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
        // An empty caption means the key is expected to be hidden, not shown without text.
        const char *F5;
        const char *F6;
    };
    // A single type goes to F6 and leaves F5 hidden; with two or more, the first takes F5 and the
    // second F6, and a third gets no key. A partner tender of the tenant's variant claims F6
    // wherever it stands in the list: 第三方支付 listed before 抖音惠享卡 still ends on F6, and the other
    // moves to F5.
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
            // The hint is the bare tender name, without the key suffix. The false argument selects
            // F6, here and in Press and PaymentReference.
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
    // The keys must be set up while the order is still held here; the session takes it over on the
    // next line and leaves this pointer null.
    keys->SetUp(*sale, f5, f6);
    checkout::CheckoutSession session(std::move(sale));

    session.Order().OrderCouponPaymentMoney = 5;
    prompt.ExpectMessage("第三方支付不可与优惠券一同使用，请取消优惠券后重试！");
    EXPECT_EQ(keys->Press(false, session), nullptr);
    // Cleared so that the following refusals can come only from the settlement companies, not from
    // the coupon again.
    session.Order().OrderCouponPaymentMoney = 0;

    // the companies cannot be read: nothing opens, and the next press reads them again
    fakecenter::TenantFault down;
    down.What = fakecenter::TenantFault::Kind::Http500;
    // The fault covers one call. The first press therefore meets a failed read, and the second
    // gets a proper answer that holds no company, hence two different messages.
    server.PlanFault("getCompany", down);
    prompt.ExpectMessage("未找到有效结算公司");
    EXPECT_EQ(keys->Press(false, session), nullptr);
    // Null tells a failed read from an empty list: a failure is not remembered, otherwise the
    // second press would not ask the server again.
    EXPECT_EQ(checkout::SettlementCompanies(), nullptr);
    prompt.ExpectMessage("无有效结算公司");
    EXPECT_EQ(keys->Press(false, session), nullptr);
    EXPECT_TRUE(opened.empty());

    // a number already sent to a channel takes the next letter
    Tenant().SetDataSet("partnerCompanies", {{{"company_id", "5"}, {"company_name", "华东礼品"}}});
    // Forgetting what the second press read makes the next press fetch the list that now holds one
    // company.
    checkout::ForgetSettlementCompanies();
    registry.AddUsedOnlinePayOrderNo("S-1");
    EXPECT_EQ(keys->Press(false, session), nullptr) << "the cashier cancelled the dialog";
    EXPECT_EQ(opened, std::vector<std::string>{"礼品公司消费"});
    ASSERT_NE(checkout::SettlementCompanies(), nullptr);
    EXPECT_EQ(checkout::SettlementCompanies()->size(), 1u);
    EXPECT_EQ(keys->PaymentReference(session, false).substr(0, 3), "S-1");
    // S-1 is already used, so the reference is those three characters plus one more. The order
    // keeps its own number.
    EXPECT_EQ(keys->PaymentReference(session, false).size(), 4u);
    // Four presses but three reads: one failed, one empty, one with a company. The coupon refusal
    // comes before the companies are asked for.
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
    // The screen takes the parts and the order but holds the keys by plain pointer, so the keys
    // are declared first and destroyed after it.
    checkout::PaymentScreenModel screen(std::move(parts), std::move(sale));
    screen.Show();
    ASSERT_TRUE(screen.State().Key(PaymentKey::OtherPayment2).Usable());
    EXPECT_EQ(screen.State().Key(PaymentKey::OtherPayment2).Caption, "餐卡(F6)");
    EXPECT_FALSE(screen.State().Key(PaymentKey::OtherPayment1).Shown());

    // One press runs the whole payment: the scripted dialog looks up the card and confirms 30,
    // leaving 20 of its 50. The order came in without a number, and storing it supplies the one
    // sent as payment reference.
    screen.Press(PaymentKey::OtherPayment2);
    const model::TPosOrder &order = screen.Session().Order();
    ASSERT_FALSE(order.OrderNo.empty()) << "stored before its number was sent";
    EXPECT_EQ(Orders(), 1);
    ASSERT_EQ(PaymentCount(order), 1);
    EXPECT_EQ(PaymentAt(order, 0).PaymentPayBy, "餐卡");
    EXPECT_DOUBLE_EQ(PaymentAt(order, 0).PaymentMoney, 30);
    EXPECT_EQ(PaymentAt(order, 0).PaymentAcctNO, order.OrderNo);
    ASSERT_TRUE(Ledger().Find("payment", order.OrderNo));
    // Once marked used, the number would get a suffix on another partner payment, so two charges
    // cannot share a reference.
    EXPECT_TRUE(registry.IsOnlinePayOrderNoUsed(order.OrderNo));

    // once only
    prompt.Expect(testsupport::PromptKind::Tip, "收款方式[餐卡]只能输入一次。");
    screen.Press(PaymentKey::OtherPayment2);
    EXPECT_EQ(Ledger().Count("payment"), 1u);

    // The refund depends on the cashier's yes, so the answer is queued before Close is pressed.
    prompt.ExpectConfirm("当前单据存在餐卡，是否要退款处理？").Answer(true);
    screen.Press(PaymentKey::Close);
    EXPECT_EQ(screen.Result(), PaymentScreenResult::Cancel);
    EXPECT_EQ(Ledger().Count("refund"), 1u);
    // 50 less the 30 paid plus the 30 refunded. A missing refund would leave 20, and a doubled one
    // 80.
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
        // The pay log id comes from the programme's answer, so its presence shows that the entry
        // was completed after the call and not just opened before it.
        EXPECT_FALSE(kept.PartnerCharges[0].PaymentLogId.empty());
    } // the till stops here: neither settled nor cancelled

    // after the restart the recovery names the order and keeps its charge
    prompt.Expect(testsupport::PromptKind::Message);
    // No pay-log reader is given here: the charge is already known to be paid, so the recovery
    // needs no question to the tenant to hold it.
    checkout::SettleRecovery recovery(journal, orders, pool.get());
    const checkout::RecoveryReport report = recovery.RunPhaseB(CommitParts());
    EXPECT_EQ(report.PartnerHeld, std::vector<std::string>{orderNo});
    EXPECT_NE(prompt.Shown().back().text.find(orderNo), std::string::npos);
    // The file has to survive the login, because the next checkout rebuilds the tender from it.
    EXPECT_TRUE(std::filesystem::exists(journal.FileOf(orderNo)));

    // the order comes back: its meal card is back on it and is not charged again
    std::unique_ptr<model::TPosOrder> back = orders.Read(orderNo);
    ASSERT_TRUE(back);
    checkout::PaymentScreenParts parts{Parts(), dialogs, *refunds};
    parts.ConfiguredKeys = keys.get();
    checkout::PaymentScreenModel again(std::move(parts), std::move(back));
    again.Show();
    // The tender is there after Show, before any key is pressed. This is what lets the once-only
    // rule below stop a second charge.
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
    // With the money returned the entry must go, or a later login would name the order and a later
    // checkout would put the refunded tender back.
    EXPECT_FALSE(std::filesystem::exists(journal.FileOf(orderNo)));
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(ConfiguredKeysTest, AMealCardChargeIsJournaledInFlightBeforeItsCallAndNothingIsChargedWhenItCannotBe)
{
    PutTypes({"餐卡"});
    auto keys = Keys(false, true);
    payCode = kMealCode;
    // Each call gives a fresh screen with its own new order. Destroying the screen without
    // pressing Close stands for the till stopping.
    const auto screenOf = [&] {
        checkout::PaymentScreenParts parts{Parts(), dialogs, *refunds};
        parts.ConfiguredKeys = keys.get();
        return std::make_unique<checkout::PaymentScreenModel>(std::move(parts), MakeOrder({{100, 30}}));
    };

    // the journal cannot be written (its folder is a file): the programme is never called
    std::filesystem::create_directories(journal.Folder().parent_path());
    // A plain file where the folder should be makes every journal write fail, without touching
    // permissions.
    core::WriteFileAtomically(journal.Folder(), "not a folder");
    {
        auto screen = screenOf();
        screen->Show();
        prompt.ExpectMessage("餐卡支付记录无法保存，本次未扣款，请检查后重试！");
        screen->Press(PaymentKey::OtherPayment2);
        EXPECT_EQ(PaymentCount(screen->Session().Order()), 0);
    }
    EXPECT_EQ(Calls("commonQxnPay"), 0u);
    EXPECT_EQ(Ledger().Count("payment"), 0u);
    // Removing the blocking file lets the second half of the test write its journal again.
    std::filesystem::remove(journal.Folder());

    // the programme books, its reply is lost, and neither its pay log nor the refund answers:
    // the charge stays on the journal in flight, with its amount, for the login to read back
    for (int i = 0; i < 8; ++i) {
        server.PlanFault("readQxnPayLog", {fakecenter::TenantFault::Kind::Http502});
        server.PlanFault("commonQxnRefund", {fakecenter::TenantFault::Kind::Http502});
    }
    fakecenter::TenantFault lost;
    // The tenant books the payment and then drops the connection, so the ledger holds a charge
    // whose outcome the till never heard.
    lost.What = fakecenter::TenantFault::Kind::DropBeforeReply;
    server.PlanFault("commonQxnPay", lost);
    std::string orderNo;
    {
        auto screen = screenOf();
        screen->Show();
        prompt.Expect(testsupport::PromptKind::Message); // "第三方支付结果未知，已发起退款处理：..."
        screen->Press(PaymentKey::OtherPayment2);
        orderNo = screen->Session().Order().OrderNo;
        // An unknown outcome puts no tender on the order, although the ledger below shows that 30
        // was taken. The journal alone links the two.
        EXPECT_EQ(PaymentCount(screen->Session().Order()), 0);
    } // the till stops here
    // Faults not yet used up would otherwise hit the login's own pay-log read and turn a paid
    // charge into an unknown one.
    server.ClearFaults();
    ASSERT_EQ(Ledger().Count("payment"), 1u);
    EXPECT_EQ(Ledger().Count("refund"), 0u);
    ASSERT_TRUE(std::filesystem::exists(journal.FileOf(orderNo)));
    {
        const auto kept = checkout::SettleJournal::Read(journal.FileOf(orderNo));
        ASSERT_EQ(kept.PartnerCharges.size(), 1u);
        EXPECT_TRUE(kept.PartnerCharges[0].InFlight);
        EXPECT_EQ(kept.PartnerCharges[0].Reference, orderNo);
        EXPECT_DOUBLE_EQ(kept.PartnerCharges[0].Amount, 30);
    }

    // the login reads it back: paid, so it is held for the order's next checkout and named
    prompt.Expect(testsupport::PromptKind::Message);
    checkout::SettleRecovery recovery(journal, orders, pool.get());
    // The recovery gets the service and the book code as functions and uses them to ask the tenant
    // about a charge still marked in flight.
    recovery.UsePartnerPayLog(checkout::PartnerPayLogReadBack([this] { return Gift(); }, [] { return std::string("4021"); }));
    const checkout::RecoveryReport report = recovery.RunPhaseB(CommitParts());
    EXPECT_EQ(report.PartnerHeld, std::vector<std::string>{orderNo});
    EXPECT_EQ(prompt.Shown().back().text,
              "单据[" + orderNo + "]的餐卡[30.00]已扣款但未结账，再次结账时自动带回，取消结账时退款。");
    std::unique_ptr<model::TPosOrder> back = orders.Read(orderNo);
    ASSERT_TRUE(back);
    checkout::PaymentScreenParts parts{Parts(), dialogs, *refunds};
    parts.ConfiguredKeys = keys.get();
    checkout::PaymentScreenModel again(std::move(parts), std::move(back));
    again.Show();
    ASSERT_EQ(PaymentCount(again.Session().Order()), 1);
    // The till never received this id from the pay call. Finding it on the restored tender proves
    // that it came from the pay log.
    EXPECT_EQ(PaymentAt(again.Session().Order(), 0).PaymentTransactionNo,
              Ledger().Find("payment", orderNo)->Request.at("answer").at("payment_log_id"));
    EXPECT_EQ(Calls("commonQxnPay"), 1u);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(ConfiguredKeysTest, TheLoginReadsAPartnerChargeLeftInFlightBackByItsPayLog)
{
    // Replaces the card of SetUp with one per programme under the same code. The gift-company card
    // is tied to company 5, the id the booking below sends.
    Tenant().SetDataSet("partnerCards",
                        {{{"programme", "qxn"}, {"code", kMealCode}, {"balance", 50}},
                         {{"programme", "qel"}, {"code", kMealCode}, {"company_id", "5"}, {"balance", 50}}});
    enum class Booked { Yes, No };
    struct Case
    {
        const char *Name;
        const char *Tender;
        Booked Booking;
        bool PayLogDown;
        //! The charge still journaled after the login, and whether taken.
        bool Kept;
        bool Taken;
        const char *Told;
    };
    // Booking is what really happened at the tenant, and PayLogDown decides whether the login can
    // find out. A charge that cannot be told stays journaled but not taken; just the proven unpaid
    // one is dropped.
    const Case cases[] = {
        {"paid", "餐卡", Booked::Yes, false, true, true, "]的餐卡[12.50]已扣款但未结账，再次结账时自动带回，取消结账时退款。"},
        {"gift company paid", "华东礼品-第三方支付", Booked::Yes, false, true, true,
         "]的华东礼品-第三方支付[12.50]已扣款但未结账，再次结账时自动带回，取消结账时退款。"},
        {"not paid", "餐卡", Booked::No, false, false, false, "]的餐卡[12.50]未扣款，已取消。"},
        {"cannot tell", "餐卡", Booked::Yes, true, true, false,
         "]的餐卡[12.50]支付结果未知，暂无法查询，下次登录时再次查询，请勿重复收款！"},
        // no pay log: named, never read nor sent again by itself
        {"douyin", "抖音惠享卡", Booked::No, false, true, false, "]的抖音惠享卡[12.50]支付结果未知，请核实后再操作！"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Gives S-70, S-71 and so on, so that a case never finds another case's ledger entry or
        // journal file.
        const std::string reference = "S-7" + std::to_string(n++);
        auto order = MakeOrder({{100, 30}});
        order->OrderNo = reference;
        model::TPayment tender;
        tender.PaymentPayBy = c.Tender;
        tender.PaymentMoney = 12.5;
        tender.PaymentAcctNO = reference;
        // A gift-company tender carries the payment reference as its bill number, the card tenders
        // carry the card code.
        tender.PaymentBillNo = std::string(c.Tender).find("第三方支付") != std::string::npos ? reference : kMealCode;
        charges.Begin(*order, tender, reference); // the file a till killed inside the call leaves
        // Books at the tenant directly, past the keys, so the journal stays in flight while the
        // money has moved. Two 餐卡 cases take 12.50 each, which the balance of 50 covers.
        if (c.Booking == Booked::Yes) {
            services::rpc::TQelConsumeRequst pay;
            pay.SystemBookCode = "4021";
            pay.Credentials = kMealCode;
            pay.PosOrderNo = reference;
            pay.UseMoney = 12.5;
            pay.Id = "5";
            const auto paid = std::string(c.Tender) == "餐卡" ? Gift()->QxnCommonPay("4021", pay)
                                                               : Gift()->QelCommonPay("4021", pay);
            ASSERT_TRUE(paid && paid->PayState == 1);
        }
        if (c.PayLogDown)
            for (int i = 0; i < 4; ++i)
                server.PlanFault("readQxnPayLog", {fakecenter::TenantFault::Kind::Http502});
        // Counted after the booking above, so a difference later can come only from the login
        // sending a payment again.
        const std::size_t paysBefore = Calls("commonQxnPay") + Calls("commonPay") + Calls("commonDyPay");
        prompt.Expect(testsupport::PromptKind::Message);
        checkout::SettleRecovery recovery(journal, orders, pool.get());
        recovery.UsePartnerPayLog(
            checkout::PartnerPayLogReadBack([this] { return Gift(); }, [] { return std::string("4021"); }));
        recovery.RunPhaseB(CommitParts());
        server.ClearFaults();
        EXPECT_EQ(prompt.Shown().back().text, "单据[" + reference + c.Told);
        EXPECT_EQ(Calls("commonQxnPay") + Calls("commonPay") + Calls("commonDyPay"), paysBefore) << "sent again";
        ASSERT_EQ(std::filesystem::exists(journal.FileOf(reference)), c.Kept);
        const std::vector<params::TOpenMoneyOp> open = checkout::OpenSettlements(journal);
        // The amount is optional in the list, so it is tested before it is compared, with a small
        // tolerance because it is a floating-point number.
        const bool named = std::any_of(open.begin(), open.end(), [&](const params::TOpenMoneyOp &op) {
            return op.DocumentNum == reference && op.Money && std::fabs(*op.Money - 12.5) < 0.001;
        });
        EXPECT_EQ(named, c.Kept);
        if (!c.Kept)
            continue;
        const auto kept = checkout::SettleJournal::Read(journal.FileOf(reference));
        ASSERT_EQ(kept.PartnerCharges.size(), 1u);
        // Taken and possibly moved exclude each other: a paid charge is settled knowledge, while
        // one that is in flight or unknown still has to be asked about.
        EXPECT_EQ(kept.PartnerCharges[0].MayHaveMoved(), !c.Taken);
        // a taken charge goes back on the order's next checkout; an open one never does
        EXPECT_EQ(charges.Restore(*order).size(), c.Taken ? 1u : 0u);
        if (c.Taken)
            EXPECT_EQ(charges.Restore(*order).at(0)->PaymentTransactionNo,
                      Ledger().Find("payment", reference)->Request.at("answer").at("payment_log_id"));
        // The recovery goes through the whole journal, so a file left here would raise a second
        // message in the next case, which expects exactly one.
        journal.RemoveFile(journal.FileOf(reference));
    }
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(ConfiguredKeysTest, AnOlderTillsPartnerChargesAreReadAsItLeftThem)
{
    // the partner stage as a till before the in-flight mark wrote it: no "inFlight" at all
    auto order = MakeOrder({{100, 30}});
    order->OrderNo = "S-OLD";
    model::TPayment tender;
    tender.PaymentPayBy = "抖音惠享卡";
    tender.PaymentMoney = 8;
    tender.PaymentAcctNO = "S-OLD";
    // The last argument marks the outcome as unknown. Both charges go under one reference and end
    // up in the same file.
    charges.Keep(*order, tender, "S-OLD", true);
    tender.PaymentPayBy = "餐卡";
    tender.PaymentTransactionNo = "PL-9";
    charges.Keep(*order, tender, "S-OLD", false);
    std::string text = *core::ReadWholeFile(journal.FileOf("S-OLD"));
    for (std::size_t at; (at = text.find(",\"inFlight\":false")) != std::string::npos;)
        text.erase(at, std::string(",\"inFlight\":false").size());
    // Guards the test itself: if the journal's spacing or field order changed, the erase would
    // match nothing and the old format would not be tested.
    ASSERT_EQ(text.find("inFlight"), std::string::npos);
    core::WriteFileAtomically(journal.FileOf("S-OLD"), text);

    const auto kept = checkout::SettleJournal::Read(journal.FileOf("S-OLD"));
    ASSERT_EQ(kept.PartnerCharges.size(), 2u);
    EXPECT_TRUE(kept.PartnerCharges[0].Unknown);
    // A missing mark reads as not in flight, so the old entry keeps the unknown state it was
    // written with.
    EXPECT_FALSE(kept.PartnerCharges[0].InFlight);
    EXPECT_FALSE(kept.PartnerCharges[1].MayHaveMoved());
    // One unknown charge is enough to mark the reference, even though the second charge under it
    // is known.
    EXPECT_TRUE(charges.IsUnknown("S-OLD"));
    // Of the two charges only the known one returns to the order. Restore does not use the entry
    // up, so the second call gives the same tender.
    ASSERT_EQ(charges.Restore(*order).size(), 1u);
    EXPECT_EQ(charges.Restore(*order).at(0)->PaymentTransactionNo, "PL-9");
}

} // namespace configured_keys
} // namespace checkouttest
