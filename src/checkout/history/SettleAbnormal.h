// The settling of an abnormal order from the transaction history: a voided or made order whose
// online payment may have gone through after the till stopped waiting, confirmed by the payment
// service's appeal, rebuilt with the confirmed payments and settled through the commit; and the
// write-off of the coupons of a paid order whose coupons were never written off. No Qt.
#pragma once

#include "checkout/ports/IOnlinePayAppeal.h"
#include "checkout/settle/SettlementCommit.h"
#include "checkout/snapshot/AbnormalOrderRecovery.h"

#include <functional>
#include <memory>
#include <string>

namespace calc::coupons {
struct PlatformRedemptionContext;
}
namespace core {
class IPrompt;
}
namespace model {
class TPayment;
class TPaymentArray;
class TPosOrder;
} // namespace model
namespace services {
class IPOSOrderService;
}

namespace checkout {

class CheckoutRegistry;
class ICheckoutDevices;
class IReceiptPrinting;
class OrderSnapshotStore;

//! What the paid button of a displayed order shows.
struct PaidButtonState
{
    bool Visible = false;
    std::string Caption;
    //! The button writes off the order's coupons instead of settling it.
    bool WriteOff = false;
};

//! Voided (取消) and made orders offer "已收款"; a paid order with a coupon line not yet written
//! off and not only return lines offers "核销券".
PaidButtonState PaidButtonFor(const model::TPosOrder *order);

//! The platforms' redemption of an order's coupons over the coupon service.
class OrderCouponRedemption final : public IPlatformCouponRedemption
{
public:
    explicit OrderCouponRedemption(calc::coupons::PlatformRedemptionContext &context)
        : m_context(context)
    {}
    bool RedeemOrderCoupons(model::TPosOrder &order, std::string &message) override;

private:
    calc::coupons::PlatformRedemptionContext &m_context;
};

struct SettleAbnormalParts
{
    core::IPrompt &Prompt;
    services::IPOSOrderService &Orders;
    const OrderSnapshotStore &Snapshots;
    IOnlinePayAppeal &Appeal;
    CheckoutRegistry &Registry;
    ICheckoutDevices &Devices;
    IReceiptPrinting &Receipts;
    const AfterCommitServices &Services;
    const SettleJournal &Journal;
    //! Null: an order with a platform coupon is neither written off nor settled.
    IPlatformCouponRedemption *Coupons = nullptr;
    ISettleObserver *Observer = nullptr;
    std::function<void(model::TPosOrder &order)> ReserveNumbers = {};
    std::function<std::string()> MachineId = {};
    //! The till's online-pay kind ("如意支付" names no channel of its own); null: none.
    std::function<std::string()> AlipayType = {};
    //! Whether a refund waiting for its result went through (the order, its layaway number);
    //! null: it never did.
    std::function<bool(const model::TPosOrder &, const std::string &)> QueryOnlinePayOrder = {};
    //! Resolves the order's pending appeal once the order is stored.
    std::function<void(const std::string &orderNo)> ClearPendingAppeal = {};
    //! The coupons granted with the refunded order invalidated for a settled refund (the refund,
    //! the refunded order's number); null: left as they are.
    std::function<void(const model::TPosOrder &refund, const std::string &refundedNo)> InvalidateRefundedOrderTickets =
        {};
};

class SettleAbnormal
{
public:
    explicit SettleAbnormal(SettleAbnormalParts parts);

    //! The paid button pressed on the shown order. True when the screen closes (the order was
    //! settled); every refusal is told and leaves the stored order as it was.
    bool Paid(const model::TPosOrder *shown, bool writeOff);

    //! The settled order of the last success.
    const model::TPosOrder *Settled() const { return m_settled.get(); }

private:
    void WriteOffCoupons(model::TPosOrder &order);
    void PrintReprint(model::TPosOrder &order);
    bool PendingOrder(model::TPosOrder &stored, std::unique_ptr<model::TPaymentArray> temps);
    bool SnapshotOrder(const model::TPosOrder &stored);
    bool CompleteOnlinePayments(model::TPosOrder &order, const OnlinePayAppealAnswer &answer, const std::string &payNo,
                                const OnlinePaymentRules &rules);
    std::unique_ptr<model::TPayment> AppealPayment(model::TPosOrder &order, const OnlinePayAppealAnswer &answer,
                                                   const std::string &payNo) const;
    //! `storeRedeemed` keeps the redeemed coupon states where the order came from.
    //! `refund`: a refund whose result was awaited.
    bool Finish(model::TPosOrder &order, const OnlinePayAppealAnswer &answer, const std::string &orderNo,
                const std::function<void(model::TPosOrder &)> &storeRedeemed = {}, bool refund = false);
    void StoreSnapshot(const std::string &orderNo, model::TPosOrder &order) const;
    OnlinePaymentRules Rules(const model::TPosOrder &order) const;

    SettleAbnormalParts m_parts;
    std::unique_ptr<model::TPosOrder> m_settled;
};

} // namespace checkout
