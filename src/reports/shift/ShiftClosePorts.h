// What the shift close needs of the rest of the till that lives outside the report layer: the
// business server's negative-stock check and shift mark, the online payment channel (its
// appeal query, the refund query, the result check and the shift-income payment), the card
// re-debit, the settled order's coupon write-off and point posting, the drawer, the bank
// terminal, the synchronisation, the program's exit and the order snapshot files. The shell's
// wiring gives the till's implementations; a channel the till does not have yet answers with
// its own failure, so the close takes its failure path and never pretends a payment.
#pragma once

#include "model/sales.h"
#include "params/payment/OnlinePayQueries.h"
#include "services/jsonrpc/PeerOutcome.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace core {
class IDispatcher;
}
namespace params {
class TMoneyJournal;
}

namespace reports {

//! "BizJsonRPC.checkNegativeItem": whether the storehouse holds items with negative stock.
//! Raises the server's error.
class INegativeStockCheck
{
public:
    virtual ~INegativeStockCheck() = default;
    virtual bool HasNegativeStock(const std::string &bookCode, int branchNum, int storehouseNum) = 0;
};

//! "ShiftTableRpc.updateErrorFlag": marks the shift as closed after an open payment outcome.
//! Raises the (translated) error after logging it.
class IShiftErrorMark
{
public:
    virtual ~IShiftErrorMark() = default;
    virtual void MarkShiftErrorFlag(const model::TShiftTable &shift) = 0;
};

//! What the payment channel answers about an online payment whose result the till never got.
struct TOnlinePayAppeal
{
    double Paid = 0.0;     //!< the amount the customer paid
    double Received = 0.0; //!< the amount the merchant received
    //! Done when the payment went through; refused where the service proves it did not, unknown
    //! where its answer proves neither (the reason is only told and logged).
    services::TPeerOutcome Outcome;
    std::string TransactionNo;
    std::string Channel;   //!< the channel's own payment-type name
};

class IOnlinePayQuery
{
public:
    virtual ~IOnlinePayQuery() = default;
    virtual TOnlinePayAppeal QueryOnlinePayAppeal(const std::string &payNo,
                                                  const model::TPosOrder &order,
                                                  const std::string &operatorName) = 0;
    //! A return sale's refund went through.
    virtual bool QueryOnlinePayOrder(const model::TPosOrder &order, const std::string &layawayNo) = 0;
    //! Done when the payment of the pay number went through, refused where the service proves
    //! it did not, unknown where its answer proves neither. Never raises.
    virtual services::TPeerOutcome CheckOnlinePayResult(const std::string &payNo) = 0;
    //! The same of a payment made in `mode` (nothing: an entry that kept none): where the
    //! customer may still pay its code, "not paid" only once the code is closed. A query that
    //! cannot close a code never believes "not paid" of one: unknown.
    virtual services::TPeerOutcome ReadBackPaymentMadeIn(const std::string &payNo,
                                                         const std::optional<std::string> &mode)
    {
        return params::WithoutClosingTheCode(CheckOnlinePayResult(payNo), mode);
    }
    //! The till's payment mode ("如意支付" makes the channel's names the pay types).
    virtual std::string PaymentMode() = 0;
};

//! The card system's consumption record of a stored-value payment.
struct TCardConsumeRecord
{
    double ConsumeMoney = 0.0;
    double ConsumeBalance = 0.0;
    double ConsumePoint = 0.0;
    int ConsumeCount = 0;
    bool WinningFlag = false;
};

class ICardRededuct
{
public:
    virtual ~ICardRededuct() = default;
    //! Nothing when the card system has no record of the payment.
    virtual std::optional<TCardConsumeRecord> ReadRemoteCardConsume(const std::string &bookCode,
                                                                    const std::string &paymentNo,
                                                                    int cardUserNum) = 0;
    //! Debits the sale's card payments through the card screen; true when it succeeded.
    virtual bool ShowCardConsumeForm(model::TPosOrder &order) = 0;
};

//! What a settled (or re-settled) sale still needs from its issuers.
class ISettledOrderServices
{
public:
    virtual ~ISettledOrderServices() = default;
    virtual void WriteOffOrderCoupons(model::TPosOrder &order) = 0;
    //! Posts the sale's points to its member when a point rule is in force for its card.
    virtual void PostOrderPointsToCustomer(model::TPosOrder &order) = 0;
};

//! How an online payment ended.
struct TOnlinePayResult
{
    bool Success = false;
    std::string Message;
    std::string Code; //!< the channel's result code ("12003", "12004" leave it open)
    //! The outcome is open: the money may be taken (a lost or unproven reply).
    bool Unknown = false;
    std::string Channel = {}; //!< the pay type that paid
    //! The request never left the till (no connection could be made): nothing was taken.
    bool NotSent = false;
};

//! The counted cash paid in as an online payment.
class IShiftIncomePayment
{
public:
    virtual ~IShiftIncomePayment() = default;
    struct PayCode
    {
        std::string Code;
        std::string PayType;
    };
    //! The customer-side pay code and its pay-type name; nothing when cancelled.
    virtual std::optional<PayCode> InputOnlinePayCode(double amount) = 0;
    //! The sale of the counted amount (source "交班收入", one line "交班现金收入").
    virtual std::unique_ptr<model::TPosOrder>
    BuildShiftIncomeOrder(const model::TShiftTable &shift,
                          const std::string &payType,
                          const std::string &code) = 0;
    //! Starts the payment on the channel's own thread; `done` is called once, from any thread.
    //! False (with the reason) when no payment could be started.
    virtual bool Start(const model::TPosOrder &order,
                       const std::string &payType,
                       std::function<void(TOnlinePayResult)> done,
                       std::string &error) = 0;
};

class ICashDrawer
{
public:
    virtual ~ICashDrawer() = default;
    virtual void OpenCashDrawer() = 0;
};

class IBankTerminal
{
public:
    virtual ~IBankTerminal() = default;
    //! A terminal transaction without an order; false with the reason when it was refused or
    //! failed. Raises when the terminal cannot be reached at all.
    virtual bool PayAmountByBankTerminal(const std::string &transactionCode,
                                         int kind,
                                         double amount,
                                         const std::string &bankType,
                                         std::string &error) = 0;
};

class IDataSync
{
public:
    virtual ~IDataSync() = default;
    //! Uploads the unsent business data; false when it did not complete.
    virtual bool SyncData(bool uploadOnly) = 0;
};

class IAppExit
{
public:
    virtual ~IAppExit() = default;
    //! The local database is closed and the program ends after the closed shift.
    virtual void ExitAfterShiftClose() = 0;
};

class IOrderSnapshots
{
public:
    virtual ~IOrderSnapshots() = default;
    //! The sale's snapshot text; empty when there is none.
    virtual std::string ReadSnapshot(const std::string &orderNo) = 0;
    virtual void DeleteSnapshot(const std::string &orderNo) = 0;
    //! The online payments whose outcome is still open, each with its order number and amount,
    //! as the cashier is told of them; empty when none is.
    virtual std::string OpenOnlinePaymentsText() { return {}; }
};

//! Every port of the close; a null port is a channel the till does not have (its failure
//! path). The dispatcher hands the payment's completion to the user-interface thread.
struct TShiftClosePorts
{
    INegativeStockCheck *NegativeStock = nullptr;
    IShiftErrorMark *ErrorMark = nullptr;
    IOnlinePayQuery *PayQuery = nullptr;
    ICardRededuct *CardRededuct = nullptr;
    ISettledOrderServices *OrderServices = nullptr;
    IShiftIncomePayment *ShiftIncome = nullptr;
    ICashDrawer *Drawer = nullptr;
    IBankTerminal *BankTerminal = nullptr;
    IDataSync *Sync = nullptr;
    IAppExit *Exit = nullptr;
    IOrderSnapshots *Snapshots = nullptr;
    core::IDispatcher *Dispatcher = nullptr;
    //! The money journal the shift's cash paid online is kept in (its number, before the first
    //! byte, for every attempt); null: the online payment of the cash cannot be made.
    const params::TMoneyJournal *Journal = nullptr;
};

} // namespace reports
