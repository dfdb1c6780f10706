// Keys typed ahead of a window on a real X server. The X server sends a key to the window that
// has its keyboard; the quick cash window opened by "+" gets it only once it is mapped, and the
// Enter typed 1 ms after the "+" came to the main window, which the new window already blocked:
// the toolkit dropped it there, and the sale waited for a second Enter. Here the keys are typed
// through the X server's XTEST extension, as a keyboard types them, into a till application on
// Xvfb through Qt's xcb platform: each sale's Enter settles its own sale, and a key the till
// translates itself means what the toolkit makes of the same key.
//
// The login hands the keys typed after its Enter over to the main window: the tile typed then
// opens the sale screen, and the barcode typed on reaches its input box, not another tile.
//
// The cases run in a child of this binary on its own Xvfb (skipped where Xvfb is missing).
#include "support/TempDir.h"
#include "support/XServer.h"
#include "QuickCashKeys.h"
#include "core/prompt/KeysAfterShow.h"
#include "ui/InputStamps.h"
#include "ui/KeysAhead.h"
#include "ui/NativeKeys.h"
#include "ui/TillApplication.h"
#include "ui/TouchDialog.h"
#include "ui/WindowActivation.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

//! Set in the child that runs the cases on the X server.
constexpr const char *kOnXServer = "TILL_KEYS_ON_X_SERVER";

bool OnXServer()
{
    return std::getenv(kOnXServer) != nullptr;
}

ui::TillApplication &App()
{
    static int argc = 1;
    static char name[] = "test_ui_x";
    static char *argv[] = {name, nullptr};
    static ui::TillApplication app(argc, argv);
    // as in the till: without a window manager, the program gives the keyboard back to the
    // window beneath a window that closes
    static const ui::TWindowActivation activation;
    return app;
}

xcb_connection_t *Connection()
{
    return App().nativeInterface<QNativeInterface::QX11Application>()->connection();
}

