// The sale screen's benchmark till with 60 saleable items and 500 running special prices of ten
// detail rows each over 1,000 item numbers (5,000 rows), a tenth of them members-only.
#pragma once

#include "sale/SaleFixture.h"

#include <string>

namespace benchsupport {

struct TSaleSpecialsBench : sale::testing::SaleTest
{
    TSaleSpecialsBench()
    {
        env.Promotions = &programRows; // the program's rows, not the recording ones
        for (int n = 1; n <= 60; ++n)
            FreeItem(n, 2 + n * 0.5);
        for (int p = 0; p < 500; ++p) {
            model::TPolicyPromotion &policy = SpecialPrice("SP" + std::to_string(p));
            policy.PolicyPromotionCardOnly = p % 10 == 0;
            for (int d = 0; d < 10; ++d) {
                const int item = 1 + (p * 10 + d * 37) % 1000;
                Detail(policy, item, 1 + item * 0.4);
            }
        }
        PutSpecials();
    }
    sale::TCalcEntryPromotions programRows;
};

} // namespace benchsupport
