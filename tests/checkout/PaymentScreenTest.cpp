// The payment screen on the real database: what it shows and enables, the refresh, the cash
// and bank-card tenders with their dialogs, cancel with its refund offers, and a sale paid and
// settled end to end through the checkout entry.
#include "CheckoutFixture.h"
#include "ScriptedDialogs.h"
#include "checkout/payment/PaymentScreenModel.h"
#include "checkout/payment/TouchPaymentEntry.h"
#include "checkout/ports/IPartnerRefunds.h"
#include "checkout/tender/AmountInputModels.h"
#include "model/runtime/CloneOf.h"

#include <gtest/gtest.h>

#include <deque>

namespace checkouttest {
namespace {

using checkout::AmountOk;
using checkout::PaymentKey;
using checkout::PaymentScreenModel;
using checkout::PaymentScreenResult;
using testsupport::PromptKind;

//! Refunds that answer from a queue: true, false (refused with "拒绝") or a throw.
class ScriptedRefunds final : public checkout::IPartnerRefunds
{
public:
    // The prefix "member:", "meal:" or "partner:" records which refund route the screen chose; the
    // partner route adds the bill number, as in "partner:R-1:企业-第三方支付".
    bool RefundRwMemberPayment(model::TPayment &payment, std::string &message) override
    {
        return Answer("member:" + payment.PaymentPayBy, message);
    }
    bool RefundQxnMealCardPayment(model::TPayment &payment, std::string &message) override
    {
        return Answer("meal:" + payment.PaymentPayBy, message);
    }
    bool RefundQelPayment(const std::string &billNo, model::TPayment &payment, std::string &message) override
    {
        return Answer("partner:" + billNo + ":" + payment.PaymentPayBy, message);
    }
    std::deque<int> Answers; //!< 1 refunded, 0 refused, -1 raises
    std::vector<std::string> Calls;

private:
    bool Answer(const std::string &call, std::string &message)
    {
        // The call is recorded before the answer is looked up, so a refund that raises is counted
        // in Calls too.
        Calls.push_back(call);
        // With nothing queued the answer is -1, so a refund the test did not script raises an
        // error and does not pass as a success.
        const int answer = Answers.empty() ? -1 : Answers.front();
        if (!Answers.empty())
            Answers.pop_front();
        if (answer < 0)
            throw std::runtime_error("网络错误");
        // The message is filled for a refund that went through as well as for a refused one, so
        // the screen has to go by the return value and not by whether there is text.
        message = "拒绝";
        return answer == 1;
    }
};

// Builds payment screens over the tender fixture with scripted dialogs and refunds. Tests change
// the options, the sale parameters and the tender list first and create the screen afterwards.
class PaymentScreenTest : public TenderTest
{
protected:
    // A null override means the fixture's own refunds. The parts are given the object itself, so
    // an override has to live at least as long as the screen built from them.
    checkout::PaymentScreenParts ScreenParts(checkout::IPartnerRefunds *refundsOverride = nullptr)
    {
        return checkout::PaymentScreenParts{Parts(), dialogs, refundsOverride ? *refundsOverride : refunds, options};
    }
    std::unique_ptr<PaymentScreenModel> Screen(std::unique_ptr<model::TPosOrder> order)
    {
        // The screen takes the order over; from here on a test reaches it through
        // Session().Order() until TakeOrder gives it back.
        auto screen = std::make_unique<PaymentScreenModel>(ScreenParts(), std::move(order));
        screen->Show();
        return screen;
    }
    //! A configured tender usable for sales at the till.
    static model::TPosPaymentTypeParam &AddType(model::TPosPaymentTypeParamArray &list, const std::string &name,
                                                bool forSales = true)
    {
        // The list keeps ownership of the new entry, so the reference returned is good for as long
        // as the list is.
        model::TPosPaymentTypeParam *t = list.Add();
        t->PaymentTypeName = name;
        t->POSPaymentType = true;
        t->POSOrderPaymentType = forSales;
        return *t;
    }
    void PutTypes(std::unique_ptr<model::TPosPaymentTypeParamArray> list)
    {
        PutList(params::cachekey::PosPaymentTypeParams, std::move(list));
    }
    static const model::TPayment &PaymentAt(const model::TPosOrder &order, int i)
    {
        // Neither the array nor the index is checked, so callers first make sure of PaymentCount.
        return *order.PeekPaymentArray()->GetItems(i);
    }
    static int PaymentCount(const model::TPosOrder &order)
    {
        // An order that has had no tender may have no payment array at all, and that counts as 0.
        return order.PeekPaymentArray() ? order.PeekPaymentArray()->Count() : 0;
    }

