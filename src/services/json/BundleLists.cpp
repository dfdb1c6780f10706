#include "services/json/BundleLists.h"

#include "core/Exception.h"

#include <map>
#include <mutex>
#include <shared_mutex>

namespace services::json {

namespace {

struct TRegistry
{
    std::shared_mutex mutex;
    std::map<std::string, TBundleListCodec, std::less<>> codecs;
};

TRegistry &Registry()
{
    static TRegistry registry;
    return registry;
}

} // namespace

TBundleListCodec KeyTableCodec(const TJsonConverterDef &def)
{
    TBundleListCodec codec;
    codec.WriteList = [&def](const TROArray &array) { return ToJsonList(def, &array, true); };
    codec.ReadList = [&def](const TJsonValue &listObject) {
        return FromJsonList(def, &listObject);
    };
    codec.ReadRecord = [&def](const TJsonValue &object) { return FromJson(def, &object); };
    return codec;
}

void RegisterBundleListCodec(std::string key, TBundleListCodec codec)
{
    TRegistry &registry = Registry();
    std::unique_lock lock(registry.mutex);
    registry.codecs.insert_or_assign(std::move(key), std::move(codec));
}

void UnregisterBundleListCodec(std::string_view key)
{
    TRegistry &registry = Registry();
    std::unique_lock lock(registry.mutex);
    if (auto it = registry.codecs.find(key); it != registry.codecs.end())
        registry.codecs.erase(it);
}

std::optional<TBundleListCodec> FindBundleListCodec(std::string_view key)
{
    TRegistry &registry = Registry();
    std::shared_lock lock(registry.mutex);
    if (auto it = registry.codecs.find(key); it != registry.codecs.end())
        return it->second;
    return std::nullopt;
}

void RaiseNoBundleConverter(std::string_view key)
{
    throw core::Exception("数据[" + std::string(key) + "]的JSON转换尚未实现！");
}

TBundleListCodec RequireBundleListCodec(std::string_view key)
{
    auto codec = FindBundleListCodec(key);
    if (!codec)
        RaiseNoBundleConverter(key);
    return std::move(*codec);
}

} // namespace services::json
