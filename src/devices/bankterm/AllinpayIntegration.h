// The Allinpay terminal software ("通联商务"): its three automation objects "ALLINPAY.MisPos",
// "ALLINPAY.RequestData" and "ALLINPAY.ResponseData", made for each transaction; the request's
// properties are set, TransProcess runs it and the answer's properties are read.
#pragma once

#include "devices/bankterm/BankTerminalIntegration.h"
#include "devices/vendor/VendorLibrary.h"

namespace devices::bankterm {

struct TAllinpayRequest
{
    std::string CardType;
    int TransType = 0;
    double Amount = 0;
    std::string TransCheck;
    std::string PosNumber;
    std::string StoreNumber;
    std::string Operator;
    std::string OldTraceNumber;
};

struct TAllinpayResponse
{
    std::string RejCode;
    std::string RejCodeExplain;
    double BalanceAmount = 0;
    std::string PosTraceNumber;
    std::string OldTraceNumber;
    std::string IssNumber;
    std::string IssName;
    std::string CardNumber;
    std::string Memo;
    std::string TransCheck;
};

class IAllinpayCom
{
public:
    virtual ~IAllinpayCom() = default;
    //! Makes the objects of one transaction; raises when they cannot be made.
    virtual void Create() = 0;
    //! Runs TransProcess; the method's result (0: the call itself worked).
    virtual std::int64_t TransProcess(const TAllinpayRequest &request, TAllinpayResponse &response) = 0;
    //! Releases the objects.
    virtual void Release() = 0;
};

//! The answer's properties as the objects hand them over the vendor seam: one text of the ten
//! properties in the order of TAllinpayResponse, separated by FS (0x1C).
std::string AllinpayResponseText(const TAllinpayResponse &response);
TAllinpayResponse ReadAllinpayResponse(const std::string &text);

//! The objects as the vendor control "ALLINPAY.MisPos" with the entry "TransProcess" (the
//! request's eight properties, then a lent buffer for the answer), absent or simulated like every
//! vendor library.
class TAllinpayVendorCom final : public IAllinpayCom
{
public:
    explicit TAllinpayVendorCom(TVendorLibrary &lib)
        : m_lib(lib)
    {}
    void Create() override;
    std::int64_t TransProcess(const TAllinpayRequest &request, TAllinpayResponse &response) override;
    void Release() override { m_lib.Unbind(); }

private:
    TVendorLibrary &m_lib;
};

class AllinpayIntegration final : public IBankTerminalIntegration
{
public:
    explicit AllinpayIntegration(IAllinpayCom &com)
        : m_com(com)
    {}

    bool TakesTender(const std::string &tender) const override
    {
        return tender == "银联卡" || tender == "万商通联";
    }
    bool Ready(std::string &) const override { return true; }
    bool ShowsProgress() const override { return false; }
    const char *LogSaveErrorText() const override { return "[通联支付日志保存错误]"; }
    TCallReply Run(const TTerminalCall &call,
                   const TTerminalTill &till,
                   model::TAllinpayLog &log,
                   const std::function<void()> &startCall) override;

    //! The request of a call (the order form sets the order's OrderRefBillNo first).
    static TAllinpayRequest Request(const TTerminalCall &call, const TTerminalTill &till);

private:
    IAllinpayCom &m_com;
};

} // namespace devices::bankterm
