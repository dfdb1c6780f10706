// The member service's paid-membership rows through the real client against the tenant
// server's member centre on loopback: what each row sends, the time-out it leaves on the
// member-centre caller, the label of its failure line, and how the purchase records read back.
#include "TenantFixture.h"
#include "services/rpc/MemberRpcService.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace services::rpc {
namespace {

using fakecenter::TenantFault;
using Json = nlohmann::json;
using shell::THostServices;
using ::testing::HasSubstr;

// Google Test constructs the fixture anew for each test, so the member, the paid level and the
// service are in place before a test body runs.
class PaidMembershipRowsTest : public testing::TenantFixture
{
protected:
    PaidMembershipRowsTest()
        : service(CoMemberRpcService::Create(*host))
    {
        tenant().AddMember({{"phone", "13900001111"}, {"customerId", 6000000001LL}, {"name", "王五"}});
        // The level carries one yearly category, whose id 71 is the CategoryId that Request sends;
        // buying it is what later puts the member on level 501.
        tenant().SetCustomerLevels(Json::array(
            {{{"levelId", 501},
              {"name", "优享会员"},
              {"rank", 2},
              {"needPay", true},
              {"purchaseChannel", 1},
              {"categories",
               {{"list", Json::array({{{"id", 71}, {"kind", "ANNUAL"}, {"days", 365}, {"realPrice", 9900}}})}}}}}));
    }
    fakecenter::TenantState &tenant() { return server.Tenant(testing::kBook); }
    TJsonCaller &crm() { return Caller(THostServices::Caller::Crm); }

    // Builds a purchase that matches the member and the category set up above, so that just the
    // bill number varies between tests. The caller owns the result; in a call such as
    // Purchase("4020", *Request("L1")) the temporary lives until the full expression ends, long
    // enough for the call but not for a kept reference.
    static std::unique_ptr<model::TCustomerRegister> Request(const char *billNo)
    {
        auto made = std::make_unique<model::TCustomerRegister>();
        model::TCustomerRegister &request = *made;
        request.Phone = "13900001111";
        request.CategoryId = 71;
        request.BillNo = billNo;
        request.ReceivedAmount = 99;
        request.PaymentType = "现金";
        request.PriceType = "DEFAULT";
        return made;
    }

    std::unique_ptr<IMemberRpcService> service;
};

TEST_F(PaidMembershipRowsTest, EveryRowCallsItsMethodLeavesItsTimeOutAndLogsItsLabel)
{
    const auto requested = Request("L1");
    const model::TCustomerRegister &request = *requested;
    // Label is kept apart from Method because it cannot be derived from it: checkPurchase logs its
    // bare name, the other rows the full CustomerRPC name.
    struct Row
    {
        const char *Method;
        const char *Label;
        std::function<void()> Call;
    };
    IMemberRpcService &m = *service;
    const Row rows[] = {
        {"CustomerRPC.checkPurchase", "checkPurchase RPC ERROR：", [&] { m.CheckPurchase("4020", request); }},
        {"CustomerRPC.purchase", "CustomerRPC.purchase RPC ERROR：", [&] { m.Purchase("4020", request); }},
        {"CustomerRPC.readPurchaseRecord", "CustomerRPC.readPurchaseRecord RPC ERROR：",
         [&] { m.ReadPurchaseRecord("4020", "L1"); }},
        {"CustomerRPC.checkRefundPurchase", "CustomerRPC.checkRefundPurchase RPC ERROR：",
         [&] { m.CheckRefundPurchase("4020", "1"); }},
        {"CustomerRPC.refundPurchase", "CustomerRPC.refundPurchase RPC ERROR：", [&] { m.RefundPurchase("1", "a"); }},
        {"CustomerRPC.findPurchaseRecords", "CustomerRPC.findPurchaseRecords RPC ERROR：",
         [&] { m.FindPurchaseRecords("4020", "6000000001"); }},
    };
    // The order of the rows matters: the purchase row books the record that the refund rows
    // address as "1", and a refund of an unknown id throws. Each row first runs normally and then
    // once more with a planned error.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Method);
        // A start value other than 10000, so that the time-out checked below must come from the
        // call.
        crm().SetReadTimeout(1234);
        // The journal keeps growing, so a new call shows as one entry more; the assertion on it
        // also guards the back() that follows.
        const std::size_t before = server.JournalOf(row.Method).size();
        EXPECT_NO_THROW(row.Call());
        ASSERT_EQ(server.JournalOf(row.Method).size(), before + 1);
        EXPECT_EQ(server.JournalOf(row.Method).back().Path, "/corvid-pos/JSON-RPC");
        EXPECT_EQ(crm().ReadTimeout(), 10000) << "put back, or the set 10 s kept";

        server.PlanFault(row.Method, {TenantFault::Kind::ErrorWithCode, 501, "维护中"});
        EXPECT_THROW(row.Call(), std::exception);
        // No label is contained in another row's label, so a line left by an earlier row cannot
        // satisfy this check.
        EXPECT_THAT(LogText(), HasSubstr(std::string(row.Label) + "501 : 维护中"));
    }
}

