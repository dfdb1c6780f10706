// The card journal over the till's real local deposit service and the member centre's card
// ledger on loopback: an entry stopped after each stage is completed on fresh services by
// reading the centre back, never by booking again what the centre holds; a garbled file goes
// to "bad/"; the files are the till user's alone and hold no card password. The card jobs
// upload one record each and mark its row only after the server took it.
#include "HostFixture.h"
#include "LocalDbFixture.h"
#include "LoopbackCaller.h"
#include "TillFixture.h"
#include "config/TenantLists.h"
#include "core/Format.h"
#include "core/BackgroundJobs.h"
#include "localdb/AutoCommit.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/cards/CardConsumeFBDao.h"
#include "localdb/sync/LocalPosSynchService.h"
#include "services/rpc/CardJobs.h"
#include "services/rpc/CardRemoteRpcService.h"
#include "services/rpc/RemoteRpcService.h"
#include "fakecenter/tenant/CardLedger.h"
#include "fakecenter/tenant/TenantServer.h"
#include "localdb/cards/CardDepositFBDao.h"
#include "localdb/cards/LocalCardConsumeService.h"
#include "localdb/cards/LocalCardDepositService.h"
#include "core/AtomicFile.h"
#include "core/Exception.h"
#include "params/money/FindingChecks.h"
#include "params/money/HandFindingEffects.h"
#include "params/money/MoneyClosing.h"
#include "params/money/MoneyJournal.h"
#include "params/money/OwedByTheCustomer.h"
#include "params/rights/RightsChecks.h"
#include "params/money/ReversalJournal.h"
#include "params/members/CardOpResolvers.h"
#include "services/jsonrpc/PeerOutcome.h"
#include "services/rpc/MemberRpcService.h"
#include "support/ScriptedPrompt.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace params::testing {
namespace {

using fakecenter::TenantFault;
using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

class JournalParamSources final : public IParamSources
{
public:
    std::shared_ptr<services::IRetailParamService> RetailParamService() override { return nullptr; }
    std::shared_ptr<services::IStoreMatrixService> StoreMatrixService() override { return nullptr; }
    std::shared_ptr<services::IPosMachineService> PosMachineService() override { return nullptr; }
    std::shared_ptr<services::IStorehouseService> StorehouseService() override { return nullptr; }
};

mode_t ModeOf(const fs::path &path)
{
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

class MoneyJournalTest : public localdbtest::LocalDbTest, public HostFixture
{
protected:
    void SetUp() override
    {
        LocalDbTest::SetUp();
        MakeHost();
        state = std::make_unique<TSessionState>(*hostServices, log, sources, lists);
        state->Book = "4020";
        state->Branch = 7;
        scoped = std::make_unique<TScopedSession>(*state);
        center.Start(0);
        callers = std::make_unique<LoopbackCaller>(center.Port());
        fakecenter::cards::AddCard(server.Tenant("4020"), {{"cardUserNum", 17}, {"cardUserPrintedNum", "8800123456"}},
                                   100.0);
        RegisterCardOpResolvers(Services());
    }
    void TearDown() override
    {
        for (const char *kind : {cardop::kDeposit, cardop::kReverseDeposit, cardop::kConsume})
            UnregisterMoneyResolver(kind);
        scoped.reset();
        state.reset();
        LocalDbTest::TearDown();
    }
    //! Fresh services, as a till that starts again has.
    TCardOpServices Services()
    {
        TCardOpServices services;
        services.Members = [this] { return services::rpc::CoMemberRpcService::Create(*callers); };
        services.Deposits = [this] { return std::make_shared<localdb::TLocalCardDepositService>(pool.get()); };
        services.Consumes = [this] { return std::make_shared<localdb::TLocalCardConsumeService>(pool.get()); };
        return services;
    }
    TMoneyEntry DepositEntry(const char *fid, TMoneyStage stage)
    {
        auto deposit = std::make_unique<model::TCardDeposit>();
        deposit->DepositFid = fid;
        deposit->SystemBookCode = "4020";
        deposit->BranchNum = 5;
        deposit->DepositCustNum = 17;
        deposit->DepositPrintedNum = "8800123456";
        deposit->DepositMoney = 50;
        deposit->DepositCash = 50;
        deposit->ShiftTableBizday = "20260302";
        deposit->ShiftTableNum = 1;
        auto card = std::make_unique<model::TCardUser>();
        card->CardUserNum = 17;
        card->CardUserPassword = "pw-778899";
        TMoneyEntry entry;
        entry.Kind = cardop::kDeposit;
        entry.DocumentNum = fid;
        entry.CardUserNum = 17;
        entry.Stage = stage;
        entry.Time = "2026-03-02 10:30:00";
        entry.Records.push_back(std::move(deposit));
        entry.Records.push_back(std::move(card));
        return entry;
    }
    std::size_t Calls(const std::string &method) const { return server.JournalOf(method).size(); }
    double Balance() { return fakecenter::cards::Balance(server.Tenant("4020"), 17); }
    std::unique_ptr<model::TCardDepositArray> LocalDeposits()
    {
        return localdb::TCardDepositFBDao(Session(), "Firebird").FindAll();
    }

    LevelLog log;
    JournalParamSources sources;
    config::TTenantLists lists;
    std::unique_ptr<TSessionState> state;
    std::unique_ptr<TScopedSession> scoped;
    fakecenter::FakeCenter center;
    fakecenter::TenantServer server{center};
    std::unique_ptr<LoopbackCaller> callers;
    TMoneyJournal journal{dir.Path()};
};

TEST_F(MoneyJournalTest, AnEntryReadsBackWhatItWroteWithoutTheCardPassword)
{
    TMoneyEntry entry = DepositEntry("A1", TMoneyStage::Done);
    entry.CardSerial = "04A1B2C3";
    entry.PaymentRef = "PAY9";
    journal.Write(entry);
    const fs::path file = journal.FileOf(cardop::kDeposit, "A1");
    EXPECT_EQ(ModeOf(file), 0600u);
    EXPECT_EQ(ModeOf(journal.Folder()), 0700u);

    const TMoneyEntry read = TMoneyJournal::Read(file);
    EXPECT_EQ(read.Stage, TMoneyStage::Done);
    EXPECT_EQ(read.CardSerial, "04A1B2C3");
    EXPECT_EQ(read.PaymentRef, "PAY9");
    ASSERT_NE(read.RecordAs<model::TCardDeposit>(), nullptr);
    EXPECT_DOUBLE_EQ(read.RecordAs<model::TCardDeposit>()->DepositMoney, 50);
    ASSERT_NE(read.RecordAs<model::TCardUser>(1), nullptr);
    EXPECT_EQ(read.RecordAs<model::TCardUser>(1)->CardUserPassword, "") << "cleared in the journal's copy";
    EXPECT_EQ(entry.RecordAs<model::TCardUser>(1)->CardUserPassword, "pw-778899") << "the caller's record untouched";

    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_THAT(bytes, Not(HasSubstr("pw-778899")));

    EXPECT_EQ(journal.FileOf("deposit", "../x").filename(), "deposit-%2E%2E%2Fx.cardop") << "no number leaves the folder";
}

TEST_F(MoneyJournalTest, AnEntryStoppedNumberedOrRefusedIsDroppedWithoutACall)
{
    journal.Write(DepositEntry("A1", TMoneyStage::Numbered));
    journal.Write(DepositEntry("A2", TMoneyStage::Refused));
    const TMoneySummary summary = ResolvePendingMoneyOps(journal);
    EXPECT_EQ(summary.Done, 2);
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_TRUE(server.Journal().empty());
    EXPECT_EQ(LocalDeposits()->Count(), 0);
}

TEST_F(MoneyJournalTest, ALongJournalIsResolvedWholeWithItsUnreadableFileNamedAndNothingSettledComesBack)
{
    // long enough to be read on several threads
    for (int i = 0; i < 260; ++i)
        journal.Write(DepositEntry(("L" + std::to_string(1000 + i)).c_str(), TMoneyStage::Numbered));
    core::WriteFileAtomically(journal.Folder() / "deposit-L1150x.cardop", "{\"version\":");
    const TMoneySummary summary = ResolvePendingMoneyOps(journal);
    EXPECT_EQ(summary.Done, 260);
    ASSERT_EQ(summary.BadFiles.size(), 1u);
    EXPECT_NE(summary.BadFiles[0].find("deposit-L1150x.cardop"), std::string::npos);
    EXPECT_TRUE(journal.Files().empty());

    // what the settled entries left behind is never an entry again; the later writes delete it,
    // and an entry written under a settled one's number is the journal's
    const auto setAside = [&] {
        std::error_code error;
        return std::distance(fs::directory_iterator(journal.Folder() / "settled", error), fs::directory_iterator());
    };
    EXPECT_EQ(setAside(), 260);
    journal.Write(DepositEntry("L1001", TMoneyStage::Central));
    EXPECT_EQ(setAside(), 252) << "a write deletes a few of them";
    ASSERT_EQ(journal.Files().size(), 1u);
    EXPECT_EQ(TMoneyJournal::Read(journal.Files()[0]).DocumentNum, "L1001");
    EXPECT_TRUE(server.Journal().empty());
}

// A till stopped in the middle of the login's resolve (the process gone while the sixth of ten
// settled entries was being resolved): the five before it are set aside, the rest are still the
// journal's, and the next resolve settles exactly those, each once; no entry is lost or comes
// back after it was set aside.
TEST_F(MoneyJournalTest, AResolveStoppedInTheMiddleOfTheSetAsideLosesNoEntryAndReadsNoneTwice)
{
    constexpr const char *kKind = "stopTest";
    for (int i = 0; i < 10; ++i) {
        TMoneyEntry entry = DepositEntry(("S" + std::to_string(10 + i)).c_str(), TMoneyStage::Central);
        entry.Kind = kKind;
        journal.Write(entry);
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int resolved = 0;
        RegisterMoneyResolver(kKind, [&resolved](TMoneyEntry &, const TMoneyJournal &) {
            if (++resolved == 6)
                ::_exit(0);
            return TMoneyResolution::Done;
        });
        (void)ResolvePendingMoneyOps(journal);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "stopped inside the sixth resolver";

    std::vector<std::string> open;
    for (const fs::path &file : journal.Files())
        open.push_back(TMoneyJournal::Read(file).DocumentNum);
    EXPECT_EQ(open, (std::vector<std::string>{"S15", "S16", "S17", "S18", "S19"}));
    std::vector<std::string> resolvedAgain;
    RegisterMoneyResolver(kKind, [&resolvedAgain](TMoneyEntry &entry, const TMoneyJournal &) {
        resolvedAgain.push_back(entry.DocumentNum);
        return TMoneyResolution::Done;
    });
    const TMoneySummary summary = ResolvePendingMoneyOps(journal);
    UnregisterMoneyResolver(kKind);
    EXPECT_EQ(summary.Done, 5);
    EXPECT_EQ(resolvedAgain, open) << "each entry left open resolved once, none set aside before";
    EXPECT_TRUE(journal.Files().empty());
    std::error_code error;
    EXPECT_EQ(std::distance(fs::directory_iterator(journal.Folder() / "settled", error), fs::directory_iterator()), 10)
        << "every entry set aside once";
}

TEST_F(MoneyJournalTest, AnEntryStoppedAfterTheCentreIsStoredLocallyWithoutBookingAgain)
{
    journal.Write(DepositEntry("A1", TMoneyStage::Central));
    EXPECT_EQ(ResolvePendingMoneyOps(journal).Done, 1);
    EXPECT_TRUE(server.Journal().empty()) << "no booking call";
    const auto local = LocalDeposits();
    ASSERT_EQ(local->Count(), 1);
    EXPECT_EQ(local->GetItems(0)->DepositFid, "A1");
    EXPECT_TRUE(local->GetItems(0)->DepositSynchFlag) << "the centre holds it: not uploaded again";
    EXPECT_TRUE(journal.Files().empty());
}

TEST_F(MoneyJournalTest, APaidEntryIsReadBackAndPostedOnlyWhenTheCentreHasNone)
{
    // Booked by the centre, the reply lost: read back, not posted again.
    journal.Write(DepositEntry("A1", TMoneyStage::Done));
    callers->caller.Update([](services::TJsonCallerSettings &) {});
    auto booked = DepositEntry("A1", TMoneyStage::Done);
    services::rpc::CoMemberRpcService::Create(*callers)->Deposit(*booked.RecordAs<model::TCardDeposit>());
    EXPECT_DOUBLE_EQ(Balance(), 150);
    EXPECT_EQ(ResolvePendingMoneyOps(journal).Done, 1);
    EXPECT_EQ(Calls("CardRPC.readDeposit"), 1u);
    EXPECT_EQ(Calls("CardRPC.deposit"), 1u);
    EXPECT_DOUBLE_EQ(Balance(), 150);

    // Never reached the centre: read back, posted once.
    journal.Write(DepositEntry("A2", TMoneyStage::Done));
    EXPECT_EQ(ResolvePendingMoneyOps(journal).Done, 1);
    EXPECT_EQ(Calls("CardRPC.deposit"), 2u);
    EXPECT_DOUBLE_EQ(Balance(), 200);
    EXPECT_EQ(LocalDeposits()->Count(), 2);
}

TEST_F(MoneyJournalTest, AReadBackThatFailsLeavesTheEntryForTheNextResolve)
{
    journal.Write(DepositEntry("A1", TMoneyStage::Done));
    server.PlanFault("CardRPC.readDeposit", {TenantFault::Kind::Http502});
    const TMoneySummary first = ResolvePendingMoneyOps(journal);
    EXPECT_EQ(first.Pending, 1);
    EXPECT_EQ(Calls("CardRPC.deposit"), 0u) << "nothing posted on a read that failed";
    const TMoneyEntry kept = TMoneyJournal::Read(journal.FileOf(cardop::kDeposit, "A1"));
    EXPECT_EQ(kept.Stage, TMoneyStage::Done);
    EXPECT_THAT(kept.LastError, HasSubstr("502"));

    EXPECT_EQ(ResolvePendingMoneyOps(journal).Done, 1);
    EXPECT_EQ(Calls("CardRPC.deposit"), 1u);
    EXPECT_DOUBLE_EQ(Balance(), 150);
}

// The login's resolve tells the cashier what is still open, with its amount, and only that:
// a deposit whose read-back failed is named, one the resolve completed is not.
TEST_F(MoneyJournalTest, TheLoginTellsTheCashierEveryOperationStillOpenWithItsAmount)
{
    journal.Write(DepositEntry("A1", TMoneyStage::Done));
    journal.Write(DepositEntry("A2", TMoneyStage::Numbered));
    server.PlanFault("CardRPC.readDeposit", {TenantFault::Kind::DropConnection});
    testsupport::ScriptedPrompt prompt;
    prompt.Expect(testsupport::PromptKind::LongMessage);
    const TMoneySummary summary = ResolvePendingMoneyOps(journal, &prompt);
    EXPECT_EQ(summary.Pending, 1);
    EXPECT_EQ(summary.Done, 1);
    const std::vector<std::string> told = prompt.Texts(testsupport::PromptKind::LongMessage);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_THAT(told[0], HasSubstr("[卡存款]单号[A1]会员卡[8800123456]金额[50.00]"));
    EXPECT_THAT(told[0], Not(HasSubstr("A2")));
    EXPECT_EQ(Calls("CardRPC.deposit"), 0u);

    const std::vector<TOpenMoneyOp> open = OpenMoneyOps(journal, 17);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].Stage, TMoneyStage::Done);
    EXPECT_EQ(open[0].Money, std::optional<double>(50));
    EXPECT_TRUE(OpenMoneyOps(journal, 18).empty()) << "another card's query shows none";

    // the next login completes it and says nothing
    EXPECT_EQ(ResolvePendingMoneyOps(journal, &prompt).Done, 1);
    EXPECT_EQ(prompt.Texts(testsupport::PromptKind::LongMessage).size(), 1u);
}

// The login's one message names, before what stays open, what this login read back and
// completed, each with its kind, number and amount; an entry dropped because nothing had moved is
// not named, and a login that completed nothing says nothing of it.
TEST_F(MoneyJournalTest, TheOneLoginMessageNamesWhatItCompletedBeforeWhatStaysOpen)
{
    journal.Write(DepositEntry("A1", TMoneyStage::Done));     // paid, not booked: booked now
    journal.Write(DepositEntry("A2", TMoneyStage::Numbered)); // nothing moved: dropped
    journal.Write(DepositEntry("A3", TMoneyStage::Central));  // booked, kept at the till now
    journal.Write(DepositEntry("A4", TMoneyStage::Done));     // its read-back fails: open
    // a reversal whose order was stored reversed before the stop: finished now; one whose only
    // refund was refused moved nothing: dropped; one an older till's table held, its order stored
    // reversed too: taken in and finished by the reversals' road, and named with the rest
    const TReversalJournal reversals(journal.Folder().parent_path());
    {
        soci::session &session = pool->GetConnection();
        for (const char *row : {"('V3', '单据', '', '', '', 0, 'open', '2026-03-02 10:30:00')",
                                "('V3', '微信支付', '微信支付', 'PAY-V3', 'RV-3', 4.5, 'sent', '2026-03-02 10:30:00')"})
            session << std::string("INSERT INTO pos_reverse_journal (order_no, reverse_channel, tender_name, pay_no, "
                                   "refund_ref, reverse_amount, reverse_state, opened_time) VALUES ")
                           + row;
        localdb::FinishAutoStatement(session, true);
    }
    RegisterMoneyRoad(moneyroad::kReversals, ReversalsRoad(journal.Folder().parent_path(), pool.get()));
    reversals.Open("V1", "2026-03-02 10:30:00");
    reversals.Mark("V1", {"微信支付", "微信支付", "PAY-V1", "RV-1", 30, TMoneyStage::Done});
    reversals.Open("V2", "2026-03-02 10:30:00");
    reversals.Mark("V2", {"微信支付", "微信支付", "PAY-V2", "RV-2", 20, TMoneyStage::Refused});
    RegisterMoneyResolver(moneykind::kReversal,
                          ReversalResolver({}, [](const std::string &orderNo) { return orderNo != "V2"; }, pool.get()));
    TenantFault cut{TenantFault::Kind::DropConnection};
    cut.AfterCalls = 1;
    server.PlanFault("CardRPC.readDeposit", cut);
    const std::string line = "\n[卡存款]单号[%s]会员卡[8800123456]金额[50.00]时间[2026-03-02 10:30:00]";
    const struct
    {
        const char *name;
        std::string told; //!< empty: nothing is told
        std::size_t completed;
    } logins[] = {
        {"the first login", "以下操作已核实完成：" + core::Format(line, "A1") + core::Format(line, "A3")
                                + "\n[反结账退款]单号[V1]金额[30.00]时间[2026-03-02 10:30:00]"
                                + "\n[反结账退款]单号[V3]金额[4.50]时间[2026-03-02 10:30:00]"
                                + "\n以下1笔资金操作结果尚未确认，系统将自动核实，请勿重复操作：" + core::Format(line, "A4"),
         4},
        {"a login while the centre stays cut", "以下1笔资金操作结果尚未确认，系统将自动核实，请勿重复操作："
                                                   + core::Format(line, "A4"),
         0},
        {"the login once it answers", "以下操作已核实完成：" + core::Format(line, "A4"), 1},
        {"a login with nothing left", "", 0},
    };
    for (const auto &login : logins) {
        SCOPED_TRACE(login.name);
        if (std::string(login.name) == "a login while the centre stays cut")
            server.PlanFault("CardRPC.readDeposit", {TenantFault::Kind::DropConnection});
        testsupport::ScriptedPrompt prompt;
        if (!login.told.empty())
            prompt.Expect(testsupport::PromptKind::LongMessage, login.told);
        const TMoneySummary summary = ResolveAllMoneyRoads(journal, &prompt);
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(prompt.Shown().size(), login.told.empty() ? 0u : 1u);
        EXPECT_EQ(summary.Completed.size(), login.completed);
        // what stays open alone is what a shift close is stopped by
        EXPECT_EQ(summary.OpenText.empty(), login.told.find("尚未确认") == std::string::npos) << summary.OpenText;
    }
    UnregisterMoneyRoad(moneyroad::kReversals);
    UnregisterMoneyResolver(moneykind::kReversal);
    EXPECT_EQ(LocalDeposits()->Count(), 3) << "each booked deposit kept once at the till";
    EXPECT_EQ(Calls("CardRPC.deposit"), 2u) << "A1 and A4 posted once each, after their read-backs";
}

TEST_F(MoneyJournalTest, AGarbledFileGoesToBadAndTheOthersStillResolve)
{
    journal.Write(DepositEntry("A1", TMoneyStage::Numbered));
    {
        std::ofstream garbled(journal.Folder() / "deposit-A0.cardop");
        garbled << "{\"version\":1,\"kind\":\"deposit\"\nnot base64\n";
    }
    journal.Write(DepositEntry("A2", TMoneyStage::Numbered));
    const TMoneySummary summary = ResolvePendingMoneyOps(journal);
    EXPECT_EQ(summary.Bad, 1);
    EXPECT_EQ(summary.Done, 2);
    EXPECT_TRUE(fs::exists(journal.Folder() / "bad" / "deposit-A0.cardop"));
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_EQ(log.Count("ERROR", "deposit-A0.cardop"), 1);
}

TEST_F(MoneyJournalTest, ANumberThatIsNoIntegerOfTheRangeMakesTheEntryUnreadable)
{
    const std::string whole = TMoneyJournal::Encode(DepositEntry("A1", TMoneyStage::Done));
    const std::size_t end = whole.find('\n');
    for (const char *key : {"version", "cardUserNum"})
        for (const char *value : {"1e300", "-1e300", "2147483648", "2.5", "\"x\"", "null"}) {
            SCOPED_TRACE(std::string(key) + " " + value);
            services::TJsonValue header = services::TJsonValue::parse(whole.substr(0, end));
            header[key] = services::TJsonValue::parse(value);
            EXPECT_THROW(TMoneyJournal::Decode(header.dump() + whole.substr(end)), EMoneyJournalUnreadable);
        }
    EXPECT_EQ(TMoneyJournal::Decode(whole).DocumentNum, "A1");
}

// An entry whose payment channel was called and never answered may have taken the money: it is
// never dropped and never booked unread; it stays open and is named at the login.
TEST_F(MoneyJournalTest, AnEntryStoppedInFlightOrUnknownStaysOpenAndIsNamed)
{
    journal.Write(DepositEntry("A1", TMoneyStage::InFlight));
    journal.Write(DepositEntry("A2", TMoneyStage::Unknown));
    testsupport::ScriptedPrompt prompt;
    prompt.Expect(testsupport::PromptKind::LongMessage);
    const TMoneySummary summary = ResolveAllMoneyRoads(journal, &prompt);
    EXPECT_EQ(summary.Pending, 2);
    EXPECT_EQ(journal.Files().size(), 2u);
    EXPECT_TRUE(server.Journal().empty()) << "nothing booked while the payment is unknown";
    const std::vector<std::string> told = prompt.Texts(testsupport::PromptKind::LongMessage);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_THAT(told[0], HasSubstr("[卡存款]单号[A1]会员卡[8800123456]金额[50.00]"));
    EXPECT_THAT(told[0], HasSubstr("[卡存款]单号[A2]会员卡[8800123456]金额[50.00]"));
}

// Every stage, the peer and the amount come back as written; an amount no till writes makes the
// file unreadable rather than a wrong sum.
TEST_F(MoneyJournalTest, EveryStageThePeerAndTheAmountRoundTrip)
{
    for (TMoneyStage stage : {TMoneyStage::Numbered, TMoneyStage::InFlight, TMoneyStage::Done, TMoneyStage::Refused,
                              TMoneyStage::Unknown, TMoneyStage::Central, TMoneyStage::Local, TMoneyStage::Card}) {
        SCOPED_TRACE(MoneyStageName(stage));
        TMoneyEntry entry = DepositEntry("A1", stage);
        entry.Peer = "member centre";
        entry.Amount = 12.34;
        const TMoneyEntry read = TMoneyJournal::Decode(TMoneyJournal::Encode(entry));
        EXPECT_EQ(read.Stage, stage);
        EXPECT_EQ(read.Peer, "member centre");
        EXPECT_EQ(read.Amount, std::optional<double>(12.34));
    }
    const std::string whole = TMoneyJournal::Encode(DepositEntry("A1", TMoneyStage::Done));
    const std::size_t end = whole.find('\n');
    for (const char *value : {"1e300", "\"12\"", "null"}) {
        SCOPED_TRACE(value);
        services::TJsonValue header = services::TJsonValue::parse(whole.substr(0, end));
        header["amount"] = services::TJsonValue::parse(value);
        EXPECT_THROW(TMoneyJournal::Decode(header.dump() + whole.substr(end)), EMoneyJournalUnreadable);
    }
}

// A road's own details come back as written beside the records; details that are no object, or
// a text that would break the file's lines, are refused as the entry is written or read; the
// entries of a kind a road names itself (the settlement's) are kept out of the journal's own
// resolve and open list.
TEST_F(MoneyJournalTest, ARoadsDetailsRoundTripAndItsKindStaysOutOfTheJournalsOwnResolve)
{
    TMoneyEntry entry = DepositEntry("A1", TMoneyStage::Done);
    entry.Details = R"({"stage":"intent","memo":"顾客😀","lines":[1,2]})";
    entry.Bytes = std::string("\0\n\xff order", 10);
    const TMoneyEntry read = TMoneyJournal::Decode(TMoneyJournal::Encode(entry));
    EXPECT_EQ(services::TJsonValue::parse(read.Details), services::TJsonValue::parse(entry.Details));
    EXPECT_EQ(read.Bytes, entry.Bytes);
    EXPECT_EQ(read.Records.size(), 2u);
    entry.Bytes.clear();
    EXPECT_TRUE(TMoneyJournal::Decode(TMoneyJournal::Encode(DepositEntry("A2", TMoneyStage::Done))).Details.empty());
    for (const char *bad : {"[1]", "{\"a\":\n1}", "1", "{x}", "{\"a\":1}{}"}) {
        SCOPED_TRACE(bad);
        entry.Details = bad;
        EXPECT_THROW(TMoneyJournal::Encode(entry), core::Exception);
    }
    const std::string whole = TMoneyJournal::Encode(DepositEntry("A1", TMoneyStage::Done));
    const std::size_t end = whole.find('\n');
    for (const char *value : {"[]", "\"{}\"", "1", "null"}) {
        SCOPED_TRACE(value);
        services::TJsonValue header = services::TJsonValue::parse(whole.substr(0, end));
        header["details"] = services::TJsonValue::parse(value);
        EXPECT_THROW(TMoneyJournal::Decode(header.dump() + whole.substr(end)), EMoneyJournalUnreadable);
    }
    // bytes marked that are not there, or a mark that is no flag
    for (const char *value : {"true", "\"yes\"", "1"}) {
        SCOPED_TRACE(value);
        services::TJsonValue header = services::TJsonValue::parse(whole.substr(0, end));
        header["bytes"] = services::TJsonValue::parse(value);
        EXPECT_THROW(TMoneyJournal::Decode(header.dump() + whole.substr(end)), EMoneyJournalUnreadable);
    }

    TMoneyEntry settle;
    settle.Kind = moneykind::kSettle;
    settle.DocumentNum = "S-1";
    settle.Stage = TMoneyStage::InFlight;
    settle.Amount = 10;
    settle.Details = R"({"stage":"intent"})";
    journal.Write(settle);
    journal.Write(DepositEntry("A1", TMoneyStage::InFlight));
    EXPECT_EQ(journal.Files(), std::vector<fs::path>{journal.FileOf(cardop::kDeposit, "A1")});
    EXPECT_EQ(journal.FilesOf(moneykind::kSettle), std::vector<fs::path>{journal.FileOf(moneykind::kSettle, "S-1")});
    const TMoneySummary summary = ResolveAllMoneyRoads(journal, nullptr);
    EXPECT_THAT(summary.OpenText, HasSubstr("[A1]"));
    EXPECT_THAT(summary.OpenText, Not(HasSubstr("S-1"))) << "the settlement's road names its own";
    EXPECT_TRUE(fs::exists(journal.FileOf(moneykind::kSettle, "S-1")));
}

// A till upgraded from the card-operation journal keeps its open operations: the files move
// into the money journal, their older stage names read as the stages they meant.
TEST_F(MoneyJournalTest, TheFilesOfTheOlderCardJournalAreAdoptedWithTheirStages)
{
    const fs::path older = dir.Path() / "CardOpJournal";
    fs::create_directories(older);
    const auto writeOlder = [&](const char *fid, const char *stage) {
        std::string text = TMoneyJournal::Encode(DepositEntry(fid, TMoneyStage::Done));
        const std::string mark = "\"stage\":\"done\"";
        text.replace(text.find(mark), mark.size(), std::string("\"stage\":\"") + stage + "\"");
        std::ofstream(older / (std::string("deposit-") + fid + ".cardop"), std::ios::binary) << text;
    };
    writeOlder("B1", "paid");
    writeOlder("B2", "intent");
    const TMoneyJournal upgraded(dir.Path());
    ASSERT_EQ(upgraded.Files().size(), 2u);
    EXPECT_EQ(TMoneyJournal::Read(upgraded.FileOf(cardop::kDeposit, "B1")).Stage, TMoneyStage::Done);
    EXPECT_EQ(TMoneyJournal::Read(upgraded.FileOf(cardop::kDeposit, "B2")).Stage, TMoneyStage::Numbered);
    EXPECT_TRUE(fs::is_empty(older));
}

// An older till wrote "intent" when it numbered an operation and nothing after it until the money
// was taken: a deposit, renewal or replacement of that stage whose record names a charge channel
// may have stopped inside the charge, so it is adopted in flight under the number the charge went
// out under and read back, never dropped as unpaid; one paid in cash stays numbered.
TEST_F(MoneyJournalTest, AnOlderTillsIntentInsideAChargeIsAdoptedInFlight)
{
    const fs::path older = dir.Path() / "CardOpJournal";
    fs::create_directories(older);
    // the file as an older till wrote it: no peer, no reference, its own stage name
    const auto writeOlder = [&](TMoneyEntry entry) {
        std::string text = TMoneyJournal::Encode(entry);
        const std::string mark = "\"stage\":\"numbered\"";
        text.replace(text.find(mark), mark.size(), "\"stage\":\"intent\"");
        std::ofstream(older / TMoneyJournal::FileNameOf(entry.Kind, entry.DocumentNum), std::ios::binary) << text;
    };
    const auto deposit = [&](const char *fid, const char *type, const char *payNo) {
        TMoneyEntry entry = DepositEntry(fid, TMoneyStage::Numbered);
        auto *record = entry.RecordAs<model::TCardDeposit>();
        record->DepositPaymentTypeName = type;
        record->DepositPayNo = payNo;
        writeOlder(std::move(entry));
    };
    deposit("D1", "支付宝", "");
    deposit("D2", "微信支付", "XD2");
    deposit("D3", "银联卡", "");
    deposit("D4", "触联预付卡支付", "");
    deposit("D5", "现金", "");
    const auto fee = [&](const char *kind, const char *number, std::unique_ptr<model::TROComplexType> record) {
        TMoneyEntry entry;
        entry.Kind = kind;
        entry.DocumentNum = number;
        entry.CardUserNum = 17;
        entry.Time = "2026-03-02 10:30:00";
        entry.Records.push_back(std::move(record));
        writeOlder(std::move(entry));
    };
    auto renewal = std::make_unique<model::TRelatCard>();
    renewal->RelatCardFid = "R1";
    renewal->RelatCardMoney = 20;
    renewal->RelatCardPaymentTypeName = "线上结算";
    fee(cardop::kRenewal, "R1", std::move(renewal));
    auto replacement = std::make_unique<model::TReplaceCard>();
    replacement->ReplaceCardFid = "P1";
    replacement->ReplaceCardMoney = 10;
    replacement->ReplaceCardPaymentTypeName = "线上结算";
    fee(cardop::kReplace, "P1", std::move(replacement));
    const TMoneyJournal upgraded(dir.Path());
    struct Adopted
    {
        const char *kind;
        const char *number;
        TMoneyStage stage;
        const char *peer;
        const char *ref;
    };
    for (const Adopted &a : {Adopted{cardop::kDeposit, "D1", TMoneyStage::InFlight, cardpeer::kOnlinePayment, "D1"},
                             Adopted{cardop::kDeposit, "D2", TMoneyStage::InFlight, cardpeer::kOnlinePayment, "XD2"},
                             Adopted{cardop::kDeposit, "D3", TMoneyStage::InFlight, cardpeer::kTerminal, "D3"},
                             Adopted{cardop::kDeposit, "D4", TMoneyStage::InFlight, cardpeer::kTerminal, "D4"},
                             Adopted{cardop::kDeposit, "D5", TMoneyStage::Numbered, "", ""},
                             Adopted{cardop::kRenewal, "R1", TMoneyStage::InFlight, cardpeer::kOnlinePayment, "CR1"},
                             Adopted{cardop::kReplace, "P1", TMoneyStage::InFlight, cardpeer::kOnlinePayment, "BP1"}}) {
        SCOPED_TRACE(a.number);
        const TMoneyEntry read = TMoneyJournal::Read(upgraded.FileOf(a.kind, a.number));
        EXPECT_EQ(read.Stage, a.stage);
        EXPECT_EQ(read.Peer, a.peer);
        EXPECT_EQ(read.PaymentRef, a.ref);
    }

    // the login: a charge the read-back cannot tell stays open and named with its amount; the
    // cash deposit that never reached its drawer is closed
    RegisterCardOpResolvers({});
    const TMoneySummary summary = ResolveAllMoneyRoads(upgraded, nullptr);
    for (const char *kind : {cardop::kDeposit, cardop::kReverseDeposit, cardop::kConsume, cardop::kRenewal,
                             cardop::kReplace})
        UnregisterMoneyResolver(kind);
    EXPECT_EQ(summary.Pending, 6);
    EXPECT_FALSE(fs::exists(upgraded.FileOf(cardop::kDeposit, "D5")));
    EXPECT_THAT(summary.OpenText, HasSubstr("[D1]"));
    EXPECT_THAT(summary.OpenText, HasSubstr("[R1]"));
    EXPECT_THAT(summary.OpenText, HasSubstr("[20.00]"));
}

// The one resolve runs every road with a store of its own and names, in one message, what any
// of them still holds open and every journal file it could not read.
TEST_F(MoneyJournalTest, TheOneResolveNamesEveryRoadsOpenOperationsAndTheUnreadableFiles)
{
    int resolved = 0;
    RegisterMoneyRoad("test refunds", {[&] { ++resolved; },
                                      [] {
                                          TOpenMoneyOp op;
                                          op.Kind = "refund";
                                          op.KindText = "退款";
                                          op.DocumentNum = "R9";
                                          op.Money = 12.5;
                                          op.Stage = TMoneyStage::Unknown;
                                          return std::vector<TOpenMoneyOp>{op};
                                      }});
    RegisterMoneyRoad("test failing", {[] { throw std::runtime_error("down"); }, {}});
    fs::create_directories(journal.Folder());
    std::ofstream(journal.Folder() / "deposit-A0.cardop") << "cut";
    testsupport::ScriptedPrompt prompt;
    prompt.Expect(testsupport::PromptKind::LongMessage);
    const TMoneySummary summary = ResolveAllMoneyRoads(journal, &prompt);
    UnregisterMoneyRoad("test refunds");
    UnregisterMoneyRoad("test failing");
    EXPECT_EQ(resolved, 1);
    EXPECT_EQ(summary.Bad, 1);
    EXPECT_EQ(summary.Pending, 1);
    const std::vector<std::string> told = prompt.Texts(testsupport::PromptKind::LongMessage);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_THAT(told[0], HasSubstr("[退款]单号[R9]金额[12.50]"));
    EXPECT_THAT(told[0], HasSubstr("deposit-A0.cardop"));
    EXPECT_THAT(told[0], HasSubstr("不可读"));
    EXPECT_EQ(log.Count("ERROR", "test failing"), 1);
}

// An operation a road has just put to the cashier by a question of its own is not named again in
// the resolve's message, but stays open for the shift close; the next resolve that does not ask
// names it again, and a mark outside a resolve changes nothing.
TEST_F(MoneyJournalTest, AnOperationARoadJustAskedAboutIsNotNamedAgainInTheMessage)
{
    bool ask = true;
    const auto op = [](const char *number) {
        TOpenMoneyOp open;
        open.Kind = "refund";
        open.KindText = "退款";
        open.DocumentNum = number;
        open.Money = 12;
        open.Stage = TMoneyStage::Unknown;
        return open;
    };
    RegisterMoneyRoad("test asking", {[&ask] {
                                          if (ask)
                                              AskedOfTheCashier("refund", "R1");
                                      },
                                      [&op] { return std::vector<TOpenMoneyOp>{op("R1"), op("R2")}; }});
    AskedOfTheCashier("refund", "R2");
    for (const bool asked : {true, false}) {
        SCOPED_TRACE(asked ? "asked" : "not asked");
        ask = asked;
        testsupport::ScriptedPrompt prompt;
        prompt.Expect(testsupport::PromptKind::LongMessage);
        const TMoneySummary summary = ResolveAllMoneyRoads(journal, &prompt);
        EXPECT_EQ(summary.Pending, 2);
        EXPECT_THAT(summary.OpenText, HasSubstr("单号[R1]"));
        EXPECT_THAT(summary.OpenText, HasSubstr("单号[R2]"));
        const std::vector<std::string> told = prompt.Texts(testsupport::PromptKind::LongMessage);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_THAT(told[0], ::testing::StartsWith(asked ? "以下1笔" : "以下2笔"));
        EXPECT_EQ(told[0].find("单号[R1]") != std::string::npos, !asked) << told[0];
        EXPECT_THAT(told[0], HasSubstr("单号[R2]金额[12.00]"));
    }
    UnregisterMoneyRoad("test asking");
}

// An operation a road completes in its own store is named once, with what the resolve completed
// and before what is still open, in the one message; outside a resolve the road is told to name
// it itself.
TEST_F(MoneyJournalTest, AnOperationARoadCompletedInItsOwnStoreIsNamedWithWhatTheResolveCompleted)
{
    TOpenMoneyOp given;
    given.Kind = "test store";
    given.KindText = "退回";
    given.DocumentNum = "P1";
    given.Money = 12.5;
    given.Time = "2026-03-02 10:00:00";
    given.Stage = TMoneyStage::Done;
    EXPECT_FALSE(CompletedOnTheRoad(given)) << "outside a resolve";
    TOpenMoneyOp open = given;
    open.DocumentNum = "P2";
    open.Stage = TMoneyStage::Unknown;
    RegisterMoneyRoad("test store", {[&given] { EXPECT_TRUE(CompletedOnTheRoad(given)); },
                                     [&open] { return std::vector<TOpenMoneyOp>{open}; }});
    testsupport::ScriptedPrompt prompt;
    prompt.Expect(testsupport::PromptKind::LongMessage,
                  "以下操作已核实完成：\n[退回]单号[P1]金额[12.50]时间[2026-03-02 10:00:00]\n"
                  "以下1笔资金操作结果尚未确认，系统将自动核实，请勿重复操作：\n[退回]单号[P2]金额[12.50]时间[2026-03-02 "
                  "10:00:00]");
    const TMoneySummary summary = ResolveAllMoneyRoads(journal, &prompt);
    UnregisterMoneyRoad("test store");
    ASSERT_EQ(summary.Completed.size(), 1u);
    EXPECT_EQ(summary.Completed[0].DocumentNum, "P1");
    EXPECT_EQ(summary.OpenText.find("P1"), std::string::npos) << summary.OpenText;
    EXPECT_TRUE(prompt.AllAnswered());
}

// The till promises to check by itself only what a resolver of its kind or road reads back; an
// operation nothing reads back is named as one the cashier has to have checked.
TEST_F(MoneyJournalTest, TheCashierIsPromisedAnAutomaticCheckOnlyOfWhatIsReadBack)
{
    RegisterMoneyRoad("test documents", {{}, [] {
                                             TOpenMoneyOp op;
                                             op.KindText = "其他收支";
                                             op.DocumentNum = "Q7";
                                             op.Money = 8.8;
                                             return std::vector<TOpenMoneyOp>{op};
                                         }});
    TMoneyEntry wallet = DepositEntry("W1", TMoneyStage::Unknown);
    wallet.Kind = "walletWithoutReadBack";
    journal.Write(wallet);
    journal.Write(DepositEntry("A1", TMoneyStage::Done));
    // the read-back cannot answer: the deposit stays open, for the resolver to try again
    server.PlanFault("CardRPC.readDeposit", {TenantFault::Kind::Http502});
    const std::string text = ResolveAllMoneyRoads(journal, nullptr).OpenText;
    UnregisterMoneyRoad("test documents");
    EXPECT_THAT(text, ::testing::StartsWith("以下3笔资金操作结果尚未确认，请勿重复操作："));
    EXPECT_THAT(text, HasSubstr("单号[A1]会员卡[8800123456]金额[50.00]时间[2026-03-02 10:30:00]（系统将自动核实）"));
    EXPECT_THAT(text, HasSubstr("单号[W1]会员卡[8800123456]金额[50.00]时间[2026-03-02 10:30:00]（系统无法自动核实，请核实后处理）"));
    EXPECT_THAT(text, HasSubstr("[其他收支]单号[Q7]金额[8.80]（系统无法自动核实，请核实后处理）"));
}

TEST_F(MoneyJournalTest, AnIcCardEntryWaitsForTheCardScreenAfterItsLocalSave)
{
    TMoneyEntry entry = DepositEntry("A1", TMoneyStage::Central);
    entry.CardSerial = "04A1B2C3";
    journal.Write(entry);
    EXPECT_EQ(ResolvePendingMoneyOps(journal).Pending, 1);
    EXPECT_EQ(TMoneyJournal::Read(journal.FileOf(cardop::kDeposit, "A1")).Stage, TMoneyStage::Local);
    EXPECT_EQ(LocalDeposits()->Count(), 1);
    EXPECT_EQ(ResolvePendingMoneyOps(journal).Pending, 1);
    EXPECT_EQ(LocalDeposits()->Count(), 1) << "stored once";
}

//! The authorisation dialog as the manager answers it: his own user once his password passed
//! and he holds the right asked for, nothing otherwise.
class ManagerAtTheDialog final : public IAuthorizer
{
public:
    std::shared_ptr<const model::TAppUser> RequestTempAuthorization(const std::string &resourceName,
                                                                    const std::string &action) override
    {
        asked.push_back(resourceName + "/" + action);
        return holdsTheRight ? manager : nullptr;
    }
    std::shared_ptr<model::TAppUser> manager = [] {
        auto user = std::make_shared<model::TAppUser>();
        user->AppUserName = "店长王";
        return user;
    }();
    bool holdsTheRight = true;
    std::vector<std::string> asked;
};

//! The till's operation log in its own database, as the program registers it, while a test runs.
struct TLocalDbServicesUntilTheEnd
{
    TLocalDbServicesUntilTheEnd() { localdb::RegisterLocalDbServices(); }
    ~TLocalDbServicesUntilTheEnd() { localdb::UnregisterLocalDbServices(); }
};

//! Takes a test's resolver of its kind away when the test ends, however it ends.
struct TResolverUntilTheEnd
{
    const char *Kind;
    ~TResolverUntilTheEnd() { UnregisterMoneyResolver(Kind); }
};

//! The manager's closing by hand of the one operation offered, found `finding`: every question
//! answered, the messages he was told.
std::vector<std::string> ToldClosingTheOneOfferedByHand(const TMoneyJournal &journal, const std::string &finding)
{
    using testsupport::PromptKind;
    ManagerAtTheDialog dialog;
    testsupport::ScriptedPrompt prompt;
    prompt.Expect(PromptKind::Confirm).Answer(true);
    prompt.Expect(PromptKind::ChooseText).Answer(finding);
    prompt.Expect(PromptKind::Confirm).Answer(true);
    prompt.Expect(PromptKind::Message);
    prompt.Expect(PromptKind::LongMessage);
    OfferClosingByHand(journal, prompt, &dialog);
    EXPECT_TRUE(prompt.AllAnswered());
    // between his confirm and what he is told the closing asks the peers: he sees it at work
    const std::vector<testsupport::PromptRecord> &shown = prompt.Shown();
    const auto kindAt = [&shown](PromptKind kind, std::size_t from) {
        return static_cast<std::size_t>(
            std::find_if(shown.begin() + static_cast<std::ptrdiff_t>(std::min(from, shown.size())), shown.end(),
                         [kind](const testsupport::PromptRecord &r) { return r.kind == kind; })
            - shown.begin());
    };
    const std::size_t confirmed = kindAt(PromptKind::Confirm, kindAt(PromptKind::ChooseText, 0));
    const std::size_t working = kindAt(PromptKind::ProgressStep, confirmed);
    EXPECT_LT(working, kindAt(PromptKind::Message, confirmed)) << "the closing at work is not shown";
    // its window is named by the kind and amount: a pay number of 32 characters runs out of it
    if (working < shown.size())
        EXPECT_THAT(shown[working].caption, ::testing::Not(HasSubstr("单号["))) << shown[working].caption;
    return prompt.Texts(PromptKind::Message);
}

//! A deposit the centre cannot be asked about (every read-back fails) stays named at every login
//! until a manager closes it with what he found: without the right nothing closes; with it the
//! finding is logged with its number and amount and who gave it; a payment found not taken
//! leaves the journal, kept aside with the finding and the manager, and the next login names
//! nothing of it; a deposit found held at the centre is not sent again on his word (the centre
//! may book a number twice) and waits, with his finding, for the centre's read-back, which
//! completes it once the centre answers.
TEST_F(MoneyJournalTest, AnOperationNoReadBackSettlesIsClosedByAManagerWithTheRightAndKeptAside)
{
    using testsupport::PromptKind;
    // the till's operation log goes to its own database, as the program registers it
    const TLocalDbServicesUntilTheEnd localDb;
    for (int i = 0; i < 40; ++i)
        server.PlanFault("CardRPC.readDeposit", {TenantFault::Kind::Http502});
    journal.Write(DepositEntry("H1", TMoneyStage::Done));
    journal.Write(DepositEntry("H2", TMoneyStage::Unknown));
    ManagerAtTheDialog dialog;
    const auto login = [this] {
        testsupport::ScriptedPrompt shown;
        shown.SetRequireAllAnswered(false);
        shown.Expect(testsupport::PromptKind::LongMessage);
        (void)ResolveAllMoneyRoads(journal, &shown);
        const std::vector<std::string> told = shown.Texts(testsupport::PromptKind::LongMessage);
        return told.empty() ? std::string() : told.front();
    };
    ASSERT_THAT(login(), HasSubstr("[卡存款]单号[H1]"));

    struct Case
    {
        const char *name;
        bool holdsTheRight;
        const char *closes; //!< the operation the manager closes; null: none
        const char *finding;
        const char *keptFinding;
        const char *effect; //!< what he is told the finding makes the till do, before he chooses it
        bool keptOpen;      //!< the finding waits for the centre's read-back
    };
    const Case cases[] = {
        {"a manager without the right", false, nullptr, nullptr, nullptr, nullptr, false},
        {"the money found moved", true, "H1", "资金已发生", "moved",
         "系统将待会员中心可查询、确认已保存后补记本机记录（未保存时按原单号[H1]补发），不会重复入账。", true},
        {"the money found not moved", true, "H2", "资金未发生", "notMoved", "系统将按未付款关闭该操作，不发送到会员中心。",
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dialog.holdsTheRight = c.holdsTheRight;
        dialog.asked.clear();
        testsupport::ScriptedPrompt prompt;
        prompt.Expect(PromptKind::Confirm).Answer(true);
        if (c.closes) {
            // each open operation in turn, named in its chooser's caption
            prompt.Expect(PromptKind::ChooseText).Answer(c.finding);
            prompt.Expect(PromptKind::Confirm).Answer(true);
            prompt.Expect(PromptKind::Message);
            // H2 left for now; then what is still open, and why
            if (std::string(c.closes) == "H1")
                prompt.Expect(PromptKind::ChooseText).Cancel();
            prompt.Expect(PromptKind::LongMessage);
        }
        OfferClosingByHand(journal, prompt, &dialog);
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(dialog.asked, std::vector<std::string>{"反结帐/查询"});
        if (!c.closes) {
            EXPECT_TRUE(ClosedByHandEntries(journal).empty());
            EXPECT_THAT(login(), HasSubstr("[卡存款]单号[H1]")) << "still named";
            continue;
        }
        const std::string number = c.closes;
        std::vector<testsupport::PromptRecord> choosers;
        std::copy_if(prompt.Shown().begin(), prompt.Shown().end(), std::back_inserter(choosers),
                     [](const testsupport::PromptRecord &r) { return r.kind == PromptKind::ChooseText; });
        ASSERT_FALSE(choosers.empty());
        EXPECT_THAT(choosers.front().caption, ::testing::AllOf(HasSubstr("手工关闭"), HasSubstr("[卡存款]单号[" + number + "]"),
                                                            HasSubstr("金额[50.00]")));
        EXPECT_EQ(choosers.front().text, "资金已发生|资金未发生");
        const std::string stillOpen = prompt.Texts(PromptKind::LongMessage).back();
        if (number == "H1")
            EXPECT_THAT(stillOpen, ::testing::AllOf(HasSubstr("以下资金操作仍未完成："), HasSubstr("单号[H2]"),
                                                    HasSubstr("（未手工关闭）"), HasSubstr("单号[H1]"),
                                                    HasSubstr("（已按[资金已发生]核实，待对方应答后由系统完成）")));
        else
            EXPECT_THAT(stillOpen, ::testing::AllOf(HasSubstr("以下资金操作仍未完成："), Not(HasSubstr("单号[H2]")),
                                                    HasSubstr("单号[H1]")));
        EXPECT_THAT(prompt.Texts(PromptKind::Confirm).back(),
                    ::testing::AllOf(HasSubstr("[卡存款]单号[" + number + "]"), HasSubstr("金额[50.00]"),
                                     HasSubstr(c.finding)));
        // what each finding will make the till do is told under the findings, before he chooses
        EXPECT_THAT(choosers.front().detail, HasSubstr(std::string(c.finding) + "：" + c.effect));
        if (c.keptOpen) {
            // nothing sent on his word: the deposit waits, with his finding, for the centre
            EXPECT_THAT(prompt.Texts(PromptKind::Message).front(),
                        HasSubstr("已按[资金已发生]核实，暂时无法完成，中心应答后由系统完成"));
            EXPECT_TRUE(fs::exists(journal.FileOf(cardop::kDeposit, number)));
            EXPECT_EQ(Calls("CardRPC.deposit"), 0u) << "sent again on a person's word";
            EXPECT_THAT(log.Lines, ::testing::Contains(::testing::AllOf(HasSubstr("单号[" + number + "]"),
                                                                        HasSubstr("金额[50.00]"),
                                                                        HasSubstr("已由[店长王]核实"),
                                                                        HasSubstr(c.finding))));
            EXPECT_THAT(login(), HasSubstr("单号[" + number + "]")) << "still named until the centre answers";
            continue;
        }
        EXPECT_THAT(prompt.Texts(PromptKind::Message).front(), HasSubstr("已由[店长王]手工关闭"));
        EXPECT_FALSE(fs::exists(journal.FileOf(cardop::kDeposit, number)));
        // the journal's record of it stays, marked as closed by hand
        const std::vector<TMoneyEntry> kept = ClosedByHandEntries(journal);
        const auto closed = std::find_if(kept.begin(), kept.end(),
                                         [&number](const TMoneyEntry &e) { return e.DocumentNum == number; });
        ASSERT_NE(closed, kept.end());
        const nlohmann::json details = nlohmann::json::parse(closed->Details);
        EXPECT_EQ(details.at("closedByHand").at("by"), "店长王");
        EXPECT_EQ(details.at("closedByHand").at("finding"), c.keptFinding);
        EXPECT_EQ(closed->RecordAs<model::TCardDeposit>()->DepositMoney, 50);
        EXPECT_EQ(ModeOf(journal.Folder() / "closedByHand" / journal.FileOf(cardop::kDeposit, number).filename()),
                  0600u);
        // logged with the number, the amount, the finding and who closed it
        EXPECT_EQ(log.Count("WARN", "手工关闭"), 1);
        EXPECT_THAT(log.Lines, ::testing::Contains(::testing::AllOf(
                                   HasSubstr("单号[" + number + "]"), HasSubstr("金额[50.00]"),
                                   HasSubstr("已由[店长王]手工关闭"), HasSubstr(c.finding))));
        long long posLogs = 0;
        Session() << "SELECT COUNT(*) FROM retail_pos_log WHERE retail_pos_log_order_no = :n "
                     "AND retail_pos_log_authorize = '店长王' AND retail_pos_log_type = '支付结果调整'",
            soci::use(number), soci::into(posLogs);
        EXPECT_EQ(posLogs, 1);
        EXPECT_THAT(login(), Not(HasSubstr("单号[" + number + "]"))) << "the next login no longer names it";
    }
    EXPECT_THAT(login(), HasSubstr("单号[H1]")) << "H1 waits for the centre";
    // once the centre answers it holds no H1 (he was wrong): H1 goes out once, under its number,
    // and the till's record follows the centre's; H2's payment, found not taken, closed with
    // nothing booked and nothing sent
    server.ClearFaults();
    EXPECT_THAT(login(), HasSubstr("单号[H1]")) << "completed, and named so";
    EXPECT_EQ(login(), "") << "nothing left to name";
    EXPECT_EQ(Calls("CardRPC.deposit"), 1u) << "H1 sent once, after the centre answered it held none";
    std::vector<std::string> booked;
    for (const fakecenter::PeerLedgerEntry &e :
         server.Tenant("4020").Ledger(fakecenter::cards::kCardLedger).EntriesOf("deposit"))
        booked.push_back(e.Key);
    EXPECT_EQ(booked, std::vector<std::string>{"H1"}) << "the centre holds what the till records";
    const auto deposits = LocalDeposits();
    ASSERT_EQ(deposits->Count(), 1);
    EXPECT_EQ((*deposits)[0]->DepositFid, "H1");
}

//! A manager who finds an operation not moved while the centre's read-back cannot tell never has
//! its record sent again on his word: a cash deposit or a renewal, which the centre may book twice
//! under one number, waits for a read-back that answers. The operation stays open with his
//! finding, and once the centre answers the login completes it once from what the centre holds.
TEST_F(MoneyJournalTest, AFindingOfNothingMovedNeverHasTheCentreBookItTwice)
{
    const auto renewal = [](const char *fid) {
        auto record = std::make_unique<model::TRelatCard>();
        record->RelatCardFid = fid;
        record->SystemBookCode = "4020";
        record->BranchNum = 5;
        record->RelatCardCustNum = 17;
        record->RelatCardPrintedNum = "8800123456";
        record->RelatCardMoney = 20;
        record->RelatCardPaymentTypeName = "现金";
        record->ShiftTableBizday = "20260302";
        record->ShiftTableNum = 1;
        TMoneyEntry entry;
        entry.Kind = cardop::kRenewal;
        entry.DocumentNum = fid;
        entry.CardUserNum = 17;
        entry.Stage = TMoneyStage::Done;
        entry.Time = "2026-03-02 10:30:00";
        entry.Records.push_back(std::move(record));
        return entry;
    };
    struct Case
    {
        const char *name;
        const char *kind;
        const char *fid;
        bool booked;           // the centre holds it (the reply was lost)
        const char *readBack;  // the centre's read that cannot answer
        const char *post;      // the centre's method that books it
        std::size_t sentOnTheFinding;
    };
    const Case cases[] = {
        {"a cash deposit booked, wrongly found not moved", cardop::kDeposit, "W1", true, "CardRPC.readDeposit",
         "CardRPC.deposit", 0},
        {"a cash deposit never booked, found not moved", cardop::kDeposit, "W2", false, "CardRPC.readDeposit",
         "CardRPC.deposit", 0},
        {"a renewal booked, wrongly found not moved", cardop::kRenewal, "R1", true, "CardRPC.findRelatCardByCardUserNum",
         "CardRPC.relat", 0},
        {"a renewal never booked, found not moved", cardop::kRenewal, "R2", false, "CardRPC.findRelatCardByCardUserNum",
         "CardRPC.relat", 0},
    };
    double balance = Balance();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const bool deposit = c.kind == std::string(cardop::kDeposit);
        TMoneyEntry entry = deposit ? DepositEntry(c.fid, TMoneyStage::Done) : renewal(c.fid);
        journal.Write(entry);
        if (c.booked) {
            const auto member = services::rpc::CoMemberRpcService::Create(*callers);
            if (deposit)
                (void)member->Deposit(*entry.RecordAs<model::TCardDeposit>());
            else
                (void)member->Relat(*entry.RecordAs<model::TRelatCard>());
        }
        // a deposit is booked by its first send, or once the centre answered it holds none
        const double held = deposit && c.booked ? balance + 50 : balance;
        const std::size_t sent = Calls(c.post);
        for (int i = 0; i < 4; ++i)
            server.PlanFault(c.readBack, {TenantFault::Kind::Http502});
        const std::vector<TOpenMoneyOp> open = HandClosableMoneyOps(journal);
        ASSERT_EQ(open.size(), 1u);
        EXPECT_EQ(CloseMoneyOpByHand(journal, open.front().JournalFile, EHandFinding::NotMoved, "店长王"),
                  EHandClosed::FindingKept)
            << "kept open with his finding while the centre cannot tell";
        EXPECT_EQ(Calls(c.post) - sent, c.sentOnTheFinding);
        EXPECT_DOUBLE_EQ(Balance(), held) << "the card credited once";

        server.ClearFaults();
        (void)ResolvePendingMoneyOps(journal);
        EXPECT_TRUE(journal.Files().empty()) << "completed once the centre answers";
        std::size_t ofIt = 0;
        for (const fakecenter::PeerLedgerEntry &e :
             server.Tenant("4020").Ledger(fakecenter::cards::kCardLedger).EntriesOf(deposit ? "deposit" : "relat"))
            ofIt += e.Key == c.fid ? 1 : 0;
        EXPECT_EQ(ofIt, 1u) << "booked at the centre once";
        if (deposit) {
            balance += 50;
            EXPECT_DOUBLE_EQ(Balance(), balance);
        }
    }
    EXPECT_EQ(LocalDeposits()->Count(), 2) << "the till holds each deposit once";
    for (const char *kind : {cardop::kRenewal, cardop::kReplace})
        UnregisterMoneyResolver(kind);
}

//! A manager's finding on a card deposit whose post to the centre is the money itself, while the
//! centre's read-back cannot tell, sends nothing again: nothing in the centre's contract says it
//! refuses a second deposit under one number, and this centre books one. Either finding, right or
//! wrong, waits with the deposit open and named with it; once the centre answers, the login
//! completes it from what the centre holds: posted under its number only where the centre holds
//! none, booked once, the card credited once, the till's record once.
TEST_F(MoneyJournalTest, AFindingOnADepositSendsNothingAgainOnACentreThatBooksANumberTwice)
{
    server.SetBooksRepeatedNumbers(true);
    struct Case
    {
        const char *name;
        const char *fid;
        bool booked; // the centre holds it (the reply was lost)
        EHandFinding finding;
    };
    const Case cases[] = {
        {"booked behind a lost reply, found moved", "M1", true, EHandFinding::Moved},
        {"never booked, wrongly found moved", "M2", false, EHandFinding::Moved},
        {"booked behind a lost reply, wrongly found not moved", "M3", true, EHandFinding::NotMoved},
        {"never booked, found not moved", "M4", false, EHandFinding::NotMoved},
    };
    double balance = Balance();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TMoneyEntry entry = DepositEntry(c.fid, TMoneyStage::Done);
        journal.Write(entry);
        if (c.booked) {
            (void)services::rpc::CoMemberRpcService::Create(*callers)->Deposit(*entry.RecordAs<model::TCardDeposit>());
            balance += 50;
        }
        const std::size_t sent = Calls("CardRPC.deposit");
        for (int i = 0; i < 4; ++i)
            server.PlanFault("CardRPC.readDeposit", {TenantFault::Kind::Http502});
        const std::vector<TOpenMoneyOp> open = HandClosableMoneyOps(journal);
        ASSERT_EQ(open.size(), 1u);
        std::string told;
        EXPECT_EQ(CloseMoneyOpByHand(journal, open.front().JournalFile, c.finding, "店长王", &told),
                  EHandClosed::FindingKept);
        EXPECT_EQ(Calls("CardRPC.deposit"), sent) << "sent again on a person's word";
        EXPECT_DOUBLE_EQ(Balance(), balance);
        EXPECT_EQ(LocalDeposits()->Count(), 0) << "recorded on a person's word";
        EXPECT_TRUE(HandClosableMoneyOps(journal).empty()) << "his finding is not asked again";

        server.ClearFaults();
        (void)ResolvePendingMoneyOps(journal);
        EXPECT_TRUE(journal.Files().empty()) << "completed once the centre answers";
        std::size_t ofIt = 0;
        for (const fakecenter::PeerLedgerEntry &e :
             server.Tenant("4020").Ledger(fakecenter::cards::kCardLedger).EntriesOf("deposit"))
            ofIt += e.Key == c.fid ? 1 : 0;
        EXPECT_EQ(ofIt, 1u) << "booked at the centre once";
        EXPECT_EQ(Calls("CardRPC.deposit") - sent, c.booked ? 0u : 1u) << "posted only where the centre held none";
        if (!c.booked)
            balance += 50;
        EXPECT_DOUBLE_EQ(Balance(), balance) << "the card credited once";
        const auto deposits = LocalDeposits();
        ASSERT_EQ(deposits->Count(), 1);
        EXPECT_EQ((*deposits)[0]->DepositFid, c.fid);
        Session() << "DELETE FROM card_deposit";
    }
}

