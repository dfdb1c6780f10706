// Once-per-member promotions: the tills of every branch share, through the retail POS server's
// cache, which member has used such a promotion. This part forms the keys, answers whether a
// key is used (remembering answers in two bounded lists, so a known key is not asked again),
// writes the keys of a paid order with the lifetime its repetition gives, deletes them when
// the order is refunded, and uploads the member item limits of special prices. A once test or
// a save without a member key neither reads nor writes the cache: the test answers "used".
#pragma once

#include "calc/promotions/Applicability.h"
#include "model/sales.h"

#include <cstdint>
#include <string>
#include <unordered_set>

namespace calc {

class TCalcSession;

//! "KIVPOS-<kind>-<policy>-<member>".
std::string MemberOnceKey(std::string_view kind, std::string_view policyNo, std::string_view member);
//! "KIVPOS-PolicyPromotion-<policy>-<customer>-ItemLimit".
std::string MemberItemLimitKey(std::string_view policyNo, std::string_view customerId);

//! Seconds from now to the end of the last day a used key must live (the time-slot's own end),
//! by the family's repetition rule; the daily, monthly and yearly rules log their reckoning.
int UsedKeyLifetime(const TPolicyTerms &terms, core::TDateTime now);
//! The lifetime of a member item-limit text: to the end of the day of the date to, or for a
//! daily repetition by the daily rule.
int ItemLimitLifetime(const model::TPolicyPromotion &policy, core::TDateTime now);

//! The amount of the item and grade in an item-limit text ({"list":[{"itemNum","itemGradeNum",
//! "amount"}]}); 0 for an empty or unreadable text or no entry.
double GetPolicyItemAmount(const std::string &json, int itemNum, std::int64_t gradeNum);
//! The text with the order's special-price lines of the policy added (returns taken off), each
//! amount capped at the limit and none below 0; empty when the text holds no readable list.
std::string MergePolicyItemAmounts(const std::string &policyNo,
                                   const std::string &json,
                                   const model::TPosOrder &order,
                                   double limit);

class TMemberOncePromotions
{
public:
    explicit TMemberOncePromotions(TCalcSession &session);

    //! The customer key when there is a customer id, else the card key; without either the
    //! answer is "used" and nothing is asked.
    bool IsMemberOncePromotionUsed(std::string_view kind,
                                   const std::string &policyNo,
                                   const std::string &cardUserText,
                                   const std::string &customerId);
    //! After the order is paid. Never raises.
    void SaveMemberOncePromotionKeys(const model::TPosOrder &order);
    //! When a paid order is refunded or reverse-settled (time-slot keys stay). Never raises.
    void DeleteMemberOncePromotionKeys(const model::TPosOrder &order);

    bool IsKnownUsed(const std::string &key) const { return m_used.count(key) != 0; }
    bool IsKnownNotUsed(const std::string &key) const { return m_notUsed.count(key) != 0; }

private:
    void Remember(std::unordered_set<std::string> &list, const std::string &key);
    void SetRemote(const std::string &key, const std::string &value, int lifetime);

    TCalcSession &m_session;
    std::unordered_set<std::string> m_used;
    std::unordered_set<std::string> m_notUsed;
};

} // namespace calc
