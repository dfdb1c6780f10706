#include "MessageFixture.h"
#include "UiTestApp.h"

#include "core/Base64.h"
#include "model/runtime/CloneOf.h"
#include "shell/FeatureEntry.h"
#include "shell/MainWindowModel.h"
#include "shell/messages/MessageCentreModel.h"
#include "shell/messages/views/MessageCentreView.h"
#include "shell/wiring/MessageCentreWiring.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QListWidget>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QPushButton>

#include <fstream>

namespace shell::messages {
namespace {

using fakecenter::TenantFault;
using services::rpc::testing::kBook;
using testsupport::PromptKind;
using ::testing::HasSubstr;

// Turns a local time of the test clock into Unix milliseconds, the form in which the requests and
// the server's rows carry times.
std::int64_t LocalMillis(core::TDateTime local)
{
    return core::DateTimeToUnixMillis(local, true);
}

class MessageCentreTest : public testing::MessageFixture
{
protected:
    MessageCentreTest() { FillOrganisation(); }

    //! The centre as the main window shows it, at `branch` for the user `code` (number 5).
    TMessageCentreModel &Centre(int branch = 99, const std::string &code = "admin")
    {
        // A further call replaces the model, so references taken from an earlier Centre(), to its
        // pages as well, must not be used afterwards.
        centre = std::make_unique<TMessageCentreModel>();
        TMessageCentreEnv &env = centre->Env();
        // The empty deleter lets the centre share the fixture's `remote` without owning it; the
        // default one would delete a member object.
        env.Remote = std::shared_ptr<TMessageRemote>(&remote, [](TMessageRemote *) {});
        env.Prompt = &prompt;
        env.Clock = clock;
        env.Lists = &Lists(branch);
        loggedIn = std::make_shared<model::TAppUser>();
        loggedIn->AppUserNum = 5;
        loggedIn->AppUserCode = code;
        loggedIn->AppUserName = "总部甲";
        // The user stays at branch 99 even when the centre runs at another `branch`, so a test
        // with branch 12 varies the till's branch and not the user's own.
        loggedIn->BranchNum = 99;
        env.User = [this] { return loggedIn; };
        env.BookCode = kBook;
        env.BranchNum = branch;
        // Records which message was opened instead of showing a reader. The returned flag tells
        // the centre whether the user wants to answer; true takes it to the compose page.
        env.ShowReader = [this](model::TReceiveMessageBoard &received) {
            opened.push_back(received.PeekAMessageBoard()->MessageBoardId);
            return replyFromReader;
        };
        env.ShowPreview = [this](model::TMessageBoard &message) { previewed = message.MessageBoardSubject; };
        // Notes the codes the picker would start with, where a null `pre` counts as none, and
        // hands out a clone, so `pick` stays intact for the next call.
        env.SelectUsers = [this](const model::TAppUserArray *pre, std::unique_ptr<model::TAppUserArray> &selection) {
            preselected.clear();
            for (int i = 0; pre && i < pre->Count(); ++i)
                preselected.push_back(pre->GetItems(i)->AppUserCode);
            selection = model::CloneOf(pick);
            return true;
        };
        env.SelectBranchUsers = [this](const model::TBranch &shown, model::TAppUserArray &list) {
            pickerBranch = shown.BranchNum;
            list.Assign(&pick);
            return true;
        };
        // Counting the calls lets a test prove that a refusal came before the user was asked for a
        // file.
        env.ChooseAttachmentFile = [this]() -> std::optional<std::filesystem::path> {
            ++fileDialogs;
            return nextFile;
        };
        // The resource lands where the board reads it again.
        env.SaveBookResource = [this](const model::TBookResource &resource) {
            server.Tenant(kBook).SetDataSet("bookResources",
                                            nlohmann::json::array({{{"bookCode", resource.BookCode},
                                                                    {"bookResourceName", resource.BookResourceName},
                                                                    {"bookResourceParam", resource.BookResourceParam}}}));
        };
        // Looks up `centre` when called, so the answer goes to the model built last.
        env.ShowMessageBoard = [this](const model::TReceiveMessageBoard &received) {
            centre->ReplyToMessage(received);
            return true;
        };
        // The environment must be complete before these two calls, because entering the frame
        // already asks the server for the inbox. Messages a test wants to see there without a
        // refresh have to be added before Centre().
        centre->InitFrame();
        centre->EnterFrame();
        return *centre;
    }

    void Pick(std::initializer_list<int> nums)
    {
        pick.Clear();
        for (const int num : nums)
            pick.Add(model::CloneOf(*lists->FindCacheAppUserByNum(num)));
    }

    // Writes a file of exactly `size` bytes into the temporary directory. The stream is a
    // temporary that closes at the end of its statement, so the content is on disk before the path
    // is returned.
    std::filesystem::path File(const std::string &name, std::size_t size)
    {
        const std::filesystem::path path = dir / name;
        std::ofstream(path, std::ios::binary) << std::string(size, 'x');
        return path;
    }

