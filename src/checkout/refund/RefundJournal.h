// The refunds' entries of the money journal: one entry of kind "refund" per original order being
// refunded, under the original's number, replaced whole at every step. Its first record (a
// model::TRefundOrder) holds the refund order's number and, once the refund order is stored
// ("saved"), what the steps after the save need and, step by step, which were started and
// finished; each channel refund is a further record (a model::TRefundStep: the channel, tender,
// pay number, refund number, amount and the one stage), marked in flight before its call, done
// after the channel's success, unknown when its answer proved nothing and refused once a read-back
// showed the service never booked it. The entry is deleted once the steps after the save are
// done. A repeat of the same refund (the dialog opened again for the same original order, also
// after a restart) reuses the journaled refund numbers, so a part refund is never sent twice
// under two numbers.
//
// A till upgraded from one that kept these entries in files of their own (the folder
// "RefundJournal") adopts each file once: its entry is written into the money journal, then the
// file is deleted (an entry the journal holds already is the newer: the file is only deleted); a
// file that cannot be read is moved into the journal's "bad/" and named at every login.
#pragma once

#include "checkout/ports/IPartnerRefunds.h"
#include "params/money/MoneyJournal.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace checkout {

struct RefundChannelStep
{
    std::string Channel;
    std::string Tender;
    std::string PayNo;
    std::string RefundNo;
    double Amount = 0;
    //! In flight before the refund is sent, done once the channel confirmed it, unknown when its
    //! answer proved nothing (the cashier decides by the terminal's slip before it is sent
    //! again), refused once a read-back showed the service never booked it: nothing moved, and a
    //! repeat sends it again under the same number.
    params::TMoneyStage Stage = params::TMoneyStage::InFlight;
    //! Its service answers the same refund sent again as the first and gives back nothing more
    //! (the older payment service's cancel of the pay number): no read-back proves it refunded,
    //! and the original's refund opened again sends it again, whose answer settles it.
    bool SettledBySendingAgain = false;
};

struct RefundJournalEntry
{
    std::string OriginalOrderNo;
    std::string RefundOrderNo;
    //! When the refund was begun ("yyyy-mm-dd hh:nn:ss"), kept across its repeats; what the login
    //! names its open refunds with. Empty in an older till's file.
    std::string Time;
    bool Saved = false;
    //! The stored refund order's money, from its save on (0 before it and in an older till's
    //! file): what the login names a refund with when no channel step carries money.
    double Money = 0;
    std::vector<RefundChannelStep> Channels;

    // --- from the save on: what the steps after it need to be finished after a restart ---------
    //! The dialog's refund (false: the silent run of a reversal).
    bool Interactive = true;
    bool Whole = false;
    //! The original order and an order carrying the coupon lines reversed with the refund, as
    //! the journals keep orders (Base64); empty when there were none.
    std::string Original;
    std::string CouponLines;
    //! Their texts are UTF-8 (false: the GBK of an older till's file, read as it was written).
    bool Utf8Orders = true;
    //! The steps after the save that were started, and those that finished.
    std::vector<std::string> Begun;
    std::vector<std::string> Done;
    //! What a manager's finding left to do (the original to be returned again, or the refund to
    //! be sent again), told after the refund's line when it is closed by hand.
    std::string CompletedNote;
    //! The entry's other details (a manager's finding kept on it), carried through every write.
    std::string OtherDetails;

    //! The step of this channel's tender and amount; null when none was journaled.
    RefundChannelStep *Find(const std::string &channel, const std::string &tender, double amount);
    bool HasBegun(const std::string &step) const;
    bool IsDone(const std::string &step) const;
};

//! The channel of the 触联 terminal's refund (its step's refund number is the refund order's).
inline constexpr const char *kChulianRefundChannel = "触联";
//! The mall's points and the gold beans: refunded under the original's number by peers that
//! keep nothing the till can ask.
inline constexpr const char *kMallPointsTender = "Ostrand商城积分";
inline constexpr const char *kGoldBeanTender = "金豆";
//! A count-card order's units given back to its card under the original's relation number: the
//! member centre keeps nothing the login asks, but answers a second return under that number as
//! taken back already, so the reopened refund settles it by sending it again.
inline constexpr const char *kExchangeCardRefundChannel = "次卡兑换";
//! The partner programmes' tenders (a gift company's: its order source, then this suffix). Their
//! steps' refund number is the order reference the programme refunds under and keeps its pay log
//! by, so the login reads them back as the reopened refund does.
inline constexpr const char *kMealCardTender = "餐卡";
inline constexpr const char *kCaltorMemberTender = "Caltor会员";
inline constexpr const char *kGiftCompanyTenderSuffix = "-第三方支付";

