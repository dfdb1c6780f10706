// Simulated cards as a PC/SC reader reaches them: a contactless field of MIFARE cards answering
// the storage-card commands (GET DATA, LOAD KEYS, GENERAL AUTHENTICATE, READ and UPDATE BINARY)
// through the same simulated field the vendor libraries use, so its access rules, fault plan and
// journal hold here too; or a contact memory card of 256 bytes answering SELECT CARD TYPE and
// READ BINARY. The in-process transport and the test rig's card side both answer from these.
#pragma once

#include "devices/cards/pcsc/PcscTransport.h"
#include "devices/cards/readers/CardKeys.h"
#include "devices/cards/readers/SimulatedRfField.h"

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace devices::cards::pcsc {

using ContactMemory = std::array<std::uint8_t, 256>;

class SimulatedPcscCard
{
public:
    //! The cards laid on `field` (shared with whoever lays and inspects them).
    explicit SimulatedPcscCard(std::shared_ptr<SimulatedRfField> field);
    //! A contact memory card.
    explicit SimulatedPcscCard(const ContactMemory &memory);
    ~SimulatedPcscCard();
    SimulatedPcscCard(const SimulatedPcscCard &) = delete;
    SimulatedPcscCard &operator=(const SimulatedPcscCard &) = delete;

    //! True while a card is there to be connected to.
    bool Present() const;
    //! The answer to reset of the card kind.
    ApduBytes Atr() const;
    //! The reply to one APDU with its status word. A fault planned as Raise on the field
    //! raises core::Exception (the transport breaks).
    ApduBytes Answer(const ApduBytes &apdu);
    //! The card lost power: keys, authentication and the chosen card type are gone.
    void PowerOff();

    std::shared_ptr<SimulatedRfField> Field() const { return m_field; }
    void SetMemory(const ContactMemory &memory);

private:
    ApduBytes AnswerContactless(const ApduBytes &apdu);
    ApduBytes AnswerContact(const ApduBytes &apdu);
    std::int64_t FieldHandle();
    std::int64_t FieldCall(const char *entry, const std::vector<VendorArg> &args);

    mutable std::mutex m_lock;
    std::shared_ptr<SimulatedRfField> m_field;
    std::int64_t m_handle = 0;
    std::map<int, TSectorKey> m_slots;
    std::optional<ContactMemory> m_memory;
    bool m_typeChosen = false;
};

} // namespace devices::cards::pcsc
