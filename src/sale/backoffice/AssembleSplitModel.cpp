/*
 * Holds the working state of one assemble/split order while its dialog is open. The constructor
 * copies the caller's record into header fields and grid rows, the event methods change those
 * copies, and Ok() checks them and writes them back. When assembling, figures flow from the lines
 * up to the header through Recompute(); when splitting, they flow from the header quantity down to
 * the lines through SplitLines(). Each row also points at its detail line inside the record, so
 * rows and lines must be rebuilt together, as LoadKitLines() does. A refusal is reported through
 * the prompt, mostly with FocusTo or FocusRow telling the view where to go.
 */
#include "sale/backoffice/AssembleSplitModel.h"

#include "core/AsciiText.h"
#include "core/Codec.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Gbk.h"
#include "core/prompt/IPrompt.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"
#include "paramdocs/states/DocStates.h"
#include "params/items/ItemCache.h"
#include "params/items/ItemLookup.h"
#include "params/items/ItemRules.h"
#include "params/items/StockFigures.h"
#include "sale/dialogs/SelectionModels.h"
#include "params/retail/ListGetters.h"
#include "params/session/Guards.h"

#include <cmath>
#include <cstdio>

namespace sale {

namespace {

// Compared with the cost method name in ManualLot(), so the text must match that name exactly; it
// is a key, not just a caption.
constexpr const char *kManualLot = "手工指定";
constexpr const char *kSearchTitle = "请输入商品名称、速记码、代码进行“模糊查找”：";
constexpr const char *kMemoTitle = "请输入备注说明：";
constexpr const char *kBadQuantity = "数量输入不合法！";
// Compared with the absolute value, so it bounds negative quantities too; exactly 1000000 still
// passes.
constexpr double kAssembleQuantityLimit = 1000000;

// Works on its own copy, so the caller's text keeps its case. SelectItem() lowers both sides of a
// comparison with it.
std::string Lower(std::string text)
{
    for (char &c : text)
        c = core::AsciiLower(c);
    return text;
}

// Fixed decimals for display: 2.5 with 3 decimals gives "2.500". The buffer bounds the result;
// snprintf cuts a longer text and still terminates it.
std::string AssembleFixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

//! The amount on hand (the stock record read as the stock figures read it).
double StockAmount(int storehouse, int item, int matrix, bool forced, const std::string &lot)
{
    return params::GetItemInventoryAmount(storehouse, item, matrix, forced, "", nullptr, lot);
}

} // namespace

// The list is built on the first call and lives until the program ends, so the returned reference
// may be kept.
const std::vector<std::string> &TAssembleSplitModel::Modes()
{
    static const std::vector<std::string> modes{kAssemble, kSplit};
    return modes;
}

// Defaults are set first and the record's values laid over them, so a field the record leaves
// empty keeps a usable start value. The body must read m_env, because env has already been moved
// from.
TAssembleSplitModel::TAssembleSplitModel(TAssembleSplitEnv env, model::TAssembleSplit &record)
    : m_env(std::move(env))
    , m_record(record)
{
    // Without a privilege callback every right counts as missing: prices are masked and OK is
    // disabled.
    const auto has = [this](const char *module, const char *action) {
        return m_env.HasPrivilege && m_env.HasPrivilege(module, action);
    };
    m_priceMasked = !has("商品成本价格查看", "查询");
    auto storehouses = m_env.Storehouses ? m_env.Storehouses()
                                         : params::GetBranchStorehouses(m_env.BookCode, m_env.BranchNum);
    // Null entries are skipped and the others cloned, so the model does not depend on how long the
    // fetched array lives.
    for (int i = 0; storehouses && i < storehouses->Count(); ++i)
        if (const model::TStorehouse *s = storehouses->GetItems(i))
            m_storehouses.push_back(model::CloneOf(*s));
    if (!m_storehouses.empty())
        StorehouseIndex = 0;
    Date = m_env.Today ? m_env.Today() : core::Date();
    ProducingDate = Date;

    // Replaces the default first storehouse with the record's own. If no number matches, the first
    // one stays chosen.
    for (std::size_t i = 0; i < m_storehouses.size(); ++i)
        if (m_storehouses[i]->StorehouseNum == record.StorehouseNum)
            StorehouseIndex = static_cast<int>(i);
    Fid = record.AssembleSplitFid;
    if (record.AssembleSplitType == kAssemble || record.AssembleSplitType == kSplit)
        Mode = record.AssembleSplitType;
    // An item the lookup cannot find leaves m_item null, and Ok() then refuses the order until an
    // item is chosen.
    if (record.ItemNum != 0)
        if (params::TPosItemPtr item = params::FindPosItemByNum(record.ItemNum)) {
            ItemName = item->ItemName;
            m_item = item;
        }
    Quantity = record.AssembleSplitAmount;
    AssistQuantity = record.AssembleSplitAssistAmount;
    Price = record.AssembleSplitPrice;
    if (const model::TState *state = record.PeekAssembleSplitState())
        StateName = state->Name;
    Memo = record.AssembleSplitMemo;
    // A zero date means none was stored, so today's date set above stays.
    if (record.AssembleSplitProducingDate.Value() != 0)
        ProducingDate = record.AssembleSplitProducingDate;
    LotNumber = record.AssembleSplitLotNumber;
    // Peek is asked first, so a record without a line list simply gives no rows.
    if (model::TAssembleSplitDetailArray *lines =
            record.PeekAssembleSplitDetailList() ? record.GetAssembleSplitDetailList() : nullptr)
        for (int i = 0; i < lines->Count(); ++i) {
            model::TAssembleSplitDetail *line = lines->GetItems(i);
            TAssembleSplitRow row;
            // The row borrows this pointer; the line itself stays in the record's list.
            row.Line = line;
            // A loaded row takes the stored line amount here, not a per-unit kit figure.
            // QuantityLeft() and QuantityEnter(), which multiply by it through SplitLines(),
            // return early once Fid is set.
            row.KitAmount = line->AssembleSplitDetailItemAmount;
            row.Code = line->AssembleSplitDetailItemCode;
            const params::TPosItemPtr component = params::FindPosItemByNum(line->ItemNum);
            row.Name = line->AssembleSplitDetailItemName + "(" + (component ? component->ItemSpec.str() : std::string()) + ")";
            // Units "kg" and "box" show as "kg|box"; without an assist unit only "kg" is shown.
            row.Unit = line->AssembleSplitDetailAssistUnit.empty()
                           ? line->AssembleSplitDetailItemUnit
                           : line->AssembleSplitDetailItemUnit + "|" + line->AssembleSplitDetailAssistUnit;
            row.Quantity = line->AssembleSplitDetailItemAmount;
            row.AssistQuantity = line->AssembleSplitDetailItemAssistAmount;
            row.Price = line->AssembleSplitDetailItemPrice;
            row.Amount = line->AssembleSplitDetailItemSubtotal;
            row.Memo = line->AssembleSplitDetailMemo;
            row.Lot = line->AssembleSplitDetailLotNumber;
            row.ProducingDate = line->AssembleSplitDetailProducingDate;
            m_rows.push_back(std::move(row));
        }
    if (Mode.empty())
        Mode = kAssemble;

    // State code 3 locks the order: the setters that test m_readOnly ignore input, and Ok()
    // returns false at once.
    if (const model::TState *state = record.PeekAssembleSplitState(); state && state->Code == 3) {
        m_readOnly = true;
        m_okEnabled = false;
    }
    // An order that already has a Fid keeps its item, so its lines are not rebuilt from the kit.
    if (!Fid.empty())
        m_itemSelectable = false;
    // Checked last and only ever switches OK off, so holding the right cannot undo the lock set by
    // the state.
    if (!has("组合拆分", "编辑"))
        m_okEnabled = false;
}

// StorehouseIndex is public and may hold any value, so it is range-checked on each use. Null means
// no storehouse is chosen; otherwise the pointer belongs to m_storehouses.
const model::TStorehouse *TAssembleSplitModel::Storehouse() const
{
    return StorehouseIndex >= 0 && StorehouseIndex < static_cast<int>(m_storehouses.size())
               ? m_storehouses[static_cast<std::size_t>(StorehouseIndex)].get()
               : nullptr;
}

std::string TAssembleSplitModel::CostMethod(const model::TPosItem &item) const
{
    return params::GetCostMethodName(item.ItemCostMode, m_env.BranchNum);
}

// Decides whether an item is tracked by hand-picked lots. The lot prompts and the header stock
// check depend on this answer.
bool TAssembleSplitModel::ManualLot(const model::TPosItem &item) const
{
    return CostMethod(item) == kManualLot;
}

void TAssembleSplitModel::Tip(const std::string &text)
{
    params::ShowMessageTip(*m_env.Prompt, text);
}

// The mask is as long as the formatted number: 12.5 becomes "12.50", or five asterisks when the
// price right is missing.
std::string TAssembleSplitModel::PriceText() const
{
    const std::string text = AssembleFixed(Price, 2);
    return m_priceMasked ? std::string(text.size(), '*') : text;
}

// Gives display text only. A row outside the grid or a column other than 1 to 12 yields an empty
// string, so the view may ask for any cell.
std::string TAssembleSplitModel::CellText(int row, int column) const
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return {};
    const TAssembleSplitRow &r = m_rows[static_cast<std::size_t>(row)];
    switch (column) {
    case 1: return r.Code;
    case 2: return r.Name;
    case 3: return r.Unit;
    case 4: return AssembleFixed(r.Quantity, 3);
    case 5: return AssembleFixed(r.AssistQuantity, 3);
    case 6: return AssembleFixed(r.Stock, 3);
    case 7: return AssembleFixed(r.AssistStock, 3);
    case 8:
    case 9: {
        const std::string text = AssembleFixed(column == 8 ? r.Price : r.Amount, 2);
        return m_priceMasked ? std::string(text.size(), '*') : text;
    }
    case 10: return r.Memo;
    case 11: return r.Lot;
    // Zero stands for no date and must show as blank instead of being formatted as a real day.
    case 12: return r.ProducingDate.Value() == 0 ? std::string() : core::FormatDateTime("yyyy-mm-dd", r.ProducingDate);
    default: return {};
    }
}

