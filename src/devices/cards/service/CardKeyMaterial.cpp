#include "devices/cards/service/CardKeyMaterial.h"

#include "core/Exception.h"
#include "core/Logging.h"

#include <charconv>

namespace devices::cards {

namespace {

std::optional<std::int32_t> CardKeyMaterialInt(std::string_view text)
{
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<TCardKeyMaterial> ReadCardKeyMaterial(const platform::SettingsFile &settings,
                                                    const config::LocalSecret &secret)
{
    const auto read = [&](const char *key) -> std::optional<std::string> {
        const std::optional<std::string> stored = settings.Read(key);
        if (!stored || stored->empty()) {
            core::LogWarn(std::string("会员卡密钥设置缺少: ") + key);
            return std::nullopt;
        }
        return secret.Unprotect(*stored);
    };
    const std::optional<std::string> a = read(kTillCardKeyA);
    const std::optional<std::string> b = read(kTillCardKeyB);
    const std::optional<std::string> access = read(kTillCardAccessConditions);
    const std::optional<std::string> value = read(kTillCardKeyValue);
    if (!a || !b || !access || !value)
        return std::nullopt;
    TCardKeyMaterial material;
    const std::optional<TSectorKey> keyA = SectorKeyFromHex(*a);
    const std::optional<TSectorKey> keyB = SectorKeyFromHex(*b);
    const std::optional<std::int32_t> number = CardKeyMaterialInt(*value);
    if (!keyA || !keyB || !number || !AccessBytesFromText(*access)) {
        core::LogWarn("会员卡密钥设置格式错误");
        return std::nullopt;
    }
    material.KeyA = *keyA;
    material.KeyB = *keyB;
    material.AccessConditions = *access;
    material.KeyValue = *number;
    const std::string derivation = settings.Read(kTillCardKeyDerivation).value_or("");
    if (!derivation.empty())
        material.Derivation = derivation;
    return material;
}

void WriteCardKeyMaterial(const platform::SettingsFile &settings,
                          const config::LocalSecret &secret,
                          const std::string &keyA,
                          const std::string &keyB,
                          const std::string &accessConditions,
                          const std::string &keyValue,
                          const std::string &derivation)
{
    if (!SectorKeyFromHex(keyA))
        throw core::EClientHint("卡密钥A必须是12位十六进制数字");
    if (!SectorKeyFromHex(keyB))
        throw core::EClientHint("卡密钥B必须是12位十六进制数字");
    if (!AccessBytesFromText(accessConditions))
        throw core::EClientHint("控制字必须是四个两位十六进制数，以-分隔");
    if (!CardKeyMaterialInt(keyValue))
        throw core::EClientHint("密钥参数必须是整数");
    settings.Write(kTillCardKeyA, secret.Protect(keyA));
    settings.Write(kTillCardKeyB, secret.Protect(keyB));
    settings.Write(kTillCardAccessConditions, secret.Protect(accessConditions));
    settings.Write(kTillCardKeyValue, secret.Protect(keyValue));
    settings.Write(kTillCardKeyDerivation, derivation.empty() ? kHmacSha256Derivation : derivation);
}

} // namespace devices::cards
