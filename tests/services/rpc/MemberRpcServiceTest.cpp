#include "TenantFixture.h"
#include "services/rpc/MemberRpcService.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace services::rpc {
namespace {

using shell::THostServices;
using ::testing::HasSubstr;

class MemberRpcServiceTest : public testing::TenantFixture
{
protected:
    MemberRpcServiceTest()
        : service(CoMemberRpcService::Create(*host))
    {}

    std::unique_ptr<IMemberRpcService> service;
};

TEST_F(MemberRpcServiceTest, DownloadAndKeyRestoreMethods)
{
    auto &tenant = server.Tenant(testing::kBook);
    tenant.SetDataSet("posPersistenceParam", "30");
    tenant.SetDataSet("couponTypes", nlohmann::json::array({{{"ticketTypeId", "T1"}}}));
    tenant.SetDataSet("vipLevelOfflines", nlohmann::json::array({{{"levelId", "L1"}}}));
    TJsonCaller &crm = Caller(THostServices::Caller::Crm);

    EXPECT_EQ(service->GetPosPersistenceParam("4020"), "30");
    EXPECT_EQ(LastParams("KivCustomerRPC.getPosPersistenceParam"), "[]");
    EXPECT_EQ(server.JournalOf("KivCustomerRPC.getPosPersistenceParam").back().Path,
              "/corvid-pos/JSON-RPC");
    EXPECT_EQ(crm.ReadTimeout(), 10000);

    EXPECT_EQ(service->DownloadCouponTypes("4020", {})->Count(), 1);
    EXPECT_EQ(LastParams("CouponTypeRPC.download"),
              R"([{"javaClass":"com.tarvik.module.coupon.dto.coupon.PosCouponTypeDownloadDTO"}])");
    service->DownloadCouponTypes("4020", core::EncodeDate(2024, 1, 1));
    EXPECT_THAT(LastParams("CouponTypeRPC.download"), HasSubstr(R"("updateAtFrom":{"javaClass":"java.util.Date","time":1704038400000})"));

    EXPECT_NE(service->GetMaxData("4020", 3, "20240101", ""), nullptr);
    EXPECT_EQ(LastParams("CardRPC.getMaxData"),
              R"([{"systemBookCode":"4020","branchNum":3,"bizday":"20240101"}])");

    EXPECT_EQ(service->FindVipLevelOfflines("4020")->Count(), 1);
    EXPECT_EQ(crm.ReadTimeout(), 10000);

    // With the member centre out of reach the quiet method answers empty and raises nothing;
    // the coupon types are a download, whose failure is raised, never an empty list.
    crm.Update([](TJsonCallerSettings &s) { s.Port = 1; });
    EXPECT_EQ(service->GetPosPersistenceParam("4020"), "");
    EXPECT_THROW(service->DownloadCouponTypes("4020", {}), std::exception);
    EXPECT_THAT(LogText(), HasSubstr("CouponTypeRPC.download RPC ERROR："));
    EXPECT_THROW(service->GetMaxData("4020", 3, "", "MAC1"), std::exception);
}

// The member centre's settings for tills and the point movements sent to it.
TEST_F(MemberRpcServiceTest, SettingsAndPointMovements)
{
    auto &tenant = server.Tenant(testing::kBook);
    EXPECT_EQ(service->GetConfig("4020"), nullptr) << "no result without settings";
    tenant.SetDataSet("crmConfig",
                      {{"pointRule", {{"pointValue", 1}, {"moneyValue", 0.5}, {"checkPsw", true},
                                      {"maxMagnification", 3}, {"roundingMode", "CEILING"}}},
                       {"posCustomerAnalyse", {{"wecomGroupNotice", true}}}});
    const auto config = service->GetConfig("4020");
    ASSERT_NE(config, nullptr);
    ASSERT_NE(config->PeekPointRule(), nullptr);
    EXPECT_EQ(config->PeekPointRule()->RoundingMode, "CEILING");
    EXPECT_DOUBLE_EQ(config->PeekPointRule()->MaxMagnification, 3);
    EXPECT_DOUBLE_EQ(config->PeekPointRule()->MoneyValue, 0.5);
    EXPECT_TRUE(config->PeekPointRule()->CheckPsw);
    ASSERT_NE(config->PeekUserProfiles(), nullptr);
    EXPECT_EQ(config->PeekUserProfiles()->Count(), 0) << "an empty profile list, never none";
    EXPECT_TRUE(config->PeekPosCustomerAnalyse()->WecomGroupNotice);
    EXPECT_EQ(LastParams("CustomerRPC.getConfig"), "[]");
    EXPECT_EQ(Caller(THostServices::Caller::Crm).ReadTimeout(), 10000);

    model::TCustomerPointDTO point;
    point.CustomerId = "41";
    point.BranchNum = 5;
    point.BranchName = "五号店";
    point.Operator = " 张三 ";
    point.OperateType = "POINT_POS";
    point.RefBillNo = "R001";
    point.PointValue = 12;
    point.OriginalRefBillNo = "001";
    point.CheckBillNo = true;
    point.ConsumeOrderNo = "001";
    // the member's points at the centre, on the member, on its card and in the card's balance
    tenant.SetDataSet("members",
                      nlohmann::json::array({{{"customerId", 41},
                                              {"point", 860},
                                              {"cardUser", {{"cardUserNum", 7}, {"cardBalance", {{"cardBalancePoint", 860}}}}}}}));
    tenant.SetDataSet("cardPointBalances", {{"7", 860}});
    const auto points = [&tenant] {
        const nlohmann::json member = tenant.DataSet("members").at(0);
        return std::vector<double>{member.at("point").get<double>(),
                                   member.at("cardUser").at("cardBalance").at("cardBalancePoint").get<double>(),
                                   tenant.DataSet("cardPointBalances").at("7").get<double>()};
    };
    service->AddPoint("4020", point, true);
    EXPECT_EQ(points(), (std::vector<double>{872, 872, 872})) << "earned points raise the member's";
    EXPECT_EQ(LastParams("CustomerRPC.addPoint"),
              R"([{"javaClass":"com.tarvik.module.cpp.export.dto.CustomerPointDTO","customerId":"41","branchNum":5,)"
              R"("branchName":"五号店","operator":"张三","operateType":"POINT_POS","refBillNo":"R001","memo":"",)"
              R"("type":"GET","pointValue":12,"originalRefBillNo":"001","checkBillNo":true,"consumeOrderNo":"001"}])");
    // the centre holds a movement of that bill number already: the proof of the first send
    EXPECT_THROW(service->AddPoint("4020", point, true), services::rpc::EPointBillBooked);
    // points paid with, as a sale sends them: a USE below zero
    point.Memo = "积分消费";
    point.RefBillNo = "001C";
    point.PointValue = -12;
    EXPECT_EQ(points(), (std::vector<double>{872, 872, 872})) << "a movement refused is not booked";
    service->AddPoint("4020", point, false);
    EXPECT_EQ(points(), (std::vector<double>{860, 860, 860})) << "spent points lower them";
    EXPECT_THAT(LastParams("CustomerRPC.addPoint"), HasSubstr(R"("memo":"积分消费","type":"USE","pointValue":-12)"));
    EXPECT_THAT(LastParams("CustomerRPC.addPoint"), ::testing::Not(HasSubstr("consumeOrderNo")));

    server.PlanFault("CustomerRPC.addPoint", {fakecenter::TenantFault::Kind::ErrorWithCode, 500, "积分服务维护"});
    point.RefBillNo = "R002";
    EXPECT_THROW(service->AddPoint("4020", point, true), services::ERpcRefused);
    EXPECT_THAT(LogText(), HasSubstr("CustomerActionRPC.addPoint RPC ERROR："));
}

} // namespace
} // namespace services::rpc

