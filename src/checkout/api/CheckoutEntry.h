// How the sale screen reaches checkout without including it: the shell hands the sale screen an
// ICheckoutEntry. No Qt here.
#pragma once

#include "checkout/online/PseudoOrderPayment.h"
#include "params/payment/TerminalAnswer.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace model {
class TCardDeposit;
class TPosOrder;
class TPosOrderDetailArray;
class TPayment;
} // namespace model

namespace checkout {

//! What the customer's evaluation prompt answers: the customer's key "1", "2" or "3", or the
//! cashier's cancel.
enum EvaluationAnswer : int {
    EvaluationCancelled = 2,
    EvaluationKey1 = 4,
    EvaluationKey2 = 5,
    EvaluationKey3 = 6,
};

//! Hears a terminal call's log row id before its row and its first byte go out (the card
//! screens' journal names the call under it). A raise stops the call before anything is sent.
using TTerminalCallStarting = std::function<void(const std::string &logId)>;

class ICheckoutEntry
{
public:
    virtual ~ICheckoutEntry() = default;

    //! The payment screen ("收款结账") for the order; `startTender` "零钱包" opens the wallet
    //! tender at once. The screen works on `order` itself, not on a copy: the caller keeps the
    //! copy a cancelled payment restores. True when the order was settled: `order` is then the
    //! settled order to take over. On every other outcome `order` is the order as the screen
    //! left it (its tenders and numbers may have changed).
    virtual bool ShowTouchPayment(std::unique_ptr<model::TPosOrder> &order, const std::string &startTender) = 0;

    //! The quick cash screen ("现金结帐") of the sale screen's cash key: false at once when the
    //! order's coupons do not allow cash. It works on `order` itself, as the payment screen
    //! does. True when the screen closed with OK after settling: `order` is then the settled
    //! order; otherwise it is the order as the screen left it.
    virtual bool ShowCashPayment(std::unique_ptr<model::TPosOrder> &order) = 0;

    //! The change display ("找零显示") after a settled sale; shown only when the order has a
    //! "现金" payment, closing itself after ten seconds.
    virtual void ShowChangeWindow(const model::TPosOrder &order) = 0;

    //! The customer's evaluation prompt with the text; an EvaluationAnswer.
    virtual int AskOrderEvaluation(const std::string &text) = 0;

    //! Settles an order whose online payment may have gone through while the till never learnt
    //! it, from its snapshot file or its temporary payments, once the payment service confirms
    //! it. `appealNo` may be empty; `paymentFlag` is set only by the online settlement. True
    //! when the order was confirmed as paid and settled.
    virtual bool RecoverAbnormalOrder(model::TPosOrder &order,
                                      bool showDialogs,
                                      const std::string &appealNo,
                                      bool paymentFlag) = 0;

    //! The customer's pay code for an operation that is not a sale ("支付宝支付"): the code
    //! and its pay type on OK; false when cancelled. `checkMemberPay` checks the UnionPay
    //! one-code payment for card business; `acceptDeviceCodes` lets the payment box deliver it.
    virtual bool InputOnlinePayCode(std::string &code,
                                    std::string &payTypeName,
                                    bool checkMemberPay,
                                    bool acceptDeviceCodes,
                                    double amount) = 0;

    //! The rural-credit pay-code input of a card deposit paid with "农信线上结算": true on OK,
    //! the deposit then carrying its channel in DepositPaymentTypeName; false when cancelled.
    virtual bool ShowBankInputForDeposit(model::TCardDeposit &deposit) = 0;

    //! In customer-scan mode the QR code of the order's payment, shown on the customer screen;
    //! true at once in the other modes. False (the cashier told why) when it could not be made.
    virtual bool CreateCustomerScanCode(model::TPosOrder &order, const std::string &payTypeName) = 0;

    //! Pays the pseudo order of an operation that is not a sale (its one payment carries the
    //! customer's code) with the progress window and its waits; `done` gets paid, failed or
    //! unknown once, on the user-interface thread. An unknown answer must be appealed
    //! (QueryOnlinePayAppeal) before anything else. False when it did not start (`done` has
    //! then been told: failed).
    virtual bool PayPseudoOrderOnline(std::unique_ptr<model::TPosOrder> order,
                                      const std::string &payTypeName,
                                      std::function<void(TPseudoPayResult)> done) = 0;

