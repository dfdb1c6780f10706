/*
 * Drives the retail service, and one method of the biz service, through real JSON-RPC calls and
 * checks requests, results, time-outs and log lines. The fixture fills the tenant's data sets,
 * which answer the calls unless a test scripts a reply or plans a fault for the next one. Two
 * large tests walk tables of lambdas, calling every row once for a good answer and once for an
 * empty or failing one. The read time-out is state on a shared caller that outlives a call, so the
 * tables reset it before each row and one test shows how it carries over to the next method.
 */
#include "services/retail/RetailPosRpcService.h"

#include "TenantFixture.h"
#include "core/Exception.h"
#include "services/retail/BizJsonRpcService.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace services {
namespace {

using fakecenter::JsonRpcEndpoint;
using fakecenter::TenantFault;
using shell::THostServices;
using ::testing::HasSubstr;

// Turns a result into text in which a null pointer ("nil") and an empty array ("n=0") stay
// distinct; two items give "n=2". The pointer is borrowed: callers pass get() of a temporary that
// dies at the end of their expression, so it must not be kept.
std::string Count(const model::TROArray *array)
{
    return array ? "n=" + std::to_string(array->Count()) : "nil";
}

// The second unnamed namespace further down is the same one within this translation unit, so the
// tests there use this fixture too.
class RetailPosRpcServiceTest : public rpc::testing::TenantFixture
{
protected:
    RetailPosRpcServiceTest()
        : service(CoRetailPosRpcService::Create(*host))
    {
        auto &tenant = server.Tenant(rpc::testing::kBook);
        tenant.SetDataSet("branchs", nlohmann::json::array({{{"branchNum", 3}}}));
        tenant.SetDataSet("bookResources", nlohmann::json::array({{{"bookResourceName", "A"}}}));
        tenant.SetDataSet("posPaymentTypes",
                          nlohmann::json::array({{{"posPaymentTypeName", "现金"}}}));
        // Two items, where the neighbouring sets hold one record, so a count of 2 can be told from
        // an answer taken from another set.
        tenant.SetDataSet("posItems", nlohmann::json::array({{{"itemNum", 1}}, {{"itemNum", 2}}}));
        tenant.SetDataSet("storeMatrixs",
                          nlohmann::json::array({{{"itemNum", 1}, {"branchNum", 3}}}));
        tenant.SetDataSet("itemSpecs", nlohmann::json::array({{{"itemNum", 1}}}));
        tenant.SetDataSet("branchItems", nlohmann::json::array({{{"itemNum", 1}}}));
        tenant.SetDataSet("policyDiscounts", nlohmann::json::array({{{"policyDiscountNo", "D1"}}}));
        tenant.SetDataSet("policyPromotions",
                          nlohmann::json::array({{{"policyPromotionNo", "P1"}}}));
        tenant.SetDataSet("policyPromotionDetails",
                          nlohmann::json::array(
                              {{{"policyPromotionNo", "P1"}, {"policyPromotionDetailNum", 7}}}));
        tenant.SetDataSet("limitPolicyBarcodes",
                          nlohmann::json::array({{{"barcode", "690001"}, {"itemNum", 5}}}));
        // A bare string instead of an array, because the method that reads it hands back a URL
        // through an out parameter.
        tenant.SetDataSet("ossUrl", "https://oss.example/pack.zip");
        // A single object, which ReadSystemBook nevertheless returns as an array: its row expects
        // "n=1".
        tenant.SetDataSet("systemBook", {{"systemBookCode", "4020"}});
        // The one registered terminal. FetchToken and the login use MAC1; the failure test logs in
        // with a name that is not registered.
        tenant.AddMachine({{"posMachineTerminalId", "MAC1"}, {"branchNum", 3}});
    }

