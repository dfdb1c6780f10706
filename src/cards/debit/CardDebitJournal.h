// The card debits in progress, as entries of the money journal (kind "cardDebit", one per
// payment line under its number): written before a consumption is booked (in flight: the card
// may be debited from then on) and removed once the payment line is stored (or the booking
// surely failed). An entry left behind by a till that stopped in between names a line whose card
// may be debited while the line is not: its resolver, run by the login's one resolve of every
// money road, completes such a line from the booking the member centre or the local table holds,
// and never debits again. The files an older till left in "CardDebitJournal" are adopted into the
// money journal when the entries are first read.
#pragma once

#include "params/money/MoneyJournal.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace cards {

inline constexpr const char *kCardDebitJournalKind = "cardDebit";

struct CardDebitJournalEntry
{
    std::string BookCode;
    std::string OrderNo;
    std::string PaymentNo;
    int CardUserNum = 0;
    std::string Medium;
    double Money = 0;
    std::string ConsumeFid;
    int ShiftNum = 0;
    std::string BizDay;
    //! The money given back to the card by an order's reversal: its line keeps the sale's payment
    //! number, which also names the sale's own debit, so it is read back by the order's reversal
    //! read, never by that number alone.
    bool Reversal = false;
};

class CardDebitJournal
{
public:
    explicit CardDebitJournal(const std::filesystem::path &programDir);
    //! Writes (replaces) the line's entry durably; raises core::EInOutError when it cannot.
    void Write(const CardDebitJournalEntry &entry) const;
    //! Nothing when the line has none.
    void Remove(const std::string &paymentNo) const;
    //! Every readable debit entry, oldest name first (an older till's files adopted first).
    std::vector<CardDebitJournalEntry> Entries() const;
    //! Moves the readable files of the older folder into the money journal; an unreadable one is
    //! handed to it as it is, to be moved to "bad/" and named by its resolve.
    void AdoptOldFiles() const;
    const params::TMoneyJournal &Journal() const { return m_journal; }
    //! The debit a money-journal entry of this kind holds; nullopt for another entry.
    static std::optional<CardDebitJournalEntry> EntryOfJournal(const params::TMoneyEntry &entry);

private:
    params::TMoneyJournal m_journal;
    std::filesystem::path m_oldFolder;
};

} // namespace cards
