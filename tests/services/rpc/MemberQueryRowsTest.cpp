// The rows under the member query and member detail screens, through the real clients against
// the tenant server on loopback: the member's data change, the point history, the card user's
// coupon pages, the coupons of a pre-order or a deposit, and whether a platform coupon's
// redemption may still be cancelled.
#include "TenantFixture.h"
#include "services/retail/BizJsonRpcService.h"
#include "services/rpc/CardRemoteRpcService.h"
#include "services/rpc/MarketActionRpc.h"
#include "services/rpc/MemberRpcService.h"
#include "services/rpc/PlatformCouponRpc.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace services::rpc {
namespace {

using fakecenter::TenantFault;
using nlohmann::json;
using shell::THostServices;
using ::testing::HasSubstr;
using ::testing::Not;

// Sets up nothing by itself: each test creates the client it needs and puts its own data into the
// tenant, because the rows belong to different services.
class MemberQueryRowsTest : public testing::TenantFixture
{
protected:
    fakecenter::TenantState &tenant() { return server.Tenant(testing::kBook); }
    TJsonCaller &crm() { return Caller(THostServices::Caller::Crm); }

    // Makes count coupons numbered from T0, so a coupon's number tells its position in the full
    // list. A count of 0 gives an empty array, not null.
    static json Coupons(int count)
    {
        json rows = json::array();
        for (int i = 0; i < count; ++i)
            rows.push_back({{"ticketSendDetailPrintNum", "T" + std::to_string(i)}});
        return rows;
    }
};

TEST_F(MemberQueryRowsTest, UpdateCustomerInfoSendsTheCardUserAndLeavesTenSeconds)
{
    auto members = CoMemberRpcService::Create(*host);
    // The old name and phone differ from those on the card below, so the new name in the answer
    // shows that the change was applied.
    tenant().AddMember({{"customerId", 6000000001LL}, {"name", "旧名"}, {"phone", "13800001111"}});
    model::TCardUser card;
    card.CardUserNum = 9;
    card.CardUserCustName = "新名";
    card.CardUserPhone = "13900002222";

    crm().SetReadTimeout(30000);
    const auto member = members->UpdateCustomerInfo("4020", 5, "6000000001", "张三", card);
    ASSERT_NE(member, nullptr) << "the member is the result object itself";
    EXPECT_EQ(member->Name, "新名");
    const std::string sent = LastParams("CustomerRPC.updateCustomerInfo");
    // Checks only the start of the params: branch, customer id, operator, then the card user led
    // by its Java class.
    EXPECT_THAT(sent, HasSubstr(R"([5,"6000000001","张三",{"javaClass":"com.tarvik.module.base.export.dto.CardUserDTO")"));
    EXPECT_EQ(tenant().StoredCount("customerInfo"), 1u);
    EXPECT_EQ(crm().ReadTimeout(), 10000);

    // Raised again, because the first call already left 10000 and the check after the failure
    // would otherwise prove nothing.
    crm().SetReadTimeout(30000);
    EXPECT_THROW(members->UpdateCustomerInfo("4020", 5, "404", "张三", card), std::exception);
    EXPECT_THAT(LogText(), HasSubstr("updateCustomerInfo RPC ERROR："));
    EXPECT_EQ(crm().ReadTimeout(), 10000) << "also after a failure";
}

TEST_F(MemberQueryRowsTest, FindCardPointSendsTheQueryObjectAndReadsThePage)
{
    auto members = CoMemberRpcService::Create(*host);
    // Keyed by customer id. The second entry has only a branch and a negative value, so the reader
    // also meets entries with members left out.
    tenant().SetDataSet("cardPoints",
                        {{"41",
                          {{{"branchName", "一号店"}, {"operateDate", "2024-03-01 10:00:00"},
                            {"operateTypeName", "消费积分"}, {"pointValue", 12.5}, {"operator", "张三"},
                            {"memo", "单号001"}},
                           {{"branchName", "二号店"}, {"pointValue", -3}}}}});
    // Both dates are midnight at UTC+8: 1 March 2023 is sent as 1677600000000 and 1 March 2024 as
    // 1709222400000, in milliseconds.
    const auto rows = members->FindCardPoint("4020", "41", 9, 0, 5000, core::EncodeDate(2023, 3, 1),
                                             core::EncodeDate(2024, 3, 1), "operateDate", "DESC");
    ASSERT_EQ(rows->Count(), 2);
    EXPECT_EQ(rows->GetItems(0)->OperateDate, "2024-03-01 10:00:00") << "the date stays the text received";
    EXPECT_DOUBLE_EQ(rows->GetItems(0)->PointValue, 12.5);
    EXPECT_EQ(rows->GetItems(1)->BranchName, "二号店");
    // The pieces join into one string that is compared exactly, so the order of the members is
    // checked as well.
    EXPECT_EQ(LastParams("CustomerRPC.findCardPoint"),
              R"([{"systemBookCode":"4020","customerId":"41","cardUserNum":9,)"
              R"("dateStart":{"javaClass":"java.util.Date","time":1677600000000},)"
              R"("dateEnd":{"javaClass":"java.util.Date","time":1709222400000},)"
              R"("page":0,"size":5000,"sortField":"operateDate","sortType":"DESC"}])");
    EXPECT_EQ(crm().ReadTimeout(), 10000);

    // Empty dates and an empty sort are accepted; customer 42 has no entry in the data.
    EXPECT_EQ(members->FindCardPoint("4020", "42", 0, 0, 5000, {}, {}, "", "")->Count(), 0)
        << "an empty list for a member without history";

    server.PlanFault("CustomerRPC.findCardPoint", {TenantFault::Kind::ErrorWithCode, 500, "积分维护"});
    EXPECT_THROW(members->FindCardPoint("4020", "41", 9, 0, 5000, {}, {}, "", ""), std::exception);
    EXPECT_THAT(LogText(), HasSubstr("CustomerRPC.findCardPoint RPC ERROR"));
    // The colon looked for is the full-width one that other failure labels end with.
    EXPECT_THAT(LogText(), Not(HasSubstr("CustomerRPC.findCardPoint RPC ERROR："))) << "the label has no colon of its own";
}

TEST_F(MemberQueryRowsTest, CouponPagesOfACardUser)
{
    // This client uses the Center caller and not the Crm one, so that caller has to be pointed at
    // the test server first.
    AimAtServer(THostServices::Caller::Center);
    auto cards = CoCardRemoteRpcService::Create(*host);
    tenant().SetDataSet("cardCoupons", {{"9", Coupons(250)}});

    // Offset 200 with a page size of 100 on 250 coupons leaves the last 50, T200 to T249, while
    // TotalCount still reports all 250.
    const auto page = cards->GetTicketSendDetailPage("4020", 9, 200, 100);
    EXPECT_EQ(page.TotalCount, 250);
    ASSERT_EQ(page.TicketSendDetails->Count(), 50);
    EXPECT_EQ(page.TicketSendDetails->GetItems(0)->TicketSendDetailPrintNum, "T200");
    // The caller passes no sort order; the client adds the send time, newest first.
    EXPECT_EQ(LastParams("CardJsonRPC.getTicketSendDetailPage"),
              R"(["4020",9,200,100,"ticketSendDetailSendTime","DESC"])");

    // Card user 10 has no coupons, and the page still holds a list that can be counted.
    const auto none = cards->GetTicketSendDetailPage("4020", 10, 0, 100);
    EXPECT_EQ(none.TotalCount, 0);
    EXPECT_EQ(none.TicketSendDetails->Count(), 0);
}

TEST_F(MemberQueryRowsTest, CouponsOfAPreOrderAndOfADeposit)
{
    // Comes before the first call, so that the pre-order read goes to the test server.
    PointMainCaller();
    auto biz = CoBizJsonRpcService::Create(*host);
    tenant().SetDataSet("preOrderCoupons", {{"P001", Coupons(2)}});
    EXPECT_EQ(biz->FindTicketSendDetailsByPreOrderNo("4020", "P001")->Count(), 2);
    EXPECT_EQ(LastParams("BizJsonRPC.findTicketSendDetailsByPreOrderNo"), R"(["4020","P001"])");
    EXPECT_EQ(biz->FindTicketSendDetailsByPreOrderNo("4020", "P002")->Count(), 0);

    auto remote = CoMarketActionRemote::Create(*host);
    tenant().SetDataSet("grantedCoupons", json::array({{{"depositFid", "D1"}, {"ticketSendDetailPrintNum", "G1"}}}));
    EXPECT_EQ(RemoteFindTicketsByDepositFid(*remote, "4020", "D1")->Count(), 1);
    // A failed read raises an error instead of giving an empty list, so it can't pass for a
    // deposit without coupons.
    server.PlanFault("BizJsonRPC.findTicketSendDetailByDepositFid",
                     {TenantFault::Kind::ErrorWithCode, 500, "赠券服务维护"});
    EXPECT_THROW(RemoteFindTicketsByDepositFid(*remote, "4020", "D1"), std::exception);
    EXPECT_THAT(LogText(), HasSubstr("远程读取存款赠券异常["));
}

TEST_F(MemberQueryRowsTest, QueryConsumedTicketTellsWhetherARedemptionMayBeCancelled)
{
    auto platforms = CoPlatformCoupons::Create(*host);
    // One code that may be cancelled and one that may not; the third code used below is left out
    // on purpose to test an unknown one.
    tenant().SetDataSet("consumedTickets", {{"123456789012", true}, {"223456789012", false}});
    struct Case
    {
        const char *code;
        bool cancellable;
        const char *line;
    };
    // The unknown code gets the same answer and log line as the refused one. All three end in
    // 9012, so their masked form is the same: eight stars and those four digits.
    for (const Case &c : {Case{"123456789012", true, "完成在线查询美团编号********9012状态可撤销"},
                          Case{"223456789012", false, "完成在线查询美团编号********9012状态异常"},
                          Case{"323456789012", false, "完成在线查询美团编号********9012状态异常"}}) {
        EXPECT_EQ(platforms->QueryConsumedTicket("4020", 5, c.code, "美团"), c.cancellable) << c.code;
        EXPECT_THAT(LogText(), HasSubstr(c.line)) << c.code;
        EXPECT_THAT(LogText(), Not(HasSubstr(c.code))) << "the code never whole in the log";
    }
    // The journal's last entry belongs to the third code. The request carries the code whole; only
    // the log masks it.
    EXPECT_THAT(LastParams("BizJsonRPC.queryConsumedTicket"), HasSubstr(R"("ticketPrintNum":"323456789012")"));
    EXPECT_EQ(crm().ReadTimeout(), 10000);

    server.PlanFault("BizJsonRPC.queryConsumedTicket", {TenantFault::Kind::ErrorWithCode, 500, "维护"});
    // A server error is thrown and not returned as false, which keeps "may not be cancelled" apart
    // from "could not be asked".
    EXPECT_THROW(platforms->QueryConsumedTicket("4020", 5, "123456789012", "美团"), std::exception);
}

} // namespace
} // namespace services::rpc
