// No road that moves money escapes the conformance table: every journal kind the started till
// registers a resolver for, and every road with a store of its own, is a row of the table (or on
// the short list of those not yet made a row, which may only shrink); a row's word of what it
// covers is held to what its clean case writes; and every remote method the service schemas mark
// as moving money is named by a row whose road calls it (or is on the short list of methods whose
// road is not a row yet).
#include "MoneyRoadTable.h"
#include "UiTestApp.h"
#include "config/AppPaths.h"
#include "core/AtomicFile.h"
#include "services/ServiceCatalogue.h"
#include "shell/AppContext.h"
#include "shell/ConstValue.h"
#include "shell/FeatureEntry.h"
#include "shell/ModuleRegistration.h"
#include "shell/PostLoginHooks.h"
#include "shell/ShellStartupSteps.h"
#include "shell/wiring/ShellWiring.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace conformance {
namespace {

//! The roads that move money and are not a row yet. Each is named at the login by the one
//! resolve; a row that covers one takes it off this list.
const std::set<std::string> kNotYetRows = {
    // every road is a row now: a new road comes with its row
};

//! The remote methods that move money whose road is not a row yet. A row whose road calls one
//! names it and takes it off this list, which may only shrink.
const std::set<std::string> kNotYetRowMethods = {};

std::set<std::string> StartedTillsMoneyRoads()
{
    uitest::EnsureApp();
    testsupport::TempDir dir;
    core::WriteFileAtomically(dir / "TillSettings.ini", "TillBookCode=4020\nTillBranchNum=5\n");
    std::set<std::string> roads;
    {
        const shell::TModuleRegistration modules;
        shell::TConstValues values;
        shell::TAppContext context(config::AppPaths(dir.Path(), dir / "FrontTill"));
        shell::TShellStartupSteps steps(context, values);
        shell::RegisterShellWiring(steps, context, values);
        for (const std::string &kind : params::RegisteredMoneyKinds())
            roads.insert(kind);
        for (const std::string &road : params::RegisteredMoneyRoads())
            roads.insert(road);
        shell::ClearPostLoginHooks();
        shell::ClearFeatureEntries();
    }
    for (const std::string &kind : params::KnownMoneyKinds())
        roads.insert(kind);
    for (const std::string &road : params::KnownMoneyRoads())
        roads.insert(road);
    return roads;
}

TEST(MoneyRoadTable, EveryRoadThatMovesMoneyIsARowOfTheTable)
{
    std::set<std::string> covered;
    for (const TRoadRow &row : Rows())
        covered.insert(row.Covers.begin(), row.Covers.end());
    for (const std::string &road : StartedTillsMoneyRoads())
        EXPECT_TRUE(covered.count(road) || kNotYetRows.count(road))
            << "the road [" << road << "] moves money and is no row of the conformance table";
    for (const std::string &road : kNotYetRows)
        EXPECT_FALSE(covered.count(road)) << "[" << road << "] is a row now: take it off the list";
}

std::string Joined(const std::vector<std::string> &names)
{
    std::string text;
    for (const std::string &name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text.empty() ? "nothing" : text;
}

//! What each row's road does in its clean case, as the till's journal and the centre saw it.
struct TCleanRun
{
    std::string Row;
    std::vector<std::string> Covers;
    std::vector<std::string> Named;
    std::vector<std::string> KindsWritten;
    //! The kinds of the older till's files the row's stop at Done left for the till to take in.
    std::vector<std::string> KindsTakenIn;
    std::set<std::string> CentreCalls;
    bool Ran = false;
};

bool Holds(const std::vector<std::string> &names, const std::string &name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

//! A kind only an older till writes is met in the files it left: the row's stop at Done leaves
//! such a file, and the till's login takes it in.
std::vector<std::string> KindsTakenInAfterAStop(const TRoadRow &row)
{
    for (const TFaultCase &c : AllCases()) {
        if (c.Kind != ECaseKind::Stopped || c.Stage != params::TMoneyStage::Done)
            continue;
        const std::unique_ptr<IMoneyRoad> road = row.Make();
        if (!road->Meets(c))
            return {};
        const params::TMoneyKindsWritten written;
        road->LeaveStopped(c);
        road->Login();
        return written.Adopted();
    }
    return {};
}

const std::vector<TCleanRun> &CleanRuns()
{
    static const std::vector<TCleanRun> runs = [] {
        std::vector<TCleanRun> all;
        for (const TRoadRow &row : Rows()) {
            TCleanRun run{row.Name, row.Covers, {}, {}, {}, {}, false};
            const std::unique_ptr<IMoneyRoad> road = row.Make();
            run.Named = road->MoneyCalls();
            if (road->Meets({"Clean", ECaseKind::Clean})) {
                // what the row's own setting up sent (the sale a refund refunds) is not its road's
                const std::size_t before = road->Centre().Journal().size();
                const params::TMoneyKindsWritten written;
                road->Run();
                road->Login();
                run.KindsWritten = written.Kinds();
                const std::vector<fakecenter::TenantJournalEntry> calls = road->Centre().Journal();
                for (std::size_t i = std::min(before, calls.size()); i < calls.size(); ++i)
                    run.CentreCalls.insert(calls[i].Method);
                run.Ran = true;
            }
            const std::vector<std::string> roads = params::KnownMoneyRoads();
            if (std::any_of(row.Covers.begin(), row.Covers.end(), [&](const std::string &kind) {
                    return !Holds(roads, kind) && !Holds(run.KindsWritten, kind);
                }))
                run.KindsTakenIn = KindsTakenInAfterAStop(row);
            all.push_back(std::move(run));
        }
        return all;
    }();
    return runs;
}

TEST(MoneyRoadTable, EveryJournalKindARowCoversIsOneItsCleanCaseWrites)
{
    const std::vector<std::string> roads = params::KnownMoneyRoads();
    for (const TCleanRun &run : CleanRuns()) {
        EXPECT_TRUE(run.Ran) << "the row [" << run.Row
                             << "] has no clean case to prove what it covers";
        for (const std::string &kind : run.Covers)
            if (!Holds(roads, kind))
                EXPECT_TRUE(Holds(run.KindsWritten, kind) || Holds(run.KindsTakenIn, kind))
                    << "the row [" << run.Row << "] covers the journal kind [" << kind
                    << "] but its clean case wrote no entry of it (it wrote: "
                    << Joined(run.KindsWritten)
                    << "), nor did its stop at Done leave an older till's file of it for the till "
                       "to take in";
    }
}

TEST(MoneyRoadTable, EveryRemoteMethodThatMovesMoneyIsNamedByARowWhoseRoadCallsIt)
{
    std::set<std::string> money;
    for (const char *method : services::ServiceMoneyMethods())
        money.insert(method);
    ASSERT_FALSE(money.empty()) << "the service schemas mark no method as moving money";

    std::set<std::string> named;
    for (const TCleanRun &run : CleanRuns()) {
        named.insert(run.Named.begin(), run.Named.end());
        for (const std::string &call : run.CentreCalls)
            if (money.count(call))
                EXPECT_TRUE(Holds(run.Named, call))
                    << "the road of the row [" << run.Row << "] calls [" << call
                    << "], which moves money, and the row does not name it among its money calls";
    }
    for (const std::string &method : money)
        EXPECT_TRUE(named.count(method) || kNotYetRowMethods.count(method))
            << "the remote method [" << method
            << "] moves money and no row of the conformance table names it";
    for (const std::string &method : kNotYetRowMethods) {
        EXPECT_TRUE(money.count(method))
            << "[" << method << "] is not marked as moving money: take it off the list";
        EXPECT_FALSE(named.count(method))
            << "[" << method << "] is named by a row now: take it off the list";
    }
}

//! Every row whose road sends a card deposit or payment (the calls a centre may book twice under
//! one number) is run on the centre that does, and only those.
TEST(MoneyRoadTable, EveryRowSendingARecordACentreMayBookTwiceRunsOnACentreThatDoes)
{
    for (const TCleanRun &run : CleanRuns()) {
        const bool sends = std::any_of(RepeatedNumberMethods().begin(), RepeatedNumberMethods().end(),
                                       [&run](const std::string &method) { return Holds(run.Named, method); });
        EXPECT_EQ(RunsOnARepeatedNumberCentre(run.Row), sends)
            << "the row [" << run.Row << "] " << (sends ? "sends" : "sends no")
            << " card deposit or payment (its money calls: " << Joined(run.Named)
            << "): RowsOnARepeatedNumberCentre() must " << (sends ? "" : "not ") << "list it";
    }
    for (const std::string &row : RowsOnARepeatedNumberCentre())
        EXPECT_TRUE(std::any_of(Rows().begin(), Rows().end(), [&row](const TRoadRow &r) { return r.Name == row; }))
            << "[" << row << "] is no row of the table";
}

} // namespace
} // namespace conformance
