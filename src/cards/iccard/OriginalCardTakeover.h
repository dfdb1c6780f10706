// The takeover of a card written by the tenant's former card system: the former card user is
// found in the member centre, a card user of this system issued for it (unless the member has
// one), the card rewritten in this system's structure, the former balance carried over as one
// deposit ("老会员转卡") and the card finally marked as the marker of an electronic card. The
// centre is changed before the card; card writes are bounded and, when the cashier gives up,
// kept in the card journal for the card's next read. The deposit is numbered before its first
// post and journalled, so a lost reply never books it twice.
#pragma once

#include "cards/iccard/IcCardRoutines.h"
#include "platform/Sleeper.h"

#include <functional>
#include <string>

namespace cards {

//! The journal kind of a takeover whose card was not rewritten.
inline constexpr const char *kIcTakeoverJournalKind = "icTakeover";
inline constexpr int kElectronicMarkAttempts = 4;

//! One entry of FormerSystemCardBooks ("<tenant>:<former book>:<electronic type 0/1>:<prefix>").
struct TFormerCardBook
{
    std::string Tenant;
    int Book = 0;
    bool ElectronicType = false;
    std::string Prefix;
};

//! The entry of the till's tenant for that former book; false when there is none.
bool FindFormerCardBook(int book, TFormerCardBook &found);
//! The card's book is a former system's book of the till's tenant.
bool IsOriginalSystemCard(int book);

struct TakeoverParts
{
    IcCardParts Card;
    //! The waits between the deposit's read-backs.
    platform::ISleeper *Sleeper = nullptr;
    //! The deposit number of the day ("A" is put before it). Null: the order service's.
    std::function<std::string()> NextDepositKey;
    //! Keeps the centre's copy of the deposit in the local data (local-data tills only).
    //! Null: the local deposit service.
    std::function<void(model::TCardDeposit &)> StoreDepositLocally;
};

//! The deposit that carries a former balance over.
std::unique_ptr<model::TCardDeposit> BuildOriginalCardDeposit(const model::TCardUser &card, double money);

//! Takes the card over; true with the card user's printed and card user numbers.
bool SwitchOriginalMemberCard(const platform::TCardData &card, std::string &printedNum, int &cardUserNum,
                              const std::string &medium, const TakeoverParts &parts);

//! Rewrites a card of a takeover the cashier gave up on (the card journal's entry of the
//! card); true when the card was written and the entry removed, with the card user's numbers.
bool RewriteTakenOverCard(const platform::TCardData &card, const IcCardParts &parts, std::string &printedNum,
                          int &cardUserNum);

} // namespace cards
