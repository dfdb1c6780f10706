// The refunds of a paid order from the refund screen. The online refund: each channel step journaled in flight
// before its call under the till's refund number, read back under that number by the login's one
// resolve (the refunds road), named with its amount while open, and stored once when the cashier
// opens the original's refund again.
#include "MoneyRoadTable.h"

#include "JournalsWritten.h"
#include "KillAfterWrite.h"
#include "RefundStops.h"
#include "BankTermFixture.h"
#include "OkPrompt.h"
#include "RefundFlowFixture.h"
#include "checkout/partners/PartnerRefunds.h"
#include "checkout/refund/ChulianRefundInputModel.h"
#include "checkout/refund/UnreadRefunds.h"
#include "checkout/settle/TerminalCharges.h"
#include "core/AtomicFile.h"
#include "devices/bankterm/BankTerminalDispatch.h"
#include "devices/bankterm/SimulatedTerminals.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "fakecenter/FakeCenter.h"
#include "../services/jsonrpc/LoopbackHelpers.h"
#include "localdb/payments/LocalPaymentService.h"
#include "platform/SettingsFile.h"
#include "services/rpc/CardSystemRpc.h"
#include "shell/wiring/BankTerminalWiring.h"
#include "support/DeviceSettings.h"
#include "checkout/settle/SettleRecovery.h"
#include "params/payment/OnlineChannel.h"
#include "services/rpc/GiftRpcService.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <map>

namespace conformance {
namespace {

//! The refunds over the fixture's journals as the till wires them: the kind's resolver (with the
//! read-back given; the cashier told on the row's prompt) and the refunds' road.
class RefundsRoadOwner : public checkouttest::RefundFlowTest
{
protected:
    //! `finish`: the steps after a stored refund's save, finished at the login as the till's
    //! checkout finishes them (none: left to the refund opened again).
    void UseRefundsRoad(core::IPrompt &shown, checkout::TRefundReadBack readBack,
                        checkout::TTerminalRefundReadBack terminalReadBack = {},
                        checkout::TPartnerRefundReadBack partnerReadBack = {},
                        std::function<bool(const checkout::RefundJournalEntry &)> finish = {})
    {
        params::RegisterMoneyResolver(params::moneykind::kRefund,
                                      checkout::RefundResolver([&shown] { return &shown; }, std::move(finish),
                                                               std::move(readBack),
                                                               std::move(terminalReadBack),
                                                               std::move(partnerReadBack)));
        params::RegisterMoneyRoad(params::moneyroad::kRefunds, checkout::RefundsRoad(dir.Path()));
    }
    static void LeaveRefundsRoad()
    {
        params::UnregisterMoneyRoad(params::moneyroad::kRefunds);
        params::UnregisterMoneyResolver(params::moneykind::kRefund);
    }
    //! The till's records of the refund order: stored or not, and its tenders' money; with a
    //! tender named, the stored order's tenders of that name and their money.
    void AddTillRecords(TRoadFacts &facts, const std::string &refundNo, const std::string &tender = {})
    {
        const std::string ofTender = tender.empty() ? std::string() : " AND payment_pay_by = '" + tender + "'";
        facts.TillRecords = static_cast<int>(
            tender.empty() ? Scalar("SELECT COUNT(*) FROM pos_order WHERE order_no = '" + refundNo + "'")
                           : Scalar("SELECT COUNT(*) FROM payment WHERE order_no = '" + refundNo + "'" + ofTender));
        facts.TillFen = Scalar("SELECT CAST(COALESCE(SUM(ABS(payment_money)), 0) * 100 AS BIGINT) FROM payment WHERE "
                               "order_no = '"
                               + refundNo + "'" + ofTender);
    }
    //! The refund killed right after it wrote the step of `tender` at the case's stage, the
    //! journal's files kept meanwhile under the test's folder.
    bool RefundKilledAfterItWrote(const std::string &tender, const TFaultCase &c, const std::function<void()> &run,
                                  const std::function<void(bool booked)> &planInside)
    {
        const bool left = conformance::RefundKilledAfterItWrote(tender, c, dir.Path() / "killed", run, planInside);
        server.ClearFaults();
        return left;
    }
    //! What the login names of the refunds: each open channel refund and each unreadable file.
    int OpenRefundCount() const
    {
        std::size_t open = checkout::OpenRefunds(refunds).size();
        for (const checkout::RefundJournalEntry &entry : refunds.Entries())
            open += checkout::OpenRefundOps(entry).size();
        return static_cast<int>(open);
    }
};

//! A refund road as the login meets it: the one resolve alone, the refund screen not opened again,
//! and every text the cashier was shown.
class IRefundAtLogin
{
public:
    virtual ~IRefundAtLogin() = default;
    virtual params::TMoneySummary ResolveAtLogin() = 0;
    virtual std::vector<std::string> Told() = 0;
};

constexpr const char *kOriginalNo = "S5001";
constexpr const char *kRefundNo = "R5001";
constexpr double kMoney = 18.80;

//! The tenders of the original (each paid at the payment service under the original's pay
//! number) and of its refund, negated: one channel, or two, each a step of the refund's entry.
using TRefundTenders = std::vector<std::pair<std::string, double>>;

class OnlineRefundRoad final : public RefundsRoadOwner, public IMoneyRoad, public IRefundAtLogin
{
public:
    //! `refunded`: a refund of the original's first line alone (of two, 10.00 and 8.80) with
    //! these tenders, part of what was paid; empty: the whole sale of one line, refunded as paid.
    explicit OnlineRefundRoad(TRefundTenders tenders = {{"微信支付", kMoney}}, TRefundTenders refunded = {})
        : tenders(std::move(tenders))
        , refundTenders(refunded.empty() ? this->tenders : refunded)
        , partOfTheSale(!refunded.empty())
    {
        SetUp();
        for (const auto &[tender, money] : refundTenders)
            (core::IsOnlinePaymentType(tender) ? online : others).emplace_back(tender, money);
        const std::vector<std::pair<int, double>> lines =
            partOfTheSale ? std::vector<std::pair<int, double>>{{100, 10.00}, {200, kMoney - 10.00}}
                          : std::vector<std::pair<int, double>>{{100, kMoney}};
        if (this->tenders.size() == 1) {
            original = Original(lines, this->tenders, kOriginalNo);
        } else {
            // the customer paid the online share of the sale once under its pay number, split
            // into the online tenders, and the rest in the till's own tenders (cash, a card)
            double paidOnline = 0;
            for (const auto &[tender, money] : this->tenders)
                if (core::IsOnlinePaymentType(tender))
                    paidOnline += money;
            CustomerPays(kOriginalNo, paidOnline);
            original = Original(lines, {}, kOriginalNo);
            for (const auto &[tender, money] : this->tenders)
                Pay(*original, tender, money);
            calc::RecalcPosOrder(*original, true, 0);
        }
        UseRefundsRoad(cashier, [this](const std::string &payNo, const std::string &refundNo) {
            return till.Queries().ReadBackRefund(payNo, refundNo);
        });
    }
    ~OnlineRefundRoad() override
    {
        LeaveRefundsRoad();
        TearDown();
    }
    void TestBody() override {}

    fakecenter::TenantServer &Centre() override { return server; }
    std::string MoneyMethod() const override { return "payRpc.refund"; }
    std::string ReadBackMethod() const override { return "payRpc.refundAppeal"; }
    bool Meets(const TFaultCase &c) const override
    {
        // the refund journal has no step between the money and the refund order's save, and the
        // refund's entry holds its channel in flight from its first write
        return c.Kind != ECaseKind::Stopped
               || (c.Stage != params::TMoneyStage::Central && c.Stage != params::TMoneyStage::Numbered);
    }

