// The online payments of the sale as entries of the money journal, kind "onlinePay", one per
// payment under the number it was sent under, written at stage InFlight before the payment's
// first byte goes out, with the order's number, the order of the attempt and the payment's amount
// in the entry; the order's snapshot file stays the order's copy the entries point to. An entry
// whose order waits for the payment service's appeal is at stage Unknown: the pending appeal is
// that stage, resolved by the appeal (the entry then goes) and read back at every login. A
// payment the cashier gave up whose reversal did not complete is an entry of its own (given up):
// money that may have been taken for a sale the till no longer holds, so it is never settled as
// a sale; it is read back under its own number and given back (or closed when the read-back
// proves nothing was taken), and named with its number and amount at every login until then.
// The pay-number files ("<order>.paynos") and the appeal list ("pending.appeal") an older till
// kept beside the snapshots are taken in once.
#pragma once

#include "params/money/MoneyJournal.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace model {
class TPosOrder;
}

namespace checkout {

//! Whether an order's or a payment's number can name a file of its own: 1 to 64 letters, digits,
//! "-" and "_", so that no number names a path outside its folder.
bool IsPlainKey(const std::string &name);

//! A payment given up whose money may still be taken.
struct GivenUpOnlinePayment
{
    std::string PayNo;
    std::string OrderNo;
    double Amount = 0;
    //! What the reversal is sent with, from the order the payment was sent for.
    std::string SystemBookCode;
    int BranchNum = 0;
    std::string Operator;
    std::string Time;
    //! False for a payment given up where no reversal could be sent (the older payment service,
    //! or a reversal switched off): it is read back, and a payment that went through is refunded
    //! by hand.
    bool Reversible = true;
    //! The online-pay kind the payment was made in (nothing: an older till's entry kept none).
    std::optional<std::string> PayMode;
};

class OnlinePayJournal
{
public:
    static constexpr const char *kKind = params::moneykind::kOnlinePay;
    static constexpr const char *kGivenUpText = "已放弃的线上支付";

    //! The journal of the program folder.
    explicit OnlinePayJournal(const std::filesystem::path &programDir);

    //! Records a number the order's payment is about to be sent under (stage InFlight), with its
    //! amount when known and the online-pay kind it is made in (`payMode`; nothing: none known),
    //! by which it is read back whatever the till's kind is by then; a number recorded before is
    //! kept as it is. False with the reason in `error` when the entry could not be written or the
    //! numbers are no plain keys.
    bool Sent(const std::string &orderNo, const std::string &payNo, std::optional<double> amount,
              std::string &error, const std::optional<std::string> &payMode = std::nullopt) const;
    //! The online-pay kind the payment under `payNo` was made in; nothing when its entry keeps
    //! none (an older till's) or there is no readable entry of it.
    std::optional<std::string> PayModeOf(const std::string &payNo) const;
    //! The numbers recorded for the order, in the order they were sent.
    std::vector<std::string> PayNos(const std::string &orderNo) const;
    //! The numbers of the order go (its sale settled, or nothing of it left open); the payments
    //! given up stay until they are given back.
    void ForgetOrder(const std::string &orderNo) const;
    //! Marks the entry of the number with the payment's outcome (nothing when there is none).
    void MarkOutcome(const std::string &payNo, params::TMoneyStage stage) const;

    //! The orders waiting for their appeal, oldest first.
    std::vector<std::string> AppealOrderNos() const;
    //! The order waits for its appeal: its latest payment's entry at stage Unknown (an entry of
    //! its own when none was recorded). False with `error` when it could not be written.
    bool SetAppeal(const std::string &orderNo, std::optional<double> amount, std::string &error) const;
    //! The order's appeal is resolved: its entries waiting for it go.
    void ClearAppeal(const std::string &orderNo) const;

    //! Keeps the payment sent under `payNo` for `order` as given up (`reversible`: a reversal can
    //! be sent for it); false with the reason in `error` when the entry could not be written.
    bool GiveUp(const model::TPosOrder &order, const std::string &orderNo, const std::string &payNo, double amount,
                std::string &error, bool reversible = true) const;
    //! The given-up payments still open, oldest first; an unreadable entry is moved to "bad/".
    std::vector<GivenUpOnlinePayment> GivenUp() const;
    //! The payments whose entry stayed in flight while their order waits for no appeal: a till
    //! stopped between recording the number and marking the order as waiting (the code may or may
    //! not have gone out), oldest first; the fields a given-up payment's order gives are empty.
    std::vector<GivenUpOnlinePayment> LeftInFlight() const;
    //! The entries of this kind that could not be read, as kept in "bad/": named at every login.
    std::vector<std::string> BadFiles() const;
    bool IsGivenUp(const std::string &payNo) const;
    //! When the payment under `payNo` was recorded ("yyyy-mm-dd hh:nn:ss"); empty when there is
    //! no readable entry of it.
    std::string SentAt(const std::string &payNo) const;
    //! Closes a given-up payment: given back, or proven never taken.
    void Close(const std::string &payNo) const;
    //! Closes a given-up payment that went through and that the till cannot give back: the entry
    //! stays, at stage Done, with what the cashier was told to refund by hand in its details; it
    //! is never read back nor named again, and its number is never reused. False when it could
    //! not be written (it stays open and is read back again).
    bool CloseForRefundByHand(const std::string &payNo, const std::string &told) const;
    //! The given-up payments closed for a refund by hand, oldest first.
    std::vector<GivenUpOnlinePayment> ClosedForRefundByHand() const;
    //! Keeps on the open payment sent under `payNo` the amount the service says it took when that
    //! is not the order's (named with both at every login).
    void NoteOtherAmount(const std::string &payNo, double paid) const;
    //! The amount an open payment of the order was found paid with in place of its own; none
    //! when it was not.
    std::optional<double> OtherAmount(const std::string &orderNo) const;
    //! Keeps why a given-up payment is still open.
    void Note(const std::string &payNo, const std::string &error) const;

    //! Takes in, once, the pay-number files and the appeal list an older till left in the
    //! snapshot folder `snapshotDir`: each number an entry (an entry already there wins), synced
    //! before its file is deleted; a file that cannot be read whole goes to the journal's "bad/"
    //! (named at every login). `amountOf` gives an order's online money from its snapshot.
    void AdoptOlderFiles(const std::filesystem::path &snapshotDir,
                         const std::function<std::optional<double>(const std::string &orderNo)> &amountOf) const;

    const params::TMoneyJournal &Journal() const { return m_journal; }

private:
    params::TMoneyJournal m_journal;
};

//! The order a reversal of the given-up payment is sent for.
std::unique_ptr<model::TPosOrder> OrderOfGivenUp(const GivenUpOnlinePayment &payment);

} // namespace checkout
