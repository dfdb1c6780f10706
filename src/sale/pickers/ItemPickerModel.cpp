/*
 * Builds and searches the tiles of the item picker and keeps the list of items chosen there. Load
 * gathers the candidate items, orders and filters them and ends in Up, which opens the first top
 * category; category clicks, searches and barcodes then rebuild the tiles. The items and tiles are
 * plain pointers, so the cached list, the fetched arrays and the barcode search's lists are held
 * as members for as long as tiles may point into them. Chosen items are clones in the caller's
 * array. The functions before the model are its text and size rules and two small helpers for the
 * open flag and the input focus.
 */
#include "sale/pickers/ItemPickerModel.h"

#include "calc/Predicates.h"
#include "core/FormatFloat.h"
#include "core/Format.h"
#include "core/Gbk.h"
#include "core/Logging.h"
#include "core/Pinyin.h"
#include "core/RetailRules.h"
#include "core/prompt/IPrompt.h"
#include "core/prompt/IScheduler.h"
#include "model/runtime/CloneOf.h"
#include "params/items/BranchItemAttributes.h"
#include "params/items/ItemCache.h"
#include "params/items/ItemLookup.h"
#include "params/items/ItemOrder.h"
#include "params/items/ItemPrices.h"
#include "params/items/ItemRules.h"
#include "params/layout/ItemCategories.h"
#include "params/retail/ListGetters.h"
#include "platform/Beeper.h"
#include "sale/BarcodeSearch.h"
#include "sale/InputDispatch.h"
#include "sale/Tiles.h"

#include <algorithm>
#include <chrono>

namespace sale {

namespace {

// Values of ItemType: adjustment mode offers types 9 and 6 only, and type 4 is judged in stock by
// its kit lines instead of its own number.
constexpr int kComponentType = 9;
constexpr int kMadeToOrderType = 6;
constexpr int kKitType = 4;
// An amount must be above this to count as stock, so a rounding remainder such as 0.00005 counts
// as none.
constexpr double kStockEpsilon = 0.0001;

// Only the ASCII letters change; the bytes of Chinese characters pass through untouched and no
// locale is involved.
std::string PickerLower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return text;
}

std::string PickerUpper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return text;
}

bool AdjustmentType(const model::TPosItem &item)
{
    return item.ItemType == kComponentType || item.ItemType == kMadeToOrderType;
}

void PickerBeep(platform::IBeeper *beeper)
{
    if (beeper)
        beeper->Beep(2500, std::chrono::milliseconds(800));
}

} // namespace

// The flag reads true for the guard's lifetime, also when the scope is left by an exception. A
// null flag is allowed. The flag is no counter: with two guards on it, the first one destroyed
// already sets it to false.
TItemPickerOpenGuard::TItemPickerOpenGuard(std::atomic<bool> *flag)
    : m_flag(flag)
{
    if (m_flag)
        m_flag->store(true);
}

TItemPickerOpenGuard::~TItemPickerOpenGuard()
{
    if (m_flag)
        m_flag->store(false);
}

TPickerFocusKeeper::TPickerFocusKeeper(core::IScheduler &scheduler, std::function<bool()> hasFocus,
                                       std::function<void()> focus)
    : m_scheduler(scheduler)
    , m_hasFocus(std::move(hasFocus))
    , m_focus(std::move(focus))
{}

// The scheduled callback captures this object, so it has to be cancelled before the object goes;
// the scheduler must outlive the keeper.
TPickerFocusKeeper::~TPickerFocusKeeper()
{
    Stop();
}

void TPickerFocusKeeper::Start()
{
    // A second Start would overwrite m_timer and leave the first timer running with nothing left
    // to cancel it.
    if (m_running)
        return;
    m_running = true;
    m_timer = m_scheduler.Every(kInterval, [this] { Tick(); });
}

void TPickerFocusKeeper::Stop()
{
    if (!m_running)
        return;
    m_running = false;
    m_scheduler.Cancel(m_timer);
}

