#include "scalesim/ScaleSim.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace scalesim {

namespace {

std::string SimDigits(double value, int width, int decimals)
{
    char text[32];
    std::snprintf(text, sizeof text, "%0*.*f", width, decimals, std::fabs(value));
    return text;
}

//! Six digits at most: the frames have six places for grams.
long SimGrams(double kilograms)
{
    return std::min(std::lround(kilograms * 1000), 999999L);
}

std::string SimWithoutPoint(std::string text)
{
    text.erase(text.find('.'), 1);
    return text;
}

//! The weight with its sign in `width` characters, leading zeros for a positive one.
std::string SimSigned(double kilograms, int width)
{
    char text[32];
    if (kilograms < 0)
        std::snprintf(text, sizeof text, "%*.3f", width, kilograms);
    else
        std::snprintf(text, sizeof text, "%0*.3f", width, kilograms);
    return text;
}

std::string SimPadFront(std::string text, std::size_t width)
{
    if (text.size() < width)
        text.insert(0, width - text.size(), ' ');
    return text;
}

std::string SimPadBack(std::string text, std::size_t width)
{
    text.resize(std::max(text.size(), width), ' ');
    return text;
}

//! The weight the options describe, the sign applied.
double SimWeight(const Options &o)
{
    return o.negative ? -std::fabs(o.weight) : std::fabs(o.weight);
}

std::string SelfSendingFrame(const Options &o)
{
    const double w = std::fabs(o.weight);
    if (o.model == "VIVA") {
        std::string weight = SimWithoutPoint(SimDigits(w, 6, 3));
        if (o.overload)
            weight = "0^000";
        else if (o.negative)
            weight[1] = '-';
        return std::string(4, '\x02') + (o.unstable ? '1' : '0') + "0" + weight
               + std::string(14, '0') + "\x03";
    }
    if (o.model == "DIGI_SM")
        return "\x02" + std::string(55, '0') + (o.overload ? "O...." : SimDigits(w, 5, 3)) + "\x03";
    if (o.model == "ZQ_J7")
        return std::string("\x01\x01\x02") + (o.overload ? 'F' : o.unstable ? 'U' : 'S')
               + (o.negative ? '-' : ' ') + SimDigits(w, 6, 3) + "kg\r\n\x04";
    if (o.model == "CL5000")
        return std::string("\x01\x02") + (o.unstable ? '\x30' : '\x31') + "  "
               + (o.negative ? '-' : ' ') + SimWithoutPoint(SimDigits(w, 8, 3)) + "\x04";
    if (o.model == "HAOSHUN") {
        char grams[32];
        std::snprintf(grams, sizeof grams, "%6ld", SimGrams(w));
        return std::string(grams) + std::string(15, ' ') + "\r";
    }
    if (o.model == "IND-231") {
        char b = 0;
        if (o.negative)
            b |= 0x02;
        if (o.overload)
            b |= 0x04;
        if (o.unstable)
            b |= 0x08;
        char weight[32];
        std::snprintf(weight, sizeof weight, "%06ld", SimGrams(w));
        return std::string("\x02\x35") + b + '\x00' + weight + "000000\r";
    }
    if (o.model == "DS-781") {
        char status = o.unstable ? 0 : 0x02;
        if (o.overload)
            status |= 0x08;
        std::string f = std::string("\x02") + status + "  " + SimDigits(w, 6, 3) + "  00.000";
        f.resize(36, ' ');
        return f + "\n";
    }
    if (o.model == "ACS-A280")
        return std::string(o.negative ? "-" : "+") + SimDigits(w, 5, 3) + "kg,"
               + (o.overload ? "O" : "U") + ",G," + (o.unstable ? "U" : "S");
    return {};
}

//! The line texts of the scales read through the port control.
std::string LineFrame(const Options &o)
{
    const double w = SimWeight(o);
    if (o.model == "TScale") {
        // 18 characters: status digit at 4 (1 stable, 4 net), the weight in the six after it.
        std::string weight = SimSigned(w, 6);
        if (o.overload)
            weight = " -OL- ";
        else if (o.underload)
            weight = " -UL- ";
        const int status = (o.unstable ? 0 : 1) | (o.net ? 4 : 0);
        return SimPadBack("WT: " + std::to_string(status) + weight + "kg", 18) + "\r\n";
    }
    if (o.model == "TCS") {
        // 17 characters: "ST|US", "NT|GS", the weight (or "UF") right-aligned.
        const std::string weight = o.underload ? std::string("UF") : SimSigned(w, 7);
        return std::string(o.unstable ? "US," : "ST,") + (o.net ? "NT," : "GS,")
               + SimPadFront(weight, 11) + "\r\n";
    }
    if (o.model == "ACS_15AB") {
        char grams[32];
        std::snprintf(grams, sizeof grams, "%5ld", std::min(std::lround(w * 1000), 99999L));
        return std::string("WT:  ") + grams + "\r\n";
    }
    if (o.model == "ACS_PC")
        return std::string(o.unstable ? "US," : "ST,") + (o.net ? "NT," : "GS,")
               + SimPadFront(SimSigned(w, 1) + "kg", 10) + "\r\n";
    if (o.model == "ACS_G310") {
        // STX, sign ('+' stable, '-' negative, 'E' error, blank moving), seven weight
        // characters, ETX.
        const char sign = o.overload ? 'E' : o.negative ? '-' : o.unstable ? ' ' : '+';
        return "\x02" + std::string(1, sign) + SimDigits(w, 7, 3) + "\x03";
    }
    if (o.model == "ACS_G315")
        return SimSigned(w, 1) + "\r\n";
    if (o.model == "RB_1900") {
        // 43 characters: zero and stable marks at 17 and 18, the sign at 19, the weight at 20 to
        // 26, the tare at 28 to 34.
        const std::string flags = std::string(std::fabs(w) < 0.0005 ? "S" : " ") + (o.unstable ? " " : "S")
                                  + (w < 0 ? "-" : " ");
        return SimPadBack(std::string(16, ' ') + flags + SimDigits(w, 7, 3) + " "
                              + (o.net ? "000.100" : "000.000"),
                          43)
               + "\r\n";
    }
    if (o.model == "TB_MT2K_150")
        // "ST|US", a comma, then "NT|GS" right before the weight.
        return std::string(o.unstable ? "US," : "ST,") + (o.net ? "NT" : "GS")
               + SimPadFront(SimSigned(w, 1), 8) + "kg\r\n";
    return {};
}

bool SimSendAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

std::string Frame(const Options &o)
{
    std::string frame = SelfSendingFrame(o);
    return frame.empty() ? LineFrame(o) : frame;
}

bool AnswersOnRequest(const Options &o)
{
    return o.model == "ACS_G315";
}

int AnswerRequests(int fd, const Options &o)
{
    const std::string frame = Frame(o);
    for (int sent = 0; o.count == 0 || sent < o.count;) {
        char c = 0;
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n < 0)
                std::perror("read");
            return n < 0 ? 1 : 0;
        }
        if (c != '$')
            continue;
        if (::write(fd, frame.data(), frame.size()) < 0) {
            std::perror("write");
            return 1;
        }
        ++sent;
    }
    return 0;
}

