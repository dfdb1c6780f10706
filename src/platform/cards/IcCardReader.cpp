/*
 * Two card readers without a device: one refuses each read with the same message, the other
 * answers from its own fields. A non-empty Error makes all three of its reads throw that text; no
 * read clears it, so later reads fail too.
 */
#include "platform/cards/IIcCardReader.h"

#include "core/Exception.h"

namespace platform {

namespace {

constexpr const char *kUnreadable = "卡片读取失败，请检查卡片是否放置正确。";

} // namespace

std::string TAbsentIcCardReader::ReadCardNumber()
{
    throw core::Exception(kUnreadable);
}

TIcCardData TAbsentIcCardReader::ReadCentreData()
{
    throw core::Exception(kUnreadable);
}

std::uint32_t TAbsentIcCardReader::ReadSerial()
{
    throw core::Exception(kUnreadable);
}

std::string TSimulatedIcCardReader::ReadCardNumber()
{
    if (!Error.empty())
        throw core::Exception(Error);
    return Number;
}

TIcCardData TSimulatedIcCardReader::ReadCentreData()
{
    if (!Error.empty())
        throw core::Exception(Error);
    return Data;
}

std::uint32_t TSimulatedIcCardReader::ReadSerial()
{
    if (!Error.empty())
        throw core::Exception(Error);
    return Serial;
}

} // namespace platform