    void Run() override
    {
        auto refund = RefundOrder();
        checkout::RefundFlow flow(Parts(&cashier), *original, *refund, nullptr, false, true);
        if (flow.Confirm() || !turnToCash)
            return;
        // told its outcome is unknown, the cashier presses "转全现金退款" and OK again
        (void)flow.TurnToCash(true);
        (void)flow.Confirm();
    }
    bool TurnsToAnotherTender() override
    {
        turnToCash = true;
        return true;
    }
    //! A refund of several channels as an older till left it: it sent every channel's refund
    //! under a number of its own (the payment service booking each, or none reaching it) and
    //! stopped before any answer, its file holding each step as sent. (This till stops at the
    //! first channel whose outcome it did not learn, so only such a file holds two open.)
    bool LeavesTwoStepsOpen(bool booked) override
    {
        if (online.size() < 2)
            return false;
        checkout::RefundJournalEntry entry;
        entry.OriginalOrderNo = kOriginalNo;
        entry.RefundOrderNo = kRefundNo;
        const char suffix[] = {'A', 'B'};
        for (std::size_t i = 0; i < 2; ++i) {
            const std::string refundNo = std::string(kOriginalNo) + suffix[i];
            entry.Channels.push_back({online[i].first, online[i].first, kOriginalNo, refundNo, -online[i].second,
                                      params::TMoneyStage::InFlight});
            if (booked) {
                // sent under the original's pay number, as the older till sent it
                auto refund = RefundOrder();
                refund->OrderNo = kOriginalNo;
                params::OnlinePayQueries queries = till.Queries();
                EXPECT_TRUE(
                    params::RefundOrderByOnlineChannel(queries, *refund, online[i].first, refundNo).IsDone());
            }
        }
        std::filesystem::create_directories(refunds.OlderFileOf(kOriginalNo).parent_path());
        core::WriteFileAtomically(refunds.OlderFileOf(kOriginalNo), checkout::RefundJournal::EncodeOlderFile(entry));
        return true;
    }
    //! The channels the refund's journal holds no step of yet, where the cashier's next opening
    //! of the refund (a channel given back, see Login) sends them: the refund stopped at an
    //! earlier channel whose outcome it did not learn.
    int StepsNotSentYet() override
    {
        const std::optional<checkout::RefundJournalEntry> kept = refunds.Read(kOriginalNo);
        // (a step still open stops the refund there: nothing after it is sent)
        if (!kept || kept->Channels.empty()
            || std::any_of(kept->Channels.begin(), kept->Channels.end(), [](const checkout::RefundChannelStep &s) {
                   return s.Stage != params::TMoneyStage::Done;
               }))
            return 0;
        return static_cast<int>(online.size() > kept->Channels.size() ? online.size() - kept->Channels.size() : 0);
    }
    //! The till killed right after the refund's entry was written with its channel at the case's
    //! stage (numbered: before any channel): inside the refund's call, that call books or not, its
    //! reply and its read-backs lost; else the refund stops there.
    void LeaveStopped(const TFaultCase &c) override
    {
        EXPECT_TRUE(RefundKilledAfterItWrote(online.front().first, c, [this] { Run(); },
                                             [this](bool booked) {
                                                 PlanTheKilledCall(server, MoneyMethod(), booked, ReadBackMethod(), 6);
                                             }))
            << "the refund never wrote " << c.Name;
    }
    params::TMoneySummary ResolveAtLogin() override
    {
        return params::ResolveAllMoneyRoads(params::TMoneyJournal(dir.Path()), &cashier);
    }
    //! The payment service's address as the till knows it: nothing accepting there, or the centre.
    bool CutsOffItsPeer(bool off) override
    {
        cutOff = off;
        till.PointAt(off ? services::testing::ClosedLoopbackPort() : center.Port());
        return true;
    }
    void Login() override
    {
        (void)ResolveAtLogin();
        // the cashier opens the original's refund again while its journal holds a refund given
        // back or one to be sent again under its number
        const std::optional<checkout::RefundJournalEntry> kept = refunds.Read(kOriginalNo);
        if (!kept || kept->Channels.empty())
            return;
        bool again = false;
        for (const checkout::RefundChannelStep &step : kept->Channels)
            again = again || step.Stage == params::TMoneyStage::Done;
        if (cutOff) {
            OpenAgainAsTheNetworkDrops();
            return;
        }
        if (!again)
            return;
        OpenAgain();
    }

    //! Of a refund of several channels, each channel's bookings are counted apart (a channel by its
    //! money: the service's refunds of that amount, the refund order's tender of that name) and the
    //! most of any one channel is the count, so that a channel given back twice reads as booked
    //! twice; the money is the sum over all of them.
    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        std::map<long long, int> byChannel;
        for (const fakecenter::PeerLedgerEntry &entry : Ledger().EntriesOf("refund")) {
            facts.CentreBookings = std::max(facts.CentreBookings, ++byChannel[entry.Fen]);
            facts.CentreFen += entry.Fen;
        }
        // the refund order's tenders on the channels: a refund stored in another tender (cash)
        // besides the channel's would be the customer's money twice
        for (const auto &[tender, money] : online) {
            TRoadFacts ofTender;
            AddTillRecords(ofTender, kRefundNo, tender);
            facts.TillRecords = std::max(facts.TillRecords, ofTender.TillRecords);
            facts.TillFen += ofTender.TillFen;
        }
        facts.Open = OpenRefundCount();
        // the till's own tenders go back with the refund order: stored, it gives each back in
        // full, once; a refund order stored without them left the customer's cash or card money
        // with the shop, and counts as what is still open
        if (Scalar(std::string("SELECT COUNT(*) FROM pos_order WHERE order_no = '") + kRefundNo + "'") > 0)
            for (const auto &[tender, money] : others) {
                TRoadFacts ofTender;
                AddTillRecords(ofTender, kRefundNo, tender);
                if (ofTender.TillRecords != 1 || ofTender.TillFen != std::llround(money * 100))
                    ++facts.Open;
            }
        return facts;
    }
    std::vector<std::string> Told() override { return cashier.Shown(); }
    //! The refund's entry as its journal keeps it.
    std::optional<checkout::RefundJournalEntry> Kept() const { return refunds.Read(kOriginalNo); }
    //! The first channel's step, as the login names it (the tenders are listed in the order the
    //! refund takes them).
    std::string AmountText() const override { return core::Format("%.2f", online.front().second); }
    std::string NumberText() const override { return "S5001A"; }
    bool ProvesAFindingBySendingUnderItsNumber() const override { return true; }

private:
    std::unique_ptr<model::TPosOrder> RefundOrder()
    {
        TRefundTenders negated;
        for (const auto &[tender, money] : refundTenders)
            negated.emplace_back(tender, -money);
        auto refund = Refund(*original, {0}, negated);
        refund->OrderNo = kRefundNo;
        return refund;
    }
    void OpenAgain()
    {
        auto refund = RefundOrder();
        checkout::RefundFlow(Parts(&cashier), *original, *refund, nullptr, false, true).Confirm();
    }
    //! The cashier opens the refund again while the login named it open (its step sent before,
    //! its outcome unknown). With the service out of reach from the start the screen's state query
    //! never leaves and the screen stops there, sending nothing; so the service is reached again
    //! and answers that query by its code (it cannot tell: a state it proves stores the refund
    //! unsent), and the till's network drops while the cashier reads "原路退回，是否继续？": the
    //! screen's read-back under the step's number and its resend after it never leave the till,
    //! and prove nothing of the earlier send, which stays open (the service then out of reach).
    void OpenAgainAsTheNetworkDrops()
    {
        const std::size_t sentBefore = server.JournalOf(MoneyMethod()).size();
        OpenAgain();
        EXPECT_EQ(server.JournalOf(MoneyMethod()).size(), sentBefore)
            << "the refund screen sent the refund while its service was out of reach";
        fakecenter::TenantFault cannotTell;
        cannotTell.What = fakecenter::TenantFault::Kind::ResultCode;
        cannotTell.Code = 1;
        cannotTell.Message = "系统繁忙";
        server.PlanFault("payRpc.queryOrder", cannotTell);
        till.PointAt(center.Port());
        cashier.Confirms = [this](const std::string &text) {
            if (text.find("原路退回") != std::string::npos)
                till.PointAt(services::testing::ClosedLoopbackPort());
            return true;
        };
        OpenAgain();
        cashier.Confirms = nullptr;
        till.PointAt(services::testing::ClosedLoopbackPort());
        EXPECT_EQ(server.JournalOf(MoneyMethod()).size(), sentBefore)
            << "a resend reached the service after the till's network dropped";
    }