    // The test clock's time, not the system's, so message ages and the expected times stay fixed.
    long long NowMs() const { return LocalMillis(clock->Now()); }

    std::unique_ptr<TMessageCentreModel> centre;
    std::shared_ptr<model::TAppUser> loggedIn;
    std::vector<std::string> opened;
    bool replyFromReader = false;
    std::string previewed;
    std::vector<std::string> preselected;
    model::TAppUserArray pick;
    // The branch whose users the picker for the centre's receivers was last asked to list; 0 until
    // then.
    int pickerBranch = 0;
    int fileDialogs = 0;
    std::optional<std::filesystem::path> nextFile;
    testsupport::TempDir dir;
};

// Follows the list through refusal, failure and success. The count goes 0 after the oversized
// file, 1 after the file at the limit, still 1 after the server's error, 3 after two more uploads,
// and 2 after one removal.
TEST_F(MessageCentreTest, AttachmentsAreLimitedInNumberAndSizeAndUploadedAtOnce)
{
    TComposeModel &compose = Centre().Compose();
    centre->ShowPage(TCentrePage::Compose);

    // One byte over the limit of 1024 * 1024 = 1048576. The file is refused locally, so the upload
    // count stays 0; the next file has exactly the limit and passes.
    nextFile = File("大.pdf", 1048577);
    prompt.Expect(PromptKind::SystemBox, "上传附件大小不能超过1M！").WithCaption("提示");
    compose.AddAttachment();
    EXPECT_EQ(Calls("BizJsonRPC.saveMessageAttachmentV2"), 0u);

    nextFile = File("正好.pdf", 1048576);
    compose.AddAttachment();
    ASSERT_EQ(Calls("BizJsonRPC.saveMessageAttachmentV2"), 1u);
    EXPECT_EQ(compose.AttachmentNames(), std::vector<std::string>{"正好.pdf"});
    EXPECT_EQ(compose.Attachments().GetItems(0)->MessageAttachmentId, "AT1");
    // The name is split at the dot for the server, and the dot goes with the suffix, while the
    // page goes on showing the full name.
    const nlohmann::json sent = server.JournalOf("BizJsonRPC.saveMessageAttachmentV2").back().Params[1];
    EXPECT_EQ(sent["messageAttachmentName"], "正好");
    EXPECT_EQ(sent["messageAttachmentSuffix"], ".pdf");

    // The fault strikes one call only. The list must not grow on it, and the same file goes
    // through when it is added again below.
    server.PlanFault("BizJsonRPC.saveMessageAttachmentV2", TenantFault{TenantFault::Kind::ErrorWithCode, 3, "磁盘已满"});
    nextFile = File("b.txt", 10);
    prompt.Expect(PromptKind::SystemBox, "附件上传失败[3 : 磁盘已满]！").WithCaption("错误");
    compose.AddAttachment();
    EXPECT_EQ(compose.AttachmentNames().size(), 1u);

    // `nextFile` is still b.txt, so the same file is attached twice; equal names are not merged.
    compose.AddAttachment();
    compose.AddAttachment();
    ASSERT_EQ(compose.AttachmentNames().size(), 3u);
    const int dialogs = fileDialogs;
    prompt.Expect(PromptKind::SystemBox, "附件最多不能超过3个！").WithCaption("提示");
    compose.AddAttachment();
    EXPECT_EQ(fileDialogs, dialogs) << "refused before the file dialog";

    // A failed deletion keeps the attachment in the list, because the server still holds it; the
    // second try removes the first entry.
    server.PlanFault("BizJsonRPC.deleteMessageAttachment", TenantFault{TenantFault::Kind::ErrorWithCode, 4, "不在"});
    prompt.Expect(PromptKind::SystemBox, "附件删除失败[4 : 不在]！").WithCaption("错误");
    compose.RemoveAttachment(0);
    EXPECT_EQ(compose.AttachmentNames().size(), 3u);
    compose.RemoveAttachment(0);
    EXPECT_EQ(compose.AttachmentNames(), (std::vector<std::string>{"b.txt", "b.txt"}));
    EXPECT_TRUE(prompt.AllAnswered());
}

// Covers the input checks, a failed send that keeps the form, a successful one that empties it,
// and the size limit on the body.
TEST_F(MessageCentreTest, SendChecksTheInputAndStoresOneCopyPerRecipient)
{
    TComposeModel &compose = Centre().Compose();
    centre->ShowPage(TCentrePage::Compose);
    struct Check
    {
        bool recipients;
        const char *subject;
        const char *body;
        const char *text;
    };
    // Each case lacks exactly one input, so the message shown can be tied to it. The blank subject
    // and the body of spaces and a line break show that white space alone counts as empty.
    const Check checks[] = {{false, "盘点", "明天", "请输入接收人！"},
                            {true, "  ", "明天", "请输入留言标题！"},
                            {true, "盘点", " \n ", "请输入留言内容！"}};
    for (const Check &c : checks) {
        // Without this the recipients and texts of the previous case would remain and could
        // satisfy the check under test.
        compose.Clear();
        Pick({1, 3});
        if (c.recipients)
            compose.ChooseRecipients();
        compose.SetSubject(c.subject);
        compose.SetBody(PlainTextToHtml(c.body), c.body);
        prompt.Expect(PromptKind::SystemBox, c.text).WithCaption("提示");
        EXPECT_FALSE(compose.Send()) << c.text;
    }
    EXPECT_EQ(Calls("BizJsonRPC.saveMessageBoardV2"), 0u);

    // The recipients text names the users the picker starts with: codes between "<" and ">",
    // or the whole item; unknown codes are skipped and each user is taken once.
    EXPECT_EQ(compose.RecipientsText(), "\"张三\"<A01>,\"王五\"<B01>,");
    // The refused send of the last case left its two recipients in place, and they are now offered
    // to the picker as the starting choice.
    compose.ChooseRecipients();
    EXPECT_EQ(preselected, (std::vector<std::string>{"A01", "B01"}));

    // A longer subject is cut rather than refused: 60 characters go in and 50 remain.
    compose.SetSubject(std::string(60, 's'));
    EXPECT_EQ(compose.Subject().size(), 50u);
    prompt.Expect(PromptKind::InputText, "请输入主题：").Answer("  盘点通知 ");
    compose.EditSubject();
    compose.SetBody("", "");
    // Typed text is plain, so its angle brackets must be escaped in the HTML body; otherwise they
    // would be taken for a tag and the word would vanish.
    prompt.Expect(PromptKind::InputText, "请输入留言内容：").Answer("明天<盘点>");
    compose.AddBodyText();
    EXPECT_THAT(compose.BodyHtml(), HasSubstr("明天&lt;盘点&gt;"));

    nextFile = File("单.txt", 3);
    compose.AddAttachment();
    // After a failure the user must be able to send again without retyping, so subject, body,
    // recipients and attachments all have to survive. The subject even keeps its outer blanks,
    // which are dropped only in the stored message.
    server.PlanFault("BizJsonRPC.saveMessageBoardV2", TenantFault{TenantFault::Kind::ErrorWithCode, 9, "忙"});
    prompt.Expect(PromptKind::SystemBox, "9 : 忙").WithCaption("错误");
    EXPECT_FALSE(compose.Send());
    EXPECT_EQ(compose.Subject(), "  盘点通知 ");
    EXPECT_EQ(compose.BodyPlain(), "明天<盘点>");
    EXPECT_EQ(compose.Recipients().Count(), 2);
    EXPECT_EQ(compose.AttachmentNames().size(), 1u);

    prompt.Expect(PromptKind::SystemBox, "发送完成！").WithCaption("提示");
    EXPECT_TRUE(compose.Send());
    EXPECT_EQ(compose.Subject(), "");
    EXPECT_EQ(compose.Recipients().Count(), 0);
    EXPECT_EQ(compose.RecipientsText(), "");
    EXPECT_TRUE(compose.AttachmentNames().empty());
    EXPECT_EQ(compose.BodyHtml(), "");

    const nlohmann::json stored = server.Tenant(kBook).DataSet("messageBoards").back();
    EXPECT_EQ(stored["messageBoardSubject"], "盘点通知");
    EXPECT_EQ(stored["messageBoardSender"], "总部甲");
    EXPECT_EQ(stored["appUserNum"], 5);
    // Two recipients give two copies, each with the name of the receiver's own branch and not of
    // the sender's.
    const nlohmann::json copies = stored["messageBoardDetails"]["list"];
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0]["appUserNum"], 1);
    EXPECT_EQ(copies[0]["messageReceiver"], "张三");
    EXPECT_EQ(copies[0]["messageReceiverBranch"], "十二店");
    EXPECT_EQ(copies[1]["messageReceiverBranch"], "十三店");
    EXPECT_EQ(copies[1]["messageCategory"], "NORMAL");
    // The attachment was uploaded before the message existed; saving the message ties it to the
    // new message's id.
    EXPECT_EQ(server.Tenant(kBook).DataSet("messageAttachments")[0]["messageBoardId"], stored["messageBoardId"]);
    // The request names the category 留言箱 while the stored copy holds NORMAL, so the translation
    // happens on the server's side of the call.
    const nlohmann::json sentCopy = server.JournalOf("BizJsonRPC.saveMessageBoardV2").back().Params[1];
    EXPECT_EQ(sentCopy["messageBoardDetails"]["list"][0]["messageCategory"], "留言箱");