// --- the item --------------------------------------------------------------------------------

const model::TStorehouse *TAssembleSplitModel::ModeAndStorehouse()
{
    // The mode is tested before the storehouse, so the cashier gets one tip at a time and the
    // focus matches it.
    if (Mode.empty()) {
        Tip("请先选择[方式]！");
        FocusTo = Focus::Mode;
        return nullptr;
    }
    const model::TStorehouse *storehouse = Storehouse();
    if (!storehouse) {
        Tip("请先选择[仓库]！");
        FocusTo = Focus::Storehouse;
    }
    return storehouse;
}

// Searches the items that fit the mode, lets the cashier choose one, then loads its price, stock
// and kit lines through LoadItem(). Cancelling the search or the choice returns before anything is
// changed.
void TAssembleSplitModel::SelectItem()
{
    if (!m_itemSelectable || !Fid.empty())
        return;
    const model::TStorehouse *storehouse = ModeAndStorehouse();
    if (!storehouse)
        return;
    // the search walks the whole sellable list: while the fill builds it, said before asking
    if (TPosItemChoiceModel::SaysItemsLoading(*m_env.Prompt))
        return;
    // No value means cancelled. An accepted empty text goes on, and since an empty string is found
    // in every string, it lists all items of the wanted type.
    const std::optional<std::string> typed = m_env.Prompt->inputText(kSearchTitle, "", false);
    if (!typed)
        return;
    const std::string lowered = Lower(*typed);
    // Each mode has its own item type, 6 for assembling and 7 for splitting. This is why
    // OpenModeBox() refuses a mode change once an item is chosen.
    const int type = Mode == kAssemble ? 6 : 7;
    std::vector<const model::TPosItem *> candidates;
    const auto items = params::GetCacheFilterPosItems();
    for (int i = 0; items && i < items->Count(); ++i) {
        const model::TPosItem *item = items->GetItems(i);
        if (!item || item->ItemType != type)
            continue;
        // The name is matched exactly as typed, while the pinyin and code ignore ASCII case: "ab"
        // finds the code "AB12" but not a name containing only "AB".
        if (item->ItemName.find(*typed) != std::string::npos
            || Lower(item->StoreItemPinyin).find(lowered) != std::string::npos
            || Lower(item->ItemCode).find(lowered) != std::string::npos)
            candidates.push_back(item);
    }
    const model::TPosItem *chosen = m_env.SelectItem ? m_env.SelectItem(candidates) : nullptr;
    if (!chosen)
        return;
    params::TPosItemPtr item = params::FindPosItemByNum(chosen->ItemNum);
    // m_item must outlive the candidate list, so it holds the shared item from the lookup or,
    // failing that, a copy of its own.
    m_item = item ? item : std::shared_ptr<const model::TPosItem>(model::CloneOf(*chosen));
    // Cleared before loading, because LoadItem() returns without setting them when a lot is wanted
    // but none is chosen.
    ItemName.clear();
    Price = 0;
    LotNumber.clear();
    Quantity = 0;
    bool withLot = false;
    if (ManualLot(*m_item)) {
        // Splitting a lot item always goes to the lot chooser, with no question. Assembling may
        // create a new lot, so there the cashier decides.
        withLot = Mode == kSplit
                  || m_env.Prompt->confirm(core::Format(
                      "商品项目[%s]为手工指定批次项目，选是将选择原有批号，选否请手工输入批号和生产日期！", m_item->ItemName));
    }
    LoadItem(withLot);
    // "No" sends the cashier to key the lot and its production date
    if (ManualLot(*m_item) && !withLot)
        FocusTo = Focus::Lot;
}

