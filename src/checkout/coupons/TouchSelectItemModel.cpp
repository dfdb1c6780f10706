/*
 * Turns one item coupon into order lines. The constructor lists the items and grades of the coupon
 * type, SetQuantity stores a quantity per row, and Ok compares their sum with
 * TicketItemOffsetAmount before it hands the lines to m_result. The rows are filled once and not
 * added to or removed later, so a row index stays valid for the life of the object. A refused Ok
 * leaves m_result as it was, and TakeLines moves the lines out, so they can be taken once.
 */
#include "checkout/coupons/TouchSelectItemModel.h"

#include "calc/coupons/CouponItemLines.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/prompt/IPrompt.h"
#include "model/runtime/CloneOf.h"
#include "params/items/ItemLookup.h"
#include "params/items/ItemPrices.h"

#include <cstdlib>
#include <sstream>

namespace checkout {

namespace {

// Sums of doubles are rarely exact: 0.1 + 0.2 against an allowed 0.3 must count as equal, so
// differences up to this value are ignored.
constexpr double kChoiceTolerance = 0.0001;
constexpr double kNothingChosen = 0.001;
constexpr int kSkippedType9 = 9;
constexpr int kSkippedType11 = 11;

std::vector<std::int64_t> GradeNums(const std::string &text)
{
    // strtoll answers 0 for a part without leading digits, so "12,,x,7" gives 12 and 7.
    std::vector<std::int64_t> nums;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ','))
        if (const std::int64_t n = std::strtoll(part.c_str(), nullptr, 10); n != 0)
            nums.push_back(n);
    return nums;
}

} // namespace

TTouchSelectItemModel::TTouchSelectItemModel(TTouchSelectItemEnv env, const model::TTicketParam &coupon, std::string code)
    : m_env(std::move(env))
    , m_coupon(model::CloneOf(coupon))
    , m_code(std::move(code))
{
    // The code goes into the model's own clone, which Ok passes to the line builder; the caller's
    // coupon stays unchanged. By now the parameter code has been moved from, so m_code is read.
    m_coupon->TicketRefNo = m_code;
    if (const model::TAppliedItemArray *applied = coupon.PeekPosItems())
        for (int i = 0; i < applied->Count(); ++i) {
            const model::TAppliedItem *entry = applied->GetItems(i);
            const auto item = entry ? params::FindCachedPosItemByNum(entry->ItemNum) : nullptr;
            if (!item || item->ItemDelTag || item->ItemEliminativeFlag || item->ItemType == kSkippedType9
                || item->ItemType == kSkippedType11)
                continue;
            // The row holds a clone, so it does not depend on how long the cached item lives.
            m_rows.push_back({std::shared_ptr<const model::TPosItem>(model::CloneOf(*item)), nullptr});
        }
    // Grade rows follow the item rows. A grade that cannot be read, or whose item is not in the
    // cache, gets no row, so every row has an Item.
    for (const std::int64_t gradeNum : GradeNums(coupon.PosItemGradeNums)) {
        std::shared_ptr<const model::TPosItemGrade> grade =
            m_env.ReadPosItemGrade ? m_env.ReadPosItemGrade(gradeNum) : nullptr;
        const auto item = grade ? params::FindCachedPosItemByNum(grade->ItemNum) : nullptr;
        if (item)
            m_rows.push_back({std::shared_ptr<const model::TPosItem>(model::CloneOf(*item)), grade});
    }
}

std::vector<std::string> TTouchSelectItemModel::RowCells(std::size_t row) const
{
    const TSelectItemRow &r = m_rows.at(row);
    if (r.Grade)
        return {r.Grade->ItemGradeName, r.Grade->ItemGradeCode, r.Grade->ItemGradeBarcode,
                core::Format("%.2f", r.Grade->ItemGradeRegularPrice), r.QuantityText};
    const model::TPosItem &item = *r.Item;
    const double price = params::GetItemLevelPrice(item, 1, 0);
    // Only the shown price is halved: 10.00 per "公斤" appears as "5.00/斤" with the default unit,
    // while the row's quantity is not converted.
    std::string priceText = m_env.JinPrice && item.ItemUnit == "公斤"
                                ? core::Format("%.2f", price / 2) + "/" + m_env.JinUnit
                                : core::Format("%.2f", price) + "/" + item.ItemUnit;
    return {item.ItemName, item.ItemCode, item.ItemBarcode, priceText, r.QuantityText};
}

std::string TTouchSelectItemModel::Label() const
{
    std::string label = m_coupon->TicketName + ":(可选数量" + core::FormatFloat("0.000", m_coupon->TicketItemOffsetAmount);
    if (m_clicked) {
        double sum = 0;
        for (const TSelectItemRow &r : m_rows)
            sum += r.Quantity;
        label += ", 已选" + core::FormatFloat("0.000", sum);
    }
    return label + ")";
}

void TTouchSelectItemModel::ClickQuantity(std::size_t row)
{
    TSelectItemRow &r = m_rows.at(row);
    // A cancelled input keeps the old quantity, yet the click still counts, so Label shows the
    // chosen sum from then on.
    if (const auto value = m_env.Prompt->inputNumber(r.Quantity, "数量"))
        SetQuantity(row, *value);
    m_clicked = true;
}

void TTouchSelectItemModel::SetQuantity(std::size_t row, double quantity)
{
    TSelectItemRow &r = m_rows.at(row);
    r.Quantity = quantity;
    r.QuantityText = core::Format("%.3f", quantity);
    m_clicked = true;
}

bool TTouchSelectItemModel::Ok()
{
    core::IPrompt &prompt = *m_env.Prompt;
    auto lines = std::make_unique<model::TPosOrderDetailArray>();
    double total = 0;
    for (const TSelectItemRow &r : m_rows) {
        if (r.Quantity <= kChoiceTolerance)
            continue;
        if (auto why = calc::coupons::CheckCouponItemSale(*r.Item, r.Grade.get(), true)) {
            prompt.message(*why);
            return false;
        }
        if (r.QuantityText.empty()) {
            prompt.message(core::Format("商品[%s]数量输入不合法！", r.Grade ? r.Grade->ItemGradeName : r.Item->ItemName));
            return false;
        }
        lines->Add(calc::coupons::BuildCouponItemLine(*m_coupon, *r.Item, r.Quantity, r.Grade.get()));
        total += r.Quantity;
    }
    const double allowed = m_coupon->TicketItemOffsetAmount;
    if (total < kNothingChosen) {
        prompt.message("选择商品请输入对应的数量！");
        return false;
    }
    // The coupon has to be used up exactly. With 2 allowed, 2.5 chosen stops here and 1.5 stops at
    // the next check; only a sum within the tolerance of 2 goes on.
    if (total - allowed > kChoiceTolerance) {
        prompt.message(core::Format("商品数量已超过券最大抵扣商品数量[%.3f]！", allowed));
        return false;
    }
    if (allowed - total > kChoiceTolerance) {
        prompt.message(core::Format("商品数量小于券最大抵扣商品数量[%.3f]！", allowed));
        return false;
    }
    if (lines->Count() == 0) {
        prompt.message("请选择券对应商品！");
        return false;
    }
    m_result = std::move(lines);
    return true;
}

} // namespace checkout
