// The conformance table of the roads that move money or value through a peer. Every road is one
// row: how to start it as the cashier does against the fake centre, how to leave what a kill at
// each stage of its journal leaves, how the login resolves it, and what the centre's ledger and
// the till's database hold of it. One test runs every row through every case below and checks
// the same things of each: the ledger and the till agree once the resolver has run, nothing
// moved twice, nothing is left open once the centre answers, and what is still open after a
// login was named to the cashier, with its number and amount, by what that login itself showed.
//
// A row lives in a file of this folder and registers itself:
//     const int kMyRoadRow = conformance::AddRow({"myRoad", {"myJournalKind"}, [] { return ...; }});
#pragma once

#include "fakecenter/tenant/TenantServer.h"
#include "params/money/MoneyJournal.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace conformance {

//! What one case does to the road.
enum class ECaseKind {
    Clean,                //!< nothing faulted
    LostAfterBooking,     //!< the peer books, then its reply is lost in the transport's form
    LostBeforeBooking,    //!< the request fails on its way: the peer books nothing
    Refused,              //!< the peer refuses with its error code
    BookedBehindCode,     //!< the peer books, then answers a result code in place of the record
    ReadBackCannotAnswer, //!< booked and the reply lost, and the first login's read-back fails too
    //! booked, then refused by an error object in place of the record, and every read-back
    //! until the first login fails: a refusal the till must not believe
    RefusedAndTheReadBackCannotAnswer,
    Stopped,              //!< the till killed at a stage of the journal (the files a kill leaves)
    //! the customer pays at the payment channel the road charges before it books, and the
    //! channel's answer is lost: its appeal cannot tell either (a road charging no such channel
    //! does not meet it)
    PaymentReplyLost,
    //! the payment channel the road charges has nothing listening at its address: the request
    //! never leaves the till, so nothing may stay open and nothing is read back
    PaymentNotSent,
    //! the payment channel takes the customer's money and its reply is cut while it is being
    //! sent: the request reached the channel, so it is never a refusal; the payment is read back
    //! and the operation completed once
    PaymentReplyCut,
    //! the customer pays at the payment channel the road's screen charges and the channel's
    //! answer is lost (as PaymentReplyLost); the channel then answers again, and the cashier, who
    //! wants one operation, presses the screen's key again while it stays open (its read-back
    //! completes the first), opening it once more when it closed with the operation still open:
    //! a screen that stays open after its read-back completed the first takes a second payment
    SecondKeyAfterItsReadBack,
    //! the peer books and its reply is lost (or the till is killed after it wrote the case's stage),
    //! the road's own read-backs failing, and then the peer is out of the till's reach: every
    //! resend of the first login never leaves the till and proves nothing of the earlier send (a
    //! road that cannot take its peer out of reach does not meet it)
    ResendNeverLeaves,
    //! the peer holds the till's number already under another operation (an order settled again
    //! after its reversal) and answers the first send with its duplicate-number answer: nothing of
    //! the till's operation is booked (a road whose peer keeps no numbers does not meet it)
    DuplicateNumberToAFirstSend,
    //! the peer refuses an operation whose money already moved at the till (a sale stored with the
    //! tender the call collects): kept open as refused, named with its number and amount at every
    //! login, never sent again by itself, until a person settles it (met only by such a road, which
    //! meets the plain refusal as this case)
    RefusedAfterItsSideMoved,
    //! a coupon's write-off the centre booked was left open (its reply lost, its entry unknown)
    //! when its give-back runs: the give-back reads that write-off back before it is sent, so
    //! nothing of the write-off is left open behind it (a road that gives no coupon back does not
    //! meet it)
    GiveBackOfAnOpenWriteOff,
    //! the customer scans the code the till shows, the wait ends without an answer, the till's
    //! first read-back finds it unpaid and the customer pays right after that answer: a road that
    //! believed that "not paid" without closing the code never learns of the money
    CustomerPaysLate,
    //! the peer books and its reply is lost, its read-backs failing, and the cashier turns the
    //! operation into another tender on the screen it was sent from (the refund's switch to cash)
    //! and confirms again: while its money may have moved the switch is refused, so the customer
    //! is paid once and on the peer's channel (a road whose screen offers no other tender does not
    //! meet it)
    TurnedToAnotherTender,
};

