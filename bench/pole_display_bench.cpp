// ShowPosDisplayMoneyTotal on a plain serial pole display at 2400 baud (the near end of a socat
// pseudo-terminal pair), measured on the calling thread, against a plain write of the same
// bytes to the same device in the same run. A thread drains the far end so that no write waits
// for a full buffer.
#include "devices/drawer_display/PoleDisplay.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

// Compares a pole display call with bare writes of the same kind to one end of a pseudo-terminal
// pair. A socat child process provides the pair, and a function-local static owns the child, its
// links and a thread that empties the far end. Both benchmarks open the near end. Setup waits for
// the links before opening one, and teardown ends the child so that the thread's blocking read can
// return.
extern char **environ;

namespace {

class DrainedPair
{
public:
    DrainedPair()
    {
        char pattern[] = "/tmp/polebenchXXXXXX";
        m_dir = ::mkdtemp(pattern);
        std::string a = "pty,raw,echo=0,link=" + Near();
        std::string b = "pty,raw,echo=0,link=" + m_dir + "/far";
        std::string socat = "socat";
        char *argv[] = {socat.data(), a.data(), b.data(), nullptr};
        ::posix_spawnp(&m_pid, "socat", nullptr, nullptr, argv, environ);
        // socat creates the links some time after it starts, so this polls for both, up to 500
        // times 5 ms, about 2.5 seconds.
        for (int i = 0; i < 500
                        && !(std::filesystem::exists(Near())
                             && std::filesystem::exists(m_dir + "/far"));
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        m_far = ::open((m_dir + "/far").c_str(), O_RDONLY | O_NOCTTY);
        // Started after m_far is set, because the thread reads from it at once.
        m_drain = std::thread([this] {
            char buffer[4096];
            while (!m_stop && ::read(m_far, buffer, sizeof buffer) > 0) {
            }
        });
    }
    ~DrainedPair()
    {
        // The flag is checked between reads and cannot wake a blocked one; ending the child does
        // that.
        m_stop = true;
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        ::close(m_far);
        // A thread that is still joinable when destroyed terminates the program.
        m_drain.join();
        std::filesystem::remove_all(m_dir);
    }
    std::string Near() const { return m_dir + "/near"; }

private:
    std::string m_dir;
    pid_t m_pid = -1;
    int m_far = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_drain;
};

DrainedPair &Pair()
{
    static DrainedPair pair;
    return pair;
}

config::TPoleDisplay Display()
{
    config::TPoleDisplay d;
    d.Enabled = true;
    // A port name that the PortMap below translates to the near link.
    d.Port = "COM3";
    return d;
}

void BM_ShowPosDisplayMoneyTotal(benchmark::State &state)
{
    devices::DeviceBackendRegistry backends;
    devices::VendorLibraryRegistry libs(std::filesystem::temp_directory_path(), backends, nullptr);
    platform::SyncJobRunner jobs;
    platform::RealSleeper sleeper;
    devices::TPosDisplay display(
        {libs, platform::PortMap({{"COM3", Pair().Near()}}), jobs, sleeper});
    const config::TPoleDisplay d = Display();
    display.OpenPosDisplay(d);
    model::TPosOrderDetail line;
    // Grows by 0.01 per call, so successive calls show different totals.
    double total = 1234.5;
    for (auto _ : state) {
        display.ShowPosDisplayMoneyTotal(d, line, 12.5, total);
        total += 0.01;
    }
    display.ClosePosDisplay(d);
}
BENCHMARK(BM_ShowPosDisplayMoneyTotal);

void BM_PlainWriteOfTheSameBytes(benchmark::State &state)
{
    const int fd = ::open(Pair().Near().c_str(), O_RDWR | O_NOCTTY);
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::cfsetspeed(&tio, B2400);
    ::tcsetattr(fd, TCSANOW, &tio);
    // The literal is split because "1" is a hex digit and would otherwise be read as part of the
    // \x41 escape.
    const std::string amount = "\x1b\x51\x41" "1,234.50\r";
    const std::string lamp = "\x1b\x73\x32";
    for (auto _ : state) {
        benchmark::DoNotOptimize(::write(fd, amount.data(), amount.size()));
        benchmark::DoNotOptimize(::write(fd, lamp.data(), lamp.size()));
    }
    ::close(fd);
}
BENCHMARK(BM_PlainWriteOfTheSameBytes);

} // namespace
