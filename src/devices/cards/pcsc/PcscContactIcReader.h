// The contact IC card reader of the card-number inputs on a PC/SC reader: a memory card read
// through the reader's storage-card commands (SELECT CARD TYPE for a 256-byte memory card, then
// READ BINARY), its bytes handed on as upper-case hexadecimal text. A blank card's FF bytes give
// the all-F text that reads as blank.
#pragma once

#include "devices/cards/ContactIcCard.h"
#include "devices/cards/pcsc/PcscTransport.h"

#include <memory>
#include <string>

namespace devices::cards::pcsc {

class PcscContactIcReader final : public IContactIcReader
{
public:
    //! `readerName` is part of the reader's name ("TillContactReaderPcscName"); empty takes
    //! the first reader listed.
    PcscContactIcReader(std::unique_ptr<IPcscTransport> transport, std::string readerName);

    //! 0 when a card is in the reader (and connected to).
    int CardPresent() override;
    //! `length` bytes from `offset` as 2 × `length` hexadecimal digits and a NUL; the zone is
    //! the card's only one and not looked at.
    int ReadCard(int zone, int offset, int length, std::string &buffer) override;
    void Close() override;

private:
    std::unique_ptr<IPcscTransport> m_transport;
    std::string m_readerName;
    bool m_connected = false;
};

} // namespace devices::cards::pcsc