    // A body over 1 MiB of bytes sent is refused; the preview shows the message and sends nothing.
    Pick({1});
    compose.ChooseRecipients();
    compose.SetSubject("大");
    // The plain text is a single character here, so it is the HTML that is measured against the
    // limit.
    compose.SetBody(std::string(1048577, 'x'), "x");
    prompt.Expect(PromptKind::SystemBox, "发送内容大小不能超过1M！").WithCaption("提示");
    EXPECT_FALSE(compose.Send());
    compose.SetBody(std::string(1048576, 'x'), "x");
    compose.Preview();
    EXPECT_EQ(previewed, "大");
    // The two calls are the failed and the successful send above; the oversized body and the
    // preview added none.
    EXPECT_EQ(Calls("BizJsonRPC.saveMessageBoardV2"), 2u);
    EXPECT_TRUE(prompt.AllAnswered());
}

// Checks the requests rather than the rows: which dates, categories and filters each folder sends,
// and which controls it offers.
TEST_F(MessageCentreTest, FolderRefreshAsksEachFolderItsOwnWay)
{
    TMessageCentreModel &c = Centre();
    // Reads the journal afresh at each use, so it gives the newest folder request and not the one
    // seen when the lambda was made.
    const auto query = [&] { return server.JournalOf("MessageBoardRPC.findMessageBoardDetails").back().Params[0]; };
    nlohmann::json inbox = query();
    // The default range runs over whole days: with the clock on 2026-12-17 it starts at 00:00 on
    // 2026-11-17 and ends at 23:59:59.999 today.
    EXPECT_EQ(inbox["dateFrom"]["time"], LocalMillis(core::DateOf(clock->Now() - 30.0)));
    EXPECT_EQ(inbox["dateTo"]["time"], LocalMillis(core::DateOf(clock->Now()) + core::EncodeTime(23, 59, 59, 999).Value()));

    TFolderPageModel &page = c.Folder(TCentrePage::Inbox);
    EXPECT_TRUE(page.FilterVisible());
    EXPECT_FALSE(page.DatesVisible());
    // A search text lifts the date limit, so older messages are found too, and it is sent without
    // its outer blanks.
    page.Condition = " 盘点 ";
    page.Refresh();
    EXPECT_FALSE(query().contains("dateFrom"));
    EXPECT_EQ(query()["queryField"], "盘点");

    // The branch filter: an empty entry first; a branch lists its users as senders.
    EXPECT_EQ(page.BranchItems().front(), "");
    EXPECT_EQ(page.BranchItems()[1], "12|十二店");
    page.ChooseBranchItem(1);
    EXPECT_EQ(page.SenderItems(), (std::vector<std::string>{"张三", "李四"}));
    // The position counts within the sender list, which has no empty first entry, unlike the
    // branches: 1 is 李四, whose user number 2 goes into the request.
    page.ChooseSender(1);
    page.Refresh();
    EXPECT_EQ(query()["sendUserNum"], 2);

    // What a folder page offers: the date range, the filter, the move to the favourites, and
    // whether its deletion is final.
    struct Layout
    {
        TCentrePage page;
        bool dates, filter, favourites, forGood;
    };
    for (const Layout &l : {Layout{TCentrePage::Deleted, true, false, false, true},
                            Layout{TCentrePage::Favourites, false, false, false, false},
                            Layout{TCentrePage::All, true, true, true, false},
                            Layout{TCentrePage::System, false, true, true, false}}) {
        TFolderPageModel &folder = c.Folder(l.page);
        EXPECT_EQ(folder.DatesVisible(), l.dates) << folder.Folder();
        EXPECT_EQ(folder.FilterVisible(), l.filter) << folder.Folder();
        EXPECT_EQ(folder.FavouriteVisible(), l.favourites) << folder.Folder();
        EXPECT_EQ(folder.DeletesForGood(), l.forGood) << folder.Folder();
    }
    c.ShowPage(TCentrePage::Deleted);
    EXPECT_EQ(query()["dateFrom"]["time"], LocalMillis(core::EncodeDate(2026, 11, 17)));
    EXPECT_EQ(query()["messageCategorys"]["list"][0]["value"], "DELETE");
    c.ShowPage(TCentrePage::Favourites);
    EXPECT_FALSE(query().contains("dateFrom"));
    // This page spans several folders in one request, so the category list has three entries where
    // the deleted folder's starts with its single DELETE.
    c.ShowPage(TCentrePage::All);
    EXPECT_EQ(query()["messageCategorys"]["list"].size(), 3u);
}

