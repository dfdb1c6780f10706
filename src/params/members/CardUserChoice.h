// Picking one member card out of several: the chooser port the card dialogs fill (the member
// rules never show a window themselves) and the three routines that find a phone's or a
// member's cards and decide whether a choice is needed at all. Recycled cards (a state with
// the recycled bit 8) never count.
#pragma once

#include "core/prompt/IPrompt.h"
#include "model/cards.h"

#include <memory>
#include <string>

namespace params {

class ICardUserChooser
{
public:
    virtual ~ICardUserChooser() = default;
    //! The card the cashier chose of the list (the list's own record), or null on cancel.
    virtual const model::TCardUser *
    Choose(const model::TCardUserArray &cards, const std::string &operation, bool mustChoose) = 0;
};

//! The process's chooser (null withdraws it); it must outlive its use.
void RegisterCardUserChooser(ICardUserChooser *chooser);
//! The registered chooser, or null.
ICardUserChooser *RegisteredCardUserChooser();

//! The chosen card of the list, null on cancel. Raises "ICardUserChooser接口尚未实现！" when no
//! chooser is registered.
const model::TCardUser *
SelectCardUserFromList(const model::TCardUserArray &cards, const std::string &operation, bool mustChoose);

//! A copy of the phone's one card, or of the card chosen of several; null for none or cancel.
//! The card service's error passes through.
std::unique_ptr<model::TCardUser> SelectCardUserByPhone(const std::string &phone);

//! The member of the phone and one of its cards: false with "未查询到有效会员！" shown when no
//! member is found, false on cancel. True leaves `card` unchanged when the member has no card
//! left; otherwise `card` is a copy of the one card, of the first for "修改卡信息" and
//! "会员卡读券", or of the chosen one.
bool SelectMemberCardUser(const std::string &phone,
                          std::unique_ptr<model::TCardUser> &card,
                          const std::string &operation,
                          core::IPrompt &prompt);

} // namespace params
