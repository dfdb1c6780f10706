// The card settlement ("卡结账") of the sale screen: the open balance of an order paid from one
// stored-value member card, settled without the payment screen. One run identifies the card,
// puts the card and its member on the order, prices the order for the card (the card-dependent
// promotions and the card-payment discount of the calculation), works out what the card pays,
// deals with a short balance (deposit, partial payment, or stop), checks chip cards remotely,
// asks the card password and checks the coupons; then the card payment is added and the order
// goes through the settlement commit, whose card-debit service debits the card with what this
// run read. The card is debited only after the order is stored.
//
// PayByCard answers 1 (stored with its card payment; the order carries the stored payments),
// -1 (a card payment for part of the bill was added, nothing stored: the payment screen takes
// the rest) or 0 (nothing settled). After the commit the sale is never answered unsettled unless
// the stored order was reversed.
#pragma once

#include "checkout/cards/CardIdentification.h"
#include "checkout/cards/CardTenderCommon.h"
#include "checkout/ports/ICardTenderPorts.h"
#include "checkout/settle/SettlementCommit.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace calc {
class IOrderPromotions;
}
namespace model {
class TCardUser;
class TCardUserCheckResult;
class TCustomerDTO;
class TPosOrder;
} // namespace model

namespace checkout {

class ISpeechPrompt;
class TouchPaymentEntry;

//! The three progress texts of the settle.
inline constexpr const char *kCardSettleProgress = "正在进行卡结算";
inline constexpr const char *kCashSettleProgress = "正在进行现金结算";

struct CardSettlementParts
{
    SettlementParts Commit;
    //! The member-card screens' ports (card input, password, deposit, debit...).
    const TCardTenderPorts &Ports;
    //! The identification's reads; empty members take the till's own.
    CardIdentifyReads Reads = {};
    //! The card's member; empty: by phone for the chain card, else by card user number.
    std::function<std::unique_ptr<model::TCustomerDTO>(const model::TCardUser &card)> ReadMember =
        {};
    //! The remote check of a chip card; empty: the card service's.
    RemoteCardCheck RemoteCheck = {};
    //! The till goes offline after a dropped connection; empty: the session's flag.
    std::function<void(bool online)> SetOnline = {};
    //! The member's coupons offered for "储值卡"; empty: none offered.
    std::function<bool(model::TPosOrder &order)> CouponStep = {};
    //! The coupons against the card prices: 0 stop, 1 fine, 2 remove the coupon lines, 3 go on
    //! over the limit (it asks or tells on its own); empty: the calculation's payment check.
    std::function<int(model::TPosOrder &order, core::IPrompt &prompt)> CheckCardPayCoupons = {};
    //! The client a card refers to; empty: the till's own look-up.
    CardClientFinder FindClient = {};
    //! The order-level promotions the card may change; null: the calculation's own.
    calc::IOrderPromotions *Promotions = nullptr;
    //! The gift-card tender of a payment code that named no card user; empty: refused.
    std::function<std::optional<int>(
        model::TPosOrder &order, const std::string &code, bool version2)>
        GiftCardCode = {};
    //! The payment box shows the order again after a cancelled card input; empty: no box.
    std::function<void(const model::TPosOrder &order)> ReturnPaymentBox = {};
    //! The voice after the sale ("储值卡消费…"); null: none.
    ISpeechPrompt *Speech = nullptr;
    bool VoiceSpeak = false;
};

class CardSettlementFlow
{
public:
    CardSettlementFlow(CardSettlementParts parts, model::TPosOrder &order);

    //! One run; `medium` empty takes the configured medium. The restarts of the identification
    //! pass "电子卡" with the numbers.
    int
    PayByCard(const std::string &medium, const std::string &printedNum = {}, int cardUserNum = 0);

    //! The order as the commit stored it (after an answer of 1).
    const model::TPosOrder *Saved() const noexcept { return m_saved.get(); }

private:
    class Run;
    CardSettlementParts m_parts;
    model::TPosOrder &m_order;
    std::unique_ptr<model::TPosOrder> m_saved;
};

//! The sale screen's card settlement: the run, and the payment screen for the rest when the card
//! paid part of the bill. True when the order was settled; `order` is then the settled order.
bool PayByCardWithTouchPayment(CardSettlementParts parts,
                               TouchPaymentEntry &screen,
                               std::unique_ptr<model::TPosOrder> &order,
                               const std::string &medium);

//! The card medium of a card settlement through the member-card screens' choice; nullopt when
//! cancelled or when no choice is wired (the cashier told).
std::optional<std::string> ChooseCardStorage(const TCardTenderPorts &ports, core::IPrompt &prompt);

} // namespace checkout
