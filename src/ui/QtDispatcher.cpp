#include "ui/QtDispatcher.h"

#include <QMetaObject>

#include <utility>

namespace ui {

QtDispatcher::QtDispatcher(QObject *receiver)
    : m_receiver(receiver)
{}

void QtDispatcher::Post(std::function<void()> call)
{
    QObject *receiver = m_receiver.data();
    if (receiver == nullptr)
        return;
    // Qt drops a queued functor whose context object is destroyed before it runs.
    QMetaObject::invokeMethod(receiver, std::move(call), Qt::QueuedConnection);
}

} // namespace ui