    std::unique_ptr<IRetailPosRpcService> service;
};

// One row is one call with two expected outcomes: Normal for the server's own data and Missing for
// a reply without its inner result. The call renders its result as text, so arrays, single records
// and out parameters fit the same table.
struct RetailCase
{
    // Names the row in the failure trace. Method would not do, as several rows call the same one
    // with different arguments.
    const char *Name;
    const char *Method;
    // Takes the service as a parameter and is run twice per row, so it must not depend on having
    // been called before.
    std::function<std::string(IRetailPosRpcService &)> Call;
    //! The params sent (compact); null: not checked here.
    const char *Params;
    //! The retail caller's time-out after the call, starting from 1234.
    int TimeoutLeft;
    // What Call returns for the data set up in the fixture.
    const char *Normal;
    // What Call returns for the empty result: "n=0" for arrays, "nil" for single records, "[]" for
    // texts.
    const char *Missing;
};

TEST_F(RetailPosRpcServiceTest, BuiltMethodsSendTheirRequestsAndReadTheInnerResult)
{
    // A zero date. The requests below contain no time member at all for it, so it asks for
    // everything and not for changes since a day.
    const core::TDateTime none{};
    const std::vector<RetailCase> cases = {
        {"QueryBranches",
         "BranchRPC.query",
         [&](IRetailPosRpcService &s) { return Count(s.QueryBranches("4020", none).get()); },
         R"([{"systemBookCode":"4020"}])",
         1234,
         "n=1",
         "n=0"},
        {"QueryBranches without book",
         "BranchRPC.query",
         [&](IRetailPosRpcService &s) { return Count(s.QueryBranches("", none).get()); },
         R"([{}])",
         1234,
         "n=1",
         "n=0"},
        {"ReadSystemBook",
         "PosBasicDataRPC.readSystemBook",
         [](IRetailPosRpcService &s) { return Count(s.ReadSystemBook("4020").get()); },
         "[]",
         1234,
         "n=1",
         "n=0"},
        {"FindBookResourceByName",
         "PosBasicDataRPC.findBookResourceByName",
         [](IRetailPosRpcService &s) {
             // The comma-separated names become a list, "a,b" giving ["a","b"]. The row after this
             // one shows that an empty text becomes an empty list and not a list holding one empty
             // name. The book code is not part of this request.
             return Count(s.FindBookResourceByName("4020", "a,b").get());
         },
         R"([{"exceptBookResourceNames":{"javaClass":"java.util.ArrayList","list":["a","b"]}}])",
         1234,
         "n=1",
         "n=0"},
        {"FindBookResourceByName empty",
         "PosBasicDataRPC.findBookResourceByName",
         [](IRetailPosRpcService &s) { return Count(s.FindBookResourceByName("4020", "").get()); },
         R"([{"exceptBookResourceNames":{"javaClass":"java.util.ArrayList","list":[]}}])",
         1234,
         "n=1",
         "n=0"},
        {"FindPosPaymentType",
         "PosBasicDataRPC.findPosPaymentType",
         [](IRetailPosRpcService &s) { return Count(s.FindPosPaymentType("4020", 0).get()); },
         R"([{"systemBookCode":"4020"}])",
         1234,
         "n=1",
         "n=0"},
        {"FindPointConvertParams",
         "PointConvertParamRPC.find",
         [](IRetailPosRpcService &s) { return Count(s.FindPointConvertParams("4020", 0).get()); },
         R"([{"systemBookCode":"4020"}])",
         1234,
         "n=0",
         "n=0"},
        {"FindPosItem",
         "PosBasicDataRPC.findPosItem",
         [&](IRetailPosRpcService &s) { return Count(s.FindPosItem("4020", 0, 5000, none).get()); },
         R"([{"systemBookCode":"4020","itemNum":0,"batchSize":5000}])",
         10000,
         "n=2",
         "n=0"},
        {"FindPosItem without book",
         "PosBasicDataRPC.findPosItem",
         [&](IRetailPosRpcService &s) { return Count(s.FindPosItem("", 0, 5000, none).get()); },
         R"([{"itemNum":0,"batchSize":5000}])",
         10000,
         "n=2",
         "n=0"},
        {"FindStoreMatrix",
         "PosBasicDataRPC.findStoreMatrix",
         [&](IRetailPosRpcService &s) {
             // Zero item and branch numbers are sent as they are here, whereas FindItemLabel and
             // GetMaxPrimaryKey leave their zero out of the request.
             return Count(s.FindStoreMatrix("4020", 0, 0, none).get());
         },
         R"([{"systemBookCode":"4020","itemNum":0,"branchNum":0}])",
         10000,
         "n=1",
         "n=0"},
        {"FindItemSpec",
         "PosBasicDataRPC.findItemSpec",
         [&](IRetailPosRpcService &s) {
             // The batch size comes before the item number, the reverse of FindPosItem. Both are
             // integers, so swapped arguments would compile; the expected request with itemNum 0
             // and batchSize 5000 would catch that.
             return Count(s.FindItemSpec("4020", 5000, 0, none).get());
         },
         R"([{"systemBookCode":"4020","itemNum":0,"batchSize":5000}])",
         30000,
         "n=1",
         "n=0"},
        {"FindByLastEditTime",
         "PosBasicDataRPC.findByLastEditTime",
         [&](IRetailPosRpcService &s) { return Count(s.FindByLastEditTime(none).get()); },
         "{}",
         1234,
         "n=1",
         "n=0"},
        {"FindPolicyDiscount",
         "PolicyDataRPC.findPolicyDiscount",
         [&](IRetailPosRpcService &s) { return Count(s.FindPolicyDiscount("4020", none).get()); },
         R"([{"systemBookCode":"4020"}])",
         1234,
         "n=1",
         "n=0"},
        {"FindPolicyPromotionWithoutDetail",
         "PolicyDataRPC.findPolicyPromotionWithoutDetail",
         [](IRetailPosRpcService &s) {
             return Count(s.FindPolicyPromotionWithoutDetail("4020").get());
         },
         R"([{"systemBookCode":"4020"}])",
         1234,
         "n=1",
         "n=0"},
        {"FindDetailByPos first page",
         "PolicyDataRPC.findDetailByPos",
         [](IRetailPosRpcService &s) {
             // A last detail number of 0 means the first page, so the promotion number "X" is not
             // sent although it was passed.
             return Count(s.FindDetailByPos("4020", "P1,P2", "X", 0, 5000).get());
         },
         R"([{"policyPromotionNos":{"javaClass":"java.util.ArrayList","list":["P1","P2"]},"batchSize":5000}])",
         1234,
         "n=1",
         "n=0"},
        {"FindDetailByPos next page",
         "PolicyDataRPC.findDetailByPos",
         [](IRetailPosRpcService &s) {
             // With a last detail number of 7 both "last" members go along. The only stored detail
             // has that number, so nothing follows it and the good answer is "n=0" as well.
             return Count(s.FindDetailByPos("4020", "P1", "X", 7, 5000).get());
         },
         R"([{"policyPromotionNos":{"javaClass":"java.util.ArrayList","list":["P1"]},"batchSize":5000,)"
         R"("lastPolicyPromotionDetailNum":7,"lastPolicyPromotionNo":"X"}])",
         1234,
         "n=0",
         "n=0"},
        {"ReadLimitTimePolicyBarcodeByCode",
         "LimitTimePolicyBarcodeRPC.readByCode",
         [](IRetailPosRpcService &s) {
             // The record comes back as an owning pointer, and its test for null is all this row
             // needs.
             return s.ReadLimitTimePolicyBarcodeByCode("4020", "690001") ? "record" : "nil";
         },
         R"([{"systemBookCode":"4020","barcode":"690001"}])",
         1234,
         "record",
         "nil"},
        {"ReadLimitTimePolicyBarcodeByCode empty",
         "LimitTimePolicyBarcodeRPC.readByCode",
         [](IRetailPosRpcService &s) {
             // An empty barcode is left out of the request, and the server then finds no record,
             // so both outcomes are "nil".
             return s.ReadLimitTimePolicyBarcodeByCode("4020", "") ? "record" : "nil";
         },
         R"([{"systemBookCode":"4020"}])",
         1234,
         "nil",
         "nil"},
        {"GetMaxPrimaryKey",
         "PosOrderRPC.getMaxPrimaryKey",
         [](IRetailPosRpcService &s) {
             // The zero and the two empty texts are omitted, which leaves the book code as the
             // only member sent.
             return s.GetMaxPrimaryKey("4020", 0, "", "") ? "record" : "nil";
         },
         R"([{"systemBookCode":"4020"}])",
         1234,
         "record",
         "nil"},
        {"FindSynchLogOssUrl",
         "PosBasicDataRPC.findSynchLogOssUrl",
         [](IRetailPosRpcService &s) {
             // Starting from "old" shows that the method overwrites the parameter even when there
             // is no URL. The brackets keep an empty text visible in the comparison.
             std::string url = "old";
             s.FindSynchLogOssUrl("4020", url);
             return "[" + url + "]";
         },
         R"([{}])",
         1234,
         "[https://oss.example/pack.zip]",
         "[]"},
        {"FindByBranch",
         "PosMachineRPC.findByBranch",
         [](IRetailPosRpcService &s) { return Count(s.FindByBranch("4020", 3).get()); },
         "[]",
         1234,
         "n=1",
         "n=0"},
        {"FetchToken",
         "PosMachineRPC.fetchToken",
         [](IRetailPosRpcService &s) {
             // The empty last argument does not appear in the request; the book, the branch and
             // the terminal do.
             return s.FetchToken("4020", 3, "MAC1", "") ? "record" : "nil";
         },
         R"([{"systemBookCode":"4020","branchNum":3,"posMachineTerminalId":"MAC1"}])",
         30000,
         "record",
         "nil"},
        {"FindItemLabel",
         "PosBasicDataRPC.findItemLabel",
         [](IRetailPosRpcService &s) { return s.FindItemLabel("4020", 0) ? "record" : "nil"; },
         R"([{"systemBookCode":"4020"}])",
         1234,
         "record",
         "nil"},
        {"LoginBranchForBramble",
         "PosLoginRPC.loginBranchForBramble",
         [](IRetailPosRpcService &s) {
             // Covers three rules at once: the book code is trimmed from " 4020 " to "4020", the
             // zero branch and the empty texts are left out, and the message is cleared on
             // success.
             std::string message = "old";
             s.LoginBranchForBramble(" 4020 ", 0, "MAC1", "", "1.0", "", message);
             return "[" + message + "]";
         },
         R"([{"systemBookCode":"4020","synchVersion":"1.0","terminalId":"MAC1"}])",
         1234,
         "[]",
         "[]"},
    };

    TJsonCaller &retail = Caller(THostServices::Caller::Retail);
    for (const RetailCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Where a row expects 1234 afterwards, the method set no time-out of its own; 10000 or
        // 30000 is what the method left behind.
        retail.SetReadTimeout(1234);
        EXPECT_EQ(c.Call(*service), c.Normal);
        EXPECT_EQ(server.JournalOf(c.Method).back().Path, "/tundra-retail-pos/JSON-RPC");
        // Compared as text, so the order of the members counts too. It has to be read before the
        // second call, which replaces the last request.
        EXPECT_EQ(LastParams(c.Method), c.Params);
        EXPECT_EQ(retail.ReadTimeout(), c.TimeoutLeft);

        // A result without its inner result.
        server.Endpoint().Script(JsonRpcEndpoint::Result(nlohmann::json::object()));
        // The reply is a success whose result is {}, so nothing is raised and the method has to
        // fall back to its empty form.
        EXPECT_EQ(c.Call(*service), c.Missing);
    }
}

TEST_F(RetailPosRpcServiceTest, FailuresOfTheQuietAndThePagedMethods)
{
    // An unknown terminal cannot log in.
    std::string message = "old";
    // The service turns the server's refusal into an exception, yet clears the message first: the
    // check below finds it empty instead of "old".
    EXPECT_THROW(service->LoginBranchForBramble("4020", 3, "NOPE", "", "", "", message),
                 core::Exception);
    EXPECT_EQ(message, "");
    // The label spells the method with a capital L, unlike the name that is sent.
    EXPECT_THAT(LogText(), HasSubstr("PosLoginRPC.LoginBranchForBramble RPC：500 : POS机不存在"));

    // A page that is not JSON fails the download and is kept for diagnosis.
    server.PlanFault("PosBasicDataRPC.findPosItem", {TenantFault::Kind::Html});
    try {
        service->FindPosItem("4020", 0, 5000, {});
        // FAIL returns from the test at once. Reading the page as empty would look like the end of
        // the download, and the items after it would be lost without notice.
        FAIL() << "an HTML page must not read as the last page";
    } catch (const core::Exception &e) {
        EXPECT_STREQ(e.what(), "服务器返回的数据不是有效的JSON");
    }
    // The rejected page is written next to the log file, under a name that belongs to this
    // download.
    const auto file = core::LogFilePath().parent_path() / "retailPosItems.log";
    struct stat info
    {
    };
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask drops the file-type bits: a regular file with mode 0100600 gives 0600, which means
    // the owner may read and write and nobody else has access.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_THAT(LogText(), HasSubstr("item_error:2"));
    EXPECT_THAT(LogText(),
                HasSubstr("PosBasicDataRPC.findPosItem RPC ERROR：服务器返回的数据不是有效的JSON"));
    // A failed page leaves the same time-out behind as a good one.
    EXPECT_EQ(Caller(THostServices::Caller::Retail).ReadTimeout(), 10000);

    // An error object fails a download page whatever its code: one with code 0 or without a
    // code would read as an empty last page.
    const std::pair<const char *, std::function<void()>> downloads[] = {
        {"PosBasicDataRPC.findPosItem", [&] { service->FindPosItem("4020", 0, 5000, {}); }},
        {"PosBasicDataRPC.findStoreMatrix", [&] { service->FindStoreMatrix("4020", 3, 0, {}); }},
        {"PosBasicDataRPC.findItemSpec", [&] { service->FindItemSpec("4020", 5000, 0, {}); }},
        {"PolicyDataRPC.findDetailByPos",
         [&] { service->FindDetailByPos("4020", "P1", "", 0, 5000); }},
        {"PolicyDataRPC.findPolicyDiscount", [&] { service->FindPolicyDiscount("4020", {}); }},
    };
    // Five downloads with two kinds of error each make ten calls, and every one of them must
    // raise.
    for (const auto &[method, call] : downloads) {
        for (const TenantFault::Kind kind :
             {TenantFault::Kind::ErrorCodeZero, TenantFault::Kind::ErrorWithoutCode}) {
            SCOPED_TRACE(method);
            server.PlanFault(method, {kind, 0, "busy"});
            EXPECT_THROW(call(), core::Exception);
        }
    }
    // Neither fault was planned with the number -1, so it is a stand-alone mark in the log for an
    // error that brought no code to show.
    EXPECT_THAT(LogText(), HasSubstr("findItemSpec RPC ERROR：-1 : busy"));

    // A reply that breaks off midway is treated like the HTML page: the call raises, and the text
    // is kept in a file of its own.
    server.PlanFault("PosBasicDataRPC.findStoreMatrix", {TenantFault::Kind::CutBody});
    EXPECT_THROW(service->FindStoreMatrix("4020", 3, 0, {}), core::Exception);
    EXPECT_TRUE(std::filesystem::exists(core::LogFilePath().parent_path() / "retailMatrixs.log"));
    EXPECT_THAT(LogText(), HasSubstr("store_error:2"));

    // The quiet methods answer empty when the server cannot be reached.
    Caller(THostServices::Caller::Retail).Update([](TJsonCallerSettings &s) { s.Port = 1; });
    // From here on nothing answers on the configured port. The URL must come back empty and not
    // keep its old value.
    std::string url = "old";
    EXPECT_NO_THROW(service->FindSynchLogOssUrl("4020", url));
    EXPECT_EQ(url, "");
    EXPECT_EQ(service->ReadLimitTimePolicyBarcodeByCode("4020", "690001"), nullptr);
    // The same dead port makes a download raise: an empty list would be taken for "no discounts".
    EXPECT_THROW(service->FindPolicyDiscount("4020", {}), core::Exception);
    // The user of an authorisation code, with the 180 s call putting 30 s back.
    Caller(THostServices::Caller::Retail).Update([&](TJsonCallerSettings &s) {
        // Points the caller back at the running centre, as the calls below need answers again.
        s.Port = center.Port();
    });
    // Result supplies the outer JSON-RPC result; the "result" inside it is the inner one that the
    // retail methods unwrap.
    server.Endpoint().Script(JsonRpcEndpoint::Result({{"result", {{"appUserCode", "A1"}}}}));
    // The surrounding blanks are trimmed before sending, so " A1 " goes out as "A1".
    const auto user = service->FindAppUserByAuthorizeCode(" A1 ");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->AppUserCode, "A1");
    EXPECT_EQ(nlohmann::json::parse(server.Endpoint().LastRequest().Body)["params"],
              nlohmann::json::parse(R"([{"authorizeCode":"A1"}])"));
    EXPECT_EQ(Caller(THostServices::Caller::Retail).ReadTimeout(), 30000);

