// The gift and partner card clients through the real clients against the tenant server on
// loopback: one table over the card systems' methods naming each one's client, wire name,
// caller, path, the time-out it leaves and its failure label; and the rows that read the
// tenant's own cards, the gold-bean member and the receipt templates.
#include "../json/LogCapture.h"
#include "fakecenter/tenant/TenantServer.h"
#include "services/rpc/CardSystemRpc.h"
#include "services/rpc/CouponIssuerRpc.h"
#include "services/rpc/GiftRpcService.h"
#include "services/rpc/PartnerCardJson.h"
#include "../jsonrpc/LoopbackHelpers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

namespace services::rpc {
namespace {

using fakecenter::TenantFault;
using Json = nlohmann::json;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char *kMainPath = "/tundraCenter/JSON-RPC";
constexpr const char *kPlatformPath = "/meadow-pos-gateway/tundraCenter/JSON-RPC";
// Given to the card systems when they are created, and searched for in the log by the case on
// secrets.
constexpr const char *kSignKey = "0123456789abcdef0123456789abcdef01234567";

//! One caller per caller kind and channel, each on its own path of the tenant server.
class CardCallers final : public IJsonCallerProvider
{
public:
    // Needs the port the server already listens on, since it is copied into each caller's settings
    // here.
    explicit CardCallers(int port)
    {
        // The key is kMain or a channel number. Channels 11, 16 and 103 start on the main path,
        // while the table expects the clients' own path constants for them, so a client must bring
        // its caller to that path itself wherever the two differ.
        const std::pair<int, const char *> paths[] = {
            {kMain, kMainPath}, {11, kMainPath}, {16, kMainPath}, {102, kPlatformPath}, {103, kMainPath}};
        for (const auto &[which, path] : paths) {
            auto caller = std::make_unique<TJsonCaller>(identity);
            // The init-capture gives the lambda a copy of path under its own name, because C++17
            // does not let a lambda capture a structured binding directly.
            caller->Update([&, path = path](TJsonCallerSettings &s) {
                s.Host = "127.0.0.1";
                s.Port = port;
                s.Path = path;
                s.BookCode = "4020";
                // Switched on so that the table's check for a plain body means something: on the
                // partner channels the client has to turn it off again.
                s.GzipRequest = true;
            });
            callers[which] = std::move(caller);
        }
    }
    // Any kind other than Channel gets the main caller and its channel number is ignored. A
    // channel without an entry throws std::out_of_range from at(), so a client asking for an
    // unexpected one fails at once.
    TJsonCaller &GetJsonCaller(TJsonCallerKind kind, int channel) override
    {
        return *callers.at(kind == TJsonCallerKind::Channel ? channel : kMain);
    }
    TJsonCaller &Of(int which) { return *callers.at(which); }

    // Shares the map's key space with the channels, so it must differ from every channel number
    // used.
    static constexpr int kMain = 0;
    // One identity for all callers. Default member initialisers run before the constructor body,
    // so it is set by the time the loop hands it out.
    std::shared_ptr<TJsonRpcIdentity> identity = std::make_shared<TJsonRpcIdentity>();
    // The callers sit behind pointers and the map is not changed after construction, so the
    // references given out stay valid as long as this object lives.
    std::map<int, std::unique_ptr<TJsonCaller>> callers;
};

// Puts the real clients and the tenant server in one process: a case calls a client, then reads
// what arrived from the server's journal and what was reported from the captured log.
class GiftCardClientsTest : public services::json::testing::LogCapture
{
protected:
    GiftCardClientsTest()
        : server(center)
    {
        server.Tenant("4020");
        // Serving has to start before the port is read, and the callers have to exist before the
        // clients are created on them.
        services::testing::StartServing(center);
        served = std::make_unique<CardCallers>(center.Port());
        cards = CoCardSystems::Create(*served, kSignKey, clock);
        gift = CoGiftRpcService::Create(*served);
        coupons = CoCouponIssuers::Create(*served);
    }

    // The text for an empty journal can't equal any parameter list, so a call that was never sent
    // shows up as a readable mismatch and back() is not used on an empty list.
    std::string LastParams(const std::string &method) const
    {
        const auto calls = server.JournalOf(method);
        return calls.empty() ? std::string("<no call>") : calls.back().ParamsText;
    }