namespace services::rpc {
namespace {

// The paid-member card logs: sent in the card module's form, held once by their numbers, and
// taken only for a reply without an error object.
TEST_F(MemberRpcServiceTest, CardLogsGoUpInTheCardFormAndOnlyAnAcceptedReplyCounts)
{
    model::TVipCardUserLogArray logs;
    for (const char *fid : {"V1", "V2"}) {
        model::TVipCardUserLog &log = *logs.Add();
        log.VipCardUserLogFid = fid;
        log.BranchNum = 3;
        log.VipCardUserCategory = 3;
        log.VipCardUserState = -1;
    }
    service->VipCardUserLog("4020", 3, "MAC1", "U1", logs);
    service->VipCardUserLog("4020", 3, "MAC1", "U1", logs);
    auto &tenant = server.Tenant(testing::kBook);
    EXPECT_EQ(tenant.StoredCount(fakecenter::stored::kVipCardUserLogs), 2u) << "held once by number";
    const auto sent = server.JournalOf("CustomerRPC.vipCardUserLog").back().Params[0];
    EXPECT_EQ(sent["terminalId"], "MAC1");
    EXPECT_EQ(sent["javaClass"], "com.tarvik.module.card.dto.PosVipCardUserLogDTO");
    EXPECT_EQ(sent["vipCardUserLogs"]["list"][0]["vipCardUserState"], "-1");
    EXPECT_EQ(Caller(THostServices::Caller::Crm).ReadTimeout(), 10000) << "put back after the call";

    using Kind = fakecenter::TenantFault::Kind;
    for (Kind kind : {Kind::ErrorWithCode, Kind::ErrorCodeZero, Kind::ErrorWithoutCode, Kind::Html,
                      Kind::EmptyBody, Kind::Http500, Kind::DropBeforeReply}) {
        fakecenter::TenantFault fault;
        fault.What = kind;
        server.PlanFault("CustomerRPC.vipCardUserLog", fault);
        EXPECT_ANY_THROW(service->VipCardUserLog("4020", 3, "MAC1", "U1", logs))
            << static_cast<int>(kind);
    }
}

// A shift's coupon sends and coupon details go up in one request each, held once by number,
// taken only for a reply without an error object.
TEST_F(MemberRpcServiceTest, CouponSendsAndDetailsGoUpOnceByNumberAndOnlyAnAcceptedReplyCounts)
{
    model::TTicketSendArray sends;
    sends.Add()->TicketSendFid = "TS1";
    model::TTicketSendDetailArray details;
    for (const char *print : {"Q1", "Q2"}) {
        model::TTicketSendDetail &coupon = *details.Add();
        coupon.TicketSendFid = "TS1";
        coupon.TicketSendDetailPrintNum = print;
    }
    struct Upload
    {
        const char *Method;
        const char *Kind;
        const char *ListKey;
        std::size_t Held;
        std::function<void()> Send;
    };
    const Upload uploads[] = {
        {"TicketSendRPC.ticketSend", fakecenter::stored::kTicketSends, "ticketSends", 1,
         [&] { service->TicketSend("4020", 3, "MAC1", "U1", sends); }},
        {"TicketSendRPC.ticketSendDetail", fakecenter::stored::kTicketSendDetails, "ticketSendDetails", 2,
         [&] { service->TicketSendDetail("4020", 3, "MAC1", "U1", details); }},
    };
    auto &tenant = server.Tenant(testing::kBook);
    using Kind = fakecenter::TenantFault::Kind;
    for (const Upload &u : uploads) {
        u.Send();
        u.Send();
        EXPECT_EQ(tenant.StoredCount(u.Kind), u.Held) << u.Method;
        const auto sent = server.JournalOf(u.Method).back().Params[0];
        EXPECT_EQ(sent["systemBookCode"], "4020") << u.Method;
        EXPECT_EQ(sent["branchNum"], 3) << u.Method;
        EXPECT_EQ(sent["terminalId"], "MAC1") << u.Method;
        EXPECT_EQ(sent["userCode"], "U1") << u.Method;
        EXPECT_EQ(sent[u.ListKey]["list"].size(), u.Held) << u.Method;
        EXPECT_EQ(Caller(THostServices::Caller::Crm).ReadTimeout(), 10000) << "put back after the call";
        for (Kind kind : {Kind::ErrorWithCode, Kind::ErrorWithoutCode, Kind::Http500, Kind::DropBeforeReply}) {
            fakecenter::TenantFault fault;
            fault.What = kind;
            server.PlanFault(u.Method, fault);
            EXPECT_ANY_THROW(u.Send()) << u.Method << " " << static_cast<int>(kind);
        }
    }
}

} // namespace
} // namespace services::rpc

