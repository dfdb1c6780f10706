#include "TenantFixture.h"
#include "core/Exception.h"
#include "model/cards.h"
#include "services/rpc/SynchRpcService.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <thread>

namespace services::rpc {
namespace {

using fakecenter::JsonRpcEndpoint;
using fakecenter::TenantFault;
using shell::THostServices;
using ::testing::HasSubstr;
using ::testing::Not;

//! 2024-01-01 00:00 in Shanghai: 2023-12-31 16:00 UTC, 1704038400000 ms.
core::TDateTime NewYear()
{
    return core::EncodeDate(2024, 1, 1);
}

std::string Count(const model::TROArray *array)
{
    return array ? "n=" + std::to_string(array->Count()) : "nil";
}

class SynchRpcServiceTest : public testing::TenantFixture
{
protected:
    SynchRpcServiceTest()
        : service(CoSynchRpcService::Create(*host))
    {
        auto &tenant = server.Tenant(testing::kBook);
        tenant.SetDataSet("posClients", nlohmann::json::array({{{"clientFid", "C1"}}}));
        tenant.SetDataSet("inventories", nlohmann::json::array({{{"itemNum", 7}}, {{"itemNum", 8}}}));
        tenant.SetDataSet("negativeItems", nlohmann::json::array({{{"itemNum", 9}}}));
        tenant.SetDataSet("branchItemKits", nlohmann::json::array({{{"itemNum", 1}}}));
        tenant.SetDataSet("posItemPackages", nlohmann::json::array({{{"posItemPackageNum", 2}}}));
        tenant.SetDataSet("vipLevelOfflines", nlohmann::json::array({{{"levelId", "L1"}}}));
        tenant.SetDataSet("branchMatrix", {{"branchNum", 3}});
        tenant.SetDataSet("posItems", nlohmann::json::array({{{"itemNum", 1}}, {{"itemNum", 2}}}));
        tenant.SetDataSet("storeMatrixs",
                          nlohmann::json::array({{{"itemNum", 1}, {"branchNum", 3}}}));
        tenant.SetDataSet("branchs", nlohmann::json::array({{{"branchNum", 3}}}));
        tenant.SetDataSet("posPersistenceParam", "P1");
        tenant.SetDataSet("minVersion", "2.0.1");
        tenant.SetDataSet("smsRule", {{"sign", "门店"}});
        tenant.SetDataSet("unSettlementDeposit", 12.5);
        tenant.SetDataSet("posCollectMoney", 3.25);
        tenant.SetDataSet("custCouponActions",
                          nlohmann::json::array({{{"actionId", 41},
                                                  {"actionName", "满百送券"},
                                                  {"state", {{"stateCode", 3}, {"stateName", "已审核"}}},
                                                  {"details", {{"list", nlohmann::json::array({{{"actionDetailNum", 1}}})}}}}}));
        tenant.SetDataSet("assistScreenTemplates",
                          nlohmann::json::array({{{"assistScreenFid", "T1"}, {"tueActived", false}}}));
        // the pictures are answered from the change time asked for
        tenant.SetDataSet("posImages",
                          nlohmann::json::array({{{"itemNum", 7},
                                                  {"posImageType", ".png"},
                                                  {"posImageLastModdate",
                                                   {{"javaClass", "java.util.Date"}, {"time", 1704038400000LL}}}}}));
        tenant.SetDataSet("systemImages",
                          nlohmann::json::array({{{"systemImageId", "S1"}, {"systemImageKind", "AD"}},
                                                 {{"systemImageId", "S2"}}}));
        tenant.AddMachine({{"posMachineTerminalId", "MAC1"}, {"branchNum", 3}});
    }

