// The member's usable coupons read from the member centre on loopback: the page asked for, and
// the coupons kept at this branch.
#include "OnlinePayFixture.h"
#include "fakecenter/tenant/TenantServer.h"
#include "params/coupons/UsableTickets.h"
#include "services/rpc/CouponIssuerRpc.h"

namespace params::testing {
namespace {

using nlohmann::json;

std::string UsableTicketsBranches(std::initializer_list<int> numbers)
{
    std::string text = "<AppliedBranchArray>";
    for (int n : numbers)
        text += "<AppliedBranch><AppliedBranchNum>" + std::to_string(n) + "</AppliedBranchNum></AppliedBranch>";
    return text + "</AppliedBranchArray>";
}

class UsableTicketsTest : public ::testing::Test
{
protected:
    UsableTicketsTest()
        : server(center)
    {
        json coupons = json::array();
        for (const auto &[print, customer, branches] :
             {std::tuple{"Q-ALL", "C7", std::string()}, std::tuple{"Q-35", "C7", UsableTicketsBranches({3, 5})},
              std::tuple{"Q-0", "C7", UsableTicketsBranches({0})}, std::tuple{"Q-OTHER", "C8", std::string()}})
            coupons.push_back({{"ticketSendDetailPrintNum", print},
                               {"ticketSendDetailType", "十元券"},
                               {"ticketSendDetailValue", 10},
                               {"customerId", customer},
                               {"ticketSendDetailBranch", branches}});
        server.Tenant("4021").SetDataSet("memberCoupons", coupons);
        services::testing::StartServing(center);
        till.PointAt(center.Port());
        till.callers.Callers[services::TJsonCallerKind::Crm] = &till.centre;
        issuers = services::rpc::CoCouponIssuers::Create(till.callers);
    }

    std::vector<std::string> Prints(int branch, const std::string &customer)
    {
        std::vector<std::string> prints;
        const auto coupons = RemoteFindUsableTickets(*issuers, "4021", branch, 88, customer, 0, 0,
                                                     core::EncodeDateTime(2026, 3, 1, 9, 0, 0, 0));
        for (int i = 0; i < coupons->Count(); ++i)
            prints.push_back((*coupons)[i]->TicketSendDetailPrintNum);
        return prints;
    }

    OnlinePayLog log;
    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    OnlinePayTill till;
    std::unique_ptr<services::rpc::ICouponIssuers> issuers;
};

TEST_F(UsableTicketsTest, TheMembersCouponsAreKeptWhereTheirBranchesAllowThem)
{
    struct Case
    {
        int branch;
        std::vector<std::string> prints;
    };
    for (const Case &c : std::vector<Case>{{4, {"Q-ALL", "Q-0"}}, {5, {"Q-ALL", "Q-35", "Q-0"}}}) {
        SCOPED_TRACE(c.branch);
        EXPECT_EQ(Prints(c.branch, "C7"), c.prints);
    }
    const auto asked = server.JournalOf("CustomerRPC.findCustomerCouponsWithoutApplyBranch");
    ASSERT_EQ(asked.size(), 2u);
    const json query = asked.back().Params[0];
    EXPECT_EQ(query["systemBookCode"], "4021");
    EXPECT_EQ(query["customerId"], "C7");
    EXPECT_EQ(query["cardUserNum"], 88);
    EXPECT_EQ(query["state"], 0);
    EXPECT_EQ(query["offset"], 0);
    EXPECT_EQ(query["limit"], 500);
    EXPECT_EQ(query["sortField"], "ticketSendDetailSendTime");
    EXPECT_EQ(query["sortType"], "DESC");
    EXPECT_EQ(log.Count("完成CRM-RPC查询可用消费券88 C7"), 2);

    EXPECT_TRUE(Prints(4, "").empty());
    EXPECT_EQ(server.JournalOf("CustomerRPC.findCustomerCouponsWithoutApplyBranch").size(), 2u);
}

} // namespace
} // namespace params::testing
