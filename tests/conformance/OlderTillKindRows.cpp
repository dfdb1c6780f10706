// An older till's card-operation journal ("CardOpJournal") left a file of every kind it wrote: the
// deposits, renewals and replacements of the card screens (and their card payments and deposit
// reversals, the rows of CardOpRows.cpp). Each row here is the card screen's own road stopped at a
// write it really passes (the row it wraps), its files then turned into the older till's: the same
// lines under that till's stage names ("intent" while nothing was paid, also inside a charge it
// knew no stage for; "paid" once the money was taken, also while the centre's post was out;
// "central" once the centre held it, "local" once the till did too), without what that till did
// not know. This till is started over that folder: its journal takes the files in and the login's
// one resolve completes them, and the facts are the wrapped row's (the centre's ledger, the
// till's copies, the customer's money at the payment service).
#include "MoneyRoadTable.h"

#include "OlderTillFiles.h"
#include "params/members/CardOpResolvers.h"

#include <gtest/gtest.h>

#include <algorithm>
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

class OlderTillKindRoad final : public IMoneyRoad
{
public:
    explicit OlderTillKindRoad(const std::string &row)
        : m_road(WrappedRow(row))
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
        return (c.Kind == ECaseKind::Clean || c.Kind == ECaseKind::Stopped) && m_road->Meets(c);
    }

    //! The operation done whole: that till left nothing.
    void Run() override { m_road->Run(); }
    void LeaveStopped(const TFaultCase &c) override
    {
        std::optional<std::filesystem::path> folder;
        {
            const params::TMoneyKindsWritten watch(
                [&folder](const params::TMoneyEntry &entry, const std::filesystem::path &written) {
                    if (IsCardOpKind(entry.Kind))
                        folder = written;
                });
            m_road->LeaveStopped(c);
        }
        ASSERT_TRUE(folder) << "the road wrote no card operation";
        m_programDir = folder->parent_path();
        const params::TMoneyJournal journal(*m_programDir);
        int left = 0;
        for (const std::filesystem::path &file : journal.Files()) {
            params::TMoneyEntry entry = params::TMoneyJournal::Read(file);
            if (!IsCardOpKind(entry.Kind))
                continue;
            const params::TMoneyStage stage = OlderTillStageOf(entry);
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
        return facts;
    }
    std::vector<std::string> Told() override { return m_road->Told(); }
    std::string AmountText() const override { return m_road->AmountText(); }
    std::string NumberText() const override { return m_road->NumberText(); }

private:
    std::unique_ptr<IMoneyRoad> m_road;
    std::optional<std::filesystem::path> m_programDir;
};

// The renewals and replacements an older till left at "local": the centre and the till both
// held the record, only the card's own write still to come (none for a magnetic card). The
// stage is no case of the table's; the login finishes them without booking anything again.
TEST(OlderTillFilesAtTheirLastStage, ARenewalOrReplacementLeftLocalIsFinishedAndBookedOnce)
{
    for (const char *row : {"cashRenewal", "onlineRenewal", "cashReplace", "onlineReplace"}) {
        SCOPED_TRACE(row);
        OlderTillKindRoad road(row);
        TFaultCase local{"StoppedLocal", ECaseKind::Stopped};
        local.Stage = params::TMoneyStage::Local;
        local.Booked = true;
        road.LeaveStopped(local);
        road.Login();
        const TRoadFacts facts = road.Facts();
        EXPECT_EQ(facts.Open, 0) << facts;
        EXPECT_EQ(facts.CentreBookings, 1) << facts;
        EXPECT_EQ(facts.CentreBookings, facts.TillRecords) << facts;
        EXPECT_EQ(facts.CentreFen, facts.TillFen) << facts;
        if (facts.CustomerPayments >= 0) {
            EXPECT_EQ(facts.CustomerPayments, 1) << facts;
            EXPECT_EQ(facts.CustomerFen, facts.CentreFen) << facts;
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
    return 0;
}();

} // namespace
} // namespace conformance