//! Processes events until `done` holds or the bound has passed; whether it holds.
bool Until(const std::function<bool()> &done, std::chrono::milliseconds within = std::chrono::milliseconds(30000))
{
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

//! The X server's keyboard: the key code of a key symbol, and keys typed through XTEST.
class TKeyboard
{
public:
    TKeyboard()
    {
        xcb_connection_t *connection = Connection();
        m_context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        m_keymap = xkb_x11_keymap_new_from_device(m_context, connection,
                                                  xkb_x11_get_core_keyboard_device_id(connection),
                                                  XKB_KEYMAP_COMPILE_NO_FLAGS);
    }
    ~TKeyboard()
    {
        xkb_keymap_unref(m_keymap);
        xkb_context_unref(m_context);
    }
    TKeyboard(const TKeyboard &) = delete;
    TKeyboard &operator=(const TKeyboard &) = delete;

    //! The key code whose first level is `keysym` (0: none).
    std::uint8_t Code(xkb_keysym_t keysym) const
    {
        for (xkb_keycode_t code = xkb_keymap_min_keycode(m_keymap); code <= xkb_keymap_max_keycode(m_keymap);
             ++code) {
            const xkb_keysym_t *syms = nullptr;
            if (xkb_keymap_key_get_syms_by_level(m_keymap, code, 0, 0, &syms) > 0 && syms[0] == keysym)
                return static_cast<std::uint8_t>(code);
        }
        return 0;
    }

    //! Presses or releases the key; the X server sends its event once the request reaches it,
    //! a press 1 ms after the key before it (as a scanner or a fast cashier types: the X
    //! server's delay, no wait of the test's own).
    //! `apart`: the press comes that many milliseconds after the key before it (0: in its
    //! millisecond, as a loaded server stamps keys it had to let wait).
    void Key(xkb_keysym_t keysym, bool press, std::uint32_t apart = 1) const
    {
        xcb_test_fake_input(Connection(), press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, Code(keysym), press ? apart : 0,
                            XCB_NONE, 0, 0, 0);
    }
    //! Types the keys one after another (each pressed and released; a key within `held` is held
    //! down over the next one).
    void Type(const std::vector<xkb_keysym_t> &keys, xkb_keysym_t held = XKB_KEY_NoSymbol,
              std::uint32_t apart = 1) const
    {
        for (const xkb_keysym_t keysym : keys) {
            if (keysym == held) {
                Key(keysym, true, apart);
                continue;
            }
            Key(keysym, true, apart);
            Key(keysym, false);
        }
        if (held != XKB_KEY_NoSymbol)
            Key(held, false);
        xcb_flush(Connection());
    }
    //! Waits until the X server has made the events of the keys typed so far.
    static void Sent()
    {
        free(xcb_get_input_focus_reply(Connection(), xcb_get_input_focus(Connection()), nullptr));
    }

private:
    xkb_context *m_context = nullptr;
    xkb_keymap *m_keymap = nullptr;
};

//! The quick cash window: it gives up after a while so that a lost Enter fails the case instead
//! of leaving it waiting.
class TQuickCash final : public uitest::TQuickCashKeys
{
public:
    explicit TQuickCash(QWidget *parent) : TQuickCashKeys(parent)
    {
        QTimer::singleShot(30000, this, [this] { reject(); });
    }
};

//! The sale screen as far as its keys go: the box takes the item's code, "+" opens the quick
//! cash window, and the sale is settled when the window is left with Enter.
class TSaleScreen final : public QWidget
{
public:
    TSaleScreen()
    {
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(Box);
        Box->installEventFilter(this);
        resize(600, 400);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != Box || event->type() != QEvent::KeyPress
            || static_cast<QKeyEvent *>(event)->key() != Qt::Key_Plus)
            return false;
        // the cash key's work: the window it opens takes the keys typed meanwhile
        const ui::TOpeningWindow opening;
        if (WhileOpening)
            WhileOpening();
        TQuickCash cash(this);
        const bool settled = cash.exec() == QDialog::Accepted;
        Sales.push_back((settled ? "settled " : "left ") + Box->text().toStdString());
        Box->clear();
        return true;
    }

    QLineEdit *Box = new QLineEdit;
    std::vector<std::string> Sales;
    //! Run in the cash key's work before its window opens.
    std::function<void()> WhileOpening;
};

//! Whether the X server's keyboard is on `window` (a key typed now reaches it).
bool HasXKeyboard(const QWidget &window)
{
    xcb_get_input_focus_reply_t *reply =
        xcb_get_input_focus_reply(Connection(), xcb_get_input_focus(Connection()), nullptr);
    const bool has = reply && reply->focus == window.winId();
    free(reply);
    return has;
}

//! The sale screen shown over the whole screen, as the till shows it, with the keyboard.
void ShowWithKeyboard(TSaleScreen &screen)
{
    screen.showFullScreen();
    screen.activateWindow();
    screen.Box->setFocus();
    ASSERT_TRUE(Until([&screen] {
        return screen.windowHandle() && screen.windowHandle()->isExposed()
               && QGuiApplication::focusWindow() == screen.windowHandle() && HasXKeyboard(screen);
    }));
}

struct TSaleCase
{
    const char *Name;
    //! The Enter is typed with the sale's other keys, before the "+" is handled (else while
    //! the "+" opens its window).
    bool EnterWithTheOthers;
    //! The Enter is stamped in the millisecond of the "+" (else 1 ms after it).
    bool InThePlusMillisecond = false;
};

class NativeKeysOnXServer : public ::testing::TestWithParam<TSaleCase>
{
protected:
    void SetUp() override
    {
        if (!OnXServer())
            GTEST_SKIP() << "runs on an X server of its own (NativeKeysXTest.CasesOnXvfb)";
        App();
    }
};

