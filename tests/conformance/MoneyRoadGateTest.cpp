// No road that moves money escapes the conformance table: every journal kind the started till
// registers a resolver for, and every road with a store of its own, is a row of the table (or on
// the short list of those not yet made a row, which may only shrink).
#include "MoneyRoadTable.h"

#include "UiTestApp.h"
#include "config/AppPaths.h"
#include "core/AtomicFile.h"
#include "shell/AppContext.h"
#include "shell/ConstValue.h"
#include "shell/FeatureEntry.h"
#include "shell/ModuleRegistration.h"
#include "shell/PostLoginHooks.h"
#include "shell/ShellStartupSteps.h"
#include "shell/wiring/ShellWiring.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <set>

namespace conformance {
namespace {

//! The roads that move money and are not a row yet. Each is named at the login by the one
//! resolve; a row that covers one takes it off this list.
const std::set<std::string> kNotYetRows = {
    // every road is a row now: a new road comes with its row
};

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

} // namespace
} // namespace conformance
