// The debit of a settled order's stored-value card line against the member centre's ledger:
// the booked record and the stored line, the checks before a debit, the point base, the lost
// replies and their read-backs, a line the centre already holds, the journal's resolver after a
// stop between booking and storing, and the log that never shows a card number whole.
#include "CardDebitFixture.h"

#include "core/BackgroundJobs.h"
#include "core/Logging.h"
#include "localdb/cards/CardConsumeFBDao.h"
#include "localdb/sync/LocalPosSynchService.h"
#include "params/members/LuckyDraw.h"
#include "services/rpc/CardJobs.h"
#include "cards/iccard/PendingDepositWrites.h"
#include "support/DeviceFakes.h"
#include "support/SimulatedSmartCard.h"

#include <fstream>

namespace cardstest {
namespace {

using cards::DebitResult;

// Follows one debit from end to end: the card is served by the centre, the settled order is stored
// with its line undebited, and the debit then has to show both in the centre's ledger and in the
// line read back from the database.
TEST_F(CardDebitTest, AMagneticDebitBooksTheRecordAndStoresTheLineDebited)
{
    Sale().EnablePresentMoneyPayRate = true;
    ServeCard(MakeCard(101, 100, 20, 7));
    auto order = Settled({30}, {{101, 30, cards::kMediumMagnetic}});
    model::TPayment &line = Line(*order);
    // Set on the line in memory after the order was stored. The debit works on this object, so the
    // 5 still reaches the booked record and the card's remaining present balance.
    line.PaymentPresentMoney = 5;

    cards::DebitPaymentAutomatically(Parts(), line, order.get(), cards::kMediumMagnetic, false);

    ASSERT_EQ(Ledger().Count("consume"), 1u);
    // The ledger keeps the request as JSON of the test's library. It goes through its text into
    // the till's own JSON type, so the same reader that the till uses can turn it into a
    // consumption.
    const services::TJsonValue booked = services::TJsonValue::parse(Ledger().EntriesOf("consume").front().Request.dump());
    const auto sent = services::json::TCardConsumeJson::FromJson(&booked);
    ASSERT_TRUE(sent);
    EXPECT_DOUBLE_EQ(sent->ConsumeMoney, 30);
    EXPECT_DOUBLE_EQ(sent->ConsumeTotalMoney, 30);
    EXPECT_DOUBLE_EQ(sent->ConsumeInvoice, 0);
    // The record carries the balance before the debit: 100, not the 70 that remains.
    EXPECT_DOUBLE_EQ(sent->ConsumeBalance, 100);
    EXPECT_DOUBLE_EQ(sent->ConsumePresentMoney, 5);
    EXPECT_EQ(sent->ConsumeCategory, 1);
    // The card had been used 7 times, so this consumption is number 8. The stored line has to show
    // the same count.
    EXPECT_EQ(sent->ConsumeCount, 8);
    EXPECT_EQ(sent->ConsumeType, "消费");
    EXPECT_EQ(sent->ConsumeMemo, "销售单[" + order->OrderNo + "]对应付款");
    // The consumption is tied to the line by its PaymentNo. This link lets the till find a booking
    // again after a lost reply or a stop.
    EXPECT_EQ(sent->ConsumeBillNum, line.PaymentNo);
    EXPECT_EQ(sent->ConsumeOperator, "张三");

    const auto stored = StoredLine(order->OrderNo);
    EXPECT_DOUBLE_EQ(stored->PaymentPaid, 30);
    EXPECT_DOUBLE_EQ(stored->PaymentBalance, 0);
    // 100 less the 30 paid leaves 70, and the present balance of 20 less the 5 taken from it
    // leaves 15.
    EXPECT_DOUBLE_EQ(stored->PaymentCardBalance, 70);
    EXPECT_DOUBLE_EQ(stored->PaymentCardPresentBalance, 15);
    EXPECT_EQ(stored->PaymentConsumeCount, 8);
    // The fixture numbers its uuids from 1, so "uuid-1" also shows that the line took the first
    // one drawn.
    EXPECT_EQ(stored->PaymentUuid, "uuid-1");
    EXPECT_EQ(stored->PaymentBillNo, "6200000101");
    // the line's consumption is asked for first, and the debit leaves no journal entry
    EXPECT_EQ(Calls("CardRPC.readByConsumeBillNumAndCardUserNum"), 1u);
    EXPECT_TRUE(cards::CardDebitJournal(dir.Path()).Entries().empty());
}

TEST_F(CardDebitTest, TheTillsLuckyNumbersTravelWithEveryRecordJoinedByCommas)
{
    ServeCard(MakeCard(101, 100, 0, 7));
    auto first = Settled({30}, {{101, 10, cards::kMediumMagnetic}});
    cards::DebitPaymentAutomatically(Parts(), Line(*first), first.get(), cards::kMediumMagnetic, false);
    // Set between the two debits: the first record has to go out without numbers, the second with
    // both.
    params::SetWinningNumbers({"7", "19"});
    // The numbers are kept outside the fixture and would reach later tests. The destructor clears
    // them even when the ASSERT below leaves the test early.
    struct Reset
    {
        ~Reset() { params::SetWinningNumbers({}); }
    } reset;
    auto second = Settled({30}, {{101, 10, cards::kMediumMagnetic}});
    cards::DebitPaymentAutomatically(Parts(), Line(*second), second.get(), cards::kMediumMagnetic, false);

    const auto sent = Ledger().EntriesOf("consume");
    ASSERT_EQ(sent.size(), 2u);
    // The default "absent" keeps a missing field apart from an empty one: the field has to be sent
    // even when there are no numbers.
    EXPECT_EQ(sent[0].Request.value("consumeWinningNums", std::string("absent")), "") << "none set: an empty text";
    EXPECT_EQ(sent[1].Request.value("consumeWinningNums", std::string("absent")), "7,19");
}

TEST_F(CardDebitTest, AQualifyingDebitWithAWinnerEveryTimeCarriesTheLuckyMemo)
{
    auto list = std::make_unique<model::TCardParameterArray>();
    model::TCardParameter *param = list->Add();
    param->EnableConsumeWinning = true;
    // With a rate of 1 each qualifying debit wins, so the test does not depend on chance.
    param->ConsumeWinningRate = 1;
    PutList(params::cachekey::CardParameter, std::move(list));
    // the branch switches nothing off
    PutList(params::cachekey::BranchCardParam, std::make_unique<model::TBranchCardParamArray>());
    ServeCard(MakeCard(101, 100));
    auto order = Settled({30}, {{101, 30, cards::kMediumMagnetic}});
    cards::CardDebitParts parts = Parts();
    // Parts() installs a draw that does nothing. Setting it to null hands the decision back to the
    // till's own draw, which reads the parameters put above.
    parts.DrawLuckyCustomer = nullptr; // the till's own draw

    cards::DebitPaymentAutomatically(parts, Line(*order), order.get(), cards::kMediumMagnetic, false);

    ASSERT_EQ(Ledger().Count("consume"), 1u);
    const services::TJsonValue booked = services::TJsonValue::parse(Ledger().EntriesOf("consume").front().Request.dump());
    const auto sent = services::json::TCardConsumeJson::FromJson(&booked);
    ASSERT_TRUE(sent);
    EXPECT_TRUE(sent->ConsumeWinningFlag);
    // The lucky text goes in front of the usual memo and does not replace it, so the order number
    // stays readable in the record.
    EXPECT_EQ(sent->ConsumeMemo, "幸运顾客销售单[" + order->OrderNo + "]对应付款");
    EXPECT_DOUBLE_EQ(StoredLine(order->OrderNo)->PaymentBalance, 0);
}

// A named medium decides for itself: an IC card needs the reader even on a magnetic till, while
// electronic and magnetic cards do not need it on an IC till. An empty medium follows the till, so
// it passes on a magnetic one and is refused on an IC one.
TEST(CardDebitMediumTest, OnlyAnIcCardNeedsItsCardOnTheReader)
{
    struct Case
    {
        const char *medium;
        bool magneticTill;
        bool withoutIcCard;
    };
    const Case cases[] = {
        {"电子卡", false, true}, {"磁条卡", false, true}, {"IC卡", true, false},
        {"", true, true},        {"", false, false},      {"其他", true, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cards::CanDebitWithoutIcCard(c.medium, c.magneticTill), c.withoutIcCard)
            << "[" << c.medium << "] on a " << (c.magneticTill ? "magnetic" : "IC") << " till";
}

TEST_F(CardDebitTest, TheShownDialogRefusesACardThatMustBeReadAsIcCard)
{
    auto ic = MakeCard(101, 100);
    // The centre knows card 101 as an IC card although the payment line below calls it magnetic.
    // The refusal must come from the card's own medium and not from the one on the line.
    ic->CardUserStorage = cards::kMediumIc;
    ServeCard(std::move(ic));
    ServeCard(MakeCard(102, 100));
    auto order = Settled({60}, {{101, 30, cards::kMediumMagnetic}, {102, 30, cards::kMediumMagnetic}});
    cards::CardDebitParts parts = Parts();
    // The second argument is fixed to false, as on a till that is not magnetic, so the result
    // rests on the card's medium alone.
    parts.CanDebitWithoutIcCard = [](const model::TCardUser &card) {
        return cards::CanDebitWithoutIcCard(card.CardUserStorage, false);
    };
    int shown = 0;
    // Stands in for the window: it counts its openings and cancels, so no debit can follow from
    // it.
    parts.RunDialog = [&shown](cards::CardDebitModel &) {
        ++shown;
        return DebitResult::Cancel;
    };

    prompt.ExpectMessage("当前会员卡为非电子会员卡，不允许使用电子卡方式消费！");
    EXPECT_EQ(cards::ShowCardConsumeDialog(parts, &Line(*order, 0), order.get(), cards::kMediumMagnetic, false),
              DebitResult::Cancel);
    // A refused card and a cancelled dialog both return Cancel. Only the counter tells whether the
    // dialog was opened.
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(cards::ShowCardConsumeDialog(parts, &Line(*order, 1), order.get(), cards::kMediumMagnetic, false),
              DebitResult::Cancel);
    EXPECT_EQ(shown, 1) << "a magnetic card opens the dialog";
    EXPECT_EQ(Ledger().Count("consume"), 0u);
    EXPECT_TRUE(prompt.AllAnswered());
}

// The model is driven without an order or a payment line, with the card handed in directly, so
// that only the checks themselves decide.
TEST_F(CardDebitTest, TheChecksRefuseOrPassInTheirOrder)
{
    struct Case
    {
        const char *name;
        double limit;
        double balance;
        double money;
        double invoice;
        const char *shown; //!< the refusal, or null when the debit goes through
    };
    // The minimum is compared with what remains after the debit. 35 less 30 leaves 5: below a
    // limit of 10 this is refused, while with a limit of 5 it passes, so a remainder equal to the
    // limit is allowed.
    const Case cases[] = {
        {"below the minimum", 10, 35, 30, 0, "当前消费卡[6200000101]余额小于最低控制金额必须充值才能消费！"},
        {"above the minimum", 5, 35, 30, 0, nullptr},
        {"nothing to debit", 0, 35, 0, 0, "[消费金额]和[发票金额]都为零，请检查输入！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PutCardType(c.limit, true);
        const auto card = MakeCard(101, c.balance);
        cards::CardDebitModel model(Parts(), nullptr, nullptr, cards::kMediumMagnetic, false);
        ASSERT_TRUE(model.PrepareWithCard(nullptr, card.get()));
        model.SetConsumeMoney(c.money);
        // The invoice amount goes in as text, the way it would be typed into its box, so the
        // model's own parsing is covered too.
        model.SetInvoiceText(core::Format("%.0f", c.invoice));
        if (c.shown)
            prompt.ExpectMessage(c.shown);
        // Opened after the preparation, so it holds only what the check itself logs.
        testsupport::LogCapture log;
        EXPECT_EQ(model.CheckCardConsume(), c.shown == nullptr);
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_FALSE(log.Contains("6200000101")) << "the card's number is logged masked";
    }
    // a negative amount with an invoice is refused in the tip box
    const auto card = MakeCard(101, 35);
    cards::CardDebitModel model(Parts(), nullptr, nullptr, cards::kMediumMagnetic, false);
    ASSERT_TRUE(model.PrepareWithCard(nullptr, card.get()));
    model.SetConsumeMoney(-10);
    model.SetInvoiceText("5");
    prompt.Expect(PromptKind::Tip, "[消费金额]小于0时[发票金额]不能大于0！");
    EXPECT_FALSE(model.CheckCardConsume());
    // This refusal also points the cashier to the box to correct, here the invoice and not the
    // amount.
    EXPECT_EQ(model.FocusBox(), "invoice");
}

TEST_F(CardDebitTest, AZeroAmountOnALineMarksItDebitedAndRefuses)
{
    ServeCard(MakeCard(101, 35));
    auto order = Settled({30}, {{101, 30, cards::kMediumMagnetic}});
    model::TPayment &line = Line(*order);
    // Changed only in memory after the order was stored with 30, so the debit meets a line whose
    // amount is zero.
    line.PaymentMoney = 0;
    prompt.ExpectMessage("[消费金额]和[发票金额]都为零，请检查输入！");
    cards::DebitPaymentAutomatically(Parts(), line, order.get(), cards::kMediumMagnetic, false);
    // Settled() had left 30 here. The debit is refused and nothing reaches the centre, yet the
    // line no longer counts as waiting for a debit.
    EXPECT_DOUBLE_EQ(line.PaymentBalance, 0);
    EXPECT_EQ(Ledger().Count("consume"), 0u);
}

TEST_F(CardDebitTest, ACardNearItsExpiryIsToldAndStillDebitedToTheEndOfTheDay)
{
    // The card type must not be permanent, or the card's deadline would not be looked at and none
    // of the three messages would come.
    PutCardType(0, false);
    struct Case
    {
        const char *name;
        double deadlineOffsetDays; //!< from 2024-03-01 09:30:15
        const char *shown;
        bool passes;
    };
    // The deadline is judged by calendar day. An offset of -0.3 is 7 hours 12 minutes back,
    // 02:18:15 of the same day, so 0 days are left and the debit passes. An offset of -1 falls on
    // 2024-02-29 and is refused.
    const Case cases[] = {
        {"30 days left", 30, "当前消费卡[6200000101]用户剩余有效时间[30]天，请注意及时续卡！", true},
        {"the expiry day itself", -0.3, "当前消费卡[6200000101]用户剩余有效时间[0]天，请注意及时续卡！", true},
        {"the day before", -1, "当前消费卡[6200000101]用户已过有效期，不能继续使用！", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto card = MakeCard(101, 100);
        // Date values count in days, so an offset in days, with its fraction, can be added
        // directly.
        card->CardUserDeadline = core::TDateTime(now.Value() + c.deadlineOffsetDays);
        cards::CardDebitModel model(Parts(), nullptr, nullptr, cards::kMediumMagnetic, false);
        ASSERT_TRUE(model.PrepareWithCard(nullptr, card.get()));
        model.SetConsumeMoney(30);
        prompt.ExpectMessage(c.shown);
        EXPECT_EQ(model.CheckCardConsume(), c.passes);
        EXPECT_TRUE(prompt.AllAnswered());
    }
}

TEST_F(CardDebitTest, APointBaseTakesSalesLessReturnsLessDebitedCardPayments)
{
    // every item of the till earns points
    auto list = std::make_unique<model::TPosItemArray>();
    for (int num : {100, 200, 300}) {
        auto item = itemstest::MakeItem(num, 1, "商品" + std::to_string(num));
        item->ItemPointActived = true;
        list->Add(std::move(item));
    }
    // The fixture's item list has to go first, so that the point base finds these items, which
    // earn points, under the cache key.
    host.RemoveCache2("FILTER", "POS_ITEM");
    host.AddCache2("FILTER", "POS_ITEM", std::move(list), -1, -1);
    struct Case
    {
        double debited;
        double base;
    };
    // The lines give 50 + 30 - 10 = 70, the third being turned into a return. A debited card
    // payment of 20 leaves 50; one of 100 would give -30, and the base stops at 0.
    for (const Case c : {Case{20, 50}, Case{100, 0}}) {
        SCOPED_TRACE(c.debited);
        auto order = Settled({50, 30, 10}, {{101, c.debited, cards::kMediumMagnetic}});
        (*order->GetPosOrderDetailArray())[2]->SetOrderDetailState(
            model::CopyState(model::PosOrderDetailStateReturn()));
        model::TPayment &line = Line(*order);
        // Settled() leaves the line undebited, with its balance equal to its amount. Only a
        // debited card payment lowers the base, so the balance is cleared and stored before the
        // base is asked for.
        line.PaymentBalance = 0;
        orders.UpdatePayment(&line);
        EXPECT_DOUBLE_EQ(cards::PointBaseMoney(*order, false, orders), c.base);
        // a reversal counts the lines only
        EXPECT_DOUBLE_EQ(cards::PointBaseMoney(*order, true, orders), 70);
    }
}

TEST_F(CardDebitTest, AReadTimeoutWithTheConsumptionBookedIsReadBackAndNotPostedAgain)
{
    ServeCard(MakeCard(101, 100));
    auto order = Settled({30}, {{101, 30, cards::kMediumMagnetic}});
    Plan("CardRPC.consume", fakecenter::TenantFault::Kind::DropBeforeReply, true);

    // Without a card user the call ends before it posts anything, so the fault planned above stays
    // in place for the second call.
    const std::string answer = cards::DebitPaymentWithReadCard(Parts(), Line(*order), nullptr, nullptr, false,
                                                               cards::kMediumMagnetic, order.get());
    // no card user given: the magnetic debit needs one
    EXPECT_EQ(answer, "");
    EXPECT_EQ(Calls("CardRPC.consume"), 0u);

    const auto card = MakeCard(101, 100);
    // The same empty answer as from the call that did nothing. An empty text alone does not prove
    // a debit, which is why the calls, the ledger and the stored line are checked as well.
    EXPECT_EQ(cards::DebitPaymentWithReadCard(Parts(), Line(*order), nullptr, card.get(), false, cards::kMediumMagnetic,
                                              order.get()),
              "");
    EXPECT_EQ(Calls("CardRPC.consume"), 1u);
    EXPECT_EQ(Calls("CardJsonRPC.readCardConsume"), 1u);
    // One pause of three seconds goes with the single read-back. The read-back finds the booking,
    // so there is neither a second pause nor a second post.
    EXPECT_EQ(sleeper.Pauses(), std::vector<std::chrono::milliseconds>{std::chrono::seconds(3)});
    EXPECT_DOUBLE_EQ(StoredLine(order->OrderNo)->PaymentBalance, 0);
    EXPECT_EQ(Ledger().Count("consume"), 1u);
}

TEST_F(CardDebitTest, ThreeTimeoutsWithNothingBookedEndInCardFailUnderOneNumber)
{
    ServeCard(MakeCard(101, 100));
    auto order = Settled({30}, {{101, 30, cards::kMediumMagnetic}});
    // Three faults for three attempts, none of them booked, so each post fails and the till never
    // gets a usable reply.
    Plan("CardRPC.consume", fakecenter::TenantFault::Kind::Http502, false, 3);
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");

    const auto card = MakeCard(101, 100);
    EXPECT_EQ(cards::DebitPaymentWithReadCard(Parts(), Line(*order), nullptr, card.get(), false, cards::kMediumMagnetic,
                                              order.get()),
              cards::kCardFail);
    const auto posts = server.JournalOf("CardRPC.consume");
    ASSERT_EQ(posts.size(), 3u);
    // The repeated posts carry the consumeFid of the first. They name one consumption, not three,
    // so a late booking of any of them can still be matched.
    for (const auto &post : posts)
        EXPECT_EQ(post.Params.at(0).at("consumeFid"), posts.front().Params.at(0).at("consumeFid"));
    EXPECT_EQ(Ledger().Count("consume"), 0u);
    // The line stays open in the database. It must not look paid while the till does not know
    // whether the centre took the money.
    EXPECT_GT(StoredLine(order->OrderNo)->PaymentBalance, 0);
    // the booking is uncertain: the journal keeps it for the next start
    EXPECT_EQ(cards::CardDebitJournal(dir.Path()).Entries().size(), 1u);
}

//! A debit left open by a stopped till is an entry of the money journal: the login's one resolve
//! reads it back and completes its line once; the files an older till kept in its own folder are
//! adopted, and one that cannot be read is named with the journal's unreadable files.
TEST_F(CardDebitTest, ADebitLeftOpenIsResolvedAndNamedByTheLoginsOneResolve)
{
    ServeCard(MakeCard(101, 100));
    auto order = Settled({30}, {{101, 30, cards::kMediumMagnetic}});
    // The post is booked and its reply dropped, then both read-backs are dropped too. The till has
    // run out of ways to learn the result and has to leave the debit open.
    Plan("CardRPC.consume", fakecenter::TenantFault::Kind::DropBeforeReply, true);
    Plan("CardJsonRPC.readCardConsume", fakecenter::TenantFault::Kind::DropConnection, false, 2);
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    const auto card = MakeCard(101, 100);
    EXPECT_EQ(cards::DebitPaymentWithReadCard(Parts(), Line(*order), nullptr, card.get(), false, cards::kMediumMagnetic,
                                              order.get()),
              cards::kCardFail);
    EXPECT_EQ(Ledger().Count("consume"), 1u) << "booked, its reply and read-backs lost";
    const params::TMoneyJournal &journal = debitJournal.Journal();
    ASSERT_EQ(journal.Files().size(), 1u);
    // InFlight marks a request that went out without a known answer, so the resolver has to ask
    // the centre before it does anything else.
    EXPECT_EQ(params::TMoneyJournal::Read(journal.Files().front()).Stage, params::TMoneyStage::InFlight);

    // an older till's folder: one readable file, one cut
    const std::string line = Line(*order).PaymentNo;
    // The entry this debit left is removed, so what the resolver completes below can only come
    // from the adopted file.
    debitJournal.Remove(line);
    std::filesystem::create_directories(dir.Path() / "CardDebitJournal");
    {
        // The enclosing block closes both streams, so the files are complete on disk before
        // AdoptOldFiles reads the folder. The file is named after the payment number and points to
        // the line whose consumption is already in the ledger.
        std::ofstream old(dir.Path() / "CardDebitJournal" / (line + ".debit"));
        old << nlohmann::json{{"bookCode", "1001"}, {"orderNo", order->OrderNo}, {"paymentNo", line},
                              {"cardUserNum", 101}, {"medium", cards::kMediumMagnetic}, {"money", 30},
                              {"consumeFid", ""}, {"shiftNum", Line(*order).ShiftTableNum},
                              {"bizDay", Line(*order).ShiftTableBizday}}
                   .dump();
        // Broken off after the key, so it cannot be parsed. It must turn up as the one bad file in
        // the summary and not hinder the readable one.
        std::ofstream cut(dir.Path() / "CardDebitJournal" / "P-cut.debit");
        cut << "{\"paymentNo\":";
    }
    debitJournal.AdoptOldFiles();
    // The resolver captures this fixture and is registered outside it, so it is taken out again
    // right after the one resolve.
    params::RegisterMoneyResolver(cards::kCardDebitJournalKind,
                                   [this](params::TMoneyEntry &entry, const params::TMoneyJournal &j) {
                                       return cards::ResolveCardDebitEntry(Parts(), entry, j);
                                   });
    prompt.Expect(PromptKind::LongMessage);
    const params::TMoneySummary summary = params::ResolveAllMoneyRoads(journal, &prompt);
    params::UnregisterMoneyResolver(cards::kCardDebitJournalKind);
    EXPECT_EQ(summary.Done, 1);
    EXPECT_EQ(summary.Bad, 1) << "the cut file is named, never lost in silence";
    EXPECT_DOUBLE_EQ(StoredLine(order->OrderNo)->PaymentBalance, 0) << "completed from the centre's booking";
    EXPECT_EQ(Ledger().Count("consume"), 1u) << "never debited twice";
    EXPECT_TRUE(debitJournal.Entries().empty());
    EXPECT_TRUE(prompt.AllAnswered());
}

//! The tenants whose time-out once counted as a plain failure: an unknown debit is never one,
//! so the order is never anti-settled for it.
TEST_F(CardDebitTest, AnUnknownDebitIsNeverAPlainFailureEvenForTheListedTenants)
{
    // Lists the very book the till runs under. The setting would apply here if it still had a say,
    // yet the answer stays kCardFail and the journal entry is kept.
    tenants.Set(cards::debittenants::TimeoutCountsAsFailure, {"1001"});
    ServeCard(MakeCard(101, 100));
    auto order = Settled({30}, {{101, 30, cards::kMediumMagnetic}});
    Plan("CardRPC.consume", fakecenter::TenantFault::Kind::Http502, false, 3);
    prompt.Expect(PromptKind::SystemBox);
    const auto card = MakeCard(101, 100);
    EXPECT_EQ(cards::DebitPaymentWithReadCard(Parts(), Line(*order), nullptr, card.get(), false, cards::kMediumMagnetic,
                                              order.get()),
              cards::kCardFail);
    EXPECT_EQ(cards::CardDebitJournal(dir.Path()).Entries().size(), 1u);
}

//! The centre's refusal (an error object with a code) is read back before it is believed: one
//! the read-back finds nothing behind debits nothing (the journal entry goes and the caller may
//! anti-settle); a debit booked behind it is found and completed; one whose read-backs cannot
//! answer is unknown, never a plain failure, and is never posted again.
TEST_F(CardDebitTest, ARefusalIsAPlainFailureOnlyOnceItsReadBackFindsNothing)
{
    // An empty Answer covers two outcomes, a plain refusal and a completed debit. The check of the
    // stored line below tells them apart.
    struct Case
    {
        const char *Name;
        bool Booked;
        int ReadBackFaults;
        const char *Answer;
        int Entries;
    };
    const Case cases[] = {
        {"refused, nothing behind it", false, 0, "", 0},
        {"booked behind the error, read back", true, 0, "", 0},
        {"booked behind the error, read-backs fail", true, 2, cards::kCardFail, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Three faults are planned for the post but only one is used up, so two would spill into
        // the next case. The entries left by an unknown debit are cleared for the same reason.
        server.ClearFaults();
        for (const cards::CardDebitJournalEntry &entry : debitJournal.Entries())
            debitJournal.Remove(entry.PaymentNo);
        ServeCard(MakeCard(101, 100));
        auto order = Settled({30}, {{101, 30, cards::kMediumMagnetic}});
        // Planned three times although one post is expected. A repeated post would meet the same
        // fault and show up in the call count instead of quietly succeeding.
        Fail("CardRPC.consume", c.Booked ? "Read Timeout" : "卡余额不足", c.Booked, 3);
        // With zero faults nothing is planned, and the read-back can answer.
        Plan("CardJsonRPC.readCardConsume", fakecenter::TenantFault::Kind::DropConnection, false, c.ReadBackFaults);
        // The cashier is told when nothing was debited or when the result is unknown. A debit
        // found by the read-back completes without a box.
        if (!c.Booked || c.ReadBackFaults > 0)
            prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
        // The ledger and the call journal run on through the cases, so each case compares with the
        // counts taken just before its debit.
        const std::size_t consumesBefore = Ledger().Count("consume");
        const std::size_t postsBefore = Calls("CardRPC.consume");
        const auto card = MakeCard(101, 100);
        EXPECT_EQ(cards::DebitPaymentWithReadCard(Parts(), Line(*order), nullptr, card.get(), false,
                                                  cards::kMediumMagnetic, order.get()),
                  c.Answer);
        EXPECT_EQ(Calls("CardRPC.consume"), postsBefore + 1) << "a refusal is never posted again";
        EXPECT_EQ(Ledger().Count("consume"), consumesBefore + (c.Booked ? 1u : 0u));
        EXPECT_EQ(static_cast<int>(debitJournal.Entries().size()), c.Entries);
        const bool paid = std::fabs(StoredLine(order->OrderNo)->PaymentBalance) < 0.001;
        // Only a debit that was booked and could be read back closes the line. Booked but
        // unreadable leaves it open, with an entry in the journal.
        EXPECT_EQ(paid, c.Booked && c.ReadBackFaults == 0);
        if (c.Entries > 0)
            EXPECT_THAT(prompt.Shown().back().text, ::testing::HasSubstr("30.00"));
    }
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CardDebitTest, ALineTheCentreAlreadyHoldsIsCompletedWithoutASecondPost)
{
    ServeCard(MakeCard(101, 100));
    auto order = Settled({30}, {{101, 30, cards::kMediumMagnetic}});
    const auto card = MakeCard(101, 100);
    // the first debit booked at the centre, then the till stopped before the line was stored
    {
        auto copy = model::CloneOf(*order);
        model::TCardConsume c;
        c.SystemBookCode = "1001";
        c.ConsumeFid = "F1";
        c.ConsumeCustNum = 101;
        // The booking carries the line's PaymentNo and card user 101, the two values by which the
        // till asks the centre whether a line was already consumed.
        c.ConsumeBillNum = Line(*copy).PaymentNo;
        c.ConsumeMoney = 30;
        c.ConsumeBalance = 100;
        c.ConsumeCount = 8;
        c.ConsumePrintedNum = "6200000101";
        (void)member->Consume(c);
    }
    EXPECT_EQ(cards::DebitPaymentWithReadCard(Parts(), Line(*order), nullptr, card.get(), false, cards::kMediumMagnetic,
                                              order.get()),
              "");
    // The one call is the booking made by hand above; the debit itself posted nothing.
    EXPECT_EQ(Calls("CardRPC.consume"), 1u);
    const auto stored = StoredLine(order->OrderNo);
    EXPECT_DOUBLE_EQ(stored->PaymentBalance, 0);
    // Taken from the record the centre holds: a balance of 100 before the consumption less 30. The
    // count of 8 is that record's as well.
    EXPECT_DOUBLE_EQ(stored->PaymentCardBalance, 70);
    EXPECT_EQ(stored->PaymentConsumeCount, 8);
}

TEST_F(CardDebitTest, TheResolverCompletesALineBookedBeforeTheTillStopped)
{
    ServeCard(MakeCard(101, 100));
    auto order = Settled({30}, {{101, 30, cards::kMediumMagnetic}});
    cards::CardDebitJournal &debits = debitJournal;
    cards::CardDebitParts parts = Parts();
    // booked, then every answer lost: the till cannot tell and keeps the journal entry
    Plan("CardRPC.consume", fakecenter::TenantFault::Kind::DropBeforeReply, true);
    // Both read-backs are lost too. With the two faults used up, the resolver's own question
    // further down gets its answer.
    Plan("CardJsonRPC.readCardConsume", fakecenter::TenantFault::Kind::DropBeforeReply, false, 2);
    prompt.Expect(PromptKind::SystemBox);
    const auto card = MakeCard(101, 100);
    EXPECT_EQ(cards::DebitPaymentWithReadCard(parts, Line(*order), nullptr, card.get(), false, cards::kMediumMagnetic,
                                              order.get()),
              cards::kCardFail);
    ASSERT_EQ(debits.Entries().size(), 1u);
    EXPECT_GT(StoredLine(order->OrderNo)->PaymentBalance, 0);

    // Returns how many debits it settled. It completes the line from the centre's booking, which
    // is why the ledger still holds one consumption afterwards.
    EXPECT_EQ(cards::ResolvePendingCardDebits(parts), 1);
    EXPECT_DOUBLE_EQ(StoredLine(order->OrderNo)->PaymentBalance, 0);
    EXPECT_TRUE(debits.Entries().empty());
    EXPECT_EQ(Ledger().Count("consume"), 1u);
    // a second start finds nothing to do
    EXPECT_EQ(cards::ResolvePendingCardDebits(parts), 0);
}

TEST_F(CardDebitTest, TheLogNeverShowsAPrintedCardNumberWhole)
{
    ServeCard(MakeCard(101, 100));
    auto order = Settled({30}, {{101, 30, cards::kMediumMagnetic}});
    cards::DebitPaymentAutomatically(Parts(), Line(*order), order.get(), cards::kMediumMagnetic, false);
    // Makes sure the debit really went through; otherwise the missing card number would prove
    // nothing about the log lines of a full debit.
    ASSERT_DOUBLE_EQ(StoredLine(order->OrderNo)->PaymentBalance, 0);
    const std::string text = LogText();
    EXPECT_NE(text.find("[Before]卡消费流水号:"), std::string::npos);
    // The ten characters of 6200000101 keep their last four digits and lose the first six to
    // asterisks.
    EXPECT_NE(text.find("******0101"), std::string::npos);
    EXPECT_EQ(text.find("6200000101"), std::string::npos);
}

// Adds a simulated reader with card 101 on it. An IC debit is booked in the local database and
// written to the chip, and its upload is only noted here, so the tests can look at each of the
// three separately.
class IcCardDebitTest : public CardDebitTest
{
protected:
    void SetUp() override
    {
        // The base comes first: it creates the services and starts the tenant that the card is
        // then served from.
        CardDebitTest::SetUp();
        // the centre's card agrees with the chip (the IC check compares both)
        ServeCard(MakeCard(101, 100));
        smart.LayCard(IcCard(100));
    }
    cards::CardDebitParts IcParts()
    {
        cards::CardDebitParts parts = Parts();
        // A new service is made for each request, but they work on the same simulated card, so a
        // test can read back what the debit wrote.
        parts.CardService = [this] { return smart.CreateCardService(); };
        // Only the consumption's number is kept. Nothing is sent to the centre unless a test
        // installs its own upload.
        parts.StartIcUpload = [this](const model::TCardConsume &c) { uploads.push_back(c.ConsumeFid); };
        return parts;
    }
    long long LocalConsumes() { return Scalar("SELECT COUNT(*) FROM card_consume"); }
    testsupport::SimulatedSmartCard smart;
    std::vector<std::string> uploads;
};

TEST_F(IcCardDebitTest, AnIcDebitBooksLocallyWritesTheCardAndStartsTheUpload)
{
    auto order = Settled({30}, {{101, 30, cards::kMediumIc}});
    cards::DebitPaymentAutomatically(IcParts(), Line(*order), order.get(), cards::kMediumIc, false);
    const auto stored = StoredLine(order->OrderNo);
    EXPECT_DOUBLE_EQ(stored->PaymentBalance, 0);
    EXPECT_DOUBLE_EQ(stored->PaymentCardBalance, 70);
    EXPECT_DOUBLE_EQ(stored->PaymentCardPresentBalance, 0);
    EXPECT_EQ(stored->PaymentConsumeCount, 8);
    // Read from the chip itself, so it shows that the write took place and not only that the line
    // was updated.
    EXPECT_DOUBLE_EQ(smart.CreateCardService()->GetBalance(), 70);
    EXPECT_EQ(LocalConsumes(), 1);
    // An IC consumption is stored under category 3, while the magnetic debit above was booked
    // under 1.
    EXPECT_EQ(Scalar("SELECT consume_category FROM card_consume"), 3);
    EXPECT_EQ(uploads.size(), 1u);
    // The debit does not post to the centre by itself. That is left to the upload, which this test
    // only records.
    EXPECT_EQ(Calls("CardRPC.consume"), 0u);
}

TEST_F(IcCardDebitTest, TheUploadOfAnIcDebitReachesTheCentreOnceAndMarksTheLocalRow)
{
    core::BackgroundJobs jobs(core::BackgroundJobsOptions{});
    services::rpc::CardJobClients clients;
    clients.Members = [this] { return services::rpc::CoMemberRpcService::Create(callers); };
    clients.Marks = [this] { return std::make_unique<localdb::TLocalPosSynchService>(pool.get()); };
    cards::CardDebitParts parts = IcParts();
    // Replaces the recording callback with the real background upload, so the consumption travels
    // to the centre and its local row gets marked.
    parts.StartIcUpload = [&](const model::TCardConsume &c) {
        EXPECT_TRUE(services::rpc::TRemoteCardConsumeService::Start(jobs, clients, c));
    };
    auto order = Settled({30}, {{101, 30, cards::kMediumIc}});
    cards::DebitPaymentAutomatically(parts, Line(*order), order.get(), cards::kMediumIc, false);
    // The upload runs in the background. Without waiting, the call count and the row's flag could
    // be read before the job is done.
    jobs.WaitIdle();

    EXPECT_EQ(Calls("CardRPC.consume"), 1u);
    const auto rows = localdb::TCardConsumeFBDao(Session(), "Firebird").FindAll();
    ASSERT_EQ(rows->Count(), 1);
    EXPECT_TRUE(rows->GetItems(0)->ConsumeSynchFlag) << "uploaded, so the shift upload leaves it";
    EXPECT_EQ(rows->GetItems(0)->ConsumeCategory, 3);
}

TEST_F(IcCardDebitTest, AFailedCardWriteWithTheBalanceUnchangedIsOffsetAndAborts)
{
    auto order = Settled({30}, {{101, 30, cards::kMediumIc}});
    // The first write fails and leaves the card as it was. The balance can still be read as 100,
    // so the till knows that nothing was taken.
    smart.Field().FailNth("write", 1);
    prompt.Expect(PromptKind::SystemBox);
    cards::CardDebitModel model(IcParts(), &Line(*order), order.get(), cards::kMediumIc, false);
    ASSERT_TRUE(model.PrepareAutomatic());
    // Taken after the preparation, so that only the writes made by Consume() are counted.
    const auto writesBefore = smart.Field().Count("write");
    EXPECT_EQ(model.Consume(), DebitResult::Abort);
    EXPECT_DOUBLE_EQ(smart.CreateCardService()->GetBalance(), 100);
    // the booking and its offset; the card is never written again
    EXPECT_EQ(LocalConsumes(), 2);
    // Summed in hundredths because the helper reads whole numbers. The booking of 30 and its
    // offset of -30 cancel out to 0.
    EXPECT_EQ(Scalar("SELECT CAST(SUM(consume_money) * 100 AS BIGINT) FROM card_consume"), 0);
    EXPECT_LE(smart.Field().Count("write") - writesBefore, 1u);
    EXPECT_GT(StoredLine(order->OrderNo)->PaymentBalance, 0);
    // Neither the booking nor its offset starts an upload, since the debit as a whole was aborted.
    EXPECT_TRUE(uploads.empty());
}

//! The debit's card write cut at each of its five blocks (the counters, the totals, the balance,
//! the time), the block written and the call failing, and the balance then unreadable: never
//! offset on a guess. The debit stands, the cashier is told its result is open, and the card's
//! next read settles it from what the card shows, once.
class IcDebitWriteCutTest : public IcCardDebitTest, public ::testing::WithParamInterface<int>
{};

TEST_P(IcDebitWriteCutTest, AWriteWhoseResultCannotBeReadIsSettledAtTheCardsNextRead)
{
    const int cutAt = GetParam();
    const params::TMoneyJournal cardOps(dir.Path());
    cards::CardDebitParts parts = IcParts();
    // With this journal in the parts, a write whose result is unknown leaves an entry that the
    // card's next read can settle.
    parts.CardOps = &cardOps;
    bool planned = false;
    // Called each time the debit opens the reader. The faults are set once, at the first opening
    // after the local booking exists, so earlier reads do not use them up.
    parts.CardService = [&] {
        // the reader opened for the write, once the debit is stored: five reads of the card's
        // counters and purse, then each write read back; the read after the cut write fails
        if (!planned && LocalConsumes() == 1) {
            planned = true;
            smart.Field().FailNth("write", cutAt, devices::cards::RfFault::WriteLandsThenFails);
            // For a cut at block 3, the first five reads and the read-backs of writes 1 and 2 make
            // seven. Read 8 is the one after the cut write, and it fails, so the debit cannot see
            // whether the block landed.
            smart.Field().FailNth("read", 5 + cutAt);
        }
        return smart.CreateCardService();
    };
    auto order = Settled({30}, {{101, 30, cards::kMediumIc}});
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    cards::CardDebitModel model(parts, &Line(*order), order.get(), cards::kMediumIc, false);
    ASSERT_TRUE(model.PrepareAutomatic());
    // Abort would let the caller treat the debit as not done, although part of it may already be
    // on the card.
    EXPECT_NE(model.Consume(), DebitResult::Abort);
    ASSERT_TRUE(planned);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_NE(prompt.Texts(PromptKind::SystemBox).back().find("写卡结果未知"), std::string::npos);
    EXPECT_EQ(LocalConsumes(), 1) << "no offset booked on a guess";
    EXPECT_DOUBLE_EQ(StoredLine(order->OrderNo)->PaymentBalance, 0) << "the line stays debited";
    ASSERT_EQ(cardOps.Files().size(), 1u);
    const params::TMoneyEntry kept = params::TMoneyJournal::Read(cardOps.Files().front());
    EXPECT_EQ(kept.Kind, cards::kIcConsumeJournalKind);
    // Local, and not InFlight as for a lost reply from the centre: the booking is in the till's
    // own database, and only the card's side is open.
    EXPECT_EQ(kept.Stage, params::TMoneyStage::Local);

    // the card's next read: the card ends debited once, whatever block the cut left
    cards::IcCardParts ic;
    ic.Prompt = &prompt;
    ic.CardService = [this] { return smart.CreateCardService(); };
    ic.Journal = &cardOps;
    const platform::TCardData read = smart.CreateCardService()->ReadCardData(false);
    // The first read has an entry to settle and returns a value. The second, further down, finds
    // none and returns nothing, so the card is not touched again.
    EXPECT_TRUE(cards::WritePendingCardWrites(read, ic).has_value());
    // 70 whichever block was cut. A balance already written must not be lowered again to 40, and
    // one not yet written must not stay at 100.
    EXPECT_DOUBLE_EQ(smart.CreateCardService()->GetBalance(), 70);
    EXPECT_TRUE(cardOps.Files().empty());
    EXPECT_FALSE(cards::WritePendingCardWrites(smart.CreateCardService()->ReadCardData(false), ic).has_value());
    EXPECT_DOUBLE_EQ(smart.CreateCardService()->GetBalance(), 70);
    EXPECT_EQ(LocalConsumes(), 1);
}

// The upper end of the range is left out, so this runs cuts 1 to 5, one for each block.
INSTANTIATE_TEST_SUITE_P(EachBlock, IcDebitWriteCutTest, ::testing::Range(1, 6));

TEST_F(IcCardDebitTest, CardTotalsThatDisagreeAreRefusedWhateverTheRepairDoes)
{
    auto order = Settled({30}, {{101, 30, cards::kMediumIc}});
    platform::TCardData skewed = IcCard(100);
    // The deposit total says 120 while the balance stays 100, and IcCard() sets no consumed amount
    // to explain the 20 between them. That gap brings up the question.
    skewed.PurseData.TotalDeposit = 120;
    // SetUp() already laid a card that agrees, so it has to come off before the skewed one goes
    // on.
    smart.Field().RemoveCards();
    smart.LayCard(skewed);
    const char *question = "会员卡内存款金额和消费金额的差额和卡内余额不一致，是否修复？";

    prompt.Expect(PromptKind::Confirm, question).Answer(true);
    // the till's own repair tells its outcome in the "提示" box
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    cards::DebitPaymentAutomatically(IcParts(), Line(*order), order.get(), cards::kMediumIc, false);
    EXPECT_EQ(LocalConsumes(), 0) << "refused though the repair ran";

    // the repair may have put the totals right: the next read finds them skewed again
    smart.Field().RemoveCards();
    smart.LayCard(skewed);
    int repairs = 0;
    cards::CardDebitParts parts = IcParts();
    // The second pass swaps the repair for a counter that leaves the card alone. It shows that the
    // repair is called once and that the debit is refused however the repair ends.
    parts.RepairIcCardTotals = [&repairs](const platform::TCardData &) { ++repairs; };
    prompt.Expect(PromptKind::Confirm, question).Answer(true);
    cards::DebitPaymentAutomatically(parts, Line(*order), order.get(), cards::kMediumIc, false);
    EXPECT_EQ(repairs, 1);

    EXPECT_EQ(LocalConsumes(), 0) << "refused either way";
    // The skewed card was laid again with 100, and the refused debit has taken nothing from it.
    EXPECT_DOUBLE_EQ(smart.CreateCardService()->GetBalance(), 100);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(IcCardDebitTest, AnotherCardOnTheReaderThanTheOneRegisteredIsRefused)
{
    auto order = Settled({30}, {{101, 30, cards::kMediumIc}});
    // The memo names the card registered with the line. The other IC tests leave it unset and
    // pass; here it names a card that is not the one on the reader, so the debit stops before it
    // books or writes.
    Line(*order).PaymentMemo = "99999";
    prompt.ExpectMessage("当前会员卡和结账单登记不一致，请确认！");
    cards::DebitPaymentAutomatically(IcParts(), Line(*order), order.get(), cards::kMediumIc, false);
    EXPECT_EQ(LocalConsumes(), 0);
    EXPECT_DOUBLE_EQ(smart.CreateCardService()->GetBalance(), 100);
}

} // namespace
} // namespace cardstest
