// The payment channels the card screens take fees and deposits through: the bank-card terminal,
// the rural-credit terminal and the 触联 terminal. Each answers true when the amount was taken; on false
// `error` says why.
#pragma once

#include <string>

namespace cards {

class ICardPaymentChannels
{
public:
    virtual ~ICardPaymentChannels() = default;
    //! kind 2 pays, kind 3 reverses the payment of `voucher`; `traceNo` gets the terminal's
    //! trace number.
    virtual bool PayAmountByBankTerminal(const std::string &transaction,
                                         int kind,
                                         const std::string &voucher,
                                         const std::string &payType,
                                         const std::string &documentNo,
                                         double amount,
                                         std::string &traceNo,
                                         std::string &error) = 0;
    virtual bool PayAmountByRuralBankTerminal(const std::string &transaction,
                                              int kind,
                                              const std::string &payTypeName,
                                              double amount,
                                              std::string &traceNo,
                                              std::string &error) = 0;
    //! The 触联 terminal with a pay-type name of the card screens, `documentNo` as its reference.
    virtual bool PayAmountByChulianTerminal(const std::string &transaction,
                                            int kind,
                                            const std::string &payTypeName,
                                            const std::string &documentNo,
                                            double amount,
                                            std::string &traceNo,
                                            std::string &error) = 0;
};

} // namespace cards