// Takes three messages from the inbox to the favourites, two of them on to the deleted folder, and
// purges those. The rows left at each stop, 0, 1 and 2, show that deleting outside the deleted
// folder is only a move.
TEST_F(MessageCentreTest, TickedRowsMoveBetweenFolders)
{
    // An hour before the test clock's 09:30, hence the 08:30 below; a message of the same day
    // shows its time without the date.
    for (const char *id : {"M1", "M2", "M3"})
        AddMessage(id, std::string("主题") + id, "内容", 1, NowMs() - 3600000);
    TMessageCentreModel &c = Centre();
    TFolderPageModel &inbox = c.Folder(TCentrePage::Inbox);
    ASSERT_EQ(inbox.Rows().size(), 3u);
    EXPECT_EQ(inbox.Rows()[0].Subject, "<font color=\"Black\">主题M1</font>");
    EXPECT_EQ(inbox.Rows()[0].Time, "08:30");

    prompt.Expect(PromptKind::SystemBox, "请选择需要收藏的留言！").WithCaption("提示");
    inbox.MoveToFavourites();
    inbox.TickAll();
    prompt.Expect(PromptKind::SystemBox, "已成功迁移[3]封留言到收藏夹").WithCaption("提示");
    inbox.MoveToFavourites();
    EXPECT_TRUE(inbox.Rows().empty());

    c.ShowPage(TCentrePage::Favourites);
    TFolderPageModel &favourites = c.Folder(TCentrePage::Favourites);
    ASSERT_EQ(favourites.Rows().size(), 3u);
    favourites.Tick(0, true);
    favourites.Tick(2, true);
    favourites.Delete();
    EXPECT_EQ(favourites.Rows().size(), 1u);

    c.ShowPage(TCentrePage::Deleted);
    TFolderPageModel &deleted = c.Folder(TCentrePage::Deleted);
    ASSERT_EQ(deleted.Rows().size(), 2u);
    // Remembers the count so that a deletion with nothing ticked can be shown to send no request.
    const std::size_t moves = Calls("MessageBoardRPC.updateMessageDetailsCategory");
    prompt.Expect(PromptKind::SystemBox, "请选择需要永久删除的留言！").WithCaption("提示");
    deleted.Delete();
    EXPECT_EQ(Calls("MessageBoardRPC.updateMessageDetailsCategory"), moves);
    deleted.TickAll();
    deleted.Delete();
    // The final deletion uses the same server call as a move. The messages are already in the
    // DELETE category, and naming it again for them is what purges them.
    const nlohmann::json purge = server.JournalOf("MessageBoardRPC.updateMessageDetailsCategory").back().Params[0];
    EXPECT_EQ(purge["messageCategory"], "DELETE");
    EXPECT_EQ(purge["messageBoardDetailKeyList"]["list"].size(), 2u);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(MessageCentreTest, OpeningAnUnreadMessageMarksItsRowRead)
{
    AddMessage("M1", "一", "内容", 1, NowMs() - 60000);
    AddMessage("M2", "二", "内容", 1, NowMs() - 120000);
    TFolderPageModel &inbox = Centre().Folder(TCentrePage::Inbox);
    ASSERT_EQ(inbox.Rows().size(), 2u);
    // Ticking is only a selection, so the rows stay unread until they are opened.
    inbox.TickUnread();
    EXPECT_TRUE(inbox.Rows()[0].Ticked && inbox.Rows()[1].Ticked);
    EXPECT_FALSE(inbox.Rows()[0].Read);

    inbox.Open(0);
    EXPECT_EQ(opened, std::vector<std::string>{"M1"});
    EXPECT_TRUE(inbox.Rows()[0].Read);
    // The received copy behind the row is updated along with the row, since later steps decide
    // from it whether the message was read.
    EXPECT_TRUE(IsMessageRead(*inbox.Received(0)->PeekAMessageBoardDetail()));
    // Selecting by state replaces the earlier ticks: row 1 was ticked as unread and loses its tick
    // here.
    inbox.TickRead();
    EXPECT_TRUE(inbox.Rows()[0].Ticked);
    EXPECT_FALSE(inbox.Rows()[1].Ticked);

    // When the server cannot store the reading time the row stays unread, so the screen does not
    // claim more than the server knows.
    server.PlanFault("MessageBoardRPC.updateMessageDetailReadTime", TenantFault{TenantFault::Kind::ErrorWithCode, 5, "断开"});
    prompt.Expect(PromptKind::SystemBox, "5 : 断开").WithCaption("错误");
    inbox.Open(1);
    EXPECT_FALSE(inbox.Rows()[1].Read);

    // A copy already read is not marked again.
    const std::size_t marks = Calls("MessageBoardRPC.updateMessageDetailReadTime");
    inbox.Open(0);
    EXPECT_EQ(Calls("MessageBoardRPC.updateMessageDetailReadTime"), marks);
    EXPECT_TRUE(prompt.AllAnswered());
}

// One message with three copies, of which the second is read, is seen first as a single row, then
// with its copies, then reduced by the read filter.
TEST_F(MessageCentreTest, SentBoxListsCopiesThroughTheReadFilters)
{
    AddMessage("S1", "盘点", "内容", 3, NowMs() - 60000, 5);
    nlohmann::json messages = server.Tenant(kBook).DataSet("messageBoards");
    messages[0]["messageBoardDetails"]["list"][1]["messageReadTime"] = {{"time", NowMs() - 1000}};
    messages[0]["messageBoardDetails"]["list"][1]["messageReceiverBranch"] = "十二店";
    // `messages` is a copy of the server's data, so the changes count only once they are set back,
    // and this must happen before the page is loaded.
    server.Tenant(kBook).SetDataSet("messageBoards", messages);

    TMessageCentreModel &c = Centre();
    c.ShowPage(TCentrePage::Sent);
    TSentBoxModel &sent = c.SentBox();
    EXPECT_TRUE(sent.PinVisible());
    ASSERT_EQ(sent.Rows().size(), 1u);
    EXPECT_EQ(sent.Rows()[0].People, "收件人：用户1...");
    sent.SetShowDetails(true);
    // One row for the message and one for each of its three copies; bold marks a copy that is
    // still unread.
    ASSERT_EQ(sent.Rows().size(), 4u);
    EXPECT_EQ(sent.Rows()[1].People, "     用户1");
    EXPECT_TRUE(sent.Rows()[1].Bold);
    // The message's own row stays as the head of the group, and of the three copies only the one
    // with a reading time remains: 1 + 1 = 2.
    sent.SetShowRead(false);
    ASSERT_EQ(sent.Rows().size(), 2u) << "only read copies";
    EXPECT_EQ(sent.Rows()[1].People, "     用户2");
    EXPECT_EQ(sent.Rows()[1].Subject, "十二店");
    EXPECT_EQ(sent.Rows()[1].Time, "2026-12-17 09:29");
    EXPECT_FALSE(sent.Rows()[1].Bold);

    // The mark goes inside the colour tag in front of the subject, and the same change is sent to
    // the server with the message's id.
    sent.SetPinned(0, true);
    EXPECT_EQ(sent.Rows()[0].Subject, "<font color=\"Black\">【置顶】盘点</font>");
    EXPECT_EQ(LastParams("BizJsonRPC.updateMessageBoardTopTag"), "[\"" + std::string(kBook) + "\",\"S1\",true]");

    // Builds a new centre, which ends the life of `c` and `sent`; nothing may use them after this
    // line.
    EXPECT_FALSE(Centre(12).SentBox().PinVisible());
}

// Runs the round trip of the receivers' setting: contacting the centre fails while none are
// stored, the choice is saved as a resource of the book, and the next contact reads it back as
// recipients.
TEST_F(MessageCentreTest, TheCentreReceiversAreContactedAndChosenByAdminAtTheHeadOffice)
{
    TMessageCentreModel &c = Centre();
    EXPECT_TRUE(c.SetReceiversVisible());
    prompt.Expect(PromptKind::SystemBox, "中心未设置信息接收人，请联系管理员！").WithCaption("提示");
    // With no receivers stored the page must not change, or the user would face a message without
    // an addressee.
    c.Choose("联系中心");
    EXPECT_EQ(c.Page(), TCentrePage::Inbox);

    Pick({1, 4});
    c.Choose("设置中心接收人");
    EXPECT_EQ(pickerBranch, 99);
    const nlohmann::json resources = server.Tenant(kBook).DataSet("bookResources");
    ASSERT_EQ(resources.size(), 1u);
    EXPECT_EQ(resources[0]["bookResourceName"], "中心留言接收员");
    EXPECT_EQ(resources[0]["bookCode"], kBook);

    c.Choose("联系中心");
    EXPECT_EQ(c.Page(), TCentrePage::Compose);
    EXPECT_EQ(c.Compose().RecipientsText(), "\"张三\"<A01>,\"赵六\"<C01>,");

    // Both conditions are needed: the first centre has the right branch but another user, the
    // second the right user but another branch.
    EXPECT_FALSE(Centre(99, "cashier").SetReceiversVisible());
    EXPECT_FALSE(Centre(12, "admin").SetReceiversVisible());
    EXPECT_TRUE(prompt.AllAnswered());
}

// Covers a known sender, an unknown one, and a body with a rich document; each new answer replaces
// the compose page's previous content.
TEST_F(MessageCentreTest, AnAnswerQuotesTheMessageAndWritesBackToItsSender)
{
    AddMessage("M1", "盘点", "明天<盘点>", 1, NowMs() - 60000, 1);
    // No user has the number 77, so this message has nobody to answer to.
    AddMessage("M2", "未知", "<p>第一段</p>", 1, NowMs() - 120000, 77);
    TMessageCentreModel &c = Centre();
    TFolderPageModel &inbox = c.Folder(TCentrePage::Inbox);
    replyFromReader = true;
    inbox.Open(0);
    EXPECT_EQ(c.Page(), TCentrePage::Compose);
    TComposeModel &compose = c.Compose();
    EXPECT_EQ(compose.ReplyToId(), "M1");
    EXPECT_EQ(compose.Subject(), "RE:盘点");
    EXPECT_EQ(compose.RecipientsText(), "\"张三\"<A01>,");
    // Ten line breaks leave room for the answer above the quote. A TDateTime counts in days, so
    // the minute is subtracted as 60000 / 86400000.
    const std::string quote = std::string(10, '\n') + TComposeModel::kQuoteRule + "\n发件人：张三<A01>\n发送时间："
                              + core::FormatDateTime("yyyy-mm-dd hh:nn:ss", clock->Now() - 60000.0 / 86400000.0)
                              + "\n主题：盘点\n";
    EXPECT_EQ(compose.BodyPlain(), quote + "\n明天<盘点>");
    EXPECT_THAT(compose.BodyHtml(), HasSubstr("明天&lt;盘点&gt;"));

    inbox.Open(1);
    EXPECT_EQ(compose.Recipients().Count(), 0);
    // For an unknown sender the sender's line stays empty, which gives the two line breaks in a
    // row before the sending time.
    EXPECT_THAT(compose.BodyPlain(), HasSubstr(std::string(TComposeModel::kQuoteRule) + "\n\n发送时间："));
    EXPECT_THAT(compose.BodyPlain(), ::testing::EndsWith("\n第一段")) << "HTML content shown as its text";

    // A rich body keeps its document, the quote at its start.
    nlohmann::json messages = server.Tenant(kBook).DataSet("messageBoards");
    messages[0]["messageBoardRichContentStr"] = core::EncodeBase64Str("<html><body><p>富文本</p></body></html>");
    // The inbox was loaded before this change, so the rich text can appear in the answer only
    // because the body is read from the server later than the row.
    server.Tenant(kBook).SetDataSet("messageBoards", messages);
    inbox.Open(0);
    // The quote has to go inside the body element, in front of the original paragraphs; put before
    // the document it would break its structure.
    EXPECT_THAT(compose.BodyHtml(), HasSubstr("<body><p><br /></p>"));
    EXPECT_THAT(compose.BodyHtml(), HasSubstr("主题：盘点</p><p><br /></p><p>富文本</p></body>"));
}

} // namespace
} // namespace shell::messages