void TPickerFocusKeeper::Tick()
{
    // A failed focus change is only logged, so the exception does not reach the scheduler and the
    // next tick tries again.
    try {
        if (!m_hasFocus())
            m_focus();
    } catch (const std::exception &e) {
        core::LogWarn(std::string("选择商品页面焦点设置失败：") + e.what());
    }
}

// Gives the text to search for, or nothing while the input is too short for its mode; Search then
// leaves the present tiles as they are. Lengths are counted in GBK bytes, where a Chinese
// character takes two and a Latin letter or digit one.
std::optional<std::string> PickerSearchText(const std::string &typed, int inputMode)
{
    const std::string text = TrimText(typed);
    const std::size_t bytes = core::GbkWidth(text);
    switch (inputMode) {
    // Mode 1 needs 4 bytes, which is two Chinese characters or four letters, and answers with the
    // pinyin initials; Matches also gets the typed text itself for the item name.
    case 1:
        if (bytes < 4)
            return std::nullopt;
        return core::GetPinyinInitials(text);
    // Mode 2 searches item codes. The leading "#" counts towards the 3 bytes but is not searched
    // for: "#12" looks for "12", while a plain "12" is still too short.
    case 2:
        if (bytes < 3)
            return std::nullopt;
        return text.rfind('#', 0) == 0 ? text.substr(1) : text;
    default:
        if (bytes < 2)
            return std::nullopt;
        return text;
    }
}

// Takes the room left beside the order detail and the buttons, or the whole screen when that is
// too small. With a button column of 100, no detail width (417 is used) and a bottom panel of 60,
// a 1920x1080 screen gives 1490x995. A 1366x768 screen gives 936x683, and as 683 is below 700 the
// form becomes 1366x768.
TPickerSize PickerFormSize(int screenWidth, int screenHeight, int buttonColumnWidth, int orderDetailWidth,
                           int bottomPanelHeight)
{
    TPickerSize size;
    size.Width = screenWidth + buttonColumnWidth - (orderDetailWidth != 0 ? orderDetailWidth : 417) - 113;
    size.Height = screenHeight + bottomPanelHeight - 145;
    if (size.Width < 900 || size.Height < 700)
        size = {screenWidth, screenHeight};
    return size;
}

bool PickerKeyboardsGrow(const std::string &scaleSystemType, int screenWidth, int screenHeight)
{
    const bool scaleSystem =
        scaleSystemType == "ZEZUDAZI_ZUV" || scaleSystemType == "DEDIRAZO" || scaleSystemType == "DERUV_U12";
    // One matching dimension is enough, so 1920x1200 also counts on these scale systems.
    return scaleSystem && (screenWidth == 1920 || screenHeight == 1080);
}

// Adds the "#" once: "123" becomes "#123" and "#123" stays. In input mode 2 PickerSearchText takes
// it off again.
std::string NumberPadText(const std::string &typed)
{
    return typed.rfind('#', 0) == 0 ? typed : "#" + typed;
}

// The selection and the order are used through the caller's pointers and have to outlive the
// model. Either may be null: without a selection nothing can be chosen, and without an order there
// are no order lines.
TItemPickerModel::TItemPickerModel(TItemPickerEnv env, model::TPosItemArray *selection, const model::TCheckOrder *order)
    : m_env(std::move(env))
    , m_selection(selection)
    , m_order(order)
{}

TItemPickerModel::~TItemPickerModel() = default;

bool TItemPickerModel::LoadsLazily() const
{
    // Asked anew at each use, so the answer can change while the picker is open: once the cache is
    // filled, the next Load of a tenant that is not lazy takes the cached list.
    return m_env.LazyItemLoad || params::ItemCacheFilling();
}

