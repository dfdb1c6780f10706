#include "ui/NativeKeys.h"

#include "ui/KeysAhead.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>
#include <utility>

namespace ui {

namespace {

//! The turn of the next key taken.
constexpr QEvent::Type kDeliverNext = static_cast<QEvent::Type>(QEvent::User + 221);

//! Keys remembered at most, in the toolkit's queue or taken from it: a burst of a scanner is
//! some 20, and only the keys of the last turns of the event loop are kept.
constexpr std::size_t kRemembered = 256;

//! The core modifier bits of an X key event, in their order, and the names of the keyboard
//! map's modifiers they stand for.
constexpr std::array<const char *, 8> kCoreModifiers{XKB_MOD_NAME_SHIFT, XKB_MOD_NAME_CAPS, XKB_MOD_NAME_CTRL,
                                                     "Mod1", "Mod2", "Mod3", "Mod4", "Mod5"};
constexpr std::uint16_t kShiftMask = 1U << 0;
constexpr std::uint16_t kControlMask = 1U << 2;
constexpr std::uint16_t kMod1Mask = 1U << 3;
constexpr std::uint16_t kMod4Mask = 1U << 6;

struct TKeysymKey
{
    std::uint32_t Keysym;
    int Key;
};

//! The symbols of the keys that are no characters, and the keypad's.
constexpr std::array<TKeysymKey, 66> kSpecialKeys{{
    {XKB_KEY_Escape, Qt::Key_Escape},
    {XKB_KEY_Tab, Qt::Key_Tab},
    {XKB_KEY_ISO_Left_Tab, Qt::Key_Backtab},
    {XKB_KEY_BackSpace, Qt::Key_Backspace},
    {XKB_KEY_Return, Qt::Key_Return},
    {XKB_KEY_KP_Enter, Qt::Key_Enter},
    {XKB_KEY_Insert, Qt::Key_Insert},
    {XKB_KEY_Delete, Qt::Key_Delete},
    {XKB_KEY_Clear, Qt::Key_Delete},
    {XKB_KEY_Pause, Qt::Key_Pause},
    {XKB_KEY_Print, Qt::Key_Print},
    {XKB_KEY_Sys_Req, Qt::Key_SysReq},
    {XKB_KEY_Home, Qt::Key_Home},
    {XKB_KEY_End, Qt::Key_End},
    {XKB_KEY_Left, Qt::Key_Left},
    {XKB_KEY_Up, Qt::Key_Up},
    {XKB_KEY_Right, Qt::Key_Right},
    {XKB_KEY_Down, Qt::Key_Down},
    {XKB_KEY_Prior, Qt::Key_PageUp},
    {XKB_KEY_Next, Qt::Key_PageDown},
    {XKB_KEY_Shift_L, Qt::Key_Shift},
    {XKB_KEY_Shift_R, Qt::Key_Shift},
    {XKB_KEY_Shift_Lock, Qt::Key_Shift},
    {XKB_KEY_Control_L, Qt::Key_Control},
    {XKB_KEY_Control_R, Qt::Key_Control},
    {XKB_KEY_Meta_L, Qt::Key_Meta},
    {XKB_KEY_Meta_R, Qt::Key_Meta},
    {XKB_KEY_Alt_L, Qt::Key_Alt},
    {XKB_KEY_Alt_R, Qt::Key_Alt},
    {XKB_KEY_Caps_Lock, Qt::Key_CapsLock},
    {XKB_KEY_Num_Lock, Qt::Key_NumLock},
    {XKB_KEY_Scroll_Lock, Qt::Key_ScrollLock},
    {XKB_KEY_Super_L, Qt::Key_Super_L},
    {XKB_KEY_Super_R, Qt::Key_Super_R},
    {XKB_KEY_Menu, Qt::Key_Menu},
    {XKB_KEY_Hyper_L, Qt::Key_Hyper_L},
    {XKB_KEY_Hyper_R, Qt::Key_Hyper_R},
    {XKB_KEY_Help, Qt::Key_Help},
    {XKB_KEY_ISO_Level3_Shift, Qt::Key_AltGr},
    {XKB_KEY_Mode_switch, Qt::Key_Mode_switch},
    {XKB_KEY_KP_Space, Qt::Key_Space},
    {XKB_KEY_KP_Tab, Qt::Key_Tab},
    {XKB_KEY_KP_F1, Qt::Key_F1},
    {XKB_KEY_KP_F2, Qt::Key_F2},
    {XKB_KEY_KP_F3, Qt::Key_F3},
    {XKB_KEY_KP_F4, Qt::Key_F4},
    {XKB_KEY_KP_Home, Qt::Key_Home},
    {XKB_KEY_KP_Left, Qt::Key_Left},
    {XKB_KEY_KP_Up, Qt::Key_Up},
    {XKB_KEY_KP_Right, Qt::Key_Right},
    {XKB_KEY_KP_Down, Qt::Key_Down},
    {XKB_KEY_KP_Prior, Qt::Key_PageUp},
    {XKB_KEY_KP_Next, Qt::Key_PageDown},
    {XKB_KEY_KP_End, Qt::Key_End},
    {XKB_KEY_KP_Begin, Qt::Key_Clear},
    {XKB_KEY_KP_Insert, Qt::Key_Insert},
    {XKB_KEY_KP_Delete, Qt::Key_Delete},
    {XKB_KEY_KP_Equal, Qt::Key_Equal},
    {XKB_KEY_KP_Multiply, Qt::Key_Asterisk},
    {XKB_KEY_KP_Add, Qt::Key_Plus},
    {XKB_KEY_KP_Separator, Qt::Key_Comma},
    {XKB_KEY_KP_Subtract, Qt::Key_Minus},
    {XKB_KEY_KP_Decimal, Qt::Key_Period},
    {XKB_KEY_KP_Divide, Qt::Key_Slash},
    {XKB_KEY_dead_grave, Qt::Key_Dead_Grave},
    {XKB_KEY_dead_acute, Qt::Key_Dead_Acute},
}};

bool IsKeypad(std::uint32_t keysym)
{
    return keysym >= XKB_KEY_KP_Space && keysym <= XKB_KEY_KP_9;
}

bool SameKey(const TNativeKey &a, const TNativeKey &b)
{
    return a.Press == b.Press && a.Code == b.Code && a.Time == b.Time;
}

//! The X key an event the toolkit delivers to a window stands for.
TNativeKey KeyOf(const QKeyEvent &event)
{
    TNativeKey key;
    key.Press = event.type() != QEvent::KeyRelease;
    key.Code = event.nativeScanCode();
    key.Time = static_cast<std::uint32_t>(event.timestamp());
    return key;
}

//! The program's window with that X window, or null.
QWindow *WindowWithId(std::uint32_t id)
{
    for (QWindow *window : QGuiApplication::allWindows())
        if (window->handle() && window->winId() == id)
            return window;
    return nullptr;
}

//! Between a window that closes (the login) and the next one taking the keyboard (the main
//! window, once mapped), the server's keyboard falls back to the screen's root window, and the
//! keys typed meanwhile go to it, to no program: the program listens to them there too (with
//! what it listens to there already), so that they can be taken and given on.
void HearKeysOfNoWindow(xcb_connection_t *connection)
{
    const xcb_setup_t *setup = xcb_get_setup(connection);
    for (xcb_screen_iterator_t screen = xcb_setup_roots_iterator(setup); screen.rem; xcb_screen_next(&screen)) {
        const xcb_window_t root = screen.data->root;
        xcb_get_window_attributes_reply_t *attributes =
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, root), nullptr);
        if (!attributes)
            continue;
        const std::uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE;
        std::free(attributes);
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    }
    xcb_flush(connection);
}

} // namespace

