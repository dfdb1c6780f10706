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

#include <functional>
#include <memory>
#include <string>

namespace cards {

class CardDepositModel;

//! What the executor runs for.
enum class DepositPolicy {
    //! A deposit of the deposit screen.
    Screen,
    //! Part of the balance exchanged for a stored-value coupon: a reverse deposit and the coupon.
    BalanceToCoupon,
    //! The first deposit on a card just issued, with the issue screen's input.
    Issue,
};

//! How the deposit of a card issue ended. The card stays issued whatever the outcome.
struct IssueDepositOutcome
{
    //! 0 done or nothing to deposit; else the failure: 1 credited 0, 2 zero payment declined,
    //! 3 amounts apart, 4 pay code cancelled, 5/8/11/13/16 no document number, 6/7 stored-value
    //! coupon not written off, 9/10 platform coupons not redeemed, 12 bank terminal given up,
    //! 14 "触联" terminal given up, 15 "触联" dialog not confirmed, 17 customer-scan code failed,
    //! 18 online payment not completed (kept pending), 19 centre not reached, 20 saving failed.
    int Outcome = 0;
    //! Outcomes 11, 13, 16 and 18 close the issue screen.
    bool CloseScreen = false;
    //! The member centre booked the deposit on its first call (its credited amount is shown).
    bool SavedFirstAttempt = false;
    //! The stored deposit (null when none was stored).
    std::unique_ptr<model::TCardDeposit> Deposit;
};

//! What the issue screen adds to the record the executor builds for the issued card.
struct IssueDepositTerms
{
    std::string CustName;
    std::string Phone;
    //! The credited amount is read-only on the issue screen.
    bool CreditedReadOnly = true;
    //! The deposit present the issue screen's amounts apply.
    std::string PresentCode;
    //! The credited amount the checks computed (0 when none); a differing deposit is logged as a
    //! manual change.
    double SystemAmount = 0;
    //! The tenant's settlement rule exempts the deposit of a former-system card.
    bool SettlementExempt = false;
    //! The amounts the deposit takes (coupon values), shown back on the issue screen.
    std::function<void(double payment, double credited)> ShowAmounts;
};

//! The record of the screen's input (without its number).
std::unique_ptr<model::TCardDeposit> BuildCardDeposit(const CardDepositModel &screen);

class CardDepositExecutor
{
public:
    CardDepositExecutor(CardDepositModel &screen, DepositPolicy policy);
    //! True when the deposit was stored and the screen closes.
    bool Run();
    //! The first deposit of a card just issued (policy Issue).
    IssueDepositOutcome RunIssue(const IssueDepositTerms &terms);

private:
    CardDepositModel &m_screen;
    DepositPolicy m_policy;
};

} // namespace cards
