// The shift close's cash paid online, on the real local database with the till's own payment port
// and queries against the tenant server's payment service: the payment's number is kept in the
// money journal before it goes out and for every attempt of the shift, an open outcome (and a
// refusal) is read back under it at the next attempt, at the login and at the close, and a
// payment proven is the shift's until its close, so a restart never pays the shift's cash twice.
#include "MoneyRoadTable.h"

#include "CheckoutFixture.h"
#include "OkPrompt.h"
#include "OnlinePayFixture.h"
#include "ShiftSessionDbTest.h"
#include "checkout/online/CustomerScanCode.h"
#include "checkout/session/CheckoutEntries.h"
#include "core/Format.h"
#include "fakecenter/tenant/TenantServer.h"
#include "jsonrpc/LoopbackHelpers.h"
#include "reports/shift/CloseCash.h"
#include "reports/shift/ShiftCloseSequence.h"
#include "reports/shift/ShiftIncomeJournal.h"
#include "shell/wiring/OnlinePayWiring.h"
#include "shell/wiring/ShiftCloseWiring.h"
#include "support/DeviceFakes.h"

#include <gmock/gmock.h>

#include <cmath>

namespace conformance {
namespace {

using fakecenter::TenantFault;
using services::allpay::testing::kAppId;
using services::allpay::testing::kPayCode;
using services::allpay::testing::kSecret;

constexpr const char kDay[] = "20261215";
constexpr double kCash = 160.0;

//! The till's process ending at a point of the close (no error the close could catch).
struct TillKilled
{};

struct RecordingErrorMark final : reports::IShiftErrorMark
{
    void MarkShiftErrorFlag(const model::TShiftTable &) override { ++Marks; }
    int Marks = 0;
};

//! The bank terminal's settlement after the cash: where a kill leaves the payment proven and
//! the shift still open.
struct KillingTerminal final : reports::IBankTerminal
{
    bool PayAmountByBankTerminal(const std::string &, int, double, const std::string &, std::string &) override
    {
        if (Kill)
            throw TillKilled{};
        return true;
    }
    bool Kill = false;
};

class ShiftIncomeRoad final : public retailtest::ShiftSessionDbTest, public IMoneyRoad
{
public:
    //! `customerScans`: the till shows the customer a code to scan (its mode "顾客扫码").
    explicit ShiftIncomeRoad(bool customerScans = false)
        : server(center)
        , m_customerScans(customerScans)
    {
        SetUp();
        LogIn({"收银对帐", "交班打印", "整单删除"});
        SetMachineSequence(2);
        auto branch = std::make_unique<model::TBranch>();
        branch->BookCode = "1001";
        branch->BranchNum = 7;
        branch->PosShiftEnableOnlineCash = true;
        org.Branches->Branches.Add(std::move(branch));
        sources.Retail.Sale.ShiftEndNeedInputActualCash = true;
        OpenCashierShift(shift, 1, kDay);
        SeedSale(7, 1, kDay, kCash);

        server.Tenant("4021").SetDataSet("allpayParam", {{"AppID", kAppId}, {"Secret", kSecret}, {"levelSign", false}});
        services::testing::StartServing(center);
        till.PointAt(center.Port());
        reports::RegisterShiftIncomeRecovery(
            {[this](const std::string &payNo) { return query.CheckOnlinePayResult(payNo); }, reports::LocalShiftClosed,
             [this](const std::string &payNo, const std::optional<std::string> &mode) {
                 return query.ReadBackPaymentMadeIn(payNo, mode);
             }});
        if (m_customerScans)
            till.alipayType = params::kCustomerScanPayMode;

        checkout::CheckoutEntryRoads roads;
        roads.PayCode = [this](std::string &code, std::string &payType, bool, bool, double) {
            // where the customer scans, the dialog only picks the pay type
            code = m_customerScans ? std::string() : std::string(kPayCode);
            payType = "支付宝";
            return true;
        };
        roads.CustomerScanCode = [this](model::TPosOrder &order, const std::string &payType) {
            return checkout::CreateCustomerScanCode(till.Services(), cashier, devices, order, payType);
        };
        entry = std::make_unique<checkout::CheckoutEntries>(std::move(roads));
        // the cashier never says a payment went through that the till could not prove
        cashier.OrderConfirms = false;
    }
    ~ShiftIncomeRoad() override
    {
        params::UnregisterMoneyResolver(reports::kShiftIncomeJournalKind);
        incomes.clear();
        TearDown();
    }
    void TestBody() override {}

