// The 触联天下 terminal on a serial port, through ChulianTrans of its library: ten input texts,
// nine output buffers of 1025 bytes (16 the trace number, 19 the terminal's message), result 0
// for success. Bank cards, the 触联 prepaid and all-in-one cards and its QR-code channels.
#pragma once

#include "devices/bankterm/BankTerminalIntegration.h"
#include "devices/vendor/VendorLibrary.h"

#include <array>

namespace devices::bankterm {

inline constexpr std::size_t kChulianOutputSize = 1025;

//! The port number of AMachine: the character at position 4 of "COMn" (3 when it is not a digit
//! or is "0"); 0 without "COM".
int ChulianPort(const std::string &machine);
std::string ChulianTransCode(int kind);
std::string ChulianCardKind(const std::string &payTypeName);
//! Also the 触联 pay-code dialog's channel of a pay type.
std::string ChulianQrChannel(const std::string &payTypeName);

//! The ten inputs of a call, in order.
std::array<std::string, 10> ChulianInputs(const TTerminalCall &call, const TTerminalTill &till);

class ChulianIntegration final : public IBankTerminalIntegration
{
public:
    explicit ChulianIntegration(TVendorLibrary &lib)
        : m_lib(lib)
    {}

    bool TakesTender(const std::string &tender) const override;
    bool Skips(bool hasTrace, int kind) const override
    {
        return (!hasTrace && (kind == kKindVoid || kind == kKindRefund)) || (hasTrace && kind == kKindPay);
    }
    bool EmptiesTrace(int kind) const override { return kind == kKindVoid || kind == kKindRefund; }
    bool Ready(std::string &message) const override;
    TCallReply Run(const TTerminalCall &call,
                   const TTerminalTill &till,
                   model::TAllinpayLog &log,
                   const std::function<void()> &startCall) override;

private:
    TVendorLibrary &m_lib;
};

} // namespace devices::bankterm