//! A deposit the centre booked behind a lost reply while shift 1 was open, found by hand after the
//! cashier closed that shift: the centre keeps it under shift 1, the till books its copy into the
//! shift open now. Matched with the deposit as it was first sent (its number, card and money,
//! whatever shift either names), it completes once the centre answers, with nothing sent again:
//! after a finding either way, and from the entry an earlier version of the till left (its record
//! already moved into the open shift, and sent again there, which the centre refused).
TEST_F(MoneyJournalTest, ADepositFoundByHandAfterItsShiftClosedCompletesIntoTheOpenShift)
{
    struct Case
    {
        const char *name;
        const char *fid;
        std::optional<EHandFinding> finding; //!< none: the entry as an earlier version left it
    };
    const Case cases[] = {
        {"found moved", "S1", EHandFinding::Moved},
        {"found not moved (wrong)", "S2", EHandFinding::NotMoved},
        {"left moved into the open shift and refused there", "S3", std::nullopt},
    };
    const auto shift = [](int num) {
        auto open = std::make_shared<model::TShiftTable>();
        open->BookCode = "4020";
        open->BranchNum = 5;
        open->ShiftTableBizday = "20260302";
        open->ShiftTableNum = num;
        return open;
    };
    double balance = Balance();
    int stored = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        state->Shift = shift(1);
        TMoneyEntry entry = DepositEntry(c.fid, TMoneyStage::Done);
        journal.Write(entry);
        (void)services::rpc::CoMemberRpcService::Create(*callers)->Deposit(*entry.RecordAs<model::TCardDeposit>());
        balance += 50;
        // the cashier closes shift 1 and opens shift 2 while the centre cannot be read
        state->Shift = shift(2);
        for (int i = 0; i < 4; ++i)
            server.PlanFault("CardRPC.readDeposit", {TenantFault::Kind::Http502});
        if (c.finding) {
            const std::vector<TOpenMoneyOp> open = HandClosableMoneyOps(journal);
            ASSERT_EQ(open.size(), 1u);
            EXPECT_EQ(CloseMoneyOpByHand(journal, open.front().JournalFile, *c.finding, "店长王"),
                      EHandClosed::FindingKept);
        } else {
            TMoneyEntry left = TMoneyJournal::Read(journal.FileOf(cardop::kDeposit, c.fid));
            left.RecordAs<model::TCardDeposit>()->ShiftTableNum = 2;
            left.Details = R"({"closedByHand":{"finding":"moved","by":"店长王","time":"2026-03-02 18:00:00",)"
                           R"("answered":true},"bookedIntoShift":"原班次已交班，已计入当前班次[20260302-2]"})";
            journal.Write(left);
        }
        const std::size_t sent = Calls("CardRPC.deposit");

        server.ClearFaults();
        const TMoneySummary first = ResolvePendingMoneyOps(journal);
        EXPECT_EQ(first.Pending, 0);
        EXPECT_TRUE(journal.Files().empty()) << "completed once the centre answers";
        EXPECT_EQ(Calls("CardRPC.deposit"), sent) << "the centre held it: nothing is sent again";
        EXPECT_DOUBLE_EQ(Balance(), balance) << "the card credited once";
        const auto deposits = LocalDeposits();
        ASSERT_EQ(deposits->Count(), ++stored);
        const model::TCardDeposit *copy = nullptr;
        for (int i = 0; i < deposits->Count(); ++i)
            if ((*deposits)[i]->DepositFid == c.fid)
                copy = (*deposits)[i];
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->ShiftTableNum, 2) << "the till's copy counts in the shift open now";
        EXPECT_DOUBLE_EQ(copy->DepositMoney, 50);
    }
}

