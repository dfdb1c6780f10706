// The card issue screen's model on the settling till's template database (book 1001, branch 7,
// the open shift of 2024-03-01) against the tenant server's member centre and card ledger on
// loopback: the member texts of the electronic-card dialogs, the opening of an IC card on the
// simulated reader, the checks of the amounts, the issue of a magnetic card with a lost reply,
// and an IC card issued with its first deposit.
#include "CardDeliverFixture.h"
#include "params/money/MoneyClosing.h"
#include "FaultTable.h"
#include "ScriptedOnlinePayments.h"
#include "StoredValueCouponFixture.h"
#include "UiTestApp.h"
#include "cards/common/OnlineFeePayment.h"
#include "cards/input/SmsCodeCheck.h"
#include "cards/ports/ICardPaymentChannels.h"
#include "cards/ports/IPosClientPicker.h"
#include "core/AtomicFile.h"
#include "core/Format.h"
#include "cards/issue/CardDeliverModel.h"
#include "cards/issue/TFrmTouchCardDeliver.h"
#include "checkout/settle/AfterCommitServices.h"
#include "params/members/CardRemote.h"
#include "params/rights/CardUserLogs.h"
#include "shell/wiring/MemberPointsWiring.h"
#include "cards/ports/ICardDrawer.h"
#include "config/TenantLists.h"
#include "localdb/cards/LocalCardDepositService.h"
#include "params/members/CardOpResolvers.h"
#include "params/money/MoneyJournal.h"
#include "params/session/Privileges.h"
#include "params/members/CardLookups.h"
#include "support/SimulatedSmartCard.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace cardstest {
namespace {

// Each text is a comma list read by position: phone, name, birth, open id and an optional fifth
// field for the source. A text cut off after the birth fails with kAccountFailed, while a fourth
// field that is too short fails with kRegisterFailed. In the table an open id of 9 characters is
// refused and one of 11 is accepted. No fixture is needed, because the parser gets its text, time
// and book as arguments.
TEST(DeliverMemberTextTest, TheFieldsOfTheDialogsMakeTheCardUser)
{
    // A fixed time goes in as the parser's "now", so the test itself takes nothing from the
    // machine's clock.
    const core::TDateTime now = core::EncodeDateTime(2024, 3, 1, 10, 0, 0, 0);
    // An empty `error` marks a text that must be accepted. The remaining columns count only for
    // such rows, since the loop leaves a refused row right after comparing its error.
    struct Case
    {
        const char *text;
        const char *error;
        const char *printed;
        // The phone is cut to 15 characters while the printed number keeps its full length: the
        // row with 16 digits expects all 16 as the printed and physical number and the first 15 as
        // the phone.
        const char *phone;
        const char *openId;
        // True only for the rows whose fourth field was taken as the open id. A row that names its
        // source in the fifth field expects no open id and is not identified by QR code, even when
        // its fourth field is filled.
        bool qr;
        // False stands for a birth value of 0. That is expected both for an empty birth field and
        // for the placeholder day that the phone rows send, so neither shows up as a real
        // birthday.
        bool birth;
    } cases[] = {
        {"13800000000,张三,19900101,oABCDEFGHIJ", "", "13800000000", "13800000000", "oABCDEFGHIJ", true, true},
        {"13800000000,,18991230,,PHONE", "", "", "13800000000", "", false, false},
        {"13800000000,张三,19900101", cards::delivertexts::kAccountFailed, "", "", "", false, false},
        {"13800000000,张三,19900101,oABCDEFGH", cards::delivertexts::kRegisterFailed, "", "", "", false, false},
        {"1380000000012345,张三,,oABCDEFGHIJ", "", "1380000000012345", "138000000001234", "oABCDEFGHIJ", true, false},
        {"13800000000,李四,19900101,2088000011112222,ALIPAY", "", "13800000000", "13800000000", "", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const cards::DeliverMemberText read = cards::ParseDeliverMemberText(c.text, now, "1001");
        EXPECT_EQ(read.Error, c.error);
        // The first character tells an expected refusal from an empty string. A refused row has no
        // member columns to compare, so the checks of the card below are skipped for it.
        if (*c.error)
            continue;
        // The lines below dereference the card, so a null one has to end the test here. ASSERT
        // leaves the whole test body, which also drops the rows still to come.
        ASSERT_TRUE(read.Card);
        EXPECT_EQ(read.Card->CardUserPrintedNum, c.printed);
        EXPECT_EQ(read.Card->CardUserPhysicalNum, c.printed);
        EXPECT_EQ(read.Card->CardUserPhone, c.phone);
        EXPECT_EQ(read.Card->CardUserOpenId, c.openId);
        EXPECT_EQ(read.QrIdentified, c.qr);
        // Type 99 and the electronic medium hold for each accepted text, whatever its source. The
        // screen can change the type afterwards: in the test of a known member, ChooseCardType
        // turns 99 into 1.
        EXPECT_EQ(read.Card->CardUserCardType, 99);
        EXPECT_EQ(read.Card->CardUserStorage, cards::kMediumElectronic);
        if (c.birth)
            EXPECT_EQ(core::FormatDateTime("yyyy-mm-dd", read.Card->CardUserBirth), "1990-01-01");
        else
            EXPECT_EQ(read.Card->CardUserBirth.Value(), 0);
    }
}

// Three openings run one after another: a card with money on it, an empty card, and no card. All
// three return 2 because nothing is issued, so the counters `screens` and `electronicDialogs` are
// what tell them apart.
TEST_F(CardDeliverTest, AnIcCardOpensOnlyInitialisedAndEmptyAndNoCardAsksForAnElectronicOne)
{
    Deliverable();
    // One cent is enough to stop the opening. The message is shown before a screen exists, hence
    // `screens` still at 0 afterwards.
    smart.LayCard(Blank(0.01));
    prompt.Expect(PromptKind::Message, cards::delivertexts::kBalanceAboveZero);
    EXPECT_EQ(cards::ShowCardDeliverForm("", "", false, true, Parts()), 2);
    EXPECT_EQ(screens, 0);

    smart.Field().RemoveCards();
    // This card differs from the refused one in its balance alone, so the screen that now opens
    // proves that the balance caused the refusal.
    smart.LayCard(Blank(0));
    EXPECT_EQ(cards::ShowCardDeliverForm("", "", false, true, Parts()), 2);
    EXPECT_EQ(screens, 1);
    EXPECT_EQ(electronicDialogs, 0);

    // no card on the reader: the electronic-card dialog, then the screen for its member text
    smart.Field().RemoveCards();
    electronicText = "13800000000,,18991230,,PHONE";
    // Kind 1 makes the dialog's answer a member text, which goes through the comma parsing. Kind
    // 2, used in the next test, makes it a typed card number.
    electronicKind = 1;
    // The model is lent to the callback as a reference, so what is compared after the form has
    // closed is copied out while the screen runs.
    std::string shownMedium;
    bool registerOnly = false;
    fill = [&](cards::CardDeliverModel &screen) {
        shownMedium = screen.Medium();
        registerOnly = screen.RegisterOnly();
        EXPECT_EQ(screen.Phone, "13800000000");
        EXPECT_TRUE(screen.PrintedNum().empty());
    };
    EXPECT_EQ(cards::ShowCardDeliverForm("", "", false, true, Parts()), 2);
    EXPECT_EQ(electronicDialogs, 1);
    EXPECT_EQ(shownMedium, cards::kMediumElectronic);
    EXPECT_TRUE(registerOnly);
    // Scripted prompts are used up as they are shown. This closing check fails when a message that
    // was expected never appeared, which the return value 2 alone would not reveal.
    EXPECT_TRUE(prompt.AllAnswered());
}

// The dialog's answer is a card number here, so the card is looked up by it and its own medium
// decides what the screen shows: magnetic, although the number came in through the electronic-card
// dialog.
TEST_F(CardDeliverTest, ACardNumberTypedWithNoCardOnTheReaderOpensThatCardByItsNumber)
{
    Deliverable();
    // The served number and the printed one belong together: 313 is printed as 6200000313. The
    // same pattern of prefix and number is used for the cards throughout these tests.
    ServeInitialised(313, cards::kMediumMagnetic);
    electronicText = "6200000313";
    electronicKind = 2;
    std::string shownMedium;
    std::string shownPrinted;
    fill = [&](cards::CardDeliverModel &screen) {
        shownMedium = screen.Medium();
        shownPrinted = screen.PrintedNum();
    };
    EXPECT_EQ(cards::ShowCardDeliverForm("", "", false, true, Parts()), 2);
    EXPECT_EQ(electronicDialogs, 1);
    EXPECT_EQ(screens, 1);
    EXPECT_EQ(shownMedium, cards::kMediumMagnetic);
    EXPECT_EQ(shownPrinted, "6200000313");

    // a number the centre does not know is said so, as for a card without a chip
    electronicText = "6200009999";
    prompt.Expect(PromptKind::SystemBox, "无法查询到6200009999的会员卡，请核对您的输入是否正确！");
    EXPECT_EQ(cards::ShowCardDeliverForm("", "", false, true, Parts()), 2);
    // Still 1 from the first opening: a number the centre does not know is refused before a second
    // screen is shown.
    EXPECT_EQ(screens, 1);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CardDeliverTest, TheKeypadAndTheChecksOfTheAmounts)
{
    // The arguments show up again in the messages below: 50 is the multiple a paid amount must
    // have, and 1000 is the limit of a single deposit.
    Deliverable(50, 1000);
    smart.LayCard(Blank(0));
    fill = [&](cards::CardDeliverModel &screen) {
        screen.UserName = "张三";
        screen.Phone = "13800000000";
        // An amount key sets both amounts at once, since the credited amount follows the paid one.
        // Clear puts both back to "0", not to an empty text.
        screen.KeyClick(1);
        EXPECT_EQ(screen.PaymentText(), "200");
        EXPECT_EQ(screen.CreditedText(), "200");
        screen.KeyClick(cards::deliverkey::Clear);
        EXPECT_EQ(screen.PaymentText(), "0");
        EXPECT_EQ(screen.CreditedText(), "0");
        EXPECT_EQ(screen.KeyLabel(5), "￥50");
        // a paid amount of 0 passes without any limit
        EXPECT_TRUE(screen.CheckDeliverInput());
        // Neither 120 nor 100.5 is a multiple of 50, while 100 below is twice 50 and passes. The
        // message is scripted inside the loop because each showing uses up one expectation.
        for (const char *paid : {"120", "100.5"}) {
            SCOPED_TRACE(paid);
            screen.SetPaymentText(paid);
            prompt.Expect(PromptKind::Message, "付款金额必须是[50]的倍数！");
            EXPECT_FALSE(screen.CheckDeliverInput());
        }
        screen.SetPaymentText("100");
        EXPECT_TRUE(screen.CheckDeliverInput());
        // the "..." inputs: the paid amount recomputes, the credited one is taken as typed
        prompt.Expect(PromptKind::InputNumeric, "请输入付款金额").Answer(150.0);
        screen.EnterField("btnPay");
        EXPECT_EQ(screen.CreditedText(), "150");
        prompt.Expect(PromptKind::InputNumeric, "请输入存款金额").Answer(160.0);
        screen.EnterField("btnDepositMoney");
        EXPECT_EQ(screen.PaymentText(), "150");
        EXPECT_EQ(screen.CreditedText(), "160");
        // A cancelled input must leave the field as it was. If the cancel were taken as an empty
        // answer, the name set at the top would be lost.
        prompt.Expect(PromptKind::InputText, "请输入客户姓名：").Cancel();
        screen.EnterField("btnName");
        EXPECT_EQ(screen.UserName, "张三");
        // the single limit holds for the credited amount too
        screen.SetPaymentText("900");
        // The credited amount has to be set after the paid one, because SetPaymentText recomputes
        // it. The paid 900 is 18 times 50 and below the limit, so only the credited 1000.01 can
        // cause the refusal. Exactly 1000 then passes: the limit itself is allowed.
        screen.SetCreditedText("1000.01");
        prompt.Expect(PromptKind::Message, "本次存款超过单笔存款限额[1000.00]！");
        EXPECT_FALSE(screen.CheckDeliverInput());
        screen.SetCreditedText("1000");
        EXPECT_TRUE(screen.CheckDeliverInput());
    };
    EXPECT_EQ(cards::ShowCardDeliverForm("", "", false, true, Parts()), 2);
    EXPECT_TRUE(prompt.AllAnswered());
}

// The whole path of an IC card runs in one confirm: the centre issues the card, the chip is
// written, and the deposit follows. The checks then look at every place that holds a trace of it:
// centre, chip, database, receipt, drawer, journal and log.
TEST_F(CardDeliverTest, AnIcCardIsIssuedWrittenAndTakesItsFirstDeposit)
{
    // The capture must exist before the screen runs, otherwise the lines logged during the issue
    // would be lost to the checks at the end.
    testsupport::LogCapture captured;
    Deliverable();
    ServeInitialised(301, cards::kMediumIc);
    smart.LayCard(Blank(0));
    fill = [&](cards::CardDeliverModel &screen) {
        screen.UserName = "张三";
        screen.Phone = "13800000000";
        screen.SetPaymentText("100");
        screen.Deliver();
        screen.Deliver(); // a second F2 after the issue issues nothing more
    };
    prompt.Expect(PromptKind::Message, "[6200000301]发卡成功，卡内余额[100.00]！");
    EXPECT_EQ(cards::ShowCardDeliverForm("", "", false, true, Parts()), 1);
    EXPECT_EQ(Calls("CustomerRPC.deliver"), 1u);
    // The data is read from the simulated card through a service of its own, so it shows what
    // really reached the chip and not what the model believes it wrote.
    const platform::TCardData written = smart.CreateCardService()->ReadCardData(false);
    EXPECT_EQ(written.IssueData.State, platform::cardstate::Issued);
    EXPECT_DOUBLE_EQ(written.PurseData.Balance, 100);
    EXPECT_EQ(written.CustData.CustName, "张三");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM card_deposit"), 1);
    EXPECT_EQ(receipts.size(), 1u);
    EXPECT_EQ(drawer.Opens, 1);
    // An operation has its journal entry only while it is open. A file left here would mean that
    // the next login takes up an issue or a deposit that is already finished.
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_TRUE(captured.Contains("开始发卡"));
    EXPECT_FALSE(captured.Contains("6200000301")) << "printed numbers are masked";
    EXPECT_FALSE(captured.Contains("13800000000")) << "phones are masked";
}

// The centre issues the card but the chip refuses it and the cashier gives up. The entry in the
// journal carries the issue over to the next opening, where the read of the same card finishes the
// write without asking the centre for a second issue.
TEST_F(CardDeliverTest, AnIcCardWriteGivenUpStaysPendingAndIsWrittenAtTheCardsNextRead)
{
    Deliverable();
    ServeInitialised(301, cards::kMediumIc);
    smart.LayCard(Blank(0));
    fill = [&](cards::CardDeliverModel &screen) {
        screen.UserName = "张三";
        screen.Phone = "13800000000";
        screen.SetPaymentText("100");
        // The faults are set inside the callback, after the opening has read the card, so they hit
        // the writes of the issue. Writes 1, 2 and 3 fail, which gives three messages before the
        // till asks whether to go on.
        for (int nth = 1; nth <= 3; ++nth)
            smart.Field().FailNth("write", nth);
        screen.Deliver();
    };
    // what follows the issue waits for the card: coupons and log go once it is written
    std::vector<std::string> followed;
    cards::CardDeliverParts parts = Parts();
    // Both follow-ups add to one list, so the later check covers their order as well as their
    // number: coupons first, then the log, once each.
    parts.SendOpenCardMarketTickets = [&](const model::TCardUser &card) {
        followed.push_back("开卡赠券" + std::to_string(card.CardUserNum));
    };
    parts.WriteCardUserLog = [&](const model::TCardUser &card) {
        followed.push_back("发卡日志" + std::to_string(card.CardUserNum));
    };
    for (int i = 0; i < 3; ++i)
        prompt.Expect(PromptKind::Message, cards::delivertexts::kWriteFailed);
    // Answering no ends the tries and leaves the chip unwritten. The result is then 2, although
    // the centre counts the card as issued.
    prompt.Expect(PromptKind::Confirm, "写卡已失败3次，是否继续重试？").Answer(false);
    prompt.Expect(PromptKind::Message, cards::delivertexts::kDepositUnfinished);
    EXPECT_EQ(cards::ShowCardDeliverForm("", "", false, true, parts), 2);
    EXPECT_EQ(Calls("CustomerRPC.deliver"), 1u);
    EXPECT_TRUE(followed.empty());
    EXPECT_EQ(smart.CreateCardService()->ReadCardData(false).IssueData.State, platform::cardstate::Initialised);
    ASSERT_EQ(journal.Files().size(), 1u);
    // Stage Central says that the centre has done its part and the chip has not. The deposit has
    // not been started at this point, so no row of it exists.
    EXPECT_EQ(params::TMoneyJournal::Read(journal.Files().front()).Stage, params::TMoneyStage::Central);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM card_deposit"), 0);

    // the next read of that card writes the centre's card user to it; nothing is issued again
    fill = nullptr;
    prompt.Expect(PromptKind::Message, "会员卡[6200000301]已在中心发卡，卡片已补写完成！");
    // No script fills or confirms this screen, so the write on the chip can come only from the
    // read at the opening. The result is 2 because this opening itself issues nothing.
    EXPECT_EQ(cards::ShowCardDeliverForm("", "", false, true, parts), 2);
    EXPECT_EQ(Calls("CustomerRPC.deliver"), 1u);
    const platform::TCardData written = smart.CreateCardService()->ReadCardData(false);
    EXPECT_EQ(written.IssueData.State, platform::cardstate::Issued);
    EXPECT_EQ(written.CustData.CustName, "张三");
    EXPECT_EQ(followed, (std::vector<std::string>{"开卡赠券301", "发卡日志301"}));
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_TRUE(prompt.AllAnswered());
}

// Two member texts go through the same check. The one with an open id passes without a code, while
// the one that came by phone needs the code and fails because the callback says no.
TEST_F(CardDeliverTest, OnlyACardNotIdentifiedByItsQrCodeIsAskedForAnSmsCode)
{
    Deliverable();
    CheckSmsCodes();
    cards::CardDeliverParts parts = Parts();
    int smsChecks = 0;
    parts.SmsCheck = [&](const std::string &phone) {
        ++smsChecks;
        EXPECT_EQ(phone, "13800000000");
        return false; // the cashier cancelled the code
    };
    // One entry is added for each screen, in the order of the two texts, so the comparison with
    // true and false also shows which text was stopped.
    std::vector<bool> passed;
    parts.RunScreen = [&](cards::CardDeliverModel &screen) {
        passed.push_back(screen.CheckDeliverInput());
        return 2;
    };
    for (const char *text : {"13800000000,张三,19900101,oABCDEFGHIJ", "13800000000,,18991230,,PHONE"})
        EXPECT_EQ(cards::ShowCardDeliverForm(cards::kMediumElectronic, text, false, false, parts), 2);
    EXPECT_EQ(passed, (std::vector<bool>{true, false}));
    EXPECT_EQ(smsChecks, 1);
}

using FormerCardMap = std::map<std::string, model::TOriCardUser>;

//! A card of the former system: printed number, balance, present money, points and state code
//! (with 2, the state "启用": moved to a new card already).
void AddFormerCard(FormerCardMap &cards, const std::string &num, double balance, double present, double points,
                   int stateCode)
{
    // The index operator creates the card on first use. Adding the same number again overwrites
    // these fields in the existing entry and makes no second card.
    model::TOriCardUser &card = cards[num];
    card.CardUserPrintedNum = num;
    card.CardUserCustName = "王五";
    card.CardBalanceMoney = balance;
    card.CardBalancePresentMoney = present;
    card.CardBalancePoint = points;
    // The state name follows one bit of the code: 3 & 2 is 2, so code 3 gets "启用", while 1 & 2 is
    // 0 and code 1 gets "初始化".
    card.SetCardUserState(model::MakeState(stateCode, stateCode & 2 ? "启用" : "初始化"));
}

//! The former system's read of a printed number over these cards.
std::function<std::unique_ptr<model::TOriCardUser>(const std::string &)> ReadFormerCards(const FormerCardMap &cards)
{
    // The map is captured by reference, so it must outlive the returned function; the tests keep
    // both in the same scope. The caller receives a clone that it owns, or null for an unknown
    // number.
    return [&cards](const std::string &num) -> std::unique_ptr<model::TOriCardUser> {
        const auto it = cards.find(num);
        return it == cards.end() ? nullptr : model::CloneOf(it->second);
    };
}

// Three old cards are queried in turn on one screen: a usable one, one with a low balance and
// outdated dates, and one already moved. Each query must replace what the former one left, up to
// the last, which leaves no old card at all.
TEST_F(CardDeliverTest, TheFormerSystemsCardFillsTheScreenAndAMovedOneIsRefused)
{
    Deliverable();
    smart.LayCard(Blank(0));
    cards::CardDeliverParts parts = Parts();
    // Each privilege asked for is granted, so a refusal in this test can only come from the old
    // card itself.
    parts.Deposit.Checks.CheckPrivilege = [](const std::string &, const std::string &) { return true; };
    FormerCardMap old;
    // This wraps AddFormerCard with the two dates the screen may take over, and leaves the points
    // at 0 because they play no part here.
    const auto add = [&](const std::string &num, double balance, double present, int stateCode,
                         core::TDateTime birth, core::TDateTime deadline) {
        AddFormerCard(old, num, balance, present, 0, stateCode);
        old[num].CardUserBirth = birth;
        old[num].CardUserDeadline = deadline;
    };
    const core::TDateTime later = core::EncodeDateTime(2030, 6, 1, 0, 0, 0, 0);
    add("OLD1", 200, 50, 1, core::EncodeDateTime(1985, 5, 5, 0, 0, 0, 0), later);
    add("OLD2", 40, 50, 1, core::EncodeDateTime(1900, 1, 1, 0, 0, 0, 0), core::EncodeDateTime(1999, 1, 1, 0, 0, 0, 0));
    add("OLD3", 10, 0, 3, core::TDateTime(), later);
    parts.ReadOriCardUser = ReadFormerCards(old);
    parts.RunScreen = [&](cards::CardDeliverModel &screen) {
        // Opening the transfer replaces the payment types by the one for moved cards, and the
        // confirm stays disabled until an old card has been found.
        screen.ToggleTransfer();
        EXPECT_EQ(screen.PaymentTypes(), (std::vector<std::string>{"老会员转卡"}));
        EXPECT_FALSE(screen.DeliverEnabled());
        screen.SetOriNumber("OLD1");
        screen.QueryOriCard();
        EXPECT_EQ(screen.CreditedText(), "200");
        EXPECT_EQ(screen.UserName, "王五");
        EXPECT_TRUE(screen.DeliverEnabled());
        // a card type without a deadline never expires
        EXPECT_EQ(core::FormatDateTime("yyyy-mm-dd", screen.Deadline), "2100-01-01");
        screen.SetOriNumber("OLD2");
        screen.QueryOriCard();
        // This card holds 40 with present money of 50, and nothing is credited. The first card,
        // with 200 against 50, is credited in full. Its birth date is shown as none, and its
        // outdated deadline is not taken over.
        EXPECT_EQ(screen.CreditedText(), "0");
        EXPECT_EQ(screen.Birth.Value(), 0);
        EXPECT_NE(core::FormatDateTime("yyyy", screen.Deadline), "1999");
        screen.SetOriNumber("OLD3");
        prompt.Expect(PromptKind::Message, "会员卡[OLD3]已发新卡，不能重复发卡！");
        screen.QueryOriCard();
        // The refused query also drops the record of the card read before it, so a confirm cannot
        // move that card by mistake.
        EXPECT_EQ(screen.OriCardUser(), nullptr);
        // With no old card held, the transfer can be turned off again, and the ordinary payment
        // types come back.
        screen.ToggleTransfer();
        EXPECT_EQ(screen.PaymentTypes(), (std::vector<std::string>{"现金", "银联卡"}));
        return 2;
    };
    EXPECT_EQ(cards::ShowCardDeliverForm("", "", false, true, parts), 2);
}

//! The former system's cards a transfer looks up.
FormerCardMap FormerCards()
{
    FormerCardMap cards;
    // Amounts of this size show the text format: 1234.5 points must appear as "1,234.50", with the
    // thousands mark and two decimals, while the credited amount stays a plain "2000".
    AddFormerCard(cards, "OLD1", 2000, 50, 1234.5, 1);
    AddFormerCard(cards, "OLD2", 40, 50, 7, 1);
    return cards;
}

// The screen is driven through four queries and then tried while locked. What matters is the
// change from one step to the next: a lock set by the first card must be gone for the second, come
// back for the third and go again for an unknown number.
TEST_F(CardDeliverTest, TheOldCardsAmountsShowAndTheDepositLockedToItsBalanceIsFreedByTheNextFill)
{
    Deliverable();
    smart.LayCard(Blank(0));
    cards::CardDeliverParts parts = Parts();
    parts.Deposit.Checks.CheckPrivilege = [](const std::string &, const std::string &) { return true; };
    const FormerCardMap old = FormerCards();
    parts.ReadOriCardUser = ReadFormerCards(old);
    // One query and what the screen must show after it. `number` is typed into the field, and
    // "NONE" stands for a card the map does not hold.
    struct Step
    {
        const char *number;
        const char *balance;
        const char *points;
        const char *credited;
        bool locked; // the deposit amount, its "..." and the amount keys held to the old balance
        // Whether the transfer may be turned off after this query; true only in the step that
        // finds no card.
        bool toggles;
    };
    // one after another on one screen: every fill undoes what the last one locked
    const std::vector<Step> steps = {
        {"OLD1", "2,000.00", "1,234.50", "2000", true, false},
        {"OLD2", "40.00", "7.00", "0", false, false},
        {"OLD1", "2,000.00", "1,234.50", "2000", true, false},
        {"NONE", "0.00", "0.00", "0", false, true},
    };
    // The second pass repeats the steps with the amount keys hidden by the tenant. Freeing the
    // deposit must not bring those keys back, so the two reasons for hiding them are tested
    // together.
    for (const bool keyboardHidden : {false, true}) {
        SCOPED_TRACE(keyboardHidden ? "amount keys hidden by the tenant" : "amount keys shown");
        tenants.Set(config::tenantlist::OriDepositLocked, {"1001"});
        tenants.Set(config::tenantlist::KeyboardHidden, keyboardHidden ? std::vector<std::string>{"1001"}
                                                                       : std::vector<std::string>{});
        parts.RunScreen = [&](cards::CardDeliverModel &screen) {
            EXPECT_EQ(screen.KeypadShown(), !keyboardHidden);
            EXPECT_TRUE(screen.DepositMoneyButtonShown());
            screen.ToggleTransfer();
            EXPECT_EQ(screen.OriBalanceText(), "0.00");
            EXPECT_EQ(screen.OriPointText(), "0.00");
            for (const Step &step : steps) {
                SCOPED_TRACE(step.number);
                // Only this step shows a message, so it is scripted here. In the other steps the
                // progress window is the one thing the query shows.
                if (std::string(step.number) == "NONE")
                    prompt.ExpectMessage("不存在会员卡[NONE]，请检查您的输入是否正确！");
                // The prompt keeps a running list over all steps and both passes. Its size before
                // the query is therefore the index of the first thing the query shows, which must
                // be the progress window.
                const std::size_t shownBefore = prompt.Shown().size();
                const int closesBefore = prompt.ProgressCloses();
                screen.SetOriNumber(step.number);
                screen.QueryOriCard();
                // This guard keeps the index below inside the list. It reports and returns by hand
                // because ASSERT needs a function without a return value, and this callback
                // returns an int.
                if (prompt.Shown().size() <= shownBefore) {
                    ADD_FAILURE() << "nothing shown";
                    return 2;
                }
                const testsupport::PromptRecord &progress = prompt.Shown()[shownBefore];
                EXPECT_EQ(progress.kind, PromptKind::Progress);
                EXPECT_EQ(progress.caption, "正在查询");
                EXPECT_EQ(progress.detail, "max=100");
                // One more close than before the query, for cards found and not found alike;
                // otherwise the progress window would stay in front of the cashier.
                EXPECT_EQ(prompt.ProgressCloses(), closesBefore + 1);
                EXPECT_EQ(screen.OriBalanceText(), step.balance);
                EXPECT_EQ(screen.OriPointText(), step.points);
                EXPECT_EQ(screen.CreditedText(), step.credited);
                EXPECT_EQ(screen.CreditedEnabled(), !step.locked);
                EXPECT_EQ(screen.DepositMoneyButtonShown(), !step.locked);
                // The keys need both conditions. In the second pass they stay hidden in each step,
                // even where the deposit is free.
                EXPECT_EQ(screen.KeypadShown(), !step.locked && !keyboardHidden);
                // a card found holds the transfer on; one not found lets it be turned off
                EXPECT_EQ(screen.OriToggleEnabled(), step.toggles);
                // The focus goes back to the number field after each query, so the next card can
                // be swiped or typed at once.
                EXPECT_EQ(screen.Focus(), "edtPrintedNum");
            }
            screen.SetOriNumber("OLD1");
            screen.QueryOriCard();
            screen.ToggleTransfer();
            EXPECT_TRUE(screen.TransferOpen()) << "F1 does nothing while the found card holds the transfer";
            // While the deposit is locked the typed 10 is ignored, and the "..." input asks for
            // nothing: no number prompt is scripted for it, and the amount stays 2000.
            screen.SetCreditedText("10");
            screen.EnterField("btnDepositMoney");
            EXPECT_EQ(screen.CreditedText(), "2000") << "the locked deposit amount is the old balance";
            return 2;
        };
        EXPECT_EQ(cards::ShowCardDeliverForm("", "", false, true, parts), 2);
        EXPECT_TRUE(prompt.AllAnswered());
    }
}

// The read goes through the real remote call to the tenant server, and its reply is lost in each
// form of the fault table. A lost reply says nothing about the card, so it is handled differently
// from a number that the centre answers it does not know.
TEST_F(CardDeliverTest, AnOldCardTheCentreCannotReadLeavesNoRecordAndTheTransferHeldOn)
{
    Deliverable();
    smart.LayCard(Blank(0));
    cards::CardDeliverParts parts = Parts();
    parts.Deposit.Checks.CheckPrivilege = [](const std::string &, const std::string &) { return true; };
    parts.ReadOriCardUser = [](const std::string &num) { return params::RemoteReadOriCardUser("1001", num); };
    for (const FaultRow &row : LostTransportReplies()) {
        SCOPED_TRACE(row.Name);
        parts.RunScreen = [&](cards::CardDeliverModel &screen) {
            screen.ToggleTransfer();
            PlanFaults(server, "CardRPC.readByPrintedNum", row.Kind, false);
            // The kind alone is scripted, because the end of the text changes with the fault. The
            // fixed beginning is compared after the query.
            prompt.Expect(PromptKind::Message);
            // The count is taken just before the query, since it runs on over all rows of the
            // fault table.
            const int closes = prompt.ProgressCloses();
            screen.SetOriNumber("OLD1");
            screen.QueryOriCard();
            EXPECT_EQ(prompt.ProgressCloses(), closes + 1) << "the query's progress window goes";
            EXPECT_TRUE(prompt.Texts(PromptKind::Message).back().starts_with("远程读取原始会员卡失败["));
            EXPECT_EQ(screen.OriCardUser(), nullptr);
            EXPECT_FALSE(screen.DeliverEnabled());
            EXPECT_EQ(screen.OriBalanceText(), "0.00");
            // The transfer stays held on here, whereas a number answered as unknown lets it be
            // turned off. The query button remains usable, so the cashier can repeat the read.
            EXPECT_FALSE(screen.OriToggleEnabled());
            EXPECT_TRUE(screen.QueryEnabled()) << "the cashier may query again";
            return 2;
        };
        EXPECT_EQ(cards::ShowCardDeliverForm("", "", false, true, parts), 2);
        EXPECT_TRUE(prompt.AllAnswered());
    }
}

// The old-card panel is worked through real clicks and keys on the widgets, so the binding between
// the view and the model is tested along with the rules. The steps build on each other: lock by
// the first card, release by the second, then a refused number and its replacement.
TEST_F(CardDeliverTest, TheOldCardPanelsNumberInputQueryAndAmountsInTheView)
{
    // Qt allows no widget before the application object exists, so this comes ahead of the view
    // made in the callback.
    uitest::EnsureApp();
    Deliverable();
    smart.LayCard(Blank(0));
    tenants.Set(config::tenantlist::OriDepositLocked, {"1001"});
    // With the tenant's own hiding of the keys switched off, a hidden key further down can only
    // come from the locked deposit.
    tenants.Set(config::tenantlist::KeyboardHidden, {});
    cards::CardDeliverParts parts = Parts();
    parts.Deposit.Checks.CheckPrivilege = [](const std::string &, const std::string &) { return true; };
    const FormerCardMap old = FormerCards();
    parts.ReadOriCardUser = ReadFormerCards(old);
    parts.RunScreen = [&](cards::CardDeliverModel &screen) {
        cards::TFrmTouchCardDeliver view(screen, ui::DialogContext{});
        view.show();
        auto *ori = view.findChild<QPushButton *>("btnOri");
        if (!ori) {
            ADD_FAILURE() << "no btnOri";
            return 2;
        }
        QTest::mouseClick(ori, Qt::LeftButton);
        auto *more = view.findChild<QPushButton *>("btn1");
        auto *query = view.findChild<QPushButton *>("btnQuery");
        auto *balance = view.findChild<QLineEdit *>("fsBalance");
        auto *points = view.findChild<QLineEdit *>("fsPoint");
        auto *depositMore = view.findChild<QPushButton *>("btnDepositMoney");
        // All controls are checked together before use: findChild gives null for a name it does
        // not find, and the lines below would dereference it.
        if (!(more && query && balance && points && depositMore)) {
            ADD_FAILURE() << "the old card panel lacks its controls";
            return 2;
        }
        EXPECT_TRUE(more->isVisible());
        EXPECT_EQ(balance->text(), QString("0.00"));
        // The click runs the dialog before it returns, so the answer has to be scripted first.
        prompt.Expect(PromptKind::InputText, "请输入原始会员卡号：").Answer("OLD1");
        QTest::mouseClick(more, Qt::LeftButton);
        EXPECT_EQ(view.OriNumberField()->text(), QString("OLD1"));
        QTest::mouseClick(query, Qt::LeftButton);
        EXPECT_EQ(balance->text(), QString("2,000.00"));
        EXPECT_EQ(points->text(), QString("1,234.50"));
        EXPECT_EQ(view.Credited()->text(), QString("2000"));
        EXPECT_FALSE(view.Credited()->isEnabled());
        EXPECT_FALSE(depositMore->isVisible());
        EXPECT_FALSE(view.Key(0)->isVisible());
        // The button that opened the panel is disabled while the found card holds the transfer,
        // which is the view's side of the toggle rule.
        EXPECT_FALSE(ori->isEnabled());
        // a number typed stays through a refresh and the next query frees the deposit
        view.OriNumberField()->setText("OLD2");
        QTest::mouseClick(view.Male(), Qt::LeftButton);
        EXPECT_EQ(view.OriNumberField()->text(), QString("OLD2"));
        QTest::mouseClick(query, Qt::LeftButton);
        EXPECT_EQ(balance->text(), QString("40.00"));
        EXPECT_TRUE(view.Credited()->isEnabled());
        EXPECT_TRUE(depositMore->isVisible());
        EXPECT_TRUE(view.Key(0)->isVisible());
        // a number refused stays selected: the reader's next swipe (its keys, then Enter)
        // replaces it instead of adding to it
        view.OriNumberField()->clear();
        QTest::keyClicks(view.OriNumberField(), "OLD9");
        prompt.Expect(PromptKind::Message, "不存在会员卡[OLD9]，请检查您的输入是否正确！");
        QTest::keyClick(view.OriNumberField(), Qt::Key_Return);
        EXPECT_EQ(view.OriNumberField()->selectedText(), QString("OLD9"));
        // The refused text is selected, so these keys replace it. Had they been added, the field
        // would read "OLD9OLD1" and the query would fail.
        QTest::keyClicks(view.OriNumberField(), "OLD1");
        QTest::keyClick(view.OriNumberField(), Qt::Key_Return);
        EXPECT_EQ(view.OriNumberField()->text(), QString("OLD1"));
        EXPECT_EQ(balance->text(), QString("2,000.00"));
        screen.Cancel();
        return 2;
    };
    EXPECT_EQ(cards::ShowCardDeliverForm("", "", false, true, parts), 2);
    EXPECT_TRUE(prompt.AllAnswered());
}

// Three magnetic cards go through one script: a locked one that is never sent, one issued with its
// reply lost, and one whose request was cut before the centre issued it. The last two differ in
// what the read-back finds, and that decides between success and the request to issue again.
TEST_F(CardDeliverTest, AMagneticCardLockedIsRefusedAndALostReplyIsReadBack)
{
    Deliverable();
    // The third argument serves the card as locked, and the refusal comes before a request for the
    // issue is sent.
    ServeInitialised(311, cards::kMediumMagnetic, true);
    electronicText = "6200000311";
    electronicKind = 2;
    fill = [&](cards::CardDeliverModel &screen) {
        screen.UserName = "李四";
        screen.Phone = "13900001111";
        screen.Deliver();
    };
    prompt.Expect(PromptKind::Message, "消费卡[6200000311]存在异常意外:[此卡已被中心锁定]");
    EXPECT_EQ(cards::ShowCardDeliverForm(cards::kMediumMagnetic, "", false, true, Parts()), 2);
    EXPECT_EQ(Calls("CustomerRPC.deliver"), 0u);

    // a reply lost after the centre issued the card: the read-back finds it the same
    ServeInitialised(312, cards::kMediumMagnetic);
    printedToNum["6200000312"] = 312;
    electronicText = "6200000312";
    Plan("CustomerRPC.deliver", fakecenter::TenantFault::Kind::DropBeforeReply, true);
    prompt.Expect(PromptKind::Message, "[6200000312]发卡成功，卡内余额[0.00]！");
    EXPECT_EQ(cards::ShowCardDeliverForm(cards::kMediumMagnetic, "", false, true, Parts()), 1);
    // The count is 1 although the reply was lost: the till reads the card back and does not send
    // the issue again, which could issue it twice.
    EXPECT_EQ(Calls("CustomerRPC.deliver"), 1u);
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_TRUE(prompt.AllAnswered());

    // the connection closed before the centre issued it and the read-back finds no card: the
    // cashier reads the till's words of it, the transport's own text is only logged
    ServeInitialised(313, cards::kMediumMagnetic);
    electronicText = "6200000313";
    // The last argument is false, so the centre has not made the card when the connection drops.
    // With true, as above, it has.
    Plan("CustomerRPC.deliver", fakecenter::TenantFault::Kind::DropBeforeReply, false);
    prompt.Expect(PromptKind::Message, "错误信息[会员中心未返回发卡结果], 发卡数据库保存失败，请重新发卡！");
    cards::ShowCardDeliverForm(cards::kMediumMagnetic, "", false, true, Parts());
    // The count covers the whole test: one request for card 312 and one for card 313. The till has
    // not repeated the second one by itself.
    EXPECT_EQ(Calls("CustomerRPC.deliver"), 2u);
    EXPECT_TRUE(prompt.AllAnswered());
}

//! An electronic card has no number until the centre makes it, so a lost reply is read back by
//! the phone and the till's own number its issue record carried: a card the centre made is
//! issued once, whatever the key does after; a read-back that cannot tell keeps the issue open
//! (the key, and the screen opened again for that phone, issue nothing before it is settled) and
//! the login settles it; a card the centre never made may be issued again. The transport's words
//! never reach the cashier.
TEST_F(CardDeliverTest, AnElectronicCardWhoseReplyIsLostIsReadBackByItsPhoneAndTheTillsNumberAndIssuedOnce)
{
    using K = fakecenter::TenantFault::Kind;
    Deliverable();
    // The rows cover the three ways a lost reply can end. The first is booked and read back, so
    // one request succeeds. The second is booked but cannot be read, so it stays open with one
    // request. In the third nothing was booked, so the second press issues the card with a second
    // request.
    const struct
    {
        const char *phone;
        K fault;
        bool booked;     //!< the centre made the card before the reply was lost
        int readFaults;  //!< the phone read-backs that fail
        int result;      //!< the screen's
        std::size_t delivers;
    } cases[] = {
        {"13800000001", K::DropBeforeReply, true, 0, 1, 1},
        {"13800000002", K::DropBeforeReply, true, 1, 2, 1},
        {"13800000003", K::Http502, false, 0, 1, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.phone);
        // A fault planned for the former row must not reach this one, and the number of requests
        // is measured against a start value because the server keeps counting over all rows.
        server.ClearFaults();
        const std::size_t before = Calls("CustomerRPC.deliver");
        Plan("CustomerRPC.deliver", c.fault, c.booked);
        if (c.readFaults)
            Plan("CardJsonRPC.findCardsByPhoneV2", K::Http502, false, c.readFaults);
        cards::CardDeliverParts parts = Parts();
        parts.RunScreen = [](cards::CardDeliverModel &screen) {
            screen.UserName = "李四";
            screen.Deliver();
            // the cashier presses F2 again
            screen.Deliver();
            return screen.Result() == 1 ? 1 : 2;
        };
        const std::string text = std::string(c.phone) + ",,18991230,,PHONE";
        if (c.readFaults) {
            prompt.Expect(PromptKind::Message);
        } else if (!c.booked) {
            prompt.ExpectMessage("错误信息[会员中心未返回发卡结果], 发卡数据库保存失败，请重新发卡！");
            prompt.Expect(PromptKind::Message); // the second press issues it
        } else {
            prompt.Expect(PromptKind::Message);
        }
        // The prompt's texts pile up over the rows. This start index limits the search for
        // transport words to what this row has shown.
        const std::size_t shownBefore = prompt.Texts(PromptKind::Message).size();
        EXPECT_EQ(cards::ShowCardDeliverForm(cards::kMediumElectronic, text, false, false, parts), c.result);
        EXPECT_EQ(Calls("CustomerRPC.deliver") - before, c.delivers);
        // The decisive check for all rows: however often the key was pressed and whatever was
        // lost, the centre holds one card for the phone.
        EXPECT_EQ(remote->FindCardsByPhoneV2("1001", c.phone)->Count(), 1) << "one card for the phone";
        const std::vector<std::string> shown = prompt.Texts(PromptKind::Message);
        for (std::size_t i = shownBefore; i < shown.size(); ++i)
            EXPECT_EQ(shown[i].find("Connection"), std::string::npos) << shown[i];
        // A row whose read-back worked ends here with a success message and an empty journal. What
        // follows concerns the issue that stayed open.
        if (!c.readFaults) {
            EXPECT_NE(shown.back().find("发卡成功"), std::string::npos) << shown.back();
            EXPECT_TRUE(journal.Files().empty());
            continue;
        }
        ASSERT_EQ(journal.Files().size(), 1u);
        const params::TMoneyEntry open = params::TMoneyJournal::Read(journal.Files().front());
        // The number is taken from the request that actually reached the server, so the journal is
        // compared with what was sent and not with the till's own copy.
        const std::string sentNo = server.JournalOf("CustomerRPC.deliver")
                                       .back()
                                       .Params.at(0)
                                       .at("cardUserRegister")
                                       .at("cardUserRegisterFid");
        // Without this check two empty numbers would compare as equal in the next line, and the
        // test would pass with nothing to find the card by.
        EXPECT_FALSE(sentNo.empty());
        EXPECT_EQ(open.DocumentNum, sentNo) << "journalled under the number the request carried";
        EXPECT_EQ(shown.back(),
                  core::Format(cards::delivertexts::kIssueUnknown, std::string(c.phone), sentNo));
        // the screen opened again for that phone while the centre still cannot be read
        Plan("CardJsonRPC.findCardsByPhoneV2", K::Http502, false);
        // The screen is opened anew for the same phone, so nothing is left in its memory. It is
        // the journal entry that must stop the second issue, and the same message with the same
        // number is expected.
        parts.RunScreen = [](cards::CardDeliverModel &screen) {
            screen.UserName = "李四";
            screen.Deliver();
            return screen.Result() == 1 ? 1 : 2;
        };
        prompt.ExpectMessage(core::Format(cards::delivertexts::kIssueUnknown, std::string(c.phone), sentNo));
        EXPECT_EQ(cards::ShowCardDeliverForm(cards::kMediumElectronic, text, false, false, parts), 2);
        EXPECT_EQ(Calls("CustomerRPC.deliver") - before, 1u);
        // the login reads it back: the card the centre made is the issued one
        params::TMoneyEntry entry = params::TMoneyJournal::Read(journal.Files().front());
        // The planned faults are used up by now, so the lookup answers. The resolver finds the
        // card made for this phone and number and reports the issue as completed.
        EXPECT_EQ(cards::ResolveIssueEntry(
                      entry, journal, [this](int num) { return remote->ReadCardV2("1001", num); }, {}, IssueReads()),
                  params::TMoneyResolution::Completed);
        // The resolver is called directly here, so the test removes the entry itself and the next
        // row starts with an empty journal.
        journal.Remove(entry);
        EXPECT_EQ(remote->FindCardsByPhoneV2("1001", c.phone)->Count(), 1);
    }
    EXPECT_TRUE(prompt.AllAnswered());
}

//! An electronic card's issue lost before the centre made it, every read-back failing, found issued
//! by a manager: the till records the issue (its log) on his word. Once the centre answers that it
//! holds no card of that phone and number, the login sends the issue under its number (the till's
//! log kept once) and names the difference once; a centre that refuses it leaves the card, with
//! the phone and number, for a person.
TEST_F(CardDeliverTest, AnIssueFoundIssuedThatTheCentreNeverMadeIsSentUnderItsNumberOnceItAnswers)
{
    using K = fakecenter::TenantFault::Kind;
    Deliverable();
    int logs = 0;
    cards::IssueFollowUps followUps;
    followUps.WriteCardUserLog = [&logs](const model::TCardUser &) { ++logs; };
    // This gives the login the means to send the issue again, through the same call the screen
    // uses for its first try.
    followUps.IssueAgain = Parts().DeliverCard;
    // The resolver is registered under the issue's kind, so closing by hand and the login's run
    // both reach it. It keeps references to this test's locals.
    params::RegisterMoneyResolver(cards::kIssueJournalKind, [&](params::TMoneyEntry &e, const params::TMoneyJournal &j) {
        return cards::ResolveIssueEntry(e, j, [this](int num) { return remote->ReadCardV2("1001", num); }, followUps,
                                        IssueReads());
    });
    // The destructor takes the resolver back even when an ASSERT leaves the test early. Being
    // declared after `followUps`, the guard is destroyed before it, so no registered resolver can
    // outlive what it refers to.
    const struct Unregister
    {
        ~Unregister() { params::UnregisterMoneyResolver(cards::kIssueJournalKind); }
    } unregister;
    // The two rows differ in the centre's answer to the second sending: accepted, it holds one
    // card; refused, it holds none. `named` is a pattern whose %s is filled with the issue number
    // known at run time.
    const struct
    {
        const char *phone;
        bool refused;
        int cards; //!< the phone's cards at the centre after the login
        const char *named;
    } cases[] = {
        {"13800000011", false, 1, "的会员卡已按发卡单号[%s]在会员中心发卡"},
        {"13800000012", true, 0, "的发卡[%s]会员中心未发卡（500 : 手机号已注册），请核实后为顾客重新发卡"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.phone);
        server.ClearFaults();
        logs = 0;
        const std::size_t before = Calls("CustomerRPC.deliver");
        Plan("CustomerRPC.deliver", K::Http502, false);
        // The count of 40 is meant to cover each read-back until ClearFaults, so the till has no
        // answer from the centre while the manager decides.
        Plan("CardJsonRPC.findCardsByPhoneV2", K::Http502, false, 40);
        cards::CardDeliverParts parts = Parts();
        parts.RunScreen = [](cards::CardDeliverModel &screen) {
            screen.UserName = "李四";
            screen.Deliver();
            return screen.Result() == 1 ? 1 : 2;
        };
        prompt.Expect(PromptKind::Message);
        EXPECT_EQ(cards::ShowCardDeliverForm(cards::kMediumElectronic, std::string(c.phone) + ",,18991230,,PHONE",
                                             false, false, parts),
                  2);
        const std::vector<params::TOpenMoneyOp> open = params::HandClosableMoneyOps(journal);
        ASSERT_EQ(open.size(), 1u);
        // The number is read from the journal before the entry is closed by hand, since the second
        // request and the message are compared with it later.
        const std::string issueNo = params::TMoneyJournal::Read(journal.Files().front()).DocumentNum;
        // The manager's finding "Moved" says that the card was issued. The till acts on it at once
        // and writes its log, although the centre has confirmed nothing yet.
        EXPECT_EQ(params::CloseMoneyOpByHand(journal, open.front().JournalFile, params::EHandFinding::Moved, "店长王"),
                  params::EHandClosed::Closed);
        EXPECT_EQ(logs, 1) << "recorded at the till on his word";

        server.ClearFaults();
        // In the refused row the centre answers the second sending with this code and text, and
        // both come back in the message to the cashier.
        if (c.refused)
            server.PlanFault("CustomerRPC.deliver", {K::ErrorWithCode, 500, "手机号已注册"});
        prompt.Expect(PromptKind::LongMessage);
        params::ResolveAllMoneyRoads(journal, &prompt);
        const std::vector<std::string> told = prompt.Texts(PromptKind::LongMessage);
        ASSERT_FALSE(told.empty());
        EXPECT_NE(told.back().find("以下操作经对方核实与人工核实结果不符"), std::string::npos) << told.back();
        EXPECT_NE(told.back().find("[店长王]核实为资金已发生，对方核实为资金未发生"), std::string::npos) << told.back();
        EXPECT_NE(told.back().find(std::string("手机号[") + c.phone + "]" + core::Format(c.named, issueNo)),
                  std::string::npos)
            << told.back();
        // One request is the screen's lost one, the other is the login's. Both carry the same
        // number, which the next check reads from the last request.
        EXPECT_EQ(Calls("CustomerRPC.deliver") - before, 2u) << "sent under its number once";
        EXPECT_EQ(server.JournalOf("CustomerRPC.deliver").back().Params.at(0).at("cardUserRegister").at(
                      "cardUserRegisterFid"),
                  issueNo);
        EXPECT_EQ(remote->FindCardsByPhoneV2("1001", c.phone)->Count(), c.cards);
        EXPECT_EQ(logs, 1) << "the till's log kept once";

        // A second login run has no prompt scripted and must send nothing: the difference was
        // named once and the issue is settled either way.
        params::ResolveAllMoneyRoads(journal, &prompt);
        EXPECT_TRUE(prompt.AllAnswered()) << "named once";
        EXPECT_EQ(Calls("CustomerRPC.deliver") - before, 2u) << "never sent again";
    }
}

//! What a till stopped in the middle of an issue leaves, at the login: a card without a chip has
//! nothing left at the till but what follows the issue, so its entry is settled and never named
//! again (completed, named in the login's message, when the centre issued it: the opening-card
//! coupons and the issue log it had not sent yet go then, each once; done when it never did); an
//! IC card's waits for the card's next read unless the card was written; a centre that cannot be
//! read keeps the entry open.
TEST_F(CardDeliverTest, AnIssueAStoppedTillLeftIsSettledAtTheLoginWithWhatFollowedItUnlessItsChipIsStillToWrite)
{
    using S = params::TMoneyStage;
    using R = params::TMoneyResolution;
    // The two cards stand for the two answers the centre can give: 321 is merely initialised, so
    // its issue never happened, and 322 is in state 2 and counts as issued.
    ServeInitialised(321, cards::kMediumMagnetic);
    ServeInState(322, cards::kMediumMagnetic, 2, "启用");
    const auto read = [this](int num) { return remote->ReadCardV2("1001", num); };
    std::vector<std::string> sent;
    cards::IssueFollowUps followUps;
    followUps.SendOpenCardMarketTickets = [&](const model::TCardUser &card) {
        sent.push_back("开卡赠券" + std::to_string(card.CardUserNum));
    };
    followUps.WriteCardUserLog = [&](const model::TCardUser &card) {
        sent.push_back("发卡日志" + std::to_string(card.CardUserNum));
    };
    // The rows combine chip or no chip, the stage reached, the centre's answer and the follow-ups
    // already sent. An entry with a serial belongs to a card with a chip: at stage Central it
    // waits for the card, while at stage Card the chip was written and the issue can be completed.
    const struct
    {
        const char *serial;
        S stage;
        bool centreDown;
        int card; //!< 321: the centre never issued it; 322: issued
        // A JSON list of the steps already marked as sent. With "openCardCoupons" in it only the
        // log is still written, with both names nothing is, and with an empty text both go out.
        const char *details; //!< what the screen had sent before it stopped
        R expected;
        std::vector<std::string> sends;
    } cases[] = {
        {"", S::Numbered, false, 321, "", R::Done, {}},
        {"", S::Central, false, 321, "", R::Done, {}},
        {"", S::Numbered, false, 322, "", R::Completed, {"开卡赠券322", "发卡日志322"}},
        {"", S::Central, false, 322, "", R::Completed, {"开卡赠券322", "发卡日志322"}},
        {"", S::Central, false, 322, R"({"followUps":["openCardCoupons"]})", R::Completed, {"发卡日志322"}},
        {"", S::Central, false, 322, R"({"followUps":["openCardCoupons","issueLog"]})", R::Completed, {}},
        {"", S::Numbered, true, 321, "", R::Pending, {}},
        {"50397953", S::Central, false, 322, "", R::Pending, {}},
        {"50397953", S::Card, false, 322, "", R::Completed, {"开卡赠券322", "发卡日志322"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.serial << "/" << params::MoneyStageName(c.stage) << "/" << c.centreDown
                                          << "/" << c.card << "/" << c.details);
        sent.clear();
        // The entry is built by hand as a stopped till would have left it, so each stage can be
        // tested without stopping a real issue there.
        params::TMoneyEntry entry;
        entry.Kind = cards::kIssueJournalKind;
        entry.DocumentNum = "6200000" + std::to_string(c.card);
        entry.CardUserNum = c.card;
        entry.CardSerial = c.serial;
        entry.Stage = c.stage;
        entry.Details = c.details;
        entry.Records.push_back(MakeCard(c.card, 0));
        journal.Write(entry);
        // The read fails in this row, and the expected outcome is Pending with nothing sent: the
        // lack of an answer is not taken as "not issued".
        if (c.centreDown)
            Plan("CardJsonRPC.readCardV2", fakecenter::TenantFault::Kind::Http502, false);
        EXPECT_EQ(cards::ResolveIssueEntry(entry, journal, read, followUps), c.expected);
        EXPECT_EQ(sent, c.sends);
        server.ClearFaults();
        // Faults and the entry are cleared after each row, because the pending rows would
        // otherwise leave their entry to the next one.
        journal.Remove(entry);
    }
}

//! An issue the centre cannot be read for, found not issued by a manager: the centre keeps no
//! undoing of an issue, so his word is not taken as the centre's: the issue stays open with his
//! finding until the centre's own read answers, which completes a card it holds (and cancels one it
//! never issued).
TEST_F(CardDeliverTest, AnIssueFoundNotIssuedWaitsForTheCentresOwnRead)
{
    ServeInitialised(321, cards::kMediumMagnetic);
    ServeInState(322, cards::kMediumMagnetic, 2, "启用");
    const auto read = [this](int num) { return remote->ReadCardV2("1001", num); };
    // The same steps run for both cards, and the manager's finding is the same. Only the centre's
    // later answer differs, so it alone can explain the different ends.
    for (const int card : {321, 322}) {
        SCOPED_TRACE(card);
        params::TMoneyEntry entry;
        entry.Kind = cards::kIssueJournalKind;
        entry.DocumentNum = "6200000" + std::to_string(card);
        entry.CardUserNum = card;
        entry.Stage = params::TMoneyStage::Central;
        entry.Records.push_back(MakeCard(card, 0));
        journal.Write(entry);
        Plan("CardJsonRPC.readCardV2", fakecenter::TenantFault::Kind::Http502, false);
        {
            // The finding stands in for the centre's answer while this object lives, and the
            // braces end it before the second call. Taken() shows that the resolver did ask for it
            // and still kept the issue open.
            const services::TStandInAnswer finding(services::EHeld::NotHeld);
            EXPECT_EQ(cards::ResolveIssueEntry(entry, journal, read, {}), params::TMoneyResolution::Pending);
            EXPECT_TRUE(finding.Taken());
        }
        // The reason is read back from the file, not from the entry in memory, because the next
        // login has just the file to go by.
        EXPECT_EQ(params::TMoneyJournal::Read(journal.Files().front()).LastError, cards::delivertexts::kIssueFoundNotIssued);
        server.ClearFaults();
        EXPECT_EQ(cards::ResolveIssueEntry(entry, journal, read, {}),
                  card == 322 ? params::TMoneyResolution::Completed : params::TMoneyResolution::Done)
            << "the centre's own answer settles it";
        journal.Remove(entry);
    }
}

//! The login completes an issue the centre holds and sends what followed it once: a follow-up
//! that fails is named with the issue in the login's message and never reopens it; the next
//! login has nothing left of it.
TEST_F(CardDeliverTest, AFollowUpThatFailsAtTheLoginIsNamedWithTheIssueWhichStands)
{
    ServeInState(322, cards::kMediumMagnetic, 2, "启用");
    int coupons = 0;
    int logs = 0;
    cards::IssueFollowUps followUps;
    followUps.SendOpenCardMarketTickets = [&](const model::TCardUser &) { ++coupons; };
    followUps.WriteCardUserLog = [&](const model::TCardUser &card) {
        // The count goes up before the write is tried, so it counts attempts. A value of 1 at the
        // end means the failed log was not tried again.
        ++logs;
        // the till's own log refuses a row without a cashier logged in
        const std::shared_ptr<const model::TAppUser> cashier = state.User.Get();
        // With no cashier the log function throws. The former user is put back on both ways out,
        // after the throw as well, so the missing login affects this one write and not the steps
        // after it.
        state.User = nullptr;
        try {
            params::WriteCardUserLog(card, "发卡");
        } catch (...) {
            state.User = cashier;
            throw;
        }
        state.User = cashier;
    };
    params::RegisterMoneyResolver(cards::kIssueJournalKind, [&](params::TMoneyEntry &e, const params::TMoneyJournal &j) {
        return cards::ResolveIssueEntry(e, j, [this](int num) { return remote->ReadCardV2("1001", num); }, followUps);
    });
    params::TMoneyEntry entry;
    entry.Kind = cards::kIssueJournalKind;
    entry.DocumentNum = "6200000322";
    entry.CardUserNum = 322;
    entry.Stage = params::TMoneyStage::Central;
    entry.Time = "2024-03-01 10:00:00";
    entry.Records.push_back(MakeCard(322, 0));
    journal.Write(entry);

    const params::TMoneySummary first = params::ResolvePendingMoneyOps(journal);
    // The failed log changes nothing in the result: the issue is done, nothing is pending, and the
    // failure travels as a remark inside the completed entry's text.
    EXPECT_EQ(first.Done, 1);
    EXPECT_EQ(first.Pending, 0);
    ASSERT_EQ(first.Completed.size(), 1u);
    const std::string told = params::CompletedMoneyOpsText(first.Completed);
    EXPECT_THAT(told, ::testing::HasSubstr("单号[6200000322]会员卡[6200000322]"));
    EXPECT_THAT(told, ::testing::HasSubstr("（发卡日志保存失败：卡日志需要当前班次和登录用户）"));
    EXPECT_EQ(coupons, 1);
    EXPECT_EQ(logs, 1);
    EXPECT_TRUE(journal.Files().empty());

    // The second run finds no entry. The coupons are not sent again, and the log that failed is
    // not tried again either.
    const params::TMoneySummary second = params::ResolvePendingMoneyOps(journal);
    EXPECT_EQ(second.Done, 0);
    EXPECT_TRUE(second.Completed.empty());
    EXPECT_EQ(coupons, 1);
    EXPECT_EQ(logs, 1);
    // The resolver refers to locals of this test, so it is taken back before they go out of scope.
    params::UnregisterMoneyResolver(cards::kIssueJournalKind);
}

//! The screen sends what follows an issue with the entry still open, marking each step as it is
//! sent: a till stopped while the issue log was being written has the login's resolver write the
//! log and never send the opening-card coupons a second time.
TEST_F(CardDeliverTest, AStopBetweenTheFollowUpsOfAnIssueHasTheLoginSendOnlyWhatWasLeft)
{
    ReadyToIssue(321);
    int coupons = 0;
    int logs = 0;
    std::string leftByTheStop;
    cards::CardDeliverParts parts = Parts();
    parts.SendOpenCardMarketTickets = [&](const model::TCardUser &) { ++coupons; };
    parts.WriteCardUserLog = [&](const model::TCardUser &) {
        ++logs;
        // the files a stop here leaves: the entry, its coupons marked sent
        ASSERT_EQ(journal.Files().size(), 1u);
        // The file's content is copied at the moment the log is being written. It is what a stop
        // would leave on disk: the coupons marked as sent, the log not yet.
        leftByTheStop = *core::ReadWholeFile(journal.Files()[0]);
    };
    prompt.Expect(PromptKind::Message, "[6200000321]发卡成功，卡内余额[0.00]！");
    EXPECT_EQ(cards::ShowCardDeliverForm(cards::kMediumMagnetic, "", false, true, parts), 1);
    EXPECT_EQ(coupons, 1);
    EXPECT_EQ(logs, 1);
    EXPECT_TRUE(journal.Files().empty()) << "the screen sent everything: nothing is left";
    EXPECT_TRUE(prompt.AllAnswered());

    ASSERT_FALSE(leftByTheStop.empty());
    // The copied entry is decoded and written back to the empty journal, which puts the till in
    // the state after such a stop. The counters are then reset, so what follows counts the login's
    // own work.
    params::TMoneyEntry left = params::TMoneyJournal::Decode(leftByTheStop);
    EXPECT_EQ(left.Stage, params::TMoneyStage::Central);
    journal.Write(left);
    coupons = logs = 0;
    // The login gets the same follow-ups as the screen. If the mark in the entry were ignored, the
    // coupon counter would rise again.
    params::RegisterMoneyResolver(cards::kIssueJournalKind, [&](params::TMoneyEntry &e, const params::TMoneyJournal &j) {
        return cards::ResolveIssueEntry(e, j, [this](int num) { return remote->ReadCardV2("1001", num); },
                                        parts.FollowUps());
    });
    const params::TMoneySummary login = params::ResolvePendingMoneyOps(journal);
    params::UnregisterMoneyResolver(cards::kIssueJournalKind);
    EXPECT_EQ(login.Completed.size(), 1u);
    EXPECT_EQ(coupons, 0) << "the coupons the screen sent are not sent again";
    EXPECT_EQ(logs, 1);
    EXPECT_TRUE(journal.Files().empty());
}

TEST_F(CardDeliverTest, TheViewsKeypadAndF2IssueABlankIcCardWithItsCashDeposit)
{
    uitest::EnsureApp();
    Deliverable();
    ServeInitialised(301, cards::kMediumIc);
    smart.LayCard(Blank(0));
    cards::CardDeliverParts parts = Parts();
    // The payment text is kept outside the callback because the view is gone by the time it is
    // compared.
    QString shownPayment;
    parts.RunScreen = [&](cards::CardDeliverModel &screen) {
        cards::TFrmTouchCardDeliver view(screen, ui::DialogContext{});
        view.show();
        EXPECT_EQ(view.Key(0)->text(), QString::fromStdString("￥100"));
        EXPECT_EQ(view.Key(cards::deliverkey::Clear)->text(), QString("CE"));
        view.findChild<QLineEdit *>("edtUserName")->setText(QString::fromStdString("张三"));
        QTest::keyClicks(view.findChild<QLineEdit *>("edtPhone"), "13800000000");
        // The second key replaces the amount of the first. If the keys added up, the payment field
        // would show more than the expected 100.
        QTest::mouseClick(view.Key(5), Qt::LeftButton);
        QTest::mouseClick(view.Key(0), Qt::LeftButton);
        shownPayment = view.Payment()->text();
        QTest::mouseClick(view.findChild<QPushButton *>("btnFeMan"), Qt::LeftButton);
        EXPECT_FALSE(screen.Male());
        // F2 goes to the window itself and not to a field, as the shortcut must work wherever the
        // focus is.
        QTest::keyClick(&view, Qt::Key_F2);
        EXPECT_FALSE(view.isVisible()) << "a card issued closes the screen";
        return screen.Result() == 1 ? 1 : 2;
    };
    prompt.Expect(PromptKind::Message, "[6200000301]发卡成功，卡内余额[100.00]！");
    EXPECT_EQ(cards::ShowCardDeliverForm("", "", false, true, parts), 1);
    EXPECT_EQ(shownPayment, QString("100"));
    EXPECT_EQ(Calls("CustomerRPC.deliver"), 1u);
    const platform::TCardData written = smart.CreateCardService()->ReadCardData(false);
    EXPECT_EQ(written.IssueData.State, platform::cardstate::Issued);
    // The choice of the button reaches the chip: the female mark is read from the card's data, not
    // from the model.
    EXPECT_TRUE(written.CustData.IsFemale);
    EXPECT_EQ(written.CustData.Phone, "13800000000");
    EXPECT_DOUBLE_EQ(written.PurseData.Balance, 100);
    EXPECT_EQ(receipts.size(), 1u);
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_TRUE(prompt.AllAnswered());
}

// A typed text the issue refuses waits selected in its box, the focus on it, so that what the
// cashier types next replaces it instead of being added to it: the phone that is no mobile
// number, the paid amount beyond what a deposit takes, the multiple the card type asks for.
TEST_F(CardDeliverTest, ATextTheIssueRefusesWaitsSelectedInItsBoxForTheNextTyping)
{
    uitest::EnsureApp();
    // The first argument sets the multiple of 50 that the last case breaks. It does not hide the
    // earlier refusals, because the phone and the amount's range are reported before it.
    Deliverable(50, 0);
    ServeInitialised(301, cards::kMediumIc);
    smart.LayCard(Blank(0));
    cards::CardDeliverParts parts = Parts();
    parts.RunScreen = [&](cards::CardDeliverModel &screen) {
        cards::TFrmTouchCardDeliver view(screen, ui::DialogContext{});
        view.show();
        view.findChild<QLineEdit *>("edtUserName")->setText(QString::fromStdString("张三"));
        auto *phone = view.findChild<QLineEdit *>("edtPhone");
        // The order of the cases matters. The phone is put right first, so the later confirms get
        // as far as the amount, and the last case leaves 100 in the box, with which the card can
        // be issued.
        const struct
        {
            QLineEdit *box;
            const char *refused;
            const char *message;
            const char *typedNext;
        } cases[] = {
            {phone, "1380000", "联系电话不符合，请检查输入是否正确！", "13800000000"},
            {view.Payment(), "100000", "付款金额输入不合法，请重新输入！", "120"},
            {view.Payment(), "120", "付款金额必须是[50]的倍数！", "100"},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.message);
            c.box->setFocus();
            // All text is selected before typing, so the refused text replaces what the former
            // case left in the same box.
            c.box->selectAll();
            QTest::keyClicks(c.box, QString::fromLatin1(c.refused));
            prompt.Expect(PromptKind::Message, c.message);
            QTest::keyClick(&view, Qt::Key_F2);
            EXPECT_TRUE(view.isVisible());
            EXPECT_EQ(view.focusWidget(), c.box);
            // The whole refused text must be selected. That is why the next typing can be compared
            // as it stands, without the old characters in front.
            EXPECT_EQ(c.box->selectedText(), QString::fromLatin1(c.refused));
            QTest::keyClicks(c.box, QString::fromLatin1(c.typedNext));
            EXPECT_EQ(c.box->text(), QString::fromLatin1(c.typedNext));
        }
        prompt.Expect(PromptKind::Message, "[6200000301]发卡成功，卡内余额[100.00]！");
        QTest::keyClick(&view, Qt::Key_F2);
        EXPECT_FALSE(view.isVisible()) << "the card is issued once nothing is refused";
        return screen.Result() == 1 ? 1 : 2;
    };
    EXPECT_EQ(cards::ShowCardDeliverForm("", "", false, true, parts), 1);
    EXPECT_EQ(Calls("CustomerRPC.deliver"), 1u);
    EXPECT_TRUE(prompt.AllAnswered());
}

//! An IC card issued whose first deposit the card would not take: the cashier is told the deposit
//! stands and is written at the card's next read, which writes it once.
TEST_F(CardDeliverTest, AnIcCardsFirstDepositTheCardRefusedIsToldAsPendingAndWrittenAtTheNextRead)
{
    Deliverable();
    ServeInitialised(301, cards::kMediumIc);
    smart.LayCard(Blank(0));
    cards::CardDeliverParts parts = Parts();
    // The fixture's own numbering is kept and called by the replacement below, so the deposit
    // still gets a regular number.
    const auto numbered = parts.Deposit.NextDepositKey;
    // Drawing the deposit's number serves as the signal that the issue's own writes are over. With
    // the faults set any earlier, the card user's write would fail, which is the case of another
    // test.
    parts.Deposit.NextDepositKey = [&](const std::string &bizday) {
        // the card user is on the card by now: the deposit's writes are the ones refused
        for (int nth = 1; nth <= 3; ++nth)
            smart.Field().FailNth("write", nth);
        return numbered(bizday);
    };
    fill = [&](cards::CardDeliverModel &screen) {
        screen.UserName = "张三";
        screen.Phone = "13800000000";
        screen.SetPaymentText("100");
        screen.Deliver();
    };
    for (int i = 0; i < 3; ++i)
        prompt.Expect(PromptKind::SystemBox).WithCaption("错误");
    // After three refused writes the cashier gives up. The deposit is already saved at the till,
    // so the message speaks of a later write and not of a failed deposit.
    prompt.Expect(PromptKind::Confirm, "写卡已失败3次，是否继续重试？").Answer(false);
    prompt.Expect(PromptKind::SystemBox, "存款已保存，但写卡未完成，下次读取此卡时将自动补写！");
    prompt.Expect(PromptKind::Message);
    cards::ShowCardDeliverForm("", "", false, true, parts);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM card_deposit"), 1) << "the deposit stands";
    // The chip still holds 0 while the database has the deposit. Stage Local in the journal
    // records this gap, and the next read of the card closes it.
    EXPECT_DOUBLE_EQ(smart.CreateCardService()->ReadCardData(false).PurseData.Balance, 0);
    ASSERT_EQ(journal.Files().size(), 1u);
    EXPECT_EQ(params::TMoneyJournal::Read(journal.Files().front()).Stage, params::TMoneyStage::Local);
}

//! A magnetic card 321 issued with the amounts given; the outcome's messages are scripted by
//! the caller.
TEST_F(DeliverDepositTest, NoAmountsIssueTheCardWithoutADeposit)
{
    prompt.Expect(PromptKind::Message, "[6200000321]发卡成功，卡内余额[0.00]！");
    // Both amounts are "0", so no question about a deposit is asked and the result is 1: an issue
    // without a deposit counts as complete.
    EXPECT_EQ(IssueWith("0", "0"), 1);
    EXPECT_EQ(Calls("CustomerRPC.deliver"), 1u);
    EXPECT_EQ(Calls("CardRPC.deposit"), 0u);
    EXPECT_EQ(Deposits(), 0);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(DeliverDepositTest, APaymentWithNothingCreditedIsRefusedAfterTheIssue)
{
    // The question about the credited amount comes first, and the refusal follows even though it
    // was answered with yes. Since the issue is already done by then, its success message still
    // appears, with a balance of 0.
    prompt.Expect(PromptKind::Confirm, "当前存款金额为0，是否继续？").Answer(true);
    prompt.Expect(PromptKind::Message, "付款金额不为0，存款金额不允许为0！");
    prompt.Expect(PromptKind::Message, "[6200000321]发卡成功，卡内余额[0.00]！");
    EXPECT_EQ(IssueWith("50", "0"), 2) << "the screen stays open";
    EXPECT_EQ(Calls("CustomerRPC.deliver"), 1u) << "the card stays issued";
    EXPECT_EQ(Deposits(), 0);
}

TEST_F(DeliverDepositTest, AZeroPaymentDeclinedLeavesTheCardIssued)
{
    prompt.Expect(PromptKind::Confirm, "当前付款金额为0，是否继续？").Answer(false);
    prompt.Expect(PromptKind::Message, "[6200000321]发卡成功，卡内余额[0.00]！");
    // Here 30 would be credited with nothing paid. The declined question stops the deposit alone,
    // so the result is 2 while the card remains issued.
    EXPECT_EQ(IssueWith("0", "30"), 2);
    EXPECT_EQ(Calls("CustomerRPC.deliver"), 1u);
    EXPECT_EQ(Deposits(), 0);
    EXPECT_TRUE(prompt.AllAnswered());
}

//! The issue's first deposit booked at the centre and its reply lost in one of the fault
//! table's forms.
class DeliverLostDepositTest : public DeliverDepositTest, public ::testing::WithParamInterface<FaultRow>
{};

TEST_P(DeliverLostDepositTest, IsReadBackBookedOnceAndShown)
{
    // The last argument books the deposit at the centre before the reply is lost, so sending it
    // again would credit 80 twice.
    Plan("CardRPC.deposit", GetParam().Kind, true);
    prompt.Expect(PromptKind::Message, "[6200000321]发卡成功，卡内余额[80.00]！");
    // The credited text is left empty and the 80 paid is what gets credited, as the message and
    // the centre's balance show.
    EXPECT_EQ(IssueWith("80", ""), 1);
    // One request, and a balance of 80 and not 160: the deposit was confirmed by reading it back.
    EXPECT_EQ(Calls("CardRPC.deposit"), 1u);
    EXPECT_DOUBLE_EQ(fakecenter::cards::Balance(Tenant(), 321), 80);
    EXPECT_EQ(Deposits(), 1);
    EXPECT_EQ(receipts.size(), 1u);
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_TRUE(prompt.AllAnswered());
}

// Each row of the fault table becomes a test of its own, named by FaultRowName, so a failure names
// the kind of loss that caused it.
INSTANTIATE_TEST_SUITE_P(FaultTable, DeliverLostDepositTest, ::testing::ValuesIn(LostReplies()), FaultRowName);

//! The till's wiring hands the issue screen the deposit screen's parts as they are before the
//! deposit screen completes them (no clock, sleeper or drawer of their own): the first deposit
//! still runs through the whole deposit and its journal.
TEST_F(DeliverDepositTest, AFirstDepositFromTheTillsUncompletedPartsIsBookedOnce)
{
    Deliverable();
    ServeInitialised(321, cards::kMediumMagnetic);
    electronicText = "6200000321";
    electronicKind = 2;
    fill = [](cards::CardDeliverModel &screen) {
        screen.UserName = "李四";
        screen.Phone = "13900001111";
        screen.SetPaymentText("100");
        screen.Deliver();
    };
    cards::CardDeliverParts parts = Parts();
    // The three parts are taken out to match the state in which the till's wiring hands them over.
    // The deposit has to supply what it needs itself and must not use a null part.
    parts.Deposit.Clock = nullptr;
    parts.Deposit.Sleeper = nullptr;
    parts.Deposit.Drawer = nullptr;
    prompt.Expect(PromptKind::Message, "[6200000321]发卡成功，卡内余额[100.00]！");
    EXPECT_EQ(cards::ShowCardDeliverForm(cards::kMediumMagnetic, "", false, true, parts), 1);
    EXPECT_EQ(Calls("CardRPC.deposit"), 1u);
    EXPECT_DOUBLE_EQ(fakecenter::cards::Balance(Tenant(), 321), 100);
    EXPECT_EQ(Deposits(), 1);
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(DeliverDepositTest, ACentreNeverReachedLeavesTheDepositPendingAndTheCardIssued)
{
    // Three refusals in a row, none of them booked, so the centre's balance stays 0 and the
    // deposit is kept for later.
    Plan("CardRPC.deposit", fakecenter::TenantFault::Kind::Http502, false, 3);
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    prompt.Expect(PromptKind::Message, "[6200000321]发卡成功，卡内余额[0.00]！");
    EXPECT_EQ(IssueWith("80", ""), 2);
    EXPECT_EQ(Calls("CustomerRPC.deliver"), 1u);
    EXPECT_DOUBLE_EQ(fakecenter::cards::Balance(Tenant(), 321), 0);
    ASSERT_EQ(journal.Files().size(), 1u) << "the deposit's own entry, for the next opening";
    // The one entry left is the deposit's. The issue has closed its own, so the next login will
    // not touch the card's issue again.
    EXPECT_EQ(params::TMoneyJournal::Read(journal.Files().front()).Kind, params::cardop::kDeposit);
    EXPECT_TRUE(prompt.AllAnswered());
}

//! A card that counts as issued only at its first deposit is logged as issued by that deposit: a
//! first deposit the centre was never reached for, booked by the login's resolver, writes the
//! card's issue log then, once; without the card programme's switch the issue itself was logged
//! and the deposit writes none.
TEST_F(DeliverDepositTest, AFirstDepositTheLoginBooksLogsTheIssueOnceWhenTheCardCountsAsIssuedByIt)
{
    // Card 331 counts as issued by its first deposit and card 332 by the issue itself. The rest of
    // the loop is the same for both, so the switch alone explains whether the deposit writes a
    // log.
    for (const auto &[num, byDeposit] : {std::pair{331, true}, std::pair{332, false}}) {
        SCOPED_TRACE(byDeposit ? "issued at the first deposit" : "issued at the issue");
        ReadyToIssue(num, "80");
        auto parameter = std::make_unique<model::TCardParameterArray>();
        model::TCardParameter *on = parameter->Add();
        on->PosRegCustomerDeliverCard = true;
        on->DeliverTimeNeedDeposit = byDeposit;
        // The parameter is put in place after ReadyToIssue and before the screen opens, so this
        // switch is the one in force during the issue.
        PutList(params::cachekey::CardParameter, std::move(parameter));
        server.ClearFaults();
        Plan("CardRPC.deposit", fakecenter::TenantFault::Kind::Http502, false, 3);
        prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
        prompt.Expect(PromptKind::Message, "[" + electronicText + "]发卡成功，卡内余额[0.00]！");
        EXPECT_EQ(cards::ShowCardDeliverForm(cards::kMediumMagnetic, "", false, true, Parts()), 2);
        ASSERT_EQ(journal.Files().size(), 1u);
        server.ClearFaults();

        std::vector<std::string> logged;
        // These services take the place of the screen at the login: the centre through the RPC
        // client and the till's deposits through the test database. The log is caught in a list in
        // place of being written.
        params::TCardOpServices resolving;
        resolving.Members = [this] { return services::rpc::CoMemberRpcService::Create(callers); };
        resolving.Deposits = [this]() -> std::shared_ptr<services::ICardDepositService> {
            return std::make_shared<localdb::TLocalCardDepositService>(pool.get());
        };
        resolving.WriteIssueUserLog = [&](const model::TCardDeposit &deposit) {
            logged.push_back(std::to_string(deposit.DepositCustNum));
        };
        params::RegisterCardOpResolvers(resolving);
        const params::TMoneySummary login = params::ResolvePendingMoneyOps(journal);
        EXPECT_EQ(login.Completed.size(), 1u);
        EXPECT_EQ(params::ResolvePendingMoneyOps(journal).Done, 0) << "nothing is left for a second login";
        // RegisterCardOpResolvers sets up resolvers for several kinds of operation, and their
        // callbacks refer to locals of this loop. Each kind is removed before the next card is
        // run.
        for (const char *kind : {params::cardop::kDeposit, params::cardop::kReverseDeposit, params::cardop::kConsume,
                                 params::cardop::kRenewal, params::cardop::kReplace})
            params::UnregisterMoneyResolver(kind);
        EXPECT_EQ(logged, byDeposit ? std::vector<std::string>{std::to_string(num)} : std::vector<std::string>{});
        EXPECT_DOUBLE_EQ(fakecenter::cards::Balance(Tenant(), num), 80);
        EXPECT_TRUE(journal.Files().empty());
        EXPECT_TRUE(prompt.AllAnswered());
    }
}

TEST_F(CardDeliverTest, AnIcCardSwappedBeforeTheConfirmIsRefusedBeforeAnythingIsSent)
{
    Deliverable();
    ServeInitialised(301, cards::kMediumIc);
    smart.LayCard(Blank(0));
    fill = [&](cards::CardDeliverModel &screen) {
        screen.UserName = "张三";
        screen.Phone = "13800000000";
        platform::TCardData other = Blank(0);
        // The serial is the one difference between the two cards; card number and printed number
        // are the same. A check of the printed number alone would not notice the swap.
        other.SerialNo = 0x3020302;
        smart.Field().RemoveCards();
        smart.LayCard(other);
        screen.Deliver();
        EXPECT_TRUE(screen.DeliverEnabled()) << "the cashier may put the card back and confirm again";
    };
    prompt.Expect(PromptKind::Message, cards::delivertexts::kSwapped);
    EXPECT_EQ(cards::ShowCardDeliverForm("", "", false, true, Parts()), 2);
    // The swap is found before the issue is sent or journalled, so there is nothing to undo and
    // the confirm can be repeated.
    EXPECT_EQ(Calls("CustomerRPC.deliver"), 0u);
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CardDeliverTest, ContinuousIssueReadsTheNextCardByItselfAndTheSellerChoiceFreesTheKeypadASecondLater)
{
    Deliverable();
    ServeInitialised(301, cards::kMediumIc);
    smart.LayCard(Blank(0));
    // Time moves only when Advance is called, so the one-second lock and the three-second read can
    // be tested exactly and without waiting.
    testsupport::ManualScheduler scheduler;
    cards::CardDeliverParts parts = Parts();
    parts.Scheduler = &scheduler;
    parts.SelectSeller = [] { return std::optional<std::string>("小王"); };
    fill = [&](cards::CardDeliverModel &screen) {
        screen.ChooseSeller();
        EXPECT_EQ(screen.Seller(), "小王");
        EXPECT_FALSE(screen.KeypadEnabled());
        // After 999 ms the keypad is still locked, and the last millisecond of the second frees
        // it. This shields the keypad from a click meant for the seller list that has just closed.
        scheduler.Advance(std::chrono::milliseconds(999));
        EXPECT_FALSE(screen.KeypadEnabled());
        scheduler.Advance(std::chrono::milliseconds(1));
        EXPECT_TRUE(screen.KeypadEnabled());

        // Continuous issue is set before the fields are asked to stay, as in the view, where that
        // box can be ticked only once continuous issue is on.
        screen.SetContinuous();
        screen.SetKeepCardInfo(true);
        screen.UserName = "张三";
        screen.Phone = "13800000000";
        screen.Birth = core::EncodeDateTime(1990, 5, 17, 0, 0, 0, 0);
        screen.Deliver();
        EXPECT_EQ(screen.Result(), 0) << "continuous issue keeps the screen open";
        EXPECT_FALSE(screen.DeliverEnabled());
        EXPECT_TRUE(screen.PrintedNum().empty());
        // no card yet: no message, the timer reads again
        smart.Field().RemoveCards();
        scheduler.Advance(std::chrono::milliseconds(3000));
        EXPECT_FALSE(screen.DeliverEnabled());
        platform::TCardData next = Blank(0);
        // Serial, card number and printed number are all changed, so the next blank is a different
        // card in each respect and not the one just issued.
        next.SerialNo = 0x3020302;
        next.CenterData.CardUserNum = 302;
        next.CenterData.PrintedNum = "6200000302";
        smart.LayCard(next);
        scheduler.Advance(std::chrono::milliseconds(3000));
        EXPECT_TRUE(screen.DeliverEnabled());
        EXPECT_EQ(screen.PrintedNum(), "6200000302");
        EXPECT_EQ(screen.UserName, "张三") << "the member fields stay for the next card";
        EXPECT_EQ(core::FormatDateTime("yyyy-mm-dd", screen.Birth), "1990-05-17") << "\"记住生日性别证件信息\" ticked";
        screen.Cancel();
    };
    prompt.Expect(PromptKind::Message, "[6200000301]发卡成功，卡内余额[0.00]！");
    // The result is 2 because the cashier left by cancelling, although one card was issued before.
    // Callers see how the screen was closed, not how many cards it issued.
    EXPECT_EQ(cards::ShowCardDeliverForm("", "", false, true, parts), 2);
    EXPECT_EQ(Calls("CustomerRPC.deliver"), 1u);
    EXPECT_EQ(scheduler.Pending(), 0u) << "the automatic read ends with the screen";
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CardDeliverTest, APhoneOfMacauIsQuestionedOnlyWhenPhoneLengthsAreNotChecked)
{
    Deliverable();
    smart.LayCard(Blank(0));
    for (bool lengthFree : {false, true}) {
        SCOPED_TRACE(lengthFree);
        auto parameter = std::make_unique<model::TCardParameterArray>();
        model::TCardParameter *on = parameter->Add();
        on->PosRegCustomerDeliverCard = true;
        on->CustomerNotCheckPhoneLength = lengthFree;
        PutList(params::cachekey::CardParameter, std::move(parameter));
        fill = [&](cards::CardDeliverModel &screen) {
            screen.UserName = "张三";
            screen.Phone = "85312345678";
            // The number has 11 digits and starts with 853, the calling code of Macau. With the
            // length check on, it passes without a question. With the check off, the cashier is
            // asked, and the answer no makes the check fail.
            if (lengthFree)
                prompt.Expect(PromptKind::Confirm, "[85312345678]非国内手机号码，将无法正常接收短信，请确认是否发卡？")
                    .Answer(false);
            EXPECT_EQ(screen.CheckDeliverInput(), !lengthFree);
        };
        EXPECT_EQ(cards::ShowCardDeliverForm("", "", false, true, Parts()), 2);
        EXPECT_TRUE(prompt.AllAnswered());
    }
}

TEST_F(CardDeliverTest, TheMemberOfAnElectronicCardsPhoneFillsAndLocksTheMemberFields)
{
    Deliverable();
    cards::CardDeliverParts parts = Parts();
    // The callback returns a member for the phone of the text, so the screen has data to prefer
    // over the empty name and birth it was opened with.
    parts.ReadMemberByPhone = [](const std::string &phone) {
        auto known = std::make_unique<model::TCustomerDTO>();
        known->Phone = phone;
        known->Name = "赵六";
        known->Sex = "FEMALE";
        known->Birth = core::EncodeDateTime(1990, 1, 1, 0, 0, 0, 0);
        known->CertificateId = "110101199001010000";
        return known;
    };
    parts.RunScreen = [&](cards::CardDeliverModel &screen) {
        EXPECT_EQ(screen.UserName, "赵六");
        EXPECT_FALSE(screen.Male());
        // The member's birth is handed over at midnight, and the screen holds it at two o'clock of
        // the same day.
        EXPECT_EQ(core::FormatDateTime("yyyy-mm-dd hh:nn", screen.Birth), "1990-01-01 02:00");
        EXPECT_EQ(screen.IdNum, "110101199001010000");
        EXPECT_TRUE(screen.MemberFound());
        // The fields of a known member are locked, the phone included, so an issue cannot change
        // the member by the way. The card type is the one choice left open here.
        EXPECT_FALSE(screen.MemberFieldsEnabled());
        EXPECT_FALSE(screen.PhoneEnabled());
        EXPECT_FALSE(screen.ContinueShown());
        // an electronic card may take another card type of this branch
        EXPECT_TRUE(screen.CardTypeShown());
        EXPECT_EQ(screen.CardType(), 99);
        // The first entry of the list is picked, which turns type 99 into type 1 and brings its
        // name along.
        prompt.Expect(PromptKind::SelectCombo).AnswerIndex(0);
        screen.ChooseCardType();
        EXPECT_EQ(screen.CardType(), 1);
        EXPECT_EQ(screen.CardTypeName(), "金卡");
        return 2;
    };
    EXPECT_EQ(cards::ShowCardDeliverForm(cards::kMediumElectronic, "13800000000,,18991230,,PHONE", false, true, parts),
              2);
}

TEST_F(CardDeliverTest, APhoneWithoutAMemberIsOnlyRegisteredWhenCardsAreNotIssuedToMembers)
{
    Deliverable();
    auto parameter = std::make_unique<model::TCardParameterArray>();
    // With this switch off the screen registers the phone as a member and issues no card. The
    // calls counted at the end are one "create" and no "deliver".
    parameter->Add()->PosRegCustomerDeliverCard = false;
    PutList(params::cachekey::CardParameter, std::move(parameter));
    cards::CardDeliverParts parts = Parts();
    // The card user filled in on the screen is turned into a registration and sent to the server,
    // so the message about the phone reflects a real answer.
    parts.RegisterMember = [this](const model::TCardUser &card) {
        model::TCustomerRegister registration;
        registration.Phone = card.CardUserPhone;
        registration.Name = card.CardUserCustName;
        return member->CreateCustomer("1001", registration);
    };
    bool depositShown = true;
    fill = [&](cards::CardDeliverModel &screen) {
        depositShown = screen.DepositShown();
        screen.UserName = "钱七";
        screen.Deliver();
    };
    prompt.Expect(PromptKind::Message, "手机号码[13800000000]注册成功！");
    // A registration counts as success with result 1, although no card came of it.
    EXPECT_EQ(cards::ShowCardDeliverForm(cards::kMediumElectronic, "13800000000,,18991230,,PHONE", true, false, parts), 1);
    EXPECT_FALSE(depositShown) << "a registration takes no deposit";
    EXPECT_EQ(Calls("CustomerRPC.create"), 1u);
    EXPECT_EQ(Calls("CustomerRPC.deliver"), 0u);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CardDeliverTest, OnlyTheHeadOfficeOfADepositBranchTenantChoosesTheDepositBranch)
{
    Deliverable();
    tenants.Set(config::tenantlist::DepositBranch, {"1001"});
    // Branch 7 is the till's own branch, and 99 acts as the head office. Both see the branch
    // field, and only 99 may change it.
    for (int branch : {7, 99}) {
        SCOPED_TRACE(branch);
        state.Branch = branch;
        smart.Field().RemoveCards();
        smart.LayCard(Blank(0));
        fill = [&](cards::CardDeliverModel &screen) {
            EXPECT_TRUE(screen.BranchShown());
            EXPECT_EQ(screen.BranchEditable(), branch == 99);
            if (branch != 99) {
                ASSERT_EQ(screen.Branches().size(), 1u) << "only the till's own branch";
                // No list is scripted for this call, so it must do nothing: the single branch
                // stays selected at index 0.
                screen.ChooseBranch();
                EXPECT_EQ(screen.SelectedBranch(), 0);
            } else {
                EXPECT_GE(screen.Branches().size(), 1u);
                // The last entry is chosen so that a real change is visible when the list is
                // longer than one: with three branches, index 2 must be selected, not the initial
                // 0.
                prompt.Expect(PromptKind::SelectCombo).AnswerIndex(screen.Branches().size() - 1);
                screen.ChooseBranch();
                EXPECT_EQ(screen.SelectedBranch(), static_cast<int>(screen.Branches().size()) - 1);
            }
        };
        EXPECT_EQ(cards::ShowCardDeliverForm("", "", false, true, Parts()), 2);
    }
    state.Branch = 7;
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CardDeliverTest, WithIcCardsOnlineTheIssuedCardBecomesElectronicUnlessTheCentreRefuses)
{
    auto online = std::make_unique<model::TBookResourceArray>();
    model::TBookResource *switchOn = online->Add();
    switchOn->BookResourceName = "BRANCH_PARAM_ENABLE_ICCARD_ONLINE";
    switchOn->BookResourceParam = "TRUE";
    // The switch is read from this list, so it is put in place before the screens are opened.
    PutList("BRANCH_PARAM_ENABLE_ICCARD_ONLINE", std::move(online));
    Deliverable();
    for (bool accepted : {true, false}) {
        SCOPED_TRACE(accepted);
        const int num = accepted ? 301 : 302;
        ServeInitialised(num, cards::kMediumIc);
        platform::TCardData blank = Blank(0);
        // The two rounds need different cards. The serial is moved by the card's number and the
        // printed number is built from it, so the second card is not taken for the first.
        blank.SerialNo += num;
        blank.CenterData.CardUserNum = num;
        blank.CenterData.PrintedNum = "6200000" + std::to_string(num);
        smart.Field().RemoveCards();
        smart.LayCard(blank);
        cards::CardDeliverParts parts = Parts();
        std::vector<std::string> switches;
        // The call is recorded before the answer is given, so the list shows that the change was
        // asked for in the refused round as well.
        parts.ChangeCardStorage = [&](int cardUserNum, const std::string &storage, const std::string &) {
            switches.push_back(std::to_string(cardUserNum) + storage);
            return accepted;
        };
        fill = [&](cards::CardDeliverModel &screen) {
            screen.UserName = "张三";
            screen.Phone = "13800000000";
            screen.SetPaymentText("100");
            screen.Deliver();
            EXPECT_EQ(screen.Medium(), cards::kMediumIc) << "an IC card again after the action";
        };
        // The cashier reads the same success message in both rounds. Where the money went is seen
        // only in the balances.
        prompt.Expect(PromptKind::Message, core::Format("[6200000%d]发卡成功，卡内余额[100.00]！", num));
        EXPECT_EQ(cards::ShowCardDeliverForm("", "", false, true, parts), 1);
        EXPECT_EQ(switches, (std::vector<std::string>{std::to_string(num) + "电子卡"}));
        // the deposit went to the centre for an electronic card, on the chip for an IC card
        EXPECT_DOUBLE_EQ(fakecenter::cards::Balance(Tenant(), num), accepted ? 100 : 0);
        const platform::TCardData written = smart.CreateCardService()->ReadCardData(false);
        // The 100 must be in one place only: at the centre when the change was accepted, on the
        // chip when it was refused.
        EXPECT_DOUBLE_EQ(written.PurseData.Balance, accepted ? 0 : 100);
        EXPECT_EQ(written.IssueData.State, platform::cardstate::ECard) << "the card carries an electronic card";
        EXPECT_TRUE(prompt.AllAnswered());
    }
}

TEST_F(CardDeliverTest, TheSettlementSwitchesTheWalletOfTheMemberWhoStoredTheChange)
{
    core::BackgroundJobs jobs;
    checkout::AfterCommitServices afterCommit;
    shell::RegisterMemberPointServices(afterCommit, jobs, [] { return std::string("MAC-01"); });
    const checkout::AfterCommitSlot *slot = afterCommit.Find(checkout::service::RemoteSetCustomerEnableCoinWallet);
    // The slot is found by its service name and may be null when nothing was registered, so this
    // and the next check come before Run is called.
    ASSERT_NE(slot, nullptr);
    ASSERT_TRUE(slot->Run);
    // The slot is marked as not repeatable. The second run below is the test's own call, made to
    // see how a refusal is reported.
    EXPECT_FALSE(slot->Repeatable);
    model::TPosOrder order;
    order.CustomerId = "C7";
    checkout::AfterCommitCall call{order, nullptr, prompt};
    // The flag tells the service that the change of this sale was stored in the wallet; the member
    // comes from the order. Both must appear in the posted arguments.
    call.StoreChangeToWallet = true;
    EXPECT_EQ(slot->Run(call).Outcome, checkout::SlotOutcome::Done);
    const auto posts = server.JournalOf("CustomerRPC.setCustomerEnableCoinWallet");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].Params.at(0), "C7");
    EXPECT_EQ(posts[0].Params.at(1), true);
    // a refusal of the centre is reported as failed, the sale stands
    Fail("CustomerRPC.setCustomerEnableCoinWallet", "会员不存在", false);
    EXPECT_EQ(slot->Run(call).Outcome, checkout::SlotOutcome::Failed);
}


//! The client list of "签单" as a script: the client chosen, or none.
class IssueClientPicker final : public cards::IPosClientPicker
{
public:
    // The same client is handed out at each call, and the call is counted, so the test can show
    // that the list was opened once for two confirms.
    std::unique_ptr<model::TPosClient> SelectPosClient() override
    {
        ++opened;
        auto client = std::make_unique<model::TPosClient>();
        client->ClientFid = "C-9";
        client->ClientName = "华联超市";
        return client;
    }
    int opened = 0;
};

//! "签单" is offered with the client list only; the first deposit of a sign bill needs its
//! client, chosen as the deposit screen does, and books it.
TEST_F(DeliverDepositTest, ASignBillFirstDepositIsOfferedWithTheClientListAndBooksTheChosenClient)
{
    // The screen is opened twice with the same tenders, first without and then with a client
    // picker. The list of offered payment types must change by "签单" alone.
    PutTenders({"现金", "签单"});
    Deliverable();
    ServeInitialised(321, cards::kMediumMagnetic);
    electronicText = "6200000321";
    electronicKind = 2;
    cards::CardDeliverParts parts = Parts();
    std::vector<std::string> offered;
    parts.RunScreen = [&](cards::CardDeliverModel &screen) {
        offered = screen.PaymentTypes();
        return 2;
    };
    EXPECT_EQ(cards::ShowCardDeliverForm(cards::kMediumMagnetic, "", false, true, parts), 2);
    EXPECT_EQ(offered, (std::vector<std::string>{"现金", "会员卡储值券"})) << "no client list, no sign bill";

    IssueClientPicker picker;
    testsupport::ManualScheduler scheduler;
    // A fresh set of parts replaces the one of the first opening, so its callback and its lack of
    // a picker are not carried over.
    parts = Parts();
    parts.Scheduler = &scheduler;
    parts.Deposit.ClientPicker = &picker;
    parts.Deposit.Checks.CheckPrivilege = [](const std::string &, const std::string &) { return true; };
    parts.RunScreen = [&](cards::CardDeliverModel &screen) {
        offered = screen.PaymentTypes();
        screen.SelectPaymentType("签单");
        EXPECT_TRUE(screen.ClientShown());
        screen.UserName = "李四";
        screen.Phone = "13900001111";
        screen.SetPaymentText("50");
        screen.Deliver();
        // Checked inside the callback, between the two confirms: at the end the count would be 1
        // and could no longer show that the first confirm sent nothing.
        EXPECT_EQ(Calls("CustomerRPC.deliver"), 0u) << "refused before the card is issued";
        screen.ChooseClient();
        EXPECT_FALSE(screen.KeypadEnabled()) << "the click that closed the list never reaches the keypad";
        scheduler.Advance(std::chrono::milliseconds(1000));
        EXPECT_TRUE(screen.KeypadEnabled());
        EXPECT_EQ(screen.Client()->ClientName, "华联超市");
        screen.Deliver();
        return screen.Result() == 1 ? 1 : 2;
    };
    // The messages are scripted in the order in which they appear: first the demand for a client,
    // then the success after the second confirm.
    prompt.ExpectMessage("签单请先选择客户！");
    prompt.ExpectMessage("[6200000321]发卡成功，卡内余额[50.00]！");
    EXPECT_EQ(cards::ShowCardDeliverForm(cards::kMediumMagnetic, "", false, true, parts), 1);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(offered, (std::vector<std::string>{"现金", "签单", "会员卡储值券"}));
    EXPECT_EQ(picker.opened, 1);
    EXPECT_DOUBLE_EQ(fakecenter::cards::Balance(Tenant(), 321), 50);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM card_deposit WHERE client_fid = 'C-9' AND deposit_payment_type_name = '签单'"
                     " AND account_bank_num = 0"),
              1);
}

