/*
 * Keeps a check order as a grid in which a row holds a copy of a detail line, the cached item it
 * belongs to and the texts of its cells. Open fills the rows from the order's lines or, when there
 * are none, from lines built by the entry form's scope rules. Typed counts live in the cell texts
 * first; Ok parses and checks them and replaces the order's lines only when all rows pass.
 * ViewCheckOrder and EditCheckOrder open the model before the view gets it. PrepareCheckOrderLines
 * works without the grid: it builds, saves and rereads an order that came without lines.
 */
#include "sale/stockcheck/CheckOrderEntryModel.h"

#include "core/Codec.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/TextUtils.h"
#include "core/prompt/IPrompt.h"
#include "model/runtime/CloneOf.h"
#include "model/sync.h"
#include "params/items/ItemCache.h"
#include "sale/dialogs/SelectionModels.h"
#include "params/items/ItemRules.h"
#include "params/retail/ListGetters.h"
#include "services/retail/BizJsonRpcService.h"
#include "sale/stockcheck/CheckOrderListModel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace sale {

namespace {

// Applies to the absolute value and is inclusive: 1000000 and -1000000 pass, 1000000.001 does not.
constexpr double kQuantityLimit = 1000000;

//! The number in a cell; nothing when the text is not one.
std::optional<double> CellNumber(const std::string &text)
{
    // Text that is empty after trimming counts as 0, so a cleared cell is a valid count of
    // nothing. The number must use up the whole text: "12a" stops at the "a" and yields nothing,
    // and so do "inf" and "nan".
    const std::string trimmed(core::TrimControl(text));
    if (trimmed.empty())
        return 0.0;
    char *end = nullptr;
    const double value = std::strtod(trimmed.c_str(), &end);
    if (end != trimmed.c_str() + trimmed.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool WithinLimit(const std::optional<double> &value)
{
    // A cell that is not a number fails as well, so a caller may dereference the value once this
    // returned true.
    return value && std::fabs(*value) <= kQuantityLimit;
}

std::string Fixed(double value, int decimals)
{
    return core::Format(decimals == 3 ? "%.3f" : "%.2f", value);
}

} // namespace

const std::vector<std::string> &TCheckOrderEntryModel::Headers()
{
    static const std::vector<std::string> headers = {"",         "商品代码", "商品名称", "规格",     "常用单位",
                                                     "数量",     "单价",     "基本单位", "基本数量", "辅助单位",
                                                     "辅助数量", "批号",     "生产日期", "亏盈数量", "亏盈数量(辅)"};
    return headers;
}

TCheckOrderEntryModel::TCheckOrderEntryModel(TCheckOrderEnv env, model::TCheckOrder &order, bool edit)
    : m_env(std::move(env))
    , m_order(order)
    , m_edit(edit)
{}

// The rows are filled from copies, so opening leaves the order's own lines alone. An exception
// passes on to the caller after the progress window is closed.
void TCheckOrderEntryModel::Open()
{
    std::unique_ptr<core::IProgress> progress = m_env.Prompt->progress("正在进入盘点单明细界面", 100);
    const auto step = [&](int position, const std::string &text) {
        if (progress)
            progress->set(position, text);
    };
    try {
        step(10, "正在进入盘点单明细界面");
        step(20, "正在准备商品资料");
        m_items = params::GetCacheFilterPosItems();
        step(40, "正在准备商品资料");
        step(65, "正在填充盘点明细");
        // The map is filled before any row is made, because FillRows looks up the item of a line
        // in it. If two items share a number, the first one in the list stays.
        m_itemsByNum.clear();
        for (int i = 0; m_items && i < m_items->Count(); ++i)
            if (const model::TPosItem *item = m_items->GetItems(i))
                m_itemsByNum.emplace(item->ItemNum, params::TPosItemPtr(m_items, item));
        Memo = m_order.CheckOrderMemo;
        m_audited = TCheckOrderListModel::Audited(m_order);
        const model::TCheckOrderDetailArray *lines = m_order.PeekCheckOrderDetailList();
        // A missing list and an empty one are treated alike: both lead to the scope rules.
        if (lines && lines->Count() > 0) {
            FillRows(lines);
        } else {
            TScopeSources sources = ServerScopeSources(m_env, m_order.StorehouseNum);
            // The builder considers the same list the map was made from, so a line it builds from
            // an item finds that item again in KeptItem.
            sources.Items = m_items;
            TScopeLines built = BuildScopeCheckLines(TScopeProfile::EntryForm(), m_order, sources);
            // The index holds bare pointers into these rows. The model therefore keeps the rows as
            // long as the index, and takes them over before it builds the index.
            m_inventories = std::move(built.Rows);
            m_index = TInventoryIndex(m_inventories.get());
            FillRows(built.Lines.get());
        }
    } catch (...) {
        // Closed before the exception goes on, so the caller's message does not appear behind a
        // progress window that stays open.
        if (progress)
            progress->close();
        throw;
    }
    if (progress)
        progress->close();
    ReadCostRight();
}

// Decides whether Text shows the use price or asterisks. With the new user centre the right is
// asked for the user it returns, and a failed login or a missing user hides the price. Otherwise
// the till's own check decides. A callback that is not set counts as no right.
void TCheckOrderEntryModel::ReadCostRight()
{
    static const char *const kResource = "商品成本价格查看";
    static const char *const kAction = "查询";
    if (m_env.NewUserCenter && m_env.NewUserCenter()) {
        bool loggedIn = true;
        std::unique_ptr<model::TAppUser> user = UserCentreUser(m_env, loggedIn);
        m_costVisible = loggedIn && user && m_env.AppUserHasPrivilege
                        && m_env.AppUserHasPrivilege(*user, kResource, kAction);
        return;
    }
    m_costVisible = m_env.HasPrivilege && m_env.HasPrivilege(kResource, kAction);
}

params::TPosItemPtr TCheckOrderEntryModel::KeptItem(int itemNum) const
{
    const auto it = m_itemsByNum.find(itemNum);
    // Null means the item is not in the local list. The row is still shown, but Ok and ChangeBatch
    // offer a download instead of going on with it.
    return it == m_itemsByNum.end() ? nullptr : it->second;
}

TCheckOrderEntryModel::TRow TCheckOrderEntryModel::EmptyRow() const
{
    TRow row;
    // Gives the row a text for each column at once, which lets the other methods index Cells by
    // column without checking the size.
    row.Cells.assign(kColumns, std::string());
    return row;
}

void TCheckOrderEntryModel::FillRows(const model::TCheckOrderDetailArray *lines)
{
    core::LogInfo("开始填充");
    m_rows.clear();
    for (int i = 0; lines && i < lines->Count(); ++i) {
        const model::TCheckOrderDetail *line = lines->GetItems(i);
        if (!line)
            continue;
        TRow row = EmptyRow();
        // A copy, so that edits and batch changes stay in the form until Ok hands the lines to the
        // order.
        row.Line = model::CloneOf(*line);
        row.Item = KeptItem(line->ItemNum);
        DrawRow(row);
        m_rows.push_back(std::move(row));
    }
    // The entry row, where a typed code adds a line, only when there are no lines.
    if (m_rows.empty())
        m_rows.push_back(EmptyRow());
    CurrentRow = 0;
    core::LogInfo("完成填充");
}

// Needs a row with a line. It overwrites the cells from the line, including typed quantities, so a
// caller that wants to keep what was typed runs TakeQuantities first.
void TCheckOrderEntryModel::DrawRow(TRow &row)
{
    const model::TCheckOrderDetail &l = *row.Line;
    std::vector<std::string> &c = row.Cells;
    c[kColCode] = l.CheckOrderDetailItemCode;
    c[kColName] = l.CheckOrderDetailItemName;
    c[kColSpec] = l.CheckOrderDetailSpec;
    c[kColUseUnit] = l.CheckOrderDetailUseUnit;
    c[kColUseQty] = Fixed(l.CheckOrderDetailUseQty, 3);
    c[kColUsePrice] = Fixed(l.CheckOrderDetailUsePrice, 2);
    c[kColUnit] = l.CheckOrderDetailItemUnit;
    c[kColQty] = Fixed(l.CheckOrderDetailQty, 2);
    c[kColAssistUnit] = l.CheckOrderDetailItemAssistUnit;
    c[kColAssistQty] = Fixed(l.CheckOrderDetailAssistQty, 3);
    c[kColLot] = l.CheckOrderDetailLotNumber;
    // A date value below 1 is drawn as an empty cell rather than as a date.
    c[kColProducingDate] = l.CheckOrderDetailProducingDate.Value() >= 1.0
                               ? core::FormatDateTime("yyyy-mm-dd", l.CheckOrderDetailProducingDate)
                               : std::string();
    // The difference is the count minus the stock amount: a count of 8 against a stock of 10 shows
    // -2.00, a shortage. A line that is not synchronised shows 0.00 instead of being compared.
    const bool synced = l.CheckOrderDetailSynchronized;
    c[kColDiff] = Fixed(synced ? l.CheckOrderDetailQty - l.CheckOrderDetailStockAmount : 0, 2);
    c[kColAssistDiff] = Fixed(synced ? l.CheckOrderDetailAssistQty - l.CheckOrderDetailStockAssistAmount : 0, 2);
}

TCheckOrderEntryModel::THeader TCheckOrderEntryModel::Header() const
{
    const model::TStorehouse *house = params::FindStorehouseByNum(m_order.StorehouseNum);
    return {m_order.CheckOrderFid,
            core::FormatDateTime("yyyy-mm-dd hh:nn:ss", m_order.CheckOrderDate),
            m_order.CheckOrderScope,
            house ? house->StorehouseName : std::string(),
            m_order.CheckOrderItemCategory};
}

void TCheckOrderEntryModel::EditMemo()
{
    if (const auto text = m_env.Prompt->inputText("请输入备注说明：", Memo, false))
        Memo = *text;
}

bool TCheckOrderEntryModel::HasLine(int row) const
{
    return row >= 0 && row < RowCount() && m_rows[static_cast<std::size_t>(row)].Line;
}

const model::TCheckOrderDetail *TCheckOrderEntryModel::Line(int row) const
{
    return HasLine(row) ? m_rows[static_cast<std::size_t>(row)].Line.get() : nullptr;
}

std::string TCheckOrderEntryModel::Text(int row, int column) const
{
    if (row < 0 || row >= RowCount() || column < 0 || column >= kColumns)
        return {};
    const std::string &text = m_rows[static_cast<std::size_t>(row)].Cells[static_cast<std::size_t>(column)];
    // Only the returned text is masked, with one asterisk per byte: "12.50" becomes "*****". The
    // cell keeps the real price, which Ok and Print read from there.
    if (column == kColUsePrice && !m_costVisible && !text.empty())
        return std::string(text.size(), '*');
    return text;
}

TCheckOrderEntryModel::TLook TCheckOrderEntryModel::Look(int row, int column) const
{
    const model::TCheckOrderDetail *line = Line(row);
    if (!line)
        return TLook::Plain;
    // The range relies on the quantity, price and unit columns lying next to each other from use
    // quantity to assist quantity; a column inserted between them would take this look too.
    if (column >= kColUseQty && column <= kColAssistQty && line->CheckOrderDetailFinished)
        return TLook::Finished;
    if (column == kColDiff || column == kColAssistDiff) {
        // The sign is read from the drawn text, so a difference that rounds to zero at two
        // decimals gets no colour.
        const double value = CellNumber(m_rows[static_cast<std::size_t>(row)].Cells[static_cast<std::size_t>(column)]).value_or(0);
        if (value > 0)
            return TLook::Surplus;
        if (value < 0)
            return TLook::Shortage;
    }
    return TLook::Plain;
}

// Adds up the cell texts and not the lines, so counts typed but not yet confirmed are included.
// Rows of 1.500 and 2.250 in the use quantity give 3.750. The entry row has no line and is left
// out.
std::vector<std::string> TCheckOrderEntryModel::Footer() const
{
    std::vector<std::string> footer(kColumns);
    footer[kColCode] = "合计";
    for (const int column : {kColUseQty, kColQty, kColAssistQty, kColDiff, kColAssistDiff}) {
        double sum = 0;
        for (const TRow &row : m_rows)
            if (row.Line)
                sum += CellNumber(row.Cells[static_cast<std::size_t>(column)]).value_or(0);
        footer[static_cast<std::size_t>(column)] = Fixed(sum, column == kColUseQty || column == kColAssistQty ? 3 : 2);
    }
    return footer;
}

bool TCheckOrderEntryModel::ColumnShown(int column) const
{
    // The two difference columns appear only for an audited order; the others are shown
    // regardless.
    return (column != kColDiff && column != kColAssistDiff) || m_audited;
}

bool TCheckOrderEntryModel::UpperCaseSearch() const
{
    return m_order.CheckOrderScope == kScopeCategory || m_order.CheckOrderScope == kScopeWhole;
}

// The one gate for changes to cells: SetCell and TapCell both ask it. A row without a line takes
// only a code, and only in a single-item order. A finished line takes nothing. The base quantity
// is not editable, because SetCell derives it from the use quantity.
bool TCheckOrderEntryModel::Editable(int row, int column) const
{
    if (!Editing() || row < 0 || row >= RowCount())
        return false;
    const TRow &r = m_rows[static_cast<std::size_t>(row)];
    if (!r.Line)
        return column == kColCode && m_order.CheckOrderScope == kScopeItem;
    if (r.Line->CheckOrderDetailFinished)
        return false;
    if (column == kColUseQty)
        return true;
    // An assist quantity means something only with an assist unit to count it in.
    return column == kColAssistQty && !std::string(core::TrimControl(r.Cells[kColAssistUnit])).empty();
}

bool TCheckOrderEntryModel::SetCell(int row, int column, const std::string &text)
{
    if (!Editable(row, column))
        return false;
    TRow &r = m_rows[static_cast<std::size_t>(row)];
    if (column == kColCode) {
        // Only the text is kept here; the line itself is added when Enter passes the code to
        // AddByCode.
        r.Cells[kColCode] = text;
        return true;
    }
    const std::optional<double> value = CellNumber(text);
    if (!WithinLimit(value)) {
        m_env.Prompt->message("实盘数量输入不合法！");
        return false;
    }
    // The cell is normalised to three decimals, so later reads see the rounded number and not the
    // typed one.
    r.Cells[static_cast<std::size_t>(column)] = Fixed(*value, 3);
    if (column == kColUseQty) {
        // The base quantity follows the use quantity through the rate of the row's use unit: 2.5
        // at a rate of 12 gives "30.00". The line itself is not touched; Ok carries both numbers
        // over and checks that they agree.
        const double rate = r.Item ? params::GetItemUnitRate(*r.Item, r.Cells[kColUseUnit]) : 0;
        r.Cells[kColQty] = Fixed(*value * rate, 2);
    }
    return true;
}

void TCheckOrderEntryModel::TapCell(int row, int column)
{
    if (!Editable(row, column) || column == kColCode)
        return;
    const double current = CellNumber(m_rows[static_cast<std::size_t>(row)].Cells[static_cast<std::size_t>(column)]).value_or(0);
    // The keypad's number goes through SetCell, so it meets the same limit as typed text and
    // updates the base quantity too.
    if (const auto value = m_env.Prompt->inputNumber(current, ""))
        SetCell(row, column, core::Format("%.3f", *value));
}

// Moves the cursor the way a count is typed. After a new code it goes to the use quantity of the
// added line. From a quantity it goes one row down, stops at the last row, and switches to the
// code column when it reaches a row without a line.
void TCheckOrderEntryModel::Enter(const std::string &typed)
{
    const int last = RowCount() - 1;
    if (CurrentColumn == kColCode) {
        const int before = RowCount();
        // A duplicate code adds no rows: AddLine only moves to the existing line, and the cursor
        // stays in the code column.
        if (AddByCode(typed) && RowCount() > before)
            CurrentColumn = kColUseQty;
        return;
    }
    if ((CurrentColumn == kColUseQty || CurrentColumn == kColAssistQty) && CurrentRow < last) {
        ++CurrentRow;
        if (!HasLine(CurrentRow))
            CurrentColumn = kColCode;
    }
}

bool TCheckOrderEntryModel::IsManualBatch(const model::TPosItem &item) const
{
    // The cost mode is resolved for this branch, so the answer depends on the branch as well as on
    // the item.
    return params::GetCostMethodName(item.ItemCostMode, m_env.BranchNum) == kCostManualBatch;
}

void TCheckOrderEntryModel::InitLine(const model::TPosItem &item, model::TCheckOrderDetail &line) const
{
    // FillCheckLineFromItem is called without a variant and writes the line's fields, so the lot
    // number and variant set by the caller are put aside and restored afterwards.
    const std::string lot = line.CheckOrderDetailLotNumber;
    const int variant = line.CheckOrderDetailItemMatrixNum;
    FillCheckLineFromItem(item, nullptr, m_order, line);
    // The fill marks the line as synchronised. A line added by hand has that taken back, and
    // DrawRow then shows its differences as 0.00.
    line.CheckOrderDetailSynchronized = false;
    line.CheckOrderDetailLotNumber = lot;
    line.CheckOrderDetailItemMatrixNum = variant;
    // A single-item order asks for the item's cost price directly; the other scopes work it out
    // from the inventory rows kept by Open.
    if (m_order.CheckOrderScope == kScopeItem)
        line.CheckOrderDetailCost = params::GetItemCostPrice(m_order.StorehouseNum, item.ItemNum, lot, nullptr);
    else
        line.CheckOrderDetailCost = EntryFormLineCost(item, lot, m_index.Find(m_order.StorehouseNum, item.ItemNum));
    // The cost is per base unit and the price per use unit: a cost of 2.50 at a rate of 12 gives a
    // price of 30.00.
    line.CheckOrderDetailUsePrice = line.CheckOrderDetailCost * line.CheckOrderDetailUseRate;
}

// Returns true only when a line was really added. An unknown code is refused without a message, a
// non-stock item with one. An item with manual batches needs a picked batch before its line is
// made.
bool TCheckOrderEntryModel::AddByCode(const std::string &code)
{
    if (!Editing())
        return false;
    const params::TPosItemPtr item = params::FindPosItemByCode(std::string(core::TrimControl(code)));
    if (!item)
        return false;
    if (params::IsNonStockItem(*item, false, 0)) {
        m_env.Prompt->message("当前商品为无库存商品，无需进行盘点！");
        return false;
    }
    auto line = std::make_unique<model::TCheckOrderDetail>();
    if (IsManualBatch(*item)) {
        const std::unique_ptr<model::TInventoryLnDetail> batch = PickBatch(item->ItemNum);
        if (!batch)
            return false;
        // Lot and variant go in before InitLine, which carries them through. Date and cost go in
        // after it, because InitLine computes a cost of its own that the batch's cost has to
        // replace.
        line->CheckOrderDetailLotNumber = batch->InventoryLnDetailLotNumber;
        line->CheckOrderDetailItemMatrixNum = batch->ItemMatrixNum;
        InitLine(*item, *line);
        line->CheckOrderDetailProducingDate = batch->InventoryLnDetailProducingDate;
        line->CheckOrderDetailCost = batch->InventoryLnDetailCostPrice;
        line->CheckOrderDetailUsePrice = line->CheckOrderDetailCost * line->CheckOrderDetailUseRate;
        const std::size_t before = m_rows.size();
        AddLine(std::move(line), item, true);
        // AddLine returns nothing, so success is read from the row count, which stays the same
        // when the line was a duplicate.
        return m_rows.size() > before;
    }
    // Reached only without manual batches. Such an item needs a variant, which here only a picked
    // batch supplies, so no line is added.
    if (item->ItemType == core::ItemTypeCode("含多特性"))
        return false;
    InitLine(*item, *line);
    const std::size_t before = m_rows.size();
    AddLine(std::move(line), item, false);
    return m_rows.size() > before;
}

// Takes over the line and puts it in the last row. A line counts as a duplicate when item and lot
// number match and, if the variant was given, the variant too. A duplicate is dropped and the
// cursor moves to the line already there.
void TCheckOrderEntryModel::AddLine(std::unique_ptr<model::TCheckOrderDetail> line,
                                    params::TPosItemPtr item,
                                    bool variantGiven)
{
    for (int i = 0; i < RowCount(); ++i) {
        const model::TCheckOrderDetail *other = Line(i);
        if (other && other->ItemNum == line->ItemNum
            && (!variantGiven || other->CheckOrderDetailItemMatrixNum == line->CheckOrderDetailItemMatrixNum)
            && other->CheckOrderDetailLotNumber == line->CheckOrderDetailLotNumber) {
            m_env.Prompt->message("检测到该[项目]已经输入！");
            CurrentRow = i;
            return;
        }
    }
    // The line goes into the entry row; an order whose rows all hold lines gets one first.
    if (m_rows.empty() || m_rows.back().Line)
        m_rows.push_back(EmptyRow());
    TRow &row = m_rows.back();
    row.Line = std::move(line);
    row.Item = std::move(item);
    DrawRow(row);
    CurrentRow = RowCount() - 1;
    // A fresh entry row follows the new line, so the next code has a place and the entry row stays
    // last.
    m_rows.push_back(EmptyRow());
}

std::unique_ptr<model::TInventoryLnDetail> TCheckOrderEntryModel::PickBatch(int itemNum)
{
    try {
        // Null tells the callers that there is no batch to use; they return without changing a
        // row.
        return PickInventoryBatch(m_env, m_order.StorehouseNum, itemNum);
    } catch (const std::exception &e) {
        // The batches could not be read: the form stays as it was.
        m_env.Prompt->message(CheckOrderErrorText(e));
        return nullptr;
    }
}

// Brings typed counts from the cells into the line, so that a following DrawRow does not put the
// old ones back. A text that is not a number leaves the line's quantity as it was.
void TCheckOrderEntryModel::TakeQuantities(TRow &row) const
{
    model::TCheckOrderDetail &l = *row.Line;
    l.CheckOrderDetailUseQty = CellNumber(row.Cells[kColUseQty]).value_or(l.CheckOrderDetailUseQty);
    l.CheckOrderDetailQty = CellNumber(row.Cells[kColQty]).value_or(l.CheckOrderDetailQty);
    l.CheckOrderDetailAssistQty = CellNumber(row.Cells[kColAssistQty]).value_or(l.CheckOrderDetailAssistQty);
}

// Works only on an unfinished line of an unaudited order opened for editing, and only for an item
// with manual batches. Both answers change this same line and keep its counts; no row is added.
void TCheckOrderEntryModel::ChangeBatch(int row)
{
    if (!HasLine(row) || m_audited || !m_edit)
        return;
    TRow &r = m_rows[static_cast<std::size_t>(row)];
    if (r.Line->CheckOrderDetailFinished)
        return;
    if (!r.Item) {
        OfferDownload(r.Line->CheckOrderDetailItemName);
        return;
    }
    if (!IsManualBatch(*r.Item))
        return;
    if (m_env.Prompt->confirm("选[是]将修改当前商品批次，选[否]将增加当前商品新的批次，请选择！")) {
        // The batch is picked before the row is touched, so a pick without a result leaves the
        // typed cells as they are.
        const std::unique_ptr<model::TInventoryLnDetail> batch = PickBatch(r.Item->ItemNum);
        if (!batch)
            return;
        TakeQuantities(r);
        r.Line->CheckOrderDetailLotNumber = batch->InventoryLnDetailLotNumber;
        r.Line->CheckOrderDetailProducingDate = batch->InventoryLnDetailProducingDate;
        r.Line->CheckOrderDetailCost = batch->InventoryLnDetailCostPrice;
        r.Line->CheckOrderDetailItemMatrixNum = batch->ItemMatrixNum;
    } else {
        TakeQuantities(r);
        const core::TDateTime now = m_env.Now();
        // The new batch is named after the current day: on 5 March 2024 the lot number is
        // "20240305", and the same moment becomes the producing date.
        r.Line->CheckOrderDetailLotNumber = core::FormatDateTime("yyyymmdd", now);
        r.Line->CheckOrderDetailProducingDate = now;
    }
    DrawRow(r);
}

bool TCheckOrderEntryModel::SearchNext(const std::string &text)
{
    const std::string wanted(core::TrimControl(text));
    if (wanted.empty())
        return false;
    // Starts below the current row and does not wrap round. Rows without an item are passed over,
    // and the cursor stays put when nothing matches.
    for (int i = CurrentRow + 1; i < RowCount(); ++i)
        if (const params::TPosItemPtr &item = m_rows[static_cast<std::size_t>(i)].Item;
            item && params::ItemMatchesSearchText(wanted, *item)) {
            CurrentRow = i;
            return true;
        }
    return false;
}

bool TCheckOrderEntryModel::SearchPrevious(const std::string &text)
{
    const std::string wanted(core::TrimControl(text));
    if (wanted.empty())
        return false;
    for (int i = CurrentRow - 1; i >= 0; --i)
        if (const params::TPosItemPtr &item = m_rows[static_cast<std::size_t>(i)].Item;
            item && params::ItemMatchesSearchText(wanted, *item)) {
            CurrentRow = i;
            return true;
        }
    return false;
}

bool TCheckOrderEntryModel::OfferDownload(const std::string &itemName)
{
    if (!m_env.Prompt->confirm(core::Format("当前本地数据库不存在商品档案[%s]，是否马上重新下载？", itemName)))
        return false;
    return DownloadItems();
}

// Fetches the items again and gives them to the rows that lacked one. True means that the download
// ran through, not that the missing item was in it. It does nothing outside local data mode or
// without a sync object.
bool TCheckOrderEntryModel::DownloadItems()
{
    if (!(m_env.LocalDataMode && m_env.LocalDataMode()))
        return false;
    core::IPrompt &prompt = *m_env.Prompt;
    std::unique_ptr<core::IProgress> progress = prompt.progress("开始临时下载商品数据", 100);
    const auto closeProgress = [&progress] {
        if (progress)
            progress->close();
    };
    if (!m_env.Sync) {
        closeProgress();
        return false;
    }
    try {
        // A refused login is raised as an exception so that it takes the same path as a failed
        // connection: logged, progress closed, then shown.
        if (!m_env.Sync->RemoteLogin())
            throw core::Exception("同步服务器拒绝登录");
    } catch (const std::exception &e) {
        const std::string text = core::Format("远程登录失败[%s]！", std::string(e.what()));
        core::LogError(text);
        closeProgress();
        prompt.systemBox("提示", text, core::SystemIcon::Error);
        return false;
    }
    try {
        m_env.Sync->DownloadByCommand("ALL_POS_ITEM");
        m_env.Sync->EndSync();
    } catch (const std::exception &e) {
        const std::string text = core::Format("下载基础资料错误[%s]！", std::string(e.what()));
        core::LogError(text);
        // The sync is ended after a failed download as well. An error from that is swallowed so
        // that the user sees the message of the download, which came first.
        try {
            m_env.Sync->EndSync();
        } catch (const std::exception &) {
        }
        closeProgress();
        prompt.systemBox("提示", text, core::SystemIcon::Error);
        return false;
    }
    closeProgress();
    // The rows whose item was missing find it in the new list.
    m_items = params::GetCacheFilterPosItems();
    // Emptied first, because emplace does not replace an entry that already exists and the old
    // items would stay in the map.
    m_itemsByNum.clear();
    for (int i = 0; m_items && i < m_items->Count(); ++i)
        if (const model::TPosItem *item = m_items->GetItems(i))
            m_itemsByNum.emplace(item->ItemNum, params::TPosItemPtr(m_items, item));
    // Only rows without an item are looked up; the others keep the item they have, and cells and
    // counts are not redrawn.
    for (TRow &row : m_rows)
        if (row.Line && !row.Item)
            row.Item = KeptItem(row.Line->ItemNum);
    return true;
}

// Accepts all lines or none. The first row that fails gets the cursor and ends the run, and the
// order keeps its old memo and lines. The checked lines go into the order only; this method sends
// nothing to the server.
bool TCheckOrderEntryModel::Ok()
{
    if (!Editing())
        return false;
    core::IPrompt &prompt = *m_env.Prompt;
    auto collected = std::make_unique<model::TCheckOrderDetailArray>();
    for (int i = 0; i < RowCount(); ++i) {
        TRow &row = m_rows[static_cast<std::size_t>(i)];
        if (!row.Line)
            continue;
        model::TCheckOrderDetail &line = *row.Line;
        if (!row.Item) {
            if (prompt.confirm(core::Format("当前本地数据库不存在商品档案[%s]，是否马上重新下载？", line.CheckOrderDetailItemName)))
                DownloadItems();
            // Even after a successful download the user has to confirm again; the row then has its
            // item if the new list contains it.
            CurrentRow = i;
            return false;
        }
        const std::optional<double> useQty = CellNumber(row.Cells[kColUseQty]);
        const std::optional<double> qty = CellNumber(row.Cells[kColQty]);
        const std::optional<double> assistQty = CellNumber(row.Cells[kColAssistQty]);
        const std::optional<double> usePrice = CellNumber(row.Cells[kColUsePrice]);
        // The limit applies to the use and base quantities. The assist quantity and the price only
        // have to be numbers.
        if (!WithinLimit(useQty) || !WithinLimit(qty) || !assistQty || !usePrice) {
            prompt.message(core::Format("商品[%s]实盘数量输入不合法！", line.CheckOrderDetailItemName));
            CurrentRow = i;
            return false;
        }
        line.CheckOrderDetailUseUnit = row.Cells[kColUseUnit];
        line.CheckOrderDetailUseQty = *useQty;
        line.CheckOrderDetailUsePrice = *usePrice;
        line.CheckOrderDetailQty = *qty;
        line.CheckOrderDetailAssistQty = *assistQty;
        line.CheckOrderDetailLotNumber = row.Cells[kColLot];
        // The rate is read again from the item and not taken from the line, since the check and
        // the cost below both depend on it.
        line.CheckOrderDetailUseRate = params::GetItemUnitRate(*row.Item, line.CheckOrderDetailUseUnit);
        // Has to come before the division below, which needs a rate that passed this check.
        if (const std::string refusal = CheckLineRateError(line); !refusal.empty()) {
            prompt.message(refusal);
            CurrentRow = i;
            return false;
        }
        // The reverse of InitLine's price: 30.00 at a rate of 12 gives a cost of 2.50 per base
        // unit.
        line.CheckOrderDetailCost = line.CheckOrderDetailUsePrice / line.CheckOrderDetailUseRate;
        if (IsManualBatch(*row.Item) && line.CheckOrderDetailLotNumber.empty()) {
            prompt.message(core::Format("商品项目[%s]为手工指定批次项目，请双击指定批次！", row.Item->ItemName));
            CurrentRow = i;
            return false;
        }
        // The order gets copies, so the rows keep their lines and the grid stays usable.
        collected->Add(model::CloneOf(line));
    }
    m_order.CheckOrderMemo = std::string(core::TrimControl(Memo));
    m_order.SetCheckOrderDetailList(std::move(collected));
    return true;
}

void TCheckOrderEntryModel::SortBy(int column)
{
    // An order opened for editing is not sorted; AddLine expects the entry row at the end of
    // m_rows.
    if (m_edit || column <= kColLine || column >= kColumns)
        return;
    // Compared with the previous column before that is overwritten. A new column starts ascending,
    // and the same column again turns the order round: ascending, descending, ascending.
    m_descending = column == m_sortColumn && !m_descending;
    m_sortColumn = column;
    const std::size_t cell = static_cast<std::size_t>(column);
    const bool numeric = column == kColUseQty || column == kColUsePrice || column == kColQty || column == kColAssistQty
                         || column == kColDiff || column == kColAssistDiff;
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const TRow &a, const TRow &b) {
        // Applies in both directions. Two rows without a line compare as equal, which keeps the
        // ordering valid for the sort.
        if (!a.Line || !b.Line)
            return a.Line && !b.Line; // a row without a line stays below
        // Numbers are compared as values, because as text "10.00" would come before "9.00".
        if (numeric) {
            const double x = CellNumber(a.Cells[cell]).value_or(0);
            const double y = CellNumber(b.Cells[cell]).value_or(0);
            return m_descending ? x > y : x < y;
        }
        return m_descending ? a.Cells[cell] > b.Cells[cell] : a.Cells[cell] < b.Cells[cell];
    });
}