//! Before he confirms a finding the manager is told what it will make the till do on the card
//! operation's road: a payment in flight found not taken is reversed under its pay number first;
//! a deposit, found either way, waits for the centre's read-back, and goes out again under its
//! number only where the centre holds none; a renewal waits for a read-back that proves the centre
//! holds none.
TEST_F(MoneyJournalTest, TheClosingSaysWhatEachFindingWillMakeTheTillDo)
{
    TMoneyEntry paidOnline = DepositEntry("E1", TMoneyStage::Unknown);
    paidOnline.Kind = cardop::kRenewal;
    paidOnline.Peer = cardpeer::kOnlinePayment;
    paidOnline.PaymentRef = "CE1";
    TMoneyEntry renewal = DepositEntry("E2", TMoneyStage::Done);
    renewal.Kind = cardop::kRenewal;
    const TMoneyEntry deposit = DepositEntry("E3", TMoneyStage::Done);
    struct Case
    {
        const TMoneyEntry &entry;
        EHandFinding finding;
        const char *effect;
    };
    const Case cases[] = {
        {paidOnline, EHandFinding::NotMoved,
         "系统将先按付款单号[CE1]撤销该笔付款（顾客已付的款项原路退回），撤销成功后关闭；撤销未确认时该操作保持未完成。"},
        {paidOnline, EHandFinding::Moved, "系统将按顾客已付款完成该操作，并补记到会员中心。"},
        {renewal, EHandFinding::NotMoved, "系统将待会员中心可查询、确认未保存后再补发，不会重复发送。"},
        {deposit, EHandFinding::NotMoved,
         "系统将待会员中心可查询、确认未保存后按原单号[E3]补发（已保存时补记本机记录），不会重复入账。"},
        {deposit, EHandFinding::Moved,
         "系统将待会员中心可查询、确认已保存后补记本机记录（未保存时按原单号[E3]补发），不会重复入账。"},
        {renewal, EHandFinding::Moved, "系统将按会员中心已保存补记本机记录，不再发送。"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry.DocumentNum + HandFindingText(c.finding));
        EXPECT_EQ(HandFindingEffectText(c.entry, c.finding), c.effect);
    }
}

