// The coin wallet's movements of a settled order: the member's wallet payments and the change
// stored into the wallet, each posted to the member centre (which answers the detail's
// identifier) and kept as the till's own card change. A reverse-settlement posts them again
// with the opposite signs.
//
// A movement is posted to the member centre at most once: when the post succeeded and only
// the local save failed, only the save is tried again (two more times, 500 ms apart), so the
// member is never credited twice. A movement whose post failed for good is still kept, as a
// card change not yet sent, and logged at ERROR with the order number.
#pragma once

#include "params/money/MoneyJournal.h"

#include "core/TDateTime.h"
#include "model/cards.h"
#include "model/sales.h"

#include <chrono>
#include <functional>
#include <string>

namespace services::rpc {
class IMemberRpcService;
}

namespace params {

struct CoinWalletPorts
{
    services::rpc::IMemberRpcService &Members;
    //! The card deposit service's save of a card change.
    std::function<void(const model::TCardChange &change)> SaveCardChange;
    std::string MachineId;
    const core::IClock &Clock;
    //! The wait between two attempts.
    std::function<void(std::chrono::milliseconds delay)> Sleep;
    //! Where a movement is journalled under its bill number while it goes out; one whose post
    //! ended without proof stays there, named at the login, and is never posted again by itself.
    //! Null: the journal of the program folder.
    const TMoneyJournal *Journal = nullptr;
};

//! The journal kind of a wallet movement ("<bill number>-<INCREASE|DECREASE>").
inline constexpr const char *kCoinWalletJournalKind = "coinWallet";

//! Posts the order's wallet movements (`reverse`: those of a reverse-settlement) and raises
//! `CardChangeBalance` by each posted movement's money. A post is tried again only after the
//! centre's proven refusal; one whose reply proves nothing is never sent again unread. Nothing unless the card parameters keep
//! the wallet with the member and the order has one. Failures are logged, never raised.
void PostOrderCoinWallet(model::TPosOrder &order, bool reverse, const CoinWalletPorts &ports);

} // namespace params
