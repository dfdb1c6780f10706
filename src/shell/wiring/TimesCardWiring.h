// The times-card screens of the till: the exchange of a times card for goods, over the member
// centre's client, the local order service, the settlement core of the till's checkout, the
// order upload and the voucher on the card printer.
#pragma once

#include "cards/common/OnlineFeePayment.h"
#include "cards/membership/PaidMembershipModel.h"
#include "cards/timescard/TimesCardPurchaseModel.h"
#include "params/members/CardScreens.h"

#include <functional>
#include <memory>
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
//! Registers the login's read-back of a times card's use left open (the journal's
//! "timesCardConsume"), settling a use the centre holds through the till's settlement.
void RegisterTimesCardConsumeRecovery(TShellStartupSteps &steps);

//! The sale of a times card to the member of the caller's order, else to the member of the
//! IC card on the reader (`readIc`, empty when the till takes no IC card), else to the member
//! entered ("付费会员"); `fee` the online payments of the card screens, `journal` the card journal
//! a paid sale waits in until it is booked. True when a card was sold.
bool ShowTillVipExchangeCardForm(TShellStartupSteps &steps, const params::TCardScreenArgs &args,
                                 const cards::TOnlineFeeParts &fee, const cards::IcMemberReader &readIc,
                                 const params::TMoneyJournal *journal = nullptr);

//! The pay order of a times-card sale: its log, the customer's code and the bank reference.
using TTimesCardPayOrder = std::function<std::unique_ptr<model::TPosOrder>(
    const model::TVipCardUserLog &log, const std::string &code, const std::string &bankReference)>;
using TTimesCardPayOnline = std::function<cards::TimesCardPayResult(
    const model::TVipCardUserLog &log, const std::function<void(const std::string &payNo)> &calling)>;
//! The times-card sale's online payment through the card screens' fee payment: the customer's
//! code, the pay order `buildOrder` makes, the payment and its outcome; `confirmed` is told of a
//! payment the cashier confirmed. `fee` and `prompt` outlive what it answers.
TTimesCardPayOnline TimesCardOnlinePayment(const cards::TOnlineFeeParts &fee, core::IPrompt &prompt,
                                           TTimesCardPayOrder buildOrder,
                                           std::function<void(const std::string &payNo, double money)> confirmed);

} // namespace shell
