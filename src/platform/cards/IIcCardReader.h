// The IC card reader of the card screens: reads a card's number (the till's own IC reader
// routine), or the centre data and the serial number the member-card service keeps on the card.
// The shell injects the device (the contact reader of the installation behind an adapter).
#pragma once

#include <cstdint>
#include <string>

namespace platform {

//! What an IC card holds of its card user: the numbers, the counters and the money on the card.
struct TIcCardData
{
    int CardUserNum = 0;
    std::string PrintedNum;
    int DepositCount = 0;
    int ConsumeCount = 0;
    double TotalDeposit = 0;
    double Balance = 0;
};

class IIcCardReader
{
public:
    virtual ~IIcCardReader() = default;
    //! The card's number; empty for a blank card. Raises the reader's error text.
    virtual std::string ReadCardNumber() = 0;
    //! The centre data kept on the card. Raises the reader's error text.
    virtual TIcCardData ReadCentreData() = 0;
    //! The card's serial number. Raises the reader's error text.
    virtual std::uint32_t ReadSerial() = 0;
};

} // namespace platform
