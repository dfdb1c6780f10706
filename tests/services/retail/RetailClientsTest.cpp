// The retail POS and business clients of the sale road, with the remote cache routines, over
// real HTTP against the fake centre's JSON-RPC endpoint.
#include "services/retail/BizJsonRpcService.h"
#include "services/retail/RemoteRoutines.h"
#include "services/retail/RetailJsonResponse.h"
#include "services/retail/RetailPosRpcService.h"

#include "LoopbackHelpers.h"
#include "core/Exception.h"
#include "core/Logging.h"
#include "fakecenter/JsonRpcEndpoint.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

namespace services {
namespace {

using fakecenter::JsonRpcEndpoint;
using ::testing::HasSubstr;

constexpr const char *kPath = "/tundraCenter/JSON-RPC";

// Gives one caller for each of the two kinds used here, whatever the channel, and throws for other
// kinds. Both pointers start as null and are dereferenced unchecked, so they must be set before a
// service makes a call.
class Callers final : public IJsonCallerProvider
{
public:
    TJsonCaller &GetJsonCaller(TJsonCallerKind kind, int) override
    {
        if (kind == TJsonCallerKind::RetailPos)
            return *Retail;
        if (kind == TJsonCallerKind::Sync)
            return *Sync;
        throw core::Exception("no caller");
    }
    TJsonCaller *Retail = nullptr;
    TJsonCaller *Sync = nullptr;
};

// Two callers share one identity and one server but keep separate settings. That lets a test see
// which of them a service used and what time-out it left there.
class RetailClientsTest : public ::testing::Test
{
protected:
    RetailClientsTest()
        : endpoint(center, {kPath})
        , identity(std::make_shared<TJsonRpcIdentity>())
        , retail(identity)
        , sync(identity)
    {
        testing::StartServing(center);
        for (TJsonCaller *caller : {&retail, &sync})
            caller->Update([&](TJsonCallerSettings &s) {
                s.Host = "127.0.0.1";
                s.Port = center.Port();
                s.Path = kPath;
                // Differs from the 10000 and 30000 expected further down, so a time-out set by a
                // service shows, and a remaining 20000 proves that a call left it alone.
                s.ReadTimeout = 20000;
            });
        identity->SetCurrentBookCode("4020");
        callers.Retail = &retail;
        callers.Sync = &sync;
        core::InitLogging(logDir.Path(), core::LogLevel::Info);
    }
    ~RetailClientsTest() override { core::ShutdownLogging(); }

