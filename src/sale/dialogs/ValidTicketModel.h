// The check of one sent coupon before the sale screen takes it as a payment ("消费券验证"): the
// cashier types its number and face value; the coupon is read from the business server and its
// value, dates, state, branch, type and password are checked in that order. A coupon password
// may be guessed three times per check.
#pragma once

#include "model/promotions.h"
#include "params/coupons/TicketParams.h"

#include <functional>
#include <memory>
#include <string>

namespace core {
class IClock;
class IPrompt;
}

namespace sale {

struct TValidTicketEnv
{
    core::IPrompt *Prompt = nullptr;
    //! Null: the wall clock.
    const core::IClock *Clock = nullptr;
    std::string BookCode;
    int BranchNum = 0;
    //! The coupon of the number; null when the server has none; raises on a failed call. By
    //! default the business server's read.
    std::function<std::unique_ptr<model::TTicketSendDetail>(const std::string &number)> ReadCoupon;
    //! The coupon type of the name; by default the cached coupon parameters.
    std::function<params::TicketParamPtr(const std::string &name)> FindType;
    //! The coupon applies to this branch; by default the coupon's branch rules.
    std::function<bool(const model::TTicketSendDetail &coupon)> ForThisBranch;
};

class TValidTicketModel
{
public:
    static constexpr const char *kCaption = "消费券验证";
    static constexpr int kPasswordTries = 3;

    enum class TState { Open, Passed, Ended };

    explicit TValidTicketModel(TValidTicketEnv env);
    ~TValidTicketModel();

    std::string Number;
    double Value = 0;
    //! The refusal shown in place ("" while hidden).
    const std::string &Tips() const { return m_tips; }

    //! Runs the checks; the dialog closes when the state is no longer Open.
    TState Ok();
    TState State() const { return m_state; }

    //! The coupon and its type once passed; the coupon is the caller's to keep.
    std::unique_ptr<model::TTicketSendDetail> TakeCoupon() { return std::move(m_coupon); }
    const params::TicketParamPtr &Type() const { return m_type; }

private:
    bool Refuse(const std::string &text);
    bool PasswordMatches(const model::TTicketSendDetail &coupon);

    TValidTicketEnv m_env;
    std::string m_tips;
    TState m_state = TState::Open;
    int m_wrongPasswords = 0;
    std::unique_ptr<model::TTicketSendDetail> m_coupon;
    params::TicketParamPtr m_type;
};

//! The coupon type of a name among the cached coupon parameters.
std::function<params::TicketParamPtr(const std::string &name)> CachedCouponType();
//! The coupon's own branch rules for the branch.
std::function<bool(const model::TTicketSendDetail &coupon)> CouponBranchRule(int branchNum);

//! Equal texts, compared in time that does not depend on where they differ.
bool SameSecret(const std::string &a, const std::string &b);

} // namespace sale