    // The customer-screen templates: nothing sent, their pictures in the suffix form, 180 s left.
    server.Endpoint().Script(JsonRpcEndpoint::Result(
        {{"result",
          {{"list",
            nlohmann::json::array({{{"assistScreenFid", "T1"},
                                    {"systemImages",
                                     {{"list", nlohmann::json::array({{{"systemImageSuffix", "png"},
                                                                       {"systemImageType", "AD"}}})}}}}})}}}}));
    // Neither the book code nor the branch is sent, as the empty parameter list below confirms.
    const auto templates = service->FindAssistScreenTemplate("4020", 3);
    ASSERT_EQ(templates->Count(), 1);
    // A borrowed view into the template list, valid as long as templates is alive.
    const model::TSystemImage &picture = *templates->GetItems(0)->PeekSystemImages()->GetItems(0);
    // The names shift on reading: the server's suffix "png" lands in SystemImageType, and the
    // server's type "AD" in SystemImageKind.
    EXPECT_EQ(picture.SystemImageType, "png");
    EXPECT_EQ(picture.SystemImageKind, "AD");
    EXPECT_EQ(server.Endpoint().LastRequest().Body.find("findAssistScreenTemplate") != std::string::npos, true);
    EXPECT_EQ(nlohmann::json::parse(server.Endpoint().LastRequest().Body)["params"], nlohmann::json::array());
    // This call leaves its long time-out in place, where the authorisation call above put 30 s
    // back.
    EXPECT_EQ(Caller(THostServices::Caller::Retail).ReadTimeout(), 180000);
}