//! An operation the till can still settle by itself is read back first: the manager's closing
//! finds it settled and closes nothing by hand.
TEST_F(MoneyJournalTest, AnOperationStillReadableBackIsReadBackBeforeAPersonClosesIt)
{
    journal.Write(DepositEntry("H3", TMoneyStage::Done));
    const std::vector<TOpenMoneyOp> open = HandClosableMoneyOps(journal);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(CloseMoneyOpByHand(journal, open.front().JournalFile, EHandFinding::NotMoved, "店长王"),
              EHandClosed::SettledByReadBack);
    EXPECT_DOUBLE_EQ(Balance(), 150) << "booked by its read-back, as the login would have";
    EXPECT_EQ(LocalDeposits()->Count(), 1);
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_TRUE(ClosedByHandEntries(journal).empty());
    EXPECT_EQ(CloseMoneyOpByHand(journal, open.front().JournalFile, EHandFinding::NotMoved, "店长王"),
              EHandClosed::NotOpen);
}

//! A finding kept when the till stopped before the closing's own resolve is taken by the next
//! resolve, once: the road that took it and still waits for its peer (the centre's record after
//! the money) has it marked answered, so that a later resolve gives it to no other read-back; a
//! finding no road took leaves the operation for the manager to close again.
TEST_F(MoneyJournalTest, AFindingTakenAtALoginAnswersOneReadBackOnly)
{
    const TLocalDbServicesUntilTheEnd localDb;
    constexpr const char *kKind = "findingTest";
    TMoneyEntry entry = DepositEntry("F1", TMoneyStage::InFlight);
    entry.Kind = kKind;
    entry.Details = R"({"closedByHand":{"finding":"moved","by":"店长王","time":"2026-12-31 10:00:00"}})";
    journal.Write(entry);
    const fs::path file = journal.FileOf(kKind, "F1");

    // the money's own read-back, then the centre's record of it
    std::optional<bool> money;
    std::vector<services::EHeld> records;
    RegisterMoneyResolver(kKind, [&](TMoneyEntry &, const TMoneyJournal &) {
        if (services::ReadBack([&] { return money; }) != services::EHeld::Held)
            return TMoneyResolution::Pending;
        records.push_back(services::ReadBack([] { return std::optional<bool>(); }));
        return TMoneyResolution::Pending;
    });
    (void)ResolvePendingMoneyOps(journal);
    EXPECT_EQ(records, std::vector<services::EHeld>{services::EHeld::CannotTell})
        << "the finding answered the money's read-back, and only that";
    EXPECT_TRUE(HandFindingAnswered(TMoneyJournal::Read(file)));
    EXPECT_TRUE(HandClosableMoneyOps(journal).empty()) << "taken: the road finishes it";
    // the closing the stop cut short is logged as it would have been, with who found what
    EXPECT_EQ(log.Count("WARN", "已由[店长王]手工关闭"), 1);
    long long posLogs = 0;
    Session() << "SELECT COUNT(*) FROM retail_pos_log WHERE retail_pos_log_order_no = 'F1' "
                 "AND retail_pos_log_authorize = '店长王' AND retail_pos_log_type = '支付结果调整'",
        soci::into(posLogs);
    EXPECT_EQ(posLogs, 1);

    // the channel answers by itself now; the centre still cannot tell
    money = true;
    (void)ResolvePendingMoneyOps(journal);
    EXPECT_EQ(records.back(), services::EHeld::CannotTell) << "the finding is of the money, not of the record";

    // a road that has no use for a finding: it stays unanswered and closable again
    entry.DocumentNum = "F2";
    journal.Write(entry);
    RegisterMoneyResolver(kKind, [](TMoneyEntry &, const TMoneyJournal &) { return TMoneyResolution::Pending; });
    (void)ResolvePendingMoneyOps(journal);
    EXPECT_FALSE(HandFindingAnswered(TMoneyJournal::Read(journal.FileOf(kKind, "F2"))));
    // (while its road reads F1 back: with no road left, only a person's finding settles it)
    const std::vector<TOpenMoneyOp> closable = HandClosableMoneyOps(journal);
    UnregisterMoneyResolver(kKind);
    ASSERT_EQ(closable.size(), 1u);
    EXPECT_EQ(closable.front().JournalFile, journal.FileOf(kKind, "F2"));
}

