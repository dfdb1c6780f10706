// After a restart every online payment whose outcome stayed open is looked at once, at the
// login: the order of each pending appeal, as its snapshot holds it, goes through the
// abnormal-order recovery without dialogs and with the payment flag set, so a sale paid before
// the till stopped is stored without the cashier taking the money again. What stays open is
// named to the cashier with its amount, at the login and at the shift close.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace model {
class TPosOrder;
}

namespace checkout {

class CheckoutRegistry;
class OrderSnapshotStore;

//! One online payment whose outcome is still open.
struct OpenOnlinePayment
{
    std::string OrderNo;
    //! Yuan; 0 when the order's snapshot is gone.
    double Amount = 0;
};

//! The payments still waiting for their appeal, oldest first, each with the online money of
//! its snapshot.
std::vector<OpenOnlinePayment> OpenOnlinePayments(const CheckoutRegistry &registry,
                                                  const OrderSnapshotStore &snapshots);

//! What the cashier is told of them; empty when none is open.
std::string OpenOnlinePaymentsText(const std::vector<OpenOnlinePayment> &open);

//! What the recovery of one pending appeal found.
enum class PendingAppealResult {
    Settled,  //!< the payment went through and the sale is stored
    NotTaken, //!< every number of the order answered that nothing was taken
    Open,     //!< neither: it stays listed
};

//! `recover` runs the recovery for the order and its appeal number. Each pending appeal is
//! tried once; a settled one, and one the service holds nothing for, is cleared. Returns what
//! is still open.
std::vector<OpenOnlinePayment> RecoverPendingAppealsAtLogin(
    CheckoutRegistry &registry,
    const OrderSnapshotStore &snapshots,
    const std::function<PendingAppealResult(model::TPosOrder &order, const std::string &appealNo)> &recover);

} // namespace checkout
