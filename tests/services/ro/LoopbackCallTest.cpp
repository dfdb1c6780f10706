// Whole calls over loopback HTTP against the fake server's binary endpoint:
// every value kind both ways, var and out values, server errors, compression,
// and transport failures after which the same message works again.
#include "fakecenter/BinaryEndpoint.h"
#include "fakecenter/FakeCenter.h"
#include "model/ERemoteException.h"
#include "model/RegisteredTestModel.h"
#include "services/TestServiceCatalogue.h"
#include "services/ro/ROErrors.h"
#include "services/ro/TROBinMessage.h"
#include "services/ro/TROHTTPChannel.h"
#include "services/testservice.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using fakecenter::BinaryCall;

const void *BoxValue(const services::TROParamType &type, const services::TROValueBox &box)
{
    switch (type.Kind) {
    case model::TFieldKind::String:
    case model::TFieldKind::Text: // a text comes in as a String
        return &box.String;
    case model::TFieldKind::Integer:
        return &box.Integer;
    case model::TFieldKind::Int64:
        return &box.Int64;
    case model::TFieldKind::Double:
        return &box.Double;
    case model::TFieldKind::DateTime:
        return &box.DateTime;
    case model::TFieldKind::Boolean:
        return &box.Boolean;
    case model::TFieldKind::Record:
    case model::TFieldKind::Array:
        return box.Object.get();
    case model::TFieldKind::Binary:
        return box.Binary.get();
    }
    return nullptr;
}

// Answers an Echo operation with the value it was sent, whatever its kind.
void Echo(BinaryCall &call)
{
    const services::TServiceInfo *service =
        services::FindService(services::TestServiceCatalogue(), call.Head().Interface);
    const services::TServiceMethodInfo *method = services::FindMethod(*service, call.Head().Method);
    const services::TROParamType &type = method->Params[0].Type;
    services::TROValueBox box;
    services::ReadROValue(call.In(), "AValue", type, box);
    services::WriteROValue(call.Out(), "Result", type, BoxValue(type, box));
}

class LoopbackCall : public testsupport::RegisteredTestModel
{
protected:
    void SetUp() override
    {
        RegisteredTestModel::SetUp();
        model::RegisterExceptionClass(model::kERemoteExceptionClass);
        for (const char *op : {"EchoString",
                               "EchoInteger",
                               "EchoInt64",
                               "EchoDouble",
                               "EchoBoolean",
                               "EchoDateTime",
                               "EchoBinary",
                               "EchoRecord",
                               "EchoArray"})
            endpoint.On("EchoService", op, Echo);
        center.Start();
        channel->SetTargetUrl(center.BaseUrl() + "/bin");
    }
    void TearDown() override
    {
        endpoint.ReleaseDelays();
        center.Stop();
        model::UnregisterExceptionClass(model::kERemoteExceptionClass);
        RegisteredTestModel::TearDown();
    }

    fakecenter::FakeCenter center;
    fakecenter::BinaryEndpoint endpoint{center};
    std::shared_ptr<services::TROBinMessage> message = std::make_shared<services::TROBinMessage>();
    std::shared_ptr<services::TROHTTPChannel> channel =
        std::make_shared<services::TROHTTPChannel>();
    std::shared_ptr<services::IEchoService> echo =
        services::CoEchoService::Create(message, channel);
};

TEST_F(LoopbackCall, EveryScalarKindComesBackAsSent)
{
    EXPECT_EQ(echo->EchoString("收银台 ABC"), "收银台 ABC");
    EXPECT_EQ(echo->EchoString(""), "");
    EXPECT_EQ(echo->EchoInteger(-2147483647 - 1), -2147483647 - 1);
    EXPECT_EQ(echo->EchoInt64((std::int64_t{1} << 40) + 5), (std::int64_t{1} << 40) + 5);
    EXPECT_EQ(echo->EchoDouble(12345.678), 12345.678);
    EXPECT_TRUE(echo->EchoBoolean(true));
    EXPECT_FALSE(echo->EchoBoolean(false));
    EXPECT_EQ(echo->EchoDateTime(core::TDateTime(46000.25)).Value(), 46000.25);
}

