// The member and card look-ups and the VIP level reads of the member-service client, on the
// host's CRM caller against the tenant server's member centre on loopback: what each sends,
// the trace id of its own call, the time-out it leaves on the caller, what it reads from a
// member, a null and a missing result, and its failures.
#include "TenantFixture.h"
#include "services/rpc/MemberRpcService.h"

#include "model/state.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace services::rpc {
namespace {

using fakecenter::JsonRpcEndpoint;
using fakecenter::TenantFault;
using nlohmann::json;
using shell::THostServices;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Sixteen digits, registered as a payment code of the first member. In the log it may appear only
// as twelve stars and 5678.
constexpr const char *kPaycode = "6228480012345678";

// One card in the shape the member centre sends. The state name follows the code: 8 gives "回收",
// and any other code gives "正常".
json Card(int num, const char *printed, const char *openid, int state = 1)
{
    return {{"cardUserNum", num},
            {"cardUserPrintedNum", printed},
            {"cardUserOpenId", openid},
            {"cardUserPhone", "13800001111"},
            {"state", {{"stateCode", state}, {"stateName", state == 8 ? "回收" : "正常"}}}};
}

// Two members and two VIP levels, chosen to differ where the reads branch: one member has cards
// and one has none, and one level has price categories and one has none.
class MemberLookupTest : public testing::TenantFixture
{
protected:
    // The host comes from the base fixture, which is constructed first, so both initialisers can
    // rely on it.
    MemberLookupTest()
        : service(CoMemberRpcService::Create(*host))
        , crm(Caller(THostServices::Caller::Crm))
    {
        auto &tenant = server.Tenant(testing::kBook);
        // The member's current card is 88; card 87 stands only in the list, with state 8. A
        // look-up by P87 or by number 87 therefore finds this member but reports card 88. The
        // customer and level ids exceed 32 bits, so a narrower read would show.
        tenant.AddMember({{"phone", "13800001111"},
                          {"name", "张三"},
                          {"customerId", 6000000001LL},
                          {"level", 5000000000LL},
                          {"point", 120},
                          {"pointMultiple", 2},
                          {"openid", "o-zhang"},
                          {"birth", {{"javaClass", "java.util.Date"}, {"time", 631123200000LL}}},
                          {"cardUser", Card(88, "P88", "o-card")},
                          {"cardUsers",
                           {{"javaClass", "java.util.ArrayList"},
                            {"list", json::array({Card(88, "P88", "o-card"), Card(87, "P87", "", 8)})}}},
                          {"paycodes", json::array({kPaycode})}});
        // A member without a card, found by its own payment code.
        tenant.AddMember({{"phone", "13900002222"}, {"customerId", 6000000002LL},
                          {"paycodes", json::array({"6228480099990000"})}});
        // Level 5000000000 has one category of kind SEMI_ANNUAL, which the client reads as "半年卡".
        // Level 3 has no categories, the case that must give an empty array and not null.
        tenant.SetCustomerLevels(json::array(
            {{{"levelId", "5000000000"},
              {"name", "金卡"},
              {"rank", 1},
              {"categories",
               {{"list", json::array({{{"id", 7}, {"kind", "SEMI_ANNUAL"}, {"realPrice", 100}}})}}}},
             {{"levelId", "3"}, {"name", "银卡"}}}));
    }

    //! The params of the method's last call, parsed (member order is not compared).
    json SentParams(const std::string &method) const
    {
        const auto calls = server.JournalOf(method);
        // Without a recorded call the placeholder makes the comparison fail readably; back() on an
        // empty list would be undefined.
        return calls.empty() ? json("<no call>") : json::parse(calls.back().ParamsText);
    }
    // Keeps two cases apart: "" means the request went out without a trace id, "<no call>" that no
    // request was recorded.
    std::string SentTrace(const std::string &method) const
    {
        const auto calls = server.JournalOf(method);
        return calls.empty() ? "<no call>" : calls.back().Header("x-client-trace-id");
    }