//! A stored-value coupon paying the first deposit: read and checked before the card is issued
//! (a refused coupon issues nothing), written off with the deposit of the issued card.
class DeliverCouponTest : public DeliverDepositTest
{
protected:
    // The base setup has to run first, because the coupon types are put into the lists it
    // prepares.
    void SetUp() override
    {
        DeliverDepositTest::SetUp();
        PutList(params::cachekey::TicketParams, StoredValueCouponTypes());
    }
    // Value is what the card is credited with and price is what counts as paid. They are separate
    // arguments so that a coupon can differ in the two, such as 100 for 90.
    static nlohmann::json Coupon(const std::string &print, const std::string &type, double value, double price)
    {
        std::unique_ptr<model::TTicketSendDetail> coupon = EnabledCoupon(print, value, price);
        coupon->TicketSendDetailType = type;
        return CouponAsJson(*coupon);
    }
    // The state is read from the centre's own data. The result -1 means the centre holds no coupon
    // of that number, which cannot be mixed up with the codes expected in the tests.
    int HeldState(const std::string &print)
    {
        for (const nlohmann::json &coupon : Tenant().DataSet("effectTickets"))
            if (coupon.value("ticketSendDetailPrintNum", "") == print)
                return coupon.at("state").at("stateCode").get<int>();
        return -1;
    }
    //! Card 321 issued with the coupon `code` typed into its field.
    int IssueWithCoupon(const std::string &code)
    {
        Deliverable();
        ServeInitialised(321, cards::kMediumMagnetic);
        electronicText = "6200000321";
        electronicKind = 2;
        cards::CardDeliverParts parts = Parts();
        // The coupon parts work against the tenant server and the test database, so reading and
        // writing off are real calls whose number can be checked.
        parts.Deposit.StoredValueCoupons = TillCouponParts(callers, pool.get(), clock);
        parts.RunScreen = [this, code](cards::CardDeliverModel &screen) {
            screen.SelectPaymentType("会员卡储值券");
            screen.UserName = "李四";
            screen.Phone = "13900001111";
            screen.Coupon = code;
            screen.Deliver();
            // The amounts are taken after the confirm, joined as "paid|credited", because the
            // model is not available once the form has returned.
            shownAmounts = screen.PaymentText() + "|" + screen.CreditedText();
            return screen.Result() == 1 ? 1 : 2;
        };
        return cards::ShowCardDeliverForm(cards::kMediumMagnetic, "", false, true, parts);
    }
    std::string shownAmounts;
};