    TRefundTenders tenders;
    //! What the refund gives back (the original's tenders, unless it refunds part of the sale).
    TRefundTenders refundTenders;
    bool partOfTheSale = false;
    //! The tenders refunded through the payment service, and the till's own beside them.
    TRefundTenders online, others;
    checkouttest::OkPrompt cashier;
    std::unique_ptr<model::TPosOrder> original;
    //! The service out of the till's reach (the case's first login).
    bool cutOff = false;
    //! The cashier turns the refund to cash once told its outcome is unknown.
    bool turnToCash = false;
};

const int kOnlineRefundRow = AddRow({"onlineRefund",
                                     {params::moneyroad::kRefunds, params::moneykind::kRefund},
                                     [] { return std::make_unique<OnlineRefundRoad>(); }});
// a sale split between two online tenders under its one pay number: each refunded as a step of
// its own under a refund number of its own (in the till's order of its online channels: 支付宝
// first)
const int kTwoChannelRefundRow =
    AddRow({"onlineRefundOfTwoChannels",
            {params::moneyroad::kRefunds, params::moneykind::kRefund},
            [] { return std::make_unique<OnlineRefundRoad>(TRefundTenders{{"支付宝", 8.80}, {"微信支付", 10.00}}); }});
// a sale paid partly in cash, or by a stored-value card, and the rest by a payment code: the
// code's refund is the road's one step, the other tender goes back with the refund order
const int kRefundWithCashRow =
    AddRow({"onlineRefundBesideCash",
            {params::moneyroad::kRefunds, params::moneykind::kRefund},
            [] { return std::make_unique<OnlineRefundRoad>(TRefundTenders{{"现金", 8.80}, {"微信支付", 10.00}}); }});
// the first of two lines returned, part of the payment: the service's log of the payment never
// shows it refunded whole, so only the refund's own number can tell a refund given twice
const int kRefundOfOneLineRow =
    AddRow({"onlineRefundOfOneLine",
            {params::moneyroad::kRefunds, params::moneykind::kRefund},
            [] { return std::make_unique<OnlineRefundRoad>(TRefundTenders{{"微信支付", kMoney}},
                                                           TRefundTenders{{"微信支付", 10.00}}); }});
const int kRefundOfOneLineBesideCashRow =
    AddRow({"onlineRefundOfOneLineBesideCash",
            {params::moneyroad::kRefunds, params::moneykind::kRefund},
            [] { return std::make_unique<OnlineRefundRoad>(TRefundTenders{{"现金", 8.80}, {"微信支付", 10.00}},
                                                           TRefundTenders{{"现金", 4.00}, {"微信支付", 6.00}}); }});
const int kRefundWithCardRow =
    AddRow({"onlineRefundBesideACard",
            {params::moneyroad::kRefunds, params::moneykind::kRefund},
            [] { return std::make_unique<OnlineRefundRoad>(TRefundTenders{{"储值卡", 8.80}, {"微信支付", 10.00}}); }});

// A return of cash and a payment code whose code's refund the service made behind a lost reply,
// every read-back failing, found wrongly not given back on its day and closed for good the next:
// at the login where the service answers, the till follows it there and then. The step is kept as
// given back, the difference is told with what finishes the return (the return done again), the
// return is named as given back to finish, never as a result still to learn or as one a manager
// closes, and the return done again gives the cash back once, sending nothing again.
TEST(OnlineRefundClosedForGood, TheServicesLaterAnswerIsFollowedAtTheLoginItCameIn)
{
    OnlineRefundRoad road(TRefundTenders{{"现金", 8.80}, {"微信支付", 10.00}});
    TJournalsWritten journals;
    LoseTheReplyAndTheReadBacks(road);
    road.Run();
    road.Login();
    const std::vector<std::pair<std::filesystem::path, params::TOpenMoneyOp>> left = LeftForAPerson(journals);
    ASSERT_EQ(left.size(), 1u);
    const params::TMoneyJournal journal(left.front().first);
    ASSERT_EQ(params::CloseMoneyOpByHand(journal, left.front().second, params::EHandFinding::NotMoved, "店长王"),
              params::EHandClosed::FindingKept);
    ADayPasses(journals.ProgramDirs());
    road.Login();
    const std::vector<params::TOpenMoneyOp> pastItsDay = params::HandClosableMoneyOps(journal);
    ASSERT_EQ(pastItsDay.size(), 1u);
    ASSERT_TRUE(pastItsDay.front().ClosesForGood);
    ASSERT_EQ(params::CloseMoneyOpByHand(journal, pastItsDay.front(), params::EHandFinding::NotMoved, "店长王"),
              params::EHandClosed::Closed);
    const std::size_t sent = road.Centre().JournalOf(road.MoneyMethod()).size();

    road.Centre().ClearFaults();
    const std::size_t from = road.Told().size();
    const params::TMoneySummary summary = road.ResolveAtLogin();
    std::string told;
    for (const std::string &text : ShownSince(road.Told(), from))
        told += text + "\n";
    const std::optional<checkout::RefundJournalEntry> kept = road.Kept();
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->Channels.size(), 1u);
    EXPECT_EQ(kept->Channels.front().Stage, params::TMoneyStage::Done) << "the step the service proved is not kept given back";
    EXPECT_THAT(told, ::testing::AllOf(::testing::HasSubstr("[店长王]核实为资金未发生，对方核实为资金已发生；"),
                                       ::testing::HasSubstr("再次【退货】完成"),
                                       ::testing::HasSubstr(checkout::kRefundedUnsavedHeading),
                                       ::testing::Not(::testing::HasSubstr("系统将继续核实")),
                                       ::testing::Not(::testing::HasSubstr("结果尚未确认"))))
        << told;
    EXPECT_THAT(summary.OpenText, ::testing::HasSubstr("[微信支付已退款]单号[S5001]金额[10.00]")) << summary.OpenText;
    EXPECT_TRUE(params::HandClosableMoneyOps(journal).empty()) << "the money the service gave back offered for a finding";

    road.Login();
    const TRoadFacts last = road.Facts();
    EXPECT_EQ(last.Open, 0) << last;
    EXPECT_EQ(last.CentreBookings, 1) << last;
    EXPECT_EQ(last.TillRecords, 1) << last;
    EXPECT_EQ(last.CentreFen, last.TillFen) << last;
    EXPECT_EQ(road.Centre().JournalOf(road.MoneyMethod()).size(), sent) << "sent again";
}

} // namespace
} // namespace conformance

