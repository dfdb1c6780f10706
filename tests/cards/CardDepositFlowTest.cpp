// The card deposit screen end to end on the settling till's template database (book 1001,
// branch 7, the open shift of 2024-03-01) against the tenant server's card ledger on loopback:
// a cash deposit on a magnetic card with the member centre's reply lost after or before the
// booking, or never given, and the journal that settles it at the next opening; deposits taken
// at the bank-card, rural-credit and 触联 terminals; an IC card's deposit; deposits paid by
// platform coupons redeemed at the centre; the member's stored-value coupons offered for the
// reference; the screen's view offscreen.
#include "CardDepositFixture.h"
#include "ScriptedOnlinePayments.h"
#include "StoredValueCouponFixture.h"
#include "UiTestApp.h"
#include "CutTexts.h"
#include "cards/common/OnlineFeePayment.h"
#include "params/payment/PseudoOrders.h"
#include "cards/deposit/CardDepositModel.h"
#include "cards/deposit/PlatformCouponEntry.h"
#include "cards/iccard/PendingDepositWrites.h"
#include "calc/coupons/PlatformRedemption.h"
#include "services/rpc/PlatformCouponRpc.h"
#include "services/rpc/CouponIssuerRpc.h"
#include "services/json/coupon/TicketSendDetailJson.h"
#include "params/coupons/UsableTickets.h"
#include "cards/deposit/TFrmTouchCardDeposit.h"
#include "cards/ports/ICardDrawer.h"
#include "cards/ports/ICardOnlinePayments.h"
#include "cards/ports/ICardPaymentChannels.h"
#include "cards/ports/IPosClientPicker.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "platform/display/CustomerScreen.h"
#include "fakecenter/tenant/CardLedger.h"
#include "params/money/MoneyClosing.h"
#include "params/money/MoneyJournal.h"
#include "params/money/OwedByTheCustomer.h"
#include "reports/shift/ShiftRecords.h"
#include "params/members/CardOpResolvers.h"
#include "localdb/cards/LocalCardDepositService.h"
#include "localdb/coupons/LocalTicketSendService.h"
#include "localdb/sync/LocalPosSynchService.h"
#include "services/rpc/CouponUploadRpc.h"
#include "cards/common/StoredValueCoupon.h"
#include "support/DeviceFakes.h"
#include "support/SimulatedSmartCard.h"
#include "services/cards.h"

#include <algorithm>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cardstest {
namespace {

//! The question of an online payment never learnt: its pay number and amount first.
constexpr const char *kUnknownQuestion =
    "支付单[A100107240610020001]金额[50.00]支付结果获取异常，核实已支付请按【确定】，无法核实请按【关闭】！";
//! What the cashier is told when he leaves that question with 关闭.
constexpr const char *kLeftOpen = "支付单[A100107240610020001]金额[50.00]支付结果未确认，系统将按此单号自动核实，请勿重新收款存款！";

//! A cash deposit of 50 whose booking at the centre is done and whose reply is lost in one of
//! the fault table's forms.
class LostDepositReplyTest : public CardDepositFlowTest, public ::testing::WithParamInterface<FaultRow>
{};

TEST_P(LostDepositReplyTest, IsReadBackUnderItsOwnNumberAndCreditedOnce)
{
    Plan("CardRPC.deposit", GetParam().Kind, true);
    EXPECT_EQ(Open(), 1);
    // the booking and its read-back went on under a wait that says what the till waits for
    const auto &shown = prompt.Shown();
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(),
                            [](const testsupport::PromptRecord &r) {
                                return r.kind == PromptKind::Progress && r.caption == "正在向会员中心提交存款，请稍候…";
                            }),
              1);
    EXPECT_GE(prompt.ProgressCloses(), 1);
    EXPECT_EQ(drawer.Opens, 1);
    EXPECT_EQ(Calls("CardRPC.deposit"), 1u);
    EXPECT_EQ(Calls("CardRPC.readDeposit"), 1u);
    EXPECT_DOUBLE_EQ(Centre(), 150);
    EXPECT_EQ(LocalDeposits(), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM card_deposit WHERE deposit_synch_flag <> 0"), 1);
    ASSERT_EQ(receipts.size(), 1u);
    EXPECT_EQ(receipts[0].substr(0, 1), "A");
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_TRUE(prompt.AllAnswered());
}

//! The read-backs fail too: the cashier is told the amount is unconfirmed; pressing the key
//! again reads the first deposit back under its number and books nothing new; the next
//! opening finds nothing left.
TEST_P(LostDepositReplyTest, ThatCannotBeReadBackIsNamedAndResolvedByTheNextPressBeforeAnythingNew)
{
    Plan("CardRPC.deposit", GetParam().Kind, true);
    Plan("CardRPC.readDeposit", GetParam().Kind, false, 2);
    std::vector<std::string> boxes;
    bool enabledAfterFirst = false;
    cards::CardDepositParts parts = DepositParts();
    parts.RunScreen = [&](cards::CardDepositModel &screen) {
        screen.SelectPaymentType("现金");
        screen.SetPaymentText("50");
        screen.Deposit();
        enabledAfterFirst = screen.DepositEnabled();
        screen.Deposit();
        depositEnabled = screen.DepositEnabled();
        return screen.Result() == 1 ? 1 : 2;
    };
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    EXPECT_EQ(cards::ShowCardDepositForm("6200000101", "", 101, cards::kMediumMagnetic, parts), 2);
    const std::vector<std::string> told = prompt.Texts(PromptKind::SystemBox);
    ASSERT_EQ(told.size(), 2u);
    const std::string number = server.JournalOf("CardRPC.deposit").front().Params.at(0).at("depositFid");
    EXPECT_NE(told[0].find("存款单[" + number + "]金额[50.00]已收款，会员中心尚未确认是否入账"), std::string::npos)
        << told[0];
    EXPECT_EQ(told[1], "此卡上一笔存款[" + number + "]金额[50.00]已入账，卡内余额已包含该笔存款，请勿重复收款！");
    EXPECT_TRUE(enabledAfterFirst);
    EXPECT_TRUE(depositEnabled);
    EXPECT_EQ(drawer.Opens, 1) << "the second press takes no money";
    EXPECT_EQ(Calls("CardRPC.deposit"), 1u) << "never posted again";
    EXPECT_DOUBLE_EQ(Centre(), 150);
    EXPECT_EQ(LocalDeposits(), 1);
    EXPECT_TRUE(journal.Files().empty());

    // the next opening: nothing pending, nothing posted
    deposit = false;
    EXPECT_EQ(Open(), 2);
    EXPECT_EQ(Calls("CardRPC.deposit"), 1u);
    EXPECT_DOUBLE_EQ(Centre(), 150);
    EXPECT_EQ(LocalDeposits(), 1);
}

INSTANTIATE_TEST_SUITE_P(FaultTable, LostDepositReplyTest, ::testing::ValuesIn(LostReplies()), FaultRowName);

//! The press that finds the first deposit booked leaves the window showing the card's new
//! balance with its amounts cleared: one more press takes no second 50 from the customer.
TEST_F(CardDepositFlowTest, AnEarlierDepositFoundBookedShowsTheNewBalanceAndTheNextPressDepositsNothingMore)
{
    Plan("CardRPC.deposit", fakecenter::TenantFault::Kind::DropBeforeReply, true);
    Plan("CardRPC.readDeposit", fakecenter::TenantFault::Kind::Http502, false, 2);
    double before = 0, after = 0;
    std::string amounts;
    cards::CardDepositParts parts = DepositParts();
    parts.RunScreen = [&](cards::CardDepositModel &screen) {
        screen.SelectPaymentType("现金");
        before = screen.ShownBalance();
        screen.SetPaymentText("50");
        screen.Deposit();
        screen.Deposit();
        after = screen.ShownBalance();
        amounts = screen.PaymentText() + "|" + screen.CreditedText();
        // the cashier presses once more: nothing is left to take
        screen.Deposit();
        return screen.Result() == 1 ? 1 : 2;
    };
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    prompt.Expect(PromptKind::Confirm, "当前付款金额为0，是否继续？").Answer(false);
    EXPECT_EQ(cards::ShowCardDepositForm("6200000101", "", 101, cards::kMediumMagnetic, parts), 2);
    EXPECT_DOUBLE_EQ(before, 100);
    EXPECT_DOUBLE_EQ(after, 150) << "the balance the centre holds now";
    EXPECT_EQ(amounts, "|");
    EXPECT_EQ(Calls("CardRPC.deposit"), 1u);
    EXPECT_EQ(drawer.Opens, 1);
    EXPECT_DOUBLE_EQ(Centre(), 150);
    EXPECT_EQ(LocalDeposits(), 1);
    EXPECT_TRUE(prompt.AllAnswered());
}

//! A deposit stored at the centre and at the till whose screen stopped before its coupons went:
//! the login's resolver completes it once (the till keeps one record of it) and sends its coupons
//! and prints the screen's voucher, once each; a second login sends nothing. A deposit left before
//! its screen set its kind is stored with it all the same.
TEST_F(CardDepositFlowTest, ADepositStoppedBeforeItsCouponsHasThemSentOnceByTheLogin)
{
    struct Stopped
    {};
    std::vector<std::string> sent;
    std::vector<std::string> vouchers;
    params::TCardOpServices resolving;
    resolving.Members = [this] { return services::rpc::CoMemberRpcService::Create(callers); };
    resolving.Deposits = [this]() -> std::shared_ptr<services::ICardDepositService> {
        return std::make_shared<localdb::TLocalCardDepositService>(pool.get());
    };
    resolving.SendDepositMarketTickets = [&](model::TCardDeposit &d) { sent.push_back("resolver:" + d.DepositFid); };
    resolving.PrintDeposit = [&](const model::TCardDeposit &d) { vouchers.push_back(d.DepositFid); };
    params::RegisterCardOpResolvers(resolving);
    cards::CardDepositParts parts = DepositParts();
    parts.SendDepositMarketTickets = [](model::TCardDeposit &) { throw Stopped{}; };
    paymentType = "现金";
    EXPECT_THROW((void)cards::ShowCardDepositForm("6200000101", "", 101, cards::kMediumMagnetic, parts), Stopped);
    ASSERT_EQ(journal.Files().size(), 1u) << "the deposit's entry stays until what follows it went";
    params::TMoneyEntry left = params::TMoneyJournal::Read(journal.Files().front());
    const std::string number = left.DocumentNum;

    prompt.Expect(PromptKind::LongMessage);
    (void)params::ResolveAllMoneyRoads(journal, &prompt);
    EXPECT_EQ(sent, std::vector<std::string>{"resolver:" + number});
    EXPECT_EQ(vouchers, std::vector<std::string>{number}) << "the screen's voucher, printed by the login";
    EXPECT_TRUE(receipts.empty()) << "the stopped screen printed none";
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_DOUBLE_EQ(Centre(), 150);
    EXPECT_EQ(LocalDeposits(), 1) << "kept once at the till";
    (void)params::ResolveAllMoneyRoads(journal, &prompt);
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(vouchers.size(), 1u);

    // a deposit no deposit screen owed coupons for (a card taken over, points turned into a
    // deposit) sends none when the login completes it
    left.DocumentNum += "9";
    left.RecordAs<model::TCardDeposit>()->DepositFid = left.DocumentNum;
    // (left as its payment was taken: the centre not yet sent it, its kind not yet set)
    left.Stage = params::TMoneyStage::Done;
    left.RecordAs<model::TCardDeposit>()->DepositType.clear();
    left.Details.clear();
    journal.Write(left);
    prompt.Expect(PromptKind::LongMessage);
    (void)params::ResolveAllMoneyRoads(journal, &prompt);
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_EQ(sent.size(), 1u) << ::testing::PrintToString(sent);
    EXPECT_EQ(vouchers.size(), 1u) << "no screen owed a voucher of it";
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM card_deposit WHERE deposit_fid = '" + left.DocumentNum
                     + "' AND deposit_type = '存款'"),
              1)
        << "stored with its kind";
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CardDepositFlowTest, AReplyLostBeforeTheBookingIsPostedOnceMore)
{
    Plan("CardRPC.deposit", fakecenter::TenantFault::Kind::Http502, false);
    EXPECT_EQ(Open(), 1);
    const auto posts = server.JournalOf("CardRPC.deposit");
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].Params.at(0).at("depositFid"), posts[1].Params.at(0).at("depositFid"));
    EXPECT_DOUBLE_EQ(Centre(), 150);
    EXPECT_EQ(LocalDeposits(), 1);
    EXPECT_TRUE(journal.Files().empty());
}

TEST_F(CardDepositFlowTest, ARefusedDepositClosesItsEntryAndBooksNothing)
{
    Fail("CardRPC.deposit", "会员卡已挂失", false);
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    EXPECT_EQ(Open(), 2);
    ASSERT_EQ(prompt.Texts(PromptKind::SystemBox).size(), 1u);
    EXPECT_NE(prompt.Texts(PromptKind::SystemBox)[0].find("会员卡已挂失"), std::string::npos);
    EXPECT_TRUE(depositEnabled);
    EXPECT_EQ(Calls("CardRPC.deposit"), 1u);
    EXPECT_DOUBLE_EQ(Centre(), 100);
    EXPECT_EQ(LocalDeposits(), 0);
    EXPECT_TRUE(journal.Files().empty());
}

//! The centre's address with nothing listening (the centre down, the network cut before the
//! till): the transport proves that not one byte left the till, so the deposit fails plainly
//! as refused, without a read-back that would meet the same closed port, its entry goes, and the
//! login has nothing to name.
TEST_F(CardDepositFlowTest, ADepositToACentreNobodyListensAtFailsPlainlyAndLeavesNothingOpen)
{
    DebitCallers unreachable(identity);
    unreachable.caller.Update([&](services::TJsonCallerSettings &s) {
        s = callers.caller.Settings();
        s.Port = services::testing::ClosedLoopbackPort();
    });
    const auto centre = services::rpc::CoMemberRpcService::Create(unreachable);
    cards::CardDepositParts parts = DepositParts();
    parts.RemoteDeposit = [&centre](const model::TCardDeposit &d) { return centre->Deposit(d); };
    parts.RemoteReadDeposit = [&centre](const std::string &fid) { return centre->ReadDeposit("1001", fid); };
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    EXPECT_EQ(cards::ShowCardDepositForm("6200000101", "", 101, cards::kMediumMagnetic, parts), 2);
    ASSERT_EQ(prompt.Texts(PromptKind::SystemBox).size(), 1u);
    EXPECT_EQ(prompt.Texts(PromptKind::SystemBox)[0].find("尚未确认"), std::string::npos)
        << "told as unknown: " << prompt.Texts(PromptKind::SystemBox)[0];
    EXPECT_TRUE(depositEnabled);
    EXPECT_DOUBLE_EQ(Centre(), 100);
    EXPECT_EQ(LocalDeposits(), 0);
    EXPECT_TRUE(journal.Files().empty()) << "closed as not moved";
    EXPECT_TRUE(params::ResolveAllMoneyRoads(journal, &prompt).OpenText.empty());
    EXPECT_TRUE(prompt.Texts(PromptKind::LongMessage).empty()) << "the login names nothing";
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CardDepositFlowTest, ACentreThatNeverAnswersLeavesTheDepositForTheNextOpening)
{
    Plan("CardRPC.deposit", fakecenter::TenantFault::Kind::Http502, false, 3);
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    EXPECT_EQ(Open(), 2);
    EXPECT_TRUE(depositEnabled);
    EXPECT_DOUBLE_EQ(Centre(), 100);
    EXPECT_EQ(LocalDeposits(), 0);
    ASSERT_EQ(journal.Files().size(), 1u);
    const params::TMoneyEntry pending = params::TMoneyJournal::Read(journal.Files().front());
    EXPECT_EQ(pending.Stage, params::TMoneyStage::Done);
    const std::string number = server.JournalOf("CardRPC.deposit").front().Params.at(0).at("depositFid");
    EXPECT_EQ(pending.DocumentNum, number);
    EXPECT_EQ(prompt.Texts(PromptKind::SystemBox)[0],
              "会员卡远程存款异常，请核实卡内余额是否正确！\r\n存款单[" + number
                  + "]金额[50.00]已收款，会员中心尚未确认是否入账：系统将按此单号向会员中心核实，请勿重新收款存款！");

    // the next opening posts it once, under the same number, before the screen shows
    deposit = false;
    EXPECT_EQ(Open(), 2);
    const auto posts = server.JournalOf("CardRPC.deposit");
    ASSERT_EQ(posts.size(), 4u);
    EXPECT_EQ(posts.back().Params.at(0).at("depositFid"), number);
    EXPECT_DOUBLE_EQ(Centre(), 150);
    EXPECT_EQ(LocalDeposits(), 1);
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_TRUE(receipts.empty());
    EXPECT_TRUE(prompt.AllAnswered());
}

