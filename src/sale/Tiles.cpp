// The tiles: the frame's sellable list and categories, the category and item grids with their
// cells, paging by blocks of five, tile taps, the tile search, and the text drawn on a tile.
#include "sale/SaleScreenModel.h"

#include "calc/Predicates.h"
#include "calc/TenantSwitch.h"
#include "calc/promotions/Applicability.h"
#include "config/PosConfig.h"
#include "config/TenantLists.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Gbk.h"
#include "core/Pinyin.h"
#include "core/prompt/IPrompt.h"
#include "model/runtime/CloneOf.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/items/BranchItemAttributes.h"
#include "params/items/ItemCache.h"
#include "params/items/ItemLookup.h"
#include "params/items/ItemOrder.h"
#include "params/items/ItemPrices.h"
#include "params/items/ItemRules.h"
#include "params/items/TillItems.h"
#include "params/retail/ListGetters.h"
#include "params/session/SessionState.h"
#include "sale/BarcodeSearch.h"
#include "sale/InputDispatch.h"
#include "services/context/HostContext.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace sale {

// --- the tile text -----------------------------------------------------------------------------

std::vector<int> TTileGrid::CellsOnPage() const
{
    std::vector<int> cells;
    if (Hidden)
        return cells;
    const int perPage = (Columns > 0 ? Columns : 1) * (RowsPerPage > 0 ? RowsPerPage : 1);
    const int first = Page * perPage;
    for (int i = first; i < first + perPage && i < static_cast<int>(Cells.size()); ++i)
        cells.push_back(i);
    return cells;
}

int TileFirstLineBytes(int columnWidth, int fontSize)
{
    double bytes = std::trunc(columnWidth * 10.0 / 80.0);
    if (fontSize > 9)
        bytes = std::trunc(bytes * 9.0 / fontSize);
    return static_cast<int>(bytes);
}

namespace {

bool IsLeadByte(unsigned char c)
{
    return c >= 0x81;
}

//! The bytes of the GBK text from `start` that fit `width` without splitting a double-byte
//! character.
std::size_t FitBytes(const std::string &gbk, std::size_t start, int width)
{
    std::size_t end = start;
    while (end < gbk.size()) {
        const std::size_t next = end + (IsLeadByte(static_cast<unsigned char>(gbk[end])) ? 2 : 1);
        if (static_cast<int>(next - start) > width)
            break;
        end = next;
    }
    return end - start;
}

} // namespace

std::vector<std::string> WrapTileName(const std::string &name, int firstBytes, services::ILogContext *log)
{
    std::vector<std::string> lines;
    std::string gbk;
    std::size_t first = 0;
    try {
        gbk = core::Utf8ToGbk(name);
        first = FitBytes(gbk, 0, firstBytes);
        if (first >= gbk.size())
            return {name};
        lines.push_back(core::GbkToUtf8(gbk.substr(0, first)));
    } catch (const std::exception &) {
        if (log)
            log->LogError("商品名称换行显示时处理字符串错误1，字符串值：" + name);
        return {name};
    }
    std::size_t at = first;
    for (int line = 2; line <= 3 && at < gbk.size(); ++line) {
        try {
            const std::size_t take = FitBytes(gbk, at, 10);
            if (take == 0)
                break;
            lines.push_back(core::GbkToUtf8(gbk.substr(at, take)));
            at += take;
        } catch (const std::exception &) {
            if (log)
                log->LogError(core::Format("商品名称换行显示时处理字符串错误%d，字符串值：", line) + name);
            lines.emplace_back();
            break;
        }
    }
    return lines;
}

std::string GetTileCodeText(const model::TPosItem &item)
{
    return params::GetItemDisplayCode(item);
}

TTileText BuildTileText(const TTileCell &cell,
                        const model::TTouchFormStyle &style,
                        bool anyCardTypeTenant,
                        services::ILogContext *log)
{
    TTileText text;
    const int size = style.PositemSize;
    text.FirstLineTop = static_cast<int>(std::trunc(style.PosItemHeigh * 25.0 / 75.0));
    text.LineStep = size >= 10 ? static_cast<int>(15.0 / (9.0 / size)) : 15;
    const int firstBytes = TileFirstLineBytes(style.PosItemWidth, size);
    auto priceOf = [&](double price, const std::string &unit) {
        if (style.UserJinPrice && TrimText(unit) == "公斤")
            return core::FormatFloat("0.00", price / 2) + "/斤";
        return core::FormatFloat("0.00", price) + "/" + unit;
    };
    switch (cell.Kind) {
    case ETileKind::Item: {
        const model::TPosItem &item = *cell.Item;
        if (!style.ShowStandardPrice) {
            text.PriceLine = "*" + item.ItemCode;
            if (anyCardTypeTenant) {
                const std::string code = GetTileCodeText(item);
                if (code != item.ItemCode)
                    text.PriceLine = code;
            }
        } else {
            text.PriceLine = priceOf(item.ItemRegularPrice, params::GetItemUnitName(item));
        }
        std::string name = item.ItemName;
        if (!item.ItemLabelName.empty()) {
            text.LabelPrefix = "[" + item.ItemLabelName + "]";
            int offset = 0;
            try {
                offset = static_cast<int>(core::Utf8ToGbk(text.LabelPrefix, core::GbkMode::Lenient).size()) * 6;
            } catch (const std::exception &) {
            }
            if (size > 9)
                offset = static_cast<int>(std::trunc(offset * size / 9.0));
            text.LabelOffset = offset;
        }
        text.NameLines = WrapTileName(name, firstBytes, log);
        break;
    }
    case ETileKind::Grade:
        // the grade's own unit where it has one (the item's otherwise)
        text.PriceLine = priceOf(cell.Grade->ItemGradeRegularPrice,
                                 cell.Item ? calc::GetItemGradeUnit(*cell.Item, cell.Grade) : "");
        text.NameLines = WrapTileName(cell.Grade->ItemGradeName, firstBytes, log);
        break;
    case ETileKind::Matrix:
        text.PriceLine = "*" + cell.Matrix->ItemMatrixCode;
        text.NameLines = WrapTileName(params::FormatItemMatrixName(cell.Matrix), firstBytes, log);
        break;
    case ETileKind::SubCategory:
    case ETileKind::Category:
        text.NameLines = WrapTileName(cell.Category ? cell.Category->PosItemCategoryName : "", firstBytes, log);
        break;
    case ETileKind::Label:
        text.NameLines = WrapTileName(cell.LabelName, firstBytes, log);
        break;
    }
    return text;
}

// --- the frame's lists ---------------------------------------------------------------------------

TTileListIndex::TTileListIndex(const std::vector<TTileItem> &tiles)
{
    // Strewn tiles (a list kept in its own order) would make an index as long as the list: the
    // list is read whole for them instead.
    const std::size_t worth = 64 + tiles.size() / 8;
    std::size_t runs = 0;
    for (std::size_t i = 0; i < tiles.size() && runs <= worth;) {
        const std::string &code = tiles[i].Item->ItemCategoryCode;
        std::size_t last = i + 1;
        while (last < tiles.size() && tiles[last].Item->ItemCategoryCode == code)
            ++last;
        m_runs[code].push_back({i, last});
        ++runs;
        i = last;
    }
    m_categories = runs <= worth;
    if (!m_categories)
        m_runs.clear();
    for (std::size_t i = 0; i < tiles.size() && m_labelled.size() <= worth; ++i) {
        if (tiles[i].Item->ItemLabelNum.empty())
            continue;
        if (!m_labelled.empty() && m_labelled.back().Last == i)
            m_labelled.back().Last = i + 1;
        else
            m_labelled.push_back({i, i + 1});
    }
    m_labels = m_labelled.size() <= worth;
    if (!m_labels)
        m_labelled.clear();
    m_of = tiles.data();
    m_count = tiles.size();
}