TEST_P(NativeKeysOnXServer, EveryCashSaleIsSettledByItsOwnEnterTypedRightAfterThePlus)
{
    TSaleScreen screen;
    ShowWithKeyboard(screen);
    const TKeyboard keyboard;
    const bool enterWithTheOthers = GetParam().EnterWithTheOthers;
    if (!enterWithTheOthers) {
        // the Enter reaches the program while the cash key's work runs: the window is not
        // shown yet, and it is mapped only after
        screen.WhileOpening = [&keyboard] {
            keyboard.Type({XKB_KEY_Return});
            TKeyboard::Sent();
        };
    }
    // three sales, each typed as a scanner or a fast cashier types it: an item's code, "+"
    // and the Enter of the cash, 1 ms apart at most
    const std::vector<std::string> codes{"1", "2", "3"};
    for (std::size_t sale = 0; sale < codes.size(); ++sale) {
        keyboard.Type({static_cast<xkb_keysym_t>(XKB_KEY_0 + (codes[sale][0] - '0')), XKB_KEY_KP_Add});
        if (enterWithTheOthers)
            keyboard.Type({XKB_KEY_Return}, XKB_KEY_NoSymbol, GetParam().InThePlusMillisecond ? 0 : 1);
        const bool done = Until([&screen, sale] { return screen.Sales.size() == sale + 1; }, std::chrono::seconds(30));
        std::string sales;
        for (const std::string &each : screen.Sales)
            sales += each + "; ";
        ASSERT_TRUE(done) << sales << "the box: " << screen.Box->text().toStdString();
        // the till gives the keyboard back to the sale screen once the window has closed
        ASSERT_TRUE(Until([&screen] { return HasXKeyboard(screen); }));
    }
    EXPECT_EQ(screen.Sales, (std::vector<std::string>{"settled 1", "settled 2", "settled 3"}));
    EXPECT_TRUE(screen.Box->text().isEmpty()) << screen.Box->text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Keys, NativeKeysOnXServer,
                         ::testing::Values(TSaleCase{"EnterTypedWithThePlus", true},
                                           TSaleCase{"EnterTypedInThePlusMillisecond", true, true},
                                           TSaleCase{"EnterTypedWhileThePlusOpensItsWindow", false}),
                         [](const ::testing::TestParamInfo<TSaleCase> &info) { return info.param.Name; });

//! The main window as far as its keys go: on the tiles' page a digit is its tile (tile 1 opens
//! the sale screen, the page of the input box, after a progress window; tile 0 would end the
//! till), the box's Enter sells the code typed into it and its "+" opens the quick cash window.
class TMainWindow final : public QWidget
{
public:
    TMainWindow()
    {
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(Box);
        Box->hide();
        Box->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != Box || event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return) {
            Items.push_back(Box->text().toStdString());
            Box->clear();
            return true;
        }
        if (key != Qt::Key_Plus)
            return false;
        // the cash key's work: the window it opens takes the keys typed meanwhile
        const ui::TOpeningWindow opening;
        TQuickCash cash(this);
        Sales.push_back(cash.exec() == QDialog::Accepted ? "settled" : "left");
        return true;
    }

    QLineEdit *Box = new QLineEdit;
    std::vector<std::string> Tiles;
    //! The codes the box's Enter sold.
    std::vector<std::string> Items;
    //! How the cash windows ended.
    std::vector<std::string> Sales;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const QString text = event->text();
        if (Box->isVisible() || text.size() != 1 || !text[0].isDigit())
            return;
        // the tile's work, as the main window runs it: the keys typed meanwhile wait for what
        // it opens
        const ui::TOpeningWindow opening;
        Tiles.push_back(text.toStdString());
        if (text != "1")
            return;
        // the sale screen's opening shows its progress in a window of its own and lets the
        // event loop paint it
        auto progress = std::make_unique<QWidget>(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
        progress->resize(420, 120);
        progress->show();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        TKeyboard::Sent();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        progress.reset();
        Box->show();
        Box->setFocus();
    }
};

