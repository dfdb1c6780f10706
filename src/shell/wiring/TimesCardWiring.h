// The times-card screens of the till: the exchange of a times card for goods, over the member
// centre's client, the local order service, the settlement core of the till's checkout, the
// order upload and the voucher on the card printer.
#pragma once

#include <string>

namespace shell {

class TAppContext;
class TShellStartupSteps;

//! The card input (skipped for a barcode naming a usable card), then the goods screen; true
//! when the exchange was settled.
bool ShowTillExchangeConsumeForm(TShellStartupSteps &steps, TAppContext &context, const std::string &barcode);

} // namespace shell