bool TTileListIndex::Covers(const std::vector<TTileItem> &tiles) const
{
    return m_of && m_of == tiles.data() && m_count == tiles.size();
}

bool TTileListIndex::CoversCategories(const std::vector<TTileItem> &tiles) const
{
    return m_categories && Covers(tiles);
}

bool TTileListIndex::CoversLabels(const std::vector<TTileItem> &tiles) const
{
    return m_labels && Covers(tiles);
}

std::vector<TTileListIndex::TSpan> TTileListIndex::CategorySpans(const std::unordered_set<std::string> &codes) const
{
    std::vector<TSpan> spans;
    for (const std::string &code : codes)
        if (const auto runs = m_runs.find(code); runs != m_runs.end())
            spans.insert(spans.end(), runs->second.begin(), runs->second.end());
    // the runs of different categories never overlap: their starts give the list's order
    std::sort(spans.begin(), spans.end(), [](const TSpan &a, const TSpan &b) { return a.First < b.First; });
    return spans;
}

namespace {

bool IsGradedItem(const model::TPosItem &item)
{
    return item.ItemType == 10 || item.ItemType == 12;
}

bool IsKit(const model::TPosItem &item)
{
    return item.ItemType == 4 || item.ItemType == 8;
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c < 0x80 ? std::tolower(c) : c); });
    return text;
}

bool HasText(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

std::unordered_set<int> NumbersOf(const model::TPosItemArray *items)
{
    std::unordered_set<int> numbers;
    if (items)
        for (int i = 0; i < items->Count(); ++i)
            if (const model::TPosItem *item = items->GetItems(i))
                numbers.insert(item->ItemNum);
    return numbers;
}

//! The search text of a kit: one field of each component, joined.
std::string KitSearchText(const model::TPosItem &kit, int field, services::ILogContext &log)
{
    std::string text;
    if (const model::TPosItemKitArray *lines = kit.PeekPOSItemKitList())
        for (int i = 0; i < lines->Count(); ++i) {
            const model::TPosItemKit *line = lines->GetItems(i);
            if (!line)
                continue;
            const auto component = params::FindCachedPosItemByNum(line->KitItemNum);
            if (!component) {
                log.LogInfo("未找到组合明细商品:" + std::to_string(line->KitItemNum));
                continue;
            }
            text += field == 1 ? component->ItemName : field == 2 ? component->ItemCode : component->StoreItemPinyin;
        }
    return text;
}

bool GradePasses(const model::TPosItem &item,
                 const model::TPosItemGrade &grade,
                 bool hideZero,
                 const model::TPosItemArray *machineItems)
{
    const auto branchGrade = params::FindBranchItemGrade(item.ItemNum, grade.ItemGradeNum);
    if (params::IsGradeSaleCeased(item, grade, branchGrade.get()))
        return false;
    if (hideZero && grade.ItemGradeRegularPrice < 0.001)
        return false;
    if (machineItems && machineItems->Count() > 0 &&
        !params::PosItemListContainsGrade(machineItems, item.ItemNum, grade.ItemGradeNum))
        return false;
    return true;
}

//! `held` remembers `list` itself (both none included).
bool Remembers(const std::weak_ptr<const model::TPosItemArray> &held, const std::shared_ptr<const model::TPosItemArray> &list)
{
    return !held.owner_before(list) && !list.owner_before(held) && held.lock() == list;
}

//! The cached sellable list; while a fill builds it, none yet (the screen opens at once, a scan
//! is served from the database, and the fill's end shows the list).
std::shared_ptr<const model::TPosItemArray> CachedItemsUnlessFilling()
{
    if (params::ItemCacheFilling())
        return std::make_shared<const model::TPosItemArray>();
    return params::GetCacheFilterPosItems();
}

} // namespace

void TSaleScreenModel::LoadItemsAndCategories()
{
    Items = CachedItemsUnlessFilling();
    PrepareItemList();
    LoadCategories();
}

struct TSaleScreenModel::TCategoryChoice
{
    params::CategoryList Tiles;
    params::CategoryList All;
    bool MachineMode = false;
};

namespace {

//! The categories of the items (the terminal's own items when it has some) and every parent up
//! their chains; while the list is awaited (`awaitList`) every active category. The terminal's
//! own category list, when it has one, is the one shown.
TSaleScreenModel::TCategoryChoice ChooseCategories(services::ILogContext &log,
                                                   const model::TPosItemArray *machineItems,
                                                   const model::TPosItemArray *items,
                                                   bool awaitList)
{
    TSaleScreenModel::TCategoryChoice choice;
    const params::CategoryList active = params::GetActivePosItemCategories(params::GetPosItemCategories());
    const auto branch = params::CurrentBranch();
    const bool machine = machineItems && machineItems->Count() > 0;
    const bool templated = branch && (branch->ManagementTemplateNum != 0 || !branch->ManagementTemplateNums.empty());
    const char *done = nullptr;
    std::vector<std::string> codes;
    auto distinctCodes = [&](const model::TPosItemArray &list) {
        std::unordered_set<std::string> seen;
        for (int i = 0; i < list.Count(); ++i)
            if (const model::TPosItem *item = list.GetItems(i); item && seen.insert(item->ItemCategoryCode).second)
                codes.push_back(item->ItemCategoryCode);
    };
    if (machine) {
        log.LogInfo("开始整理终端商品类别数据");
        distinctCodes(*machineItems);
        done = "完成整理终端商品类别数据:";
    } else if (templated && items && !awaitList) {
        log.LogInfo("开始整理商品类别数据");
        distinctCodes(*items);
        done = "完成整理商品类别数据:";
    } else if (branch && branch->BranchNum != 99 && items && !awaitList) {
        log.LogInfo("开始整理分店商品类别数据");
        distinctCodes(*items);
        done = "完成整理分店商品类别数据:";
    }
    if (done) {
        // Each category of the items and every parent up its chain, once.
        const params::CategoryList all = params::ShareItems(params::GetPosItemCategories());
        params::CategoryList collected;
        std::unordered_set<std::string> seen;
        for (const std::string &code : codes) {
            auto category = params::FindPosItemCategoryByCode(all, code);
            while (category && seen.insert(category->PosItemCategoryCode).second) {
                collected.push_back(category);
                const std::string parent = TrimText(category->ParentCategoryCode);
                category = parent.empty() ? nullptr : params::FindPosItemCategoryByCode(all, parent);
            }
        }
        choice.Tiles = params::GetActiveCategoriesSorted(collected);
        log.LogInfo(done + std::to_string(choice.Tiles.size()));
    } else {
        choice.Tiles = active;
    }
    choice.All = choice.Tiles;
    params::CategoryList own;
    try {
        own = params::GetPosMachineCategories();
    } catch (const std::exception &e) {
        // No readable list of the terminal's own: the categories of its items stay.
        log.LogWarn(std::string("终端商品类别: ") + e.what());
    }
    choice.MachineMode = !own.empty();
    if (choice.MachineMode)
        choice.Tiles = std::move(own);
    return choice;
}

} // namespace