namespace conformance {
namespace {

constexpr const char *kMealOriginalNo = "S5101";
constexpr const char *kMealRefundNo = "R5101";
constexpr const char *kMealCode = "288800001111225101";
constexpr double kMealMoney = 12;

// The refund screen's partner refund (the Tenwick meal card): journaled in flight before the
// programme is called; a refund sent before is asked of the programme's pay log before the
// reopened refund sends it again.
class PartnerRefundRoad final : public RefundsRoadOwner, public IMoneyRoad, public IRefundAtLogin
{
public:
    //! `keepsOrderRef`: its stopped step keeps the order reference the refund went under, as the
    //! refund screen journals it (false: an older till's step, without it).
    explicit PartnerRefundRoad(bool keepsOrderRef = true)
        : keepsOrderRef(keepsOrderRef)
    {
        SetUp();
        server.Tenant("4021").SetDataSet("partnerCards",
                                         {{{"programme", "qxn"}, {"code", kMealCode}, {"balance", 100}}});
        services::rpc::TQelConsumeRequst payment;
        payment.SystemBookCode = "4021";
        payment.PosOrderNo = kMealOriginalNo;
        payment.UseMoney = kMealMoney;
        payment.PayTime = "2024-03-01 09:30:15";
        payment.Credentials = kMealCode;
        const auto paid = services::rpc::CoGiftRpcService::Create(till.callers)->QxnCommonPay("4021", payment);
        paymentLogId = paid ? paid->PaymentLogId : std::string();
        original = Original({{100, kMealMoney}}, {{"餐卡", kMealMoney}}, kMealOriginalNo);
        checkout::PartnerRefundPorts ports;
        ports.Gift = [this] { return services::rpc::CoGiftRpcService::Create(till.callers); };
        ports.Scheduler = &scheduler;
        partners = std::make_unique<checkout::PartnerRefunds>(std::move(ports));
        UseRefundsRoad(
            cashier, {}, {},
            [this](checkout::PartnerProgramme programme, const std::string &orderRef) {
                return partners->RefundHeldUnder(programme, orderRef);
            },
            [this](const checkout::RefundJournalEntry &entry) {
                checkout::RefundFlowParts parts = Parts(&cashier);
                parts.Partners = partners.get();
                return checkout::FinishSavedRefund(parts, entry);
            });
    }
    ~PartnerRefundRoad() override
    {
        LeaveRefundsRoad();
        TearDown();
    }
    void TestBody() override {}

    fakecenter::TenantServer &Centre() override { return server; }
    std::string MoneyMethod() const override { return "commonQxnRefund"; }
    std::string ReadBackMethod() const override { return "readQxnPayLog"; }
    bool Meets(const TFaultCase &c) const override
    {
        // the programme's refusal is asked of its pay log and sent again at once, as the
        // programme's refunds are (at most three times); the refund's entry holds its step in
        // flight from its first write, and has no step between the money and the save
        return c.Kind != ECaseKind::Refused
               && (c.Kind != ECaseKind::Stopped
                   || (c.Stage != params::TMoneyStage::Central && c.Stage != params::TMoneyStage::Numbered));
    }

    void Run() override { Refund(); }
    //! The till killed right after the refund wrote its meal card's step at the case's stage:
    //! inside the programme's refund, its first try books or not, and that run's later tries and
    //! pay-log reads are cut off too; else the refund stops there. An older till's step (without
    //! the order reference) is the file that till left.
    void LeaveStopped(const TFaultCase &c) override
    {
        if (!keepsOrderRef) {
            LeaveOlderTillsStep(c);
            return;
        }
        EXPECT_TRUE(RefundKilledAfterItWrote("餐卡", c, [this] { Run(); },
                                             [this](bool booked) {
                                                 using K = fakecenter::TenantFault::Kind;
                                                 for (int i = 0; i < 3; ++i) {
                                                     fakecenter::TenantFault lost{booked && i == 0 ? K::DropBeforeReply
                                                                                                   : K::Http502};
                                                     lost.AfterEffect = booked && i == 0;
                                                     server.PlanFault(MoneyMethod(), lost);
                                                     server.PlanFault(ReadBackMethod(), {K::Http502});
                                                 }
                                             }))
            << "the refund never wrote " << c.Name;
    }
    params::TMoneySummary ResolveAtLogin() override
    {
        return params::ResolveAllMoneyRoads(params::TMoneyJournal(dir.Path()), &cashier);
    }
    void Login() override
    {
        (void)ResolveAtLogin();
        // the cashier opens the original's refund again while its journal holds a step
        const std::optional<checkout::RefundJournalEntry> kept = refunds.Read(kMealOriginalNo);
        if (kept && !kept->Channels.empty())
            Refund();
    }

    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        for (const fakecenter::PeerLedgerEntry &entry : server.Tenant("4021").Ledger("partner").EntriesOf("refund")) {
            ++facts.CentreBookings;
            facts.CentreFen += entry.Fen;
        }
        AddTillRecords(facts, kMealRefundNo);
        facts.Open = OpenRefundCount();
        return facts;
    }
    std::vector<std::string> Told() override { return cashier.Shown(); }
    std::string AmountText() const override { return "12.00"; }
    std::string NumberText() const override { return "S5101"; }

private:
    //! The step an older till journaled in flight or done, without the order reference its
    //! refund went under.
    void LeaveOlderTillsStep(const TFaultCase &c)
    {
        checkout::RefundJournalEntry entry;
        entry.OriginalOrderNo = kMealOriginalNo;
        entry.Time = core::FormatDateTime("yyyy-mm-dd hh:nn:ss", now);
        entry.Channels.push_back({"餐卡", "餐卡", kMealOriginalNo, "", -kMealMoney,
                                  c.Stage == params::TMoneyStage::Done ? params::TMoneyStage::Done
                                                                      : params::TMoneyStage::InFlight});
        if (c.Booked) {
            auto refund = RefundOrder();
            const auto booked = services::rpc::CoGiftRpcService::Create(till.callers)
                                    ->QxnCommonRefund("4021", checkout::PartnerRefunds::RefundRequest(
                                                                  checkout::PartnerProgramme::TenwickMealCard,
                                                                  *refund->GetPaymentArray()->GetItems(0), {}));
            ASSERT_TRUE(booked && booked->PayState == 1);
        }
        refunds.Write(entry);
    }
    std::unique_ptr<model::TPosOrder> RefundOrder()
    {
        auto refund = checkouttest::RefundFlowTest::Refund(*original, {0}, {{"餐卡", -kMealMoney}});
        refund->OrderNo = kMealRefundNo;
        model::TPayment &tender = *refund->GetPaymentArray()->GetItems(0);
        tender.SystemBookCode = "4021";
        tender.PaymentAcctNO = kMealOriginalNo;
        tender.PaymentBillNo = kMealCode;
        tender.PaymentTransactionNo = paymentLogId;
        return refund;
    }
    void Refund()
    {
        auto refund = RefundOrder();
        checkout::RefundFlowParts parts = Parts(&cashier);
        parts.Partners = partners.get();
        checkout::RefundFlow(parts, *original, *refund, nullptr, false, true).Confirm();
    }

