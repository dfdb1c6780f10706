// The older tills' files: the card operations' journal ("CardOpJournal") an older till left is
// moved into the money journal's folder and read as its entries; an entry it left at its stage
// "intent" is placed by the road that wrote such files (RegisterOlderIntentAdoption).
#include "params/money/MoneyJournal.h"

#include "params/money/MoneyJournalParts.h"

#include <mutex>
#include <system_error>
#include <utility>

namespace params {

namespace fs = std::filesystem;

namespace {

std::mutex &AdoptionMutex()
{
    static std::mutex mutex;
    return mutex;
}

TOlderIntentAdoption &Adoption()
{
    static TOlderIntentAdoption adoption;
    return adoption;
}

} // namespace

void RegisterOlderIntentAdoption(TOlderIntentAdoption adoption)
{
    std::lock_guard lock(AdoptionMutex());
    Adoption() = std::move(adoption);
}

void AdoptOlderIntent(TMoneyEntry &entry)
{
    // that till numbered its operations before anything went out
    entry.Stage = TMoneyStage::Numbered;
    TOlderIntentAdoption adoption;
    {
        std::lock_guard lock(AdoptionMutex());
        adoption = Adoption();
    }
    if (adoption)
        adoption(entry);
}

//! Moves the files an older till's card-operation journal left (and its "bad/" files) into the
//! money journal's folder; an entry already there is kept: it is the newer one.
void AdoptOlderJournal(const fs::path &older, const fs::path &folder)
{
    std::error_code error;
    if (!fs::is_directory(older, error))
        return;
    for (const fs::path &sub : {fs::path(), fs::path("bad")}) {
        if (!fs::is_directory(older / sub, error))
            continue;
        EnsureCardOpFolder(folder / sub);
        for (fs::directory_iterator it(older / sub, error), end; !error && it != end; it.increment(error)) {
            std::error_code moved;
            const fs::path target = folder / sub / it->path().filename();
            if (it->is_regular_file(moved) && !fs::exists(target, moved)) {
                fs::rename(it->path(), target, moved);
                if (!moved && sub.empty())
                    NoteKindAdopted(target);
            }
        }
        SyncCardOpFolder(folder / sub);
    }
}


} // namespace params