    // Declaration order counts here: the server is built on the centre, and the clients on the
    // callers and the clock, so each must come after what it uses and is destroyed before it.
    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    core::FixedClock clock{"2024-05-01 09:30:00"};
    std::unique_ptr<CardCallers> served;
    std::unique_ptr<ICardSystems> cards;
    std::unique_ptr<IGiftRpcService> gift;
    std::unique_ptr<ICouponIssuers> coupons;
};

// Each method of the card systems in the client that keeps it: none twice, none missing.
TEST_F(GiftCardClientsTest, EveryMethodIsInOneClientWithItsWireNameCallerPathTimeOutAndLabel)
{
    // One record serves the withdrawal, the cancellation and the member card's consumption; the
    // rows don't change it between them.
    model::TCardConsume consume;
    consume.ConsumePrintedNum = "6200001111";
    consume.ConsumeFid = "C1";
    consume.SystemBookCode = "4020";
    // Left at their defaults, since the table looks at where and how a request is sent and not at
    // whether its content is accepted.
    TVrnCardCall vrn;
    TJdCardPayResponse jdPay;
    TJdCardRefundResponse jdRefund;
    model::TVqdPointRequest point;
    services::json::paybox::TIotOrder iot;
    TQzqzConsume qzqz;
    TQelConsumeRequst qel;
    // Shared by the rows that return a text; its content is not checked.
    std::string out;
    const std::string gcPath = kGiftCardPath;
    const std::string qzPath = kQzqzCardPath;
    const std::string qlPath = kPartnerCardPath;

    // Client is only text for the trace; that a method belongs to that client is settled by the
    // compiler in the row's lambda. Label stands apart from Wire because the two can differ: row
    // 13 sends payPointV2 and logs "payPoint", row 29 sends readQxnMember and logs "readMember".
    struct Row
    {
        int No;
        const char *Name;
        const char *Client;
        const char *Wire;
        int Caller; // CardCallers::kMain or the channel
        std::string Path;
        int TimeoutLeft; // 1234: the caller's own, untouched
        const char *Label;
        std::function<void()> Call;
    };
    constexpr int kMain = CardCallers::kMain;
    // A wire name does not identify a row: readMember, commonPay, commonRefund and readPayLog are
    // each sent on channel 16 and again on 103, told apart by caller and path. Rows 1, 2, 3 and 10
    // leave the time-out alone; the others set 10000.
    const Row rows[] = {
        {1, "GetCardInfo", "ICardSystems", "getCardInfo", 11, gcPath, 1234, "getCardInfo RPC ERROR：",
         [&] { cards->GetCardInfo("4020", 5, "GC0001"); }},
        {2, "Withdrawal", "ICardSystems", "withdrawal", 11, gcPath, 1234, "withdrawal RPC ERROR：",
         [&] { cards->Withdrawal(consume); }},
        {3, "Cancel", "ICardSystems", "cancel", 11, gcPath, 1234, "cancel RPC ERROR：", [&] { cards->Cancel(consume); }},
        {4, "ReadVrnCard", "ICardSystems", "CustomRPC.readVrnCard", kMain, kMainPath, 10000, "ReadVrnCard RPC ERROR：",
         [&] { cards->ReadVrnCard({"a", "b", "c", "d", "e", "f", "g"}); }},
        {5, "VrnCardConsume", "ICardSystems", "CustomRPC.vrnCardConsume", kMain, kMainPath, 10000,
         "VrnCardConsume RPC ERROR：", [&] { cards->VrnCardConsume(vrn, "acct", 1); }},
        {6, "VrnCancelCardConsume", "ICardSystems", "CustomRPC.vrnCancelCardConsume", kMain, kMainPath, 10000,
         "VrnCancelCardConsume RPC ERROR：", [&] { cards->VrnCancelCardConsume(vrn); }},
        {7, "ReadByCrmCardPaycode", "ICardSystems", "CustomerRPC.readByCrmCardPaycode", kMain, kMainPath, 10000,
         "readByCrmCardPaycode RPC ERROR：", [&] { cards->ReadByCrmCardPaycode("a", "b", "c"); }},
        {8, "ReadCrmCardByCardUserNum", "ICardSystems", "CustomerRPC.readCrmCardByCardUserNum", kMain, kMainPath,
         10000, "readByCrmCardByCardUserNum RPC ERROR：", [&] { cards->ReadCrmCardByCardUserNum("a", "b", 7); }},
        {9, "CrmCardConsume", "ICardSystems", "CustomerRPC.crmCardConsume", kMain, kMainPath, 10000,
         "crmCardConsume RPC ERROR：", [&] { cards->CrmCardConsume("4020", "4021", consume); }},
        {10, "ReadNongShangMember", "IGiftRpcService", "readNongShangMember", 102, kPlatformPath, 1234,
         "readNongShangMember RPC ERROR：", [&] { gift->ReadNongShangMember("a", "b"); }},
        {11, "PayJinDou", "IGiftRpcService", "payJinDou", 102, kPlatformPath, 10000, "payJinDou RPC ERROR：",
         [&] { gift->PayJinDou("4020", jdPay, out); }},
        {12, "RefundJinDou", "IGiftRpcService", "refundJinDou", 102, kPlatformPath, 10000, "refundJinDou RPC ERROR：",
         [&] { gift->RefundJinDou("4020", jdRefund, out); }},
        {13, "PayPointV2", "IGiftRpcService", "payPointV2", 102, kPlatformPath, 10000, "payPoint RPC ERROR：",
         [&] { gift->PayPointV2("4020", point); }},
        {14, "Qualifications", "IGiftRpcService", "qualifications", 102, kPlatformPath, 10000,
         "qualifications RPC ERROR：", [&] { gift->Qualifications("4020", point); }},
        {15, "RefundPointV2", "IGiftRpcService", "refundPointV2", 102, kPlatformPath, 10000,
         "refundPointV2 RPC ERROR：", [&] { gift->RefundPointV2("4020", point, out); }},
        {16, "IotOrder", "IGiftRpcService", "iotOrder", 102, kPlatformPath, 10000, "iotOrder RPC ERROR：",
         [&] { gift->IotOrder("4020", iot); }},
        {17, "FindCardParam", "IGiftRpcService", "findCardParam", 102, kPlatformPath, 10000,
         "findCardParam RPC ERROR：", [&] { gift->FindCardParam("4020"); }},
        {18, "ReadPosTemplate", "IGiftRpcService", "readPosTemplate", 102, kPlatformPath, 10000,
         "readPosTemplate RPC ERROR：", [&] { gift->ReadPosTemplate("4020", 5, "SALE"); }},
        {19, "UseCmccCoupon", "ICouponIssuers", "useCmccCoupon", 102, kPlatformPath, 10000, "useCmccCoupon RPC ERROR：",
         [&] { coupons->UseCmccCoupon("4020", 5, "CM1", "O1"); }},
        {20, "QzqzReadMember", "IGiftRpcService", "readMember", 16, qzPath, 10000, "readMember RPC ERROR：",
         [&] { gift->QzqzReadMember("4020", 5, "QZ1"); }},
        {21, "QzqzCommonPay", "IGiftRpcService", "commonPay", 16, qzPath, 10000, "commonPay RPC ERROR：",
         [&] { gift->QzqzCommonPay("4020", qzqz); }},
        {22, "QzqzCommonRefund", "IGiftRpcService", "commonRefund", 16, qzPath, 10000, "commonRefund RPC ERROR：",
         [&] { gift->QzqzCommonRefund("4020", qzqz); }},
        {23, "QzqzReadPayLog", "IGiftRpcService", "readPayLog", 16, qzPath, 10000, "readPayLog RPC ERROR：",
         [&] { gift->QzqzReadPayLog("4020", "O1", false); }},
        {24, "GetCompany", "IGiftRpcService", "getCompany", 103, qlPath, 10000, "getCompany RPC ERROR：",
         [&] { gift->GetCompany(); }},
        {25, "QelReadMember", "IGiftRpcService", "readMember", 103, qlPath, 10000, "readMember RPC ERROR：",
         [&] { gift->QelReadMember("4020", 5, "C1", "P1"); }},
        {26, "QelCommonPay", "IGiftRpcService", "commonPay", 103, qlPath, 10000, "commonPay RPC ERROR：",
         [&] { gift->QelCommonPay("4020", qel); }},
        {27, "QelCommonRefund", "IGiftRpcService", "commonRefund", 103, qlPath, 10000, "commonRefund RPC ERROR：",
         [&] { gift->QelCommonRefund("4020", qel); }},
        {28, "QelReadPayLog", "IGiftRpcService", "readPayLog", 103, qlPath, 10000, "readPayLog RPC ERROR：",
         [&] { gift->QelReadPayLog("4020", "O1", false); }},
        {29, "QxnReadMember", "IGiftRpcService", "readQxnMember", 103, qlPath, 10000, "readMember RPC ERROR：",
         [&] { gift->QxnReadMember("4020", 5, "P1"); }},
        {30, "QxnCommonPay", "IGiftRpcService", "commonQxnPay", 103, qlPath, 10000, "commonPay RPC ERROR：",
         [&] { gift->QxnCommonPay("4020", qel); }},
        {31, "QxnCommonRefund", "IGiftRpcService", "commonQxnRefund", 103, qlPath, 10000, "commonRefund RPC ERROR：",
         [&] { gift->QxnCommonRefund("4020", qel); }},
        {32, "QxnReadPayLog", "IGiftRpcService", "readQxnPayLog", 103, qlPath, 10000, "readPayLog RPC ERROR：",
         [&] { gift->QxnReadPayLog("4020", "O1", false); }},
        {33, "QxnReadMemberByCardType", "IGiftRpcService", "readQxnMemberByCardType", 103, qlPath, 10000,
         "readMember RPC ERROR：", [&] { gift->QxnReadMemberByCardType("4020", 5, "I1", "T", ""); }},
        {34, "RwCommonPay", "IGiftRpcService", "commonRwPay", 103, qlPath, 10000, "commonRwPay RPC ERROR：",
         [&] { gift->RwCommonPay("4020", qel); }},
        {35, "RwCommonRefund", "IGiftRpcService", "commonRwRefund", 103, qlPath, 10000, "commonRwRefund RPC ERROR：",
         [&] { gift->RwCommonRefund("4020", qel); }},
        {36, "RwReadPayLog", "IGiftRpcService", "readRwPayLog", 103, qlPath, 10000, "readRwPayLog RPC ERROR：",
         [&] { gift->RwReadPayLog("4020", "O1", false); }},
        {37, "DyReadMember", "IGiftRpcService", "readDyMember", 103, qlPath, 10000, "readMember RPC ERROR：",
         [&] { gift->DyReadMember("4020", 5, "P1"); }},
        {38, "DyCommonPay", "IGiftRpcService", "commonDyPay", 103, qlPath, 10000, "commonDyPay RPC ERROR：",
         [&] { gift->DyCommonPay("4020", qel); }},
    };
    std::set<std::string> names;
    int expectedNo = 1;
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.Client) + "::" + row.Name);
        // The counter moves on with each row, so a dropped or swapped row fails here: with row 6
        // gone, 7 would meet an expected 6.
        EXPECT_EQ(row.No, expectedNo++) << "the list in its order, none missing";
        EXPECT_TRUE(names.insert(row.Name).second) << "none twice";
        TJsonCaller &caller = served->Of(row.Caller);
        // All callers are reset, not just the expected one. If a client sent through another
        // caller, the expected one would keep 1234 and miss the 10000 check.
        for (auto &[which, each] : served->callers)
            each->SetReadTimeout(1234);
        // Taken afresh for each row because wire names repeat: by the time row 25 sends
        // readMember, row 20 has already put it in the journal.
        const std::size_t before = server.JournalOf(row.Wire).size();
        try {
            row.Call();
        } catch (const std::exception &) {
            // a refusal of the peer's stand-in; only the wire is looked at here
        }
        // An ASSERT, since the next step reads the last entry and must not run without one. It
        // also requires exactly one request per call, so a silent resend would fail.
        ASSERT_EQ(server.JournalOf(row.Wire).size(), before + 1);
        // Taken before the planned fault below, so the path and headers checked are those of the
        // undisturbed call.
        const auto sent = server.JournalOf(row.Wire).back();
        EXPECT_EQ(sent.Path, row.Path);
        // Checked after the call has ended, whether it returned or threw: the time-out a method
        // sets stays on the shared caller.
        EXPECT_EQ(caller.ReadTimeout(), row.TimeoutLeft);
        if (row.Caller != CardCallers::kMain) {
            EXPECT_NE(sent.Header("Content-Encoding"), "gzip") << "a plain body on the partner channels";
        }