TEST_F(PaidMembershipRowsTest, RequestsCarryTheirObjects)
{
    service->CheckPurchase("4020", *Request("L1"));
    const Json check = Json::parse(LastParams("CustomerRPC.checkPurchase"));
    ASSERT_EQ(check.size(), 1u) << "the tenant code is not sent";
    EXPECT_EQ(check[0]["javaClass"], "com.tarvik.module.cpp.export.dto.CustomerRegisterDTO");
    EXPECT_EQ(check[0]["billNo"], "L1");

    ASSERT_NE(service->Purchase("4020", *Request("L1")), nullptr);
    EXPECT_THROW(service->RefundPurchase("12", "a"), std::exception) << "the centre has no purchase 12";
    // The refused refund is still in the journal. The comparison is on text, so it also pins the
    // id as a quoted string and the order of the members.
    EXPECT_EQ(LastParams("CustomerRPC.refundPurchase"), R"([{"id":"12","operator":"a"}])");
    service->FindPurchaseRecords("4020", "6000000001");
    EXPECT_EQ(LastParams("CustomerRPC.findPurchaseRecords"), R"([{"customerId":"6000000001","queryAll":true}])");
    service->ReadPurchaseRecord("4020", "L1");
    EXPECT_EQ(LastParams("CustomerRPC.readPurchaseRecord"), R"(["L1"])");
}

TEST_F(PaidMembershipRowsTest, PurchasesAreBookedReadBackListedAndRefunded)
{
    const auto member = service->Purchase("4020", *Request("L1"));
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->Level, 501);
    EXPECT_GT(member->LevelDeadline.Value(), 0);

    const auto record = service->ReadPurchaseRecord("4020", "L1");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->BillNo, "L1");
    // The id is above 4294967295, so it would not survive a 32-bit field on the way back.
    EXPECT_EQ(record->CustomerId, 6000000001LL);
    const auto none = service->ReadPurchaseRecord("4020", "L9");
    ASSERT_NE(none, nullptr) << "a null result is an empty purchase, never nil";
    EXPECT_EQ(none->Uid, 0);

    const auto list = service->FindPurchaseRecords("4020", "6000000001");
    ASSERT_EQ(list->Count(), 1);
    // Purchase returns the member and not the purchase, so the id needed for the refund is taken
    // from the list.
    const std::string uid = std::to_string(list->GetItems(0)->Uid);
    const auto refundable = service->CheckRefundPurchase("4020", uid);
    EXPECT_DOUBLE_EQ(refundable->RefundMoney, 99);

    service->RefundPurchase(uid, "a");
    EXPECT_EQ(service->CheckRefundPurchase("4020", uid)->Uid, 0) << "null once refunded";
    EXPECT_EQ(service->FindPurchaseRecords("4020", "6000000001")->Count(), 0) << "an empty list, not nil";
    EXPECT_THROW(service->RefundPurchase(uid, "a"), std::exception) << "refunded once";
}

} // namespace
} // namespace services::rpc