//! The opening's resolver posts the pending deposit again and the reply carries no record: the
//! entry stays for a read-back, never taken as booked.
TEST_F(CardDepositFlowTest, TheOpeningsRepostAnsweredWithoutTheRecordKeepsTheEntry)
{
    Plan("CardRPC.deposit", fakecenter::TenantFault::Kind::Http502, false, 3);
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    EXPECT_EQ(Open(), 2);
    Plan("CardRPC.deposit", fakecenter::TenantFault::Kind::ErrorCodeZero, false);
    deposit = false;
    EXPECT_EQ(Open(), 2);
    EXPECT_DOUBLE_EQ(Centre(), 100);
    EXPECT_EQ(LocalDeposits(), 0);
    ASSERT_EQ(journal.Files().size(), 1u);
    EXPECT_EQ(params::TMoneyJournal::Read(journal.Files().front()).Stage, params::TMoneyStage::Done);
    // the opening after that reads back, posts once more and completes it
    EXPECT_EQ(Open(), 2);
    EXPECT_DOUBLE_EQ(Centre(), 150);
    EXPECT_EQ(LocalDeposits(), 1);
    EXPECT_TRUE(journal.Files().empty());
}

TEST_F(CardDepositFlowTest, ASecondOpeningWhileTheScreenIsOpenAnswersTwo)
{
    deposit = false;
    cards::CardDepositParts parts = DepositParts();
    int inner = -1;
    parts.RunScreen = [&](cards::CardDepositModel &) {
        inner = cards::ShowCardDepositForm("6200000101", "", 101, cards::kMediumMagnetic, DepositParts());
        return 2;
    };
    EXPECT_EQ(cards::ShowCardDepositForm("6200000101", "", 101, cards::kMediumElectronic, parts), 2);
    EXPECT_EQ(inner, 2);
    EXPECT_EQ(screens, 0) << "the inner call shows no screen";
}

//! Another process of the till has the card's deposit screen open: a child process holds the
//! card's lock until the test lets it go.
TEST_F(CardDepositFlowTest, ACardWhoseDepositScreenIsOpenInAnotherProcessWaitsUntilItCloses)
{
    const std::filesystem::path file = Locks() / (cards::DepositScreenLockName("1001", 101) + ".lock");
    std::filesystem::create_directories(Locks());
    int held[2];
    int release[2];
    ASSERT_EQ(::pipe(held), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        const int fd = ::open(file.c_str(), O_RDWR | O_CREAT, 0600);
        char answer = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
        if (::write(held[1], &answer, 1) == 1)
            (void)!::read(release[0], &answer, 1);
        ::_exit(0);
    }
    char answer = 0;
    ASSERT_EQ(::read(held[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'y');
    prompt.ExpectMessage("当前会员卡正在其他窗口存款，请稍候再试！");
    EXPECT_EQ(Open(), 2);
    EXPECT_EQ(screens, 0);
    EXPECT_DOUBLE_EQ(Centre(), 100);

    // the other process closes its screen
    EXPECT_EQ(::write(release[1], "x", 1), 1);
    int status = 0;
    EXPECT_EQ(::waitpid(other, &status, 0), other);
    for (const int fd : {held[0], held[1], release[0], release[1]})
        ::close(fd);
    EXPECT_EQ(Open(), 1);
    EXPECT_DOUBLE_EQ(Centre(), 150);
    EXPECT_TRUE(prompt.AllAnswered());
}

//! A terminal that fails as often as told, then takes the money under trace number "T-" + the
//! count of calls.
class CountingTerminal final : public cards::ICardPaymentChannels
{
public:
    services::TPeerOutcome PayAmountByBankTerminal(const std::string &transaction, int kind, const std::string &,
                                                    const std::string &payType, const std::string &documentNo,
                                                    double amount, std::string &traceNo, std::string &error, const cards::TTerminalCallStarting &) override
    {
        calls.push_back(transaction + "|" + std::to_string(kind) + "|" + payType + "|" + documentNo.substr(0, 1) + "|"
                        + core::Format("%.2f", amount));
        return Answer(traceNo, error);
    }
    services::TPeerOutcome PayAmountByRuralBankTerminal(const std::string &transaction, int kind,
                                                         const std::string &payTypeName, double amount,
                                                         std::string &traceNo, std::string &error, const cards::TTerminalCallStarting &) override
    {
        calls.push_back(transaction + "|" + std::to_string(kind) + "|" + payTypeName + "|"
                        + core::Format("%.2f", amount));
        return Answer(traceNo, error);
    }
    services::TPeerOutcome PayAmountByChulianTerminal(const std::string &transaction, int kind,
                                                       const std::string &payTypeName, const std::string &documentNo,
                                                       double amount, std::string &traceNo, std::string &error, const cards::TTerminalCallStarting &starting) override
    {
        return PayAmountByBankTerminal(transaction, kind, "", payTypeName, documentNo, amount, traceNo, error, starting);
    }
    //! The cashier's pay code taken as `codeOutcome` says; paid names the partner's channel.
    services::TPeerOutcome PayDepositByChulianCode(model::TCardDeposit &deposit, const cards::TTerminalCallStarting &) override
    {
        calls.push_back("code|" + deposit.DepositPaymentTypeName + "|" + deposit.DepositFid.substr(0, 1) + "|"
                        + core::Format("%.2f", deposit.DepositCash));
        if (codeOutcome.IsDone())
            deposit.DepositPaymentTypeName = "触联支付宝";
        return codeOutcome;
    }
    //! The customer's code paid through the rural-credit channel, unless told to fail.
    bool PayDepositByRuralBankCode(model::TCardDeposit &deposit, std::string &error, const cards::TTerminalCallStarting &) override
    {
        calls.push_back("rural|" + deposit.DepositPaymentTypeName + "|" + deposit.DepositFid.substr(0, 1) + "|"
                        + core::Format("%.2f", deposit.DepositCash));
        std::string trace;
        if (!Answer(trace, error).IsDone())
            return false;
        deposit.DepositPaymentTypeName = "浙江农信支付宝";
        deposit.DepositBillref = trace;
        return true;
    }
    //! The cashier's readings of the slips, as the call's log row would be marked.
    void AnswerLastCallBySlip(const std::string &traceNo) override { slips.push_back(traceNo); }
    //! The terminal's answer: the refusals first, then the calls whose answer proves nothing.
    services::TPeerOutcome Answer(std::string &traceNo, std::string &error)
    {
        if (failures > 0) {
            --failures;
            error = "读卡超时";
            return services::TPeerOutcome::Refused("");
        }
        if (unknowns > 0) {
            --unknowns;
            error = "交易超时";
            return services::TPeerOutcome::Unknown("");
        }
        traceNo = "T-" + std::to_string(calls.size());
        return services::TPeerOutcome::Done({});
    }
    int failures = 0;
    int unknowns = 0;
    services::TPeerOutcome codeOutcome = services::TPeerOutcome::Done({});
    std::vector<std::string> calls;
    std::vector<std::string> slips;
};

TEST_F(CardDepositFlowTest, ABankCardDepositIsTakenAtTheTerminalAfterARetryAndKeepsItsTraceNumber)
{
    CountingTerminal terminal;
    terminal.failures = 1;
    EXPECT_EQ(OpenAtTerminal(terminal, "银联卡", "中国银联", "银行卡", true), 1);
    EXPECT_EQ(terminal.calls, (std::vector<std::string>{"01|2|中国银联|A|50.00", "01|2|中国银联|A|50.00"}));
    EXPECT_EQ(drawer.Opens, 1);
    EXPECT_DOUBLE_EQ(Centre(), 150);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM card_deposit WHERE deposit_billref = 'T-2'"), 1);
    EXPECT_TRUE(prompt.AllAnswered());
}

//! A deposit whose terminal call proves nothing is never charged again by the screen: the cashier
//! reads the slip and types its trace number (charged: the deposit goes on once under it) or
//! gives up (told the amount to check; nothing booked).
TEST_F(CardDepositFlowTest, ABankCardDepositOfUnknownOutcomeIsDecidedByTheSlipAndNeverChargedAgain)
{
    cards::CardDepositParts parts = DepositParts();
    paymentType = "银联卡";
    parts.MisAllinPayEnabled = true;
    parts.MisAllinPayType = "中国银联";
    const std::string asked = "银行卡交易结果未知[50.00]元，请核对终端签购单：已扣款请输入签购单流水号，未扣款请取消";

    CountingTerminal terminal;
    terminal.unknowns = 1;
    parts.Channels = &terminal;
    prompt.Expect(PromptKind::InputNumberString, asked).Cancel();
    prompt.ExpectMessage("银行卡交易结果未知[50.00]元，本次存款未完成。\r\n请核对终端签购单，确认未扣款后再存款。");
    EXPECT_EQ(cards::ShowCardDepositForm("6200000101", "", 101, cards::kMediumMagnetic, parts), 2);
    EXPECT_EQ(terminal.calls.size(), 1u) << "sent once, never again by itself";
    EXPECT_EQ(terminal.slips, std::vector<std::string>{""}) << "the call's log row takes the answer: uncharged";
    EXPECT_DOUBLE_EQ(Centre(), 100);
    EXPECT_EQ(LocalDeposits(), 0);
    EXPECT_TRUE(prompt.AllAnswered());

    CountingTerminal charged;
    charged.unknowns = 1;
    parts.Channels = &charged;
    prompt.Expect(PromptKind::InputNumberString, asked).Answer(std::string("880012"));
    EXPECT_EQ(cards::ShowCardDepositForm("6200000101", "", 101, cards::kMediumMagnetic, parts), 1);
    EXPECT_EQ(charged.calls.size(), 1u);
    EXPECT_EQ(charged.slips, std::vector<std::string>{"880012"}) << "the call's log row takes the slip's number";
    EXPECT_DOUBLE_EQ(Centre(), 150) << "credited once, for the amount the slip shows";
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM card_deposit WHERE deposit_billref = '880012'"), 1);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CardDepositFlowTest, ARuralTerminalDepositGivenUpTakesNoMoneyAndBooksNothing)
{
    CountingTerminal terminal;
    terminal.failures = 1;
    EXPECT_EQ(OpenAtTerminal(terminal, "农信支付宝", "浙江农信", "银行卡", false), 2);
    EXPECT_EQ(terminal.calls, (std::vector<std::string>{"01|2|农信支付宝|50.00"}));
    EXPECT_EQ(drawer.Opens, 0);
    EXPECT_DOUBLE_EQ(Centre(), 100);
    EXPECT_EQ(LocalDeposits(), 0);
    EXPECT_EQ(Calls("CardRPC.deposit"), 0u);
    EXPECT_TRUE(journal.Files().empty()) << "nothing is left for the next opening to settle";
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CardDepositFlowTest, APrepaidCardOfTheChulianTerminalIsRetriedUnderItsOwnNameAndOpensNoDrawer)
{
    CountingTerminal terminal;
    terminal.failures = 1;
    EXPECT_EQ(OpenAtTerminal(terminal, "触联预付卡支付", "触联天下", "触联预付卡支付", true), 1);
    EXPECT_EQ(terminal.calls,
              (std::vector<std::string>{"01|2|触联预付卡支付|A|50.00", "01|2|触联预付卡支付|A|50.00"}));
    EXPECT_EQ(drawer.Opens, 0);
    EXPECT_DOUBLE_EQ(Centre(), 150);
    EXPECT_TRUE(prompt.AllAnswered());
}

struct PartnerCodeCase
{
    const char *name;
    const char *payment;
    services::TPeerOutcome outcome;
    const char *shown; //!< nullptr: nothing shown
    bool asked;        //!< the pay-code dialog was opened
    bool credited;
};

class PartnerCodeTest : public CardDepositFlowTest, public testing::WithParamInterface<PartnerCodeCase>
{};

//! A 触联 online type: the numbered deposit is paid in the partner's pay-code dialog; only a paid
//! answer credits the card, an unknown one sends the cashier to check the partner first.
TEST_P(PartnerCodeTest, TheNumberedDepositIsCreditedOnlyWhenThePartnersCodeDialogPaid)
{
    const PartnerCodeCase &c = GetParam();
    PutTenders({"触联微信支付"});
    CountingTerminal terminal;
    terminal.codeOutcome = c.outcome;
    cards::CardDepositParts parts = DepositParts();
    parts.Channels = &terminal;
    parts.MisAllinPayEnabled = true;
    parts.MisAllinPayType = "触联天下";
    parts.RunScreen = [&](cards::CardDepositModel &screen) {
        screen.SelectPaymentType("触联微信支付");
        EXPECT_EQ(screen.PaymentType(), "触联微信支付");
        screen.SetPaymentText(c.payment);
        screen.Deposit();
        EXPECT_FALSE(screen.AmountsEnabled() && c.asked) << "the amounts stay as paid";
        return screen.Result() == 1 ? 1 : 2;
    };
    if (c.shown && std::string(c.shown).find("未知") != std::string::npos)
        prompt.Expect(PromptKind::SystemBox, c.shown).WithCaption("提示");
    else if (c.shown)
        prompt.ExpectMessage(c.shown);
    EXPECT_EQ(cards::ShowCardDepositForm("6200000101", "", 101, cards::kMediumMagnetic, parts), c.credited ? 1 : 2);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(terminal.calls, c.asked ? std::vector<std::string>{std::string("code|触联微信支付|A|") + c.payment + ".00"}
                                      : std::vector<std::string>{});
    EXPECT_DOUBLE_EQ(Centre(), c.credited ? 150 : 100);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM card_deposit WHERE deposit_payment_type_name = '触联支付宝'"),
              c.credited ? 1 : 0);
    EXPECT_EQ(drawer.Opens, 0);
    // a partner's payment never learnt stays open under the deposit's number
    EXPECT_EQ(journal.Files().size(), c.outcome.IsUnknown() ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, PartnerCodeTest,
    testing::Values(
        PartnerCodeCase{"Paid", "50", services::TPeerOutcome::Done({}), nullptr, true, true},
        PartnerCodeCase{"Cancelled", "50", services::TPeerOutcome::Refused(""), nullptr, true, false},
        PartnerCodeCase{"Unknown", "50", services::TPeerOutcome::Unknown(""),
                        "触联微信支付交易结果未知，请先核实该笔交易，确认未支付后再存款！", true, false}),
    [](const testing::TestParamInfo<PartnerCodeCase> &param) { return std::string(param.param.name); });

//! The till stops (power cut, process killed) inside a payment call: nothing of the screen runs
//! after it, the journal's files stay as the stop left them.
struct TillStopped
{};

//! A channel that stops the till inside its call, after the card may have been charged.
class StoppingChannels final : public cards::ICardPaymentChannels
{
public:
    services::TPeerOutcome PayAmountByBankTerminal(const std::string &, int, const std::string &, const std::string &,
                                                    const std::string &, double, std::string &, std::string &, const cards::TTerminalCallStarting &) override
    {
        throw TillStopped{};
    }
    services::TPeerOutcome PayAmountByRuralBankTerminal(const std::string &, int, const std::string &, double,
                                                         std::string &, std::string &, const cards::TTerminalCallStarting &) override
    {
        throw TillStopped{};
    }
    services::TPeerOutcome PayAmountByChulianTerminal(const std::string &, int, const std::string &,
                                                       const std::string &, double, std::string &,
                                                       std::string &, const cards::TTerminalCallStarting &) override
    {
        throw TillStopped{};
    }
    services::TPeerOutcome PayDepositByChulianCode(model::TCardDeposit &, const cards::TTerminalCallStarting &) override { throw TillStopped{}; }
    bool PayDepositByRuralBankCode(model::TCardDeposit &, std::string &, const cards::TTerminalCallStarting &) override { throw TillStopped{}; }
    void AnswerLastCallBySlip(const std::string &) override {}
};

struct StoppedPaymentCase
{
    const char *name;
    const char *type;
    const char *terminalType; //!< the bank-card setting's terminal
    services::EHeld readBack;  //!< what the payment's read-back after the restart finds
};

class StoppedPaymentTest : public CardDepositFlowTest, public testing::WithParamInterface<StoppedPaymentCase>
{};

//! The deposit's entry is in flight before the channel's first byte: after the restart the
//! payment is read back under the till's number; held, the deposit is completed once; proven not
//! held, it is closed; unknown, it stays open and the login names it with its amount.
TEST_P(StoppedPaymentTest, IsReadBackAtTheNextLoginAndCompletedOnlyWhenHeld)
{
    const StoppedPaymentCase &c = GetParam();
    PutTenders({c.type});
    paymentType = c.type;
    StoppingChannels channels;
    cards::CardDepositParts parts = DepositParts();
    parts.Channels = &channels;
    parts.MisAllinPayEnabled = true;
    parts.MisAllinPayType = c.terminalType;
    EXPECT_THROW(cards::ShowCardDepositForm("6200000101", "", 101, cards::kMediumMagnetic, parts), TillStopped);
    ASSERT_EQ(journal.Files().size(), 1u);
    const params::TMoneyEntry left = params::TMoneyJournal::Read(journal.Files().front());
    EXPECT_EQ(left.Stage, params::TMoneyStage::InFlight) << "marked before the call went out";
    EXPECT_EQ(left.PaymentRef, left.DocumentNum) << "the channel is called under the deposit's number";

    // the next login
    std::vector<std::string> asked;
    params::TCardOpServices resolving;
    resolving.Members = [this] { return services::rpc::CoMemberRpcService::Create(callers); };
    resolving.Deposits = [this]() -> std::shared_ptr<services::ICardDepositService> {
        return std::make_shared<localdb::TLocalCardDepositService>(pool.get());
    };
    resolving.ReadBackPayment = [&](const params::TMoneyEntry &entry, std::string &) {
        asked.push_back(entry.Peer + "|" + entry.PaymentRef);
        return c.readBack;
    };
    params::RegisterCardOpResolvers(resolving);
    const bool open = c.readBack == services::EHeld::CannotTell;
    if (open)
        prompt.Expect(PromptKind::LongMessage);
    if (c.readBack == services::EHeld::Held)
        prompt.Expect(PromptKind::LongMessage, "以下操作已核实完成：\n[卡存款]单号[" + left.DocumentNum
                                                   + "]会员卡[6200000101]金额[50.00]时间[2024-03-01 09:30:15]");
    const params::TMoneySummary summary = params::ResolveAllMoneyRoads(journal, &prompt);
    EXPECT_EQ(asked.size(), 1u) << "the payment is read back before anything is booked";
    EXPECT_DOUBLE_EQ(Centre(), c.readBack == services::EHeld::Held ? 150 : 100);
    EXPECT_EQ(LocalDeposits(), c.readBack == services::EHeld::Held ? 1 : 0);
    EXPECT_EQ(journal.Files().size(), open ? 1u : 0u);
    EXPECT_EQ(summary.Pending, open ? 1 : 0);
    if (open) {
        const std::vector<std::string> told = prompt.Texts(PromptKind::LongMessage);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find("[卡存款]单号[" + left.DocumentNum + "]会员卡[6200000101]金额[50.00]"), std::string::npos)
            << told[0];
    }
    EXPECT_TRUE(prompt.AllAnswered());
}

INSTANTIATE_TEST_SUITE_P(
    Channels, StoppedPaymentTest,
    testing::Values(StoppedPaymentCase{"BankTerminalHeld", "银联卡", "中国银联", services::EHeld::Held},
                    StoppedPaymentCase{"BankTerminalNotHeld", "银联卡", "中国银联", services::EHeld::NotHeld},
                    StoppedPaymentCase{"BankTerminalUnknown", "银联卡", "中国银联", services::EHeld::CannotTell},
                    StoppedPaymentCase{"ChulianTerminalHeld", "触联预付卡支付", "触联天下", services::EHeld::Held},
                    StoppedPaymentCase{"PartnerCodeHeld", "触联微信支付", "触联天下", services::EHeld::Held},
                    StoppedPaymentCase{"PartnerCodeUnknown", "触联微信支付", "触联天下", services::EHeld::CannotTell},
                    StoppedPaymentCase{"RuralTerminalHeld", "农信支付宝", "浙江农信", services::EHeld::Held}),
    [](const testing::TestParamInfo<StoppedPaymentCase> &param) { return std::string(param.param.name); });

struct RuralOnlineCase
{
    const char *name;
    bool enabled;
    const char *terminalType;
    int failures;
    const char *shown; //!< nullptr: nothing shown
    bool credited;
};

class RuralOnlineTest : public CardDepositFlowTest, public testing::WithParamInterface<RuralOnlineCase>
{};

//! "农信线上结算": only with the bank-card setting naming "浙江农信" is the numbered deposit
//! paid with the customer's code; a payment not taken says why and credits nothing.
TEST_P(RuralOnlineTest, TheCustomersCodeIsPaidThroughTheRuralCreditChannelOnly)
{
    const RuralOnlineCase &c = GetParam();
    PutTenders({"农信线上结算"});
    CountingTerminal terminal;
    terminal.failures = c.failures;
    paymentType = "农信线上结算";
    cards::CardDepositParts parts = DepositParts();
    parts.Channels = &terminal;
    parts.MisAllinPayEnabled = c.enabled;
    parts.MisAllinPayType = c.terminalType;
    if (c.shown)
        prompt.ExpectMessage(c.shown);
    EXPECT_EQ(cards::ShowCardDepositForm("6200000101", "", 101, cards::kMediumMagnetic, parts), c.credited ? 1 : 2);
    EXPECT_TRUE(prompt.AllAnswered());
    const bool asked = c.enabled && std::string(c.terminalType) == "浙江农信";
    EXPECT_EQ(terminal.calls, asked ? std::vector<std::string>{"rural|农信线上结算|A|50.00"} : std::vector<std::string>{});
    EXPECT_DOUBLE_EQ(Centre(), c.credited ? 150 : 100);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM card_deposit WHERE deposit_payment_type_name = '浙江农信支付宝'"
                     " AND deposit_billref = 'T-1'"),
              c.credited ? 1 : 0);
    EXPECT_EQ(drawer.Opens, 0);
    EXPECT_TRUE(journal.Files().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Settings, RuralOnlineTest,
    testing::Values(RuralOnlineCase{"Paid", true, "浙江农信", 0, nullptr, true},
                    RuralOnlineCase{"NotTaken", true, "浙江农信", 1, "支付失败原因：读卡超时", false},
                    RuralOnlineCase{"BankCardsOff", false, "浙江农信", 0, "启用银联卡配置！", false},
                    RuralOnlineCase{"AnotherBank", true, "中国银联", 0,
                                    "【农信线上结算】启用需要银联配置为【浙江农信】！", false}),
    [](const testing::TestParamInfo<RuralOnlineCase> &param) { return std::string(param.param.name); });

TEST_F(CardDepositFlowTest, AnIcDepositIsSavedLocallyWrittenOnTheCardAndLeftToTheUpload)
{
    testsupport::SimulatedSmartCard smart;
    smart.LayCard(IcCard(100));
    std::vector<std::string> uploads;
    cards::CardDepositParts parts = DepositParts();
    ReadIcCards(parts, smart, uploads);
    EXPECT_EQ(cards::ShowCardDepositForm("", "", 0, cards::kMediumIc, parts), 1);
    const platform::TCardData written = smart.CreateCardService()->ReadCardData(false);
    EXPECT_DOUBLE_EQ(written.PurseData.Balance, 150);
    EXPECT_DOUBLE_EQ(written.PurseData.TotalDeposit, 150);
    EXPECT_EQ(LocalDeposits(), 1);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].substr(0, 1), "A");
    EXPECT_EQ(Calls("CardRPC.deposit"), 0u) << "the upload posts it, not the screen";
    EXPECT_EQ(drawer.Opens, 1);
    EXPECT_TRUE(journal.Files().empty());
}

