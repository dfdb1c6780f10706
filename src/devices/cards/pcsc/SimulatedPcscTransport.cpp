#include "devices/cards/pcsc/SimulatedPcscTransport.h"

#include <exception>

namespace devices::cards::pcsc {

void SimulatedPcscTransport::AddReader(const std::string &name, std::shared_ptr<SimulatedPcscCard> card)
{
    m_readers.push_back({name, std::move(card)});
}

void SimulatedPcscTransport::ReplyNth(int nth, ApduBytes reply)
{
    m_planned[m_sent.size() + static_cast<std::size_t>(nth)] = std::move(reply);
}

const SimulatedPcscTransport::Reader *SimulatedPcscTransport::Find(const std::string &name) const
{
    for (const Reader &reader : m_readers)
        if (reader.name == name)
            return &reader;
    return nullptr;
}

long SimulatedPcscTransport::Establish()
{
    if (!m_running)
        return kPcscNoService;
    m_context = true;
    return kPcscSuccess;
}

long SimulatedPcscTransport::ListReaders(std::vector<std::string> &readers)
{
    readers.clear();
    if (!m_context || !m_running)
        return kPcscNoService;
    for (const Reader &reader : m_readers)
        readers.push_back(reader.name);
    return readers.empty() ? kPcscNoReaders : kPcscSuccess;
}

long SimulatedPcscTransport::Connect(const std::string &name)
{
    Disconnect();
    if (!m_context || !m_running)
        return kPcscNoService;
    const Reader *reader = Find(name);
    if (!reader)
        return kPcscUnknownReader;
    if (!reader->card || !reader->card->Present())
        return kPcscNoSmartcard;
    m_connected = reader->card;
    return kPcscSuccess;
}

bool SimulatedPcscTransport::CardPresent(const std::string &name)
{
    const Reader *reader = m_context && m_running ? Find(name) : nullptr;
    return reader && reader->card && reader->card->Present();
}

long SimulatedPcscTransport::Transmit(const ApduBytes &apdu, ApduBytes &reply)
{
    reply.clear();
    if (!m_connected)
        return kPcscInvalidHandle;
    m_sent.push_back(apdu);
    if (const auto planned = m_planned.find(m_sent.size()); planned != m_planned.end()) {
        reply = planned->second;
        m_planned.erase(planned);
        return reply.empty() ? kPcscCommError : kPcscSuccess;
    }
    try {
        reply = m_connected->Answer(apdu);
    } catch (const std::exception &) {
        return kPcscCommError;
    }
    return kPcscSuccess;
}

void SimulatedPcscTransport::Disconnect()
{
    m_connected.reset();
}

void SimulatedPcscTransport::Release()
{
    Disconnect();
    m_context = false;
}

} // namespace devices::cards::pcsc
