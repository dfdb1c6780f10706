#include "calc/coupons/ItemCoupons.h"

#include "calc/CalcSession.h"
#include "calc/CouponScope.h"
#include "calc/LineKinds.h"
#include "calc/OrderUtils.h"
#include "calc/Predicates.h"
#include "calc/Tolerances.h"
#include "calc/OrderTotals.h"
#include "calc/TenantSwitch.h"
#include "config/TenantLists.h"
#include "core/Format.h"
#include "core/MoneyRound.h"
#include "core/prompt/IPrompt.h"
#include "params/coupons/TicketParams.h"
#include "params/items/BranchItemAttributes.h"
#include "params/items/ItemPrices.h"
#include "params/switches/SaleSwitches.h"

#include <algorithm>
#include <cmath>
#include <numeric>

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

//! CouponOrderBefore with the position last: the order of a stable sort, sorted on keys side
//! by side rather than through the line records. The sort starts from the order the last pass
//! found: between two scans that order seldom changes, and an insertion sort of an order that
//! is nearly right costs a walk. An order far from right goes to std::sort.
void SortInCouponOrder(std::vector<TSaleLineCopy> &copies)
{
    struct TKey
    {
        double Price;
        double Money;
        int Copy;
    };
    const auto before = [](const TKey &a, const TKey &b) {
        if (a.Price != b.Price)
            return a.Price > b.Price;
        if (a.Money != b.Money)
            return a.Money > b.Money;
        return a.Copy < b.Copy;
    };
    const std::size_t n = copies.size();
    std::vector<int> start = HasCalcSession() ? CalcSession().TakeCouponLineOrder() : std::vector<int>();
    const bool kept = start.size() == n;
    if (!kept) {
        start.resize(n);
        std::iota(start.begin(), start.end(), 0);
    }
    std::vector<TKey> keys;
    keys.reserve(n);
    std::size_t descents = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const model::TPosOrderDetail &line = *copies[static_cast<std::size_t>(start[k])].Line;
        keys.push_back({line.OrderDetailPrice, line.OrderDetailPaymentMoney, start[k]});
        if (k > 0 && before(keys[k], keys[k - 1]))
            ++descents;
    }
    // An insertion sort costs a walk plus the moves the out-of-place keys need: cheap for the
    // few a scan makes, dear for an order that changed much, which is sorted afresh.
    constexpr std::size_t kMostDescents = 8;
    if (!kept || descents > kMostDescents) {
        std::sort(keys.begin(), keys.end(), before);
    } else if (descents > 0) {
        for (std::size_t k = 1; k < n; ++k)
            for (std::size_t j = k; j > 0 && before(keys[j], keys[j - 1]); --j)
                std::swap(keys[j], keys[j - 1]);
    }
    std::vector<TSaleLineCopy> ordered;
    ordered.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
        ordered.push_back(copies[static_cast<std::size_t>(keys[k].Copy)]);
        start[k] = keys[k].Copy;
    }
    copies.swap(ordered);
    if (HasCalcSession())
        CalcSession().KeepCouponLineOrder(std::move(start));
}

} // namespace

std::vector<TSaleLineCopy> GetSaleLineCopies(const model::TPosOrder &order, bool sorted)
{
    std::vector<TSaleLineCopy> copies;
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    if (lines)
        copies.reserve(static_cast<std::size_t>(lines->Count()));
    for (int i = 0; lines && i < lines->Count(); ++i) {
        const model::TPosOrderDetail &line = *(*lines)[i];
        if (IsCouponLine(line) || (StateCode(line) & linestate::kSale) == 0)
            continue;
        copies.push_back({&line, line.TicketPayAmount, line.TicketPayMoney, line.OrderDetailCouponFlag});
    }
    if (sorted)
        SortInCouponOrder(copies);
    return copies;
}

