// After a restart the online payment whose outcome stayed open is looked at once, at the login:
// the order of the pending appeal, as its snapshot holds it, goes through the abnormal-order
// recovery without dialogs and with the payment flag set, so a sale paid before the till
// stopped is stored without the cashier taking the money again.
#pragma once

#include <functional>
#include <string>

namespace model {
class TPosOrder;
}

namespace checkout {

class CheckoutRegistry;
class OrderSnapshotStore;

//! `recover` runs the recovery for the order and its appeal number (true: settled). True when
//! the pending appeal's sale was settled; the appeal is then cleared.
bool RecoverPendingAppealAtLogin(CheckoutRegistry &registry,
                                 const OrderSnapshotStore &snapshots,
                                 const std::function<bool(model::TPosOrder &order, const std::string &appealNo)> &recover);

} // namespace checkout