struct TFaultCase
{
    std::string Name;
    ECaseKind Kind = ECaseKind::Clean;
    //! For the lost replies: the transport's form.
    fakecenter::TenantFault::Kind Transport = fakecenter::TenantFault::Kind::DropBeforeReply;
    //! For Stopped: the stage the entry was left at, and whether the peer had booked by then.
    params::TMoneyStage Stage = params::TMoneyStage::Numbered;
    bool Booked = false;
    //! For ResendNeverLeaves: the first send left as a kill at Stage leaves it (booked), not by a
    //! reply lost.
    bool LeftAtStage = false;
};

inline std::ostream &operator<<(std::ostream &out, const TFaultCase &c)
{
    return out << c.Name;
}

//! Every case a row is run through.
std::vector<TFaultCase> AllCases();

//! What the centre's ledger and the till's records hold of the road's operation.
struct TRoadFacts
{
    //! The peer's bookings of the operation (a payment, a deposit, a document) and their sum.
    int CentreBookings = 0;
    long long CentreFen = 0;
    //! The till's own records of it (its rows, its local document) and their sum.
    int TillRecords = 0;
    long long TillFen = 0;
    //! The operations the till still holds open for it (journal entries, pending documents).
    int Open = 0;
    //! The customer's payments of it at the payment channel the road charges before it books
    //! (the payment service's ledger), and their sum; -1: the road charges no such channel.
    int CustomerPayments = -1;
    long long CustomerFen = 0;
};

inline std::ostream &operator<<(std::ostream &out, const TRoadFacts &f)
{
    return out << "centre " << f.CentreBookings << " (" << f.CentreFen << " fen), till " << f.TillRecords << " ("
               << f.TillFen << " fen), open " << f.Open
               << (f.CustomerPayments < 0 ? std::string()
                                          : ", customer paid " + std::to_string(f.CustomerPayments) + " ("
                                                + std::to_string(f.CustomerFen) + " fen)");
}

//! One road over its own till and centre.
class IMoneyRoad
{
public:
    virtual ~IMoneyRoad() = default;

    virtual fakecenter::TenantServer &Centre() = 0;
    //! The peer's method that books the money, and the one the resolver reads it back with.
    virtual std::string MoneyMethod() const = 0;
    virtual std::string ReadBackMethod() const = 0;
    //! The remote methods of the road that move money (those marked `money` in the service
    //! schemas), its money call among them: a road that also pays, gives back or reverses through
    //! another method names that one too. The gate holds the row to it: a money method its clean
    //! case calls and it does not name fails, and so does a money method no row names.
    virtual std::vector<std::string> MoneyCalls() const { return {MoneyMethod()}; }
    //! Whether the case is one the road meets (a road without a journal stage of that name, a
    //! peer that never answers a result code): a case it does not meet is skipped.
    virtual bool Meets(const TFaultCase &c) const = 0;

