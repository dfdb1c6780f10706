// Where the coupons and cards at their issuers join the settlement: the card debits and the
// write-off after the sale is stored, and the check of the coupon-centre coupons before it.
#pragma once

#include "core/TDateTime.h"
#include "model/promotions.h"
#include "model/sales.h"
#include "services/rpc/CouponJobs.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace checkout {
class AfterCommitServices;
}
namespace core {
class BackgroundJobs;
class IPrompt;
} // namespace core
namespace params {
class PendingDocumentStore;
}
namespace services::rpc {
class IPlatformCoupons;
}
namespace platform {
class SettingsFile;
}

namespace core {
class IPrompt;
}

namespace shell {

//! Registers the card debits and the coupon write-off (both repeatable: a repeat asks the issuer
//! first) and the remote coupon check. With a job pool the write-off forwards the electronic
//! coupons' redemptions on it.
void RegisterCouponServices(checkout::AfterCommitServices &services, core::BackgroundJobs *pool = nullptr);

//! Debits (or with `reverse` credits back) the order's gift and partner card payments over the
//! host's callers; false when some payment was given up.
bool RunGiftCardPayments(model::TPosOrder &order, bool reverse, core::IPrompt &prompt, bool recovery,
                         std::vector<std::string> *givenUp = nullptr);
//! Writes the order's coupons off (or with `writeOff` false undoes the write-off) at their
//! issuers over the host's callers; false when some coupon stayed open (`leftUnknown`, when given:
//! whether one of them was left unknown under its number, the cashier told it).
bool RunCouponWriteOff(model::TPosOrder &order, bool writeOff, bool retry, core::IPrompt &prompt,
                       const std::function<void(const model::TPosOrderDetail &)> &forward = {},
                       bool *leftUnknown = nullptr);
//! The coupons of the original order's lines cancelled at their issuers for its stored refund
//! `refundOrderNo` (platform coupons too). False when some coupon was not reversed.
bool CancelOrderCoupons(model::TPosOrder &original, const std::string &refundOrderNo, core::IPrompt &prompt);
//! The expiry of a used coupon as the member centre holds it; 0 when it knows none.
core::TDateTime CentreCouponValidDate(const std::string &bookCode, const std::string &ticketUuid);
//! The coupon centre's give-back of a coupon of the original for its stored refund
//! `refundOrderNo`, journalled under its number and read back; true once the centre holds it.
bool GiveBackCentreCoupon(const model::TPosOrder &original, const std::string &refundOrderNo,
                          const model::TPosOrderDetail &line, core::IPrompt &prompt);

//! The electronic coupons' queue keys as the settings file holds them (empty when missing).
services::rpc::TMCouponQueue MCouponQueueSetting(const platform::SettingsFile &settings);

//! The gift-card server's sign key: a setting of the till beside the program, never logged.
std::string GiftCardSignKey();

//! The coupon jobs' clients: the coupon uploads over the host's callers, the local marks on
//! the process's database. The jobs run on the application context's job pool.
services::rpc::CouponJobClients CouponJobClients();

//! The coupon step's reader of the member's usable coupons: the order's member and card at the
//! session's tenant and branch, asked over the host's callers (valid from now).
std::function<std::unique_ptr<model::TTicketSendDetailArray>(const model::TPosOrder &order)> TillUsableTicketsReader();

//! The store the platform coupons of a redemption or a cancellation are traced in while their
//! request is out: the pending documents of the program folder.
std::unique_ptr<params::PendingDocumentStore> TillCouponTrace();

//! The platform coupons' rows over the host's callers (which they keep).
std::shared_ptr<services::rpc::IPlatformCoupons> TillPlatformCoupons();

//! Registers the road of the traced platform coupons (read back and completed by the login's one
//! resolve) over the host's callers, the session's tenant and the till's database.
void RegisterPlatformCouponsRoad();

} // namespace shell
