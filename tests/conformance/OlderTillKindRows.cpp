// An older till's card-operation journal ("CardOpJournal") left a file of every kind it wrote: the
// deposits, renewals and replacements of the card screens (and their card payments and deposit
// reversals, the rows of CardOpRows.cpp). Each row here is the card screen's own road stopped at a
// write it really passes (the row it wraps), its files then turned into the older till's: the same
// lines under that till's stage names ("intent" while nothing was paid, also inside a charge it
// knew no stage for; "paid" once the money was taken, also while the centre's post was out;
// "central" once the centre held it, "local" once the till did too), without what that till did
// not know. This till is started over that folder: its journal takes the files in and the login's
// one resolve completes them, and the facts are the wrapped row's (the centre's ledger, the
// till's copies, the customer's money at the payment service). A renewal or replacement that
// older till took by bank card at the counter's terminal (the slip's reference typed) is the cash
// screen's road under that pay type, the customer's money being what the terminal charged.
#include "MoneyRoadTable.h"

#include "OlderTillFiles.h"
#include "params/members/CardOpResolvers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

namespace conformance {
namespace {

bool IsCardOpKind(const std::string &kind)
{
    for (const char *one : {params::cardop::kDeposit, params::cardop::kReverseDeposit, params::cardop::kConsume,
                            params::cardop::kRenewal, params::cardop::kReplace})
        if (kind == one)
            return true;
    return false;
}

//! The stage an older till's file said where this till's entry stands: that till wrote "intent"
//! when it numbered the operation and knew no stage for a charge after it.
params::TMoneyStage OlderTillStageOf(const params::TMoneyEntry &entry)
{
    if (entry.Stage == params::TMoneyStage::InFlight
        && (entry.Peer == params::cardpeer::kOnlinePayment || entry.Peer == params::cardpeer::kTerminal))
        return params::TMoneyStage::Numbered;
    return entry.Stage;
}

std::unique_ptr<IMoneyRoad> WrappedRow(const std::string &name)
{
    for (const TRoadRow &row : Rows())
        if (row.Name == name)
            return row.Make();
    return nullptr;
}

//! The pay type an older till's card screens charged a fee under at the bank terminal.
constexpr const char *kTerminalPayType = "银联卡";
//! The slip's reference of that charge, as the cashier typed it.
constexpr const char *kSlipReference = "000777";

//! The record of an older till's file taken by bank card at the terminal: its pay type and the
//! slip's reference.
void PaidAtTheTerminal(params::TMoneyEntry &entry)
{
    model::TROComplexType *record = entry.Records.empty() ? nullptr : entry.Records.front().get();
    if (auto *renewal = dynamic_cast<model::TRelatCard *>(record)) {
        renewal->RelatCardPaymentTypeName = kTerminalPayType;
        renewal->RelatCardBillref = kSlipReference;
    } else if (auto *replacement = dynamic_cast<model::TReplaceCard *>(record)) {
        replacement->ReplaceCardPaymentTypeName = kTerminalPayType;
        replacement->ReplaceCardBillref = kSlipReference;
    } else {
        ADD_FAILURE() << "no fee of the terminal in " << entry.Kind;
    }
}

//! How the older till's customer paid the wrapped road's operation.
enum class EOlderTillTender {
    AsTheRow, //!< as the wrapped row pays (cash in the drawer, online at the payment service)
    Terminal, //!< by bank card at the counter's terminal before the till numbered it
};

class OlderTillKindRoad final : public IMoneyRoad
{
public:
    explicit OlderTillKindRoad(const std::string &row, EOlderTillTender tender = EOlderTillTender::AsTheRow)
        : m_road(WrappedRow(row))
        , m_tender(tender)
    {
        if (!m_road)
            throw std::runtime_error("no row " + row);
    }

