#include "services/json/JsonLogMask.h"

#include "core/SecretMask.h"
#include "services/json/JsonValueForms.h"
#include "services/json/cards/MaskedKeys.h"
#include "services/json/online/MaskedKeys.h"
#include "services/json/order/MaskedKeys.h"
#include "services/json/shift/MaskedKeys.h"

#include <vector>

namespace services::json {

namespace {

const TLogMaskedKey *FindMasked(std::string_view key)
{
    for (const TLogMaskedKey &masked : LogMaskedKeys()) {
        if (masked.Key == key)
            return &masked;
    }
    return nullptr;
}

TJsonValue MaskValue(const TJsonValue &value, TLogMask mask)
{
    if (mask == TLogMask::Hidden)
        return "***";
    if (value.is_null())
        return value;
    return core::MaskPaymentCode(ReadText(&value));
}

void MaskInPlace(TJsonValue &value)
{
    if (value.is_object()) {
        for (auto &[key, member] : value.items()) {
            if (const TLogMaskedKey *masked = FindMasked(key))
                member = MaskValue(member, masked->Mask);
            else
                MaskInPlace(member);
        }
    } else if (value.is_array()) {
        for (TJsonValue &element : value)
            MaskInPlace(element);
    }
}

} // namespace

TJsonValue MaskedForLog(const TJsonValue &value)
{
    TJsonValue copy = value;
    MaskInPlace(copy);
    return copy;
}

std::span<const TLogMaskedKey> LogMaskedKeys()
{
    static const std::vector<TLogMaskedKey> all = [] {
        std::vector<TLogMaskedKey> keys;
        keys.insert(keys.end(), std::begin(kSaleMaskedKeys), std::end(kSaleMaskedKeys));
        keys.insert(keys.end(), std::begin(kShiftMaskedKeys), std::end(kShiftMaskedKeys));
        keys.insert(keys.end(), std::begin(kOnlinePayMaskedKeys), std::end(kOnlinePayMaskedKeys));
        keys.insert(keys.end(), std::begin(kCardMaskedKeys), std::end(kCardMaskedKeys));
        return keys;
    }();
    return all;
}

} // namespace services::json