// Rebuilds everything from the current filters: candidates, branch order, stock, filtered items,
// categories and finally the tiles. The tiles point into the lists replaced here, so they are not
// to be used again until Up at the end has rebuilt them.
void TItemPickerModel::Load()
{
    core::LogInfo("开始刷新商品数据");
    core::LogInfo("缓存加载商品信息");
    // While the fill builds the list the picker takes the database's road, as a tenant that
    // loads its items lazily does; a picker without that road says the items are loading.
    const bool filling = params::ItemCacheFilling();
    // Either road alone silences this message, because a category click or a search can then still
    // bring items.
    if (filling && !(m_env.CategoryItems || m_env.SearchItems) && m_env.Prompt)
        m_env.Prompt->message(params::kItemsLoadingText);
    m_base = LoadsLazily() ? std::make_shared<const model::TPosItemArray>() : params::GetCacheFilterPosItems();
    // An empty list in place of null lets the counting and the loops below go without a check.
    if (!m_base)
        m_base = std::make_shared<const model::TPosItemArray>();
    core::LogInfo(core::Format("开始加载商品信息：%d", m_base->Count()));

    std::vector<const model::TPosItem *> candidates;
    candidates.reserve(static_cast<std::size_t>(m_base->Count()));
    for (int i = 0; i < m_base->Count(); ++i)
        candidates.push_back((*m_base)[i]);
    // Items fetched earlier stay candidates, otherwise each filter change would empty a lazily
    // loading picker.
    for (const auto &fetched : m_fetched)
        for (int i = 0; i < fetched->Count(); ++i)
            candidates.push_back((*fetched)[i]);
    // Branch 99 keeps the order of the cached list; the other branches apply their own sort
    // parameter, if there is one.
    if (m_env.BranchNum == 99) {
        core::LogInfo(core::Format("开始商品数量：%d", static_cast<int>(candidates.size())));
    } else {
        core::LogInfo("开始加载门店商品信息");
        core::LogInfo(core::Format("开始门店商品数量：%d", static_cast<int>(candidates.size())));
        const auto order = params::GetItemSortParam();
        if (order && order->Count() > 0) {
            // The sequences are the picker's own: the first item of a number takes it.
            std::unordered_map<int, int> sequence;
            sequence.reserve(static_cast<std::size_t>(order->Count()));
            for (int i = 0; i < order->Count(); ++i)
                sequence.emplace((*order)[i]->ItemNum, (*order)[i]->ItemSequence);
            struct TOrdered
            {
                const model::TPosItem *Item;
                int Sequence;
            };
            std::vector<TOrdered> ordered;
            ordered.reserve(candidates.size());
            for (const model::TPosItem *item : candidates) {
                const auto it = sequence.find(item->ItemNum);
                if (it == sequence.end()) {
                    ordered.push_back({item, item->ItemSequence});
                } else {
                    ordered.push_back({item, it->second});
                    // Taking the entry out gives the configured sequence to the first candidate of
                    // a number only; a later candidate of the same number falls back to its own
                    // ItemSequence.
                    sequence.erase(it);
                }
            }
            // Orders by category code, then sequence, then item number. In one category, item 5
            // with the configured sequence 1 comes before item 3, which has no entry and an
            // ItemSequence of 2. Being stable, the sort keeps candidates equal in all three in
            // their gathered order.
            std::stable_sort(ordered.begin(), ordered.end(), [](const TOrdered &a, const TOrdered &b) {
                const int byCode = a.Item->ItemCategoryCode.compare(b.Item->ItemCategoryCode);
                if (byCode != 0)
                    return byCode < 0;
                if (a.Sequence != b.Sequence)
                    return a.Sequence < b.Sequence;
                return a.Item->ItemNum < b.Item->ItemNum;
            });
            for (std::size_t i = 0; i < ordered.size(); ++i)
                candidates[i] = ordered[i].Item;
        }
    }

    std::unique_ptr<model::TInventoryArray> rows;
    const bool priceTags = m_env.Mode == TPickerMode::PriceTags;
    // The stock rows are asked for only when the price-tag list is limited to stock, so the other
    // modes do not pay for the query.
    if (priceTags && m_stockOnly && m_env.StockRows)
        rows = m_env.StockRows();
    const bool checksInventory = priceTags && m_stockOnly && params::BranchChecksInventory();
    // The items with a row above the smallest amount that counts, found once for the list.
    std::unordered_set<int> inStock;
    // The rows are judged one by one and not summed: an item is in stock when at least one of its
    // rows is above the limit.
    for (int i = 0; rows && i < rows->Count(); ++i)
        if ((*rows)[i]->InventoryAmount > kStockEpsilon)
            inStock.insert((*rows)[i]->ItemNum);

    m_items.clear();
    m_stopped.clear();
    for (const model::TPosItem *item : candidates) {
        if (!priceTags) {
            const bool stopped = params::IsItemSaleCeased(*item);
            // Recorded before the filter, so hidden items are known as well. In price-tag mode
            // nothing is recorded here; there a state is added when Click looks it up.
            m_stopped[item->ItemNum] = stopped;
            if (stopped && !m_showStopped)
                continue;
        } else {
            if (!item->ItemPriceTagFlag)
                continue;
            if (m_stockOnly) {
                const int type = item->ItemType;
                // With the stock filter on, these types are left out whatever their stock, even at
                // a branch that does not check inventory.
                if (type == 5 || type == 7 || type == 8 || type == kComponentType)
                    continue;
                if (checksInventory && StockHidden(*item, inStock))
                    continue;
            }
            if (m_nonDiscountOnly && params::IsItemDiscountAllowed(*item, 0))
                continue;
        }
        m_items.push_back(item);
    }
    core::LogInfo(core::Format(m_env.BranchNum == 99 ? "完成商品数量：%d" : "完成门店商品数量：%d",
                               static_cast<int>(m_items.size())));
    core::LogInfo("完成刷新商品数据");

    core::LogInfo("开始刷新类别数据");
    // The category pointers held by the model still refer to the previous list after this; Up has
    // to follow to replace them.
    m_categories = params::GetActivePosItemCategories(params::GetPosItemCategories());
    core::LogInfo("完成刷新类别数据");
    Up();
}