    checkouttest::OkPrompt cashier;
    std::unique_ptr<model::TPosOrder> original;
    std::unique_ptr<checkout::PartnerRefunds> partners;
    std::string paymentLogId;
    bool keepsOrderRef;
};

const int kPartnerRefundRow = AddRow({"partnerRefund",
                                      {params::moneyroad::kRefunds},
                                      [] { return std::make_unique<PartnerRefundRoad>(); }});

} // namespace
} // namespace conformance

namespace conformance {
namespace {

constexpr const char *kChulianOriginalNo = "S5201";
constexpr const char *kChulianRefundNo = "R5201";
constexpr const char *kChulianTender = "触联预付卡支付";
constexpr const char *kChulianPayType = "触联天下";
constexpr double kChulianMoney = 12;

// The refund screen's 触联 refund: the refund input's numbers sent by the real terminal dispatch
// through the 触联 library's entry point to a scripted terminal (the library is the vendor's
// Windows DLL, whose serial line to the terminal is its own: the till's side of it is the
// library's call, which answers, declines or raises after the terminal may have refunded). The
// step is journaled in flight under the refund order's number before the dialog calls the
// terminal; the login reads it back from the terminal's log (the slip read by the cashier) and
// names it with its number and amount while it cannot; the reopened refund reads it back before
// anything is sent again. The peer is the terminal: the rows act every case out on it (the
// bank's ledger is the refunds the row lets it make).
class ChulianRefundRoad final : public RefundsRoadOwner, public IMoneyRoad, public IRefundAtLogin
{
public:
    ChulianRefundRoad()
        : m_server(m_center)
    {
        SetUp();
        // the till's session sells for the shop its database holds
        state.Book = "1001";
        state.Branch = 7;
        auto settings = std::make_shared<config::TRetailPosConfig>(testsupport::TempDeviceSettings());
        settings->MisAllinPay.Enabled = true;
        settings->MisAllinPay.PayType = kChulianPayType;
        state.PosSettings = settings;
        m_sim = std::make_shared<devices::SimulatedBackend>();
        m_backends.Use(bankterm::testing::LibraryOf(devices::bankterm::TerminalLayout::Chulian), m_sim);
        m_libraries = std::make_unique<devices::VendorLibraryRegistry>(dir.Path(), m_backends, &m_cashier);
        m_dispatch = std::make_unique<devices::bankterm::TBankTerminalDispatch>(devices::bankterm::TBankTerminalParts{
            *m_libraries, dir.Path(), &m_cashier, pool.get(), {}, [] { return 456; }});
        m_terminal.Install(*m_sim);
        const std::filesystem::path library =
            dir.Path() / "lib" / bankterm::testing::LibraryOf(devices::bankterm::TerminalLayout::Chulian);
        std::filesystem::create_directories(library.parent_path());
        core::WriteFileAtomically(library, "MZ");
        platform::SettingsFile::InProgramDir(dir.Path()).Write(devices::bankfile::ChulianKey, library.string());
        EXPECT_TRUE(m_dispatch->LoadBankTerminalLibrary());
        m_bank = std::make_unique<shell::TCheckoutBankTerminal>(*m_dispatch);
        // the cashier reads the terminal's slip: a refund the bank made is on it (its trace
        // number typed), none otherwise; unless the case says the slip is not at hand yet
        m_cashier.ThreeAnswers = [this](const std::string &) {
            if (m_case.Kind == ECaseKind::ReadBackCannotAnswer && m_logins == 1)
                return 2;
            return m_refunds.empty() ? 3 : 1;
        };
        m_cashier.NumberString = [this](const std::string &) -> std::optional<std::string> {
            return m_refunds.empty() ? std::nullopt : std::optional<std::string>(m_refunds.front());
        };
        original = Original({{100, kChulianMoney}}, {{kChulianTender, kChulianMoney}}, kChulianOriginalNo);
        UseRefundsRoad(m_cashier, {}, [this](const std::string &refundOrderNo) {
            return checkout::TerminalRefundHeldBySlip(pool.get(), refundOrderNo,
                                                      checkout::ChulianRefundInputModel::kRefundKind, &m_cashier);
        });
    }
    ~ChulianRefundRoad() override
    {
        LeaveRefundsRoad();
        m_bank.reset();
        m_dispatch.reset();
        m_libraries.reset();
        TearDown();
    }
    void TestBody() override {}

    fakecenter::TenantServer &Centre() override { return m_server; }
    std::string MoneyMethod() const override { return "chulianTerminal.refund"; }
    std::string ReadBackMethod() const override { return "chulianTerminal.slip"; }
    bool Meets(const TFaultCase &c) const override
    {
        // no terminal declines a refund it made; the refund's entry holds its step in flight from
        // its first write, and has no step between the money and the save
        return c.Kind != ECaseKind::BookedBehindCode
               && (c.Kind != ECaseKind::Stopped
                   || (c.Stage != params::TMoneyStage::Central && c.Stage != params::TMoneyStage::Numbered));
    }
    bool ActsOutOnItsDevice(const TFaultCase &c) override
    {
        using devices::bankterm::TTerminalStep;
        m_case = c;
        switch (c.Kind) {
        case ECaseKind::LostAfterBooking:
        case ECaseKind::ReadBackCannotAnswer:
        case ECaseKind::LostBeforeBooking: m_terminal.Then(TTerminalStep::Of(TTerminalStep::Kind::Timeout)); break;
        case ECaseKind::Refused: m_terminal.Then(TTerminalStep::Decline("51", "余额不足")); break;
        default: break; // an empty script approves
        }
        return true;
    }

    void Run() override
    {
        Refund();
    }
    //! The till killed right after the refund wrote its step at the case's stage: inside the
    //! terminal's call (the dispatch's row written, the terminal refunding or not), the process
    //! ends there, the terminal's answer never read; else the refund stops at that write.
    void LeaveStopped(const TFaultCase &c) override
    {
        m_case = c;
        EXPECT_TRUE(RefundKilledAfterItWrote(kChulianTender, c, [this] { Run(); },
                                             [this](bool booked) {
                                                 m_sim->Respond("ChulianTrans",
                                                                [this, booked](const std::vector<devices::VendorArg> &)
                                                                    -> std::int64_t {
                                                                    if (booked)
                                                                        m_refunds.push_back(kStoppedTrace);
                                                                    throw TTillKilled{};
                                                                });
                                             }))
            << "the refund never wrote " << c.Name;
        m_terminal.Install(*m_sim);
    }
    void Login() override
    {
        (void)ResolveAtLogin();
        // the cashier opens the original's refund again while its journal holds a step
        const std::optional<checkout::RefundJournalEntry> kept = refunds.Read(kChulianOriginalNo);
        if (kept && !kept->Channels.empty())
            Refund();
    }

    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        facts.CentreBookings = static_cast<int>(m_refunds.size());
        facts.CentreFen = facts.CentreBookings * std::llround(kChulianMoney * 100);
        AddTillRecords(facts, kChulianRefundNo);
        facts.Open = OpenRefundCount() + static_cast<int>(LogRoad().Open().size());
        return facts;
    }
    std::vector<std::string> Told() override { return m_cashier.Shown(); }
    std::string AmountText() const override { return "12.00"; }
    std::string NumberText() const override { return "R5201"; }

    //! The login's one resolve, with the terminal's log as a road of it.
    params::TMoneySummary ResolveAtLogin() override
    {
        ++m_logins;
        params::RegisterMoneyRoad(params::moneyroad::kAllinpay, LogRoad());
        const params::TMoneySummary summary = params::ResolveAllMoneyRoads(params::TMoneyJournal(dir.Path()), &m_cashier);
        params::UnregisterMoneyRoad(params::moneyroad::kAllinpay);
        return summary;
    }
    //! The terminal's log as a stop before the dispatch's row leaves it: no row of the refund.
    void LoseTheTerminalsRows() { Exec("DELETE FROM allinpay_log"); }

private:
    static constexpr const char *kStoppedTrace = "CL5201";