int QtKeyOfKeysym(std::uint32_t keysym, const QString &text)
{
    if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F35)
        return Qt::Key_F1 + static_cast<int>(keysym - XKB_KEY_F1);
    if (keysym >= XKB_KEY_KP_0 && keysym <= XKB_KEY_KP_9)
        return Qt::Key_0 + static_cast<int>(keysym - XKB_KEY_KP_0);
    if (keysym >= XKB_KEY_space && keysym <= XKB_KEY_ydiaeresis) {
        // a character's key is its capital; the two small letters without a capital in this
        // range stand for themselves
        if (keysym == XKB_KEY_mu || keysym == XKB_KEY_ydiaeresis)
            return static_cast<int>(keysym);
        return QChar(static_cast<char16_t>(keysym)).toUpper().unicode();
    }
    for (const TKeysymKey &special : kSpecialKeys)
        if (special.Keysym == keysym)
            return special.Key;
    // any other character: a digit is its digit key, a letter its capital
    if (text.isEmpty() || !text.at(0).isPrint())
        return 0;
    const QChar first = text.at(0);
    if (first.isDigit())
        return Qt::Key_0 + first.digitValue();
    return static_cast<int>(text.toUpper().toUcs4().value(0));
}

struct TXKeyboardMap::TXkb
{
    xkb_context *Context = nullptr;
    xkb_keymap *Keymap = nullptr;
    xkb_state *State = nullptr;
    std::array<xkb_mod_index_t, 8> Modifiers{};

