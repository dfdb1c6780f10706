// The journal of the card debits in progress: one small file per payment line in the folder
// "CardDebitJournal" of the program folder, written before a consumption is booked and removed
// once the payment line is stored (or the booking surely failed). A file left behind by a till
// that stopped in between names a line whose card may be debited while the line is not: the
// resolver at the next start completes such a line from the booking the member centre or the
// local table holds, and never debits again.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace cards {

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
};

class CardDebitJournal
{
public:
    explicit CardDebitJournal(const std::filesystem::path &programDir);
    //! Writes (replaces) the line's entry durably; raises core::EInOutError when it cannot.
    void Write(const CardDebitJournalEntry &entry) const;
    //! Nothing when the line has none.
    void Remove(const std::string &paymentNo) const;
    //! Every readable entry, oldest name first; unreadable files are moved to "bad".
    std::vector<CardDebitJournalEntry> Entries() const;
    const std::filesystem::path &Folder() const { return m_folder; }

private:
    std::filesystem::path FileOf(const std::string &paymentNo) const;
    std::filesystem::path m_folder;
};

} // namespace cards