TEST_F(LoopbackCall, BinaryRecordsAndArraysComeBackWholeAndNilStaysNil)
{
    model::TROBinaryMemoryStream bytes(std::string("\0\1\2ab", 5));
    auto back = echo->EchoBinary(&bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Bytes(), bytes.Bytes());
    EXPECT_EQ(echo->EchoBinary(nullptr), nullptr);

    model::TTestAllKinds record;
    record.Name = "会员";
    record.Count = 3;
    record.Price = 2.675;
    record.SetPhoto(std::make_unique<model::TROBinaryMemoryStream>("jpg"));
    auto item = std::make_unique<model::TTestItem>();
    item->ItemNum = 42;
    record.SetItem(std::move(item));
    auto items = std::make_unique<model::TTestItemArray>();
    items->Add()->ItemName = "第一";
    items->Add(nullptr);
    record.SetItems(std::move(items));

    auto copy = echo->EchoRecord(&record);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Name, "会员");
    EXPECT_EQ(copy->Price, 2.675);
    ASSERT_NE(copy->PeekItem(), nullptr);
    EXPECT_EQ(copy->PeekItem()->ItemNum, 42);
    ASSERT_NE(copy->PeekItems(), nullptr);
    ASSERT_EQ(copy->PeekItems()->Count(), 2);
    EXPECT_EQ(copy->PeekItems()->GetItems(0)->ItemName, "第一");
    EXPECT_EQ(copy->PeekItems()->GetItems(1), nullptr);
    EXPECT_EQ(copy->PeekPhoto()->Bytes(), "jpg");

    EXPECT_EQ(echo->EchoRecord(nullptr), nullptr);
    EXPECT_EQ(echo->EchoArray(nullptr), nullptr);
}

TEST_F(LoopbackCall, VarAndOutValuesComeBack)
{
    endpoint.On("EchoService", "Swap", [](BinaryCall &call) {
        const std::string name = call.In().ReadStringValue("AName", {}, -1);
        const core::TDateTime when = call.In().ReadDateTimeValue("AWhen", {}, -1);
        const std::int32_t count = call.In().ReadIntegerValue("ACount", 0, -1);
        call.Out().WriteEnumeratedValue("Result", when.Value() == 46000.5, -1);
        call.Out().WriteIntegerValue("ACount", count + 1, -1);
        model::TTestItem item;
        item.ItemNum = static_cast<std::int32_t>(name.size());
        call.Out().WriteRecordValue("AItem", &item, model::TTestItem::kClassInfo, -1);
        call.Out().WriteStringValue("AText", name + "！", -1);
    });
    std::int32_t count = 41;
    std::unique_ptr<model::TTestItem> item;
    std::string text;
    EXPECT_TRUE(echo->Swap("张三", core::TDateTime(46000.5), count, item, text));
    EXPECT_EQ(count, 42);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->ItemNum, 6);
    EXPECT_EQ(text, "张三！");
}

TEST_F(LoopbackCall, ServerErrorsArriveAsTheirClassWithThePrefixedText)
{
    endpoint.On("EchoService", "Ping", [](BinaryCall &call) {
        call.Fail(model::ERemoteException("库存不足", "请补货"));
    });
    try {
        echo->Ping();
        FAIL() << "no error";
    } catch (const model::ERemoteException &e) {
        EXPECT_EQ(e.Text(), "An exception was raised on the server: 库存不足");
        EXPECT_EQ(e.AddonMessage(), "请补货");
    }

    endpoint.On(
        "EchoService", "Ping", [](BinaryCall &call) { call.FailAs("EMysteryError", "boom"); });
    try {
        echo->Ping();
        FAIL() << "no error";
    } catch (const model::EROUnregisteredServerException &e) {
        EXPECT_EQ(e.Text(), "An exception was raised on the server: boom");
    }
    // The message is clean again afterwards.
    EXPECT_EQ(echo->EchoInteger(7), 7);
}

TEST_F(LoopbackCall, ALostSessionIsSentAgainOnlyWhenTheChannelLogsIn)
{
    model::RegisterExceptionClass(model::kEROSessionNotFoundClass);
    std::atomic<int> calls{0};
    endpoint.On("EchoService", "Ping", [&](BinaryCall &call) {
        if (calls++ == 0)
            call.FailAs("EROSessionNotFound", "Session could not be found");
    });
    int asked = 0;
    bool logsIn = true;
    channel->SetOnLoginNeeded([&](const model::EROSessionNotFound &) {
        ++asked;
        return logsIn;
    });
    EXPECT_NO_THROW(echo->Ping());
    EXPECT_EQ(calls, 2) << "sent again after the new login";
    EXPECT_EQ(asked, 1);

    calls = 0;
    logsIn = false;
    EXPECT_THROW(echo->Ping(), model::EROSessionNotFound);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(asked, 2);
    model::UnregisterExceptionClass(model::kEROSessionNotFoundClass);
}