    fakecenter::TenantServer &Centre() override { return server; }
    std::string MoneyMethod() const override
    {
        return m_customerScans ? "payRpc.prePayByQrcode" : "payRpc.payByBarcode";
    }
    std::string ReadBackMethod() const override { return "payRpc.appeal"; }
    //! Where the customer scans: the code, and its closing once the till gave it up.
    std::vector<std::string> MoneyCalls() const override
    {
        if (m_customerScans)
            return {MoneyMethod(), "payRpc.reverse"};
        return {MoneyMethod()};
    }
    //! The customer scans, the wait's answer is lost, the close's read-back finds the code unpaid
    //! and the customer pays right after it.
    bool LetsTheCustomerPayLate() override
    {
        if (!m_customerScans)
            return false;
        server.Tenant("4021").SetDataSet("qrCustomer", {{"pays", "afterTheReadBack"}});
        server.PlanFault("payRpc.wait", {TenantFault::Kind::DropBeforeReply, 0, "", 0, 0, true});
        return true;
    }
    bool Meets(const TFaultCase &c) const override
    {
        // the customer's scan meets the cases of the customer's code: the others are the
        // payment code's, whose road after the code is the same
        if (m_customerScans)
            return c.Kind == ECaseKind::Clean || c.Kind == ECaseKind::CustomerPaysLate;
        // the entry is written in flight before the first byte: the road has no numbered stage,
        // nor a card's
        return c.Kind != ECaseKind::Stopped
               || (c.Stage != params::TMoneyStage::Numbered && c.Stage != params::TMoneyStage::Local
                   && c.Stage != params::TMoneyStage::Card);
    }

    //! Nothing listening where the till sends the shift's cash: the payment never leaves the till.
    //! (A reply cut while it is sent is this row's NotBookedClosedMidReply.)
    bool FaultsItsPayment(const TFaultCase &c) override
    {
        if (c.Kind != ECaseKind::PaymentNotSent)
            return false;
        till.PointAt(services::testing::ClosedLoopbackPort());
        return true;
    }

    //! The cashier says the payment went through when asked while its read-back cannot tell.
    bool GoesOnOnTheCashiersWord() override
    {
        // (the customer's scan meets only its own cases)
        if (m_customerScans)
            return false;
        cashier.OrderConfirms = true;
        return true;
    }

