#include "devices/vendor/VendorLibrary.h"

namespace devices {

TVendorLibrary::TVendorLibrary(std::string file,
                               std::vector<std::string> entries,
                               std::shared_ptr<IVendorBackend> backend)
    : m_file(std::move(file))
    , m_entries(std::move(entries))
    , m_backend(std::move(backend))
{}

bool TVendorLibrary::Loaded() const
{
    std::lock_guard guard(m_lock);
    return m_loaded;
}

bool TVendorLibrary::Resolved(std::string_view entry) const
{
    std::lock_guard guard(m_lock);
    return m_loaded && m_resolved.count(entry) != 0;
}

VendorResult TVendorLibrary::Invoke(std::string_view entry, std::vector<VendorArg> args)
{
    {
        std::lock_guard guard(m_lock);
        if (!m_loaded || m_resolved.count(entry) == 0)
            return std::nullopt;
    }
    return m_backend->Call(entry, args);
}

bool TVendorLibrary::SetCallback(std::string_view entry, VendorCallback callback)
{
    if (!Resolved(entry))
        return false;
    m_backend->SetCallback(entry, std::move(callback));
    return true;
}

bool TVendorLibrary::Bind(const std::filesystem::path &path)
{
    const bool loaded = m_backend->Load(path);
    std::lock_guard guard(m_lock);
    m_loaded = loaded;
    m_resolved.clear();
    if (loaded)
        for (const std::string &entry : m_entries)
            if (m_backend->Exports(entry))
                m_resolved.insert(entry);
    return loaded;
}

void TVendorLibrary::Unbind()
{
    std::lock_guard guard(m_lock);
    m_loaded = false;
    m_resolved.clear();
}

} // namespace devices