    fakecenter::TenantServer &Centre() override { return m_road->Centre(); }
    std::string MoneyMethod() const override { return m_road->MoneyMethod(); }
    std::string ReadBackMethod() const override { return m_road->ReadBackMethod(); }
    std::vector<std::string> MoneyCalls() const override { return m_road->MoneyCalls(); }
    bool Meets(const TFaultCase &c) const override
    {
        // what the older till's own calls met was that till's business: this till meets the
        // files it left, at each stage its road passes
        if (m_tender == EOlderTillTender::Terminal && c.Kind == ECaseKind::Stopped
            && c.Stage == params::TMoneyStage::Numbered)
            return false; // left for a person (OlderTillTerminalFees below)
        return (c.Kind == ECaseKind::Clean || c.Kind == ECaseKind::Stopped) && m_road->Meets(c);
    }

    //! The operation done whole: that till left nothing.
    void Run() override { m_road->Run(); }
    void LeaveStopped(const TFaultCase &c) override
    {
        // That till wrote "card" once the card's own write was done; the cards of these roads
        // carry nothing to write, so it left the files of its stop at "local" under that name.
        TFaultCase at = c;
        if (c.Stage == params::TMoneyStage::Card)
            at.Stage = params::TMoneyStage::Local;
        std::optional<std::filesystem::path> folder;
        {
            const params::TMoneyKindsWritten watch(
                [&folder](const params::TMoneyEntry &entry, const std::filesystem::path &written) {
                    if (IsCardOpKind(entry.Kind))
                        folder = written;
                });
            m_road->LeaveStopped(at);
        }
        ASSERT_TRUE(folder) << "the road wrote no card operation";
        m_programDir = folder->parent_path();
        const params::TMoneyJournal journal(*m_programDir);
        int left = 0;
        for (const std::filesystem::path &file : journal.Files()) {
            params::TMoneyEntry entry = params::TMoneyJournal::Read(file);
            if (!IsCardOpKind(entry.Kind))
                continue;
            const params::TMoneyStage stage =
                c.Stage == params::TMoneyStage::Card ? params::TMoneyStage::Card : OlderTillStageOf(entry);
            if (m_tender == EOlderTillTender::Terminal)
                PaidAtTheTerminal(entry);
            WriteOlderTillFile(*m_programDir, std::move(entry), stage);
            std::filesystem::remove(file);
            ++left;
        }
        EXPECT_EQ(left, 1) << "the stop leaves the operation's one file";
    }
    //! This till started over the older till's folder: its journal takes the files in, then the
    //! login's one resolve.
    void Login() override
    {
        if (m_programDir)
            const params::TMoneyJournal upgraded(*m_programDir);
        m_road->Login();
    }

