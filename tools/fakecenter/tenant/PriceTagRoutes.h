// The tenant server's answers to the two look-ups that complete price tags: the items'
// extension texts (business server) and their inspection report numbers (retail POS server).
#pragma once

#include "fakecenter/tenant/TenantServer.h"

#include <nlohmann/json.hpp>

namespace fakecenter {

//! "BizJsonRPC.findPosItemMatries" [book code, "101,102,101"]: the result object {"list": rows}
//! with the "posItemMatrix" of each item of "posItems" asked for (each number once, in the
//! order first asked, "itemNum" set), then the rows of the data set "posItemMatries" whose
//! "itemNum" was asked for (a second row of one number).
nlohmann::json PosItemMatriesResult(const TenantState &tenant, const nlohmann::json &params);

//! "PosItemReportRPC.find" [{"itemNums": list object of numbers}]: the inner result, a list
//! object of the rows of the data set "posItemReports" whose "itemNum" was asked for, in the
//! set's order.
nlohmann::json PosItemReportsResult(const TenantState &tenant, const nlohmann::json &params);

} // namespace fakecenter