//! The login as far as its keys go: the password box's Enter logs in, and the login's work
//! (its calls to the centre) runs while the cashier types on.
class TLogin final : public QWidget
{
public:
    TLogin()
    {
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(Password);
        Password->installEventFilter(this);
        resize(600, 400);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != Password || event->type() != QEvent::KeyPress
            || static_cast<QKeyEvent *>(event)->key() != Qt::Key_Return)
            return false;
        {
            ui::TOpeningWindow opening;
            if (WhileLoggingIn)
                WhileLoggingIn();
            opening.HandOnToNextWindow();
        }
        // what follows the login, before the event loop turns: the keys are handed over to
        // the main window about to be built
        HandOver = ui::TKeysAhead::HandOver();
        return true;
    }

    QLineEdit *Password = new QLineEdit;
    std::function<void()> WhileLoggingIn;
    ui::TKeysAhead *HandOver = nullptr;
};

TEST_F(NativeKeysOnXServer, KeysTypedRightAfterTheLoginReachTheSaleScreenItsFirstTileOpens)
{
    const TKeyboard keyboard;
    // the item's code, its Enter, and the cash key with the Enter that settles the sale
    const std::vector<xkb_keysym_t> barcode{XKB_KEY_6, XKB_KEY_9, XKB_KEY_0,      XKB_KEY_0, XKB_KEY_0,
                                            XKB_KEY_0, XKB_KEY_0, XKB_KEY_0,      XKB_KEY_0, XKB_KEY_0,
                                            XKB_KEY_0, XKB_KEY_1, XKB_KEY_4,      XKB_KEY_Return,
                                            XKB_KEY_KP_Add, XKB_KEY_Return};
    auto login = std::make_unique<TLogin>();
    login->show();
    login->activateWindow();
    login->Password->setFocus();
    ASSERT_TRUE(Until([&login] {
        return login->windowHandle() && login->windowHandle()->isExposed()
               && QGuiApplication::focusWindow() == login->windowHandle() && HasXKeyboard(*login);
    }));
    // the tile and the first digits reach the program while the login works, addressed to it
    login->WhileLoggingIn = [&keyboard, &barcode] {
        keyboard.Type({XKB_KEY_1, barcode[0], barcode[1]});
        TKeyboard::Sent();
    };
    keyboard.Type({XKB_KEY_Return});
    ASSERT_TRUE(Until([&login] { return login->HandOver != nullptr; }));
    ui::TKeysAhead *keys = login->HandOver;

    // the login closes; the rest of the barcode is typed before the main window has shown,
    // while no window of the program has the keyboard
    login.reset();
    xcb_flush(Connection());
    keyboard.Type(std::vector<xkb_keysym_t>(barcode.begin() + 2, barcode.end()));
    TKeyboard::Sent();

    // the main window is built and shown, as after a login, and takes the keys handed over
    TMainWindow main;
    main.showFullScreen();
    keys->GoTo(&main);
    const bool sold = Until([&main] { return !main.Sales.empty(); }, std::chrono::seconds(30));
    std::string tiles;
    for (const std::string &tile : main.Tiles)
        tiles += tile + " ";
    ASSERT_TRUE(sold) << "tiles: " << tiles << "the box: " << main.Box->text().toStdString();
    EXPECT_EQ(main.Tiles, (std::vector<std::string>{"1"}));
    EXPECT_EQ(main.Items, (std::vector<std::string>{"6900000000014"}));
    EXPECT_EQ(main.Sales, (std::vector<std::string>{"settled"})) << "the Enter typed after the cash key settles it";
}

//! A box that keeps the keys the toolkit gives it.
class TKeyRecorder final : public QLineEdit
{
public:
    struct TSeen
    {
        int Key;
        QString Text;
        Qt::KeyboardModifiers Modifiers;
        ui::TNativeKey Native;
    };
    std::vector<TSeen> Seen;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        ui::TNativeKey native;
        native.Press = true;
        native.Code = event->nativeScanCode();
        native.State = static_cast<std::uint16_t>(event->nativeModifiers());
        native.Time = static_cast<std::uint32_t>(event->timestamp());
        Seen.push_back({event->key(), event->text(), event->modifiers(), native});
        event->accept();
    }
};