struct TSaleScreenModel::TChosenCategories
{
    std::weak_ptr<const model::TPosItemArray> Items;
    std::shared_ptr<const model::TPosItemArray> Machine;
    std::shared_ptr<model::TBranch> Branch;
    TCategoryChoice Choice;
};

namespace {

bool NoneOrEmpty(const model::TPosItemArray *list)
{
    return !list || list->Count() == 0;
}

} // namespace

void TSaleScreenModel::LoadCategories()
{
    // While the fill builds the list the categories cannot come from its items: every active
    // one is offered, and those of the items once the list is in.
    m_categoriesAwaitList = params::ItemCacheFilling();
    // Chosen with the tiles of this list off the screen thread: taken once.
    if (const auto chosen = std::exchange(m_chosenCategories, nullptr);
        chosen && !m_categoriesAwaitList && Remembers(chosen->Items, Items) && chosen->Branch == params::CurrentBranch()
        && (chosen->Machine == MachineItems || (NoneOrEmpty(chosen->Machine.get()) && NoneOrEmpty(MachineItems.get())))) {
        TakeCategories(std::move(chosen->Choice));
        return;
    }
    TakeCategories(ChooseCategories(m_env.Session->Log(), MachineItems.get(), Items.get(), m_categoriesAwaitList));
}

void TSaleScreenModel::TakeCategories(TCategoryChoice &&choice)
{
    TileCategories = std::move(choice.Tiles);
    TileAllCategories = std::move(choice.All);
    ++m_tilesRevision;
    MachineCategoryMode = choice.MachineMode;
}

//! What the tile list of a sellable list depends on besides the list, taken from the screen at
//! once, so that the list's tiles may be built on another thread.
struct TSaleScreenModel::TTileListInputs
{
    services::ILogContext *Log = nullptr;
    std::shared_ptr<model::TBranch> Branch;
    bool Machine = false;
    std::unordered_set<int> MachineNums;
    std::unordered_set<int> Excluded;
    bool LossReport = false;
    bool NewItemCapture = false;
    int EnableKitItemQuery = 0;
    int ItemFilterType = 0;
    //! The items' own tile order (the cached list read when the inputs were taken).
    std::shared_ptr<const model::TPosItemArray> SortParam;

    //! Tiles built from one set of inputs are those of the other (the log aside).
    bool operator==(const TTileListInputs &o) const
    {
        return Branch == o.Branch && Machine == o.Machine && MachineNums == o.MachineNums && Excluded == o.Excluded
               && LossReport == o.LossReport && NewItemCapture == o.NewItemCapture
               && EnableKitItemQuery == o.EnableKitItemQuery && ItemFilterType == o.ItemFilterType
               && SortParam == o.SortParam;
    }
};

TSaleScreenModel::TTileListInputs TSaleScreenModel::TileListInputs() const
{
    params::ISessionState &session = *m_env.Session;
    TTileListInputs in;
    in.Log = &session.Log();
    in.Branch = params::CurrentBranch();
    in.Machine = MachineItems && MachineItems->Count() > 0;
    if (in.Machine)
        in.MachineNums = NumbersOf(MachineItems.get());
    in.Excluded = NumbersOf(ExcludedItems.get());
    in.LossReport = session.LossReportEnabled();
    // Capturing new items for recognition needs every item the camera may be shown: components
    // and items no longer sold among them.
    in.NewItemCapture = m_env.EnableAI && m_env.AIType == "PellowAI"
                        && (m_env.AIShowType == "AI上新模式" || m_env.AIShowType == "上新模式");
    in.EnableKitItemQuery = EnableKitItemQuery;
    in.ItemFilterType = ItemFilterType;
    if (!in.Branch || in.Branch->BranchNum != 99)
        in.SortParam = params::GetItemSortParam();
    return in;
}

void TSaleScreenModel::KeepTileItemsOrigin(const std::shared_ptr<const model::TPosItemArray> &items,
                                           std::shared_ptr<const TTileListInputs> inputs)
{
    m_tileItemsOf = items;
    m_tileItemsInputs = std::move(inputs);
}

void TSaleScreenModel::PrepareItemList()
{
    if (!Items)
        return;
    auto inputs = std::make_shared<const TTileListInputs>(TileListInputs());
    // The tiles of this list and these inputs are in (the fill's worker built them, or the
    // screen did a moment ago as it opened): sorting a catalogue again would only hold the screen.
    if (m_tileItemsInputs && *m_tileItemsInputs == *inputs && Remembers(m_tileItemsOf, Items))
        return;
    TileItems = BuildTileItems(*inputs, *Items);
    m_tileIndex = TTileListIndex(TileItems);
    ++m_tilesRevision;
    KeepTileItemsOrigin(Items, std::move(inputs));
}

namespace {
std::atomic<int> g_tileListBuilds{0};
} // namespace

int TileListBuilds()
{
    return g_tileListBuilds.load();
}

std::vector<TTileItem> TSaleScreenModel::BuildTileItems(const TTileListInputs &in, const model::TPosItemArray &items)
{
    ++g_tileListBuilds;
    services::ILogContext &log = *in.Log;
    log.LogInfo("开始整理商品数据");
    const bool machine = in.Machine;
    const std::unordered_set<int> &machineNums = in.MachineNums;
    const std::unordered_set<int> &excluded = in.Excluded;
    const auto &branch = in.Branch;
    std::vector<TTileItem> kept;
    kept.reserve(static_cast<std::size_t>(items.Count()));
    if (branch && branch->BranchNum == 99) {
        for (int i = 0; i < items.Count(); ++i) {
            const model::TPosItem *item = items.GetItems(i);
            if (!item || excluded.count(item->ItemNum) || (machine && !machineNums.count(item->ItemNum)) ||
                params::IsItemSaleCeasedAtBranch(*item, *branch))
                continue;
            TTileItem tile{item, item->ItemSequence, item->ItemBarcodeTwo};
            if (IsKit(*item))
                tile.SecondBarcode = KitSearchText(*item, 0, log);
            kept.push_back(std::move(tile));
        }
        log.LogInfo("完成整理商品数据");
        return kept;
    }
    log.LogInfo("开始检测商品");
    std::unordered_map<int, int> sequences;
    if (const auto &sortParam = in.SortParam; sortParam && sortParam->Count() > 0) {
        log.LogInfo("开始检测排序商品");
        for (int i = 0; i < sortParam->Count(); ++i)
            if (const model::TPosItem *s = sortParam->GetItems(i))
                sequences[s->ItemNum] = s->ItemSequence;
        log.LogInfo("完成检测排序商品:" + std::to_string(sequences.size()));
    }
    const bool lossReport = in.LossReport;
    const bool newItemCapture = in.NewItemCapture;
    for (int i = 0; i < items.Count(); ++i) {
        const model::TPosItem *item = items.GetItems(i);
        if (!item || (item->ItemType == 9 && !lossReport && !newItemCapture) || excluded.count(item->ItemNum) ||
            (machine && !machineNums.count(item->ItemNum)) || (!newItemCapture && params::IsItemSaleCeased(*item)))
            continue;
        TTileItem tile{item, item->ItemSequence, item->ItemBarcodeTwo};
        if (const auto s = sequences.find(item->ItemNum); s != sequences.end())
            tile.Sequence = s->second;
        if (IsKit(*item) && in.EnableKitItemQuery <= 1)
            tile.SecondBarcode = KitSearchText(*item, in.ItemFilterType == 1 ? 1 : in.ItemFilterType == 2 ? 2 : 0, log);
        kept.push_back(std::move(tile));
    }
    log.LogInfo("完成门店商品读取:" + std::to_string(kept.size()));
    // Sorted as small keys (item numbers are unique, so the order is total), then moved into
    // that order once.
    struct TKey
    {
        const model::TPosItem *Item;
        int Sequence;
        int Index;
    };
    std::vector<TKey> keys;
    keys.reserve(kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i)
        keys.push_back({kept[i].Item, kept[i].Sequence, static_cast<int>(i)});
    std::sort(keys.begin(), keys.end(), [](const TKey &a, const TKey &b) {
        if (const int c = a.Item->ItemCategoryCode.compare(b.Item->ItemCategoryCode); c != 0)
            return c < 0;
        if (a.Sequence != b.Sequence)
            return a.Sequence < b.Sequence;
        return a.Item->ItemNum < b.Item->ItemNum;
    });
    std::vector<TTileItem> sorted;
    sorted.reserve(kept.size());
    for (const TKey &key : keys)
        sorted.push_back(std::move(kept[static_cast<std::size_t>(key.Index)]));
    kept = std::move(sorted);
    log.LogInfo("完成排序商品");
    log.LogInfo("完成检测商品");
    return kept;
}