TEST_F(CardDepositFlowTest, TheViewsMoneyKeysCarryTheTillsAmountsAndF2DepositsTheOneTapped)
{
    uitest::EnsureApp();
    cards::CardDepositParts parts = DepositParts();
    parts.DepositValues = {30, 80, 300, 1000};
    QString shownPayment;
    parts.RunScreen = [&](cards::CardDepositModel &screen) {
        cards::TFrmTouchCardDeposit view(screen, ui::DialogContext{});
        view.show();
        EXPECT_EQ(view.Key(cards::depositkey::Money1)->text(), QString::fromStdString("￥30"));
        EXPECT_EQ(view.Key(cards::depositkey::Money4)->text(), QString::fromStdString("￥1000"));
        EXPECT_EQ(view.Key(cards::depositkey::ToCoupon)->text(), QString::fromStdString("兑换充值券"));
        EXPECT_EQ(view.PaymentTypes()->currentText(), QString::fromStdString("现金"));
        QTest::mouseClick(view.Key(cards::depositkey::Money2), Qt::LeftButton);
        shownPayment = view.Payment()->text();
        QTest::keyClick(&view, Qt::Key_F2);
        EXPECT_FALSE(view.isVisible()) << "a deposit made closes the screen";
        return screen.Result() == 1 ? 1 : 2;
    };
    EXPECT_EQ(cards::ShowCardDepositForm("6200000101", "", 101, cards::kMediumMagnetic, parts), 1);
    EXPECT_EQ(shownPayment, QString("80"));
    EXPECT_DOUBLE_EQ(Centre(), 180);
    EXPECT_EQ(drawer.Opens, 1);
    ASSERT_EQ(receipts.size(), 1u);
}

//! The second screen's order refreshes: the order shown, or "-" for the emptied screen.
class DepositCustomerScreen final : public platform::display::TNoCustomerScreen
{
public:
    void CustomerScreenShowOrder(model::TPosOrder *order, bool, double) override
    {
        shown.push_back(order ? order->OrderNo : "-");
    }
    std::vector<std::string> shown;
};

class OnlineDepositTest : public CardDepositFlowTest
{
protected:
    void SetUp() override
    {
        CardDepositFlowTest::SetUp();
        auto allpay = std::make_unique<model::TAllpayParamArray>();
        allpay->Add();
        PutList(params::cachekey::AllpayParam, std::move(allpay));
    }
    //! A deposit of 50 paid online; `during` runs once while the payment is awaited.
    int OpenOnline(std::function<void(cards::CardDepositModel &)> during = {})
    {
        return cards::ShowCardDepositForm("6200000101", "", 101, cards::kMediumMagnetic, OnlineParts(std::move(during)));
    }
    cards::CardDepositParts OnlineParts(std::function<void(cards::CardDepositModel &)> during = {})
    {
        paymentType = "线上结算";
        cards::CardDepositParts parts = DepositParts();
        parts.OnlinePayments = &payments;
        parts.Scheduler = &scheduler;
        parts.Dispatcher = &dispatcher;
        parts.CustomerScreen = &customerScreen;
        parts.SaveTmpDeposit = [this](const model::TCardDeposit &d) {
            auto stored = model::CloneOf(d);
            (void)localdb::TLocalCardDepositService(pool.get()).SaveTmpDeposit(stored.get());
        };
        parts.WritePayAdjustLog = [this](const std::string &memo, const std::string &orderNo, double money) {
            adjustLogs.push_back(memo + "|" + orderNo.substr(0, 1) + "|" + core::Format("%.2f", money));
        };
        const auto run = parts.RunScreen;
        parts.RunScreen = [this, run](cards::CardDepositModel &model) {
            shownScreen = &model;
            return run(model);
        };
        parts.RunUntil = [this, during](const std::function<bool()> &done) {
            waited = cardstest::WaitInSeconds(payments, done, scheduler, dispatcher, [&](int second) {
                if (second == 1 && during)
                    during(*shownScreen);
            });
        };
        return parts;
    }
    long long TmpDeposits() { return Scalar("SELECT COUNT(*) FROM tmp_card_deposit"); }

    ScriptedOnlinePayments payments;
    DepositCustomerScreen customerScreen;
    cards::CardDepositModel *shownScreen = nullptr;
    testsupport::ManualScheduler scheduler;
    testsupport::QueueDispatcher dispatcher;
    int waited = 0;
    std::vector<std::string> adjustLogs;
};

TEST_F(OnlineDepositTest, APaymentAnsweredAt90SecondsIsCreditedUnderTheChannelsNumbers)
{
    payments.answerAt = 90;
    payments.answer.Paid = true;
    payments.answer.HasReceived = true;
    payments.answer.Received = 50;
    payments.answer.PayBy = "建行龙支付";
    payments.answer.TransactionNo = "TX-90";
    EXPECT_EQ(OpenOnline(), 1);
    EXPECT_EQ(payments.codeAmounts, (std::vector<double>{50}));
    ASSERT_EQ(payments.starts.size(), 1u);
    EXPECT_EQ(payments.starts[0].substr(0, 1), "A");
    EXPECT_EQ(waited, 91);
    EXPECT_TRUE(payments.appeals.empty());
    EXPECT_DOUBLE_EQ(Centre(), 150);
    EXPECT_EQ(drawer.Opens, 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM card_deposit WHERE deposit_payment_type_name = '建行龙支付'"
                     " AND channel_transaction_no = 'TX-90' AND deposit_pay_no LIKE 'A%'"),
              1);
    const auto steps = prompt.Texts(PromptKind::ProgressStep);
    EXPECT_NE(std::find(steps.begin(), steps.end(), "等待用户支付(剩余1秒)"), steps.end());
    EXPECT_EQ(TmpDeposits(), 0);
    EXPECT_EQ(customerScreen.shown, (std::vector<std::string>{"-"})) << "the paid order leaves the second screen";
    EXPECT_TRUE(journal.Files().empty());
}