// An ordinary item is hidden when its number has no stock. A kit is hidden as soon as one
// component is unknown to the item cache or has no stock: a kit of 101 and 102 with only 101 in
// stock is hidden. A kit without lines stays visible.
bool TItemPickerModel::StockHidden(const model::TPosItem &item, const std::unordered_set<int> &inStock) const
{
    if (item.ItemType != kKitType)
        return inStock.count(item.ItemNum) == 0;
    const model::TPosItemKitArray *lines = item.PeekPOSItemKitList();
    for (int k = 0; lines && k < lines->Count(); ++k) {
        const int component = (*lines)[k]->KitItemNum;
        if (!params::FindPosItemByNum(component) || inStock.count(component) == 0)
            return true;
    }
    return false;
}

// Goes back to the top categories, those with a blank parent code, and opens the first. When there
// are none, all items are shown without a category.
void TItemPickerModel::Up()
{
    m_categoryTiles.clear();
    for (const auto &category : m_categories)
        if (TrimText(category->ParentCategoryCode).empty())
            m_categoryTiles.push_back(category.get());
    m_upShown = false;
    m_category = nullptr;
    if (!m_categoryTiles.empty())
        ChooseCategory(0);
    else
        FillItemTiles(nullptr);
}

void TItemPickerModel::ChooseCategory(int index)
{
    if (index < 0 || index >= static_cast<int>(m_categoryTiles.size()))
        return;
    const model::TPosItemCategory *category = m_categoryTiles[static_cast<std::size_t>(index)];
    // The database is asked only while no listed item carries this category's name, so a category
    // that has brought items is not fetched again, but one that came back empty is asked for at
    // each opening.
    if (LoadsLazily() && m_env.CategoryItems) {
        const bool known = std::any_of(m_items.begin(), m_items.end(), [category](const model::TPosItem *item) {
            return item->ItemCategory == category->PosItemCategoryName;
        });
        if (!known) {
            try {
                KeepItems(m_env.CategoryItems(category->PosItemCategoryName));
            } catch (const std::exception &e) {
                // After a failed fetch the category is still opened, with whatever items are
                // already known.
                m_env.Prompt->message(e.what());
            }
        }
    }
    m_category = category;
    FillItemTiles(category);
}

