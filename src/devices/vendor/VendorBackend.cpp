#include "devices/vendor/VendorBackend.h"

#include "core/Exception.h"

namespace devices {

SimulatedBackend::~SimulatedBackend()
{
    JoinDeliveries();
}

bool SimulatedBackend::Load(const std::filesystem::path &file)
{
    std::lock_guard guard(m_lock);
    if (m_failLoads)
        return false;
    m_loads.push_back(file);
    return true;
}

bool SimulatedBackend::Exports(std::string_view entry) const
{
    std::lock_guard guard(m_lock);
    return !m_exports || m_exports->count(entry) != 0;
}

VendorResult SimulatedBackend::Call(std::string_view entry, const std::vector<VendorArg> &args)
{
    std::lock_guard guard(m_lock);
    m_calls.push_back({std::string(entry), args});
    if (const auto failure = m_failures.find(entry); failure != m_failures.end())
        throw core::Exception(failure->second);
    const auto it = m_answers.find(entry);
    return it == m_answers.end() ? 0 : it->second;
}

void SimulatedBackend::SetCallback(std::string_view entry, VendorCallback callback)
{
    std::lock_guard guard(m_lock);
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
        deliveries.swap(m_deliveries);
    }
    for (std::thread &t : deliveries)
        t.join();
}

std::vector<VendorCall> SimulatedBackend::Calls() const
{
    std::lock_guard guard(m_lock);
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
