// The login window shown while the start's work runs behind it (the database's check, its
// opening, the server's check), on a real X server: the keys typed meanwhile, through the X
// server's XTEST extension as a keyboard types them, wait while the work runs and then reach the
// login in the order they were typed; the login's days are read only after the work, and a
// work that ends the start closes the window.
//
// The cases run in a child of this binary on its own Xvfb (skipped where Xvfb is missing).
#include "shell/views/LoginView.h"

#include "LoginFixture.h"
#include "UiTestApp.h"
#include "shell/wiring/MessageLoopWait.h"
#include "support/TempDir.h"
#include "support/XServer.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

namespace shell::logintest {
namespace {

//! Set in the child that runs the cases on the X server.
constexpr const char *kOnXServer = "TILL_LOGIN_ON_X_SERVER";

bool OnXServer()
{
    return std::getenv(kOnXServer) != nullptr;
}

xcb_connection_t *Connection()
{
    return qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

bool Until(const std::function<bool()> &done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

//! The digit keys typed through XTEST, each pressed and released.
void TypeDigits(const std::string &digits)
{
    xcb_connection_t *connection = Connection();
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const xcb_keycode_t first = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t *map = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, first, static_cast<std::uint8_t>(count)), nullptr);
    ASSERT_NE(map, nullptr);
    const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(map);
    for (const char digit : digits) {
        xcb_keycode_t code = 0;
        for (int i = 0; i < count && !code; ++i)
            if (syms[i * map->keysyms_per_keycode] == static_cast<xcb_keysym_t>(digit))
                code = static_cast<xcb_keycode_t>(first + i);
        ASSERT_NE(code, 0) << digit;
        xcb_test_fake_input(connection, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(connection, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }
    std::free(map);
    xcb_flush(connection);
}

//! A property changed on the window after the keys: the X server sends its notice behind them,
//! so once the program has handled the notice, the keys have reached it (and wait).
class TProbe final : public QAbstractNativeEventFilter
{
public:
    explicit TProbe(QWindow &window)
        : m_window(static_cast<xcb_window_t>(window.winId()))
    {
        const char name[] = "TILL_TEST_PROBE";
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            Connection(), xcb_intern_atom(Connection(), 0, sizeof name - 1, name), nullptr);
        m_atom = atom ? atom->atom : XCB_NONE;
        std::free(atom);
        qApp->installNativeEventFilter(this);
    }
    ~TProbe() override { qApp->removeNativeEventFilter(this); }

    void Send() const
    {
        const std::uint32_t value = 1;
        xcb_change_property(Connection(), XCB_PROP_MODE_REPLACE, m_window, m_atom, XCB_ATOM_CARDINAL, 32, 1, &value);
        xcb_flush(Connection());
    }
    bool Seen() const { return m_seen; }

    bool nativeEventFilter(const QByteArray &, void *message, qintptr *) override
    {
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY
            && reinterpret_cast<const xcb_property_notify_event_t *>(event)->atom == m_atom)
            m_seen = true;
        return false;
    }

private:
    xcb_window_t m_window;
    xcb_atom_t m_atom = XCB_NONE;
    bool m_seen = false;
};

class LoginBehindOnXServer : public LoginModelTest
{
protected:
    void SetUp() override
    {
        if (!OnXServer())
            GTEST_SKIP() << "run by LoginBehindXTest.CasesOnXvfb on its own X server";
        LoginModelTest::SetUp();
        uitest::EnsureApp();
    }
};

TEST_F(LoginBehindOnXServer, KeysTypedWhileTheStartRunsBehindTheWindowReachTheLoginInOrder)
{
    AddShift("20240305", 9, false);
    TLoginModel model(Environment());
    TLoginView view(model, 1024, 768);
    auto *user = view.findChild<QLineEdit *>("edtUser");
    auto *days = view.findChild<QComboBox *>("cbbBusinessUnit");
    ASSERT_TRUE(user && days);
    bool ran = false;
    QString typedWhileBehind = "none";
    int daysWhileBehind = -1;
    view.SetBehind([&] {
        ran = true;
        view.activateWindow();
        // the keys typed while the work waits for its worker (the check's wait)
        TypeDigits("4071");
        TProbe probe(*view.windowHandle());
        probe.Send();
        WaitUntilWithMessageLoop([&probe] { return probe.Seen(); });
        typedWhileBehind = user->text();
        daysWhileBehind = days->count();
        return true;
    });
    view.show();
    ASSERT_TRUE(Until([&] { return ran; }));
    EXPECT_EQ(typedWhileBehind, "") << "the keys wait for the login";
    EXPECT_EQ(daysWhileBehind, 0) << "the login reads its days once the work is done";
    ASSERT_TRUE(Until([&] { return user->text() == "4071"; })) << user->text().toStdString();
    EXPECT_EQ(days->currentText(), "2024-03-05");
    view.reject();
}

TEST_F(LoginBehindOnXServer, AWorkThatEndsTheStartClosesTheWindowWithoutALogin)
{
    TLoginModel model(Environment());
    TLoginView view(model, 1024, 768);
    view.SetBehind([] { return false; });
    view.show();
    ASSERT_TRUE(Until([&] { return !view.isVisible(); }));
    EXPECT_EQ(view.result(), QDialog::Rejected);
    EXPECT_EQ(model.Result, LoginResult::None);
}

TEST(LoginBehindXTest, CasesOnXvfb)
{
    if (OnXServer())
        GTEST_SKIP() << "the child on the X server";
    const testsupport::TempDir dir;
    const testsupport::TXServerChild child =
        testsupport::RunSelfOnXServer("1366x768x24", dir.Path().string(), "LoginBehindOnXServer.*", kOnXServer);
    if (!child.HasXvfb)
        GTEST_SKIP() << testsupport::kNoXvfb;
    EXPECT_TRUE(child.PassedAll(2));
}

} // namespace
} // namespace shell::logintest
