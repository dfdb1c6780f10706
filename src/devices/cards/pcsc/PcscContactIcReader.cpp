/*
 * Offers a PC/SC storage card through the three reader operations. CardPresent has to succeed
 * first: it sets up the context, chooses a reader and connects, and ReadCard refuses to work
 * without that connection. Close ends both the connection and the context, so the next read starts
 * again with CardPresent.
 */
#include "devices/cards/pcsc/PcscContactIcReader.h"

#include "core/Format.h"
#include "core/Logging.h"

namespace devices::cards::pcsc {

PcscContactIcReader::PcscContactIcReader(std::unique_ptr<IPcscTransport> transport,
                                         std::string readerName)
    : m_transport(std::move(transport))
    , m_readerName(std::move(readerName))
{}

int PcscContactIcReader::CardPresent()
{
    // Cleared before anything can fail, so an unsuccessful check also blocks a ReadCard that
    // relied on an earlier card.
    m_connected = false;
    if (m_transport->Establish() != kPcscSuccess) {
        core::LogWarn("PC/SC服务未启动");
        return 1;
    }
    std::vector<std::string> readers;
    const std::string reader = m_transport->ListReaders(readers) == kPcscSuccess
                                   ? ChooseReader(readers, m_readerName)
                                   : "";
    if (reader.empty()) {
        core::LogWarn(core::Format("未找到PC/SC读写器[%s]", m_readerName));
        return 1;
    }
    if (!m_transport->CardPresent(reader) || m_transport->Connect(reader) != kPcscSuccess)
        return 1;
    m_connected = true;
    return 0;
}

int PcscContactIcReader::ReadCard(int, int offset, int length, std::string &buffer)
{
    // The text and its NUL must fit the caller's buffer.
    if (!m_connected || offset < 0 || length <= 0 || offset + length > 256
        || static_cast<std::size_t>(length) * 2 + 1 > buffer.size())
        return 1;
    ApduBytes reply;
    if (m_transport->Transmit({0xFF, 0xA4, 0x00, 0x00, 0x01, 0x06}, reply) != kPcscSuccess
        || !ApduSucceeded(reply))
        return 1;
    // The offset is split into high and low byte: 96 goes out as 0x00 0x60.
    const ApduBytes read = {0xFF, 0xB0, static_cast<std::uint8_t>(offset >> 8),
                            static_cast<std::uint8_t>(offset & 0xFF),
                            static_cast<std::uint8_t>(length)};
    // A read of 20 bytes must bring exactly 22, the data and two status bytes; a shorter reply is
    // refused before the caller's buffer is touched.
    if (m_transport->Transmit(read, reply) != kPcscSuccess || !ApduSucceeded(reply)
        || reply.size() != static_cast<std::size_t>(length) + 2)
        return 1;
    const std::string text = ApduHex(reply.data(), static_cast<std::size_t>(length));
    buffer.replace(0, text.size(), text);
    buffer[text.size()] = '\0';
    return 0;
}

void PcscContactIcReader::Close()
{
    m_connected = false;
    m_transport->Release();
}

} // namespace devices::cards::pcsc
