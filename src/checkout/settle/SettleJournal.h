// The settlement journal: one file per order being settled, in the folder "SettleJournal" of
// the program folder, written before anything of the sale reaches a device or the database
// and deleted once the sale is wholly done. A till killed at any moment leaves either no file
// (nothing of the sale was stored or opened) or a file that says how far the settlement came
// and holds the whole order as it is committed, so the recovery can finish it exactly once.
//
// A file "<OrderNo>.settle" is a one-line JSON header and, after a line feed, the order as the
// binary serializer writes it, in Base64. It is replaced whole (temporary file, flush, rename)
// at every step and readable by the till's user only.
#pragma once

#include "model/sales.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace checkout {

enum class JournalStage {
    //! The bank terminal is charging the order's card lines: nothing of the sale is stored yet;
    //! the lines charged so far are in ChargedLines (and their trace numbers on the order).
    Terminal,
    Intent, //!< the sale is being settled: it may or may not be stored
    Failed, //!< the commit failed and the cashier saw it: never to be committed
    //! A partner programme charged the order inside its dialog before the order was settled:
    //! the charges are in PartnerCharges and their tenders on the order.
    Partner,
};

std::string JournalStageName(JournalStage stage);

//! A card line the terminal charged during the settle.
struct JournalChargedLine
{
    std::string Tender;
    double Amount = 0;
    std::string TraceNo;
};

//! A card line whose terminal call went out and never proved its outcome (the till stopped
//! during it, or the answer proved nothing): the card may be charged. Its log row is `LogId`.
struct JournalUnansweredLine
{
    int PaymentIndex = -1;
    std::string Tender;
    double Amount = 0;
    std::string LogId;
};

//! A partner programme's charge taken in its dialog.
struct JournalPartnerCharge
{
    std::string Tender;
    std::string Reference;
    double Amount = 0;
    std::string PaymentLogId;
    //! Its answer never came (a programme without a pay log): it may or may not be charged.
    bool Unknown = false;
    //! Written before the programme was called, its answer not yet come: the money may be
    //! moving. Read back by the programme's pay log, never put back nor sent again unread.
    bool InFlight = false;

    //! Its money may have moved without proof: neither put back on the order nor dropped.
    bool MayHaveMoved() const noexcept { return Unknown || InFlight; }
};

struct SettleJournalEntry
{
    static constexpr int kVersion = 1;

    JournalStage Stage = JournalStage::Intent;
    std::string OrderNo;
    std::string ExternalNo;
    int ShiftNum = 0;
    std::string BizDay;
    //! When the entry was first written ("yyyy-mm-dd hh:nn:ss").
    std::string Time;
    //! The services after the commit that were started, and those that finished.
    std::vector<std::string> Begun;
    std::vector<std::string> Done;
    bool Printed = false;
    //! The reason of a failed commit.
    std::string Error;
    //! The cashier chose to switch the member's change wallet on.
    bool StoreChangeToWallet = false;
    //! Set when the commit failed after the customer's money was taken (an online payment):
    //! the entry stays "intent" and is retried within the run, never left to the cashier.
    bool MoneyTaken = false;
    //! Terminal: the integration that charges the lines, the lines charged so far, and whether
    //! the order was stored unsettled for the terminal (to be voided when the sale is given up).
    std::string TerminalPayType;
    std::vector<JournalChargedLine> ChargedLines;
    //! The calls sent whose answer never proved anything: asked of the cashier (the slip)
    //! before any further charge of the sale.
    std::vector<JournalUnansweredLine> UnansweredLines;
    bool PreSaved = false;
    //! Partner: the charges taken in the partner dialogs.
    std::vector<JournalPartnerCharge> PartnerCharges;
    //! The order as it is committed.
    std::unique_ptr<model::TPosOrder> Order;

    bool HasBegun(const std::string &service) const;
    //! The money of the charged lines.
    double ChargedMoney() const;
    bool IsDone(const std::string &service) const;
};

//! A journal file that cannot be read (cut, foreign or of an unknown version).
class EJournalUnreadable : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

//! An order as the journals keep it (the remoting binary form, its texts in UTF-8), and back;
//! `utf8` false reads the GBK texts an older till wrote. EJournalUnreadable when the bytes hold
//! no order.
std::string JournalOrderBytes(const model::TPosOrder &order);
std::unique_ptr<model::TPosOrder> JournalOrderFromBytes(const std::string &bytes, bool utf8 = true);
//! The mark of a journal whose orders' texts are UTF-8 ("texts"), and its value.
inline constexpr const char *kJournalTextsKey = "texts";
inline constexpr const char *kJournalTextsUtf8 = "utf8";
//! A money figure read from a journal file: a finite number within any till's range, else
//! EJournalUnreadable naming it.
double CheckedJournalMoney(double value, const char *what);

class SettleJournal
{
public:
    //! The journal of the program folder given.
    explicit SettleJournal(const std::filesystem::path &programDir);

    const std::filesystem::path &Folder() const { return m_folder; }
    //! "<OrderNo>.settle", the number written as core::FileNamePart writes it: no number names
    //! a file outside the folder.
    std::filesystem::path FileOf(const std::string &orderNo) const;

    //! Replaces the order's file (creating the folder, 0700, the file 0600); raises
    //! core::EInOutError when it cannot be written, the old file then untouched.
    void Write(const SettleJournalEntry &entry) const;
    //! EJournalUnreadable for anything but a whole file of this version whose name is its
    //! order's (a file that names another order is never written back under that name).
    static SettleJournalEntry Read(const std::filesystem::path &file);
    //! Deletes the order's file and makes the deletion durable; nothing when there is none.
    void Remove(const std::string &orderNo) const;
    void RemoveFile(const std::filesystem::path &file) const;

    //! The journal files, oldest name first (the folder's own files only).
    std::vector<std::filesystem::path> Files() const;
    //! Temporary files a write cut short left behind.
    std::vector<std::filesystem::path> TemporaryFiles() const;
    //! Moves a file into the sub-folder ("failed", "bad"); the new path.
    std::filesystem::path MoveTo(const std::filesystem::path &file, const std::string &subFolder) const;

    //! The header and order text of an entry (what Write stores).
    static std::string Encode(const SettleJournalEntry &entry);
    static SettleJournalEntry Decode(const std::string &text);

private:
    void EnsureFolder(const std::filesystem::path &folder) const;

    std::filesystem::path m_folder;
};

} // namespace checkout