TEST_F(RetailPosRpcServiceTest, AMethodWithoutATimeOutOfItsOwnRunsWithTheOneTheLastCallLeft)
{
    TJsonCaller &retail = Caller(THostServices::Caller::Retail);
    // The server will wait 1200 ms while the caller gives up after 300 ms, so the first call has
    // to fail.
    retail.SetReadTimeout(300);
    server.PlanFault("PolicyDataRPC.findPolicyDiscount", {TenantFault::Kind::Delay, 0, "", 1200});
    EXPECT_THROW(service->FindPolicyDiscount("4020", {}), core::Exception);

    // The item specifications leave 30 s behind them: the same slow answer now arrives in time.
    service->FindItemSpec("4020", 5000, 0, {});
    // The fault is planned again for the second call. Its 1200 ms now fit within the 30000 ms left
    // by FindItemSpec, though FindPolicyDiscount itself is called in just the same way.
    server.PlanFault("PolicyDataRPC.findPolicyDiscount", {TenantFault::Kind::Delay, 0, "", 1200});
    EXPECT_EQ(service->FindPolicyDiscount("4020", {})->Count(), 1);
    EXPECT_EQ(retail.ReadTimeout(), 30000);
}

TEST_F(RetailPosRpcServiceTest, ATenantResourceIsReadWithThatTenantsSettings)
{
    // Both tenants hold a resource of the same name with different values, so the value that comes
    // back tells which tenant answered.
    server.Tenant(rpc::testing::kBook)
        .SetDataSet("bookResources",
                    nlohmann::json::array({{{"bookResourceName", "LOCALORDER_PAY_DICOUNT"},
                                            {"bookResourceParam", "own"}}}));
    server.Tenant("5010").SetDataSet(
        "bookResources",
        nlohmann::json::array(
            {{{"bookResourceName", "LOCALORDER_PAY_DICOUNT"}, {"bookResourceParam", "other"}}}));
    // The biz service uses the synchronisation caller, so the token and the time-out are set there
    // and not on the retail caller.
    TJsonCaller &sync = Caller(THostServices::Caller::Sync);
    sync.Update([](TJsonCallerSettings &s) { s.PosToken = "till-token"; });
    sync.SetReadTimeout(1234);
    // Remembered so that the end of the test can prove the shared caller still belongs to the
    // till's own tenant.
    const std::string ownBook = sync.Settings().BookCode;
    auto biz = CoBizJsonRpcService::Create(*host);

    const auto own = biz->ReadBookResource("4020", "LOCALORDER_PAY_DICOUNT");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->BookResourceParam, "own");
    EXPECT_EQ(LastParams("BizJsonRPC.readBookResource"), R"(["4020","LOCALORDER_PAY_DICOUNT"])");
    EXPECT_EQ(server.JournalOf("BizJsonRPC.readBookResource").back().Header("Pos-Token"),
              "till-token");
    EXPECT_EQ(sync.ReadTimeout(), 30000);

    // Another tenant's resource: that tenant answers, and the till's token is not sent to it.
    const auto other = biz->ReadBookResource("5010", "LOCALORDER_PAY_DICOUNT");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->BookResourceParam, "other");
    // The most recent entry is the call for the other tenant; the till's own earlier call stays in
    // the journal before it.
    const auto call = server.JournalOf("BizJsonRPC.readBookResource").back();
    EXPECT_EQ(call.Tenant, "5010");
    EXPECT_EQ(call.Header("Pos-Token"), "");
    // The other tenant's settings applied to that one call. If the book code or the token stayed
    // changed, later calls through this shared caller would go out for the wrong tenant.
    EXPECT_EQ(sync.Settings().BookCode, ownBook);
    EXPECT_EQ(sync.Settings().PosToken, "till-token");

    // An unknown name is an ordinary answer and gives null, while the server error planned next
    // has to raise.
    EXPECT_EQ(biz->ReadBookResource("4020", "NONE"), nullptr);
    server.PlanFault("BizJsonRPC.readBookResource",
                     {TenantFault::Kind::ErrorWithCode, 500, "boom"});
    EXPECT_THROW(biz->ReadBookResource("4020", "LOCALORDER_PAY_DICOUNT"), core::Exception);
    EXPECT_THAT(LogText(), HasSubstr("ReadBookResource RPC ERROR：500 : boom"));
    EXPECT_EQ(sync.ReadTimeout(), 30000);
}

} // namespace
} // namespace services