    TRoadFacts Facts() override
    {
        TRoadFacts facts = m_road->Facts();
        if (m_programDir)
            facts.Open += OlderTillFilesLeft(*m_programDir);
        if (m_tender == EOlderTillTender::Terminal) {
            // the terminal charged the customer once, before anything was numbered
            facts.CustomerPayments = 1;
            facts.CustomerFen = std::llround(std::stod(AmountText()) * 100);
        }
        return facts;
    }
    std::vector<std::string> Told() override { return m_road->Told(); }
    std::string AmountText() const override { return m_road->AmountText(); }
    std::string NumberText() const override { return m_road->NumberText(); }

private:
    std::unique_ptr<IMoneyRoad> m_road;
    EOlderTillTender m_tender;
    std::optional<std::filesystem::path> m_programDir;
};

// Every kind an older till wrote, left at the stages past the table's cases: "local" (the
// centre and the till both held the record, only the card's own write still to come, none for a
// magnetic card) and "card" (the card written too, the file not yet deleted). The login finishes
// them without booking anything again and names what it completed.
TEST(OlderTillFilesAtTheirLastStage, EveryKindLeftLocalOrCardIsFinishedAndBookedOnce)
{
    int rows = 0;
    for (const TRoadRow &row : Rows()) {
        if (row.Name.rfind("olderTill", 0) != 0)
            continue;
        ++rows;
        for (const params::TMoneyStage stage : {params::TMoneyStage::Local, params::TMoneyStage::Card}) {
            SCOPED_TRACE(row.Name + " at " + OlderTillStageName(stage));
            const std::unique_ptr<IMoneyRoad> road = row.Make();
            TFaultCase last{"StoppedAtTheLastStage", ECaseKind::Stopped};
            last.Stage = stage;
            last.Booked = true;
            road->LeaveStopped(last);
            const TRoadFacts before = road->Facts();
            EXPECT_EQ(before.Open, 1) << before;
            const std::size_t from = road->Told().size();
            road->Login();
            const std::vector<std::string> told = ShownSince(road->Told(), from);
            const TRoadFacts facts = road->Facts();
            EXPECT_EQ(facts.Open, 0) << facts;
            EXPECT_EQ(facts.CentreBookings, 1) << facts;
            EXPECT_EQ(facts.CentreBookings, facts.TillRecords) << facts;
            EXPECT_EQ(facts.CentreFen, facts.TillFen) << facts;
            if (facts.CustomerPayments >= 0) {
                EXPECT_EQ(facts.CustomerPayments, 1) << facts;
                EXPECT_EQ(facts.CustomerFen, facts.CentreFen) << facts;
            }
            EXPECT_TRUE(NamesTheOperation(told, *road))
                << "completed without the login naming it with its number [" << road->NumberText() << "] and amount ["
                << road->AmountText() << "]: " << ::testing::PrintToString(told);
        }
    }
    EXPECT_GE(rows, 10) << "the older till's rows";
}

// A renewal or replacement an older till took by bank card at the terminal and left at
// "intent": the file names the terminal and no call of it, so nothing this till holds tells
// whether the fee reached the centre's books or the cashier gave up after the charge. It stays
// open, named at every login with its number and amount, nothing booked for it, for a person to
// close, as the terminal's deposit left so does.
TEST(OlderTillTerminalFees, LeftAtIntentTheyStayOpenAndNamedAtEveryLogin)
{
    for (const char *row : {"cashRenewal", "cashReplace"}) {
        SCOPED_TRACE(row);
        OlderTillKindRoad road(row, EOlderTillTender::Terminal);
        TFaultCase intent{"StoppedNumbered", ECaseKind::Stopped};
        road.LeaveStopped(intent);
        for (int login = 0; login < 2; ++login) {
            SCOPED_TRACE(login);
            const std::size_t from = road.Told().size();
            road.Login();
            const std::vector<std::string> told = ShownSince(road.Told(), from);
            EXPECT_TRUE(NamesTheOperation(told, road)) << ::testing::PrintToString(told);
            const TRoadFacts facts = road.Facts();
            EXPECT_EQ(facts.Open, 1) << facts;
            EXPECT_EQ(facts.CentreBookings, 0) << facts;
            EXPECT_EQ(facts.TillRecords, 0) << facts;
        }
    }
}

//! The kinds of the older till's journal this table has no other row of, over the card screens'
//! rows of each.
const int kOlderTillKindRows = [] {
    for (const auto &[name, row, kind] : std::vector<std::tuple<const char *, const char *, const char *>>{
             {"olderTillCashDeposit", "cardCashDeposit", params::cardop::kDeposit},
             {"olderTillCashRenewal", "cashRenewal", params::cardop::kRenewal},
             {"olderTillOnlineRenewal", "onlineRenewal", params::cardop::kRenewal},
             {"olderTillCashReplace", "cashReplace", params::cardop::kReplace},
             {"olderTillOnlineReplace", "onlineReplace", params::cardop::kReplace},
         }) {
        const std::string wrapped = row;
        (void)AddRow({name, {kind}, [wrapped] { return std::make_unique<OlderTillKindRoad>(wrapped); }});
    }
    // the fees that till took at the bank terminal
    for (const auto &[name, row, kind] : std::vector<std::tuple<const char *, const char *, const char *>>{
             {"olderTillTerminalRenewal", "cashRenewal", params::cardop::kRenewal},
             {"olderTillTerminalReplace", "cashReplace", params::cardop::kReplace},
         }) {
        const std::string wrapped = row;
        (void)AddRow({name, {kind}, [wrapped] {
                          return std::make_unique<OlderTillKindRoad>(wrapped, EOlderTillTender::Terminal);
                      }});
    }
    return 0;
}();

} // namespace
} // namespace conformance
