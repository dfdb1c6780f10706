/*
 * Checks the message board's JSON in two steps: objects are written, inspected and read back, then
 * the query requests are built from folder names, user numbers and dates. Writers and readers are
 * deliberately not symmetric, so a round trip may lose members, and the tests name which ones. In
 * the queries a zero or empty argument means that its key is left out. The two helpers at the top
 * turn a request's category list and a local time into values that can be compared directly.
 */
#include "services/json/messageboard/MessageBoardJson.h"

#include "core/TDateTime.h"
#include "model/runtime/TROBinaryMemoryStream.h"
#include "services/json/RetailRequests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace services::json {
namespace {

// Checks the class names of the category list on the way and returns its values in order. An
// element without "value" is returned as "{}", so a folder that was not recognised still shows up
// at its place.
std::vector<std::string> CategoryValues(const TJsonValue &request)
{
    std::vector<std::string> values;
    const TJsonValue &list = request.at("messageCategorys");
    EXPECT_EQ(list.at("javaClass"), "java.util.ArrayList");
    EXPECT_EQ(list.at("innerClass"), "MessageBoardDetail.Category");
    for (const TJsonValue &element : list.at("list"))
        values.push_back(element.contains("value") ? element.at("value").get<std::string>() : "{}");
    return values;
}

// Lets the cases state their day bounds as local times instead of bare millisecond numbers.
std::int64_t Millis(core::TDateTime local)
{
    return core::DateTimeToUnixMillis(local, true);
}

TEST(MessageBoardJson, WritersAndReadersKeepTheirOwnRules)
{
    model::TMessageBoardDetail detail;
    detail.MessageBoardId = "M1";
    detail.MessageBoardDetailNum = 2;
    detail.AppUserNum = 0;
    detail.SystemBookCode = " 1001 ";
    // Passing false does not remove the class name here, unlike in the card writers.
    const TJsonValue detailJson = TMessageBoardDetailJson::ToJson(detail, false);
    EXPECT_EQ(detailJson.at("javaClass"), "com.tarvik.module.base.export.dto.MessageBoardDetailDTO");
    // A user number of 0 counts as not set and is left out, and reading the missing key gives 0
    // again.
    EXPECT_FALSE(detailJson.contains("appUserNum"));
    EXPECT_EQ(detailJson.at("systemBookCode"), " 1001 ");
    auto detailBack = TMessageBoardDetailJson::FromJson(&detailJson);
    ASSERT_TRUE(detailBack);
    EXPECT_EQ(detailBack->AppUserNum, 0);
    EXPECT_EQ(detailBack->MessageBoardDetailNum, 2);
    // The book code is written, with its spaces, but not taken over on reading.
    EXPECT_EQ(detailBack->SystemBookCode, "");

    model::TMessageBoard message;
    message.MessageBoardId = "M1";
    message.SupplierUserNum = 0;
    // The length of 3 is needed for the zero byte in the middle. With it, the round trip shows
    // that the content is handled as bytes and not as text that ends at a NUL.
    message.SetMessageBoardRichContent(std::make_unique<model::TROBinaryMemoryStream>(std::string("a\0b", 3)));
    message.GetMessageAttachments()->Add()->MessageAttachmentName = "x";
    const TJsonValue plain = TMessageBoardJson::ToJson(message, false);
    EXPECT_EQ(plain.at("javaClass"), "com.tarvik.module.base.export.dto.MessageBoardDTO");
    // The supplier number is written even as 0, in contrast to the user number on the next line.
    EXPECT_EQ(plain.at("supplierUserNum"), 0);
    EXPECT_FALSE(plain.contains("appUserNum"));
    EXPECT_FALSE(plain.contains("messageBoardDetails"));
    ASSERT_TRUE(plain.contains("messageAttachments"));
    EXPECT_EQ(plain.at("messageAttachments").at("list").at(0).at("javaClass"),
              "com.tarvik.module.base.export.dto.MessageAttachmentDTO");
    auto back = TMessageBoardJson::FromJson(&plain);
    ASSERT_TRUE(back);
    // Attachments are written but not read back. The check accepts both a missing list and an
    // empty one.
    EXPECT_EQ(back->PeekMessageAttachments() ? back->PeekMessageAttachments()->Count() : 0, 0);
    ASSERT_TRUE(back->PeekMessageBoardRichContent());
    EXPECT_EQ(back->PeekMessageBoardRichContent()->Bytes(), std::string("a\0b", 3));

    struct Bytes
    {
        const char *json;
        bool content;
        const char *bytes;
    };
    // "YWJj" is the Base64 form of "abc", and a line break inside it is ignored. An empty text
    // gives an empty stream, which is not the same as none. A foreign character such as "*", or
    // the three characters "YWJ" that do not fill a group of four, gives no stream at all, but the
    // attachment itself is still returned.
    for (const Bytes &b : {Bytes{R"({"messageAttachmentContextStr":"YWJj"})", true, "abc"},
                           Bytes{"{\"messageAttachmentContextStr\":\"YW\\r\\nJj\"}", true, "abc"},
                           Bytes{R"({"messageAttachmentContextStr":""})", true, ""},
                           Bytes{R"({"messageAttachmentContextStr":"YW*j"})", false, ""},
                           Bytes{R"({"messageAttachmentContextStr":"YWJ"})", false, ""},
                           Bytes{R"({})", false, ""}}) {
        const auto value = ParseJsonLenient(b.json);
        auto attachment = TMessageAttachmentJson::FromJson(value.get());
        ASSERT_TRUE(attachment) << b.json;
        const auto *content = attachment->PeekMessageAttachmentContext();
        EXPECT_EQ(content != nullptr, b.content) << b.json;
        if (content) {
            EXPECT_EQ(content->Bytes(), b.bytes) << b.json;
        }
    }

    // One detail is enough for "messageBoardDetails" to appear, which was left out while the list
    // was empty.
    message.GetMessageBoardDetails()->Add()->MessageBoardId = "M1";
    EXPECT_EQ(TMessageBoardJson::ToJson(message, false).at("messageBoardDetails").at("list").size(), 1u);

    // A received row is flat: the detail's members lie in the row itself, and the message is a
    // nested object. Without "messageBoard" the row has a detail and a null message.
    const auto received = ParseJsonLenient(
        R"({"messageBoardId":"M1","messageBoardDetailNum":4,"appUserNum":7,"messageCategory":"NORMAL"})");
    auto row = TReceiveMessageBoardJson::FromJson(received.get());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->PeekAMessageBoard(), nullptr);
    ASSERT_TRUE(row->PeekAMessageBoardDetail());
    EXPECT_EQ(row->PeekAMessageBoardDetail()->MessageBoardDetailNum, 4);
    EXPECT_EQ(row->PeekAMessageBoardDetail()->AppUserNum, 7);
    EXPECT_EQ(TReceiveMessageBoardJson::FromJson(nullptr), nullptr);

