// The promotion-table tests: a till of tenant 1001 on a real embedded database, "today" fixed at
// 2024-06-30 15:20, with builders of special-price policies.
#pragma once

#include "ItemsTest.h"
#include "core/TDateTime.h"
#include "model/StateOps.h"
#include "model/promotions.h"

#include <memory>
#include <string>

namespace promotionstest {

inline core::TDateTime D(int y, int m, int d, int h = 0, int n = 0, int s = 0)
{
    return core::EncodeDateTime(y, m, d, h, n, s, 0);
}

class PromotionsTest : public itemstest::ItemsTest
{
protected:
    std::shared_ptr<const core::IClock> clock =
        std::make_shared<core::FixedClock>(D(2024, 6, 30, 15, 20));

    long long Count(const std::string &table, const std::string &where = "1 = 1")
    {
        return Scalar("SELECT COUNT(*) FROM " + table + " WHERE " + where);
    }
};

//! A line of the policy: item `item`, special price 8.5.
inline std::unique_ptr<model::TPolicyPromotionDetail> MakeLine(int num, int item, std::int64_t grade = 0)
{
    auto line = std::make_unique<model::TPolicyPromotionDetail>();
    line->PolicyPromotionDetailNum = num;
    line->ItemNum = item;
    line->ItemGradeNum = grade;
    line->PolicyPromotionDetailStdPrice = 10;
    line->PolicyPromotionDetailSpecialPrice = 8.5;
    line->PolicyPromotionDetailBillLimit = 3;
    line->PolicyPromotionDetailMemo = "  memo  ";
    return line;
}

//! An audited policy of the book running through July 2024, with `lines` lines.
inline std::unique_ptr<model::TPolicyPromotion>
MakePolicy(const std::string &no, int lines = 1, const std::string &book = "1001")
{
    auto p = std::make_unique<model::TPolicyPromotion>();
    p->PolicyPromotionNo = no;
    p->SystemBookCode = book;
    p->PolicyPromotionDateFrom = D(2024, 6, 1);
    p->PolicyPromotionDateTo = D(2024, 7, 31);
    p->PolicyPromotionCreateTime = D(2024, 5, 30, 9, 15);
    p->PolicyPromotionCreator = "张三";
    p->PolicyPromotionAuditTime = D(2024, 5, 31, 10);
    p->PolicyPromotionMonActived = true;
    (void)p->SetPolicyPromotionState(model::MakeState(3, "制单|审核"));
    for (int i = 1; i <= lines; ++i)
        p->GetPolicyPromotionDetailArray()->Add(MakeLine(i, 1000 + i));
    return p;
}

} // namespace promotionstest