        // Second pass: the method may raise or only log, and both are accepted here; what counts
        // is the label in front of the code and message.
        server.PlanFault(row.Wire, {TenantFault::Kind::ErrorWithCode, 501, "维护中"});
        try {
            row.Call();
        } catch (const std::exception &) {
        }
        EXPECT_THAT(LogText(), HasSubstr(std::string(row.Label) + "501 : 维护中"));
    }
    // Completes the numbering check, which can't notice rows missing from the end of the table.
    EXPECT_EQ(names.size(), 38u);
}

TEST_F(GiftCardClientsTest, TheTenantsOwnCardsSendTheirTextsAndReadTheirAnswers)
{
    fakecenter::TenantState &tenant = server.Tenant("4020");
    // The seed uses the key "satus" just as the reader expects it; under the usual spelling the
    // state would not be read.
    tenant.SetDataSet("vrnCards", Json::array({{{"card", "V0001"}, {"balance", 35.2}, {"satus", 2}, {"level", 3}}}));
    // Seven different texts, so the positional parameters can't change places unnoticed.
    const auto vrn = cards->ReadVrnCard({"4020", "S1", "门店", "P1", "op", "V0001", "pw"});
    ASSERT_NE(vrn, nullptr);
    EXPECT_EQ(LastParams("CustomRPC.readVrnCard"), R"(["4020","S1","门店","P1","op","V0001","pw"])");
    EXPECT_EQ(vrn->Code, "0");
    EXPECT_EQ(vrn->CardNo, "V0001");
    EXPECT_DOUBLE_EQ(vrn->Balance, 35.2);
    EXPECT_EQ(vrn->Satus, 2) << "the state under its own spelling";
    EXPECT_EQ(vrn->Level, 3);

    // One member reachable by two keys: the paycode in the list, and the card user number nested
    // under "cardUser".
    tenant.AddMember({{"phone", "13900001111"},
                      {"customerId", 6000000001LL},
                      {"cardUser", {{"cardUserNum", 77}}},
                      {"paycodes", Json::array({"PC001"})}});
    TJsonCaller &main = served->Of(CardCallers::kMain);
    // Reset again before the second look-up, as the first has just left 10000 behind. Both
    // look-ups find nobody, which shows the time-out is set regardless of the answer.
    main.SetReadTimeout(1234);
    EXPECT_EQ(cards->ReadByCrmCardPaycode("4020", "4021", "PC999"), nullptr) << "a null result";
    EXPECT_EQ(main.ReadTimeout(), 10000);
    main.SetReadTimeout(1234);
    EXPECT_EQ(cards->ReadCrmCardByCardUserNum("4020", "4021", 78), nullptr);
    EXPECT_EQ(main.ReadTimeout(), 10000);
    // The card user number goes out as a bare number, the two book codes as texts.
    EXPECT_EQ(LastParams("CustomerRPC.readCrmCardByCardUserNum"), R"(["4020","4021",78])");

    const auto byCode = cards->ReadByCrmCardPaycode("4020", "4021", "PC001");
    ASSERT_NE(byCode, nullptr);
    // 6000000001 does not fit in 32 bits, so a narrower field for the id would fail here.
    EXPECT_EQ(byCode->CustomerId, 6000000001LL);
    const auto byCard = cards->ReadCrmCardByCardUserNum("4020", "4021", 77);
    ASSERT_NE(byCard, nullptr);
    EXPECT_EQ(byCard->Phone, "13900001111");
}

