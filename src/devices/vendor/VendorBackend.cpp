#include "devices/vendor/VendorBackend.h"

#include "core/Exception.h"

#include <algorithm>
#include <cstring>

namespace devices {

SimulatedBackend::~SimulatedBackend()
{
    // A std::thread destroyed while still joinable ends the process, so the deliveries are joined
    // before the members go.
    JoinDeliveries();
}

bool SimulatedBackend::Load(const std::filesystem::path &file)
{
    std::lock_guard guard(m_lock);
    if (m_failLoads)
        return false;
    // Only successful loads are recorded, so Loads() leaves out refused ones.
    m_loads.push_back(file);
    return true;
}

bool SimulatedBackend::Exports(std::string_view entry) const
{
    std::lock_guard guard(m_lock);
    return !m_exports || m_exports->count(entry) != 0;
}

VendorBuffer::VendorBuffer(std::size_t size)
    : m_bytes(size, '\0')
{}

VendorBuffer VendorBuffer::Text(std::string_view bytes, std::size_t size)
{
    // The text and its NUL win over a smaller size: "abc" with size 2 gets 4 bytes.
    VendorBuffer buffer(std::max(size, bytes.size() + 1));
    buffer.WriteText(bytes);
    return buffer;
}

std::string VendorBuffer::UntilNul() const
{
    const std::string_view bytes = Bytes();
    // Without a NUL, find gives npos and substr keeps everything.
    return std::string(bytes.substr(0, bytes.find('\0')));
}

void VendorBuffer::Write(std::size_t offset, std::string_view bytes)
{
    // Testing the offset first keeps the subtraction from wrapping. With 8 bytes, offset 6 and 3
    // bytes to write, 3 > 2 throws before anything is changed.
    if (offset > m_bytes.size() || bytes.size() > m_bytes.size() - offset)
        throw core::Exception("设备库写入超出缓冲区[" + std::to_string(offset + bytes.size()) + "/"
                              + std::to_string(m_bytes.size()) + "]");
    std::copy(bytes.begin(), bytes.end(), m_bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

void VendorBuffer::WriteText(std::string_view bytes)
{
    // Text and NUL go in one write, so a text that exactly fills the buffer throws rather than
    // losing its terminator.
    Write(0, std::string(bytes) + '\0');
}

void VendorBuffer::WriteInt32(std::int32_t value)
{
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    Write(0, std::string_view(bytes, sizeof bytes));
}

void VendorBuffer::WriteInt64(std::int64_t value)
{
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    Write(0, std::string_view(bytes, sizeof bytes));
}

std::int32_t VendorBuffer::ReadInt32() const
{
    std::int32_t value = 0;
    // A shorter buffer fills only the first bytes of the value; the others stay zero.
    std::memcpy(&value, m_bytes.data(), std::min(sizeof value, m_bytes.size()));
    return value;
}

std::int64_t VendorBuffer::ReadInt64() const
{
    std::int64_t value = 0;
    // No sign extension takes place: on a little-endian machine a 4-byte buffer holding -1 reads
    // as 4294967295.
    std::memcpy(&value, m_bytes.data(), std::min(sizeof value, m_bytes.size()));
    return value;
}

// A scripted failure comes before a responder, and a responder before a fixed answer; with none of
// them the result is 0.
VendorResult SimulatedBackend::Call(std::string_view entry, const std::vector<VendorArg> &args)
{
    VendorResponder responder;
    {
        std::lock_guard guard(m_lock);
        VendorCall call{std::string(entry), {}};
        // Lent buffers are stored as copied strings, since a kept reference would show later
        // writes and could outlive the caller's buffer.
        for (const VendorArg &arg : args)
            if (const auto *lent = std::get_if<VendorBufferArg>(&arg))
                call.args.emplace_back(std::string(lent->Buffer.get().Bytes()));
            else
                call.args.push_back(arg);
        // Recorded before the failure check, so calls that throw also appear in Calls().
        m_calls.push_back(std::move(call));
        if (const auto failure = m_failures.find(entry); failure != m_failures.end())
            throw core::Exception(failure->second);
        if (const auto it = m_responders.find(entry); it != m_responders.end())
            responder = it->second;
        else {
            const auto answer = m_answers.find(entry);
            return answer == m_answers.end() ? 0 : answer->second;
        }
    }
    // Outside the lock: a responder may look at the simulator (or block like a terminal does).
    return responder(args);
}

void SimulatedBackend::Respond(std::string_view entry, VendorResponder responder)
{
    std::lock_guard guard(m_lock);
    // An empty function is never stored, as invoking it would throw; erasing it brings back the
    // fixed answer.
    if (responder)
        m_responders[std::string(entry)] = std::move(responder);
    else
        m_responders.erase(std::string(entry));
}

void SimulatedBackend::SetCallback(std::string_view entry, VendorCallback callback)
{
    std::lock_guard guard(m_lock);
    // Registration shows up in Calls() as a call without arguments.
    m_calls.push_back({std::string(entry), {}});
    m_callbacks[std::string(entry)] = std::move(callback);
}

void SimulatedBackend::FailLoads(bool fail)
{
    std::lock_guard guard(m_lock);
    m_failLoads = fail;
}

void SimulatedBackend::ExportOnly(std::set<std::string, std::less<>> entries)
{
    std::lock_guard guard(m_lock);
    // An empty set exports nothing, unlike the initial unset state, which exports everything.
    m_exports = std::move(entries);
}

void SimulatedBackend::Answer(std::string_view entry, std::int64_t result)
{
    std::lock_guard guard(m_lock);
    m_answers[std::string(entry)] = result;
}

void SimulatedBackend::FailCalls(std::string_view entry, std::string message)
{
    std::lock_guard guard(m_lock);
    if (message.empty())
        m_failures.erase(std::string(entry));
    else
        m_failures[std::string(entry)] = std::move(message);
}

void SimulatedBackend::DeliverAsync(std::string_view entry, int message, std::string chars)
{
    VendorCallback callback;
    {
        std::lock_guard guard(m_lock);
        const auto it = m_callbacks.find(entry);
        // Without a registered call-back no thread is started.
        if (it == m_callbacks.end())
            return;
        callback = it->second;
    }
    std::lock_guard guard(m_lock);
    m_deliveries.emplace_back(
        [callback, message, chars = std::move(chars)] { callback(message, chars); });
}

void SimulatedBackend::JoinDeliveries()
{
    std::vector<std::thread> deliveries;
    {
        std::lock_guard guard(m_lock);
        // Swapping the list out lets the joins run unlocked; a call-back that uses the simulator
        // would otherwise deadlock with this wait.
        deliveries.swap(m_deliveries);
    }
    for (std::thread &t : deliveries)
        t.join();
}

std::vector<VendorCall> SimulatedBackend::Calls() const
{
    std::lock_guard guard(m_lock);
    // Returns a copy, so later calls do not alter what the caller holds.
    return m_calls;
}

int SimulatedBackend::Loads() const
{
    std::lock_guard guard(m_lock);
    return static_cast<int>(m_loads.size());
}

std::vector<std::filesystem::path> SimulatedBackend::LoadedFiles() const
{
    std::lock_guard guard(m_lock);
    return m_loads;
}

} // namespace devices