    // Here the nested message is present, so the row carries it.
    const auto list = ParseJsonLenient(R"({"result":{"list":[{"messageBoardDetailNum":1,
        "messageBoard":{"messageBoardId":"M9","messageBoardSubject":"s"}}]}})");
    auto rows = TReceiveMessageBoardJson::FromJsonListResult(list.get());
    ASSERT_EQ(rows->Count(), 1);
    EXPECT_EQ(rows->GetItems(0)->PeekAMessageBoard()->MessageBoardId, "M9");
    struct Result
    {
        const char *text;
        bool message; // FromJsonResult gives a message
    };
    // An empty object as result still gives a message, while a missing or null one gives none. The
    // list reader returns an empty list for all three.
    for (const Result &r : {Result{R"({"result":{}})", true}, Result{R"({})", false},
                            Result{R"({"result":null})", false}}) {
        const auto value = ParseJsonLenient(r.text);
        EXPECT_EQ(TReceiveMessageBoardJson::FromJsonListResult(value.get())->Count(), 0) << r.text;
        EXPECT_EQ(TMessageBoardJson::FromJsonResult(value.get()) != nullptr, r.message) << r.text;
    }
}

TEST(MessageBoardJson, QueriesCarryTheFolderCategoriesAndTheDayBounds)
{
    // Times in the middle of the day, so that the widening to whole days is visible.
    const core::TDateTime may1 = core::EncodeDateTime(2024, 5, 1, 10, 30, 0, 0);
    const core::TDateTime today = core::EncodeDateTime(2026, 12, 17, 9, 5, 0, 0);
    struct Case
    {
        const char *folders;
        core::TDateTime from, to;
        std::vector<std::string> categories;
        std::int64_t fromMillis, toMillis; // 0: left out
    };
    // A date of 0.0 leaves its bound out. Otherwise the start moves to 00:00:00.000 and the end to
    // 23:59:59.999 of its day, so 1 May 10:30 on both sides covers the whole of that day. Folder
    // names are split at the commas and keep their order. Two names may give the same category
    // twice, and an unknown name gives an element without a value.
    const Case cases[] = {
        {"收藏夹", core::TDateTime(0.0), today, {"FAVORITE"}, 0,
         Millis(core::EncodeDateTime(2026, 12, 17, 23, 59, 59, 999))},
        {"留言箱,收藏夹", may1, may1, {"NORMAL", "FAVORITE"},
         Millis(core::EncodeDateTime(2024, 5, 1, 0, 0, 0, 0)),
         Millis(core::EncodeDateTime(2024, 5, 1, 23, 59, 59, 999))},
        {"留言箱,收藏夹,系统留言", core::TDateTime(0.0), core::TDateTime(0.0),
         {"NORMAL", "FAVORITE", "SYSTEM"}, 0, 0},
        {"彻底删除的留言,已删除的留言,别的", core::TDateTime(0.0), core::TDateTime(0.0),
         {"DELETE", "DELETE", "{}"}, 0, 0},
    };
    for (const Case &c : cases) {
        const TJsonValue request = TMessageBoardQuery::DetailQueryRequest(5, "", c.folders, c.from, c.to, 0);
        EXPECT_EQ(CategoryValues(request), c.categories) << c.folders;
        EXPECT_FALSE(request.contains("queryField")) << c.folders;
        EXPECT_FALSE(request.contains("sendUserNum")) << c.folders;
        EXPECT_EQ(request.at("appUserNum"), 5);
        // A missing bound is mapped to 0 to match the table.
        EXPECT_EQ(request.contains("dateFrom") ? request["dateFrom"]["time"].get<std::int64_t>() : 0,
                  c.fromMillis)
            << c.folders;
        EXPECT_EQ(request.contains("dateTo") ? request["dateTo"]["time"].get<std::int64_t>() : 0, c.toMillis)
            << c.folders;
    }
    // The reverse of the loop: search text and sender are given and must appear, while the user
    // number is 0 and must not.
    const TJsonValue withAll = TMessageBoardQuery::DetailQueryRequest(0, "会议", "留言箱", may1, may1, 8);
    EXPECT_EQ(withAll.at("queryField"), "会议");
    EXPECT_EQ(withAll.at("sendUserNum"), 8);
    EXPECT_FALSE(withAll.contains("appUserNum"));

    const TJsonValue unread = TMessageBoardQuery::UnreadQueryRequest(5);
    // The categories are fixed here, not taken from folder names, and their order is part of the
    // check.
    EXPECT_EQ(CategoryValues(unread), (std::vector<std::string>{"NORMAL", "SYSTEM", "FAVORITE"}));
    EXPECT_EQ(unread.at("readFlag"), false);
    EXPECT_EQ(unread.at("appUserNum"), 5);

    model::TMessageBoardDetailArray details;
    auto *copy = details.Add();
    copy->MessageBoardId = "M1";
    copy->MessageBoardDetailNum = 3;
    struct Move
    {
        const char *folder;
        const char *category; // nullptr: left out
    };
    // An unknown folder leaves out "messageCategory" altogether, whereas in the query above it
    // leaves an element without a value.
    for (const Move &m : {Move{"彻底删除的留言", "DELETE"}, Move{"已删除的留言", "DELETE"},
                          Move{"收藏夹", "FAVORITE"}, Move{"别的", nullptr}}) {
        const TJsonValue move = TMessageBoardQuery::CategoryUpdateRequest(&details, m.folder, 0);
        // A message copy is identified by the message id together with the detail number, so both
        // must be in the key.
        const TJsonValue &key = move.at("messageBoardDetailKeyList").at("list").at(0);
        EXPECT_EQ(key.at("javaClass"), "com.tarvik.module.basic.dto.MessageBoardDetailKeyDTO");
        EXPECT_EQ(key.at("messageBoardId"), "M1");
        EXPECT_EQ(key.at("messageBoardDetailNum"), 3);
        if (m.category) {
            EXPECT_EQ(move.at("messageCategory"), m.category) << m.folder;
        } else {
            EXPECT_FALSE(move.contains("messageCategory")) << m.folder;
        }
        EXPECT_FALSE(move.contains("appUserNum"));
    }
    // Without details the key list object is still written, but it has no "list" member, not an
    // empty one.
    EXPECT_FALSE(TMessageBoardQuery::CategoryUpdateRequest(nullptr, "收藏夹", 0)
                     .at("messageBoardDetailKeyList")
                     .contains("list"));
}

} // namespace
} // namespace services::json