    ~TXkb()
    {
        xkb_state_unref(State);
        xkb_keymap_unref(Keymap);
        xkb_context_unref(Context);
    }
};

TXKeyboardMap::TXKeyboardMap(std::unique_ptr<TXkb> xkb) : m_xkb(std::move(xkb)) {}

TXKeyboardMap::~TXKeyboardMap() = default;

std::unique_ptr<TXKeyboardMap> TXKeyboardMap::FromServer(void *xcbConnection)
{
    auto *connection = static_cast<xcb_connection_t *>(xcbConnection);
    if (!connection)
        return nullptr;
    if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
        return nullptr;
    const std::int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
    if (device < 0)
        return nullptr;
    auto xkb = std::make_unique<TXkb>();
    xkb->Context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!xkb->Context)
        return nullptr;
    xkb->Keymap = xkb_x11_keymap_new_from_device(xkb->Context, connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!xkb->Keymap)
        return nullptr;
    xkb->State = xkb_state_new(xkb->Keymap);
    if (!xkb->State)
        return nullptr;
    for (std::size_t bit = 0; bit < kCoreModifiers.size(); ++bit)
        xkb->Modifiers[bit] = xkb_keymap_mod_get_index(xkb->Keymap, kCoreModifiers[bit]);
    return std::unique_ptr<TXKeyboardMap>(new TXKeyboardMap(std::move(xkb)));
}

std::optional<std::unique_ptr<QKeyEvent>> TXKeyboardMap::Translate(const TNativeKey &key) const
{
    // the modifiers and the group of the key's own moment, as its event gives them
    xkb_mod_mask_t modifiers = 0;
    for (std::size_t bit = 0; bit < kCoreModifiers.size(); ++bit)
        if ((key.State & (1U << bit)) != 0 && m_xkb->Modifiers[bit] != XKB_MOD_INVALID)
            modifiers |= xkb_mod_mask_t{1} << m_xkb->Modifiers[bit];
    const xkb_layout_index_t group = (key.State >> 13) & 3U;
    xkb_state_update_mask(m_xkb->State, modifiers, 0, 0, 0, 0, group);

    const xkb_keysym_t keysym = xkb_state_key_get_one_sym(m_xkb->State, key.Code);
    if (keysym == XKB_KEY_NoSymbol)
        return std::nullopt;
    std::array<char, 64> utf8{};
    const int size = xkb_state_key_get_utf8(m_xkb->State, key.Code, utf8.data(), utf8.size());
    const QString text = size > 0 ? QString::fromUtf8(utf8.data(), std::min<int>(size, utf8.size() - 1)) : QString();
    const int qtKey = QtKeyOfKeysym(keysym, text);
    if (qtKey == 0)
        return std::nullopt;

    Qt::KeyboardModifiers qtModifiers;
    if ((key.State & kShiftMask) != 0)
        qtModifiers |= Qt::ShiftModifier;
    if ((key.State & kControlMask) != 0)
        qtModifiers |= Qt::ControlModifier;
    if ((key.State & kMod1Mask) != 0)
        qtModifiers |= Qt::AltModifier;
    if ((key.State & kMod4Mask) != 0)
        qtModifiers |= Qt::MetaModifier;
    if (IsKeypad(keysym))
        qtModifiers |= Qt::KeypadModifier;
    auto event = std::make_unique<QKeyEvent>(key.Press ? QEvent::KeyPress : QEvent::KeyRelease, qtKey, qtModifiers,
                                             key.Code, keysym, key.State, text, false, 1);
    event->setTimestamp(key.Time);
    return event;
}