//! A reversal's step found given back is finished by the reversal done again from the transaction
//! query (its step proved there first), never by the system once the centre answers: the manager
//! is told so.
TEST_F(MoneyJournalTest, AReversalStepFoundGivenBackIsToldToBeFinishedByTheReversalDoneAgain)
{
    const TLocalDbServicesUntilTheEnd localDb;
    const TReversalJournal reversals(journal.Folder().parent_path());
    reversals.Open("V7", "2026-03-02 10:30:00");
    reversals.Mark("V7", {"微信支付", "微信支付", "PAY-7", "RV-7", 5.20, TMoneyStage::Unknown});
    RegisterMoneyResolver(moneykind::kReversal,
                          ReversalResolver([](const std::string &, const std::string &) {
                              return services::TPeerOutcome::Unknown("回查失败");
                          },
                                           [](const std::string &) { return false; }, pool.get()));
    const TResolverUntilTheEnd unregisterKind{moneykind::kReversal};
    const std::vector<std::string> told = ToldClosingTheOneOfferedByHand(journal, "资金已发生");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_THAT(told.front(), ::testing::AllOf(HasSubstr("单号[V7]"), HasSubstr("再次【反结账】完成"),
                                               ::testing::Not(HasSubstr("由系统完成"))));
}

//! An unfinished reversal is named with what went back, what is still to be read back and the
//! cash still to hand back: a sale with no cash share names no cash; an entry that keeps no cash
//! share (an older till's) says its cash may still be owed.
TEST_F(MoneyJournalTest, AnUnfinishedReversalNamesTheCashToHandBackOnlyWhereThereIsSome)
{
    const TReversalJournal reversals(journal.Folder().parent_path());
    struct Case
    {
        const char *order;
        std::optional<double> cash; //!< none: an entry without its cash share
        const char *note;
    };
    const Case cases[] = {
        {"C1", 0.0, "（退回结果待核实：微信支付 5.20）"},
        {"C2", 14.60, "（退回结果待核实：微信支付 5.20；现金[14.60]尚未退还顾客）"},
        {"C3", std::nullopt, "（退回结果待核实：微信支付 5.20；现金尚未退还）"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.order);
        reversals.Open(c.order, "2026-03-02 10:30:00", c.cash.value_or(0));
        reversals.Mark(c.order, {"微信支付", "微信支付", "PAY", "RV", 5.20, TMoneyStage::Unknown});
        TMoneyEntry entry = TMoneyJournal::Read(journal.FileOf(moneykind::kReversal, c.order));
        if (!c.cash) {
            entry.Details.clear();
            journal.Write(entry);
        }
        EXPECT_EQ(UnfinishedReversalOp(entry).Note, c.note);
    }
}

