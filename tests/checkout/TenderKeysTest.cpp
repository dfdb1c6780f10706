// The other-payment and on-account dialogs: the type list over configured types, the fixed
// name, the checks of OK, the client read, the credit rules and the card password; and the
// payment screen's keys that open them, with their checks before and after the dialog.
#include "CheckoutFixture.h"
#include "OperationLogs.h"
#include "ScriptedDialogs.h"
#include "checkout/payment/PaymentScreenModel.h"
#include "checkout/partners/PartnerRefunds.h"
#include "checkout/ports/IPosClientReader.h"
#include "checkout/tender/OtherPayInputModel.h"
#include "checkout/tender/SignInputModel.h"
#include "params/session/Guards.h"
#include "params/session/Privileges.h"
#include "support/DeviceFakes.h"

#include <gtest/gtest.h>

namespace checkouttest {
namespace {

using checkout::AmountOk;
using checkout::OtherPayInputModel;
using checkout::SignInputModel;
using testsupport::PromptKind;

// Fixture for the two dialogs, shown directly or opened by the payment screen's keys. A test
// changes clients.Client, the parameter lists or the order first and then shows the dialog;
// prompts are scripted before the call that raises them, and AllAnswered() tells whether each was
// used.
class TenderKeysTest : public TenderTest
{
protected:
    void SetUp() override
    {
        TenderTest::SetUp();
        state.Rights = &rights;
        auto user = CashierWithRights({"签单"});
        // The copy has to be taken here, because the original user is moved into the ActiveAppUser
        // list two lines further down.
        state.User = std::shared_ptr<const model::TAppUser>(params::testing::Copy(*user));
        auto list = std::make_unique<model::TAppUserArray>();
        list->Add(std::move(user));
        PutList("ActiveAppUser", std::move(list));
        clients.Client.ClientFid = "CL-1";
        clients.Client.ClientName = "某单位";
        // Serves as the credit limit: the 150 order that Sign() builds goes over it by 50, which
        // is what brings up the credit rules.
        clients.Client.ClientBalance = 100;
        clients.Client.ClientCreditEnable = true;
    }
    void TearDown() override
    {
        // rights is a member of this class and is destroyed before the members of the base
        // fixture, so the pointer to it is dropped while it is still valid.
        state.Rights = nullptr;
        TenderTest::TearDown();
    }

    // The entry belongs to the list, so this has to be called before the list is moved into
    // PutList. With both flags left at their defaults, only the name can keep a type out of the
    // choices.
    void PutPaymentType(model::TPosPaymentTypeParamArray &list, const std::string &name, bool pos = true,
                        bool orderType = true)
    {
        model::TPosPaymentTypeParam *type = list.Add();
        type->PaymentTypeName = name;
        type->POSPaymentType = pos;
        type->POSOrderPaymentType = orderType;
    }
    // Puts a list with a single entry under the client parameter key. The credit table calls it
    // for each case, before the dialog is built.
    void PutClientParam(int controlType, const std::string &password = {})
    {
        auto list = std::make_unique<model::TPosClientParamArray>();
        model::TPosClientParam *param = list->Add();
        param->CreditControlType = controlType;
        param->CreditControlPW = password;
        PutList(params::cachekey::PosClientParam, std::move(list));
    }

    //! The on-account dialog over an order of 150 shown for client CL-1.
    std::unique_ptr<SignInputModel> Sign()
    {
        // The dialog works on these two members, and Ok fills *payment. A second Sign() replaces
        // both, so a dialog from an earlier call must not be used after it.
        order = MakeOrder({{100, 150}});
        order->OrderBalance = 150;
        payment = std::make_unique<model::TPayment>();
        payment->ClientFid = "CL-1";
        auto dialog = std::make_unique<SignInputModel>(*order, *payment, prompt, clients, scheduler,
                                                       [] { return std::string("MAC-1"); });
        // The client is read before Sign() returns. Client fields and a prompt about a failed read
        // must therefore be set before calling Sign(), while prompts raised by Ok can be scripted
        // afterwards.
        dialog->Show();
        return dialog;
    }

