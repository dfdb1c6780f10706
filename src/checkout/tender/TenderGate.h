// What every tender key of the payment screen checks before its dialog, and the payment it
// prepares. The gate returns the refusal instead of showing it, so the key decides how: the
// once-only refusal is a tip, the others a message; the practice and coupon checks have shown
// their own message already. A tender list names a tender's reference as ShownTenderReference says.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace core {
class IPrompt;
}
namespace model {
class TPayment;
class TPosOrder;
} // namespace model

namespace checkout {

//! The checks of one key, run in this order when set.
struct TenderChecks
{
    bool Practice = false;
    bool Coupons = true;
    bool OnceOnly = false;
    bool CashLast = false;
};

struct TenderRefusal
{
    enum class Kind {
        //! Already shown by the check itself (practice mode, a coupon refusing the tender).
        Shown,
        //! Shown as the till's tip.
        Tip,
        //! Shown as a message.
        Message,
    };
    Kind How = Kind::Message;
    std::string Text;
};

//! Nothing when the tender `name` may be added to the order now.
std::optional<TenderRefusal>
CheckTenderGate(const model::TPosOrder &order, const std::string &name, const TenderChecks &checks,
                core::IPrompt &prompt);

//! Shows a refusal the way its kind asks.
void ShowTenderRefusal(const TenderRefusal &refusal, core::IPrompt &prompt);

//! A new payment of the active shift: book, branch, business day and shift number.
std::unique_ptr<model::TPayment> PreparePayment();

//! What a tender list shows as the tender's reference ("参考单据号"): its bill number, but for a
//! points tender ("积分消费"), whose bill number is the member's id for its posting, the printed
//! number of its card where the order's member card is that card (`cardShown` first: the card the
//! screen read for it); its bill number otherwise.
std::string ShownTenderReference(const model::TPayment &payment, const model::TPosOrder &order,
                                 const std::string &cardShown = {});

//! The text of an amount edit as a number; nothing when it is not one.
std::optional<double> ParseAmount(const std::string &text);
//! The amount has at most two decimals (it equals itself rounded half-up to the fen).
bool HasAtMostTwoDecimals(double amount);

} // namespace checkout