void TCheckOrderEntryModel::Print()
{
    if (!m_env.PrintOrder)
        return;
    if (!Editing()) {
        m_env.PrintOrder(m_order);
        return;
    }
    // Before 确定 the counts are only on the screen: the sheet prints them as shown, and the
    // order itself stays as it was until 确定 checks them.
    auto shown = model::CloneOf(m_order);
    auto lines = std::make_unique<model::TCheckOrderDetailArray>();
    for (const TRow &row : m_rows) {
        if (!row.Line)
            continue;
        auto line = model::CloneOf(*row.Line);
        // A cell that is not a number leaves the copied line's value in place, so an unfinished
        // entry does not stop the print.
        const auto take = [&row](int column, double &field) {
            if (const std::optional<double> value = CellNumber(row.Cells[static_cast<std::size_t>(column)]))
                field = *value;
        };
        line->CheckOrderDetailUseUnit = row.Cells[kColUseUnit];
        take(kColUseQty, line->CheckOrderDetailUseQty);
        take(kColUsePrice, line->CheckOrderDetailUsePrice);
        take(kColQty, line->CheckOrderDetailQty);
        take(kColAssistQty, line->CheckOrderDetailAssistQty);
        line->CheckOrderDetailLotNumber = row.Cells[kColLot];
        lines->Add(std::move(line));
    }
    shown->CheckOrderMemo = std::string(core::TrimControl(Memo));
    shown->SetCheckOrderDetailList(std::move(lines));
    m_env.PrintOrder(*shown);
}