// Fills the header from the item's cost price and stock, or from one chosen lot, then rebuilds the
// lines. m_item must be set before the call. Without a storehouse the lookups run with number 0.
void TAssembleSplitModel::LoadItem(bool withLot)
{
    const int storehouse = Storehouse() ? Storehouse()->StorehouseNum : 0;
    if (!withLot) {
        ItemName = m_item->ItemName;
        Price = params::GetItemCostPrice(storehouse, m_item->ItemNum, "", nullptr);
        Stock = StockAmount(storehouse, m_item->ItemNum, 0, true, "");
        Quantity = 0;
        LoadKitLines();
        return;
    }
    const std::unique_ptr<model::TInventoryLnDetail> lot =
        m_env.SelectLot ? m_env.SelectLot(storehouse, m_item->ItemNum) : nullptr;
    if (!lot)
        return;
    ItemName = m_item->ItemName;
    // Price and stock come from the lot itself here, not from the item-wide lookups used above.
    Price = lot->InventoryLnDetailCostPrice;
    Stock = lot->InventoryLnDetailAmount;
    Quantity = 0;
    LotNumber = lot->InventoryLnDetailLotNumber;
    // A lot without a production date leaves the header's date as it was.
    if (lot->InventoryLnDetailProducingDate.Value() != 0)
        ProducingDate = lot->InventoryLnDetailProducingDate;
    LoadKitLines();
}