struct AppealCase
{
    const char *name;
    int answerAt;
    const char *message;
    std::optional<bool> cashierOk; //!< nullopt: no question
    const char *appealError;
    bool credited;
    const char *shown;
    bool refused = false; //!< the worker's answer is the service's refusal
    //! For a refusal: its read-back proves nothing taken (else the appealError, when set, is a
    //! read-back that cannot tell).
    bool notTaken = false;
};

class OnlineAppealTest : public OnlineDepositTest, public testing::WithParamInterface<AppealCase>
{};

//! A wait that ends without an answer, or an answer that is not the service's proven refusal
//! (whatever its words), is appealed on the cashier's OK; only a confirmed payment is credited,
//! every other one is kept as a temporary deposit.
TEST_P(OnlineAppealTest, AnUnknownOutcomeIsCreditedOnlyWhenTheAppealConfirmsIt)
{
    const AppealCase &c = GetParam();
    payments.answerAt = c.answerAt;
    payments.answer.Message = c.message;
    payments.answer.Outcome = c.refused ? services::EPeerOutcome::Refused : services::EPeerOutcome::Unknown;
    payments.appeal.Outcome = !*c.appealError ? services::TPeerOutcome::Done({})
                              : c.notTaken    ? services::TPeerOutcome::Refused(c.appealError)
                                              : services::TPeerOutcome::Unknown(c.appealError);
    payments.appeal.Channel = "数字人民币（工行）";
    payments.appeal.TransactionNo = "TX-A";
    if (c.cashierOk)
        prompt.ExpectConfirm(kUnknownQuestion).Answer(*c.cashierOk);
    if (c.cashierOk == false)
        prompt.ExpectMessage(kLeftOpen);
    if (c.shown && std::string(c.shown).rfind("[调整", 0) == 0)
        prompt.ExpectMessage(c.shown);
    else if (c.shown)
        prompt.Expect(PromptKind::SystemBox, c.shown).WithCaption("提示");
    EXPECT_EQ(OpenOnline(), c.credited ? 1 : 2);
    EXPECT_TRUE(prompt.AllAnswered());
    if (c.answerAt < 0) {
        EXPECT_EQ(waited, cards::kOnlineFeeCountdownSeconds + cards::kOnlineFeeExtraSeconds);
    }
    // a refusal is read back before it is believed, then the cashier's OK asks again
    EXPECT_EQ(payments.appeals.size(), (c.refused ? 1u : 0u) + (c.cashierOk.value_or(false) ? 1u : 0u));
    EXPECT_DOUBLE_EQ(Centre(), c.credited ? 150 : 100);
    EXPECT_EQ(TmpDeposits(), c.credited ? 0 : 1);
    EXPECT_EQ(LocalDeposits(), c.credited ? 1 : 0);
    EXPECT_EQ(adjustLogs, c.credited ? std::vector<std::string>{"收银员确认调整为支付成功|A|50.00"}
                                     : std::vector<std::string>{});
    EXPECT_EQ(customerScreen.shown.size(), c.credited ? 1u : 0u);
    if (c.credited) {
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM card_deposit WHERE deposit_memo = '由收银员确认为支付成功'"
                         " AND deposit_payment_type_name = '数字人民币'"),
                  1);
    }
    // a payment that may be taken stays open under its number; a proven outcome leaves nothing
    const bool mayBeTaken = !c.credited && c.cashierOk.has_value();
    ASSERT_EQ(journal.Files().size(), mayBeTaken ? 1u : 0u);
    if (mayBeTaken) {
        const params::TMoneyEntry open = params::TMoneyJournal::Read(journal.Files().front());
        EXPECT_EQ(open.Stage, params::TMoneyStage::Unknown);
        EXPECT_EQ(open.PaymentRef, "A100107240610020001");
        EXPECT_EQ(open.DocumentNum, "A100107240610020001");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, OnlineAppealTest,
    testing::Values(
        AppealCase{"NeverAnsweredAppealRefuses", -1, "", true, "订单未支付", false,
                   "[调整已收款失败]支付单[A100107240610020001]金额[50.00]支付结果未知，系统将按此单号继续核实，请勿重复收款！"},
        AppealCase{"NeverAnsweredAppealConfirms", -1, "", true, "", true, nullptr},
        AppealCase{"UnknownAnswerCashierCannotTell", 5, "Read timed out.", false, "", false, nullptr},
        // the words never decide: a lost reply worded like a refusal is still asked about, and
        // a refusal worded like a time-out is told as the refusal it is
        AppealCase{"UnknownAnswerWordedAsARefusal", 5, "余额不足", true, "", true, nullptr},
        AppealCase{"KnownRefusal", 5, "余额不足", std::nullopt, "单据未支付", false, "在线卡存款支付失败[余额不足]",
                   true, true},
        AppealCase{"RefusalWordedAsATimeout", 5, "交易超时", std::nullopt, "单据未支付", false,
                   "在线卡存款支付失败[交易超时]", true, true},
        // a service that booked the payment and answered a code in place of its record has
        // taken the money: its read-back finds it paid; one that cannot tell is unknown
        AppealCase{"RefusalFoundPaidByItsReadBack", 5, "余额不足", std::nullopt, "", true, nullptr, true},
        AppealCase{"RefusalWhoseReadBackCannotTell", 5, "余额不足", false, "支付结果查询异常", false, nullptr, true}),
    [](const testing::TestParamInfo<AppealCase> &param) { return std::string(param.param.name); });

TEST_F(OnlineDepositTest, AnAnswerAfterTheWaitLeavesTheDepositToTheJournalOnly)
{
    prompt.ExpectConfirm(kUnknownQuestion).Answer(false);
    prompt.ExpectMessage(kLeftOpen);
    EXPECT_EQ(OpenOnline(), 2);
    EXPECT_EQ(TmpDeposits(), 1);
    ASSERT_EQ(journal.Files().size(), 1u) << "open under its number while the payment is unknown";
    EXPECT_EQ(params::TMoneyJournal::Read(journal.Files().front()).Stage, params::TMoneyStage::Unknown);
    payments.answer.Paid = true;
    payments.answer.TransactionNo = "TX-LATE";
    payments.Answer();
    dispatcher.RunPending();
    ASSERT_EQ(journal.Files().size(), 1u);
    const params::TMoneyEntry late = params::TMoneyJournal::Read(journal.Files().front());
    EXPECT_EQ(late.Stage, params::TMoneyStage::Done);
    EXPECT_EQ(late.DocumentNum.substr(0, 1), "A");
    EXPECT_DOUBLE_EQ(Centre(), 100) << "the screen books nothing of a late answer";
}

//! A deposit paid online whose payment nobody can read back, found paid by a manager, is credited
//! on his word. Once the payment service proves nothing was paid, the card keeps the 50.00 (the
//! centre holds the deposit) and what the customer owes is an open operation, named with its
//! number and amount and the money to collect at every login, until a manager closes it.
TEST_F(OnlineDepositTest, ADepositFoundPaidThatTheServiceNeverTookIsOwedUntilAManagerClosesIt)
{
    prompt.ExpectConfirm(kUnknownQuestion).Answer(false);
    prompt.ExpectMessage(kLeftOpen);
    EXPECT_EQ(OpenOnline(), 2);
    ASSERT_EQ(journal.Files().size(), 1u);
    const std::string number = params::TMoneyJournal::Read(journal.Files().front()).DocumentNum;
    services::EHeld paid = services::EHeld::CannotTell;
    params::TCardOpServices resolving;
    resolving.Members = [this] { return services::rpc::CoMemberRpcService::Create(callers); };
    resolving.Deposits = [this]() -> std::shared_ptr<services::ICardDepositService> {
        return std::make_shared<localdb::TLocalCardDepositService>(pool.get());
    };
    resolving.ReadBackPayment = [&paid](params::TMoneyEntry &, std::string &) { return paid; };
    params::RegisterCardOpResolvers(resolving);
    // the card's next deposit takes nothing while the payment is not known, and says that it is the
    // payment that is not known
    prompt.Expect(PromptKind::SystemBox, "此卡上一笔存款[" + number + "]金额[50.00]支付结果仍未确认，核实前不能再次存款！");
    EXPECT_EQ(OpenOnline(), 2);
    const std::vector<params::TOpenMoneyOp> open = params::HandClosableMoneyOps(journal);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(params::CloseMoneyOpByHand(journal, open.front().JournalFile, params::EHandFinding::Moved, "店长王"),
              params::EHandClosed::Closed);
    EXPECT_DOUBLE_EQ(Centre(), 150) << "credited on his word";

    paid = services::EHeld::NotHeld;
    const auto login = [this] {
        const std::size_t from = prompt.Shown().size();
        prompt.Expect(PromptKind::LongMessage);
        (void)params::ResolveAllMoneyRoads(journal, &prompt);
        std::string told;
        for (std::size_t i = from; i < prompt.Shown().size(); ++i)
            told += prompt.Shown()[i].text;
        return told;
    };
    const std::string answered = login();
    EXPECT_NE(answered.find("[店长王]核实为资金已发生，对方核实为资金未发生"), std::string::npos) << answered;
    for (int again = 0; again < 2; ++again) {
        const std::string told = again == 0 ? answered : login();
        EXPECT_NE(told.find("[" + number + "]"), std::string::npos) << told;
        EXPECT_NE(told.find("请向顾客收取50.00元"), std::string::npos) << "still owed, named at every login: " << told;
    }
    // the card's next deposit takes nothing while it is owed, and says so
    prompt.Expect(PromptKind::SystemBox, "此卡上一笔存款[" + number + "]金额[50.00]经核实顾客未付款，请向顾客收取50.00元，"
                                         "收取后由店长核实关闭，关闭前不能再次存款！");
    EXPECT_EQ(OpenOnline(), 2);
    EXPECT_EQ(payments.starts.size(), 1u) << "no second payment";
    EXPECT_DOUBLE_EQ(Centre(), 150);
    EXPECT_DOUBLE_EQ(Centre(), 150) << "the centre keeps the deposit: nothing is sent for it";
    // its shift counts the deposit as its record says, as the centre's copy of it: while owed, its
    // 50.00 is the customer's debt, no 线上结算 income; once the customer paid it, cash
    ASSERT_EQ(journal.Files().size(), 1u);
    const params::TMoneyEntry kept = params::TMoneyJournal::Read(journal.Files().front());
    ASSERT_NE(kept.RecordAs<model::TCardDeposit>(), nullptr);
    const auto shiftIncome = [&](const char *tender) {
        reports::TShiftRecords records;
        records.Deposits = std::make_unique<model::TCardDepositArray>();
        records.Deposits->Add(model::CloneOf(*kept.RecordAs<model::TCardDeposit>()));
        reports::CountOwedIncome(records, params::OwedIncomes(journal));
        const model::TShiftTable shift;
        reports::TPaymentTotal total(shift, nullptr);
        total.AddDeposits(records.Deposits.get());
        const reports::TPaymentSum *sum = total.DepositPayments.Find(tender);
        return sum ? sum->Amount : 0.0;
    };
    EXPECT_DOUBLE_EQ(shiftIncome("线上结算"), 0) << "no income the service never had";
    EXPECT_DOUBLE_EQ(shiftIncome(params::kOwedTender), 50);
    const std::vector<params::TOpenMoneyOp> owed = params::HandClosableMoneyOps(journal);
    ASSERT_EQ(owed.size(), 1u);
    EXPECT_EQ(params::CloseMoneyOpByHand(journal, owed.front().JournalFile, params::EHandFinding::Moved, "店长王"),
              params::EHandClosed::Closed);
    EXPECT_TRUE(params::ResolveAllMoneyRoads(journal, &prompt).OpenText.empty());
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_DOUBLE_EQ(shiftIncome(params::kOwedTender), 0);
    EXPECT_DOUBLE_EQ(shiftIncome("现金"), 50) << "the customer paid what he owed at the till";
}

TEST_F(OnlineDepositTest, F2DuringTheWaitStartsNoSecondPayment)
{
    payments.answerAt = 3;
    payments.answer.Paid = true;
    bool again = true;
    EXPECT_EQ(OpenOnline([&](cards::CardDepositModel &screen) { again = screen.Deposit(); }), 1);
    EXPECT_FALSE(again);
    EXPECT_EQ(payments.starts.size(), 1u);
    EXPECT_DOUBLE_EQ(Centre(), 150);
}

TEST_F(OnlineDepositTest, ACancelledPayCodeClosesTheBoxPagesAndTakesNothing)
{
    payments.giveCode = false;
    payments.box = true;
    EXPECT_EQ(OpenOnline(), 2);
    EXPECT_EQ(payments.boxClosed, 1);
    EXPECT_TRUE(payments.starts.empty());
    EXPECT_EQ(TmpDeposits(), 0);
    EXPECT_TRUE(journal.Files().empty());
}

//! An online deposit of 50 on an IC card of balance 100 whose write fails: the payment stands,
//! nothing is reversed, and the card is brought up to date at its next read.
class IcOnlineDepositTest : public OnlineDepositTest
{
protected:
    void SetUp() override
    {
        OnlineDepositTest::SetUp();
        smart.LayCard(IcCard(100));
        payments.answerAt = 2;
        payments.answer.Paid = true;
    }
    int OpenIc()
    {
        cards::CardDepositParts parts = OnlineParts();
        ReadIcCards(parts, smart, uploads);
        parts.SendDepositMarketTickets = sendTickets;
        parts.WriteIssueUserLog = writeIssueLog;
        return cards::ShowCardDepositForm("", "", 0, cards::kMediumIc, parts);
    }
    platform::TCardData OnCard() { return smart.CreateCardService()->ReadCardData(false); }
    //! The deposit screen that fails to write the card, leaving the card step in the journal.
    void DepositLeavingTheCardStep(int failingWrite)
    {
        smart.Field().FailNth("write", failingWrite);
        prompt.Expect(PromptKind::SystemBox).WithCaption("错误"); // the write failed, with the card's reason
        prompt.Expect(PromptKind::SystemBox, "存款已保存，但写卡未完成，下次读取此卡时将自动补写！").WithCaption("提示");
        EXPECT_EQ(OpenIc(), 1) << "the paid deposit stands";
        ASSERT_EQ(journal.Files().size(), 1u);
        const params::TMoneyEntry pending = params::TMoneyJournal::Read(journal.Files().front());
        EXPECT_EQ(pending.Stage, params::TMoneyStage::Local);
        EXPECT_EQ(pending.CardSerial, std::to_string(IcCard(100).SerialNo));
        EXPECT_DOUBLE_EQ(OnCard().PurseData.Balance, 100);
        EXPECT_EQ(LocalDeposits(), 1) << "no reversal of an online payment";
        EXPECT_TRUE(uploads.empty());
        deposit = false; // the next opening only reads the card
    }

    testsupport::SimulatedSmartCard smart;
    std::vector<std::string> uploads;
    //! What the screen sends after the deposit; null: nothing.
    std::function<void(model::TCardDeposit &)> sendTickets;
    std::function<void(const model::TCardDeposit &)> writeIssueLog;
};

//! What follows a stored deposit (its coupons, and the issue log of a card that counts as issued
//! only at its first deposit) goes once while the deposit's entry waits for the card's next
//! write: sent by the screen (and marked in the entry), or, when the till stopped before it, by
//! the completion at the card's next read.
class DepositFollowUpsTest : public IcOnlineDepositTest, public testing::WithParamInterface<bool>
{};

