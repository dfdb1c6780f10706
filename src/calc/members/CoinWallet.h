// The member's change wallet: the part of an order's change that is put on the wallet instead
// of being paid out, and the unit the wallet takes, both by the wallet type in force.
#pragma once

#include <string>

namespace core {
class IPrompt;
}

namespace calc {

//! The member-centre parameter's wallet type when the card parameter migrates change to the
//! customer, else the card parameter's change type; empty when neither is known. A failed read
//! of the member-centre parameter is shown through the prompt.
std::string CoinWalletType(core::IPrompt &prompt);

//! The wallet part of the change, in whole cents: below 5 jiao the change modulo 0.50, below 10
//! (5) yuan the cents and the yuan modulo 10 (5), otherwise the cents; 0 for a change below
//! 0.001.
double CalcCoinWalletMoney(double change, core::IPrompt &prompt);

//! 10, 5, 0.5 or 1 by the wallet type.
double GetCoinWalletUnit(core::IPrompt &prompt);

} // namespace calc