void TAssembleSplitModel::LoadKitLines()
{
    // Rows hold raw pointers into the record's lines, so both are emptied together; a row kept
    // past lines.Clear() would point at a line no longer in the list. The mark is reset because
    // its index refers to the old rows.
    m_rows.clear();
    MarkedRow = -1;
    model::TAssembleSplitDetailArray &lines = *m_record.GetAssembleSplitDetailList();
    lines.Clear();
    const int storehouse = Storehouse() ? Storehouse()->StorehouseNum : 0;
    const model::TPosItemKitArray *kits = m_item ? m_item->PeekPOSItemKitList() : nullptr;
    for (int i = 0; kits && i < kits->Count(); ++i) {
        const model::TPosItemKit *kit = kits->GetItems(i);
        const params::TPosItemPtr component = kit ? params::FindPosItemByNum(kit->KitItemNum) : nullptr;
        // A kit entry whose component cannot be found gives no line, so the grid can be shorter
        // than the kit.
        if (!component)
            continue;
        model::TAssembleSplitDetail &line = *lines.Add();
        line.ItemNum = component->ItemNum;
        line.AssembleSplitDetailItemCode = component->ItemCode;
        line.AssembleSplitDetailItemName = component->ItemName;
        line.AssembleSplitDetailItemUnit = component->ItemUnit;
        line.AssembleSplitDetailAssistUnit = component->ItemAssistUnit;
        // The line starts with the amount for one unit of the item; SplitLines() scales it later
        // when splitting.
        line.AssembleSplitDetailItemAmount = kit->PosItemKitAmount;
        line.AssembleSplitDetailItemPrice = params::GetItemCostPrice(storehouse, component->ItemNum, "", nullptr);
        // With a cost price of 4 and a kit amount of 2.5 the subtotal is 10.
        line.AssembleSplitDetailItemSubtotal = line.AssembleSplitDetailItemPrice * kit->PosItemKitAmount;
        TAssembleSplitRow row;
        // Keeps the address of the line just added, so it must stay valid while further lines are
        // added.
        row.Line = &line;
        row.KitAmount = kit->PosItemKitAmount;
        row.Code = component->ItemCode;
        row.Name = component->ItemName + "(" + component->ItemSpec + ")";
        row.Unit = component->ItemAssistUnit.empty() ? component->ItemUnit
                                                     : component->ItemUnit + "|" + component->ItemAssistUnit;
        row.Quantity = line.AssembleSplitDetailItemAmount;
        row.Price = line.AssembleSplitDetailItemPrice;
        row.Amount = line.AssembleSplitDetailItemSubtotal;
        // If no stock figures are found, both stock columns stay at 0.
        if (const auto abbr = params::GetItemInventoryAbbr(storehouse, component->ItemNum, 0, nullptr, "")) {
            row.Stock = abbr->Amount;
            row.AssistStock = abbr->AssistAmount;
        }
        m_rows.push_back(std::move(row));
    }
}

