/*
 * Changes order lines in place or builds new ones, and maps packages and presents onto the common
 * policy terms. The line functions set amount and price first and recalculate the line afterwards;
 * the order's totals stay as they were until RecalcOrderAfterPromotion runs. New lines are handed
 * out in a unique_ptr, except by SplitOrderLine, which gives the line to the order's array and
 * returns a plain pointer to it.
 */
#include "calc/promotions/PromotionLines.h"

#include "calc/CalcSession.h"
#include "calc/LineKinds.h"
#include "calc/LineMoney.h"
#include "calc/MemberPredicates.h"
#include "calc/OrderTotals.h"
#include "calc/OrderUtils.h"
#include "model/StateOps.h"
#include "params/items/ItemLookup.h"
#include "params/items/ItemPrices.h"
#include "params/items/ItemRules.h"

namespace calc {

// The cloned object comes back under another pointer type, so ownership is released, cast and
// taken over again.
std::unique_ptr<model::TPosOrderDetail> CopyOrderLine(const model::TPosOrderDetail &line)
{
    return std::unique_ptr<model::TPosOrderDetail>(static_cast<model::TPosOrderDetail *>(line.Clone().release()));
}

model::TPosOrderDetail *OrderLineAt(model::TPosOrder &order, int index)
{
    return order.GetPosOrderDetailArray()->GetItems(index);
}

double LineRegularPrice(const model::TPosOrderDetail &line)
{
    const auto item = FindLineItem(line);
    return item ? params::GetItemLevelPrice(*item, 1, line.ItemGradeNum) : line.OrderDetailStdPrice;
}

// The recalculation comes last so that it sees the new price and also any amount the caller has
// just changed. The standard price is left alone, which lets a later discount start from it again.
// Kit lines are not rebuilt here; callers that changed the amount do that themselves.
void SetQuantityPrice(model::TPosOrderDetail &line, const std::string &policyNo, int detailNum, double price)
{
    line.OrderDetailPolicyPromotionFlag = false;
    line.OrderDetailPolicyPromotionQuantityFlag = true;
    line.OrderDetailPolicyFid = policyNo;
    line.OrderDetailPolicyDetailNum = detailNum;
    line.OrderDetailPolicyPromotionMoneyFlag = false;
    line.OrderDetailPolicyPresentFlag = false;
    line.OrderDetailPrice = price;
    RecalcPosOrderDetail(line, true);
}

// Call this after the line's amount has been set, as the components are built from the line as it
// stands. A line without a kit list has nothing to clear.
void RebuildKitLines(model::TPosOrderDetail &line)
{
    if (model::TPosOrderKitDetailArray *kits = line.PeekPosOrderKitDetailList())
        kits->Clear();
    BuildKitDetails(line);
}

model::TPosOrderDetail *SplitOrderLine(model::TPosOrder &order, model::TPosOrderDetail &line, double keep)
{
    // Copied before the line is touched, so that the rest keeps the old price and promotion marks.
    // Splitting 5 units with keep 3 leaves 3 here and puts 2 on the copy.
    auto copy = CopyOrderLine(line);
    const double rest = line.OrderDetailAmount - keep;
    line.OrderDetailAmount = keep;
    RecalcPosOrderDetail(line, true);
    RebuildKitLines(line);
    if (rest <= 0.0001)
        return nullptr;
    copy->OrderDetailNum = 0;
    copy->OrderDetailAmount = rest;
    RecalcPosOrderDetail(*copy, true);
    RebuildKitLines(*copy);
    model::TPosOrderDetailArray *lines = order.GetPosOrderDetailArray();
    // Add takes the copy over and gives back its position, from which the pointer for the caller
    // is fetched.
    return lines->GetItems(lines->Add(std::move(copy)));
}

// The line belongs to no order yet and its money has not been calculated; both are left to the
// caller.
std::unique_ptr<model::TPosOrderDetail> NewItemLine(const model::TPosItem &item, std::int64_t gradeNum, double amount)
{
    auto line = std::make_unique<model::TPosOrderDetail>();
    line->OrderDetailType = std::string(linetype::kItem);
    line->ItemNum = item.ItemNum;
    // The line owns a clone, so changing its item later leaves the cached one untouched.
    line->SetPosItem(std::unique_ptr<model::TPosItem>(static_cast<model::TPosItem *>(item.Clone().release())));
    line->OrderDetailItem = item.ItemName;
    line->ItemGradeNum = gradeNum;
    line->ItemCategory = item.ItemCategory;
    line->ItemCategoryCode = item.ItemCategoryCode;
    line->OrderDetailItemDepartment = item.ItemDepartment;
    line->SpecNum = CalcSession().GetItemSpecNum(item.ItemNum, gradeNum);
    line->OrderDetailItemSerialNumber = params::GetItemFirstBarcode(item);
    // Grade 0 means no grade. A grade that is found replaces the item's name, and its barcode only
    // when it has one; otherwise the item's first barcode stays. If the grade is not found, the
    // line keeps the item's name but still carries the grade number.
    if (gradeNum != 0)
        if (const auto grade = params::FindPosItemGrade(item.ItemNum, gradeNum)) {
            line->OrderDetailItem = grade->ItemGradeName;
            if (!grade->ItemGradeBarcode.empty())
                line->OrderDetailItemSerialNumber = grade->ItemGradeBarcode;
        }
    line->OrderDetailAmount = amount;
    line->OrderDetailStdPrice = params::GetItemLevelPrice(item, 1, gradeNum);
    line->OrderDetailPrice = line->OrderDetailStdPrice;
    line->OrderDetailAppendMoney = 0;
    line->OrderDetailTax = 0;
    line->SetOrderDetailState(model::MakeState(linestate::kSale, ""));
    return line;
}

void RecalcOrderAfterPromotion(model::TPosOrder &order)
{
    RecalcPosOrder(order, true, 0);
}

TPolicyTerms TermsOf(const model::TPolicyPackage &p)
{
    TPolicyTerms t;
    // Whole days without repetition, as money rewards run.
    t.Family = TPolicyFamily::Money;
    // The terms point into the package instead of copying its strings and lists, so the package
    // must outlive them.
    t.No = &p.PolicyPackageNo;
    t.DateFrom = p.PolicyPackageDateFrom;
    t.DateTo = p.PolicyPackageDateTo;
    t.TimeFrom = p.PolicyPackageTimeFrom;
    t.TimeTo = p.PolicyPackageTimeTo;
    // Monday comes first and Sunday last.
    t.Weekdays = {p.PolicyPackageMonActived,
                  p.PolicyPackageTuesActived,
                  p.PolicyPackageWedActived,
                  p.PolicyPackageThursActived,
                  p.PolicyPackageFridayActived,
                  p.PolicyPackageSatActived,
                  p.PolicyPackageSunActived};
    t.ExceptionDays = &p.PolicyPackageExceptionDay;
    t.CardOnly = p.PolicyPackageCardOnly;
    t.LevelIds = &p.PolicyPackageLevelIds;
    t.CardTypes = p.PeekCardTypeArray();
    t.ExceptItems = p.PeekExceptItemNums();
    return t;
}

// Points into the present in the same way as the package terms do. Excepted items are not set
// here, so that field keeps its default.
TPolicyTerms TermsOf(const model::TPolicyPresent &p)
{
    TPolicyTerms t;
    t.Family = TPolicyFamily::Money;
    t.No = &p.PolicyPresentNo;
    t.DateFrom = p.PolicyPresentDateFrom;
    t.DateTo = p.PolicyPresentDateTo;
    t.TimeFrom = p.PolicyPresentTimeFrom;
    t.TimeTo = p.PolicyPresentTimeTo;
    t.Weekdays = {p.PolicyPresentMonActived,
                  p.PolicyPresentTuesActived,
                  p.PolicyPresentWedActived,
                  p.PolicyPresentThursActived,
                  p.PolicyPresentFridayActived,
                  p.PolicyPresentSatActived,
                  p.PolicyPresentSunActived};
    t.ExceptionDays = &p.PolicyPresentExceptionDay;
    t.CardOnly = p.PolicyPresentCardOnly;
    t.LevelIds = &p.PolicyPresentLevelIds;
    t.CardTypes = p.PeekCardTypeArray();
    return t;
}

bool ArePromotionsClosedByCoupon(const model::TPosOrder &order)
{
    return order.CancleNoPolcy ||
           (IsCardTypeUsedTicketNoDiscount(order.OrderCardType) && order.OrderCouponTotalMoney > 0.01);
}

// Grade 0 is left out: item 12 gives "12", and with grade 3 "12-3".
std::string ItemGradeKey(int itemNum, std::int64_t gradeNum)
{
    std::string key = std::to_string(itemNum);
    if (gradeNum != 0)
        key += "-" + std::to_string(gradeNum);
    return key;
}

void TSkipLog::Warn(const std::string &no, const std::string &text)
{
    // The bars on both sides make the search match whole numbers only: "|12|" is not found in
    // "|112|".
    const std::string key = "|" + no + "|";
    if (m_said.find(key) != std::string::npos)
        return;
    m_said += key;
    CalcLogWarn(text);
}

} // namespace calc