TEST_F(GiftCardClientsTest, ThePartnerPlatformReadsItsMemberAndItsTemplates)
{
    fakecenter::TenantState &tenant = server.Tenant("4020");
    // The answer has two levels, the reply and the member data inside it, so both pointers are
    // checked before the fields are read.
    tenant.SetDataSet("nongShangMembers",
                      Json::array({{{"card", "6217000011112222"}, {"mname", "李四"}, {"jf_num", 120}, {"is_member", 1}}}));
    const auto member = gift->ReadNongShangMember("6217000011112222", "x");
    ASSERT_NE(member, nullptr);
    ASSERT_NE(member->Data, nullptr);
    EXPECT_EQ(member->Data->Mname, "李四");
    EXPECT_DOUBLE_EQ(member->Data->JfNum, 120);
    EXPECT_EQ(member->Data->IsMember, 1);
    // Caught by hand and not with EXPECT_THROW because the message matters: a fixed beginning,
    // then the code 4, a colon and the platform's own text.
    try {
        gift->ReadNongShangMember("6217000099990000", "x");
        ADD_FAILURE() << "a code other than 0 raises";
    } catch (const std::exception &e) {
        EXPECT_THAT(e.what(), HasSubstr("金豆读取会员失败4: 无此会员"));
    }

    // Carries a non-zero code and usable data at once, the case in which a template is still
    // handed over.
    tenant.SetDataSet("posTemplates",
                      Json::array({{{"type", "SALE"}, {"code", 5}, {"message", "旧模板"},
                                    {"data", {{"report_template_id", "T1"}}}}}));
    // The padded type is trimmed before sending. Unlike the member query above, a non-zero code
    // does not raise: it is logged and the data is returned, so a caller must check for null and
    // can't rely on an exception.
    const auto kept = gift->ReadPosTemplate("4020", 5, "  SALE ");
    ASSERT_NE(kept, nullptr) << "the data still returned with a code other than 0";
    EXPECT_EQ(LastParams("readPosTemplate"), R"(["4020",{"branch_num":5,"report_template_type":"SALE"}])");
    EXPECT_THAT(LogText(), HasSubstr("readPosTemplate5: 旧模板"));
    EXPECT_EQ(gift->ReadPosTemplate("4020", 5, "OTHER"), nullptr) << "no data: none";

    // Comes last because channel 102 stays on the dead port for the rest of the case.
    served->Of(102).Update([](TJsonCallerSettings &s) { s.Port = 1; });
    EXPECT_EQ(gift->ReadPosTemplate("4020", 5, "SALE"), nullptr) << "an unreachable platform only logs";
}