void TSaleScreenModel::RefreshItemCache(const model::TSynchBasic *set)
{
    params::ISessionState &session = *m_env.Session;
    services::ILogContext &log = session.Log();
    services::ICacheContext &cache = session.Cache();
    log.LogInfo("开始刷新缓存商品资料");
    ItemGrid.Cells.clear();
    const model::TPosItemArray *changed = set ? set->PeekPosItemList() : nullptr;
    if (changed) {
        // The cached lists with the set's records in place (same number) or appended.
        params::TPreparedItemLists lists;
        const auto branch = params::CurrentBranch();
        const model::TStoreMatrixArray *matrices = set->PeekStoreMatrixs();
        const bool rows = branch && branch->BranchMatrixPriceActived && matrices && matrices->Count() > 0;
        params::MergeIntoItemCacheLists(lists, changed, rows ? matrices : nullptr);
        params::InstallItemCacheLists(std::move(lists));
    } else {
        cache.RemoveCache2(params::cachekey::FilterPosItemsFirst, params::cachekey::FilterPosItemsSecond);
        params::ReplaceCacheStoreMatrix(nullptr);
    }
    ShowCachedItems();
    log.LogInfo("完成刷新缓存商品资料");
    Notify();
}

void TSaleScreenModel::UseItemCache()
{
    ItemGrid.Cells.clear();
    ShowCachedItems();
    Notify();
}

struct TSaleScreenModel::TGridInputs
{
    services::ILogContext *Log = nullptr;
    //! The terminal's own items (none: every item may show).
    std::shared_ptr<const model::TPosItemArray> Machine;
    int CategoryColumns = 1;
    int ItemColumns = 1;
    int ItemRows = 1;
    bool HideZeroPrice = false;
    bool GradeDirectShow = false;
    //! The category tile chosen on the screen (`ChosenTileKey`; empty: none).
    std::string ChosenTile;
};

struct TSaleScreenModel::TListTiles
{
    std::vector<TTileItem> Items;
    TTileListIndex Index;
    //! What follows was laid out with the list, from `Inputs`.
    bool Laid = false;
    TGridInputs Inputs;
    //! Chosen with the list (laid out or not), over `CategoriesOfMachine` as the terminal's items.
    bool Chosen = false;
    TCategoryChoice Categories;
    std::shared_ptr<const model::TPosItemArray> CategoriesOfMachine;
    std::shared_ptr<const std::unordered_set<std::string>> UsedLabels;
    //! The terminal's items the labels were read with.
    std::shared_ptr<const model::TPosItemArray> LabelsOfMachine;
    TTileGrid CategoryGrid;
    TTileGrid ItemGrid;
    //! The item cells of the list this one replaces (they point into it), let go with the holder.
    std::vector<TTileCell> Replaced;
};

namespace {
std::shared_ptr<const std::unordered_set<std::string>> UsedLabelSet(const model::TPosItemArray *machineItems,
                                                                    const model::TPosItemArray *items);
} // namespace

std::function<std::function<void()>()>
TSaleScreenModel::ItemsShowing(std::shared_ptr<const model::TPosItemArray> items)
{
    auto inputs = std::make_shared<const TTileListInputs>(TileListInputs());
    // The categories that waited for the fill's list are chosen from its items, and both grids
    // laid out over them, with its tiles: the screen thread then only swaps them in.
    std::shared_ptr<const TGridInputs> grids;
    if (m_categoriesAwaitList)
        grids = std::make_shared<const TGridInputs>(GridInputs());
    return [this, items = std::move(items), inputs, grids, machine = MachineItems]() -> std::function<void()> {
        auto tiles = std::make_shared<TListTiles>();
        if (items) {
            tiles->Items = BuildTileItems(*inputs, *items);
            tiles->Index = TTileListIndex(tiles->Items);
            if (grids) {
                LayListTiles(*grids, *items, *tiles);
            } else {
                // the categories and labels a screen opened later takes with the tiles
                tiles->Categories = ChooseCategories(*inputs->Log, machine.get(), items.get(), false);
                tiles->LabelsOfMachine = params::GetCachePosMachineItems();
                tiles->UsedLabels = UsedLabelSet(tiles->LabelsOfMachine.get(), items.get());
            }
            tiles->Chosen = true;
            tiles->CategoriesOfMachine = grids ? grids->Machine : machine;
        }
        return [this, items, tiles, inputs] {
            // the screen opened meanwhile on other inputs (the terminal's items): its own tiles
            const bool same = *inputs == TileListInputs();
            ShowItems(items, tiles);
            if (same) {
                KeepTileItemsOrigin(items, inputs);
            } else {
                m_tileItemsInputs.reset();
                PrepareItemList();
                ShowListInTiles();
            }
        };
    };
}

void TSaleScreenModel::ShowCachedItems()
{
    Items = CachedItemsUnlessFilling();
    // The barcode, code and pinyin look-ups of a new list are built now, not on the first scan.
    PrepareItemLookups(Items);
    PrepareItemList();
    ShowListInTiles();
}

namespace {

//! What names a category tile across layings: its label or its category's code.
std::string ChosenTileKey(const TTileCell &cell)
{
    if (cell.Kind == ETileKind::Label)
        return "label:" + cell.LabelNum;
    return cell.Category ? "category:" + cell.Category->PosItemCategoryCode : std::string();
}

//! The tile of a new category grid to choose where `chosen` was chosen on the old one: the same
//! tile, else the first (as the screen's opening taps it); none when none was chosen.
int ChosenTileIn(const TTileGrid &grid, const std::string &chosen)
{
    if (chosen.empty() || grid.Cells.empty())
        return -1;
    for (std::size_t i = 0; i < grid.Cells.size(); ++i)
        if (ChosenTileKey(grid.Cells[i]) == chosen)
            return static_cast<int>(i);
    return 0;
}

} // namespace

