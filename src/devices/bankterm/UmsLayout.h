// The UMS layout: one fixed-width request and answer, spoken by the 银联商务 control (TUmsocx:
// the request into its property, a transaction method, the answer out of its property) and by
// bankall of 贵阳银行's posinf.dll (request text in, 801-byte answer buffer out).
#pragma once

#include "devices/bankterm/BankTerminalIntegration.h"
#include "devices/vendor/VendorLibrary.h"

namespace devices::bankterm {

//! The 银联商务 control, made on first use and kept for the process.
class IUmsControl
{
public:
    virtual ~IUmsControl() = default;
    //! Makes the control when it does not exist yet; raises when it cannot be made.
    virtual void Create() = 0;
    virtual void SetBankRequest(const std::string &gbk) = 0;
    //! The transaction method (dispatch id 3); blocks until the terminal answers.
    virtual void Transact() = 0;
    virtual std::string BankResponse() = 0;
};

//! The control as a vendor control "TUmsocx" (entries "bankrequest", "Transact",
//! "BankResponse"), absent or simulated like every vendor library.
class TUmsVendorControl final : public IUmsControl
{
public:
    explicit TUmsVendorControl(TVendorLibrary &lib)
        : m_lib(lib)
    {}
    void Create() override;
    void SetBankRequest(const std::string &gbk) override;
    void Transact() override;
    std::string BankResponse() override;

private:
    TVendorLibrary &m_lib;
};

//! The transaction code of a kind: 3 "01", 14 "06", 16 "04", 19 "07", 20 "20", else "00".
std::string UmsTradeCode(int kind);

//! The request text (UTF-8; every field ASCII) of a call.
std::string UmsRequest(const TTerminalCall &call,
                       const TTerminalTill &till,
                       bool controlLayout,
                       int checkNumber);

class UmsLayout final : public IBankTerminalIntegration
{
public:
    //! The control integration ("银联商务").
    explicit UmsLayout(IUmsControl &control);
    //! The library integration ("贵阳银行").
    explicit UmsLayout(TVendorLibrary &posinf);

    bool TakesTender(const std::string &tender) const override { return tender == "银联卡"; }
    bool Ready(std::string &message) const override;
    TCallReply Run(const TTerminalCall &call,
                   const TTerminalTill &till,
                   model::TAllinpayLog &log,
                   const std::function<void()> &startCall) override;

private:
    IUmsControl *m_control = nullptr;
    TVendorLibrary *m_posinf = nullptr;
};

} // namespace devices::bankterm
