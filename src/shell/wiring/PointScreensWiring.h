// The point screens over the till: the point exchange screen with its pickers, on the member
// centre, the till's coupon store, its POS cache and its card journal that the card screens share.
#pragma once

#include "cards/iccard/IcCardRoutines.h"
#include "model/cards.h"
#include "model/memberdto.h"
#include "params/members/CardScreens.h"

#include <functional>
#include <memory>
#include <string>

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
};

bool ShowTillConsumePointForm(const TPointScreensTill &till, const params::TCardScreenArgs &args);
//! Points into stored value; true when a conversion was done.
bool ShowTillPointToDepositForm(const TPointScreensTill &till, const params::TCardScreenArgs &args);
//! The point pre-exchange and its pick-up page.
bool ShowTillPreConsumePointForm(const TPointScreensTill &till, const params::TCardScreenArgs &args);
//! What a conversion into stored value the till left behind comes to at the next login.
void RegisterPointToDepositRecovery();

} // namespace shell
