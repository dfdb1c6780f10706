// The replacement of a lost card over a till session (book 4020, branch 5) against the tenant
// server's member centre on loopback, with a simulated card on the reader and the card journal
// in a temporary folder: the loss-day minimum, the new card's checks, a fee of 0, a lost reply
// the read-back shows, and a failure it does not show that the journal's resolver completes once.
#include "CardReplaceFixture.h"
#include "ScriptedOnlinePayments.h"
#include "cards/common/OnlineFeePayment.h"
#include "cards/iccard/IcCardRoutines.h"
#include "cards/replace/CardReplaceRun.h"
#include "cards/replace/ReissueCardModel.h"
#include "core/AtomicFile.h"
#include "fakecenter/tenant/CardLedger.h"
#include "params/payment/OnlinePayQueries.h"
#include "params/money/FindingChecks.h"
#include "params/money/MoneyClosing.h"
#include "params/money/MoneyJournal.h"
#include "params/money/OwedByTheCustomer.h"
#include "params/members/CardOpResolvers.h"
#include "support/DeviceFakes.h"
#include "support/SimulatedSmartCard.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace cards {
namespace {

using json = nlohmann::json;
using testsupport::PromptKind;

//! A scripted online channel lent to a replacement, its pay orders "B" and the replacement's
//! number.
struct ReplaceChannel
{
    // Takes parts already built by the fixture and replaces just the online payment members. The
    // result holds raw pointers to this channel and a lambda capturing it, so the channel must
    // outlive each run made with the returned parts.
    CardReplaceParts Lend(CardReplaceParts parts)
    {
        parts.OnlinePayments = &payments;
        parts.Scheduler = &scheduler;
        parts.Dispatcher = &dispatcher;
        // The run's blocking wait is handed to WaitInSeconds together with the same payments,
        // scheduler and dispatcher the parts point to. Lending different objects here would leave
        // the run waiting on a scheduler nobody advances. The seconds waited are dropped; the test
        // that checks them sets its own RunUntil.
        parts.RunUntil = [this](const std::function<bool()> &done) {
            (void)cardstest::WaitInSeconds(payments, done, scheduler, dispatcher);
        };
        // The pay order's number is derived from the replacement's key: H1 gives BH1. The tests
        // look for both numbers in the journal entry, so the prefix and the key have to stay
        // together.
        parts.BuildPayOrder = [](const model::TReplaceCard &r, const std::string &, const std::string &) {
            auto order = std::make_unique<model::TPosOrder>();
            order->OrderNo = "B" + r.ReplaceCardFid;
            return order;
        };
        return parts;
    }

