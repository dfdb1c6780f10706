#include "TenantFixture.h"
#include "core/Exception.h"
#include "core/TDateTime.h"
#include "model/runtime/TROBinaryMemoryStream.h"
#include "services/retail/BizJsonRpcService.h"
#include "services/rpc/KivRetailRpcService.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace services::rpc {
namespace {

using fakecenter::TenantFault;
using shell::THostServices;
using ::testing::HasSubstr;

class MessageBoardRpcTest : public testing::TenantFixture
{
protected:
    MessageBoardRpcTest()
        : biz(CoBizJsonRpcService::Create(*host))
        , retail(CoKivRetailRpcService::Create(*host))
    {
        AimAtServer(THostServices::Caller::Center);
        server.Tenant(testing::kBook)
            .AddRecords("messageBoards", nlohmann::json::parse(R"([{
                "messageBoardId":"M1","appUserNum":7,"messageBoardSubject":"盘点",
                "messageBoardContent":"明天盘点","messageBoardCreateTime":{"time":1714530600000},
                "messageBoardDetails":{"list":[
                  {"messageBoardId":"M1","messageBoardDetailNum":1,"appUserNum":5,"messageCategory":"NORMAL"},
                  {"messageBoardId":"M1","messageBoardDetailNum":2,"appUserNum":6,"messageCategory":"NORMAL"}]}}])"));
    }

    nlohmann::json LastParamsOf(const std::string &method) const
    {
        const auto calls = server.JournalOf(method);
        return calls.empty() ? nlohmann::json() : calls.back().Params;
    }

    std::unique_ptr<IBizJsonRpcService> biz;
    std::unique_ptr<IKivRetailRpcService> retail;
};

TEST_F(MessageBoardRpcTest, BusinessRowsSendTheirParamsAndReadTheirResults)
{
    const core::TDateTime from = core::EncodeDate(2024, 5, 1);
    const core::TDateTime to = core::EncodeDate(2024, 5, 2);
    auto sent = biz->FindMessageBoardV2(testing::kBook, 7, "盘点", "", from, to);
    ASSERT_EQ(sent->Count(), 1);
    EXPECT_EQ(sent->GetItems(0)->PeekMessageBoardDetails()->Count(), 2);
    const nlohmann::json params = LastParamsOf("BizJsonRPC.findMessageBoardV2");
    ASSERT_EQ(params.size(), 6u);
    EXPECT_EQ(params[1], 7);
    EXPECT_EQ(params[3], "");
    EXPECT_EQ(params[4]["javaClass"], "java.util.Date");
    EXPECT_EQ(params[5]["time"], core::DateTimeToUnixMillis(to, true));
    EXPECT_EQ(Caller(THostServices::Caller::Sync).ReadTimeout(), 30000);

    model::TMessageAttachment file;
    file.MessageAttachmentName = "清单";
    file.MessageAttachmentSuffix = ".txt";
    file.SetMessageAttachmentContext(std::make_unique<model::TROBinaryMemoryStream>(std::string("abc")));
    std::string id = "old";
    biz->SaveMessageAttachmentV2(testing::kBook, file, id);
    EXPECT_EQ(id, "AT1");
    auto read = biz->ReadMessageAttachment(testing::kBook, id);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->PeekMessageAttachmentContext()->Bytes(), "abc");

    // Replies without a result: an empty id, a nil record, an empty list.
    for (const char *method : {"BizJsonRPC.saveMessageAttachmentV2", "BizJsonRPC.readMessageAttachment",
                               "BizJsonRPC.findMessageAttachments"})
        server.PlanFault(method, TenantFault{TenantFault::Kind::ErrorCodeZero});
    id = "old";
    biz->SaveMessageAttachmentV2(testing::kBook, file, id);
    EXPECT_EQ(id, "");
    EXPECT_EQ(Caller(THostServices::Caller::Center).ReadTimeout(), 30000);
    EXPECT_EQ(server.JournalOf("BizJsonRPC.saveMessageAttachmentV2").back().Path,
              server.JournalOf("BizJsonRPC.saveMessageAttachmentV2").front().Path);
    EXPECT_EQ(biz->ReadMessageAttachment(testing::kBook, "AT1"), nullptr);
    auto none = biz->FindMessageAttachments(testing::kBook, "M1");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->Count(), 0);

    // A server error: "code : message", logged under the row's label.
    struct Failing
    {
        const char *method;
        const char *label;
        std::function<void(IBizJsonRpcService &)> call;
    };
    const Failing failing[] = {
        {"BizJsonRPC.findMessageBoardV2", "FindOnlineOrder RPC ERROR：",
         [](IBizJsonRpcService &s) { s.FindMessageBoardV2(testing::kBook, 7, "", "", {}, {}); }},
        {"BizJsonRPC.deleteMessageAttachment", "DelMessageAttachment RPC ERROR：",
         [](IBizJsonRpcService &s) { s.DeleteMessageAttachment(testing::kBook, "AT1"); }},
        {"BizJsonRPC.saveMessageAttachmentV2", "saveMessageAttachmentV2 RPC ERROR：",
         [&](IBizJsonRpcService &s) {
             std::string out = "old";
             s.SaveMessageAttachmentV2(testing::kBook, file, out);
         }},
        {"BizJsonRPC.updateMessageBoardTopTag", "UpdateMessageBoardTopTag RPC ERROR：",
         [](IBizJsonRpcService &s) { s.UpdateMessageBoardTopTag(testing::kBook, "M1", true); }},
    };
    for (const Failing &f : failing) {
        server.PlanFault(f.method, TenantFault{TenantFault::Kind::ErrorWithCode, 7, "x"});
        try {
            f.call(*biz);
            ADD_FAILURE() << f.method << " did not raise";
        } catch (const core::Exception &e) {
            EXPECT_STREQ(e.what(), "7 : x") << f.method;
        }
        EXPECT_THAT(LogText(), HasSubstr(std::string(f.label) + "7 : x")) << f.method;
    }
}