//! A reversal of several channels is named as one line, and offered for a finding step by step:
//! the manager's finding of one step answers that step's read-back and no other, the step he left
//! is offered alone, and a later resolve gives it nothing of his finding. A step he finds not given
//! back keeps his finding and waits for its own read-back (a channel's refund is taken back by no
//! one): never offered again, read back at every later resolve, the reversal named meanwhile.
TEST_F(MoneyJournalTest, AReversalIsOfferedStepByStepAndAFindingAnswersItsOwnStepAlone)
{
    const TReversalJournal reversals(journal.Folder().parent_path());
    reversals.Open("V5", "2026-03-02 10:30:00");
    reversals.Mark("V5", {"微信支付", "微信支付", "PAY-5", "RV-5A", 10, TMoneyStage::Unknown});
    reversals.Mark("V5", {"支付宝", "支付宝", "PAY-5", "RV-5B", 8.80, TMoneyStage::Unknown});
    std::vector<std::string> asked;
    RegisterMoneyResolver(moneykind::kReversal,
                          ReversalResolver(
                              [&asked](const std::string &, const std::string &refund) {
                                  asked.push_back(refund);
                                  return services::TPeerOutcome::Unknown("回查失败");
                              },
                              [](const std::string &) { return false; }, pool.get()));
    const auto stages = [&] {
        std::vector<TMoneyStage> found;
        for (const TReversalStep &step : reversals.Find("V5"))
            found.push_back(step.Stage);
        return found;
    };
    ASSERT_EQ(OpenMoneyOps(journal).size(), 1u) << "named as one reversal to finish";
    const std::vector<TOpenMoneyOp> steps = HandClosableMoneyOps(journal);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[1].KindText, "反结账支付宝退款");
    EXPECT_DOUBLE_EQ(steps[1].Money.value_or(0), 8.80);
    EXPECT_NE(steps[0].Step, steps[1].Step);
    EXPECT_EQ(CloseMoneyOpByHand(journal, steps[1], EHandFinding::Moved, "店长王"), EHandClosed::FindingKept);
    EXPECT_EQ(stages(), (std::vector<TMoneyStage>{TMoneyStage::Unknown, TMoneyStage::Done}));
    std::vector<TOpenMoneyOp> left = HandClosableMoneyOps(journal);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.front().Step, steps[0].Step);
    (void)ResolvePendingMoneyOps(journal);
    EXPECT_EQ(stages(), (std::vector<TMoneyStage>{TMoneyStage::Unknown, TMoneyStage::Done}))
        << "his finding of the second answers nothing of the first";
    EXPECT_EQ(asked.back(), "RV-5A");

    std::string told;
    EXPECT_EQ(CloseMoneyOpByHand(journal, left.front(), EHandFinding::NotMoved, "店长王", &told),
              EHandClosed::FindingKept);
    EXPECT_EQ(told, kNotMovedWaitsForItsReadBackText);
    EXPECT_EQ(stages(), (std::vector<TMoneyStage>{TMoneyStage::Unknown, TMoneyStage::Done}));
    EXPECT_TRUE(HandClosableMoneyOps(journal).empty());
    asked.clear();
    (void)ResolvePendingMoneyOps(journal);
    EXPECT_EQ(asked, (std::vector<std::string>{"RV-5A"})) << "read back again, never answered by his word";
    EXPECT_EQ(stages(), (std::vector<TMoneyStage>{TMoneyStage::Unknown, TMoneyStage::Done}));
    EXPECT_EQ(OpenMoneyOps(journal).size(), 1u);
    UnregisterMoneyResolver(moneykind::kReversal);
}

//! A finding of nothing moved on a kind whose peer can take nothing back is kept and taken by no
//! road: the entry stays open, is never offered again, and its read-back decides it. Once the
//! read-back found the money moved and the entry waits only for a later step of its own, the
//! manager's last list names it as settled by the till, never as settled by his finding.
TEST_F(MoneyJournalTest, AFindingOfNothingMovedWaitsForTheReadBackWhereThePeerCanTakeNothingBack)
{
    using testsupport::PromptKind;
    const TLocalDbServicesUntilTheEnd localDb;
    constexpr const char *kKind = "takesNothingBackTest";
    constexpr const char *kOther = "otherTest";
    RegisterNotMovedWaitsForItsReadBack(kKind);
    TMoneyEntry paid = DepositEntry("P1", TMoneyStage::Unknown);
    paid.Kind = kKind;
    journal.Write(paid);
    TMoneyEntry other = DepositEntry("P2", TMoneyStage::Unknown);
    other.Kind = kOther;
    journal.Write(other);
    // the peer's read-back: cannot tell until it answers; held, the entry waits for a later step
    bool peerAnswers = false;
    RegisterMoneyResolver(kKind, [&](TMoneyEntry &entry, const TMoneyJournal &j) {
        if (entry.Stage == TMoneyStage::Done)
            return TMoneyResolution::Pending;
        const services::EHeld held =
            services::ReadBack([&] { return peerAnswers ? std::optional<bool>(true) : std::optional<bool>(); });
        if (held == services::EHeld::Held)
            j.Mark(entry, TMoneyStage::Done);
        return held == services::EHeld::NotHeld ? TMoneyResolution::Done : TMoneyResolution::Pending;
    });
    RegisterMoneyResolver(kOther, [](TMoneyEntry &, const TMoneyJournal &) {
        return services::ReadBack([] { return std::optional<bool>(); }) == services::EHeld::CannotTell
                   ? TMoneyResolution::Pending
                   : TMoneyResolution::Done;
    });
    RegisterMoneyOpenNamer(kKind, [](const TMoneyEntry &entry) {
        return entry.Stage == TMoneyStage::Done ? std::vector<TOpenMoneyOp>{} : std::vector<TOpenMoneyOp>{MoneyOpOf(entry)};
    });

    // the manager is told so before he confirms; of a step no call reads back it is not so
    EXPECT_EQ(HandFindingEffectText(paid, EHandFinding::NotMoved), kNotMovedWaitsForItsReadBackText);
    EXPECT_EQ(HandFindingEffectText(paid, EHandFinding::NotMoved, false), "");
    std::string told;
    EXPECT_EQ(CloseMoneyOpByHand(journal, journal.FileOf(kKind, "P1"), EHandFinding::NotMoved, "店长王", &told),
              EHandClosed::FindingKept);
    EXPECT_EQ(told, kNotMovedWaitsForItsReadBackText);
    EXPECT_TRUE(fs::exists(journal.FileOf(kKind, "P1"))) << "nothing closed on his word";
    EXPECT_EQ(HandFindingOf(TMoneyJournal::Read(journal.FileOf(kKind, "P1"))), services::EHeld::NotHeld);
    const std::vector<TOpenMoneyOp> closable = HandClosableMoneyOps(journal);
    ASSERT_EQ(closable.size(), 1u) << "never offered again";
    EXPECT_EQ(closable.front().DocumentNum, "P2");

    // the peer answers: the money moved, whatever he found
    peerAnswers = true;
    (void)ResolvePendingMoneyOps(journal);
    EXPECT_EQ(TMoneyJournal::Read(journal.FileOf(kKind, "P1")).Stage, TMoneyStage::Done);
    ManagerAtTheDialog dialog;
    testsupport::ScriptedPrompt prompt;
    prompt.Expect(PromptKind::Confirm).Answer(true);
    prompt.Expect(PromptKind::ChooseText).Cancel(); // P2 left
    prompt.Expect(PromptKind::LongMessage);
    OfferClosingByHand(journal, prompt, &dialog);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_THAT(prompt.Texts(PromptKind::LongMessage).back(),
                ::testing::AllOf(HasSubstr("单号[P1]"), HasSubstr("已由系统核实"), ::testing::Not(HasSubstr("资金未发生"))));
    UnregisterMoneyResolver(kKind);
    UnregisterMoneyResolver(kOther);
}

//! A finding its road took whose peer then refused the operation again leaves it for a person to
//! find again: the manager is told so, never that the system will finish it once the centre
//! answers.
TEST_F(MoneyJournalTest, AFindingTheRoadTookThatItsPeerRefusedAgainIsToldAsAPersonsToFindAgain)
{
    const TLocalDbServicesUntilTheEnd localDb;
    constexpr const char *kKind = "refusedAgainTest";
    const TResolverUntilTheEnd unregisterKind{kKind};
    // the road: its read-back cannot tell; on "资金未发生" it sends again and the centre refuses,
    // which only a person can settle
    RegisterMoneyResolver(kKind, [](TMoneyEntry &entry, const TMoneyJournal &j) {
        if (entry.Stage == TMoneyStage::Refused)
            return TMoneyResolution::Pending;
        if (services::ReadBack([] { return std::optional<bool>(); }) == services::EHeld::NotHeld) {
            entry.LastError = "中心拒绝：积分不足";
            j.Mark(entry, TMoneyStage::Refused);
        }
        return TMoneyResolution::Pending;
    });
    RegisterMoneyOpenNamer(kKind, [](const TMoneyEntry &entry) {
        TOpenMoneyOp op = MoneyOpOf(entry);
        op.ReadBackByItself = entry.Stage != TMoneyStage::Refused;
        return std::vector<TOpenMoneyOp>{op};
    });
    TMoneyEntry points = DepositEntry("R1", TMoneyStage::Unknown);
    points.Kind = kKind;
    journal.Write(points);

    const std::vector<std::string> told = ToldClosingTheOneOfferedByHand(journal, "资金未发生");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_THAT(told.front(), ::testing::AllOf(HasSubstr("单号[R1]"), HasSubstr("需再次人工核实"),
                                               ::testing::Not(HasSubstr("中心应答后由系统完成"))));
    EXPECT_EQ(HandClosableMoneyOps(journal).size(), 1u) << "offered to a person again";
}

