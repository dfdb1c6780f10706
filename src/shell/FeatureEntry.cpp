/*
 * Keeps a process-wide map from feature name to function, guarded by one mutex; registering,
 * looking up, withdrawing and running all go through it.
 */
#include "shell/FeatureEntry.h"

#include "core/Exception.h"

#include <map>
#include <mutex>

namespace shell {
namespace {

struct Registry
{
    std::mutex lock;
    std::map<std::string, FeatureEntryFn> entries;
};

Registry &TheRegistry()
{
    // Built at the first call, so entries can be registered during the static initialisation of
    // other source files.
    static Registry registry;
    return registry;
}

} // namespace

void RegisterFeatureEntry(const std::string &name, FeatureEntryFn entry)
{
    Registry &r = TheRegistry();
    const std::lock_guard guard(r.lock);
    if (entry)
        r.entries[name] = std::move(entry);
    else
        r.entries.erase(name);
}

bool HasFeatureEntry(const std::string &name)
{
    Registry &r = TheRegistry();
    const std::lock_guard guard(r.lock);
    return r.entries.count(name) != 0;
}

std::string NotImplementedText(const std::string &name)
{
    return name + "接口尚未实现！";
}

int RunFeatureEntry(const std::string &name, const FeatureCall &call)
{
    FeatureEntryFn entry;
    {
        Registry &r = TheRegistry();
        const std::lock_guard guard(r.lock);
        const auto it = r.entries.find(name);
        // The function is copied under the lock, so it stays valid while it runs even if its name
        // is withdrawn or replaced meanwhile.
        if (it != r.entries.end())
            entry = it->second;
    }
    // Run outside the lock: an entry may register or look up others.
    if (!entry)
        throw core::Exception(NotImplementedText(name));
    return entry(call);
}

void ClearFeatureEntries()
{
    Registry &r = TheRegistry();
    const std::lock_guard guard(r.lock);
    r.entries.clear();
}

} // namespace shell
