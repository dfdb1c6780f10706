// The CCB layout: blank-filled fixed-width requests of China Construction Bank's terminal
// libraries, mispos of bankpos.dll (中国建行, 93 characters) and BankTrans of MisPos.dll
// (宁波建行, 606 characters, whose non-zero result is a failure); both answer into 401 bytes.
#pragma once

#include "devices/bankterm/BankTerminalIntegration.h"
#include "devices/vendor/VendorLibrary.h"

namespace devices::bankterm {

//! The kind's code the log lines show (also the rural-credit terminal's): 2 "01", 3 "02",
//! 14 "14", else empty.
std::string CcbTradeCode(int kind);

enum class CcbBank { China, Ningbo };

std::string CcbRequest(CcbBank bank, const TTerminalCall &call, const TTerminalTill &till, int checkNumber);

class CcbLayout final : public IBankTerminalIntegration
{
public:
    CcbLayout(CcbBank bank, TVendorLibrary &lib)
        : m_bank(bank)
        , m_lib(lib)
    {}

    bool TakesTender(const std::string &tender) const override { return tender == "银联卡"; }
    bool Ready(std::string &message) const override;
    TCallReply Run(const TTerminalCall &call,
                   const TTerminalTill &till,
                   model::TAllinpayLog &log,
                   const std::function<void()> &startCall) override;

private:
    const char *Entry() const { return m_bank == CcbBank::China ? "mispos" : "BankTrans"; }

    CcbBank m_bank;
    TVendorLibrary &m_lib;
};

} // namespace devices::bankterm