TEST_F(DeliverCouponTest, TheCouponIsCheckedBeforeTheIssueAndWrittenOffWithTheFirstDeposit)
{
    Tenant().SetDataSet("effectTickets", nlohmann::json::array({Coupon("SV100", "储值100", 100, 90)}));
    // One question is scripted and it belongs to the check before the issue. If the deposit asked
    // again, the prompt would have no answer for it.
    prompt.ExpectConfirm(core::Format("本券充值金额为%f，确定要充值？", 100.0)).Answer(true);
    prompt.ExpectMessage("[6200000321]发卡成功，卡内余额[100.00]！");
    EXPECT_EQ(IssueWithCoupon("ＳＶ100"), 1) << "a full-width code is read as half-width";
    EXPECT_TRUE(prompt.AllAnswered()) << "one question for the coupon, none again at the deposit";
    EXPECT_EQ(shownAmounts, "90|100");
    EXPECT_EQ(Calls("CustomerRPC.deliver"), 1u);
    EXPECT_DOUBLE_EQ(fakecenter::cards::Balance(Tenant(), 321), 100);
    EXPECT_EQ(Calls("BizJsonRPC.usedTicketSendDetail"), 1u);
    EXPECT_EQ(HeldState("SV100"), 3);
    // The row ties both amounts to the coupon: 100 credited, 90 taken as paid, and the coupon's
    // number in the memo. No cash was handed over, so the drawer stays closed.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM card_deposit WHERE deposit_money = 100 AND deposit_cash = 90"
                     " AND deposit_payment_type_name = '会员卡储值券' AND deposit_memo = '储值券[SV100]'"
                     " AND deposit_billref = 'U-SV100' AND deposit_cust_name = '李四'"),
              1);
    EXPECT_EQ(drawer.Opens, 0);
    EXPECT_TRUE(journal.Files().empty());
}

