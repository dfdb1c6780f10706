// The point screens over the till: the point exchange screen with its pickers, on the member
// centre, the till's coupon store, its POS cache and its card journal that the card screens share.
#pragma once

#include "cards/iccard/IcCardRoutines.h"
#include "cards/ports/ICardDrawer.h"
#include "cards/ports/ICardOnlinePayments.h"
#include "model/cards.h"
#include "model/memberdto.h"
#include "params/members/CardScreens.h"

#include <functional>
#include <memory>
#include <string>

namespace core {
class IDispatcher;
class IPrompt;
class IScheduler;
} // namespace core

namespace shell {

struct TPointScreensTill
{
    core::IPrompt *Prompt = nullptr;
    cards::IcCardParts Ic;
    std::string DefaultMedium;
    std::string MachineId;
    std::function<bool(std::unique_ptr<model::TCardUser> &card, std::unique_ptr<model::TCustomerDTO> &member,
                       const std::string &operation)>
        InputVipCustomer;
    std::function<bool(const std::string &password)> VerifyCardPassword;
    //! The member detail screen on its point page; empty: not on this till.
    std::function<void(int cardUserNum, const std::string &customerId)> ShowPointHistory;
    //! The card-user input with the operation's checks.
    std::function<bool(std::unique_ptr<model::TCardUser> &card, const std::string &operation)> InputCardUser;
    //! An IC card's deposit uploaded in the background.
    std::function<void(const model::TCardDeposit &deposit)> StartIcUpload;
    //! The drawer and the online payment's channel and wait of the point purchase.
    cards::ICardDrawer *Drawer = nullptr;
    cards::ICardOnlinePayments *OnlinePayments = nullptr;
    core::IScheduler *Scheduler = nullptr;
    core::IDispatcher *Dispatcher = nullptr;
    std::function<void(const std::function<bool()> &done)> RunUntil;
    //! The customer display's order emptied after an online payment's wait; empty: none.
    std::function<void()> RefreshCustomerScreen;
};

bool ShowTillConsumePointForm(const TPointScreensTill &till, const params::TCardScreenArgs &args);
//! Points into stored value; true when a conversion was done.
bool ShowTillPointToDepositForm(const TPointScreensTill &till, const params::TCardScreenArgs &args);
//! The point pre-exchange and its pick-up page.
bool ShowTillPreConsumePointForm(const TPointScreensTill &till, const params::TCardScreenArgs &args);
//! What a conversion into stored value the till left behind comes to at the next login.
void RegisterPointToDepositRecovery();

//! The journal's resolvers of point exchanges and point purchases a closed screen left; `prompt`
//! the cashier's prompt at the time of the resolve (none: logged only).
void RegisterPointScreensRecovery(std::function<core::IPrompt *()> prompt);

} // namespace shell
