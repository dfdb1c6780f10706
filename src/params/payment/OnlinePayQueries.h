// Whether an online payment was made, cancelled or refunded, for the screens that show,
// reprint, refund or recover orders and for the shift close. The answers hide which service the
// tenant pays through: the aggregated payment service when its "支付聚合" parameters name an
// AppID and a Secret (passed to every call as AppId and Key), else the business server's older
// online-payment calls. Every query answers the one outcome (services::TPeerOutcome): done with
// its proof, refused only where the service proves nothing stays taken, unknown otherwise; its
// Reason is the cashier's text.
#pragma once

#include "model/sales.h"
#include "services/allpay/AllpayContext.h"
#include "services/json/online/OnlinePayJson.h"
#include "services/jsonrpc/PeerOutcome.h"

#include <functional>
#include <memory>
#include <exception>
#include <optional>
#include <string>

namespace services::allpay {
class IAllpayRpcService;
class TRefundNumbers;
} // namespace services::allpay
namespace services::rpc {
class IRemoteRpcService;
}

namespace params {

struct TMoneyEntry;
class TMoneyJournal;

//! The till's online-pay kind (AlipayType) in which the customer scans a code the till shows.
inline constexpr const char *kCustomerScanPayMode = "顾客扫码";

//! Keeps in a journal entry's details the online-pay kind its payment was made in, so that its
//! read-back goes by that kind and not by the till's kind of the moment.
void KeepPayMode(TMoneyEntry &entry, const std::string &mode);
//! Keeps the kind `mode` reads (the till's now); nothing, logged, when it cannot be read: the
//! entry is then read back as a code the customer may still pay. Never raises.
void KeepPayModeRead(TMoneyEntry &entry, const std::function<std::string()> &mode);
//! The online-pay kind an entry's payment was made in; nothing for an entry that keeps none (an
//! older till's).
std::optional<std::string> PayModeOf(const TMoneyEntry &entry);
//! The kind the sale's online payment under `payNo` was made in, as its entry in `journal` keeps
//! it; nothing when it keeps none or there is no readable entry of it (never raises).
std::optional<std::string> SalePayModeOf(const TMoneyJournal &journal, const std::string &payNo);
//! Whether a payment made in that kind may be a code the customer can still pay: the customer's
//! scan, and a kind nobody kept (closing a code that was never shown takes nothing).
bool CustomerMayStillPay(const std::optional<std::string> &mode);
//! A read-back that closed no code, of a payment made in `mode`: its "not paid" of a code the
//! customer may still pay proves nothing (unknown); anything else as it was read.
services::TPeerOutcome WithoutClosingTheCode(services::TPeerOutcome paid, const std::optional<std::string> &mode);

//! The business server's older online-payment calls the helpers fall back to.
struct TLegacyOnlinePay
{
    //! What the payment check proves of the order's online payment; raises on failure.
    std::function<services::TPeerOutcome(const std::string &bookCode, int branchNum, const std::string &payNo)>
        CheckOnlinePay;
    //! Pays with the customer's code; the result (null: the reply carried none).
    std::function<std::unique_ptr<services::json::TAlipayJsonResult>(
        model::TPosOrder &order, const std::string &payCode, const std::string &tenderName)>
        BarCodePayByTypeV2;
    //! Waits for the customer's payment of a shown QR code; null: the reply carried none.
    std::function<std::unique_ptr<services::json::TAlipayJsonResult>(
        const std::string &bookCode, int branchNum, const std::string &tenderName, const std::string &orderNo)>
        WaitToPayByType;
    //! The QR code the customer scans; null: the reply carried none.
    std::function<std::unique_ptr<services::json::TAlipayJsonResult>(model::TPosOrder &order,
                                                                      const std::string &tenderName)>
        QrPayByTypeV2;
    //! Cancels (refunds) the order's online payment.
    std::function<std::unique_ptr<services::json::TAlipayJsonResult>(const std::string &bookCode,
                                                                      int branchNum,
                                                                      const std::string &payNo,
                                                                      const std::string &payee,
                                                                      const std::string &tenderName)>
        CancelPay;
};

//! Where the online-pay helpers reach the payment services. The shell makes one for the
//! running till (TillOnlinePayServices); tests point theirs at their peer.
struct TOnlinePayServices
{
    //! The till's own tenant and branch.
    std::string BookCode;
    int BranchNum = 0;
    //! The tenant's "支付聚合" parameters; null reads GetAllpayParam.
    std::function<std::shared_ptr<const model::TAllpayParam>()> AllpayParam;
    //! A new aggregated-payment client for one use.
    std::function<std::unique_ptr<services::allpay::IAllpayRpcService>()> Allpay;
    TLegacyOnlinePay Legacy;
    //! The till's online-pay kind (AlipayType of the bank terminal settings); null: none.
    std::function<std::string()> AlipayType;
    //! The serial of the till's Ruyi device (AlipaySn of the same settings); null: none.
    std::function<std::string()> RuyiSerial;
};

//! What every aggregated-payment request of the running till needs: the session's tenant,
//! branch and tenant lists, the outside account of the till's POS machine record, and the
//! application's refund numbers. Clock and random are the system's.
services::allpay::TAllpayContext TillAllpayContext(services::allpay::TRefundNumbers &refundNumbers);

//! The legacy calls over the business server's online-payment client, a new one per call.
TLegacyOnlinePay
LegacyOnlinePayOver(std::function<std::unique_ptr<services::rpc::IRemoteRpcService>()> makeClient);

//! The services of the running till: the session's tenant and branch, the aggregated client and
//! the legacy one over the host's callers, the bank terminal settings' online-pay kind.
TOnlinePayServices TillOnlinePayServices(services::allpay::TRefundNumbers &refundNumbers);

//! The pay number of an order: OrderPayNo when it has 6 or more characters, OrderNo followed
//! by OrderPayNo when it is shorter, OrderNo when it is empty.
std::string OrderPayNumber(const model::TPosOrder &order);

//! What an appeal learnt of a payment.
struct TOnlinePayAppealResult
{
    //! Done: Proof.Number is the pay number, Proof.Amount the money the service booked (yuan).
    services::TPeerOutcome Outcome;
    //! What the merchant received (yuan), only where it lies within the booked amount; 0: the
    //! booked amount.
    double ReceiptAmount = 0;
    //! The channel, normalised to one of the till's online pay types.
    std::string ChannelName;
    std::string TransactionNo;

