// The process-wide instance of a device settings file: built on first use from the settings
// context; a construction that throws keeps nothing, so the next call tries again; a save swaps
// in the fresh instance while holders of the old one keep it.
#pragma once

#include <memory>
#include <mutex>

namespace config {

struct TDeviceSettingsContext;

template <class T>
class TSettingsInstance
{
public:
    std::shared_ptr<const T> Get(const std::shared_ptr<const TDeviceSettingsContext> &ctx)
    {
        std::lock_guard guard(m_lock);
        if (!m_value)
            m_value = std::make_shared<const T>(ctx);
        return m_value;
    }
    void Set(std::shared_ptr<const T> value)
    {
        std::lock_guard guard(m_lock);
        m_value = std::move(value);
    }

private:
    std::mutex m_lock;
    std::shared_ptr<const T> m_value;
};

} // namespace config