// --- the header quantity ------------------------------------------------------------------------

void TAssembleSplitModel::SplitLines()
{
    // Only splitting derives lines from the header; when assembling, the typed line quantities
    // must survive.
    if (Mode != kSplit)
        return;
    for (TAssembleSplitRow &row : m_rows) {
        // Starts from KitAmount, not from the current row quantity, so repeated calls do not
        // compound. A header quantity of 3, a kit amount of 2.5 and a price of 4 give 7.5 and an
        // amount of 30. A line quantity typed before is overwritten.
        row.Quantity = Quantity * row.KitAmount;
        row.Amount = row.Price * row.Quantity;
    }
}

// The two wordings differ only in the text before the storehouse name, chosen by whether the check
// came from Enter.
std::string TAssembleSplitModel::StockText(const std::string &name, bool onEnter, double stock) const
{
    const std::string storehouse = Storehouse() ? Storehouse()->StorehouseName : std::string();
    return "商品[" + name + (onEnter ? "]在仓库[" : "]仓库[") + storehouse + "]中的库存量[库存量为 "
           + core::FloatToStr(stock) + "]不足。";
}

// Only splitting a manual-lot item in a chosen storehouse is tested; all other cases return true.
// A quantity equal to the stock passes. On refusal the typed quantity is kept, and the focus goes
// to the quantity after Enter, otherwise to the item.
bool TAssembleSplitModel::CheckHeaderStock(bool onEnter)
{
    const model::TStorehouse *storehouse = Storehouse();
    if (!m_item || !ManualLot(*m_item) || Mode != kSplit || !storehouse)
        return true;
    const double stock = StockAmount(storehouse->StorehouseNum, m_item->ItemNum, 0, false, "");
    if (Quantity <= stock)
        return true;
    Tip(StockText(m_item->ItemName, onEnter, stock));
    FocusTo = onEnter ? Focus::Quantity : Focus::Item;
    return false;
}

// The lines are scaled first, then the stock is checked, and Recompute() runs only if the check
// passes. When assembling, that last step replaces the typed quantity with the sum of the lines.
void TAssembleSplitModel::QuantityLeft()
{
    if (!m_item || !Fid.empty() || !Storehouse())
        return;
    SplitLines();
    if (CheckHeaderStock(false))
        Recompute();
}

// Differs from QuantityLeft() in that the lines are scaled even without a storehouse; only the
// check and the recomputation need one.
void TAssembleSplitModel::QuantityEnter()
{
    if (!m_item || !Fid.empty())
        return;
    SplitLines();
    if (Storehouse() && CheckHeaderStock(true))
        Recompute();
}

void TAssembleSplitModel::QuantityClick()
{
    if (m_readOnly)
        return;
    // Cancelling the pad keeps the old quantity, but the rules of leaving the field still run
    // below.
    if (const std::optional<double> value = m_env.Prompt->inputNumber(Quantity, ""))
        Quantity = *value;
    QuantityLeft();
}

// The assist quantity feeds no other figure, so nothing is recalculated after it.
void TAssembleSplitModel::AssistQuantityClick()
{
    if (const std::optional<double> value = m_env.Prompt->inputNumber(AssistQuantity, ""))
        AssistQuantity = *value;
}

// When assembling, the header quantity is the sum of the lines and the price their weighted
// average. Lines of 2 at 5 and 3 at 10 give quantity 5, amount 40 and price 8. When splitting, it
// leaves the header alone.
void TAssembleSplitModel::Recompute()
{
    if (Mode != kAssemble)
        return;
    double quantity = 0;
    double amount = 0;
    for (const TAssembleSplitRow &row : m_rows) {
        quantity += row.Quantity;
        amount += row.Amount;
    }
    // Near zero the old price is kept, which avoids dividing by zero; the quantity is still taken
    // over, even if it is 0.
    if (std::fabs(quantity) > 0.001)
        Price = amount / quantity;
    Quantity = quantity;
}

// --- the grid ----------------------------------------------------------------------------------

void TAssembleSplitModel::ChooseStorehouse(int index)
{
    // The index is stored unchecked; if it names no storehouse, the rows keep their last stock
    // figures.
    StorehouseIndex = index;
    const model::TStorehouse *storehouse = Storehouse();
    if (!storehouse)
        return;
    for (TAssembleSplitRow &row : m_rows)
        if (row.Line)
            row.Stock = StockAmount(storehouse->StorehouseNum, row.Line->ItemNum,
                                    row.Line->AssembleSplitDetailItemMatrixNum, false, row.Lot);
}