class NativeKeysTranslation : public NativeKeysOnXServer
{
};

TEST_F(NativeKeysTranslation, AKeyTheTillTranslatesMeansWhatTheToolkitMakesOfIt)
{
    TKeyRecorder box;
    box.resize(300, 50);
    box.show();
    box.activateWindow();
    box.setFocus();
    ASSERT_TRUE(Until([&box] {
        return box.windowHandle() && box.windowHandle()->isExposed()
               && QGuiApplication::focusWindow() == box.windowHandle();
    }));
    const TKeyboard keyboard;
    // the keys of a till: digits, letters, the keypad, Enter, Esc, the function keys; with
    // Shift and Ctrl held
    struct TTyped
    {
        std::vector<xkb_keysym_t> Keys;
        xkb_keysym_t Held;
    };
    const std::vector<TTyped> typed{
        {{XKB_KEY_1, XKB_KEY_0, XKB_KEY_a, XKB_KEY_z, XKB_KEY_period, XKB_KEY_minus, XKB_KEY_equal, XKB_KEY_space},
         XKB_KEY_NoSymbol},
        {{XKB_KEY_Shift_L, XKB_KEY_a, XKB_KEY_equal, XKB_KEY_1}, XKB_KEY_Shift_L},
        {{XKB_KEY_Control_L, XKB_KEY_a}, XKB_KEY_Control_L},
        {{XKB_KEY_KP_Add, XKB_KEY_KP_Subtract, XKB_KEY_KP_Enter, XKB_KEY_KP_Multiply, XKB_KEY_KP_Divide,
          XKB_KEY_KP_Insert, XKB_KEY_KP_End, XKB_KEY_KP_Delete},
         XKB_KEY_NoSymbol},
        {{XKB_KEY_Return, XKB_KEY_Escape, XKB_KEY_Tab, XKB_KEY_BackSpace, XKB_KEY_F2, XKB_KEY_F5, XKB_KEY_F12,
          XKB_KEY_Up, XKB_KEY_Down, XKB_KEY_Home, XKB_KEY_Delete},
         XKB_KEY_NoSymbol},
    };
    std::size_t count = 0;
    for (const TTyped &keys : typed) {
        keyboard.Type(keys.Keys, keys.Held);
        count += keys.Keys.size();
    }
    ASSERT_TRUE(Until([&box, count] { return box.Seen.size() >= count; })) << box.Seen.size() << " of " << count;

    const std::unique_ptr<ui::TXKeyboardMap> map = ui::TXKeyboardMap::FromServer(Connection());
    ASSERT_NE(map, nullptr);
    for (const TKeyRecorder::TSeen &seen : box.Seen) {
        const auto translated = map->Translate(seen.Native);
        ASSERT_TRUE(translated.has_value()) << "key code " << seen.Native.Code;
        const QKeyEvent &event = **translated;
        EXPECT_EQ(event.key(), seen.Key) << "key code " << seen.Native.Code;
        EXPECT_EQ(event.text(), seen.Text) << "key code " << seen.Native.Code;
        EXPECT_EQ(event.modifiers(), seen.Modifiers) << "key code " << seen.Native.Code;
    }
}

TEST(NativeKeysXTest, CasesOnXvfb)
{
    if (OnXServer())
        GTEST_SKIP() << "the child on the X server";
    const testsupport::TempDir dir;
    const testsupport::TXServerChild child = testsupport::RunSelfOnXServer(
        "1366x768x24", dir.Path().string(), "*NativeKeysOnXServer.*:NativeKeysTranslation.*", kOnXServer);
    if (!child.HasXvfb)
        GTEST_SKIP() << testsupport::kNoXvfb;
    EXPECT_TRUE(child.PassedAll(5));
}

} // namespace