void TSaleScreenModel::ShowListInTiles()
{
    bool fill = std::exchange(m_itemTilesAwaitList, false);
    ClearLoadingTip();
    if (m_categoriesAwaitList && !params::ItemCacheFilling()) {
        // the categories offered while the fill ran give way to those of its items; the one
        // chosen stays chosen (the first when it is gone, as the screen's opening taps it)
        const std::string chosen = GridInputs().ChosenTile;
        LoadCategories();
        FillCategoryGrid();
        CategoryGrid.Selected = ChosenTileIn(CategoryGrid, chosen);
        fill = true;
    }
    if (fill || (MachineItems && MachineItems->Count() > 0))
        FillItemTiles(nullptr, false);
}

// --- the grids -------------------------------------------------------------------------------------

namespace {

int ColumnsOf(int width, int columnWidth)
{
    const int columns = width / (columnWidth > 0 ? columnWidth : kDefaultTileWidth);
    return columns < 1 ? 1 : columns;
}

//! A single row is narrowed to the tiles it holds.
void NarrowSingleRow(TTileGrid &grid)
{
    if (static_cast<int>(grid.Cells.size()) <= grid.Columns)
        grid.Columns = std::max(1, static_cast<int>(grid.Cells.size()));
}

} // namespace

TSaleScreenModel::TGridInputs TSaleScreenModel::GridInputs() const
{
    const model::TTouchFormStyle *style = m_style.get();
    TGridInputs in;
    in.Log = &m_env.Session->Log();
    if (MachineItems && MachineItems->Count() > 0)
        in.Machine = MachineItems;
    in.CategoryColumns = ColumnsOf(CategoryGridWidth, style ? style->CategoryWidth : 0);
    in.ItemColumns = ColumnsOf(ItemGridWidth, style ? style->PosItemWidth : 0);
    in.ItemRows = std::max(1, style && style->PosItemHeigh > 0 ? ItemGridHeight / style->PosItemHeigh : 1);
    in.HideZeroPrice = HideZeroPrice;
    in.GradeDirectShow = GradeDirectShow;
    if (CategoryGrid.Selected >= 0 && CategoryGrid.Selected < static_cast<int>(CategoryGrid.Cells.size()))
        in.ChosenTile = ChosenTileKey(CategoryGrid.Cells[static_cast<std::size_t>(CategoryGrid.Selected)]);
    return in;
}

namespace {

bool SameGrids(const TSaleScreenModel::TGridInputs &a, const TSaleScreenModel::TGridInputs &b)
{
    return a.Machine == b.Machine && a.CategoryColumns == b.CategoryColumns && a.ItemColumns == b.ItemColumns
           && a.ItemRows == b.ItemRows && a.HideZeroPrice == b.HideZeroPrice && a.GradeDirectShow == b.GradeDirectShow
           && a.ChosenTile == b.ChosenTile;
}


std::shared_ptr<const std::unordered_set<std::string>> UsedLabelSet(const model::TPosItemArray *machineItems,
                                                                    const model::TPosItemArray *items)
{
    auto used = std::make_shared<std::unordered_set<std::string>>();
    for (std::string &num : params::GetUsedItemLabelNums(machineItems, items))
        used->insert(std::move(num));
    return used;
}

//! The category grid: the label tiles (those `used` names, every one when it names none), then
//! the top categories shown at the till.
TTileGrid LayCategoryGrid(int columns,
                          const model::TItemLabelArray *labels,
                          const std::unordered_set<std::string> &used,
                          const params::CategoryList &categories,
                          bool machineMode)
{
    TTileGrid grid;
    grid.Columns = columns;
    grid.RowsPerPage = 2;
    if (labels)
        for (int i = 0; i < labels->Count(); ++i) {
            const model::TItemLabel *label = labels->GetItems(i);
            if (!label)
                continue;
            if (!used.empty() && !used.count(label->ItemLabelNum))
                continue;
            TTileCell cell;
            cell.Kind = ETileKind::Label;
            cell.LabelNum = label->ItemLabelNum;
            cell.LabelName = label->ItemLabelName;
            grid.Cells.push_back(std::move(cell));
        }
    for (const auto &category : categories) {
        if ((!TrimText(category->ParentCategoryCode).empty() && !machineMode) || category->PosSaleNoShowByParent
            || category->NotShowInPos)
            continue;
        TTileCell cell;
        cell.Kind = ETileKind::Category;
        cell.Category = category;
        grid.Cells.push_back(std::move(cell));
    }
    NarrowSingleRow(grid);
    return grid;
}

//! The item grid of a category (null: the `selected` category cell's, or every item), over the
//! list's tiles.
TTileGrid LayItemGrid(const TSaleScreenModel::TGridInputs &in,
                      const std::vector<TTileItem> &items,
                      const TTileListIndex &index,
                      const params::CategoryList &allCategories,
                      const TTileCell *selected,
                      const model::TPosItemCategory *category,
                      bool keepSelection)
{
    const bool labelSelected = selected && selected->Kind == ETileKind::Label;
    const std::string selectedCode =
        selected ? (labelSelected ? std::string("-99") : selected->Category ? selected->Category->PosItemCategoryCode : "") : "";
    std::unordered_set<std::string> set;
    if (category && !TrimText(category->ParentCategoryCode).empty()) {
        params::CategoryList tree;
        const auto shared = params::FindPosItemCategoryByCode(allCategories, category->PosItemCategoryCode);
        if (shared)
            params::CollectItemCategoryTree(allCategories, shared, tree);
        for (const auto &c : tree)
            set.insert(c->PosItemCategoryCode);
    } else if (selected && !keepSelection && !labelSelected) {
        set.insert(selectedCode);
    }
    TTileGrid grid;
    grid.Columns = in.ItemColumns;
    grid.RowsPerPage = in.ItemRows;
    // Sub-categories of the selected category; with none chosen every category comes first.
    if (!labelSelected)
        for (const auto &c : allCategories) {
            if (selected && TrimText(c->ParentCategoryCode) != TrimText(selectedCode))
                continue;
            if (c->PosSaleNoShowByParent && !TrimText(c->ParentCategoryCode).empty()) {
                // Hidden, but its items show under the parent.
                if (!category || TrimText(category->ParentCategoryCode).empty() ||
                    category->PosItemCategoryCode == c->ParentCategoryCode) {
                    params::CategoryList tree;
                    params::CollectItemCategoryTree(allCategories, c, tree);
                    for (const auto &t : tree)
                        set.insert(t->PosItemCategoryCode);
                }
                continue;
            }
            if (c->NotShowInPos)
                continue;
            TTileCell cell;
            cell.Kind = ETileKind::SubCategory;
            cell.Category = c;
            grid.Cells.push_back(std::move(cell));
        }
    const bool topLevel = category && TrimText(category->ParentCategoryCode).empty();
    const model::TPosItemArray *machine = in.Machine.get();
    const std::unordered_set<int> machineNums = NumbersOf(machine);
    // Every item of the list shown (the screen's tiles after a fill): nearly each one is a cell,
    // and the cells are taken at once. Grown one by one they held the array before and the one
    // after each growth together, twice the cells of 100,000 items at the fill's peak.
    const bool byLabel = labelSelected && !keepSelection;
    if (!topLevel && !byLabel && set.empty() && !machine)
        grid.Cells.reserve(grid.Cells.size() + items.size());
    const auto lay = [&](const TTileItem &tile) {
        const model::TPosItem &item = *tile.Item;
        if (topLevel) {
            if (item.ItemCategoryCode != category->PosItemCategoryCode)
                return;
        } else if (byLabel) {
            if (!calc::CommaListContains(item.ItemLabelNum, selected->LabelNum))
                return;
        } else if (!set.empty() && !set.count(item.ItemCategoryCode)) {
            return;
        }
        if (IsGradedItem(item)) {
            const model::TPosItemGradeArray *grades = item.PeekPosItemGradeList();
            bool any = false;
            if (grades)
                for (int g = 0; g < grades->Count(); ++g) {
                    const model::TPosItemGrade *grade = grades->GetItems(g);
                    if (!grade || !GradePasses(item, *grade, in.HideZeroPrice, machine))
                        continue;
                    any = true;
                    if (in.GradeDirectShow) {
                        TTileCell cell;
                        cell.Kind = ETileKind::Grade;
                        cell.Item = &item;
                        cell.Grade = grade;
                        grid.Cells.push_back(std::move(cell));
                    }
                }
            // Each grade counts once: the item shows while one grade passes every test.
            if (!in.GradeDirectShow && any) {
                TTileCell cell;
                cell.Item = &item;
                grid.Cells.push_back(std::move(cell));
            }
            return;
        }
        if (in.HideZeroPrice && item.ItemRegularPrice < 0.001)
            return;
        if (machine && !machineNums.count(item.ItemNum))
            return;
        TTileCell cell;
        cell.Item = &item;
        grid.Cells.push_back(std::move(cell));
    };
    // A category's or a label's tiles are read through the index (the catalogue's other items
    // cannot pass its test: they are of other categories, or carry no label); every category's
    // from the whole list.
    std::vector<TTileListIndex::TSpan> spans;
    if (topLevel && index.CoversCategories(items))
        spans = index.CategorySpans({category->PosItemCategoryCode});
    else if (byLabel && !topLevel && !selected->LabelNum.empty() && index.CoversLabels(items))
        spans = index.LabelledSpans();
    else if (!topLevel && !byLabel && !set.empty() && index.CoversCategories(items))
        spans = index.CategorySpans(set);
    else
        spans.push_back({0, items.size()});
    for (const TTileListIndex::TSpan &span : spans)
        for (std::size_t at = span.First; at < span.Last; ++at)
            lay(items[at]);
    NarrowSingleRow(grid);
    return grid;
}

void LogShownItems(services::ILogContext &log, const TTileGrid &grid, std::size_t items)
{
    log.LogInfo("显示商品数据：" + std::to_string(grid.Cells.size()) + " 商品数量：" + std::to_string(items));
}

} // namespace