namespace shell::messages {
namespace {

//! The messages tile of the running till: the centre registered with the application context,
//! wired to the main window and the host, over the tenant server on loopback.
TEST_F(MessageCentreTest, TheMessagesTileOpensTheCentreWhoseMessagesReachOtherUsers)
{
    // Added before the tile is pressed, so it is in the inbox on entry and can be answered at the
    // end.
    AddMessage("M1", "通知", "明天盘点", 1, NowMs() - 60000, 1);
    TMessageCentreModel registered;
    app.RegisterFrame(&registered);
    app.IsOnline = true;
    params::TSessionState &session = app.Session();
    session.Book = kBook;
    session.Branch = 99;
    session.Lists = &Lists(99);
    auto me = std::make_unique<model::TAppUser>();
    me->AppUserNum = 5;
    me->AppUserCode = "H01";
    me->AppUserName = "总部甲";
    me->BranchNum = 99;
    app.SetActiveAppUser(std::move(me));

    TMainWindowEnv window;
    window.Context = &app;
    window.Session = &session;
    window.Prompt = &prompt;
    window.Clock = clock;
    TMainWindowModel main(std::move(window));
    WireMessageCentre(main, host, app, &prompt, clock);
    Pick({2});
    // Set after the wiring so that it takes the place of the real picker; the rest of the
    // environment is left as the wiring made it.
    registered.Env().SelectUsers = [this](const model::TAppUserArray *, std::unique_ptr<model::TAppUserArray> &chosen) {
        chosen = model::CloneOf(pick);
        return true;
    };

    main.PressKey("6");
    ASSERT_EQ(main.ActivePage(), kPosPage);
    EXPECT_EQ(main.HostedFrame(), &registered);
    EXPECT_EQ(registered.Page(), TCentrePage::Inbox);
    ASSERT_EQ(registered.Folder(TCentrePage::Inbox).Rows().size(), 1u);
    EXPECT_EQ(registered.Folder(TCentrePage::Inbox).Rows()[0].Sender, "店长");
    EXPECT_FALSE(registered.SetReceiversVisible()) << "not admin";

    registered.Choose("撰写留言");
    TComposeModel &compose = registered.Compose();
    compose.ChooseRecipients();
    compose.SetSubject("到货");
    compose.SetBody(PlainTextToHtml("下午到货"), "下午到货");
    prompt.Expect(PromptKind::SystemBox, "发送完成！");
    ASSERT_TRUE(compose.Send());
    // Reads the inbox as the recipient would, with only the user number set, which proves that the
    // message arrived and not merely that it was sent.
    model::TAppUser second;
    second.AppUserNum = 2;
    const auto inbox = remote.FindFolderMessages(second, kInboxFolder, {}, clock->Now(), "", 0);
    ASSERT_EQ(inbox->Count(), 1);
    EXPECT_EQ(inbox->GetItems(0)->PeekAMessageBoard()->MessageBoardSubject, "到货");
    EXPECT_EQ(inbox->GetItems(0)->PeekAMessageBoardDetail()->MessageReceiverBranch, "十二店");

    // The exit goes back to the tiles; the host's message board (the pager's answer) comes
    // back to the compose page.
    registered.Exit();
    EXPECT_EQ(main.ActivePage(), kTilePage);
    ASSERT_TRUE(host->ShowMessageBoard(*registered.Folder(TCentrePage::Inbox).Received(0)));
    EXPECT_EQ(main.ActivePage(), kPosPage);
    EXPECT_EQ(registered.Page(), TCentrePage::Compose);
    EXPECT_EQ(compose.Subject(), "RE:通知");
    EXPECT_EQ(compose.RecipientsText(), "\"张三\"<A01>,");

    // `registered` and `main` are locals while `app` and `host` belong to the fixture, so the
    // links must be cut before the test ends. Afterwards the host's call finds no centre and
    // returns false.
    UnwireMessageCentre(app, host);
    EXPECT_FALSE(host->ShowMessageBoard(*registered.Folder(TCentrePage::Inbox).Received(0)));
    EXPECT_FALSE(HasFeatureEntry(feature::kMessageCentre));
}

} // namespace
} // namespace shell::messages

