// 4 KiB written through the till's serial port and read back at the far end of a socat
// pseudo-terminal pair, against plain write/read on the same pair in the same run.
#include "platform/ports/SerialPort.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

// Sends a 4096-byte block into one end of a pseudo-terminal pair and reads it back at the other,
// once through SerialPort and once through a bare descriptor. Both benchmarks share the pair that
// Pair() starts on first use and the bytes from Block(). Each pass drains the far end before the
// next write, so no data piles up between passes.
extern char **environ;

namespace {

constexpr std::size_t kBlock = 4096;

class SocatPair
{
public:
    SocatPair()
    {
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/serialbenchXXXXXX";
        m_dir = ::mkdtemp(pattern);
        std::string a = "pty,raw,echo=0,link=" + Near();
        std::string b = "pty,raw,echo=0,link=" + Far();
        std::string socat = "socat";
        char *argv[] = {socat.data(), a.data(), b.data(), nullptr};
        ::posix_spawnp(&m_pid, "socat", nullptr, nullptr, argv, environ);
        // The spawn returns before socat has made its links, so this polls for both, for at most
        // 500 times 5 ms, or 2.5 seconds.
        for (int i = 0;
             i < 500 && !(std::filesystem::exists(Near()) && std::filesystem::exists(Far()));
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        m_far = ::open(Far().c_str(), O_RDWR | O_NOCTTY);
        // Raw mode keeps the terminal layer from translating or acting on control bytes, which the
        // test block contains.
        termios tio{};
        ::tcgetattr(m_far, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(m_far, TCSANOW, &tio);
    }
    ~SocatPair()
    {
        ::close(m_far);
        ::kill(m_pid, SIGTERM);
        // Collecting the exit status keeps the ended child from staying behind as a zombie.
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        std::filesystem::remove_all(m_dir);
    }
    std::string Near() const { return m_dir + "/near"; }
    std::string Far() const { return m_dir + "/far"; }
    //! Reads exactly `count` bytes at the far end.
    std::size_t ReadFar(std::size_t count, char *buffer) const
    {
        std::size_t got = 0;
        while (got < count) {
            // A terminal read may return only part of the block, so the loop asks for the rest. On
            // end of file or an error it stops with a short count, which callers compare with
            // kBlock.
            const ssize_t n = ::read(m_far, buffer + got, count - got);
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        return got;
    }

private:
    std::string m_dir;
    pid_t m_pid = -1;
    int m_far = -1;
};

SocatPair &Pair()
{
    static SocatPair pair;
    return pair;
}

const std::string &Block()
{
    static const std::string block = [] {
        std::string b(kBlock, '\0');
        // Since 7 is odd, the pattern runs through all 256 byte values before it repeats, 16 times
        // in the block.
        for (std::size_t i = 0; i < kBlock; ++i)
            b[i] = static_cast<char>(i * 7);
        return b;
    }();
    return block;
}

void BM_SerialPortWrite4K(benchmark::State &state)
{
    platform::SerialPort port;
    port.Open(Pair().Near(), {115200});
    std::string buffer(kBlock, '\0');
    for (auto _ : state) {
        port.Write(Block());
        if (Pair().ReadFar(kBlock, buffer.data()) != kBlock)
            state.SkipWithError("short read");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBlock));
}
// Wall-clock time is used because part of the work is done by the socat process, which this
// process's CPU time would not show.
BENCHMARK(BM_SerialPortWrite4K)->UseRealTime();

void BM_PlainWrite4K(benchmark::State &state)
{
    const int fd = ::open(Pair().Near().c_str(), O_RDWR | O_NOCTTY);
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::cfsetospeed(&tio, B115200);
    ::tcsetattr(fd, TCSANOW, &tio);
    std::string buffer(kBlock, '\0');
    for (auto _ : state) {
        std::size_t sent = 0;
        // write may accept fewer bytes than offered, so the remainder is sent from the new offset.
        while (sent < kBlock) {
            const ssize_t n = ::write(fd, Block().data() + sent, kBlock - sent);
            if (n <= 0)
                break;
            sent += static_cast<std::size_t>(n);
        }
        if (Pair().ReadFar(kBlock, buffer.data()) != kBlock)
            state.SkipWithError("short read");
    }
    ::close(fd);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBlock));
}
BENCHMARK(BM_PlainWrite4K)->UseRealTime();

} // namespace
