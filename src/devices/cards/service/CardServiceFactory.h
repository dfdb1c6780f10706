// The card service factory of the running till: the shared readers, made once (the reader
// settings' name read once per run: "RF-U010" the mwrf32 reader, anything else dcrf32, both on
// port 100), and a new service over them for each task.
#pragma once

#include "config/ICCardConfig.h"
#include "devices/cards/readers/CardReaders.h"
#include "platform/cards/ISmartCardService.h"

#include <memory>

namespace devices::cards {

//! The reader the settings name, on the USB port.
std::unique_ptr<TCardReader> MakeCardReader(const config::TICCardConfig &config);

//! The shared readers (the settings file is made when missing).
TCardReader &CardReaderInstance();
TCardReader &KphCardReaderInstance();

class TCardServiceFactory final : public platform::ICardServiceFactory
{
public:
    std::unique_ptr<platform::ISmartCardService> CreateCardService() override;
    std::unique_ptr<platform::ISmartCardService> CreateKphCardService() override;
};

} // namespace devices::cards