std::unique_ptr<TNativeKeys> TNativeKeys::ForPlatform()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return nullptr;
    std::unique_ptr<TXKeyboardMap> map = TXKeyboardMap::FromServer(x11->connection());
    if (!map)
        return nullptr;
    HearKeysOfNoWindow(static_cast<xcb_connection_t *>(x11->connection()));
    return std::make_unique<TNativeKeys>(std::move(map));
}

TNativeKeys::TNativeKeys(std::unique_ptr<TXKeyboardMap> map) : m_map(std::move(map))
{
    qApp->installNativeEventFilter(this);
    // Once a turn of the event loop has passed, the toolkit has handled every key queued in the
    // turn before (delivered, or dropped where no window took it): those are forgotten.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { ForgetHandled(); });
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *window) {
        if (!window || !m_waitingForWindow)
            return;
        m_waitingForWindow = false;
        DeliverNextSoon();
    });
}

TNativeKeys::~TNativeKeys()
{
    if (qApp)
        qApp->removeNativeEventFilter(this);
}

void TNativeKeys::ForgetHandled()
{
    const auto older = [this](const TNativeKey &key) { return key.Turn + 1 < m_turn; };
    m_queued.erase(std::remove_if(m_queued.begin(), m_queued.end(), older), m_queued.end());
    m_stillQueued.erase(std::remove_if(m_stillQueued.begin(), m_stillQueued.end(), older), m_stillQueued.end());
    ++m_turn;
}

bool TNativeKeys::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result)
{
    static_cast<void>(result);
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // a key another program sent is the toolkit's alone (its modifiers are its own)
    const std::uint8_t type = event->response_type;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    const auto *keyEvent = reinterpret_cast<const xcb_key_press_event_t *>(event);
    TNativeKey key;
    key.Press = type == XCB_KEY_PRESS;
    key.Code = keyEvent->detail;
    key.State = keyEvent->state;
    key.Time = keyEvent->time;
    key.Window = keyEvent->event;
    try {
        return Takes(key);
    } catch (...) {
        // a key not taken goes the toolkit's way
        return false;
    }
}

bool TNativeKeys::Takes(const TNativeKey &key)
{
    TNativeKey noted = key;
    noted.Turn = m_turn;
    if (m_taken.empty() && !Endangered(noted)) {
        m_queued.push_back(noted);
        if (m_queued.size() > kRemembered)
            m_queued.pop_front();
        return false;
    }
    std::optional<TTaken> taken = Translated(noted);
    if (!taken) {
        // a key without a key code of the toolkit goes its way
        m_queued.push_back(noted);
        return false;
    }
    // the keys typed before it, still in the toolkit's queue, go first
    TakeQueued();
    m_taken.push_back(std::move(*taken));
    DeliverNextSoon();
    return true;
}

bool TNativeKeys::Endangered(const TNativeKey &key) const
{
    // A key the server sent to a window the program has destroyed since (the login, or a box,
    // closed while the keys typed after its last one were on their way) finds no window of the
    // toolkit, which drops it.
    QWindow *window = WindowWithId(key.Window);
    if (key.Window != 0 && !window)
        return true;
    // the toolkit gives a key to the window that has its keyboard, else to the one it came to
    return IsBlocked(window) || IsBlocked(QGuiApplication::focusWindow());
}

bool TNativeKeys::IsBlocked(const QWindow *window) const
{
    return window && std::any_of(m_blocked.begin(), m_blocked.end(),
                                 [window](const QPointer<QWindow> &b) { return b == window; });
}

std::optional<TNativeKeys::TTaken> TNativeKeys::Translated(const TNativeKey &key) const
{
    std::optional<std::unique_ptr<QKeyEvent>> event = m_map->Translate(key);
    if (!event)
        return std::nullopt;
    return TTaken{key, std::move(*event)};
}