bool TAssembleSplitModel::OpenModeBox()
{
    // Items are offered by a type that depends on the mode, so a chosen item would not fit the
    // other mode.
    if (!m_item)
        return true;
    Tip("当前已选择商品，不能更改方式！");
    return false;
}

// Null for an index outside the grid. The pointer holds only until LoadKitLines() rebuilds the
// rows.
TAssembleSplitRow *TAssembleSplitModel::RowAt(int row)
{
    return row >= 0 && row < static_cast<int>(m_rows.size()) ? &m_rows[static_cast<std::size_t>(row)] : nullptr;
}

void TAssembleSplitModel::SetLineQuantity(int row, double quantity)
{
    TAssembleSplitRow *r = RowAt(row);
    if (!r)
        return;
    r->Quantity = quantity;
    // Must be refreshed before Recompute(), which sums the row amounts for the header price.
    r->Amount = r->Price * r->Quantity;
    Recompute();
}

void TAssembleSplitModel::TakeLineNumber(TAssembleSplitRow &row, int index, int column, double value)
{
    // Callers have already limited the column to 4 or 5, so the other branch can only be the
    // assist quantity.
    if (column == kColQuantity)
        SetLineQuantity(index, value);
    else {
        row.AssistQuantity = value;
        Recompute();
    }
}

void TAssembleSplitModel::LineButton(int row, int column)
{
    TAssembleSplitRow *r = RowAt(row);
    if (!r || (column != kColQuantity && column != kColAssistQuantity))
        return;
    const double start = column == kColQuantity ? r->Quantity : r->AssistQuantity;
    // Tests the value already in the cell, before any input is asked for. The newly entered value
    // meets this limit in Ok().
    if (std::fabs(start) > kAssembleQuantityLimit) {
        m_env.Prompt->message(kBadQuantity);
        return;
    }
    // With the scale switched on, the number pad is never offered. A missing scale callback counts
    // as cancelled, and the cell keeps its value.
    const std::optional<double> value = ScaleEnabled
                                            ? (m_env.ReadScaleWeight ? m_env.ReadScaleWeight(r->Price) : std::nullopt)
                                            : m_env.Prompt->inputNumber(start, "");
    if (value)
        TakeLineNumber(*r, row, column, *value);
}

// False without a message means the cell cannot be edited: wrong row, wrong column or a locked
// order. Text that is no number gives the message as well.
bool TAssembleSplitModel::TypeLineNumber(int row, int column, const std::string &text)
{
    TAssembleSplitRow *r = RowAt(row);
    if (!r || (column != kColQuantity && column != kColAssistQuantity) || m_readOnly)
        return false;
    double value = 0;
    const std::string trimmed(core::TrimControl(text));
    // Infinity and NaN must stop here: they would spread into the header sums, and a NaN compares
    // false against the quantity limit in Ok().
    if (!core::TryStrToFloat(trimmed, value) || !std::isfinite(value)) {
        m_env.Prompt->message(kBadQuantity);
        return false;
    }
    TakeLineNumber(*r, row, column, value);
    return true;
}

void TAssembleSplitModel::SetLineLot(int row, const std::string &text)
{
    if (TAssembleSplitRow *r = RowAt(row); r && !m_readOnly)
        r->Lot = text;
}

void TAssembleSplitModel::SetLineProducingDate(int row, core::TDateTime date)
{
    if (TAssembleSplitRow *r = RowAt(row); r && !m_readOnly)
        r->ProducingDate = date;
}

void TAssembleSplitModel::SetMemo(const std::string &text)
{
    if (!m_readOnly)
        Memo = core::TruncateToWidth(text, kMemoMaxBytes);
}

void TAssembleSplitModel::MemoButton()
{
    if (m_readOnly)
        return;
    // An accepted text goes through SetMemo(), so the same width limit holds for typing and for
    // the box.
    if (const std::optional<std::string> text = m_env.Prompt->inputText(kMemoTitle, Memo, false))
        SetMemo(*text);
}

void TAssembleSplitModel::SetLotNumber(const std::string &text)
{
    if (!m_readOnly)
        LotNumber = text;
}

void TAssembleSplitModel::SetProducingDate(core::TDateTime date)
{
    if (!m_readOnly)
        ProducingDate = date;
}

