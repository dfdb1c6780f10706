// The payment screen's online key and the cash settles of an order whose earlier online payment
// may have gone through, on the real screen models against the tenant server's payment ledger
// over the template database: the key's refusals, a code paid at the ledger closing the screen
// with the settled sale, a refused payment leaving the screen open for cash, and the payment
// screen's and the quick cash screen's settle appealing the order's pay numbers before they
// take the cash.
#include "OnlineFlowFixture.h"
#include "ScriptedDialogs.h"
#include "calc/OrderTotals.h"
#include "checkout/online/OnlinePayProgressModel.h"
#include "checkout/online/OnlinePaymentFlow.h"
#include "checkout/online/PseudoOrderPayment.h"
#include "checkout/payment/PaymentScreenModel.h"
#include "checkout/partners/PartnerRefunds.h"
#include "checkout/ports/ISpeechPrompt.h"
#include "checkout/quickcash/QuickCashModel.h"
#include "checkout/snapshot/OrderSnapshotStore.h"
#include "checkout/snapshot/PendingAppealCheck.h"
#include "checkout/snapshot/PendingAppealStore.h"
#include "config/PosConfig.h"
#include "params/session/Guards.h"
#include "support/DeviceSettings.h"

#include <optional>

namespace checkouttest {
namespace {

using checkout::PaymentKey;
using checkout::PaymentScreenResult;
using fakecenter::TenantFault;
using testsupport::PromptKind;
using ::testing::HasSubstr;

// Puts the payment screen and the quick cash screen on the base fixture's till, server, registry
// and stores. Both get the same pendingAppeal, so a payment given up through PayOnline is known to
// whichever screen settles the order afterwards.
class OnlineSettleKeysTest : public OnlineFlowTest
{
protected:
    void SetUp() override
    {
        OnlineFlowTest::SetUp();
        // cash and the online tenders are the till's payment types for sales
        auto types = std::make_unique<model::TPosPaymentTypeParamArray>();
        // The tests use these exact names: 现金 for the cash keys, 银联卡 for the card payment that
        // blocks the online key, 支付宝 and 微信支付 as the types expected on stored online payments.
        for (const char *name : {"现金", "支付宝", "微信支付", "银联卡"}) {
            model::TPosPaymentTypeParam *type = types->Add();
            type->PaymentTypeName = name;
            type->POSPaymentType = true;
            type->POSOrderPaymentType = true;
        }
        PutList(params::cachekey::PosPaymentTypeParams, std::move(types));
        auto banks = std::make_unique<model::TAccountBankArray>();
        model::TAccountBank *cash = banks->Add();
        cash->AccountBankNum = 11;
        cash->AccountBankCashFlag = true;
        cash->AccountBankEnabled = true;
        // The cash account belongs to the branch of the current session, so the session must be in
        // place before this runs, which is why the base SetUp goes first.
        cash->AccountBankBranchNum = params::Session().BranchNum();
        PutList(params::cachekey::AccountBank, std::move(banks));
    }

    // An order totalling 12.50, which the tests rely on: it is the amount asked with the code, the
    // cash they enter and the 1250 fen at the ledger. RecalcPosOrder runs before any screen or
    // payment sees the order.
    std::unique_ptr<model::TPosOrder> Sale()
    {
        auto order = MakeOrder({{100, 12.5}});
        calc::RecalcPosOrder(*order, false, 0);
        return order;
    }
    //! A sale with its number, as an order saved before its online payment.
    std::unique_ptr<model::TPosOrder> NumberedSale()
    {
        auto order = Sale();
        // The number comes from the saved copy and is written back to the local order. Ledger,
        // registry and stored order are all looked up by it later, so the test needs it before
        // paying.
        order->OrderNo = orders.SaveOrUpdate(order.get())->OrderNo;
        return order;
    }
    checkout::PaymentScreenParts ScreenParts()
    {
        checkout::PaymentScreenParts parts{Parts(), dialogs, refunds};
        // Without this link the settle would have no way to ask about an earlier online payment.
        // The fixture keeps ownership and must outlive the screen.
        parts.Settle.PendingAppeal = &pendingAppeal;
        // Stands in for the entry of the payment code. The balance is recorded before the empty
        // check, so a cancelled entry also leaves a trace, and an empty codesAsked proves that the
        // screen never got this far.
        parts.Online.InputPayCode = [this](const model::TPosOrder &order, std::string &code, std::string &payType) {
            codesAsked.push_back(core::Format("%.2f", order.OrderBalance));
            if (scannedCode.empty())
                return false;
            code = scannedCode;
            payType = checkout::PayTypeOfPayCode(code);
            return true;
        };
        // Inside the lambda the name means the fixture's inherited PayOnline, not this field, so
        // the key runs the same flow that the tests call directly. The order is passed as a
        // reference to its owner, so the flow can replace it.
        parts.Online.PayOnline = [this](std::unique_ptr<model::TPosOrder> &order, int &step,
                                        const std::string &payType, const std::string &code) {
            return PayOnline(order, step, payType, code);
        };
        return parts;
    }

