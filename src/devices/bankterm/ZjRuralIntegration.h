// The rural-credit terminal (浙江农信): FS-separated requests to ccbDoTradeSingle of
// Proxydll.dll with the full path of the config.ini beside the program, answers split into
// tokens. Bank cards and the union's QR-code channels.
#pragma once

#include "devices/bankterm/BankTerminalIntegration.h"
#include "devices/vendor/VendorLibrary.h"

namespace devices::bankterm {

//! The pay-type code: "银联卡" "01", "农信支付宝" "83", "农信微信支付" "74", "农信云闪付" "86",
//! "丰收互联" "82"; empty for any other name.
std::string ZjRuralPayCode(const std::string &payTypeName);

std::string ZjRuralRequest(const TTerminalCall &call);

class ZjRuralIntegration final : public IBankTerminalIntegration
{
public:
    explicit ZjRuralIntegration(TVendorLibrary &lib, std::filesystem::path programDir)
        : m_lib(lib)
        , m_programDir(std::move(programDir))
    {}

    bool TakesTender(const std::string &tender) const override { return !ZjRuralPayCode(tender).empty(); }
    bool Ready(std::string &message) const override;
    TCallReply Run(const TTerminalCall &call,
                   const TTerminalTill &till,
                   model::TAllinpayLog &log,
                   const std::function<void()> &startCall) override;

private:
    TVendorLibrary &m_lib;
    std::filesystem::path m_programDir;
};

} // namespace devices::bankterm
