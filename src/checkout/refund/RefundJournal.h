// The refund journal: one file per original order being refunded, in the folder
// "RefundJournal" of the program folder (0700, files 0600), replaced whole at every step. Before
// each channel refund it holds the channel, tender, pay number, refund number, amount and
// "sent"; after the channel's success "done"; after the refund order is stored the entry is
// "saved", with what the steps after the save need and, step by step, which were started and
// finished; it is deleted once the steps after the save are done. A repeat of the same refund
// (the dialog opened again for the same original order, also after a restart) reuses the
// journaled refund numbers, so a part refund is never sent twice under two numbers.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace checkout {

//! The state of a channel's refund sent whose answer proved nothing.
inline constexpr const char *kRefundStepUnknown = "unknown";
//! The state of a channel's refund the payment service's read-back shows it never booked:
//! nothing moved; a repeat sends it again under the same number.
inline constexpr const char *kRefundStepRefused = "refused";

struct RefundChannelStep
{
    std::string Channel;
    std::string Tender;
    std::string PayNo;
    std::string RefundNo;
    double Amount = 0;
    //! "sent" before the refund is sent, "done" once the channel confirmed it, "unknown" when
    //! its answer proved nothing (the cashier decides by the terminal's slip before it is sent
    //! again), "refused" once a read-back showed the service never booked it.
    std::string State = "sent";
};

struct RefundJournalEntry
{
    static constexpr int kVersion = 1;

    std::string OriginalOrderNo;
    std::string RefundOrderNo;
    bool Saved = false;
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

    //! The step of this channel's tender and amount; null when none was journaled.
    RefundChannelStep *Find(const std::string &channel, const std::string &tender, double amount);
    bool HasBegun(const std::string &step) const;
    bool IsDone(const std::string &step) const;
};

//! What the cashier is told of a channel's refund whose outcome is unknown: the tender, the
//! refund's number (which names the original; the original's own for a channel without refund
//! numbers) and amount, and that it is read back.
std::string UnknownRefundText(const RefundChannelStep &step, const std::string &originalOrderNo = {});

//! A step whose money may have moved without the till knowing it: sent (a call cut short, or
//! one whose answer never came) or unknown. It is read back before anything else touches it.
bool RefundStepMayHaveMoved(const RefundChannelStep &step);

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

    const std::filesystem::path &Folder() const noexcept { return m_folder; }
    //! "<original number>.refund", the number written as core::FileNamePart writes it: no
    //! number names a file outside the folder.
    std::filesystem::path FileOf(const std::string &originalOrderNo) const;
    //! Raises core::EInOutError when it cannot be written (the old file untouched).
    void Write(const RefundJournalEntry &entry) const;
    //! Nothing when the original order has no file; ERefundJournalUnreadable for a broken one.
    std::optional<RefundJournalEntry> Read(const std::string &originalOrderNo) const;
    void Remove(const std::string &originalOrderNo) const;
    //! The entries whose refund order was stored but whose steps after the save were cut short.
    std::vector<RefundJournalEntry> SavedEntries() const;
    //! Every readable entry (an unreadable one, or one whose file is not its original's, is
    //! logged and left where it is).
    std::vector<RefundJournalEntry> Entries() const;
    //! The journal files no entry could be read from (what the login names).
    std::vector<std::filesystem::path> UnreadableFiles() const;

    static std::string Encode(const RefundJournalEntry &entry);
    static RefundJournalEntry Decode(const std::string &text);

private:
    std::filesystem::path m_folder;
};

} // namespace checkout
