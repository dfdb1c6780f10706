/*
 * Keeps two separate lists of text pairs for the whole process, each behind its own mutex, and
 * lets callers reach them by four free functions. One pair of functions stores and reads text in
 * the first list; the other stores text in the second and parses it as an int at each read.
 */
#include "core/ObjectMaps.h"

#include <charconv>
#include <mutex>
#include <utility>
#include <vector>

namespace core {

namespace {

struct TObjectMap
{
    std::mutex Mutex;
    std::vector<std::pair<std::string, std::string>> Records;

    // Does not lock: the caller must hold Mutex and copy the text before releasing it, because the
    // pointer leads into Records, which a later Set may change or reallocate.
    const std::string *Find(const std::string &key) const
    {
        for (const auto &[k, v] : Records)
            if (k == key)
                return &v;
        return nullptr;
    }

    void Set(const std::string &key, const std::string &value)
    {
        std::lock_guard lock(Mutex);
        for (auto &[k, v] : Records)
            if (k == key) {
                v = value;
                return;
            }
        Records.emplace_back(key, value);
    }
};

TObjectMap &FirstMap()
{
    static TObjectMap map;
    return map;
}

TObjectMap &SecondMap()
{
    static TObjectMap map;
    return map;
}

} // namespace

std::string GetObjectMapValue(const std::string &key)
{
    TObjectMap &map = FirstMap();
    std::lock_guard lock(map.Mutex);
    const std::string *value = map.Find(key);
    return value ? *value : std::string();
}

void SetObjectMapValue(const std::string &key, const std::string &value)
{
    FirstMap().Set(key, value);
}

int GetObjectMapInt(const std::string &key)
{
    TObjectMap &map = SecondMap();
    std::lock_guard lock(map.Mutex);
    const std::string *value = map.Find(key);
    if (!value || value->empty() || *value == "null")
        return -1;
    int number = 0;
    const char *end = value->data() + value->size();
    const auto [ptr, ec] = std::from_chars(value->data(), end, number);
    // The whole text must be one int: "12" gives 12, while "12a", " 12" and a number too large for
    // int give -1.
    return (ec == std::errc() && ptr == end) ? number : -1;
}

void SetObjectMapValue2(const std::string &key, const std::string &value)
{
    SecondMap().Set(key, value);
}

} // namespace core
