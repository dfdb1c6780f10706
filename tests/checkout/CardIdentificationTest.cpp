// Which card pays a stored-value tender: the server path by number and through the card input,
// the chip card on the simulated reader with its states and totals, and where the three
// callers' policies differ.
#include "CardSettlementFixture.h"
#include "core/Exception.h"

#include <gtest/gtest.h>

namespace checkouttest {
namespace {

using checkout::CardIdentifyCaller;
using checkout::IdentifyOutcome;
using testsupport::PromptKind;

// Adds nothing to the settlement fixture; it gives these tests a suite name of their own.
class CardIdentificationTest : public CardSettlementFixtureTest
{
};

TEST_F(CardIdentificationTest, ARestartAsAnElectronicCardReadsTheServerByNumberAndNeverTheReader)
{
    ServerCard(5, 100);
    auto order = Order({{100, 10}});
    // The printed number and the card user number are both handed in, which is what makes the card
    // input unnecessary.
    const auto card = Identify(CardIdentifyCaller::Settlement, *order, "电子卡", "620000005", 5);

    ASSERT_EQ(card.Outcome, IdentifyOutcome::Identified);
    // Two media are kept: the card is worked as a magnetic card, while the electronic card it was
    // started as stays the recorded one.
    EXPECT_EQ(card.WorkMedium, "磁条卡");
    EXPECT_EQ(card.RecordedMedium, "电子卡");
    EXPECT_DOUBLE_EQ(card.Balance, 100);
    EXPECT_EQ(serverReads, 1);
    EXPECT_EQ(readerUses, 0);
    EXPECT_EQ(inputs, 0) << "no card input for a number handed in";
    EXPECT_NE(LogText().find("电子卡录入：5 卡号：*****0005"), std::string::npos);
    EXPECT_EQ(LogText().find("620000005"), std::string::npos)
        << "the printed number keeps its last four";
}

TEST_F(CardIdentificationTest, AChipCardTypedInIsRefusedUnlessTheInputDialogReadItFromTheReader)
{
    ServerCard(5, 100, "IC卡");
    auto order = Order({{100, 10}});
    struct Case
    {
        checkout::CardInputKind kind;
        IdentifyOutcome outcome;
        const char *message;
    };
    for (const Case &c :
         {Case{checkout::CardInputKind::CardNumber,
               IdentifyOutcome::Stopped,
               "当前会员卡为IC卡， 请重新读取卡消费处理！"},
          Case{checkout::CardInputKind::Reader, IdentifyOutcome::HandedOver, nullptr}}) {
        TypeCard(5);
        inputKind = c.kind;
        // The fixture collects restarts across the cases, so the list is emptied for each one.
        restarts.clear();
        if (c.message)
            prompt.ExpectMessage(c.message);
        // An empty medium leads to the card input, which answers with the card set by TypeCard and
        // the input kind of this case.
        const auto card = Identify(CardIdentifyCaller::Settlement, *order, "");
        EXPECT_EQ(card.Outcome, c.outcome);
        if (c.outcome == IdentifyOutcome::HandedOver) {
            EXPECT_EQ(card.HandedOverResult, 7);
            // The parts are medium, printed number and card user number. The last two are empty
            // and 0, so the restart has to get the card from the reader and not from what was
            // typed.
            EXPECT_EQ(restarts, std::vector<std::string>{"IC卡||0"}) << "the reader path runs";
        } else {
            EXPECT_TRUE(restarts.empty());
        }
        // Even a handed-over attempt carries no card user; a caller has to look at the outcome
        // before using one.
        EXPECT_EQ(card.CardUser, nullptr);
    }
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CardIdentificationTest,
       ChipCardTotalsThatDifferByMoreThanOneCentAskForTheRepairAndEndTheAttempt)
{
    int repairs = 0;
    // Only counts the calls and leaves the card as it is, so the test sees whether the repair was
    // requested, not what it would do.
    ports.RepairIcCardTotals = [&repairs](const platform::TCardData &) { ++repairs; };
    auto order = Order({{100, 10}});
    struct Case
    {
        double totalDeposit;
        bool asks;
        bool repair;
    };
    // Measured against a balance of 50: a deposit total of 50.01 is one cent off and passes,
    // 50.011 is just over and asks. The third case asks too, but the repair is declined.
    for (const Case &c :
         {Case{50.01, false, false}, Case{50.011, true, true}, Case{50.02, true, false}}) {
        platform::TCardData data = ChipCard(5, platform::cardstate::Issued, 50);
        data.PurseData.TotalDeposit = c.totalDeposit;
        // The server's card has to carry the serial number of the chip, so that the two are taken
        // for the same card and the totals alone decide.
        ServerCard(5, 50).CardUserPhysicalNum = std::to_string(data.SerialNo);
        smart.LayCard(data);
        if (c.asks)
            prompt.ExpectConfirm("会员卡内存款金额和消费金额的差额和卡内余额不一致，是否修复？")
                .Answer(c.repair);
        const int before = repairs;
        const auto card = Identify(CardIdentifyCaller::Settlement, *order, "IC卡");
        // An attempt that asked ends as stopped whatever the answer, even after an accepted
        // repair; the card has to be identified again.
        EXPECT_EQ(card.Outcome, c.asks ? IdentifyOutcome::Stopped : IdentifyOutcome::Identified)
            << c.totalDeposit;
        EXPECT_EQ(repairs - before, c.repair ? 1 : 0) << c.totalDeposit;
        if (!c.asks) {
            // the reader path's lines, the printed number keeping its last four
            EXPECT_NE(LogText().find("IC卡消费：*****0005"), std::string::npos);
            EXPECT_NE(LogText().find("完成校验卡"), std::string::npos);
            EXPECT_EQ(card.WorkMedium, "IC卡");
            EXPECT_DOUBLE_EQ(card.Balance, 50);
            ASSERT_TRUE(card.CardData.has_value());
            EXPECT_EQ(card.InputKind, checkout::CardInputKind::Reader);
        }
        // Leaves the field empty, so that the next case lays its own card as the only one.
        smart.Field().RemoveCards();
    }
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CardIdentificationTest, ACardWriteLeftForTheCardsNextReadIsMadeBeforeTheCardIsUsed)
{
    auto order = Order({{100, 10}});
    const platform::TCardData data = ChipCard(5, platform::cardstate::Issued, 50);
    ServerCard(5, 50).CardUserPhysicalNum = std::to_string(data.SerialNo);
    int answer = 0;
    // Stands in for the port that makes up a pending write. It fills the number and the card user
    // for every answer, but only answer 1 uses them, for its restart. The variable answer is
    // captured by reference and is set anew for each case.
    ports.WritePendingCardData = [&](const platform::TCardData &card, std::string &printed, int &cardUserNum) {
        EXPECT_EQ(card.SerialNo, data.SerialNo) << "asked with the card just read";
        printed = "620000005";
        cardUserNum = 5;
        if (answer == 2) { // the write lands: the card as it is now differs from the one read
            platform::TCardData rewritten = data;
            // The changed count marks the rewritten card, so a later read can be told from the
            // first.
            rewritten.TotalData.BalanceCount = 9;
            smart.Field().RemoveCards();
            smart.LayCard(rewritten);
        }
        return answer;
    };
    struct Case
    {
        int answer;
        IdentifyOutcome outcome;
        const char *restart; // null: none
    };
    // The answers in turn: 0 goes on with the card as read, 1 restarts as an electronic card with
    // the returned number, -1 ends the attempt, and 2 goes on after the card is read again.
    for (const Case &c : {Case{0, IdentifyOutcome::Identified, nullptr},
                          Case{1, IdentifyOutcome::HandedOver, "电子卡|620000005|5"},
                          Case{-1, IdentifyOutcome::Stopped, nullptr},
                          Case{2, IdentifyOutcome::Identified, nullptr}}) {
        // Takes away whatever the previous case left, which after answer 2 would be the rewritten
        // card.
        smart.Field().RemoveCards();
        smart.LayCard(data);
        restarts.clear();
        answer = c.answer;
        const auto card = Identify(CardIdentifyCaller::Settlement, *order, "IC卡");
        EXPECT_EQ(card.Outcome, c.outcome) << c.answer;
        EXPECT_EQ(restarts, c.restart ? std::vector<std::string>{c.restart} : std::vector<std::string>{}) << c.answer;
        if (c.outcome == IdentifyOutcome::Identified) {
            ASSERT_TRUE(card.CardData.has_value());
            // With answer 2 the count must be 9. A 0 would mean that the data read before the
            // write was used, and a later write would start from outdated values.
            EXPECT_EQ(card.CardData->TotalData.BalanceCount, c.answer == 2 ? 9 : 0) << "the card is read again";
        }
    }
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CardIdentificationTest, RefusalsAndTheirTexts)
{
    ServerCard(5, 100);
    struct Case
    {
        const char *what;
        // Runs after the order is made and before the identification. Changes to the server's card
        // and to the parameters last into the cases that follow, so the sequence of the table
        // matters.
        std::function<void(model::TPosOrder &)> arrange;
        std::string medium;
        const char *text; //!< null: nothing shown
    };
    const std::vector<Case> cases{
        {"a recycled chip card",
         [this](model::TPosOrder &) {
             smart.LayCard(ChipCard(5, platform::cardstate::Recycled, 10));
         },
         "IC卡",
         "消费卡处于[回收]状态，不能继续操作"},
        {"no medium configured", [](model::TPosOrder &) {}, "NONE", nullptr},
        {"another card entered on the order",
         [this](model::TPosOrder &order) {
             SetCardParameter(
                 [](model::TCardParameter &p) { p.EntryCardIsTheSettlementCard = true; });
             // The order was entered with card 9 while card 5 is typed, and the parameter set
             // above demands that they be the same.
             order.OrderCardUserNum = 9;
             order.OrderPrintedNum = "620000009";
             TypeCard(5);
         },
         "",
         "当前账单录入卡[620000009],消费卡[620000005], 录入卡跟消费卡必须一致，才能消费使用！"},
        {"a card of a disabled type",
         [this](model::TPosOrder &) {
             server.at(5)->CardUserCardType = 2;
             TypeCard(5);
         },
         "",
         "当前会员卡类型未启用！"},
        {"a locked card",
         [this](model::TPosOrder &) {
             // The type is put back to 1 because the case before left it at 2; otherwise the
             // disabled type could be refused before the lock is looked at.
             server.at(5)->CardUserCardType = 1;
             server.at(5)->CardUserLocked = true;
             TypeCard(5);
         },
         "",
         "消费卡[620000005]存在异常意外:[此卡已被中心锁定]"},
    };
    for (const Case &c : cases) {
        auto order = Order({{100, 10}});
        c.arrange(*order);
        if (c.text)
            prompt.ExpectMessage(c.text);
        const auto card = Identify(CardIdentifyCaller::Settlement, *order, c.medium);
        EXPECT_EQ(card.Outcome, IdentifyOutcome::Stopped) << c.what;
        EXPECT_TRUE(prompt.AllAnswered()) << c.what;
        // The recycled chip card of the first case would otherwise stay on the reader for the
        // others.
        smart.Field().RemoveCards();
    }
    // Five cases and four texts: an unconfigured medium stops without a word.
    EXPECT_EQ(prompt.Shown().size(), 4u) << "\"NONE\" shows nothing";
}

TEST_F(CardIdentificationTest, AReaderFailureIsTheSettlementsTextOrTheDialogsTipWithTheErrorClass)
{
    auto order = Order({{100, 10}});
    prompt.ExpectMessage("读卡失败，请检查卡片是否放置正确！");
    // The reader is empty for both callers, so the difference in what is shown comes from the
    // caller alone.
    EXPECT_EQ(Identify(CardIdentifyCaller::Settlement, *order, "IC卡").Outcome,
              IdentifyOutcome::Stopped);
    prompt.Expect(PromptKind::Tip);
    EXPECT_EQ(Identify(CardIdentifyCaller::PaymentDialog, *order, "IC卡").Outcome,
              IdentifyOutcome::Stopped);
    ASSERT_EQ(prompt.Shown().size(), 2u);
    const std::string tip = prompt.Shown()[1].text;
    // A search from the end limited to position 0 succeeds only when the tip begins with this
    // text; the error's details follow after the line break.
    EXPECT_EQ(tip.rfind("请将卡片放到读写器上！\r\n", 0), 0u) << tip;
    EXPECT_NE(tip.find("Error"), std::string::npos) << "the error's class is named: " << tip;
}

TEST_F(CardIdentificationTest, ThePoliciesDifferAsData)
{
    const auto &settlement = checkout::CardIdentifyPolicyOf(CardIdentifyCaller::Settlement);
    const auto &dialog = checkout::CardIdentifyPolicyOf(CardIdentifyCaller::PaymentDialog);
    const auto &wallet = checkout::CardIdentifyPolicyOf(CardIdentifyCaller::ChangeWallet);
    EXPECT_TRUE(settlement.OnlineCheck);
    EXPECT_FALSE(dialog.OnlineCheck);
    EXPECT_TRUE(wallet.OrderCardFirst);
    EXPECT_FALSE(wallet.GiftCardCodes);
    // This text and the next differ only in their closing mark, a half-width one here and a
    // full-width one there, so sharing one constant would change what is shown.
    EXPECT_EQ(settlement.NoUserText, "当前消费卡用户不存在，请确认是否为合法消费卡用户!");
    EXPECT_EQ(dialog.NoUserText, "当前消费卡用户不存在，请确认是否为合法消费卡用户！");

    // the wallet dialog of an order with a card opens on it without checks
    ServerCard(5, 100).CardUserLocked = true;
    auto order = Order({{100, 10}});
    order->OrderCardUserNum = 5;
    const auto card = Identify(CardIdentifyCaller::ChangeWallet, *order, "");
    ASSERT_EQ(card.Outcome, IdentifyOutcome::Identified);
    EXPECT_EQ(card.CardUser->CardUserNum, 5);
    EXPECT_EQ(inputs, 0);

    // the payment dialog refuses a card its order pays with already
    order = Order({{100, 10}});
    // The repeated card is recognised by the bill number of an earlier stored-value payment, which
    // holds the printed card number.
    Pay(*order, "储值卡", 5).PaymentBillNo = "620000005";
    // Unlocked again, so that the repeated payment is the only reason left for a refusal.
    server.at(5)->CardUserLocked = false;
    TypeCard(5);
    prompt.ExpectMessage("卡号[620000005]支付只能输入一次！");
    EXPECT_EQ(Identify(CardIdentifyCaller::PaymentDialog, *order, "").Outcome,
              IdentifyOutcome::Stopped);
}

} // namespace
} // namespace checkouttest