void TSaleScreenModel::LayListTiles(const TGridInputs &in, const model::TPosItemArray &items, TListTiles &tiles)
{
    tiles.Categories = ChooseCategories(*in.Log, in.Machine.get(), &items, false);
    const auto labels = params::GetBranchItemLabels();
    tiles.LabelsOfMachine = params::GetCachePosMachineItems();
    tiles.UsedLabels = UsedLabelSet(tiles.LabelsOfMachine.get(), &items);
    tiles.CategoryGrid = LayCategoryGrid(in.CategoryColumns, labels.get(), *tiles.UsedLabels, tiles.Categories.Tiles,
                                         tiles.Categories.MachineMode);
    // the tile chosen on the screen stays chosen (the first when it is gone); with none chosen
    // every item shows
    tiles.CategoryGrid.Selected = ChosenTileIn(tiles.CategoryGrid, in.ChosenTile);
    const TTileCell *chosen = tiles.CategoryGrid.Selected >= 0
                                  ? &tiles.CategoryGrid.Cells[static_cast<std::size_t>(tiles.CategoryGrid.Selected)]
                                  : nullptr;
    tiles.ItemGrid = LayItemGrid(in, tiles.Items, tiles.Index, tiles.Categories.All, chosen, nullptr, false);
    tiles.Inputs = in;
    tiles.Laid = true;
}

void TSaleScreenModel::ShowItems(std::shared_ptr<const model::TPosItemArray> items, const std::shared_ptr<TListTiles> &tiles)
{
    // The old cells point into the old list; they, the old tiles and grids leave with the holder
    // of the new ones, wherever that lets go of them.
    tiles->Replaced.swap(ItemGrid.Cells);
    Items = std::move(items);
    PrepareItemLookups(Items);
    TileItems.swap(tiles->Items);
    std::swap(m_tileIndex, tiles->Index);
    ++m_tilesRevision;
    if (tiles->Laid && m_categoriesAwaitList && !params::ItemCacheFilling() && SameGrids(tiles->Inputs, GridInputs())) {
        ClearLoadingTip();
        m_categoriesAwaitList = false;
        m_itemTilesAwaitList = false;
        TakeCategories(std::move(tiles->Categories));
        m_usedLabels = tiles->UsedLabels;
        m_usedLabelsOfItems = Items;
        m_usedLabelsOfMachine = tiles->LabelsOfMachine;
        std::swap(CategoryGrid, tiles->CategoryGrid);
        CategoryPage = 0;
        ItemPages = TPageButtons();
        std::swap(ItemGrid, tiles->ItemGrid);
        // laid as FillItemTiles lays the chosen category's grid (every item with none chosen)
        NumberItemLaying(GridInputs());
        LogShownItems(m_env.Session->Log(), ItemGrid, TileItems.size());
    } else {
        if (tiles->Chosen) {
            // kept for the categories' next load over this list (the screen opening on it)
            m_chosenCategories = std::make_shared<TChosenCategories>(
                TChosenCategories{Items, tiles->CategoriesOfMachine, params::CurrentBranch(), std::move(tiles->Categories)});
            m_usedLabels = tiles->UsedLabels;
            m_usedLabelsOfItems = Items;
            m_usedLabelsOfMachine = tiles->LabelsOfMachine;
        }
        ShowListInTiles();
    }
    Notify();
}

void TSaleScreenModel::ClearLoadingTip()
{
    // the items are in: the tip that said they were loading no longer holds
    if (m_view.TipVisible && m_view.TipHtml == params::kItemsLoadingText && !params::ItemCacheFilling())
        m_view.TipHtml = DefaultTipText();
}

const std::unordered_set<std::string> &TSaleScreenModel::UsedLabels()
{
    const auto machine = params::GetCachePosMachineItems();
    const auto items = params::GetCacheFilterPosItems();
    if (!m_usedLabels || !Remembers(m_usedLabelsOfItems, items) || !Remembers(m_usedLabelsOfMachine, machine)) {
        m_usedLabels = UsedLabelSet(machine.get(), items.get());
        m_usedLabelsOfItems = items;
        m_usedLabelsOfMachine = machine;
    }
    return *m_usedLabels;
}

void TSaleScreenModel::FillCategoryGrid()
{
    const model::TTouchFormStyle *style = m_style.get();
    // The labels of the till's items first (all labels when no item uses one). While the fill
    // builds the list the items' labels are not known (reading them here would read the whole
    // list on the screen thread): every label of the branch is offered, and those of the items
    // once the list is in.
    const auto labels = params::GetBranchItemLabels();
    static const std::unordered_set<std::string> kNone;
    const std::unordered_set<std::string> *used = &kNone;
    if (labels && labels->Count() > 0) {
        if (params::ItemCacheFilling())
            m_categoriesAwaitList = true;
        else
            used = &UsedLabels();
    }
    CategoryGrid = LayCategoryGrid(ColumnsOf(CategoryGridWidth, style ? style->CategoryWidth : 0), labels.get(), *used,
                                   TileCategories, MachineCategoryMode);
    CategoryPage = 0;
    Notify();
}

