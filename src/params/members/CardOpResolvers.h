// The resolvers of the card journal's deposits, reversed deposits and card payments: each
// reads the centre back by the record's own number and completes only the steps still
// missing, posting to the centre only when the read answered and holds no equal record. The
// IC card write is the card screen's (the card must be on the reader): an entry that still
// needs it stays pending for that screen.
#pragma once

#include "params/money/MoneyJournal.h"

#include <functional>
#include <memory>

namespace services {
class ICardDepositService;
class ICardConsumeService;
class ITicketSendService;
} // namespace services
namespace model {
class TRelatCard;
class TReplaceCard;
}
namespace services::rpc {
class IMemberRpcService;
}

namespace params {

struct TCardOpServices
{
    std::function<std::unique_ptr<services::rpc::IMemberRpcService>()> Members;
    std::function<std::shared_ptr<services::ICardDepositService>()> Deposits;
    std::function<std::shared_ptr<services::ICardConsumeService>()> Consumes;
    //! Stores the coupon an exchange deposit issued (its second record); null: none is kept.
    std::function<std::shared_ptr<services::ITicketSendService>()> TicketSends;
    //! Keeps the centre's copy of a renewal at the till (local-data tills); null: not kept.
    std::function<void(const model::TRelatCard &renewal)> StoreRenewal;
    //! Keeps the centre's copy of a replacement at the till (local-data tills); null: not kept.
    std::function<void(const model::TReplaceCard &replacement)> StoreReplacement;
};

//! A deposit (its record a TCardDeposit); a reversed deposit is resolved the same way, the
//! reversal being a deposit of its own number.
TMoneyResolver CardDepositResolver(TCardOpServices services);
//! A card payment (its record a TCardConsume), read back by its bill number.
TMoneyResolver CardConsumeResolver(TCardOpServices services);

//! A renewal (its record a TRelatCard), read back by its number among the card user's renewals.
TMoneyResolver CardRenewalResolver(TCardOpServices services);

//! A replacement or reissue (its record a TReplaceCard), read back by its number among the card
//! user's replacements.
TMoneyResolver CardReplaceResolver(TCardOpServices services);

//! Registers the resolvers.
void RegisterCardOpResolvers(const TCardOpServices &services);
//! The services of the till: the member centre's client, the local card services.
TCardOpServices TillCardOpServices();

} // namespace params