    std::string LogText() const
    {
        std::ifstream in(core::LogFilePath());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Parsed into ordered_json so that dump gives the keys in the order they were sent; a plain
    // json object would sort them and hide a wrong order.
    nlohmann::ordered_json LastParams() const { return nlohmann::ordered_json::parse(endpoint.LastRequest().Body)["params"]; }

    // Builds the routines with factories, so a service is created when it is needed. The sleep
    // function only notes the requested milliseconds, or drops them for a null pointer, so no test
    // really waits. A vector passed in must outlive the returned object.
    TRemoteRoutines Routines(std::vector<int> *sleeps = nullptr)
    {
        return TRemoteRoutines(
            "4020",
            5,
            [this] { return CoRetailPosRpcService::Create(callers); },
            [this] { return CoBizJsonRpcService::Create(callers); },
            [sleeps](int ms) {
                if (sleeps)
                    sleeps->push_back(ms);
            });
    }

    testsupport::TempDir logDir;
    fakecenter::FakeCenter center;
    JsonRpcEndpoint endpoint;
    std::shared_ptr<TJsonRpcIdentity> identity;
    TJsonCaller retail;
    TJsonCaller sync;
    Callers callers;
};

// The server's cache as the till sees it: what a set stored, answered by the next get.
TEST_F(RetailClientsTest, CacheRowsOverAKeyValueStore)
{
    std::map<std::string, std::pair<std::string, int>> store;
    auto service = CoRetailPosRpcService::Create(callers);

    endpoint.Script(JsonRpcEndpoint::Result(nullptr));
    service->SetCache("4020", "KIVPOS-PolicyPromotion-P1-C1", "", 14399);
    nlohmann::ordered_json params = LastParams();
    EXPECT_EQ(endpoint.LastRequest().RpcMethod, "PosCacheRPC.setCache");
    EXPECT_EQ(params.dump(), R"([{"key":"KIVPOS-PolicyPromotion-P1-C1","cacheValue":"","expireTime":14399}])")
        << "the book code is not sent; an empty value is sent as it is";
    // Stores what was really sent, not the arguments of the call, so the get below answers from
    // the wire data.
    store[params[0]["key"]] = {params[0]["cacheValue"], params[0]["expireTime"]};
    // The cache call has left 10000 on the retail caller in place of the fixture's 20000.
    EXPECT_EQ(retail.ReadTimeout(), 10000);

    endpoint.Script(JsonRpcEndpoint::Result(nullptr));
    service->SetCache("4020", "k2", "YES", 60);
    params = LastParams();
    store[params[0]["key"]] = {params[0]["cacheValue"], params[0]["expireTime"]};
    ASSERT_EQ(store.count("k2"), 1u);
    EXPECT_EQ(store["k2"].second, 60);

    std::string value = "before";
    // The value sits one level down, as result inside result; the outer one is the JSON-RPC
    // envelope.
    endpoint.Script(JsonRpcEndpoint::Result({{"result", store["k2"].first}}));
    service->GetCache("4020", "k2", value);
    EXPECT_EQ(LastParams().dump(), R"([{"key":"k2"}])");
    EXPECT_EQ(value, "YES");

    // A good reply without a value clears the variable, while the failed call further down leaves
    // it alone. A caller can therefore tell "not cached" from "could not ask" only if it sets the
    // variable beforehand.
    endpoint.Script(JsonRpcEndpoint::Result(nlohmann::json::object()));
    service->GetCache("4020", "k3", value);
    EXPECT_EQ(value, "") << "no inner result: empty";

    value = "kept";
    endpoint.Script(JsonRpcEndpoint::ServiceError(7, "缓存不可用", ""));
    EXPECT_NO_THROW(service->GetCache("4020", "k2", value));
    EXPECT_EQ(value, "kept") << "a failure leaves the value";
    EXPECT_THAT(LogText(), HasSubstr("PosCacheRPC.getCache RPC ERROR：7 : 缓存不可用"));

    endpoint.Script(JsonRpcEndpoint::Result(nullptr));
    service->DeleteCache("4020", "k2");
    EXPECT_EQ(endpoint.LastRequest().RpcMethod, "PosCacheRPC.deleteCache");
    EXPECT_EQ(LastParams().dump(), R"([{"key":"k2"}])");

    const int closed = testing::ClosedLoopbackPort();
    // From here on no connection can be made. Get, set and delete must all return normally even
    // so, and value still holds "kept" from the step before.
    retail.Update([&](TJsonCallerSettings &s) { s.Port = closed; });
    EXPECT_NO_THROW(service->GetCache("4020", "k2", value));
    EXPECT_EQ(value, "kept") << "the server unreachable";
    EXPECT_NO_THROW(service->SetCache("4020", "k2", "x", 1));
    EXPECT_NO_THROW(service->DeleteCache("4020", "k2"));
    EXPECT_EQ(retail.ReadTimeout(), 10000);
}

// The AI weighing records of a sale: the list object as the only param, the message emptied on
// success and kept, with the label in the log, on a failure.
TEST_F(RetailClientsTest, AiRecordsGoAsOneListAndAFailureOnlyLogs)
{
    auto service = CoRetailPosRpcService::Create(callers);
    // Braces around key and value pairs make an object, while the inner list is built with array()
    // so that it stays an array with one record.
    const TJsonValue list = {{"javaClass", "java.util.ArrayList"}, {"list", TJsonValue::array({{{"orderNo", "A1"}}})}};
    std::string message = "before";
    endpoint.Script(JsonRpcEndpoint::Result(nullptr));
    service->BatchSave("4020", list, message);
    EXPECT_EQ(endpoint.LastRequest().RpcMethod, "PosAiRecordRPC.batchsave");
    EXPECT_EQ(LastParams().dump(), R"([{"javaClass":"java.util.ArrayList","list":[{"orderNo":"A1"}]}])");
    EXPECT_EQ(message, "");

    message = "kept";
    endpoint.Script(JsonRpcEndpoint::ServiceError(9, "保存失败", ""));
    EXPECT_NO_THROW(service->BatchSave("4020", list, message));
    EXPECT_EQ(message, "kept");
    EXPECT_THAT(LogText(), HasSubstr("batchsave RPC ERROR：9 : 保存失败"));
}

TEST_F(RetailClientsTest, SoldAmountsAndTheNewUserCentre)
{
    auto biz = CoBizJsonRpcService::Create(callers);
    // A null result counts as an empty answer and not as an error. The empty question is still
    // sent as a full list object, as the third param shows.
    endpoint.Script(JsonRpcEndpoint::Result(nullptr));
    EXPECT_TRUE(biz->FindPolicySaleAmount("4020", 5, {}).empty()) << "no list in the result";
    nlohmann::ordered_json params = LastParams();
    EXPECT_EQ(endpoint.LastRequest().RpcMethod, "BizJsonRPC.findPolicySaleAmount");
    EXPECT_EQ(params[0], "4020");
    EXPECT_EQ(params[1], 5);
    EXPECT_EQ(params[2].dump(), R"({"javaClass":"java.util.ArrayList","list":[]})");

    TPolicyActionList asked;
    // The spaces around P1 are there to be trimmed: the sent policyFid is compared without them.
    asked.push_back(std::make_unique<TPolicyAction>(TPolicyAction{" P1 ", "促销特价", 0, false}));
    asked.push_back(std::make_unique<TPolicyAction>(TPolicyAction{"M1", "超额奖励", 0, true}));
    // One amount comes as the number 7 and the other as the text "3"; both must be read as
    // integers.
    endpoint.Script(JsonRpcEndpoint::Result(
        {{"list", {{{"policyFid", "P1"}, {"policyType", "促销特价"}, {"policySaleAmount", 7}, {"branchLimit", false}},
                   {{"policyFid", "M1"}, {"policyType", "超额奖励"}, {"policySaleAmount", "3"}, {"branchLimit", true}}}}}));
    const TPolicyActionList soldAmounts = biz->FindPolicySaleAmount("4020", 5, asked);
    params = LastParams();
    EXPECT_EQ(params[2]["list"][0]["policyFid"], "P1") << "trimmed";
    EXPECT_EQ(params[2]["list"][0]["javaClass"], "com.tarvik.module.cpp.export.dto.PolicyActionDTO");
    EXPECT_TRUE(params[2]["list"][1]["policySaleAmount"].is_number_integer());
    ASSERT_EQ(soldAmounts.size(), 2u);
    EXPECT_EQ(soldAmounts[0]->PolicySaleAmount, 7);
    EXPECT_EQ(soldAmounts[1]->PolicySaleAmount, 3);
    EXPECT_TRUE(soldAmounts[1]->BranchLimit);
    // The business service works on the Sync caller and leaves 30000 there.
    EXPECT_EQ(sync.ReadTimeout(), 30000);

    endpoint.Script(JsonRpcEndpoint::ServiceError(5, "down", ""));
    EXPECT_THROW(biz->FindPolicySaleAmount("4020", 5, asked), core::Exception) << "raised";

    TRemoteRoutines routines = Routines();
    // The service raises this error, but the routine catches it, logs it and returns an empty
    // optional. An empty list from the server is still a value, so "nothing sold" and "could not
    // ask" stay apart.
    endpoint.Script(JsonRpcEndpoint::ServiceError(5, "down", ""));
    EXPECT_FALSE(routines.RemoteFindPolicySaleAmounts(asked).has_value());
    endpoint.Script(JsonRpcEndpoint::Result({{"list", nlohmann::json::array()}}));
    EXPECT_TRUE(routines.RemoteFindPolicySaleAmounts(asked).has_value());
    const std::string log = LogText();
    EXPECT_THAT(log, HasSubstr("读取促销限量活动错误[5 : down]"));
    // The number in brackets is the count of actions asked about, here 2, not the count returned.
    EXPECT_THAT(log, HasSubstr("开始读取[2]促销限量活动"));
    EXPECT_THAT(log, HasSubstr("完成读取[2]促销限量活动"));

    // Counted first because the calls above have already added requests. The next request then has
    // the index before, as Requests() counts from zero.
    const std::size_t before = endpoint.RequestCount();
    endpoint.Script(JsonRpcEndpoint::ServiceError(9, "no", ""));
    EXPECT_FALSE(routines.RemoteCheckNewUser());
    EXPECT_FALSE(routines.RemoteCheckNewUser()) << "false for the rest of the run";
    EXPECT_EQ(endpoint.RequestCount(), before + 1) << "asked once";
    EXPECT_EQ(endpoint.Requests()[before].RpcMethod, "BizJsonRPC.checkNewUser");

    // The remembered answer belongs to the object and not to the process: a new one asks again,
    // once, which brings the total to before + 2.
    TRemoteRoutines fresh = Routines();
    endpoint.Script(JsonRpcEndpoint::Result(true));
    EXPECT_TRUE(fresh.RemoteCheckNewUser());
    EXPECT_TRUE(fresh.RemoteCheckNewUser());
    EXPECT_EQ(endpoint.RequestCount(), before + 2);
}

TEST_F(RetailClientsTest, ThePriceTagLookUpsOfExtensionTextsAndReportNumbers)
{
    auto biz = CoBizJsonRpcService::Create(callers);
    endpoint.Script(JsonRpcEndpoint::Result(nullptr));
    EXPECT_EQ(biz->FindPosItemMatries("4020", "101,102")->Count(), 0) << "no result: an empty list";
    EXPECT_EQ(endpoint.LastRequest().RpcMethod, "BizJsonRPC.findPosItemMatries");
    EXPECT_EQ(LastParams().dump(), R"(["4020","101,102"])");
    EXPECT_EQ(sync.ReadTimeout(), 30000);
    // Each row fills just one extension text, the first or the fifteenth, so both ends of the
    // numbered fields are read.
    endpoint.Script(JsonRpcEndpoint::Result(
        {{"list", {{{"itemNum", 101}, {"itemExtend1", "甲"}}, {{"itemNum", 102}, {"itemExtend15", "乙"}}}}}));
    const auto matries = biz->FindPosItemMatries("4020", "101,102");
    ASSERT_EQ(matries->Count(), 2);
    EXPECT_EQ(matries->GetItems(0)->ItemExtend1, "甲");
    EXPECT_EQ(matries->GetItems(1)->ItemExtend15, "乙");
    endpoint.Script(JsonRpcEndpoint::ServiceError(5, "down", ""));
    EXPECT_THROW(biz->FindPosItemMatries("4020", "101"), core::Exception);

    auto posServer = CoRetailPosRpcService::Create(callers);
    // The list is one level deeper here than in the business service's reply above: under a result
    // inside the result.
    endpoint.Script(JsonRpcEndpoint::Result(
        {{"result", {{"list", {{{"itemNum", 101}, {"itemReportDisplayNo", "Z-1"}}}}}}}));
    const auto reports = posServer->FindItemReports("4020", "101,102");
    EXPECT_EQ(endpoint.LastRequest().RpcMethod, "PosItemReportRPC.find");
    // The text "101,102" is split and sent as numbers, not as strings.
    EXPECT_EQ(LastParams().dump(),
              R"([{"itemNums":{"javaClass":"java.util.ArrayList","list":[101,102]}}])");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].ItemReportDisplayNo, "Z-1");
    EXPECT_EQ(retail.ReadTimeout(), 20000) << "the caller's own time-out";