TEST_P(DepositFollowUpsTest, WhatFollowsADepositWhoseCardWriteWaitsGoesOnce)
{
    const bool stopsBeforeThem = GetParam();
    struct Stopped
    {};
    auto parameter = std::make_unique<model::TCardParameterArray>();
    parameter->Add()->DeliverTimeNeedDeposit = true;
    PutList(params::cachekey::CardParameter, std::move(parameter));
    platform::TCardData first = IcCard(100);
    first.TotalData.DepositCount = 0; // issued, never deposited: this deposit issues it
    smart.Field().RemoveCards();
    smart.LayCard(first);
    std::vector<std::string> sent;
    sendTickets = [&](model::TCardDeposit &) {
        if (stopsBeforeThem)
            throw Stopped{};
        sent.push_back("screen:coupons");
    };
    writeIssueLog = [&](const model::TCardDeposit &) { sent.push_back("screen:log"); };
    params::TCardOpServices resolving;
    resolving.Members = [this] { return services::rpc::CoMemberRpcService::Create(callers); };
    resolving.Deposits = [this]() -> std::shared_ptr<services::ICardDepositService> {
        return std::make_shared<localdb::TLocalCardDepositService>(pool.get());
    };
    resolving.SendDepositMarketTickets = [&](model::TCardDeposit &) { sent.push_back("resolver:coupons"); };
    resolving.WriteIssueUserLog = [&](const model::TCardDeposit &) { sent.push_back("resolver:log"); };
    params::RegisterCardOpResolvers(resolving);

    if (stopsBeforeThem) {
        smart.Field().FailNth("write", 1);
        prompt.Expect(PromptKind::SystemBox).WithCaption("错误");
        prompt.Expect(PromptKind::SystemBox, "存款已保存，但写卡未完成，下次读取此卡时将自动补写！").WithCaption("提示");
        EXPECT_THROW((void)OpenIc(), Stopped);
        ASSERT_EQ(journal.Files().size(), 1u);
        deposit = false;
    } else {
        DepositLeavingTheCardStep(1);
    }
    // the card's next read writes it and completes the entry
    EXPECT_EQ(OpenIc(), 2);
    EXPECT_DOUBLE_EQ(OnCard().PurseData.Balance, 150);
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_EQ(LocalDeposits(), 1);
    const std::vector<std::string> once = stopsBeforeThem
                                              ? std::vector<std::string>{"resolver:coupons", "resolver:log"}
                                              : std::vector<std::string>{"screen:coupons", "screen:log"};
    EXPECT_EQ(sent, once);
    EXPECT_TRUE(prompt.AllAnswered());
}

INSTANTIATE_TEST_SUITE_P(Screens, DepositFollowUpsTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &param) {
                             return std::string(param.param ? "StoppedBeforeThem" : "SentByTheScreen");
                         });

//! The n-th block write fails: the first (nothing written), or the second (the write cut
//! between the counters and the purse).
class IcCardWriteFailureTest : public IcOnlineDepositTest, public testing::WithParamInterface<int>
{};

TEST_P(IcCardWriteFailureTest, AFailedCardWriteIsMadeAtTheCardsNextRead)
{
    DepositLeavingTheCardStep(GetParam());
    EXPECT_EQ(OpenIc(), 2);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_DOUBLE_EQ(OnCard().PurseData.Balance, 150);
    EXPECT_DOUBLE_EQ(OnCard().PurseData.TotalDeposit, 150);
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_EQ(LocalDeposits(), 1);
}

INSTANTIATE_TEST_SUITE_P(Writes, IcCardWriteFailureTest, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int> &param) {
                             return std::string(param.param == 1 ? "NothingWritten" : "CutBetweenBlocks");
                         });

TEST_F(IcOnlineDepositTest, AnyScreenReadingTheCardWritesItsDepositFirst)
{
    DepositLeavingTheCardStep(1);
    cards::IcCardParts reading;
    reading.Prompt = &prompt;
    reading.CardService = [this] { return smart.CreateCardService(); };
    reading.Journal = &journal;
    const std::optional<cards::IcReadResolution> pending = cards::WritePendingCardWrites(OnCard(), reading);
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->What, cards::IcReadResolution::Next::Proceed) << "the screen reads the card again";
    EXPECT_EQ(pending->CardUserNum, 101);
    EXPECT_DOUBLE_EQ(OnCard().PurseData.Balance, 150);
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_FALSE(cards::WritePendingCardWrites(OnCard(), reading)) << "nothing waits any more";
}

TEST_F(IcOnlineDepositTest, ACardThatShowsTheDepositAlreadyIsNotCreditedTwice)
{
    DepositLeavingTheCardStep(1);
    // the card was written after all (another attempt landed)
    const auto stored = params::TMoneyJournal::Read(journal.Files().front());
    cards::WriteDepositOnCard(*smart.CreateCardService(), *stored.RecordAs<model::TCardDeposit>(), 0);
    EXPECT_EQ(OpenIc(), 2);
    EXPECT_DOUBLE_EQ(OnCard().PurseData.Balance, 150);
    EXPECT_TRUE(journal.Files().empty());
}

TEST_F(IcOnlineDepositTest, ACardStillRefusingTheWriteIsNotOpenedAndKeepsItsStep)
{
    DepositLeavingTheCardStep(1);
    smart.Field().FailNth("write", 1);
    prompt.ExpectMessage(core::Format("存款[%s]补写卡失败，请把卡片重新放到读卡器上！",
                                      params::TMoneyJournal::Read(journal.Files().front()).DocumentNum));
    const int before = screens;
    EXPECT_EQ(OpenIc(), 2);
    EXPECT_EQ(screens, before) << "a card short of its deposit is not used";
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(journal.Files().size(), 1u);
    EXPECT_DOUBLE_EQ(OnCard().PurseData.Balance, 100);
}

//! The exchange of part of a card's balance for a stored-value coupon, on a magnetic card of
//! balance 100 with 20 of presents.
class BalanceToCouponTest : public CardDepositFlowTest
{
protected:
    void SetUp() override
    {
        CardDepositFlowTest::SetUp();
        auto card = MakeCard(102, 100, 20);
        card->CardUserDepositCount = 3;
        ServeCard(model::CloneOf(*card));
        nlohmann::json served = nlohmann::json::parse(services::json::TCardUserJson::ToJson(*card, true).dump());
        fakecenter::cards::AddCard(Tenant(), served, 100);
        params::TCardOpServices resolving;
        resolving.Members = [this] { return services::rpc::CoMemberRpcService::Create(callers); };
        resolving.Deposits = [this]() -> std::shared_ptr<services::ICardDepositService> {
            return std::make_shared<localdb::TLocalCardDepositService>(pool.get());
        };
        resolving.TicketSends = [this]() -> std::shared_ptr<services::ITicketSendService> {
            return std::make_shared<localdb::TLocalTicketSendService>(pool.get());
        };
        params::RegisterCardOpResolvers(resolving);
    }
    void PutExchangeCouponType()
    {
        auto types = std::make_unique<model::TTicketParamArray>();
        model::TTicketParam *type = types->Add();
        type->TicketName = "POS卡余额兑换券";
        type->TicketCategory = "会员卡储值券";
        PutList(params::cachekey::TicketParams, std::move(types));
    }
    int Exchange(double amount)
    {
        cards::CardDepositParts parts = DepositParts();
        parts.Checks.CheckPrivilege = [](const std::string &, const std::string &) { return true; };
        parts.InputAmount = [&](const std::string &caption, double maximum) -> std::optional<double> {
            asked.push_back(caption + "|" + core::Format("%.2f", maximum));
            return amount;
        };
        parts.BuildBalanceCouponSend = [](const model::TCardDeposit &exchange, const model::TTicketParam &type,
                                          const std::string &, const std::string &, double salePrice,
                                          std::string &number) {
            auto send = std::make_unique<model::TTicketSend>();
            model::TTicketSendDetail *coupon = send->GetTicketSendDetailList()->Add();
            number = "Q0001";
            coupon->TicketSendDetailPrintNum = number;
            coupon->TicketSendDetailType = type.TicketName;
            coupon->TicketSendDetailValue = -exchange.DepositMoney;
            coupon->TicketSendDetailSalePrice = salePrice;
            return send;
        };
        parts.SaveCouponSend = [this](const model::TTicketSend &send) {
            if (couponSaveFailures-- > 0)
                throw std::runtime_error("lock conflict");
            saved.push_back(core::Format("%.2f", send.PeekTicketSendDetailList()->GetItems(0)->TicketSendDetailSalePrice));
        };
        if (deadline) {
            parts.ReadCardUser = [this](int num) {
                auto card = remote->ReadCardV2("1001", num);
                card->CardUserDeadline = *deadline;
                return card;
            };
        }
        parts.RunScreen = [&](cards::CardDepositModel &screen) {
            EXPECT_DOUBLE_EQ(screen.PresentBalance(), 20);
            screen.SetBillRef(billRef);
            screen.KeyClick(cards::depositkey::ToCoupon);
            exchangeEnabledAfter = screen.DepositEnabled();
            focusAfter = screen.Focus();
            return screen.Result() == 1 ? 1 : 2;
        };
        return cards::ShowCardDepositForm("6200000102", "", 102, cards::kMediumMagnetic, parts);
    }

    std::optional<core::TDateTime> deadline;
    std::string billRef;
    bool exchangeEnabledAfter = false;
    std::string focusAfter;
    std::vector<std::string> asked;
    std::vector<std::string> saved;
    int couponSaveFailures = 0;
};

TEST_F(BalanceToCouponTest, TheExchangeDebitsTheCardOnceAndIssuesTheCouponOfThePrincipal)
{
    PutExchangeCouponType();
    couponSaveFailures = 1;
    prompt.ExpectConfirm("兑换充值券将会把兑换余额[50.00]为会员卡充值券，确定要兑换？").Answer(true);
    EXPECT_EQ(Exchange(50), 1);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(asked, (std::vector<std::string>{"请输入兑换金额|100.00"}));
    EXPECT_EQ(saved, (std::vector<std::string>{"40.00"})) << "a failed save of the coupon is tried once more";
    EXPECT_EQ(Calls("CardRPC.deposit"), 1u);
    EXPECT_DOUBLE_EQ(fakecenter::cards::Balance(Tenant(), 102), 50);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM card_deposit WHERE deposit_money = -50 AND deposit_cash = -40"
                     " AND deposit_type = '反存款' AND deposit_payment_type_name = '会员卡储值券'"
                     " AND deposit_memo = '储值券[Q0001]'"),
              1);
    EXPECT_EQ(drawer.Opens, 0);
    EXPECT_TRUE(journal.Files().empty());
}

TEST_F(BalanceToCouponTest, WithoutTheExchangeCouponTypeNothingIsAsked)
{
    prompt.ExpectMessage("当前门店未找到有效的【POS卡余额兑换券】消费券类型！");
    EXPECT_EQ(Exchange(50), 2);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(Calls("CardRPC.deposit"), 0u);
    EXPECT_TRUE(prompt.AllAnswered());
}

struct ExchangeGate
{
    const char *name;
    std::optional<int> deadlineDays; //!< from the till's today; nullopt: the card has none
    std::string billRef;
    const char *refusal; //!< nullptr: the amount is asked
    const char *focus;
};

class ExchangeGateTest : public BalanceToCouponTest, public testing::WithParamInterface<ExchangeGate>
{};

