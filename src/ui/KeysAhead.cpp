#include "ui/KeysAhead.h"

#include <QApplication>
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

//! The keys kept while a key's work may open a window.
static QPointer<TKeysAhead> g_opening;

TKeysAhead *TKeysAhead::Over(QWidget &window)
{
    // the keys typed since the key that opened it, before its show, come first
    if (TKeysAhead *opening = TOpeningWindow::Take())
        opening->GoTo(&window);
    return new TKeysAhead(&window, false);
}

TKeysAhead *TKeysAhead::HandOver()
{
    return new TKeysAhead(nullptr, true);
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
    if (m_closed)
        return;
    m_closed = true;
    qApp->removeEventFilter(this);
    // after the keys on their way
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
    auto *key = static_cast<QKeyEvent *>(event)->clone();
    if (m_handOver && !m_window && !m_given)
        m_kept.push_back(key);
    else
        Pass(key);
    return true;
}

void TKeysAhead::Pass(QKeyEvent *key)
{
    // Posted, not sent: the window may still be showing, and the key follows those before it.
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
    // the window has closed by the key's turn: the box beneath it
    if (m_beneathFocus && m_beneathFocus->isVisible())
        return m_beneathFocus;
    if (QWidget *focus = QApplication::focusWidget(); focus && focus->isVisible())
        return focus;
    if (QWidget *active = QApplication::activeWindow(); active && active->isVisible())
        return FocusOf(*active);
    return nullptr;
}

void TKeysAhead::customEvent(QEvent *event)
{
    if (event->type() == kHandedOver) {
        Close();
        return;
    }
    if (event->type() != TKeyOnItsWay::kType)
        return;
    auto &onItsWay = static_cast<TKeyOnItsWay &>(*event);
    QWidget *to = Receiver();
    if (!to)
        return;
    struct TPassing
    {
        bool &Flag;
        ~TPassing() { Flag = false; }
    } passing{m_passing};
    m_passing = true;
    SendAsTyped(*to, *onItsWay.Key);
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
