// The card initialisation screens over the till: the dialog or the touch screen on the till's
// reader, journal, drawer and member centre, with the coupons of an issue and of a deposit and
// the background upload of IC deposits.
#pragma once

#include "cards/iccard/IcCardRoutines.h"
#include "model/cards.h"

#include <filesystem>
#include <functional>
#include <string>

namespace core {
class IPrompt;
class IScheduler;
} // namespace core
namespace cards {
class ICardDrawer;
}
namespace platform {
class IMagneticCardReader;
}

namespace shell {

//! The settings key of the till's IC card programme ("CUSTOMER": the customer-keyed programme).
inline constexpr const char *kIcDataVersionKey = "IcDataVersion";

struct TCardInitTill
{
    core::IPrompt *Prompt = nullptr;
    cards::IcCardParts Ic;
    bool IcCards = false;
    //! The till's card data version is "CUSTOMER".
    bool CustomerCardData = false;
    cards::ICardDrawer *Drawer = nullptr;
    platform::IMagneticCardReader *Reader = nullptr;
    core::IScheduler *Scheduler = nullptr;
    std::string MachineId;
    std::function<void(model::TCardUser &card)> SendOpenCardMarketTickets;
    std::function<void(model::TCardDeposit &deposit)> SendDepositMarketTickets;
    std::function<void(const model::TCardDeposit &deposit)> StartIcUpload;
};

//! The till's card data version of the settings file beside the program.
bool TillHasCustomerCardData(const std::filesystem::path &programDir);

//! The dialog (`touch` false) or the touch screen with its medium preset to `ic`; true when it
//! closed with OK.
bool ShowTillCardInitForm(const TCardInitTill &till, bool touch, bool ic);

} // namespace shell
