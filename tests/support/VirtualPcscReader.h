// A PC/SC daemon with one virtual reader for the tests of the card readers on PC/SC: the real
// client library and a real pcscd, whose virtual reader driver (vpcd) listens on a free loopback
// port for its card. The rig plays the card on that port, answering every APDU from a simulated
// card, and stops the daemon it started (by its PID) at the end. pcscd keeps one socket per
// machine, so the tests that use the rig hold one lock; when pcscd or the driver is missing, or
// another pcscd already holds the socket, the rig does not start and says why.
#pragma once

#include "devices/cards/pcsc/SimulatedPcscCard.h"
#include "support/TempDir.h"

#include <sys/types.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace testsupport {

class VirtualPcscReader
{
public:
    //! The friendly name in the reader configuration; the daemon lists "<name> 00 00".
    static constexpr const char *kFriendlyName = "Till Virtual Reader";

    //! Starts the daemon and waits (5 s at most) until it lists the reader.
    VirtualPcscReader();
    ~VirtualPcscReader();
    VirtualPcscReader(const VirtualPcscReader &) = delete;
    VirtualPcscReader &operator=(const VirtualPcscReader &) = delete;

    //! Empty when the daemon runs; otherwise why the rig could not start (to skip with).
    const std::string &SkipReason() const { return m_skip; }
    //! Empty unless the daemon was started and did not come up (a failure, not a skip).
    const std::string &Error() const { return m_error; }
    //! The reader as the daemon lists it.
    const std::string &ReaderName() const { return m_reader; }

    //! Lays the card in the reader and waits (10 s at most) until the daemon sees it.
    void Insert(std::shared_ptr<devices::cards::pcsc::SimulatedPcscCard> card);
    //! Takes the card out and waits (10 s at most) until the daemon sees the reader empty.
    void Remove();
    //! Stops the daemon and waits for it to end; nothing when it is not running.
    void Stop();
    //! What the daemon wrote, for failure messages.
    std::string DaemonLog() const;

private:
    bool StartDaemon(const std::string &pcscd, const std::string &driver);
    bool WaitForReader();
    bool WaitForCard(bool present);
    void PlayCard(int socket, std::shared_ptr<devices::cards::pcsc::SimulatedPcscCard> card);

    TempDir m_dir;
    std::string m_skip;
    std::string m_error;
    std::string m_reader;
    unsigned short m_port = 0;
    pid_t m_pid = -1;
    int m_cardSocket = -1;
    std::thread m_player;
};

} // namespace testsupport
