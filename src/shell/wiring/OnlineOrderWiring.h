// The online-order screen as the program runs it: the signed client on the host's order and
// gateway callers with the signing key of the till's settings file, the look-ups over the
// session's cached branches, the customer screen, the pay-code download, the common service's
// clearOrder, the main window's order counts and reminder, and the list grid's layout saved
// locally and at head office centrally. The sale screen's back-office screens gain the two
// online-order rows.
#pragma once

#include "sale/SalePorts.h"
#include "sale/online/OmsReceiptOrder.h"
#include "sale/online/OnlineOrderScreenModel.h"

#include <functional>

#include <memory>
#include <string>

namespace core {
class IPrompt;
}
namespace platform::display {
class ICustomerScreenOperations;
}

namespace shell {

class TAppContext;
class THostServices;
class TMainTimers;
class TMainWindowModel;

//! The parts the screen needs from the program; the timers may be absent (tests).
struct TOnlineOrderParts
{
    THostServices *Host = nullptr;
    TAppContext *Context = nullptr;
    core::IPrompt *Prompt = nullptr;
    platform::display::ICustomerScreenOperations *CustomerScreen = nullptr;
    TMainTimers *Timers = nullptr;
    //! The sale screen's dialogs (the salesperson list); null: none to choose from.
    sale::ISaleDialogs *Dialogs = nullptr;
    //! Prints an online order's receipt; null: the receipt printing of the till.
    std::function<void(const model::TPosOrder &order, const sale::online::TOmsReceiptDiscounts &discounts)> PrintReceipt;
};

//! "订单聚合" from the button (false) or the reminder (true).
bool OpenOnlineOrderScreen(const TOnlineOrderParts &parts, bool loadPending);
//! "订单聚合" on the orders of a scanned code.
bool OpenOnlineOrderScreenByCode(const TOnlineOrderParts &parts, const std::string &code);

//! The sale frame's back-office screens answer the online-order rows with the screen (their
//! other rows as before): the screens the frame now uses, kept by the caller as long as the
//! frame. Without a host or a sale frame nothing is wired (null).
std::unique_ptr<sale::IBackOfficeScreens> WireOnlineOrders(TMainWindowModel &window, const TOnlineOrderParts &parts);

} // namespace shell
