// The card screens' IC reader over the till's own readers: the number of a contact IC card, and
// the centre data and serial of the member card on the contactless reader through the
// registered card service factory.
#pragma once

#include "devices/cards/ContactIcCard.h"
#include "platform/cards/IIcCardReader.h"

namespace devices::cards {

class TIcCardReaderAdapter final : public platform::IIcCardReader
{
public:
    //! The contact reader must outlive the adapter.
    explicit TIcCardReaderAdapter(IContactIcReader &contact);

    std::string ReadCardNumber() override;
    platform::TIcCardData ReadCentreData() override;
    std::uint32_t ReadSerial() override;

private:
    IContactIcReader &m_contact;
};

} // namespace devices::cards