//! The first deposit by a coupon whose write-off's reply was lost and whose read-backs failed:
//! the card stays issued, the coupon may be spent, so the deposit's entry stays open under its
//! number, named to the cashier with its amount, for the login's read-back of the coupon.
TEST_F(DeliverCouponTest, AFirstDepositWhoseCouponWriteOffCannotBeSettledStaysOpenForTheLogin)
{
    Tenant().SetDataSet("effectTickets", nlohmann::json::array({Coupon("SV100", "储值100", 100, 100)}));
    // The write-off is booked at the centre and its reply dropped, so the coupon is spent while
    // the till does not know it.
    Plan("BizJsonRPC.usedTicketSendDetail", fakecenter::TenantFault::Kind::DropBeforeReply, true);
    fakecenter::TenantFault cut{fakecenter::TenantFault::Kind::Http502};
    // The first read must succeed, or the coupon would be refused before the issue. The faults
    // then hit the reads that try to settle the lost write-off.
    cut.AfterCalls = 1; // the coupon's read before the issue answers
    server.PlanFault("BizJsonRPC.readTicketSendByCode", cut);
    server.PlanFault("BizJsonRPC.readTicketSendByCode", {fakecenter::TenantFault::Kind::Http502});
    prompt.ExpectConfirm(core::Format("本券充值金额为%f，确定要充值？", 100.0)).Answer(true);
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    prompt.ExpectMessage("[6200000321]发卡成功，卡内余额[0.00]！");
    (void)IssueWithCoupon("SV100");
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(Calls("CustomerRPC.deliver"), 1u);
    EXPECT_DOUBLE_EQ(fakecenter::cards::Balance(Tenant(), 321), 0) << "nothing credited before the read-back";
    // The coupon is in state 3, so it is spent, while the card's balance is 0. The open entry is
    // the only link between the two, which is why it must stay.
    EXPECT_EQ(HeldState("SV100"), 3);
    std::vector<params::TMoneyEntry> open;
    // Entries of other kinds are passed over, so the count that follows concerns the deposit
    // alone.
    for (const auto &file : journal.Files())
        if (params::TMoneyEntry entry = params::TMoneyJournal::Read(file); entry.Kind == params::cardop::kDeposit)
            open.push_back(std::move(entry));
    ASSERT_EQ(open.size(), 1u) << "the deposit's entry is kept";
    // Stage Unknown says that the outcome at the other side is open, and the peer names the coupon
    // service as the one to ask at the login.
    EXPECT_EQ(open[0].Stage, params::TMoneyStage::Unknown);
    EXPECT_EQ(open[0].Peer, params::cardpeer::kStoredValueCoupon);
    bool named = false;
    // The boxes are searched for the number and the amount together, as the cashier needs both to
    // recognise the deposit later.
    for (const std::string &box : prompt.Texts(PromptKind::SystemBox))
        named = named || box.find("存款单[" + open[0].DocumentNum + "]金额[100.00]") != std::string::npos;
    EXPECT_TRUE(named) << "the cashier is told the deposit's number and amount";
}