void TCheckOrderEntryModel::Design()
{
    if (m_env.DesignReport)
        m_env.DesignReport();
}

namespace {

//! The entry looks every line's item up in the whole sellable list: while the fill builds it,
//! the entry says so rather than opening on a wait.
bool EntryAwaitsItems(const TCheckOrderEnv &env)
{
    return env.Prompt && TPosItemChoiceModel::SaysItemsLoading(*env.Prompt);
}

} // namespace

// Opens the order for viewing only. When the items are still loading or Open fails, the view is
// not called.
void ViewCheckOrder(const TCheckOrderEnv &env, const TCheckOrderEntryView &view, model::TCheckOrder &order)
{
    if (EntryAwaitsItems(env))
        return;
    TCheckOrderEntryModel model(env, order, false);
    try {
        model.Open();
    } catch (const std::exception &e) {
        env.Prompt->message(CheckOrderErrorText(e));
        return;
    }
    if (view)
        view(model);
}

// Returns what the view returns, and false when there is no view or the order could not be opened.
// Changes reach the order through the model's Ok; saving it is not done here.
bool EditCheckOrder(const TCheckOrderEnv &env, const TCheckOrderEntryView &view, model::TCheckOrder &order)
{
    if (EntryAwaitsItems(env))
        return false;
    TCheckOrderEntryModel model(env, order, true);
    try {
        model.Open();
    } catch (const std::exception &e) {
        env.Prompt->message(CheckOrderErrorText(e));
        return false;
    }
    return view && view(model);
}