    params::TMoneyRoad LogRoad()
    {
        return checkout::AllinpayLogRoad([this] { return pool.get(); }, [this] { return now; }, dir.Path(),
                                         [this]() -> core::IPrompt * { return &m_cashier; });
    }

    void Refund()
    {
        auto refund = checkouttest::RefundFlowTest::Refund(*original, {0}, {{kChulianTender, -kChulianMoney}});
        refund->OrderNo = kChulianRefundNo;
        checkout::RefundFlowParts parts = Parts(&m_cashier);
        parts.ChulianRefundInput = [this](model::TPosOrder &order, std::string &error) {
            checkout::ChulianRefundInputModel input(order, error, *m_bank, kChulianPayType, m_cashier);
            input.Show();
            const int calls = m_terminal.Calls();
            switch (input.Ok("000000123456", "000001", "000042", "")) {
            case checkout::ChulianRefundInputModel::Closed::Ok:
                m_refunds.push_back("CL-" + std::to_string(m_terminal.Calls()));
                return services::TPeerOutcome::Done({});
            case checkout::ChulianRefundInputModel::Closed::Unknown:
                // the terminal refunded and its answer was lost on the way
                if (m_terminal.Calls() > calls && m_case.Kind != ECaseKind::LostBeforeBooking)
                    m_refunds.push_back("CL-LOST");
                return services::TPeerOutcome::Unknown(error);
            default:
                return services::TPeerOutcome::Refused(error);
            }
        };
        parts.ChulianRefundHeld = [this](const std::string &refundOrderNo) {
            return checkout::TerminalRefundHeld(pool.get(), refundOrderNo,
                                                checkout::ChulianRefundInputModel::kRefundKind);
        };
        checkout::RefundFlow(parts, *original, *refund, nullptr, false, true).Confirm();
    }

    fakecenter::FakeCenter m_center;
    fakecenter::TenantServer m_server;
    checkouttest::OkPrompt m_cashier;
    devices::DeviceBackendRegistry m_backends;
    std::shared_ptr<devices::SimulatedBackend> m_sim;
    std::unique_ptr<devices::VendorLibraryRegistry> m_libraries;
    std::unique_ptr<devices::bankterm::TBankTerminalDispatch> m_dispatch;
    std::unique_ptr<shell::TCheckoutBankTerminal> m_bank;
    devices::bankterm::TScriptedTerminal m_terminal{devices::bankterm::TerminalLayout::Chulian};
    std::unique_ptr<model::TPosOrder> original;
    TFaultCase m_case;
    int m_logins = 0;
    //! The bank's refunds: the trace numbers the terminal gave back.
    std::vector<std::string> m_refunds;
};

const int kChulianRefundRow = AddRow({"chulianRefund",
                                      {params::moneykind::kRefund},
                                      [] { return std::make_unique<ChulianRefundRoad>(); }});

// An open 触联 refund is met once at the login: where the terminal's log holds its call
// unanswered, as that call's slip question (whatever the cashier answers: the refund's read-back
// takes the answer, and the login's message does not name it again); where no slip can decide
// it, as one line of the login's message with its number, amount and time. Either way a refund
// still open stays in what a shift close is stopped by.
TEST(ChulianRefundAtTheLogin, AnOpenRefundIsMetOnceByItsSlipOrByOneLine)
{
    const auto stopped = [](params::TMoneyStage stage, bool booked) {
        TFaultCase c{"stopped", ECaseKind::Stopped};
        c.Stage = stage;
        c.Booked = booked;
        return c;
    };
    struct Case
    {
        const char *Name;
        TFaultCase Fault;
        bool RowsLost;      //!< the till stopped before the dispatch's row of the call
        const char *Met;    //!< what the one text naming the refund holds
        bool StillOpen;     //!< the refund still open after the login
    };
    const std::string question = std::string("单据[") + kChulianRefundNo + "]银行卡交易结果未知[12.00]元";
    const std::string line = std::string("单号[") + kChulianRefundNo + "]金额[12.00]时间[";
    // one given back is named by its original, to be returned again, its refund number after it
    const std::string givenLine = std::string("单号[") + kChulianOriginalNo + "]金额[12.00]时间[";
    const Case cases[] = {
        {"the terminal refunded, its answer lost: the slip shows it", {"lost", ECaseKind::LostAfterBooking}, false,
         question.c_str(), true},
        {"the terminal refunded nothing, its answer lost: the slip shows none", {"lost", ECaseKind::LostBeforeBooking},
         false, question.c_str(), false},
        {"the answer lost and the slip not at hand yet", {"later", ECaseKind::ReadBackCannotAnswer}, false,
         question.c_str(), true},
        {"stopped inside the call after the refund", stopped(params::TMoneyStage::InFlight, true), false,
         question.c_str(), true},
        {"stopped inside the call before it", stopped(params::TMoneyStage::InFlight, false), false, question.c_str(),
         false},
        {"stopped before the call's row", stopped(params::TMoneyStage::InFlight, false), true, line.c_str(), true},
        {"refunded, the refund order not stored", stopped(params::TMoneyStage::Done, true), false, givenLine.c_str(),
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ChulianRefundRoad road;
        ASSERT_TRUE(road.ActsOutOnItsDevice(c.Fault));
        if (c.Fault.Kind == ECaseKind::Stopped)
            road.LeaveStopped(c.Fault);
        else
            road.Run();
        if (c.RowsLost)
            road.LoseTheTerminalsRows();
        const std::size_t before = road.Told().size();
        const params::TMoneySummary summary = road.ResolveAtLogin();
        const std::vector<std::string> told = road.Told();
        std::vector<std::string> naming;
        for (std::size_t i = before; i < told.size(); ++i)
            if (told[i].find(kChulianRefundNo) != std::string::npos)
                naming.push_back(told[i]);
        ASSERT_EQ(naming.size(), 1u) << ::testing::PrintToString(naming);
        EXPECT_NE(naming.front().find(c.Met), std::string::npos) << naming.front();
        EXPECT_EQ(summary.OpenText.find(kChulianRefundNo) != std::string::npos, c.StillOpen) << summary.OpenText;
    }
}

} // namespace
} // namespace conformance

namespace conformance {
namespace {

// The refund screen's refunds whose peers keep nothing the till can ask afterwards: the mall's
// points (booked once per original order, a second refund of it refused) and the gold beans
// (booked once per return number). The step is journaled in flight before the call; one whose
// outcome was not learnt stays open, named at every login with its number and amount as one the
// till cannot check, and is never sent again unasked: the reopened refund asks the cashier, who
// checks the peer's own records (here: its ledger), whether it went through.
class UnreadRefundRoad final : public RefundsRoadOwner, public IMoneyRoad, public IRefundAtLogin
{
public:
    explicit UnreadRefundRoad(bool mall)
        : m_mall(mall)
        , m_tender(mall ? checkout::kMallPointsTender : checkout::kGoldBeanTender)
        , m_originalNo(mall ? "S5301" : "S5401")
        , m_refundNo(mall ? "R5301" : "R5401")
    {
        SetUp();
        original = Original({{100, kUnreadMoney}}, {{m_tender, kUnreadMoney}}, m_originalNo);
        original->SystemBookCode = "4021";
        model::TPayment &paid = *original->GetPaymentArray()->GetItems(0);
        paid.PaymentAcctNO = "BUYER-9";
        paid.PaymentBillNo = "JD1";
        paid.PaymentPoint = kUnreadMoney;
        m_cashier.ThreeAnswers = [this](const std::string &) {
            if (m_case.Kind == ECaseKind::ReadBackCannotAnswer && m_logins == 1)
                return 2; // the peer's records are not at hand: later
            return PeerRefunds().empty() ? 3 : 1;
        };
        UseRefundsRoad(m_cashier, {});
    }
    ~UnreadRefundRoad() override
    {
        LeaveRefundsRoad();
        TearDown();
    }
    void TestBody() override {}