    std::unique_ptr<IMemberRpcService> service;
    // A reference to the host's own caller, so the tests see what a call really leaves on it.
    TJsonCaller &crm;
};

// Puts a member into one comparable line: "nil" for null, "6000000001 card 88" with a card,
// "6000000002" without one.
std::string Member(const std::unique_ptr<model::TCustomerDTO> &member)
{
    if (!member)
        return "nil";
    std::string text = std::to_string(member->CustomerId);
    if (const model::TCardUser *card = member->PeekCardUser())
        text += " card " + std::to_string(card->CardUserNum);
    return text;
}

// Tells a null list, "nil", from an empty one, "n=0"; the methods differ in which of the two they
// return.
template <class A>
std::string Count(const std::unique_ptr<A> &list)
{
    return list ? "n=" + std::to_string(list->Count()) : "nil";
}

// One look-up with everything expected of it. The call turns its result into text, so methods with
// different return types fit the same table.
struct Case
{
    const char *method;
    std::function<std::string(IMemberRpcService &)> call;
    // JSON text that is parsed before comparing, so spacing and member order don't matter.
    const char *params;
    //! The trace id sent; "" when the call sends none.
    const char *trace;
    // The time-out in milliseconds left on the caller after the call, the same after success and
    // failure. It depends on the method: 10000 for some, 30000 for others.
    int timeoutLeft;
    const char *found;
    // The expected text for a result that is null; onMissing is for a reply with no result member
    // at all.
    const char *onNull;
    const char *onMissing;
};

TEST_F(MemberLookupTest, EachLookUpSendsItsQueryAndReadsItsResult)
{
    // The trace id is book code, branch and nonce joined by hyphens. With no nonce set, book 4020
    // and branch 7 give "4020-7-", ending in a hyphen. The printed number is passed as " P87 " and
    // must be sent trimmed.
    const Case cases[] = {
        {"CustomerRPC.readByPhoneV2",
         [](IMemberRpcService &s) { return Member(s.ReadByPhoneV2("4020", 7, "13800001111", false)); },
         R"([{"phone":"13800001111","queryJoinWecomGroup":false,"queryCobaltCustomer":true}])",
         "4020-7-", 10000, "6000000001 card 88", "nil", "nil"},
        {"CustomerRPC.findByPhoneSuffixV2",
         [](IMemberRpcService &s) { return Count(s.FindByPhoneSuffixV2("4020", "1111", true)); },
         R"([{"phoneSuffix":"1111","queryJoinWecomGroup":true}])", "", 10000, "n=1", "n=0", "n=0"},
        {"CustomerRPC.readByPrintV2",
         [](IMemberRpcService &s) { return Member(s.ReadByPrintV2("4020", 7, " P87 ", false)); },
         R"([{"print":"P87","queryJoinWecomGroup":false,"queryCobaltCustomer":true}])", "4020-7-",
         10000, "6000000001 card 88", "nil", "nil"},
        {"CustomerRPC.readByPaycodeV3",
         [](IMemberRpcService &s) { return Member(s.ReadByPaycodeV3("4020", kPaycode, false)); },
         R"([{"paycode":"6228480012345678","clear":false,"queryCobaltCustomer":true,"queryJoinWecomGroup":false}])",
         "", 10000, "6000000001 card 88", "nil", "nil"},
        {"CustomerRPC.readByOpenidV2",
         [](IMemberRpcService &s) { return Member(s.ReadByOpenidV2("4020", 7, "o-zhang", true)); },
         R"([{"openid":"o-zhang","queryJoinWecomGroup":true}])", "4020-7-", 30000,
         "6000000001 card 88", "nil", "nil"},
        {"CustomerRPC.readByOpenIdGenerallyV2",
         [](IMemberRpcService &s) { return Member(s.ReadByOpenIdGenerallyV2("4020", 7, "o-zhang", false)); },
         R"([{"openid":"o-zhang","queryJoinWecomGroup":false}])", "4020-7-", 30000,
         "6000000001 card 88", "nil", "nil"},
        {"CustomerRPC.readByCardUserNumV2",
         [](IMemberRpcService &s) { return Member(s.ReadByCardUserNumV2("4020", 87, false)); },
         R"([{"cardUserNum":87,"queryJoinWecomGroup":false}])", "", 30000, "6000000001 card 88", "nil",
         "nil"},
        {"CustomerRPC.readV2",
         [](IMemberRpcService &s) { return Member(s.ReadV2("4020", "6000000002", false)); },
         R"([{"customerId":"6000000002","queryJoinWecomGroup":false}])", "", 30000, "6000000002", "nil",
         "nil"},
        {"CardRPC.readCardByOpenId",
         [](IMemberRpcService &s) {
             auto card = s.ReadCardByOpenId("4020", "o-card");
             return card ? std::to_string(card->CardUserNum) + " " + card->GetCardUserState()->Name : "nil";
         },
         R"(["o-card"])", "", 10000, "88 正常", "nil", "nil"},
        {"CardRPC.readByPrintedNum",
         [](IMemberRpcService &s) {
             // The class name is part of the text, so the row also checks that the result is a
             // TOriCardUser and not a plain card.
             auto previous = s.ReadByPrintedNum("4020", "P87");
             return previous ? previous->ClassInfo().Name + std::string(" ") + std::to_string(previous->CardUserNum)
                                   + " " + std::to_string(previous->GetCardUserState()->Code)
                             : "nil";
         },
         R"(["P87"])", "", 10000, "TOriCardUser 87 8", "nil", "nil"},
        {"VipLevelRPC.read",
         [](IMemberRpcService &s) {
             // With at least one entry the row shows the translated kind; otherwise Count says
             // whether the array was null or empty.
             auto details = s.ReadVipLevel("4020", "5000000000", "6000000001");
             return details && details->Count() > 0 ? details->GetItems(0)->CustomerLevelDetailKind : Count(details);
         },
         R"([{"customerId":"6000000001","levelId":"5000000000","computePrice":true}])", "", 10000, "半年卡",
         "nil", "nil"},
        {"VipLevelRPC.findCustomerLevels",
         [](IMemberRpcService &s) { return Count(s.FindCustomerLevels("4020")); }, "[]", "", 10000, "n=2",
         "n=0", "n=0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.method);
        // No row expects 12345, so the value found later must have been set by the call.
        crm.SetReadTimeout(12345);
        EXPECT_EQ(c.call(*service), c.found);
        EXPECT_EQ(SentParams(c.method), json::parse(c.params));
        EXPECT_EQ(SentTrace(c.method), c.trace);
        EXPECT_EQ(crm.ReadTimeout(), c.timeoutLeft);
        EXPECT_EQ(crm.Settings().TraceId, "") << "the trace id never lands on the shared caller";

        // A scripted reply is used for one request in place of the member centre's answer, so each
        // of the next two calls needs its own.
        server.Endpoint().Script(JsonRpcEndpoint::Json({{"result", nullptr}, {"id", 1}}));
        EXPECT_EQ(c.call(*service), c.onNull);
        server.Endpoint().Script(JsonRpcEndpoint::Json({{"id", 1}}));
        EXPECT_EQ(c.call(*service), c.onMissing);

        // An error reply: the server's code and message, the label in the log, the time-out put back.
        crm.SetReadTimeout(12345);
        // Planned once both scripted replies are used up, so that the call reaches the planned
        // fault.
        server.PlanFault(c.method, {TenantFault::Kind::ErrorWithCode, 3, "会员中心忙"});
        try {
            c.call(*service);
            ADD_FAILURE() << "no error raised";
        } catch (const std::exception &e) {
            // The exception carries the code and message only; the method's label goes to the log.
            EXPECT_STREQ(e.what(), "3 : 会员中心忙");
        }
        EXPECT_EQ(crm.ReadTimeout(), c.timeoutLeft);
    }

    // The labels of the failure lines, letter for letter.
    const std::string log = LogText();
    // Checked once, after all the rows have failed in turn. Several labels differ from the wire
    // method: readV2 logs "CustomerRPC.read", and VipLevelRPC.read logs "VipLevelRpc.read". The
    // payment code read has a sentence of its own, with the code masked.
    for (const char *label :
         {"CustomerRPC.readByPhoneV2 RPC ERROR：3 : 会员中心忙", "CustomerRPC.findByPhoneSuffixV2 RPC ERROR：3",
          "CustomerRPC.readByPrintV2 RPC ERROR：3", "CustomerRPC.readByOpenidV2 RPC ERROR：3",
          "CustomerRPC.readByOpenIdGenerally RPC ERROR：3", "CustomerRPC.readByCardUserNum RPC ERROR：3",
          "CustomerRPC.read RPC ERROR：3", "readCardByOpenId RPC ERROR：3", "readByPrintedNum RPC ERROR：3",
          "VipLevelRpc.read RPC ERROR：3", "findCustomerLevels RPC ERROR：3",
          "readByPaycodeV3 CRM扫描付款码[************5678]无对应会员卡[3 : 会员中心忙]"})
        EXPECT_THAT(log, HasSubstr(label));
    // Payment codes, printed card numbers and phones sent in the queries never reach the log.
    for (const char *secret : {kPaycode, "P87", "13800001111", "o-zhang"})
        EXPECT_THAT(log, Not(HasSubstr(secret))) << secret;
}

// Covers the edges the table leaves out: a preset nonce, a query without a key, look-ups that
// match nothing, and a connection that can't be made.
TEST_F(MemberLookupTest, TraceIdEndsWithThePresetNonceAndTheQueryAlwaysNamesAMember)
{
    // The nonce becomes the last part of the trace id, so "4020-7-" turns into "4020-7-N1".
    crm.Update([](TJsonCallerSettings &s) { s.Nonce = "N1"; });
    EXPECT_NE(service->ReadByPhoneV2("4020", 7, "13800001111", false), nullptr);
    EXPECT_EQ(SentTrace("CustomerRPC.readByPhoneV2"), "4020-7-N1");
    EXPECT_EQ(crm.Settings().TraceId, "");

    // A card user number of 0 sends no "cardUserNum", and the member centre refuses a query
    // that names nobody.
    EXPECT_THROW(service->ReadByCardUserNumV2("4020", 0, false), core::Exception);
    // The request did go out: the client leaves the zero number out of the query, and the refusal
    // comes from the server.
    EXPECT_EQ(SentParams("CustomerRPC.readByCardUserNumV2"), json::parse(R"([{"queryJoinWecomGroup":false}])"));
    EXPECT_EQ(crm.ReadTimeout(), 30000);
    // The two members' phones end in 1111 and 2222, so this suffix matches nobody and gives an
    // empty list.
    EXPECT_EQ(service->FindByPhoneSuffixV2("4020", "0000", false)->Count(), 0);
    auto levels = service->ReadVipLevel("4020", "3", "6000000001");
    ASSERT_NE(levels, nullptr) << "a level without categories gives an empty array";
    EXPECT_EQ(levels->Count(), 0);
    // An unknown level gives null, unlike level 3 above, which exists but has no categories.
    EXPECT_EQ(service->ReadVipLevel("4020", "404", "1"), nullptr);

    // A refused connection: the translated text, the time-out put back all the same.
    crm.Update([](TJsonCallerSettings &s) { s.Port = 1; });
    // The vector's type is spelled out because each lambda has a type of its own and a bare braced
    // list could not be deduced.
    for (const std::function<void()> &call : std::vector<std::function<void()>>{
             [&] { service->ReadV2("4020", "1", false); },
             [&] { service->ReadByPaycodeV3("4020", kPaycode, false); },
             [&] { service->ReadByPhoneV2("4020", 7, "13800001111", false); }}) {
        crm.SetReadTimeout(12345);
        try {
            call();
            ADD_FAILURE() << "no error raised";
        } catch (const std::exception &e) {
            EXPECT_THAT(e.what(), StartsWith("远程服务器请求失败，请检查您的网络是否连接正常！"));
        }
        // Only the change away from 12345 is checked, because the three calls leave different
        // values: 30000 for readV2 and 10000 for the other two.
        EXPECT_NE(crm.ReadTimeout(), 12345);
    }
    EXPECT_THAT(LogText(), Not(HasSubstr(kPaycode)));
}

// The three outcomes of a payment code read, each with its own log line: a member with a card logs
// the card number, a member without one logs the customer id, and an unknown code returns null and
// logs that no card matches.
TEST_F(MemberLookupTest, PaymentCodeReadsLogTheCodeMaskedOnly)
{
    EXPECT_EQ(Member(service->ReadByPaycodeV3("4020", kPaycode, false)), "6000000001 card 88");
    EXPECT_EQ(Member(service->ReadByPaycodeV3("4020", "6228480099990000", false)), "6000000002");
    EXPECT_EQ(service->ReadByPaycodeV3("4020", "6228480011112222", false), nullptr);
    const std::string log = LogText();
    // Twelve stars and the last four digits; the code ending in 5678 leads to card 88.
    EXPECT_THAT(log, HasSubstr("CRM扫描付款码[************5678]匹配会员卡[88]"));
    EXPECT_THAT(log, HasSubstr("CRM扫描付款码[************0000]匹配省份[6000000002]"));
    EXPECT_THAT(log, HasSubstr("CRM扫描付款码[************2222]无对应会员卡"));
    for (const char *code : {kPaycode, "6228480099990000", "6228480011112222"})
        EXPECT_THAT(log, Not(HasSubstr(code)));
}

// The member centre of a data folder: "members.json" and "customerLevels.json".
TEST_F(MemberLookupTest, MembersAndLevelsComeFromTheDataFolder)
{
    const std::filesystem::path folder = dir / "centre";
    std::filesystem::create_directories(folder);
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the folder is loaded.
    std::ofstream(folder / "members.json")
        << R"([{"phone":"13700000000","customerId":7000000000,"cardUser":{"cardUserNum":70}}])";
    std::ofstream(folder / "customerLevels.json") << R"([{"levelId":"9","name":"铜卡"}])";
    // Loading replaces the members set up by the constructor, so the phone number known until now
    // is no longer found.
    server.LoadDataFolder(testing::kBook, folder);
    EXPECT_EQ(Member(service->ReadByPhoneV2("4020", 7, "13700000000", false)), "7000000000 card 70");
    EXPECT_EQ(service->ReadByPhoneV2("4020", 7, "13800001111", false), nullptr) << "the folder's set replaces";
    auto levels = service->FindCustomerLevels("4020");
    // Stops the test here if the count is wrong, because the next line reads the first element.
    ASSERT_EQ(levels->Count(), 1);
    EXPECT_EQ(levels->GetItems(0)->CustomerLevelName, "铜卡");
}

// A traced phone read and an open-id read on the same caller at the same moment: each
// request carries its own trace id and runs on its own time-out.
TEST_F(MemberLookupTest, TwoThreadsKeepTheirOwnTraceIdsAndTimeOuts)
{
    // Holds back the phone read's reply, so that its request is still open while the main thread
    // makes two others on the same caller.
    server.PlanFault("CustomerRPC.readByPhoneV2", {TenantFault::Kind::Delay, 0, "", 800});
    // Declared before the thread, so it outlives it: a jthread joins in its destructor even when
    // the test leaves early.
    std::string phoneResult = "none";
    std::jthread worker([&] {
        // An exception that left the thread function would end the whole program, so its text is
        // kept as the result instead.
        try {
            phoneResult = Member(service->ReadByPhoneV2("4020", 7, "13800001111", false));
        } catch (const std::exception &e) {
            phoneResult = e.what();
        }
    });
    // Waits until the phone request has reached the server. Without this the other reads could
    // finish first and nothing would overlap.
    EXPECT_TRUE(server.Endpoint().WaitForRequests(1));
    EXPECT_EQ(Member(service->ReadByCardUserNumV2("4020", 88, false)), "6000000001 card 88");
    // Branch 9 gives the trace id "4020-9-", which can't be mistaken for the phone read's
    // "4020-7-".
    EXPECT_EQ(Member(service->ReadByOpenIdGenerallyV2("4020", 9, "o-zhang", false)), "6000000001 card 88");
    // The worker writes phoneResult, so it must be joined before the string is read here.
    worker.join();
    EXPECT_EQ(phoneResult, "6000000001 card 88") << "the 10 s of its own call, not a changed one";
    EXPECT_EQ(SentTrace("CustomerRPC.readByPhoneV2"), "4020-7-");
    EXPECT_EQ(SentTrace("CustomerRPC.readByCardUserNumV2"), "");
    EXPECT_EQ(SentTrace("CustomerRPC.readByOpenIdGenerallyV2"), "4020-9-");
    // Goes through the whole journal, so a trace id that leaked into any other request would be
    // found.
    for (const auto &entry : server.Journal()) {
        if (entry.Method != "CustomerRPC.readByPhoneV2") {
            EXPECT_NE(entry.Header("x-client-trace-id"), "4020-7-") << entry.Method;
        }
    }
}

} // namespace
} // namespace services::rpc