//! The card's deadline and the reference are settled before the amount is asked; a reference
//! is counted in characters.
TEST_P(ExchangeGateTest, TheDeadlineAndTheReferenceComeBeforeTheAmount)
{
    const ExchangeGate &c = GetParam();
    PutCardType(0, false, true);
    PutExchangeCouponType();
    if (c.deadlineDays)
        deadline = core::IncDay(core::DateOf(clock->Now()), *c.deadlineDays);
    billRef = c.billRef;
    if (c.refusal)
        prompt.ExpectMessage(c.refusal);
    else
        prompt.ExpectConfirm("兑换充值券将会把兑换余额[50.00]为会员卡充值券，确定要兑换？").Answer(false);
    EXPECT_EQ(Exchange(50), 2);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(asked.empty(), c.refusal != nullptr);
    EXPECT_TRUE(exchangeEnabledAfter);
    EXPECT_EQ(focusAfter, c.focus);
    EXPECT_EQ(Calls("CardRPC.deposit"), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Gates, ExchangeGateTest,
    testing::Values(
        ExchangeGate{"DeadlineDayEnded", -1, "", "当前消费卡用户已过有效期，不能继续使用！", cards::depositfield::Payment},
        ExchangeGate{"ReferenceOf26", std::nullopt, std::string(26, '7'), "参考单据号长度限制25位，请重新输入！",
                     cards::depositfield::BillRef},
        ExchangeGate{"ReferenceOf25Characters", std::nullopt,
                     "参考单据参考单据参考单据参考单据参考单据参考单据参", nullptr, cards::depositfield::Payment}),
    [](const testing::TestParamInfo<ExchangeGate> &param) { return std::string(param.param.name); });

TEST_F(BalanceToCouponTest, ACouponThatCannotBeStoredKeepsTheExchangeInTheJournal)
{
    PutExchangeCouponType();
    couponSaveFailures = 2;
    prompt.ExpectConfirm("兑换充值券将会把兑换余额[30.00]为会员卡充值券，确定要兑换？").Answer(true);
    prompt.Expect(PromptKind::SystemBox, "充值券保存错误：lock conflict").WithCaption("提示");
    EXPECT_EQ(Exchange(30), 2);
    EXPECT_TRUE(saved.empty());
    EXPECT_EQ(Calls("CardRPC.deposit"), 1u) << "the card is debited once";
    ASSERT_EQ(journal.Files().size(), 1u);
    const params::TMoneyEntry pending = params::TMoneyJournal::Read(journal.Files().front());
    EXPECT_NE(pending.RecordAs<model::TTicketSend>(1), nullptr) << "the coupon waits in the journal";

    // the next settling stores the coupon; the deposit is neither posted nor stored again
    EXPECT_EQ(params::ResolvePendingMoneyOps(journal).Done, 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ticket_send_detail WHERE ticket_send_detail_print_num = 'Q0001'"), 1);
    EXPECT_EQ(Calls("CardRPC.deposit"), 1u);
    EXPECT_EQ(LocalDeposits(), 1);
    EXPECT_TRUE(journal.Files().empty());
}

//! The coupon entry's answer: the cashier's platform coupons, or a cancel.
class ScriptedCouponEntry final : public cards::IPlatformCouponEntry
{
public:
    bool InputPlatformCoupons(std::unique_ptr<model::TTicketParamArray> &coupons, std::string &platform) override
    {
        ++Opened;
        if (Entered.empty())
            return false;
        coupons = std::make_unique<model::TTicketParamArray>();
        for (const auto &[code, value, price] : Entered) {
            model::TTicketParam *coupon = coupons->Add();
            coupon->TicketKind = "美团";
            coupon->TicketOrderId = "B1";
            coupon->TicketRefNo = code;
            coupon->TicketAmount = 1;
            coupon->TicketName = "储值券";
            coupon->TicketValue = value;
            coupon->TicketItemPrice = price;
        }
        platform = "美团";
        return true;
    }
    std::vector<std::tuple<std::string, double, double>> Entered;
    int Opened = 0;
};

class PlatformCouponDepositTest : public CardDepositFlowTest
{
protected:
    void SetUp() override
    {
        CardDepositFlowTest::SetUp();
        platforms = services::rpc::CoPlatformCoupons::Create(callers);
        Tenant().SetDataSet("platformCoupons", nlohmann::json::array({{{"code", "MT1"}, {"platform", "美团"}},
                                                                      {{"code", "MT2"}, {"platform", "美团"}}}));
        paymentType = "会员第三方券";
    }
    cards::CardDepositParts CouponParts()
    {
        cards::CardDepositParts parts = DepositParts();
        parts.CouponEntry = &entry;
        parts.RedeemPlatformCoupons = [this](model::TTicketParamArray &coupons, model::TCardDeposit &d,
                                             std::string &message) {
            calc::coupons::PlatformRedemptionContext context{*platforms, prompt, *clock, "1001", 7, false, {}};
            context.OperationLog = [](const std::string &, const std::string &, const std::string &,
                                      const std::string &) {};
            return calc::coupons::RedeemDepositCoupons(coupons, d, message, context);
        };
        return parts;
    }
    int OpenWithCoupons()
    {
        return cards::ShowCardDepositForm("6200000101", "", 101, cards::kMediumMagnetic, CouponParts());
    }

    ScriptedCouponEntry entry;
    std::unique_ptr<services::rpc::IPlatformCoupons> platforms;
};

TEST_F(PlatformCouponDepositTest, TheTypeIsOfferedOnlyWithTheEntryAndTheRedemption)
{
    const auto offered = [](const cards::CardDepositParts &parts) {
        bool listed = false;
        cards::CardDepositParts shown = parts;
        shown.RunScreen = [&](cards::CardDepositModel &screen) {
            const auto &names = screen.PaymentTypes();
            listed = std::find(names.begin(), names.end(), "会员第三方券") != names.end();
            return 2;
        };
        cards::ShowCardDepositForm("6200000101", "", 101, cards::kMediumMagnetic, shown);
        return listed;
    };
    EXPECT_TRUE(offered(CouponParts()));
    cards::CardDepositParts noRedemption = CouponParts();
    noRedemption.RedeemPlatformCoupons = nullptr;
    EXPECT_FALSE(offered(noRedemption));
    EXPECT_FALSE(offered(DepositParts()));
}

TEST_F(PlatformCouponDepositTest, TheCouponsFaceValueIsCreditedWhatWasPaidBookedAndTheCouponsRedeemedOnce)
{
    // two coupons worth 50 each, bought for 45 and 50
    entry.Entered = {{"MT1", 50, 45}, {"MT2", 50, 50}};
    prompt.Expect(PromptKind::Confirm, "第三方券充值金额为100.00，确定要充值？").Answer(true);
    prompt.Expect(PromptKind::Confirm, "存款成功，是否继续充值按【确定】，取消请按【取消】！").Answer(false);
    EXPECT_EQ(OpenWithCoupons(), 1);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(Calls("BizJsonRPC.consumeTicket"), 1u);
    EXPECT_DOUBLE_EQ(Centre(), 200);
    EXPECT_EQ(drawer.Opens, 0);
    EXPECT_EQ(LocalDeposits(), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM card_deposit WHERE deposit_money = 100 AND deposit_cash = 95"
                     " AND deposit_payment_type_name = '会员卡储值券' AND deposit_billref = 'PMT2'"),
              1);
    const std::string number = server.JournalOf("CardRPC.deposit").front().Params.at(0).at("depositFid");
    EXPECT_EQ(Tenant().DataSet("platformCoupons")[0]["relateOrderNo"], number);
    EXPECT_EQ(Tenant().DataSet("platformCoupons")[1]["relateOrderNo"], number);
    EXPECT_TRUE(journal.Files().empty());
    ASSERT_EQ(receipts.size(), 1u);
}

TEST_F(PlatformCouponDepositTest, ARefusedCouponTakesNothingAndBooksNothing)
{
    entry.Entered = {{"MT9", 50, 50}};
    prompt.Expect(PromptKind::Confirm, "第三方券充值金额为50.00，确定要充值？").Answer(true);
    prompt.Expect(PromptKind::Message, "会员卡第三方券核销失败，请稍候再试！");
    EXPECT_EQ(OpenWithCoupons(), 2);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(Calls("BizJsonRPC.consumeTicket"), 1u);
    EXPECT_EQ(Calls("CardRPC.deposit"), 0u);
    EXPECT_DOUBLE_EQ(Centre(), 100);
    EXPECT_EQ(LocalDeposits(), 0);
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_TRUE(depositEnabled);
}

TEST_F(PlatformCouponDepositTest, AContinuedDepositKeepsTheScreenOpenForTheNextCoupon)
{
    // bought above its value: the value is booked
    entry.Entered = {{"MT1", 50, 60}};
    prompt.Expect(PromptKind::Confirm, "第三方券充值金额为50.00，确定要充值？").Answer(true);
    prompt.Expect(PromptKind::Confirm, "存款成功，是否继续充值按【确定】，取消请按【取消】！").Answer(true);
    EXPECT_EQ(OpenWithCoupons(), 2);
    EXPECT_TRUE(depositEnabled);
    EXPECT_DOUBLE_EQ(Centre(), 150);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM card_deposit WHERE deposit_money = 50 AND deposit_cash = 50"), 1);
}

TEST_F(PlatformCouponDepositTest, ACancelledEntryOrAReverseDepositTakesNothing)
{
    EXPECT_EQ(OpenWithCoupons(), 2);
    EXPECT_EQ(entry.Opened, 1);
    EXPECT_EQ(Calls("BizJsonRPC.consumeTicket"), 0u);
    EXPECT_TRUE(journal.Files().empty());

    cards::CardDepositParts parts = CouponParts();
    parts.RunScreen = [&](cards::CardDepositModel &screen) {
        screen.SelectPaymentType("会员第三方券");
        screen.SetPaymentText("-20");
        screen.Deposit();
        return screen.Result() == 1 ? 1 : 2;
    };
    prompt.Expect(PromptKind::Message, "第三方电子券不允许反存款！");
    EXPECT_EQ(cards::ShowCardDepositForm("6200000101", "", 101, cards::kMediumMagnetic, parts), 2);
    EXPECT_EQ(entry.Opened, 1);
    EXPECT_EQ(LocalDeposits(), 0);
}

//! The member's coupons at the centre offered for a "会员卡储值券" deposit: only enabled stored-value
//! coupons valid today reach the choice, and the picked one fills the reference.
TEST_F(CardDepositFlowTest, ChoosingTheStoredValueCouponTypeOffersTheMembersUsableStoredValueCoupons)
{
    auto types = std::make_unique<model::TTicketParamArray>();
    types->Add()->TicketName = "储值100";
    types->GetItems(0)->TicketCategory = "会员卡储值券";
    types->Add()->TicketName = "十元券";
    types->GetItems(1)->TicketCategory = "消费券";
    PutList(params::cachekey::TicketParams, std::move(types));
    const double today = clock->Now().Value();
    struct Coupon
    {
        const char *print;
        const char *type;
        int state;
        double validStart;
        double validDate;
    };
    nlohmann::json served = nlohmann::json::array();
    for (const Coupon &c : {Coupon{"S-OK", "储值100", 1, 0, 0}, Coupon{"S-TODAY", "储值100", 1, -1, 0},
                            Coupon{"S-OTHER", "十元券", 1, 0, 0}, Coupon{"S-NOTYPE", "无此券", 1, 0, 0},
                            Coupon{"S-LATER", "储值100", 1, 2, 0}, Coupon{"S-OLD", "储值100", 1, 0, -2},
                            Coupon{"S-USED", "储值100", 3, 0, 0}}) {
        model::TTicketSendDetail coupon;
        coupon.TicketSendDetailPrintNum = c.print;
        coupon.TicketSendDetailType = c.type;
        coupon.TicketSendDetailValue = 100;
        coupon.GetTicketSendDetailState()->Code = c.state;
        if (c.validStart != 0)
            coupon.TicketSendDetailValidStart = core::TDateTime(today + c.validStart);
        if (c.validDate != 0)
            coupon.TicketSendDetailValidDate = core::TDateTime(today + c.validDate);
        nlohmann::json row = nlohmann::json::parse(services::json::TTicketSendDetailJson::ToJson(coupon, true).dump());
        row["customerId"] = "77";
        served.push_back(row);
    }
    Tenant().SetDataSet("memberCoupons", served);
    issuers = services::rpc::CoCouponIssuers::Create(callers);

    cards::CardDepositParts parts = DepositParts();
    parts.ReadMember = [](int) {
        auto found = std::make_unique<model::TCustomerDTO>();
        found->CustomerId = 77;
        return found;
    };
    parts.FindUsableTickets = [this](int cardUserNum, const std::string &customerId) {
        return params::RemoteFindUsableTickets(*issuers, "1001", 7, cardUserNum, customerId, 0, 0, clock->Now());
    };
    std::vector<std::string> offered;
    parts.SelectSendTickets = [&](model::TTicketSendDetailArray &coupons) {
        for (int i = 0; i < coupons.Count(); ++i)
            offered.push_back(coupons.GetItems(i)->TicketSendDetailPrintNum);
        while (coupons.Count() > 1)
            coupons.Delete(0);
        return true;
    };
    std::string reference;
    parts.RunScreen = [&](cards::CardDepositModel &screen) {
        screen.SelectPaymentType("会员卡储值券");
        reference = screen.BillRef();
        return 2;
    };
    EXPECT_EQ(cards::ShowCardDepositForm("6200000101", "", 101, cards::kMediumMagnetic, parts), 2);
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, (std::vector<std::string>{"S-OK", "S-TODAY"}));
    EXPECT_FALSE(reference.empty());

    // a centre that cannot be read leaves the reference to the cashier
    Fail("CustomerRPC.findCustomerCouponsWithoutApplyBranch", "Connection reset by peer", false, 3);
    offered.clear();
    testsupport::LogCapture capture;
    EXPECT_EQ(cards::ShowCardDepositForm("6200000101", "", 101, cards::kMediumMagnetic, parts), 2);
    EXPECT_TRUE(offered.empty());
    EXPECT_TRUE(reference.empty());
    EXPECT_TRUE(capture.Contains("远程自动读取消费券异常："));
}

TEST(OnlineFeePaymentCode, AOneCodePaymentKeepsTheBankReferenceBehindItsName)
{
    testsupport::ScriptedPrompt codePrompt;
    ScriptedOnlinePayments payments;
    cards::TOnlineFeeParts parts;
    parts.Payments = &payments;
    parts.Prompt = &codePrompt;
    payments.payType = "银联一码付,6225REF01";
    cards::OnlineFeePayment fee(parts);
    ASSERT_TRUE(fee.AskPayCode(12.5));
    EXPECT_EQ(fee.PayTypeName(), "银联一码付");
    EXPECT_EQ(fee.BankReference(), "6225REF01");
    EXPECT_EQ(fee.Code(), "281234567890");
    // a refund and a zero bill never reach the customer's code
    codePrompt.ExpectMessage("线上支付交易不允许反存款！");
    codePrompt.ExpectMessage("0元账单，无需线上支付！");
    EXPECT_FALSE(fee.AskPayCode(-1));
    EXPECT_FALSE(fee.AskPayCode(0.0005));
    EXPECT_EQ(payments.codeAmounts.size(), 1u);
    EXPECT_TRUE(codePrompt.AllAnswered());
}

// A screen whose pay order names its own tender ("线上结算", the times-card sale) still has the
// customer's code paid: the worker pays the order's payment of the code's tender with the code,
// and an order without it would send an empty code.
TEST(OnlineFeePaymentCode, TheOrderPaidCarriesTheCodeUnderTheCodesTender)
{
    testsupport::ScriptedPrompt codePrompt;
    testsupport::ManualScheduler scheduler;
    ScriptedOnlinePayments payments;
    payments.payType = "微信";
    payments.answer.Paid = true;
    cards::TOnlineFeeParts parts;
    parts.Payments = &payments;
    parts.Prompt = &codePrompt;
    parts.Scheduler = &scheduler;
    parts.RunUntil = [&payments](const std::function<bool()> &) { payments.Answer(); };
    cards::OnlineFeePayment fee(parts);
    ASSERT_TRUE(fee.AskPayCode(30));
    model::TVipCardUserLog log;
    log.VipCardUserLogFid = "VL01";
    log.VipCardUserPayment = "线上结算";
    log.VipCardUserMoney = 30;
    params::TPseudoOrderTill till;
    till.BookCode = "4020";
    till.BranchNum = 5;
    EXPECT_TRUE(fee.Pay(params::BuildVipMemberPayOrder(till, log, fee.Code(), "", "", 2), "张三").IsDone());
    EXPECT_EQ(payments.starts, std::vector<std::string>{"VL01Y|微信"});
    EXPECT_EQ(payments.paidLines, std::vector<std::string>{"微信=281234567890"});
}

TEST(OnlineFeePaymentNames, TheChannelNamesTheRecordedPayType)
{
    EXPECT_EQ(cards::OnlinePaidTypeName("如意支付", "支付宝", "微信支付"), "微信支付");
    EXPECT_EQ(cards::OnlinePaidTypeName("", "支付宝", "建行龙支付"), "建行龙支付");
    EXPECT_EQ(cards::OnlinePaidTypeName("", "支付宝", "数字人民币（工行）"), "数字人民币");
    EXPECT_EQ(cards::OnlinePaidTypeName("", "支付宝", "微信支付"), "支付宝");
    EXPECT_EQ(cards::OnlinePaidTypeName("", "支付宝", ""), "支付宝");
}

//! Stored-value coupons of the member programme paying a deposit on the magnetic card of
//! balance 100: the coupons the centre ("effectTickets") or only the till holds, the partner's
//! mobile-operator coupons ("cmccCoupons"), read and written off over the real clients.
struct CouponCreditCase
{
    const char *name;
    double value;
    double price;
    const char *password;
    double booked;
};

class CouponCreditTest : public StoredValueCouponDepositTest, public testing::WithParamInterface<CouponCreditCase>
{};

//! The coupon's face value is credited and its sale price booked, never above the value; the
//! coupon is written off for the deposit's number and named by the deposit.
TEST_P(CouponCreditTest, TheFaceValueIsCreditedTheSalePriceBookedAndTheCouponWrittenOff)
{
    const CouponCreditCase &c = GetParam();
    auto coupon = Coupon("SV100", c.value, c.price);
    coupon->TicketSendDetailPassword = c.password;
    Serve({AsJson(*coupon)});
    prompt.ExpectConfirm(core::Format("本券充值金额为%f，确定要充值？", c.value)).Answer(true);
    EXPECT_EQ(DepositWith("ＳＶ100 "), 1) << "a full-width code is read as half-width";
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(shownAmounts, core::FormatFloat("0.##", c.booked) + "|" + core::FormatFloat("0.##", c.value));
    EXPECT_EQ(passwords, *c.password ? std::vector<std::string>{c.password} : std::vector<std::string>{});
    EXPECT_DOUBLE_EQ(Centre(), 100 + c.value);
    EXPECT_EQ(drawer.Opens, 0);
    EXPECT_EQ(Scalar(core::Format("SELECT COUNT(*) FROM card_deposit WHERE deposit_money = %.2f AND deposit_cash = %.2f"
                                  " AND deposit_payment_type_name = '会员卡储值券' AND deposit_memo = '储值券[SV100]'"
                                  " AND deposit_billref = 'U-SV100'",
                                  c.value, c.booked)),
              1);
    const std::string number = server.JournalOf("CardRPC.deposit").front().Params.at(0).at("depositFid");
    EXPECT_EQ(Calls("BizJsonRPC.usedTicketSendDetail"), 1u);
    EXPECT_EQ(HeldState("SV100"), 3);
    EXPECT_EQ(Held("SV100").at("ticketSendDetailOrderNo"), number);
    EXPECT_EQ(Held("SV100").at("ticketSendDetailMemo"), "充值到会员卡[6200000101]");
    EXPECT_TRUE(journal.Files().empty());
}

