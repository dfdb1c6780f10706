#include "devices/cards/service/CardServiceFactory.h"

#include "devices/cards/service/MifareCardService.h"

#include <mutex>

namespace devices::cards {

std::unique_ptr<TCardReader> MakeCardReader(const config::TICCardConfig &config)
{
    std::unique_ptr<TCardReader> reader;
    if (config.Reader.Name == "RF-U010")
        reader = std::make_unique<TMWRfReader>();
    else
        reader = std::make_unique<TDcRfReader>();
    reader->Port = 100;
    return reader;
}

TCardReader &CardReaderInstance()
{
    // Lives to the end of the process; a change of the reader's name counts from the next run.
    static TCardReader *reader = [] {
        const std::shared_ptr<const config::TICCardConfig> config = config::GetICCardConfig();
        return MakeCardReader(*config).release();
    }();
    return *reader;
}

TCardReader &KphCardReaderInstance()
{
    static TCardReader *reader = [] {
        config::GetICCardConfig();
        auto legacy = std::make_unique<TKPHMWRfReader>();
        legacy->Port = 100;
        return legacy.release();
    }();
    return *reader;
}

std::unique_ptr<platform::ISmartCardService> TCardServiceFactory::CreateCardService()
{
    return std::make_unique<TMifareCardService>(CardReaderInstance());
}

std::unique_ptr<platform::ISmartCardService> TCardServiceFactory::CreateKphCardService()
{
    return std::make_unique<TMifareCardService>(KphCardReaderInstance());
}

} // namespace devices::cards