// One way a coupon can stop the issue. `shown` is the message to expect and is null in the
// declined case, where a question takes its place.
struct RefusedIssueCouponCase
{
    const char *name;
    const char *code;
    const char *shown;
    bool declined; //!< the coupon is fine, the cashier says no
};

class RefusedIssueCouponTest : public DeliverCouponTest, public testing::WithParamInterface<RefusedIssueCouponCase>
{};

TEST_P(RefusedIssueCouponTest, ACouponRefusedOrDeclinedIssuesNoCard)
{
    const RefusedIssueCouponCase &c = GetParam();
    Tenant().SetDataSet("effectTickets", nlohmann::json::array({Coupon("SV100", "储值100", 100, 100),
                                                                Coupon("TEN", "十元券", 10, 10)}));
    // A declined coupon has passed its checks and ends at the question. The other cases end at
    // their message and never reach the question.
    if (c.declined)
        prompt.ExpectConfirm(core::Format("本券充值金额为%f，确定要充值？", 100.0)).Answer(false);
    else
        prompt.ExpectMessage(c.shown);
    EXPECT_EQ(IssueWithCoupon(c.code), 2);
    EXPECT_TRUE(prompt.AllAnswered());
    // Nothing may have happened anywhere: no card, no write-off, no deposit and no journal entry.
    // The tests of the amounts show the contrast, where a deposit is refused after the issue.
    EXPECT_EQ(Calls("CustomerRPC.deliver"), 0u);
    EXPECT_EQ(Calls("BizJsonRPC.usedTicketSendDetail"), 0u);
    EXPECT_EQ(Deposits(), 0);
    EXPECT_TRUE(journal.Files().empty());
}

