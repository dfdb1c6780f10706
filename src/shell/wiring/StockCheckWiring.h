// The stock-check tile's feature: the flow over the business server, the unlock of an order the
// sale screen kept when the cashier leaves it, and the sale screen's count and read of check
// orders.
#pragma once

namespace core {
class IPrompt;
}

namespace shell {

class TAppContext;
class THostServices;
class TMainWindowModel;

//! Registers the "stock check" entry and sets the window's unlock and the sale frame's ports.
//! Without a host nothing is wired (the tile keeps its not-implemented text).
void WireStockCheck(TMainWindowModel &window, THostServices *host, TAppContext &context, core::IPrompt *prompt);

} // namespace shell
