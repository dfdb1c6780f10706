// After a restart every online payment whose outcome stayed open is looked at once, by the
// login's one resolve of every money road: the order of each pending appeal, as its snapshot
// holds it, goes through the abnormal-order recovery without dialogs and with the payment flag
// set, so a sale paid before the till stopped is stored without the cashier taking the money
// again. A sale the cashier took another way while its online payment stayed open is not
// settled twice: a payment that went through after all is given back. Every sale the login
// settles or gives back is named; what stays open is named with its number and amount, at the
// login and at the shift close.
#pragma once

#include "params/money/MoneyJournal.h"
#include "services/jsonrpc/PeerOutcome.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {
class IPrompt;
}
namespace model {
class TPosOrder;
}

namespace checkout {

class CheckoutRegistry;
class IOnlinePayAppeal;
class IOnlinePayReversal;
class OrderSnapshotStore;
struct RecoveryParts;

//! One online payment whose outcome is still open.
struct OpenOnlinePayment
{
    std::string OrderNo;
    //! Yuan; 0 when the order's snapshot is gone.
    double Amount = 0;
    //! What the service says it took when that is not the order's amount.
    std::optional<double> PaidOtherAmount;
};

//! The payments still waiting for their appeal, oldest first, each with the online money of
//! its snapshot.
std::vector<OpenOnlinePayment> OpenOnlinePayments(const CheckoutRegistry &registry,
                                                  const OrderSnapshotStore &snapshots);

//! What the cashier is told of them; empty when none is open.
std::string OpenOnlinePaymentsText(const std::vector<OpenOnlinePayment> &open);

//! The recovery of one pending payment of `order` under `appealNo`: Done when the payment went
//! through and the sale is stored, Refused when nothing stays taken (the service holds nothing,
//! or the payment was given back), Unknown when neither is proven. The Reason of a Done or
//! Refused outcome, when set, is what the cashier is told of it.
using TPendingPaymentRecover =
    std::function<services::TPeerOutcome(model::TPosOrder &order, const std::string &appealNo)>;

//! Each pending appeal tried once: a settled one, and one where nothing stays taken, is cleared.
//! Returns what the cashier is told of the ones settled or given back.
std::vector<std::string> RecoverPendingAppealsAtLogin(CheckoutRegistry &registry,
                                                      const OrderSnapshotStore &snapshots,
                                                      const TPendingPaymentRecover &recover);

//! The till's recovery of one pending payment: the sale settled from its snapshot once the
//! appeal proves the money; a sale already stored and taken another way has its payment, when
//! the appeal proves it went through, given back by `reversal` (none that can be sent: the
//! payment is kept as given up, named for a refund by hand once read back).
services::TPeerOutcome RecoverPendingPayment(const RecoveryParts &parts,
                                             IOnlinePayReversal *reversal,
                                             model::TPosOrder &order,
                                             const std::string &appealNo);

struct GivenUpOnlinePayment;

//! The Code of a Done outcome of GiveBackGivenUpPayment whose payment went through while no
//! reversal can be sent for it: the cashier is told (the Reason) to refund it by hand.
inline constexpr int kGivenUpRefundByHand = 1;

//! A payment the cashier gave up whose reversal did not complete, read back under its own
//! number: Done when it went through and is now given back (the Reason what the cashier is
//! told), or, when no reversal can be sent (`reversal` null or unable), Done with the Code
//! kGivenUpRefundByHand and the Reason telling the cashier to refund it by hand; Refused when
//! nothing stays taken (never paid, or it stands reversed), Unknown when it stays open. Never
//! settles a sale.
services::TPeerOutcome GiveBackGivenUpPayment(IOnlinePayAppeal &appeal,
                                              IOnlinePayReversal *reversal,
                                              const GivenUpOnlinePayment &payment);
using TGivenUpGiveBack = std::function<services::TPeerOutcome(const GivenUpOnlinePayment &payment)>;

//! Whether the order is stored as a sale settled with its online payment; none when that cannot
//! be told now.
using TSoldWithItsPayment = std::function<std::optional<bool>(const std::string &orderNo)>;

//! The pending online payments as a road of the one resolve: Resolve recovers each and tells
//! the cashier (when `prompt` is set) of every sale settled or given back, then takes the
//! payments a stopped till left in flight (OnlinePayJournal::LeftInFlight; with `sold` and
//! `giveBack`): one whose order is stored sold with its payment is that sale's and goes, any
//! other is kept as a payment given up, so it is read back under its own number with those:
//! then it gives back the payments given up (`giveBack`; none: they stay open); Open lists the
//! rest, the given-up payments, those left in flight and the unreadable entries among them.
params::TMoneyRoad OnlinePaymentsRoad(std::function<CheckoutRegistry *()> registry,
                                      std::shared_ptr<const OrderSnapshotStore> snapshots,
                                      TPendingPaymentRecover recover,
                                      core::IPrompt *prompt,
                                      TGivenUpGiveBack giveBack = {},
                                      TSoldWithItsPayment sold = {});

} // namespace checkout