// The blank number is a single space, so a field with nothing but spaces counts as empty. The
// names are plain letters because they become part of the test names.
INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedIssueCouponTest,
    testing::Values(RefusedIssueCouponCase{"NoNumber", " ", "请在储值券号中输入消费券编号", false},
                    RefusedIssueCouponCase{"Unknown", "NONE", "编码为[NONE]消费券不存在！", false},
                    RefusedIssueCouponCase{"NotStoredValue", "TEN", "非会员卡储值券，不允许用于充值！", false},
                    RefusedIssueCouponCase{"Declined", "SV100", nullptr, true}),
    [](const testing::TestParamInfo<RefusedIssueCouponCase> &param) { return std::string(param.param.name); });

//! The pay code and the payment worker of an online first deposit on card 321, waited for in
//! seconds of the manual scheduler.
class DeliverOnlineTest : public DeliverDepositTest
{
protected:
    // The base setup runs first, then the tenders and one online payment parameter are put in
    // their lists before a screen is opened.
    void SetUp() override
    {
        DeliverDepositTest::SetUp();
        PutTenders({"现金", "银联卡", "支付宝"});
        auto allpay = std::make_unique<model::TAllpayParamArray>();
        allpay->Add();
        PutList(params::cachekey::AllpayParam, std::move(allpay));
    }
    int IssueOnline()
    {
        Deliverable();
        ServeInitialised(321, cards::kMediumMagnetic);
        electronicText = "6200000321";
        electronicKind = 2;
        cards::CardDeliverParts parts = Parts();
        parts.Deposit.OnlinePayments = &payments;
        parts.Deposit.Scheduler = &scheduler;
        parts.Deposit.Dispatcher = &dispatcher;
        // The service takes a pointer it may write to, while the deposit arrives as const, so a
        // clone is stored.
        parts.Deposit.SaveTmpDeposit = [this](const model::TCardDeposit &d) {
            auto stored = model::CloneOf(d);
            (void)localdb::TLocalCardDepositService(pool.get()).SaveTmpDeposit(stored.get());
        };
        // The wait for the payment moves the manual clock in seconds until `done` holds. The
        // number of seconds is kept, so the tests can check how long the cashier would have
        // waited.
        parts.Deposit.RunUntil = [this](const std::function<bool()> &done) {
            waited = cardstest::WaitInSeconds(payments, done, scheduler, dispatcher);
        };
        parts.RunScreen = [this](cards::CardDeliverModel &screen) {
            screen.SelectPaymentType("线上结算");
            EXPECT_EQ(screen.PaymentType(), "线上结算");
            screen.UserName = "李四";
            screen.Phone = "13900001111";
            screen.SetPaymentText("50");
            screen.Deliver();
            // The form's return value is 2 for a screen that stays open and for one that was
            // cancelled. The model's own result tells them apart: 0 against 2.
            closedBy = screen.Result();
            return screen.Result() == 1 ? 1 : 2;
        };
        return cards::ShowCardDeliverForm(cards::kMediumMagnetic, "", false, true, parts);
    }
    long long TmpDeposits() { return Scalar("SELECT COUNT(*) FROM tmp_card_deposit"); }

