/*
 * Sends one framed command to the scale's weight service and, for a weight, parses the
 * comma-separated line that comes back. Zero and tare wait for no answer. The socket is left
 * disconnected on success and on failure, so the next call connects afresh.
 */
#include "devices/weighing/AcsLScale.h"

#include "core/Codec.h"
#include "core/Exception.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "devices/connector/ScaleSocket.h"

#include <cmath>
#include <exception>
#include <string>
#include <vector>

namespace devices {

namespace {

//! Connects when needed and disconnects on every way out.
class TAcsLConnection
{
public:
    explicit TAcsLConnection(TScaleSocket &socket)
        : m_socket(socket)
    {
        // When this throws, the destructor does not run, which is why the callers also disconnect
        // the socket themselves.
        if (!m_socket.Connected() && !m_socket.Connect(kAcsLTimeout))
            throw core::EInOutError("无法连接 " + m_socket.Host + ":" + std::to_string(m_socket.Port));
    }
    ~TAcsLConnection() { m_socket.Disconnect(); }
    TAcsLConnection(const TAcsLConnection &) = delete;
    TAcsLConnection &operator=(const TAcsLConnection &) = delete;

private:
    TScaleSocket &m_socket;
};

void AcsLCommand(TScaleSocket &socket, int command)
{
    try {
        TAcsLConnection connection(socket);
        socket.Send(BuildAcsLFrame(command, ""));
    } catch (const std::exception &) {
        // the cashier zeroes or tares on the scale itself when the service is away
    }
    socket.Disconnect();
}

std::vector<std::string> AcsLFields(const std::string &text)
{
    // Starts with one field, so fields[0] exists even for empty text; empty fields are kept, so
    // "1.5,,1" gives three.
    std::vector<std::string> fields(1);
    for (char c : text) {
        if (c == ',')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

} // namespace

bool ReadAcsLWeight(TScaleSocket &socket, TScaleReading &reading)
{
    // Cleared first, so a failed call leaves no earlier weight behind.
    reading = {};
    std::string reply;
    try {
        TAcsLConnection connection(socket);
        // The frame ends with CR LF and goes out as a line: a second CR LF follows it.
        socket.Send(BuildAcsLFrame(0x10, "") + "\r\n");
        reply = socket.ReadLine(kAcsLTimeout);
    } catch (const std::exception &e) {
        socket.Disconnect();
        core::LogError(std::string("ACS_L读数据错误，可能网络连接不正确") + e.what());
        return false;
    }
    socket.Disconnect();
    if (reply.empty())
        return false;
    try {
        // STX and the two command digits in front, ETX behind.
        if (reply.size() < 4)
            throw core::EConvertError("应答过短: " + reply);
        // Three characters go in front and one behind: for STX, "10", "0.500,1,0,1", ETX the reply
        // has 15 characters and the middle 11 are split, giving weight 0.5, net, not zero, stable.
        const std::vector<std::string> fields = AcsLFields(reply.substr(3, reply.size() - 4));
        // A flag is set only by "1"; a field the answer leaves out counts as false.
        auto flag = [&](std::size_t i) { return i < fields.size() && core::TrimControl(fields[i]) == "1"; };
        double weight = 0;
        if (!core::TryStrToFloat(std::string(core::TrimControl(fields[0])), weight) || !std::isfinite(weight))
            throw core::EConvertError("重量无效: " + fields[0]);
        reading.Weight = weight;
        reading.Net = flag(1);
        reading.Zero = flag(2);
        reading.Stable = flag(3);
        return true;
    } catch (const std::exception &e) {
        // Parsing may stop halfway, so the reading is emptied again before false is returned.
        reading = {};
        core::LogError(std::string("ACS_L解析数据错误") + e.what());
        return false;
    }
}

void AcsLZero(TScaleSocket &socket)
{
    AcsLCommand(socket, 0x12);
}

void AcsLTare(TScaleSocket &socket)
{
    AcsLCommand(socket, 0x11);
}

} // namespace devices
