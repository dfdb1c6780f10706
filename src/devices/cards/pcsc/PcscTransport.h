// The way to a smart-card reader attached through PC/SC: a context with the daemon, the readers
// it lists, one card connection at a time and the APDUs sent over it. Results are the PC/SC
// status codes (0 = success), so a caller tells a daemon that does not answer from a reader
// without a card. The till's contactless and contact readers sit on this; the real one goes
// through pcsc-lite, the simulated one answers from simulated cards in the process.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace devices::cards::pcsc {

using ApduBytes = std::vector<std::uint8_t>;

// The PC/SC status codes the till tells apart (the values of the PC/SC standard).
inline constexpr long kPcscSuccess = 0;
inline constexpr long kPcscInvalidHandle = 0x80100003L;
inline constexpr long kPcscUnknownReader = 0x80100009L;
inline constexpr long kPcscNoSmartcard = 0x8010000CL;
inline constexpr long kPcscCommError = 0x80100013L;
inline constexpr long kPcscNoService = 0x8010001DL;
inline constexpr long kPcscNoReaders = 0x8010002EL;

class IPcscTransport
{
public:
    virtual ~IPcscTransport() = default;
    //! A context with the daemon (kept when there is one already).
    virtual long Establish() = 0;
    //! The readers the daemon lists, in its order.
    virtual long ListReaders(std::vector<std::string> &readers) = 0;
    //! Connects to the card in the reader, shared, protocol T=0 or T=1; a connection open
    //! before is closed first.
    virtual long Connect(const std::string &reader) = 0;
    //! True when a card is in the reader (no connection needed).
    virtual bool CardPresent(const std::string &reader) = 0;
    //! Sends one APDU over the connection; `reply` holds the answer with its status word.
    virtual long Transmit(const ApduBytes &apdu, ApduBytes &reply) = 0;
    //! Closes the connection, leaving the card as it is; nothing when there is none.
    virtual void Disconnect() = 0;
    //! Disconnects and ends the context; nothing when there is none.
    virtual void Release() = 0;
};

//! True when the reply has at least its status word and that is 90 00.
bool ApduSucceeded(const ApduBytes &reply);

//! The first reader whose name contains `wanted` (empty: the first reader); empty when none.
std::string ChooseReader(const std::vector<std::string> &readers, const std::string &wanted);

//! The bytes as upper-case hexadecimal digits, two a byte.
std::string ApduHex(const std::uint8_t *bytes, std::size_t size);

} // namespace devices::cards::pcsc
