/*
 * Backs two dialogs in which the user picks presents or special-price items from an order's
 * promotions. The candidates become rows holding the units offered and those already given; the
 * user ticks rows, edits units or scans a code, and Ok tests the ticked rows against the
 * promotions' limits and fills the chosen list. In the first model Ok also writes the condition
 * quantity back to the trigger line, after the checks have passed. The second model serves
 * promotions that count several bought items together and changes no order line.
 */
#include "calc/promotions/PresentChoice.h"

#include "calc/LineKinds.h"
#include "calc/LineMoney.h"
#include "calc/PolicyLookups.h"
#include "calc/Predicates.h"
#include "calc/items/SaleStock.h"
#include "calc/promotions/Applicability.h"
#include "calc/promotions/Presents.h"
#include "calc/promotions/SpecialPrices.h"
#include "core/Format.h"
#include "model/runtime/CloneOf.h"
#include "params/items/ItemLookup.h"
#include "params/items/ItemRules.h"
#include "platform/Beeper.h"

#include <chrono>
#include <cmath>
#include <optional>

namespace calc {

namespace {

using namespace presenttype;

// A candidate is dropped when its promotion is not found or discounts are closed for its item. An
// unknown item stays, shown by its number. Each row holds its own clone of the detail, so edits do
// not reach the candidate list.
std::vector<TPresentRow> RowsOf(const model::TPolicyPresentDetailArray &candidates)
{
    std::vector<TPresentRow> rows;
    for (int i = 0; i < candidates.Count(); ++i) {
        const model::TPolicyPresentDetail *d = candidates[i];
        const auto present = d ? FindPresentPromotionByNo(d->PolicyPresentNo) : nullptr;
        if (!present)
            continue;
        const auto item = params::FindPosItemByNum(d->ItemNum);
        if (item && IsDiscountClosedForItem(*item, d->ItemGradeNum))
            continue;
        TPresentRow row;
        row.Present = present;
        row.Detail = model::CloneOf(*d);
        row.PresentName = present->PolicyPresentName.empty() ? present->PolicyPresentNo : present->PolicyPresentName;
        row.Name = item ? item->ItemName : std::to_string(d->ItemNum);
        const auto grade = d->ItemGradeNum != 0 ? params::FindPosItemGrade(d->ItemNum, d->ItemGradeNum) : nullptr;
        if (grade)
            row.Name = grade->ItemGradeName;
        if (item)
            row.Unit = GetItemGradeUnit(*item, grade.get());
        row.Price = d->PolicyPresentDetailPrice;
        row.LimitText = d->PolicyPresentDetailPresentLimit <= 0.0001
                            ? std::string("无限制")
                            : core::Format("%.3f", d->PolicyPresentDetailPresentLimit);
        rows.push_back(std::move(row));
    }
    return rows;
}

//! False (with the refusal) when the present item has no stock to sell.
bool PresentInStock(const TPresentRow &row, core::IPrompt &prompt)
{
    // Asks for any stock at all, not for the row's units; an unknown item passes.
    const auto item = params::FindPosItemByNum(row.Detail->ItemNum);
    if (item && params::ItemNeedsStockToSell(*item) && GetItemSaleStock(*item) <= 0) {
        prompt.message(core::Format("商品项目[%s]库存不足，不允许销售！", row.Name));
        return false;
    }
    return true;
}

//! The condition units per multiple of the row's present; 0 when it has none.
double MultipleBase(const TPresentRow &row)
{
    const model::TPolicyPresent &p = *row.Present;
    if (p.PolicyPresentType == kBuyOneGetOne)
        return row.Detail->PolicyPresentDetailBuyAmount;
    if (p.PolicyPresentType == kBuyOneGetN) {
        const model::TPolicyPresentBuyDetailArray *buys = p.PeekPolicyPresentBuyDetailArray();
        return buys && buys->Count() > 0 && buys->GetItems(0) ? buys->GetItems(0)->ItemCount : 0;
    }
    if (p.PolicyPresentType.empty())
        return p.PolicyPresentSaleAmount;
    return 0;
}

//! How often the condition quantity holds the base; a base of 0 holds none.
double Multiples(double quantity, double base)
{
    // 7 units on a base of 3 hold 2.
    return base > 0.0001 ? std::trunc(quantity / base) : 0;
}

// Types whose PolicyPresentItemCount limits the total units of a promotion; for the empty type it
// limits the kinds chosen.
bool IsCountedType(const std::string &type)
{
    return type == kBuyOneGetOne || type == kBuyOneGetN;
}

//! Ticks the rows of a scanned present item (and grade, for a grade barcode); the cursor goes
//! to the last of them. Both dialogs' input box.
void TickScannedRows(std::vector<TPresentRow> &rows,
                     const std::string &code,
                     const TScanSearch &search,
                     core::IPrompt &prompt,
                     platform::IBeeper *beeper,
                     int &cursor)
{
    if (code.empty())
        return;
    const TScanAnswer scanned = ScanCode(search, code, prompt, beeper);
    if (!scanned.Item)
        return;
    bool found = false;
    // Without a grade in the scan, the item's rows of every grade are ticked. Rows ticked earlier
    // stay ticked.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].Detail->ItemNum == scanned.Item->ItemNum &&
            (!scanned.Grade || rows[i].Detail->ItemGradeNum == scanned.Grade->ItemGradeNum)) {
            rows[i].Ticked = true;
            cursor = static_cast<int>(i);
            found = true;
        }
    if (!found)
        prompt.message("无此赠品！");
}

} // namespace

