// The box-mode sale uploaded to the payment platform's device service, and the tenant's palm-pay
// certificate, against the tenant server on loopback: the settings read from the payment
// service, the certificate fetched from its address, kept protected in the local tenant resource
// on the embedded database and taken from there when the address fails.
#include "LocalDbFixture.h"
#include "OnlinePayFixture.h"
#include "checkout/box/BoxReports.h"
#include "checkout/box/WeixinPaySettings.h"
#include "config/LocalSecret.h"
#include "fakecenter/tenant/TenantServer.h"
#include "localdb/retail/LocalBookResourceService.h"
#include "model/StateOps.h"
#include "model/organisation.h"
#include "services/rpc/GiftRpcService.h"
#include "support/RecordedWaits.h"
#include "support/TestHost.h"

#include <chrono>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace checkout::box {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using nlohmann::json;
using services::allpay::testing::kAppId;
using services::allpay::testing::kSecret;

//! The tenant of the local database (the payment service knows the till as 4021).
constexpr const char *kLocalBook = "1001";
constexpr const char *kPalmKey = "palm-secret-of-the-tenant";
constexpr const char *kPalmCert = "-----BEGIN CERT-----\nMIIBOX\n-----END CERT-----";

//! Every caller the box services ask for is the centre's.
class BoxCallers final : public services::IJsonCallerProvider
{
public:
    explicit BoxCallers(services::TJsonCaller &caller) : m_caller(caller) {}
    services::TJsonCaller &GetJsonCaller(services::TJsonCallerKind, int) override { return m_caller; }

private:
    services::TJsonCaller &m_caller;
};

class BoxServicesTest : public localdbtest::LocalDbTest
{
protected:
    void SetUp() override
    {
        LocalDbTest::SetUp();
        pool->ExecuteSQL("insert into system_book (system_book_code, book_name) values ('1001', 'Box')", false);
        server = std::make_unique<fakecenter::TenantServer>(center);
        server->Tenant("4021").SetDataSet("allpayParam", {{"AppID", kAppId}, {"Secret", kSecret}, {"levelSign", false}});
        services::testing::StartServing(center);
        till.PointAt(center.Port());
    }
    void TearDown() override
    {
        const std::string log = LogText();
        EXPECT_THAT(log, Not(HasSubstr(kPalmKey)));
        EXPECT_THAT(log, Not(HasSubstr("MIIBOX")));
        EXPECT_THAT(log, Not(HasSubstr(kSecret)));
        center.Stop();
        LocalDbTest::TearDown();
    }

    static std::unique_ptr<model::TPosOrder> SoldOrder()
    {
        auto order = std::make_unique<model::TPosOrder>();
        order->OrderNo = "S1";
        order->OrderPayNo = "01";
        order->SystemBookCode = "4021";
        order->ShiftTableBizDay = "20250311";
        order->OrderDate = core::EncodeDateTime(2025, 3, 11, 9, 15, 2, 0);
        order->OrderPaymentMoney = 9;
        order->OrderDiscountMoney = 1;
        auto &line = *order->GetPosOrderDetailArray()->Add();
        line.OrderDetailType = "商品项目";
        line.OrderDetailItem = "苹果";
        line.OrderDetailItemSerialNumber = "6900000000017";
        line.OrderDetailPrice = 4.5;
        line.OrderDetailAmount = 2;
        auto &coupon = *order->GetPosOrderDetailArray()->Add();
        coupon.OrderDetailType = "消费券";
        coupon.OrderDetailItem = "券";
        return order;
    }

    TWeixinPaySource Source(services::ICacheContext *cache)
    {
        TWeixinPaySource source;
        source.Cache = cache;
        source.BookCode = kLocalBook;
        source.ReadRemote = [this] { return till.Services().Allpay()->ReadVxSettingsPos(kAppId, kSecret, "4021", 12); };
        source.ReadLocal = [] { return localdb::TLocalBookResourceService().Read(kLocalBook, kWeixinPayResource); };
        source.SaveLocal = [](const model::TBookResource &r) { localdb::TLocalBookResourceService().SaveOrUpdate(&r); };
        source.Secret = &secret;
        return source;
    }

    void ServeCertificate(bool withText)
    {
        fakecenter::TenantState &tenant = server->Tenant("4021");
        tenant.SetDataSet("vxSettings", {{"appid", "wx01"},
                                         {"vxOaWaId", "oa01"},
                                         {"certTempUrl", center.BaseUrl() + "/fakecenter/palmcert/4021/c1"},
                                         {"secretKey", kPalmKey}});
        tenant.SetDataSet("palmCertificates", withText ? json{{"c1", kPalmCert}} : json::object());
    }

    fakecenter::FakeCenter center;
    std::unique_ptr<fakecenter::TenantServer> server;
    params::testing::OnlinePayTill till;
    config::LocalSecret secret{dir.Path() / "local.key"};
};