// Lets the cashier pick a lot for a component tracked by lot; other components ignore the click.
// The lot brings its own date and cost price, so the row amount is worked out again.
void TAssembleSplitModel::LineDoubleClick(int row)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || !m_rows[static_cast<std::size_t>(row)].Line)
        return;
    const model::TStorehouse *storehouse = Storehouse();
    if (!storehouse) {
        Tip("请先选择[仓库]！");
        FocusTo = Focus::Storehouse;
        return;
    }
    // An order whose state includes the audited one keeps its lots. A record without a state is
    // still open to change.
    if (const model::TState *state = m_record.PeekAssembleSplitState();
        state && model::StateContains(*state, *paramdocs::NewAssembleSplitStateAudited()))
        return;
    TAssembleSplitRow &r = m_rows[static_cast<std::size_t>(row)];
    const params::TPosItemPtr component = params::FindPosItemByNum(r.Line->ItemNum);
    if (!component || !ManualLot(*component))
        return;
    const std::unique_ptr<model::TInventoryLnDetail> lot =
        m_env.SelectLot ? m_env.SelectLot(storehouse->StorehouseNum, component->ItemNum) : nullptr;
    if (!lot)
        return;
    r.Lot = lot->InventoryLnDetailLotNumber;
    r.ProducingDate = lot->InventoryLnDetailProducingDate;
    r.Price = lot->InventoryLnDetailCostPrice;
    // Written straight into the record's line because the row has no field for it;
    // ChooseStorehouse() and Ok() read it back for their stock lookups.
    r.Line->AssembleSplitDetailItemMatrixNum = lot->ItemMatrixNum;
    r.Amount = r.Price * r.Quantity;
}

// Picks a lot for the header item without rebuilding the lines. Unlike LoadItem(), which sets the
// quantity to 0, it proposes the whole lot: a lot holding 12.5 sets the quantity to 12.5.
void TAssembleSplitModel::LotClick()
{
    if (!m_item || !ManualLot(*m_item) || m_readOnly)
        return;
    const model::TStorehouse *storehouse = ModeAndStorehouse();
    if (!storehouse)
        return;
    const std::unique_ptr<model::TInventoryLnDetail> lot =
        m_env.SelectLot ? m_env.SelectLot(storehouse->StorehouseNum, m_item->ItemNum) : nullptr;
    if (!lot)
        return;
    ItemName = m_item->ItemName;
    Price = lot->InventoryLnDetailCostPrice;
    Stock = lot->InventoryLnDetailAmount;
    Quantity = lot->InventoryLnDetailAmount;
    LotNumber = lot->InventoryLnDetailLotNumber;
    if (lot->InventoryLnDetailProducingDate.Value() != 0)
        ProducingDate = lot->InventoryLnDetailProducingDate;
}

// --- OK ----------------------------------------------------------------------------------------