namespace services {
namespace {

// The counterpart of RetailCase for failure lines: it checks what is sent, the time-out left and
// the label, but hardly looks at the result.
struct LabelCase
{
    const char *Method;
    //! The log line's beginning when the server answers an error.
    const char *Label;
    // Returns nothing; a row that cares about its result checks it inside the lambda.
    std::function<void(IRetailPosRpcService &)> Call;
    // The expected parameters as JSON text; null for the saves, whose records are not compared
    // here.
    const char *Params;
    int TimeoutLeft;
};

TEST_F(RetailPosRpcServiceTest, TheOtherDownloadsAndSavesCallTheirMethodAndLogTheirLabel)
{
    const core::TDateTime none{};
    // Shared check that an empty list comes back as an empty array and not as null. It takes the
    // owning pointer by value, so the array is freed when the check ends. ASSERT_NE leaves just
    // this lambda, not the test, but it does prevent the null access after it.
    const auto list = [](auto array) {
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(array->Count(), 0);
    };
    model::TPackageItem package;
    package.PackageItemCode = "PK1";
    model::TBranchResource resource;
    resource.BranchResourceName = "R";
    // The labels are spelled out because they follow no single rule: some end in "RPC ERROR：" and
    // others in "RPC：", a few lack the class name, and findDiscountCode logs as
    // "DiscountCodeRPC.find". In the parameters "[{}]" is one empty request object and "[]" is no
    // parameter at all; the two are not the same call.
    const std::vector<LabelCase> cases = {
        {"PosItemPolicyTemplateRPC.find",
         "PosItemPolicyTemplateRPC.find RPC ERROR：",
         [&](IRetailPosRpcService &s) { list(s.FindItemPolicyTemplates("4020", none)); },
         "[{}]",
         1234},
        {"CustomizePackageRPC.find",
         "CustomizePackageRPC.find RPC ERROR：",
         [&](IRetailPosRpcService &s) { list(s.FindCustomizePackages("4020")); },
         "[{}]",
         1234},
        {"PosBasicDataRPC.findBranchRegion",
         "PosBasicDataRPC.findBranchRegion RPC ERROR：",
         [&](IRetailPosRpcService &s) { list(s.FindBranchRegion("4020")); },
         "[]",
         1234},
        {"PosBasicDataRPC.findBranchGroup",
         "PosBasicDataRPC.findBranchGroup RPC ERROR：",
         [&](IRetailPosRpcService &s) { list(s.FindBranchGroup("4020")); },
         "[]",
         1234},
        {"PosBasicDataRPC.findSystemRole",
         "PosBasicDataRPC.findSystemRole RPC ERROR：",
         [&](IRetailPosRpcService &s) { list(s.FindSystemRole("4020", none)); },
         R"([{"systemBookCode":"4020"}])",
         1234},
        {"PrivilegeResourceRPC.find",
         "PrivilegeResourceRPC.find RPC ERROR：",
         [&](IRetailPosRpcService &s) { list(s.FindPrivilegeResources("4020")); },
         "[]",
         1234},
        {"PosBasicDataRPC.findBookResource",
         "PosBasicDataRPC.findBookResource RPC ERROR：",
         [&](IRetailPosRpcService &s) { s.FindBookResource("4020"); },
         "[]",
         1234},
        {"AppUserRPC.findAppUser",
         "AppUserRPC.findAppUser RPC ERROR：",
         [&](IRetailPosRpcService &s) { list(s.FindAppUser("4020", 3)); },
         "[]",
         1234},
        {"StorehouseRPC.find",
         "StorehouseRPC.find RPC ERROR：",
         [&](IRetailPosRpcService &s) { list(s.FindStorehouses("4020")); },
         "[]",
         1234},
        {"PolicyDataRPC.findPolicyPromotion",
         "PolicyDataRPC.findPolicyPromotion RPC ERROR：",
         [&](IRetailPosRpcService &s) { s.FindPolicyPromotion("4020", none); },
         R"([{"systemBookCode":"4020"}])",
         1234},
        {"PolicyDataRPC.findPolicyPresent",
         "PolicyDataRPC.findPolicyPresent RPC ERROR：",
         [&](IRetailPosRpcService &s) { list(s.FindPolicyPresent("4020", none)); },
         R"([{"systemBookCode":"4020"}])",
         1234},
        {"PolicyDataRPC.findPolicyPresentOld",
         "PolicyDataRPC.findPolicyPresentOld RPC ERROR：",
         [&](IRetailPosRpcService &s) { list(s.FindPolicyPresentOld("4020", none)); },
         R"([{"systemBookCode":"4020"}])",
         1234},
        {"PolicyDataRPC.findPolicyPromotionMoney",
         "PolicyDataRPC.findPolicyPromotionMoney RPC ERROR：",
         [&](IRetailPosRpcService &s) { list(s.FindPolicyPromotionMoney("4020", none)); },
         R"([{"systemBookCode":"4020"}])",
         1234},
        {"PolicyDataRPC.findPolicyPromotionQuantity",
         "PolicyDataRPC.findPolicyPromotionQuantity RPC ERROR：",
         [&](IRetailPosRpcService &s) { list(s.FindPolicyPromotionQuantity("4020", none)); },
         R"([{"systemBookCode":"4020"}])",
         1234},
        {"PolicyDataRPC.findPolicyTimeslot",
         "PolicyDataRPC.findPolicyTimeslot RPC ERROR：",
         [&](IRetailPosRpcService &s) { list(s.FindPolicyTimeslot("4020", none)); },
         R"([{"systemBookCode":"4020"}])",
         1234},
        {"PolicyDataRPC.findPolicyPackage",
         "PolicyDataRPC.findPolicyPackage RPC ERROR：",
         [&](IRetailPosRpcService &s) { list(s.FindPolicyPackage("4020", none)); },
         R"([{"systemBookCode":"4020"}])",
         1234},
        {"LimitTimePolicyBarcodeRPC.findPos",
         "LimitTimePolicyBarcodeRPC.findPos RPC ERROR：",
         [&](IRetailPosRpcService &s) { s.FindLimitTimePolicyBarcodes("4020", none); },
         R"([{"systemBookCode":"4020"}])",
         1234},
        {"DiscountCodeRPC.findDiscountCode",
         "DiscountCodeRPC.find RPC：",
         [&](IRetailPosRpcService &s) { list(s.FindDiscountCode("4020")); },
         "[{}]",
         1234},
        {"PolicyDataRPC.findTrafficDriveItem",
         "PolicyDataRPC.findTrafficDriveItem RPC：",
         [&](IRetailPosRpcService &s) { list(s.FindTrafficDriveItem("4020")); },
         R"([{"systemBookCode":"4020"}])",
         1234},
        {"PosBasicDataRPC.findAccountBank",
         "PosBasicDataRPC.findAccountBank RPC ERROR：",
         [&](IRetailPosRpcService &s) { list(s.FindAccountBank("4020")); },
         "[]",
         1234},
        {"PosBasicDataRPC.findBranchResource",
         "PosBasicDataRPC.findBranchResource RPC：",
         [&](IRetailPosRpcService &s) { list(s.FindBranchResource("4020", 3)); },
         "[]",
         1234},
        {"PointPolicyRPC.findPointPolicy",
         "PointPolicyRPC.findPointPolicy RPC：",
         [&](IRetailPosRpcService &s) { list(s.FindPointPolicy("4020")); },
         "[]",
         1234},
        {"PosBasicDataRPC.findBranchItem",
         "PosBasicDataRPC.findBranchItem RPC：",
         [&](IRetailPosRpcService &s) { s.FindBranchItem(); },
         "[]",
         1234},
        {"PosBasicDataRPC.findBranchItemGrade",
         "PosBasicDataRPC.findBranchItemGrade RPC ERROR：",
         [&](IRetailPosRpcService &s) { list(s.FindBranchItemGrade("4020", 3, 0, none)); },
         R"([{"systemBookCode":"4020","itemNum":0,"branchNum":3}])",
         1234},
        {"PosBasicDataRPC.findEmployee",
         "PosBasicDataRPC.findEmployee RPC：",
         [&](IRetailPosRpcService &s) { list(s.FindEmployee("4020")); },
         "[]",
         1234},
        {"MarketActionRPC.findMarketAction",
         "MarketActionRPC.findMarketAction RPC：",
         [&](IRetailPosRpcService &s) { list(s.FindMarketAction("4020")); },
         "[]",
         1234},
        {"PointOrderRPC.findPointOrder",
         "PointOrderRPC.findPointOrder RPC：",
         [&](IRetailPosRpcService &s) { list(s.FindPointOrder("4020")); },
         "[]",
         1234},
        {"PosBasicDataRPC.findSaleMode",
         "PosBasicDataRPC.findSaleMode RPC：",
         [&](IRetailPosRpcService &s) { list(s.FindSaleMode("4020")); },
         "[]",
         1234},
        {"PosBasicDataRPC.findSaleModeItem",
         "PosBasicDataRPC.findSaleModeItem RPC：",
         [&](IRetailPosRpcService &s) { list(s.FindSaleModeItem("4020")); },
         "[]",
         1234},
        {"PosBasicDataRPC.findSaleModeItemBranch",
         "PosBasicDataRPC.findSaleModeItemBranch RPC：",
         [&](IRetailPosRpcService &s) { list(s.FindSaleModeItemBranch("4020")); },
         "[]",
         1234},
        {"PosBasicDataRPC.findManagementTemplate",
         "PosBasicDataRPC.findManagementTemplate RPC：",
         [&](IRetailPosRpcService &s) { list(s.FindManagementTemplate("4020", 3, none)); },
         R"([{"systemBookCode":"4020"}])",
         1234},
        {"PosScreenRPC.findPosScreenBottom",
         "PosScreenRPC.findPosScreenBottom RPC：",
         [&](IRetailPosRpcService &s) { list(s.FindPosScreenBottom("4020", 3)); },
         "[]",
         1234},
        {"PosItemPackageRPC.findPosItemPackages",
         "findPosItemPackages RPC ERROR：",
         [&](IRetailPosRpcService &s) { list(s.FindPosItemPackages("4020")); },
         "[]",
         30000},
        {"RetailReportFormatRPC.findReportFormat",
         "findReportFormat RPC ERROR：",
         [&](IRetailPosRpcService &s) { list(s.FindReportFormat("4020", "SALE", none)); },
         R"([{"reportTypes":{"javaClass":"java.util.ArrayList","innerClass":"RetailReportFormat.ReportType","list":[{"value":"SALE"}]}}])",
         30000},
        {"PointRuleRPC.findPointRule",
         "PointRuleRPC.findPointRule RPC ERROR：",
         [&](IRetailPosRpcService &s) { list(s.FindPointRule("4020")); },
         "[]",
         30000},
        {"PackageItemRPC.readPackageItem",
         "PackageItemRPC.readPackageItem RPC ERROR：",
         [&](IRetailPosRpcService &s) { s.ReadPackageItem("4020", 3, ""); },
         R"([{"packageItemCode":""}])",
         30000},
        {"PackageItemRPC.savePackageItem",
         "PackageItemRPC.savePackageItem RPC ERROR：",
         [&](IRetailPosRpcService &s) { s.SavePackageItem("4020", 3, package); },
         nullptr,
         30000},
        {"BranchResourceRPC.saveBranchResource",
         "BranchResourceRPC.saveBranchResource RPC ERROR：",
         [&](IRetailPosRpcService &s) { s.SaveBranchResource(resource); },
         nullptr,
         30000},
        {"BranchMatrixRPC.findBranchMatrix",
         "findBranchMatrix RPC ERROR：",
         [&](IRetailPosRpcService &s) { s.FindBranchMatrix("4020", 3); },
         "[]",
         30000},
    };

    TJsonCaller &retail = Caller(THostServices::Caller::Retail);
    for (const LabelCase &c : cases) {
        SCOPED_TRACE(c.Method);
        retail.SetReadTimeout(1234);
        // Scripted, so that the saves have an answer without a route of their own.
        server.Endpoint().Script(
            JsonRpcEndpoint::Result({{"result", {{"list", nlohmann::json::array()}}}}));
        // Succeeds on the scripted empty list. The request and the time-out are examined before
        // the failing call below replaces them.
        c.Call(*service);
        const auto sent = server.Endpoint().LastRequest();
        const auto body = nlohmann::json::parse(sent.Body);
        // The scripted answer names no method, so the request itself has to show which one was
        // called.
        EXPECT_EQ(body["method"], c.Method);
        if (c.Params) {
            // Both sides are parsed, so unlike the text comparison of the first table the order of
            // the members does not matter here.
            EXPECT_EQ(body["params"], nlohmann::json::parse(c.Params));
        }
        EXPECT_EQ(retail.ReadTimeout(), c.TimeoutLeft);

        server.Endpoint().Script(JsonRpcEndpoint::ServiceError(3, "msg", ""));
        // The second call gets error 3 with the text "msg". For findDiscountCode, for example, the
        // log must then hold "DiscountCodeRPC.find RPC：3 : msg".
        EXPECT_THROW(c.Call(*service), core::Exception);
        EXPECT_THAT(LogText(), HasSubstr(std::string(c.Label) + "3 : msg"));
    }

    // The saves send the records with their server classes.
    server.Endpoint().Script(JsonRpcEndpoint::Result({{"result", {{"packageItemCode", "PK1"}}}}));
    // The saved record is read from the reply and is a new object, separate from the package that
    // was sent.
    const auto saved = service->SavePackageItem("4020", 3, package);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->PackageItemCode, "PK1");
    EXPECT_EQ(nlohmann::json::parse(server.Endpoint().LastRequest().Body)["params"][0]["javaClass"],
              "com.tarvik.module.basic.dto.PackageItemPosDTO");
}

TEST_F(RetailPosRpcServiceTest, APriceTagRequestPrintIsCountedAndAFailedCountOnlyLogged)
{
    auto &retail = Caller(THostServices::Caller::Retail);
    // Two prints of one request and one with an empty number: the server counts 2 for "JQ7" and 1
    // for the empty key.
    service->UpdatePricetagRequestPrintCount("4020", "JQ7");
    service->UpdatePricetagRequestPrintCount("4020", "JQ7");
    service->UpdatePricetagRequestPrintCount("4020", "");
    EXPECT_EQ(server.Tenant(rpc::testing::kBook).DataSet("pricetagPrintCounts"),
              nlohmann::json({{"JQ7", 2}, {"", 1}}));
    // Both members always go, an empty number included.
    EXPECT_EQ(nlohmann::json::parse(LastParams("PriceTagRequestRPC.updatePricetagRequestPrintCount")),
              nlohmann::json::parse(R"([{"systemBookCode":"4020","priceTagRequestFid":""}])"));
    EXPECT_EQ(retail.ReadTimeout(), 10000);

    server.PlanFault("PriceTagRequestRPC.updatePricetagRequestPrintCount", {TenantFault::Kind::ErrorWithCode});
    // A count that fails must not disturb the caller, so the error ends in the log. The time-out
    // afterwards is the same as after a successful count.
    EXPECT_NO_THROW(service->UpdatePricetagRequestPrintCount("4020", "JQ8"));
    EXPECT_THAT(LogText(), HasSubstr("PriceTagRequestRPC.updatePricetagRequestPrintCount RPC ERROR："));
    EXPECT_EQ(retail.ReadTimeout(), 10000);
}

TEST_F(RetailPosRpcServiceTest, ATemplateMessageSendsTwoNamesAndRaisesWhenRefused)
{
    // Of the three texts after the template number, the first becomes name1 and the last becomes
    // name2; the link between them is not sent.
    service->SendMessageByTemplate("13812345678", "10114", "2024-03-01 09:30:15", "https://x/?a=1", "12.50");
    const nlohmann::json sent = server.Tenant(rpc::testing::kBook).DataSet("smsMessages");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["clientId"], "KIV");
    EXPECT_EQ(sent[0]["phone"], "13812345678");
    EXPECT_EQ(sent[0]["templateId"], "10114");
    // The params member is itself a string holding JSON, so it has to be taken out as text and
    // parsed a second time.
    EXPECT_EQ(nlohmann::json::parse(sent[0]["params"].get<std::string>()),
              nlohmann::json({{"name1", "2024-03-01 09:30:15"}, {"name2", "12.50"}}));
    EXPECT_EQ(LastParams("SmsCenterRPC.sendMessageByTemplate").find("https://x"), std::string::npos)
        << "the fourth text stays at the till";
    // The log masks all but the last four digits, which for an eleven-digit number makes seven
    // stars. The check after it searches the whole log, so the full number may not appear in any
    // other line either.
    EXPECT_THAT(LogText(), HasSubstr("\"phone\":\"*******5678\""));
    EXPECT_EQ(LogText().find("13812345678"), std::string::npos) << "the phone is the customer's own";

