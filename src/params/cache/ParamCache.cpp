#include "params/cache/ParamCache.h"

#include <cctype>
#include <unordered_map>

namespace params::cache {

std::mutex &KeyLock(const std::string &key)
{
    static std::mutex mapLock;
    static std::unordered_map<std::string, std::unique_ptr<std::mutex>> locks;
    std::string folded = key;
    for (char &c : folded)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::lock_guard<std::mutex> guard(mapLock);
    std::unique_ptr<std::mutex> &slot = locks[folded];
    if (!slot)
        slot = std::make_unique<std::mutex>();
    return *slot;
}

} // namespace params::cache
