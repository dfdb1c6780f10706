/*
 * Shows how far a long operation has come while that operation keeps the UI thread busy. A
 * ProgressHandle owns its window and pumps the event loop after each step, leaving user input out,
 * so the window repaints but no click or key is handled in the middle of the work.
 * SlowProgressHandle makes such a handle only at a step that comes late enough; after close
 * neither handle shows anything more.
 */
#include "ui/ProgressWindow.h"

#include "ui/LayoutHelpers.h"
#include "ui/TouchDialog.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace ui {

ProgressWindow::ProgressWindow(const std::string &title, int maximum, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
    , m_text(new QLabel(this))
    , m_bar(new QProgressBar(this))
{
    setObjectName("FrmProgress");
    setWindowTitle(Q(title));
    setFixedSize(420, 120);
    auto *caption = new QLabel(Q(title), this);
    caption->setObjectName("lblTitle");
    QFont font = caption->font();
    font.setBold(true);
    caption->setFont(font);
    m_text->setObjectName("lblMessage");
    m_text->setWordWrap(true);
    m_bar->setObjectName("pbProgress");
    // QProgressBar turns a range of 0 to 0 into a busy animation, so a maximum of 0 or less
    // becomes 100.
    m_bar->setRange(0, maximum > 0 ? maximum : 100);
    m_bar->setValue(0);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(m_bar);
    layout->addWidget(m_text);
}

void ProgressWindow::SetStep(int position, const std::string &text)
{
    // QProgressBar ignores a value outside its range; clamped, step 12 of 10 shows a full bar
    // instead of leaving the old position.
    m_bar->setValue(std::clamp(position, m_bar->minimum(), m_bar->maximum()));
    m_text->setText(Q(text));
}

int ProgressWindow::Position() const
{
    return m_bar->value();
}

QString ProgressWindow::StepText() const
{
    return m_text->text();
}

ProgressHandle::ProgressHandle(std::unique_ptr<ProgressWindow> window)
    : m_window(std::move(window))
{
    CentreOverActiveWindow(*m_window);
    m_window->show();
    // The wait runs on this thread and may not report a step before it ends (a booking and its
    // read-backs): the window is painted now, or the cashier would see nothing while it waits.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

ProgressHandle::~ProgressHandle() = default;

void ProgressHandle::set(int position, const std::string &text)
{
    if (!m_window)
        return;
    m_window->SetStep(position, text);
    // The operation runs on this thread: let the window repaint between its steps.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ProgressHandle::close()
{
    m_window.reset();
}

SlowProgressHandle::SlowProgressHandle(std::string title, int maximum, std::chrono::milliseconds delay, TClock clock)
    : m_title(std::move(title))
    , m_maximum(maximum)
    , m_clock(std::move(clock))
{
    // Reads the member, since the parameter clock has been moved from by now.
    m_showAt = m_clock() + delay;
}

void SlowProgressHandle::set(int position, const std::string &text)
{
    if (m_closed)
        return;
    // With a delay of 100 ms, a step at 99 ms shows nothing and one at 100 ms opens the window.
    if (!m_shown && m_clock() >= m_showAt)
        m_shown = std::make_unique<ProgressHandle>(std::make_unique<ProgressWindow>(m_title, m_maximum));
    if (m_shown)
        m_shown->set(position, text);
}

void SlowProgressHandle::close()
{
    m_closed = true;
    m_shown.reset();
}

ProgressWindow *SlowProgressHandle::Window() const noexcept
{
    return m_shown ? m_shown->Window() : nullptr;
}

} // namespace ui