    std::unique_ptr<ISynchRpcService> service;
};

struct SyncCase
{
    const char *Name;
    const char *Method;
    std::function<std::string(ISynchRpcService &)> Call;
    const char *Params;
    int TimeoutLeft;
    const char *Normal;
    const char *Missing;
};

// Every built operation: what it sends, the time-out it leaves on the sync caller, and what it
// gives for the tenant's answer and for a reply whose result is null.
TEST_F(SynchRpcServiceTest, BuiltOperationsSendTheirParamsAndReadTheirResults)
{
    const std::vector<SyncCase> cases = {
        {"DownloadBasicDataV2", "PosSynchJsonRPC.downloadBasicDataV2",
         [](ISynchRpcService &s) {
             return Count(
                 s.DownloadBasicDataV2("4020", 3, "MAC1", NewYear(), NewYear(), "u1", "sets").get());
         },
         R"(["4020",3,"MAC1",{"javaClass":"java.util.Date","time":1704038400000},)"
         R"({"javaClass":"java.util.Date","time":1704038400000},"u1","sets"])",
         300000, "n=1", "n=0"},
        {"DownloadBasicDataV3", "PosSynchJsonRPC.downloadBasicDataV2",
         [](ISynchRpcService &s) {
             return Count(
                 s.DownloadBasicDataV3("4020", 3, "MAC1", NewYear(), NewYear(), "u1", "sets", true)
                     .get());
         },
         nullptr, 300000, "n=1", "n=0"},
        {"LoginBranch", "PosSynchJsonRPC.loginBranch",
         [](ISynchRpcService &s) {
             std::string text = "old";
             s.LoginBranch("4020", 3, "MAC1", "9.1", text);
             return "[" + text + "]";
         },
         R"(["4020",3,"MAC1","9.1"])", 180000, "[]", "[]"},
        {"GetSynchMaxDataV2", "PosSynchJsonRPC.getSynchMaxDataV2",
         [](ISynchRpcService &s) {
             return s.GetSynchMaxDataV2("4020", 3, "20240101", "MAC1", "u1", "P").get() ? "record"
                                                                                       : "nil";
         },
         R"(["4020",3,"20240101","MAC1","u1","P"])", 180000, "record", "nil"},
        {"SumUnSettlementDeposit", "BizJsonRPC.sumUnSettlementDeposit",
         [](ISynchRpcService &s) { return std::to_string(s.SumUnSettlementDeposit("4020", 3)); },
         R"(["4020",3])", 180000, "12.500000", "0.000000"},
        {"SumPOSCollectMoney", "BizJsonRPC.sumPOSCollectMoney",
         [](ISynchRpcService &s) {
             return std::to_string(s.SumPOSCollectMoney("4020", 3, NewYear(), NewYear()));
         },
         nullptr, 180000, "3.250000", "0.000000"},
        {"DownloadPosClient", "PosSynchJsonRPC.downloadPosClient",
         [](ISynchRpcService &s) { return Count(s.DownloadPosClient("4020", NewYear()).get()); },
         nullptr, 180000, "n=1", "n=0"},
        {"FindValidItemInventories", "PosSynchJsonRPC.findValidItemInventories",
         [](ISynchRpcService &s) { return Count(s.FindValidItemInventories("4020", 3).get()); },
         R"(["4020",3])", 30000, "n=2", "nil"},
        {"FindValidItemInventoriesV2", "PosSynchJsonRPC.findValidItemInventoriesV2",
         [](ISynchRpcService &s) {
             return Count(s.FindValidItemInventoriesV2("4020", 3, "7,8").get());
         },
         R"(["4020",3,"7,8"])", 30000, "n=2", "nil"},
        {"FindVipLevelOfflines", "CustomerRPC.findVipLevelOfflines",
         [](ISynchRpcService &s) { return Count(s.FindVipLevelOfflines("4020").get()); },
         R"(["4020"])", 30000, "n=1", "n=0"},
        {"FindPosItemPackages", "BizJsonRPC.findPosItemPackages",
         [](ISynchRpcService &s) { return Count(s.FindPosItemPackages("4020").get()); },
         R"(["4020"])", 30000, "n=1", "n=0"},
        {"FindBranchMatries", "BizJsonRPC.findBranchMatries",
         [](ISynchRpcService &s) { return s.FindBranchMatries("4020", 3) ? "record" : "nil"; },
         R"(["4020",3])", 30000, "record", "nil"},
        {"DownloadPosItems", "PosSynchJsonRPC.downloadPosItems",
         [](ISynchRpcService &s) { return Count(s.DownloadPosItems("4020", 0, NewYear()).get()); },
         R"(["4020",0,{"javaClass":"java.util.Date","time":1704038400000}])", 300000,
         "n=2", "n=0"},
        {"DownloadStoreMatrixs", "PosSynchJsonRPC.downloadStoreMatrixs",
         [](ISynchRpcService &s) {
             return Count(s.DownloadStoreMatrixs("4020", 3, 0, NewYear()).get());
         },
         nullptr, 300000, "n=1", "n=0"},
        {"FindBranchItemKits", "PosSynchJsonRPC.findBranchItemKits",
         [](ISynchRpcService &s) { return Count(s.FindBranchItemKits("4020", 3).get()); },
         R"(["4020",3])", 30000, "n=1", "n=0"},
        {"GetPosPersistenceParam", "CustomerRPC.getPosPersistenceParam",
         [](ISynchRpcService &s) {
             std::string text = "old";
             s.GetPosPersistenceParam("4020", text);
             return "[" + text + "]";
         },
         R"(["4020"])", 30000, "[P1]", "[]"},
        {"GetSmsRule", "BizJsonRPC.getSmsRule",
         [](ISynchRpcService &s) {
             std::string text;
             s.GetSmsRule("4020", text);
             // Indented, with the shop's name escaped.
             return text.find("\\u95e8\\u5e97") != std::string::npos && text.find('\n') != std::string::npos
                        ? std::string("escaped")
                        : "[" + text + "]";
         },
         R"(["4020"])", 30000, "escaped", "[]"},
        {"GetMinVersion", "PosSynchJsonRPC.getMinVersion",
         [](ISynchRpcService &s) {
             std::string text;
             s.GetMinVersion("4020", text);
             return "[" + text + "]";
         },
         R"(["4020",0])", 30000, "[2.0.1]", "[]"},
        {"FindSaleNoStoreInventies", "PosSynchJsonRPC.findSaleNoStoreInventies",
         [](ISynchRpcService &s) { return Count(s.FindSaleNoStoreInventies("4020", 3, 5).get()); },
         R"(["4020",3,false,null,5,null])", 30000, "n=2", "nil"},
        {"NegativeItemByCheckOrder", "PosSynchJsonRPC.negativeItemByCheckOrder",
         [](ISynchRpcService &s) { return Count(s.NegativeItemByCheckOrder("4020", 3, 5).get()); },
         R"(["4020",3,5])", 30000, "n=1", "n=0"},
        {"DownloadBasicDataByCommand", "PosSynchJsonRPC.downloadBasicDataByCommand",
         [](ISynchRpcService &s) {
             return Count(s.DownloadBasicDataByCommand("4020", 3, "a", "b", "c").get());
         },
         R"(["4020",3,"a","b","c"])", 300000, "n=1", "n=0"},
        {"FindCustCouponActions", "BizJsonRPC.findCustCouponActions",
         [](ISynchRpcService &s) {
             auto actions = s.FindCustCouponActions("4020", 3);
             if (actions->Count() == 0)
                 return std::string("n=0");
             const model::TCustCouponAction &a = *actions->GetItems(0);
             return std::to_string(a.ActionId) + " " + a.ActionName + " " + std::to_string(a.ActionStateCode) + " "
                    + a.ActionStateName + " details=" + Count(a.PeekCustCouponActionDetails());
         },
         R"(["4020",3])", 30000, "41 满百送券 3 已审核 details=n=1", "n=0"},
        {"SynchCustCouponDeposit", "PosSynchJsonRPC.synchCustCouponDeposit",
         [](ISynchRpcService &s) {
             model::TCustCouponDepositArray deposits;
             deposits.Add()->DepositId = "D1";
             s.SynchCustCouponDeposit("4020", 3, deposits);
             return std::string("sent");
         },
         nullptr, 30000, "sent", "sent"},
        {"BatchDownloadCommandBaseDatas", "PosSynchJsonRPC.batchDownloadCommandBaseDatas",
         [](ISynchRpcService &s) {
             return Count(s.BatchDownloadCommandBaseDatas("4020", 3, "b", "c", 77).get());
         },
         R"(["4020",3,"b","c",77])", 300000, "n=1", "n=0"},
        {"DownloadPOSImage", "PosSynchJsonRPC.downloadPOSImage",
         [](ISynchRpcService &s) {
             auto images = s.DownloadPOSImage("4020", 3, "MAC1", NewYear(), "u1");
             return images->Count() == 1 ? std::to_string(images->GetItems(0)->ItemNum) + images->GetItems(0)->PosImageType
                                         : Count(images.get());
         },
         R"(["4020",3,"MAC1",{"javaClass":"java.util.Date","time":1704038400000},"u1"])", 180000,
         "7.png", "n=0"},
        {"DownloadPOSSystemImage", "PosSynchJsonRPC.downloadPOSSystemImage",
         [](ISynchRpcService &s) {
             auto images = s.DownloadPOSSystemImage("4020", 3, "MAC1", "u1");
             return images->Count() == 2 ? images->GetItems(0)->SystemImageId + images->GetItems(0)->SystemImageKind
                                         : Count(images.get());
         },
         R"(["4020",3,"MAC1","u1"])", 180000, "S1AD", "n=0"},
        {"FindAssistScreenTemplate", "PosSynchJsonRPC.findAssistScreenTemplate",
         [](ISynchRpcService &s) {
             auto templates = s.FindAssistScreenTemplate("4020", 3);
             return templates->Count() == 1 ? templates->GetItems(0)->AssistScreenWeek : Count(templates.get());
         },
         R"(["4020",3])", 180000, "1011111", "n=0"},
    };

    TJsonCaller &sync = Caller(THostServices::Caller::Sync);
    for (const SyncCase &c : cases) {
        SCOPED_TRACE(c.Name);
        sync.SetReadTimeout(1234);
        EXPECT_EQ(c.Call(*service), c.Normal);
        EXPECT_EQ(server.JournalOf(c.Method).back().Path, "/tundraCenter/JSON-RPC");
        if (c.Params) {
            EXPECT_EQ(LastParams(c.Method), c.Params);
        }
        EXPECT_EQ(sync.ReadTimeout(), c.TimeoutLeft);

        server.Endpoint().Script(JsonRpcEndpoint::Result(nullptr));
        EXPECT_EQ(c.Call(*service), c.Missing);
    }
    // The coupon-sale deposits go up as a list of their records.
    EXPECT_THAT(LastParams("PosSynchJsonRPC.synchCustCouponDeposit"),
                HasSubstr(R"(["4020",3,{"javaClass":"java.util.ArrayList","list":[{)"));
    EXPECT_THAT(LastParams("PosSynchJsonRPC.synchCustCouponDeposit"), HasSubstr(R"("depositId":"D1")"));
    // The flag of the third form follows the second form's params.
    EXPECT_THAT(LastParams("PosSynchJsonRPC.downloadBasicDataV2"), HasSubstr(R"("sets",true])"));
}

TEST_F(SynchRpcServiceTest, ShiftChecksAndUploadsReachTheServer)
{
    model::TShiftTable shift;
    shift.BookCode = "4020";
    shift.BranchNum = 3;
    shift.ShiftTableNum = 2;
    shift.ShiftTableBizday = "20240101";
    model::TShiftTableSummary totals;
    totals.TotalPaymentCount = 1;
    totals.TotalPaymentMoney = 12.5;

    // No payment has arrived yet.
    EXPECT_FALSE(service->CheckShiftTableComplete(shift, totals));
    EXPECT_EQ(server.JournalOf("PosSynchJsonRPC.checkShiftBizTableDataV2").back().Params[0], "4020");

    model::TPosOrder order;
    order.OrderNo = "A001";
    order.SystemBookCode = "4020";
    order.BranchNum = 3;
    order.ShiftTableNum = 2;
    order.ShiftTableBizDay = "20240101";
    auto payment = std::make_unique<model::TPayment>();
    payment->PaymentMoney = 12.5;
    auto payments = std::make_unique<model::TPaymentArray>();
    payments->Add(std::move(payment));
    order.SetPaymentArray(std::move(payments));
    service->SynchronizeAntiPosOrder(order);
    service->SynchronizeAntiPosOrder(order);
    EXPECT_EQ(server.Tenant(testing::kBook).StoredCount(fakecenter::stored::kOrders), 1u);
    EXPECT_TRUE(service->CheckShiftTableComplete(shift, totals));

    server.Endpoint().Script(JsonRpcEndpoint::Result(nullptr));
    EXPECT_FALSE(service->CheckShiftTableComplete(shift, totals));
}

TEST_F(SynchRpcServiceTest, FailuresAreLoggedWithTheirPrefixAndRaisedTranslated)
{
    TJsonCaller &sync = Caller(THostServices::Caller::Sync);

    server.PlanFault("PosSynchJsonRPC.downloadPosItems", {TenantFault::Kind::ErrorWithCode, 500, "boom"});
    try {
        service->DownloadPosItems("4020", 0, {});
        FAIL() << "no error";
    } catch (const core::Exception &e) {
        EXPECT_STREQ(e.what(), "500 : boom");
    }
    EXPECT_THAT(LogText(), HasSubstr("trace of boom"));
    EXPECT_THAT(LogText(), HasSubstr("downloadPosItems RPC ERROR：500 : boom; error:1"));
    EXPECT_EQ(sync.ReadTimeout(), 300000);

    // A failed 30-second operation puts the caller back to 30 s, a 180-second one leaves 180 s.
    server.PlanFault("PosSynchJsonRPC.findBranchItemKits", {TenantFault::Kind::Http500});
    EXPECT_THROW(service->FindBranchItemKits("4020", 3), core::Exception);
    EXPECT_EQ(sync.ReadTimeout(), 30000);
    EXPECT_THAT(LogText(), HasSubstr("findBranchItemKits RPC ERROR："));
    server.PlanFault("PosSynchJsonRPC.downloadPosClient", {TenantFault::Kind::Html});
    EXPECT_THROW(service->DownloadPosClient("4020", {}), core::Exception);
    EXPECT_EQ(sync.ReadTimeout(), 180000);

    // The rejected business data can be read back, masked, from a second line.
    model::TSynchBizArray bundles;
    auto bundle = std::make_unique<model::TSynchBiz>();
    bundle->SynchBizItem = "交班表";
    model::TCardDeposit *deposit = bundle->GetCardDepositList()->Add();
    deposit->DepositFid = "DEP20240301";
    deposit->DepositPrintedNum = "6222020200112233";
    deposit->CardUserPhone = "13812345678";
    model::TPosOrder *order = bundle->GetPosOrderList()->Add();
    order->OrderNo = "ORD20240301";
    order->OrderMemo = "会员备注";
    bundles.Add(std::move(bundle));
    server.PlanFault("PosSynchJsonRPC.uploadShiftTableBizData", {TenantFault::Kind::ErrorCodeZero, 0, "refused"});
    try {
        service->UploadShiftTableBizData("4020", 3, bundles, "MAC1", "u1");
        FAIL() << "no error";
    } catch (const core::Exception &e) {
        EXPECT_STREQ(e.what(), "-1 : refused");
    }
    EXPECT_THAT(LogText(), HasSubstr("UploadShiftTableBizData RPC ERROR：-1 : refused"));
    // the refused records are named by their numbers, never written out
    EXPECT_THAT(LogText(), HasSubstr("异常数据：单据号["));
    EXPECT_THAT(LogText(), HasSubstr("ORD20240301"));
    EXPECT_THAT(LogText(), HasSubstr("DEP20240301"));
    for (const char *content : {"6222020200112233", "13812345678", "会员备注"})
        EXPECT_THAT(LogText(), Not(HasSubstr(content))) << content;
    EXPECT_EQ(server.Tenant(testing::kBook).StoredCount(fakecenter::stored::kBizData), 0u);
    service->UploadShiftTableBizData("4020", 3, bundles, "MAC1", "u1");
    EXPECT_EQ(server.Tenant(testing::kBook).StoredCount(fakecenter::stored::kBizData), 1u);
}

TEST_F(SynchRpcServiceTest, APageThatIsNotJsonIsKeptInTheLogFolderAndRaises)
{
    server.PlanFault("PosSynchJsonRPC.downloadPosItems", {TenantFault::Kind::Html});
    try {
        service->DownloadPosItems("4020", 0, {});
        FAIL() << "an HTML page must not read as the last page";
    } catch (const core::Exception &e) {
        EXPECT_STREQ(e.what(), "服务器返回的数据不是有效的JSON");
    }
    const auto file = core::LogFilePath().parent_path() / "downloadPosItems.log";
    ASSERT_TRUE(std::filesystem::exists(file));
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_THAT(LogText(), HasSubstr("item_error:2"));
    EXPECT_THAT(LogText(), ::testing::Not(HasSubstr("502 Bad Gateway</body>")));

    server.PlanFault("PosSynchJsonRPC.downloadBasicDataV2", {TenantFault::Kind::EmptyBody});
    EXPECT_THROW(service->DownloadBasicDataV3("4020", 3, "MAC1", {}, {}, "u1", "s", false),
                 core::Exception);
    EXPECT_TRUE(std::filesystem::exists(core::LogFilePath().parent_path() / "downloadBasicDataV3.log"));
    EXPECT_THAT(LogText(), HasSubstr("error:2"));
}

// Each call runs on its own time-out: an upload on a worker thread keeps its 180 s while the
// caller's shared value changes under it, and a 300 s download beside it keeps its own.
TEST_F(SynchRpcServiceTest, CallsOnTwoThreadsKeepTheirOwnTimeOuts)
{
    TJsonCaller &sync = Caller(THostServices::Caller::Sync);
    model::TSynchBizArray bundles;
    bundles.Add(std::make_unique<model::TSynchBiz>());
    server.PlanFault("PosSynchJsonRPC.uploadShiftTableBizData", {TenantFault::Kind::Delay, 0, "", 1500});
    server.PlanFault("PosSynchJsonRPC.downloadPosItems", {TenantFault::Kind::Delay, 0, "", 1000});

    std::string uploadError = "none";
    std::jthread worker([&] {
        try {
            CoSynchRpcService::Create(*host)->UploadShiftTableBizData("4020", 3, bundles, "MAC1", "u1");
        } catch (const std::exception &e) {
            uploadError = e.what();
        }
    });
    EXPECT_TRUE(server.Endpoint().WaitForRequests(1));
    // A short value on the shared caller reaches neither call already running nor the next
    // call with a time-out of its own.
    sync.SetReadTimeout(200);
    EXPECT_EQ(Count(service->DownloadPosItems("4020", 0, {}).get()), "n=2");
    worker.join();
    EXPECT_EQ(uploadError, "none");
    EXPECT_EQ(server.Tenant(testing::kBook).StoredCount(fakecenter::stored::kBizData), 1u);
}

} // namespace
} // namespace services::rpc
