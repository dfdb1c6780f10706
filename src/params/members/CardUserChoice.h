// Picking one member card out of several: the chooser port the card dialogs fill (the member
// rules never show a window themselves) and the three routines that find a phone's or a
// member's cards and decide whether a choice is needed at all. Recycled cards (a state with
// the recycled bit 8) never count.
#pragma once

#include "core/prompt/IPrompt.h"
#include "model/cards.h"
#include "model/memberdto.h"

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

//! The card of a phone: for "会员卡折扣" with DownlaodCardUser from the local card users, else
//! from the card service. Recycled cards never count; none gives null, one a copy of it;
//! several raise "相同手机号码存在多张会员卡，请先核实！" when an operation is named, else give a
//! copy of the first. The service's error passes through.
std::unique_ptr<model::TCardUser> FindCardUserByPhone(const std::string &phone, const std::string &operation);

//! Picking one member of several whose phones end alike: the port the member-choice dialog
//! ("会员卡客户选择") fills.
class ICustomerChooser
{
public:
    virtual ~ICustomerChooser() = default;
    //! The member chosen (the list's own record), or null on cancel.
    virtual const model::TCustomerDTO *Choose(const std::vector<std::unique_ptr<model::TCustomerDTO>> &members) = 0;
};

//! The process's member chooser (null withdraws it); it must outlive its use.
void RegisterCustomerChooser(ICustomerChooser *chooser);

//! The member of a phone suffix: a failing read counts as none; none leaves `member` null, one
//! is taken, several are offered to the registered chooser. False only when the choice was
//! cancelled; raises "ICustomerChooser接口尚未实现！" when several need a choice and no chooser
//! is registered.
bool SelectCustomerFromList(const std::string &phoneSuffix, std::unique_ptr<model::TCustomerDTO> &member);

} // namespace params