// The steps depend on each other: the condition quantity and a row's Given must be known before
// Remaining can propose its units.
TPresentChoiceModel::TPresentChoiceModel(const model::TPosOrder &order,
                                         const model::TPolicyPresentDetailArray &candidates,
                                         bool oncePerItem,
                                         model::TPosOrderDetail &trigger,
                                         int triggerIndex,
                                         core::IPrompt &prompt)
    : m_order(order), m_trigger(trigger), m_triggerIndex(triggerIndex), m_oncePerItem(oncePerItem), m_prompt(prompt)
{
    // The condition counts sale lines of the trigger's item and grade that are not themselves
    // under a promotion detail. A trigger with a ticket id narrows this to flagged lines with the
    // same id.
    for (int i = 0; i < LineCount(order); ++i) {
        const model::TPosOrderDetail *line = order.PeekPosOrderDetailArray()->GetItems(i);
        if (!line || !HasState(*line, linestate::kSale) || line->ItemNum != trigger.ItemNum ||
            line->ItemGradeNum != trigger.ItemGradeNum ||
            (!line->OrderDetailPolicyFid.empty() && line->OrderDetailPolicyDetailNum != 0))
            continue;
        if (!trigger.OrderDetailTicketUuid.empty() &&
            (!line->OrderDetailPolicyPresentItemFlag || line->OrderDetailTicketUuid != trigger.OrderDetailTicketUuid))
            continue;
        m_condition += line->OrderDetailAmount;
    }
    m_conditionMoney = oncePerItem ? m_condition * trigger.OrderDetailPrice : trigger.OrderDetailPaymentMoney;
    if (const auto item = params::FindPosItemByNum(trigger.ItemNum)) {
        const auto grade = trigger.ItemGradeNum != 0 ? params::FindPosItemGrade(trigger.ItemNum, trigger.ItemGradeNum)
                                                     : nullptr;
        m_conditionUnit = GetItemGradeUnit(*item, grade.get());
    }
    m_rows = RowsOf(candidates);
    for (TPresentRow &row : m_rows) {
        const model::TPolicyPresent &p = *row.Present;
        if (IsCountedType(p.PolicyPresentType)) {
            // Units the promotion can still give, shared by its rows, with 0 for no limit; Check
            // runs it down and uses -1 for used up.
            m_counters[p.PolicyPresentNo] = p.PolicyPresentItemCount;
            if (p.PolicyPresentType == kBuyOneGetN)
                m_gifts[p.PolicyPresentNo] = 0;
            if (p.PolicyPresentItemCount > 0)
                m_itemMax = core::Format("[%s]活动最多赠品件数:[%d]", row.PresentName, p.PolicyPresentItemCount);
        }
        // Units of this very detail already on the order, as sale or present lines. A row with
        // some is ticked from the start.
        for (int i = 0; i < LineCount(order); ++i) {
            const model::TPosOrderDetail *line = order.PeekPosOrderDetailArray()->GetItems(i);
            const int code = line ? StateCode(*line) : 0;
            if (line && line->OrderDetailPolicyPresentFlag && line->OrderDetailPolicyFid == row.Detail->PolicyPresentNo &&
                line->OrderDetailPolicyDetailNum == row.Detail->PolicyPresentDetailNum &&
                (code == linestate::kSale || code == linestate::kPresent))
                row.Given += line->OrderDetailAmount;
        }
        row.Detail->PolicyPresentDetailOriAmount = row.Given;
        row.Ticked = row.Given > 0.0001;
        row.Units = Remaining(row, m_condition);
    }
}