TEST_F(LoopbackCall, ARecordOfAnotherClassThanDeclaredIsRefused)
{
    endpoint.On("EchoService", "FindItem", [](BinaryCall &call) {
        model::TOtherItem other;
        call.Out().WriteRecordValue("Result", &other, model::TOtherItem::kClassInfo, -1);
    });
    try {
        echo->FindItem(1);
        FAIL() << "no error";
    } catch (const core::EROException &e) {
        EXPECT_EQ(e.Text(),
                  "Unexpected class found in stream; class \"TOtherItem\" does not "
                  "descend from \"TTestItem\".");
    }
}

TEST_F(LoopbackCall, CompressedRepliesAreReadAndGarbageIsRefused)
{
    endpoint.On("EchoService", "EchoString", [](BinaryCall &call) {
        Echo(call);
        call.SetCompressReply(true);
    });
    const std::string big(5000, 'x');
    EXPECT_EQ(echo->EchoString(big), big);

    endpoint.On("EchoService", "EchoString", [](BinaryCall &call) {
        call.SetRawReply("<html>busy</html>");
    });
    EXPECT_THROW(echo->EchoString("x"), core::EROException);
}

TEST_F(LoopbackCall, RequestsOf2048BytesOrMoreGoOutCompressed)
{
    echo->EchoString("");
    const std::size_t emptySize = endpoint.Requests().back().PayloadSize;
    const std::size_t atThreshold = services::kROCompressThreshold - emptySize;

    echo->EchoString(std::string(atThreshold - 1, 'a'));
    EXPECT_EQ(endpoint.Requests().back().PayloadSize, 2047u);
    EXPECT_FALSE(endpoint.Requests().back().Compressed);

    EXPECT_EQ(echo->EchoString(std::string(atThreshold, 'a')), std::string(atThreshold, 'a'));
    EXPECT_EQ(endpoint.Requests().back().PayloadSize, 2048u);
    EXPECT_TRUE(endpoint.Requests().back().Compressed);
    EXPECT_TRUE(message->LastRequestCompressed());
}

TEST_F(LoopbackCall, AnHttpErrorRunsTheFailureHookAndRaisesTheStatusLine)
{
    std::vector<std::string> seen;
    channel->SetOnFailure([&](const core::Exception &e) {
        seen.push_back(std::string(e.ClassName()) + ":" + e.Text());
    });
    endpoint.On("EchoService", "Ping", [](BinaryCall &call) { call.SetStatus(500); });
    try {
        echo->Ping();
        FAIL() << "no error";
    } catch (const services::EROTransportError &e) {
        EXPECT_EQ(e.Text(), "HTTP/1.1 500 Internal Server Error");
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "EROTransportError:HTTP/1.1 500 Internal Server Error");
}

TEST_F(LoopbackCall, ARefusedConnectionRaisesAndTheMessageWorksAgainAfterwards)
{
    fakecenter::FakeCenter gone;
    gone.Start();
    const std::string deadUrl = gone.BaseUrl() + "/bin";
    gone.Stop();

    channel->SetTargetUrl(deadUrl);
    try {
        echo->EchoInteger(1);
        FAIL() << "no error";
    } catch (const services::EROTransportError &e) {
        EXPECT_EQ(e.Text(), "Socket Error # 10061\r\nConnection refused.");
    }
    channel->SetTargetUrl(center.BaseUrl() + "/bin");
    EXPECT_EQ(echo->EchoInteger(2), 2);
}

TEST_F(LoopbackCall, AReplyLaterThanTheTimeOutRaisesReadTimedOut)
{
    endpoint.On("EchoService", "Ping", [](BinaryCall &call) { call.SetDelayMs(30000); });
    channel->SetTimeoutMs(300);
    try {
        echo->Ping();
        FAIL() << "no error";
    } catch (const services::EROTransportError &e) {
        EXPECT_EQ(e.Text(), "Read timed out.");
    }
    endpoint.ReleaseDelays();
    EXPECT_EQ(echo->EchoInteger(3), 3);
}

TEST_F(LoopbackCall, AServerErrorTheHookTakesOverStillFailsTheCall)
{
    std::string seen;
    message->SetOnServerException([&](const model::EROServerException &e) {
        seen = e.Text();
        return e.Text().find("Stream read error") != std::string::npos;
    });
    endpoint.On("EchoService", "Ping", [](BinaryCall &call) {
        call.FailAs("EROServerException", "Stream read error");
    });
    try {
        echo->Ping();
        FAIL() << "a taken-over error must still fail the call";
    } catch (const services::EClientTooOld &e) {
        EXPECT_EQ(e.Text(), "客户端版本过低, 请更新客户端版本！");
    }
    EXPECT_EQ(seen, "An exception was raised on the server: Stream read error");

    endpoint.On("EchoService", "Ping", [](BinaryCall &call) {
        call.FailAs("EROServerException", "other");
    });
    EXPECT_THROW(echo->Ping(), model::EROServerException);
}

} // namespace
