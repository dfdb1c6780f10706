// One vendor library (or control) as the till holds it: its file, the backend behind it, whether
// it is loaded, and the entry points resolved at load. An entry point that is not resolved is
// never called: such a call answers "not done" and nothing else happens.
#pragma once

#include "devices/vendor/VendorBackend.h"

#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace devices {

class TVendorLibrary
{
public:
    TVendorLibrary(std::string file,
                   std::vector<std::string> entries,
                   std::shared_ptr<IVendorBackend> backend);

    const std::string &File() const { return m_file; }
    bool Loaded() const;
    //! True when the library is loaded and exports `entry`.
    bool Resolved(std::string_view entry) const;

    //! Calls a resolved entry point; "not done" otherwise. Safe from any thread.
    VendorResult Invoke(std::string_view entry, std::vector<VendorArg> args = {});
    //! Registers a call-back with a resolved entry point; false otherwise.
    bool SetCallback(std::string_view entry, VendorCallback callback);

    //! Loads the file and resolves the entry points; false (and unloaded) when it cannot.
    bool Bind(const std::filesystem::path &path);
    //! Forgets the library and its entry points (its slot was taken by another one).
    void Unbind();

private:
    std::string m_file;
    std::vector<std::string> m_entries;
    std::shared_ptr<IVendorBackend> m_backend;
    mutable std::mutex m_lock;
    bool m_loaded = false;
    std::set<std::string, std::less<>> m_resolved;
};

} // namespace devices
