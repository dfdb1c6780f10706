#include "ui/ime/ImeWatcher.h"

#include <QChildEvent>
#include <QEvent>

namespace ui {

namespace {

void SwitchImeOff(QWidget &widget)
{
    widget.setAttribute(Qt::WA_InputMethodEnabled, false);
    widget.setInputMethodHints(widget.inputMethodHints() | Qt::ImhLatinOnly | Qt::ImhNoPredictiveText);
}

} // namespace

ImeWatcher::ImeWatcher(QObject *owner)
    : QObject(owner)
{}

ImeWatcher::~ImeWatcher()
{
    if (m_window)
        Release(m_window);
}

void ImeWatcher::Attach(QWidget *window)
{
    if (window == m_window)
        return;
    if (m_window)
        Release(m_window);
    m_window = window;
    if (m_window && m_enabled)
        Quieten(m_window);
}

void ImeWatcher::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (!m_window)
        return;
    if (enabled)
        Quieten(m_window);
    else
        Release(m_window);
}

void ImeWatcher::Quieten(QWidget *widget)
{
    widget->removeEventFilter(this);
    widget->installEventFilter(this);
    SwitchImeOff(*widget);
    for (QWidget *child : widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        Quieten(child);
}

void ImeWatcher::Release(QWidget *widget)
{
    widget->removeEventFilter(this);
    for (QWidget *child : widget->findChildren<QWidget *>())
        child->removeEventFilter(this);
}

bool ImeWatcher::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
    case QEvent::ChildPolished:
        // A widget is complete only when polished; both are handled so that one shown later
        // and one polished before it was added are caught alike.
        if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
            Quieten(child);
        break;
    case QEvent::FocusIn:
    case QEvent::Show:
        // Some widgets switch input methods back on (a line edit made editable again).
        if (auto *widget = qobject_cast<QWidget *>(watched))
            SwitchImeOff(*widget);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ui