namespace shell::messages {
namespace {

TEST_F(MessageCentreTest, TheFolderPageShowsUnreadRowsBoldOnWhiteAndReadOnesOnGrey)
{
    // Qt needs its application object before the first widget is constructed.
    uitest::EnsureApp();
    AddMessage("M1", "一", "内容", 1, NowMs() - 60000);
    AddMessage("M2", "二", "内容", 1, NowMs() - 120000);
    TFolderPageModel &inbox = Centre().Folder(TCentrePage::Inbox);
    // Opened before the view exists, so the first drawing already has one unread and one read row.
    inbox.Open(1);
    TFolderPageView view(inbox);
    QTableWidget *grid = view.Grid();
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_TRUE(grid->item(0, 1)->font().bold());
    EXPECT_EQ(grid->item(0, 1)->background().color(), QColor(Qt::white));
    EXPECT_FALSE(grid->item(1, 1)->font().bold());
    EXPECT_NE(grid->item(1, 1)->background().color(), QColor(Qt::white));
    EXPECT_FALSE(grid->item(1, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(grid->item(1, 0)->flags() & Qt::ItemIsUserCheckable);
    // The view is never shown, so plain visibility would be false for every panel; asking relative
    // to the view tells whether the panel itself was hidden.
    EXPECT_FALSE(view.DatePanel()->isVisibleTo(&view));
    EXPECT_TRUE(view.FilterPanel()->isVisibleTo(&view));

    view.Button("未读")->click();
    EXPECT_EQ(grid->item(0, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(grid->item(1, 0)->checkState(), Qt::Unchecked);
    // Works against the previous direction: a tick set in the grid must reach the model, which
    // acts on its own rows.
    grid->item(1, 0)->setCheckState(Qt::Checked);
    EXPECT_TRUE(inbox.Rows()[1].Ticked);

    inbox.Open(0);
    EXPECT_FALSE(grid->item(0, 1)->font().bold()) << "redrawn once marked read";
    // The callback leads to `view`, which is destroyed at the end of this body, while the page
    // lives on in the fixture's centre; a later change would otherwise call into a dead view.
    inbox.Changed = nullptr;
}

} // namespace
} // namespace shell::messages

namespace shell::messages {
namespace {

TEST_F(MessageCentreTest, TheFrameHidesTheReceiversEntryLeavesOnF12AndLinksTypedAddresses)
{
    uitest::EnsureApp();
    TMessageCentreModel &c = Centre(99, "cashier");
    bool left = false;
    c.Env().BackToTiles = [&] { left = true; };
    TMessageCentreView view(c);
    QListWidget *first = view.FirstGroup();
    ASSERT_EQ(first->count(), 3);
    // The entry is hidden rather than removed, so the list still counts three and the positions of
    // the others do not depend on the user.
    EXPECT_TRUE(first->item(2)->isHidden());
    EXPECT_FALSE(first->item(1)->isHidden());
    EXPECT_EQ(view.Pages()->currentWidget()->objectName().toStdString(), "FmeReceiveMessage");

    c.Choose("撰写留言");
    auto *compose = view.Pages()->currentWidget()->findChild<TMessageBodyEditor *>();
    ASSERT_NE(compose, nullptr);
    compose->insertPlainText("见 ");
    // The address is typed key by key, and the Return after it ends the word; the surrounding text
    // is inserted directly. The link appears in the HTML only, while the plain text keeps what was
    // typed.
    QTest::keyClicks(compose, "https://example.test/a");
    QTest::keyClick(compose, Qt::Key_Return);
    compose->insertPlainText("谢谢");
    EXPECT_THAT(c.Compose().BodyHtml(), HasSubstr("href=\"https://example.test/a\""));
    EXPECT_EQ(c.Compose().BodyPlain(), "见 https://example.test/a\n谢谢");

    QTest::keyClick(&view, Qt::Key_F12);
    EXPECT_TRUE(left);
}

} // namespace
} // namespace shell::messages