    params::TPrivileges rights{*lists, nullptr, false};
    FakeClients clients;
    // Delayed work runs only when a test calls Advance, so no test waits for real time.
    testsupport::ManualScheduler scheduler;
    std::unique_ptr<model::TPosOrder> order;
    std::unique_ptr<model::TPayment> payment;
};

TEST_F(TenderKeysTest, TheOtherPaymentListsOnlyTheTypesATillMayTakeForTheOrder)
{
    auto types = std::make_unique<model::TPosPaymentTypeParamArray>();
    PutPaymentType(*types, "购物卡");
    PutPaymentType(*types, "现金");                   // built in
    PutPaymentType(*types, "提货券", false);          // not a till type
    PutPaymentType(*types, "代金券", true, false);    // not for orders
    // Both flags are true for this type and for 餐卡 below, yet neither is offered: like 现金, they
    // are left out by name.
    PutPaymentType(*types, "第三方支付");
    PutPaymentType(*types, "餐卡");
    PutPaymentType(*types, "商场券");
    PutList(params::cachekey::PosPaymentTypeParams, std::move(types));

    auto sale = MakeOrder({{100, 30}});
    sale->OrderBalance = 30;
    // Of the seven configured types two are left: three fall out by name, one by its till flag and
    // one by its order flag.
    EXPECT_EQ(OtherPayInputModel::PaymentTypeChoices(*sale), (std::vector<std::string>{"购物卡", "商场券"}));
    // The order's own list only narrows the choices. 购物卡 goes because it is not named, and 储值卡 is
    // not added because no such type is configured. Clearing the list brings both choices back for
    // the dialog below.
    sale->SupportPaymentTypes = "商场券,储值卡";
    EXPECT_EQ(OtherPayInputModel::PaymentTypeChoices(*sale), (std::vector<std::string>{"商场券"}));
    sale->SupportPaymentTypes.clear();

    model::TPayment other;
    OtherPayInputModel dialog(*sale, other, prompt, {}, [] { return std::string("MAC-1"); });
    dialog.Show();
    // The dialog opens with the order's open balance as the amount and the first type already
    // chosen.
    EXPECT_EQ(dialog.EditText(), "30");
    EXPECT_EQ(dialog.Selected(), 0);
    prompt.Expect(PromptKind::SelectCombo).AnswerIndex(1);
    dialog.ChooseFromList();
    EXPECT_EQ(dialog.Selected(), 1);

    dialog.Choose(-1);
    EXPECT_EQ(dialog.Ok("30"), AmountOk::FocusBack);
    EXPECT_TRUE(dialog.ChoiceRed()) << "no type: the choice turns red and the dialog stays";
    dialog.Choose(1);
    EXPECT_FALSE(dialog.ChoiceRed());
    prompt.ExpectMessage("请检查支付方式[商场券]金额1000000.01是否有误。");
    EXPECT_EQ(dialog.Ok("1000000.01"), AmountOk::FocusBack);
    prompt.ExpectMessage("扣款金额只允许输入两位小数！");
    EXPECT_EQ(dialog.Ok("12.345"), AmountOk::FocusBack);
    // Zero is refused too, but no message is scripted for it: the dialog just stays open.
    EXPECT_EQ(dialog.Ok("0"), AmountOk::FocusBack);
    // 50 handed over against a balance of 30: 30 is booked as money and as paid, and the other 20
    // becomes change.
    ASSERT_EQ(dialog.Ok("50"), AmountOk::Closed);
    EXPECT_EQ(other.PaymentPayBy, "商场券");
    EXPECT_DOUBLE_EQ(other.PaymentMoney, 30);
    EXPECT_DOUBLE_EQ(other.PaymentChange, 20);
    EXPECT_DOUBLE_EQ(other.PaymentPaid, 30);
    EXPECT_EQ(other.PaymentMachine, "MAC-1");
    EXPECT_EQ(other.AccountBankNum, 22);

    // a configured key's fixed name needs no choice
    model::TPayment fixed;
    // The fixed name is not among the configured types, and Ok still accepts it.
    OtherPayInputModel key(*sale, fixed, prompt, "美团券");
    key.Show();
    EXPECT_FALSE(key.ChoiceVisible());
    ASSERT_EQ(key.Ok("10"), AmountOk::Closed);
    EXPECT_EQ(fixed.PaymentPayBy, "美团券");
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(TenderKeysTest, OnAccountFollowsTheClientsCreditRulesAndItsCardPassword)
{
    // One row of the credit table: remindType goes to the client, controlType to the client
    // parameter, script lists the prompts Ok must raise, and ok is its expected result.
    struct Case
    {
        const char *name;
        int remindType;
        int controlType;
        std::function<void()> script;
        AmountOk ok;
    };
    const std::string over = "签单总累计金额[150.00]已超过信用额度[100.00]，是否继续！";
    const std::string refused = "签单总累计金额[150.00]不能超过信用额度[100.00]！";
    // The client's remind type goes before the parameter's control type. Remind 1 asks although
    // control 0 alone refuses, and remind 2 refuses although control 1 alone asks. With remind 0
    // the control type decides: 0 refuses, 1 asks, 2 wants the password, 3 lets the amount through
    // without a prompt.
    const std::vector<Case> cases = {
        {"remind 1, Yes", 1, 0, [&] { prompt.ExpectConfirm(over).Answer(true); }, AmountOk::Closed},
        {"remind 1, No", 1, 0, [&] { prompt.ExpectConfirm(over).Answer(false); }, AmountOk::FocusBack},
        {"remind 2", 2, 1, [&] { prompt.ExpectMessage(refused); }, AmountOk::FocusBack},
        {"control 0", 0, 0, [&] { prompt.ExpectMessage(refused); }, AmountOk::FocusBack},
        {"control 1", 0, 1, [&] { prompt.ExpectConfirm(over).Answer(true); }, AmountOk::Closed},
        {"control 2, right password", 0, 2,
         [&] { prompt.Expect(PromptKind::InputPassword, "请输入超额密码").Answer("8888"); }, AmountOk::Closed},
        {"control 2, wrong password", 0, 2,
         [&] {
             // 1234 differs from the 8888 set by PutClientParam, so an error message follows the
             // password prompt. A cancelled prompt, in the next row, also keeps the dialog open
             // but shows no message.
             prompt.Expect(PromptKind::InputPassword, "请输入超额密码").Answer("1234");
             prompt.ExpectMessage("密码错误！");
         },
         AmountOk::FocusBack},
        {"control 2, cancelled", 0, 2, [&] { prompt.Expect(PromptKind::InputPassword).Cancel(); }, AmountOk::FocusBack},
        {"control 3", 0, 3, [] {}, AmountOk::Closed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clients.Client.ClientCreditRemindType = c.remindType;
        PutClientParam(c.controlType, "8888");
        auto dialog = Sign();
        // Runs after Sign(), since these prompts belong to Ok and not to showing the dialog.
        c.script();
        EXPECT_EQ(dialog->Ok("150"), c.ok);
        EXPECT_TRUE(prompt.AllAnswered());
        if (c.ok == AmountOk::Closed) {
            EXPECT_EQ(payment->PaymentPayBy, "签单");
            EXPECT_DOUBLE_EQ(payment->PaymentMoney, 150);
            // Nothing is received on account: the whole 150 is owed in PaymentBalance and
            // PaymentPaid stays 0.
            EXPECT_DOUBLE_EQ(payment->PaymentPaid, 0);
            EXPECT_DOUBLE_EQ(payment->PaymentBalance, 150);
            EXPECT_EQ(payment->ClientFid, "CL-1");
        }
    }
}

TEST_F(TenderKeysTest, OnAccountShowsTheClientAndRefusesWithoutItsRecord)
{
    clients.Client.ClientSettlementType = "指定帐期";
    clients.Client.ClientSettlePeriod = 30;
    state.Online = true;
    auto dialog = Sign();
    // The pad is off right after Show and comes on through delayed work, which the scheduler runs
    // when advanced by 100 ms.
    EXPECT_FALSE(dialog->PadEnabled());
    scheduler.Advance(std::chrono::milliseconds(100));
    EXPECT_TRUE(dialog->PadEnabled());
    EXPECT_EQ(dialog->ClientName(), "某单位");
    EXPECT_EQ(dialog->CreditText(), "100.00");
    EXPECT_EQ(dialog->SignTotalText(), "123.40");
    // With 指定帐期 the date is worked out, today plus the client's 30 days, and the cashier cannot
    // change it.
    EXPECT_EQ(dialog->PaymentDate(), core::IncDay(core::DateOf(now), 30));
    EXPECT_FALSE(dialog->PaymentDateEditable());
    dialog->EditPaymentDate(); // not "临时指定": nothing asked

    clients.Client.ClientCreditEnable = false;
    prompt.ExpectMessage("签单金额只允许输入两位小数！");
    EXPECT_EQ(dialog->Ok("12.345"), AmountOk::FocusBack);

    // the client's card password: the dialog waits for it
    clients.Client.ClientCheckSign = true;
    clients.Client.ClientPassword = "246810";
    // This settlement type opens the date for editing. The period of 30 is still set on the
    // client, but the date picked by hand is the one that reaches the payment.
    clients.Client.ClientSettlementType = "临时指定";
    auto checked = Sign();
    EXPECT_TRUE(checked->PaymentDateEditable());
    prompt.Expect(PromptKind::InputDate).Answer(core::EncodeDate(2024, 4, 15));
    checked->EditPaymentDate();
    prompt.Expect(PromptKind::InputPassword).Answer("000000");
    prompt.ExpectMessage("密码错误！");
    EXPECT_EQ(checked->Ok("20"), AmountOk::FocusBack);
    // The same dialog asks again after a wrong password, so a retry needs neither a new dialog nor
    // a new client read.
    prompt.Expect(PromptKind::InputPassword).Answer("246810");
    EXPECT_EQ(checked->Ok("20"), AmountOk::Closed);
    EXPECT_EQ(payment->PaymentDate, core::EncodeDate(2024, 4, 15));

    // a failed read: its error shown and OK refused
    clients.Failure = "连接超时";
    // Scripted before Sign(), because the read fails while the dialog is being shown. The text is
    // the fixed message followed by the reader's error; the later refusal by Ok carries only the
    // fixed part.
    prompt.Expect(PromptKind::CloseOnly, "远程客户读取失败连接超时");
    auto unread = Sign();
    EXPECT_EQ(unread->Client(), nullptr);
    prompt.Expect(PromptKind::CloseOnly, "远程客户读取失败");
    EXPECT_EQ(unread->Ok("20"), AmountOk::FocusBack);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(TenderKeysTest, TheOtherAndOnAccountKeysCheckTheirGatesAndAppendWhatTheDialogFilled)
{
    auto types = std::make_unique<model::TPosPaymentTypeParamArray>();
    for (const char *name : {"现金", "签单", "购物卡", "商场券"})
        PutPaymentType(*types, name);
    PutList(params::cachekey::PosPaymentTypeParams, std::move(types));
    ScriptedDialogs dialogs;
    checkout::PartnerRefunds refunds{{}};
    // Builds and shows a fresh screen that takes over the sale. Without clients, neither the
    // reader nor the scheduler is handed over, and the on-account key is then not shown.
    auto screenOf = [&](std::unique_ptr<model::TPosOrder> sale, bool withClients = true) {
        checkout::PaymentScreenParts parts{Parts(), dialogs, refunds};
        if (withClients) {
            parts.Clients = &clients;
            parts.Scheduler = &scheduler;
        }
        auto screen = std::make_unique<checkout::PaymentScreenModel>(std::move(parts), std::move(sale));
        screen->Show();
        return screen;
    };
    // Gives each payment as name:amount with two decimals. An order whose payment array was never
    // created counts as having no payments.
    auto payments = [](const checkout::PaymentScreenModel &screen) {
        std::vector<std::string> names;
        if (const model::TPaymentArray *list = screen.Session().Order().PeekPaymentArray())
            for (int i = 0; i < list->Count(); ++i)
                names.push_back((*list)[i]->PaymentPayBy + ":" + core::Format("%.2f", (*list)[i]->PaymentMoney));
        return names;
    };

    // other payment: no type chosen turns the choice red and the dialog stays; a coupon that
    // does not take the chosen type drops the payment after OK
    auto sale = MakeOrder({{100, 50}});
    model::TPosOrderDetail &coupon = CouponLine(*sale, "周末券", 5);
    // 商场券 is missing here, so choosing it must clash with the coupon, while 购物卡 passes.
    coupon.OrderDetailCouponPaymentTypes = "现金,购物卡";
    auto other = screenOf(std::move(sale));
    ASSERT_TRUE(other->State().Key(checkout::PaymentKey::OtherPaymentType).Usable());
    // Two rounds in one dialog: no choice with OK at 10, which keeps it open, then index 1, 商场券,
    // with OK at 10, which closes it. The coupon check comes only after that, so one dialog is
    // shown and no payment is kept.
    dialogs.Other = {"#-1", "10", "#1", "10"};
    prompt.ExpectMessage("消费券[周末券]不支持与支付方式[商场券]同时使用！");
    other->Press(checkout::PaymentKey::OtherPaymentType);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_TRUE(payments(*other).empty());
    ASSERT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_EQ(dialogs.Shown[0].substr(dialogs.Shown[0].rfind('/')), "/购物卡,商场券");
    dialogs.Other = {"#0", "10"};
    other->Press(checkout::PaymentKey::OtherPaymentType);
    EXPECT_EQ(payments(*other), std::vector<std::string>{"购物卡:10.00"});
    EXPECT_EQ(other->State().Rows.size(), 1u) << "the screen refreshed";
    // with cash rounding nothing follows cash, the other payment neither
    Sale().EnableCashRound = true;
    auto rounded = screenOf(MakeOrder({{100, 20}}));
    dialogs.Cash = {"10"};
    rounded->Press(checkout::PaymentKey::Cash);
    prompt.ExpectMessage("[现金]支付方式必须最后录入！");
    // The refusal comes before any dialog opens, so nothing is scripted in dialogs.Other.
    rounded->Press(checkout::PaymentKey::OtherPaymentType);
    EXPECT_EQ(payments(*rounded), std::vector<std::string>{"现金:10.00"});
    EXPECT_TRUE(prompt.AllAnswered());
    // Switched off again so that the on-account screens below are not bound by the cash-last rule.
    Sale().EnableCashRound = false;

    // on account: practice mode, the order's client, once only
    auto forClient = [&] {
        auto sale150 = MakeOrder({{100, 150}});
        sale150->ClientFid = "CL-1";
        sale150->GetPosClient()->ClientFid = "CL-1";
        return sale150;
    };
    EXPECT_FALSE(screenOf(forClient(), false)->State().Key(checkout::PaymentKey::Sign).Shown())
        << "no client records, no key";
    auto noClient = screenOf(MakeOrder({{100, 150}}));
    EXPECT_FALSE(noClient->State().Key(checkout::PaymentKey::Sign).Usable());
    // This flag lives outside the fixture, so it is set back right after the key press; otherwise
    // the sales below would be refused as practice.
    params::PracticeMode().store(true);
    auto practice = screenOf(forClient());
    prompt.Expect(PromptKind::Tip, "当前为【练习模式】，无法操作此功能，请退出练习模式后再使用！");
    practice->Press(checkout::PaymentKey::Sign);
    params::PracticeMode().store(false);
    EXPECT_TRUE(payments(*practice).empty());

    auto sign = screenOf(forClient());
    // Only 100 of the 150 is signed, so 50 is still open at the second press. That press is
    // refused because 签单 is already entered, not because the order is paid.
    dialogs.Sign = {"100"};
    sign->Press(checkout::PaymentKey::Sign);
    ASSERT_EQ(payments(*sign), std::vector<std::string>{"签单:100.00"});
    const model::TPayment &onAccount = *sign->Session().Order().PeekPaymentArray()->GetItems(0);
    EXPECT_EQ(onAccount.ClientFid, "CL-1");
    EXPECT_EQ(onAccount.AccountBankNum, 0);
    EXPECT_EQ(onAccount.ShiftTableNum, shiftNum);
    // The order carries only the client's id; the name shown comes from the record read through
    // clients.
    EXPECT_EQ(dialogs.Shown.back(), "sign:150.00/某单位");
    EXPECT_EQ(clients.Asked.back(), "CL-1");
    prompt.Expect(PromptKind::Tip, "收款方式[签单]只能输入一次。");
    sign->Press(checkout::PaymentKey::Sign);
    EXPECT_EQ(payments(*sign).size(), 1u);
    // a cancelled dialog adds nothing
    auto cancelled = screenOf(forClient());
    dialogs.Sign = {"<esc>"};
    cancelled->Press(checkout::PaymentKey::Sign);
    EXPECT_TRUE(payments(*cancelled).empty());
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
} // namespace checkouttest
