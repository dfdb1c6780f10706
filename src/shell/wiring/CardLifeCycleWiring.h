// The card life-cycle screens over the till: recycle, renewal, the lost-card screen with its
// replacement, and the paid reissue of a physical card, each on the till's reader, journal,
// drawer, online payments and member centre that the card screens share.
#pragma once

#include "cards/iccard/IcCardRoutines.h"
#include "model/cards.h"
#include "params/members/CardScreens.h"

#include <functional>
#include <memory>
#include <string>

namespace core {
class IDispatcher;
class IPrompt;
class IScheduler;
} // namespace core
namespace cards {
class ICardDrawer;
class ICardOnlinePayments;
} // namespace cards

namespace shell {

struct TCardLifeCycleTill
{
    core::IPrompt *Prompt = nullptr;
    cards::IcCardParts Ic;
    bool IcCards = false;
    //! The main window runs in card mode (Config.xml's CenterCardMode).
    bool CardMode = false;
    std::string DefaultMedium;
    cards::ICardDrawer *Drawer = nullptr;
    cards::ICardOnlinePayments *OnlinePayments = nullptr;
    core::IScheduler *Scheduler = nullptr;
    core::IDispatcher *Dispatcher = nullptr;
    std::function<bool(std::unique_ptr<model::TCardUser> &card, const std::string &operation)> InputCardUser;
    //! The member detail screen of a card user; empty: not on this till.
    std::function<void(const model::TCardUser &card)> ShowCardUserDetail;
};

bool ShowTillCardRevokeForm(const TCardLifeCycleTill &till);
bool ShowTillRelatCardForm(const TCardLifeCycleTill &till, const params::TCardScreenArgs &args);
bool ShowTillReplaceCardForm(const TCardLifeCycleTill &till);
bool ShowTillReissueCardForm(const TCardLifeCycleTill &till, const params::TCardScreenArgs &args);

} // namespace shell
