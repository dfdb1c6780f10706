/*
 * Forwards the card screens' requests, the contact card number to the borrowed reader and the
 * other two to a card service asked from the factory on each call, with none kept in between.
 */
#include "devices/cards/TIcCardReaderAdapter.h"

#include "platform/cards/ISmartCardService.h"

namespace devices::cards {

TIcCardReaderAdapter::TIcCardReaderAdapter(IContactIcReader &contact)
    : m_contact(contact)
{}

std::string TIcCardReaderAdapter::ReadCardNumber()
{
    return ReadIcCardText(m_contact);
}

platform::TIcCardData TIcCardReaderAdapter::ReadCentreData()
{
    return platform::IcCardDataOf(platform::CardServiceFactory().CreateCardService()->ReadCardData(false));
}

std::uint32_t TIcCardReaderAdapter::ReadSerial()
{
    return platform::CardServiceFactory().CreateCardService()->GetSerialNo();
}

} // namespace devices::cards
