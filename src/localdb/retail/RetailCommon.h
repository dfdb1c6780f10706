// What the retail DAOs and local services share: the till's own state they read
// (its machine id, access token, practice mode and clock), array building from engine
// rows, one hand-written statement under the automatic-commit rule, and the digest row
// that marks a downloaded set as stored.
#pragma once

#include "core/TDateTime.h"
#include "localdb/AutoCommit.h"
#include "localdb/DaoEngine.h"
#include "localdb/DaoHelpers.h"

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace soci {
class session;
}

namespace localdb::retail {

using localdb::RunStatement;
using localdb::ToArray;

//! What the retail data takes from the running till. The shell fills it at start-up and
//! whenever the values change; tests set their own.
struct TRetailState
{
    //! This till's terminal id, which names its own POS machine.
    std::string MachineId;
    //! The access token the till holds (plain; stored Base64-encoded) and when it was made.
    std::string PosAccessToken;
    core::TDateTime PosAccessTokenCreate;
    //! Practice mode: shifts are never marked as needing a hand-over.
    bool PracticeMode = false;
    //! The tenant under which the order service stores practice orders (at branch 99).
    std::string PracticeTenantCode;
    //! The clock of shift times and "today"; the system clock when null.
    std::shared_ptr<const core::IClock> Clock;
};

void ConfigureRetailState(TRetailState state);
const TRetailState &RetailState();
//! The current time of the configured clock.
core::TDateTime RetailNow();

//! Runs one hand-written write statement with its named parameters (texts trimmed as a
//! parameter says; no memo parameters), committed as AutoCommit.h says.
void ExecuteSql(soci::session &session,
                const std::string &sql,
                const std::vector<TSqlParam> &params);
//! The date-time of a one-column aggregate (MIN/MAX); the zero date for NULL or no row.
core::TDateTime
QueryTime(soci::session &session, const std::string &sql, const std::vector<TSqlParam> &params);

//! The "yyyymmdd" text of a date.
std::string BizdayText(core::TDateTime value);

//! The digest row of a downloaded set: the branch resource (tenant, branch, name), whose
//! text is the digest of the set last stored. A missing row reads as the empty text.
struct TDigestRow
{
    bool Exists = false;
    std::string Text;
};
TDigestRow ReadDigest(soci::session &session,
                      const std::string &bookCode,
                      int branchNum,
                      const std::string &name);
//! Stores the digest text (update when the row exists, else insert), in the caller's
//! transaction.
void WriteDigest(soci::session &session,
                 const std::string &bookCode,
                 int branchNum,
                 const std::string &name,
                 const std::string &digest);

//! Any branch resource read the same way (report sets of one branch).
inline TDigestRow ReadBranchResource(soci::session &session,
                                     const std::string &bookCode,
                                     int branchNum,
                                     const std::string &name)
{
    return ReadDigest(session, bookCode, branchNum, name);
}

//! The digest name of a downloaded set: its item name followed by "_DIGEST".
inline std::string DigestName(const std::string &itemName)
{
    return itemName + "_DIGEST";
}

} // namespace localdb::retail
