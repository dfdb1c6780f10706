#include "model/runtime/TRORegistry.h"

#include "core/Exception.h"

#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace model {

namespace {

// Hashes a name with ASCII letters folded, so that names SameName calls equal
// land in the same bucket.
struct FoldedHash
{
    std::size_t operator()(std::string_view name) const noexcept
    {
        std::uint64_t hash = 14695981039346656037ull;
        for (unsigned char c : name) {
            if (c >= 'a' && c <= 'z')
                c = static_cast<unsigned char>(c - 'a' + 'A');
            hash = (hash ^ c) * 1099511628211ull;
        }
        return static_cast<std::size_t>(hash);
    }
};

struct FoldedEqual
{
    bool operator()(std::string_view a, std::string_view b) const noexcept { return SameName(a, b); }
};

// Every reader of a message looks its classes up here, once per record, so the
// lookup is a hash probe rather than a walk over some 600 names. Keys point at
// the registered class's own name, which lives as long as the class does. Since
// a second class of an equal name is refused, each name has one class, and that
// is the first registered one.
template <typename TClass>
class Registry
{
public:
    void Register(const TClass &cls)
    {
        std::unique_lock lock(m_mutex);
        const auto found = m_classes.find(cls.Name);
        if (found != m_classes.end()) {
            if (found->second == &cls)
                return;
            throw core::EROException(std::string("Class \"") + cls.Name + "\" is already registered");
        }
        m_classes.emplace(std::string_view(cls.Name), &cls);
    }

    void Unregister(const TClass &cls)
    {
        std::unique_lock lock(m_mutex);
        const auto found = m_classes.find(cls.Name);
        if (found != m_classes.end() && found->second == &cls)
            m_classes.erase(found);
    }

    const TClass *Find(std::string_view name) const
    {
        std::shared_lock lock(m_mutex);
        const auto found = m_classes.find(name);
        return found != m_classes.end() ? found->second : nullptr;
    }

private:
    mutable std::shared_mutex m_mutex;
    std::unordered_map<std::string_view, const TClass *, FoldedHash, FoldedEqual> m_classes;
};

// Function-local: generated code may register classes while statics of other
// files are still being constructed.
Registry<TROClassInfo> &ComplexTypes()
{
    static Registry<TROClassInfo> registry;
    return registry;
}

Registry<TROExceptionClass> &ExceptionClasses()
{
    static Registry<TROExceptionClass> registry;
    return registry;
}

} // namespace

void RegisterROClass(const TROClassInfo &cls)
{
    ComplexTypes().Register(cls);
}

void UnregisterROClass(const TROClassInfo &cls)
{
    ComplexTypes().Unregister(cls);
}

const TROClassInfo *FindROClass(std::string_view name)
{
    return ComplexTypes().Find(name);
}

void RegisterExceptionClass(const TROExceptionClass &cls)
{
    ExceptionClasses().Register(cls);
}

void UnregisterExceptionClass(const TROExceptionClass &cls)
{
    ExceptionClasses().Unregister(cls);
}

const TROExceptionClass *FindExceptionClass(std::string_view name)
{
    return ExceptionClasses().Find(name);
}

} // namespace model
