// A contactless field with member cards on it, answering the dc_ and rf_ entry points of the
// two reader libraries: the demo's reader and the tests' card. Each card has 64 blocks (block 0
// with the serial, a trailer per sector with key A, four access bytes and key B) and obeys the
// trailer as a MIFARE Classic card does: a sector is opened by authenticating with the key the
// reader loaded, and its access bits say which key may read or write each block. A fault plan
// makes the n-th call of an operation fail in the ways real readers and cards fail, and a
// journal keeps every call with the block images before and after a write.
#pragma once

#include "devices/cards/readers/CardKeys.h"
#include "devices/vendor/VendorBackend.h"
#include "platform/cards/CardCodecs.h"

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace devices::cards {

class SimulatedMifareCard
{
public:
    //! A card as it leaves the factory: transport trailers, empty data blocks.
    explicit SimulatedMifareCard(std::uint32_t serial);
    //! A card whose sectors carry the tenant's keys (derived from `keys` for this serial).
    static SimulatedMifareCard Keyed(std::uint32_t serial, const TCardKeys &keys);

    std::uint32_t Serial;
    std::array<platform::TCardBlock, 64> Blocks{};
};

//! How a planned call fails.
enum class RfFault {
    Fail,                  //!< answers a failure status and does nothing
    Raise,                 //!< the library itself breaks (the call raises)
    WriteLandsThenFails,   //!< the block is written and the call still answers failure
    WriteReadsBackDiffers, //!< the call succeeds but the card keeps one byte different
};

struct RfJournalEntry
{
    std::string Entry;
    std::int64_t Status = 0;
    int Block = -1;
    std::optional<platform::TCardBlock> Before;
    std::optional<platform::TCardBlock> After;
};

class SimulatedRfField final : public IVendorBackend
{
public:
    bool Load(const std::filesystem::path &file) override;
    bool Exports(std::string_view entry) const override;
    VendorResult Call(std::string_view entry, const std::vector<VendorArg> &args) override;
    void SetCallback(std::string_view, VendorCallback) override {}

    //! Lays a card on the reader (after those already there).
    void Lay(SimulatedMifareCard card);
    void RemoveCards();
    std::size_t CardCount() const;
    SimulatedMifareCard Card(std::size_t index) const;
    platform::TCardBlock Block(std::size_t card, int block) const;
    void SetBlock(std::size_t card, int block, const platform::TCardBlock &data);

    //! The `nth` call from now of an operation ("init", "exit", "card", "load_key", "auth",
    //! "read", "write", "beep"; both libraries) fails the given way.
    void FailNth(const std::string &operation, int nth, RfFault fault = RfFault::Fail);

    std::vector<RfJournalEntry> Journal() const;
    void ClearJournal();
    //! Calls that reached a card (detect, key, authenticate, read, write).
    std::size_t CardAccesses() const;
    //! Calls of one operation in the journal.
    std::size_t Count(const std::string &operation) const;

private:
    struct Planned
    {
        std::string operation;
        int atCall;
        RfFault fault;
    };
    static std::string Operation(std::string_view entry);
    std::optional<RfFault> Due(const std::string &operation);
    std::int64_t Detect(const std::vector<VendorArg> &args);
    std::int64_t LoadKey(std::string_view entry, const std::vector<VendorArg> &args);
    std::int64_t Authenticate(const std::vector<VendorArg> &args);
    std::int64_t Read(const std::vector<VendorArg> &args, RfJournalEntry &entry);
    std::int64_t Write(const std::vector<VendorArg> &args, std::optional<RfFault> fault,
                       RfJournalEntry &entry);
    bool OpenHandle(const std::vector<VendorArg> &args) const;

    mutable std::mutex m_lock;
    std::vector<SimulatedMifareCard> m_cards;
    std::int64_t m_nextHandle = 100;
    std::vector<std::int64_t> m_open;
    std::size_t m_nextDetect = 0;
    std::optional<std::size_t> m_selected;
    int m_authSector = -1;
    bool m_authKeyB = false;
    std::map<std::pair<int, int>, TSectorKey> m_loadedKeys;
    std::map<std::string, int> m_calls;
    std::vector<Planned> m_plan;
    std::vector<RfJournalEntry> m_journal;
};

} // namespace devices::cards
