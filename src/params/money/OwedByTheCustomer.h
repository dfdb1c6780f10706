// An operation the till completed on a person's word that the customer paid (a card's fee or
// deposit, a prize's fee, paid online), which the payment service then proves he never paid: the
// card is renewed, replaced or credited, the prize handed over, and what he owes only a person can
// collect (his payment code was for that one payment, and the centre keeps the operation). The
// operation stays an open one of the till's journal, named with its number and amount and what to
// collect ("请向顾客收取…元") at every login and at the shift close, as one the till cannot check,
// until a manager closes it by hand: "资金已发生" when the customer paid what he owed, "资金未发生"
// when it is given up; either ends it, logged with his name, and nothing is sent for it. Its shift
// never counts its money as its channel's income: owed while owed, then cash at the till or
// nothing (OwedIncomes; the centre keeps the operation's record as it was booked).
#pragma once

#include "params/money/CompletionShift.h"
#include "params/money/MoneyClosing.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace params {

//! The heading such operations are named under at the login and the shift close.
inline constexpr const char *kOwedByTheCustomerHeading = "以下操作经核实顾客未付款，请向顾客收取，收取后由店长核实关闭：";

//! Keeps the entry as owed by its customer: `owed` (the operation's number, its amount and what to
//! collect) is its note and its completed note, and it is marked as one only a person settles
//! (kCheckedByHandDetail). Writes it to `journal`.
void KeepOwedByTheCustomer(TMoneyEntry &entry, const TMoneyJournal &journal, const std::string &owed);

//! Whether the entry was kept so (then named under kOwedByTheCustomerHeading).
bool OwedByTheCustomer(const TMoneyEntry &entry);

//! What a road's resolve answers for such an entry: Pending while no person's finding answers it
//! (named as it was kept); Done once a manager's finding ends it, logged. Nullopt for an entry not
//! owed (its road goes on). Never raises.
std::optional<TMoneyResolution> ResolveOwedByTheCustomer(TMoneyEntry &entry);

//! What a card screen's key is told while an earlier operation of the same card or member is owed
//! by its customer (it takes nothing until a manager closes it): `whose` ("此卡"), `what` ("换卡"),
//! the operation's number and the amount to collect.
std::string OwedByTheCustomerGateText(const TMoneyEntry &entry, const std::string &whose, const std::string &what);

//! The top line of a manager's chooser for such an operation: the payment platform proved it
//! unpaid, and what he records is whether the customer's money was collected.
inline constexpr const char *kOwedByTheCustomerClosingText = "支付平台已核实顾客未付款：是否已向顾客收取，将按您的核实结果记录";

//! What his finding does to it, as he is told before he confirms it.
std::string OwedByTheCustomerFindingEffect(EHandFinding finding);

//! The tender a shift counts an owed operation's money under while it is owed: it never came in
//! on the channel its record names.
inline constexpr const char *kOwedTender = "顾客未付款";
//! The tender a shift counts it under once a manager found that the customer paid what he owed:
//! his payment code was for that one payment and the till takes no second one for the
//! operation, so what he paid by hand is the drawer's.
inline constexpr const char *kCollectedTender = "现金";

enum class EOwedIncome {
    Owed,      //!< still owed: its money is the customer's debt, not its channel's income
    Collected, //!< a manager found it paid since ("资金已发生"): cash at the till
    GivenUp,   //!< a manager gave it up ("资金未发生"): no income at all
};

//! An operation kept owed by its customer, as a shift's figures count it: the numbers of its
//! records a shift reads (a replacement's, a deposit's, a renewal's, a paid membership's or times
//! card's log, an income bill's), and what is owed of them in their shift.
struct TOwedIncome
{
    std::vector<std::string> RecordNums;
    EOwedIncome State = EOwedIncome::Owed;
};

//! What a manager found the customer paid by hand ("资金已发生") while a later shift than its
//! record's was open: the cash came into the drawer of that shift, so that shift counts it as its
//! cash income of the record's kind (and no second operation: the card was replaced, credited or
//! renewed in its own shift, which keeps what it uploaded).
struct TCollectedInALaterShift
{
    //! The shift open when he closed it, which counts the cash.
    TShiftOfTill Shift;
    //! A copy of the record it was collected for, as its own shift holds it (its money, its kind).
    std::shared_ptr<const model::TROComplexType> Record;
};

//! The owed operations of the journal as the shifts count them.
struct TOwedIncomes
{
    //! One per record, as its own shift counts it.
    std::vector<TOwedIncome> InTheirShift;
    //! Those collected by hand in a later shift than their record's.
    std::vector<TCollectedInALaterShift> CollectedLater;
    bool Empty() const { return InTheirShift.empty() && CollectedLater.empty(); }
};

//! Every operation of the journal kept owed by its customer: those still open and those a manager
//! closed (kept in kClosedByHandFolder), one per record, as its shift counts it: a record whose
//! shift the till had closed before the service proved it unpaid is left out (that shift was
//! uploaded as it counted it then), and one whose shift closed before a manager closed it stays
//! owed there, while what he found collected then is the cash of the shift open when he closed it
//! (CollectedLater). A file that cannot be read is left out; raises only when the journal's folder
//! itself cannot be listed.
TOwedIncomes OwedIncomes(const TMoneyJournal &journal);

} // namespace params
