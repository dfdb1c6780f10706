#include "ui/KeysAhead.h"

#include "ui/InputStamps.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

#include <memory>

// The toolkit's own step for a key from the window system: the focused control may take the key
// over, else the key's shortcut runs; true when a shortcut took it.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject *o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString &text, bool autorep, ushort count);

namespace ui {

namespace {

bool IsKey(QEvent::Type type)
{
    return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
}

//! A key taken, on its way to the window it goes to.
class TKeyOnItsWay final : public QEvent
{
public:
    static constexpr QEvent::Type kType = static_cast<QEvent::Type>(QEvent::User + 219);
    explicit TKeyOnItsWay(QKeyEvent *key) : QEvent(kType), Key(key) {}
    std::unique_ptr<QKeyEvent> Key;
};

//! The end of a hand-over, after its keys.
constexpr QEvent::Type kHandedOver = static_cast<QEvent::Type>(QEvent::User + 220);
//! The turn after a work handed its keys on: the window to come has taken them by then.
constexpr QEvent::Type kHandOnEnds = static_cast<QEvent::Type>(QEvent::User + 222);

//! The program's window an event for `watched` is meant for: a widget's window, or the widget
//! window behind a toolkit window; null for anything else.
QWidget *WindowOf(QObject *watched)
{
    if (watched->isWidgetType())
        return static_cast<QWidget *>(watched)->window();
    if (watched->isWindowType())
        return WidgetOfWindow(static_cast<QWindow *>(watched));
    return nullptr;
}

//! The box that has the keyboard beneath `window` (the one of the window it stands over).
QWidget *BeneathFocus(QWidget *window)
{
    if (window && window->parentWidget())
        return FocusOf(*window->parentWidget()->window());
    QWidget *focus = QApplication::focusWidget();
    return focus && focus->window() != window ? focus : nullptr;
}

} // namespace

QWidget *WidgetOfWindow(const QWindow *window)
{
    if (!window)
        return nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->windowHandle() == window)
            return top;
    return nullptr;
}

QWidget *FocusOf(QWidget &window)
{
    return window.focusWidget() ? window.focusWidget() : &window;
}

QWidget *KeyboardNow()
{
    if (QWidget *focus = QApplication::focusWidget(); focus && focus->isVisible())
        return focus;
    if (QWidget *active = QApplication::activeWindow(); active && active->isVisible())
        return FocusOf(*active);
    return nullptr;
}

//! The keys kept while a key's work may open a window.
static QPointer<TKeysAhead> g_opening;

TKeysAhead *TKeysAhead::Over(QWidget &window, bool takesKeysTypedAhead)
{
    // the keys typed since the key that opened it, before its show, come first; those a
    // question does not take stay kept, and the work goes on to give them to its next window
    // (or, when it opens none, where the keyboard is then)
    if (!takesKeysTypedAhead)
        return new TKeysAhead(&window, false);
    if (TKeysAhead *opening = TOpeningWindow::Take())
        opening->GoTo(&window);
    return new TKeysAhead(&window, false);
}

TKeysAhead *TKeysAhead::HandOver()
{
    // the keys a finished work handed on come first
    if (TKeysAhead *kept = TOpeningWindow::Take())
        return kept;
    return new TKeysAhead(nullptr, true);
}

bool TKeysAhead::KeepForWindowToCome(const QKeyEvent &key)
{
    TKeysAhead *opening = g_opening;
    if (!opening || !opening->m_handOver || opening->m_window || opening->m_given || opening->m_closing)
        return false;
    // no input the question took: the window to come judges it as typed after it showed
    NoteKeptAhead(key);
    opening->m_kept.push_back(key.clone());
    return true;
}

TKeysAhead::TKeysAhead(QWidget *window, bool handOver)
    : m_window(window)
    , m_before(QApplication::activeModalWidget())
    , m_beneathFocus(BeneathFocus(window))
    , m_handOver(handOver)
{
    qApp->installEventFilter(this);
}

TKeysAhead::~TKeysAhead()
{
    for (QKeyEvent *key : m_kept)
        delete key;
}

void TKeysAhead::GoTo(QWidget *window)
{
    m_window = window;
    m_given = true;
    for (QKeyEvent *key : m_kept)
        Pass(key);
    m_kept.clear();
    if (!window) {
        // no window took them: the keys after them go where the keyboard is, as they do
        Close();
        return;
    }
    // the keys that reach the program until this turn comes go to the window too
    QCoreApplication::postEvent(this, new QEvent(kHandedOver));
}

void TKeysAhead::Close()
{
    if (m_closing)
        return;
    m_closing = true;
    EndOnceGiven();
}

void TKeysAhead::EndOnceGiven()
{
    // The keys on their way, and those waiting for a window's keyboard, go first: until they
    // have, a key that reaches the program is taken too and goes behind them, never ahead of a
    // key typed before it.
    // A key given on may have opened a window whose loop runs this: the end waits for that
    // key's giving to return, which ends it then.
    if (!m_closing || m_closed || m_onTheirWay > 0 || !m_waiting.empty() || m_giving > 0)
        return;
    m_closed = true;
    qApp->removeEventFilter(this);
    deleteLater();
}