//! A check's record that is cut, foreign or names a path outside its folder is left as it is and
//! logged: the login goes on, nothing outside the folder is read or removed.
TEST_F(MoneyJournalTest, ABrokenCheckOfAFindingIsLeftAndTheLoginGoesOn)
{
    const fs::path folder = FindingChecksFolder(journal);
    fs::create_directories(folder);
    // an open operation of the till's own journal, which a check's record must never reach
    journal.Write(DepositEntry("O1", TMoneyStage::Unknown));
    const fs::path outside = journal.FileOf(cardop::kDeposit, "O1");
    const std::string outsideName = "../../../" + outside.filename().string();
    const struct
    {
        const char *name;
        const char *text;
    } broken[] = {
        {"cut.finding", "{\"entry\":\"a.cardop\",\"readB"},
        {"foreign.finding", "[1,2,3]"},
    };
    for (const auto &b : broken)
        std::ofstream(folder / b.name) << b.text;
    std::ofstream(folder / "outside.finding")
        << "{\"entry\":\"" + outsideName + "\",\"readBack\":0,\"found\":\"moved\"}";
    EXPECT_EQ(CheckFindingsAgainstTheirPeers(journal), "");
    for (const auto &b : broken)
        EXPECT_TRUE(fs::exists(folder / b.name)) << b.name;
    EXPECT_TRUE(fs::exists(folder / "outside.finding"));
    ASSERT_TRUE(fs::exists(outside)) << "nothing outside the checks' folder is touched";
    EXPECT_EQ(TMoneyJournal::Read(outside).Stage, TMoneyStage::Unknown);
    EXPECT_EQ(FindingChecksKept(journal), 3u);
}

//! A finding that the money moved stands only until the peer can answer. The road acts on it at
//! the closing (its record kept at the till); every later login reads the one read-back his
//! finding stood in for once more, and no other: while the peer cannot tell nothing more is done
//! and nothing is named; once it holds what he found nothing is done again; once it answers
//! otherwise the road takes that answer's path over what it did (here: the record sent under its
//! number, the till's own record left as it is), and the login names the difference once, with the
//! number, the amount and who found it, written to the operation log.
TEST_F(MoneyJournalTest, AFindingThatTheMoneyMovedIsCheckedAgainstThePeerOnceItCanAnswer)
{
    const TLocalDbServicesUntilTheEnd localDb;
    constexpr const char *kKind = "checkedFindingTest";
    const TResolverUntilTheEnd unregisterKind{kKind};
    const auto posLogs = [this](const std::string &number) {
        long long rows = 0;
        Session() << "SELECT COUNT(*) FROM retail_pos_log WHERE retail_pos_log_order_no = :n "
                     "AND retail_pos_log_type = '支付结果调整'",
            soci::use(number), soci::into(rows);
        return rows;
    };
    struct Case
    {
        const char *name;
        bool centreHolds; //!< what the peer holds behind the lost reply (he found it held)
    };
    for (const Case &c : {Case{"he was right", true}, Case{"he was wrong", false}}) {
        SCOPED_TRACE(c.name);
        const std::string number = c.centreHolds ? "F1" : "F2";
        // the road: the customer's payment read back first (it answers), then the centre's record
        // (its read-back fails until `answers`); held, the till keeps its record; not held, the
        // record is sent under its number, then kept at the till unless it is there already
        bool answers = false;
        bool booked = c.centreHolds;
        int sends = 0;
        int tillRecords = 0;
        RegisterMoneyResolver(kKind, [&](TMoneyEntry &, const TMoneyJournal &) {
            if (services::ReadBack([] { return std::optional<bool>(true); }) != services::EHeld::Held)
                return TMoneyResolution::Pending;
            const services::EHeld held = services::ReadBack(
                [&] { return answers ? std::optional<bool>(booked) : std::optional<bool>(); });
            if (held == services::EHeld::CannotTell)
                return TMoneyResolution::Pending;
            if (held == services::EHeld::NotHeld) {
                ++sends;
                booked = true;
            }
            if (tillRecords == 0)
                ++tillRecords;
            return TMoneyResolution::Completed;
        });
        TMoneyEntry paid = DepositEntry(number.c_str(), TMoneyStage::Unknown);
        paid.Kind = kKind;
        journal.Write(paid);

        std::string toldAtTheClosing;
        EXPECT_EQ(CloseMoneyOpByHand(journal, journal.FileOf(kKind, number), EHandFinding::Moved, "店长王",
                                     &toldAtTheClosing),
                  EHandClosed::Closed);
        EXPECT_EQ(toldAtTheClosing, std::string("系统已按核实结果完成该操作的记录。") + kCheckedOnceThePeerAnswersText);
        EXPECT_EQ(tillRecords, 1) << "the road acted on his finding";
        EXPECT_EQ(sends, 0);
        const long long loggedAtTheClosing = posLogs(number);

        const auto login = [&](bool tells = false) {
            testsupport::ScriptedPrompt prompt;
            if (tells)
                prompt.Expect(testsupport::PromptKind::LongMessage).Answer(true);
            (void)ResolveAllMoneyRoads(journal, &prompt);
            const std::vector<std::string> told = prompt.Texts(testsupport::PromptKind::LongMessage);
            return told.empty() ? std::string() : told.front();
        };
        // the peer cannot tell yet: nothing done, nothing named, the check kept
        EXPECT_EQ(login(), "");
        EXPECT_EQ(FindingChecksKept(journal), 1u);
        EXPECT_TRUE(HandClosableMoneyOps(journal).empty()) << "no open operation for a person";
        EXPECT_EQ(sends, 0);

        answers = true;
        const std::string told = login(!c.centreHolds);
        if (c.centreHolds) {
            EXPECT_EQ(told, "") << "nothing to name where the peer holds what he found";
            EXPECT_EQ(sends, 0) << "nothing done again";
            EXPECT_EQ(posLogs(number), loggedAtTheClosing);
        } else {
            EXPECT_EQ(told, "以下操作经对方核实与人工核实结果不符，系统已按对方结果处理：\n[" + std::string(kKind)
                                + "]单号[F2]会员卡[8800123456]金额[50.00]时间[2026-03-02 10:30:00]："
                                  "[店长王]核实为资金已发生，对方核实为资金未发生");
            EXPECT_EQ(sends, 1) << "the record sent under its number once the peer said it holds none";
            EXPECT_EQ(posLogs(number), loggedAtTheClosing + 1) << "the difference in the operation log";
        }
        EXPECT_EQ(tillRecords, 1) << "the till's record kept once";
        EXPECT_TRUE(booked);
        EXPECT_EQ(FindingChecksKept(journal), 0u);
        EXPECT_EQ(login(), "") << "named once";
        EXPECT_EQ(sends, c.centreHolds ? 0 : 1);
    }
}

//! A finding of nothing moved that waits for a read-back that never answers is not a wait for
//! good: on the day it was given it is never offered again, but once that business day has ended
//! a manager may close it for good, told what the peer last answered, one line for each finding.
//! The entry is then kept aside (nothing deleted) with his name, his finding and that answer, and
//! leaves the journal, so it holds neither the card nor the original any longer. Ended for good,
//! its read-back is still checked at the login: while the peer cannot tell nothing is said, and
//! once it answers that the money moved the road follows it (the operation completed) and the
//! login says so once.
TEST_F(MoneyJournalTest, AWaitForAReadBackThatNeverAnswersCanBeEndedByAManagerOnceItsDayIsOver)
{
    using testsupport::PromptKind;
    const TLocalDbServicesUntilTheEnd localDb;
    constexpr const char *kKind = "neverAnswersTest";
    RegisterNotMovedWaitsForItsReadBack(kKind);
    bool answers = false;
    int completed = 0;
    RegisterMoneyResolver(kKind, [&](TMoneyEntry &entry, const TMoneyJournal &j) {
        const services::EHeld held =
            services::ReadBack([&] { return answers ? std::optional<bool>(true) : std::optional<bool>(); });
        if (held == services::EHeld::CannotTell) {
            j.Note(entry, "会员中心查询超时");
            return TMoneyResolution::Pending;
        }
        if (held == services::EHeld::NotHeld)
            return TMoneyResolution::Done;
        AddCompletedNote(entry, "已按对方结果记录");
        ++completed;
        return TMoneyResolution::Completed;
    });
    const TResolverUntilTheEnd unregisterKind{kKind};
    TMoneyEntry waiting = DepositEntry("W1", TMoneyStage::Unknown);
    waiting.Kind = kKind;
    journal.Write(waiting);
    core::TDateTime now = core::EncodeDateTime(2026, 3, 2, 10, 0, 0, 0);
    state->Clock = [&now] { return now; };

    ASSERT_EQ(CloseMoneyOpByHand(journal, journal.FileOf(kKind, "W1"), EHandFinding::NotMoved, "店长王"),
              EHandClosed::FindingKept);
    now = core::EncodeDateTime(2026, 3, 2, 23, 59, 0, 0);
    EXPECT_TRUE(HandClosableMoneyOps(journal).empty()) << "offered again on the day of the finding";

    // the next business day: offered to be ended, the chooser telling what the peer last said
    now = core::EncodeDateTime(2026, 3, 3, 8, 30, 0, 0);
    (void)ResolvePendingMoneyOps(journal);
    const std::vector<TOpenMoneyOp> due = HandClosableMoneyOps(journal);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_TRUE(due.front().ClosesForGood);
    ManagerAtTheDialog dialog;
    testsupport::ScriptedPrompt prompt;
    prompt.Expect(PromptKind::Confirm).Answer(true);
    prompt.Expect(PromptKind::ChooseText).Answer(std::string("资金未发生"));
    prompt.Expect(PromptKind::Confirm).Answer(true);
    prompt.Expect(PromptKind::LongMessage);
    prompt.Expect(PromptKind::LongMessage);
    OfferClosingByHand(journal, prompt, &dialog);
    EXPECT_TRUE(prompt.AllAnswered());
    const auto chooser = std::find_if(prompt.Shown().begin(), prompt.Shown().end(),
                                      [](const testsupport::PromptRecord &r) { return r.kind == PromptKind::ChooseText; });
    ASSERT_NE(chooser, prompt.Shown().end());
    EXPECT_THAT(chooser->detail, ::testing::AllOf(HasSubstr("已超过营业日"), HasSubstr("对方最近应答：会员中心查询超时")));
    const auto lines = [](const std::string &text, const std::string &start) {
        int found = 0;
        for (std::size_t at = 0; (at = text.find(start, at)) != std::string::npos; at += start.size())
            found += at == 0 || text[at - 1] == '\n';
        return found;
    };
    EXPECT_EQ(lines(chooser->detail, "资金未发生："), 1) << "one line per finding: " << chooser->detail;
    EXPECT_THAT(prompt.Texts(PromptKind::LongMessage).front(),
                ::testing::AllOf(HasSubstr("已由[店长王]手工关闭"), HasSubstr("对方最近应答：会员中心查询超时")));

    EXPECT_FALSE(fs::exists(journal.FileOf(kKind, "W1"))) << "it still holds the card and the original";
    EXPECT_TRUE(OpenMoneyOps(journal).empty());
    const std::vector<TMoneyEntry> kept = ClosedByHandEntries(journal);
    ASSERT_EQ(kept.size(), 1u) << "nothing deleted";
    EXPECT_THAT(kept.front().Details, ::testing::AllOf(HasSubstr("\"forGood\":true"), HasSubstr("店长王"),
                                                       HasSubstr("会员中心查询超时")));
    EXPECT_EQ(HandFindingOf(kept.front()), services::EHeld::NotHeld);

    const auto login = [&](bool tells = false) {
        testsupport::ScriptedPrompt told;
        if (tells)
            told.Expect(PromptKind::LongMessage).Answer(true);
        (void)ResolveAllMoneyRoads(journal, &told);
        const std::vector<std::string> texts = told.Texts(PromptKind::LongMessage);
        return texts.empty() ? std::string() : texts.front();
    };
    EXPECT_EQ(login(), "") << "nothing said while the peer cannot tell";
    EXPECT_EQ(FindingChecksKept(journal), 1u) << "its read-back is still checked";
    EXPECT_EQ(completed, 0);
    answers = true;
    EXPECT_THAT(login(true), ::testing::AllOf(HasSubstr("以下操作经对方核实与人工核实结果不符，系统已按对方结果处理"),
                                          HasSubstr("单号[W1]"), HasSubstr("金额[50.00]"),
                                          HasSubstr("[店长王]核实为资金未发生，对方核实为资金已发生；已按对方结果记录")));
    EXPECT_EQ(completed, 1) << "the peer's answer carried out";
    EXPECT_EQ(FindingChecksKept(journal), 0u);
    EXPECT_EQ(login(), "") << "named once";
    EXPECT_EQ(completed, 1);
}

//! The checks an older till kept beside its closed entries (a copy and its ".finding" file in the
//! checks' folder) are taken up by the login as checks of the journal: the peer answering
//! otherwise, the road takes that answer's path and the login names it; a check whose peer had
//! answered at the older till's login is an open operation of the journal from then on.
TEST_F(MoneyJournalTest, AnOlderTillsChecksAreTakenUpByTheLogin)
{
    const TLocalDbServicesUntilTheEnd localDb;
    constexpr const char *kKind = "olderCheckTest";
    const TResolverUntilTheEnd unregisterKind{kKind};
    int sends = 0;
    bool sendLost = false;
    RegisterMoneyResolver(kKind, [&](TMoneyEntry &entry, const TMoneyJournal &j) {
        if (services::ReadBack([] { return std::optional<bool>(false); }) == services::EHeld::CannotTell)
            return TMoneyResolution::Pending;
        ++sends;
        if (sendLost) {
            j.Note(entry, "补发结果未确认");
            return TMoneyResolution::Pending;
        }
        return TMoneyResolution::Completed;
    });
    const TMoneyJournal copies(FindingChecksFolder(journal));
    const auto keepOlderCheck = [&](const char *number, bool peerAnswered) {
        TMoneyEntry copy = DepositEntry(number, TMoneyStage::Unknown);
        copy.Kind = kKind;
        copies.Write(copy);
        services::TJsonValue check = {{"entry", journal.FileOf(kKind, number).filename().string()},
                                      {"step", ""},
                                      {"readBack", 0},
                                      {"found", "moved"},
                                      {"by", "店长王"},
                                      {"line", std::string("单号[") + number + "]金额[50.00]"},
                                      {"money", 50.0}};
        if (peerAnswered)
            check["peerAnswered"] = true;
        std::ofstream(FindingChecksFolder(journal) / (journal.FileOf(kKind, number).filename().string() + ".finding"))
            << check.dump();
    };
    keepOlderCheck("C1", false);
    keepOlderCheck("C2", true);
    EXPECT_EQ(FindingChecksKept(journal), 2u);
    sendLost = true;
    testsupport::ScriptedPrompt prompt;
    prompt.Expect(testsupport::PromptKind::LongMessage).Answer(true);
    const TMoneySummary summary = ResolveAllMoneyRoads(journal, &prompt);
    ASSERT_EQ(prompt.Texts(testsupport::PromptKind::LongMessage).size(), 1u);
    const std::string told = prompt.Texts(testsupport::PromptKind::LongMessage).front();
    EXPECT_THAT(told, ::testing::AllOf(HasSubstr("单号[C1]金额[50.00]：[店长王]核实为资金已发生，对方核实为资金未发生"),
                                       HasSubstr("系统将继续核实"),
                                       Not(HasSubstr("以下操作经对方核实与人工核实结果不符，系统已按对方结果处理"))))
        << "what is not yet done is not said to be done";
    EXPECT_EQ(sends, 1) << "the older till's answered check is not read back again before it is open";
    // both are open operations of the journal now, named with their numbers and amounts
    EXPECT_THAT(summary.OpenText, ::testing::AllOf(HasSubstr("单号[C1]"), HasSubstr("单号[C2]")));
    EXPECT_EQ(HandClosableMoneyOps(journal).size(), 2u) << "a manager may close them";
    for (const char *name : {"C1", "C2"})
        EXPECT_FALSE(fs::exists(FindingChecksFolder(journal) / (journal.FileOf(kKind, name).filename().string() + ".finding")));
    sendLost = false;
    testsupport::ScriptedPrompt later;
    later.Expect(testsupport::PromptKind::LongMessage).Answer(true);
    (void)ResolveAllMoneyRoads(journal, &later);
    EXPECT_TRUE(OpenMoneyOps(journal).empty());
    EXPECT_EQ(FindingChecksKept(journal), 0u);
}

