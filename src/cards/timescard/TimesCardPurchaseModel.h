// The sale of a times card to a member ("次卡购买") without its widgets: the card types the
// member centre lets the till sell, the tenders, the member with the number of cards they hold,
// and F2, which checks the sale terms again, reserves one card in the type's stock, takes the
// money, books the sale at the centre and keeps the local log ("次卡购买"). No receipt, no drawer.
//
// A sale paid online keeps its stock reservation and its pay number in the card journal: a
// booking that fails afterwards is tried again, then left pending for the next F2 (also of a
// screen opened later for the same member) or the journal's resolver, and never paid again;
// the reservation is given back only when nothing was paid. Whether a lost booking reached the
// centre is read back from the member's cards of the type: one the member did not hold before
// the first try is the sale.
#pragma once

#include "model/cards.h"
#include "model/memberdto.h"
#include "params/members/CardOpResolvers.h"
#include "services/json/member/ExchangeCardJson.h"
#include "services/jsonrpc/PeerOutcome.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {
class IClock;
class IPrompt;
} // namespace core
namespace params {
class ISessionState;
class TMoneyJournal;
struct TMoneyEntry;
enum class TMoneyResolution;
} // namespace params
namespace platform {
class ISleeper;
}
namespace services::rpc {
class IMemberRpcService;
}

namespace cards {

inline constexpr const char *kOnlineTender = "线上结算";
//! The journal kind of a paid times-card sale still to be booked.
inline constexpr const char *kTimesCardJournalKind = "timesCard";

//! What an online payment of the sale answered: its outcome (done, with the pay number and the
//! money received, where the channel gives it, as its proof; refused: nothing was taken, a
//! cancelled code entry included; unknown: the money may be taken), and whether the payment has
//! told the cashier of a failure itself.
struct TimesCardPayResult
{
    services::TPeerOutcome Outcome = services::TPeerOutcome::Refused("");
    bool Told = false;
    //! The tender the customer's code named ("微信", "支付宝", ...): written to the log and the
    //! booking in place of "线上结算"; empty when no code was read.
    std::string PayTypeName;
};

struct TimesCardPurchaseParts
{
    core::IPrompt *Prompt = nullptr;
    const core::IClock *Clock = nullptr;
    params::ISessionState *Session = nullptr;
    services::rpc::IMemberRpcService *Member = nullptr;
    //! Null: no journal (a paid sale left unbooked then lives only as long as the screen).
    const params::TMoneyJournal *Journal = nullptr;
    //! The pauses between the booking's tries; null: none.
    platform::ISleeper *Sleeper = nullptr;
    //! The tenders after "线上结算": the configured ones for cards; "现金" and "银联卡" first when
    //! they may be used for cards.
    bool CashUsable = true;
    bool BankCardUsable = true;
    std::vector<std::string> OtherTenders;
    //! The aggregated payment's "ExchangeCardSaleToCenterAccount": online sales are booked to
    //! account branch 99.
    bool SaleToCenterAccount = false;
    //! The online-state check before a sale; empty: online.
    std::function<bool()> CheckOnline;
    //! The next number of the member card logs.
    std::function<std::string()> NextLogNumber;
    //! The online payment of the numbered log's money (may raise); `calling` gets the pay
    //! number before the payment starts.
    std::function<TimesCardPayResult(const model::TVipCardUserLog &log,
                                     const std::function<void(const std::string &payNo)> &calling)>
        PayOnline;
    //! The local store of the log (may raise).
    std::function<void(const model::TVipCardUserLog &log)> SaveLog;
    //! The member's level rank and name for the log; none: not known.
    int LevelRank = 0;
    std::string LevelName;
    //! The list choice of the "..." buttons; empty: none.
    std::function<std::optional<std::size_t>(const std::vector<std::string> &items)> SelectComboItem;
};

class TimesCardPurchaseModel
{
public:
    static constexpr const char *kCaption = "次卡购买";

    TimesCardPurchaseModel(TimesCardPurchaseParts parts, std::unique_ptr<model::TCustomerDTO> member);

    //! The types and the member's card count.
    void Show();
    const std::vector<services::json::TExchangeCardType> &Types() const { return m_types; }
    const std::vector<std::string> &Tenders() const { return m_tenders; }
    int EnabledCards() const { return m_enabledCards; }
    void ChooseType(std::size_t index);
    void ChooseTender(std::size_t index);
    std::optional<std::size_t> ChosenType() const { return m_type; }
    std::optional<std::size_t> ChosenTender() const { return m_tender; }
    //! The "..." of the types: the list read again, then chosen from; of the tenders: chosen.
    void PickType();
    void PickTender();
    //! The shown values of the chosen type: channels, exchanges, expiry, price.
    std::vector<std::string> TypeCells() const;
    const model::TCustomerDTO &Member() const { return *m_member; }
    const std::string &LevelName() const { return m_parts.LevelName; }

    //! F2: true when the card was sold (the screen closes with OK). `closeCancel` is set when
    //! the screen closes with cancel (an unpaid online payment).
    bool Deliver(bool &closeCancel);
    bool Busy() const { return m_busy; }
    bool DeliverEnabled() const { return m_deliverEnabled; }
    //! A paid sale whose booking is still open: F2 books it and is never paid again.
    bool PendingBooking() const { return m_pending != nullptr; }

    struct Pending;
    ~TimesCardPurchaseModel();
    TimesCardPurchaseModel(TimesCardPurchaseModel &&) noexcept;

private:
    bool CheckTerms(const services::json::TExchangeCardType &fresh) const;
    void Release(const std::string &typeId);
    bool BookCash(std::unique_ptr<Pending> pending);
    bool BookPending();
    void SaveBooked(const params::TMoneyEntry &entry, const params::TMoneyJournal *journal);
    void LoadJournalled();

    TimesCardPurchaseParts m_parts;
    std::unique_ptr<model::TCustomerDTO> m_member;
    std::vector<services::json::TExchangeCardType> m_types;
    std::vector<std::string> m_tenders;
    std::optional<std::size_t> m_type;
    std::optional<std::size_t> m_tender;
    int m_enabledCards = 0;
    bool m_busy = false;
    bool m_deliverEnabled = true;
    //! A paid sale whose booking is still to be made.
    std::unique_ptr<Pending> m_pending;
};

//! Books a journal entry of a paid sale that a closed screen left: the centre's card read back,
//! else the sale sent again under its bill number, then the local log; Done once both hold,
//! Pending while the centre cannot be reached or refuses. A sale whose online payment was never
//! learnt is first read back through `readBackPayment` (none: it stays open).
params::TMoneyResolution ResolveTimesCardEntry(params::TMoneyEntry &entry, const params::TMoneyJournal &journal,
                                                services::rpc::IMemberRpcService &centre,
                                                const std::function<void(const model::TVipCardUserLog &log)> &saveLog,
                                                const params::TPaymentReadBack &readBackPayment = {});

} // namespace cards
