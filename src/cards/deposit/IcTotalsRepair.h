// The repair of the deposit and consumption totals written on an IC card. A chip card keeps its
// own balance and both totals; when the totals no longer add up to the balance the card is put
// right from the central card user. Only the totals are ever written: a card whose balance
// differs from the centre's is left for the cashier to sort out by hand.
#pragma once

#include "model/cards.h"
#include "platform/cards/ISmartCardService.h"

#include <functional>
#include <memory>
#include <optional>

namespace core {
class IPrompt;
}

namespace cards {

struct IcTotalsRepairParts
{
    core::IPrompt *Prompt = nullptr;
    //! Empty: the session's.
    std::function<bool()> IsOnline;
    std::function<bool()> IsLocalDataMode;
    //! The central card user (may raise); empty: the card service of the centre.
    std::function<std::unique_ptr<model::TCardUser>(int cardUserNum)> ReadCardUser;
    //! The reader's card service; empty or null: the card cannot be written.
    std::function<std::unique_ptr<platform::ISmartCardService>()> CardService;

    //! These parts with every empty member filled with the till's own.
    IcTotalsRepairParts Filled() const;
};

enum class IcTotalsRepairOutcome {
    Offline,
    ReadFailed,
    BalanceDiffers,
    CentreInconsistent,
    //! The card on the reader is not the card that was read.
    OtherCard,
    Repaired,
};

//! The totals a card should carry, or nothing when no rule applies. The card's balance must
//! agree with the centre's already.
struct IcTotals
{
    double TotalDeposit = 0;
    double TotalConsume = 0;
};
std::optional<IcTotals> RepairedIcTotals(const platform::TPurseData &card, const model::TCardBalance &centre);

//! Repairs the totals of the card read as `card`; every outcome is told in a "提示" box. A write
//! failure of the reader passes through.
IcTotalsRepairOutcome RepairIcCardTotals(const platform::TCardData &card, const IcTotalsRepairParts &parts);

} // namespace cards
