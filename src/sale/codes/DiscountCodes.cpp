// Printed discount codes on the sale screen: the entry that checks a scanned code against this
// branch and the session clock and keeps it for the next item, and the discount that code gives
// the next line AddPosItem adds (a rate or a special price, combined with the line's promotions
// as the code says, never below the item's minimum price).
#include "calc/LineMoney.h"
#include "calc/PolicyLookups.h"
#include "calc/Predicates.h"
#include "calc/TenantSwitch.h"
#include "calc/promotions/Applicability.h"
#include "config/TenantLists.h"
#include "core/DateUtils.h"
#include "core/Format.h"
#include "core/MoneyRound.h"
#include "params/items/ItemPrices.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"
#include "sale/InputDispatch.h"
#include "sale/SaleScreenModel.h"

#include <string>

namespace sale {

namespace {

//! The code's detail row for the line: the same item, and the same grade when the line has one.
const model::TDiscountCodeDetail *DiscountDetailFor(const model::TDiscountCode &code,
                                                    const model::TPosOrderDetail &line)
{
    const model::TDiscountCodeDetailArray *details = code.PeekDiscountCodeDetails();
    for (int i = 0; details && i < details->Count(); ++i) {
        const model::TDiscountCodeDetail *detail = details->GetItems(i);
        if (detail && detail->ItemNum == line.ItemNum &&
            (line.ItemGradeNum == 0 || detail->ItemGradeNum == line.ItemGradeNum))
            return detail;
    }
    return nullptr;
}

//! Whether the code may be used at the branch now: its branch list (empty: every branch), its
//! days and its hours.
bool IsDiscountCodeUsable(const model::TDiscountCode &code, int branchNum, core::TDateTime now, bool &otherBranch)
{
    otherBranch = !code.DiscountCodeAppliedBranch.empty() &&
                  !calc::CommaListContains(code.DiscountCodeAppliedBranch, std::to_string(branchNum));
    if (otherBranch)
        return false;
    return core::IsDateInRange(code.DiscountCodeDateFrom, code.DiscountCodeDateTo, now) &&
           core::IsTimeOfDayInRange(code.DiscountCodeTimeFrom, code.DiscountCodeTimeTo, now);
}

} // namespace

void TSaleScreenModel::ActFindDiscountCode()
{
    params::ISessionState &session = *m_env.Session;
    const std::string text = TrimText(m_view.InputText);
    const std::shared_ptr<const model::TDiscountCode> code = calc::FindDiscountCodeByBarcode(text);
    bool otherBranch = false;
    if (!code) {
        ShowTip("未找到对应的折扣码，请重试!");
        OfferInputAgain();
    } else if (!IsDiscountCodeUsable(*code, session.BranchNum(), session.Now(), otherBranch)) {
        ShowTip("未找到有效的折扣码，请重试!");
        OfferInputAgain();
    } else {
        PendingDiscountCode = code;
        ShowTip("已录入折扣码，请录入商品!");
        m_view.InputText.clear();
        m_view.InputSelected = false;
    }
    Notify();
    FocusInput();
}

bool TSaleScreenModel::ApplyDiscountCode(model::TPosOrderDetail &line,
                                         const std::string &scannedCode,
                                         const model::TDiscountCode &code)
{
    const double amount = line.OrderDetailAmount;
    // No line money can be shared out over a zero amount.
    if (amount < 0.0001)
        return false;
    const model::TPosItem *item = line.ItemNum != 0 ? line.GetPosItem() : nullptr;
    if (!item)
        return false;
    const auto sale = params::GetPosSaleParam();
    // A line weighed on the scale carries no printed code of its own, nor does the line of a
    // 13-character weight code (weight codes read by weight). An EAN-13 item barcode is no
    // weight code: the code applies to it.
    if (calc::IsWeightItem(*item) && scannedCode.empty())
        return false;
    if (CharCount(scannedCode) == 13 && sale && sale->ChooseBarType == 2 && !TrimText(sale->PrefixOfWeightItem).empty() &&
        FirstChars(scannedCode, 2) == sale->PrefixOfWeightItem)
        return false;

    const model::TDiscountCodeDetail *detail = nullptr;
    if (code.DiscountCodeAssignedType == "商品项目") {
        detail = DiscountDetailFor(code, line);
        if (!detail)
            return false;
    } else if (code.DiscountCodeAssignedType == "商品类别") {
        if (!calc::CommaListContains(code.DiscountCodeAssignedCategory, item->ItemCategoryCode))
            return false;
    } else {
        return false;
    }
    const char *mode =
        calc::IsTenantIn(config::tenantlist::RoundDownToFen) || (sale && sale->ItemRoundToFen) ? "舍零" : "四舍五入";
    const bool special = code.DiscountCodeDiscountType == "特价" && detail;
    // A special price never makes the line dearer than it stands now.
    if (special && detail->SpecialPrice - line.OrderDetailPrice > 0.001)
        return false;
    const bool promoted = calc::HasLinePromotion(line);
    const double fromStandard = line.OrderDetailStdPrice * amount * code.DiscountCodeDiscount;
    double money = 0;
    if (code.DiscountCodeType == "按促销价参与") {
        money = special ? detail->SpecialPrice * amount
                        : (promoted ? code.DiscountCodeDiscount * line.OrderDetailPaymentMoney : fromStandard);
    } else if (code.DiscountCodeType == "促销商品按原价参与" ||
               (code.DiscountCodeType == "促销商品不参与" && !promoted)) {
        money = special ? detail->SpecialPrice * amount : fromStandard;
        line.OrderDetailMemberFlag = 0;
    } else {
        return false;
    }
    const double minimum = params::GetItemLevelPrice(*item, -1, line.ItemGradeNum);
    const bool floored = minimum - money / amount > 0.001;
    if (floored)
        money = amount * minimum;
    line.OrderDetailMoney = core::RoundMoney(mode, "分", money - line.OrderDetailAppendMoney);
    line.OrderDetailPaymentMoney = core::RoundMoney(mode, "分", money);
    line.DiscountCodeBarcode = code.DiscountCodeBarcode;
    // A special price lifted to the minimum keeps the minimum: the recalculation below works
    // from the price.
    line.OrderDetailPrice = special && !floored ? detail->SpecialPrice : line.OrderDetailMoney / amount;
    line.OrderDetailManualChanged = true;
    calc::RecalcPosOrderDetail(line, true);
    m_env.Session->Log().LogInfo(core::Format("折扣码[%s]商品[%s]金额[%.2f]", code.DiscountCodeBarcode,
                                              line.OrderDetailItem, line.OrderDetailPaymentMoney));
    return true;
}

} // namespace sale
