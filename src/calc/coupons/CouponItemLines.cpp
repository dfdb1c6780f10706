/*
 * Turns goods taken with a coupon or a times card into finished sale lines, and tells beforehand
 * whether those goods may be sold. Both public builders go through BuildLevelOneItemLine, which
 * prices and rounds the line, lets the caller's `mark` change it, then adds the kit lines and
 * recalculates. The kit shares are cut from the payment money, so they come after everything that
 * sets it. CheckCouponItemSale stands apart: neither builder calls it, so a caller who wants its
 * checks runs it first. The new line belongs to the caller and is not put on an order here.
 */
#include "calc/coupons/CouponItemLines.h"

#include "calc/CalcSession.h"
#include "calc/LineMoney.h"
#include "calc/TenantSwitch.h"
#include "calc/items/SaleStock.h"
#include "calc/promotions/Applicability.h"
#include "config/TenantLists.h"
#include "core/Format.h"
#include "core/MoneyRound.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"
#include "params/items/BranchItemAttributes.h"
#include "params/items/ItemLookup.h"
#include "params/items/ItemPrices.h"
#include "params/items/ItemRules.h"
#include "params/retail/ParamGetters.h"

#include <cmath>
#include <functional>
#include <vector>

namespace calc::coupons {

namespace {

// Serves three tests: whether an amount was given at all, whether a discount is only arithmetic
// dust, and whether a price counts as zero.
constexpr double kCouponAmountTolerance = 0.0001;
// Used both for a sum of weights too small to divide by and for the least component amount that
// earns a kit line.
constexpr double kSmallestKitShare = 0.001;
constexpr int kKitItemType = 4;
constexpr int kPackageItemType = 8;

double RoundLineMoney(const std::string &mode, double x)
{
    // A negative product is rounded by its magnitude, so that -2.675 and 2.675 differ in sign only.
    return x < 0 ? -core::RoundMoney(mode, "分", -x) : core::RoundMoney(mode, "分", x);
}

double ShareByWeight(double total, double weight, double weights)
{
    // With weights of about zero there is nothing to divide by, so the whole total comes back.
    // Otherwise a total of 10.00 with weight 6 out of 18 gives 3.333..., which the caller rounds.
    return std::fabs(weights) <= kSmallestKitShare ? total : total * weight / weights;
}

struct TKitComponent
{
    // Points into the kit list that AddKitLines holds, so a component must not outlive that call.
    const model::TPosItemKit *Kit = nullptr;
    params::TPosItemPtr Item;
    double StdPrice = 0;
};

void AddKitLines(model::TPosOrderDetail &line, const model::TPosItem &item)
{
    model::TPosOrderKitDetailArray *kitLines = line.GetPosOrderKitDetailList();
    // Cleared before the type test, so a line of a plain item ends with no kit lines and a second
    // run does not double them.
    kitLines->Clear();
    if (item.ItemType != kKitItemType && item.ItemType != kPackageItemType)
        return;
    const auto kits = GetItemKitList(item);
    if (!kits)
        return;
    // The line's own copy of the item keeps a list read from the server, so that later
    // recalculations of the line share it by the same components.
    model::TPosItem *lineItem = line.PeekPosItem();
    if (lineItem && (!lineItem->PeekPOSItemKitList() || lineItem->PeekPOSItemKitList()->Count() == 0))
        lineItem->SetPOSItemKitList(model::CloneOf(*kits));
    std::vector<TKitComponent> components;
    double weights = 0;
    for (int i = 0; i < kits->Count(); ++i) {
        const model::TPosItemKit *kit = kits->GetItems(i);
        if (!kit)
            continue;
        TKitComponent c{kit, params::FindPosItemByNum(kit->KitItemNum), 0};
        // A component whose item is not found adds no weight either, so its part of the money
        // spreads over the components that remain.
        if (!c.Item) {
            CalcLogInfo("未找到商品:" + std::to_string(kit->KitItemNum));
            continue;
        }
        c.StdPrice = params::GetItemLevelPrice(*c.Item, 1, 0);
        // The weight is added before the size test: a component under 0.001 gets no line but still
        // counts in the sum, and the share it would have had falls to the last component.
        weights += c.StdPrice * kit->PosItemKitAmount;
        if (kit->PosItemKitAmount >= kSmallestKitShare)
            components.push_back(std::move(c));
    }
    // The last component that gets a kit line takes what is left, so the kit lines always add
    // up to the line's payment money, even when the kit list ends with a skipped entry.
    double given = 0;
    for (std::size_t i = 0; i < components.size(); ++i) {
        const TKitComponent &c = components[i];
        model::TPosOrderKitDetail *kitLine = kitLines->Add();
        kitLine->OrderDetailNum = line.OrderDetailNum;
        kitLine->ItemNum = c.Item->ItemNum;
        kitLine->OrderKitDetailItemName = c.Item->ItemName;
        kitLine->ItemGradeNum = static_cast<int>(params::GetDefaultGradeNum(*c.Item));
        kitLine->SpecNum = CalcSession().GetItemSpecNum(c.Item->ItemNum, kitLine->ItemGradeNum);
        kitLine->OrderKitDetailDepartment = c.Item->ItemDepartment;
        kitLine->OrderKitDetailStdPrice = c.StdPrice;
        // An unfixed component is entered as 1 whatever the sale amount; a fixed one scales with
        // it, so 2 per kit on a line of 3 kits gives 6.
        kitLine->OrderKitDetailAmount =
            c.Kit->PosItemAmountUnFixed ? 1 : c.Kit->PosItemKitAmount * line.OrderDetailAmount;
        kitLine->OrderKitDetailMoney = c.StdPrice * kitLine->OrderKitDetailAmount;
        kitLine->OrderKitDetailAppendMoney = 0;
        kitLine->OrderKitDetailTax = 0;
        // With 10.00 to share between components weighing 6 and 12, the first gets 3.33 and the
        // last 10.00 - 3.33 = 6.67. Rounding both on their own could leave a fen over or short.
        if (i + 1 == components.size())
            kitLine->OrderKitDetailPaymentMoney = line.OrderDetailPaymentMoney - given;
        else
            kitLine->OrderKitDetailPaymentMoney = core::RoundMoney(
                "四舍五入", "分",
                ShareByWeight(line.OrderDetailPaymentMoney, c.StdPrice * c.Kit->PosItemKitAmount, weights));
        given += kitLine->OrderKitDetailPaymentMoney;
        const double kitAmount = kitLine->OrderKitDetailAmount;
        // The price is worked back from the share, so it can differ from the standard price; an
        // amount of 0 would otherwise divide by zero.
        kitLine->OrderKitDetailPrice = kitAmount != 0 ? kitLine->OrderKitDetailPaymentMoney / kitAmount : 0;
        // What the share falls short of the standard money: 1 at 6.00 with a share of 3.33 gives
        // 2.67. It is negative when the share is above the standard money.
        kitLine->OrderKitDetailDiscount = kitAmount * c.StdPrice - kitLine->OrderKitDetailPaymentMoney;
        kitLine->OrderKitDetailCost = params::GetItemCostPrice(0, c.Item->ItemNum, "", nullptr);
        kitLine->OrderKitDetailGrossProfit =
            kitLine->OrderKitDetailPaymentMoney - kitLine->OrderKitDetailCost * kitAmount;
    }
}

//! The sale line of `amount` of the item (or grade) at its level-1 price, without the marks of
//! what exchanges it; `mark` adds them before the kit lines and the recalculation.
std::unique_ptr<model::TPosOrderDetail> BuildLevelOneItemLine(const model::TPosItem &item,
                                                              double amount,
                                                              const model::TPosItemGrade *grade,
                                                              const std::function<void(model::TPosOrderDetail &)> &mark)
{
    auto line = std::make_unique<model::TPosOrderDetail>();
    line->OrderDetailType = "商品项目";
    line->ItemNum = item.ItemNum;
    // The line gets its own copy, so AddKitLines can store a kit list in it without touching the
    // caller's item.
    line->SetPosItem(model::CloneOf(item));
    line->OrderDetailItem = item.ItemName;
    line->ItemCategory = item.ItemCategory;
    line->ItemCategoryCode = item.ItemCategoryCode;
    line->OrderDetailItemDepartment = item.ItemDepartment;
    line->OrderDetailAmount = amount;

    // 0 stands for "no grade" in the price and spec lookups below.
    const std::int64_t gradeNum = grade ? grade->ItemGradeNum : 0;
    if (grade) {
        line->OrderDetailItem = grade->ItemGradeName;
        line->ItemGradeNum = grade->ItemGradeNum;
    }
    const double price = params::GetItemLevelPrice(item, 1, gradeNum);
    line->OrderDetailStdPrice = price;
    line->OrderDetailPrice = price;
    line->OrderDetailMemberPrice = price;
    line->SpecNum = CalcSession().GetItemSpecNum(item.ItemNum, gradeNum);

    line->OrderDetailAppendMoney = 0;
    line->OrderDetailDiscount = 0;
    line->OrderDetailTax = 0;
    const auto saleParam = params::GetPosSaleParam();
    // Either the tenant list or the sale parameter is enough to drop what is below a fen: 1.25 x
    // 1.5 = 1.875 becomes 1.87 when cut and 1.88 when rounded half up.
    const bool cut = IsTenantIn(config::tenantlist::RoundDownToFen) || (saleParam && saleParam->ItemRoundToFen);
    const std::string mode = cut ? "舍零" : "四舍五入";
    const double lineAmount = line->OrderDetailAmount;
    line->OrderDetailMoney = RoundLineMoney(mode, price * lineAmount);
    line->OrderDetailPaymentMoney = line->OrderDetailMoney + line->OrderDetailAppendMoney + line->OrderDetailTax;
    // Rounded in the same mode as the line money, since a different mode would show a discount of
    // a fen that nobody gave. What is under 0.0001, negatives included, is stored as 0.
    const double discount = RoundLineMoney(mode, line->OrderDetailStdPrice * lineAmount) - line->OrderDetailPaymentMoney;
    line->OrderDetailDiscount = discount < kCouponAmountTolerance ? 0 : discount;

    line->SetOrderDetailState(model::CloneOf(model::PosOrderDetailStateSale()));
    line->OrderDetailCost = params::GetItemCostPriceForBranch(item, params::CurrentBranch().get());
    line->OrderDetailGrossProfit = line->OrderDetailPaymentMoney - line->OrderDetailCost * lineAmount;
    // For this sale method the profit is a percentage of the payment money, replacing the one from
    // cost: 50.00 at a rate of 20 gives 10.00, and the cost is set to 0.
    if (item.ItemMethod == "联营") {
        line->OrderDetailGrossProfit = line->OrderDetailPaymentMoney * item.ItemGrossRate / 100;
        line->OrderDetailCost = 0;
    }
    // Runs once the money is set, so a mark can read the payment money, and before the kit lines,
    // so they see a line that is already marked.
    mark(*line);
    AddKitLines(*line, item);
    line->OrderDetailCommission = 0;
    RecalcPosOrderDetail(*line, true);
    return line;
}

} // namespace

std::unique_ptr<model::TPosOrderDetail> BuildCouponItemLine(const model::TTicketParam &coupon,
                                                            const model::TPosItem &item,
                                                            double amount,
                                                            const model::TPosItemGrade *grade)
{
    return BuildLevelOneItemLine(item, amount > kCouponAmountTolerance ? amount : coupon.TicketItemOffsetAmount, grade,
                                 [&coupon](model::TPosOrderDetail &line) {
                                     // The platform is fixed here and not read from the coupon.
                                     // Capturing the coupon by reference holds because `mark` is
                                     // called before the builder returns.
                                     line.CouponPlatformType = "抖音";
                                     line.OrderDetailLotNumber = coupon.TicketRefNo;
                                 });
}

std::unique_ptr<model::TPosOrderDetail> BuildExchangeCardItemLine(const model::TPosItem &item,
                                                                  double amount,
                                                                  const model::TPosItemGrade *grade)
{
    return BuildLevelOneItemLine(item, amount, grade, [](model::TPosOrderDetail &line) {
        // Takes the payment money as just rounded, before the recalculation that follows the
        // marks.
        line.OrderDetailShareDiscount = line.OrderDetailPaymentMoney;
        line.OrderDetailMemo = "次卡兑换商品";
    });
}

std::optional<std::string> CheckCouponItemSale(const model::TPosItem &item,
                                               const model::TPosItemGrade *grade,
                                               bool zeroPrice)
{
    // The server is asked for stock only when the item needs it; the checks run in this order and
    // the first reason found is the one returned.
    if (params::ItemNeedsStockToSell(item) && GetItemSaleStockAtServer(item) <= 0)
        return core::Format("商品项目[%s]库存不足，不允许销售！", item.ItemName);
    // With a grade, the grade's own stop-sale test takes the place of the item's.
    if (grade) {
        const auto branchGrade = params::FindBranchItemGrade(item.ItemNum, grade->ItemGradeNum);
        if (params::IsGradeSaleCeased(item, *grade, branchGrade.get()))
            return core::Format("分级商品[%s]已停售！", grade->ItemGradeName);
    } else if (params::IsItemSaleCeased(item)) {
        return core::Format("商品[%s]已停售！", item.ItemName);
    }
    if (zeroPrice) {
        const auto saleParam = params::GetPosSaleParam();
        // The same level-1 price the builders put on the line, so the check and the sale agree.
        // Missing sale parameters count as forbidding a zero price.
        const double price = params::GetItemLevelPrice(item, 1, grade ? grade->ItemGradeNum : 0);
        if (price < kCouponAmountTolerance && !(saleParam && saleParam->CanSaleZeroPriceItem))
            return std::string("不能销售金额等于零的商品！");
    }
    return std::nullopt;
}

} // namespace calc::coupons
