#include "shell/QuitOnSignal.h"

#include "core/Logging.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QCoreApplication>
#include <QWidget>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace shell {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT};

//! The write end of the live object's pipe, -1 when none; the handler reads nothing else.
std::atomic<int> g_writeEnd{-1};
//! A signal was taken by the live object.
std::atomic<bool> g_received{false};
struct sigaction g_previous[std::size(kSignals)];

//! Once the till was told to end, a window shown after (a box the login opens on its way out)
//! is closed as it shows, so that its loop ends at once instead of waiting for a person.
class TClosesWhatShows final : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && g_received.load() && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget->isWindow()) {
                if (auto *dialog = qobject_cast<QDialog *>(widget))
                    QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
                else
                    QMetaObject::invokeMethod(widget, &QWidget::close, Qt::QueuedConnection);
            }
        }
        return false;
    }
};

extern "C" void OnQuitSignal(int signal)
{
    const int saved = errno;
    const int fd = g_writeEnd.load();
    if (fd >= 0) {
        const unsigned char number = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t written = ::write(fd, &number, 1);
    }
    errno = saved;
}

void Install(int signal, struct sigaction *previous)
{
    struct sigaction action{};
    action.sa_handler = &OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, previous);
}

} // namespace

TQuitOnSignal::TQuitOnSignal(std::function<void(int)> quit)
    : m_quit(std::move(quit))
{
    if (!m_quit)
        m_quit = [](int) {
            // Every running loop ends (a modal dialog's too); the windows close with it, so
            // that a loop started after this one finds nothing left to show.
            QCoreApplication::exit(0);
            for (QWidget *window : QApplication::topLevelWidgets())
                window->close();
        };
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_fds) != 0)
        throw std::runtime_error(std::string("socketpair: ") + std::strerror(errno));
    // A full pipe drops the byte rather than blocking the handler.
    ::fcntl(m_fds[0], F_SETFL, ::fcntl(m_fds[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(m_fds[1], F_SETFL, ::fcntl(m_fds[1], F_GETFL) | O_NONBLOCK);
    m_notifier = std::make_unique<QSocketNotifier>(m_fds[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { Drain(); });
    g_received.store(false);
    g_writeEnd.store(m_fds[1]);
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        Install(kSignals[i], &g_previous[i]);
}

void TQuitOnSignal::TakeBackSignals()
{
    if (g_writeEnd.load() < 0)
        return;
    for (const int signal : kSignals)
        Install(signal, nullptr);
}

bool TQuitOnSignal::Received()
{
    return g_received.load();
}

TQuitOnSignal::~TQuitOnSignal()
{
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    g_writeEnd.store(-1);
    m_notifier.reset();
    ::close(m_fds[0]);
    ::close(m_fds[1]);
}

void TQuitOnSignal::Drain()
{
    unsigned char number = 0;
    int last = 0;
    while (::read(m_fds[0], &number, 1) == 1)
        last = number;
    if (last == 0)
        return;
    core::LogInfo("收到信号" + std::to_string(last) + "，程序退出");
    g_received.store(true);
    if (!m_closesWhatShows && QCoreApplication::instance()) {
        m_closesWhatShows = std::make_unique<TClosesWhatShows>();
        QCoreApplication::instance()->installEventFilter(m_closesWhatShows.get());
    }
    m_quit(last);
}

} // namespace shell
