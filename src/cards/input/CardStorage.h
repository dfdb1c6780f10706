// Which medium a card operation reads: nothing fixed on a magnetic-card till (the card-input
// dialog decides), "磁条卡" on an IC-card till without a reader or whose reader does not answer,
// "IC卡" when the reader answers.
#pragma once

#include "platform/cards/ISmartCardService.h"

#include <functional>
#include <memory>
#include <string>

namespace cards {

inline constexpr const char *kStorageIc = "IC卡";
inline constexpr const char *kStorageMagnetic = "磁条卡";
inline constexpr const char *kStorageElectronic = "电子卡";

struct CardStorageParts
{
    //! IcCardEnabled (else MagneticCardEnabled).
    bool IcMode = false;
    //! The card type of ICCardConfig.xml's reader ("0000": no IC reader). Null: the file's.
    std::function<std::string()> ReaderCardType;
    //! The card service over the configured reader. Null: the registered factory's.
    std::function<std::unique_ptr<platform::ISmartCardService>()> CardService;
};

//! Always true; `medium` is "", "磁条卡" or "IC卡" as above. A reader that raises is not shown.
bool ChooseCardStorage(std::string &medium, const CardStorageParts &parts);

} // namespace cards
