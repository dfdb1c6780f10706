// The schema upgrade: brings a local database of any earlier version to the
// current schema at every start. The steps are data (UpgradeSteps.h); every
// applied step leaves its id in batch_sql_log, so that it runs once per
// database.
//
// Each step runs in one transaction and is recorded in that same transaction,
// so a step counts as applied only when every checked statement of it
// succeeded; a failed checked statement rolls the step back and it runs again
// at the next start. Statements marked unchecked may fail without holding the
// step back. The engine applies DDL only at commit, so a data statement that
// follows DDL of its own step, and the copy of a column whose type the engine
// cannot change in place, first commit the step's work so far.
#pragma once

#include "localdb/upgrade/UpgradeSteps.h"

#include <functional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace core {
class IClock;
}

namespace soci {
class session;
}

namespace localdb {

class TShopDBPool;

struct TUpgradeSettings
{
    //! The till's tenant code.
    std::string TenantCode;
    //! Tenants whose temporary payments are keyed by bill number.
    std::vector<std::string> TempPaymentKeyTenants{"60506"};
    //! Where the time of an applied step comes from; null means the local wall clock.
    const core::IClock *Clock = nullptr;
    //! The database is the build's template, which belongs to no tenant: a tenant test never
    //! holds, and a step that makes one runs its other actions but stays unrecorded, so that
    //! the till's own upgrade runs it again with the till's tenant.
    bool NoTenant = false;
};

//! Creates batch_sql_log when missing, runs its own steps, then UpgradeSchema2 and
//! UpgradeSchema3. Never raises: an error ends the run for this start and is logged.
void UpgradeSchema1(TShopDBPool &pool, const TUpgradeSettings &settings);
//! The second and third routines; each ends on its own error, logged, and never raises.
void UpgradeSchema2(TShopDBPool &pool, const TUpgradeSettings &settings);
void UpgradeSchema3(TShopDBPool &pool, const TUpgradeSettings &settings);

//! True when batch_sql_log holds the step id. Raises when the table cannot be read.
bool StepApplied(TShopDBPool &pool, const std::string &stepId);
//! Every step id batch_sql_log holds, read at once. Raises when the table cannot be read.
std::set<std::string> RecordedStepIds(soci::session &session);
//! Records the step id with the text (one blank when it is empty after trimming) and the
//! current time; false when the row could not be written.
bool MarkStepApplied(TShopDBPool &pool,
                     const std::string &stepId,
                     const std::string &text,
                     const core::IClock *clock = nullptr);

//! The statement that creates batch_sql_log.
extern const char *const kCreateBatchSqlLog;

namespace upgrade {

enum class TStepResult {
    Skipped,  //!< recorded already
    Applied,  //!< ran and recorded
    Failed,   //!< a checked statement failed: rolled back, not recorded
    LeftOpen, //!< ran without a tenant (NoTenant): committed, not recorded
};

//! True when one of the actions tests the till's tenant.
bool TestsTenant(std::span<const TUpgradeAction> actions);
//! The ids of the steps of the three routines that test the tenant, in the order they run.
std::vector<std::string> TenantStepIds();
//! The ids of every step of the three routines, in the order they run.
std::vector<std::string> AllStepIds();

//! Runs one step unless it is recorded. Raises when a catalogue check or the look-up
//! of the id cannot run.
TStepResult RunStep(TShopDBPool &pool,
                    const std::string &stepId,
                    std::span<const TUpgradeAction> actions,
                    const TUpgradeSettings &settings);

//! Runs every step of a routine in order; raises as RunStep does.
void RunRoutine(TShopDBPool &pool,
                const TUpgradeRoutine &routine,
                const TUpgradeSettings &settings);
//! The same with the ids the log holds read already: skips those, and adds the id of each
//! step it records.
void RunRoutine(TShopDBPool &pool,
                const TUpgradeRoutine &routine,
                const TUpgradeSettings &settings,
                std::set<std::string> &recorded);

//! Gives a column a domain: in place where the engine allows it, otherwise through a new
//! column (add, copy, drop, rename, reposition). `commitPending` is called before work that
//! needs the transaction's DDL committed and answers whether that commit succeeded.
bool ChangeColumnDomain(TShopDBPool &pool,
                        const std::string &table,
                        const std::string &field,
                        const std::string &domain,
                        const std::function<bool()> &commitPending);

} // namespace upgrade

} // namespace localdb
