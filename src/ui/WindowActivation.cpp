#include "ui/WindowActivation.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace ui {

TWindowActivationKeeper::TWindowActivationKeeper(QWidget &fallback)
    : m_fallback(&fallback)
{
    qApp->installEventFilter(this);
}

TWindowActivationKeeper::~TWindowActivationKeeper()
{
    qApp->removeEventFilter(this);
}

void TWindowActivationKeeper::Reactivate(QWidget *owner)
{
    if (QApplication::activeWindow())
        return; // the window manager or the toolkit has given it back
    QWidget *target = QApplication::activeModalWidget();
    if (!target && owner && owner->isVisible())
        target = owner;
    if (!target)
        target = m_fallback;
    if (target && target->isVisible())
        target->activateWindow();
}

bool TWindowActivationKeeper::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
        m_closedSinceActive = false;
        break;
    case QEvent::ApplicationDeactivate:
        // without a window manager the toolkit hears a while after the close that no window
        // has the focus
        if (m_closedSinceActive) {
            m_closedSinceActive = false;
            QTimer::singleShot(0, this, [this] { Reactivate(m_owner); });
        }
        break;
    case QEvent::Hide: {
        if (!watched->isWidgetType())
            break;
        auto *window = static_cast<QWidget *>(watched);
        // pop-up lists, menus and tips never take the activation, so they give none back
        const Qt::WindowType type = window->windowType();
        if (!window->isWindow() || window == m_fallback || type == Qt::Popup || type == Qt::ToolTip
            || type == Qt::SplashScreen)
            break;
        m_owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
        m_closedSinceActive = true;
        // once the hide is through, for a platform that leaves no window active at once (and
        // unless a window has been activated meanwhile)
        QTimer::singleShot(0, this, [this] {
            if (m_closedSinceActive)
                Reactivate(m_owner);
        });
        break;
    }
    default:
        break;
    }
    return false;
}

} // namespace ui
