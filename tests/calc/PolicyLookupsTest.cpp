// Cached promotions found by number: the last match for most kinds, the first for the
// limited-time barcodes, nothing for an unknown number.
#include "CalcFixture.h"
#include "calc/PolicyLookups.h"
#include "params/retail/ListGetters.h"

#include <gtest/gtest.h>

namespace calc::testing {
namespace {

// Puts hand-made promotion lists into the cache and looks entries up by number or barcode.
// Repeated keys show which match wins, and unknown keys must give an empty result. The second test
// caches empty lists, so its lookups search a list that is present but has no entries.
TEST_F(CalcTest, PromotionsAreFoundByNumberKeepingTheTabledMatch)
{
    // TJ1 stands at indexes 0 and 2 with TJ2 between them, so the name "last" and index 2 can only
    // come from the later match.
    auto specials = std::make_unique<model::TPolicyPromotionArray>();
    for (const char *name : {"first", "other", "last"}) {
        model::TPolicyPromotion *p = specials->Add();
        p->PolicyPromotionNo = std::string(name) == "other" ? "TJ2" : "TJ1";
        p->PolicyPromotionName = name;
    }
    PutList(params::cachekey::PromotionSpecialPrices, std::move(specials));
    auto barcodes = std::make_unique<model::TLimitPolicyBarcodeArray>();
    barcodes->Add()->Barcode = "B1";
    barcodes->Add()->Barcode = "B1";
    PutList(params::cachekey::LimitPolicyBarcodes, std::move(barcodes));
    auto timeslots = std::make_unique<model::TPolicyTimeslotArray>();
    timeslots->Add()->PolicyTimeslotNo = "SD1";
    PutList(params::cachekey::TimeslotPromotions, std::move(timeslots));

    ASSERT_TRUE(FindPromotionSpecialPriceByNo("TJ1"));
    EXPECT_EQ(FindPromotionSpecialPriceByNo("TJ1")->PolicyPromotionName, "last");
    // 7 is a value neither lookup returns. Reading 2 and then -1 proves that the index is written
    // on a hit and on a miss alike.
    int index = 7;
    EXPECT_EQ(FindPromotionSpecialPriceIndexByNo("TJ1", index)->PolicyPromotionName, "last");
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(FindPromotionSpecialPriceIndexByNo("TJ9", index));
    EXPECT_EQ(index, -1);
    const auto first = FindLimitPolicyBarcode("B1");
    ASSERT_TRUE(first);
    // Both entries have the same barcode, so only the object's address tells the first from the
    // second.
    EXPECT_EQ(first.get(), params::GetLimitPolicyBarcodes()->GetItems(0)) << "the first match";
    EXPECT_TRUE(FindTimeslotPromotionByNo("SD1"));
    EXPECT_FALSE(FindTimeslotPromotionByNo("SD2"));
}

TEST_F(CalcTest, KindsWithoutCachedPromotionsFindNothing)
{
    // One empty list is stored for each kind looked up below.
    PutList(params::cachekey::DiscountCodes, std::make_unique<model::TDiscountCodeArray>());
    PutList(params::cachekey::PolicyDiscounts, std::make_unique<model::TPolicyDiscountArray>());
    PutList(params::cachekey::MoneyPromotions, std::make_unique<model::TPolicyPromotionMoneyArray>());
    PutList(params::cachekey::QuantityPromotions,
            std::make_unique<model::TPolicyPromotionQuantityArray>());
    PutList(params::cachekey::PresentPromotions, std::make_unique<model::TPolicyPresentArray>());
    EXPECT_FALSE(FindDiscountCodeByBarcode("D1"));
    EXPECT_FALSE(FindPolicyDiscountByNo("CE1"));
    EXPECT_FALSE(FindMoneyPromotionByNo("CJ1"));
    EXPECT_FALSE(FindQuantityPromotionByNo("CL1"));
    EXPECT_FALSE(FindPresentPromotionByNo("ZS1"));
}

} // namespace
} // namespace calc::testing
