#include "cards/input/CardStorage.h"

#include "config/ICCardConfig.h"

#include <exception>

namespace cards {

namespace {

std::string ConfiguredReaderCardType()
{
    try {
        const auto config = config::GetICCardConfig();
        return config ? config->Reader.CardType : std::string();
    } catch (const std::exception &) {
        // unreadable settings name no reader: the reader itself is asked
        return {};
    }
}

} // namespace

bool ChooseCardStorage(std::string &medium, const CardStorageParts &parts)
{
    if (!parts.IcMode) {
        medium.clear();
        return true;
    }
    const std::string readerType = parts.ReaderCardType ? parts.ReaderCardType() : ConfiguredReaderCardType();
    if (readerType == "0000") {
        medium = kStorageMagnetic;
        return true;
    }
    try {
        auto service = parts.CardService ? parts.CardService() : platform::CardServiceFactory().CreateCardService();
        (void)service->GetSerialNo();
        medium = kStorageIc;
    } catch (const std::exception &) {
        // no card on the reader, or no reader: the card is taken by its number
        medium = kStorageMagnetic;
    }
    return true;
}

} // namespace cards