    server.PlanFault("SmsCenterRPC.sendMessageByTemplate", {TenantFault::Kind::ErrorWithCode});
    // In contrast to the print count, a refused message raises, so the caller learns that nothing
    // was sent.
    EXPECT_THROW(service->SendMessageByTemplate("13812345678", "10114", "a", "b", "c"), core::Exception);
    EXPECT_THAT(LogText(), HasSubstr("sendMessageByTemplate RPC ERROR："));
}

// The customised packages come with their groups and lines nested as list objects.
TEST_F(RetailPosRpcServiceTest, CustomisedPackagesAreReadWithTheirGroupsAndLines)
{
    // Wraps an array the way the server sends its lists: an object with the Java class and the
    // elements under "list". Groups and their lines both need this form.
    auto listObject = [](nlohmann::json items) {
        return nlohmann::json{{"javaClass", "java.util.ArrayList"}, {"list", std::move(items)}};
    };
    nlohmann::json groups = nlohmann::json::array();
    // Group g gets the items 10 + g and 20 + g, so group 1 holds 11 and 21. Each line can thus be
    // traced to its group.
    for (int g = 1; g <= 3; ++g)
        groups.push_back({{"groupNum", g},
                          {"groupName", "组" + std::to_string(g)},
                          {"groupDetailList",
                           listObject({{{"detailNum", 1}, {"itemNum", 10 + g}, {"packageNum", 2}},
                                       {{"detailNum", 2}, {"itemNum", 20 + g}, {"packagePrice", 3.5}}})}});
    server.Tenant(rpc::testing::kBook)
        .SetDataSet("customizePackages",
                    nlohmann::json::array({{{"customizePackageNo", "CP1"},
                                            {"timeFrom", {{"hour", 9}, {"minute", 0}, {"second", 0}}},
                                            {"groupList", listObject(groups)}}}));
    const auto packages = service->FindCustomizePackages("4020");
    ASSERT_EQ(packages->Count(), 1);
    EXPECT_EQ(LastParams("CustomizePackageRPC.find"), "[{}]");
    const model::TCustomizePackage &package = *packages->GetItems(0);
    EXPECT_EQ(package.CustomizePackageNo, "CP1");
    // In this format mm is the month and nn the minutes. The server sent just hour, minute and
    // second.
    EXPECT_EQ(core::FormatDateTime("yyyy-mm-dd hh:nn:ss", package.TimeFrom), "1899-12-30 09:00:00")
        << "a time without its day is on the zero date";
    // The counts are asserted before any indexing, so a missing group or line ends the test
    // instead of being read.
    ASSERT_EQ(package.PeekGroupList()->Count(), 3);
    for (int g = 0; g < 3; ++g) {
        const model::TCustomizePackageGroup &group = *package.PeekGroupList()->GetItems(g);
        ASSERT_EQ(group.PeekGroupDetailList()->Count(), 2);
        // The index starts at 0 but the groups were numbered from 1, hence 11 + g: index 2 is
        // group 3 with item 13.
        EXPECT_EQ(group.PeekGroupDetailList()->GetItems(0)->ItemNum, 11 + g);
        EXPECT_EQ(group.PeekGroupDetailList()->GetItems(0)->PackageNum, 2);
        // The price was set on the second line only, as the package count was on the first, so a
        // mix-up of the lines would show.
        EXPECT_DOUBLE_EQ(group.PeekGroupDetailList()->GetItems(1)->PackagePrice, 3.5);
    }
}

} // namespace
} // namespace services