TEST_F(GiftCardClientsTest, NoSignKeyNorFullCardNumberReachesTheLog)
{
    // At a quieter level a line holding the key or a number might be filtered out before the
    // capture, and the checks below would pass without having looked at it.
    core::SetLogLevel(core::LogLevel::Debug);
    model::TCardConsume consume;
    consume.ConsumePrintedNum = "6200009999888877";
    consume.ConsumeFid = "C9";
    consume.SystemBookCode = "4020";
    consume.ConsumeMoney = 12.5;
    // Whether the server accepts these calls doesn't matter; only the lines they leave in the log
    // are examined.
    try {
        cards->GetCardInfo("4020", 5, "GC00005555666677");
        cards->Withdrawal(consume);
        cards->Cancel(consume);
    } catch (const std::exception &) {
    }
    // The key and both numbers are searched for at full length, so a shortened or masked form in
    // the log is allowed.
    EXPECT_THAT(LogText(), Not(HasSubstr(kSignKey)));
    EXPECT_THAT(LogText(), Not(HasSubstr("GC00005555666677")));
    EXPECT_THAT(LogText(), Not(HasSubstr("6200009999888877")));
}

TEST(GiftCardRecordsTest, ConsumptionRecordsAndChainQueriesReadAndWriteTheirKeys)
{
    // Mixes the forms a reply may take: money as the text "20.5" and as the number 100, both read
    // as numbers, and a list entry that is no object, which is skipped and leaves one record of
    // two.
    const TJsonValue reply = {{"result",
                         {{"list",
                           TJsonValue::array({{{"consumeFid", "GC1"},
                                         {"cardId", "88"},
                                         {"totalConsumeMoney", "20.5"},
                                         {"previousBalance", 100},
                                         {"consumeSettlementFlag", 1},
                                         {"consumeTime", {{"time", 0}}}},
                                        "not a record"})}}}};
    const auto list = TGiftCardConsumeDTO::FromResultList(&reply);
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(list->front().ConsumeFid, "GC1");
    EXPECT_DOUBLE_EQ(list->front().TotalConsumeMoney, 20.5);
    EXPECT_DOUBLE_EQ(list->front().PreviousBalance, 100);
    EXPECT_EQ(list->front().ConsumeSettlementFlag, 1);
    const TJsonValue empty = TJsonValue::object();
    // Three outcomes are kept apart: no "result" gives no value, a "result" without a list gives
    // an empty list, and a list gives its records.
    EXPECT_FALSE(TGiftCardConsumeDTO::FromResultList(&empty).has_value()) << "no result: nothing";
    EXPECT_EQ(TGiftCardConsumeDTO::FromResult(&empty), nullptr);
    const TJsonValue noList = {{"result", TJsonValue::object()}};
    EXPECT_TRUE(TGiftCardConsumeDTO::FromResultList(&noList)->empty());

    EXPECT_EQ(TVrnResponse::FromJson(nullptr), nullptr);
    // Both spellings are present with different values, 9 and 3, so reading the wrong key can't
    // pass by chance.
    const TJsonValue vrn = {{"code", "0"}, {"status", 9}, {"satus", 3}, {"debitAmt", "2.5"}};
    EXPECT_EQ(TVrnResponse::FromJson(&vrn)->Satus, 3) << "\"satus\", not \"status\"";
    EXPECT_DOUBLE_EQ(TVrnResponse::FromJson(&vrn)->DebitAmt, 2.5);

    // The book code is the first argument, but the order number is the first key written. Both are
    // trimmed.
    EXPECT_EQ(TQzqPayLog::ToPayLogJson(" 4020 ", " O1 ", true).dump(),
              R"({"order_no":"O1","system_book_code":"4020","refund":true})");
    // The id stays a text even though it consists of digits, while the branch number is written as
    // a number.
    EXPECT_EQ(TQzqPayLog::ToMemberJson(5, " 77 ").dump(), R"({"branch_num":5,"id":"77"})");
}