struct TSaleScreenModel::TItemCellsOrigin
{
    unsigned long TilesRevision = 0;
    unsigned long Laying = 0;
    //! The chosen category tile (none: Kind unset).
    std::optional<ETileKind> SelectedKind;
    const model::TPosItemCategory *SelectedCategory = nullptr;
    std::string SelectedLabel;
    std::shared_ptr<const model::TPosItemArray> Machine;
    bool HideZeroPrice = false;
    bool GradeDirectShow = false;

    bool operator==(const TItemCellsOrigin &o) const
    {
        return TilesRevision == o.TilesRevision && Laying == o.Laying && SelectedKind == o.SelectedKind
               && SelectedCategory == o.SelectedCategory && SelectedLabel == o.SelectedLabel && Machine == o.Machine
               && HideZeroPrice == o.HideZeroPrice && GradeDirectShow == o.GradeDirectShow;
    }
};

std::shared_ptr<const TSaleScreenModel::TItemCellsOrigin> TSaleScreenModel::ItemCellsOrigin(const TGridInputs &in) const
{
    auto origin = std::make_shared<TItemCellsOrigin>();
    origin->TilesRevision = m_tilesRevision;
    origin->Laying = ItemGrid.ItemLaying;
    if (CategoryGrid.Selected >= 0 && CategoryGrid.Selected < static_cast<int>(CategoryGrid.Cells.size())) {
        const TTileCell &selected = CategoryGrid.Cells[static_cast<std::size_t>(CategoryGrid.Selected)];
        origin->SelectedKind = selected.Kind;
        origin->SelectedCategory = selected.Category.get();
        origin->SelectedLabel = selected.LabelNum;
    }
    origin->Machine = in.Machine;
    origin->HideZeroPrice = in.HideZeroPrice;
    origin->GradeDirectShow = in.GradeDirectShow;
    return origin;
}

void TSaleScreenModel::NumberItemLaying(const TGridInputs &in)
{
    ItemGrid.ItemLaying = ++m_itemLayings;
    m_itemCellsOrigin = ItemCellsOrigin(in);
}

void TSaleScreenModel::FillItemTiles(const model::TPosItemCategory *category, bool keepSelection)
{
    ItemPages = TPageButtons();
    if (params::ItemCacheFilling() && TileItems.empty()) {
        // no item yet to show under the category: said, and shown once the fill's list is in
        m_itemTilesAwaitList = true;
        ShowTip(params::kItemsLoadingText);
    }
    const TTileCell *selected = CategoryGrid.Selected >= 0 && CategoryGrid.Selected < static_cast<int>(CategoryGrid.Cells.size())
                                    ? &CategoryGrid.Cells[static_cast<std::size_t>(CategoryGrid.Selected)]
                                    : nullptr;
    const TGridInputs in = GridInputs();
    ItemGrid = LayItemGrid(in, TileItems, m_tileIndex, TileAllCategories, selected, category, keepSelection);
    if (!category && !keepSelection)
        NumberItemLaying(in);
    LogShownItems(m_env.Session->Log(), ItemGrid, TileItems.size());
    Notify();
}

bool TSaleScreenModel::RelayItemCells()
{
    if (!m_itemCellsOrigin || ItemGrid.ItemLaying == 0 || ItemGrid.Cells.empty())
        return false;
    const TGridInputs in = GridInputs();
    if (!(*m_itemCellsOrigin == *ItemCellsOrigin(in)))
        return false;
    // The cells FillItemTiles would lay are those it laid (the tiles, the chosen category and
    // what filters them unchanged): laid out for the grid's columns and rows from the first page.
    ItemPages = TPageButtons();
    TTileGrid grid;
    grid.Cells = std::move(ItemGrid.Cells);
    grid.Columns = in.ItemColumns;
    grid.RowsPerPage = in.ItemRows;
    grid.ItemLaying = ItemGrid.ItemLaying;
    NarrowSingleRow(grid);
    ItemGrid = std::move(grid);
    LogShownItems(m_env.Session->Log(), ItemGrid, TileItems.size());
    Notify();
    return true;
}

void TSaleScreenModel::FillMatrixTiles(const model::TPosItem &item)
{
    const model::TTouchFormStyle *style = m_style.get();
    TTileGrid grid;
    grid.Columns = ColumnsOf(ItemGridWidth, style ? style->PosItemWidth : 0);
    grid.RowsPerPage = ItemGrid.RowsPerPage;
    if (const model::TItemMatrixArray *matrices = item.PeekItemMatrixArray())
        for (int i = 0; i < matrices->Count(); ++i)
            if (const model::TItemMatrix *m = matrices->GetItems(i)) {
                TTileCell cell;
                cell.Kind = ETileKind::Matrix;
                cell.Item = &item;
                cell.Matrix = m;
                grid.Cells.push_back(std::move(cell));
            }
    NarrowSingleRow(grid);
    ItemGrid = std::move(grid);
    Notify();
}

void TSaleScreenModel::ShowGradeTiles(const model::TPosItem &item)
{
    const model::TPosItemArray *machine = MachineItems && MachineItems->Count() > 0 ? MachineItems.get() : nullptr;
    std::vector<const model::TPosItemGrade *> grades;
    if (const model::TPosItemGradeArray *list = item.PeekPosItemGradeList())
        for (int g = 0; g < list->Count(); ++g)
            if (const model::TPosItemGrade *grade = list->GetItems(g); grade && GradePasses(item, *grade, false, machine))
                grades.push_back(grade);
    ItemGrid.Selected = -1;
    if (grades.empty()) {
        m_env.Prompt->message("无可用分级明细！");
        return;
    }
    if (grades.size() == 1) {
        const auto found = params::FindPosItemByNum(item.ItemNum);
        AddItemRequest request;
        request.Item = found ? found.get() : &item;
        request.Grade = grades.front();
        request.Interactive = true;
        AddPosItem(request);
        return;
    }
    const model::TTouchFormStyle *style = m_style.get();
    TTileGrid grid;
    grid.Columns = ColumnsOf(ItemGridWidth, style ? style->PosItemWidth : 0);
    grid.RowsPerPage = ItemGrid.RowsPerPage;
    for (const model::TPosItemGrade *grade : grades) {
        TTileCell cell;
        cell.Kind = ETileKind::Grade;
        cell.Item = &item;
        cell.Grade = grade;
        grid.Cells.push_back(std::move(cell));
    }
    NarrowSingleRow(grid);
    ItemGrid = std::move(grid);
    Notify();
}

void TSaleScreenModel::TapCategoryTile(int cell)
{
    if (cell < 0 || cell >= static_cast<int>(CategoryGrid.Cells.size()))
        return;
    CategoryGrid.Selected = cell;
    FillItemTiles(nullptr, false);
    ItemGrid.Page = 0;
    ItemGrid.Hidden = false;
    ItemPagePanelVisible = true;
    ItemBackPanelVisible = false;
    m_view.InputSelected = true;
    Notify();
    FocusInput();
}