    double Amount() const { return Outcome.Proof.Amount.value_or(0); }
};

//! A query that raised proves nothing: unknown, in the till's words ("支付结果查询异常" and the
//! till's own wording of the failure where it has one); the transport's text is only logged.
services::TPeerOutcome OnlineQueryFailure(const std::exception &error);

//! The merchant's receipt of a payment as far as it can be believed: the receipt lies outside
//! the service's proof, so only one within (0, amount] is taken; anything else is the amount.
double BoundedReceipt(double receipt, double amount);

class OnlinePayQueries
{
public:
    explicit OnlinePayQueries(TOnlinePayServices services);

    //! Whether the payment of the pay number went through. Never raises.
    services::TPeerOutcome CheckOnlinePayResult(const std::string &payNo);
    //! The same of a payment made in `mode` (as its entry keeps it): where the customer may still
    //! pay its code (`CustomerMayStillPay`), a payment not found made proves nothing until the code
    //! is closed (`CloseCustomerScanCode`, a payment made meanwhile given back with it): closed, it
    //! is not paid; a closing that cannot tell is unknown. Never raises.
    services::TPeerOutcome ReadBackPaymentMadeIn(const std::string &payNo,
                                                 const std::optional<std::string> &mode,
                                                 const std::string &operatorName);
    //! Done when the refund of the pay number is held as refunded. Never raises.
    services::TPeerOutcome CheckOnlineRefundAppeal(const std::string &payNo, const std::string &refundNo);
    //! The same with the channel's transaction number of the refund (empty unless refunded).
    services::TPeerOutcome QueryOnlineRefundResult(const std::string &payNo, const std::string &refundNo,
                                                   std::string &transactionNo);
    //! The refund of that number of the pay number, asked of the aggregated service: Done when
    //! the merchant's own log of the payment holds it refunded (its signature the proof),
    //! Refused when that log holds no such refund (nothing moved), Unknown for anything less
    //! certain (a refund in process, a failed or unsigned query, another order's log). The older
    //! service, which cancels the payment of the pay number whole and keeps no refund number, is
    //! asked for the payment: Refused while it holds it paid (no cancel went through), Unknown
    //! otherwise (it never proves a cancel). Never raises.
    services::TPeerOutcome ReadBackRefund(const std::string &payNo, const std::string &refundNo);
    //! The appeal of a pay number made in the till's mode of the moment; `operatorName` (when
    //! set) must be the payment's operator.
    //! `source` "CARD_DEPOSIT" reports the channel's own transaction number. Where the customer
    //! scans the till's code, a payment not made (the aggregated service's log of it unpaid, the
    //! older service holding it unconfirmed) proves nothing while the customer may still scan
    //! that code: the code is closed first (`CloseCustomerScanCode`), and only a closed code is
    //! not paid; one whose closing cannot tell is unknown.
    TOnlinePayAppealResult QueryOnlinePayAppeal(const std::string &payNo,
                                                const std::string &operatorName,
                                                bool quick,
                                                const std::string &source);
    //! The same of a payment made in `mode` (as its entry keeps it; nothing: an entry that kept
    //! none), whatever the till's mode is now: a code the customer may still pay
    //! (`CustomerMayStillPay`) is closed before "not paid" is believed.
    TOnlinePayAppealResult QueryOnlinePayAppealMadeIn(const std::string &payNo,
                                                      const std::optional<std::string> &mode,
                                                      const std::string &operatorName,
                                                      bool quick,
                                                      const std::string &source);
    //! Closes the QR code the customer was shown under the pay number, so that it is never paid
    //! after the till gave it up: the aggregated service's reversal, the older service's cancel.
    //! Refused (`services::PayReversed`) once the service holds it closed (a payment made
    //! meanwhile given back with it); unknown otherwise. Never raises.
    services::TPeerOutcome CloseCustomerScanCode(const std::string &payNo, const std::string &operatorName);
    //! The till's customer scans its code ("顾客扫码").
    bool CustomerScans() const;

