#include "devices/cards/readers/CardKeys.h"

#include "core/Digest.h"
#include "core/Format.h"
#include "platform/cards/ISmartCardService.h"

#include <map>
#include <mutex>

namespace devices::cards {

namespace {

struct CardKeyStore
{
    std::mutex lock;
    std::optional<TCardKeyMaterial> material;
    std::map<std::string, std::shared_ptr<const IDeriveSectorKey>, std::less<>> derivations{
        {kHmacSha256Derivation, std::make_shared<THmacSha256SectorKey>()}};
};

CardKeyStore &CardKeysStore()
{
    static CardKeyStore store;
    return store;
}

int CardKeysHexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::uint8_t> CardKeysHexByte(std::string_view two)
{
    if (two.size() != 2)
        return std::nullopt;
    const int hi = CardKeysHexDigit(two[0]);
    const int lo = CardKeysHexDigit(two[1]);
    if (hi < 0 || lo < 0)
        return std::nullopt;
    return static_cast<std::uint8_t>(hi * 16 + lo);
}

} // namespace

TSectorKey THmacSha256SectorKey::Derive(const TSectorKey &base, const std::string &serialText,
                                        int sector, std::int32_t value) const
{
    const std::string mac = core::HmacSha256(
        std::string_view(reinterpret_cast<const char *>(base.data()), base.size()),
        serialText + "|" + std::to_string(sector) + "|" + std::to_string(value));
    TSectorKey key{};
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<std::uint8_t>(mac[i]);
    return key;
}

void RegisterSectorKeyDerivation(const std::string &name,
                                 std::shared_ptr<const IDeriveSectorKey> derivation)
{
    CardKeyStore &store = CardKeysStore();
    std::lock_guard guard(store.lock);
    if (derivation)
        store.derivations[name] = std::move(derivation);
    else if (name != kHmacSha256Derivation)
        store.derivations.erase(name);
}

std::shared_ptr<const IDeriveSectorKey> FindSectorKeyDerivation(std::string_view name)
{
    CardKeyStore &store = CardKeysStore();
    std::lock_guard guard(store.lock);
    const auto it = store.derivations.find(name);
    return it == store.derivations.end() ? nullptr : it->second;
}

void SetCardKeyMaterial(std::optional<TCardKeyMaterial> material)
{
    CardKeyStore &store = CardKeysStore();
    std::lock_guard guard(store.lock);
    store.material = std::move(material);
}

bool HasCardKeyMaterial()
{
    CardKeyStore &store = CardKeysStore();
    std::lock_guard guard(store.lock);
    return store.material.has_value();
}

TSectorKey TCardKeys::Derive(const TSectorKey &base, std::uint32_t serial, int sector) const
{
    return Derivation->Derive(base, std::to_string(serial), sector, Material.KeyValue);
}

TCardKeys RequireCardKeys()
{
    std::optional<TCardKeyMaterial> material;
    {
        CardKeyStore &store = CardKeysStore();
        std::lock_guard guard(store.lock);
        material = store.material;
    }
    if (!material)
        throw platform::ECardServiceError("会员卡密钥未配置，请联系管理员！");
    std::shared_ptr<const IDeriveSectorKey> derivation = FindSectorKeyDerivation(material->Derivation);
    if (!derivation)
        throw platform::ECardServiceError(
            core::Format("会员卡密钥派生方式[%s]不可用，请联系管理员！", material->Derivation));
    return TCardKeys{std::move(*material), std::move(derivation)};
}

std::optional<TSectorKey> SectorKeyFromHex(std::string_view hex)
{
    if (hex.size() != 12)
        return std::nullopt;
    TSectorKey key{};
    for (std::size_t i = 0; i < key.size(); ++i) {
        const std::optional<std::uint8_t> byte = CardKeysHexByte(hex.substr(i * 2, 2));
        if (!byte)
            return std::nullopt;
        key[i] = *byte;
    }
    return key;
}

std::optional<std::array<std::uint8_t, 4>> AccessBytesFromText(std::string_view text)
{
    std::array<std::uint8_t, 4> bytes{};
    std::size_t count = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t dash = text.find('-', start);
        const std::string_view part =
            text.substr(start, dash == std::string_view::npos ? std::string_view::npos : dash - start);
        if (count >= 4)
            return std::nullopt;
        const std::optional<std::uint8_t> byte = CardKeysHexByte(part);
        if (!byte)
            return std::nullopt;
        bytes[count++] = *byte;
        if (dash == std::string_view::npos)
            break;
        start = dash + 1;
    }
    if (count != 4)
        return std::nullopt;
    return bytes;
}

} // namespace devices::cards
