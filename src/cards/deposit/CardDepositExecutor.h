// The deposit of the card deposit screen (F2): the amounts and the gift settled, the record
// built and checked, the money taken through the payment type's channel, the deposit
// numbered, saved centrally and locally (magnetic and electronic cards) or locally and on the
// card (IC cards), then the gift report, logs and receipt.
//
// Money taken is never lost: the deposit is numbered and put in the card journal before the
// channel takes the money; the journal entry follows the money to the centre, the till's
// database and the card and is removed only when the deposit is wholly stored. A reply the
// centre lost is read back before the deposit is posted again under the same number.
#pragma once

#include "model/cards.h"

#include <memory>

namespace cards {

class CardDepositModel;

//! What the executor runs for.
enum class DepositPolicy {
    //! A deposit of the deposit screen.
    Screen,
    //! Part of the balance exchanged for a stored-value coupon: a reverse deposit and the coupon.
    BalanceToCoupon,
};

//! The record of the screen's input (without its number).
std::unique_ptr<model::TCardDeposit> BuildCardDeposit(const CardDepositModel &screen);

class CardDepositExecutor
{
public:
    CardDepositExecutor(CardDepositModel &screen, DepositPolicy policy);
    //! True when the deposit was stored and the screen closes.
    bool Run();

private:
    CardDepositModel &m_screen;
    DepositPolicy m_policy;
};

} // namespace cards