namespace services::rpc {
namespace {

TEST_F(MemberRpcServiceTest, TheDayLimitOfPointsToStoredValueIsAFlag)
{
    auto &tenant = server.Tenant(testing::kBook);
    EXPECT_TRUE(service->CheckTransferDepositMoneyDayLimit("4020", "4001", 10));
    EXPECT_EQ(LastParams("CustomerRPC.checkTransferDepositMoneyDayLimit"),
              R"([{"javaClass":"com.tarvik.module.pos.export.dto.CouponConsumeIncrementDTO","customerId":"4001","depositMoney":10.0}])");
    EXPECT_EQ(Caller(THostServices::Caller::Crm).ReadTimeout(), 30000);
    tenant.SetDataSet("pointDepositDayLimit", false);
    EXPECT_FALSE(service->CheckTransferDepositMoneyDayLimit("4020", "4001", 10));
    tenant.SetDataSet("pointDepositDayLimit", nullptr);
    server.PlanFault("CustomerRPC.checkTransferDepositMoneyDayLimit", {fakecenter::TenantFault::Kind::ErrorWithCode, 9, "超限"});
    try {
        service->CheckTransferDepositMoneyDayLimit("4020", "4001", 10);
        ADD_FAILURE() << "the refusal should raise";
    } catch (const std::exception &e) {
        EXPECT_THAT(e.what(), HasSubstr("超限"));
    }
    EXPECT_THAT(LogText(), HasSubstr("checkPointDepositLimit RPC ERROR："));
}

} // namespace
} // namespace services::rpc