    endpoint.Script(JsonRpcEndpoint::ServiceError(5, "down", ""));
    // Caught by hand because the text matters as well as the type. Unlike the cache calls of the
    // same service, this look-up raises its failure after logging it.
    try {
        posServer->FindItemReports("4020", "101");
        ADD_FAILURE() << "no error raised";
    } catch (const core::Exception &e) {
        EXPECT_STREQ(e.what(), "5 : down");
    }
    EXPECT_THAT(LogText(), HasSubstr("PosItemReportRPC.find RPC ERROR：5 : down"));
    const std::size_t before = endpoint.RequestCount();
    // "x" is no number, so the conversion throws before a request is built, and the request count
    // must not move.
    EXPECT_THROW(posServer->FindItemReports("4020", "101,x"), core::EConvertError);
    EXPECT_EQ(endpoint.RequestCount(), before) << "nothing sent";
}

TEST_F(RetailClientsTest, CacheWritesAreRetriedOnlyWhenTheCallItselfFails)
{
    std::vector<int> sleeps;
    TRemoteRoutines routines = Routines(&sleeps);
    // SetCache logs a server error and returns normally. The routine repeats only on an exception,
    // so it sees a finished first attempt and does not sleep.
    endpoint.Script(JsonRpcEndpoint::ServiceError(3, "busy", ""));
    routines.RemoteSetPosCache("k", "YES", 60);
    EXPECT_TRUE(sleeps.empty()) << "the service swallowed the server's failure: one attempt";
    EXPECT_THAT(LogText(), HasSubstr("[k][YES]第[1]次上传成功"));

    int made = 0;
    // The factory itself throws, so the failure reaches the routine as an exception. A new service
    // is asked for at each attempt, which makes the counter equal to the number of attempts.
    TRemoteRoutines broken(
        "4020",
        5,
        [&]() -> std::unique_ptr<IRetailPosRpcService> {
            ++made;
            throw core::Exception("无可用服务");
        },
        [this] { return CoBizJsonRpcService::Create(callers); },
        [&](int ms) { sleeps.push_back(ms); });
    broken.RemoteSetPosCache("k", "YES", 60);
    EXPECT_EQ(made, 3);
    // Three attempts with a pause of 1000 ms between them make two pauses; there is none after the
    // last. After the third failure the routine gives up without raising.
    EXPECT_EQ(sleeps, (std::vector<int>{1000, 1000}));
    broken.RemoteDeletePosCache("k");
    // Deleting follows the same rule and adds three more attempts: 3 + 3 = 6.
    EXPECT_EQ(made, 6);
    const std::string log = LogText();
    EXPECT_THAT(log, HasSubstr("异常[k][YES]第[3]次上传失败无可用服务"));
    EXPECT_THAT(log, HasSubstr("消[k]第[2]次删除失败无可用服务"));

    // Reading the cache swallows the failure too and leaves the caller's value as it was.
    std::string value = "v";
    EXPECT_NO_THROW(broken.RemoteGetPosCache("k", value));
    EXPECT_EQ(value, "v");
}

TEST_F(RetailClientsTest, RetailReplyReaders)
{
    // The readers take the whole reply and look for result inside result. The text "12" serves all
    // three: as text, as the count 12 and as a true flag.
    const nlohmann::ordered_json full = nlohmann::ordered_json::parse(R"({"result":{"result":"12"}})");
    const nlohmann::ordered_json none = nlohmann::ordered_json::parse(R"({"result":{}})");
    // A time of 0 and a missing time are different things. 0 milliseconds is the Unix epoch and
    // must convert back to 0, while a missing or negative time, such as -5, gives the empty date
    // with the value 0.
    const nlohmann::ordered_json time = nlohmann::ordered_json::parse(R"({"result":{"result":0}})");
    const nlohmann::ordered_json below = nlohmann::ordered_json::parse(R"({"result":{"result":-5}})");
    EXPECT_EQ(TRetailJsonResponse::ResultText(&full), "12");
    EXPECT_EQ(TRetailJsonResponse::ResultCount(&full), 12);
    EXPECT_TRUE(TRetailJsonResponse::ResultFlag(&full));
    EXPECT_EQ(TRetailJsonResponse::ResultText(&none), "");
    EXPECT_EQ(TRetailJsonResponse::ResultCount(&none), 0);
    EXPECT_FALSE(TRetailJsonResponse::ResultFlag(&none));
    EXPECT_EQ(TRetailJsonResponse::ResultTime(&none).Value(), 0);
    EXPECT_EQ(TRetailJsonResponse::ResultTime(&below).Value(), 0);
    EXPECT_EQ(core::DateTimeToUnixMillis(TRetailJsonResponse::ResultTime(&time), true), 0);
    // A null reply pointer is allowed and reads as an empty text.
    EXPECT_EQ(TRetailJsonResponse::ResultText(nullptr), "");
}

} // namespace
} // namespace services