bool TAssembleSplitModel::Ok()
{
    // Cleared first, so a focus left by an earlier refusal does not survive into this attempt.
    FocusTo = Focus::None;
    FocusRow = -1;
    if (!m_okEnabled)
        return false;
    core::IPrompt &prompt = *m_env.Prompt;
    if (Mode.empty()) {
        Tip("请选择[方式]！");
        FocusTo = Focus::Mode;
        return false;
    }
    if (!m_item) {
        Tip("请选择[商品项目]！");
        FocusTo = Focus::Item;
        return false;
    }
    const model::TStorehouse *storehouse = Storehouse();
    if (!storehouse) {
        Tip("请选择[仓库]！");
        FocusTo = Focus::Storehouse;
        return false;
    }
    // The tolerance treats rounding remains as zero. The absolute value is used, so a negative
    // quantity passes this test.
    if (std::fabs(Quantity) < 0.00001) {
        Tip("请输入[数量]！");
        FocusTo = Focus::Quantity;
        return false;
    }
    const bool manual = ManualLot(*m_item);
    // The trimmed text is used for the checks and for the record alike, so a lot of blanks counts
    // as none.
    const std::string lot(core::TrimControl(LotNumber));
    // Splitting takes stock out of an existing lot, so the lot is compulsory. Assembling without
    // one only needs the cashier's confirmation.
    if (manual && Mode == kSplit && lot.empty()) {
        prompt.message(core::Format("拆分商品项目[%s]为手工指定批次项目，请选择批次号！", m_item->ItemName));
        FocusTo = Focus::Lot;
        return false;
    }
    if (manual && Mode == kAssemble && lot.empty()
        && !prompt.confirm(core::Format("组合商品项目[%s]为手工指定批次项目，当前没有指定批次号，是否继续？",
                                        m_item->ItemName))) {
        FocusTo = Focus::Lot;
        return false;
    }

    m_record.AssembleSplitAmount = Quantity;
    Recompute();
    m_record.SystemBookCode = m_env.BookCode;
    m_record.BranchNum = m_env.BranchNum;
    m_record.StorehouseNum = storehouse->StorehouseNum;
    m_record.AssembleSplitType = Mode;
    m_record.ItemNum = m_item->ItemNum;
    m_record.AssembleSplitPrice = Price;
    m_record.AssembleSplitAssistAmount = AssistQuantity;
    m_record.AssembleSplitDate = Date;
    m_record.AssembleSplitProducingDate = ProducingDate;
    m_record.AssembleSplitLotNumber = lot;
    m_record.AssembleSplitMemo = Memo;
    m_record.AssembleSplitCreateor = m_env.UserName;
    m_record.SetAssembleSplitState(paramdocs::NewAssembleSplitStateMade());

    if (Mode == kSplit && m_item->ItemCostMode == kManualLot) {
        const double stock = StockAmount(storehouse->StorehouseNum, m_item->ItemNum, 0, false, lot);
        if (Quantity > stock) {
            Tip(StockText(m_item->ItemName, true, stock));
            FocusTo = Focus::Quantity;
            return false;
        }
    }

    // Rows are checked and written one after another, and the first refusal ends the loop.
    // FocusRow names the offending row, so the index must match the grid order.
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        TAssembleSplitRow &row = m_rows[i];
        if (!row.Line)
            continue;
        model::TAssembleSplitDetail &line = *row.Line;
        if (std::fabs(row.Quantity) > kAssembleQuantityLimit) {
            prompt.message(kBadQuantity);
            prompt.message(core::Format("商品项目[%s]数量输入不合法", line.AssembleSplitDetailItemName));
            FocusRow = static_cast<int>(i);
            return false;
        }
        line.AssembleSplitDetailItemAmount = row.Quantity;
        line.AssembleSplitDetailItemAssistAmount = row.AssistQuantity;
        line.AssembleSplitDetailItemSubtotal = row.Amount;
        line.AssembleSplitDetailMemo = row.Memo;
        line.AssembleSplitDetailLotNumber = row.Lot;
        // An empty date in the row leaves the line's stored date untouched.
        if (row.ProducingDate.Value() != 0)
            line.AssembleSplitDetailProducingDate = row.ProducingDate;
        const params::TPosItemPtr component = params::FindPosItemByNum(line.ItemNum);
        const bool componentManual = component && ManualLot(*component);
        if (componentManual && row.Lot.empty()
            && !prompt.confirm(core::Format("商品项目[%s]为手工指定批次项目，但没有指定批号和生产日期，是否继续？",
                                            line.AssembleSplitDetailItemName))) {
            FocusTo = Focus::Line;
            FocusRow = static_cast<int>(i);
            return false;
        }
        // Only assembling consumes components, so only then must the lot cover the row. A quantity
        // of 5 against a lot stock of 4 is refused; 4 against 4 passes.
        if (Mode == kAssemble && componentManual) {
            const double stock = StockAmount(storehouse->StorehouseNum, line.ItemNum,
                                             line.AssembleSplitDetailItemMatrixNum, false, row.Lot);
            if (row.Quantity > stock) {
                prompt.message(core::Format("手工指定批次商品项目[%s]组合数量[%f]不能大于当前批次库存数量[%f]！",
                                            line.AssembleSplitDetailItemName, row.Quantity, stock));
                FocusTo = Focus::Line;
                FocusRow = static_cast<int>(i);
                return false;
            }
        }
        // The line is recorded in its base unit, so the rate is 1 and the used quantity equals the
        // row quantity.
        line.AssembleSplitDetailUseUnit = line.AssembleSplitDetailItemUnit;
        line.AssembleSplitDetailUseQty = row.Quantity;
        line.AssembleSplitDetailUsePrice = row.Price;
        line.AssembleSplitDetailUseRate = 1;
        line.AssembleSplitDetailItemSpec = component ? component->ItemSpec : std::string();
    }
    return true;
}

bool ShowAssembleSplitForm(TAssembleSplitEnv env, model::TAssembleSplit &record, const TAssembleSplitView &view)
{
    TAssembleSplitModel model(std::move(env), record);
    // The model lives only for this call, so the view must finish with it before returning. An
    // empty view counts as not confirmed.
    return view && view(model);
}

} // namespace sale