    //! The online settlement ("线上结算") of the order with the buyer's code (`payType` empty:
    //! from the code): 1 paid and settled (`order` is then the settled order), 5 stay on the
    //! payment screen, anything else cancelled. `step` tells how far it came.
    virtual int PayOnlineWithTouchPayment(std::unique_ptr<model::TPosOrder> &order,
                                          int &step,
                                          const std::string &payType,
                                          const std::string &payCode,
                                          bool fromSaleScreen) = 0;

    // --- stored-value card settlement -----------------------------------------------------
    //! The card settlement ("卡结账") of the order on the medium ("电子卡", or the cashier's
    //! choice): the card pays the bill, or part of it and the payment screen takes the rest.
    //! True when the order was settled; `order` is then the settled order (with its stored
    //! payments). On every other outcome `order` is the order as the settlement left it.
    virtual bool PayByCardWithTouchPayment(std::unique_ptr<model::TPosOrder> &order, const std::string &medium) = 0;
    //! The card medium of a card settlement; nullopt is a cancel.
    virtual std::optional<std::string> ChooseCardStorage() = 0;

    //! The 触联 pay-code dialog of a card deposit paid through the 触联 channels: paid (the
    //! deposit then carries the channel in DepositPaymentTypeName), failed (nothing was
    //! charged) or unknown (the terminal must be checked before the deposit is charged again).
    //! `starting` (may be null) hears the terminal call's log row id before its row and its first
    //! byte go out, so that the deposit's journal names the call; a raise there sends nothing.
    virtual services::TPeerOutcome ShowChulianDepositPay(model::TCardDeposit &deposit,
                                                         const TTerminalCallStarting &starting) = 0;

    //! Whether the refund order goes back along the original route of `original`.
    virtual bool CanRefundToOriginal(const model::TPosOrder &original, const model::TPosOrder &refund) = 0;
    //! The refund dialog ("原单退款"): the refund order's tenders made from the original's, each
    //! paid back through the channel that took it on the cashier's confirmation. `couponLines`
    //! (may be null) are the original's coupon lines cancelled with it; `returnCoupons` says the
    //! coupons go back even without them. True when the refund order was stored and its card
    //! refunds were not cancelled; the refund order then holds the stored tenders.
    virtual bool ShowRefund(const model::TPosOrder &original,
                            model::TPosOrder &refund,
                            const model::TPosOrderDetailArray *couponLines,
                            bool returnCoupons) = 0;
    //! The same refund without the dialog for a reversal: the refund order's tenders are the
    //! original's negated already; nothing is printed and the order is marked transaction type
    //! 6. `cardRefundState` gets the card refunds' state (above 1: a card refund failed). True
    //! when the refund order was stored.
    virtual bool RunRefund(const model::TPosOrder &original,
                           model::TPosOrder &refund,
                           const model::TPosOrderDetailArray *couponLines,
                           int &cardRefundState,
                           bool returnCoupons) = 0;
    //! The partner card programmes' refunds of the sale screen's returns and reversals: true
    //! when refunded, else false with the programme's text (empty when it never answered).
    //! Never raise.
    virtual bool RefundRwMemberPayment(model::TPayment &payment, std::string &message) = 0;
    virtual bool RefundQxnMealCardPayment(model::TPayment &payment, std::string &message) = 0;
    virtual bool
    RefundQelPayment(const std::string &billNo, model::TPayment &payment, std::string &message) = 0;

    //! The item-coupon redemption dialog ("商品券核销 一码一券自动结算"): every code it takes is
    //! settled as an order of its own inside it; it closes only by cancel, so false.
    virtual bool ShowCouponItemInputForm() = 0;

    //! The other cash income or expense dialog ("其他收支"): true when it closed with OK, that
    //! is when a document was saved.
    virtual bool ShowOtherInOutForm() = 0;
    //! The transaction history ("查询/打印历史交易"), after the right ("交易查询", "查询"): true on
    //! OK with the order shown (the caller's; null when none was found), the kind (0 view, 1
    //! return, 2 copy) and the order's number, or the typed text without an order; false on
    //! cancel or a refused right.
    virtual bool ShowFindPosHistory(std::unique_ptr<model::TPosOrder> &order, int &kind, std::string &orderNo) = 0;
};

} // namespace checkout
