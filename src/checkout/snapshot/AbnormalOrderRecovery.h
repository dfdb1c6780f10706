// The settling of an order whose online payment may have gone through while the till never
// learnt it: from its snapshot file, or from its temporary payments, once the payment service's
// appeal confirms the money. Every failure leaves the snapshot and the temporary payments as
// they were, so the recovery can run again; the settlement itself goes through
// SettlementCommit, whose journal covers a till killed in the middle.
#pragma once

#include "checkout/settle/SettlementCommit.h"

#include <functional>
#include <string>

namespace core {
class IPrompt;
}
namespace model {
class TPayment;
class TPosOrder;
} // namespace model
namespace services {
class IPOSOrderService;
}

namespace checkout {

class CheckoutRegistry;
class ICheckoutDevices;
class IOnlinePayAppeal;
class IPlatformCouponRedemption;
class IReceiptPrinting;
class OrderSnapshotStore;

struct RecoveryParts
{
    core::IPrompt &Prompt;
    CheckoutRegistry &Registry;
    ICheckoutDevices &Devices;
    IReceiptPrinting &Receipts;
    const AfterCommitServices &Services;
    const SettleJournal &Journal;
    services::IPOSOrderService &Orders;
    const OrderSnapshotStore &Snapshots;
    IOnlinePayAppeal &Appeal;
    //! Null: an order with a platform coupon cannot be settled here.
    IPlatformCouponRedemption *Coupons = nullptr;
    ISettleObserver *Observer = nullptr;
    std::function<void(model::TPosOrder &order)> ReserveNumbers = {};
    std::function<std::string()> MachineId = {};
    //! The till's online-pay kind (AlipayType): in Ruyi mode the wallet the appeal names is the
    //! payment's type, as the device's own answer would have made it. Null: none.
    std::function<std::string()> AlipayType = {};
};

class AbnormalOrderRecovery
{
public:
    explicit AbnormalOrderRecovery(RecoveryParts parts);

    //! True when the order was confirmed as paid and settled. `order` is the caller's and must
    //! carry its own number: an order without one is never recovered.
    bool RecoverAbnormalOrder(model::TPosOrder &order, bool showDialogs, const std::string &appealNo, bool paymentFlag);

    //! The settled order of the last success.
    const model::TPosOrder *Settled() const { return m_settled.get(); }
    //! The last call asked the payment service and every pay number was refused: the service
    //! proved that nothing stays taken under any of them.
    bool AppealDenied() const { return m_appealDenied; }

private:
    bool Recover(model::TPosOrder &order, bool showDialogs, const std::string &appealNo, bool paymentFlag);
    void Show(bool showDialogs, const std::string &text);

    RecoveryParts m_parts;
    std::unique_ptr<model::TPosOrder> m_settled;
    bool m_appealDenied = false;
};

//! The letter before `letter` in the suffix table ("A" to "Z" without "O"); empty for "A" and
//! for anything that is not one of its letters.
std::string PreviousSuffixLetter(const std::string &letter);

struct OnlinePayAppealAnswer;

//! How a confirmed online payment is completed beyond the common fields.
struct OnlinePaymentRules
{
    //! The payment takes the channel's name (a payment service that names no channel itself).
    bool ChannelAsPayBy = false;
    //! The tenant counts the payment as received at the money the buyer paid.
    bool DiscountReceived = false;
};

//! Checks one online payment against the appeal's amounts and completes it (the account, the
//! pay number, the channel, the platform's discount added to `onlineDiscount`); false (with
//! the text in `refusal`) when its money disagrees with what was paid.
bool CompleteOnlinePayment(model::TPayment &payment, const OnlinePayAppealAnswer &answer, const std::string &payNo,
                           double &onlineDiscount, std::string &refusal, const OnlinePaymentRules &rules = {});

//! The completion rules of a payment the appeal confirmed: the tenant's (`bookCode`) and those
//! of the till's online-pay kind (`alipayType`).
OnlinePaymentRules AppealPaymentRules(const std::string &bookCode, const std::string &alipayType);

//! Completes the order as it was sent to payment once the appeal confirmed it: every payment
//! loses its number, each online payment is checked and completed as `CompleteOnlinePayment`
//! does (the platform's discount on the order), and where the sale prices by whole units only
//! (`IntegerOnlyForNormalItem`) every line takes a fresh copy of its item. False (with the text
//! in `refusal`) when a payment's money disagrees with what was paid.
bool CompleteAppealedOrder(model::TPosOrder &order, const OnlinePayAppealAnswer &answer, const std::string &payNo,
                           const OnlinePaymentRules &rules, std::string &refusal);

} // namespace checkout