    fakecenter::TenantServer &Centre() override { return server; }
    std::string MoneyMethod() const override { return m_mall ? "CustomRPC.mvkdRefund" : "refundJinDou"; }
    //! No peer call reads the refund back: the cashier checks the peer's records.
    std::string ReadBackMethod() const override { return "peerRecords.checkedByTheCashier"; }
    bool Meets(const TFaultCase &c) const override
    {
        // the refund's entry holds its step in flight from its first write, and has no step
        // between the money and the refund order's save
        return c.Kind != ECaseKind::Stopped
               || (c.Stage != params::TMoneyStage::Central && c.Stage != params::TMoneyStage::Numbered);
    }
    bool ActsOutOnItsDevice(const TFaultCase &c) override
    {
        m_case = c;
        return false;
    }

    void Run() override { Refund(); }
    //! The till killed right after the refund wrote its step at the case's stage: inside the
    //! peer's refund, that call books or not, its reply lost; else the refund stops there.
    void LeaveStopped(const TFaultCase &c) override
    {
        m_case = c;
        EXPECT_TRUE(RefundKilledAfterItWrote(m_tender, c, [this] { Run(); },
                                             [this](bool booked) {
                                                 PlanTheKilledCall(server, MoneyMethod(), booked);
                                             }))
            << "the refund never wrote " << c.Name;
    }
    params::TMoneySummary ResolveAtLogin() override
    {
        ++m_logins;
        return params::ResolveAllMoneyRoads(params::TMoneyJournal(dir.Path()), &m_cashier);
    }
    void Login() override
    {
        (void)ResolveAtLogin();
        // the cashier opens the original's refund again while its journal holds a step
        const std::optional<checkout::RefundJournalEntry> kept = refunds.Read(m_originalNo);
        if (kept && !kept->Channels.empty())
            Refund();
    }

    TRoadFacts Facts() override
    {
        TRoadFacts facts;
        facts.CentreBookings = static_cast<int>(PeerRefunds().size());
        // the mall gives back the original's points whole: its ledger keeps no amount
        facts.CentreFen = facts.CentreBookings * std::llround(kUnreadMoney * 100);
        AddTillRecords(facts, m_refundNo);
        facts.Open = OpenRefundCount();
        return facts;
    }
    std::vector<std::string> Told() override { return m_cashier.Shown(); }
    std::string AmountText() const override { return "5.00"; }
    std::string NumberText() const override { return m_originalNo; }

private:
    static constexpr double kUnreadMoney = 5;

    std::vector<fakecenter::PeerLedgerEntry> PeerRefunds()
    {
        return server.Tenant("4021").Ledger(m_mall ? "mall" : "giftclient").EntriesOf("refund");
    }
    services::TPeerOutcome CallPeer(const model::TPosOrder &from, const model::TPayment &tender)
    {
        if (m_mall) {
            core::FixedClock cardClock(now);
            return checkout::RefundMallPoints(*services::rpc::CoCardSystems::Create(till.callers, "sign", cardClock),
                                              "4021", from.OrderNo);
        }
        return checkout::RefundGoldBeanTender(*services::rpc::CoGiftRpcService::Create(till.callers), from, tender);
    }
    void Refund()
    {
        auto refund = checkouttest::RefundFlowTest::Refund(*original, {0}, {{m_tender, -kUnreadMoney}});
        refund->OrderNo = m_refundNo;
        checkout::RefundFlowParts parts = Parts(&m_cashier);
        parts.MallRefund = [this](const std::string &, const std::string &) {
            return CallPeer(*original, *original->GetPaymentArray()->GetItems(0));
        };
        parts.RefundGoldBeans = [this](const model::TPosOrder &from, const model::TPayment &tender) {
            return CallPeer(from, tender);
        };
        checkout::RefundFlow(parts, *original, *refund, nullptr, false, true).Confirm();
    }

    bool m_mall;
    const char *m_tender;
    std::string m_originalNo;
    std::string m_refundNo;
    checkouttest::OkPrompt m_cashier;
    std::unique_ptr<model::TPosOrder> original;
    TFaultCase m_case;
    int m_logins = 0;
};

const int kMallRefundRow = AddRow({"mallPointsRefund",
                                   {params::moneykind::kRefund},
                                   [] { return std::make_unique<UnreadRefundRoad>(true); }});
const int kGoldBeanRefundRow = AddRow({"goldBeanRefund",
                                       {params::moneykind::kRefund},
                                       [] { return std::make_unique<UnreadRefundRoad>(false); }});

} // namespace
} // namespace conformance

namespace conformance {
namespace {

constexpr const char *kCashOriginalNo = "S5501";
constexpr const char *kCashRefundNo = "R5501";

//! The refund screen's refund given back in cash, its refund order stored and the till stopped
//! before the steps after the save (or, its refund order not there to be read, steps that cannot
//! be finished): the login's resolve finishes them through the refund's own road.
class StoredCashRefund final : public RefundsRoadOwner, public IRefundAtLogin
{
public:
    explicit StoredCashRefund(bool stored)
    {
        SetUp();
        original = Original({{100, 10}}, {{"现金", 10}}, kCashOriginalNo);
        params::RegisterMoneyResolver(params::moneykind::kRefund,
                                      checkout::RefundResolver([this] { return &m_cashier; },
                                                               [this](const checkout::RefundJournalEntry &entry) {
                                                                   return checkout::FinishSavedRefund(Parts(&m_cashier),
                                                                                                      entry);
                                                               },
                                                               {}));
        params::RegisterMoneyRoad(params::moneyroad::kRefunds, checkout::RefundsRoad(dir.Path()));
        if (stored)
            RefundStoppedAfterItsSave();
        else
            LeaveSavedWithoutItsOrder();
    }
    ~StoredCashRefund() override
    {
        params::UnregisterMoneyRoad(params::moneyroad::kRefunds);
        params::UnregisterMoneyResolver(params::moneykind::kRefund);
        TearDown();
    }
    void TestBody() override {}

    params::TMoneySummary ResolveAtLogin() override
    {
        return params::ResolveAllMoneyRoads(params::TMoneyJournal(dir.Path()), &m_cashier);
    }
    std::vector<std::string> Told() override { return m_cashier.Shown(); }

private:
    //! The till's process ending right after the refund order's save.
    struct TillStopped
    {};

    void RefundStoppedAfterItsSave()
    {
        auto refund = checkouttest::RefundFlowTest::Refund(*original, {0}, {{"现金", -10}});
        refund->OrderNo = kCashRefundNo;
        checkout::RefundFlowParts parts = Parts(&m_cashier);
        parts.Reached = [](const std::string &point) {
            if (point.rfind("refund-saved", 0) == 0)
                throw TillStopped{};
        };
        checkout::RefundFlow flow(std::move(parts), *original, *refund, nullptr, false, true);
        EXPECT_THROW(flow.Confirm(), TillStopped);
        const std::optional<checkout::RefundJournalEntry> left = refunds.Read(kCashOriginalNo);
        EXPECT_TRUE(left && left->Saved);
    }
    void LeaveSavedWithoutItsOrder()
    {
        checkout::RefundJournalEntry entry;
        entry.OriginalOrderNo = kCashOriginalNo;
        entry.RefundOrderNo = kCashRefundNo;
        entry.Time = core::FormatDateTime("yyyy-mm-dd hh:nn:ss", now);
        entry.Saved = true;
        entry.Money = 10;
        refunds.Write(entry);
    }