    ScriptedOnlinePayments payments;
    testsupport::ManualScheduler scheduler;
    testsupport::QueueDispatcher dispatcher;
    int waited = 0;
    //! The screen's own result after the confirm: 0 while it stays open.
    int closedBy = -1;
};

TEST_F(DeliverOnlineTest, APaymentAnsweredAt90SecondsIsTheFirstDeposit)
{
    payments.answerAt = 90;
    payments.answer.Paid = true;
    payments.answer.HasReceived = true;
    payments.answer.Received = 50;
    payments.answer.PayBy = "支付宝";
    payments.answer.TransactionNo = "TX-90";
    prompt.ExpectMessage("[6200000321]发卡成功，卡内余额[50.00]！");
    EXPECT_EQ(IssueOnline(), 1);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(payments.codeAmounts, (std::vector<double>{50}));
    // The answer is given at second 90, and the wait has counted 91 seconds when it ends.
    EXPECT_EQ(waited, 91);
    EXPECT_DOUBLE_EQ(fakecenter::cards::Balance(Tenant(), 321), 50);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM card_deposit WHERE channel_transaction_no = 'TX-90'"), 1);
    // The provisional deposit is gone once the real one is booked. A row left here would be taken
    // for a payment still to be settled.
    EXPECT_EQ(TmpDeposits(), 0);
    EXPECT_TRUE(journal.Files().empty());
}

