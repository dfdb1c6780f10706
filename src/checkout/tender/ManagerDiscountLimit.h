// How much discount money a user may give, and the chain of temporary authorisations that lets
// a larger discount through: shared by the manager discount and the quick cash screen's
// zero-out keys.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace core {
class IPrompt;
}
namespace model {
class TAppUser;
class TPosOrder;
} // namespace model
namespace params {
class IAuthorizer;
}

namespace checkout {

//! The "no limit" of a user without limits.
inline constexpr double kNoDiscountLimit = 2147483647;

//! The largest discount money of the user on `due`: UserMaxDiscount when set; else the part of
//! due below UserMaxDiscountRate (only a rate up to 1 after a new authorisation); 0 for a
//! negative limit; else no limit. A user without properties has no limit.
double UserDiscountLimitMoney(const model::TAppUser *user, double due, bool afterNewAuthorisation);
//! The lowest rate of the price the user may charge (0 to 1; 0 for a user without limits).
double UserMaxDiscountRate(const model::TAppUser *user);
//! The user's own rate permits `rate`: it is set, at most 1 and at most `rate`.
bool IsWithinUserDiscountRate(const model::TAppUser *user, double rate);

class ManagerDiscountLimit
{
public:
    //! `authorizer` null: the process's registered one.
    ManagerDiscountLimit(core::IPrompt &prompt, params::IAuthorizer *authorizer = nullptr);

    //! The right to discount ("经理折扣" "查询"), perhaps by an authorising user; false when
    //! refused (the refusal was shown).
    bool CheckRight();

    //! The money branch: true when `discount` on `due` is within the limit of the current limit
    //! user, or of the users that authorise it one after the other; false after the refusal was
    //! shown.
    bool AcceptMoney(double discount, double due);
    //! The rate branch: `discount` is the money that `rate` takes off `due`. Refused while the
    //! limit user's own rate is deeper than `rate` (RateTooDeep, with the rate texts), else
    //! accepted when the money is within the limit or the user's rate permits it.
    bool AcceptRate(double discount, double due, double rate);

    //! The name of the last authorising user (empty when the cashier's own right sufficed).
    const std::string &AuthorName() const noexcept { return m_authorName; }

private:
    //! Asks further users while `accepted` (given the limit money) fails; `rateTexts` chooses the
    //! rate texts over the money texts for the current user (null: money texts).
    bool AcceptWith(double due,
                    const std::function<bool(double limit)> &accepted,
                    const std::function<bool()> &rateTexts);

    core::IPrompt &m_prompt;
    params::IAuthorizer *m_authorizer;
    std::shared_ptr<const model::TAppUser> m_limitUser;
    std::string m_authorName;
};

//! Applies an accepted manager discount: OrderMgrDiscountMoney := the discount to the fen, and,
//! when not zero, the operation log "经理折扣" and the information log "订单[%s]经理折扣：%.2f".
void ApplyManagerDiscount(model::TPosOrder &order, double discount, const std::string &authorName);

} // namespace checkout