// The chain card's payment names no payment log (it has none yet), its refund names the
// payment it gives back; every text goes out trimmed.
TEST(GiftCardRecordsTest, TheChainCardsPaymentCarriesNoLogIdAndItsTextsGoTrimmed)
{
    // The member sent is the tail expected after the last fixed key, with its own leading comma,
    // so an empty one means the key is absent altogether.
    struct Case
    {
        const char *name;
        std::string logId;
        const char *sent;
    };
    // A log id of blanks counts as none: it is trimmed first, and the key is then left out and not
    // written as an empty text. " QZ7 " goes out as "QZ7".
    for (const Case &c : {Case{"payment", "", ""}, Case{"blank log id", "  ", ""},
                          Case{"refund", " QZ7 ", R"(,"payment_log_id":"QZ7")"}}) {
        TQzqzConsume consume;
        // Every text is padded on both sides, so a field written without trimming shows up in the
        // comparison.
        consume.BranchNum = 5;
        consume.Id = " 88 ";
        consume.PayTime = " 2026-12-15 08:00:00 ";
        consume.PosOrderNo = " S-100 ";
        consume.SaleMan = " 收银员 ";
        consume.SystemBookCode = " 4020 ";
        consume.ShiftBizDay = " 20261215 ";
        consume.UseMoney = 12.5;
        consume.PaymentLogId = c.logId;
        // Comparing the whole text fixes the key order too and would reveal any extra key in the
        // payment.
        EXPECT_EQ(consume.ToJson().dump(),
                  std::string(R"({"branch_num":5,"id":"88","pay_time":"2026-12-15 08:00:00","pos_order_no":"S-100",)"
                              R"("sale_man":"收银员","system_book_code":"4020","shift_biz_day":"20261215",)"
                              R"("use_money":12.5)")
                      + c.sent + "}")
            << c.name;
    }
}

} // namespace
} // namespace services::rpc