TEST_F(DeliverOnlineTest, APayCodeCancelledLeavesTheCardIssuedWithoutItsDeposit)
{
    // No pay code means that no payment was started, so there is nothing to settle: no provisional
    // deposit is kept, and the cashier may try again on the open screen.
    payments.giveCode = false;
    prompt.ExpectMessage(cards::delivertexts::kDepositUnfinished);
    prompt.ExpectMessage("[6200000321]发卡成功，卡内余额[0.00]！");
    EXPECT_EQ(IssueOnline(), 2);
    EXPECT_EQ(closedBy, 0) << "the screen stays open (outcome 4)";
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(Calls("CustomerRPC.deliver"), 1u);
    EXPECT_TRUE(payments.starts.empty());
    EXPECT_DOUBLE_EQ(fakecenter::cards::Balance(Tenant(), 321), 0);
    EXPECT_EQ(Deposits(), 0);
    EXPECT_EQ(TmpDeposits(), 0);
}

TEST_F(DeliverOnlineTest, APaymentNeverConfirmedIsKeptPendingAndClosesTheScreen)
{
    // The value -1 makes the payment stay without an answer. The wait then runs through the
    // countdown and its extra seconds, and the cashier is asked to confirm the payment.
    payments.answerAt = -1;
    prompt.ExpectConfirm("支付单[A100107240610020001]金额[50.00]支付结果获取异常，核实已支付请按【确定】，无法核实请按【关闭】！").Answer(false);
    prompt.ExpectMessage("支付单[A100107240610020001]金额[50.00]支付结果未确认，系统将按此单号自动核实，请勿重新收款存款！");
    prompt.ExpectMessage("[6200000321]发卡成功，卡内余额[0.00]！");
    EXPECT_EQ(IssueOnline(), 2);
    // Unlike the cancelled code, this payment may have been taken. The screen closes so that it is
    // not collected again, and the provisional deposit stays under its payment number.
    EXPECT_EQ(closedBy, 2) << "outcome 18 cancels the screen";
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(waited, cards::kOnlineFeeCountdownSeconds + cards::kOnlineFeeExtraSeconds);
    EXPECT_EQ(Calls("CustomerRPC.deliver"), 1u);
    EXPECT_DOUBLE_EQ(fakecenter::cards::Balance(Tenant(), 321), 0);
    EXPECT_EQ(Deposits(), 0);
    EXPECT_EQ(TmpDeposits(), 1) << "kept for the later recovery";
}

//! A payment the service refused, its read-back proving nothing taken: the card stands issued,
//! the cashier is told to deposit again, and the log says the deposit was not completed.
TEST_F(DeliverOnlineTest, ARefusedPaymentSaysTheCardIsIssuedAndAsksForTheDepositAgain)
{
    testsupport::LogCapture captured;
    payments.answerAt = 5;
    payments.answer.Message = "余额不足";
    // Both answers are needed: the payment is refused, and the read-back confirms that nothing was
    // paid. On that ground the cashier can be asked to deposit again, which would be wrong for an
    // unknown outcome.
    payments.answer.Outcome = services::EPeerOutcome::Refused;
    payments.appeal.Outcome = services::TPeerOutcome::Refused("单据未支付");
    prompt.Expect(PromptKind::SystemBox, "发卡成功，但卡存款失败，请重新存款[余额不足]").WithCaption("提示");
    prompt.ExpectMessage("[6200000321]发卡成功，卡内余额[0.00]！");
    EXPECT_EQ(IssueOnline(), 2);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_TRUE(captured.Contains("发卡成功，但卡存款操作未完成[余额不足]"));
    EXPECT_FALSE(captured.Contains("在线卡存款支付支付失败"));
    EXPECT_EQ(Calls("CustomerRPC.deliver"), 1u);
    EXPECT_DOUBLE_EQ(fakecenter::cards::Balance(Tenant(), 321), 0);
    EXPECT_EQ(Deposits(), 0);
}

//! A code typed wrong twice, then right, lets the card be issued; one code only is sent.
TEST_F(CardDeliverTest, TheSmsCodeTypedWrongTwiceThenRightPasses)
{
    Deliverable();
    CheckSmsCodes();
    cards::CardDeliverParts parts = Parts();
    // The real code check runs here, with its drawn number fixed to 4711 so that the test knows
    // which answer is right.
    parts.SmsCheck = [this](const std::string &phone) {
        cards::SmsCodeCheckParts sms;
        sms.Prompt = &prompt;
        sms.Draw = [] { return 4711; };
        return cards::CheckFreshSmsCode(phone, sms);
    };
    bool passed = false;
    parts.RunScreen = [&](cards::CardDeliverModel &screen) {
        passed = screen.CheckDeliverInput();
        return 2;
    };
    // Each wrong answer brings its own message and a new question, while the code stays the same:
    // the third answer, 4711, fits the number drawn at the start.
    for (const char *typed : {"1111", "2222"}) {
        prompt.Expect(PromptKind::InputNumberString, cards::smstexts::kAsk).Answer(typed);
        prompt.ExpectMessage(cards::smstexts::kWrong);
    }
    prompt.Expect(PromptKind::InputNumberString, cards::smstexts::kAsk).Answer("4711");
    EXPECT_EQ(cards::ShowCardDeliverForm(cards::kMediumElectronic, "13800000000,,18991230,,PHONE", false, false, parts),
              2);
    EXPECT_TRUE(passed);
    EXPECT_TRUE(prompt.AllAnswered());
    const nlohmann::json sent = Tenant().DataSet("smsCodes");
    // One message for three answers shows that a wrong answer does not send another code.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["phone"], "13800000000");
}


//! The partner's code dialog and the rural-credit code payment as a script: paid or not.
class IssueCodeChannels final : public cards::ICardPaymentChannels
{
public:
    // This terminal call and the next two refuse, as the first deposits tested here are paid by
    // code. A deposit sent to one of them by mistake would end with nothing credited.
    services::TPeerOutcome PayAmountByBankTerminal(const std::string &, int, const std::string &,
                                                    const std::string &, const std::string &, double, std::string &,
                                                    std::string &, const cards::TTerminalCallStarting &) override
    {
        return services::TPeerOutcome::Refused("");
    }
    services::TPeerOutcome PayAmountByRuralBankTerminal(const std::string &, int, const std::string &, double,
                                                         std::string &, std::string &, const cards::TTerminalCallStarting &) override
    {
        return services::TPeerOutcome::Refused("");
    }
    services::TPeerOutcome PayAmountByChulianTerminal(const std::string &, int, const std::string &,
                                                       const std::string &, double, std::string &,
                                                       std::string &, const cards::TTerminalCallStarting &) override
    {
        return services::TPeerOutcome::Refused("");
    }
    services::TPeerOutcome PayDepositByChulianCode(model::TCardDeposit &deposit, const cards::TTerminalCallStarting &) override
    {
        // The call is noted before the outcome is decided, so an unpaid one counts as well. The
        // number of calls shows whether the channel was reached at all.
        calls.push_back("code|" + deposit.DepositPaymentTypeName + "|" + core::Format("%.2f", deposit.DepositCash));
        if (!paid)
            return services::TPeerOutcome::Refused("");
        // The channel replaces the chosen payment type by the one actually used, and the deposit
        // must be booked under that name.
        deposit.DepositPaymentTypeName = "触联支付宝";
        return services::TPeerOutcome::Done({});
    }
    // This channel reports by a bool and an error text. The text is set when nothing was paid and
    // comes back in the message to the cashier.
    bool PayDepositByRuralBankCode(model::TCardDeposit &deposit, std::string &error, const cards::TTerminalCallStarting &) override
    {
        calls.push_back("rural|" + deposit.DepositPaymentTypeName + "|" + core::Format("%.2f", deposit.DepositCash));
        if (!paid) {
            error = "读卡超时";
            return false;
        }
        deposit.DepositPaymentTypeName = "浙江农信支付宝";
        deposit.DepositBillref = "T-1";
        return true;
    }
    void AnswerLastCallBySlip(const std::string &) override {}
    bool paid = true;
    std::vector<std::string> calls;
};

// One payment type with its terminal, the paid amount and the expected end. Either `refusedBefore`
// is set and no card is issued, or the card is issued and `bookedAs` tells whether the deposit
// went through.
struct IssueCodeCase
{
    const char *name;
    const char *type;
    const char *terminalType;
    const char *payment;
    bool paid;
    const char *refusedBefore; //!< refused before the card is issued
    const char *bookedAs;      //!< nullptr: nothing credited
};

class DeliverCodeChannelTest : public DeliverDepositTest, public testing::WithParamInterface<IssueCodeCase>
{};

//! The 触联 code types and "农信线上结算" pay the first deposit through the deposit screen's
//! channels; amounts those channels refuse issue no card.
TEST_P(DeliverCodeChannelTest, TheFirstDepositIsPaidThroughTheDepositScreensChannel)
{
    const IssueCodeCase &c = GetParam();
    PutTenders({"现金", c.type});
    Deliverable();
    ServeInitialised(321, cards::kMediumMagnetic);
    electronicText = "6200000321";
    electronicKind = 2;
    IssueCodeChannels channels;
    channels.paid = c.paid;
    cards::CardDeliverParts parts = Parts();
    parts.Deposit.Channels = &channels;
    parts.Deposit.MisAllinPayEnabled = true;
    parts.Deposit.MisAllinPayType = c.terminalType;
    parts.RunScreen = [&](cards::CardDeliverModel &screen) {
        screen.SelectPaymentType(c.type);
        EXPECT_EQ(screen.PaymentType(), c.type);
        screen.UserName = "李四";
        screen.Phone = "13900001111";
        // The paid amount goes first because setting it recomputes the credited one. In the rows
        // with "0" paid, 50 is still to be credited, so the refusal is due to the payment alone.
        screen.SetPaymentText(c.payment);
        screen.SetCreditedText("50");
        screen.Deliver();
        return screen.Result() == 1 ? 1 : 2;
    };
    // The scripted messages and the expected counts are all derived from this flag. Only the rural
    // channel explains a failed payment with a message of its own before the success of the issue
    // is shown.
    const bool issued = !c.refusedBefore;
    if (!issued)
        prompt.ExpectMessage(c.refusedBefore);
    else if (!c.bookedAs && std::string(c.type) == "农信线上结算")
        prompt.ExpectMessage("支付失败原因：读卡超时");
    if (issued)
        prompt.ExpectMessage(core::Format("[6200000321]发卡成功，卡内余额[%s]！", c.bookedAs ? "50.00" : "0.00"));
    EXPECT_EQ(cards::ShowCardDeliverForm(cards::kMediumMagnetic, "", false, true, parts), c.bookedAs ? 1 : 2);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(Calls("CustomerRPC.deliver"), issued ? 1u : 0u);
    // The channel is called once for an issued card and not at all for a refused one, so the zero
    // amount is caught before the partner is asked.
    EXPECT_EQ(channels.calls.size(), issued ? 1u : 0u);
    EXPECT_DOUBLE_EQ(fakecenter::cards::Balance(Tenant(), 321), c.bookedAs ? 50 : 0);
    if (c.bookedAs) {
        EXPECT_EQ(Scalar(core::Format("SELECT COUNT(*) FROM card_deposit WHERE deposit_payment_type_name = '%s'",
                                      c.bookedAs)),
                  1);
    }
    EXPECT_EQ(drawer.Opens, 0);
}

// Each channel has the same three rows: paid, not paid, and a zero amount. The paid rows expect
// the name set by the channel, not the type chosen on the screen.
INSTANTIATE_TEST_SUITE_P(
    Channels, DeliverCodeChannelTest,
    testing::Values(IssueCodeCase{"PartnerPaid", "触联微信支付", "触联天下", "50", true, nullptr, "触联支付宝"},
                    IssueCodeCase{"PartnerNotPaid", "触联微信支付", "触联天下", "50", false, nullptr, nullptr},
                    IssueCodeCase{"PartnerZero", "触联微信支付", "触联天下", "0", true, "0元账单，无需支付！", nullptr},
                    IssueCodeCase{"RuralPaid", "农信线上结算", "浙江农信", "50", true, nullptr, "浙江农信支付宝"},
                    IssueCodeCase{"RuralNotPaid", "农信线上结算", "浙江农信", "50", false, nullptr, nullptr},
                    IssueCodeCase{"RuralZero", "农信线上结算", "浙江农信", "0", true, "0元账单，无需线上支付！",
                                  nullptr}),
    [](const testing::TestParamInfo<IssueCodeCase> &param) { return std::string(param.param.name); });


//! The view's date, info and coupon fields and its check boxes are the model's; Enter in the
//! name queries the former system's card only while its panel is shown.
TEST_F(CardDeliverTest, TheViewsFieldsAndCheckBoxesAreTheModelsAndEnterInTheNameQueriesTheOldCard)
{
    uitest::EnsureApp();
    Deliverable();
    smart.LayCard(Blank(0));
    cards::CardDeliverParts parts = Parts();
    parts.Deposit.Checks.CheckPrivilege = [](const std::string &, const std::string &) { return true; };
    std::vector<std::string> queried;
    // The callback notes each number it is asked for and knows no card. The list shows whether
    // Enter led to a query, and the transfer can be turned off again afterwards.
    parts.ReadOriCardUser = [&](const std::string &num) -> std::unique_ptr<model::TOriCardUser> {
        queried.push_back(num);
        return nullptr;
    };
    parts.RunScreen = [&](cards::CardDeliverModel &screen) {
        cards::TFrmTouchCardDeliver view(screen, ui::DialogContext{});
        view.show();
        EXPECT_TRUE(view.BirthField()->text().isEmpty()) << "a blank card has no birth date";
        EXPECT_EQ(view.DeadlineField()->text(), QString("2100-01-01"));
        EXPECT_FALSE(view.DeadlineField()->isEnabled()) << "the card type never expires";
        view.BirthField()->setText("1990-05-17");
        // Setting the text from code does not make Qt send editingFinished, so the test sends it
        // to have the field read.
        emit view.BirthField()->editingFinished();
        EXPECT_EQ(core::FormatDateTime("yyyy-mm-dd", screen.Birth), "1990-05-17");
        // Month 13 makes this no date. The model keeps the last valid one, and the field is set
        // back to it, so the two cannot differ.
        view.BirthField()->setText("1990-13-45");
        emit view.BirthField()->editingFinished();
        EXPECT_EQ(core::FormatDateTime("yyyy-mm-dd", screen.Birth), "1990-05-17") << "no date keeps the last";
        EXPECT_EQ(view.BirthField()->text(), QString("1990-05-17"));
        view.InfoField()->setText(QString::fromStdString("首发"));
        QTest::keyClicks(view.CouponField(), "SV100");
        EXPECT_EQ(screen.Info, "首发");
        EXPECT_EQ(screen.Coupon, "SV100");
        EXPECT_EQ(view.CouponField()->maxLength(), 20);
        EXPECT_FALSE(view.ChangeBox()->isVisible()) << "the change wallet is off";
        EXPECT_TRUE(view.KeepCardInfoBox()->isVisible()) << "IC cards are on";
        EXPECT_FALSE(view.KeepCardInfoBox()->isEnabled()) << "until continuous issue";
        EXPECT_FALSE(view.ClientField()->isVisible());

        QTest::keyClick(view.NameField(), Qt::Key_Return);
        EXPECT_TRUE(queried.empty()) << "no old-member panel, no query";
        screen.ToggleTransfer();
        // The transfer was switched on the model directly, without a click in the view, so the
        // view has to be refreshed before its panel can be used.
        view.Refresh();
        view.OriNumberField()->setText("OLD9");
        QTest::keyClick(view.NameField(), Qt::Key_Return);
        EXPECT_EQ(queried, (std::vector<std::string>{"OLD9"}));
        // The old card was not found, so nothing holds the transfer on and it can be closed before
        // the boxes are tested.
        screen.ToggleTransfer();
        view.Refresh();

        // The tick for continuous issue is what enables the other box. The second click is
        // therefore also a check that the box accepts a click now.
        QTest::mouseClick(view.findChild<QCheckBox *>("chkContinue"), Qt::LeftButton);
        EXPECT_TRUE(view.KeepCardInfoBox()->isEnabled());
        QTest::mouseClick(view.KeepCardInfoBox(), Qt::LeftButton);
        EXPECT_TRUE(screen.KeepCardInfo());
        screen.Cancel();
        return 2;
    };
    prompt.ExpectMessage("不存在会员卡[OLD9]，请检查您的输入是否正确！");
    EXPECT_EQ(cards::ShowCardDeliverForm("", "", false, true, parts), 2);
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
} // namespace cardstest
