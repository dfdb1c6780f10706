// The member-card number of a contact IC card, read for the tenant whose card-number inputs
// use it. No library on this system supplies the three reader operations, so the reader is an
// interface; the Absent reader answers "no card".
#pragma once

#include <string>

namespace devices::cards {

class IContactIcReader
{
public:
    virtual ~IContactIcReader() = default;
    //! 0 when a card is in the reader.
    virtual int CardPresent() = 0;
    //! Reads `length` bytes from `offset` in `zone` into the buffer (301 bytes); 0 on success.
    virtual int ReadCard(int zone, int offset, int length, std::string &buffer) = 0;
    virtual void Close() = 0;
};

class TAbsentContactIcReader final : public IContactIcReader
{
public:
    int CardPresent() override { return 1; }
    int ReadCard(int, int, int, std::string &) override { return 1; }
    void Close() override {}
};

//! The number on the card: "" for a blank card (29 "F"), else the hexadecimal text decoded and
//! trimmed. core::Exception "读写器中无卡！" or "读卡错误"; the reader is closed in every case.
std::string ReadIcCardText(IContactIcReader &reader);

//! The last four characters of a number or buffer, the rest masked, for log lines.
std::string MaskedCardText(const std::string &text);

} // namespace devices::cards
