// Special prices ("促销特价") and the look-ups other screens make on the special-price and
// over-quantity lists: the special price of an item for a member, whether an item has a
// running special price, the members-only promotion of a card type, the label-scale price,
// even-number items, the per-bill limits, the quantities of an order by promotion kind and the
// over-quantity detail of a line. Plain functions over the cached lists, which they never
// change; each takes "now" once. They ask the lists' indexes for the candidates and test only
// those, in list order, so they answer as a walk over the whole list would; with the session's
// switch off they walk (the reference the tests and benchmarks compare with).
#pragma once

#include "calc/promotions/Applicability.h"
#include "calc/promotions/SpecialPriceIndex.h"
#include "model/items.h"
#include "model/promotions.h"
#include "model/sales.h"

#include <cstdint>
#include <string>

namespace calc {

//! The special price of an item and grade for the member (a customer id or a card user number
//! given), the first applicable policy of the cached list winning; the regular price and an
//! empty policy number when none applies.
double GetItemSpecialPrice(const model::TPosItem &item,
                           int cardTypeCode,
                           std::int64_t gradeNum,
                           const std::string &customerId,
                           const std::string &customerLevel,
                           int cardUserNum,
                           std::string &policyNo);

//! What the special-price queries of one routine share, taken once: "now", the card type's
//! card-payment discount, the consume-discount type, the cached list and its index. Each query
//! then looks one item up for one member.
class TSpecialPriceLookup
{
public:
    struct TShared
    {
        int CardType = 0;
        TPolicyNow Now;
        bool CardPay = false;
        bool TenantCardPay = false;
        std::string ConsumeType;
    };
    //! By the index unless the session switched it off.
    explicit TSpecialPriceLookup(int cardTypeCode);
    TSpecialPriceLookup(int cardTypeCode, bool useIndex);
    //! As GetItemSpecialPrice.
    double Price(const model::TPosItem &item,
                 std::int64_t gradeNum,
                 const std::string &customerId,
                 const std::string &customerLevel,
                 int cardUserNum,
                 std::string &policyNo) const;

private:
    TShared m_shared;
    std::shared_ptr<const model::TPolicyPromotionArray> m_list;
    std::shared_ptr<const TSpecialPriceIndex> m_index;
};

//! The same by walking every policy of the list, as the index's reference (tests, benchmarks).
double GetItemSpecialPriceByWalk(const model::TPosItem &item,
                                 int cardTypeCode,
                                 std::int64_t gradeNum,
                                 const std::string &customerId,
                                 const std::string &customerLevel,
                                 int cardUserNum,
                                 std::string &policyNo);

//! The special price's total limit is reached, or it is members-only with a per-member item
//! limit (priced elsewhere): no price from it now.
bool IsSpecialPriceExhausted(const model::TPolicyPromotion &policy);

bool HasRunningSpecialPrice(int itemNum);
//! The members-only special price for the card type (without level ids) covering the item and
//! grade; empty when none.
std::string FindCardOnlySpecialPromotion(int itemNum, std::int64_t gradeNum, int cardTypeCode);
//! The label-scale price of the item from the array passed in; 0 when none.
double GetPluSpecialPrice(const model::TPolicyPromotionArray *policies,
                          const model::TPosItem &item,
                          std::int64_t gradeNum);
bool IsEvenPriceItem(int itemNum);
bool HasSpecialPriceBillLimit(int itemNum);
double GetSpecialPriceBillLimit(int itemNum, const std::string &policyNo, std::int64_t gradeNum);
bool HasQuantityBillLimit(int itemNum);
double GetQuantityBillLimit(int itemNum, const std::string &policyNo, std::int64_t gradeNum);

//! The order's sale quantity of the item (and grade; 0 any grade) by promotion kind 0 to 7.
double SumItemAmountByPromotion(const model::TPosOrder &order,
                                int itemNum,
                                std::int64_t gradeNum,
                                int kind,
                                const std::string &policyNo = {});
//! Kinds 0 (every sale line) and 2 (under a quantity promotion) of the item in one walk.
struct TItemSaleAmounts
{
    double Total = 0;
    double QuantityPromoted = 0;
};
TItemSaleAmounts SumItemSaleAmounts(const model::TPosOrder &order, int itemNum, std::int64_t gradeNum);

//! The first detail of the policy that is not cancelled and has the line's item and exactly its
//! grade; null when none. A long detail list of a policy of the cached list is looked up in its
//! index.
const model::TPolicyPromotionQuantityDetail *
FindQuantityPolicyDetail(const model::TPolicyPromotionQuantity &policy, const model::TPosOrderDetail &line);

} // namespace calc