// True means that the caller can go on with the order, which also holds when it already had lines
// or when its scope yields none; in both cases nothing is saved. False follows a message to the
// user.
bool PrepareCheckOrderLines(const TCheckOrderEnv &env, std::unique_ptr<model::TCheckOrder> &order)
{
    core::IPrompt &prompt = *env.Prompt;
    const model::TCheckOrderDetailArray *lines = order->PeekCheckOrderDetailList();
    if (lines && lines->Count() > 0)
        return true;
    try {
        TScopeSources sources = ServerScopeSources(env, order->StorehouseNum);
        TScopeLines built = BuildScopeCheckLines(TScopeProfile::EntryForm(), *order, sources);
        if (!built.Lines || built.Lines->Count() == 0)
            return true;
        order->SetCheckOrderDetailList(std::move(built.Lines));
        if (const std::string refusal = CheckLinesRateError(*order->GetCheckOrderDetailList()); !refusal.empty()) {
            prompt.message(refusal);
            return false;
        }
        const std::shared_ptr<const model::TAppUser> user = env.User ? env.User() : nullptr;
        if (user)
            order->SetAppUser(model::CloneOf(*user));
        SaveCheckOrderOnce(env, *order);
        // The saved order is read back so that the caller continues with the server's copy.
        std::unique_ptr<model::TCheckOrder> read = env.Biz->ReadCheckOrder(env.BookCode, order->CheckOrderFid);
        // A missing answer is raised so that it ends in the same error box as a failed save.
        if (!read)
            throw core::Exception(order->CheckOrderFid);
        // Replaces the caller's order only after the read succeeded. Pointers into the old order,
        // such as its list of lines, are no longer valid after this.
        order = std::move(read);
        return true;
    } catch (const std::exception &e) {
        prompt.systemBox("提示", core::Format("服务端错误[%s]!", CheckOrderErrorText(e)), core::SystemIcon::Error);
        return false;
    }
}

} // namespace sale