namespace {

bool InItemScope(const TCouponScopeSets &sets,
                 const model::TTicketParam &param,
                 const model::TPosOrderDetail &line,
                 const model::TPosItem *item,
                 bool checkExclusions)
{
    if (checkExclusions && IsLineExcludedByCouponPromotions(param, line))
        return false;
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
                                FindLineItem(line).get(), checkExclusions);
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

TicketParamRef FindItemCouponParam(const model::TPosOrderDetail &couponLine)
{
    TicketParamRef param = FindCouponLineParam(couponLine);
    if (!param && !couponLine.OrderDetailAiInfo.empty())
        param = params::FindTicketParamByCode(couponLine.OrderDetailAiInfo);
    return param;
}

namespace {

bool IsValidNonItemLine(const model::TPosOrderDetail &line)
{
    return !IsItemLine(line) && (StateCode(line) & linestate::kSale) != 0;
}

//! Weighed items round half up to the jiao when the sale switch says so; the rest is cut to
//! the fen.
double RoundCouponPart(const model::TPosOrderDetail &line, double value)
{
    if (IsWeightOrderDetail(line) && params::IsWeighItemRound())
        return core::RoundMoney("四舍五入", "角", value);
    return core::RoundMoney("舍零", "分", value);
}

void SetCouponValue(model::TPosOrderDetail &coupon, double value)
{
    coupon.OrderDetailPrice = value;
    coupon.OrderDetailMoney = value;
    coupon.OrderDetailPaymentMoney = value;
}

} // namespace

double CalcItemCouponValue(model::TPosOrder &order, bool checkExclusions)
{
    std::vector<TSaleLineCopy> copies = GetSaleLineCopies(order, true);
    // Each line's item is looked up once for all the coupons.
    std::vector<params::TPosItemPtr> items(copies.size());
    std::vector<bool> looked(copies.size(), false);
    auto itemOf = [&](std::size_t c) -> const params::TPosItemPtr & {
        if (!looked[c]) {
            items[c] = FindLineItem(*copies[c].Line);
            looked[c] = true;
        }
        return items[c];
    };
    const bool preload = IsTenantIn(config::tenantlist::StoreDataPreload);
    std::vector<model::TPosOrderDetail *> coupons;
    model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    for (int i = 0; lines && i < lines->Count(); ++i)
        if (IsCouponLine(*(*lines)[i]) && StateCode(*(*lines)[i]) == linestate::kSale)
            coupons.push_back((*lines)[i]);
    double total = 0;
    double residue = 0;
    for (model::TPosOrderDetail *coupon : coupons) {
        const std::string &kind = coupon->OrderDetailLotNumber;
        if (kind != couponkind::kItem && kind != couponkind::kThreshold)
            continue;
        const TicketParamRef param = FindItemCouponParam(*coupon);
        if (!param)
            continue;
        if (kind == couponkind::kThreshold) {
            std::string message;
            if (!CheckCouponThreshold(param, order, message))
                continue;
        }
        const auto sets = CalcSession().CouponScopes().SetsOf(param);
        double remaining = param->TicketItemOffsetAmount;
        const double rate = param->ItemCouponDiscount;
        double taken = 0;
        double takenAmount = 0;
        for (std::size_t c = 0; c < copies.size(); ++c) {
            TSaleLineCopy &copy = copies[c];
            const model::TPosOrderDetail &line = *copy.Line;
            copy.CouponFlag = 0;
            const params::TPosItemPtr &item = itemOf(c);
            if (!InItemScope(*sets, *param, line, item.get(), checkExclusions))
                continue;
            if (rate > kMoneyTolerance
                && (!item || !params::IsItemDiscountAllowed(*item, line.ItemGradeNum)))
                continue;
            if (remaining < kZeroTolerance)
                break;
            const double available = line.OrderDetailAmount - copy.TicketPayAmount;
            if (available < kMoneyTolerance)
                continue;
            double couponPrice = 0;
            if (rate > kMoneyTolerance) {
                couponPrice = rate * line.OrderDetailStdPrice;
                if (couponPrice >= line.OrderDetailPrice)
                    continue;
                const double minimum = params::GetItemLevelPrice(*item, -1, line.ItemGradeNum);
                if (couponPrice < minimum)
                    couponPrice = minimum;
            }
            const bool wholeRest = remaining - available > -kZeroTolerance;
            const double n = wholeRest ? available : remaining;
            const double rest = line.OrderDetailPaymentMoney - copy.TicketPayMoney;
            double value;
            if (rate <= kMoneyTolerance) {
                if (wholeRest) {
                    value = rest;
                } else {
                    value = RoundCouponPart(line, line.OrderDetailPrice * n);
                    if (rest - value < kMoneyTolerance)
                        value = rest;
                }
            } else {
                const double raw = (line.OrderDetailPrice - couponPrice) * n;
                if (preload) {
                    value = core::RoundMoney("舍零", "分", raw);
                    residue += raw - value;
                } else {
                    value = RoundCouponPart(line, raw);
                }
            }
            total += value;
            taken += value;
            takenAmount += n;
            remaining = wholeRest ? remaining - n : 0;
            copy.TicketPayAmount += n;
            copy.TicketPayMoney += value;
            copy.CouponFlag = 1;
        }
        SetCouponValue(*coupon, taken);
        coupon->TicketPayAmount = takenAmount;
        if (coupon == coupons.back() && preload && residue > kMoneyTolerance) {
            residue = core::RoundMoney("舍入", "分", residue);
            SetCouponValue(*coupon, taken + residue);
            total += residue;
        }
    }
    return total;
}

bool IsThresholdCouponUnmet(const model::TPosOrder &order, core::IPrompt &prompt)
{
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    for (int i = 0; lines && i < lines->Count(); ++i) {
        const model::TPosOrderDetail &line = *(*lines)[i];
        if (!IsValidNonItemLine(line) || line.OrderDetailLotNumber != couponkind::kThreshold)
            continue;
        const TicketParamRef param = FindItemCouponParam(line);
        std::string message;
        if (param && !CheckCouponThreshold(param, order, message)) {
            prompt.message(message);
            return true;
        }
    }
    return false;
}

bool HasZeroValueCouponLine(const model::TPosOrder &order, core::IPrompt &prompt)
{
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    for (int i = 0; lines && i < lines->Count(); ++i) {
        const model::TPosOrderDetail &line = *(*lines)[i];
        if (IsValidNonItemLine(line) && line.OrderDetailPaymentMoney < kMoneyTolerance) {
            prompt.message(core::Format("当前单据消费券抵用金额[0.00], 请删除对应的消费券[%s]！",
                                        line.OrderDetailItem));
            return true;
        }
    }
    return false;
}

bool CheckRedundantCoupons(model::TPosOrder &order, core::IPrompt &prompt)
{
    std::vector<TSaleLineCopy> copies = GetSaleLineCopies(order, false);
    double toPlace = 0;
    int counted = 0;
    int usable = 0;
    std::vector<std::string> names;
    model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    for (int i = 0; lines && i < lines->Count(); ++i) {
        model::TPosOrderDetail &coupon = *(*lines)[i];
        if (!IsValidNonItemLine(coupon))
            continue;
        const TicketParamRef param = FindItemCouponParam(coupon);
        if (!param)
            continue;
        ++counted;
        toPlace += coupon.OrderDetailMoney;
        double absorbed = 0;
        for (TSaleLineCopy &copy : copies) {
            const model::TPosOrderDetail &line = *copy.Line;
            const params::TPosItemPtr item = FindLineItem(line);
            if (!item || !IsLineInCouponScope(param, line, *item))
                continue;
            if (toPlace < kZeroTolerance)
                break;
            const double payment = line.OrderDetailPaymentMoney;
            if (payment - copy.TicketPayMoney < kMoneyTolerance)
                continue;
            if (toPlace + copy.TicketPayMoney - payment <= -kZeroTolerance) {
                absorbed += toPlace;
                copy.TicketPayMoney += toPlace;
                const double left = std::fabs(payment - copy.TicketPayMoney);
                toPlace = left < kMoneyTolerance ? left : 0;
            } else {
                absorbed += payment;
                toPlace = toPlace + copy.TicketPayMoney - payment;
                copy.TicketPayMoney = payment;
                absorbed = payment;
            }
        }
        coupon.TicketPayMoney = absorbed;
        if (absorbed <= kMoneyTolerance) {
            toPlace = 0;
            if (std::find(names.begin(), names.end(), coupon.OrderDetailItem) == names.end())
                names.push_back(coupon.OrderDetailItem);
        } else {
            ++usable;
        }
    }
    if (counted - usable < 1)
        return false;
    std::string joined;
    for (const std::string &name : names)
        joined += (joined.empty() ? "" : ",") + name;
    prompt.message(core::Format(
        "当前单据消费券录入数量[%d],实际可抵用券数量[%d], 请删除对应的消费券[%s]！", counted,
        usable, joined));
    return true;
}

} // namespace calc
