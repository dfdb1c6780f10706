// The stock-check tile's feature: the flow over the business server, the unlock of an order the
// sale screen kept when the cashier leaves it, and the sale screen's count and read of check
// orders.
#pragma once

namespace core {
class IPrompt;
}
namespace sale {
struct TItemPickerEnv;
struct TItemPickerLook;
} // namespace sale

namespace shell {

class TAppContext;
class THostServices;
class TMainWindowModel;

//! Registers the "stock check" entry and sets the window's unlock and the sale frame's ports.
//! Without a host nothing is wired (the tile keeps its not-implemented text).
void WireStockCheck(TMainWindowModel &window, THostServices *host, TAppContext &context, core::IPrompt *prompt);

//! The item picker's setting at this till: the tenant's lists, the layout's tile sizes and
//! jin price, the configured input mode, the till's storehouse for the price-tag stock.
sale::TItemPickerEnv PickerEnv(THostServices &host, TAppContext &context, core::IPrompt &prompt);
sale::TItemPickerLook PickerLook(TAppContext &context);

} // namespace shell
