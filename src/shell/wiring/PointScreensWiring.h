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
};

bool ShowTillConsumePointForm(const TPointScreensTill &till, const params::TCardScreenArgs &args);

} // namespace shell