    //! The cashier's "交班" on the reconciliation screen of a freshly started till.
    void Run() override
    {
        reports::ShiftCloseSequence &close = StartedTill();
        auto model = std::make_unique<reports::CloseCashModel>(cashier, shift, true, &lookups, &close);
        model->show();
        EXPECT_TRUE(model->CountCompleted());
        try {
            model->close();
        } catch (const TillKilled &) {
            // the process ends here: nothing of the close acts on what came back
        }
        m_killAt.clear();
        terminal.Kill = false;
    }
    void LeaveStopped(const TFaultCase &c) override
    {
        using S = params::TMoneyStage;
        switch (c.Stage) {
        case S::InFlight:
            // killed while the payment is out: booked with its reply lost, or never booked
            server.PlanFault(MoneyMethod(), c.Booked ? TenantFault{TenantFault::Kind::DropBeforeReply, 0, "", 0, 0, true}
                                                     : TenantFault{TenantFault::Kind::Http502});
            m_killAt = "wait";
            break;
        case S::Done:
            // the payment proven, killed at the bank terminal's settlement before the close
            WithBankTerminal();
            terminal.Kill = true;
            break;
        default:
            // the shift closed, killed before the running mark was cleared
            m_killAt = "afterClose";
            break;
        }
        Run();
        server.ClearFaults();
        toldFrom = cashier.Shown().size();
    }
    void Login() override
    {
        params::ResolveAllMoneyRoads(journal, &cashier);
        // the cashier closes the shift again when its cash payment was left over
        if (!ShiftClosedNow() && reports::FindShiftIncomeEntry(journal, shift))
            Run();
    }

    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        for (const fakecenter::PeerLedgerEntry &payment : server.Tenant("4021").Ledger("allpay").EntriesOf("payment"))
            if (payment.State == "paid") {
                ++facts.CentreBookings;
                facts.CentreFen += payment.Fen;
            }
        // the till's record of the cash paid: the closed shift's counted cash (less what the
        // operation log keeps as not counted paid online, the service having found it unpaid after
        // the shift closed on a person's word), or the payment proven and kept for the shift's close
        if (ShiftClosedNow()) {
            const std::string notCounted = std::string("FROM retail_pos_log WHERE retail_pos_log_type = '支付结果调整'"
                                                       " AND retail_pos_log_memo STARTING WITH '")
                                           + reports::kShiftIncomeNotCountedLogPrefix + "'";
            facts.TillRecords += 1 - static_cast<int>(Scalar("SELECT COUNT(*) " + notCounted));
            facts.TillFen +=
                std::llround(Scalar("SELECT CAST(shift_table_actual_money * 100 AS BIGINT) FROM shift_table WHERE "
                                    "shift_table_num = 1"))
                - Scalar("SELECT CAST(COALESCE(SUM(retail_pos_log_money), 0) * 100 AS BIGINT) " + notCounted);
        }
        for (const params::TOpenMoneyOp &op : params::OpenMoneyOpsOfAllRoads(journal))
            if (op.Kind == reports::kShiftIncomeJournalKind)
                ++facts.Open;
        if (const auto kept = reports::FindShiftIncomeEntry(journal, shift);
            kept && kept->Stage == params::TMoneyStage::Done && !ShiftClosedNow()) {
            ++facts.TillRecords;
            facts.TillFen += std::llround(kept->Amount.value_or(0) * 100);
        }
        return facts;
    }
    std::vector<std::string> Told() override
    {
        const std::vector<std::string> shown = cashier.Shown();
        return {shown.begin() + static_cast<std::ptrdiff_t>(std::min(toldFrom, shown.size())), shown.end()};
    }
    std::string AmountText() const override { return "160.00"; }
    //! The pseudo order's number the cash went out under, while its entry is kept.
    std::string NumberText() const override
    {
        const auto kept = reports::FindShiftIncomeEntry(journal, shift);
        return kept ? kept->DocumentNum : std::string();
    }

    //! The till is killed once the payment's answer came, before the close acts on it.
    void KillInTheWait() { m_killAt = "wait"; }
    //! Whether the payment service holds the code of the number closed.
    bool CodeClosed(const std::string &payNo)
    {
        return server.Tenant("4021").Ledger("allpay").Find("reversal", payNo).has_value();
    }