INSTANTIATE_TEST_SUITE_P(Prices, CouponCreditTest,
                         testing::Values(CouponCreditCase{"BoughtBelowItsValue", 100, 90, "", 90},
                                         CouponCreditCase{"BoughtAboveItsValue", 100, 120, "", 100},
                                         CouponCreditCase{"WithAPassword", 50, 50, "8642", 50}),
                         [](const testing::TestParamInfo<CouponCreditCase> &param) {
                             return std::string(param.param.name);
                         });

struct CouponRefusalCase
{
    const char *name;
    const char *code;
    std::function<void(model::TTicketSendDetail &coupon, const core::TDateTime &today)> edit;
    const char *shown; //!< nullptr: the text of `expected`
    std::function<std::string(const core::TDateTime &today)> expected;
};

class CouponRefusalTest : public StoredValueCouponDepositTest, public testing::WithParamInterface<CouponRefusalCase>
{};

//! A coupon that may not pay a deposit here and now is refused before anything is written off.
TEST_P(CouponRefusalTest, ACouponThatMayNotPayIsRefusedBeforeAnyWriteOff)
{
    const CouponRefusalCase &c = GetParam();
    const core::TDateTime today = clock->Now();
    auto coupon = Coupon("SV1", 100, 100);
    if (c.edit)
        c.edit(*coupon, today);
    nlohmann::json served = AsJson(*coupon);
    if (std::string(c.name) == "OfAnotherBranch")
        served["applyBranchNums"] = "3";
    Serve({served});
    prompt.ExpectMessage(c.shown ? std::string(c.shown) : c.expected(today));
    EXPECT_EQ(DepositWith(c.code), 2);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(Calls("BizJsonRPC.usedTicketSendDetail"), 0u);
    ExpectNothingTaken("SV1", served["state"]["stateCode"].get<int>());
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, CouponRefusalTest,
    testing::Values(
        CouponRefusalCase{"NoCode", "  ", nullptr, "请在参考单据号中输入消费券编号", nullptr},
        CouponRefusalCase{"UnknownEverywhere", "NOPE", nullptr, "编码为[NOPE]消费券不存在！", nullptr},
        CouponRefusalCase{"NotYetValid", "SV1",
                          [](model::TTicketSendDetail &c, const core::TDateTime &today) {
                              c.TicketSendDetailValidStart = core::IncDay(today, 2);
                          },
                          nullptr,
                          [](const core::TDateTime &today) {
                              return core::Format("当前消费券未到生效日期%s，不能使用！",
                                                  core::FormatDateTime("yyyy-mm-dd", core::IncDay(today, 2)));
                          }},
        CouponRefusalCase{"Expired", "SV1",
                          [](model::TTicketSendDetail &c, const core::TDateTime &today) {
                              c.TicketSendDetailValidDate = core::IncDay(today, -1);
                          },
                          "当前消费券已过有效期，不能使用！", nullptr},
        CouponRefusalCase{"AlreadyUsed", "SV1",
                          [](model::TTicketSendDetail &c, const core::TDateTime &) {
                              c.SetTicketSendDetailState(model::MakeState(3, "启用|已消费"));
                          },
                          "当前消费券状态为[启用|已消费]，不能使用！", nullptr},
        CouponRefusalCase{"OfAnotherBranch", "SV1", nullptr, "消费券[SV1]面值[100.00]不允许在本店使用！", nullptr},
        CouponRefusalCase{"OfAnUnknownType", "SV1",
                          [](model::TTicketSendDetail &c, const core::TDateTime &) {
                              c.TicketSendDetailType = "无此券";
                          },
                          "系统不存在消费券类型为[无此券]的消费券，请检查中心消费券类型设法设置正确！", nullptr},
        CouponRefusalCase{"NoStoredValueCoupon", "SV1",
                          [](model::TTicketSendDetail &c, const core::TDateTime &) {
                              c.TicketSendDetailType = "十元券";
                          },
                          "非会员卡储值券，不允许用于充值！", nullptr}),
    [](const testing::TestParamInfo<CouponRefusalCase> &param) { return std::string(param.param.name); });

TEST_F(StoredValueCouponDepositTest, AWrongPasswordOrACancelledConfirmationWritesNothingOff)
{
    auto coupon = Coupon("SV1", 100, 100);
    coupon->TicketSendDetailPassword = "8642";
    Serve({AsJson(*coupon)});
    passwordOk = false;
    EXPECT_EQ(DepositWith("SV1"), 2);
    EXPECT_EQ(passwords, std::vector<std::string>{"8642"});
    ExpectNothingTaken("SV1");

    passwordOk = true;
    prompt.ExpectConfirm("本券充值金额为100.00，确定要充值？").Answer(false);
    EXPECT_EQ(DepositWith("SV1"), 2);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(Calls("BizJsonRPC.usedTicketSendDetail"), 0u);
    ExpectNothingTaken("SV1");
}

//! A coupon only the till holds: uploaded and marked sent before it is written off; once sent
//! the till's copy no longer counts.
TEST_F(StoredValueCouponDepositTest, ACouponOnlyTheTillHoldsIsUploadedFirstAndOnceSentNoLongerCounts)
{
    Serve({});
    model::TTicketSend send;
    send.SystemBookCode = "1001";
    send.BranchNum = 7;
    send.GetTicketSendDetailList()->Add(Coupon("LOC1", 30, 30));
    (void)localdb::TLocalTicketSendService(pool.get(), clock).MarketPresentTicket(&send);
    prompt.ExpectConfirm("本券充值金额为30.00，确定要充值？").Answer(true);
    EXPECT_EQ(DepositWith("LOC1"), 1);
    EXPECT_TRUE(prompt.AllAnswered());
    ASSERT_EQ(Tenant().DataSet("uploadedCoupons").size(), 1u);
    EXPECT_EQ(Tenant().DataSet("uploadedCoupons")[0]["ticketSendDetailPrintNum"], "LOC1");
    EXPECT_EQ(HeldState("LOC1"), 3);
    EXPECT_DOUBLE_EQ(Centre(), 130);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ticket_send_detail WHERE ticket_send_detail_print_num = 'LOC1'"
                     " AND ticket_send_detail_sync_flag <> 0"),
              1);

    // the centre forgot it: the till's copy was sent, so it is no coupon any more
    Serve({});
    prompt.ExpectMessage("编码为[LOC1]消费券不存在！");
    EXPECT_EQ(DepositWith("LOC1"), 2);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(Tenant().DataSet("uploadedCoupons").size(), 1u);
    EXPECT_EQ(LocalDeposits(), 1);
}

struct LostWriteOffCase
{
    const char *name;
    fakecenter::TenantFault::Kind kind;
    //! The refusal's text (an error object): empty for a reply lost.
    const char *refusal;
    bool booked;       //!< the centre recorded the write-off before the reply was lost
    bool otherOrder;   //!< meanwhile another document used the coupon
    bool credited;
    std::size_t reports;
};

class LostWriteOffTest : public StoredValueCouponDepositTest, public testing::WithParamInterface<LostWriteOffCase>
{};

//! A write-off whose reply was lost is settled by reading the coupon back: consumed for this
//! deposit counts, still enabled is reported again, consumed for another document fails; any
//! other failure stops at once.
TEST_P(LostWriteOffTest, ALostWriteOffIsSettledByReadingTheCouponBack)
{
    const LostWriteOffCase &c = GetParam();
    Serve({AsJson(*Coupon("SV1", 100, 90))});
    if (*c.refusal)
        Fail("BizJsonRPC.usedTicketSendDetail", c.refusal, false);
    else
        Plan("BizJsonRPC.usedTicketSendDetail", c.kind, c.booked);
    cards::StoredValueCouponParts coupons = CouponParts();
    if (c.otherOrder) {
        int reads = 0;
        coupons.ReadCentral = [this, reads, read = coupons.ReadCentral](const std::string &code) mutable {
            if (++reads == 2) {
                nlohmann::json held = Held("SV1");
                held["state"] = {{"stateCode", 3}, {"stateName", "启用|已消费"}};
                held["ticketSendDetailOrderNo"] = "A-OTHER";
                Serve({held});
            }
            return read(code);
        };
    }
    prompt.ExpectConfirm("本券充值金额为100.00，确定要充值？").Answer(true);
    if (!c.credited)
        prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    EXPECT_EQ(DepositWith("SV1", coupons), c.credited ? 1 : 2);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(Calls("BizJsonRPC.usedTicketSendDetail"), c.reports);
    EXPECT_DOUBLE_EQ(Centre(), c.credited ? 200 : 100);
    EXPECT_EQ(LocalDeposits(), c.credited ? 1 : 0);
    if (!c.credited) {
        const auto boxes = prompt.Texts(PromptKind::SystemBox);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].rfind("会员卡储值券核销失败，请稍候再试！\r\n", 0), 0u) << boxes[0];
        EXPECT_NE(boxes[0].find(c.refusal), std::string::npos);
    }
    EXPECT_TRUE(journal.Files().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Replies, LostWriteOffTest,
    testing::Values(LostWriteOffCase{"BookedThenLost", fakecenter::TenantFault::Kind::DropBeforeReply, "", true, false, true, 1},
                    LostWriteOffCase{"BookedThenCut", fakecenter::TenantFault::Kind::CutBody, "", true, false, true, 1},
                    LostWriteOffCase{"LostBeforeBooking", fakecenter::TenantFault::Kind::Http502, "", false, false, true, 2},
                    LostWriteOffCase{"UsedByAnotherDocument", fakecenter::TenantFault::Kind::Html, "", false, true, false, 1},
                    LostWriteOffCase{"Refused", fakecenter::TenantFault::Kind::ErrorWithCode, "券已冻结", false, false, false, 1}),
    [](const testing::TestParamInfo<LostWriteOffCase> &param) { return std::string(param.param.name); });

struct UnsettledWriteOffCase
{
    const char *name;
    //! The centre recorded the write-off before its reply was lost.
    bool booked;
    //! The till stopped inside the write-off's call, else its reply was lost and the read-backs
    //! after it failed.
    bool stopped;
};

class UnsettledWriteOffTest : public StoredValueCouponDepositTest,
                              public testing::WithParamInterface<UnsettledWriteOffCase>
{};

//! A write-off the till could not settle (a stop inside its call, or a lost reply whose
//! read-backs failed) may have spent the coupon: the deposit's entry is in flight under its
//! number from before the write-off's first byte and stays open, named with its number and
//! amount; the login reads the coupon back and credits the card once, or closes the entry
//! when the coupon was never written off.
TEST_P(UnsettledWriteOffTest, TheDepositStaysOpenUntilTheLoginReadsTheCouponBack)
{
    const UnsettledWriteOffCase &c = GetParam();
    Serve({AsJson(*Coupon("SV1", 100, 90))});
    cards::StoredValueCouponParts coupons = CouponParts();
    coupons.ReportUsed = [this, &c, report = coupons.ReportUsed](const model::TTicketSendDetail &coupon) {
        // what the journal held when the write-off's first byte went out
        ASSERT_EQ(journal.Files().size(), 1u);
        const params::TMoneyEntry sent = params::TMoneyJournal::Read(journal.Files().front());
        EXPECT_EQ(sent.Stage, params::TMoneyStage::InFlight);
        EXPECT_EQ(sent.Peer, params::cardpeer::kStoredValueCoupon);
        EXPECT_EQ(sent.PaymentRef, "SV1");
        if (c.stopped) {
            if (c.booked)
                report(coupon);
            throw TillStopped{};
        }
        // the reply lost, and the two reads after it cut off
        Plan("BizJsonRPC.usedTicketSendDetail", c.booked ? fakecenter::TenantFault::Kind::DropBeforeReply
                                                         : fakecenter::TenantFault::Kind::Http502,
             c.booked);
        Plan("BizJsonRPC.readTicketSendByCode", fakecenter::TenantFault::Kind::Http502, false, 2);
        report(coupon);
    };
    prompt.ExpectConfirm("本券充值金额为100.00，确定要充值？").Answer(true);
    if (c.stopped) {
        EXPECT_THROW((void)DepositWith("SV1", coupons), TillStopped);
    } else {
        prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
        EXPECT_EQ(DepositWith("SV1", coupons), 2);
    }
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_DOUBLE_EQ(Centre(), 100) << "nothing credited before the coupon is read back";
    ASSERT_EQ(journal.Files().size(), 1u);
    const params::TMoneyEntry open = params::TMoneyJournal::Read(journal.Files().front());
    EXPECT_TRUE(params::MayHaveMoved(open.Stage));
    const std::string number = open.DocumentNum;
    if (!c.stopped) {
        const auto boxes = prompt.Texts(PromptKind::SystemBox);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "会员卡储值券[SV1]核销结果未确认，存款单[" + number
                                + "]金额[100.00]：系统将按此单号向会员中心核实，请勿重复使用此券存款！");
    }

    // the login: the coupon used by this deposit credits the card once; one never written off
    // closes the entry and leaves the coupon usable
    LoginTelling(journal, c.booked, number, "100.00");
    EXPECT_DOUBLE_EQ(Centre(), c.booked ? 200 : 100);
    EXPECT_EQ(LocalDeposits(), c.booked ? 1 : 0);
    EXPECT_EQ(HeldState("SV1"), c.booked ? 3 : 1);
    EXPECT_TRUE(journal.Files().empty());
    params::ResolveAllMoneyRoads(journal, &prompt);
    EXPECT_DOUBLE_EQ(Centre(), c.booked ? 200 : 100) << "credited once";
}

INSTANTIATE_TEST_SUITE_P(Stops, UnsettledWriteOffTest,
                         testing::Values(UnsettledWriteOffCase{"BookedReplyLost", true, false},
                                         UnsettledWriteOffCase{"NotBookedReplyLost", false, false},
                                         UnsettledWriteOffCase{"StoppedInTheCallBooked", true, true},
                                         UnsettledWriteOffCase{"StoppedInTheCallNotBooked", false, true}),
                         [](const testing::TestParamInfo<UnsettledWriteOffCase> &param) {
                             return std::string(param.param.name);
                         });