// The units proposed for a row: multiples times the present amount, capped by the detail's limit
// and, for counted types, the item count, less what was given. With 7 bought, a base of 3, 1
// present each and 1 given, that is 2 - 1 = 1.
double TPresentChoiceModel::Remaining(const TPresentRow &row, double quantity) const
{
    const model::TPolicyPresent &p = *row.Present;
    const model::TPolicyPresentDetail &d = *row.Detail;
    if (!IsCountedType(p.PolicyPresentType) && !p.PolicyPresentType.empty())
        return d.PolicyPresentDetailPresentAmount;
    const double k = Multiples(quantity, MultipleBase(row));
    // Below one multiple, the amount of a single one is still proposed; Check decides at Ok.
    double units = k > 0.001 ? k * d.PolicyPresentDetailPresentAmount : d.PolicyPresentDetailPresentAmount;
    if (d.PolicyPresentDetailPresentLimit > 0.0001 && units - d.PolicyPresentDetailPresentLimit > 0.001)
        units = d.PolicyPresentDetailPresentLimit;
    if (IsCountedType(p.PolicyPresentType) && p.PolicyPresentItemCount > 0 && units > p.PolicyPresentItemCount)
        units = p.PolicyPresentItemCount;
    const double remaining = units - row.Given;
    // Other types may come out negative when more was given than is now due.
    return p.PolicyPresentType == kBuyOneGetN && remaining < 0 ? 0 : remaining;
}

void TPresentChoiceModel::Toggle(int row)
{
    // `at` throws std::out_of_range for a row that does not exist, a negative one included.
    m_rows.at(std::size_t(row)).Ticked = !m_rows.at(std::size_t(row)).Ticked;
}

void TPresentChoiceModel::SetUnits(int row, double units)
{
    m_rows.at(std::size_t(row)).Units = units;
}

// Re-derives the money and the rows' units from a typed quantity. Rows without a base, or for
// which the new quantity earns nothing, keep their units. With a base of 2, 1 present each and a
// limit of 3, a quantity of 10 earns 5 and is cut to 3, less the units given.
bool TPresentChoiceModel::SetConditionQuantity(double quantity)
{
    if (m_oncePerItem)
        return false;
    m_condition = quantity;
    m_conditionMoney = m_trigger.OrderDetailPrice * quantity;
    for (TPresentRow &row : m_rows) {
        const double base = MultipleBase(row);
        if (base <= 0.0001)
            continue;
        double units = Multiples(quantity, base) * row.Detail->PolicyPresentDetailPresentAmount;
        const double limit = row.Detail->PolicyPresentDetailPresentLimit;
        if (limit > 0.0001 && units - limit > 0.001)
            units = limit;
        if (units > 0.0001)
            row.Units = units - row.Given;
    }
    return true;
}

//! The numeric input starts at the cell's value.
static std::optional<double> InputUnits(core::IPrompt &prompt, double current)
{
    return prompt.inputNumber(current, "");
}

void TPresentChoiceModel::EditUnits(int row)
{
    // An empty answer leaves the units as they are.
    if (const auto units = InputUnits(m_prompt, m_rows.at(std::size_t(row)).Units))
        SetUnits(row, *units);
}

void TBuyNPresentChoiceModel::EditUnits(int row)
{
    if (const auto units = InputUnits(m_prompt, m_rows.at(std::size_t(row)).Units))
        SetUnits(row, *units);
}

void TPresentChoiceModel::EditConditionQuantity()
{
    if (m_oncePerItem)
        return;
    if (const auto quantity = InputUnits(m_prompt, m_condition))
        SetConditionQuantity(*quantity);
}

void TPresentChoiceModel::EnterCode(const std::string &code)
{
    TickScannedRows(m_rows, code, m_scan, m_prompt, m_beeper, m_cursor);
}

