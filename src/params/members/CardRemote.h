// The card remote routines of the member rules: the card service's look-ups (each with its
// start and finish line) and the one cached card user the card screens read from the member
// centre's card cache. A cloud check that refuses a card drops that cached card user, so the
// next read goes to the server. The cached card user may be touched by the point jobs beside
// the user-interface thread, so it is kept under a mutex.
#pragma once

#include "model/cards.h"

#include <functional>
#include <memory>
#include <string>

namespace services::rpc {
class ICardRemoteRpcService;
}

namespace params {

using TCardRemoteCreator = std::function<std::unique_ptr<services::rpc::ICardRemoteRpcService>()>;

//! The card service the routines use (null: the client over the host's callers).
void RegisterCardRemoteService(TCardRemoteCreator creator);

//! One pass over the user-interface messages that are waiting, run when a look-up has finished
//! (also after its error), so that the screen repaints while cards are read one after another.
//! Null: none (a till without a message loop).
void RegisterCardRemoteMessagePump(std::function<void()> pump);

//! The cards of a phone ("CardJsonRPC.findCardsByPhoneV2"), never null; the service's error
//! passes through. Ends with the message pump.
std::unique_ptr<model::TCardUserArray> RemoteFindCardUsersByPhone(const std::string &phone);

//! One card user read from the card service ("CardJsonRPC.readCardV2"); null when the server
//! has none. The note only goes into the start and finish lines. The service's error passes
//! through; ends with the message pump.
std::unique_ptr<model::TCardUser> RemoteReadCardUser(int cardUserNum, const std::string &note);
//! The server's check of a card user before it is used; never null. The error passes through.
std::unique_ptr<model::TCardUserCheckResult> RemoteCheckCardUser(const model::TCardUser &card);
//! The cards of a printed number in the tenant's book, never null; the error passes through.
std::unique_ptr<model::TCardUserArray> RemoteFindCardUsersByPrintedNum(const std::string &bookCode,
                                                                       const std::string &printedNum);
//! The member centre's cached copy of a card user: the kept copy when it has that number (no
//! call), else read and kept in its place. Never raises: an error is logged and answers null.
std::unique_ptr<model::TCardUser> RemoteReadMemcacheCardUser(int cardUserNum);

//! Keeps a copy as the cached card user.
void KeepMemcacheCardUser(const model::TCardUser &card);
//! A copy of the cached card user when it has that number; null otherwise.
std::unique_ptr<model::TCardUser> CachedMemcacheCardUser(int cardUserNum);
//! Forgets the cached card user.
void DropMemcacheCardUser();

} // namespace params