    ScriptedDialogs dialogs;
    ScriptedRefunds refunds;
    checkout::PaymentScreenOptions options;
};

TEST_F(PaymentScreenTest, ShowHidesAndEnablesTheKeysByTheTendersTheOrderAndTheSplitDecimalsRule)
{
    const std::string branch = std::to_string(params::Session().BranchNum());
    struct Case
    {
        const char *name;
        // Fills in what differs in a case; it receives an empty tender list and a fresh order of
        // 68.40 before the screen is created.
        std::function<void(model::TPosPaymentTypeParamArray &, model::TPosOrder &)> build;
        std::string payHide;
        std::string payBranchs;
        // visible: cash, bank card, on account, online; on account enabled; split labels
        std::array<bool, 4> visible;
        bool signEnabled;
        bool split;
    };
    // An empty tender list leaves cash, bank card and on account visible. Once the list has
    // entries, a key needs a listed tender that is allowed for sales: with cash not for sales and
    // the bank card listed, just the bank card shows. The member's benefits narrow the keys even
    // when the list is empty.
    const std::vector<Case> cases = {
        {"all tenders usable, no client",
         [](auto &types, auto &) {
             AddType(types, "现金");
             AddType(types, "银联卡");
             AddType(types, "签单");
         },
         "", "", {true, true, true, false}, false, false},
        {"cash configured but not for sales",
         [](auto &types, auto &) {
             AddType(types, "现金", false);
             AddType(types, "银联卡");
         },
         "", "", {false, true, false, false}, false, false},
        {"the member's benefits allow cash and bank card only",
         [](auto &, auto &order) { order.SupportPaymentTypes = "现金,银联卡"; }, "", "", {true, true, false, false},
         false, false},
        {"an online tender at this till",
         [](auto &types, auto &) {
             AddType(types, "现金");
             AddType(types, "支付宝");
         },
         "", "", {true, false, false, true}, false, false},
        {"a client with a fid enables on account",
         [](auto &, auto &order) { order.GetPosClient()->ClientFid = "F-9"; }, "", "", {true, true, true, false}, true,
         false},
        {"HIDE for every branch", [](auto &, auto &) {}, "PAYHIDE", "", {true, true, true, false}, false, true},
        {"HIDE for this branch", [](auto &, auto &) {}, "HIDE", "3," + branch, {true, true, true, false}, false, true},
        {"HIDE for another branch", [](auto &, auto &) {}, "HIDE", "999", {true, true, true, false}, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto types = std::make_unique<model::TPosPaymentTypeParamArray>();
        auto order = MakeOrder({{100, 20}, {200, 30.40}, {300, 18}});
        c.build(*types, *order);
        PutTypes(std::move(types));
        // Written before Screen is called, because the options go into the screen's parts there.
        options.PayHide = c.payHide;
        options.PayBranchs = c.payBranchs;
        // Cleared for each case, so the last device call checked below cannot be left over from
        // the case before.
        devices.Calls.clear();
        auto screen = Screen(std::move(order));
        const auto &shown = screen->State();
        EXPECT_EQ(shown.Key(PaymentKey::Cash).Visible, c.visible[0]);
        EXPECT_EQ(shown.Key(PaymentKey::Cash).Enabled, c.visible[0]);
        EXPECT_EQ(shown.Key(PaymentKey::BankCard).Visible, c.visible[1]);
        EXPECT_EQ(shown.Key(PaymentKey::Sign).Visible, c.visible[2]);
        // Visible alone does not put a key on the screen: in the online tender case it is true
        // here, while Shown() for the same key must still be false in the loop below.
        EXPECT_EQ(shown.Key(PaymentKey::OnlinePay).Visible, c.visible[3]);
        // On account can be visible and still disabled: without a client fid there is nobody to
        // charge, so just the case with "F-9" enables it.
        EXPECT_EQ(shown.Key(PaymentKey::Sign).Enabled, c.signEnabled && c.visible[2]);
        // the keys of the channels still to come never show
        for (PaymentKey later : {PaymentKey::ICCard, PaymentKey::Point, PaymentKey::CardChange, PaymentKey::OnlinePay,
                                 PaymentKey::QueryIcCard, PaymentKey::MgrDiscount, PaymentKey::OtherPayment1,
                                 PaymentKey::OtherPayment2})
            EXPECT_FALSE(shown.Key(later).Shown());
        EXPECT_TRUE(shown.Key(PaymentKey::Cash).Shown() == c.visible[0]);
        EXPECT_EQ(shown.SplitDecimals, c.split);
        // With the split, 68.40 is shown as "68" and "40" in two labels; without it the whole
        // amount is in the first and the second stays empty. The device total further down is
        // 68.40 in both cases.
        if (c.split) {
            EXPECT_EQ(shown.PayMoney, "68");
            EXPECT_EQ(shown.PayMoneyRound, "40");
        } else {
            EXPECT_EQ(shown.PayMoney, "68.40");
            EXPECT_EQ(shown.PayMoneyRound, "");
        }
        EXPECT_EQ(shown.Key(PaymentKey::Pay).Caption, "确认支付(F8)");
        EXPECT_EQ(shown.Key(PaymentKey::Cash).Caption, "现金(Home)");
        ASSERT_FALSE(devices.Calls.empty());
        EXPECT_EQ(devices.Calls.back(), "total:68.40");
    }
}

TEST_F(PaymentScreenTest, RefreshShowsTheRoundingTheChangeLessTheWalletTheTenderRowsAndTheRouteSource)
{
    // the sale rounding to the jiao moves 0.02 out of what is due
    Sale().RoundType = "四舍五入";
    // Rounding to a tenth turns 68.42 into 68.40: the 0.02 is kept as the order's rounding, the
    // total still reads 68.42 and just the amount due drops.
    Sale().RoundTo = "角";
    {
        auto screen = Screen(MakeOrder({{100, 20}, {200, 30.42}, {300, 18}}));
        EXPECT_NEAR(screen->Session().Order().OrderRound, 0.02, 1e-9);
        EXPECT_NEAR(screen->Session().Order().OrderPaymentMoney, 68.40, 1e-9);
        EXPECT_EQ(screen->State().Round, "0.02");
        EXPECT_EQ(screen->State().PayMoney, "68.40");
        EXPECT_EQ(screen->State().TotalMoney, "68.42");
    }
    // The rule is taken back so that the amounts in the next parts are not rounded.
    Sale().RoundType = "";
    Sale().RoundTo = "";

    // a member-held wallet of type "小于5元": of 13.70 change, 3.70 goes to the wallet
    PutCardParameter(true, "");
    PutCrmMemberParam(true, "小于5元");
    {
        auto order = MakeOrder({{100, 86.30}});
        order->CardUserChangeEnabled = true;
        // 100 received for 86.30 gives 13.70 in change. The screen must show the 10.00 the cashier
        // hands back, with the 3.70 for the wallet already taken off.
        Pay(*order, "现金", 86.30, 13.70).PaymentReceive = 100;
        auto screen = Screen(std::move(order));
        EXPECT_EQ(screen->State().Change, "10.00");
    }
    PutCardParameter(false, "");

    // one row per tender with its seven columns; a route tender names the order's source
    auto types = std::make_unique<model::TPosPaymentTypeParamArray>();
    AddType(*types, "现金");
    // This flag is what ties the tender to the order's source; cash has no such flag, so although
    // it is the later payment the source stays "美团".
    AddType(*types, "美团").POSPaymentEqualSource = true;
    PutTypes(std::move(types));
    auto order = MakeOrder({{100, 20}, {200, 30.40}, {300, 18}});
    model::TPayment &route = Pay(*order, "美团", 18.40);
    route.PaymentBillNo = "MT-77";
    route.PaymentMemo = "团购";
    // 18.40 and 50 together make up the 68.40 of the order, so neither row has change. The cash
    // row has no bill number or memo and ends in two empty columns.
    Pay(*order, "现金", 50, 0).PaymentReceive = 50;
    auto screen = Screen(std::move(order));
    EXPECT_EQ(screen->Session().Order().OrderSource, "美团");
    EXPECT_EQ(screen->State().Rows,
              (std::vector<checkout::PaymentRow>{{"1", "美团", "18.40", "18.40", "0.00", "MT-77", "团购"},
                                                 {"2", "现金", "50.00", "50.00", "0.00", "", ""}}));
}

TEST_F(PaymentScreenTest, TheCashDialogChecksTheAmountAndFillsThePayment)
{
    struct Case
    {
        const char *text;
        const char *message; //!< empty: none
        bool closes;
        double receive, money, change;
    };
    // The limit is inclusive: 1000000 is taken, one cent more is refused with a message. A zero
    // and text that is no number are refused silently. An amount above the 37.50 due is split into
    // 37.50 paid and the rest as change, one below it is a part payment.
    const std::vector<Case> cases = {
        {"12.345", "扣款金额只允许输入两位小数！", false, 0, 0, 0},
        {"1000000", "", true, 1000000, 37.50, 1000000 - 37.50},
        {"1000000.01", "请检查现金支付金额1000000.01是否有误。", false, 0, 0, 0},
        {"0", "", false, 0, 0, 0},
        {"abc", "", false, 0, 0, 0},
        {"50", "", true, 50, 37.50, 12.50},
        {"20", "", true, 20, 20, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        auto order = MakeOrder({{100, 37.50}});
        // The dialog runs here without a payment screen, so the test sets the balance and the
        // amount due that it reads.
        order->OrderBalance = 37.50;
        order->OrderPaymentMoney = 37.50;
        model::TPayment payment;
        checkout::CashInputModel dialog(*order, payment, prompt, [] { return std::string("MAC-1"); });
        dialog.Show();
        EXPECT_EQ(dialog.DueText(), "37.50");
        EXPECT_EQ(dialog.EditText(), "37.50");
        // The expected message is announced before Ok, since the prompt is raised during that
        // call; AllAnswered then shows that it really came.
        if (*c.message)
            prompt.ExpectMessage(c.message);
        EXPECT_EQ(dialog.Ok(c.text) == AmountOk::Closed, c.closes);
        EXPECT_TRUE(prompt.AllAnswered());
        if (!c.closes) {
            // A refused amount must leave the payment untouched; an empty tender name shows that
            // nothing was filled in.
            EXPECT_TRUE(payment.PaymentPayBy.empty());
            continue;
        }
        EXPECT_EQ(payment.PaymentPayBy, "现金");
        EXPECT_DOUBLE_EQ(payment.PaymentReceive, c.receive);
        EXPECT_DOUBLE_EQ(payment.PaymentMoney, c.money);
        EXPECT_DOUBLE_EQ(payment.PaymentChange, c.change);
        // What counts as paid is the amount charged and not the note handed over: for 50 against
        // 37.50 it is 37.50, with 12.50 as change.
        EXPECT_DOUBLE_EQ(payment.PaymentPaid, c.money);
        EXPECT_DOUBLE_EQ(payment.PaymentBalance, 0);
        EXPECT_EQ(payment.PaymentMachine, "MAC-1");
    }

    // with cash rounding, a zero amount is taken when only the rounding remainder is due
    Sale().EnableCashRound = true;
    Sale().RoundType = "四舍五入";
    Sale().RoundTo = "角";
    auto order = MakeOrder({{100, 0.02}});
    order->OrderPaymentMoney = 0.02;
    order->OrderBalance = 0.02;
    model::TPayment payment;
    checkout::CashInputModel dialog(*order, payment, prompt);
    dialog.Show();
    EXPECT_TRUE(dialog.RoundedDue());
    EXPECT_NEAR(dialog.RoundRemainder(), 0.02, 1e-9);
    EXPECT_EQ(dialog.EditText(), "0.00");
    ASSERT_EQ(dialog.Ok("0"), AmountOk::Closed);
    EXPECT_NEAR(payment.PaymentRound, 0.02, 1e-9);
    EXPECT_NEAR(payment.PaymentMoney, 0, 1e-9);
}

TEST_F(PaymentScreenTest, TheBankCardDialogRefusesAZeroBalanceAndMistypedAmountsAndGivesChange)
{
    struct Case
    {
        double balance;
        const char *text;
        const char *message;
        bool closes;
        double money, change;
    };
    // A balance of 0 is refused with its own message although the amount typed is valid, while
    // typing "0" against an open balance is refused silently. 40 against 37.50 charges 37.50 and
    // gives 2.50 as change.
    const std::vector<Case> cases = {
        {0, "10", "当前单据抵扣金额为0， 不允许录入。", false, 0, 0},
        {37.50, "0", "", false, 0, 0},
        {37.50, "12.345", "扣款金额只允许输入两位小数！", false, 0, 0},
        {37.50, "1000000.01", "请检查支付方式[银联卡]金额1000000.01是否有误。", false, 0, 0},
        {37.50, "40", "", true, 37.50, 2.50},
        {37.50, "30", "", true, 30, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        auto order = MakeOrder({{100, 37.50}});
        order->OrderBalance = c.balance;
        model::TPayment payment;
        checkout::BankCardInputModel dialog(*order, payment, prompt);
        dialog.Show();
        if (*c.message)
            prompt.ExpectMessage(c.message);
        // Ok returning Closed is the one sign that the amount was accepted; in the other cases the
        // dialog stays open and the payment is not looked at.
        EXPECT_EQ(dialog.Ok(c.text) == AmountOk::Closed, c.closes);
        EXPECT_TRUE(prompt.AllAnswered());
        if (c.closes) {
            EXPECT_EQ(payment.PaymentPayBy, "银联卡");
            EXPECT_DOUBLE_EQ(payment.PaymentMoney, c.money);
            EXPECT_DOUBLE_EQ(payment.PaymentChange, c.change);
            EXPECT_DOUBLE_EQ(payment.PaymentPaid, c.money);
        }
    }
}

TEST_F(PaymentScreenTest, TenderKeysAddOnceCashLastAndTheZeroBillSettlesAtOnce)
{
    // the cash key fills the dialog's payment of the shift and appends it
    auto screen = Screen(MakeOrder({{100, 20}, {200, 30.40}, {300, 18}}));
    // Both answers belong to one dialog: "12.345" is refused and leaves it open, then "50" closes
    // it. That is why the dialog is listed as shown just once below.
    dialogs.Cash = {"12.345", "50"};
    prompt.ExpectMessage("扣款金额只允许输入两位小数！");
    screen->Press(PaymentKey::Cash);
    ASSERT_EQ(PaymentCount(screen->Session().Order()), 1);
    const model::TPayment &cash = PaymentAt(screen->Session().Order(), 0);
    EXPECT_EQ(cash.ShiftTableNum, shiftNum);
    EXPECT_EQ(cash.ShiftTableBizday, "20240301");
    EXPECT_EQ(cash.AccountBankNum, 11);
    EXPECT_EQ(dialogs.Shown, std::vector<std::string>{"cash:68.40/68.40"});
    EXPECT_EQ(screen->State().Rows.size(), 1u);
    // 68.40 less the 50 in cash leaves 18.40, the amount the bank card pays further down.
    EXPECT_NEAR(screen->Session().Order().OrderBalance, 18.40, 1e-9);
    // a second cash tender is refused with a tip
    prompt.Expect(PromptKind::Tip, "收款方式[现金]只能输入一次。");
    screen->Press(PaymentKey::Cash);
    EXPECT_EQ(PaymentCount(screen->Session().Order()), 1);
    // the bank card pays the rest
    dialogs.Card = {"18.40"};
    screen->Press(PaymentKey::BankCard);
    ASSERT_EQ(PaymentCount(screen->Session().Order()), 2);
    EXPECT_EQ(PaymentAt(screen->Session().Order(), 1).PaymentPayBy, "银联卡");
    EXPECT_EQ(PaymentAt(screen->Session().Order(), 1).AccountBankNum, 22);
    EXPECT_TRUE(prompt.AllAnswered());

    // with cash rounding, nothing may follow cash
    Sale().EnableCashRound = true;
    auto rounded = Screen(MakeOrder({{100, 20}}));
    // 10 of the 20 due leaves a balance, so the refusal of the bank card below comes from the
    // order of the tenders and not from a bill already paid.
    dialogs.Cash = {"10"};
    rounded->Press(PaymentKey::Cash);
    ASSERT_EQ(PaymentCount(rounded->Session().Order()), 1);
    prompt.ExpectMessage("[现金]支付方式必须最后录入！");
    rounded->Press(PaymentKey::BankCard);
    EXPECT_EQ(PaymentCount(rounded->Session().Order()), 1);
    EXPECT_TRUE(prompt.AllAnswered());
    // Switched off again so that the zero bill below is settled without cash rounding.
    Sale().EnableCashRound = false;

    // a zero bill: Cancel changes nothing, OK settles at once with one cash payment of 0
    const std::string question = "0元账单确定现金结算吗？\r\n点击【确定】继续结算，点击【取消】取消本次结算。";
    auto zero = Screen(MakeOrder({{100, 0}}));
    // After Cancel the screen must be left as it was, open and without a payment, because the same
    // screen is used for the second press.
    prompt.ExpectConfirm(question).Answer(false);
    zero->Press(PaymentKey::Cash);
    EXPECT_EQ(PaymentCount(zero->Session().Order()), 0);
    EXPECT_EQ(zero->Result(), PaymentScreenResult::Open);
    EXPECT_EQ(Orders(), 0);
    prompt.ExpectConfirm(question).Answer(true);
    zero->Press(PaymentKey::Cash);
    // The cash key alone finishes the sale; the pay key is not pressed for a zero bill.
    EXPECT_EQ(zero->Result(), PaymentScreenResult::Ok);
    EXPECT_EQ(Orders(), 1);
    EXPECT_EQ(Payments(), 1);
    auto settled = zero->TakeOrder();
    ASSERT_TRUE(settled);
    ASSERT_EQ(PaymentCount(*settled), 1);
    EXPECT_EQ(PaymentAt(*settled, 0).PaymentPayBy, "现金");
    EXPECT_DOUBLE_EQ(PaymentAt(*settled, 0).PaymentMoney, 0);
    // Three dialogs in all: the first cash, the bank card and the cash of the rounded sale. The
    // refused keys and the zero bill must not open one.
    EXPECT_EQ(dialogs.Shown.size(), 3u);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(PaymentScreenTest, CancelKeepsADouyinCardAndOffersTheMealCardRefundThreeTimes)
{
    auto douyin = Screen(MakeOrder({{100, 20}}));
    // The tender is put straight on the order the screen already works on, as if it had been paid
    // there, so the close key finds it.
    Pay(douyin->Session().Order(), "抖音惠享卡", 20);
    prompt.ExpectMessage("当前单据存在抖音惠享卡，无法退出，请继续结账处理！");
    douyin->Press(PaymentKey::Close);
    EXPECT_EQ(douyin->Result(), PaymentScreenResult::Open);

    // a refund that raises counts; after the third the cashier may leave
    auto meal = Screen(MakeOrder({{100, 20}}));
    Pay(meal->Session().Order(), "餐卡", 20);
    const std::string offer = "当前单据存在餐卡，是否要退款处理？";
    // Declining the offer keeps the screen open and does not count as an attempt: the first refund
    // tried in the loop below still brings the counter to 1.
    prompt.ExpectConfirm(offer).Answer(false);
    meal->Press(PaymentKey::Close);
    EXPECT_EQ(meal->Result(), PaymentScreenResult::Open);
    // One answer for each attempt: raised, refused, raised. Both kinds of failure have to count,
    // or a cashier whose refund keeps failing could never leave.
    refunds.Answers = {-1, 0, -1};
    for (int attempt = 1; attempt <= 3; ++attempt) {
        prompt.ExpectConfirm(offer).Answer(true);
        if (attempt == 2)
            prompt.ExpectMessage("拒绝");
        else
            prompt.Expect(PromptKind::SystemBox, "餐卡退款失败：网络错误").WithCaption("错误");
        meal->Press(PaymentKey::Close);
        EXPECT_EQ(meal->Result(), PaymentScreenResult::Open);
        EXPECT_EQ(meal->RefundAttempts(), attempt);
        // The close key must be usable again after a failed attempt, including one that ended in
        // an exception; otherwise the screen could not be left.
        EXPECT_TRUE(meal->State().Key(PaymentKey::Close).Enabled);
    }
    // The fourth press meets no question and calls no refund, as three attempts are used up; it
    // closes with Cancel. The list of three calls also shows that neither the Douyin card nor the
    // declined offer reached the refunds.
    meal->Press(PaymentKey::Close);
    EXPECT_EQ(meal->Result(), PaymentScreenResult::Cancel);
    EXPECT_EQ(refunds.Calls, (std::vector<std::string>(3, "meal:餐卡")));
    EXPECT_TRUE(prompt.AllAnswered());

    // a refund that goes through closes at once; a partner refund that raises shows its text
    auto refunded = Screen(MakeOrder({{100, 20}}));
    Pay(refunded->Session().Order(), "餐卡", 20);
    refunds.Answers = {1};
    prompt.ExpectConfirm(offer).Answer(true);
    refunded->Press(PaymentKey::Close);
    EXPECT_EQ(refunded->Result(), PaymentScreenResult::Cancel);
    EXPECT_NE(LogText().find("支付窗体退出，完成退款餐卡支付"), std::string::npos);

    // Declared before the screen that uses it, so it is destroyed after it; its own list keeps
    // this call apart from the meal card calls.
    ScriptedRefunds raising;
    raising.Answers = {-1};
    PaymentScreenModel partner(ScreenParts(&raising), MakeOrder({{100, 20}}));
    partner.Show();
    // The order's source and the start of the tender's name agree, and the bill number set below
    // is passed on as the first argument of the partner refund.
    partner.Session().Order().OrderSource = "企业";
    Pay(partner.Session().Order(), "企业-第三方支付", 20).PaymentBillNo = "R-1";
    prompt.ExpectConfirm("当前单据存在第三方支付，是否要退款处理？").Answer(true);
    prompt.Expect(PromptKind::SystemBox, "第三方支付退款失败：网络错误");
    partner.Press(PaymentKey::Close);
    EXPECT_EQ(partner.Result(), PaymentScreenResult::Open);
    EXPECT_EQ(raising.Calls, std::vector<std::string>{"partner:R-1:企业-第三方支付"});
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(PaymentScreenTest, ACashSalePaidThroughTheEntryIsStoredAndHandedBackAndEscLeavesTheOrderAlone)
{
    // The first function supplies the parts, the second plays the cashier on the screen the entry
    // has created. The entry shows the screen itself: the device calls start with the total
    // although nobody here calls Show.
    checkout::TouchPaymentEntry entry([this] { return ScreenParts(); },
                                      [](PaymentScreenModel &screen) {
                                          screen.Press(PaymentKey::Cash);
                                          screen.Press(PaymentKey::Pay);
                                      });
    std::unique_ptr<model::TPosOrder> order = MakeOrder({{100, 20}, {200, 30.40}, {300, 18}});
    // Kept as a bare address so that the order handed back can be compared with the one handed in.
    const model::TPosOrder *given = order.get();
    dialogs.Cash = {"100"};
    ASSERT_TRUE(entry.ShowTouchPayment(order, ""));
    ASSERT_TRUE(order);
    EXPECT_EQ(order.get(), given) << "settled in place: the screen made no copy of its own";
    EXPECT_FALSE(order->OrderNo.empty());
    EXPECT_EQ(Orders(), 1);
    EXPECT_EQ(Payments(), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_order_detail WHERE order_no = '" + order->OrderNo + "'"), 3);
    ASSERT_EQ(PaymentCount(*order), 1);
    EXPECT_DOUBLE_EQ(PaymentAt(*order, 0).PaymentReceive, 100);
    EXPECT_NEAR(PaymentAt(*order, 0).PaymentMoney, 68.40, 1e-9);
    EXPECT_NEAR(PaymentAt(*order, 0).PaymentChange, 31.60, 1e-9);
    // The exact order counts: the total on opening, then the drawer, then the change 100 - 68.40 =
    // 31.60, and last the paid line with change and amount received.
    EXPECT_EQ(devices.Calls, (std::vector<std::string>{"total:68.40", "drawer", "change:31.60", "paid:31.60/100.00"}));
    EXPECT_EQ(receipts.Printed, std::vector<std::string>{order->OrderNo});

    // Esc before any tender: nothing stored; the screen worked on the caller's order itself (no
    // copy of its own) and hands that order back
    const model::TPosOrder *worked = nullptr;
    checkout::TouchPaymentEntry leaving([this] { return ScreenParts(); },
                                        [&worked](PaymentScreenModel &screen) {
                                            // Just the address is kept and compared after the
                                            // entry has returned; the screen itself may be gone by
                                            // then.
                                            worked = &screen.Session().Order();
                                            screen.Press(PaymentKey::Close);
                                        });
    std::unique_ptr<model::TPosOrder> kept = MakeOrder({{100, 20}});
    const model::TPosOrder *keptPointer = kept.get();
    EXPECT_FALSE(leaving.ShowTouchPayment(kept, ""));
    EXPECT_EQ(worked, keptPointer);
    EXPECT_EQ(kept.get(), keptPointer);
    EXPECT_EQ(PaymentCount(*kept), 0);
    // Still the one order of the first sale, so leaving the second screen stored nothing.
    EXPECT_EQ(Orders(), 1);
}

} // namespace
} // namespace checkouttest
