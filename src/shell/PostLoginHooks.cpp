#include "shell/PostLoginHooks.h"

#include "core/Logging.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <utility>

namespace shell {
namespace {

struct Hooks
{
    std::mutex lock;
    std::vector<std::pair<std::string, std::function<void()>>> list;
};

Hooks &TheHooks()
{
    static Hooks hooks;
    return hooks;
}

} // namespace

void RegisterPostLoginHook(const std::string &name, std::function<void()> hook)
{
    Hooks &h = TheHooks();
    const std::lock_guard guard(h.lock);
    const auto it = std::find_if(h.list.begin(), h.list.end(), [&](const auto &e) {
        return e.first == name;
    });
    if (it != h.list.end())
        it->second = std::move(hook);
    else
        h.list.emplace_back(name, std::move(hook));
}

void UnregisterPostLoginHook(const std::string &name)
{
    Hooks &h = TheHooks();
    const std::lock_guard guard(h.lock);
    std::erase_if(h.list, [&](const auto &e) { return e.first == name; });
}

bool HasPostLoginHook(const std::string &name)
{
    const std::vector<std::string> names = PostLoginHookNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::vector<std::string> PostLoginHookNames()
{
    Hooks &h = TheHooks();
    const std::lock_guard guard(h.lock);
    std::vector<std::string> names;
    for (const auto &e : h.list)
        names.push_back(e.first);
    return names;
}

void RunPostLoginHooks()
{
    std::vector<std::pair<std::string, std::function<void()>>> list;
    {
        Hooks &h = TheHooks();
        const std::lock_guard guard(h.lock);
        list = h.list;
    }
    for (const auto &[name, hook] : list) {
        try {
            if (hook)
                hook();
        } catch (const std::exception &e) {
            core::LogError(name + "执行失败：" + e.what());
        } catch (...) {
            core::LogError(name + "执行失败：未知错误");
        }
    }
}

void ClearPostLoginHooks()
{
    Hooks &h = TheHooks();
    const std::lock_guard guard(h.lock);
    h.list.clear();
}

} // namespace shell