void TBuyNPresentChoiceModel::EnterCode(const std::string &code)
{
    TickScannedRows(m_rows, code, m_scan, m_prompt, m_beeper, m_cursor);
}

void TPresentChoiceModel::Refuse(const std::string &text)
{
    m_prompt.message(text);
}

// Tests one ticked row whose `total` includes units already given. Ok calls it row by row: the
// counters and `kinds` carry over, so the result depends on the rows before it.
bool TPresentChoiceModel::Check(const TPresentRow &row, double total, double &kinds)
{
    const model::TPolicyPresent &p = *row.Present;
    const model::TPolicyPresentDetail &d = *row.Detail;
    const std::string &no = p.PolicyPresentNo;
    const bool counted = IsCountedType(p.PolicyPresentType);
    const int count = p.PolicyPresentItemCount;
    // The gift total grows with the condition: 0.5 per unit on 8 units allows 4. 0 means none is
    // set.
    const double gift = p.GiftLimitQuantity > 0.00001 ? p.GiftLimitQuantity * m_condition : 0;
    const double limit = d.PolicyPresentDetailPresentLimit;
    const double most = Multiples(m_condition, MultipleBase(row)) * d.PolicyPresentDetailPresentAmount;
    if (counted) {
        double &counter = m_counters[no];
        // -1 says an earlier row used the promotion up; the refusal refills the counter for the
        // next attempt.
        if (counter == -1) {
            counter = count;
            Refuse(core::Format("活动[%s]商品[%s]赠送/特价数量不能超过最多数量[%d]！", row.PresentName, row.Name, count));
            return false;
        }
        if (counter == 0)
            counter = count;
    }
    if (p.PolicyPresentType == kBuyOneGetN) {
        double &left = m_gifts[no];
        if (left == -1) {
            left = gift;
            Refuse(core::Format("活动[%s]商品[%s]赠送/特价数量不能超过最多单据总量[%.3f]！", row.PresentName, row.Name, gift));
            return false;
        }
        // Filled for this limit type; for others it stays 0 and the gift total below is not
        // tested.
        if (p.GiftLimitType == "单倍总量" && left < 0.0001)
            left = gift;
        if (MultipleBase(row) <= 0.0001)
            return false;
    }
    // For the empty type the item count limits the kinds accepted so far, and the smaller of a set
    // limit and the multiples binds. With 4 by multiples, a limit of 3 refuses 3.5 units, while a
    // limit of 6 leaves 4 as the bound.
    if (p.PolicyPresentType.empty()) {
        if (count > 0 && m_chosen.Count() >= count) {
            Refuse(core::Format("可选赠送/特价商品数量不能超过[%d]种！", count));
            return false;
        }
        if (limit > 0 && limit <= most) {
            if (total > limit + 0.001) {
                Refuse(core::Format("商品[%s]赠送/特价数量不能超过整单限量[%.3f]！", row.Name, limit));
                return false;
            }
        } else if (limit > 0 ? total > most + 0.001 : total > most) {
            Refuse(core::Format("商品[%s]赠送/特价数量不能超过[%.3f]！", row.Name, most));
            return false;
        }
        return true;
    }
    if (total > most + 0.001) {
        Refuse(core::Format("商品[%s]赠送/特价数量不能超过倍数数量[%.3f]！", row.Name, most));
        return false;
    }
    if (limit > 0.0001 && total > limit + 0.001) {
        Refuse(core::Format("商品[%s]赠送/特价数量不能超过单品限量[%.3f]！", row.Name, limit));
        return false;
    }
    double &counter = m_counters[no];
    if (counter > 0.0001 && total > counter + 0.001 && count > 0) {
        counter = count;
        Refuse(core::Format("活动[%s]赠送/特价数量不能超过最多数量[%d]！", row.PresentName, count));
        return false;
    }
    // With a count of 5, rows of 3 and 2 units take the counter to 2 and then to 0, stored as -1,
    // so a third row of the promotion is refused.
    if (count > 0) {
        counter -= total;
        if (counter < 0.0001)
            counter = -1;
    }
    if (p.PolicyPresentType == kBuyOneGetN) {
        double &left = m_gifts[no];
        // The gift total is run down the same way, and refilled when the row overdraws it.
        if (left > 0.0001) {
            left -= total;
            if (left < -0.0001) {
                left = gift;
                Refuse(core::Format("活动[%s]商品[%s]赠送/特价数量不能超过最多单据总量[%.3f]！", row.PresentName, row.Name,
                                    gift));
                return false;
            }
            if (left < 0.0001)
                left = -1;
        }
        // Set while still 0, then kept for the rows that follow. A limit by bought quantity is
        // capped by MaxPresentItemType: 5 units with a maximum of 3 allow 3 kinds.
        if (kinds <= 0) {
            kinds = p.BuyQuantityLimit ? m_condition : p.MaxPresentItemType;
            if (p.MaxPresentItemType > 0.001 && kinds > p.MaxPresentItemType)
                kinds = p.MaxPresentItemType;
        }
    }
    return true;
}

