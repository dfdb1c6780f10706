// The key material of the tenant's member cards, process-wide: the two base keys, the access
// bytes of the sector trailers, the tenant's value and the name of the function that derives
// each card's sector keys from them. The shell puts it in from TillSettings.ini for the run;
// nothing else holds it, and it is never logged or shown.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace devices::cards {

using TSectorKey = std::array<std::uint8_t, 6>;

//! Six 0xFF bytes: the key of a card in transport state.
inline constexpr TSectorKey kTransportKey = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

//! The derivation of new card estates.
inline constexpr const char *kHmacSha256Derivation = "hmac-sha256";

struct TCardKeyMaterial
{
    TSectorKey KeyA{};
    TSectorKey KeyB{};
    //! Four two-digit hexadecimal bytes separated by "-" ("78-77-88-69").
    std::string AccessConditions;
    std::int32_t KeyValue = 0;
    std::string Derivation = kHmacSha256Derivation;
};

//! The key of one sector of one card: base key, the serial as unsigned decimal, the sector and
//! the tenant's value in, six bytes out. Every till of a tenant must use the same function.
class IDeriveSectorKey
{
public:
    virtual ~IDeriveSectorKey() = default;
    virtual TSectorKey Derive(const TSectorKey &base, const std::string &serialText, int sector,
                              std::int32_t value) const = 0;
};

//! The first six bytes of HMAC-SHA-256(base, serial + "|" + sector + "|" + value).
class THmacSha256SectorKey final : public IDeriveSectorKey
{
public:
    TSectorKey Derive(const TSectorKey &base, const std::string &serialText, int sector,
                      std::int32_t value) const override;
};

//! A tenant whose cards other tills wrote registers their function under a name of its own.
void RegisterSectorKeyDerivation(const std::string &name,
                                 std::shared_ptr<const IDeriveSectorKey> derivation);
//! Null for a name nobody registered ("hmac-sha256" always is).
std::shared_ptr<const IDeriveSectorKey> FindSectorKeyDerivation(std::string_view name);

void SetCardKeyMaterial(std::optional<TCardKeyMaterial> material);
bool HasCardKeyMaterial();

//! The material and its derivation, ready for use.
struct TCardKeys
{
    TCardKeyMaterial Material;
    std::shared_ptr<const IDeriveSectorKey> Derivation;
    TSectorKey Derive(const TSectorKey &base, std::uint32_t serial, int sector) const;
};

//! The keys in use; ECardServiceError "会员卡密钥未配置，请联系管理员！" without material and
//! "会员卡密钥派生方式[%s]不可用，请联系管理员！" for an unregistered derivation.
TCardKeys RequireCardKeys();

//! Six bytes from 12 hexadecimal digits; nothing for any other text.
std::optional<TSectorKey> SectorKeyFromHex(std::string_view hex);
//! Four access bytes from the "FF-07-80-69" form; nothing for anything but four hex bytes.
std::optional<std::array<std::uint8_t, 4>> AccessBytesFromText(std::string_view text);

} // namespace devices::cards