bool IsTcpModel(const Options &o)
{
    return o.model == "DIBAL" || o.model == "DIBAL CS-1000" || o.model == "ACS_L";
}

std::string TcpReply(const Options &o, std::string_view request)
{
    const double w = SimWeight(o);
    const long grams = std::lround(w * 1000);
    const bool zero = grams == 0;
    if (o.model == "ACS_L") {
        // STX, the command as two digits, the data, ETX; only the weight request ("10") is
        // answered: weight, net, zero, stable, tare.
        if (request.size() < 4 || request.front() != '\x02' || request.substr(1, 2) != "10")
            return {};
        char weight[32];
        std::snprintf(weight, sizeof weight, "%.3f", w);
        return std::string("\x02") + "10" + weight + "," + (o.net ? "1" : "0") + ","
               + (zero ? "1" : "0") + "," + (o.unstable ? "0" : "1") + ","
               + (o.net ? "0.100" : "0.000") + "\x03\r\n";
    }
    if (IsTcpModel(o)) {
        // "#WD#" is answered with "#1#<grams>#<stable>#<tare grams>#"; zero, tare and the
        // greeting get no answer.
        if (request != "#WD#")
            return {};
        return "#1#" + std::to_string(grams) + "#" + (o.unstable ? "0" : "1") + "#"
               + (o.net ? "100" : "0") + "#";
    }
    return {};
}

TcpScale::TcpScale(Options o)
    : m_options(std::move(o))
{
}

TcpScale::~TcpScale()
{
    for (int fd : {m_listen, m_wake[0], m_wake[1]})
        if (fd >= 0)
            ::close(fd);
}

int TcpScale::Listen()
{
    if (::pipe(m_wake) != 0)
        return -1;
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_listen < 0)
        return -1;
    const int on = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(std::max(0, m_options.tcpPort)));
    if (::bind(m_listen, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(m_listen, 4) != 0)
        return -1;
    socklen_t length = sizeof address;
    if (::getsockname(m_listen, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return -1;
    return ntohs(address.sin_port);
}

void TcpScale::Serve()
{
    while (WaitReadable(m_listen)) {
        const int fd = ::accept(m_listen, nullptr, nullptr);
        if (fd >= 0) {
            ServeConnection(fd);
            ::close(fd);
        }
    }
}

bool TcpScale::WaitReadable(int fd)
{
    while (!m_stop) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        return fds[1].revents == 0;
    }
    return false;
}

void TcpScale::Stop()
{
    m_stop = true;
    if (m_wake[1] >= 0) {
        const char byte = 0;
        [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &byte, 1);
    }
}

void TcpScale::ServeConnection(int fd)
{
    std::string pending;
    char buffer[1024];
    while (WaitReadable(fd)) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        pending.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t lf = pending.find('\n'); lf != std::string::npos; lf = pending.find('\n')) {
            std::string line = pending.substr(0, lf);
            pending.erase(0, lf + 1);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty())
                continue;
            const std::string reply = TcpReply(m_options, line);
            if (!reply.empty() && !SimSendAll(fd, reply))
                return;
        }
    }
}

} // namespace scalesim
