/*
 * Puts real Qt widgets on top of the message models and checks that both sides agree. The reader
 * dialog is fed hostile and plain bodies, and the server's journal shows whether rendering caused
 * any request. The picker dialog is filled from cached branches and users, and ticks made in its
 * grid are read back through the model. Each dialog refers to a model that is declared before it
 * and so outlives it.
 */
#include "MessageFixture.h"

#include "UiTestApp.h"
#include "params/session/OrgServiceFactory.h"
#include "shell/messages/views/MessageWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace shell::messages {
namespace {

class MessageWindowsTest : public testing::MessageFixture
{
protected:
    // Qt widgets need an application object, so it is ensured here, before any test body builds a
    // dialog.
    MessageWindowsTest() { uitest::EnsureApp(); }
};

TEST_F(MessageWindowsTest, HtmlBodiesRunNothingAndFetchNothing)
{
    // The image and stylesheet point at the test server itself, so that a fetch would leave a
    // trace in its journal.
    const std::string serverUrl = "http://127.0.0.1:" + std::to_string(center.Port());
    struct Case
    {
        std::string content;
        bool html;
    };
    // The second body contains "<b" but no complete tag, so it has to be shown as plain text, with
    // the bracket intact.
    const Case cases[] = {
        {"<p>你好</p><img src=\"" + serverUrl + "/x.png\"><script>document.title='ran'</script>"
         "<link rel=\"stylesheet\" href=\"" + serverUrl + "/s.css\">",
         true},
        {"只是文字 <b 不是标签", false},
    };
    for (const Case &c : cases) {
        model::TMessageBoard message;
        message.MessageBoardContent = c.content;
        TMessageReaderModel model(Env(), nullptr, &message, TReaderMode::Preview);
        ASSERT_TRUE(model.Open());
        TMessageReaderDialog dialog(model, {});
        dialog.show();
        // Lets layout and pending resource requests run; without it the checks could pass just
        // because nothing had happened yet.
        QApplication::processEvents();
        EXPECT_EQ(dialog.Body()->HtmlShown(), c.html) << c.content;
        if (c.html) {
            EXPECT_TRUE(dialog.Body()->Html()->toPlainText().contains(QStringLiteral("你好")));
            EXPECT_FALSE(dialog.Body()->Html()->toPlainText().contains(QStringLiteral("ran")));
            EXPECT_FALSE(dialog.Body()->Html()->Refused().isEmpty());
            // A link opens only after the cashier agrees to its address; other schemes never.
            prompt.Expect(testsupport::PromptKind::Confirm, "确定要打开链接吗？\nhttp://example.invalid/a").Answer(false);
            // Emitting the signal stands in for a click. The prompt declines, so no browser opens
            // during the test.
            emit dialog.Body()->Html()->anchorClicked(QUrl(QStringLiteral("http://example.invalid/a")));
            // No prompt is scripted for this one, as the scheme is refused without asking.
            emit dialog.Body()->Html()->anchorClicked(QUrl(QStringLiteral("javascript:alert(1)")));
            EXPECT_TRUE(prompt.AllAnswered());
        } else {
            EXPECT_EQ(dialog.Body()->Plain()->toPlainText().toStdString(), c.content);
        }
        // Checked while the dialog is open: the children of a closed dialog report invisible in
        // any case.
        EXPECT_FALSE(dialog.ReplyButton()->isVisible());
        dialog.close();
    }
    EXPECT_TRUE(server.Journal().empty()) << "nothing was fetched from the server";
}

TEST_F(MessageWindowsTest, ThePickerShowsItsTreeAndTicks)
{
    auto branches = std::make_unique<model::TBranchArray>();
    for (int num : {12, 99, 13}) {
        model::TBranch *b = branches->Add();
        b->BookCode = services::rpc::testing::kBook;
        b->BranchNum = num;
        b->BranchName = "店" + std::to_string(num);
        b->BranchActived = true;
    }
    auto users = std::make_unique<model::TAppUserArray>();
    for (int num : {1, 2}) {
        model::TAppUser *u = users->Add();
        u->AppUserNum = num;
        u->AppUserCode = "U" + std::to_string(num);
        u->AppUserName = "用户" + std::to_string(num);
        u->BranchNum = 12;
        auto state = std::make_unique<model::TState>();
        state->Code = 1;
        u->SetAppUserState(std::move(state));
    }
    host->CacheContext().AddCache(params::cachekey::Branch, std::move(branches), -1, -1);
    host->CacheContext().AddCache(params::cachekey::AppUser, std::move(users), -1, -1);
    // An empty group list leaves till 12 with no query links, so the tree holds 12 and 99 but not
    // 13.
    host->CacheContext().AddCache(params::cachekey::BranchGroup, std::make_unique<model::TBranchGroupArray>(), -1, -1);
    TUserPickerModel model(Lists(12), services::rpc::testing::kBook, 12, nullptr, nullptr);
    TUserPickerDialog dialog(model, {});
    QTreeWidgetItem *root = dialog.Tree()->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0).toStdString(), "所有分店");
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(0)->text(0).toStdString(), "12|店12");
    EXPECT_EQ(root->child(1)->text(0).toStdString(), "99|店99");
    EXPECT_EQ(dialog.Tree()->currentItem(), root->child(0));
    ASSERT_EQ(dialog.Grid()->rowCount(), 2);
    // Column 0 carries the tick and column 2 the quoted name with the user's code.
    EXPECT_EQ(dialog.Grid()->item(1, 2)->text().toStdString(), "\"用户2\"<U2>");

    // The tick is set in the grid but confirmed on the model, so this covers the way from the view
    // to the model.
    dialog.Grid()->item(1, 0)->setCheckState(Qt::Checked);
    auto chosen = model.Confirm();
    ASSERT_EQ(chosen->Count(), 1);
    EXPECT_EQ(chosen->GetItems(0)->AppUserCode, "U2");
    dialog.OnlineOnly()->setChecked(true);
    EXPECT_EQ(dialog.Grid()->rowCount(), 0);

    // Cancelled: false and no selection, whatever was preselected.
    model::TAppUserArray preselected;
    preselected.Add()->AppUserNum = 1;
    // Starts out non-null, so the null afterwards shows that cancelling cleared it.
    auto selection = std::make_unique<model::TAppUserArray>();
    // SelectUsers blocks in its modal loop, so the closing has to be queued first; it runs once
    // that loop handles events.
    QTimer::singleShot(0, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    // Uses the existing lists directly: calling Lists again would destroy those the open dialog's
    // model was built on.
    EXPECT_FALSE(SelectUsers(*lists, services::rpc::testing::kBook, 12, &preselected, selection));
    EXPECT_EQ(selection, nullptr);
}

} // namespace
} // namespace shell::messages