// Gathers the ticked rows, merges them, tests the number of kinds, then updates the trigger and
// publishes the merged list. False means the choice was not accepted and the trigger is untouched.
bool TPresentChoiceModel::Ok()
{
    m_chosen.Clear();
    double kinds = 0;
    for (const TPresentRow &row : m_rows) {
        if (!row.Ticked)
            continue;
        if (!PresentInStock(row, m_prompt))
            return false;
        // Limits apply to the whole grant, so 2 units given earlier and 1 new are tested, and sent
        // on, as 3.
        const double total = row.Units + row.Given;
        if (!Check(row, total, kinds)) {
            m_chosen.Clear();
            return false;
        }
        auto copy = model::CloneOf(*row.Detail);
        copy->PolicyPresentDetailSendAmount = total;
        m_chosen.Add(std::move(copy));
    }
    if (m_chosen.Count() == 0) {
        Refuse("请选择促销商品！");
        return false;
    }
    // A detail chosen twice is one detail of the summed units.
    model::TPolicyPresentDetailArray merged;
    for (int i = 0; i < m_chosen.Count(); ++i) {
        const model::TPolicyPresentDetail &d = *m_chosen[i];
        // The cast is valid because `merged` is a non-const local array.
        if (auto *same = const_cast<model::TPolicyPresentDetail *>(
                FindPresentDetail(merged, d.PolicyPresentNo, d.PolicyPresentDetailNum)))
            same->PolicyPresentDetailSendAmount += d.PolicyPresentDetailSendAmount;
        else
            merged.Add(model::CloneOf(d));
    }
    // Compared after merging, so kinds means distinct details; 0 sets no limit.
    if (kinds > 0 && kinds < merged.Count()) {
        Refuse(core::Format("可选赠送/特价商品数量不能超过[%d]样数！", static_cast<int>(std::trunc(kinds))));
        m_chosen.Clear();
        return false;
    }
    // The trigger changes only once every check has passed.
    if (m_oncePerItem) {
        m_trigger.OrderDetailPresentCount = m_trigger.OrderDetailOriAmount;
        m_trigger.OrderDetailAmount = m_trigger.OrderDetailOriAmount;
    } else {
        // Earlier condition lines keep their units and the trigger takes the rest: a condition of
        // 10 with 3 units before it leaves 7. Lines under a promotion detail are skipped, as in
        // the constructor.
        double before = 0;
        for (int i = 0; m_triggerIndex > 0 && i < m_triggerIndex && i < LineCount(m_order); ++i) {
            const model::TPosOrderDetail *line = m_order.PeekPosOrderDetailArray()->GetItems(i);
            if (line && HasState(*line, linestate::kSale) && line->ItemNum == m_trigger.ItemNum &&
                line->ItemGradeNum == m_trigger.ItemGradeNum &&
                (line->OrderDetailPolicyFid.empty() || line->OrderDetailPolicyDetailNum == 0))
                before += line->OrderDetailAmount;
        }
        m_trigger.OrderDetailAmount = m_condition - before;
        m_trigger.OrderDetailPresentCount = m_trigger.OrderDetailAmount;
        RecalcPosOrderDetail(m_trigger, true);
    }
    m_chosen.Clear();
    for (int i = 0; i < merged.Count(); ++i)
        m_chosen.Add(model::CloneOf(*merged[i]));
    return true;
}