    checkouttest::OkPrompt m_cashier;
    std::unique_ptr<model::TPosOrder> original;
};

using TLeftRefund = std::function<std::unique_ptr<IRefundAtLogin>()>;

//! A refund road as a till stopped at the case's stage left it; `readBackLost`: its peer's
//! read-back answers 502 for a while.
template <class Road, class... Args>
TLeftRefund LeftStopped(params::TMoneyStage stage, bool booked, bool readBackLost, Args... args)
{
    return [=] {
        TFaultCase c{"stopped", ECaseKind::Stopped};
        c.Stage = stage;
        c.Booked = booked;
        auto road = std::make_unique<Road>(args...);
        (void)road->ActsOutOnItsDevice(c);
        road->LeaveStopped(c);
        if (readBackLost)
            for (int i = 0; i < 4; ++i)
                road->Centre().PlanFault(road->ReadBackMethod(), {fakecenter::TenantFault::Kind::Http502});
        return std::unique_ptr<IRefundAtLogin>(std::move(road));
    };
}

// Every kind of refund left open or finished by the login is met once per login: a refund still
// open as its one line of the login's message (its number, amount and time, and what the cashier
// has to do), never also in a message of the resolver's own; one the login completed once, under
// "以下操作已核实完成："; one the read-back found not refunded once, by its own message, and no
// more after it. The next login names what is still open once again, and nothing else.
TEST(RefundsAtTheLogin, EachRefundIsNamedOncePerLogin)
{
    using S = params::TMoneyStage;
    const std::string again = checkout::kRefundedUnsavedHeading;
    const std::string unchecked = "（系统无法自动核实，请核实后处理）";
    struct Case
    {
        const char *Name;
        TLeftRefund Left;
        //! The refund's numbers (its original's, its refund's): a text holding one names it.
        std::vector<std::string> Numbers;
        //! What the one text naming it at the first login holds.
        std::vector<std::string> Holds;
        bool StillOpen;
    };
    const Case cases[] = {
        {"online, in flight, its read-back cannot answer", LeftStopped<OnlineRefundRoad>(S::InFlight, true, true),
         {kOriginalNo, kRefundNo}, {"[微信支付退款]单号[S5001A]金额[18.80]时间["}, true},
        {"online, in flight, read back refunded", LeftStopped<OnlineRefundRoad>(S::InFlight, true, false),
         {kOriginalNo, kRefundNo}, {"[微信支付已退款]单号[S5001]金额[18.80]时间[", "（退款号[S5001A]）", again}, true},
        {"online, in flight, read back not refunded", LeftStopped<OnlineRefundRoad>(S::InFlight, false, false),
         {kOriginalNo, kRefundNo}, {"微信支付退款[S5001A]金额[18.80]元未退款，再次打开原单退款时将重新退款。"}, false},
        {"online, refunded, its refund order not stored", LeftStopped<OnlineRefundRoad>(S::Done, true, false),
         {kOriginalNo, kRefundNo}, {"[微信支付已退款]单号[S5001]金额[18.80]时间[", "（退款号[S5001A]）", again}, true},
        {"partner, in flight, its read-back cannot answer", LeftStopped<PartnerRefundRoad>(S::InFlight, true, true),
         {kMealOriginalNo, kMealRefundNo}, {"[餐卡退款]单号[S5101]金额[12.00]时间[", "系统将自动核实"}, true},
        {"partner, in flight, read back refunded", LeftStopped<PartnerRefundRoad>(S::InFlight, true, false),
         {kMealOriginalNo, kMealRefundNo}, {"[餐卡已退款]单号[S5101]金额[12.00]时间[", again}, true},
        {"partner, in flight, read back not refunded", LeftStopped<PartnerRefundRoad>(S::InFlight, false, false),
         {kMealOriginalNo, kMealRefundNo}, {"餐卡退款[S5101]金额[12.00]元未退款，再次打开原单退款时将重新退款。"}, false},
        {"partner, in flight, an older till's step without its order reference",
         LeftStopped<PartnerRefundRoad>(S::InFlight, true, false, false),
         {kMealOriginalNo, kMealRefundNo}, {"[餐卡退款]单号[S5101]金额[12.00]时间[", unchecked}, true},
        {"mall points, in flight", LeftStopped<UnreadRefundRoad>(S::InFlight, true, false, true),
         {"S5301", "R5301"}, {"单号[S5301]金额[5.00]时间[", unchecked}, true},
        {"gold beans, in flight", LeftStopped<UnreadRefundRoad>(S::InFlight, true, false, false),
         {"S5401", "R5401"}, {"单号[S5401]金额[5.00]时间[", unchecked}, true},
        {"触联, refunded, its refund order not stored", LeftStopped<ChulianRefundRoad>(S::Done, true, false),
         {kChulianOriginalNo, kChulianRefundNo},
         {"[触联预付卡支付已退款]单号[S5201]金额[12.00]时间[", "（退款号[R5201]）", again}, true},
        {"cash, stored, the steps after its save finished by the login",
         [] { return std::unique_ptr<IRefundAtLogin>(std::make_unique<StoredCashRefund>(true)); },
         {kCashOriginalNo, kCashRefundNo}, {"以下操作已核实完成：", "单号[S5501]金额[10.00]时间["}, false},
        {"cash, stored, the steps after its save cannot be finished",
         [] { return std::unique_ptr<IRefundAtLogin>(std::make_unique<StoredCashRefund>(false)); },
         {kCashOriginalNo, kCashRefundNo}, {"[退款后续处理]单号[R5501]金额[10.00]时间["}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const std::unique_ptr<IRefundAtLogin> road = c.Left();
        const auto namedIn = [&c](const std::string &text) {
            return std::any_of(c.Numbers.begin(), c.Numbers.end(),
                               [&text](const std::string &no) { return text.find(no) != std::string::npos; });
        };
        //! The texts of one login that name the refund.
        const auto namingAtLogin = [&road, &namedIn](params::TMoneySummary &summary) {
            const std::size_t before = road->Told().size();
            summary = road->ResolveAtLogin();
            const std::vector<std::string> told = road->Told();
            std::vector<std::string> naming;
            std::copy_if(told.begin() + static_cast<std::ptrdiff_t>(before), told.end(), std::back_inserter(naming),
                         namedIn);
            return naming;
        };
        params::TMoneySummary summary;
        const std::vector<std::string> first = namingAtLogin(summary);
        EXPECT_EQ(first.size(), 1u) << ::testing::PrintToString(first);
        const std::string met = first.empty() ? std::string() : first.front();
        for (const std::string &held : c.Holds)
            EXPECT_NE(met.find(held), std::string::npos) << held << " in " << met;
        EXPECT_EQ(namedIn(summary.OpenText), c.StillOpen) << summary.OpenText;

        const std::vector<std::string> next = namingAtLogin(summary);
        EXPECT_EQ(next.size(), c.StillOpen ? 1u : 0u) << "the next login: " << ::testing::PrintToString(next);
    }
}

} // namespace
} // namespace conformance
