// The login window offscreen over its model on the real database: the digit keys reach the
// edit that has the focus, F1 and F2 switch the business day, Enter in the password edit logs
// in, Esc closes with Cancel, and the small and the 1920 x 1080 layouts render.
#include "shell/views/LoginView.h"

#include "LoginFixture.h"
#include "UiTestApp.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace shell::logintest {
namespace {

//! The shared offscreen application with the CJK font, so the pictures show real glyphs.
void App()
{
    uitest::EnsureApp();
}

class LoginViewTest : public LoginModelTest
{
};

TEST_F(LoginViewTest, KeysReachTheModelAndTheDialogEndsWithOkOrCancel)
{
    App();
    AddShift("20240305", 9, false);
    TLoginModel model(Environment());
    TLoginView view(model, 1024, 768);
    view.show();
    QApplication::processEvents();
    auto *user = view.findChild<QLineEdit *>("edtUser");
    auto *password = view.findChild<QLineEdit *>("edtPwd");
    auto *newDay = view.findChild<QRadioButton *>("rdoNewDay");
    auto *activeDay = view.findChild<QRadioButton *>("rdoActiveDay");
    ASSERT_TRUE(user && password && newDay && activeDay);
    EXPECT_EQ(view.findChild<QLabel *>("lblVersion")->text(), "20251111");
    EXPECT_EQ(view.findChild<QComboBox *>("cbbBusinessUnit")->currentText(), "2024-03-05");
    EXPECT_FALSE(user->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_FALSE(view.findChild<QToolButton *>("imgSet")->isVisible());

    // the digit keys go to the edit that has the focus and leave it there
    view.activateWindow();
    user->setFocus();
    view.findChild<QToolButton *>("img1")->click();
    view.findChild<QToolButton *>("img10")->click();
    password->setFocus();
    view.findChild<QToolButton *>("img7")->click();
    EXPECT_EQ(user->text(), "10");
    EXPECT_EQ(password->text(), "7");
    view.findChild<QToolButton *>("imgClear")->click();
    EXPECT_EQ(user->text(), "");
    EXPECT_EQ(password->text(), "");

    // F1 and F2
    QTest::keyClick(&view, Qt::Key_F1);
    EXPECT_TRUE(newDay->isChecked());
    EXPECT_FALSE(activeDay->isChecked());
    QTest::keyClick(&view, Qt::Key_F2);
    EXPECT_TRUE(activeDay->isChecked());
    EXPECT_FALSE(newDay->isChecked());

    // Enter in the password edit logs in
    user->setText("c1");
    password->setText("Abc");
    password->setFocus();
    QTest::keyClick(password, Qt::Key_Return);
    EXPECT_EQ(view.result(), QDialog::Accepted);
    EXPECT_EQ(model.Result, LoginResult::Ok);
    ASSERT_TRUE(context->ActiveAppUser());
    EXPECT_EQ(context->ActiveAppUser()->AppUserCode, "c1");

    TLoginModel other(Environment());
    TLoginView second(other, 1024, 768);
    second.show();
    QApplication::processEvents();
    QTest::keyClick(&second, Qt::Key_Escape);
    EXPECT_EQ(second.result(), QDialog::Rejected);
    EXPECT_EQ(other.Result, LoginResult::Cancel);
}

// Enter in the user code moves to the password; Enter in the password logs in once: a refused
// login shows its message once, and the Enter does not go on to the window's login key to try
// again behind the closed message.
TEST_F(LoginViewTest, OneEnterIsOneLogin)
{
    App();
    AddShift("20240305", 9, false);
    TLoginModel model(Environment());
    TLoginView view(model, 1024, 768);
    view.show();
    QApplication::processEvents();
    auto *user = view.findChild<QLineEdit *>("edtUser");
    auto *password = view.findChild<QLineEdit *>("edtPwd");
    ASSERT_TRUE(user && password);
    view.activateWindow();
    user->setFocus();
    QTest::keyClicks(user, QStringLiteral("c1"));
    QTest::keyClick(user, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), password) << "Enter in the user code goes to the password";
    EXPECT_TRUE(prompt.AllAnswered()) << "and logs nobody in";
    password->setText("wrong");
    prompt.Expect(testsupport::PromptKind::Message);
    QTest::keyClick(password, Qt::Key_Return);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_NE(view.result(), QDialog::Accepted);
    EXPECT_FALSE(context->ActiveAppUser());
    // the refused code waits selected in its focused box, the password emptied: the code typed
    // next replaces it instead of being appended to it
    EXPECT_EQ(QApplication::focusWidget(), user);
    EXPECT_EQ(user->selectedText(), "c1");
    EXPECT_EQ(password->text(), "");
    QTest::keyClicks(user, QStringLiteral("c2"));
    EXPECT_EQ(user->text(), "c2");
}

TEST_F(LoginViewTest, TheSmallAndTheLargeLayoutsRender)
{
    App();
    struct Case
    {
        int width;
        int height;
        const char *title;
        const char *background;
        int keySize;
        const char *keyPicture;
        const char *loginPicture;
    };
    const Case cases[] = {
        {800, 600, "Title_Chain_Small", "800X600", 60, "", "Small_Login_On"},
        {1920, 1080, "Title_Chain_Big", "1920X1080", 120, "BIG5", "Big_Login_On"},
        {1366, 768, "Title_Chain", "1366X768", 80, "", ""},
        // no picture of that size: the dialog opens on a plain background
        {1600, 1200, "Title_Chain_Big", "1600X1200", 80, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.background);
        EXPECT_EQ(TLoginView::TitlePicture(c.width, c.height), c.title);
        EXPECT_EQ(TLoginView::BackgroundPicture(c.width, c.height), c.background);
        TLoginModel model(Environment());
        TLoginView view(model, c.width, c.height);
        view.show();
        QApplication::processEvents();
        EXPECT_EQ(view.width(), c.width);
        EXPECT_EQ(view.findChild<QToolButton *>("img5")->width(), c.keySize);
        const bool hasBackground = QFile::exists(QString(":/login/") + c.background);
        EXPECT_EQ(hasBackground, std::string(c.background) != "1600X1200");
        EXPECT_EQ(!view.findChild<QLabel *>("bkgScreen")->pixmap().isNull(), hasBackground);
        const QImage title = view.findChild<QLabel *>("imgTitle")->pixmap().toImage();
        ASSERT_FALSE(title.isNull());
        // the bar carries the program's title: light glyphs over the dark picture
        int light = 0;
        for (int y = 0; y < title.height(); ++y)
            for (int x = 0; x < title.width(); ++x)
                light += qGray(title.pixel(x, y)) > 200 ? 1 : 0;
        EXPECT_GT(light, 20) << "an empty title bar";
        // the keys and buttons of a class draw its pictures, the pressed one on a press
        const auto *key = view.findChild<QToolButton *>("img5");
        EXPECT_EQ(key->property("picture").toString().toStdString(), c.keyPicture);
        if (*c.keyPicture != 0)
            EXPECT_TRUE(key->styleSheet().contains(QString(":/login/") + c.keyPicture));
        else
            EXPECT_TRUE(key->styleSheet().isEmpty());
        const auto *login = view.findChild<QPushButton *>("btnLogin");
        EXPECT_EQ(login->property("picture").toString().toStdString(), c.loginPicture);
        if (*c.loginPicture != 0) {
            const QString down = QString(c.loginPicture).replace("_On", "_Down");
            EXPECT_TRUE(login->styleSheet().contains(":pressed { border-image: url(:/login/" + down));
        }
        // saved under the build tree for a look, and every text of the dialog must show
        uitest::ExpectPicture(view, QString::fromStdString(testsupport::InBuild(SCREENSHOT_DIR)),
                              std::string("login-") + c.background);
    }
    for (const auto &[w, h, name] : {std::tuple{1280, 720, "1366X768"},
                                     std::tuple{1440, 900, "1366X768"},
                                     std::tuple{1536, 864, "1920X1080"},
                                     std::tuple{1024, 600, "1024X600"}})
        EXPECT_EQ(TLoginView::BackgroundPicture(w, h), name);
}

} // namespace
} // namespace shell::logintest