void TItemPickerModel::KeepItems(std::unique_ptr<model::TPosItemArray> items)
{
    if (!items)
        return;
    // A fetched item replaces the one of its number, others are appended.
    for (int i = 0; i < items->Count(); ++i) {
        const model::TPosItem *item = (*items)[i];
        const auto same = std::find_if(m_items.begin(), m_items.end(),
                                       [item](const model::TPosItem *known) { return known->ItemNum == item->ItemNum; });
        if (same != m_items.end())
            *same = item;
        else
            m_items.push_back(item);
    }
    // Ownership is taken last, after the pointers were put into m_items; moving the array's owner
    // does not move the items. A replaced item stays alive in its own list, so a tile still
    // showing it remains valid.
    m_fetched.push_back(std::move(items));
}

void TItemPickerModel::AddItemTile(const model::TPosItem &item,
                                   const std::unordered_map<int, const model::TCheckOrderDetail *> &lines)
{
    TPickerTile tile;
    tile.Item = &item;
    if (m_env.Mode == TPickerMode::CheckOrder) {
        // Only the order's items, each tile holding the item's line.
        const auto line = lines.find(item.ItemNum);
        // An item without a line in the order gets no tile, which limits category views, searches
        // and barcodes alike to the order.
        if (line == lines.end())
            return;
        tile.Line = line->second;
        tile.Kind = TPickerTile::TKind::Line;
    }
    m_tiles.push_back(tile);
}

// Maps each item number to its first line in the order; emplace ignores later lines of the same
// item.
std::unordered_map<int, const model::TCheckOrderDetail *> TItemPickerModel::OrderLines() const
{
    std::unordered_map<int, const model::TCheckOrderDetail *> first;
    const model::TCheckOrderDetailArray *lines = m_order ? m_order->PeekCheckOrderDetailList() : nullptr;
    for (int i = 0; lines && i < lines->Count(); ++i)
        first.emplace((*lines)[i]->ItemNum, (*lines)[i]);
    return first;
}

// Puts the subcategories first and the items after them. With a category, only its direct children
// and the items with exactly its code are shown. Without one, each category that has a parent is
// listed, and the items of all categories follow.
void TItemPickerModel::FillItemTiles(const model::TPosItemCategory *category)
{
    m_tiles.clear();
    const auto lines = OrderLines();
    const std::string code = category ? category->PosItemCategoryCode : std::string();
    for (const auto &child : m_categories)
        if (!category || TrimText(child->ParentCategoryCode) == TrimText(code)) {
            if (category || !TrimText(child->ParentCategoryCode).empty()) {
                TPickerTile tile;
                tile.Kind = TPickerTile::TKind::Category;
                tile.Category = child.get();
                m_tiles.push_back(tile);
            }
        }
    for (const model::TPosItem *item : m_items) {
        if (category && item->ItemCategoryCode != code)
            continue;
        if (m_env.Mode == TPickerMode::AdjustmentItems && !AdjustmentType(*item))
            continue;
        AddItemTile(*item, lines);
    }
}

TPickerTileText TItemPickerModel::TileText(const TPickerTile &tile) const
{
    TPickerTileText text;
    // The room for the name grows with the tile: a width of 80 gives 10 bytes, 120 gives 15.
    const int nameBytes = m_env.TileWidth * 10 / 80;
    if (tile.Kind == TPickerTile::TKind::Category) {
        text.NameLines = WrapTileName(tile.Category->PosItemCategoryName, nameBytes, nullptr);
        text.Colour = TPickerTileText::TColour::Blue;
        return text;
    }
    const model::TPosItem &item = *tile.Item;
    const std::int64_t gradeNum = tile.Grade ? tile.Grade->ItemGradeNum : 0;
    const double price = params::GetItemLevelPrice(item, 1, gradeNum);
    const std::string unit = tile.Grade ? calc::GetItemGradeUnit(item, tile.Grade) : params::GetItemUnitName(item);
    // A price per kilogram is shown per jin, which is half a kilogram: 12.00 becomes 6.00 followed
    // by the configured weight unit. Only the text changes, not the item's price.
    if (m_env.JinPrice && TrimText(unit) == "公斤")
        text.Price = core::FormatFloat("0.00", price / 2) + "/" + m_env.WeightUnit;
    else
        text.Price = core::FormatFloat("0.00", price) + "/" + unit;
    text.NameLines = WrapTileName(tile.Grade ? tile.Grade->ItemGradeName : item.ItemName, nameBytes, nullptr);
    if (tile.Grade) {
        if (tile.Grade->ItemGradeType == 5)
            text.Mark = "特";
        text.Selected = IsGradeSelected(item, *tile.Grade);
    } else {
        if (item.ItemType == kComponentType)
            text.Mark = "【成分】";
        else if (IsStopped(item))
            text.Mark = "【停售】";
        text.Selected = ListMode() && IsSelected(item);
    }
    // Only tiles of check-order mode carry a line, so red is seen there alone.
    if (tile.Line && !tile.Line->CheckOrderDetailSynchronized)
        text.Colour = TPickerTileText::TColour::Red;
    return text;
}

