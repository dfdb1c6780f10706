// What remains once a member is found: a card without member is bound to a phone first, and the
// card user the operation works on is chosen among the member's cards and checked. A refusal
// is shown and logged; true may come without card user (the member is used without one).
#pragma once

#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "model/cards.h"
#include "model/memberdto.h"

#include <functional>
#include <memory>
#include <string>

namespace cards {

struct CardChoiceParts
{
    core::IPrompt *Prompt = nullptr;
    //! Null: the session's clock.
    std::function<core::TDateTime()> Clock;
    //! The card password on the PIN pad. Null: a card with a password is not bound.
    std::function<bool(const std::string &password)> VerifyPassword;
    //! The phone binding dialog: true with the bound member. Null: nothing is bound.
    std::function<bool(std::unique_ptr<model::TCustomerDTO> &bound, const model::TCardUser &card)> BindCustomerCard;
};

//! The member centre's point rule asks for the card password (an unreadable rule does not).
bool PointUseNeedsPassword();

//! The member has no phone and, for the discount and point exchange, a level other than -1;
//! for the other operations a card user.
bool IsCardWithoutMember(const model::TCustomerDTO *member, const std::string &operation);

//! Binds the card to a phone after the checks and the cashier's yes; true with nothing to bind
//! (no card), or with `bound` the bound member.
bool BindCardToMember(std::unique_ptr<model::TCustomerDTO> &bound, const model::TCardUser *card,
                      const CardChoiceParts &parts);

//! Chooses and checks the member's card user for the operation; false aborts the input.
bool SelectCardUserOfCustomer(std::unique_ptr<model::TCardUser> &card,
                              const model::TCustomerDTO &member,
                              const std::string &operation,
                              const CardChoiceParts &parts);

} // namespace cards
