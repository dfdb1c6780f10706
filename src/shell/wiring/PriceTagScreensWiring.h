// The price-tag screens of the running till: the sale screen's "价签打印" opens the print list
// with its source documents and direct print, and the back office's component-item price
// adjustment editor, each over the till's item picker, business server and settings.
#pragma once

namespace core {
class IPrompt;
}
namespace model {
class TElementPriceAdjustment;
}

namespace shell {

class TAppContext;
class THostServices;
class TMainWindowModel;

//! Fills the sale screen's price-tag list; without a host or a prompt nothing is wired.
void WirePriceTagScreens(TMainWindowModel &window,
                         THostServices *host,
                         TAppContext &context,
                         core::IPrompt *prompt);

//! The component-item price adjustment editor over the order; true when closed with OK.
bool ShowElementPriceAdjustmentForm(THostServices &host,
                                    TAppContext &context,
                                    core::IPrompt &prompt,
                                    model::TElementPriceAdjustment &order);

} // namespace shell