    // The screen takes over the order. Afterwards a test reaches it only through Session().Order()
    // or, once the screen is done, TakeOrder().
    std::unique_ptr<checkout::PaymentScreenModel> Screen(std::unique_ptr<model::TPosOrder> order)
    {
        auto screen = std::make_unique<checkout::PaymentScreenModel>(ScreenParts(), std::move(order));
        screen->Show();
        return screen;
    }
    checkout::QuickCashParts CashParts()
    {
        checkout::QuickCashParts parts{prompt, registry, devices, receipts, services, journal, orders, speech,
                                       dir.Path()};
        parts.PendingAppeal = &pendingAppeal;
        parts.MachineId = [] { return std::string("MAC-1"); };
        return parts;
    }

    //! An online payment of the numbered order that nobody could confirm and the cashier gave
    //! up: booked at the ledger when `booked`, refused there otherwise. A booked one's order
    //! number then waits for its appeal.
    std::unique_ptr<model::TPosOrder> GivenUpPayment(bool booked)
    {
        // Both outcomes start from a saved order, since the pending appeal and the ledger entry
        // are matched by order number.
        auto order = NumberedSale();
        // The ledger keeps the payments of earlier cases in the same test, so counts are compared
        // with this starting value and not with zero.
        const std::size_t before = Ledger().Count("payment");
        if (booked) {
            server.PlanFault("payRpc.payByBarcode", {TenantFault::Kind::DropBeforeReply});
            // The lost reply leads to a question to the cashier; answering false gives the payment
            // up while the ledger still holds it.
            prompt.Expect(PromptKind::OrderConfirm).Answer(false);
            prompt.Expect(PromptKind::Message); // the charge stays open, named with its amount
        } else {
            // Here the server does answer, with a refusal. The result is therefore known, and a
            // plain message is expected in place of the question.
            TenantFault refused{TenantFault::Kind::ResultCode};
            refused.Code = 1;
            refused.Message = "余额不足";
            server.PlanFault("payRpc.payByBarcode", refused);
            prompt.ExpectMessage("支付宝支付失败[余额不足]");
        }
        // PayOnline works on a copy and the untouched order is returned. Callers can then open a
        // screen on the sale as it stood before the payment attempt.
        auto sent = Copy(*order);
        int step = 0;
        // The result is cancelled in both cases, so it cannot tell a booked payment from a refused
        // one. The registry and the ledger, checked next, do.
        EXPECT_EQ(PayOnline(sent, step, "", kPayCode), checkout::kOnlinePayCancelled);
        // a refusal took nothing: only a booked payment waits for its appeal
        EXPECT_EQ(registry.IsPendingAppeal(order->OrderNo), booked);
        EXPECT_EQ(Ledger().Count("payment"), before + (booked ? 1u : 0u));
        return order;
    }

