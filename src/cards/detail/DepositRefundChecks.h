// The checks a card deposit refund passes before any money moves, in the order the cashier
// meets them: the right to refund (with a supervisor's temporary authorisation where the tenant
// allows it), the card's deadline, the selected deposit against the card's balance and points,
// its kind, its shift and its age, the centre's refundable amount, the coupons given with it and
// the card's principal. Every refusal has been shown before the answer comes back.
#pragma once

#include "core/TDateTime.h"
#include "model/cards.h"
#include "model/promotions.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace core {
class IClock;
class IPrompt;
} // namespace core

namespace cards {

struct DepositRefundCheckInput
{
    //! The selected row of the deposits page; null when none is.
    const model::TCardDeposit *Deposit = nullptr;
    const model::TCardUser *Card = nullptr;
    //! The points the screen shows for the card.
    double Points = 0;
    //! The shift the till works in.
    int ShiftTableNum = 0;
    std::string ShiftTableBizday;
    //! The card's type expires.
    bool CardTypeWithDeadline = false;
    //! The tenant's deposits carry a refundable amount at the centre.
    bool CardInitDepositTenant = false;
    //! The sale parameter that refuses a deposit whose gift coupons were used.
    bool DisableCancelDepositWithCoupon = false;
};

struct DepositRefundCheckParts
{
    core::IPrompt *Prompt = nullptr;
    const core::IClock *Clock = nullptr;
    //! The right "有单反储值" of "查询", the temporary authorisation included; false after the
    //! refusal was shown.
    std::function<bool()> CheckRefundRight;
    std::function<bool()> IsMeituanRetailAuthWay;
    //! The deposit as the centre holds it (may raise).
    std::function<std::unique_ptr<model::TCardDeposit>(const std::string &depositFid)> ReadCentralDeposit;
    //! The coupons given with the deposit of that number (may raise).
    std::function<std::unique_ptr<model::TTicketSendDetailArray>(const std::string &depositFid)> ReadGiftCoupons;
};

//! What the refund goes on with once every check passed.
struct DepositRefundPlan
{
    //! The coupons given with the deposit (never null).
    std::unique_ptr<model::TTicketSendDetailArray> GiftCoupons;
    //! What of the card's balance is its own money, not gifts.
    double Principal = 0;
};

//! Where the reversal of a refunded deposit is booked and by whom.
struct DepositReversalContext
{
    //! The reversal's own number ("A" and the drawn key).
    std::string Fid;
    core::TDateTime Now;
    std::string Operator;
    //! The till's branch.
    int BranchNum = 0;
    std::string BranchName;
    //! The member's id when a member is shown.
    std::string CustomerId;
};

//! The deposit record of the opposite sign that refunds `deposit` from the card: money, points
//! and cash negated, the card's balances before it, the count of the card's deposits, type
//! "反存款" and the refunded deposit's number.
std::unique_ptr<model::TCardDeposit> DepositReversal(const model::TCardDeposit &deposit,
                                                     const model::TCardUser &card,
                                                     const DepositReversalContext &context);

//! The plan when the refund may go on; nothing after a refusal or a "no" of the cashier.
std::optional<DepositRefundPlan> CheckDepositRefund(const DepositRefundCheckInput &input,
                                                    const DepositRefundCheckParts &parts);

} // namespace cards
