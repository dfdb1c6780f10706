// The online payments the card screens take fees and deposits through: the customer's pay code,
// the customer's QR code in customer-scan mode, the payment worker and the appeal of a payment
// whose outcome never reached the till.
#pragma once

#include "services/jsonrpc/PeerOutcome.h"

#include <functional>
#include <optional>
#include <string>

namespace model {
class TPosOrder;
}

namespace cards {

struct TCardOnlinePayCode
{
    std::string Code;
    //! The pay type the code belongs to ("支付宝", "银联一码付,<reference>", ...).
    std::string PayTypeName;
};

//! What the payment worker answered.
struct TCardOnlinePayAnswer
{
    bool Paid = false;
    //! How an answer that is not paid ended: only the service's proven refusal is Refused; a
    //! reply that proves nothing either way (lost, cut, unsigned, another order) is Unknown.
    services::EPeerOutcome Outcome = services::EPeerOutcome::Unknown;
    //! For Refused: the request never left the till (no connection could be made): nothing was
    //! taken, and the refusal stands without a read-back.
    bool NotSent = false;
    std::string Code;
    std::string Message;
    //! From the order's first payment, when it has one.
    bool HasReceived = false;
    double Received = 0;
    std::string PayBy;
    std::string TransactionNo;
};

//! What the channel says of a payment the till never learnt the outcome of.
struct TCardOnlinePayAppeal
{
    //! Done: the payment went through; refused where the service proves it did not; unknown
    //! where its answer proves neither (the reason is only told and logged).
    services::TPeerOutcome Outcome;
    std::string Channel;
    std::string TransactionNo;
    double Received = 0;
};

class ICardOnlinePayments
{
public:
    virtual ~ICardOnlinePayments() = default;
    //! The customer's pay code for `amount`; nullopt when the cashier cancelled.
    virtual std::optional<TCardOnlinePayCode> InputOnlinePayCode(double amount) = 0;
    //! A payment box is configured and connected.
    virtual bool PaymentBoxConfigured() = 0;
    //! Asks the payment box to close every page it shows.
    virtual void ClosePaymentBoxPages() = 0;
    //! The till's payment mode (PosConfig's AlipayType: "顾客扫码", "如意支付", ...).
    virtual std::string PaymentMode() = 0;
    //! In customer-scan mode the QR code of the order's payment; false when it could not be made.
    virtual bool CreateCustomerScanCode(model::TPosOrder &order, const std::string &payTypeName) = 0;
    //! Starts paying the pseudo order; `done` is called once, on any thread. False with `error`
    //! when the payment did not start (then `done` is never called).
    virtual bool PayPseudoOrderOnline(const model::TPosOrder &order,
                                      const std::string &payTypeName,
                                      std::function<void(TCardOnlinePayAnswer)> done,
                                      std::string &error) = 0;
    virtual TCardOnlinePayAppeal QueryOnlinePayAppeal(const std::string &payNo, const std::string &operatorName) = 0;
};

} // namespace cards