    //! True when something of the payment was refunded; false without the aggregated service.
    //! Service failures reach the caller.
    bool QueryOnlinePayOrder(const model::TPosOrder &order, const std::string &payNo = {});
    //! True when the whole payment is refunded; `refundAmount` in yuan. Without the aggregated
    //! service false with the outputs untouched. Service failures reach the caller.
    bool QueryOnlineRefundState(const model::TPosOrder &order,
                                double &refundAmount,
                                std::string &statusText,
                                const std::string &payNo = {});
    //! The same, the status only logged.
    bool QueryOnlineRefundDone(const model::TPosOrder &order,
                               double &refundAmount,
                               const std::string &payNo = {});

    //! The "支付聚合" parameters name both AppID and Secret.
    bool AllpayConfigured() const;
    //! Whether a refund is the older service's cancel of the pay number's payment: taken whole and
    //! once, so the same cancel sent again gives back nothing more and is answered as the first
    //! (its answer settles a cancel no read-back can prove).
    bool RefundsByCancelOnce() const { return !AllpayConfigured(); }
    const TOnlinePayServices &Services() const { return m_services; }
    //! The aggregated client and the merchant's AppId and Key.
    std::unique_ptr<services::allpay::IAllpayRpcService> Allpay() const;
    std::string AppId() const;
    std::string Key() const;

private:
    std::shared_ptr<const model::TAllpayParam> Param() const;
    //! The older service's payment check.
    services::TPeerOutcome LegacyPayStatus(const std::string &payNo);
    //! What the older service's payment check tells of a cancel of the pay number: refused (not
    //! refunded) while it holds the payment paid, else unknown; raises as the check does.
    services::TPeerOutcome LegacyRefundStatus(const std::string &payNo);

    TOnlinePayServices m_services;
};

//! ReadBackRefund over the running till's services (a query issues no refund numbers).
services::TPeerOutcome ReadBackTillRefund(const std::string &payNo, const std::string &refundNo);
//! CheckOnlinePayResult over the running till's services: the read-back of a payment by the
//! till's pay number.
services::TPeerOutcome ReadBackTillPayment(const std::string &payNo);
//! ReadBackPaymentMadeIn over the running till's services.
services::TPeerOutcome ReadBackTillPaymentMadeIn(const std::string &payNo,
                                                 const std::optional<std::string> &mode,
                                                 const std::string &operatorName);
//! CloseCustomerScanCode over the running till's services: the payment of the pay number reversed
//! at the service (a payment taken given back, a code closed), refused once it holds it closed.
services::TPeerOutcome ReverseTillPayment(const std::string &payNo, const std::string &operatorName);

//! The channel name of an appeal as the till's pay types name it.
std::string NormaliseOnlineChannelName(const std::string &payType);

} // namespace params
