// The promotion lists of the calculation benchmark, shared with the test that holds the
// indexed look-ups to the plain walks over the same lists.
//
// Special prices: 500 policies running from 2020 to 2035 on every day at every hour, 20 of
// them whole-store (members of level 9) or category ones (categories no catalogue item has)
// and 480 of one to twelve rows over 600 item numbers (about 3,100 rows; one in eight of
// grade 1, one in twelve cancelled, one in six with a per-bill limit); a third members-only,
// a third of those for card type 2 only.
//
// Over-quantity prices: 40 policies running as long, mostly single-item ones of one to twelve
// rows, every fifth an even-number price, every eighth a range of 300 rows.
#pragma once

#include "core/TDateTime.h"
#include "model/cards.h"
#include "model/promotions.h"

#include <memory>
#include <random>
#include <string>

namespace calc::benchlists {

inline std::unique_ptr<model::TPolicyPromotionArray> MakeSpecialPrices()
{
    std::mt19937 random(500);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto list = std::make_unique<model::TPolicyPromotionArray>();
    for (int p = 0; p < 500; ++p) {
        model::TPolicyPromotion *policy = list->Add();
        policy->PolicyPromotionNo = "P" + std::to_string(p);
        policy->PolicyPromotionDateFrom = core::EncodeDate(2020, 1, 1);
        policy->PolicyPromotionDateTo = core::EncodeDate(2035, 12, 31);
        policy->PolicyPromotionTimeTo = core::EncodeTime(23, 59, 59, 0);
        policy->PolicyPromotionMonActived = policy->PolicyPromotionTuesActived =
            policy->PolicyPromotionWedActived = policy->PolicyPromotionThursActived =
                policy->PolicyPromotionFridayActived = policy->PolicyPromotionSatActived =
                    policy->PolicyPromotionSunActived = true;
        policy->PolicyPromotionCardOnly = p % 3 == 0;
        if (policy->PolicyPromotionCardOnly && p % 9 == 0)
            policy->GetCardTypeArray()->Add()->CardTypeCode = 2;
        if (p % 25 == 0) {
            // Whole store for members of level 9, or a category no item of the order has.
            if (p % 50 == 0) {
                policy->PolicyPromotionAll = true;
                policy->PolicyPromotionLevelIds = "9";
            } else {
                policy->PolicyPromotionItemCategory = "9" + std::to_string(p % 10) + ",88";
            }
            policy->PolicyPromotionDiscount = 0.9;
            continue;
        }
        const int details = 1 + pick(12);
        for (int d = 0; d < details; ++d) {
            model::TPolicyPromotionDetail *detail = policy->GetPolicyPromotionDetailArray()->Add();
            detail->PolicyPromotionNo = policy->PolicyPromotionNo;
            detail->PolicyPromotionDetailNum = d + 1;
            detail->ItemNum = 1 + pick(600);
            detail->ItemGradeNum = pick(8) == 0 ? 1 : 0;
            detail->PolicyPromotionDetailCancel = pick(12) == 0;
            detail->PolicyPromotionDetailBillLimit = pick(6) == 0 ? 1 + pick(4) : 0;
            detail->PolicyPromotionDetailSpecialPrice = 1 + pick(20) * 0.5;
        }
    }
    return list;
}

inline std::unique_ptr<model::TPolicyPromotionQuantityArray> MakeQuantityPromotions()
{
    std::mt19937 random(40);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto list = std::make_unique<model::TPolicyPromotionQuantityArray>();
    for (int p = 0; p < 40; ++p) {
        model::TPolicyPromotionQuantity *policy = list->Add();
        policy->PromotionQuantityNo = "Q" + std::to_string(p);
        policy->PromotionQuantityType = p % 8 == 7 ? "范围超量特价" : p % 5 == 4 ? "偶数特价" : "单品超量特价";
        policy->PromotionQuantityDateFrom = core::EncodeDate(2020, 1, 1);
        policy->PromotionQuantityDateTo = core::EncodeDate(2035, 12, 31);
        policy->PromotionQuantityTimeTo = core::EncodeTime(23, 59, 59, 0);
        policy->PromotionQuantityMonActived = policy->PromotionQuantityTuesActived =
            policy->PromotionQuantityWedActived = policy->PromotionQuantityThursActived =
                policy->PromotionQuantityFridayActived = policy->PromotionQuantitySatActived =
                    policy->PromotionQuantitySunActived = true;
        policy->PromotionQuantityMinAmount = 3;
        const int details = p % 8 == 7 ? 300 : 1 + pick(12);
        for (int d = 0; d < details; ++d) {
            model::TPolicyPromotionQuantityDetail *detail = policy->GetPromotionQuantityDetailArray()->Add();
            detail->PromotionQuantityNo = policy->PromotionQuantityNo;
            detail->PromotionQuantityDetailNum = d + 1;
            detail->ItemNum = 1 + pick(600);
            detail->ItemGradeNum = pick(8) == 0 ? 1 : 0;
            detail->PromotionQuantityDetailCancel = pick(12) == 0;
            detail->PromotionQuantityDetailBillLimit = pick(4) == 0 ? 1 + pick(4) : 0;
            detail->PromotionQuantityDetailMinAmount = 2 + pick(3);
            detail->PromotionQuantityDetailSpecialPrice = 1 + pick(20) * 0.5;
        }
    }
    return list;
}

} // namespace calc::benchlists