    //! A road whose peer is a device of the till (the bank terminal), not a call of the centre,
    //! acts the case's fault out on its device: true when it took the case, and the centre then
    //! gets no fault planned.
    virtual bool ActsOutOnItsDevice(const TFaultCase &) { return false; }
    //! A road that charges a payment channel before it books (a card screen's online fee) loses
    //! that channel's answer after the customer paid: true when it took the case.
    virtual bool LosesThePaymentsReply() { return false; }
    //! Such a road loses its charge of the channel on its way there instead (a 502 carries nothing
    //! out: the customer paid nothing), the channel's appeals unable to tell: true when it took
    //! the case.
    virtual bool LosesThePaymentOnItsWayOut() { return false; }
    //! Such a road faults its payment channel as a PaymentNotSent or PaymentReplyCut case says
    //! (nothing listening at the channel's address; the channel's reply cut after it charged):
    //! true when it took the case.
    virtual bool FaultsItsPayment(const TFaultCase &) { return false; }
    //! A road whose screen charges a payment channel plays a SecondKeyAfterItsReadBack case out in
    //! its next Run() (the channel's answer lost for the first press, the keys pressed again as the
    //! case says): true when it took the case.
    virtual bool PressesAgainAfterItsReadBack() { return false; }
    //! A road that can take its peer out of the till's reach (nothing listening at the address the
    //! till calls it at: a request never leaves the till) does so (true) or brings it back (false):
    //! true when it can. Such a road meets ResendNeverLeaves.
    virtual bool CutsOffItsPeer(bool) { return false; }
    //! A road whose peer checks the till's number books another operation under it at the peer
    //! before the run (its facts count the till's operation alone): true when it can. Such a road
    //! meets DuplicateNumberToAFirstSend.
    virtual bool BooksAnotherUnderItsNumber() { return false; }
    //! A road that gives a coupon back leaves that coupon's write-off open before the run (booked
    //! at the centre, its reply lost, its journal entry unknown): true when it can. Such a road
    //! meets GiveBackOfAnOpenWriteOff.
    virtual bool LeavesItsWriteOffOpen() { return false; }
    //! Whether the till's side of the operation moved before the peer is called (the sale stored
    //! with the tender the call collects): its peer's refusal is then kept open for a person.
    virtual bool ItsSideMovedBeforeTheCall() const { return false; }
    //! A road whose customer scans a code the till shows lets that customer pay late
    //! (CustomerPaysLate): true when it took the case.
    virtual bool LetsTheCustomerPayLate() { return false; }
    //! A road whose screen can turn the operation into another tender (the refund's switch to cash)
    //! plays a TurnedToAnotherTender case out in its next Run(): the switch pressed after the money
    //! call's answer was lost, then the screen's OK again; true when it took the case. Its facts
    //! count only what the till holds on the peer's channel.
    virtual bool TurnsToAnotherTender() { return false; }
    //! Such a road leaves the code scanned and unpaid when its wait ends without an answer, the
    //! customer paying at the service's next word on that number (a read-back, the code's
    //! closing): a code the customer may still pay whatever a person finds. True when it took it.
    virtual bool LeavesTheCodePayable() { return false; }
    //! The customer of such a case pays the code now, if it can still be paid (the service's next
    //! word on its number).
    virtual void TheCustomerPaysWhatHeStillCan() {}
    //! Whether the road's read-back, finding the peer holding what no record of the till holds,
    //! gives it back under the till's number (a platform coupon redeemed for a sale never stored):
    //! a manager's finding that it moved then leaves nothing booked at the peer or the till.
    virtual bool GivesBackWhatNoRecordHolds() const { return false; }
    //! Whether the road proves a step held on a person's word alone by sending it again under its
    //! own number, which its peer takes once (a channel refund: the answer to the same number is
    //! the answer to the first), while its read-back cannot answer.
    virtual bool ProvesAFindingBySendingUnderItsNumber() const { return false; }
    //! A road whose screen goes on over an outcome no read-back can tell on the cashier's word that
    //! the money moved (the shift close's "支付成功请按【确定】"): its cashier gives that word when
    //! asked in its next Run(), right or wrong; true when it took the case.
    virtual bool GoesOnOnTheCashiersWord() { return false; }
    //! The steps of the road's operation its money call has not been sent for yet (a refund of
    //! several channels stopped at the first whose outcome is unknown): a later run sends each
    //! once, for the first time, which is no send again of what was sent before.
    virtual int StepsNotSentYet() { return 0; }
    //! A road whose operation has several steps leaves two of them open at once where it can:
    //! each sent (booked at the peer behind a lost reply, or lost on its way there as `booked`
    //! says) and journaled with its outcome unknown, as the files the till, or an older till,
    //! leaves when stopped there. True when it did; the login is the case's to run.
    virtual bool LeavesTwoStepsOpen(bool booked)
    {
        (void)booked;
        return false;
    }

