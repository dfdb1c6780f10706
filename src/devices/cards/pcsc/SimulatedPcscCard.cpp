#include "devices/cards/pcsc/SimulatedPcscCard.h"

#include "devices/cards/readers/CardReaders.h"

#include <algorithm>

namespace devices::cards::pcsc {

namespace {

const ApduBytes kSimPcscOk = {0x90, 0x00};
const ApduBytes kSimPcscFailed = {0x63, 0x00};
const ApduBytes kSimPcscWrongLength = {0x67, 0x00};
const ApduBytes kSimPcscNotChosen = {0x69, 0x86};
const ApduBytes kSimPcscOutOfRange = {0x6A, 0x82};
const ApduBytes kSimPcscUnknown = {0x6D, 0x00};

ApduBytes SimPcscWithOk(ApduBytes data)
{
    data.insert(data.end(), kSimPcscOk.begin(), kSimPcscOk.end());
    return data;
}

bool SimPcscStarts(const ApduBytes &apdu, std::initializer_list<std::uint8_t> head)
{
    return apdu.size() >= head.size() && std::equal(head.begin(), head.end(), apdu.begin());
}

} // namespace

SimulatedPcscCard::SimulatedPcscCard(std::shared_ptr<SimulatedRfField> field)
    : m_field(std::move(field))
{}

SimulatedPcscCard::SimulatedPcscCard(const ContactMemory &memory)
    : m_memory(memory)
{}

SimulatedPcscCard::~SimulatedPcscCard()
{
    PowerOff();
}

bool SimulatedPcscCard::Present() const
{
    std::lock_guard guard(m_lock);
    return m_field ? m_field->CardCount() > 0 : m_memory.has_value();
}

ApduBytes SimulatedPcscCard::Atr() const
{
    // MIFARE Classic 1K behind a contactless reader, and a 256-byte memory card.
    if (m_field)
        return {0x3B, 0x8F, 0x80, 0x01, 0x80, 0x4F, 0x0C, 0xA0, 0x00, 0x00, 0x03, 0x06,
                0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x6A};
    return {0x3B, 0x04, 0xA2, 0x13, 0x10, 0x91};
}

void SimulatedPcscCard::SetMemory(const ContactMemory &memory)
{
    std::lock_guard guard(m_lock);
    m_memory = memory;
}

void SimulatedPcscCard::PowerOff()
{
    std::lock_guard guard(m_lock);
    if (m_field && m_handle > 0)
        m_field->Call("rf_exit", {m_handle});
    m_handle = 0;
    m_slots.clear();
    m_typeChosen = false;
}

ApduBytes SimulatedPcscCard::Answer(const ApduBytes &apdu)
{
    std::lock_guard guard(m_lock);
    return m_field ? AnswerContactless(apdu) : AnswerContact(apdu);
}

std::int64_t SimulatedPcscCard::FieldHandle()
{
    if (m_handle <= 0)
        m_handle = m_field->Call("rf_init", {std::int64_t{0}, std::int64_t{115200}}).value_or(0);
    return m_handle;
}

std::int64_t SimulatedPcscCard::FieldCall(const char *entry, const std::vector<VendorArg> &args)
{
    return m_field->Call(entry, args).value_or(1);
}

ApduBytes SimulatedPcscCard::AnswerContactless(const ApduBytes &apdu)
{
    const std::int64_t handle = FieldHandle();
    if (handle <= 0)
        return kSimPcscFailed;
    if (SimPcscStarts(apdu, {0xFF, 0xCA, 0x00, 0x00})) {
        VendorBuffer serial(4);
        if (FieldCall("rf_card", {handle, std::int64_t{1}, Lend(serial)}) != 0)
            return kSimPcscFailed;
        // The UID as the card sends it: the first byte is the lowest of the serial.
        const auto value = static_cast<std::uint32_t>(serial.ReadInt32());
        return SimPcscWithOk({static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                              static_cast<std::uint8_t>(value >> 16),
                              static_cast<std::uint8_t>(value >> 24)});
    }
    if (SimPcscStarts(apdu, {0xFF, 0x82, 0x00})) {
        if (apdu.size() != 11 || apdu[4] != 6 || apdu[3] > 1)
            return kSimPcscWrongLength;
        TSectorKey key{};
        std::copy(apdu.begin() + 5, apdu.end(), key.begin());
        m_slots[apdu[3]] = key;
        return kSimPcscOk;
    }
    if (SimPcscStarts(apdu, {0xFF, 0x86, 0x00, 0x00, 0x05, 0x01, 0x00})) {
        if (apdu.size() != 10 || (apdu[8] != 0x60 && apdu[8] != 0x61))
            return kSimPcscWrongLength;
        const auto slot = m_slots.find(apdu[9]);
        if (slot == m_slots.end())
            return kSimPcscFailed;
        const std::int64_t mode = apdu[8] == 0x60 ? 0 : 4;
        const std::int64_t sector = apdu[7] / 4;
        if (FieldCall("rf_load_key_hex", {handle, mode, sector, KeyToHex(slot->second)}) != 0
            || FieldCall("rf_authentication", {handle, mode, sector}) != 0)
            return kSimPcscFailed;
        return kSimPcscOk;
    }
    if (SimPcscStarts(apdu, {0xFF, 0xB0, 0x00})) {
        if (apdu.size() != 5 || apdu[4] != 0x10)
            return kSimPcscWrongLength;
        VendorBuffer block(16);
        if (FieldCall("rf_read", {handle, std::int64_t{apdu[3]}, Lend(block)}) != 0)
            return kSimPcscFailed;
        return SimPcscWithOk(ApduBytes(block.Bytes().begin(), block.Bytes().end()));
    }
    if (SimPcscStarts(apdu, {0xFF, 0xD6, 0x00})) {
        if (apdu.size() != 21 || apdu[4] != 0x10)
            return kSimPcscWrongLength;
        VendorBuffer block(16);
        block.Write(0, std::string(apdu.begin() + 5, apdu.end()));
        if (FieldCall("rf_write", {handle, std::int64_t{apdu[3]}, Lend(block)}) != 0)
            return kSimPcscFailed;
        return kSimPcscOk;
    }
    return kSimPcscUnknown;
}

ApduBytes SimulatedPcscCard::AnswerContact(const ApduBytes &apdu)
{
    if (!m_memory)
        return kSimPcscFailed;
    if (SimPcscStarts(apdu, {0xFF, 0xA4, 0x00, 0x00, 0x01})) {
        if (apdu.size() != 6 || apdu[5] != 0x06)
            return kSimPcscWrongLength;
        m_typeChosen = true;
        return kSimPcscOk;
    }
    if (SimPcscStarts(apdu, {0xFF, 0xB0})) {
        if (apdu.size() != 5)
            return kSimPcscWrongLength;
        if (!m_typeChosen)
            return kSimPcscNotChosen;
        const std::size_t address = (std::size_t{apdu[2]} << 8) | apdu[3];
        const std::size_t length = apdu[4];
        if (address + length > m_memory->size())
            return kSimPcscOutOfRange;
        const auto from = m_memory->begin() + static_cast<std::ptrdiff_t>(address);
        return SimPcscWithOk(ApduBytes(from, from + static_cast<std::ptrdiff_t>(length)));
    }
    return kSimPcscUnknown;
}

} // namespace devices::cards::pcsc
