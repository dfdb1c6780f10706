// The message centre on the running till: its frame (registered at start) gets the board of
// the host, the logged-in user and the cached lists, the message windows and pickers; the
// messages tile shows it, its exit brings the tiles back, and the host's message board (the
// answer from the reader or the unread pager) opens its compose page.
#pragma once

#include "core/TDateTime.h"

#include <memory>

namespace core {
class IPrompt;
}

namespace shell {

class TAppContext;
class THostServices;
class TMainWindowModel;

//! Fills the registered centre frame and the messages tile's entry for `window`.
void WireMessageCentre(TMainWindowModel &window, THostServices *host, TAppContext &context, core::IPrompt *prompt,
                       std::shared_ptr<const core::IClock> clock);
//! Withdraws what WireMessageCentre connected (the window goes away).
void UnwireMessageCentre(TAppContext &context, THostServices *host);

} // namespace shell
