#include "devices/cards/readers/SimulatedRfField.h"

#include "core/Exception.h"
#include "devices/cards/readers/CardLibraries.h"
#include "devices/cards/readers/CardReaders.h"

#include <algorithm>

namespace devices::cards {

namespace {

constexpr std::int64_t kRfFailed = 1;

//! The access bits C1 C2 C3 of block `n` (0..3) of a sector, as a 3-bit number.
int RfFieldAccess(const platform::TCardBlock &trailer, int n)
{
    const int c1 = (trailer[7] >> (4 + n)) & 1;
    const int c2 = (trailer[8] >> n) & 1;
    const int c3 = (trailer[8] >> (4 + n)) & 1;
    return (c1 << 2) | (c2 << 1) | c3;
}

bool RfFieldKeyBReadable(const platform::TCardBlock &trailer)
{
    const int bits = RfFieldAccess(trailer, 3);
    return bits == 0b000 || bits == 0b010 || bits == 0b001;
}

bool RfFieldMayRead(int bits, bool keyB)
{
    switch (bits) {
    case 0b000: case 0b010: case 0b100: case 0b110: case 0b001: return true;
    case 0b011: case 0b101: return keyB;
    default: return false;
    }
}

bool RfFieldMayWrite(int bits, bool keyB)
{
    switch (bits) {
    case 0b000: return true;
    case 0b100: case 0b110: case 0b011: return keyB;
    default: return false;
    }
}

bool RfFieldMayWriteTrailer(const platform::TCardBlock &trailer, bool keyB)
{
    const int bits = RfFieldAccess(trailer, 3);
    if (bits == 0b001)
        return !keyB;
    if (bits == 0b011)
        return keyB;
    return false;
}

} // namespace

SimulatedMifareCard::SimulatedMifareCard(std::uint32_t serial)
    : Serial(serial)
{
    Blocks[0] = {static_cast<std::uint8_t>(serial), static_cast<std::uint8_t>(serial >> 8),
                 static_cast<std::uint8_t>(serial >> 16), static_cast<std::uint8_t>(serial >> 24),
                 0x88, 0x08, 0x04, 0x00, 0x46, 0x59, 0x25, 0x58, 0x49, 0x10, 0x23, 0x02};
    for (int s = 0; s < 16; ++s)
        Blocks[static_cast<std::size_t>(s * 4 + 3)] = kTransportTrailer;
}

SimulatedMifareCard SimulatedMifareCard::Keyed(std::uint32_t serial, const TCardKeys &keys)
{
    SimulatedMifareCard card(serial);
    const auto access = AccessBytesFromText(keys.Material.AccessConditions);
    if (!access)
        throw core::Exception("控制块长度不匹配！");
    for (int s = 0; s < 16; ++s) {
        const TSectorKey a = keys.Derive(keys.Material.KeyA, serial, s);
        const TSectorKey b = keys.Derive(keys.Material.KeyB, serial, s);
        platform::TCardBlock &trailer = card.Blocks[static_cast<std::size_t>(s * 4 + 3)];
        std::copy(a.begin(), a.end(), trailer.begin());
        std::copy(access->begin(), access->end(), trailer.begin() + 6);
        std::copy(b.begin(), b.end(), trailer.begin() + 10);
    }
    return card;
}

bool SimulatedRfField::Load(const std::filesystem::path &)
{
    return true;
}

bool SimulatedRfField::Exports(std::string_view entry) const
{
    return entry.starts_with("dc_") || entry.starts_with("rf_") || entry.starts_with("dcdes")
           || entry == "hex_a" || entry == "a_hex" || entry == "swr_alleeprom"
           || entry == "srd_alleeprom";
}

std::string SimulatedRfField::Operation(std::string_view entry)
{
    std::string op(entry.substr(entry.find('_') + 1));
    if (op == "load_key_hex")
        op = "load_key";
    if (op == "authentication")
        op = "auth";
    return op;
}

std::optional<RfFault> SimulatedRfField::Due(const std::string &operation)
{
    const int call = ++m_calls[operation];
    for (auto it = m_plan.begin(); it != m_plan.end(); ++it)
        if (it->operation == operation && it->atCall == call) {
            const RfFault fault = it->fault;
            m_plan.erase(it);
            return fault;
        }
    return std::nullopt;
}

void SimulatedRfField::FailNth(const std::string &operation, int nth, RfFault fault)
{
    std::lock_guard guard(m_lock);
    m_plan.push_back({operation, m_calls[operation] + nth, fault});
}

bool SimulatedRfField::OpenHandle(const std::vector<VendorArg> &args) const
{
    return std::find(m_open.begin(), m_open.end(), CardCallInt(args, 0)) != m_open.end();
}

VendorResult SimulatedRfField::Call(std::string_view entry, const std::vector<VendorArg> &args)
{
    std::lock_guard guard(m_lock);
    const std::string op = Operation(entry);
    const std::optional<RfFault> fault = Due(op);
    if (fault == RfFault::Raise)
        throw core::Exception("读写器库调用异常[" + std::string(entry) + "]");
    RfJournalEntry record;
    record.Entry = std::string(entry);
    const bool fail = fault == RfFault::Fail;
    std::int64_t status = 0;
    if (op != "card")
        m_nextDetect = 0;
    if (op == "init") {
        status = fail ? 0 : ++m_nextHandle;
        if (status > 0)
            m_open.push_back(status);
    } else if (op == "exit") {
        std::erase(m_open, CardCallInt(args, 0));
        m_selected.reset();
        m_authSector = -1;
    } else if (!OpenHandle(args)) {
        status = kRfFailed;
    } else if (fail) {
        status = kRfFailed;
        if (op == "auth")
            m_authSector = -1;
    } else if (op == "card") {
        status = Detect(args);
    } else if (op == "load_key") {
        status = LoadKey(entry, args);
    } else if (op == "auth") {
        status = Authenticate(args);
    } else if (op == "read") {
        status = Read(args, record);
    } else if (op == "write") {
        status = Write(args, fault, record);
    }
    record.Status = status;
    m_journal.push_back(record);
    return status;
}

std::int64_t SimulatedRfField::Detect(const std::vector<VendorArg> &args)
{
    m_authSector = -1;
    if (m_cards.empty()) {
        m_selected.reset();
        return kRfFailed;
    }
    // Each further request finds the next card (the one selected before is halted).
    const std::size_t index = m_nextDetect % m_cards.size();
    ++m_nextDetect;
    m_selected = index;
    if (VendorBuffer *buffer = CardCallBuffer(args, 2))
        buffer->WriteInt32(static_cast<std::int32_t>(m_cards[index].Serial));
    return 0;
}

std::int64_t SimulatedRfField::LoadKey(std::string_view entry, const std::vector<VendorArg> &args)
{
    const std::optional<TSectorKey> key = CardCallKey(args, entry == "rf_load_key_hex");
    if (!key)
        return kRfFailed;
    m_loadedKeys[{static_cast<int>(CardCallInt(args, 1)), static_cast<int>(CardCallInt(args, 2))}] =
        *key;
    return 0;
}

std::int64_t SimulatedRfField::Authenticate(const std::vector<VendorArg> &args)
{
    m_authSector = -1;
    const int mode = static_cast<int>(CardCallInt(args, 1));
    const int sector = static_cast<int>(CardCallInt(args, 2));
    if (!m_selected || sector < 0 || sector > 15)
        return kRfFailed;
    const auto loaded = m_loadedKeys.find({mode, sector});
    if (loaded == m_loadedKeys.end())
        return kRfFailed;
    const platform::TCardBlock &trailer =
        m_cards[*m_selected].Blocks[static_cast<std::size_t>(sector * 4 + 3)];
    const bool keyB = mode == 4;
    if (keyB && RfFieldKeyBReadable(trailer))
        return kRfFailed;
    const std::size_t at = keyB ? 10 : 0;
    if (!std::equal(loaded->second.begin(), loaded->second.end(), trailer.begin() + at))
        return kRfFailed;
    m_authSector = sector;
    m_authKeyB = keyB;
    return 0;
}

std::int64_t SimulatedRfField::Read(const std::vector<VendorArg> &args, RfJournalEntry &record)
{
    const int block = static_cast<int>(CardCallInt(args, 1));
    record.Block = block;
    if (!m_selected || block < 0 || block > 63 || block / 4 != m_authSector || block % 4 == 3)
        return kRfFailed;
    const SimulatedMifareCard &card = m_cards[*m_selected];
    const platform::TCardBlock &trailer = card.Blocks[static_cast<std::size_t>(m_authSector * 4 + 3)];
    if (block != 0 && !RfFieldMayRead(RfFieldAccess(trailer, block % 4), m_authKeyB))
        return kRfFailed;
    VendorBuffer *buffer = CardCallBuffer(args, 2);
    if (!buffer)
        return kRfFailed;
    buffer->Write(0, platform::BlockBytes(card.Blocks[static_cast<std::size_t>(block)]));
    return 0;
}

std::int64_t SimulatedRfField::Write(const std::vector<VendorArg> &args,
                                     std::optional<RfFault> fault, RfJournalEntry &record)
{
    const int block = static_cast<int>(CardCallInt(args, 1));
    record.Block = block;
    if (!m_selected || block <= 0 || block > 63 || block / 4 != m_authSector)
        return kRfFailed;
    SimulatedMifareCard &card = m_cards[*m_selected];
    platform::TCardBlock &stored = card.Blocks[static_cast<std::size_t>(block)];
    const platform::TCardBlock &trailer = card.Blocks[static_cast<std::size_t>(m_authSector * 4 + 3)];
    const bool allowed = block % 4 == 3 ? RfFieldMayWriteTrailer(trailer, m_authKeyB)
                                        : RfFieldMayWrite(RfFieldAccess(trailer, block % 4), m_authKeyB);
    const VendorBuffer *buffer = CardCallBuffer(args, 2);
    if (!allowed || !buffer || buffer->Size() < 16)
        return kRfFailed;
    record.Before = stored;
    stored = platform::BlockFromBytes(buffer->Bytes());
    if (fault == RfFault::WriteReadsBackDiffers)
        stored[15] ^= 0x01;
    record.After = stored;
    return fault == RfFault::WriteLandsThenFails ? kRfFailed : 0;
}

void SimulatedRfField::Lay(SimulatedMifareCard card)
{
    std::lock_guard guard(m_lock);
    m_cards.push_back(std::move(card));
}

void SimulatedRfField::RemoveCards()
{
    std::lock_guard guard(m_lock);
    m_cards.clear();
    m_selected.reset();
    m_authSector = -1;
}

std::size_t SimulatedRfField::CardCount() const
{
    std::lock_guard guard(m_lock);
    return m_cards.size();
}

SimulatedMifareCard SimulatedRfField::Card(std::size_t index) const
{
    std::lock_guard guard(m_lock);
    return m_cards.at(index);
}

platform::TCardBlock SimulatedRfField::Block(std::size_t card, int block) const
{
    std::lock_guard guard(m_lock);
    return m_cards.at(card).Blocks.at(static_cast<std::size_t>(block));
}

void SimulatedRfField::SetBlock(std::size_t card, int block, const platform::TCardBlock &data)
{
    std::lock_guard guard(m_lock);
    m_cards.at(card).Blocks.at(static_cast<std::size_t>(block)) = data;
}

std::vector<RfJournalEntry> SimulatedRfField::Journal() const
{
    std::lock_guard guard(m_lock);
    return m_journal;
}

void SimulatedRfField::ClearJournal()
{
    std::lock_guard guard(m_lock);
    m_journal.clear();
}

std::size_t SimulatedRfField::CardAccesses() const
{
    std::lock_guard guard(m_lock);
    return static_cast<std::size_t>(std::count_if(m_journal.begin(), m_journal.end(), [](const RfJournalEntry &e) {
        const std::string op = Operation(e.Entry);
        return op == "card" || op == "load_key" || op == "auth" || op == "read" || op == "write";
    }));
}

std::size_t SimulatedRfField::Count(const std::string &operation) const
{
    std::lock_guard guard(m_lock);
    return static_cast<std::size_t>(std::count_if(m_journal.begin(), m_journal.end(), [&](const RfJournalEntry &e) {
        return Operation(e.Entry) == operation;
    }));
}

} // namespace devices::cards
