// A connected pair of pseudo-terminals made by socat (pty,raw,echo=0 on both ends), linked as
// "near" and "far" in a temporary folder: the code under test opens Near() as its serial device,
// the test talks through the far end. socat is stopped by its own process id when the pair goes.
#pragma once

#include "support/TempDir.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <termios.h>

namespace testsupport {

class PtyPair
{
public:
    //! Fails the running test (and leaves Ok() false) when socat does not come up.
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool Ok() const { return m_farFd >= 0; }
    std::filesystem::path Near() const { return m_dir / "near"; }
    std::filesystem::path Far() const { return m_dir / "far"; }

    //! Writes to the far end.
    void FarWrite(std::string_view bytes);
    //! Exactly `count` bytes from the far end, or what came before `timeout` ran out.
    std::string FarRead(std::size_t count,
                        std::chrono::milliseconds timeout = std::chrono::milliseconds(2000));
    //! What arrives at the far end within `window`.
    std::string FarReadFor(std::chrono::milliseconds window);
    //! The line settings of the near end as the system has them.
    std::optional<termios> NearSettings() const;
    //! The near end's line speed (B0 when it cannot be read).
    speed_t NearSpeed() const;

private:
    TempDir m_dir;
    int m_pid = -1;
    int m_farFd = -1;
};

} // namespace testsupport