TEST_F(BoxServicesTest, TheSaleIsUploadedOnceAndAClosedPortIsOnlyLogged)
{
    BoxCallers callers(till.centre);
    auto service = services::rpc::CoGiftRpcService::Create(callers);
    const auto order = SoldOrder();
    UploadIotOrder(*order, TIotOrderSource{5, "五号店", "BIZ-0001", "2021000000000002"}, *service);
    const json uploaded = server->Tenant("4021").DataSet("iotOrders");
    ASSERT_EQ(uploaded.size(), 1u);
    EXPECT_EQ(uploaded[0].dump(), json::parse(R"({"branch_num":5,"branch_name":"五号店","order_no":"S1",
        "app_id":"2021000000000002","order_date":"2025-03-11 09:15:02","shift_table_bizday":"20250311",
        "device_biztid":"BIZ-0001","order_total_money":9.0,"order_discount_money":1.0,"order_payment_money":9.0,
        "order_mgr_discount_money":0.0,"payment_bill_no":"S101",
        "details":[{"item_name":"苹果","item_barcode":"6900000000017","item_price":4.5,"item_qty":2.0}]})").dump());
    EXPECT_EQ(server->JournalOf("iotOrder").at(0).Params.at(0), "4021");
    EXPECT_THAT(LogText(), HasSubstr("[S1]上传成功"));
    EXPECT_THAT(LogText(), HasSubstr("上传成功："));

    // The transaction number, when there is one, is the bill number.
    order->TransactionNo = "T77";
    EXPECT_EQ(BuildIotOrder(*order, {}).PaymentBillNo, "T77");

    center.Stop();
    EXPECT_NO_THROW(UploadIotOrder(*order, TIotOrderSource{5, "五号店", "BIZ-0001", ""}, *service));
    EXPECT_THAT(LogText(), HasSubstr("[S1]上传失败"));
}

TEST_F(BoxServicesTest, AnOnlineSaleIsUploadedUnderItsPayNumberWithTwoMoreAttemptsOneSecondApart)
{
    BoxCallers callers(till.centre);
    auto waits = std::make_shared<testsupport::RecordedWaits>();
    core::BackgroundJobsOptions options;
    options.Sleeper = waits;
    core::BackgroundJobs jobs(options);
    server->PlanFault("iotOrder", {fakecenter::TenantFault::Kind::ErrorWithCode, 500, "平台维护"});
    server->PlanFault("iotOrder", {fakecenter::TenantFault::Kind::ErrorWithCode, 500, "平台维护"});
    auto order = SoldOrder();
    order->TransactionNo = "T77";
    ASSERT_TRUE(TAllpayOrderService::Start(
        jobs, [&] { return services::rpc::CoGiftRpcService::Create(callers); }, "4021", "S1A", *order,
        TIotOrderSource{5, "五号店", "BIZ-0001", "2021000000000002"}));
    order.reset();
    ASSERT_TRUE(jobs.WaitIdleFor(std::chrono::seconds(30)));
    jobs.Stop();

    EXPECT_EQ(server->JournalOf("iotOrder").size(), 3u);
    const json uploaded = server->Tenant("4021").DataSet("iotOrders");
    ASSERT_EQ(uploaded.size(), 1u);
    EXPECT_EQ(uploaded[0]["order_no"], "S1A");
    EXPECT_EQ(uploaded[0]["payment_bill_no"], "S1") << "the order number, not the transaction";
    EXPECT_EQ(uploaded[0]["app_id"], "2021000000000002");
    EXPECT_EQ(waits->Waits(), (std::vector<long>{1000, 1000}));
    EXPECT_THAT(LogText(), HasSubstr("[S1A]第[2]次上传失败"));
    EXPECT_THAT(LogText(), HasSubstr("[S1A]第[3]次上传成功"));
}

TEST_F(BoxServicesTest, TheCertificateIsFetchedKeptProtectedAndTakenFromTheTillWhenTheAddressFails)
{
    ServeCertificate(true);
    testsupport::TestHost host;
    auto palm = GetWeixinPaySettings(Source(&host));
    ASSERT_NE(palm, nullptr);
    EXPECT_EQ(palm->CertStr, kPalmCert);
    EXPECT_EQ(palm->SecretKey, kPalmKey);
    const auto stored = localdb::TLocalBookResourceService().Read(kLocalBook, kWeixinPayResource);
    ASSERT_NE(stored, nullptr);
    EXPECT_THAT(stored->BookResourceParam, Not(HasSubstr(kPalmKey)));
    EXPECT_THAT(stored->BookResourceParam, Not(HasSubstr("MIIBOX")));
    EXPECT_THAT(stored->BookResourceParam, Not(HasSubstr("certTempUrl")));
    EXPECT_THAT(stored->BookResourceParam, HasSubstr("\"appid\": \"wx01\""));

    // The host cache answers for the rest of the run.
    ASSERT_NE(GetWeixinPaySettings(Source(&host)), nullptr);
    EXPECT_EQ(server->JournalOf("payRpc.readVxSettingsPos").size(), 1u);

    // A new run whose certificate address fails takes the till's own copy.
    ServeCertificate(false);
    testsupport::TestHost later;
    palm = GetWeixinPaySettings(Source(&later));
    ASSERT_NE(palm, nullptr);
    EXPECT_EQ(palm->CertStr, kPalmCert);
    EXPECT_EQ(palm->SecretKey, kPalmKey);
    const std::string log = LogText();
    EXPECT_THAT(log, HasSubstr("证书内容下载异常["));
    EXPECT_THAT(log, HasSubstr("url下载证书异常,从本地数据库获取证书信息"));
    EXPECT_THAT(log, HasSubstr("获取到本地微信配置内容成功;"));

    // Without a copy there is none.
    localdb::TLocalBookResourceService().Remove(stored.get());
    testsupport::TestHost third;
    EXPECT_EQ(GetWeixinPaySettings(Source(&third)), nullptr);
    EXPECT_THAT(LogText(), HasSubstr("未找到本地微信配置;"));
}

} // namespace
} // namespace checkout::box