TEST_F(MessageBoardRpcTest, RetailRowsReadCopiesAndPutTheCallerBack)
{
    TJsonCaller &caller = Caller(THostServices::Caller::Retail);
    auto unread = retail->FindUserUnReadMessages(5);
    ASSERT_EQ(unread->Count(), 1);
    EXPECT_EQ(unread->GetItems(0)->PeekAMessageBoard()->MessageBoardSubject, "盘点");
    const nlohmann::json query = LastParamsOf("MessageBoardRPC.findMessageBoardDetails").at(0);
    EXPECT_EQ(query["readFlag"], false);
    EXPECT_EQ(query["messageCategorys"]["list"][1]["value"], "SYSTEM");
    EXPECT_EQ(retail->CountUserUnReadMessages(5), 1);

    retail->UpdateMessageDetailReadTime(*unread->GetItems(0)->PeekAMessageBoardDetail());
    EXPECT_EQ(retail->CountUserUnReadMessages(5), 0);
    EXPECT_EQ(retail->FindUserUnReadMessages(5)->Count(), 0);
    EXPECT_EQ(retail->FindMessageBoardDetails(5, "", "留言箱,收藏夹,系统留言", {}, {}, 0)->Count(), 1);

    model::TMessageBoardDetailArray moved;
    moved.Add()->MessageBoardId = "M1";
    moved.GetItems(0)->MessageBoardDetailNum = 2;
    retail->UpdateMessageDetailsCategory(moved, "收藏夹");
    EXPECT_EQ(retail->FindMessageBoardDetails(6, "", "收藏夹", {}, {}, 0)->Count(), 1);
    EXPECT_EQ(retail->FindMessageBoardDetails(6, "", "留言箱", {}, {}, 0)->Count(), 0);
    auto full = retail->ReadMessageBoard("M1");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->MessageBoardContent, "明天盘点");
    EXPECT_EQ(LastParamsOf("MessageBoardRPC.readMessageBoard").dump(), R"([{"messageBoardId":"M1"}])");

    // No inner result: 0. A failure leaves the caller at 10 s and names the row.
    // No result, and a result object without its own "result".
    server.PlanFault("MessageBoardRPC.countUserUnReadMessages", TenantFault{TenantFault::Kind::ErrorCodeZero});
    EXPECT_EQ(retail->CountUserUnReadMessages(5), 0);
    retail->UpdateMessageDetailReadTime(*moved.GetItems(0));
    EXPECT_EQ(retail->CountUserUnReadMessages(6), 0);
    server.Tenant(testing::kBook).AddRecords("messageBoards", nlohmann::json::parse(R"([{"messageBoardId":"M2",
        "messageBoardDetails":{"list":[{"messageBoardId":"M2","messageBoardDetailNum":1,"appUserNum":6,
        "messageCategory":"NORMAL"}]}}])"));
    EXPECT_EQ(retail->CountUserUnReadMessages(6), 1);
    server.PlanFault("MessageBoardRPC.countUserUnReadMessages", TenantFault{TenantFault::Kind::ResultCode});
    EXPECT_EQ(retail->CountUserUnReadMessages(6), 0);
    caller.SetReadTimeout(1);
    server.PlanFault("MessageBoardRPC.readMessageBoard", TenantFault{TenantFault::Kind::ErrorWithCode, 7, "x"});
    EXPECT_THROW(retail->ReadMessageBoard("M1"), core::Exception);
    EXPECT_EQ(caller.ReadTimeout(), 10000);
    EXPECT_THAT(LogText(), HasSubstr("MessageBoardRPC.readMessageBoard RPC ERROR：7 : x"));
    server.PlanFault("MessageBoardRPC.findMessageBoardDetails", TenantFault{TenantFault::Kind::Http500});
    EXPECT_THROW(retail->FindUserUnReadMessages(5), core::Exception);
    EXPECT_THAT(LogText(), HasSubstr("MessageBoardRPC.findUserUnReadMessages RPC ERROR："));
}

} // namespace
} // namespace services::rpc