void TNativeKeys::TakeQueued()
{
    std::deque<TTaken> earlier;
    for (const TNativeKey &key : m_queued) {
        std::optional<TTaken> taken = Translated(key);
        if (!taken)
            continue;
        m_stillQueued.push_back(key);
        earlier.push_back(std::move(*taken));
    }
    m_queued.clear();
    if (m_stillQueued.size() > kRemembered)
        m_stillQueued.erase(m_stillQueued.begin(), m_stillQueued.end() - kRemembered);
    m_taken.insert(m_taken.begin(), std::make_move_iterator(earlier.begin()), std::make_move_iterator(earlier.end()));
}

bool TNativeKeys::Sees(QObject *receiver, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::WindowBlocked || type == QEvent::WindowUnblocked) {
        if (!receiver->isWindowType())
            return false;
        auto *window = static_cast<QWindow *>(receiver);
        m_blocked.erase(std::remove_if(m_blocked.begin(), m_blocked.end(),
                                       [window](const QPointer<QWindow> &b) { return !b || b == window; }),
                        m_blocked.end());
        if (type == QEvent::WindowBlocked) {
            m_blocked.emplace_back(window);
            // the keys the toolkit still has queued would reach the window it no longer lets
            // keys into: they are taken, in their order
            if (!m_queued.empty()) {
                TakeQueued();
                DeliverNextSoon();
            }
        }
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    // the window system's keys reach a window of the toolkit first
    if (!event->spontaneous() || !receiver->isWindowType())
        return false;
    const TNativeKey key = KeyOf(*static_cast<QKeyEvent *>(event));
    const auto again = std::find_if(m_stillQueued.begin(), m_stillQueued.end(),
                                    [&key](const TNativeKey &taken) { return SameKey(taken, key); });
    if (again != m_stillQueued.end()) {
        // taken from the toolkit's queue and gone on already: not typed twice. Its shortcut
        // step is answered as taken, so that no shortcut runs for it either.
        if (type != QEvent::ShortcutOverride)
            m_stillQueued.erase(again);
        event->accept();
        return true;
    }
    // delivered: it and the keys before it have left the toolkit's queue
    const auto delivered =
        std::find_if(m_queued.begin(), m_queued.end(), [&key](const TNativeKey &queued) { return SameKey(queued, key); });
    if (delivered != m_queued.end())
        m_queued.erase(m_queued.begin(), std::next(delivered));
    return false;
}

void TNativeKeys::DeliverNextSoon()
{
    if (m_deliverySoon || m_waitingForWindow || m_taken.empty())
        return;
    m_deliverySoon = true;
    QCoreApplication::postEvent(this, new QEvent(kDeliverNext));
}

void TNativeKeys::customEvent(QEvent *event)
{
    if (event->type() != kDeliverNext)
        return;
    m_deliverySoon = false;
    DeliverNext();
    // one key a turn: what a key opens is there for the next
    DeliverNextSoon();
}

QWidget *TNativeKeys::Receiver(const TNativeKey &key) const
{
    if (QWidget *popup = QApplication::activePopupWidget())
        return FocusOf(*popup);
    QWindow *window = WindowWithId(key.Window);
    // a window shown over the one the key came to has the keyboard
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible() && (!window || IsBlocked(window)))
        return FocusOf(*modal);
    if (QWidget *target = WidgetOfWindow(window); target && target->isVisible())
        return FocusOf(*target);
    if (QWidget *keyboard = KeyboardNow())
        return keyboard;
    return modal && modal->isVisible() ? FocusOf(*modal) : nullptr;
}

void TNativeKeys::DeliverNext()
{
    if (m_taken.empty())
        return;
    QWidget *to = Receiver(m_taken.front().Key);
    // No window has the keyboard yet (the login has closed, the main window is not active):
    // the keys wait, in their order, for the one that takes it.
    if (!to) {
        m_waitingForWindow = true;
        return;
    }
    // taken off first: keys typed while this one's work runs go the toolkit's way, after it
    TTaken next = std::move(m_taken.front());
    m_taken.pop_front();
    // The next one's turn is the next turn of the event loop, that loop's or one this key's
    // work runs: a key that opens a window and waits on it (the cash key and its window) does
    // not hold back the keys typed after it, which reach that window.
    DeliverNextSoon();
    SendAsTyped(*to, *next.Event);
}

} // namespace ui
