// Limited-quantity promotions: special prices with a total limit and over-amount rewards with a
// total or branch limit. The till keeps their sold counts as the business server last gave
// them; the special-price rules ask before they apply one, and after a sale the cashier is told
// how many uses are left or that one is sold out (once per run).
#pragma once

#include "services/retail/PolicyAction.h"

#include <optional>
#include <string>
#include <unordered_set>

namespace calc {

class TCalcSession;

inline constexpr const char *kLimitedSpecialPrice = "促销特价";
inline constexpr const char *kLimitedMoneyReward = "超额奖励";

class TLimitedPromotions
{
public:
    explicit TLimitedPromotions(TCalcSession &session);

    //! Rebuilds the list from the cached limited promotions and the server's sold counts; the
    //! server is asked only when there are any (otherwise the list stays as it was). After a
    //! failure the list is absent, so every limit counts as reached until a load succeeds.
    void LoadLimitedPromotions();
    //! The notices after a sale, one a line; empty when there is none.
    std::string GetLimitedPromotionNotice();
    //! The last entry of that number and kind; null when none.
    const services::TPolicyAction *FindLimitedPromotion(const std::string &no, const std::string &kind);
    //! True when the promotion may not be applied: not in the list, or sold up to the limit.
    bool IsPromotionLimitReached(const std::string &no, const std::string &kind, int limit);
    //! Drops the list (after a paid order with promotions), to be loaded again.
    void Free() { m_list.reset(); }
    bool HasList() const { return m_list.has_value(); }

private:
    services::TPolicyActionList &List();

    TCalcSession &m_session;
    std::optional<services::TPolicyActionList> m_list;
    std::unordered_set<std::string> m_announced;
};

} // namespace calc