TBuyNPresentChoiceModel::TBuyNPresentChoiceModel(const model::TPosOrder &order,
                                                 const model::TPolicyPresentDetailArray &candidates,
                                                 core::IPrompt &prompt)
    : m_order(order), m_prompt(prompt), m_rows(RowsOf(candidates))
{
    // Proposes one multiple's presents without deducting units already given; Ok adds those before
    // it tests.
    for (TPresentRow &row : m_rows)
        row.Units = row.Detail->PolicyPresentDetailPresentAmount;
}

// Each ticked row is tested against the multiples earned by all buy details of its promotion
// together. Ticked rows of another type are passed over, and when nothing else is ticked the
// choice counts as empty.
bool TBuyNPresentChoiceModel::Ok()
{
    m_chosen.Clear();
    int rows = 0;
    for (const TPresentRow &row : m_rows) {
        const model::TPolicyPresent &p = *row.Present;
        if (!row.Ticked || p.PolicyPresentType != kBuyNGetOne)
            continue;
        if (!PresentInStock(row, m_prompt))
            return false;
        // The inner loop just looks whether the item is on the order: SumItemAmountByPromotion is
        // asked at most once per buy detail, and the `break` keeps an item on two lines from being
        // counted twice. 4 and 3 units of two buy items are 7, which on a sale amount of 3 is 2
        // multiples.
        double bought = 0;
        const model::TPolicyPresentBuyDetailArray *buys = p.PeekPolicyPresentBuyDetailArray();
        for (int b = 0; buys && b < buys->Count(); ++b)
            if (const auto *buy = buys->GetItems(b))
                for (int i = 0; i < LineCount(m_order); ++i) {
                    const model::TPosOrderDetail *line = m_order.PeekPosOrderDetailArray()->GetItems(i);
                    if (line && line->ItemNum == buy->ItemNum && line->ItemGradeNum == buy->ItemGradeNum) {
                        bought += SumItemAmountByPromotion(m_order, buy->ItemNum, buy->ItemGradeNum, 6);
                        break;
                    }
                }
        const double k = Multiples(bought, p.PolicyPresentSaleAmount);
        double given = 0;
        for (int i = 0; i < LineCount(m_order); ++i) {
            const model::TPosOrderDetail *line = m_order.PeekPosOrderDetailArray()->GetItems(i);
            const int code = line ? StateCode(*line) : 0;
            // Matched by item and grade, not by detail number as in TPresentChoiceModel.
            if (line && line->OrderDetailPolicyPresentFlag && line->OrderDetailPolicyFid == p.PolicyPresentNo &&
                line->ItemNum == row.Detail->ItemNum && line->ItemGradeNum == row.Detail->ItemGradeNum &&
                (code == linestate::kSale || code == linestate::kPresent))
                given += line->OrderDetailAmount;
        }
        const double total = row.Units + given;
        const double most = k * row.Detail->PolicyPresentDetailPresentAmount;
        std::string refusal;
        // The first limit exceeded gives the message; `rows` holds the rows accepted before this
        // one.
        if (total > most + 0.001)
            refusal = core::Format("商品[%s]赠送/特价数量不能超过倍数数量[%.3f]！", row.Name, most);
        else if (row.Detail->PolicyPresentDetailPresentLimit > 0.0001 &&
                 total > row.Detail->PolicyPresentDetailPresentLimit + 0.001)
            refusal = core::Format("商品[%s]赠送/特价数量不能超过单品限量[%.3f]！", row.Name,
                                   row.Detail->PolicyPresentDetailPresentLimit);
        else if (p.PolicyPresentItemCount > 0 && p.PolicyPresentItemCount <= rows)
            refusal = core::Format("活动[%s]赠送/特价数量不能超过最多[%d]件！", row.PresentName, p.PolicyPresentItemCount);
        if (!refusal.empty()) {
            m_prompt.message(refusal);
            m_chosen.Clear();
            return false;
        }
        auto copy = model::CloneOf(*row.Detail);
        // The present amount is overwritten too, whereas TPresentChoiceModel sets the send amount
        // alone.
        copy->PolicyPresentDetailPresentAmount = total;
        copy->PolicyPresentDetailSendAmount = total;
        m_chosen.Add(std::move(copy));
        ++rows;
    }
    if (m_chosen.Count() == 0) {
        m_prompt.message("请选择促销商品！");
        return false;
    }
    return true;
}

} // namespace calc
