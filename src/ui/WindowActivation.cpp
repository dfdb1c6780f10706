#include "ui/WindowActivation.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace ui {

namespace {

//! A window the cashier works in: shown and not minimised (activating it would bring it back),
//! not a tooltip, a popup menu or the splash.
bool TakesKeyboard(const QWidget &window)
{
    const Qt::WindowType type = window.windowType();
    return window.isVisible() && !window.isMinimized()
           && (type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet);
}

//! The window that takes the keyboard once `closed` (null when already destroyed) is gone: the
//! modal dialog still open, else the window `under` that it stood over, else the one other
//! window shown; null when there is none or more than one.
QWidget *Successor(QWidget *under, const QWidget *closed)
{
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != closed && TakesKeyboard(*modal))
        return modal;
    if (under && under != closed && TakesKeyboard(*under))
        return under;
    QWidget *only = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window == closed || !TakesKeyboard(*window))
            continue;
        if (only)
            return nullptr; // which of two the cashier works in is not for the program to guess
        only = window;
    }
    return only;
}

} // namespace

TWindowActivation::TWindowActivation()
{
    qApp->installEventFilter(this);
}

TWindowActivation::~TWindowActivation()
{
    qApp->removeEventFilter(this);
}

bool TWindowActivation::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Hide || !watched->isWidgetType())
        return false;
    auto *closed = static_cast<QWidget *>(watched);
    // Only the window that had the keyboard hands it on: a window hidden in the background
    // takes nothing from the one in use.
    if (!closed->isWindow() || (closed != QApplication::activeWindow() && !closed->isModal()))
        return false;
    // Asked once the hide is through, when the window system has dropped the closed window (a
    // dialog on the stack is destroyed by then).
    QWidget *under = closed->parentWidget() ? closed->parentWidget()->window() : nullptr;
    QMetaObject::invokeMethod(
        this,
        [closed = QPointer<QWidget>(closed), under = QPointer<QWidget>(under)] {
            if (closed && closed->isVisible())
                return;
            QWidget *next = Successor(under, closed);
            // another window in use keeps the keyboard; the successor already taken for active by
            // the toolkit is activated again all the same: without a window manager the window
            // system's keyboard may have gone with the closed window while the toolkit still
            // holds the one beneath active, and keys then reach no window of the program
            if (const QWidget *active = QApplication::activeWindow(); active && active->isVisible() && active != next)
                return;
            if (next)
                next->activateWindow();
        },
        Qt::QueuedConnection);
    return false;
}

} // namespace ui