    bool ShiftClosedNow()
    {
        return Scalar("SELECT COUNT(*) FROM shift_table WHERE shift_table_num = 1 AND shift_table_closed <> 0") == 1;
    }
    int Paid() { return Facts().CentreBookings; }
    std::optional<params::TMoneyEntry> Kept() { return reports::FindShiftIncomeEntry(journal, shift); }
    //! Whether the cashier was asked whether the payment went through, and what failure was told.
    bool Asked() const { return Shows(reports::kPayOpenQuestion); }
    bool Shows(const std::string &part) const
    {
        for (const std::string &text : cashier.Shown())
            if (text.find(part) != std::string::npos)
                return true;
        return false;
    }
    //! The bank terminal's settlement is part of the close.
    void WithBankTerminal()
    {
        auto settings = std::make_shared<config::TRetailPosConfig>(*session.PosSettings);
        settings->MisAllinPay.Enabled = true;
        settings->MisAllinPay.PayType = "通联支付";
        session.PosSettings = settings;
    }

    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    params::testing::OnlinePayTill till;
    shell::TTillOnlinePayQuery query{[this] { return till.Services(); }};
    checkouttest::OkPrompt cashier;
    RecordingErrorMark mark;
    KillingTerminal terminal;

private:
    //! The close of a freshly started till: its own sequence, payment port and snapshot files.
    reports::ShiftCloseSequence &StartedTill()
    {
        incomes.push_back(std::make_unique<shell::TTillShiftIncomePayment>(
            [this]() -> checkout::ICheckoutEntry * { return entry.get(); }, [this] { return till.Services(); },
            dispatcher, nullptr));
        reports::TShiftClosePorts ports;
        ports.ErrorMark = &mark;
        ports.PayQuery = &query;
        ports.ShiftIncome = incomes.back().get();
        ports.BankTerminal = &terminal;
        ports.Snapshots = &snapshotFiles;
        ports.Dispatcher = &dispatcher;
        ports.Journal = &journal;
        sequence = std::make_unique<reports::ShiftCloseSequence>(ports);
        sequence->InputClosedCash = [](core::IPrompt &, model::TShiftTable &s, double) {
            s.ShiftTableActualMoney = kCash;
            return true;
        };
        sequence->RunWait = [this](reports::ShiftIncomeWait &wait) {
            // the payment's answer comes on the worker's thread and reaches the wait through the
            // dispatcher; a wait that gets none runs out its whole time
            EXPECT_TRUE(dispatcher.RunUntil([&wait] { return wait.Done(); }, std::chrono::seconds(20)));
            if (m_killAt == "wait")
                throw TillKilled{};
            const core::TDateTime start = session.Now();
            for (int second = 0; !wait.Done() && second < 200; ++second)
                wait.tick(start + second / 86400.0);
        };
        sequence->ClearRunningMark = [this] {
            if (m_killAt == "afterClose")
                throw TillKilled{};
        };
        return *sequence;
    }

    std::unique_ptr<checkout::CheckoutEntries> entry;
    bool m_customerScans = false;
    checkouttest::RecordingDevices devices;
    testsupport::QueueDispatcher dispatcher;
    params::TMoneyJournal journal{dir.Path()};
    shell::TOrderSnapshotFiles snapshotFiles{dir.Path()};
    model::TShiftTable shift;
    std::vector<std::unique_ptr<shell::TTillShiftIncomePayment>> incomes;
    std::unique_ptr<reports::ShiftCloseSequence> sequence;
    std::string m_killAt;
    std::size_t toldFrom = 0;
};

// The payment's reply is lost and its read-back fails too: the cashier cannot tell and stops the
// close. The till restarts and the cashier presses "交班" again: the payment is read back under
// the number it went out under, found paid and taken as the shift's cash; none goes out again.
TEST(ShiftIncomeRoad, ARestartBetweenTwoTriesPaysTheShiftsCashOnce)
{
    ShiftIncomeRoad road;
    road.server.PlanFault(road.MoneyMethod(), {TenantFault::Kind::DropBeforeReply, 0, "", 0, 0, true});
    road.server.PlanFault(road.ReadBackMethod(), {TenantFault::Kind::Http502});
    road.server.PlanFault(road.ReadBackMethod(), {TenantFault::Kind::Http502});
    road.Run();
    ASSERT_TRUE(road.Asked());
    EXPECT_FALSE(road.ShiftClosedNow());
    const auto kept = road.Kept();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Stage, params::TMoneyStage::Unknown);
    EXPECT_EQ(road.Paid(), 1);