    // Member initialisers run before SetUp. The lambda allows recoveryParts to be read from the
    // fixture at a later call and not copied here.
    checkout::RecoveryPendingAppeal pendingAppeal{[this] { return recoveryParts; }};
    ScriptedDialogs dialogs;
    checkout::PartnerRefunds refunds{{}};
    checkout::TSilentSpeechPrompt speech;
    // A test that clears this makes the next code entry count as cancelled.
    std::string scannedCode = kPayCode;
    std::vector<std::string> codesAsked;
};

TEST_F(OnlineSettleKeysTest, TheOnlineKeyRefusesWhereAnOnlinePaymentMayNotGo)
{
    struct Case
    {
        const char *Name;
        PromptKind Kind;
        const char *Text;
        // Arrange changes the sale or the till before the screen opens. Undo reverts whatever
        // reaches beyond the order, such as the practice mode flag, which would otherwise still
        // apply in the next case.
        std::function<void(model::TPosOrder &)> Arrange;
        std::function<void()> Undo;
    };
    const Case cases[] = {
        {"practice mode", PromptKind::Tip, "当前为【练习模式】，无法操作此功能，请退出练习模式后再使用！",
         [](model::TPosOrder &) { params::PracticeMode().store(true); },
         [] { params::PracticeMode().store(false); }},
        {"bank card with the terminal", PromptKind::Message, "【银联卡】和【线上结算】不能同时使用！",
         [this](model::TPosOrder &order) {
             // The terminal is enabled in a separate settings object, so clearing
             // state.PosSettings afterwards is enough to switch it off again.
             auto config = std::make_shared<config::TRetailPosConfig>(testsupport::TempDeviceSettings());
             config->MisAllinPay.Enabled = true;
             state.PosSettings = config;
             Pay(order, "银联卡", 5);
         },
         [this] { state.PosSettings = nullptr; }},
        {"a coupon paid only in cash", PromptKind::Message, "消费券[周末券]不支持与支付方式[第三方在线支付]同时使用！",
         [this](model::TPosOrder &order) { CouponLine(order, "周末券", 5).OrderDetailCouponPaymentTypes = "现金"; },
         [] {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        auto order = Sale();
        // This must come before Screen, which takes the order away from the test.
        c.Arrange(*order);
        auto screen = Screen(std::move(order));
        // The expected prompt is scripted first because Press shows it before returning.
        prompt.Expect(c.Kind, std::string(c.Text));
        screen->Press(PaymentKey::OnlinePay);
        c.Undo();
        EXPECT_EQ(screen->Result(), PaymentScreenResult::Open);
    }
    // member rights without online payments: the key is not offered at all
    auto rights = Sale();
    rights->SupportPaymentTypes = "现金,储值卡";
    // Here the check is on the key's state without pressing it: the allowed types name cash and
    // stored value card only. The temporary screen lives until the end of the statement, long
    // enough to be read.
    EXPECT_FALSE(Screen(std::move(rights))->State().Key(PaymentKey::OnlinePay).Usable());
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_TRUE(codesAsked.empty()) << "no code asked once refused";
    EXPECT_EQ(Calls("payRpc.payByBarcode"), 0u);
}

TEST_F(OnlineSettleKeysTest, TheOnlineKeyPaysAtTheLedgerAndClosesTheScreenWithTheSettledSale)
{
    auto screen = Screen(Sale());
    ASSERT_TRUE(screen->State().Key(PaymentKey::OnlinePay).Usable());
    EXPECT_EQ(screen->State().Key(PaymentKey::OnlinePay).Caption, "线上结算(F4)");
    screen->Press(PaymentKey::OnlinePay);
    ASSERT_EQ(screen->Result(), PaymentScreenResult::Ok) << LogText();
    // One entry shows that the code was asked once, for the whole balance of the sale.
    EXPECT_EQ(codesAsked, std::vector<std::string>{"12.50"});
    // The test never saved this sale itself, so the number for the checks below is taken from the
    // order that the screen hands over.
    std::unique_ptr<model::TPosOrder> settled = screen->TakeOrder();
    ASSERT_NE(settled, nullptr);
    EXPECT_EQ(Ledger().Count("payment"), 1u);
    EXPECT_TRUE(Ledger().Find("payment", settled->OrderNo));
    auto stored = orders.Read(settled->OrderNo);
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(checkout::IsSettledOrder(*stored));
    ASSERT_EQ(stored->GetPaymentArray()->Count(), 1);
    // Nobody chose a type on the screen: it follows from the code through PayTypeOfPayCode in
    // ScreenParts.
    EXPECT_EQ(stored->GetPaymentArray()->GetItems(0)->PaymentPayBy, "支付宝");
    EXPECT_EQ(receipts.Printed, std::vector<std::string>{settled->OrderNo});
    EXPECT_FALSE(snapshots.Exists(settled->OrderNo));
    EXPECT_EQ(registry.PendingAppealOrderNo(), "");

    // A refused payment and a cancelled code both leave the screen open for another tender.
    TenantFault refused{TenantFault::Kind::ResultCode};
    refused.Code = 1;
    refused.Message = "余额不足";
    // Planned only after the first sale was paid, so the refusal hits the second one.
    server.PlanFault("payRpc.payByBarcode", refused);
    auto open = Screen(Sale());
    prompt.ExpectMessage("支付宝支付失败[余额不足]");
    open->Press(PaymentKey::OnlinePay);
    EXPECT_EQ(open->Result(), PaymentScreenResult::Open);
    EXPECT_EQ(open->Session().Order().GetPaymentArray()->Count(), 0) << "the screen's order stays as it was";
    scannedCode.clear();
    open->Press(PaymentKey::OnlinePay);
    EXPECT_EQ(open->Result(), PaymentScreenResult::Open);
    // The Cash key takes its amount from this scripted entry and Pay then settles. The sale must
    // still accept the full 12.50, which it could not if the refused payment had left a line on
    // it.
    dialogs.Cash = {"12.50"};
    open->Press(PaymentKey::Cash);
    open->Press(PaymentKey::Pay);
    EXPECT_EQ(open->Result(), PaymentScreenResult::Ok) << LogText();
    // Still the one payment of the first sale: the refused, the cancelled and the cash tender
    // added nothing to the ledger.
    EXPECT_EQ(Ledger().Count("payment"), 1u);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(OnlineSettleKeysTest, ACashSettleAppealsTheOrdersPaymentBeforeItTakesTheCash)
{
    // This local enum hides the fixture's Screen method within the test, hence the call through
    // this-> further down.
    enum class Screen { Payment, QuickCash };
    enum class Ledgered { Paid, NotPaid, NoAnswer };
    struct Case
    {
        const char *Name;
        Screen On;
        Ledgered Appeal;
        //! The cashier's answer to the unknown result's question.
        bool TakesCash = false;
    };
    const Case cases[] = {
        {"payment screen, paid", Screen::Payment, Ledgered::Paid},
        {"quick cash, paid", Screen::QuickCash, Ledgered::Paid},
        {"payment screen, not paid", Screen::Payment, Ledgered::NotPaid},
        {"quick cash, not paid", Screen::QuickCash, Ledgered::NotPaid},
        {"payment screen, no answer, stays", Screen::Payment, Ledgered::NoAnswer, false},
        {"quick cash, no answer, cash taken", Screen::QuickCash, Ledgered::NoAnswer, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The cases share one registry, and a case without an answer leaves its number there.
        // Clearing it first makes the final PendingAppealOrderNo check speak of the current order
        // alone.
        for (const std::string &pending : registry.PendingAppealOrderNos())
            registry.ClearPendingAppealOrderNo(pending);
        const std::size_t bookedBefore = Ledger().Count("payment");
        // Paid and NoAnswer both start from a booked payment. They differ only in whether the
        // appeal's reply arrives, so the till faces the same ledger with different knowledge of
        // it.
        auto order = GivenUpPayment(c.Appeal != Ledgered::NotPaid);
        const std::string no = order->OrderNo;
        const int drawersBefore = devices.Drawers();
        if (c.Appeal == Ledgered::Paid)
            prompt.ExpectMessage("该订单已有支付交易成功，无需继续支付, 并完成订单结算");
        if (c.Appeal == Ledgered::NoAnswer) {
            // Planned after GivenUpPayment has finished, so that the lost reply belongs to the
            // appeal made by the settle.
            server.PlanFault("payRpc.appeal", {TenantFault::Kind::DropBeforeReply});
            prompt.ExpectConfirm("线上支付结果未知，请确认顾客手机未付款后再收款！").Answer(c.TakesCash);
        }

        bool settled = false;
        std::unique_ptr<model::TPosOrder> result;
        if (c.On == Screen::Payment) {
            auto screen = this->Screen(std::move(order));
            dialogs.Cash = {"12.50"};
            screen->Press(PaymentKey::Cash);
            screen->Press(PaymentKey::Pay);
            settled = screen->Result() == PaymentScreenResult::Ok;
            result = screen->TakeOrder();
        } else {
            checkout::QuickCashModel screen(CashParts(), std::move(order));
            screen.Show();
            // The amount has to be entered before Settle, just as the Cash key comes before Pay on
            // the other screen.
            screen.AmountChanged("12.50");
            screen.Settle();
            settled = screen.Result() == checkout::QuickCashResult::Ok;
            result = screen.TakeOrder();
        }
        // Paid gives no cash but a settled order; NotPaid gives cash and a settled order; NoAnswer
        // follows the cashier, so false leaves the order unsettled and true settles it with cash.
        const bool cashTaken = c.Appeal == Ledgered::NotPaid || c.TakesCash;
        const bool expectSettled = c.Appeal == Ledgered::Paid || cashTaken;
        ASSERT_EQ(settled, expectSettled) << LogText();
        // The starting count was taken before GivenUpPayment, so the 1 is that earlier payment.
        // The settle itself must add none, whichever way it ends.
        EXPECT_EQ(Ledger().Count("payment"), bookedBefore + (c.Appeal == Ledgered::NotPaid ? 0u : 1u))
            << "never paid twice";
        auto stored = orders.Read(no);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(checkout::IsSettledOrder(*stored), expectSettled);
        if (!expectSettled) {
            EXPECT_EQ(registry.PendingAppealOrderNo(), no) << "the appeal stays for later";
            // An unsettled order has no result or payment to look at, so the remaining checks are
            // skipped.
            continue;
        }
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->OrderNo, no);
        // Exactly one payment line: the sale carries either the appealed online payment or the
        // cash, not both.
        ASSERT_EQ(stored->GetPaymentArray()->Count(), 1);
        const model::TPayment &payment = *stored->GetPaymentArray()->GetItems(0);
        EXPECT_EQ(payment.PaymentPayBy, cashTaken ? "现金" : "支付宝");
        EXPECT_NEAR(payment.PaymentMoney, 12.5, 0.001);
        // cash taken while the service could not answer: the payment stays open until read back
        EXPECT_EQ(registry.PendingAppealOrderNo(), c.Appeal == Ledgered::NoAnswer ? no : "");
        if (!cashTaken) {
            EXPECT_EQ(devices.Drawers(), drawersBefore) << "no drawer for a sale paid online";
            EXPECT_EQ(payment.PaymentAcctNO, "POS消费");
            EXPECT_FALSE(snapshots.Exists(no));
        }
    }
    EXPECT_TRUE(prompt.AllAnswered());
}


TEST_F(OnlineSettleKeysTest, ARuyiPaymentWhoseReplyIsLostIsReadBackUnderItsNumberBeforeTheDevicePaysAgain)
{
    // The device took the money and its reply was lost. The cashier confirms it and the appeal
    // finds it paid (the wallet the customer used at the device becomes the payment's type), or
    // the cashier closes the question and the order's next key reads it back before anything is
    // sent: the customer pays once.
    struct Case
    {
        const char *name;
        bool cashierConfirms;
    };
    const Case cases[] = {
        {"the cashier confirms: the appeal settles it", true},
        {"the cashier closes: the next key reads it back first", false},
    };
    // In this mode PayOnline goes to the device, which is why the calls below pass neither a
    // payment type nor a code.
    till.alipayType = checkout::kRuyiMode;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<model::TPosOrder> order = NumberedSale();
        const std::string no = order->OrderNo;
        // The reply fields are keyed by order number, so they can be set only once the order has
        // one. They name WeChat, which the stored payment must show at the end.
        server.Tenant("4021").SetDataSet("allpayLogFields",
                                         {{no, {{"payType", "微信条码支付"}, {"channelName", "微信支付"}}}});
        TenantFault lost{TenantFault::Kind::DropBeforeReply};
        // The drop comes after the call has taken effect, so the ledger holds the payment although
        // the till saw no reply.
        lost.AfterEffect = true;
        server.PlanFault("ruyiRpc.payByRuyi", lost);
        const std::size_t sentBefore = Calls("ruyiRpc.payByRuyi");
        prompt.Expect(PromptKind::OrderConfirm).Answer(c.cashierConfirms);
        if (!c.cashierConfirms)
            prompt.ExpectMessage("单号：" + no
                                 + " 金额12.50元 线上支付结果未确认，顾客可能已付款，已记入待确认的线上支付，请核实顾客手机的支付记录！");
        int step = 0;
        int result = PayOnline(order, step, "", "");
        if (!c.cashierConfirms) {
            ASSERT_EQ(result, checkout::kOnlinePayCancelled) << LogText();
            EXPECT_TRUE(registry.IsPendingAppeal(no)) << "kept open under its number";
            prompt.ExpectMessage("该订单已有支付交易成功，无需继续支付, 并完成订单结算");
            // The same order and step go in again, and the new result replaces the cancelled one,
            // so both cases share the checks below. The call count proves that this second attempt
            // sent nothing to the device.
            result = PayOnline(order, step, "", "");
        }
        ASSERT_EQ(result, checkout::kOnlinePayPaid) << LogText();
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(Calls("ruyiRpc.payByRuyi"), sentBefore + 1) << "the device is never asked twice";
        const auto paid = Ledger().Find("payment", no);
        ASSERT_TRUE(paid);
        // The ledger counts in fen: 12.50 yuan is 1250.
        EXPECT_EQ(paid->Fen, 1250);
        auto stored = orders.Read(no);
        ASSERT_NE(stored, nullptr);
        EXPECT_TRUE(checkout::IsSettledOrder(*stored));
        ASSERT_EQ(stored->GetPaymentArray()->Count(), 1);
        EXPECT_NEAR(stored->GetPaymentArray()->GetItems(0)->PaymentMoney, 12.5, 0.001);
        EXPECT_EQ(stored->GetPaymentArray()->GetItems(0)->PaymentPayBy, "微信支付") << "the wallet the appeal names";
        EXPECT_FALSE(registry.IsPendingAppeal(no));
    }
}


TEST_F(OnlineSettleKeysTest, APaymentThatNeverLeftTheTillFailsPlainlyAndLeavesNothingOpen)
{
    // The payment service has nothing listening at its address: the request never left the
    // till, so nothing was taken. The payment fails in the till's words, with no question to the
    // cashier and no read-back that could not connect either, and nothing stays open under its
    // number for the login to name.
    for (const char *mode : {checkout::kRuyiMode, ""}) {
        SCOPED_TRACE(*mode ? "the Ruyi device" : "a payment code");
        till.alipayType = mode;
        std::unique_ptr<model::TPosOrder> order = NumberedSale();
        const std::string no = order->OrderNo;
        // Both service addresses are moved to the closed port, so neither route can still reach
        // the server. This happens after the order was saved, leaving only the payment to fail.
        const int closed = services::testing::ClosedLoopbackPort();
        params::testing::OnlinePayTill::Point(till.allpay, params::testing::kAllpayPath, closed);
        params::testing::OnlinePayTill::Point(till.miniPay, params::testing::kMiniPayPath, closed);
        // A single message is scripted and no confirmation, since a request that never left the
        // till leaves nothing to ask the cashier.
        prompt.Expect(PromptKind::Message);
        int step = 0;
        EXPECT_EQ(PayOnline(order, step, "", *mode ? "" : kPayCode), checkout::kOnlinePayCancelled) << LogText();
        EXPECT_TRUE(prompt.AllAnswered());
        // The check has to stop the test here, because back() on an empty list is undefined.
        ASSERT_FALSE(prompt.Shown().empty());
        EXPECT_THAT(prompt.Shown().back().text, HasSubstr("支付宝支付失败"));
        EXPECT_THAT(prompt.Shown().back().text, ::testing::Not(::testing::ContainsRegex("[Cc]onnect|[Rr]efused|[Rr]esolve")))
            << "no transport text reaches the cashier";
        EXPECT_FALSE(registry.IsPendingAppeal(no));
        for (const checkout::GivenUpOnlinePayment &payment : snapshots.Payments().GivenUp())
            EXPECT_NE(payment.OrderNo, no) << "nothing kept as given up";
        EXPECT_TRUE(snapshots.Payments().PayNos(no).empty()) << "no entry left open";
        EXPECT_EQ(Ledger().Count("payment"), 0u);
        // Points the till back at the running server, so the next mode starts with working
        // addresses.
        till.PointAt(center.Port());
    }
}

} // namespace
} // namespace checkouttest
