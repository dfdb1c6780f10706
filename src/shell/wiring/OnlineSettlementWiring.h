// The member step and the device steps of the till's online settlement, made from its real
// parts: the member centre, the aggregated payment service, the partner platform's points,
// the coupon step (its chooser picks nothing until the coupon dialog is there), the tenant's
// lists and switches, the checkout's questions, and the payment box and palm device.
#pragma once

#include "checkout/coupons/ApplyCouponsForPayType.h"
#include "checkout/online/OnlineMemberStep.h"
#include "checkout/online/OnlinePayDeviceStep.h"
#include "checkout/paycode/PayCodeModel.h"
#include "checkout/ports/IOrderCouponChooser.h"
#include "params/payment/OnlinePayQueries.h"

#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace core {
class BackgroundJobs;
class IPrompt;
} // namespace core
namespace platform {
class IVoicePrompt;
}
namespace services::rpc {
class IGiftRpcService;
}
namespace ui {
struct DialogContext;
}

namespace shell {

struct TPaymentDevices;

struct TOnlineSettlementEnv
{
    core::IPrompt &Prompt;
    checkout::ICheckoutDevices &Devices;
    params::TOnlinePayServices Services;
    const ui::DialogContext &Dialogs;
    QWidget *Parent = nullptr;
    //! The till's payment box and palm device; null: none.
    std::shared_ptr<TPaymentDevices> PaymentDevices;
    std::string MachineId;
    //! The scan dialog's parts and its modal run.
    std::function<checkout::TPayCodeParts()> PayCodeParts;
    checkout::PayCodeDialogRunner RunPayCodeDialog;
    platform::IVoicePrompt *Voice = nullptr;
    //! Where the TaoXianDa reports and the box sale's upload run; null: not sent.
    core::BackgroundJobs *Jobs = nullptr;
    //! The partner platform's client for the box sale's upload; null: the host's.
    std::function<std::unique_ptr<services::rpc::IGiftRpcService>()> Gift = {};
};

//! The member's coupon step over the coupon centre (the usable coupons of the member at the
//! branch, the member centre's daily counts), picking through `chooser`.
checkout::TCouponStepPorts MemberCouponStepPorts(core::IPrompt &prompt, checkout::IOrderCouponChooser &chooser);

//! The payment steps' coupon choice: the touch dialog over the member's coupons judged against
//! the order.
class TTouchOrderCouponChooser final : public checkout::IOrderCouponChooser
{
public:
    bool SelectOrderTickets(model::TTicketSendDetailArray &coupons, const model::TPosOrder &order) override;

    core::IPrompt *Prompt = nullptr;
    QWidget *Parent = nullptr;
};

//! What an online settlement runs with, kept for its whole run.
struct TOnlineSettlementSteps
{
    TTouchOrderCouponChooser Chooser;
    std::unique_ptr<checkout::online::TOnlineMemberStep> Member;
    std::unique_ptr<checkout::online::TOnlinePayDeviceStep> DeviceStep;
    //! Keeps the box and palm alive while the settlement runs.
    std::shared_ptr<TPaymentDevices> PaymentDevices;
};

//! Made when a settlement starts (the session and its tenant are there by then).
std::unique_ptr<TOnlineSettlementSteps> MakeOnlineSettlementSteps(const TOnlineSettlementEnv &env);

} // namespace shell