    road.server.ClearFaults();
    road.Run(); // a new process: nothing of the first try is in memory
    EXPECT_EQ(road.Paid(), 1) << "the shift's cash paid twice";
    EXPECT_TRUE(road.ShiftClosedNow());
    EXPECT_FALSE(road.Kept()) << "the closed shift took the payment";
}

// At the shift close a payment the service proves not made is a failure told as one, never a
// question; one whose outcome nobody can prove is the cashier's question, never a failure; and a
// refusal is read back before it is believed.
TEST(ShiftIncomeRoad, AnUnknownOutcomeIsToldApartFromARefusal)
{
    struct Case
    {
        const char *name;
        TenantFault pay;
        bool readBackFails;
        bool asked;
        const char *failure; //!< what the cashier is told failed ("" nothing)
        bool closed;
        int paid;
    };
    const Case cases[] = {
        {"lost before booking, proven not paid", {TenantFault::Kind::Http502}, false, false, "支付失败：", false, 0},
        {"booked, reply lost, read-back fails", {TenantFault::Kind::DropBeforeReply, 0, "", 0, 0, true}, true, true, "",
         false, 1},
        {"refused by code, proven not paid", {TenantFault::Kind::ErrorWithCode, 3, "拒绝"}, false, false, "拒绝", false, 0},
        {"booked behind a result code", {TenantFault::Kind::ResultCode, 1, "", 0, 0, true}, false, false, "", true, 1},
        {"refused by code, the read-back fails", {TenantFault::Kind::ErrorWithCode, 3, "拒绝"}, true, true, "", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShiftIncomeRoad road;
        road.server.PlanFault(road.MoneyMethod(), c.pay);
        if (c.readBackFails)
            for (int i = 0; i < 2; ++i)
                road.server.PlanFault(road.ReadBackMethod(), {TenantFault::Kind::Http502});
        road.Run();
        EXPECT_EQ(road.Asked(), c.asked);
        if (*c.failure)
            EXPECT_TRUE(road.Shows(c.failure)) << ::testing::PrintToString(road.cashier.Shown());
        else
            EXPECT_FALSE(road.Shows(reports::kPayFailedPrefix)) << ::testing::PrintToString(road.cashier.Shown());
        EXPECT_EQ(road.ShiftClosedNow(), c.closed);
        EXPECT_EQ(road.Paid(), c.paid);
        // a payment left open is named at the next login with its number and amount
        const auto kept = road.Kept();
        EXPECT_EQ(kept.has_value(), c.asked);
        if (kept) {
            road.server.PlanFault(road.ReadBackMethod(), {TenantFault::Kind::Http502});
            road.Login();
            // the shift it closes named beside the pay number
            EXPECT_TRUE(road.Shows("[交班现金收入]单号[" + kept->DocumentNum + "]班次[20261215-1]金额[160.00]"))
                << ::testing::PrintToString(road.cashier.Shown());
        }
    }
}

// The cashier closes the shift on the word that a payment nobody could prove went through: his
// word is kept as a finding with his name. The next login reads it back: paid, it is named done
// once and goes; proven not paid, the till follows the service: the shift's cash is not counted
// paid online, which is named once with who found it paid and kept in the operation log.
TEST(ShiftIncomeRoad, AShiftClosedOnTheCashiersWordIsReadBackAtTheLogin)
{
    const std::string notCounted = core::Format(reports::kShiftIncomeNotCountedNoteFormat, "收银员甲");
    struct Case
    {
        const char *name;
        TenantFault pay;
        std::string told; //!< what the login names of it
        bool paid;
    };
    const Case cases[] = {
        {"it went through", {TenantFault::Kind::DropBeforeReply, 0, "", 0, 0, true}, "以下操作已核实完成：", true},
        {"it never reached the service", {TenantFault::Kind::Http502}, notCounted, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShiftIncomeRoad road;
        road.cashier.OrderConfirms = true;
        road.server.PlanFault(road.MoneyMethod(), c.pay);
        for (int i = 0; i < 2; ++i)
            road.server.PlanFault(road.ReadBackMethod(), {TenantFault::Kind::Http502});
        road.Run();
        ASSERT_TRUE(road.Asked());
        EXPECT_TRUE(road.ShiftClosedNow());
        EXPECT_EQ(road.mark.Marks, 1) << "the shift is marked as closed over an open payment";
        const auto kept = road.Kept();
        ASSERT_TRUE(kept);
        EXPECT_TRUE(reports::ShiftIncomeClosedOnWord(*kept));
        EXPECT_EQ(reports::ShiftIncomePaidFoundBy(*kept), "收银员甲");

        road.server.ClearFaults();
        const std::size_t before = road.cashier.Shown().size();
        road.Login();
        const std::string line = "[交班现金收入]单号[" + kept->DocumentNum + "]班次[20261215-1]金额[160.00]";
        EXPECT_TRUE(road.Shows(c.told)) << ::testing::PrintToString(road.cashier.Shown());
        EXPECT_TRUE(road.Shows(line)) << ::testing::PrintToString(road.cashier.Shown());
        EXPECT_FALSE(road.Kept().has_value());
        // a second login names nothing more of it, and books nothing
        const std::size_t once = road.cashier.Shown().size();
        EXPECT_GT(once, before);
        road.Login();
        EXPECT_EQ(road.cashier.Shown().size(), once) << ::testing::PrintToString(road.cashier.Shown());
        EXPECT_EQ(road.Paid(), c.paid ? 1 : 0);
        const TRoadFacts facts = road.Facts();
        EXPECT_EQ(facts.Open, 0) << facts;
        EXPECT_EQ(facts.TillRecords, facts.CentreBookings) << facts;
        EXPECT_EQ(facts.TillFen, facts.CentreFen) << facts;
    }
}

// The shift's cash paid by the customer scanning the till's code, the till stopped while the
// customer holds it, its mode changed before the next start. The login reads the payment back by the
// mode it was made in: the code found unpaid is closed before that is believed, so the customer who
// pays right after the read-back is given the money back with the closing; and where the code was
// made in another mode a "not paid" is believed as the service says it.
TEST(ShiftIncomeRoad, ACodeTheCustomerStillHoldsIsClosedBeforeItIsBelievedUnpaid)
{
    for (const bool scans : {true, false}) {
        SCOPED_TRACE(scans ? "the customer's scan" : "the payment code");
        ShiftIncomeRoad road(scans);
        if (scans) {
            road.server.Tenant("4021").SetDataSet("qrCustomer", {{"pays", "afterTheReadBack"}});
        } else {
            road.server.PlanFault(road.MoneyMethod(), {TenantFault::Kind::Http502});
        }
        road.KillInTheWait();
        road.Run();
        const auto kept = road.Kept();
        ASSERT_TRUE(kept);
        EXPECT_EQ(params::PayModeOf(*kept), std::optional<std::string>(scans ? params::kCustomerScanPayMode : ""));
        // the till starts again in the other mode
        road.till.alipayType = scans ? std::string() : std::string(params::kCustomerScanPayMode);
        road.Login();
        EXPECT_FALSE(road.Kept());
        EXPECT_EQ(road.CodeClosed(kept->DocumentNum), scans);
        const TRoadFacts facts = road.Facts();
        EXPECT_EQ(facts.CentreBookings, 0) << "the customer paid a code the till believed unpaid";
        EXPECT_EQ(facts.TillRecords, 0);
        EXPECT_EQ(facts.Open, 0);
    }
}

const int kShiftIncomeRow = AddRow({"shiftIncome",
                                    {reports::kShiftIncomeJournalKind},
                                    [] { return std::make_unique<ShiftIncomeRoad>(); }});
const int kShiftIncomeCustomerScanRow = AddRow({"shiftIncomeCustomerScan",
                                                {reports::kShiftIncomeJournalKind},
                                                [] { return std::make_unique<ShiftIncomeRoad>(true); }});

} // namespace
} // namespace conformance