bool TItemPickerModel::IsStopped(const model::TPosItem &item) const
{
    // An item whose state was not recorded counts as not stopped.
    const auto it = m_stopped.find(item.ItemNum);
    return it != m_stopped.end() && it->second;
}

// The position of the item in the selection, or -1 when it is absent or there is no selection.
// Items are compared by number, because the selection holds clones and not the listed objects.
int TItemPickerModel::SelectionIndex(int itemNum) const
{
    for (int i = 0; m_selection && i < m_selection->Count(); ++i)
        if ((*m_selection)[i]->ItemNum == itemNum)
            return i;
    return -1;
}

bool TItemPickerModel::IsSelected(const model::TPosItem &item) const
{
    return SelectionIndex(item.ItemNum) >= 0;
}

bool TItemPickerModel::IsGradeSelected(const model::TPosItem &item, const model::TPosItemGrade &grade) const
{
    const int at = SelectionIndex(item.ItemNum);
    if (at < 0)
        return false;
    const model::TPosItemGradeArray *grades = (*m_selection)[at]->PeekPosItemGradeList();
    for (int i = 0; grades && i < grades->Count(); ++i)
        if ((*grades)[i]->ItemGradeNum == grade.ItemGradeNum)
            return true;
    return false;
}

void TItemPickerModel::AddToSelection(const model::TPosItem &item)
{
    auto copy = model::CloneOf(item);
    // The clone starts with an empty grade list, so that the selection holds just the grades
    // ticked afterwards through ToggleGrade. The caller has checked that there is a selection.
    copy->SetPosItemGradeList(std::make_unique<model::TPosItemGradeArray>());
    m_selection->Add(std::move(copy));
}

// Returns true only when an order line was picked, which ends the choice; the other tiles change
// the view or the selection and return false.
bool TItemPickerModel::Click(int index)
{
    if (index < 0 || index >= static_cast<int>(m_tiles.size()))
        return false;
    // A copy and not a reference: opening a category or the grades replaces m_tiles, which would
    // leave a reference dangling.
    const TPickerTile tile = m_tiles[static_cast<std::size_t>(index)];
    switch (tile.Kind) {
    case TPickerTile::TKind::Line:
        m_picked = tile.Item;
        return true;
    case TPickerTile::TKind::Category:
        // The top row shrinks to the clicked category, so its index is 0; Up brings the full row
        // back.
        m_categoryTiles = {tile.Category};
        m_upShown = true;
        ChooseCategory(0);
        return false;
    case TPickerTile::TKind::Grade:
        ToggleGrade(*tile.Item, *tile.Grade);
        return false;
    case TPickerTile::TKind::Item:
        break;
    }
    if (!ListMode() || !m_selection)
        return false;
    const model::TPosItem &item = *tile.Item;
    if (m_env.Mode == TPickerMode::PriceTags && item.ItemType != kComponentType) {
        const bool stopped = params::IsItemSaleCeased(item);
        m_stopped[item.ItemNum] = stopped;
        if (stopped && !m_env.Prompt->confirm(core::Format("商品[%s]已停售，是否要加入价签打印？", item.ItemName)))
            return false;
    }
    // A graded item is not chosen itself: its tiles give way to those of its grades, and ticking
    // one of them brings the item into the selection.
    if (core::IsGradedItemType(item.ItemType)) {
        ShowGrades(item);
        return false;
    }
    ToggleItem(item);
    return false;
}

