// The business server's open card lines of a shift, which the supplementary card debit reads.
// The member centre's card debits themselves and their reads are the card ledger's
// (CardLedgerRoutes.cpp).
#include "fakecenter/tenant/RouteTable.h"

#include <string>

namespace fakecenter::routes {

void AddCardConsumeRoutes(std::map<std::string, Route> &routes)
{
    using nlohmann::json;
    // the data set "unpaidPayments" (payments as the converters write them), those of the
    // branch asked
    routes["BizJsonRPC.findShiftUnPaidPayments"] = [](Context &c) {
        const long long branch = Integer(Param(c.Request, 1));
        json list = json::array();
        const json set = c.Tenant.DataSet("unpaidPayments");
        for (const json &p : set.is_array() ? set : json::array())
            if (Integer(At(p, "branchNum")) == branch)
                list.push_back(p);
        return json{{"result", {{"javaClass", "java.util.ArrayList"}, {"list", list}}}, {"id", 1}};
    };
}

} // namespace fakecenter::routes