    //! The cashier's road, once, with whatever the centre's fault plan holds.
    virtual void Run() = 0;
    //! Leaves what a till killed at the case's stage leaves (with the centre's booking when the
    //! case says it had booked).
    virtual void LeaveStopped(const TFaultCase &c) = 0;
    //! What a fresh till's login runs (the one resolve), and what the road's own screen runs when
    //! the cashier opens it again.
    virtual void Login() = 0;

    virtual TRoadFacts Facts() = 0;
    //! Every text the cashier was shown so far.
    virtual std::vector<std::string> Told() = 0;
    //! Every text the road's own screens showed the cashier so far (a row whose Told() keeps only
    //! what its logins said gives its screens' texts here).
    virtual std::vector<std::string> ShownByItsScreens() { return Told(); }
    //! The operation's amount as the cashier is told it ("20.00").
    virtual std::string AmountText() const = 0;
    //! The operation's number as the cashier is told it; empty where the row cannot give it, and
    //! then only the amount is looked for.
    virtual std::string NumberText() const { return {}; }
};

//! What was shown from the index on: a row's Told() once what its stopped run showed is left out.
//! The payment service's appeal, the read-back of a payment a road charges before it books.
inline constexpr const char *kChannelAppeal = "payRpc.appeal";

//! A case's name as a test's name: what is no letter or digit becomes "_".
inline std::string TestNameOf(std::string name)
{
    std::replace_if(name.begin(), name.end(), [](unsigned char c) { return !std::isalnum(c); }, '_');
    return name;
}

//! The road's money call carried out at its peer and its reply lost, and the next `readBacks`
//! read-backs of it answering 502: the peer holds the money and cannot say so for a while.
inline void LoseTheReplyAndTheReadBacks(IMoneyRoad &road, int readBacks = 40)
{
    fakecenter::TenantFault lost{fakecenter::TenantFault::Kind::DropBeforeReply};
    lost.AfterEffect = true;
    road.Centre().PlanFault(road.MoneyMethod(), lost);
    for (int i = 0; i < readBacks; ++i)
        road.Centre().PlanFault(road.ReadBackMethod(), {fakecenter::TenantFault::Kind::Http502});
}

inline std::vector<std::string> ShownSince(const std::vector<std::string> &shown, std::size_t from)
{
    return {shown.begin() + static_cast<std::ptrdiff_t>(std::min(from, shown.size())), shown.end()};
}

//! Whether one of the texts names the operation: its number (where the row gives it) and its
//! amount in the same text.
inline bool NamesTheOperation(const std::vector<std::string> &texts, const IMoneyRoad &road)
{
    const std::string amount = road.AmountText();
    // the number as the login names it: bracketed, so that no longer number containing it counts
    const std::string number = road.NumberText().empty() ? std::string() : "[" + road.NumberText() + "]";
    return std::any_of(texts.begin(), texts.end(), [&](const std::string &text) {
        return text.find(amount) != std::string::npos && (number.empty() || text.find(number) != std::string::npos);
    });
}

struct TRoadRow
{
    std::string Name;
    //! The journal kinds and road names (params::moneyroad) the row stands for; the gate runs the
    //! row's clean case and holds it to its word: each kind named is one the road writes.
    std::vector<std::string> Covers;
    std::function<std::unique_ptr<IMoneyRoad>()> Make;
};

//! Registers a row; the return value only serves a static initialiser.
int AddRow(TRoadRow row);
const std::vector<TRoadRow> &Rows();

//! The member centre's calls whose record is keyed by the till's number and which no part of the
//! till's contract says the centre refuses to book twice: a card deposit, a card payment.
const std::vector<std::string> &RepeatedNumberMethods();
//! The rows whose road names one of them among its money calls (the gate holds the list to the
//! rows): each is run once more through every case on a centre that books a record sent again
//! under a number it holds (fakecenter::TenantServer::SetBooksRepeatedNumbers), where nothing may
//! be booked twice.
const std::vector<std::string> &RowsOnARepeatedNumberCentre();
bool RunsOnARepeatedNumberCentre(const std::string &row);

} // namespace conformance