void TItemPickerModel::ToggleItem(const model::TPosItem &item)
{
    const int at = SelectionIndex(item.ItemNum);
    if (at >= 0)
        m_selection->Delete(at);
    else
        AddToSelection(item);
}

void TItemPickerModel::ShowGrades(const model::TPosItem &item)
{
    std::vector<TPickerTile> grades;
    const model::TPosItemGradeArray *list = item.PeekPosItemGradeList();
    for (int i = 0; list && i < list->Count(); ++i) {
        const model::TPosItemGrade *grade = (*list)[i];
        const auto branchGrade = params::FindBranchItemGrade(item.ItemNum, grade->ItemGradeNum);
        // Only grades still on sale are offered, and the present tiles are replaced only if at
        // least one is left.
        if (params::IsGradeSaleCeased(item, *grade, branchGrade.get()))
            continue;
        TPickerTile tile;
        tile.Kind = TPickerTile::TKind::Grade;
        tile.Item = &item;
        tile.Grade = grade;
        grades.push_back(tile);
    }
    if (grades.empty()) {
        m_env.Prompt->message("无可用分级明细！");
        return;
    }
    m_tiles = std::move(grades);
}

void TItemPickerModel::ToggleGrade(const model::TPosItem &item, const model::TPosItemGrade &grade)
{
    if (m_env.Mode == TPickerMode::PriceTags) {
        const auto branchGrade = params::FindBranchItemGrade(item.ItemNum, grade.ItemGradeNum);
        if (params::IsGradeSaleCeased(item, grade, branchGrade.get())
            && !m_env.Prompt->confirm(core::Format("分级商品[%s]已停售，是否要加入价签打印？", grade.ItemGradeName)))
            return;
    }
    int at = SelectionIndex(item.ItemNum);
    if (at < 0) {
        AddToSelection(item);
        // The item just added is the last one of the selection.
        at = m_selection->Count() - 1;
    }
    model::TPosItemGradeArray &grades = *(*m_selection)[at]->GetPosItemGradeList();
    for (int i = 0; i < grades.Count(); ++i)
        if (grades[i]->ItemGradeNum == grade.ItemGradeNum) {
            grades.Delete(i);
            // An item chosen by its grades does not stay without any: removing the last grade
            // removes the item too. That also destroys the list behind the reference, hence the
            // immediate return.
            if (grades.Count() == 0)
                m_selection->Delete(at);
            return;
        }
    grades.Add(model::CloneOf(grade));
}

bool TItemPickerModel::Matches(const model::TPosItem &item, const std::string &typed, const std::string &text) const
{
    switch (m_env.InputMode) {
    case 1:
        // The name is compared with the text as typed, including upper and lower case; the stored
        // pinyin is put in upper case and compared with the initials.
        return item.ItemName.find(typed) != std::string::npos
               || PickerUpper(item.StoreItemPinyin).find(text) != std::string::npos;
    case 2:
        return PickerLower(item.ItemCode).find(PickerLower(text)) != std::string::npos;
    default:
        return PickerLower(item.StoreItemPinyin).find(PickerLower(text)) != std::string::npos;
    }
}

void TItemPickerModel::ShowMatches(const std::vector<const model::TPosItem *> &matches)
{
    m_tiles.clear();
    const auto lines = OrderLines();
    for (const model::TPosItem *item : matches) {
        AddItemTile(*item, lines);
    }
}

