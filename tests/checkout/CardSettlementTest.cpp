// The card settlement on the template database: the sale stored with its card payment and the
// card debited once through the settlement commit, the zero bill, the chain card, the balance
// dialogue and its partial payment, the remote check of chip cards, the password, and what a
// failed, reversed or raising debit leaves.
#include "CardSettlementFixture.h"
#include "checkout/ports/ISpeechPrompt.h"
#include "checkout/session/CheckoutEntries.h"
#include "core/Exception.h"
#include "model/StateOps.h"
#include "model/memberdto.h"

#include <gtest/gtest.h>

namespace checkouttest {
namespace {

using testsupport::PromptKind;

// Runs the card settlement against the template database and compares its answer (1 settled, 0 not
// settled, -1 rest left to other tenders) with the rows stored, the debits recorded, the prompts
// shown and the log. Tests lay a card, queue the prompts they expect, build an order and call
// PayByCard, or build the flow themselves when it needs extra parts. The card must be laid and the
// prompts queued before the call. Tests that loop over cases share one database and one debit
// list, so they measure differences from counts taken beforehand.
class CardSettlementTest : public CardSettlementFixtureTest
{
protected:
    // Returns one payment column as text, with an empty string for NULL. The query has no WHERE
    // clause, so it suits a test that stores a single payment. The name is pasted straight into
    // the SQL, so callers pass a literal column name.
    std::string Column(const std::string &column)
    {
        std::string value;
        soci::indicator ind = soci::i_ok;
        Session() << "SELECT CAST(" + column + " AS VARCHAR(60)) FROM payment",
            soci::into(value, ind);
        localdb::FinishAutoStatement(Session(), true);
        return ind == soci::i_null ? std::string() : value;
    }
    // Collects the caption and the text of both progress kinds in the order shown, so a test can
    // look for a step without knowing which of the two carries it.
    std::vector<std::string> ProgressSteps() const
    {
        std::vector<std::string> steps;
        for (const auto &shown : prompt.Shown())
            if (shown.kind == PromptKind::Progress || shown.kind == PromptKind::ProgressStep) {
                steps.push_back(shown.caption);
                steps.push_back(shown.text);
            }
        return steps;
    }
};

TEST_F(CardSettlementTest, AMagneticCardPaysTheBillTheSaleIsStoredThenDebitedOnceAndPrinted)
{
    ServerCard(5, 100);
    TypeCard(5);
    auto order = Order({{100, 10}, {200, 10}, {300, 10}});

    EXPECT_EQ(PayByCard(*order), 1);

    EXPECT_EQ(Orders(), 1);
    EXPECT_EQ(Payments(), 1);
    EXPECT_EQ(Column("payment_pay_by"), "储值卡");
    EXPECT_EQ(Column("payment_auditor"), "卡结账");
    EXPECT_EQ(Column("payment_acct_no"), "磁条卡");
    // Compared in hundredths as an integer, 30.00 becoming 3000, which avoids comparing fractions.
    EXPECT_EQ(Scalar("SELECT CAST(payment_money * 100 AS INTEGER) FROM payment"), 3000);
    EXPECT_EQ(debits, std::vector<std::string>{"5:30.00:磁条卡"})
        << "debited with the card read, once";
    EXPECT_EQ(forms, 0);
    EXPECT_EQ(receipts.Printed.size(), 1u);
    EXPECT_EQ(order->OrderPrintedNum, "620000005") << "the card went onto the order";
    ASSERT_NE(order->PeekPaymentArray(), nullptr);
    EXPECT_EQ(order->PeekPaymentArray()->Count(), 1) << "the order carries the stored payments";
    EXPECT_EQ(passwords.size(), 0u) << "no password asked without ConsumeNeedPassword";
    const auto steps = ProgressSteps();
    EXPECT_NE(std::find(steps.begin(), steps.end(), "正在进行卡结算"), steps.end());
    EXPECT_NE(std::find(steps.begin(), steps.end(), "正在进行卡扣款"), steps.end());
    EXPECT_NE(std::find(steps.begin(), steps.end(), "正在打印结账小票"), steps.end());

    // neither the printed number nor the password reaches the log
    const std::string logText = LogText();
    EXPECT_EQ(logText.find("620000005"), std::string::npos);
    EXPECT_EQ(logText.find(kCardPassword), std::string::npos);
    // The masked form keeps the last four digits: 620000005 has nine, so five stars and 0005
    // remain.
    EXPECT_NE(logText.find("ID卡录入：*****0005"), std::string::npos);
}

// The customer hears what the card paid before the receipt comes out, and a save the database
// refuses is the card settlement's own failure ("卡支付失败："), with no card debited.
TEST_F(CardSettlementTest, TheVoiceComesBeforeTheReceiptAndAFailedSaveIsACardPaymentsFailure)
{
    // Notes how many receipts were out at the moment of speaking. "receipts 0" therefore proves
    // that the voice came first, which the final counts alone could not show.
    class Speech final : public checkout::ISpeechPrompt
    {
    public:
        explicit Speech(const RecordingReceipts &receipts) : m_receipts(receipts) {}
        bool IsSpeechAvailable() const override { return true; }
        void Speak(const std::string &text) override
        {
            Spoken.push_back(text + " / receipts " + std::to_string(m_receipts.Printed.size()));
        }
        std::vector<std::string> Spoken;

    private:
        const RecordingReceipts &m_receipts;
    } speech(receipts);
    // The fixture's PayByCard sets no speech, so this builds the flow from parts with the voice
    // switched on.
    auto pay = [&](model::TPosOrder &order) {
        checkout::CardSettlementParts parts = FlowParts();
        parts.VoiceSpeak = true;
        parts.Speech = &speech;
        checkout::CardSettlementFlow flow(parts, order);
        return flow.PayByCard("");
    };

    ServerCard(5, 100);
    TypeCard(5);
    auto paid = Order({{100, 10}, {200, 10}, {300, 10}});
    EXPECT_EQ(pay(*paid), 1);
    EXPECT_EQ(receipts.Printed.size(), 1u);
    EXPECT_EQ(speech.Spoken, std::vector<std::string>{"储值卡消费30.00元 / receipts 0"});

    Exec("CREATE EXCEPTION test_refused 'refused by the test'");
    // Makes the database refuse any payment row. It is created only after the first sale, which it
    // would have stopped as well.
    Exec("CREATE TRIGGER test_payment_insert FOR payment BEFORE INSERT AS BEGIN EXCEPTION test_refused; END");
    TypeCard(5);
    auto refused = Order({{100, 10}});
    prompt.Expect(PromptKind::SystemBox, "卡支付失败：数据库保存失败").WithCaption("错误");
    EXPECT_EQ(pay(*refused), 0);
    EXPECT_TRUE(prompt.AllAnswered());
    // The debit follows the save, so a sale the database refuses does not reach the card.
    EXPECT_EQ(debits.size(), 1u) << "only the first sale's card was debited";
    EXPECT_NE(LogText().find("卡支付失败："), std::string::npos);
    // The level tag is part of the search because 支付失败： on its own also occurs inside 卡支付失败：,
    // which the line above requires.
    EXPECT_EQ(LogText().find("[ERROR] 支付失败："), std::string::npos);
}

TEST_F(CardSettlementTest, SettlementOutcomesOnTheDatabase)
{
    struct Case
    {
        const char *what;
        // Run inside the loop just before the payment, so each case lays its card and queues its
        // prompts only when its turn comes.
        std::function<std::unique_ptr<model::TPosOrder>()> arrange;
        int result;
        long long stored;
        const char *payBy;
        const char *auditor;
        std::size_t debits;
    };
    int chainCard = 0;
    // Takes the place of the chain's own save and counts its calls. The count of 1 at the end
    // shows that just one of the four cases went there.
    services.Register(
        checkout::service::SaveQzqzCardConsumes,
        [&chainCard](checkout::AfterCommitCall &) {
            ++chainCard;
            return checkout::SlotResult{};
        },
        true);
    const std::vector<Case> cases{
        {"a zero bill is settled in cash",
         [this] {
             // The card is laid and read, yet the payment is stored as cash and nothing is
             // debited, because the bill is 0.
             ServerCard(5, 100);
             TypeCard(5);
             prompt
                 .ExpectConfirm(
                     "0元账单确定现金结算吗？\r\n点击【确定】继续结算，点击【取消】取消本次结算。")
                 .Answer(true);
             return Order({{100, 0}});
         },
         1,
         1,
         "现金",
         "现金0元账单",
         0},
        {"the chain's card is saved at the chain, not debited here",
         [this] {
             // Card user number -2 is what has this sale settled as the chain's card.
             ServerCard(-2, 100);
             TypeCard(-2);
             return Order({{100, 10}});
         },
         1,
         1,
         "Zinnow储值卡",
         "卡结账",
         0},
        {"a never-used card cannot take a return",
         [this] {
             auto &card = ServerCard(6, 0);
             // With both counts at 0 the card has no history and the return is refused. Card 7
             // below also has a zero balance but keeps its counts of 1, and its return goes
             // through.
             card.CardUserDepositCount = card.CardUserConsumeCount = 0;
             TypeCard(6);
             prompt.ExpectMessage("当前会员卡无余额，不能反消费！");
             return Order({{100, -10}});
         },
         0,
         0,
         nullptr,
         nullptr,
         0},
        {"a card that was used is debited with the return",
         [this] {
             ServerCard(7, 0);
             TypeCard(7);
             // A return of 10.00 asks nothing of the balance, so a card holding 0 passes and is
             // still debited once, with the negative amount.
             return Order({{100, -10}});
         },
         1,
         1,
         "储值卡",
         "卡结账",
         1},
    };
    for (const Case &c : cases) {
        // The counts are taken before arrange because earlier cases have already left orders and
        // debits behind.
        const long long before = Orders();
        const std::size_t debitsBefore = debits.size();
        auto order = c.arrange();
        EXPECT_EQ(PayByCard(*order), c.result) << c.what;
        EXPECT_EQ(Orders() - before, c.stored) << c.what;
        // A case without a payment name was refused and has no payment to look at. The others are
        // judged by the last payment on the order.
        if (c.payBy) {
            const auto &payment =
                *order->PeekPaymentArray()->GetItems(order->PeekPaymentArray()->Count() - 1);
            EXPECT_EQ(payment.PaymentPayBy, c.payBy) << c.what;
            EXPECT_EQ(payment.PaymentAuditor, c.auditor) << c.what;
        }
        EXPECT_EQ(debits.size() - debitsBefore, c.debits) << c.what;
        EXPECT_TRUE(prompt.AllAnswered()) << c.what;
    }
    EXPECT_EQ(chainCard, 1);
}

TEST_F(CardSettlementTest, AShortBalanceOpensTheBalanceDialogueByTheCashiersRight)
{
    // without the right: the texts only
    ServerCard(5, 20);
    TypeCard(5);
    auto order = Order({{100, 10}, {200, 10}, {300, 10}});
    prompt.ExpectMessage("当前卡内可用余额[20.00]不足以支付本次消费金额[30.00]！");
    EXPECT_EQ(PayByCard(*order), 0);

    // under the present-money rule the principal must cover its part too
    Sale().EnablePresentMoneyPayRate = true;
    // Of the 50.00, 45.00 is present money, so the principal is only 5.00. No present-money rate
    // is set in this test, and the message shows 0.00 of present money as payable; 5.00 falls
    // short of 30.00.
    ServerCard(6, 50).GetCardBalance()->CardBalancePresentMoney = 45;
    TypeCard(6);
    order = Order({{100, 10}, {200, 10}, {300, 10}});
    prompt.ExpectMessage("该卡可支付金额本金[5.00]赠金[0.00]不足以支付本次消费金额[30.00]！");
    EXPECT_EQ(PayByCard(*order), 0);
    // Switched off again so that the cases below meet the plain balance check and its texts.
    Sale().EnablePresentMoneyPayRate = false;

    // with the right: the three answers; a member level paying only by card offers two
    GrantCashier({"消费卡存款"});
    TypeCard(5);
    order = Order({{100, 10}, {200, 10}, {300, 10}});
    // With the card as the only tender allowed, leaving the rest to other tenders makes no sense.
    // The check on detail below shows that the dialogue was told of the limit.
    order->SupportPaymentTypes = "储值卡";
    // Answer 2 means the cashier leaves, so the result is 0 and the order is not settled.
    prompt.Expect(PromptKind::ConfirmThree, "卡内可用余额[20.00]不足以支付账单[30.00]。")
        .Answer(2.0);
    EXPECT_EQ(PayByCard(*order), 0);
    EXPECT_EQ(prompt.Shown().back().detail, "mode=储值卡");

    // the rest by other tenders: the card pays what it has, nothing is stored
    TypeCard(5);
    order = Order({{100, 10}, {200, 10}, {300, 10}});
    // The card gives its whole 20.00 and 10.00 stays open. The payment exists only on the order in
    // memory, and its auditor text differs from the 卡结账 of a full card settlement.
    prompt.Expect(PromptKind::ConfirmThree).Answer(3.0);
    EXPECT_EQ(PayByCard(*order), -1);
    ASSERT_EQ(order->PeekPaymentArray()->Count(), 1);
    EXPECT_DOUBLE_EQ(order->PeekPaymentArray()->GetItems(0)->PaymentMoney, 20);
    EXPECT_EQ(order->PeekPaymentArray()->GetItems(0)->PaymentAuditor, "会员卡结账");

    // a usable amount of 0.0001 adds no payment but still answers -1
    ServerCard(8, 0.0001);
    TypeCard(8);
    order = Order({{100, 10}, {200, 10}, {300, 10}});
    prompt.Expect(PromptKind::ConfirmThree).Answer(3.0);
    // -1 tells the caller that the rest is left to other tenders; it does not promise that a
    // payment was added, so callers must look at the order's payments themselves.
    EXPECT_EQ(PayByCard(*order), -1);
    // The payment array may not exist when nothing was added, so null and empty both count as 0.
    EXPECT_EQ(order->PeekPaymentArray() ? order->PeekPaymentArray()->Count() : 0, 0);
    EXPECT_EQ(Orders(), 0);
    EXPECT_TRUE(debits.empty());
}

TEST_F(CardSettlementTest, UnderThePresentMoneyRuleThePrincipalMustCoverWhatThePresentMoneyCannot)
{
    Sale().EnablePresentMoneyPayRate = true;
    // At a rate of 0.5 half of the bill may come from present money, whatever larger amount the
    // card holds.
    Sale().PresentMoneyPayRate = 0.5;
    GrantCashier({"消费卡存款"});
    struct Case
    {
        const char *what;
        double present;
        double answer;
        int result;
        double paid;
        double presentPaid;
    };
    // a bill of 40.00 may take 20.00 of present money; the card holds 50.00
    const std::vector<Case> cases{
        {"the principal covers the rest: settled", 20, 0, 1, 40, 20},
        {"the principal falls short: the card pays principal and present it may", 35, 3, -1, 35, 20},
        {"the principal falls short and the cashier leaves", 35, 2, 0, 0, 0},
    };
    int num = 30;
    for (const Case &c : cases) {
        ++num;
        ServerCard(num, 50).GetCardBalance()->CardBalancePresentMoney = c.present;
        TypeCard(num);
        // A case with answer 0 queues no prompt, because a card that covers the bill must settle
        // without the dialogue.
        if (c.answer > 0)
            prompt.Expect(PromptKind::ConfirmThree,
                          "该卡可支付金额本金[15.00]赠金[20.00]不足以支付账单本金[40.00]。")
                .Answer(c.answer);
        const long long stored = Orders();
        auto order = Order({{100, 10}, {200, 10}, {300, 10}, {100, 10}});
        EXPECT_EQ(PayByCard(*order), c.result) << c.what;
        // Only a full settlement stores an order; after -1 the sale waits for the other tenders.
        EXPECT_EQ(Orders() - stored, c.result == 1 ? 1 : 0) << c.what;
        const model::TPaymentArray *payments = order->PeekPaymentArray();
        if (c.paid > 0) {
            // ASSERT, not EXPECT, because the next lines dereference the payment.
            ASSERT_TRUE(payments && payments->Count() == 1) << c.what;
            EXPECT_DOUBLE_EQ(payments->GetItems(0)->PaymentMoney, c.paid) << c.what;
            EXPECT_DOUBLE_EQ(payments->GetItems(0)->PaymentPresentMoney, c.presentPaid) << c.what;
        } else {
            EXPECT_EQ(payments ? payments->Count() : 0, 0) << c.what;
        }
        EXPECT_TRUE(prompt.AllAnswered()) << c.what;
    }
}

TEST_F(CardSettlementTest, TheRemoteCheckOfChipCardsInLocalDataMode)
{
    int checks = 0;
    std::function<std::unique_ptr<model::TCardUserCheckResult>()> answer;
    bool online = true;
    auto flowParts = [&] {
        auto parts = FlowParts();
        parts.RemoteCheck = [&](const model::TCardUser &card) {
            ++checks;
            // The bill must be on the card before the remote check is asked, so the server can
            // judge the amount.
            EXPECT_DOUBLE_EQ(card.CardUserTotalInvoice, 30);
            return answer();
        };
        // Writes to the local flag and leaves state.Online alone, so the loop keeps control of
        // which cases run offline.
        parts.SetOnline = [&online](bool value) { online = value; };
        return parts;
    };
    auto checked = [](bool result, bool warning, const std::string &text) {
        auto check = std::make_unique<model::TCardUserCheckResult>();
        check->CheckResult = result;
        check->Warnning = warning;
        check->CheckMsg = text;
        return check;
    };
    struct Case
    {
        const char *what;
        double minimum;
        bool offline;
        std::function<std::unique_ptr<model::TCardUserCheckResult>()> answer;
        std::vector<std::pair<PromptKind, std::string>> prompts;
        // The answer given to each prompt of the case; with false, the warning is declined.
        bool confirm;
        int result;
        int checks;
    };
    // The bill is 30.00 in every case. A minimum of 30.01 lies a full 0.01 above it and skips the
    // check, while 30.009 lies only 0.009 above it and is checked. A minimum of 0 always asks for
    // the check, yet the offline case still counts 0 because the settlement stops before calling
    // the server.
    const std::vector<Case> cases{
        {"W exactly 0.01 below the minimum: not checked", 30.01, false, nullptr, {}, false, 1, 0},
        {"0.009 below: checked and fine",
         30.009,
         false,
         [&] { return checked(true, false, ""); },
         {},
         false,
         1,
         1},
        {"offline",
         0,
         true,
         nullptr,
         {{PromptKind::Message, "当前网络不通畅，无法进行远程校验会员卡，请在网络连通后再试！"}},
         false,
         0,
         0},
        {"a warning the cashier declines",
         0,
         false,
         [&] { return checked(false, true, "卡余额异常"); },
         {{PromptKind::Confirm, "卡余额异常，确定要继续？"}},
         false,
         0,
         1},
        {"a refusal",
         0,
         false,
         [&] { return checked(false, false, "卡已冻结"); },
         {{PromptKind::Message, "会员卡远程校验不通过：卡已冻结"}},
         false,
         0,
         1},
        {"a dropped connection switches the till offline",
         0,
         false,
         []() -> std::unique_ptr<model::TCardUserCheckResult> {
             // A lost connection ends the settlement with the error text in brackets, and nothing
             // is stored or debited.
             throw core::EROException("与服务器的连接被重置");
         },
         {{PromptKind::Message, "远程校验会员卡失败！\r\n[与服务器的连接被重置]"}},
         false,
         0,
         1},
    };
    int num = 10;
    for (const Case &c : cases) {
        ++num;
        platform::TCardData data = ChipCard(num, platform::cardstate::Issued, 100);
        // The chip's serial number, written in decimal, becomes the physical number on the server,
        // so both describe the same card. ServerCard alone would have left "PH11" for card 11.
        ServerCard(num, 100).CardUserPhysicalNum = std::to_string(data.SerialNo);
        smart.LayCard(data);
        SetCardParameter(
            [&c](model::TCardParameter &p) { p.ConsumeChechRemoteMinMoney = c.minimum; });
        state.Online = !c.offline;
        // The RemoteCheck lambda refers to this variable, so it must be set before the payment
        // starts. Cases that expect no check leave it empty.
        answer = c.answer;
        for (const auto &[kind, text] : c.prompts)
            prompt.Expect(kind, text).Answer(c.confirm);
        const int before = checks;
        const long long stored = Orders();
        auto order = Order({{100, 10}, {200, 10}, {300, 10}});
        checkout::CardSettlementFlow flow(flowParts(), *order);
        EXPECT_EQ(flow.PayByCard("IC卡"), c.result) << c.what;
        if (c.result == 0) {
            // a refusal of the check leaves the order with its card and nothing paid or stored
            EXPECT_EQ(order->OrderCardUserNum, num) << c.what;
            EXPECT_EQ(order->PeekPaymentArray() ? order->PeekPaymentArray()->Count() : 0, 0)
                << c.what;
            EXPECT_EQ(Orders(), stored) << c.what;
        } else {
            EXPECT_EQ(debits.back(), core::Format("%d:30.00:IC卡:chip", num))
                << "the chip card's data goes to the debit";
        }
        EXPECT_EQ(checks - before, c.checks) << c.what;
        EXPECT_TRUE(prompt.AllAnswered()) << c.what;
        // Clears the field so that the next case finds only its own card on the reader.
        smart.Field().RemoveCards();
    }
    // The flag starts as true and changes only through SetOnline, so false here proves that the
    // settlement switched the till offline.
    EXPECT_FALSE(online);
    state.Online = true;
}

TEST_F(CardSettlementTest, AChipCardSwitchedToAnElectronicCardPaysAsTheElectronicCardAfterOneRestart)
{
    std::vector<std::string> switches;
    ports.GetCardPrintedNum = [](const platform::TCenterData &centre, std::string &printed) {
        printed = centre.PrintedNum;
        return true;
    };
    // Gives the old card the number 9 as its new identity, and refuses for card 6. The request is
    // recorded before the refusal, so the failed switch appears in the list too.
    ports.SwitchOriginalMemberCard = [&switches](const platform::TCardData &data,
                                                 std::string &printed,
                                                 int &cardUserNum,
                                                 const std::string &medium) {
        switches.push_back(std::to_string(data.CenterData.CardUserNum) + ">" + medium);
        if (data.CenterData.CardUserNum == 6)
            return false;
        printed = "620000009";
        cardUserNum = 9;
        return true;
    };
    struct Case
    {
        const char *what;
        int chipCard;
        bool formerSystem;
        int result;
        const char *debit;
        const char *log;
    };
    // Card 5 keeps its numbers and is debited as 5. Card 7 comes from the former system, is
    // switched and is debited as 9. Card 6 cannot be switched, so nothing is stored. The debits
    // carry no ":chip": after the restart the sale runs as an electronic card, without the chip's
    // data.
    const std::vector<Case> cases{
        {"the card's own numbers", 5, false, 1, "5:10.00:磁条卡", "开始电子卡消费：*****0005"},
        {"a card of the former system gets new numbers",
         7,
         true,
         1,
         "9:10.00:磁条卡",
         "开始切换电子卡消费1：*****0009"},
        {"a former system's card whose switch fails", 6, true, 0, nullptr, nullptr},
    };
    // The switch answers with number 9, so the server must know that card before the loop starts.
    ServerCard(9, 100);
    for (const Case &c : cases) {
        ServerCard(c.chipCard, 100);
        smart.LayCard(ChipCard(c.chipCard, platform::cardstate::ECard, 100));
        ports.IsOriginalSystemCard = [&c](const std::string &book) {
            // The chip's book code 1001 must arrive as text.
            EXPECT_EQ(book, "1001");
            return c.formerSystem;
        };
        const int readerBefore = readerUses;
        const std::size_t debitsBefore = debits.size();
        const long long stored = Orders();
        auto order = Order({{100, 10}});
        EXPECT_EQ(PayByCard(*order, "IC卡"), c.result) << c.what;
        EXPECT_EQ(readerUses - readerBefore, 1) << c.what << ": the restart never reads the reader";
        // The restart works from the numbers it was given, so the cashier is not asked for a card
        // again.
        EXPECT_EQ(inputs, 0) << c.what;
        if (c.debit) {
            ASSERT_EQ(debits.size() - debitsBefore, 1u) << c.what;
            EXPECT_EQ(debits.back(), c.debit) << c.what;
            EXPECT_EQ(Orders() - stored, 1) << c.what;
            const model::TPayment &paid = *order->PeekPaymentArray()->GetItems(0);
            // The stored payment names the electronic card, although the debit was recorded with
            // 磁条卡.
            EXPECT_EQ(paid.PaymentAcctNO, "电子卡") << c.what;
            EXPECT_NE(LogText().find(c.log), std::string::npos) << c.what;
        } else {
            EXPECT_EQ(debits.size(), debitsBefore) << c.what;
            EXPECT_EQ(Orders(), stored) << c.what;
        }
        smart.Field().RemoveCards();
    }
    // Card 5 is absent: a switch is asked for only when the card belongs to the former system.
    EXPECT_EQ(switches, (std::vector<std::string>{"7>电子卡", "6>电子卡"}));
    EXPECT_EQ(LogText().find("620000009"), std::string::npos);
}

TEST_F(CardSettlementTest, TheCardsClientTheMembersCouponOfferAndTheCouponsAtTheCardPrices)
{
    // the client the card refers to goes onto the order and is stored with the sale
    ServerCard(5, 100).CardUserRefNum = "C-1";
    TypeCard(5);
    std::vector<std::string> clientsAsked;
    auto parts = FlowParts();
    parts.FindClient = [&clientsAsked](const std::string &num) {
        clientsAsked.push_back(num);
        auto client = std::make_unique<model::TPosClient>();
        client->ClientFid = num;
        client->ClientName = "客户甲";
        return client;
    };
    auto order = Order({{100, 10}});
    // The flow works on parts that the test keeps, so the same parts serve again below with
    // another FindClient.
    EXPECT_EQ(checkout::CardSettlementFlow(parts, *order).PayByCard(""), 1);
    EXPECT_EQ(clientsAsked, std::vector<std::string>{"C-1"});
    EXPECT_EQ(order->ClientFid, "C-1");
    ASSERT_NE(order->PeekPosClient(), nullptr);
    EXPECT_EQ(order->PeekPosClient()->ClientName, "客户甲");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_order WHERE client_fid = 'C-1'"), 1);

    // a failing client look-up leaves the sale without a client
    TypeCard(5);
    // The look-up throws, yet the sale must still settle. The client is an extra that may be lost,
    // and the order's client number stays empty.
    parts.FindClient = [](const std::string &) -> std::unique_ptr<model::TPosClient> {
        throw std::runtime_error("业务服务器无响应");
    };
    order = Order({{100, 10}});
    EXPECT_EQ(checkout::CardSettlementFlow(parts, *order).PayByCard(""), 1);
    EXPECT_EQ(order->ClientFid, "");

    // the member of a level is offered the coupons the card may take; a cancel stops the card
    member = std::make_unique<model::TCustomerDTO>();
    // This id is too large for 32 bits, so finding it complete on the order also shows that it was
    // not cut short on the way.
    member->CustomerId = 6000000021LL;
    member->Level = 2;
    member->Name = "李四";
    int offered = 0;
    auto offering = FlowParts();
    offering.CouponStep = [&offered](model::TPosOrder &sale) {
        ++offered;
        EXPECT_EQ(sale.CustomerId, "6000000021") << "the member is on the order first";
        // false means the cashier cancelled the coupon offer. That stops the card before anything
        // is stored.
        return false;
    };
    TypeCard(5);
    order = Order({{100, 10}});
    const long long stored = Orders();
    EXPECT_EQ(checkout::CardSettlementFlow(offering, *order).PayByCard(""), 0);
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(Orders(), stored);
    // Cleared so that the last part runs without a member and the coupon check alone decides.
    member.reset();

    // with the card-payment discount the coupons are checked against the card prices
    SetCardParameter([](model::TCardParameter &p) { p.EnableCardPayDiscount = true; });
    TypeCard(5);
    order = Order({{100, 10}});
    // The coupon is added after Order() has worked out the totals, so the order has to be
    // recalculated before it is paid. Its type is unknown to the till, which refuses the sale
    // before the card pays.
    model::TPosOrderDetail *coupon = order->GetPosOrderDetailArray()->Add();
    coupon->OrderDetailType = "消费券";
    coupon->OrderDetailItem = "旧券";
    coupon->SetOrderDetailState(model::MakeState(1, "销售"));
    calc::RecalcPosOrder(*order, true, 0);
    prompt.ExpectMessage("消费券类型[旧券]不存在，无法结账！");
    EXPECT_EQ(PayByCard(*order), 0);
    EXPECT_EQ(Orders(), stored);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CardSettlementTest, ACancelledCardInputPutsTheOrderBackOnThePaymentBox)
{
    std::vector<std::string> shown;
    auto parts = FlowParts();
    parts.ReturnPaymentBox = [&shown](const model::TPosOrder &sale) { shown.push_back(sale.OrderNo); };
    // No card is laid here, so the input port answers false, which the settlement takes as a
    // cancel. The order must then be handed back exactly once.
    auto order = Order({{100, 10}});
    EXPECT_EQ(checkout::CardSettlementFlow(parts, *order).PayByCard(""), 0);
    EXPECT_EQ(inputs, 1);
    EXPECT_EQ(shown, std::vector<std::string>{order->OrderNo});
    EXPECT_EQ(Orders(), 0);
}

TEST_F(CardSettlementTest, ThePasswordIsAskedUnlessThePaymentCodeNamedTheCard)
{
    SetCardParameter([](model::TCardParameter &p) { p.ConsumeNeedPassword = true; });
    ServerCard(5, 100);
    TypeCard(5);
    passwordAnswer = false;
    auto order = Order({{100, 10}});
    EXPECT_EQ(PayByCard(*order), 0);
    // The port receives the password kept on the card, so the comparison with what the customer
    // types is left to the port.
    EXPECT_EQ(passwords, std::vector<std::string>{kCardPassword});
    EXPECT_EQ(Orders(), 0);

    TypeCard(5);
    // Must follow TypeCard, which sets the kind to CardNumber. passwordAnswer is still false, so a
    // password request would have refused this sale; its success proves that none was made.
    inputKind = checkout::CardInputKind::PayCode;
    order = Order({{100, 10}});
    EXPECT_EQ(PayByCard(*order), 1);
    EXPECT_EQ(passwords.size(), 1u) << "a member identified by payment code is not asked";
    EXPECT_EQ(LogText().find(kCardPassword), std::string::npos);
}

TEST_F(CardSettlementTest, ABirthdayOn29FebruaryCountsOnlyInLeapYearsAndTheMemoKeeps200Characters)
{
    struct Case
    {
        core::TDateTime today;
        bool birthday;
    };
    // The card's birthday is 29 February 1996. It counts on 29 February 2024, but 2025 has no such
    // day, and neither 28 February nor 1 March takes its place.
    for (const Case &c : {Case{core::EncodeDateTime(2024, 2, 29, 10, 0, 0, 0), true},
                          Case{core::EncodeDateTime(2025, 2, 28, 10, 0, 0, 0), false},
                          Case{core::EncodeDateTime(2025, 3, 1, 10, 0, 0, 0), false}}) {
        // Both the fixture's now and its clock are set, so that code reading either one sees the
        // same day.
        now = c.today;
        clock->Set(c.today);
        Sale().PointBirthdayActive = true;
        Sale().PointBirthdayProp = 3;
        ServerCard(5, 100).CardUserBirth = core::EncodeDate(1996, 2, 29);
        TypeCard(5);
        auto order = Order({{100, 10}});
        // The payment discount adds a note to the memo. After 195 letters there is room for five
        // characters, and ";[支付折" is exactly five, so the note is cut at 200. Counted as UTF-8
        // bytes the same text would be 206 long.
        order->OrderMemo = std::string(195, 'm');
        order->OrderPayDiscount = 1.5;
        EXPECT_EQ(PayByCard(*order), 1);
        // Compares two truths, so the multiple must be 3 on the birthday and must differ from 3 on
        // the other days.
        EXPECT_EQ(order->DefaultPointMultiple == 3, c.birthday)
            << core::FormatDateTime("yyyy-mm-dd", c.today);
        EXPECT_EQ(order->OrderMemo, std::string(195, 'm') + ";[支付折")
            << "200 characters, not bytes";
    }
}

TEST_F(CardSettlementTest, AFailedDebitNeverMakesTheStoredSaleUnsettledUnlessItWasReversed)
{
    struct Case
    {
        DebitMode mode;
        int result;
        std::vector<std::string> shown;
        bool reversed;
    };
    // Book and Raise end alike: the sale is already stored, so the answer stays 1 and the cashier
    // is sent to make up the debit. For Book the port shows that text itself; for Raise it throws
    // without a message, so the settlement has to show it. Reverse has undone the sale, so the
    // answer is 0 and the bill must be settled anew.
    const std::vector<Case> cases{
        {DebitMode::Book, 1, {"消费卡扣款失败，请到未扣款明细进行补扣操作！"}, false},
        {DebitMode::Raise, 1, {"消费卡扣款失败，请到未扣款明细进行补扣操作！"}, false},
        {DebitMode::Reverse, 0, {"卡结算消费卡扣款失败，请重新结账！"}, true},
    };
    for (const Case &c : cases) {
        debitMode = c.mode;
        ServerCard(5, 100);
        TypeCard(5);
        for (const std::string &text : c.shown)
            prompt.ExpectMessage(text);
        auto order = Order({{100, 10}});
        EXPECT_EQ(PayByCard(*order), c.result) << static_cast<int>(c.mode);
        EXPECT_TRUE(prompt.AllAnswered()) << static_cast<int>(c.mode);
        // Read back from the store, so the state checked is the saved one and not that of the
        // order in memory.
        auto stored = orders.Read(order->OrderNo);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(model::StateContains(*stored->GetOrderState(), model::PosOrderStateReversed()),
                  c.reversed);
    }
    // Three cases and three debits: a failed debit is not tried again.
    EXPECT_EQ(debits.size(), 3u) << "one debit each";
}

TEST_F(CardSettlementTest, EmptyPortsRefuseBeforeAnythingIsStored)
{
    ServerCard(5, 100);
    TypeCard(5);
    // The service was registered in SetUp, but it asks for the ports at each call and so counts as
    // missing now. The settlement notices this before the save; found later, it would leave a
    // stored sale that no one can debit.
    ports.DebitReadCardPayment = nullptr;
    auto order = Order({{100, 10}});
    prompt.ExpectMessage("单据包含[储值卡扣款]，当前版本暂不支持结算！");
    EXPECT_EQ(PayByCard(*order), 0);
    EXPECT_EQ(Orders(), 0);

    checkout::TCardTenderPorts none;
    order = Order({{100, 10}});
    checkout::CardSettlementParts parts{CommitParts(), none, reads};
    prompt.ExpectMessage("当前版本暂不支持会员卡录入！");
    EXPECT_EQ(checkout::CardSettlementFlow(std::move(parts), *order).PayByCard(""), 0);
    prompt.ExpectMessage("当前版本暂不支持选择会员卡介质！");
    EXPECT_FALSE(checkout::ChooseCardStorage(none, prompt).has_value());

    // the card-debit service counts as missing while its form is empty
    Pay(*order, "储值卡", 10).PaymentBalance = 10;
    // A separate registry, so that the service the fixture registered does not hide the gap.
    checkout::AfterCommitServices fresh;
    checkout::RegisterCardConsumeSlot(fresh, {[&none] { return &none; }});
    EXPECT_EQ(fresh.MissingServiceFor(*order), "储值卡扣款");
    // Filled after the registration, yet noticed at once, because the callback hands out a pointer
    // to the ports. An empty answer means that no service is missing.
    none.ShowCardConsumeForm = [](model::TPosOrder &, const checkout::TCardConsumeFlags &) { return true; };
    EXPECT_EQ(fresh.MissingServiceFor(*order), "");

    // the checkout entry without the card roads cancels without a word
    checkout::CheckoutEntries entry{checkout::CheckoutEntryRoads{}};
    EXPECT_FALSE(entry.PayByCardWithTouchPayment(order, "电子卡"));
    EXPECT_FALSE(entry.ChooseCardStorage().has_value());
}

} // namespace
} // namespace checkouttest
