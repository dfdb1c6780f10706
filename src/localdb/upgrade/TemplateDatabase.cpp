/*
 * Builds the template database in a working directory, upgrades it without a tenant, and moves it
 * to its output path only after checking it. The check compares the table and domain counts with
 * fixed totals, and the log of applied steps with the ids of the three upgrade routines. Order
 * matters: the pool has to be gone before the file is moved, and a fault raises before the output
 * path is touched.
 */
#include "localdb/upgrade/TemplateDatabase.h"

#include "core/Exception.h"
#include "localdb/AutoCommit.h"
#include "localdb/PasswordStores.h"
#include "localdb/ShopDBPool.h"
#include "localdb/upgrade/SchemaUpgrade.h"

#include <soci/soci.h>

#include <algorithm>
#include <set>

namespace localdb {

namespace {

// Runs a query that yields one integer and ends its statement through FinishAutoStatement on both
// paths, with false before the error is passed on.
int Count(soci::session &session, const std::string &sql)
{
    int n = -1;
    try {
        session << sql, soci::into(n);
    } catch (...) {
        FinishAutoStatement(session, false);
        throw;
    }
    FinishAutoStatement(session, true);
    return n;
}

} // namespace

// Gathers every mismatch instead of stopping at the first; an empty result means the database
// passed. A query that cannot run raises instead of becoming a fault.
std::vector<std::string> CheckTemplateDatabase(soci::session &session)
{
    std::vector<std::string> faults;
    const int tables = Count(session, "SELECT COUNT(*) FROM RDB$RELATIONS "
                                      "WHERE RDB$SYSTEM_FLAG = 0 AND RDB$VIEW_SOURCE IS NULL");
    if (tables != kUpgradedTables)
        faults.push_back(std::to_string(tables) + " tables, expected "
                         + std::to_string(kUpgradedTables));
    // Firebird creates a domain named RDB$ plus a number for a column declared with a plain type,
    // so the name test leaves only the domains created by name.
    const int domains = Count(session, "SELECT COUNT(*) FROM RDB$FIELDS WHERE RDB$SYSTEM_FLAG = 0 "
                                       "AND RDB$FIELD_NAME NOT STARTING WITH 'RDB$'");
    if (domains != kUpgradedDomains)
        faults.push_back(std::to_string(domains) + " domains, expected "
                         + std::to_string(kUpgradedDomains));

    const std::set<std::string> recorded = RecordedStepIds(session);
    const std::vector<std::string> tenantSteps = upgrade::TenantStepIds();
    const std::vector<std::string> allSteps = upgrade::AllStepIds();
    for (const std::string &id : allSteps) {
        const bool testsTenant =
            std::find(tenantSteps.begin(), tenantSteps.end(), id) != tenantSteps.end();
        // A tenant step has to stay open: were its id recorded here, a till starting from the
        // template would skip it and never run it with its own tenant.
        if (testsTenant && recorded.count(id))
            faults.push_back("step " + id + " tests the tenant but is recorded");
        else if (!testsTenant && !recorded.count(id))
            faults.push_back("step " + id + " is not recorded");
    }
    for (const std::string &id : recorded)
        if (std::find(allSteps.begin(), allSteps.end(), id) == allSteps.end())
            faults.push_back("recorded id " + id + " is no upgrade step");
    return faults;
}

void MakeTemplateDatabase(const std::filesystem::path &workDir,
                          const std::filesystem::path &output)
{
    namespace fs = std::filesystem;
    TShopDBSettings settings;
    settings.TenantCode = "TEMPLATE"; // names the file only: the template has no tenant
    settings.AutoSynch = false;
    settings.ProgramDir = workDir;
    settings.WorkingDir = workDir;
    settings.PasswordStoreKey = "00000000000000000000000000000000"; // for the scratch ini only
    // Declared outside the block because the path is still needed once the pool is destroyed.
    fs::path made;
    {
        TShopDBPool pool(settings, std::make_unique<TBookInfoFile>(workDir / "BookInfo"));
        made = pool.DatabaseFile();
        std::error_code ec;
        if (!fs::exists(made, ec))
            throw core::Exception("the schema script made no database (see the log)");
        TUpgradeSettings upgrade;
        upgrade.NoTenant = true;
        UpgradeSchema1(pool, upgrade);
        // UpgradeSchema1 logs its errors and returns normally, so this check is what reveals a run
        // that ended early: its remaining steps show up as not recorded.
        const std::vector<std::string> faults = CheckTemplateDatabase(pool.GetConnection());
        if (!faults.empty()) {
            std::string text = "the upgraded database is not sound:";
            for (const std::string &fault : faults)
                text += "\n  " + fault;
            throw core::Exception(text);
        }
    } // closed: the file is whole
    // Nothing in it is secret, and a till running as another user must be able to copy it;
    // the till's own copy is made 0600.
    std::error_code ec;
    fs::permissions(made,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read
                        | fs::perms::others_read,
                    fs::perm_options::replace, ec);
    // A rename cannot cross file systems, so workDir and output must share one; otherwise this
    // raises and the database stays in workDir.
    fs::rename(made, output, ec);
    if (ec)
        throw core::Exception("cannot write " + output.string() + ": " + ec.message());
}

} // namespace localdb