//! A mobile operator's coupon is written off at the partner first, under the deposit's
//! number; a refusal there leaves card and coupon untouched.
TEST_F(StoredValueCouponDepositTest, AMobileOperatorsCouponIsWrittenOffAtThePartnerFirst)
{
    auto coupon = Coupon("CM1", 50, 50);
    coupon->TicketSendDetailSource = "中国移动券";
    Serve({AsJson(*coupon)});
    Tenant().SetDataSet("cmccCoupons", nlohmann::json::array({{{"code", "BCM9"}}}));
    prompt.ExpectConfirm("本券充值金额为50.00，确定要充值？").Answer(true);
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    EXPECT_EQ(DepositWith("CM1"), 2);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(Calls("useCmccCoupon"), 1u) << "a refusal is not tried again";
    EXPECT_EQ(Calls("BizJsonRPC.usedTicketSendDetail"), 0u);
    ExpectNothingTaken("CM1");

    Tenant().SetDataSet("cmccCoupons", nlohmann::json::array({{{"code", "BCM1"}}}));
    prompt.ExpectConfirm("本券充值金额为50.00，确定要充值？").Answer(true);
    EXPECT_EQ(DepositWith("CM1"), 1);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_DOUBLE_EQ(Centre(), 150);
    const std::string number = server.JournalOf("CardRPC.deposit").front().Params.at(0).at("depositFid");
    EXPECT_EQ(Tenant().DataSet("cmccCoupons")[0]["orderNo"], number) << "the deposit's own number";
    EXPECT_EQ(number.rfind("AA", 0), std::string::npos);
    EXPECT_EQ(HeldState("CM1"), 3);
}

//! The client list as a script: the client chosen, or none.
class ScriptedClientPicker final : public cards::IPosClientPicker
{
public:
    std::unique_ptr<model::TPosClient> SelectPosClient() override
    {
        ++opened;
        if (!give)
            return nullptr;
        auto client = std::make_unique<model::TPosClient>();
        client->ClientFid = "C-9";
        client->ClientName = "华联超市";
        return client;
    }
    bool give = true;
    int opened = 0;
};

//! "签单" is offered only with the client list; a sign-bill deposit needs its client, who is
//! then booked with it.
TEST_F(CardDepositFlowTest, ASignBillDepositIsOfferedWithTheClientListAndBooksTheChosenClient)
{
    PutTenders({"现金", "签单"});
    ScriptedClientPicker picker;
    bool listed = false;
    cards::CardDepositParts parts = DepositParts();
    parts.RunScreen = [&](cards::CardDepositModel &screen) {
        const auto &names = screen.PaymentTypes();
        listed = std::find(names.begin(), names.end(), "签单") != names.end();
        return 2;
    };
    EXPECT_EQ(cards::ShowCardDepositForm("6200000101", "", 101, cards::kMediumMagnetic, parts), 2);
    EXPECT_FALSE(listed) << "no client list, no sign bill";

    parts.ClientPicker = &picker;
    parts.Checks.CheckPrivilege = [](const std::string &, const std::string &) { return true; };
    std::string shownClient;
    parts.RunScreen = [&](cards::CardDepositModel &screen) {
        screen.SelectPaymentType("签单");
        EXPECT_TRUE(screen.ClientShown());
        screen.SetPaymentText("50");
        screen.Deposit();
        screen.ChooseClient();
        EXPECT_FALSE(screen.KeypadEnabled()) << "the click that closed the list never reaches the keypad";
        screen.EnableTimerTick();
        EXPECT_TRUE(screen.KeypadEnabled());
        shownClient = screen.ClientName();
        screen.Deposit();
        return screen.Result() == 1 ? 1 : 2;
    };
    prompt.ExpectMessage("签单请先选择客户！");
    EXPECT_EQ(cards::ShowCardDepositForm("6200000101", "", 101, cards::kMediumMagnetic, parts), 1);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(picker.opened, 1);
    EXPECT_EQ(shownClient, "华联超市");
    EXPECT_DOUBLE_EQ(Centre(), 150);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM card_deposit WHERE client_fid = 'C-9' AND deposit_payment_type_name = '签单'"
                     " AND account_bank_num = 0"),
              1);
}

TEST_F(StoredValueCouponDepositTest, AMobileWriteOffWhoseReplyWasLostIsTriedAgainASecondLater)
{
    auto coupon = Coupon("CM2", 50, 50);
    coupon->TicketSendDetailSource = "中国移动券";
    Serve({AsJson(*coupon)});
    Tenant().SetDataSet("cmccCoupons", nlohmann::json::array({{{"code", "BCM2"}}}));
    Plan("useCmccCoupon", fakecenter::TenantFault::Kind::Http502, false);
    prompt.ExpectConfirm("本券充值金额为50.00，确定要充值？").Answer(true);
    EXPECT_EQ(DepositWith("CM2"), 1);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(Calls("useCmccCoupon"), 2u);
    EXPECT_EQ(sleeper.Pauses(), std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(1000)});
    EXPECT_DOUBLE_EQ(Centre(), 150);
    EXPECT_EQ(HeldState("CM2"), 3);
}

//! The partner wrote the coupon off and its reply was lost; the try a second later is answered
//! "券已使用". That answer proves nothing of the first try: the coupon may be spent for this
//! deposit, so the write-off stays open under the deposit's number, the cashier is told it with
//! its value, and the login's resolve neither drops it nor reports the coupon used.
TEST_F(StoredValueCouponDepositTest, AMobileWriteOffWhoseReplyWasLostStaysOpenThoughTheRetryIsAnsweredUsed)
{
    auto coupon = Coupon("CM4", 50, 50);
    coupon->TicketSendDetailSource = "中国移动券";
    Serve({AsJson(*coupon)});
    Tenant().SetDataSet("cmccCoupons", nlohmann::json::array({{{"code", "BCM4"}}}));
    Plan("useCmccCoupon", fakecenter::TenantFault::Kind::DropBeforeReply, true);
    prompt.ExpectConfirm("本券充值金额为50.00，确定要充值？").Answer(true);
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    EXPECT_EQ(DepositWith("CM4"), 2);
    EXPECT_TRUE(prompt.AllAnswered());
    const std::string told = prompt.Shown().back().text;
    EXPECT_NE(told.find("BCM4"), std::string::npos) << told;
    EXPECT_NE(told.find("50.00"), std::string::npos) << told;
    EXPECT_EQ(Calls("useCmccCoupon"), 2u);
    EXPECT_EQ(Tenant().DataSet("cmccCoupons")[0]["used"], true);
    EXPECT_DOUBLE_EQ(Centre(), 100) << "no deposit on a coupon not known spent";

    const auto mobileEntries = [this] {
        std::vector<params::TMoneyEntry> kept;
        for (const auto &file : journal.Files())
            if (auto entry = params::TMoneyJournal::Read(file); entry.Kind == cards::kMobileCouponJournalKind)
                kept.push_back(std::move(entry));
        return kept;
    };
    ASSERT_EQ(mobileEntries().size(), 1u) << "the coupon may be spent: its write-off is never dropped";
    EXPECT_EQ(mobileEntries()[0].Stage, params::TMoneyStage::InFlight);

    const cards::StoredValueCouponParts parts = CouponParts();
    params::RegisterMoneyResolver(cards::kMobileCouponJournalKind,
                                   [&parts](params::TMoneyEntry &entry, const params::TMoneyJournal &j) {
                                       return cards::ResolveMobileCouponReport(entry, j, parts);
                                   });
    (void)params::ResolvePendingMoneyOps(journal);
    params::UnregisterMoneyResolver(cards::kMobileCouponJournalKind);
    EXPECT_EQ(mobileEntries().size(), 1u);
    EXPECT_EQ(Calls("BizJsonRPC.usedTicketSendDetail"), 0u);
    EXPECT_EQ(HeldState("CM4"), 1);
}

//! A mobile coupon written off at the partner whose report to the centre then fails (refused,
//! or its reply lost at every try): the coupon is spent, so the deposit it paid stands, and the
//! report waits in the journal under the deposit's number until the next resolve makes it, once.
struct MobileReportCase
{
    const char *name;
    fakecenter::TenantFault::Kind kind;
    int calls; //!< the report's calls in the deposit: the first, and the read-backs' retries
};

class MobileCouponReportTest : public StoredValueCouponDepositTest, public testing::WithParamInterface<MobileReportCase>
{};

TEST_P(MobileCouponReportTest, AFailedReportIsKeptAndRetriedFromTheJournal)
{
    auto coupon = Coupon("CM3", 50, 50);
    coupon->TicketSendDetailSource = "中国移动券";
    Serve({AsJson(*coupon)});
    Tenant().SetDataSet("cmccCoupons", nlohmann::json::array({{{"code", "BCM3"}}}));
    Plan("BizJsonRPC.usedTicketSendDetail", GetParam().kind, false, GetParam().calls);
    prompt.ExpectConfirm("本券充值金额为50.00，确定要充值？").Answer(true);
    EXPECT_EQ(DepositWith("CM3"), 1);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(Tenant().DataSet("cmccCoupons")[0]["used"], true);
    EXPECT_DOUBLE_EQ(Centre(), 150) << "the spent coupon's deposit stands";
    EXPECT_EQ(HeldState("CM3"), 1);
    ASSERT_EQ(journal.Files().size(), 1u);
    params::TMoneyEntry kept = params::TMoneyJournal::Read(journal.Files().front());
    EXPECT_EQ(kept.Kind, cards::kMobileCouponJournalKind);
    EXPECT_EQ(kept.Stage, params::TMoneyStage::Done);
    const std::string number = server.JournalOf("CardRPC.deposit").front().Params.at(0).at("depositFid");
    EXPECT_EQ(kept.DocumentNum, number);

    const cards::StoredValueCouponParts parts = CouponParts();
    params::RegisterMoneyResolver(cards::kMobileCouponJournalKind,
                                   [&parts](params::TMoneyEntry &entry, const params::TMoneyJournal &j) {
                                       return cards::ResolveMobileCouponReport(entry, j, parts);
                                   });
    const params::TMoneySummary reported = params::ResolvePendingMoneyOps(journal);
    EXPECT_EQ(reported.Done, 1);
    ASSERT_EQ(reported.Completed.size(), 1u) << "the report the login completed is named in its message";
    EXPECT_EQ(reported.Completed[0].DocumentNum, number);
    EXPECT_EQ(reported.Completed[0].Money, std::optional<double>(50));
    EXPECT_EQ(params::ResolvePendingMoneyOps(journal).Done, 0);
    params::UnregisterMoneyResolver(cards::kMobileCouponJournalKind);
    EXPECT_EQ(HeldState("CM3"), 3);
    EXPECT_EQ(Held("CM3")["ticketSendDetailOrderNo"], number);
    EXPECT_EQ(Calls("useCmccCoupon"), 1u) << "never written off twice";
    EXPECT_EQ(Calls("BizJsonRPC.usedTicketSendDetail"), static_cast<std::size_t>(GetParam().calls) + 1);
    EXPECT_TRUE(journal.Files().empty());
}

INSTANTIATE_TEST_SUITE_P(Reports, MobileCouponReportTest,
                         testing::Values(MobileReportCase{"Refused", fakecenter::TenantFault::Kind::ErrorWithCode, 1},
                                         MobileReportCase{"Lost", fakecenter::TenantFault::Kind::Http502, 3}),
                         [](const testing::TestParamInfo<MobileReportCase> &row) { return std::string(row.param.name); });

TEST_F(CardDepositFlowTest, TheViewsClientButtonShowsForSignBillsAndFillsTheChosenClient)
{
    uitest::EnsureApp();
    PutTenders({"现金", "签单"});
    ScriptedClientPicker picker;
    cards::CardDepositParts parts = DepositParts();
    parts.ClientPicker = &picker;
    parts.RunScreen = [&](cards::CardDepositModel &screen) {
        cards::TFrmTouchCardDeposit view(screen, ui::DialogContext{});
        view.show();
        EXPECT_FALSE(view.ClientButton()->isVisible());
        view.PaymentTypes()->setCurrentText(QString::fromStdString("签单"));
        EXPECT_TRUE(view.ClientButton()->isVisible());
        QTest::mouseClick(view.ClientButton(), Qt::LeftButton);
        EXPECT_EQ(view.Client()->text(), QString::fromStdString("华联超市"));
        EXPECT_FALSE(view.Key(cards::depositkey::Money1)->isEnabled()) << "until the timer's first tick";
        return 2;
    };
    EXPECT_EQ(cards::ShowCardDepositForm("6200000101", "", 101, cards::kMediumMagnetic, parts), 2);
    EXPECT_EQ(picker.opened, 1);
}

// On both till screens the deposit screen shows no caption whose field the card does not have
// (a magnetic card shows 本金 and 赠金 in place of 状 态; 存款门店 only for its tenants), and
// nothing on it is cut.
TEST_F(CardDepositFlowTest, TheScreenShowsOnlyTheCaptionsOfItsFieldsWholeOnBothTillScreens)
{
    uitest::EnsureApp();
    ASSERT_TRUE(ui::UseCjkFont());
    PutTenders({"现金", "签单"});
    for (const QSize size : uitest::kTillScreenSizes) {
        cards::CardDepositParts parts = DepositParts();
        std::vector<std::string> cuts{"the screen never showed"};
        parts.RunScreen = [&](cards::CardDepositModel &screen) {
            ui::DialogContext context;
            context.screenWidth = size.width();
            cards::TFrmTouchCardDeposit view(screen, context);
            cuts = uitest::CutTextsOnScreen(view, size);
            ui::SavePng(view, QString::fromStdString((std::filesystem::temp_directory_path()
                                                      / ("card_deposit_" + std::to_string(size.width()) + ".png"))
                                                         .string()));
            return 2;
        };
        EXPECT_EQ(cards::ShowCardDepositForm("6200000101", "", 101, cards::kMediumMagnetic, parts), 2);
        EXPECT_TRUE(cuts.empty()) << size.width() << " x " << size.height() << uitest::JoinedCuts(cuts);
    }
}

} // namespace
} // namespace cardstest

namespace cardstest {
namespace {

//! A cash deposit on an IC card whose write is cut after the balance block landed and whose
//! balance then cannot be read back: never reversed on a guess (the card may hold the credit);
//! the entry stays for the card's next read, which settles it from what the card shows.
TEST_F(CardDepositFlowTest, AnIcWriteWhoseResultCannotBeReadIsSettledAtTheCardsNextRead)
{
    testsupport::SimulatedSmartCard smart;
    smart.LayCard(IcCard(100));
    std::vector<std::string> uploads;
    cards::CardDepositParts parts = DepositParts();
    ReadIcCards(parts, smart, uploads);
    const auto save = parts.SaveLocal;
    bool planned = false;
    parts.SaveLocal = [&](const model::TCardDeposit &d) {
        if (!planned) {
            // the deposit's card step: eight reads before its first write, the balance block
            // written and the call failing, then the balance read back failing
            planned = true;
            smart.Field().FailNth("write", 1, devices::cards::RfFault::WriteLandsThenFails);
            smart.Field().FailNth("read", 9);
        }
        return save(d);
    };
    prompt.Expect(PromptKind::SystemBox).WithCaption("错误");
    prompt.Expect(PromptKind::SystemBox, "存款已保存，但写卡未完成，下次读取此卡时将自动补写！").WithCaption("提示");
    EXPECT_EQ(cards::ShowCardDepositForm("", "", 0, cards::kMediumIc, parts), 1);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(LocalDeposits(), 1) << "no reversal booked on a guess";
    ASSERT_EQ(journal.Files().size(), 1u);
    EXPECT_EQ(params::TMoneyJournal::Read(journal.Files().front()).Stage, params::TMoneyStage::Local);

    // the card's next read: it shows what it holds, and the deposit is completed once
    deposit = false;
    EXPECT_EQ(cards::ShowCardDepositForm("", "", 0, cards::kMediumIc, parts), 2);
    const platform::TCardData card = smart.CreateCardService()->ReadCardData(false);
    EXPECT_DOUBLE_EQ(card.PurseData.Balance, 150);
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_EQ(LocalDeposits(), 1);
}

} // namespace
} // namespace cardstest