//! The chooser says of an operation no read-back can ever check that the finding is final; of
//! one its read-back keeps checking it says nothing of the kind.
TEST_F(MoneyJournalTest, TheChooserSaysWhereNoReadBackWillCheckTheFinding)
{
    using testsupport::PromptKind;
    constexpr const char *kChecked = "checkedTest";
    RegisterMoneyResolver(kChecked, [](TMoneyEntry &, const TMoneyJournal &) { return TMoneyResolution::Pending; });
    const TResolverUntilTheEnd unregisterKind{kChecked};
    TMoneyEntry checked = DepositEntry("N1", TMoneyStage::Unknown);
    checked.Kind = kChecked;
    journal.Write(checked);
    TMoneyEntry unchecked = DepositEntry("N2", TMoneyStage::Unknown);
    unchecked.Kind = "noReadBackTest";
    journal.Write(unchecked);
    // one the payment platform proved unpaid, owed by its customer: his finding is of the money
    // collected from the customer, not of what the platform could not tell
    TMoneyEntry owed = DepositEntry("N3", TMoneyStage::Unknown);
    owed.Kind = kChecked;
    KeepOwedByTheCustomer(owed, journal, "支付单号[N3]金额[50.00]顾客未支付，请向顾客收取50.00元");
    ManagerAtTheDialog dialog;
    testsupport::ScriptedPrompt prompt;
    prompt.Expect(PromptKind::Confirm).Answer(true);
    for (int i = 0; i < 3; ++i)
        prompt.Expect(PromptKind::ChooseText).Cancel();
    prompt.Expect(PromptKind::LongMessage);
    OfferClosingByHand(journal, prompt, &dialog);
    EXPECT_TRUE(prompt.AllAnswered());
    std::map<std::string, std::string> notes;
    for (const testsupport::PromptRecord &shown : prompt.Shown())
        if (shown.kind == PromptKind::ChooseText)
            for (const char *number : {"N1", "N2", "N3"})
                if (shown.caption.find(number) != std::string::npos)
                    notes[number] = shown.detail;
    EXPECT_THAT(notes["N2"], HasSubstr("对方无法查询：将按您的核实结果记录"));
    EXPECT_THAT(notes["N1"], ::testing::Not(HasSubstr("对方无法查询")));
    EXPECT_THAT(notes["N3"], ::testing::AllOf(::testing::StartsWith("支付平台已核实顾客未付款：是否已向顾客收取，将按您的核实结果记录"),
                                              Not(HasSubstr("对方无法查询"))));
}

//! A road with no use for a finding (what it owes is sent again, or done again by the cashier)
//! closes nothing as it stands: the entry stays open, with nothing of the finding kept and no
//! closing logged. A finding a road took while the rest waits for its peer is logged in the
//! till's operation log at once, not only when the entry goes; and the manager's last list names
//! an entry the finding was taken for even while its road names nothing of it (the shift's cash
//! found paid, kept for its shift's close).
TEST_F(MoneyJournalTest, NothingOwedIsClosedAsItStandsAndAFindingKeptIsLoggedAndNamed)
{
    using testsupport::PromptKind;
    const TLocalDbServicesUntilTheEnd localDb;
    constexpr const char *kOwed = "owedTest";
    constexpr const char *kWaits = "waitsTest";
    TMoneyEntry owed = DepositEntry("W1", TMoneyStage::InFlight);
    owed.Kind = kOwed;
    journal.Write(owed);
    TMoneyEntry waits = DepositEntry("W2", TMoneyStage::Unknown);
    waits.Kind = kWaits;
    journal.Write(waits);
    RegisterMoneyResolver(kOwed, [](TMoneyEntry &, const TMoneyJournal &) { return TMoneyResolution::Pending; });
    // paid by the finding, then kept for a later step of its own that names nothing
    bool stepDone = false;
    RegisterMoneyResolver(kWaits, [&stepDone](TMoneyEntry &entry, const TMoneyJournal &j) {
        if (stepDone)
            return TMoneyResolution::Done;
        if (entry.Stage == TMoneyStage::Done || services::ReadBack([] { return std::optional<bool>(); })
                                                    == services::EHeld::Held) {
            j.Mark(entry, TMoneyStage::Done);
            return TMoneyResolution::Pending;
        }
        return TMoneyResolution::Pending;
    });
    RegisterMoneyOpenNamer(kWaits, [](const TMoneyEntry &entry) {
        return entry.Stage == TMoneyStage::Done ? std::vector<TOpenMoneyOp>{} : std::vector<TOpenMoneyOp>{MoneyOpOf(entry)};
    });
    const auto posLogs = [this](const char *number) {
        long long rows = 0;
        const std::string no = number;
        Session() << "SELECT COUNT(*) FROM retail_pos_log WHERE retail_pos_log_order_no = :n "
                     "AND retail_pos_log_type = '支付结果调整'",
            soci::use(no), soci::into(rows);
        return rows;
    };

    std::string told;
    EXPECT_EQ(CloseMoneyOpByHand(journal, journal.FileOf(kOwed, "W1"), EHandFinding::NotMoved, "店长王", &told),
              EHandClosed::NotForAFinding);
    EXPECT_TRUE(fs::exists(journal.FileOf(kOwed, "W1"))) << "still owed";
    EXPECT_FALSE(HandFindingOf(TMoneyJournal::Read(journal.FileOf(kOwed, "W1"))));
    EXPECT_TRUE(ClosedByHandEntries(journal).empty());
    EXPECT_EQ(posLogs("W1"), 0);

    ManagerAtTheDialog dialog;
    testsupport::ScriptedPrompt prompt;
    prompt.Expect(PromptKind::Confirm).Answer(true);
    prompt.Expect(PromptKind::ChooseText).Cancel(); // W1 left
    prompt.Expect(PromptKind::ChooseText).Answer("资金已发生");
    prompt.Expect(PromptKind::Confirm).Answer(true);
    prompt.Expect(PromptKind::Message);
    prompt.Expect(PromptKind::LongMessage);
    OfferClosingByHand(journal, prompt, &dialog);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(posLogs("W2"), 1) << "logged when the finding was kept";
    EXPECT_THAT(prompt.Texts(PromptKind::LongMessage).back(),
                ::testing::AllOf(HasSubstr("单号[W1]"), HasSubstr("单号[W2]"), HasSubstr("待其后续步骤由系统完成")));
    stepDone = true;
    (void)ResolvePendingMoneyOps(journal);
    EXPECT_FALSE(fs::exists(journal.FileOf(kWaits, "W2")));
    EXPECT_EQ(posLogs("W2"), 1) << "logged once";
    UnregisterMoneyResolver(kOwed);
    UnregisterMoneyResolver(kWaits);
}

//! The manager's finding as an entry's details keep it: answered once, then only named; read
//! from the closing's own members, whatever else the details hold.
TEST(HandFindingTest, TheFindingIsReadFromTheClosingItself)
{
    struct TCase
    {
        const char *Details;
        std::optional<services::EHeld> Finding;
        std::optional<services::EHeld> ToAnswer;
    };
    const TCase cases[] = {
        {"", std::nullopt, std::nullopt},
        {"not json closedByHand", std::nullopt, std::nullopt},
        {R"({"closedByHand":{"finding":"moved"}})", services::EHeld::Held, services::EHeld::Held},
        {R"({"closedByHand":{"finding":"notMoved","answered":true}})", services::EHeld::NotHeld, std::nullopt},
        // another member named so is no mark of the closing's
        {R"({"reply":{"answered":true},"closedByHand":{"finding":"moved"}})", services::EHeld::Held,
         services::EHeld::Held},
        {R"({"closedByHand":{"finding":"moved","answered":"yes"}})", services::EHeld::Held, services::EHeld::Held},
        {R"({"closedByHand":{"finding":7}})", std::nullopt, std::nullopt},
        {R"({"closedByHand":"moved"})", std::nullopt, std::nullopt},
    };
    for (const TCase &c : cases) {
        TMoneyEntry entry;
        entry.Details = c.Details;
        EXPECT_EQ(HandFindingOf(entry), c.Finding) << c.Details;
        EXPECT_EQ(HandFindingToAnswer(entry), c.ToAnswer) << c.Details;
    }
}

} // namespace
} // namespace params::testing

// The background uploads of one card record, on a job pool, against the same ledger and
// database.
namespace params::testing {
namespace {

class CardJobsTest : public MoneyJournalTest
{
protected:
    void SetUp() override
    {
        MoneyJournalTest::SetUp();
        jobs = std::make_unique<core::BackgroundJobs>(core::BackgroundJobsOptions{});
        clients.Remote = [this] { return services::rpc::CoRemoteRpcService::Create(*callers, lists); };
        clients.Members = [this] { return services::rpc::CoMemberRpcService::Create(*callers); };
        clients.Cards = [this] { return services::rpc::CoCardRemoteRpcService::Create(*callers); };
        clients.Marks = [this] { return std::make_unique<localdb::TLocalPosSynchService>(pool.get()); };
    }
    void TearDown() override
    {
        jobs->Stop();
        MoneyJournalTest::TearDown();
    }
    std::unique_ptr<model::TCardConsume> StoredConsume()
    {
        auto made = std::make_unique<model::TCardConsume>();
        model::TCardConsume &consume = *made;
        consume.ConsumeFid = "C1";
        consume.SystemBookCode = "4020";
        consume.BranchNum = 5;
        consume.ConsumeCustNum = 17;
        consume.ConsumeMoney = 20;
        consume.ConsumePrintedNum = "8800123456";
        consume.ShiftTableBizday = "20260302";
        consume.ShiftTableNum = 1;
        localdb::TCardConsumeFBDao(Session(), "Firebird").Insert(consume);
        return made;
    }
    bool ConsumeSent()
    {
        const auto rows = localdb::TCardConsumeFBDao(Session(), "Firebird").FindAll();
        return rows->Count() == 1 && rows->GetItems(0)->ConsumeSynchFlag;
    }

    std::unique_ptr<core::BackgroundJobs> jobs;
    services::rpc::CardJobClients clients;
};

TEST_F(CardJobsTest, ARefusedPaymentUploadKeepsItsRowForTheShiftUpload)
{
    const auto stored = StoredConsume();
    const model::TCardConsume &consume = *stored;
    server.PlanFault("CardRPC.consume", {TenantFault::Kind::ErrorWithCode, 500, "余额不足"});
    ASSERT_TRUE(services::rpc::TRemoteCardConsumeService::Start(*jobs, clients, consume));
    jobs->WaitIdle();
    EXPECT_THAT(LogText(), HasSubstr("异步Corvid上传IC卡消费错误["));
    EXPECT_FALSE(ConsumeSent());

    ASSERT_TRUE(services::rpc::TRemoteCardConsumeService::Start(*jobs, clients, consume));
    jobs->WaitIdle();
    EXPECT_TRUE(ConsumeSent());
    EXPECT_THAT(LogText(), HasSubstr("完成Corvid异步上传IC卡消费"));
    EXPECT_DOUBLE_EQ(Balance(), 80);
    EXPECT_THAT(LogText(), Not(HasSubstr("8800123456")));
}

TEST_F(CardJobsTest, TwoUploadsOfOneDepositAreOneDepositAtTheServer)
{
    auto entry = DepositEntry("A1", TMoneyStage::Done);
    model::TCardDeposit &deposit = *entry.RecordAs<model::TCardDeposit>();
    localdb::TCardDepositFBDao(Session(), "Firebird").Insert(deposit);
    ASSERT_TRUE(services::rpc::TRemoteCardDepositService::Start(*jobs, clients, deposit));
    ASSERT_TRUE(services::rpc::TRemoteCardDepositService::Start(*jobs, clients, deposit));
    jobs->WaitIdle();
    EXPECT_EQ(Calls("BizJsonMNSRPC.saveCardDepositV3"), 2u);
    EXPECT_EQ(server.Tenant("4020").DataSet("queuedCardDeposits").size(), 1u) << "kept once by its number";
    ASSERT_EQ(LocalDeposits()->Count(), 1);
    EXPECT_TRUE(LocalDeposits()->GetItems(0)->DepositSynchFlag);

    model::TClientPoint point;
    point.SystemBookCode = "4020";
    point.CardUserNum = 17;
    point.PointType = "GET";
    server.PlanFault("CardJsonRPC.saveClientPointV2", {TenantFault::Kind::ErrorWithCode, 500, "积分服务维护"});
    ASSERT_TRUE(services::rpc::TRemoteClientPointService::Start(*jobs, clients, point));
    jobs->WaitIdle();
    EXPECT_THAT(LogText(), HasSubstr("开始异步上传积分明细:GET"));
    EXPECT_THAT(LogText(), HasSubstr("异步上传积分明细错误["));
}

} // namespace
} // namespace params::testing