void TItemPickerModel::Search(const std::string &typed, std::optional<bool> exact)
{
    const std::optional<std::string> text = PickerSearchText(typed, m_env.InputMode);
    if (!text)
        return;
    std::vector<const model::TPosItem *> matches;
    // In list mode a lazily loading picker searches the database instead of m_items, which may
    // hold only the categories opened so far. Here "exact" is passed on; the search in memory
    // below always looks for a part of the text.
    if (ListMode() && LoadsLazily() && m_env.SearchItems) {
        try {
            auto found = m_env.SearchItems(std::to_string(m_env.InputMode), PickerUpper(*text), exact);
            for (int i = 0; found && i < found->Count(); ++i)
                matches.push_back((*found)[i]);
            // The array is kept because the matches point into it. Its items are not put into
            // m_items now; the next Load takes them in as candidates.
            if (found)
                m_fetched.push_back(std::move(found));
        } catch (const std::exception &e) {
            m_env.Prompt->message(e.what());
            return;
        }
    } else {
        for (const model::TPosItem *item : m_items) {
            if (m_env.Mode == TPickerMode::AdjustmentItems && !AdjustmentType(*item))
                continue;
            if (Matches(*item, TrimText(typed), *text))
                matches.push_back(item);
        }
    }
    ShowMatches(matches);
}

void TItemPickerModel::TypeSearch(const std::string &text)
{
    // With a query button, typing alone searches nothing and the search waits for Query. A search
    // by typing leaves "exact" open.
    if (!m_env.QueryButton)
        Search(text, std::nullopt);
}

void TItemPickerModel::Query(const std::string &text, bool exact)
{
    Search(text, exact);
}

bool TItemPickerModel::EnterBarcode(const std::string &text)
{
    const std::string code = TrimText(text);
    if (code.empty()) {
        PickerBeep(m_env.Beeper);
        m_env.Prompt->message("商品条码为空，请检查您的输入是否正确！");
        return false;
    }
    const TItemSearchResult found = FindPosItemByBarcode(code, false, nullptr);
    if (!found.Item) {
        PickerBeep(m_env.Beeper);
        m_env.Prompt->message(core::Format("商品[%s]不存在， 请确认输入的条码是否正确！", code));
        return false;
    }
    // The tile points into the list the search answered from, kept here.
    if (found.Owner)
        m_owners.push_back(found.Owner);
    // The barcode search does not go through m_items, so the hidden-item filters of Load do not
    // apply to its result.
    ShowMatches({found.Item});
    return true;
}

// The filters take effect only in Load, so each of the three setters reloads, which also returns
// the view to the first top category.
void TItemPickerModel::SetShowStopped(bool show)
{
    m_showStopped = show;
    Load();
}

void TItemPickerModel::SetStockOnly(bool stockOnly)
{
    m_stockOnly = stockOnly;
    Load();
}

void TItemPickerModel::SetNonDiscountOnly(bool nonDiscount)
{
    m_nonDiscountOnly = nonDiscount;
    Load();
}

void TItemPickerModel::SelectCategoryItems()
{
    if (!ListMode() || !m_selection)
        return;
    // Already chosen items are skipped, as a second copy would be one that SelectionIndex never
    // finds. The loop has to finish before Load, which rebuilds m_items and resets m_category.
    for (const model::TPosItem *item : m_items)
        if ((!m_category || item->ItemCategoryCode == m_category->PosItemCategoryCode) && !IsSelected(*item))
            AddToSelection(*item);
    Load();
}

void TItemPickerModel::SelectAllItems()
{
    if (!ListMode() || !m_selection)
        return;
    // The number shown is that of the items left by the filters, including those already selected.
    if (!m_env.Prompt->confirm(core::Format("确认选中该门店下的所有商品[%d]个？", static_cast<int>(m_items.size()))))
        return;
    for (const model::TPosItem *item : m_items)
        if (!IsSelected(*item))
            AddToSelection(*item);
    Load();
}

void TItemPickerModel::ClearSelection()
{
    if (!ListMode() || !m_selection || !m_env.Prompt->confirm("确定要清除所选商品？"))
        return;
    m_selection->Clear();
    // No reload is needed: the items are unchanged, and rebuilding the tiles keeps the cashier in
    // the open category.
    FillItemTiles(m_category);
}

} // namespace sale
