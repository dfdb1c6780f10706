// The PC/SC transport over pcsc-lite: the daemon pcscd and the drivers of the readers it has.
#pragma once

#include "devices/cards/pcsc/PcscTransport.h"

#include <cstdint>

namespace devices::cards::pcsc {

class PcscLiteTransport final : public IPcscTransport
{
public:
    PcscLiteTransport() = default;
    ~PcscLiteTransport() override;
    PcscLiteTransport(const PcscLiteTransport &) = delete;
    PcscLiteTransport &operator=(const PcscLiteTransport &) = delete;

    long Establish() override;
    long ListReaders(std::vector<std::string> &readers) override;
    long Connect(const std::string &reader) override;
    bool CardPresent(const std::string &reader) override;
    long Transmit(const ApduBytes &apdu, ApduBytes &reply) override;
    void Disconnect() override;
    void Release() override;

private:
    // The handles of pcsc-lite, kept opaque so that its header stays in the .cpp.
    std::intptr_t m_context = 0;
    bool m_hasContext = false;
    std::intptr_t m_card = 0;
    bool m_connected = false;
    unsigned long m_protocol = 0;
};

} // namespace devices::cards::pcsc
