// The cancel of the platform coupon that paid a card deposit ("会员卡储值券"), chosen by the
// deposit's memo, first match winning: "抖音" (platform "抖音V2"), "美团", "支付宝", "快手" at
// their platforms, "储值券" (the member programme's own coupon) by reversing its write-off at the
// coupon centre. The refund of a deposit and the later appeal both run it on a deposit record;
// the coupon code is the deposit's reference (`DepositBillref`). Log lines show the coupon
// code by its last four characters only.
#pragma once

#include "model/cards.h"
#include "model/sales.h"
#include "params/money/MoneyJournal.h"
#include "services/jsonrpc/PeerOutcome.h"

#include <functional>
#include <memory>
#include <string>

namespace core {
class IClock;
class IPrompt;
} // namespace core
namespace platform {
class ISleeper;
}
namespace services::rpc {
class ICouponIssuers;
class IPlatformCoupons;
} // namespace services::rpc
namespace params {
struct TMoneyEntry;
}

namespace cards {

struct DepositCouponCancelParts
{
    core::IPrompt *Prompt = nullptr;
    const core::IClock *Clock = nullptr;
    //! The second between the attempts of a reversed write-off.
    platform::ISleeper *Sleeper = nullptr;
    std::string BookCode;
    int BranchNum = 0;
    //! The tenant's Meituan authorisation is the retail one (asked once per run).
    std::function<bool()> IsMeituanRetailAuthWay;
    //! Cancels the redemption at the platform: done (the platform's answer that it was cancelled
    //! already included), refused (its own refusal, the reason) or unknown (the reply proved
    //! nothing: the buyer may have been refunded). Never raises.
    std::function<services::TPeerOutcome(const std::string &code, const std::string &platform, int grouponType)>
        CancelPlatformCoupon;
    //! Reads a cancel back at the platform by the coupon's check (`ReadBackDepositCouponCancel`
    //! over the entry the refund keeps): a refusal is believed only once the coupon is seen still
    //! redeemed. Empty: cannot tell.
    std::function<services::EHeld(const params::TMoneyEntry &entry, std::string &why)> ReadBackCancel;
    //! Whether the platform still lets the redemption be cancelled (may raise).
    std::function<bool(const std::string &code, const std::string &platform)> QueryPlatformCouponCancellable;
    //! Reverses the coupon centre's write-off for the order number (may raise).
    std::function<void(const std::string &orderNo, const model::TPosOrderDetail &line)> AntiUseTicket;
};

//! The platforms' and the coupon centre's clients the cancel runs on.
struct DepositCouponClients
{
    std::shared_ptr<services::rpc::IPlatformCoupons> Platforms;
    std::shared_ptr<services::rpc::ICouponIssuers> Issuers;
};

//! The cancel's parts over those clients, for the till's tenant and branch.
DepositCouponCancelParts DepositCouponCancelOver(const DepositCouponClients &clients,
                                                 core::IPrompt &prompt,
                                                 const core::IClock &clock,
                                                 platform::ISleeper &sleeper,
                                                 const std::string &bookCode,
                                                 int branchNum);

enum class DepositCouponCancel {
    Cancelled,   //!< the platform or the centre took the coupon back
    HandedOver,  //!< the centre refused three times: the cashier was told to finish it by hand
    NotPlatform, //!< the memo names no platform: nothing was asked
    Refused,     //!< refused or failed; the cashier was told why
    //! The platform's answer to the cancel never came: the buyer may have been refunded. Nothing
    //! was told; the caller keeps the operation open for the coupon's read-back.
    Unknown,
};

//! Cancels the coupon of the deposit; `reverseNo` is the order number the centre's reversal
//! is booked under. A failure is shown (caption "警告") and answered Refused.
DepositCouponCancel CancelDepositCoupon(const model::TCardDeposit &deposit,
                                        const std::string &reverseNo,
                                        const DepositCouponCancelParts &parts);

//! The memo of the deposit names a coupon the cancel knows.
bool NamesPlatformCoupon(const std::string &memo);

//! The outside platform whose coupon the memo names (as the cancel asks it); empty for the
//! member programme's own coupon and for none.
std::string DepositCouponPlatform(const std::string &memo);

//! What a refund's entry keeps of the platform coupon it cancels, before the cancel's first byte:
//! the platform, its groupon type and the deposit's number the coupon was redeemed under (the
//! coupon's code is the entry's PaymentRef).
void NoteDepositCouponCancel(params::TMoneyEntry &entry, const model::TCardDeposit &deposit);

//! The read-back of a refund whose platform coupon cancel may have gone through (its entry in
//! flight or unknown under the peer "platform coupon"), by the coupon's check at the platform:
//! held (the cancel went through: the buyer's money went back) when the coupon is no longer
//! redeemed under the deposit's number; not held when it still is; cannot tell when the check
//! fails or proves neither.
services::EHeld ReadBackDepositCouponCancel(const params::TMoneyEntry &entry, services::rpc::IPlatformCoupons &platforms,
                                            const std::string &bookCode, int branchNum, std::string &why);

//! Cancels again, under the coupon's code, the platform coupon of a deposit's refund that a person
//! found cancelled and the platform then showed still redeemed (the card's reversal stands as his
//! finding made it): the platform's outcome, its answer that the cancel was made already taken
//! as done.
services::TPeerOutcome CancelDepositCouponAgain(const params::TMoneyEntry &entry,
                                                services::rpc::IPlatformCoupons &platforms,
                                                const std::string &bookCode, int branchNum);


} // namespace cards
