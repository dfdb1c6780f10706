// The order in which a proxy drives its message, seen through a recording
// message: what is written, what is read, and that the clean-up runs on every
// path.
#include "RecordingMessage.h"
#include "model/RegisteredTestModel.h"
#include "services/ro/ROErrors.h"
#include "services/ro/TROProxyRegistry.h"
#include "services/testservice.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::ElementsAre;
using testsupport::RecordingChannel;
using testsupport::RecordingMessage;

class ProxyCall : public testsupport::RegisteredTestModel
{
protected:
    std::shared_ptr<RecordingMessage> message = std::make_shared<RecordingMessage>();
    std::shared_ptr<RecordingChannel> channel = std::make_shared<RecordingChannel>(*message);
    std::shared_ptr<services::IEchoService> echo =
        services::CoEchoService::Create(message, channel);
};

TEST_F(ProxyCall, WritesInAndVarValuesThenReadsResultThenVarAndOutInDeclarationOrder)
{
    message->Answers.push_back([](services::TROValueBox &b) { b.Boolean = true; });
    message->Answers.push_back([](services::TROValueBox &b) { b.Integer = 9; });
    message->Answers.push_back([](services::TROValueBox &b) {
        auto item = std::make_unique<model::TTestItem>();
        item->ItemNum = 77;
        b.Object = std::move(item);
    });
    message->Answers.push_back([](services::TROValueBox &b) { b.String = "好"; });

    std::int32_t count = 5;
    auto item = std::make_unique<model::TTestItem>();
    std::string text = "before";
    const bool ok = echo->Swap("张三", core::TDateTime(46000.5), count, item, text);

    EXPECT_THAT(message->Log,
                ElementsAre("InitializeRequest QorRetailAppModule EchoService Swap",
                            "Write AName String attrs=0 value=张三",
                            "Write AWhen TDateTime attrs=1 value=46000.5",
                            "Write ACount Integer attrs=0 value=5",
                            "FinalizeMessage",
                            "Dispatch",
                            "Read Result Boolean attrs=0",
                            "Read ACount Integer attrs=0",
                            "Read AItem TTestItem attrs=0",
                            "Read AText String attrs=0",
                            "ClearAttributes",
                            "ReleaseStream"));
    EXPECT_TRUE(ok);
    EXPECT_EQ(count, 9);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->ItemNum, 77);
    EXPECT_EQ(text, "好");
}

TEST_F(ProxyCall, AnOperationWithoutParametersOrResultWritesAndReadsNothing)
{
    echo->Ping();
    EXPECT_THAT(message->Log,
                ElementsAre("InitializeRequest QorRetailAppModule EchoService Ping",
                            "FinalizeMessage",
                            "Dispatch",
                            "ClearAttributes",
                            "ReleaseStream"));
}

TEST_F(ProxyCall, ObjectsAreWrittenAsThemselvesAndNilAsNil)
{
    message->Answers.push_back([](services::TROValueBox &) {}); // the server's nil
    model::TTestAllKinds record;
    auto back = echo->EchoRecord(&record);
    EXPECT_EQ(back, nullptr);
    message->Answers.push_back([](services::TROValueBox &) {});
    echo->EchoArray(nullptr);
    EXPECT_EQ(message->Log[1], "Write AValue TTestAllKinds attrs=0 value=TTestAllKinds");
    EXPECT_EQ(message->Log[8], "Write AValue TTestItemArray attrs=0 value=nil");
}

TEST_F(ProxyCall, ADispatchFailureStillCleansUpAndChangesNoVariable)
{
    channel->FailWith = "Socket Error # 10061\r\nConnection refused.";
    std::int32_t count = 5;
    auto item = std::make_unique<model::TTestItem>();
    std::string text = "before";
    EXPECT_THROW(echo->Swap("a", core::TDateTime(), count, item, text),
                 services::EROTransportError);
    EXPECT_THAT(message->Log,
                ElementsAre("InitializeRequest QorRetailAppModule EchoService Swap",
                            "Write AName String attrs=0 value=a",
                            "Write AWhen TDateTime attrs=1 value=0",
                            "Write ACount Integer attrs=0 value=5",
                            "FinalizeMessage",
                            "Dispatch",
                            "ClearAttributes",
                            "ReleaseStream"));
    EXPECT_EQ(count, 5) << "a var value keeps what it had";
    EXPECT_EQ(item, nullptr) << "out values are emptied before the call";
    EXPECT_EQ(text, "");
}

TEST_F(ProxyCall, AReplyThatFailsHalfWayChangesNoVariable)
{
    // Result and ACount arrive, the out record does not.
    message->Answers.push_back([](services::TROValueBox &b) { b.Boolean = true; });
    message->Answers.push_back([](services::TROValueBox &b) { b.Integer = 9; });
    std::int32_t count = 5;
    std::unique_ptr<model::TTestItem> item;
    std::string text;
    EXPECT_THROW(echo->Swap("a", core::TDateTime(), count, item, text), core::EReadError);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(message->Log.back(), "ReleaseStream");
}

TEST_F(ProxyCall, TheNextCallAfterAFailureStartsAfresh)
{
    channel->FailWith = "Read timed out.";
    EXPECT_THROW(echo->Ping(), services::EROTransportError);
    channel->FailWith.clear();
    message->Log.clear();
    message->Answers.push_back([](services::TROValueBox &b) { b.Integer = 3; });
    EXPECT_EQ(echo->EchoInteger(3), 3);
    EXPECT_EQ(message->Log.front(), "InitializeRequest QorRetailAppModule EchoService EchoInteger");
}

TEST_F(ProxyCall, TwoProxiesOnOneMessageSendTheirOwnServiceNames)
{
    auto second = services::FindProxyClass(services::ISecondService::Guid);
    ASSERT_EQ(second, nullptr) << "nothing registered in this test";
    auto proxy = std::make_shared<services::TSecondService_Proxy>(message, channel);
    message->Answers.push_back([](services::TROValueBox &) {});
    proxy->FindAll();
    message->Answers.push_back([](services::TROValueBox &b) { b.String = "x"; });
    echo->EchoString("x");
    EXPECT_EQ(message->Log[0], "InitializeRequest QorRetailAppModule SecondService FindAll");
    EXPECT_EQ(message->Log[6], "InitializeRequest QorRetailAppModule EchoService EchoString");
}

TEST_F(ProxyCall, AnExplicitInterfaceNameReplacesTheServiceName)
{
    services::TEchoService_Proxy proxy(message, channel, "NewService");
    proxy.Ping();
    EXPECT_EQ(message->Log[0], "InitializeRequest QorRetailAppModule NewService Ping");
    EXPECT_EQ(proxy.GetInterfaceName(), "EchoService");
}

TEST_F(ProxyCall, TheLocalBaseRefusesEveryOperationWithItsClassName)
{
    struct Local : services::TLocalEchoServiceBase
    {
    } local;
    try {
        local.Ping();
        FAIL() << "no refusal";
    } catch (const core::Exception &e) {
        EXPECT_EQ(e.Text(), "TLocalEchoService接口尚未实现！");
        EXPECT_STREQ(e.ClassName(), "Exception");
    }
    std::int32_t count = 0;
    std::unique_ptr<model::TTestItem> item;
    std::string text;
    EXPECT_THROW(local.Swap("", core::TDateTime(), count, item, text), core::Exception);
}

} // namespace
