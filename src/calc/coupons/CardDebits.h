// The debit, after the order is stored, of the order's payments made with cards whose money is
// held outside the till: the member centre's gift cards, the gift-card server's cards, the
// farm-market cards and the partner chain's cards; and their credit back when a paid order is
// reversed. Each payment gets a fixed number of attempts with the cashier's OK between them;
// a payment given up stays undebited and the cashier is sent to head office. Only the card
// system's proven refusal is tried again; a call whose reply proves nothing is read back (the
// member centre's gift cards) or left open in the journal and never sent again by itself.
#pragma once

#include "core/TDateTime.h"
#include "params/money/MoneyJournal.h"
#include "model/sales.h"

#include <string>
#include <vector>

namespace core {
class IPrompt;
}
namespace services {
class IPOSOrderService;
}
namespace services::rpc {
class ICardSystems;
}

namespace calc::coupons {

struct CardDebitContext
{
    services::rpc::ICardSystems &Cards;
    //! Stores a debited payment.
    services::IPOSOrderService &Orders;
    core::IPrompt &Prompt;
    const core::IClock &Clock;
    //! The till's tenant and branch name.
    std::string BookCode;
    std::string BranchName;
    //! The tenant and branch that own the farm-market cards.
    std::string FrmBookCode;
    int FrmBranchNum = 0;
    //! The partner card programme's shop and POS numbers.
    std::string VrnShopNo;
    std::string VrnPosNo;
    //! A repeat after a restart: a member-centre gift card is asked whether it already holds
    //! the payment, and a card payment stored as paid is not debited again.
    bool Recovery = false;
    //! Where each payment is journalled under its number while it goes out (null: not kept).
    const params::TMoneyJournal *Journal = nullptr;
};

//! The journal kind of a card-system payment (its number; a credit back's number marked "C").
inline constexpr const char *kCardSystemPaymentJournalKind = "cardSystemPayment";

//! Debits (or with `reverse` credits back) the order's card payments. False when some card
//! payment was given up, whatever later payments did; `givenUp` (when given) receives the
//! numbers of those payments.
bool DeductGiftCardPayments(model::TPosOrder &order,
                            bool reverse,
                            CardDebitContext &context,
                            std::vector<std::string> *givenUp = nullptr);

//! The login's resolver of a card-system payment whose outcome was never learnt: a member-centre
//! gift card is read back under the payment's numbers (held: stored as debited; proven not
//! held: debited under the same numbers); the gift-card server, the farm-market and the partner
//! cards cannot be asked, and their payment stays open and named, never sent again by itself.
params::TMoneyResolution ResolveCardSystemPayment(params::TMoneyEntry &entry, const params::TMoneyJournal &journal,
                                                  CardDebitContext &context);

//! Whether the order holds a payment that this routine debits.
bool HasCardSystemPayment(const model::TPosOrder &order);

} // namespace calc::coupons
