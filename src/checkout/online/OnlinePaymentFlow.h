// The online settlement of a sale order ("线上结算"): the open balance paid with the buyer's
// payment code through the payment worker, then the order settled as the payment screen does.
// It runs on the user-interface thread as a state machine: the waits for the worker are the
// timers of PseudoOrderPayment, never a loop that sleeps, and only the result of the attempt
// awaited reaches the order. Money never moves before the till holds its record on disk: the
// order saved (its number fixed), the pay number in the snapshot's list, the snapshot itself
// and the pending appeal. An order whose number has a pending appeal is appealed before it is
// paid again, and a result nobody could confirm is appealed and, when the cashier gives it up,
// reversed.
#pragma once

#include "checkout/online/OnlineSettlement.h"
#include "checkout/settle/SettlementCommit.h"
#include "params/payment/OnlinePayQueries.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace core {
class IPrompt;
}
namespace platform {
class IVoicePrompt;
}
namespace model {
class TPosOrder;
}
namespace services {
class IPOSOrderService;
namespace rpc {
class IGiftRpcService;
}
} // namespace services

namespace checkout {

class AbnormalOrderRecovery;
class CheckoutRegistry;
class ICheckoutDevices;
class IOnlineMemberStep;
class IOnlinePayAppeal;
struct OnlinePayAppealAnswer;
class IPartnerRefunds;
class ISpeechPrompt;
class OrderSnapshotStore;
class PseudoOrderPayment;
struct TPseudoPayResult;
namespace online {
class TOnlinePayDeviceStep;
}

//! Results of an online settlement.
inline constexpr int kOnlinePayPaid = 1;
inline constexpr int kOnlinePayCancelled = 2;
inline constexpr int kOnlinePayStay = 5;

//! Gives up a payment whose outcome stayed unknown: true once the service confirmed that no
//! money stays taken under the pay number.
class IOnlinePayReversal
{
public:
    virtual ~IOnlinePayReversal() = default;
    virtual bool Reverse(const model::TPosOrder &order, const std::string &payNo, std::string &error) = 0;
    //! Whether a reversal can be sent at all (the payment service it needs is configured): a
    //! payment given up that cannot be reversed stays with its order's appeal.
    virtual bool CanReverse() const { return true; }
};

//! The reversal at the aggregated payment service: `Reverse` with the same pay number; when
//! its reply is lost or refused the appeal tells whether the payment stands reversed; at most
//! three attempts.
class AllpayOnlinePayReversal final : public IOnlinePayReversal
{
public:
    static constexpr int kAttempts = 3;

    AllpayOnlinePayReversal(params::TOnlinePayServices services, IOnlinePayAppeal &appeal);
    bool Reverse(const model::TPosOrder &order, const std::string &payNo, std::string &error) override;
    bool CanReverse() const override;

private:
    params::TOnlinePayServices m_services;
    IOnlinePayAppeal &m_appeal;
};

struct OnlinePaymentFlowParts
{
    core::IPrompt &Prompt;
    CheckoutRegistry &Registry;
    ICheckoutDevices &Devices;
    services::IPOSOrderService &Orders;
    const OrderSnapshotStore &Snapshots;
    //! The worker, the progress window and the two waits.
    PseudoOrderPayment &Payer;
    IOnlinePayAppeal &Appeal;
    //! The settlement after the payment.
    SettlementParts Commit;
    //! The aggregated payment has its AppID and Secret.
    std::function<bool()> AllpayConfigured;
    //! Null: no member step, the settlement goes on with the order as it is.
    IOnlineMemberStep *MemberStep = nullptr;
    //! Null: the pending appeal is not looked at here.
    AbnormalOrderRecovery *Recovery = nullptr;
    //! Null: an unknown result the cashier gives up is kept for the appeal only.
    IOnlinePayReversal *Reversal = nullptr;
    std::function<std::string()> MachineId = {};
    //! The settlement after the payment: its options, sounds, box and the retry's arming.
    OnlineSettlementOptions SettleOptions = {};
    ISpeechPrompt *Speech = nullptr;
    platform::IVoicePrompt *Voice = nullptr;
    std::function<void()> CloseBoxPages = {};
    std::function<void(const std::string &orderNo)> KeptForRetry = {};
    //! The refunds of what a payment that is not confirmed leaves taken: the meal card (asked
    //! first) and the gold beans at the gift client; null: none.
    IPartnerRefunds *Refunds = nullptr;
    std::function<std::unique_ptr<services::rpc::IGiftRpcService>()> Gift = {};
    //! Keeps `Orders` alive for a payment's result that arrives after the flow ended (null:
    //! `Orders` outlives the payer).
    std::shared_ptr<services::IPOSOrderService> OrdersOwner = {};
    //! Told "online-records" before the records are written and "online-sending" before the
    //! payment is sent, with the order's number (the crash test stops the till there).
    std::function<void(const std::string &point, const std::string &orderNo)> Reached = {};
    //! Null: no payment box, no scan dialog (a missing code answers 5), no TaoXianDa.
    online::TOnlinePayDeviceStep *DeviceStep = nullptr;
    //! The customer scans the code the till shows ("顾客扫码"): no code is entered, the pay type
    //! the customer picked is the payment's.
    bool CustomerScans = false;
    //! The till's online-pay kind the payment is made in (AlipayType; "顾客扫码" where
    //! CustomerScans), kept in the payment's entry: it is read back by that kind, whatever the
    //! till's kind is by then.
    std::string PayMode = {};
};

struct OnlinePayOutcomeOfFlow
{
    int Result = kOnlinePayCancelled;
    //! The step reached (1 code entry ... 16 done).
    int Step = 0;
    //! The order the caller goes on with (the settled order on 1).
    std::unique_ptr<model::TPosOrder> Order;
};

//! The pay type of a payment code: "10" to "15" at its start is WeChat, anything else Alipay.
std::string PayTypeOfPayCode(const std::string &payCode);

class OnlinePaymentFlow
{
public:
    using TDone = std::function<void(OnlinePayOutcomeOfFlow)>;

