/*
 * Reads a fixed stretch of a contact card through the reader interface and turns its hexadecimal
 * text into the UTF-8 card number, closing the reader on success and on failure alike.
 */
#include "devices/cards/ContactIcCard.h"

#include "core/Codec.h"
#include "core/Exception.h"
#include "core/Gbk.h"
#include "core/Logging.h"

namespace devices::cards {

std::string MaskedCardText(const std::string &text)
{
    // Four characters or fewer are masked completely, so "1234" gives "****" and "123456" gives
    // "**3456".
    if (text.size() <= 4)
        return std::string(text.size(), '*');
    return std::string(text.size() - 4, '*') + text.substr(text.size() - 4);
}

std::string ReadIcCardText(IContactIcReader &reader)
{
    std::string buffer(301, '\0');
    try {
        if (reader.CardPresent() != 0)
            throw core::Exception("读写器中无卡！");
        if (reader.ReadCard(1, 96, 20, buffer) != 0)
            throw core::Exception("读卡错误");
    } catch (...) {
        reader.Close();
        throw;
    }
    reader.Close();
    const std::string text(core::TrimControl(buffer.substr(0, buffer.find('\0'))));
    core::LogDebug("IC卡读卡内容: " + MaskedCardText(text));
    // The 20 bytes read arrive as up to 40 digits; a run of 29 "F" anywhere in them counts as
    // blank.
    if (text.find(std::string(29, 'F')) != std::string::npos)
        return "";
    return std::string(core::TrimControl(
        core::GbkToUtf8(core::HexTextToStr(text), core::GbkMode::Lenient)));
}

} // namespace devices::cards
