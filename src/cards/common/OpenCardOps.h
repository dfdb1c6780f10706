// The gate of a card screen's key before it takes money for a card or a member: an earlier
// operation of the same kind for the same card (or member) that is still open (its payment never
// learnt, or its booking at the centre not confirmed) is read back first, under its own numbers,
// by its kind's resolver; while it stays open the key takes nothing, and the cashier is told its
// number and amount.
#pragma once

#include <functional>
#include <string>

namespace core {
class IPrompt;
}
namespace params {
class TMoneyJournal;
struct TMoneyEntry;
} // namespace params

namespace cards {

//! An earlier operation the gate's read-back completed: the key that found it takes nothing, and
//! its screen, whose operation is now done, closes.
struct TEarlierCompleted
{
    //! What the cashier is told of it (the entry as its read-back completed it, its amount as
    //! "金额[20.00]"); empty: "…已核实登记完成，请重新读卡确认后再操作！".
    std::function<std::string(const params::TMoneyEntry &entry, const std::string &amount)> Told;
    //! Set when the gate completed one.
    bool Done = false;
};

//! True when no operation of `kind` that `mine` picks is left open (after its read-back); false
//! with `whose` ("此卡", "此会员"), `what` ("续卡", "换卡", "付费会员") and the open one's number
//! and amount told, `completed` (may be null) set when its read-back completed it.
bool SettleOpenOps(const params::TMoneyJournal *journal, const std::string &kind,
                   const std::function<bool(const params::TMoneyEntry &)> &mine, core::IPrompt &prompt,
                   const std::string &whose, const std::string &what, TEarlierCompleted *completed = nullptr);

//! The same for the operations of one card user.
bool SettleOpenCardOps(const params::TMoneyJournal *journal, const std::string &kind, int cardUserNum,
                       core::IPrompt &prompt, const std::string &what, TEarlierCompleted *completed = nullptr);

} // namespace cards
