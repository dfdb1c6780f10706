#include "ui/WindowExposure.h"

#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace ui {

namespace {

//! Ends the wait once the window's exposure has been served (its paint is part of it).
class TExposureWatch final : public QObject
{
public:
    TExposureWatch(QWindow &window, QEventLoop &loop)
        : m_window(window)
        , m_loop(loop)
    {
        m_window.installEventFilter(this);
    }
    ~TExposureWatch() override { m_window.removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_window && event->type() == QEvent::Expose)
            // queued: the exposure's own paint runs first, then the wait ends
            QMetaObject::invokeMethod(this, [this] {
                if (m_window.isExposed())
                    m_loop.quit();
            }, Qt::QueuedConnection);
        return false;
    }

private:
    QWindow &m_window;
    QEventLoop &m_loop;
};

} // namespace

bool WaitUntilExposed(QWidget &window, std::chrono::milliseconds limit)
{
    QWindow *handle = window.windowHandle();
    if (!handle || !window.isVisible())
        return false;
    if (handle->isExposed())
        return true;
    QEventLoop loop;
    const TExposureWatch watch(*handle, loop);
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return handle->isExposed();
}

} // namespace ui