    // Held by value, so that one channel keeps its recorded starts across several runs; a test can
    // then prove that a second run began no second payment.
    cardstest::ScriptedOnlinePayments payments;
    testsupport::ManualScheduler scheduler;
    testsupport::QueueDispatcher dispatcher;
};

// Three requests on one card: two refusals that must leave no trace, then the same 2 loss days
// accepted in card mode. The order matters, because the last run voids the old card P70.
TEST_F(CardReplaceTest, TheLossDayMinimumHoldsOutsideCardMode)
{
    const auto card = LostCard(70, "磁条卡");
    // The minimum is 3, so the request with 2 loss days falls one day short.
    Parameter().ReplaceControlLossDay = 3;
    prompt.ExpectMessage("挂失天数[2]小于中心挂失天数要求[3]天，不允许换卡！");
    EXPECT_EQ(RunCardReplace(Request(*card, 2, 0, ""), Parts(false)), TReplaceOutcome::Refused);
    // Loss days of -1 stand for a card that is not lost. It is also below 3, yet the message
    // expected is the one about the missing loss report, so that check has to win over the
    // minimum.
    prompt.ExpectMessage("当前会员卡未挂失，不允许换卡！");
    EXPECT_EQ(RunCardReplace(Request(*card, -1, 0, ""), Parts(false)), TReplaceOutcome::Refused);
    // The counter moves when the run asks for a replacement key. Still 0, it shows that both
    // refusals came before a number was drawn, which is why the run below gets H1.
    EXPECT_EQ(numbered, 0);

    // in card mode, with a fee of 0 and no payment type
    CardReplaceParts parts = Parts(false);
    // CardMode is the one part that differs from the refused run, so it alone lifts the minimum of
    // 3 days.
    parts.CardMode = true;
    prompt.ExpectConfirm("当前会员卡用户是否需换卡，换卡后原会员卡将不可用，是否继续？").Answer(true);
    // The figures come from the fixture: N100 is the default typed number, 30.00 the balance
    // LostCard gave the card, and 8.00 the Point set by Request.
    prompt.ExpectMessage("换卡成功，新卡卡号N100，卡内余额30.00，卡内积分8.00，原卡号P70作废！");
    EXPECT_EQ(RunCardReplace(Request(*card, 2, 0, ""), parts), TReplaceOutcome::Replaced);
    EXPECT_EQ(CentralPrinted(70), "N100");
    EXPECT_EQ(stored, std::vector<std::string>{"H1"});
    EXPECT_EQ(receipts, std::vector<std::string>{"H1"});
    // A finished replacement leaves no journal entry; one left here would be taken up again by the
    // resolver.
    EXPECT_TRUE(journal.Files().empty());
}

// Covers both ways of learning the new card: read from the reader, where its state decides, and
// typed, where the centre's records decide. In both the cashier's confirmation comes first and the
// refusal after it.
TEST_F(CardReplaceTest, TheNewCardMustBeFreeForIt)
{
    const auto card = LostCard(71, "IC卡");
    // Just the serial number is set. Without issue data the card is reported as blank, and a
    // replacement needs an initialised one.
    platform::TCardData blank;
    blank.SerialNo = 7100;
    smart.LayCard(blank);
    prompt.ExpectConfirm("当前会员卡用户是否需换卡，换卡后原会员卡将不可用，是否继续？").Answer(true);
    prompt.ExpectMessage("您放置的新消费卡处于[白卡]状态，不能用于[换卡]");
    EXPECT_EQ(RunCardReplace(Request(*card, 5, 0, ""), Parts(true)), TReplaceOutcome::Refused);

    const auto typedCard = LostCard(72, "磁条卡");
    // Code 3 gives the holder of N200 the state 初始化|启用, a card in use. The number typed next is
    // therefore already taken by card user 900.
    IssuedCard(900, "N200", 3);
    typed = "N200";
    prompt.ExpectConfirm("当前会员卡用户是否需换卡，换卡后原会员卡将不可用，是否继续？").Answer(true);
    prompt.ExpectMessage("表面卡号[N200]已存在，不能重复发卡！");
    EXPECT_EQ(RunCardReplace(Request(*typedCard, 5, 0, ""), Parts(false)), TReplaceOutcome::Refused);
    // Neither refusal drew a replacement key, so nothing was started that the journal would have
    // to finish.
    EXPECT_EQ(numbered, 0);
    EXPECT_EQ(CentralPrinted(72), "P72");
}

// The new card's number comes from the card itself here: the reader holds N300 while the typed
// number is still N100, and the success message must name N300.
TEST_F(CardReplaceTest, AnInitialisedIcCardGetsTheWholeCard)
{
    const auto card = LostCard(73, "IC卡");
    platform::TCardData fresh;
    fresh.SerialNo = 7300;
    fresh.CenterData.BookCode = 4020;
    // The fresh card carries another card user number, 901. Reading 73 back after the run proves
    // that the write replaced the card's own data instead of just changing its state.
    fresh.CenterData.CardUserNum = 901;
    fresh.CenterData.PrintedNum = "N300";
    fresh.CenterData.CardType = 1;
    fresh.IssueData.State = platform::cardstate::Initialised;
    smart.LayCard(fresh);
    prompt.ExpectConfirm("当前会员卡用户是否需换卡，换卡后原会员卡将不可用，是否继续？").Answer(true);
    prompt.ExpectMessage("换卡成功，新卡卡号N300，卡内余额30.00，卡内积分8.00，原卡号P73作废！");
    EXPECT_EQ(RunCardReplace(Request(*card, 5, 10, "现金"), Parts(true)), TReplaceOutcome::Replaced);
    // Read through a newly created service, so the values come from the simulated card and not
    // from data the run kept in memory.
    const platform::TCardData written = smart.CreateCardService()->ReadCardData(false);
    EXPECT_EQ(written.CenterData.CardUserNum, 73);
    EXPECT_EQ(written.CenterData.PrintedNum, "N300");
    EXPECT_EQ(written.IssueData.State, platform::cardstate::Issued);
    // The balance of the lost card moves onto the new card's purse: 30 from LostCard, with the
    // cash fee of 10 not taken out of it.
    EXPECT_DOUBLE_EQ(written.PurseData.Balance, 30);
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_EQ(fakecenter::cards::Card(Tenant(), 73)["state"]["stateName"], "初始化|启用")
        << "the centre holds the card user's new card in use, no longer lost";
}

// Two failures of the same call that the till must tell apart. In the first the centre booked the
// replacement and just the reply was lost; in the second nothing was booked. The read-back decides
// between going on and leaving the entry to the resolver.
TEST_F(CardReplaceTest, ALostReplyTheReadBackShowsGoesOnAndAnUnseenFailureKeepsTheFee)
{
    const auto card = LostCard(74, "磁条卡");
    typed = "N400";
    // The connection drops after the centre has done its work, so the till sees an error although
    // the replacement exists.
    fakecenter::TenantFault lost{fakecenter::TenantFault::Kind::DropBeforeReply};
    server.PlanFault("CardRPC.replace", lost);
    prompt.ExpectConfirm("当前会员卡用户是否需换卡，换卡后原会员卡将不可用，是否继续？").Answer(true);
    prompt.ExpectMessage("换卡成功，新卡卡号N400，卡内余额30.00，卡内积分8.00，原卡号P74作废！");
    EXPECT_EQ(RunCardReplace(Request(*card, 5, 10, "现金"), Parts(false)), TReplaceOutcome::Replaced);
    EXPECT_EQ(sleeper.Pauses().size(), 1u) << "read back after its wait";
    // Exactly one replacement at the centre shows that the lost reply was answered by reading back
    // and not by booking a second time.
    EXPECT_EQ(CentralReplacements(74), 1u);

    const auto other = LostCard(75, "磁条卡");
    typed = "N500";
    // Without AfterEffect this 500 stands for a call that had no effect. The read-back finds
    // nothing, so the run ends as Failed with the fee already taken.
    server.PlanFault("CardRPC.replace", {fakecenter::TenantFault::Kind::Http500});
    prompt.ExpectConfirm("当前会员卡用户是否需换卡，换卡后原会员卡将不可用，是否继续？").Answer(true);
    prompt.Expect(PromptKind::SystemBox);
    EXPECT_EQ(RunCardReplace(Request(*other, 5, 10, "现金"), Parts(false)), TReplaceOutcome::Failed);
    const std::string told = prompt.Shown().back().text;
    EXPECT_NE(told.find("会员中心尚未确认是否登记，换卡费已收取，系统将自动重试"), std::string::npos) << told;
    EXPECT_NE(told.find("金额[10.00]"), std::string::npos) << told;
    // The check looks for the bare digits 500, so it would also fail if this text came to name the
    // new card N500.
    EXPECT_EQ(told.find("500"), std::string::npos) << "the transport's words stay in the log: " << told;
    EXPECT_EQ(CentralPrinted(75), "P75");
    // The entry is what makes the promised automatic retry possible: it keeps the replacement
    // whose fee was collected until the centre holds it.
    ASSERT_EQ(journal.Files().size(), 1u);
    params::TMoneyEntry entry = params::TMoneyJournal::Read(journal.Files().front());
    EXPECT_EQ(entry.Stage, params::TMoneyStage::Done);

    // The resolver gets just the member service. For a cash fee no payment has to be read back, so
    // this is enough to complete the entry.
    params::TCardOpServices services;
    services.Members = [this] { return services::rpc::CoMemberRpcService::Create(*callers); };
    const params::TMoneyResolver resolve = params::CardReplaceResolver(services);
    // The planned 500 was used up by the run, so the resolver's sending goes through: the printed
    // number changes from P75 to N500 and the centre counts one replacement.
    EXPECT_EQ(resolve(entry, journal), params::TMoneyResolution::Completed);
    EXPECT_EQ(CentralPrinted(75), "N500");
    EXPECT_EQ(CentralReplacements(75), 1u);
}

// With IcOnline set, the balance stays with the centre and the card just identifies the user. The
// run changes the user's storage kind and then marks the card ECard, where the ordinary IC
// replacement ends with Issued.
TEST_F(CardReplaceTest, AnIcOnlineReplacementMarksTheNewCardAsTheElectronicCarrier)
{
    const auto card = LostCard(76, "IC卡");
    LayInitialisedCard(7600, "N600");
    CardReplaceParts parts = Parts(true);
    parts.IcOnline = true;
    std::vector<std::string> storages;
    // Joins the number and the storage kind into one string, so a single comparison checks both
    // arguments and the number of calls: 76 and 电子卡 give 76电子卡.
    parts.ChangeStorage = [&](int num, const std::string &storage) {
        storages.push_back(std::to_string(num) + storage);
    };
    prompt.ExpectConfirm("当前会员卡用户是否需换卡，换卡后原会员卡将不可用，是否继续？").Answer(true);
    prompt.ExpectMessage("换卡成功，新卡卡号N600，卡内余额30.00，卡内积分8.00，原卡号P76作废！");
    EXPECT_EQ(RunCardReplace(Request(*card, 5, 10, "现金"), parts), TReplaceOutcome::Replaced);
    EXPECT_EQ(storages, std::vector<std::string>{"76电子卡"});
    const platform::TCardData marked = OnReader();
    EXPECT_EQ(marked.IssueData.State, platform::cardstate::ECard);
    EXPECT_EQ(marked.CenterData.CardUserNum, 76);
    EXPECT_EQ(marked.CenterData.PrintedNum, "N600");
    EXPECT_TRUE(journal.Files().empty());
}

// Once the centre holds the replacement, a failing card step no longer undoes it. The step stays
// in the journal under the card's serial number and is made when that card is next read. The first
// half leaves a whole card unwritten, the second a marking.
TEST_F(CardReplaceTest, ACardStepGivenUpIsMadeAtTheCardsNextRead)
{
    // the whole card refused three times
    const auto card = LostCard(77, "IC卡");
    LayInitialisedCard(7700, "N700");
    // One fault is planned for each attempt the run is allowed, so the retries run out without a
    // successful write.
    for (int nth = 1; nth <= kReplaceCardWriteAttempts; ++nth)
        smart.Field().FailNth("write", nth);
    prompt.ExpectConfirm("当前会员卡用户是否需换卡，换卡后原会员卡将不可用，是否继续？").Answer(true);
    // The first two boxes are hints, the last an error: the caption changes once no attempt is
    // left.
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    prompt.Expect(PromptKind::SystemBox).WithCaption("错误");
    // The outcome is Replaced although the card was not written, because the centre has already
    // voided the old number and made N700 the valid one.
    EXPECT_EQ(RunCardReplace(Request(*card, 5, 10, "现金"), Parts(true)), TReplaceOutcome::Replaced);
    EXPECT_EQ(CentralPrinted(77), "N700");
    ASSERT_EQ(journal.Files().size(), 1u);
    // The serial number ties the waiting step to this physical card. The printed number would not
    // do, as the card has yet to receive its data.
    EXPECT_EQ(params::TMoneyJournal::Read(journal.Files().front()).CardSerial, "7700");

    // The same card still lies on the reader. The pending write fills it and returns Proceed, with
    // the card's new number and user, so the screen can go on with what was written and not with
    // what it read before.
    const std::optional<IcReadResolution> written = WritePendingCardWrites(OnReader(), LaterRead());
    ASSERT_TRUE(written);
    EXPECT_EQ(written->What, IcReadResolution::Next::Proceed);
    EXPECT_EQ(written->PrintedNum, "N700");
    EXPECT_EQ(written->CardUserNum, 77);
    const platform::TCardData whole = OnReader();
    EXPECT_EQ(whole.IssueData.State, platform::cardstate::Issued);
    EXPECT_EQ(whole.CenterData.CardUserNum, 77);
    // The deadline comes from NewDeadline in the request, which shows that the journal entry
    // carries what the write needs after the run has ended.
    EXPECT_EQ(whole.IssueData.Deadline, core::EncodeDate(2027, 1, 1));
    EXPECT_DOUBLE_EQ(whole.PurseData.Balance, 30);
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_FALSE(WritePendingCardWrites(OnReader(), LaterRead())) << "nothing waits any more";

    // the marking of an IC-online card left while another card lay on the reader
    const auto online = LostCard(78, "IC卡");
    LayInitialisedCard(7800, "N800");
    CardReplaceParts parts = Parts(true);
    parts.IcOnline = true;
    // Keeps the card removed in the middle of the run, so it can be laid back later with its data
    // as it was at that moment.
    std::optional<devices::cards::SimulatedMifareCard> taken;
    // The storage change happens after the centre has booked and before the card is marked, which
    // makes it the place to swap cards: 7800 leaves the reader and 7801 takes its place. A second
    // call would overwrite the kept card with 7801.
    parts.ChangeStorage = [&](int, const std::string &) {
        taken = smart.Field().Card(0);
        LayInitialisedCard(7801, "N801");
    };
    prompt.ExpectConfirm("当前会员卡用户是否需换卡，换卡后原会员卡将不可用，是否继续？").Answer(true);
    // Every marking attempt finds the wrong serial number and reports it. After the last one the
    // cashier is asked whether to give up, and the answer true ends the loop.
    for (int i = 0; i < kReplaceCardWriteAttempts; ++i)
        prompt.ExpectMessage("切换电子卡失败，请重新操作！");
    prompt.ExpectConfirm(iccardtexts::kGiveUp).Answer(true);
    prompt.ExpectMessage("换卡成功，新卡卡号N800，卡内余额30.00，卡内积分8.00，原卡号P78作废！");
    EXPECT_EQ(RunCardReplace(Request(*online, 5, 10, "现金"), parts), TReplaceOutcome::Replaced);
    // The receipt list spans both runs of this test, so a count of 1 also says that the two runs
    // together gave no more than one.
    EXPECT_EQ(receipts.size(), 1u) << "the replacement is done: only the marking waits";
    ASSERT_EQ(journal.Files().size(), 1u);
    EXPECT_FALSE(WritePendingCardWrites(OnReader(), LaterRead())) << "another card is never marked";
    ASSERT_TRUE(taken);
    // The wrong card has to leave the field before the right one is laid, otherwise the read could
    // meet 7801 again.
    smart.Field().RemoveCards();
    smart.Field().Lay(*taken);
    const std::optional<IcReadResolution> marked = WritePendingCardWrites(OnReader(), LaterRead());
    ASSERT_TRUE(marked);
    // A marked card sends the screen to open the user again as an electronic card, unlike the
    // whole write above, which lets it proceed.
    EXPECT_EQ(marked->What, IcReadResolution::Next::ReopenElectronic);
    EXPECT_EQ(marked->CardUserNum, 78);
    EXPECT_EQ(OnReader().IssueData.State, platform::cardstate::ECard);
    EXPECT_TRUE(journal.Files().empty());
}

// The service says nothing about the payment for the whole wait. The cashier's confirmation then
// stands in for its answer, and the decision is logged under the pay order's number.
TEST_F(CardReplaceTest, AnOnlineFeeSilentForTheWholeWaitIsAskedAndAConfirmedPaymentCompletesIt)
{
    const auto card = LostCard(79, "磁条卡");
    typed = "N900";
    cardstest::ScriptedOnlinePayments payments;
    testsupport::ManualScheduler scheduler;
    testsupport::QueueDispatcher dispatcher;
    // Outlives the run so that the length of the wait can be checked; this is why the channel is
    // set up by hand here and not lent by ReplaceChannel, which drops that number.
    int waited = 0;
    std::vector<std::string> adjusted;
    CardReplaceParts parts = Parts(false);
    parts.OnlinePayments = &payments;
    parts.Scheduler = &scheduler;
    parts.Dispatcher = &dispatcher;
    parts.RunUntil = [&](const std::function<bool()> &done) {
        waited = cardstest::WaitInSeconds(payments, done, scheduler, dispatcher);
    };
    parts.BuildPayOrder = [](const model::TReplaceCard &r, const std::string &, const std::string &) {
        auto order = std::make_unique<model::TPosOrder>();
        order->OrderNo = "B" + r.ReplaceCardFid;
        return order;
    };
    // Memo and order number are joined with a bar, so one comparison covers both. The amount is
    // left out of the check.
    parts.WritePayAdjustLog = [&](const std::string &memo, const std::string &orderNo, double) {
        adjusted.push_back(memo + "|" + orderNo);
    };
    std::vector<std::string> payNos;
    // Replaces the fixture's recorder of replacement keys with one of payment numbers, so the
    // fixture's own list stays empty in this test.
    parts.StoreLocally = [&](const model::TReplaceCard &r) { payNos.push_back(r.ReplaceCardPayNo); };
    payments.appeal.Channel = "支付宝";
    prompt.ExpectConfirm("当前会员卡用户是否需换卡，换卡后原会员卡将不可用，是否继续？").Answer(true);
    prompt.ExpectConfirm("换卡单[H1]金额[10.00]支付结果获取异常，核实已支付请按【确定】，无法核实请按【关闭】！").Answer(true);
    prompt.ExpectMessage("换卡成功，新卡卡号N900，卡内余额30.00，卡内积分8.00，原卡号P79作废！");
    EXPECT_EQ(RunCardReplace(Request(*card, 5, 10, "线上结算"), parts), TReplaceOutcome::Replaced);
    // The question may come up only after the countdown and the extra time have both passed. A
    // shorter wait would ask the cashier about a payment that could still be answered.
    EXPECT_EQ(waited, kOnlineFeeCountdownSeconds + kOnlineFeeExtraSeconds);
    EXPECT_EQ(payments.appeals, std::vector<std::string>{"BH1"});
    EXPECT_EQ(adjusted, std::vector<std::string>{"在线换卡收银员确认调整为支付成功|BH1"});
    EXPECT_EQ(CentralPrinted(79), "N900");
    EXPECT_EQ(payNos, std::vector<std::string>{"BH1"}) << "the till's copy keeps the payment's number";
    ASSERT_EQ(receipts.size(), 1u);
    EXPECT_TRUE(journal.Files().empty());
}

//! The replacement's read-back lists the card user's replacements: a reply that carries no list
//! (the centre's code in its place) proves nothing of the replacement, so nothing is sent again on
//! it; a read that answers with the list completes it once.
TEST_F(CardReplaceTest, AReadBackWithoutItsListCannotTellAndSendsNothingAgain)
{
    // booked behind a 500
    LeaveOpenBehindA500(76, "N600", true);
    ASSERT_EQ(journal.Files().size(), 1u);
    params::TMoneyEntry entry = params::TMoneyJournal::Read(journal.Files().front());

    params::TCardOpServices services;
    services.Members = [this] { return services::rpc::CoMemberRpcService::Create(*callers); };
    // Clears what the helper planned, so the next answer to the read-back is the one planned
    // below.
    server.ClearFaults();
    // The centre answers, but with a result code where the list should be. Taking that for an
    // empty list would make the resolver send a replacement that is already booked.
    server.PlanFault("CardRPC.findReplaceCardByCardUserNum", {fakecenter::TenantFault::Kind::ResultCode, 1, "处理中"});
    EXPECT_EQ(params::CardReplaceResolver(services)(entry, journal), params::TMoneyResolution::Pending);
    EXPECT_EQ(server.JournalOf("CardRPC.replace").size(), 1u) << "sent again on a read that held no list";
    // The same entry again, now with the fault used up: the list shows the replacement, and the
    // entry completes while the count of sent replacements stays at the one the run made.
    EXPECT_EQ(params::CardReplaceResolver(services)(entry, journal), params::TMoneyResolution::Completed);
    EXPECT_EQ(server.JournalOf("CardRPC.replace").size(), 1u);
    EXPECT_EQ(CentralReplacements(76), 1u);
}

//! A replacement a manager wrongly found booked ("资金已发生") is kept at the till and its receipt
//! printed on his word; once the centre answers that it holds none, the check of his finding sends
//! it under its number and leaves the till's own record and receipt as they are.
TEST_F(CardReplaceTest, AReplacementFoundBookedWronglyIsSentOnceTheCentreAnswersAndNotKeptOrPrintedAgain)
{
    // Queued before the run, so that the read-backs up to the closing by hand meet a 502 and
    // cannot contradict the manager. What is left over is dropped by ClearFaults below.
    for (int i = 0; i < 40; ++i)
        server.PlanFault("CardRPC.findReplaceCardByCardUserNum", {fakecenter::TenantFault::Kind::Http502});
    // never booked
    LeaveOpenBehindA500(77, "N700", false);
    ASSERT_EQ(journal.Files().size(), 1u);

    params::TCardOpServices services;
    services.Members = [this] { return services::rpc::CoMemberRpcService::Create(*callers); };
    // These write to the same lists as the run's own parts. A single H1 in each therefore rules
    // out a second record from any of the three steps: the run, the closing and the later check.
    services.StoreReplacement = [this](const model::TReplaceCard &r) { stored.push_back(r.ReplaceCardFid); };
    services.PrintReplacement = [this](const model::TReplaceCard &r) { receipts.push_back(r.ReplaceCardFid); };
    // The registration is made by key and is not bound to the fixture, while the resolver's
    // callbacks use this test's members. It has to be taken back before the test ends.
    params::RegisterMoneyResolver(params::cardop::kReplace, params::CardReplaceResolver(services));
    const std::vector<params::TOpenMoneyOp> open = params::HandClosableMoneyOps(journal);
    ASSERT_EQ(open.size(), 1u);
    std::string told;
    // Moved is the finding that the money did change hands. It closes the entry, keeps the record
    // and prints the receipt, and leaves a check behind for when the centre can be asked.
    EXPECT_EQ(params::CloseMoneyOpByHand(journal, open.front().JournalFile, params::EHandFinding::Moved, "店长王", &told),
              params::EHandClosed::Closed);
    // the cards named, then the check to come, each a sentence of its own
    EXPECT_EQ(told, std::string("系统已按核实结果完成该操作的记录；新卡卡号[N700]，原卡号[P77]作废。")
                        + params::kCheckedOnceThePeerAnswersText);
    EXPECT_EQ(stored, std::vector<std::string>{"H1"}) << "kept on his word";
    EXPECT_EQ(receipts, std::vector<std::string>{"H1"});

    // Has to come before the count below, which uses the same read-back call and would otherwise
    // fail on a planned 502.
    server.ClearFaults();
    EXPECT_EQ(CentralReplacements(77), 0u);
    prompt.Expect(PromptKind::LongMessage);
    // Runs the waiting check: the centre's list is empty, so the finding was wrong and the
    // replacement is sent. Its result is told in one long message.
    params::ResolveAllMoneyRoads(journal, &prompt);
    params::UnregisterMoneyResolver(params::cardop::kReplace);
    EXPECT_EQ(CentralReplacements(77), 1u) << "sent under its number";
    EXPECT_EQ(stored, std::vector<std::string>{"H1"}) << "the till's record kept a second time";
    EXPECT_EQ(receipts, std::vector<std::string>{"H1"}) << "its receipt printed a second time";
    EXPECT_EQ(params::FindingChecksKept(journal), 0u) << "the check still waits";
}

//! A fee whose payment was never learnt (the wait ran out, the cashier left the question with
//! 关闭) keeps its entry open under the replacement's and the payment's numbers, the cashier told
//! so under the number the login names it by; the card's next key reads the payment back and
//! completes the replacement once when it is held, and the screen closes.
TEST_F(CardReplaceTest, AnOnlineFeeNeverLearntStaysOpenUnderItsNumbersUntilItsPaymentIsReadBack)
{
    // Follows one unpaid-or-paid question through its states: unknown, refused again, owed,
    // undecidable, and at last held. The journal file carries the state from step to step, so each
    // block must leave it as the next one expects.
    const auto card = LostCard(79, "磁条卡");
    typed = "N900";
    ReplaceChannel channel;
    cardstest::ScriptedOnlinePayments &payments = channel.payments;
    CardReplaceParts parts = channel.Lend(Parts(false));
    prompt.ExpectConfirm("当前会员卡用户是否需换卡，换卡后原会员卡将不可用，是否继续？").Answer(true);
    // asked, and left, under the number the login names it by
    prompt.ExpectConfirm("换卡单[H1]金额[10.00]支付结果获取异常，核实已支付请按【确定】，无法核实请按【关闭】！").Answer(false);
    prompt.ExpectMessage("换卡单[H1]金额[10.00]支付结果未确认，系统将按此单号自动核实，请勿重新收费换卡！");
    // PaymentFailed refers to the outcome for the screen. The fee may still have been taken, so
    // the centre is not asked to replace and the entry remains.
    EXPECT_EQ(RunCardReplace(Request(*card, 5, 10, "线上结算"), parts), TReplaceOutcome::PaymentFailed);
    EXPECT_EQ(CentralReplacements(79), 0u);
    ASSERT_EQ(journal.Files().size(), 1u) << "the fee may be taken: never forgotten";
    // A copy of the entry as the first run left it, used again further down to call the resolver
    // directly.
    params::TMoneyEntry left = params::TMoneyJournal::Read(journal.Files().front());
    EXPECT_EQ(left.Stage, params::TMoneyStage::Unknown);
    EXPECT_EQ(left.DocumentNum, "H1");
    EXPECT_EQ(left.PaymentRef, "BH1");
    EXPECT_EQ(left.Amount, std::optional<double>(10));
    // read back by the mode the fee was paid in, whatever the till's mode is by then
    EXPECT_EQ(params::PayModeOf(left), std::optional<std::string>(payments.mode));

    // the card's next replacement takes no money while the first one's fee is not known
    params::TCardOpServices unknownFee;
    // No ReadBackPayment is given, so this resolver cannot learn the payment and the entry stays
    // unknown.
    unknownFee.Members = [this] { return services::rpc::CoMemberRpcService::Create(*callers); };
    params::RegisterMoneyResolver(params::cardop::kReplace, params::CardReplaceResolver(unknownFee));
    // The old entry is checked before anything else: no replacement question is scripted for this
    // run, and the number named is still the first run's H1.
    prompt.Expect(PromptKind::SystemBox, "此卡上一笔换卡[H1]金额[10.00]支付结果仍未确认，核实前不能再次换卡！");
    EXPECT_EQ(RunCardReplace(Request(*card, 5, 10, "线上结算"), parts), TReplaceOutcome::Refused);
    {
        // had a manager found it paid and the service then proved it unpaid, the card's next key
        // would be told what the customer owes, never that the payment is still to learn
        const std::optional<std::string> unknown = core::ReadWholeFile(journal.Files().front());
        ASSERT_TRUE(unknown);
        params::TMoneyEntry owed = params::TMoneyJournal::Read(journal.Files().front());
        params::KeepOwedByTheCustomer(owed, journal, "支付单号[BH1]金额[10.00]顾客未支付，请向顾客收取10.00元");
        prompt.Expect(PromptKind::SystemBox, "此卡上一笔换卡[H1]金额[10.00]经核实顾客未付款，请向顾客收取10.00元，"
                                             "收取后由店长核实关闭，关闭前不能再次换卡！");
        EXPECT_EQ(RunCardReplace(Request(*card, 5, 10, "线上结算"), parts), TReplaceOutcome::Refused);
        core::WriteFileAtomically(journal.Files().front(), *unknown);
    }
    params::UnregisterMoneyResolver(params::cardop::kReplace);
    EXPECT_EQ(payments.starts.size(), 1u) << "no second payment";
    EXPECT_EQ(journal.Files().size(), 1u);

    {
        params::TCardOpServices services;
        services.Members = [this] { return services::rpc::CoMemberRpcService::Create(*callers); };
        services.ReadBackPayment = [&](const params::TMoneyEntry &entry, std::string &) {
            EXPECT_EQ(entry.PaymentRef, "BH1");
            // An answer that settles nothing must count neither as paid nor as unpaid: the entry
            // stays Pending and the centre is sent nothing.
            return services::EHeld::CannotTell;
        };
        EXPECT_EQ(params::CardReplaceResolver(services)(left, journal), params::TMoneyResolution::Pending);
        EXPECT_EQ(CentralReplacements(79), 0u) << "not replaced while its payment cannot be told";
    }

    // The screen's key once the payment is held: its read-back completes the first replacement,
    // names the new card and the old one voided, gives its receipt as the screen gives it, and
    // closes the screen (the card is replaced); a further key would take a second fee.
    params::TCardOpServices paid;
    paid.Members = [this] { return services::rpc::CoMemberRpcService::Create(*callers); };
    // Held is the answer that the money has arrived, which is what allows the resolver to send the
    // replacement.
    paid.ReadBackPayment = [](const params::TMoneyEntry &, std::string &) { return services::EHeld::Held; };
    std::vector<std::string> printedAtCompletion;
    paid.PrintReplacement = [&](const model::TReplaceCard &r) { printedAtCompletion.push_back(r.ReplaceCardFid); };
    params::RegisterMoneyResolver(params::cardop::kReplace, params::CardReplaceResolver(paid));
    prompt.Expect(PromptKind::SystemBox, "上一笔换卡[H1]金额[10.00]已核实登记完成，新卡卡号N900，原卡号P79作废！");
    // The key completes H1 and starts nothing new. Replaced is returned for that earlier
    // replacement, so the request passed here is not charged.
    EXPECT_EQ(RunCardReplace(Request(*card, 5, 10, "线上结算"), parts), TReplaceOutcome::Replaced)
        << "the card is replaced: the screen closes";
    params::UnregisterMoneyResolver(params::cardop::kReplace);
    EXPECT_EQ(CentralReplacements(79), 1u) << "replaced once, when paid";
    EXPECT_EQ(CentralPrinted(79), "N900");
    EXPECT_EQ(payments.starts.size(), 1u) << "no second payment";
    // The receipt comes from the resolver's service and not from the run's PrintReceipt, since it
    // was the resolver that completed the replacement.
    EXPECT_EQ(printedAtCompletion, std::vector<std::string>{"H1"});
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_TRUE(prompt.AllAnswered());
}

//! A replacement whose fee was left unknown and that the login completes once the payment is
//! held: its line names the new card and the old one voided, and its receipt is given as the
//! screen gives it.
TEST_F(CardReplaceTest, AReplacementTheLoginCompletesNamesTheNewCardAndPrintsItsReceipt)
{
    // The same unknown fee as in the test before, but resolved without the card or the screen: the
    // login goes through the journal's pending entries.
    const auto card = LostCard(79, "磁条卡");
    typed = "N900";
    ReplaceChannel channel;
    const CardReplaceParts parts = channel.Lend(Parts(false));
    prompt.ExpectConfirm("当前会员卡用户是否需换卡，换卡后原会员卡将不可用，是否继续？").Answer(true);
    // The wording is checked in the test before, so any confirmation and any message will do here.
    prompt.Expect(PromptKind::Confirm).Answer(false);
    prompt.Expect(PromptKind::Message);
    ASSERT_EQ(RunCardReplace(Request(*card, 5, 10, "线上结算"), parts), TReplaceOutcome::PaymentFailed);

    params::TCardOpServices paid;
    paid.Members = [this] { return services::rpc::CoMemberRpcService::Create(*callers); };
    paid.ReadBackPayment = [](const params::TMoneyEntry &, std::string &) { return services::EHeld::Held; };
    std::vector<std::string> printedAtLogin;
    paid.PrintReplacement = [&](const model::TReplaceCard &r) { printedAtLogin.push_back(r.ReplaceCardFid); };
    params::RegisterMoneyResolver(params::cardop::kReplace, params::CardReplaceResolver(paid));
    const params::TMoneySummary login = params::ResolvePendingMoneyOps(journal);
    params::UnregisterMoneyResolver(params::cardop::kReplace);
    ASSERT_EQ(login.Completed.size(), 1u);
    // The line identifies the operation by the old card P79, which the cashier knew at the time;
    // the new number N900 comes from the note.
    EXPECT_NE(params::MoneyOpLine(login.Completed.front()).find("会员卡[P79]"), std::string::npos);
    EXPECT_EQ(login.Completed.front().Note, "（新卡卡号[N900]，原卡号[P79]作废）");
    EXPECT_EQ(printedAtLogin, std::vector<std::string>{"H1"});
    EXPECT_EQ(CentralReplacements(79), 1u);
}

// --- the paid reissue of a physical card --------------------------------------------------------

class ReissueCardTest : public CardReplaceTest
{
protected:
    // An electronic card user in use and not lost, with 12.00. It is entered both in the records
    // that answer the till's reads and in the ledger that a replacement changes; with one of them
    // missing, the read and the booking would disagree.
    std::unique_ptr<model::TCardUser> ElectronicCard(int num)
    {
        json card = CardJson(num, "电子卡", "", "", 3, "初始化|启用");
        card["cardBalance"] = {{"cardUserNum", num}, {"cardBalanceMoney", 12}};
        Tenant().AddRecords("cardUsers", json::array({card}));
        fakecenter::cards::AddCard(Tenant(), card, 12);
        return params::RemoteReadCardUser(num, "test");
    }
    // Clears the reader first, so exactly one card lies on it. The printed number follows from the
    // serial number: 8101 gives E8101. State and balance are parameters because these are what the
    // reissue checks.
    void LayNewCard(std::uint32_t serial, int cardState, double balance)
    {
        platform::TCardData fresh;
        fresh.SerialNo = serial;
        fresh.CenterData.BookCode = 4020;
        fresh.CenterData.CardUserNum = 950;
        fresh.CenterData.PrintedNum = "E" + std::to_string(serial);
        fresh.CenterData.CardType = 1;
        fresh.IssueData.State = cardState;
        fresh.PurseData.Balance = balance;
        smart.Field().RemoveCards();
        smart.LayCard(fresh);
    }
    ReissueCardParts Reissue()
    {
        ReissueCardParts parts;
        parts.Run = Parts(true);
        // Keeps online payment out of these tests, so none of them needs a scripted channel.
        parts.OnlinePaymentEnabled = [] { return false; };
        return parts.Filled();
    }
};

// Each card breaks one condition alone: the first is initialised but holds 5, the second is empty
// but already issued. The message then shows which check refused it.
TEST_F(ReissueCardTest, AnIcCardWithMoneyOrNotInitialisedIsRefusedBeforeTheScreen)
{
    const auto card = ElectronicCard(80);
    LayNewCard(8001, platform::cardstate::Initialised, 5);
    ReissueCardModel withMoney(Reissue());
    prompt.ExpectMessage("卡内余额[大于]0，请重新初始化");
    EXPECT_FALSE(withMoney.Open(*card));

    LayNewCard(8002, platform::cardstate::Issued, 0);
    ReissueCardModel issued(Reissue());
    prompt.ExpectMessage("消费卡处于[分店发卡]状态，不能[发卡]");
    EXPECT_FALSE(issued.Open(*card));
}

TEST_F(ReissueCardTest, TheFirstIsFreeAndALostReplyTheReadBackShowsGoesOnToTheCard)
{
    // The card type has a fee of 10, so the fee of 0 expected below can come just from the rule
    // that the first card is free. Both settings must be in place before Open, after which the fee
    // is read.
    parameters.Types.GetItems(0)->DefaultReplaceMoney = 10;
    Parameter().FirstDeliverCardNoPay = true;
    const auto card = ElectronicCard(81);
    LayNewCard(8101, platform::cardstate::Initialised, 0);
    ReissueCardModel model(Reissue());
    ASSERT_TRUE(model.Open(*card));
    EXPECT_EQ(model.Fee(), 0) << "no replacement yet";
    EXPECT_EQ(model.NewPrintedNum(), "E8101");

    fakecenter::TenantFault lost{fakecenter::TenantFault::Kind::DropBeforeReply};
    // As with a lost card, the centre has booked the reissue when the reply is lost. The read-back
    // shows it, and the run goes on to mark the card.
    server.PlanFault("CardRPC.replace", lost);
    prompt.ExpectMessage("卡片[E8101]补发实体卡成功！");
    EXPECT_EQ(model.Confirm(), TReplaceOutcome::Replaced);
    EXPECT_EQ(CentralPrinted(81), "E8101");
    // The card ends as the carrier of an electronic card and not as Issued, as the user's balance
    // remains with the centre.
    EXPECT_EQ(smart.CreateCardService()->ReadIssueData().State, platform::cardstate::ECard);
    EXPECT_TRUE(journal.Files().empty());
    // The key is disabled after success, so a second press cannot order a second card.
    EXPECT_FALSE(model.ConfirmEnabled());
}

TEST_F(ReissueCardTest, AMarkingGivenUpLeavesThePendingCardStep)
{
    const auto card = ElectronicCard(82);
    LayNewCard(8201, platform::cardstate::Initialised, 0);
    ReissueCardModel model(Reissue());
    ASSERT_TRUE(model.Open(*card));
    // Makes the marking fail on every attempt allowed, while the centre's booking is left to
    // succeed.
    for (int nth = 1; nth <= kReplaceCardWriteAttempts; ++nth)
        smart.Field().FailNth("write", nth);
    // Two confirmations for the failing attempts: answering true tries again, and the last failure
    // ends the run without a further question.
    prompt.ExpectConfirm("补发实体卡，但清除卡片数据失败，请重新操作！").Answer(true);
    prompt.ExpectConfirm("补发实体卡，但清除卡片数据失败，请重新操作！").Answer(true);
    EXPECT_EQ(model.Confirm(), TReplaceOutcome::Replaced);
    EXPECT_EQ(CentralPrinted(82), "E8201") << "the centre holds the replacement";
    ASSERT_EQ(journal.Files().size(), 1u);
    const params::TMoneyEntry entry = params::TMoneyJournal::Read(journal.Files().front());
    // Local says that the centre's part is done and a step at the till is still open. The card's
    // next read must therefore mark the card and not send the replacement again.
    EXPECT_EQ(entry.Stage, params::TMoneyStage::Local);
    EXPECT_EQ(entry.CardSerial, "8201");

    const std::optional<IcReadResolution> marked = WritePendingCardWrites(OnReader(), LaterRead());
    ASSERT_TRUE(marked) << "the card's next read marks it";
    EXPECT_EQ(marked->What, IcReadResolution::Next::ReopenElectronic);
    EXPECT_EQ(marked->CardUserNum, 82);
    EXPECT_EQ(OnReader().IssueData.State, platform::cardstate::ECard);
    EXPECT_TRUE(journal.Files().empty());
}

} // namespace
} // namespace cards
