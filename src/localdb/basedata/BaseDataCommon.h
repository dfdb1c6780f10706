// What the base-data DAOs and local services share: the till's own branch (whose full
// settings a branch read gives), array building from engine rows and the run of one
// hand-written statement under the automatic-commit rule. (The application cache is reached
// through the host's services::ICacheContext only.)
#pragma once

#include "localdb/AutoCommit.h"
#include "localdb/DaoEngine.h"
#include "localdb/DaoHelpers.h"
#include "localdb/FailureDump.h"
#include "localdb/SystemBookFBDao.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace soci {
class session;
}

namespace localdb {

//! The branch number of this till (99: the tenant's own level); 0 until the shell sets it.
int TillBranchNum();
void SetTillBranchNum(int branchNum);

} // namespace localdb
