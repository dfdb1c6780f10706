#include "devices/cards/pcsc/PcscTransport.h"

namespace devices::cards::pcsc {

bool ApduSucceeded(const ApduBytes &reply)
{
    return reply.size() >= 2 && reply[reply.size() - 2] == 0x90 && reply[reply.size() - 1] == 0x00;
}

std::string ChooseReader(const std::vector<std::string> &readers, const std::string &wanted)
{
    for (const std::string &reader : readers)
        if (wanted.empty() || reader.find(wanted) != std::string::npos)
            return reader;
    return "";
}

std::string ApduHex(const std::uint8_t *bytes, std::size_t size)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0F];
    }
    return text;
}

} // namespace devices::cards::pcsc
