#include "ui/KeysAhead.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

namespace ui {

namespace {

bool IsKey(QEvent::Type type)
{
    return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
}

//! The program's window an event for `watched` is meant for: a widget's window, or the widget
//! window behind a toolkit window; null for anything else.
QWidget *WindowOf(QObject *watched)
{
    if (watched->isWidgetType())
        return static_cast<QWidget *>(watched)->window();
    if (watched->isWindowType()) {
        const auto *handle = static_cast<QWindow *>(watched);
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->windowHandle() == handle)
                return top;
    }
    return nullptr;
}

} // namespace

TKeysAhead::TKeysAhead(QWidget &window)
    : m_window(&window)
    , m_before(QApplication::activeModalWidget())
{
    qApp->installEventFilter(this);
}

TKeysAhead::~TKeysAhead()
{
    qApp->removeEventFilter(this);
}

bool TKeysAhead::Beneath(QObject *watched) const
{
    QWidget *target = WindowOf(watched);
    if (!target || !m_window)
        return false;
    // the window itself, and a window it opened that it does not block
    for (const QWidget *up = target; up; up = up->parentWidget())
        if (up == m_window)
            return false;
    // a window shown over this one (a message it asks) takes its own keys
    const QWidget *modal = QApplication::activeModalWidget();
    if (modal && target == modal && modal != m_window && modal != m_before)
        return false;
    // a list dropped down in the window, or a tip, is no window beneath
    const Qt::WindowType type = target->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip)
        return false;
    return true;
}

bool TKeysAhead::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (!m_window || !IsKey(type) || !Beneath(watched))
        return false;
    event->accept();
    // Its shortcuts are the window beneath's: taken here, the key comes on as a key press.
    if (type == QEvent::ShortcutOverride)
        return true;
    QWidget *to = m_window->focusWidget() ? m_window->focusWidget() : m_window.data();
    // Posted, not sent: the window is still showing, and the key follows those before it.
    QCoreApplication::postEvent(to, static_cast<QKeyEvent *>(event)->clone());
    return true;
}

} // namespace ui
