// The times-card screens of the till: the exchange of a times card for goods, over the member
// centre's client, the local order service, the settlement core of the till's checkout, the
// order upload and the voucher on the card printer.
#pragma once

#include "cards/common/OnlineFeePayment.h"
#include "cards/membership/PaidMembershipModel.h"
#include "params/members/CardScreens.h"

#include <string>

namespace params {
class TMoneyJournal;
}

namespace shell {

class TAppContext;
class TShellStartupSteps;

//! The card input (skipped for a barcode naming a usable card), then the goods screen; true
//! when the exchange was settled.
bool ShowTillExchangeConsumeForm(TShellStartupSteps &steps, TAppContext &context, const std::string &barcode);

//! The sale of a times card to the member of the caller's order, else to the member of the
//! IC card on the reader (`readIc`, empty when the till takes no IC card), else to the member
//! entered ("付费会员"); `fee` the online payments of the card screens, `journal` the card journal
//! a paid sale waits in until it is booked. True when a card was sold.
bool ShowTillVipExchangeCardForm(TShellStartupSteps &steps, const params::TCardScreenArgs &args,
                                 const cards::TOnlineFeeParts &fee, const cards::IcMemberReader &readIc,
                                 const params::TMoneyJournal *journal = nullptr);

} // namespace shell
