// The PIN pad a customer types a card password on: opened on a port, given a time-out, asked
// for one entry at a time (mode 1 the first, mode 2 the repeated entry of a new password) and
// closed. Every call answers the pad's result code (0 success, negative an error of the table
// PinPadResultText names). A pad that is not there answers "not online" (-12) to Open.
#pragma once

#include <string>

namespace platform {

namespace pinpadcode {
inline constexpr int kOk = 0;
inline constexpr int kNotOnline = -12;
inline constexpr int kBadArgument = -13;
} // namespace pinpadcode

//! The text of a result code; empty for a code outside the table.
std::string PinPadResultText(int code);

struct TPinPadEntry
{
    int Code = pinpadcode::kNotOnline;
    //! The digits typed (only with code 0).
    std::string Text;
};

class IPinPad
{
public:
    virtual ~IPinPad() = default;
    virtual int Open(int port) = 0;
    virtual int SetTimeOut(int seconds) = 0;
    //! Waits until the customer confirmed or the time-out passed.
    virtual TPinPadEntry GetPassword(int mode) = 0;
    virtual void Close() = 0;
};

//! No pad on this till: every open fails with "not online".
class TAbsentPinPad final : public IPinPad
{
public:
    int Open(int) override { return pinpadcode::kNotOnline; }
    int SetTimeOut(int) override { return pinpadcode::kNotOnline; }
    TPinPadEntry GetPassword(int) override { return {}; }
    void Close() override {}
};

} // namespace platform
