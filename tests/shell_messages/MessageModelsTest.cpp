/*
 * Drives the message models without any window, against the tenant server on loopback. A test adds
 * messages on the server, fetches them through the remote and hands them to a reader or pager
 * model, then checks three sides: what the model would show, which calls the server journalled,
 * and which prompts and log lines appeared. Prompts have to be scripted before the step that
 * raises them, and AllAnswered afterwards shows that they really came up. Server faults are
 * likewise planned ahead of the call they should hit.
 */
#include "MessageFixture.h"

#include "core/Base64.h"
#include "support/TempDir.h"
#include "shell/messages/MessageView.h"
#include "shell/messages/UnreadPagerModel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace shell::messages {
namespace {

using testsupport::PromptKind;
using ::testing::HasSubstr;

class MessageRemoteTest : public testing::MessageFixture
{};

// Follows one message from unread through a failed and a successful marking to the bin. The same
// fetched array is used throughout, so its items show what the remote writes back into the
// caller's copy.
TEST_F(MessageRemoteTest, MarkingReadSetsTheCopyOnlyWhenTheServerTookIt)
{
    AddMessage("M1", "盘点", "明天盘点");
    auto unread = remote.FindUnreadMessages(User());
    ASSERT_EQ(unread->Count(), 1);
    EXPECT_THAT(LogText(), HasSubstr("Start FindUserUnReadMessages"));
    EXPECT_THAT(LogText(), HasSubstr("FindUserUnReadMessages: 1"));
    model::TReceiveMessageBoard &shown = *unread->GetItems(0);

    // The fault hits one call: the second marking below goes through without the fault being
    // lifted.
    server.PlanFault("MessageBoardRPC.updateMessageDetailReadTime", {fakecenter::TenantFault::Kind::Http500});
    EXPECT_THROW(remote.MarkMessageRead(shown), std::exception);
    EXPECT_FALSE(IsMessageRead(*shown.PeekAMessageBoardDetail()));
    // The failed call must leave the caller's copy as it was, the book code included, and not just
    // its read time.
    EXPECT_EQ(shown.PeekAMessageBoardDetail()->SystemBookCode, "");

    auto marked = remote.MarkMessageRead(shown);
    ASSERT_TRUE(marked);
    // The read time comes from the fixed clock, so it can be compared exactly, both in the
    // returned object and in the copy the window shows.
    EXPECT_EQ(marked->PeekAMessageBoardDetail()->MessageReadTime, clock->Now());
    EXPECT_EQ(shown.PeekAMessageBoardDetail()->MessageReadTime, clock->Now());
    EXPECT_EQ(marked->PeekAMessageBoardDetail()->SystemBookCode, services::rpc::testing::kBook);
    // The result is a separate object from the one passed in, and it is the one checked for the
    // book code.
    EXPECT_NE(marked.get(), &shown);
    EXPECT_THAT(LogText(), HasSubstr("End ReceiveMessageRead"));
    EXPECT_EQ(remote.FindUnreadMessages(User())->Count(), 0);

    // The folders of every received message, and a move to the bin for good.
    EXPECT_EQ(remote.FindAllReceivedMessages(User(), "", {}, {}, 0)->Count(), 1);
    // Kept as a value of its own, so it doesn't depend on how long the journal's result lives. The
    // comparison is on the dumped text, so the order of the three folders counts too.
    const nlohmann::json query = server.JournalOf("MessageBoardRPC.findMessageBoardDetails").back().Params[0];
    EXPECT_EQ(query["messageCategorys"]["list"].dump(),
              R"([{"value":"NORMAL"},{"value":"FAVORITE"},{"value":"SYSTEM"}])");
    // The array was fetched before the marking, yet it still names the message to move. The purge
    // folder travels as the category "DELETE", after which the message is gone from the received
    // list as well.
    remote.MoveMessagesToFolder(kPurgedFolder, *unread);
    EXPECT_EQ(server.JournalOf("MessageBoardRPC.updateMessageDetailsCategory").back().Params[0]["messageCategory"],
              "DELETE");
    EXPECT_EQ(remote.FindAllReceivedMessages(User(), "", {}, {}, 0)->Count(), 0);

    // The upload fills the id into the object it was given and returns that same object, hence the
    // comparison of addresses.
    model::TMessageAttachment file;
    file.MessageAttachmentName = "a";
    EXPECT_EQ(&remote.UploadAttachment(file), &file);
    EXPECT_EQ(file.MessageAttachmentId, "AT1");
}

class MessageReaderTest : public testing::MessageFixture
{};

TEST_F(MessageReaderTest, PeopleBodiesAndTimes)
{
    // A sent message built by hand, without the server. It is the reader's third argument and a
    // received one the second; the other stays null.
    model::TMessageBoard sent;
    sent.MessageBoardSubject = "通知";
    sent.MessageBoardContent = "<p>今天</p>";
    sent.MessageBoardCreateTime = core::EncodeDateTime(2026, 12, 17, 8, 5, 0, 0);
    // Seven recipients are more than the label takes: the first five are joined by commas and
    // "......" stands for the other two.
    for (int i = 1; i <= 7; ++i)
        sent.GetMessageBoardDetails()->Add()->MessageReceiver = "收" + std::to_string(i);
    TMessageReaderModel preview(Env(), nullptr, &sent, TReaderMode::Preview);
    ASSERT_TRUE(preview.Open());
    EXPECT_EQ(preview.Content().PeopleLabel, "收件人：");
    EXPECT_EQ(preview.Content().People, "收1,收2,收3,收4,收5......");
    EXPECT_EQ(preview.Content().Time, "08:05");
    EXPECT_EQ(preview.Content().Body.Kind, TBodyKind::Html);
    EXPECT_FALSE(preview.ReplyVisible());
    EXPECT_FALSE(preview.AttachmentsVisible());
    // A preview must not even ask the server for attachments, so the call count is checked besides
    // the hidden list.
    EXPECT_EQ(Calls("BizJsonRPC.findMessageAttachments"), 0u);

    struct Body
    {
        const char *content;
        const char *rich; // nullptr: none
        TBodyKind kind;
        const char *shown;
    };
    // Rich content wins over the plain text only if it is HTML. In the last row it is RTF behind
    // two control bytes, so the plain text is shown. The escape \x02 ends at the brace because
    // that is no hex digit.
    const Body bodies[] = {
        {"<p>段落</p>", nullptr, TBodyKind::Html, "<p>段落</p>"},
        {"纯文本", nullptr, TBodyKind::Plain, "纯文本"},
        {"纯文本", "<div>富</div>", TBodyKind::Html, "<div>富</div>"},
        {"纯文本", "\x01\x02{\\rtf1 other}", TBodyKind::Plain, "纯文本"},
    };
    for (const Body &b : bodies) {
        model::TMessageBoard message;
        message.MessageBoardContent = b.content;
        // With no rich text the stream is left unset, which is a different case from an empty
        // stream.
        if (b.rich)
            message.SetMessageBoardRichContent(std::make_unique<model::TROBinaryMemoryStream>(std::string(b.rich)));
        const TMessageBody body = ChooseMessageBody(message);
        EXPECT_EQ(body.Kind, b.kind) << b.content;
        EXPECT_EQ(body.Text, b.shown) << b.content;
    }

    const core::TDateTime now = clock->Now();
    EXPECT_EQ(MessageTimeText(core::EncodeDateTime(2026, 3, 4, 23, 0, 0, 0), now), "03月04日");
    // Same day and month as the clock but a year earlier: the year has to be compared too, or this
    // would show as a time of today.
    EXPECT_EQ(MessageTimeText(core::EncodeDateTime(2025, 12, 17, 9, 0, 0, 0), now), "25-12-17");

    // With neither a received nor a sent message, Open reports the incomplete message and returns
    // false.
    prompt.Expect(PromptKind::SystemBox, "留言信息不完整！").WithCaption("错误");
    TMessageReaderModel empty(Env(), nullptr, nullptr, TReaderMode::Received);
    EXPECT_FALSE(empty.Open());
    EXPECT_TRUE(prompt.AllAnswered());
}

// Saves one attachment whose name tries to climb out of the folder, and one whose content can't be
// decoded.
TEST_F(MessageReaderTest, AnAttachmentIsSavedInsideTheChosenFolderUnderASafeName)
{
    AddMessage("M1", "附件", "见附件");
    AddAttachment("AT1", "M1", "../../x", ".pdf", core::EncodeBase64Str("%PDF"));
    // The asterisk is outside the Base64 alphabet, so decoding this content has to fail.
    AddAttachment("AT2", "M1", "坏", ".txt", "YW*j");
    auto unread = remote.FindUnreadMessages(User());
    ASSERT_EQ(unread->Count(), 1);

    testsupport::TempDir saveDir;
    // A subfolder of the temporary directory, so that the test can also look one level above it
    // for a stray file.
    const std::filesystem::path folder = saveDir.Path() / "chosen";
    std::filesystem::create_directories(folder);
    TMessageWindowsEnv env = Env();
    std::string offeredName, offeredExt, offeredFilter;
    env.ChooseSaveFile = [&](const std::string &name, const std::string &ext, const std::string &filter) {
        offeredName = name;
        offeredExt = ext;
        offeredFilter = filter;
        // The name returned differs from the one offered on purpose: it shows that only the folder
        // of the answer is used.
        return std::optional<std::filesystem::path>(folder / "其它.pdf");
    };
    TMessageReaderModel reader(env, unread->GetItems(0), nullptr, TReaderMode::Received);
    ASSERT_TRUE(reader.Open());
    EXPECT_EQ(reader.Content().PeopleLabel, "发件人：");
    EXPECT_EQ(reader.Content().People, "店长");
    EXPECT_EQ(reader.Content().Body.Text, "见附件");
    ASSERT_EQ(reader.Content().Attachments.size(), 2u);
    EXPECT_TRUE(reader.ReplyVisible());

    // The dialog's folder is where the file goes, under the attachment's own name made safe.
    const std::filesystem::path chosenFolder = folder;
    prompt.Expect(PromptKind::SystemBox, "附件下载成功！").WithCaption("提示");
    ASSERT_TRUE(reader.DownloadAttachment(0));
    // The suffix is stored as ".pdf", but the dialog gets the extension without its dot and builds
    // the filter from it.
    EXPECT_EQ(offeredExt, "pdf");
    EXPECT_EQ(offeredFilter, "(*.pdf)|*.pdf");
    EXPECT_EQ(offeredName.find('/'), std::string::npos);
    EXPECT_EQ(offeredName.find(".."), std::string::npos);
    const std::filesystem::path saved = chosenFolder / offeredName;
    EXPECT_EQ(saved.extension(), ".pdf");
    std::ifstream in(saved, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "%PDF");
    // Counts the folder's entries. Exactly one means that no file was written under the dialog's
    // own name.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
    EXPECT_FALSE(std::filesystem::exists(saveDir.Path() / "x.pdf"));

    prompt.Expect(PromptKind::SystemBox, "附件读取失败附件内容无法读取").WithCaption("错误");
    EXPECT_FALSE(reader.DownloadAttachment(1));
    // Decoding fails before anything is written, so no empty or partial file is left.
    EXPECT_FALSE(std::filesystem::exists(chosenFolder / "坏.txt"));
    EXPECT_TRUE(prompt.AllAnswered());

    reader.Reply();
    EXPECT_TRUE(reader.Closed());
    EXPECT_TRUE(reader.Replied());
}

class UnreadPagerTest : public testing::MessageFixture
{};

// Walks the pager through one page, two pages, a lost connection and the reply.
TEST_F(UnreadPagerTest, PagesAreReadMarkedOnceAndFailuresKeepThePagerOpen)
{
    AddMessage("M1", "一", "第一条");
    auto single = remote.FindUnreadMessages(User());
    {
        // The pager has its own scope, and Start alone marks its first page as read, which
        // accounts for the first call.
        TUnreadPagerModel pager(Env(), *single);
        ASSERT_TRUE(pager.Start());
        EXPECT_FALSE(pager.PreviousVisible());
        EXPECT_FALSE(pager.NextVisible());
        EXPECT_EQ(pager.Content().Body.Text, "第一条");
    }
    EXPECT_EQ(Calls("MessageBoardRPC.updateMessageDetailReadTime"), 1u);

    AddMessage("M2", "二", "第二条");
    AddMessage("M3", "三", "第三条");
    // M1 is read by now, so only M2 and M3 come back.
    auto list = remote.FindUnreadMessages(User());
    ASSERT_EQ(list->Count(), 2);
    bool replied = false;
    TMessageWindowsEnv env = Env();
    env.ShowMessageBoard = [&](const model::TReceiveMessageBoard &r) {
        // True only if the reply is for M3, the page on display at the end.
        replied = r.PeekAMessageBoard()->MessageBoardId == "M3";
        return true;
    };
    TUnreadPagerModel pager(env, *list);
    ASSERT_TRUE(pager.Start());
    EXPECT_TRUE(pager.NextVisible());
    pager.Next();
    EXPECT_TRUE(pager.PreviousVisible());
    EXPECT_FALSE(pager.NextVisible());
    pager.Previous();
    pager.Next();
    // One call for M1, one each for M2 and M3; paging back and forth adds none.
    EXPECT_EQ(Calls("MessageBoardRPC.updateMessageDetailReadTime"), 3u) << "each page once";
    EXPECT_TRUE(IsMessageRead(*list->GetItems(1)->PeekAMessageBoardDetail()));

    // The server cannot be reached: the network text, the page stays and the pager too.
    Caller(THostServices::Caller::Retail).Update([](services::TJsonCallerSettings &s) { s.Port = 1; });
    Caller(THostServices::Caller::Sync).Update([](services::TJsonCallerSettings &s) { s.Port = 1; });
    // Scripted twice because two steps fail on the page, the message and its attachments, as the
    // two log lines below show. Each brings its own box.
    prompt.Expect(PromptKind::SystemBox, kNetworkFailedText).WithCaption("提示");
    prompt.Expect(PromptKind::SystemBox, kNetworkFailedText).WithCaption("提示");
    pager.Previous();
    // The pager has moved to the first page although loading failed, so a later Next leads to M3
    // again.
    EXPECT_EQ(pager.Index(), 0);
    EXPECT_FALSE(pager.Closed());
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_THAT(LogText(), HasSubstr("留言消息读取失败"));
    EXPECT_THAT(LogText(), HasSubstr("附件读取失败"));

    // Both callers need the real port back before the pager can load another page.
    for (auto which : {THostServices::Caller::Retail, THostServices::Caller::Sync})
        Caller(which).Update([&](services::TJsonCallerSettings &s) { s.Port = center.Port(); });
    pager.Next();
    pager.Reply();
    EXPECT_TRUE(replied);
    EXPECT_TRUE(pager.Closed());
}

// A refused marking doesn't stop the page from showing: Start succeeds, the subject is there, and
// the copy stays unread.
TEST_F(UnreadPagerTest, AnUnmarkedPageShowsTheErrorAndStaysUnread)
{
    AddMessage("M1", "一", "第一条");
    auto list = remote.FindUnreadMessages(User());
    server.PlanFault("MessageBoardRPC.updateMessageDetailReadTime",
                     fakecenter::TenantFault{fakecenter::TenantFault::Kind::ErrorWithCode, 7, "x"});
    // The box joins the error's code and text, here 7 and "x", as "7 : x".
    prompt.Expect(PromptKind::SystemBox, "7 : x").WithCaption("错误");
    TUnreadPagerModel pager(Env(), *list);
    ASSERT_TRUE(pager.Start());
    EXPECT_FALSE(IsMessageRead(*list->GetItems(0)->PeekAMessageBoardDetail()));
    EXPECT_EQ(pager.Content().Subject, "一");
    EXPECT_TRUE(prompt.AllAnswered());
    model::TReceiveMessageBoardArray none;
    // With no messages there is no page to show, so Start returns false.
    TUnreadPagerModel empty(Env(), none);
    EXPECT_FALSE(empty.Start());
}

} // namespace
} // namespace shell::messages