    explicit OnlinePaymentFlow(OnlinePaymentFlowParts parts);
    ~OnlinePaymentFlow();
    OnlinePaymentFlow(const OnlinePaymentFlow &) = delete;
    OnlinePaymentFlow &operator=(const OnlinePaymentFlow &) = delete;

    //! Settles `order` online with the code (`payType` empty: from the code); `done` gets the
    //! result once, on this thread, possibly before this returns. A second call while one runs
    //! is refused (result 2, nothing changed).
    void PayOnline(std::unique_ptr<model::TPosOrder> order,
                   const std::string &payType,
                   const std::string &payCode,
                   bool fromSaleScreen,
                   TDone done);

    bool Busy() const { return static_cast<bool>(m_done); }
    //! The number sent for the running or last attempt, and the order's own number.
    const std::string &PayOrderNo() const { return m_payOrderNo; }
    const std::string &OrigOrderNo() const { return m_origOrderNo; }

private:
    bool Prepare(const std::string &payType, const std::string &payCode, bool fromSaleScreen);
    bool PrepareNumber();
    bool PreparePayment(const std::string &code, const std::string &oneCodeToken, bool paidByCard);
    bool WriteRecords(std::string &error);
    bool SettleableHere(const model::TPosOrder &order);
    void Received(TPseudoPayResult result);
    //! A payment whose outcome is unknown: put to the cashier, then the appeal; settled when it
    //! proves the money, else kept open.
    void Unconfirmed();
    bool ConfirmByAppeal();
    //! Completes the order from a done appeal; false when its money disagrees.
    bool CompleteByAppeal(const OnlinePayAppealAnswer &answer);
    //! The amount a done appeal says was paid when it is not the order's; none when it agrees.
    std::optional<double> OtherAmountOf(const OnlinePayAppealAnswer &answer) const;
    //! How a payment that did not complete ended.
    enum class ENotConfirmed {
        Refused,          //!< refused, and the read-back proves nothing taken
        Unknown,          //!< its outcome unknown, put to the cashier
        PaidOtherAmount,  //!< refused, but the read-back says paid with another amount
    };
    void NotConfirmed(ENotConfirmed how, double paidOther = 0);
    void RefundTakenTenders(model::TPosOrder &order);
    void Settle();
    void End(int result);

    OnlinePaymentFlowParts m_parts;
    TDone m_done;
    std::unique_ptr<model::TPosOrder> m_order;
    std::string m_payType;
    std::string m_payCode;
    std::string m_payOrderNo;
    //! The kind the payment is made in, as its entry keeps it.
    std::string m_payMode;
    std::string m_origOrderNo;
    double m_amount = 0;
    bool m_savedHere = false;
    //! An earlier attempt of the order waited for its appeal when this one began.
    bool m_earlierPending = false;
    bool m_fromDevice = false;
    int m_step = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace checkout
