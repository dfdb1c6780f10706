#include "TenantFixture.h"
#include "services/rpc/MemberRpcService.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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

    // With the member centre out of reach the two quiet methods answer empty and raise nothing.
    crm.Update([](TJsonCallerSettings &s) { s.Port = 1; });
    EXPECT_EQ(service->GetPosPersistenceParam("4020"), "");
    auto none = service->DownloadCouponTypes("4020", {});
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->Count(), 0);
    EXPECT_THAT(LogText(), HasSubstr("CouponTypeRPC.download RPC ERROR："));
    EXPECT_THROW(service->GetMaxData("4020", 3, "", "MAC1"), std::exception);
}

} // namespace
} // namespace services::rpc
