#include "support/VirtualPcscReader.h"

#include <winscard.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

extern char **environ;

namespace testsupport {

namespace {

using RigClock = std::chrono::steady_clock;
constexpr std::chrono::seconds kRigBound{5};
// The daemon polls the virtual reader for its card; a loaded machine may take longer to notice.
constexpr std::chrono::seconds kRigCardBound{10};

std::string RigFirstExisting(std::initializer_list<const char *> paths)
{
    for (const char *path : paths)
        if (std::filesystem::exists(path))
            return path;
    return "";
}

//! The socket the client library and the daemon meet at.
std::filesystem::path RigSocketPath()
{
    const char *named = std::getenv("PCSCLITE_CSOCK_NAME");
    return named && *named ? std::filesystem::path(named) : std::filesystem::path("/run/pcscd/pcscd.comm");
}

//! True when a daemon answers on the socket now.
bool RigDaemonAnswers()
{
    SCARDCONTEXT context = 0;
    if (SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context) != SCARD_S_SUCCESS)
        return false;
    SCardReleaseContext(context);
    return true;
}

//! True when the daemon, started as this user, can make its socket folder and socket.
bool RigSocketFolderWritable()
{
    const std::filesystem::path folder = RigSocketPath().parent_path();
    return ::access(std::filesystem::exists(folder) ? folder.c_str() : folder.parent_path().c_str(), W_OK) == 0;
}

//! True when nothing holds the port on any address now.
bool RigPortFree(unsigned short port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    addr.sin_port = htons(port);
    const bool free = ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    ::close(fd);
    return free;
}

//! A port for the driver to listen on, with the one after it for its second slot. It is drawn
//! below the kernel's ephemeral range: ports there are never handed to the outgoing connections
//! and port-0 listeners of the tests running alongside, which took probed ephemeral ports
//! between the probe and the daemon's bind.
unsigned short RigFreePort()
{
    static std::mt19937 draw{std::random_device{}()};
    std::uniform_int_distribution<int> ports(20000, 32000);
    for (int tries = 0; tries < 64; ++tries) {
        const auto port = static_cast<unsigned short>(ports(draw));
        if (RigPortFree(port) && RigPortFree(static_cast<unsigned short>(port + 1)))
            return port;
    }
    return 0;
}

int RigRemainingMs(RigClock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - RigClock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

bool RigReadAll(int fd, std::uint8_t *bytes, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::recv(fd, bytes + done, size - done, 0);
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void RigSendFrame(int fd, const devices::cards::pcsc::ApduBytes &data)
{
    std::vector<std::uint8_t> frame = {static_cast<std::uint8_t>(data.size() >> 8),
                                       static_cast<std::uint8_t>(data.size() & 0xFF)};
    frame.insert(frame.end(), data.begin(), data.end());
    std::size_t done = 0;
    while (done < frame.size()) {
        const ssize_t n = ::send(fd, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

} // namespace

VirtualPcscReader::VirtualPcscReader()
{
    const std::string pcscd = RigFirstExisting({"/usr/sbin/pcscd", "/sbin/pcscd"});
    const std::string driver = RigFirstExisting({"/usr/lib/pcsc/drivers/serial/libifdvpcd.so",
                                                 "/usr/lib/pcsc/drivers/serial/libifdvpcd.so.0.8"});
    if (pcscd.empty())
        m_skip = "pcscd is not installed (scripts/setup.sh installs it)";
    else if (driver.empty())
        m_skip = "the virtual reader driver of vsmartcard-vpcd is not installed (scripts/setup.sh installs it)";
    else if (!RigSocketFolderWritable())
        m_skip = "pcscd cannot make its socket in " + RigSocketPath().parent_path().string() + " as this user";
    else if (RigDaemonAnswers())
        m_skip = "another pcscd already holds the PC/SC socket " + RigSocketPath().string();
    else {
        // The port is probed free and then bound by the daemon's driver: another process may
        // still take it in between ("Address already in use"); the daemon is then started again
        // on another port.
        for (int attempt = 0; attempt < 5; ++attempt) {
            m_error.clear();
            if (!StartDaemon(pcscd, driver) || WaitForReader())
                break;
            const std::string log = DaemonLog();
            if (m_error.empty())
                m_error = "pcscd did not list the virtual reader within 5 s: " + log;
            Stop();
            if (log.find("Address already in use") == std::string::npos)
                break;
        }
    }
}

VirtualPcscReader::~VirtualPcscReader()
{
    Remove();
    Stop();
}

bool VirtualPcscReader::StartDaemon(const std::string &pcscd, const std::string &driver)
{
    m_port = RigFreePort();
    if (m_port == 0) {
        m_error = "no free loopback port for the virtual reader";
        return false;
    }
    const std::filesystem::path conf = m_dir / "reader.conf";
    std::ofstream(conf) << "FRIENDLYNAME \"" << kFriendlyName << "\"\n"
                        << "DEVICENAME /dev/null:" << m_port << "\n"
                        << "LIBPATH " << driver << "\n"
                        << "CHANNELID " << m_port << "\n";
    const std::string log = (m_dir / "pcscd.log").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::string confText = conf.string();
    // --auto-exit: should this process die before it stops the daemon, the daemon ends itself
    // once no client has been there for a minute.
    std::vector<std::string> args = {pcscd, "--foreground", "--auto-exit", "-c", confText};
    std::vector<char *> argv;
    for (std::string &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&m_pid, pcscd.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        m_pid = -1;
        m_error = "pcscd could not be started";
        return false;
    }
    return true;
}

bool VirtualPcscReader::WaitForReader()
{
    const RigClock::time_point deadline = RigClock::now() + kRigBound;
    const std::filesystem::path socket = RigSocketPath();
    // Woken when the daemon makes its folder or socket, or when it ends.
    const int notify = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    inotify_add_watch(notify, socket.parent_path().parent_path().c_str(), IN_CREATE | IN_MOVED_TO);
    bool folderWatched = false;
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
    bool listed = false;
    while (!listed) {
        if (!folderWatched && std::filesystem::exists(socket.parent_path()))
            folderWatched = inotify_add_watch(notify, socket.parent_path().c_str(), IN_CREATE | IN_MOVED_TO) >= 0;
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            m_error = "pcscd ended at start: " + DaemonLog();
            break;
        }
        SCARDCONTEXT context = 0;
        if (SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context) == SCARD_S_SUCCESS) {
            DWORD size = 0;
            std::string names;
            if (SCardListReaders(context, nullptr, nullptr, &size) == SCARD_S_SUCCESS) {
                names.assign(size, '\0');
                SCardListReaders(context, nullptr, names.data(), &size);
            }
            DWORD readers = 0;
            for (std::size_t at = 0; at < names.size() && names[at] != '\0'; ++readers) {
                const std::string name(names.c_str() + at);
                // The driver makes more than one slot; the card is played on the first.
                if (!listed && name.find(kFriendlyName) != std::string::npos) {
                    m_reader = name;
                    listed = true;
                }
                at += name.size() + 1;
            }
            if (!listed) {
                // Up, without the reader yet: wait for the daemon to announce a new one.
                SCARD_READERSTATE pnp{};
                pnp.szReader = "\\\\?PnP?\\Notification";
                pnp.dwCurrentState = readers << 16;
                SCardGetStatusChange(context, static_cast<DWORD>(RigRemainingMs(deadline)), &pnp, 1);
            }
            SCardReleaseContext(context);
            if (listed || RigRemainingMs(deadline) == 0)
                break;
            continue;
        }
        const int left = RigRemainingMs(deadline);
        if (left == 0)
            break;
        // The socket may exist a moment before the daemon listens on it.
        pollfd fds[2] = {{notify, POLLIN, 0}, {pidfd, POLLIN, 0}};
        ::poll(fds, pidfd >= 0 ? 2 : 1, std::filesystem::exists(socket) ? std::min(left, 20) : left);
        char drain[4096];
        while (::read(notify, drain, sizeof drain) > 0) {
        }
    }
    if (pidfd >= 0)
        ::close(pidfd);
    ::close(notify);
    return listed;
}

bool VirtualPcscReader::WaitForCard(bool present)
{
    const RigClock::time_point deadline = RigClock::now() + kRigCardBound;
    SCARDCONTEXT context = 0;
    if (SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context) != SCARD_S_SUCCESS)
        return false;
    SCARD_READERSTATE state{};
    state.szReader = m_reader.c_str();
    state.dwCurrentState = SCARD_STATE_UNAWARE;
    bool reached = false;
    while (!reached) {
        const LONG rc = SCardGetStatusChange(context, static_cast<DWORD>(RigRemainingMs(deadline)), &state, 1);
        if (rc != SCARD_S_SUCCESS && rc != SCARD_E_TIMEOUT)
            break;
        reached = ((state.dwEventState & SCARD_STATE_PRESENT) != 0) == present;
        if (rc == SCARD_E_TIMEOUT || RigRemainingMs(deadline) == 0)
            break;
        state.dwCurrentState = state.dwEventState & ~static_cast<DWORD>(SCARD_STATE_CHANGED);
    }
    SCardReleaseContext(context);
    return reached;
}

void VirtualPcscReader::Insert(std::shared_ptr<devices::cards::pcsc::SimulatedPcscCard> card)
{
    Remove();
    if (m_pid < 0)
        return;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(m_port);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        if (fd >= 0)
            ::close(fd);
        m_error = "the virtual reader does not take its card on port " + std::to_string(m_port);
        return;
    }
    m_cardSocket = fd;
    m_player = std::thread([this, fd, card = std::move(card)] { PlayCard(fd, card); });
    if (!WaitForCard(true))
        m_error = "the daemon did not see the card: " + DaemonLog();
}

void VirtualPcscReader::Remove()
{
    if (m_cardSocket < 0)
        return;
    ::shutdown(m_cardSocket, SHUT_RDWR);
    if (m_player.joinable())
        m_player.join();
    ::close(m_cardSocket);
    m_cardSocket = -1;
    if (m_pid >= 0 && !WaitForCard(false))
        m_error = "the daemon still sees the card: " + DaemonLog();
}

void VirtualPcscReader::PlayCard(int fd, std::shared_ptr<devices::cards::pcsc::SimulatedPcscCard> card)
{
    // Frames of a two-byte big-endian length and the data; a one-byte frame is a control.
    for (;;) {
        std::uint8_t head[2];
        if (!RigReadAll(fd, head, 2))
            return;
        devices::cards::pcsc::ApduBytes data((std::size_t{head[0]} << 8) | head[1]);
        if (!RigReadAll(fd, data.data(), data.size()))
            return;
        if (data.size() == 1) {
            switch (data[0]) {
            case 0: // power off
            case 2: // reset
                card->PowerOff();
                break;
            case 4: // the answer to reset
                RigSendFrame(fd, card->Atr());
                break;
            default: // power on
                break;
            }
            continue;
        }
        devices::cards::pcsc::ApduBytes reply;
        try {
            reply = card->Answer(data);
        } catch (const std::exception &) {
            reply = {0x6F, 0x00};
        }
        RigSendFrame(fd, reply);
    }
}

void VirtualPcscReader::Stop()
{
    if (m_pid < 0)
        return;
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
    ::kill(m_pid, SIGTERM);
    if (pidfd >= 0) {
        pollfd fd = {pidfd, POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>(std::chrono::milliseconds(kRigBound).count())) <= 0)
            ::kill(m_pid, SIGKILL);
        ::close(pidfd);
    }
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
}

std::string VirtualPcscReader::DaemonLog() const
{
    std::ifstream in(m_dir / "pcscd.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace testsupport