void TSaleScreenModel::TapItemTile(int index)
{
    if (index < 0 || index >= static_cast<int>(ItemGrid.Cells.size()))
        return;
    services::ILogContext &log = m_env.Session->Log();
    ItemGrid.Selected = index;
    ItemCellHighlighted = true;
    const TTileCell cell = ItemGrid.Cells[static_cast<std::size_t>(index)];
    AddItemRequest request;
    request.Interactive = true;
    switch (cell.Kind) {
    case ETileKind::Item: {
        const model::TPosItem &item = *cell.Item;
        if (item.ItemType == 2) {
            FillMatrixTiles(item);
            ItemPagePanelVisible = false;
            ItemBackPanelVisible = true;
            ShowTip(core::Format("多特性商品[%s]，请选择具体特性！", item.ItemName));
            break;
        }
        if (IsGradedItem(item) && !StockCheckMode) {
            ShowGradeTiles(item);
            ShowTip(core::Format("分级商品[%s]，请选择分级码！", item.ItemName));
            break;
        }
        request.Item = &item;
        const bool serial = item.ItemType == 3;
        log.LogInfo(core::Format(serial ? "开始点单录入商品SERIALIZED[%s]" : "开始列表点单录入商品[%s]", item.ItemName));
        AddPosItem(request);
        log.LogInfo(core::Format(serial ? "完成点单录入商品SERIALIZED[%s]" : "完成列表点单录入商品[%s]", item.ItemName));
        break;
    }
    case ETileKind::SubCategory:
        FillItemTiles(cell.Category.get(), false);
        break;
    case ETileKind::Grade: {
        const auto item = params::FindPosItemByNum(cell.Item->ItemNum);
        request.Item = item ? item.get() : cell.Item;
        request.Grade = cell.Grade;
        AddPosItem(request);
        break;
    }
    case ETileKind::Matrix:
        request.Item = cell.Item;
        request.Matrix = cell.Matrix;
        AddPosItem(request);
        break;
    default:
        break;
    }
    Notify();
}

void TSaleScreenModel::ShowItemPageButtons(int button)
{
    if (button == ItemPages.Highlighted && ItemPages.Numbers[0] == 5 * ItemPageBlock + 1)
        return;
    for (int i = 0; i < 5; ++i)
        ItemPages.Numbers[i] = 5 * ItemPageBlock + i + 1;
    ItemPages.Highlighted = button;
    ItemPages.Block = ItemPageBlock;
}

void TSaleScreenModel::ItemPageButton(int button)
{
    if (button < 1 || button > 5)
        return;
    ShowItemPageButtons(button);
    ItemGrid.Selected = -1;
    ItemCellHighlighted = false;
    const int page = 5 * ItemPageBlock + button - 1;
    ItemGrid.Page = page;
    // A page past the last hides the grid until another page or category is chosen.
    ItemGrid.Hidden = page >= ItemGrid.PageCount();
    Notify();
    FocusInput();
}

void TSaleScreenModel::ItemPageUp()
{
    if (ItemPageBlock > 0)
        --ItemPageBlock;
    ItemPageButton(1);
}

void TSaleScreenModel::ItemPageDown()
{
    if (5 * ItemPageBlock + 5 < ItemGrid.PageCount())
        ++ItemPageBlock;
    ItemPageButton(1);
}

void TSaleScreenModel::CategoryPageButton(int page)
{
    // the categories that fill one page have no second one to go to
    CategoryPage = page == 2 && CategoryGrid.PageCount() > 1 ? 1 : 0;
    CategoryGrid.Page = CategoryPage;
    Notify();
    FocusInput();
}

void TSaleScreenModel::SearchItemTiles(int mode, const std::string &text)
{
    ItemGrid.Selected = -1;
    ItemPageBlock = 0;
    ItemPages = TPageButtons();
    const model::TTouchFormStyle *style = m_style.get();
    TTileGrid grid;
    grid.Columns = ColumnsOf(ItemGridWidth, style ? style->PosItemWidth : 0);
    grid.RowsPerPage = std::max(1, style && style->PosItemHeigh > 0 ? ItemGridHeight / style->PosItemHeigh : 1);
    const std::string lower = Lower(text);
    const std::string initials = params::UpperAscii(core::GetPinyinInitials(text));
    auto ean13 = [&](const std::string &barcode) {
        return Ean13Filter && barcode.size() == 13 && barcode.rfind("69", 0) == 0;
    };
    auto matches = [&](const std::string &name, const std::string &pinyin, const std::string &code,
                       const std::string &barcode) {
        if (mode == 1)
            return HasText(name, text) || (!initials.empty() && HasText(params::UpperAscii(pinyin), initials));
        if (mode == 2)
            return HasText(Lower(code), lower);
        if (ean13(barcode))
            return false;
        return HasText(Lower(pinyin), lower);
    };
    constexpr int kMaxTiles = 50;
    std::vector<TTileCell> weighed;
    std::vector<TTileCell> others;
    int found = 0;
    auto take = [&](TTileCell cell, bool isWeighed) {
        ++found;
        (isWeighed ? weighed : others).push_back(std::move(cell));
    };
    for (const TTileItem &tile : TileItems) {
        if (found >= kMaxTiles)
            break;
        const model::TPosItem &item = *tile.Item;
        bool gradeLeft = false;
        if (IsGradedItem(item))
            if (const model::TPosItemGradeArray *grades = item.PeekPosItemGradeList())
                for (int g = 0; g < grades->Count() && found < kMaxTiles; ++g) {
                    const model::TPosItemGrade *grade = grades->GetItems(g);
                    if (!grade)
                        continue;
                    const auto branchGrade = params::FindBranchItemGrade(item.ItemNum, grade->ItemGradeNum);
                    if (params::IsGradeSaleCeased(item, *grade, branchGrade.get()))
                        continue;
                    gradeLeft = true;
                    if (matches(grade->ItemGradeName, grade->ItemGradePinyin, grade->ItemGradeCode, grade->ItemGradeBarcode)) {
                        TTileCell cell;
                        cell.Kind = ETileKind::Grade;
                        cell.Item = &item;
                        cell.Grade = grade;
                        take(std::move(cell), item.ItemWeightFlag);
                    }
                }
        if (IsGradedItem(item) && (GradeDirectShow || !gradeLeft))
            continue;
        if (found >= kMaxTiles)
            break;
        const bool kitMatch = IsKit(item) && !lower.empty() && HasText(Lower(tile.SecondBarcode), lower);
        if (kitMatch || matches(item.ItemName, item.StoreItemPinyin, item.ItemCode, item.ItemBarcode)) {
            TTileCell cell;
            cell.Item = &item;
            take(std::move(cell), item.ItemWeightFlag);
        }
    }
    grid.Cells = std::move(weighed);
    for (TTileCell &cell : others)
        grid.Cells.push_back(std::move(cell));
    NarrowSingleRow(grid);
    grid.Selected = grid.Cells.empty() ? -1 : 0;
    ItemGrid = std::move(grid);
    ItemBackPanelVisible = false;
    ItemPagePanelVisible = true;
    Notify();
}

void TSaleScreenModel::TileBack()
{
    ItemGrid.Selected = -1;
    ItemCellHighlighted = false;
    FillItemTiles(nullptr, false);
    ItemBackPanelVisible = false;
    ItemPagePanelVisible = true;
    Notify();
}

} // namespace sale
