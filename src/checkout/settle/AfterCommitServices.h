// The services that run after a sale is stored: card debits, coupon write-offs, point and
// wallet postings, earned coupons, labels, the upload and the reports. Each has one slot under
// its own name, in the order the settlement runs them; the subsystem that owns the service
// registers its call in the shell's wiring. A slot knows whether the order needs it, whether
// it moves money or points, and whether it may run a second time for the same order (the
// recovery repeats an interrupted service only when it may).
//
// A slot nobody registered: when it moves money or points and the order needs it, the settle
// refuses before anything is stored; otherwise it is skipped with one WARN line.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace core {
class IPrompt;
}
namespace model {
class TCardUser;
class TPosOrder;
} // namespace model
namespace platform {
struct TCardData;
}

namespace checkout {

//! The service names, as the slots and the journal know them.
namespace service {
inline constexpr const char *DeductGiftCardPayments = "DeductGiftCardPayments";
inline constexpr const char *WriteOffOrderCoupons = "WriteOffOrderCoupons";
inline constexpr const char *ReportSettledOrderToPaymentBox = "ReportSettledOrderToPaymentBox";
inline constexpr const char *ReportOrderAiItems = "ReportOrderAiItems";
inline constexpr const char *ShowCardConsumeForm = "ShowCardConsumeForm";
inline constexpr const char *SaveQzqzCardConsumes = "SaveQzqzCardConsumes";
//! The gold beans of an unpaid "金豆" tender, taken at the partner platform.
inline constexpr const char *PayJdBeans = "PayJdBeans";
inline constexpr const char *SendConsumeMarketTickets = "SendConsumeMarketTickets";
inline constexpr const char *RemoteSetCustomerEnableCoinWallet = "RemoteSetCustomerEnableCoinWallet";
inline constexpr const char *PostOrderPointPayments = "PostOrderPointPayments";
inline constexpr const char *PostOrderCoinWallet = "PostOrderCoinWallet";
inline constexpr const char *PrintOrderItemLabels = "PrintOrderItemLabels";
inline constexpr const char *ReadCustomerPointBalance = "ReadCustomerPointBalance";
inline constexpr const char *PostOrderPointsToCustomer = "PostOrderPointsToCustomer";
inline constexpr const char *StartPosOrderUpload = "StartPosOrderUpload";
} // namespace service

//! The checks before the commit that other subsystems register.
namespace precheck {
inline constexpr const char *CheckOrderCouponsRemote = "CheckOrderCouponsRemote";
inline constexpr const char *CheckOrderPointBalance = "CheckOrderPointBalance";
} // namespace precheck

//! The card a card settlement read before the commit, for the debit of its stored-value
//! payment: the card user, the chip card's data (null for magnetic and electronic cards) and the
//! medium the card was worked on.
struct SettleCardDebit
{
    std::shared_ptr<const model::TCardUser> CardUser;
    std::shared_ptr<const platform::TCardData> CardData;
    std::string Medium;
};

//! What a service is given.
struct AfterCommitCall
{
    //! The order as stored; services may complete it for the receipt (points, balances).
    model::TPosOrder &Saved;
    //! The checkout's own order (its card points before the sale); null in the recovery.
    model::TPosOrder *CheckoutOrder;
    core::IPrompt &Prompt;
    //! The cashier chose to switch the member's wallet on.
    bool StoreChangeToWallet = false;
    //! Run by the recovery after a restart.
    bool Recovery = false;
    //! The coupon write-off's answer: whether the receipt may be printed.
    bool PrintAllowed = true;
    //! The card the card settlement read (null elsewhere and in the recovery).
    const SettleCardDebit *CardDebit = nullptr;
};

enum class SlotOutcome {
    Done,
    Failed,   //!< the service did not complete; the sale stands
    Reversed, //!< the service reversed the stored order itself (a failed card debit)
};

struct SlotResult
{
    SlotOutcome Outcome = SlotOutcome::Done;
    std::string Message;
    //! The message is the cashier's text as it stands (not wrapped in the slot's failure text).
    bool MessageAsIs = false;
    //! The service told the cashier itself: the message is only kept among the warnings.
    bool MessageShown = false;
};

using SlotRun = std::function<SlotResult(AfterCommitCall &call)>;
using SlotNeeds = std::function<bool(const model::TPosOrder &order)>;
using PreCommitCheck = std::function<bool(model::TPosOrder &order, core::IPrompt &prompt)>;
//! Whether a registered service can run now (its ports may be filled after the wiring).
using SlotReady = std::function<bool()>;

struct AfterCommitSlot
{
    std::string Name;
    //! How the refusal names it to the cashier.
    std::string Label;
    bool MovesMoneyOrPoints = false;
    bool Repeatable = false;
    SlotNeeds Needs;
    //! Empty until the owning subsystem registers it.
    SlotRun Run;
    //! Empty: ready whenever registered.
    SlotReady Ready;

    bool IsNeededBy(const model::TPosOrder &order) const { return !Needs || Needs(order); }
    //! Registered, and its ports are there: a slot not ready counts as not registered.
    bool CanRun() const { return Run && (!Ready || Ready()); }
};

class AfterCommitServices
{
public:
    //! Every slot, in the order the settlement runs them, none registered.
    AfterCommitServices();

    //! Registers the service's call; `needs` (when given) replaces the slot's own rule.
    //! Raises core::Exception for a name no slot has.
    void Register(const std::string &name, SlotRun run, bool repeatable, SlotNeeds needs = {});
    //! As Register; the slot runs only while `ready` answers true.
    void RegisterWhenReady(const std::string &name, SlotRun run, bool repeatable, SlotReady ready);
    void RegisterCheck(const std::string &name, PreCommitCheck check);

    const std::vector<AfterCommitSlot> &Slots() const { return m_slots; }
    const AfterCommitSlot *Find(const std::string &name) const;
    bool IsRegistered(const std::string &name) const;
    //! Null while not registered.
    const PreCommitCheck *FindCheck(const std::string &name) const;

    //! The label of the first service or check the order needs and nobody registered, when it
    //! moves money or points; empty when the order can be settled.
    std::string MissingServiceFor(const model::TPosOrder &order) const;
    //! True the first time a slot nobody registered is skipped (it is then named once).
    bool FirstSkipOf(const std::string &name) const;

private:
    AfterCommitSlot &Slot(const std::string &name);

    std::vector<AfterCommitSlot> m_slots;
    struct Check
    {
        std::string Name;
        std::string Label;
        SlotNeeds Needs;
        PreCommitCheck Run;
    };
    std::vector<Check> m_checks;
    mutable std::mutex m_skippedLock;
    mutable std::set<std::string> m_skipped;
};

} // namespace checkout
