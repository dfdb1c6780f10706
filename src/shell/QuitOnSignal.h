// SIGTERM and SIGINT end the till as closing its window would: the signal handler only writes
// the signal's number into a pipe (nothing else is safe there); the message loop reads it,
// logs it, ends every loop that runs (a modal dialog's included) and closes the windows.
#pragma once

#include <functional>
#include <memory>

class QObject;
class QSocketNotifier;

namespace shell {

class TQuitOnSignal
{
public:
    //! Installs the handlers for as long as the object lives; `quit` runs on the message loop
    //! with the signal's number (by default the loops end and the windows close).
    explicit TQuitOnSignal(std::function<void(int)> quit = {});
    ~TQuitOnSignal();
    TQuitOnSignal(const TQuitOnSignal &) = delete;

    //! Puts the handlers of the live object back in place of any installed since (the
    //! embedded database engine installs its own on its first connection, which would end the
    //! connections under the running till); nothing without a live object.
    static void TakeBackSignals();
    //! Whether the live object took a signal: a loop about to start (the main window's, after a
    //! login whose last box the signal ended before any main loop ran) does not start then.
    static bool Received();
    TQuitOnSignal &operator=(const TQuitOnSignal &) = delete;

private:
    void Drain();

    int m_fds[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
    //! Closes every window shown after the signal (installed on the application at the signal).
    std::unique_ptr<QObject> m_closesWhatShows;
    std::function<void(int)> m_quit;
};

} // namespace shell
