#include "calc/coupons/ItemCoupons.h"

#include "calc/CalcSession.h"
#include "calc/CouponScope.h"
#include "calc/LineKinds.h"
#include "calc/OrderUtils.h"
#include "calc/Predicates.h"
#include "calc/Tolerances.h"
#include "core/Format.h"

#include <algorithm>

namespace calc {

namespace {

bool InThresholdScope(const TCouponScopeSets &sets,
                      const model::TTicketParam &param,
                      const model::TPosOrderDetail &line,
                      const model::TPosItem &item)
{
    if (IsLineExcludedByCouponPromotions(param, line))
        return false;
    const bool graded = line.ItemGradeNum != 0;
    const bool gradeListed = graded && sets.DoorsillGrades.count(line.ItemGradeNum) != 0;
    const bool itemListed = sets.DoorsillItems.count(item.ItemNum) != 0;
    if (param.DoorsillAllItem)
        return !gradeListed && !itemListed;
    if (!sets.DoorsillExceptCategories.empty())
        return sets.DoorsillExceptCategories.count(item.ItemCategoryCode) == 0;
    if (sets.DoorsillCategories.empty()) {
        if (!graded && !sets.DoorsillItems.empty() && !itemListed)
            return false;
        if (graded && !sets.DoorsillGrades.empty() && !gradeListed)
            return false;
        return true;
    }
    if (sets.DoorsillCategories.count(item.ItemCategoryCode) == 0)
        return false;
    return !gradeListed && !itemListed;
}

} // namespace

std::vector<TSaleLineCopy> GetSaleLineCopies(const model::TPosOrder &order, bool sorted)
{
    std::vector<TSaleLineCopy> copies;
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    for (int i = 0; lines && i < lines->Count(); ++i) {
        const model::TPosOrderDetail &line = *(*lines)[i];
        if (IsCouponLine(line) || (StateCode(line) & linestate::kSale) == 0)
            continue;
        copies.push_back({&line, line.TicketPayAmount, line.TicketPayMoney, line.OrderDetailCouponFlag});
    }
    if (sorted)
        std::stable_sort(copies.begin(), copies.end(),
                         [](const TSaleLineCopy &a, const TSaleLineCopy &b) {
                             return CouponOrderBefore(*a.Line, *b.Line);
                         });
    return copies;
}

namespace {

bool InItemScope(const TCouponScopeSets &sets,
                 const model::TTicketParam &param,
                 const model::TPosOrderDetail &line,
                 bool checkExclusions)
{
    if (checkExclusions && IsLineExcludedByCouponPromotions(param, line))
        return false;
    const params::TPosItemPtr item = FindLineItem(line);
    if (!item)
        return false;
    if (sets.Items.empty() && sets.Grades.empty())
        return true;
    if (line.ItemGradeNum != 0 && !sets.Grades.empty())
        return sets.Grades.count(line.ItemGradeNum) != 0;
    return sets.Items.count(item->ItemNum) != 0;
}

} // namespace

bool IsLineInCouponItemScope(const model::TPosOrderDetail &line,
                             const TicketParamRef &param,
                             bool checkExclusions)
{
    return param && InItemScope(*CalcSession().CouponScopes().SetsOf(param), *param, line,
                                checkExclusions);
}

bool IsLineInCouponThresholdScope(const model::TPosOrderDetail &line, const TicketParamRef &param)
{
    const params::TPosItemPtr item = FindLineItem(line);
    return param && item
           && InThresholdScope(*CalcSession().CouponScopes().SetsOf(param), *param, line, *item);
}

bool CheckCouponThreshold(const TicketParamRef &param,
                          const model::TPosOrder &order,
                          std::string &message)
{
    if (!param)
        return false;
    const auto sets = CalcSession().CouponScopes().SetsOf(param);
    double sum = 0;
    for (const TSaleLineCopy &copy : GetSaleLineCopies(order, false)) {
        const params::TPosItemPtr item = FindLineItem(*copy.Line);
        if (item && InThresholdScope(*sets, *param, *copy.Line, *item))
            sum += copy.Line->OrderDetailPaymentMoney;
    }
    if (sum <= kZeroTolerance) {
        message = core::Format("消费券类型[%s]当前暂无可抵扣商品, 请选择对应的商品！", param->TicketName);
        return false;
    }
    if (param->TicketLimitMoney > kZeroTolerance
        && param->TicketLimitMoney - sum > kZeroTolerance) {
        message = core::Format(
            "消费券类型[%s]必须指定商品范围消费金额达到[%.2f]时使用，距离可用门槛还需消费[%.2f]元!",
            param->TicketName, param->TicketLimitMoney, param->TicketLimitMoney - sum);
        return false;
    }
    return true;
}

} // namespace calc