//! The partner programme a step's refund went to; none for a channel of another kind.
std::optional<PartnerProgramme> PartnerProgrammeOf(const RefundChannelStep &step);

//! Whether the till reads the step's refund back by itself (false: its peer keeps nothing the
//! till can ask, and only a person can tell whether it went through; a partner's step journaled
//! without the order reference it went under, by an older till).
bool RefundStepReadBackByItself(const RefundChannelStep &step);

//! What the cashier is told of a channel's refund whose outcome is unknown: the tender, the
//! refund's number (which names the original; the original's own for a channel without refund
//! numbers) and amount, and that it is read back (or that the till cannot read it back).
std::string UnknownRefundText(const RefundChannelStep &step, const std::string &originalOrderNo = {});

//! A step whose money may have moved without the till knowing it: in flight (a call cut short,
//! or one whose answer never came) or unknown. It is read back before anything else touches it.
bool RefundStepMayHaveMoved(const RefundChannelStep &step);

//! The step's name among its refund's steps, as a person's finding is given to it: its refund
//! number, else its channel and tender.
std::string RefundStepKey(const RefundChannelStep &step);

//! A journal file that cannot be read.
class ERefundJournalUnreadable : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class RefundJournal
{
public:
    explicit RefundJournal(const std::filesystem::path &programDir);

    //! The money journal's folder.
    const std::filesystem::path &Folder() const noexcept { return m_journal.Folder(); }
    const params::TMoneyJournal &Journal() const noexcept { return m_journal; }
    //! The original's entry file in the money journal; no number names a file outside it.
    std::filesystem::path FileOf(const std::string &originalOrderNo) const;
    //! The file an older till kept the original's refund in: "<original number>.refund" in the
    //! folder "RefundJournal", the number written as core::FileNamePart writes it.
    std::filesystem::path OlderFileOf(const std::string &originalOrderNo) const;
    //! Raises core::EInOutError when it cannot be written (the old entry untouched).
    void Write(const RefundJournalEntry &entry) const;
    //! Nothing when the original order has no entry; ERefundJournalUnreadable for a broken one
    //! (also one moved into "bad/": a refund whose money may have moved is never begun afresh).
    std::optional<RefundJournalEntry> Read(const std::string &originalOrderNo) const;
    void Remove(const std::string &originalOrderNo) const;
    //! The entries whose refund order was stored but whose steps after the save were cut short.
    std::vector<RefundJournalEntry> SavedEntries() const;
    //! Every readable entry (an unreadable one, or one whose file is not its original's, is
    //! logged and left where it is).
    std::vector<RefundJournalEntry> Entries() const;
    //! The refund files no entry could be read from (what the login names): those in the
    //! journal and those moved into its "bad/".
    std::vector<std::filesystem::path> UnreadableFiles() const;
    //! Adopts the files an older till left (see above); the original numbers adopted.
    std::vector<std::string> AdoptOlderFiles() const;

    //! The entry as the money journal keeps it, and back (EMoneyJournalUnreadable for an entry
    //! that is not a refund's or holds a figure no till wrote).
    static params::TMoneyEntry ToMoneyEntry(const RefundJournalEntry &entry);
    static RefundJournalEntry FromMoneyEntry(const params::TMoneyEntry &entry);
    //! The money entry's details of the refund (what ToMoneyEntry keeps beside its records).
    static std::string DetailsOf(const RefundJournalEntry &entry);
    //! An older till's file, as it wrote them.
    static std::string EncodeOlderFile(const RefundJournalEntry &entry);
    static RefundJournalEntry DecodeOlderFile(const std::string &text);

private:
    void AdoptOlderFile(const std::filesystem::path &file, std::vector<std::string> *adopted) const;

    params::TMoneyJournal m_journal;
    std::filesystem::path m_older;
};

//! The heading of the refunds given back to the customer whose refund order was never stored:
//! nothing is left to confirm, and the return of the original (by its number) stores it without
//! refunding again.
inline constexpr const char *kRefundedUnsavedHeading =
    "以下退款已退回顾客，退款单尚未保存，请在【交易查询】中打开原单再次【退货】完成（不会重复退款）：";

//! What the money journal names of a refund's entry: each channel refund whose money may have
//! moved, each given back whose refund order was not stored (under its own heading, by the
//! original's number, its refund number after it), and a stored refund whose steps after the
//! save are not done.
std::vector<params::TOpenMoneyOp> OpenRefundOps(const RefundJournalEntry &entry);

} // namespace checkout