bool TKeysAhead::Takes(QObject *watched) const
{
    if (watched == this)
        return false;
    QWidget *target = WindowOf(watched);
    if (!target)
        return m_handOver;
    // a window shown over the one the keys go to (a message it asks) takes its own keys
    const QWidget *modal = QApplication::activeModalWidget();
    if (modal && target == modal && modal != m_window && modal != m_before)
        return false;
    // a list dropped down, or a tip, is no window of its own
    const Qt::WindowType type = target->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip)
        return false;
    if (m_handOver)
        return true;
    // the window itself, and a window it opened that it does not block
    for (const QWidget *up = target; up; up = up->parentWidget())
        if (up == m_window)
            return false;
    return true;
}

bool TKeysAhead::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (m_closed || m_passing || !IsKey(type) || !Takes(watched))
        return false;
    event->accept();
    // Its shortcuts are the window beneath's: taken here, the key comes on as a key press.
    if (type == QEvent::ShortcutOverride)
        return true;
    // not taken by the program yet: the window it goes to takes it
    NoteKeptAhead(*event);
    auto *key = static_cast<QKeyEvent *>(event)->clone();
    if (QWidget *from = WindowOf(watched))
        m_from = from;
    if (m_handOver && !m_window && !m_given)
        m_kept.push_back(key);
    else
        Pass(key);
    return true;
}

void TKeysAhead::Pass(QKeyEvent *key)
{
    // Posted, not sent: the window may still be showing, and the key follows those before it.
    if (key->type() == QEvent::KeyPress)
        ++m_onTheirWay;
    QCoreApplication::postEvent(this, new TKeyOnItsWay(key));
}

QWidget *TKeysAhead::Receiver() const
{
    // a window shown over the one the keys go to (a message it asks) has the keyboard
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != m_window && modal != m_before && modal->isVisible())
        return FocusOf(*modal);
    if (m_window && m_window->isVisible())
        return FocusOf(*m_window);
    // the window has closed by the key's turn: the box beneath it; a window without a box of
    // its own then (the main window's tiles take no focus) gives it to the box it has now, the
    // sale screen's input box its tile opened
    if (m_beneathFocus && m_beneathFocus->isVisible())
        return m_beneathFocus->isWindow() ? FocusOf(*m_beneathFocus) : m_beneathFocus.data();
    if (QWidget *keyboard = KeyboardNow())
        return keyboard;
    // no window has the keyboard yet (the main window shown after the login is not given it
    // by the window system so far): the one the keys came to
    if (m_from && m_from->isVisible())
        return FocusOf(*m_from);
    return nullptr;
}

void TKeysAhead::customEvent(QEvent *event)
{
    if (event->type() == kHandedOver) {
        Close();
        return;
    }
    if (event->type() == kHandOnEnds) {
        // no window took them (none followed the work): where the keyboard is now
        if (g_opening == this && !m_given) {
            g_opening = nullptr;
            GoTo(nullptr);
        }
        return;
    }
    if (event->type() != TKeyOnItsWay::kType)
        return;
    std::unique_ptr<QKeyEvent> key = std::move(static_cast<TKeyOnItsWay &>(*event).Key);
    if (key->type() == QEvent::KeyPress)
        --m_onTheirWay;
    Give(std::move(key));
    EndOnceGiven();
}

void TKeysAhead::Give(std::unique_ptr<QKeyEvent> key)
{
    QWidget *to = m_waiting.empty() ? Receiver() : nullptr;
    if (!to) {
        // kept in order until a window takes the keyboard, never dropped
        m_waiting.push_back(std::move(key));
        if (!m_waitsForKeyboard) {
            m_waitsForKeyboard = true;
            connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *window) {
                if (window)
                    GiveWaiting();
            });
        }
        return;
    }
    struct TPassing
    {
        TKeysAhead &Keys;
        ~TPassing()
        {
            Keys.m_passing = false;
            --Keys.m_giving;
        }
    } passing{*this};
    m_passing = true;
    ++m_giving;
    SendAsTyped(*to, *key);
}

void TKeysAhead::GiveWaiting()
{
    if (m_waiting.empty() || !Receiver())
        return;
    // each at its own turn, as they came: what one key opens is there for the next
    for (std::unique_ptr<QKeyEvent> &key : m_waiting)
        Pass(key.release());
    m_waiting.clear();
}

void SendAsTyped(QWidget &to, QKeyEvent &key)
{
    if (key.type() == QEvent::KeyPress
        && qt_sendShortcutOverrideEvent(&to, key.timestamp(), key.key(), key.modifiers(), key.text(),
                                        key.isAutoRepeat(), static_cast<ushort>(key.count())))
        return;
    QCoreApplication::sendEvent(&to, &key);
}

TOpeningWindow::TOpeningWindow()
{
    // a key's work inside another's keeps the keys for the outer one's window
    if (!g_opening)
        g_opening = m_keys = TKeysAhead::HandOver();
}

TOpeningWindow::~TOpeningWindow()
{
    if (!m_keys)
        return;
    // still kept for the window to come, unless one has taken them already; it is built
    // before the event loop turns again
    if (m_handOn && g_opening == m_keys && !m_keys->m_given) {
        QCoreApplication::postEvent(m_keys, new QEvent(kHandOnEnds));
        return;
    }
    if (g_opening == m_keys)
        g_opening = nullptr;
    // no window took them: where the keyboard is now
    if (!m_keys->m_given)
        m_keys->GoTo(nullptr);
}

TKeysAhead *TOpeningWindow::Take()
{
    TKeysAhead *opening = g_opening;
    g_opening = nullptr;
    return opening;
}

} // namespace ui
