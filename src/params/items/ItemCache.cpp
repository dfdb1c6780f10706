/*
 * Builds the till's cached item lists and answers look-ups on them. The sellable list is the
 * centre: LoadPosItemList reads it, BuildFilterPosItems drops the items the branch's attribute
 * rows rule out and labels the rest, and GetCacheFilterPosItems caches the result.
 * FillItemCacheLists loads the lists through these getters ahead of the first scan. A refresh
 * works on private lists instead: ReadItemCacheListsAnew or MergeIntoItemCacheLists, then
 * PrepareItemCacheIndex, then InstallItemCacheLists, which swaps them in. Filling and reading anew
 * take the attributes before the items, since the items are filtered by them.
 */
#include "params/items/ItemCache.h"

#include "config/TenantLists.h"
#include "localdb/items/CachedItemIndex.h"
#include "params/cache/ParamCache.h"
#include "params/items/BranchItemAttributes.h"
#include "params/items/ItemLookup.h"
#include "params/items/ItemRules.h"
#include "params/members/CardLookups.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/retail/ListGetters.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"
#include "params/sources/ParamSources.h"
#include "services/context/HostContext.h"
#include "model/runtime/CloneOf.h"
#include "model/runtime/TText.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <cmath>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace params {

namespace {

constexpr int kHeadOffice = 99;
// These two texts are compared with PosMachine's PosMachineSetUp as they stand, so they must stay
// byte for byte what the machine record holds; a set-up text that matches neither gives the
// machine an empty list.
constexpr const char *kByItem = "按商品";
constexpr const char *kByCategory = "按商品类别";

using model::CloneOf;

//! A list getter whose load asks the item service with the book (and the branch).
template <class TArray, class Load>
std::shared_ptr<const TArray> ItemServiceList(cache::TKeyMemo &memo, Load load)
{
    ISessionState &session = Session();
    return cache::GetList<TArray>(session.Cache(), memo, [&]() -> std::unique_ptr<TArray> {
        std::unique_ptr<TArray> list = load(*session.Sources().PosItemService(), session);
        // A null answer of the service becomes an empty list, so that "no records" is a list like
        // any other and the getters need no case of their own for it.
        return list ? std::move(list) : std::make_unique<TArray>();
    });
}

// Without a host the machine number is 0, and the machine's record and lists are then asked for
// under that number.
int PosMachineNum()
{
    return services::HasHost() ? services::Host().RoContext().GetPosMachineNum() : 0;
}

bool Empty(const model::TROArray *list)
{
    return !list || list->Count() == 0;
}

//! The parts of a text split at "," with the empty parts left out.
std::vector<std::string> SplitNonEmpty(std::string_view text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        // A missing comma counts as one at the end of the text, which ends the last part. For
        // "12,,7" the commas are taken at 2, 3 and 5: "12" is kept, the empty part between 3 and 3
        // is dropped, "7" is kept, and start becomes 6, past the size of 5. Blanks are not
        // trimmed.
        const std::size_t comma = std::min(text.find(',', start), text.size());
        if (comma > start)
            parts.emplace_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return parts;
}

//! The label assignments of one list indexed by item number, each item's labels in list order.
template <class TArray>
std::unordered_map<int, std::vector<const std::string *>> LabelsByItem(const TArray *assignments)
{
    // The index points at the label numbers inside the assignment rows instead of copying them, so
    // the assignment list must outlive it. BuildFilterPosItems holds both lists until its painting
    // is done.
    std::unordered_map<int, std::vector<const std::string *>> index;
    if (!assignments)
        return index;
    index.reserve(static_cast<std::size_t>(assignments->Count()));
    for (int i = 0; i < assignments->Count(); ++i)
        if (const auto *row = assignments->GetItems(i))
            index[row->ItemNum].push_back(&row->ItemLabelNum);
    return index;
}

//! The labels an item's assignments name, the first cached label of each number.
class TLabelPainter
{
public:
    TLabelPainter(const model::TItemLabelItemArray *tenant,
                  const model::TItemLabelBranchItemArray *branch)
        : m_tenant(LabelsByItem(tenant))
        , m_branch(LabelsByItem(branch))
    {
        // With no assignment in either list Paint has nothing to apply, so the labels themselves
        // are not asked for.
        if (m_tenant.empty() && m_branch.empty())
            return;
        if (auto labels = GetCacheItemLabels())
            for (int i = 0; i < labels->Count(); ++i)
                if (const model::TItemLabel *label = labels->GetItems(i))
                    m_labels.emplace(label->ItemLabelNum, label);
    }

    //! The branch's labels of the item; the tenant's only when the branch's named none.
    void Paint(model::TPosItem &item) const
    {
        // The two levels are not mixed: one label applied from the branch's assignments shuts out
        // all of the tenant's for that item. Assignments whose label is not among the cached ones
        // apply nothing, so an item with only such branch rows still gets the tenant's labels.
        if (!Apply(m_branch, item))
            Apply(m_tenant, item);
    }

private:
    bool Apply(const std::unordered_map<int, std::vector<const std::string *>> &index,
               model::TPosItem &item) const
    {
        const auto found = index.find(item.ItemNum);
        if (found == index.end())
            return false;
        bool applied = false;
        for (const std::string *num : found->second) {
            const auto label = m_labels.find(*num);
            if (label == m_labels.end())
                continue;
            // Numbers are appended to what the item already carries: an item loaded with "3" and
            // assigned 5 and 8 ends with "3,5,8", the form SplitNonEmpty takes apart again for
            // GetUsedItemLabelNums.
            applied = true;
            if (item.ItemLabelNum.empty())
                item.ItemLabelNum = label->second->ItemLabelNum;
            else
                item.ItemLabelNum += "," + label->second->ItemLabelNum;
            // Unlike the numbers, the name is overwritten, so the last applied label with a
            // non-zero PosCorner decides it; when there is none the name the item was loaded with
            // stays.
            if (label->second->PosCorner != 0)
                item.ItemLabelName = label->second->PosCornerContent;
        }
        return applied;
    }

    std::unordered_map<int, std::vector<const std::string *>> m_tenant;
    std::unordered_map<int, std::vector<const std::string *>> m_branch;
    std::unordered_map<std::string, const model::TItemLabel *> m_labels;
};

//! The item numbers of the attribute rows that say the branch does not deal in the item.
std::unordered_set<int> OutOfScopeOf(const model::TStoreMatrixArray *rows)
{
    // An item without an attribute row is not in the set and therefore stays sellable; only a row
    // whose StoreMatrixManage is off takes it out. IsItemOutOfBranchScope follows the same rule
    // for a single item.
    std::unordered_set<int> nums;
    if (rows)
        for (int i = 0; i < rows->Count(); ++i)
            if (const model::TStoreMatrix *row = rows->GetItems(i); row && !row->StoreMatrixManage)
                nums.insert(row->ItemNum);
    Session().Log().LogInfo("完成读取商品分店经营属性缓存");
    return nums;
}

//! The sellable list, the items the branch does not deal in (`outOfScope`) left out.
std::unique_ptr<model::TPosItemArray> BuildFilterPosItems(ISessionState &session,
                                                          const std::unordered_set<int> &outOfScope)
{
    services::ILogContext &log = session.Log();
    log.LogInfo("开始读取商品资料缓存");
    const auto tenantLabels = GetCacheItemLabelItems();
    std::shared_ptr<const model::TItemLabelBranchItemArray> branchLabels;
    // At the head office branchLabels stays null, which Empty and LabelsByItem take as no
    // assignments, so only the tenant's labels are painted there.
    if (session.BranchNum() != kHeadOffice) {
        branchLabels = GetCacheLabelBranchItems();
        log.LogInfo("完成读取门店商品经营范围");
    }
    // Equal texts (a unit, a department, the tenant's code) are held once for the whole list:
    // taken from one pool as the items are read and painted, so that no copy is made only to be
    // dropped again (each such copy would leave a hole between the list's records all day).
    model::TTextPool texts;
    // The pool has to be in use before LoadPosItemList runs, as the texts are shared while the
    // items are read. It is declared after `texts`, so its use ends before the pool itself is
    // destroyed.
    const model::TTextPool::TUse pooled(texts);
    std::unique_ptr<model::TPosItemArray> loaded = LoadPosItemList();
    const bool filtering = !outOfScope.empty();
    // A fruit shop's till marks no item with a label.
    const bool labelling =
        session.PosSystemType() != "水果" && (!Empty(tenantLabels.get()) || !Empty(branchLabels.get()));

    // When there is nothing to drop and nothing to paint, the loaded list is kept as it is and the
    // second list is not built.
    if (filtering || labelling) {
        const TLabelPainter painter(tenantLabels.get(), branchLabels.get());
        // The kept items move into a new list in their order: the same list as deleting the
        // others in place, without moving the tail once per deleted item.
        auto kept = std::make_unique<model::TPosItemArray>();
        // The loop takes each item out by its index, so it counts on ReleaseItem leaving the
        // list's count and the other positions unchanged. Ownership passes to `item`: a filtered
        // item is freed at the end of its turn, a kept one moves on into `kept`.
        for (int i = 0; i < loaded->Count(); ++i) {
            std::unique_ptr<model::TPosItem> item = loaded->ReleaseItem(i);
            // The scope is tested before painting, so no label work is spent on an item that is
            // dropped.
            if (!item || (filtering && outOfScope.count(item->ItemNum)))
                continue;
            if (labelling)
                painter.Paint(*item);
            kept->Add(std::move(item));
        }
        loaded = std::move(kept);
    }
    // The list is kept all day: the room its arrays grew with is given back.
    loaded->ShrinkToFit();
    // The pass makes one what was made past the pool (a text read on another thread).
    for (int i = 0; i < loaded->Count(); ++i)
        if (model::TPosItem *item = loaded->GetItems(i)) {
            texts.ShareFields(*item);
            if (model::TItemBarArray *bars = item->PeekItemBarList())
                bars->ShrinkToFit();
        }
    log.LogInfo("完成读取商品资料缓存:" + std::to_string(loaded->Count()));
    return loaded;
}

//! The machine's items for "按商品类别": the sellable items of the listed categories, less the
//! machine's own listed items that are neither deleted nor eliminated.
std::unique_ptr<model::TPosItemArray> ItemsOfCategories(ISessionState &session,
                                                        const std::string &categoryJson,
                                                        int machineNum)
{
    // Category codes are matched whole and not by prefix. With "A,B" listed, sellable items 1 (A),
    // 2 (B) and 3 (C), and the machine listing 2 as an active item, the result is item 1 alone;
    // were the machine's item 2 marked deleted, the result would be 1 and 2.
    const std::vector<std::string> codes = SplitNonEmpty(categoryJson);
    const std::unordered_set<std::string> categories(codes.begin(), codes.end());
    std::unordered_set<int> excluded;
    if (auto listed = session.Sources().PosItemService()->FindPosItemByWebMachine(
            session.BookCode(), session.BranchNum(), machineNum))
        for (int i = 0; i < listed->Count(); ++i)
            if (const model::TPosItem *item = listed->GetItems(i);
                item && !item->ItemDelTag && !item->ItemEliminativeFlag)
                excluded.insert(item->ItemNum);
    auto list = std::make_unique<model::TPosItemArray>();
    if (auto sellable = GetCacheFilterPosItems())
        for (int i = 0; i < sellable->Count(); ++i)
            if (const model::TPosItem *item = sellable->GetItems(i);
                item && categories.count(item->ItemCategoryCode) && !excluded.count(item->ItemNum))
                list->Add(CloneOf(*item));
    return list;
}

//! The machine's own list, the tenant's machine list, or the machine list of the retail
//! parameters, which is then saved back through both services.
std::unique_ptr<model::TPosItemArray> ItemsOfMachine(ISessionState &session, int machineNum)
{
    const std::string &book = session.BookCode();
    const int branch = session.BranchNum();
    auto items = session.Sources().PosItemService();
    // The sources are tried in turn, and an empty list counts as no answer just as null does. The
    // first two are used as they come; only a list from the retail parameters is written back.
    std::unique_ptr<model::TPosItemArray> list =
        items->FindPosItemByWebMachine(book, branch, machineNum);
    if (Empty(list.get()))
        list = items->FindPosItemByMachine(book);
    if (Empty(list.get())) {
        auto retail = session.Sources().RetailParamService();
        list = retail->LoadPosMachineItems(book, branch, machineNum);
        // Null is made an empty list before the saves, so both services are handed a list even
        // when the retail parameters held nothing.
        if (!list)
            list = std::make_unique<model::TPosItemArray>();
        items->SavePosMachineItems(book, list.get());
        retail->SavePosMachineItems(book, branch, machineNum, list.get());
    }
    return list ? std::move(list) : std::make_unique<model::TPosItemArray>();
}

template <class T, class Less>
std::vector<const T *> SortedCopy(const model::TROArrayOf<T> &list, Less less)
{
    // The result points into `list` and owns nothing, so the list must outlive it and stay
    // unchanged while it is used. Null records are left out, so the result can be shorter than the
    // list. std::sort does not keep the order of records that compare equal: label rows of the
    // same item, for instance, may come out in any order among themselves.
    std::vector<const T *> sorted;
    sorted.reserve(static_cast<std::size_t>(list.Count()));
    for (int i = 0; i < list.Count(); ++i)
        if (const T *record = list.GetItems(i))
            sorted.push_back(record);
    std::sort(sorted.begin(), sorted.end(), [&](const T *a, const T *b) { return less(*a, *b); });
    return sorted;
}

//! The first record of a cached list that passes the test, sharing the list; null when none.
template <class TArray, class Test>
auto FirstOf(const std::shared_ptr<const TArray> &list, Test test)
    -> std::shared_ptr<const std::remove_pointer_t<decltype(list->GetItems(0))>>
{
    if (list)
        for (int i = 0; i < list->Count(); ++i)
            if (const auto *record = list->GetItems(i); record && test(*record))
                return {list, record};
    return nullptr;
}

} // namespace

// --- the fill off the screen thread --------------------------------------------------------

namespace {

// A count and not a flag, so that when two fills overlap the cache counts as being filled until
// the second mark is gone too.
std::atomic<int> g_fills{0};
// Set per thread, so the filling thread sees ItemCacheFilling as false and goes on to load the
// lists, while other threads see it as true. It is a plain flag: the first TItemCacheFillerThread
// destroyed on a thread clears it, so a thread should hold one at a time.
thread_local bool t_filler = false;

// Held in a function so that it exists at its first use, whichever translation unit calls first.
// It is empty until SetFillMatrixReader gives it a value.
TFillMatrixReader &FillMatrixReader()
{
    static TFillMatrixReader read;
    return read;
}

TFillItemReader &FillItemReader()
{
    static TFillItemReader read;
    return read;
}

} // namespace

bool ItemCacheFilling()
{
    return !t_filler && g_fills.load() > 0;
}

TItemCacheFillMark::TItemCacheFillMark()
{
    ++g_fills;
}

TItemCacheFillMark::~TItemCacheFillMark()
{
    --g_fills;
}

TItemCacheFillerThread::TItemCacheFillerThread()
{
    t_filler = true;
}

TItemCacheFillerThread::~TItemCacheFillerThread()
{
    t_filler = false;
}

// Setting an empty reader brings back the store-matrix service in ReadMatrixWhileFilling.
void SetFillMatrixReader(TFillMatrixReader read)
{
    FillMatrixReader() = std::move(read);
}

std::unique_ptr<model::TStoreMatrix> ReadMatrixWhileFilling(const std::string &book, int branch, int itemNum)
{
    // A reader that is set has the last word: its null is answered as it is and the service is not
    // asked. ReadItemsWhileFilling differs, there a null from the reader goes on to the service.
    if (const TFillMatrixReader &read = FillMatrixReader())
        return read(book, branch, itemNum);
    return Session().Sources().StoreMatrixService()->FindByBranchAndItem(book, branch, itemNum);
}

void SetFillItemReader(TFillItemReader read)
{
    FillItemReader() = std::move(read);
}

std::shared_ptr<const model::TPosItemArray> ReadItemsWhileFilling(const std::string &code)
{
    // Only a null answer falls through to the service. A reader that answers an empty list has
    // settled that the code matches nothing, and no second search is made.
    if (const TFillItemReader &read = FillItemReader())
        if (auto items = read(code))
            return items;
    ISessionState &session = Session();
    return session.Sources().PosItemService()->FindItemByBarcode(session.BookCode(), code);
}

std::shared_ptr<const model::TPosItemArray> FillItemCacheLists()
{
    // The stock check's answers first: they are what the first scan would otherwise count.
    WorkOutBranchInventoryChecks();
    // The attributes are loaded before the items because building the sellable list needs them for
    // its filter, and would otherwise load them itself. An exception from these first steps
    // reaches the caller; only the steps wrapped in `ahead` are allowed to fail.
    GetCacheStoreMatrix();
    GetSaleEnabledStoreMatrices();
    auto items = GetCacheFilterPosItems();
    // What else the first scan reads, ready before it: the by-item indexes of the branch's
    // attributes and of the list, the items' specifications and the promotion lists its prices
    // are worked out over (each read from the database on a statement of its own). A read that
    // fails here is the first scan's again, as it was without it.
    const auto ahead = [](const char *what, auto &&read) {
        // Each step has its own try, so one failed read is logged under its name and the ones
        // after it still run.
        try {
            read();
        } catch (const std::exception &e) {
            Session().Log().LogWarn(std::string(what) + ": " + e.what());
        }
    };
    ahead("branch attribute indexes", [] { PrepareBranchAttributeIndexes(); });
    ahead("item index", [&] {
        if (items && items->Count() > 0)
            if (const model::TPosItem *first = items->GetItems(0))
                FindCachedPosItemByNum(first->ItemNum);
    });
    ahead("item specs", [] { GetCacheItemSpecs(); });
    ahead("quantity promotions", [] { GetQuantityPromotions(); });
    ahead("timeslot promotions", [] { GetTimeslotPromotions(); });
    ahead("present promotions", [] { GetPresentPromotions(); });
    // the member price of every line looks at the card parameters' discount type
    ahead("card parameters", [] { ReadCardParameter(); });
    return items;
}

bool IsItemOutOfBranchScope(int itemNum)
{
    ISessionState &session = Session();
    // Looks up one row instead of building the whole set as GetOutOfScopeItemNums does, for
    // callers that ask about a single item.
    const TStoreMatrixPtr row = FindStoreMatrix(session.BookCode(), session.BranchNum(), itemNum);
    return row && !row->StoreMatrixManage;
}

// --- a refresh prepared off the screen thread ----------------------------------------------

namespace {

std::string MatrixKey(const model::TStoreMatrix &row)
{
    // The separators keep neighbouring numbers apart: without them branch 1 with item 23 and
    // branch 12 with item 3 would both end in "123" and overwrite each other in a merge.
    return row.SystemBookCode + '|' + std::to_string(row.BranchNum) + '|' + std::to_string(row.ItemNum);
}

//! Each of `changes` copied into `list` in place of the record of the same key, or appended.
template <class TArray, class Key>
void MergeRecords(TArray &list, const TArray &changes, Key key)
{
    std::unordered_map<std::invoke_result_t<Key, decltype(*changes.GetItems(0))>, int> positions;
    positions.reserve(static_cast<std::size_t>(list.Count() + changes.Count()));
    // When the list holds a key twice, emplace keeps the first position, so a change replaces the
    // first of the two and leaves the second where it is.
    for (int i = 0; i < list.Count(); ++i)
        if (const auto *record = list.GetItems(i))
            positions.emplace(key(*record), i);
    for (int i = 0; i < changes.Count(); ++i) {
        const auto *record = changes.GetItems(i);
        if (!record)
            continue;
        if (const auto at = positions.find(key(*record)); at != positions.end())
            list.SetItems(at->second, CloneOf(*record));
        else {
            // The count is taken before Add, which makes it the position the new record is about
            // to get. With keys 5, 7 in the list and changes 7, 9, 9, the 7 replaces position 1,
            // the first 9 is noted at 2 and appended, and the second 9 replaces it there: the last
            // change of a key wins and no duplicate is added.
            positions.emplace(key(*record), list.Count());
            list.Add(CloneOf(*record));
        }
    }
}

//! Merges `changes` into `list`, which starts as a copy of `cached` when null.
template <class TArray, class Key>
void MergeInto(std::unique_ptr<TArray> &list, const std::shared_ptr<const TArray> &cached, const TArray &changes,
               Key key)
{
    // The cached list is shared with its readers and cannot be changed in place, so the merge
    // works on clones. A list that already exists, from reading anew or an earlier merge, is built
    // upon and `cached` is ignored.
    if (!list) {
        list = std::make_unique<TArray>();
        if (cached)
            for (int i = 0; i < cached->Count(); ++i)
                if (const auto *record = cached->GetItems(i))
                    list->Add(CloneOf(*record));
    }
    MergeRecords(*list, changes, key);
}

} // namespace

TPreparedItemLists ReadItemCacheListsAnew()
{
    ISessionState &session = Session();
    // Worked out first here as in FillItemCacheLists, so both ways of loading the lists start from
    // the same step.
    WorkOutBranchInventoryChecks();
    TPreparedItemLists lists;
    session.Log().LogInfo("开始读取商品分店属性缓存");
    {
        // A row per item: its tenant's code and its mostly empty or repeated texts held once.
        model::TTextPool texts;
        // The block ends this pool's use before BuildFilterPosItems starts one of its own for the
        // items.
        const model::TTextPool::TUse pooled(texts);
        lists.Matrices =
            session.Sources().StoreMatrixService()->FindBranchArray(session.BookCode(), session.BranchNum());
    }
    // The rows must not be null from here on: a null list would make InstallItemCacheLists skip
    // the attributes and leave the old ones cached beside items filtered by the new ones.
    if (!lists.Matrices)
        lists.Matrices = std::make_unique<model::TStoreMatrixArray>();
    session.Log().LogInfo("完成读取商品分店属性缓存");
    // The scope is taken from the rows just read and not from GetOutOfScopeItemNums, which would
    // answer from the cached attributes this refresh is about to replace. The cached lists
    // themselves are not touched here.
    lists.Items = BuildFilterPosItems(session, OutOfScopeOf(lists.Matrices.get()));
    return lists;
}

void MergeIntoItemCacheLists(TPreparedItemLists &lists,
                             const model::TPosItemArray *items,
                             const model::TStoreMatrixArray *matrices)
{
    if (items && items->Count() > 0) {
        std::shared_ptr<const model::TPosItemArray> cached;
        // The cached list is needed only as a starting point, so it is not looked up when
        // lists.Items is there already. The getter, which builds the list, is the second choice
        // after a look at what is cached. The changed items go in as they are passed: neither
        // scope nor labels are worked out for them here.
        if (!lists.Items && !(cached = PeekCacheFilterPosItems()))
            cached = GetCacheFilterPosItems();
        MergeInto(lists.Items, cached, *items, [](const model::TPosItem &item) { return item.ItemNum; });
    }
    if (matrices && matrices->Count() > 0)
        MergeInto(lists.Matrices, lists.Matrices ? nullptr : GetCacheStoreMatrix(), *matrices, MatrixKey);
}

// To be called after the last merge and before InstallItemCacheLists. The sale-enabled copy
// borrows the rows of lists.Matrices, and a merge made afterwards would replace records the copy
// and the indexes were worked out over. A list that is null is not part of the refresh and gets no
// index.
void PrepareItemCacheIndex(TPreparedItemLists &lists)
{
    if (lists.Items)
        lists.ItemNums = localdb::items::PrepareCachedItemIndex(*lists.Items);
    if (lists.Matrices)
        lists.SaleMatrices = PrepareSaleMatrices(*lists.Matrices);
}

TReplacedItemLists InstallItemCacheLists(TPreparedItemLists lists)
{
    services::ICacheContext &cache = Session().Cache();
    TReplacedItemLists replaced;
    // The attributes first: the item list's look-ups, adopted after it, were worked out over
    // their sale-enabled copy.
    if (lists.Matrices) {
        // The old lists are taken hold of before they are replaced, so that dropping them from the
        // cache does not free them here. They go back to the caller, who decides on which thread
        // thousands of records are let go.
        replaced.Matrices = cache::Peek<model::TStoreMatrixArray>(cache, cachekey::StoreMatrix);
        replaced.SaleMatrices = cache::Peek<model::TStoreMatrixArray>(cache, cachekey::SaleEnabledStoreMatrices);
        ReplaceCacheStoreMatrix(std::move(lists.Matrices));
        // The getter is asked after the replacement, so InstallSaleMatrices receives the
        // attributes now cached: the owner that keeps alive the rows the prepared copy borrows.
        if (lists.SaleMatrices)
            replaced.MatrixIndexes = InstallSaleMatrices(GetCacheStoreMatrix(), *lists.SaleMatrices);
        else
            // a pointer a row: no frame's worth even at a tenant's size
            GetSaleEnabledStoreMatrices();
    }
    if (lists.Items) {
        // A list being built from the cache meanwhile is added under this lock: it is replaced too.
        std::lock_guard<std::mutex> guard(cache::KeyLock(std::string(cachekey::FilterPosItemsFirst) + "|"
                                                         + cachekey::FilterPosItemsSecond));
        // Looked up only once the lock is held, so a list that another thread has just finished
        // building is the one that is found and handed back.
        replaced.Items = PeekCacheFilterPosItems();
        cache.RemoveCache2(cachekey::FilterPosItemsFirst, cachekey::FilterPosItemsSecond);
        cache.AddCache2(cachekey::FilterPosItemsFirst, cachekey::FilterPosItemsSecond, std::move(lists.Items), -1,
                        -1);
        // The index was worked out over the list before it had a cache entry, so it is tied here
        // to the entry just added, read back from the cache since lists.Items has been moved away.
        if (lists.ItemNums)
            replaced.ItemNums = localdb::items::AdoptCachedItemIndex(
                cache.GetCache2(cachekey::FilterPosItemsFirst, cachekey::FilterPosItemsSecond), std::move(lists.ItemNums));
    }
    return replaced;
}

// --- cached lists ---------------------------------------------------------------------------

std::shared_ptr<const model::TPosItemArray> GetCacheFilterPosItems()
{
    // This joined text is also the name of the lock InstallItemCacheLists takes. The two must stay
    // the same, or a list built from the cache could be added in the middle of the swap.
    static cache::TKeyMemo memo{std::string(cachekey::FilterPosItemsFirst) + "|"
                                + cachekey::FilterPosItemsSecond};
    ISessionState &session = Session();
    // The out-of-scope numbers are asked for inside the loader, so a call that finds the list
    // cached does not walk the attribute rows.
    return cache::GetList<model::TPosItemArray>(
        session.Cache(), memo, [&] { return BuildFilterPosItems(session, GetOutOfScopeItemNums()); });
}

std::shared_ptr<const model::TPosItemArray> GetCachePosMachineItems()
{
    static cache::TKeyMemo memo{cachekey::PosMachineItems};
    ISessionState &session = Session();
    // Looking at the cache first keeps the machine's record from being read on every call. The
    // record is read before GetList and not in its loader, so that a failed read can answer an
    // empty list without that list being cached.
    if (auto hit = cache::Peek<model::TPosItemArray>(session.Cache(), memo))
        return hit;
    const int machineNum = PosMachineNum();
    std::unique_ptr<model::TPosMachine> machine;
    try {
        machine = session.Sources().PosMachineService()->ReadMachineByNum(
            session.BookCode(), session.BranchNum(), machineNum);
    } catch (const std::exception &) {
        // read again on the next call
        return std::make_shared<const model::TPosItemArray>();
    }
    return cache::GetList<model::TPosItemArray>(
        session.Cache(), memo, [&]() -> std::unique_ptr<model::TPosItemArray> {
            if (!machine)
                return std::make_unique<model::TPosItemArray>();
            const std::string &setUp = machine->PosMachineSetUp;
            // An empty set-up counts as by item. By category needs a category list too, so "按商品类别"
            // with an empty CategoryJson gives an empty list, as does a text that is neither of
            // the two.
            if (!setUp.empty() && setUp != kByItem) {
                if (setUp != kByCategory || machine->CategoryJson.empty())
                    return std::make_unique<model::TPosItemArray>();
                return ItemsOfCategories(session, machine->CategoryJson, machineNum);
            }
            return ItemsOfMachine(session, machineNum);
        });
}

std::shared_ptr<const model::TPosItemArray> GetCachePosTrafficItems()
{
    static cache::TKeyMemo memo{cachekey::PosTrafficItems};
    return ItemServiceList<model::TPosItemArray>(memo, [](services::IPOSItemService &s, ISessionState &st) {
        return s.FindTrafficPosItems(st.BookCode());
    });
}

std::shared_ptr<const model::TItemPolicyTemplateArray> GetCacheItemPolicyTemplates()
{
    static cache::TKeyMemo memo{cachekey::ItemPolicyTemplates};
    return ItemServiceList<model::TItemPolicyTemplateArray>(
        memo, [](services::IPOSItemService &s, ISessionState &st) {
            return s.FindItemPolicyTemplate(st.BookCode());
        });
}

std::shared_ptr<const model::TPosItemPackageArray> GetCachePosItemPackages()
{
    static cache::TKeyMemo memo{cachekey::PosItemPackages};
    return ItemServiceList<model::TPosItemPackageArray>(
        memo, [](services::IPOSItemService &s, ISessionState &st) {
            return s.FindPosItemPackage(st.BookCode());
        });
}

std::shared_ptr<const model::TBranchItemKitArray> GetCacheBranchItemKits()
{
    static cache::TKeyMemo memo{cachekey::BranchItemKits};
    return ItemServiceList<model::TBranchItemKitArray>(
        memo, [](services::IPOSItemService &s, ISessionState &st) {
            return s.FindBranchItemKit(st.BookCode(), st.BranchNum());
        });
}

std::shared_ptr<const model::TItemLabelBranchItemArray> GetCacheLabelBranchItems()
{
    static cache::TKeyMemo memo{cachekey::LabelBranchItems};
    return ItemServiceList<model::TItemLabelBranchItemArray>(
        memo, [](services::IPOSItemService &s, ISessionState &st) {
            return s.FindItemLabelBranchItem(st.BookCode(), st.BranchNum());
        });
}

std::shared_ptr<const model::TItemLabelItemArray> GetCacheItemLabelItems()
{
    static cache::TKeyMemo memo{cachekey::ItemLabelItems};
    return ItemServiceList<model::TItemLabelItemArray>(
        memo, [](services::IPOSItemService &s, ISessionState &st) {
            return s.FindItemLabelItem(st.BookCode());
        });
}

std::shared_ptr<const model::TItemLabelArray> GetCacheItemLabels()
{
    static cache::TKeyMemo memo{cachekey::ItemLabels};
    return ItemServiceList<model::TItemLabelArray>(
        memo, [](services::IPOSItemService &s, ISessionState &st) {
            return s.FindItemLabel(st.BookCode());
        });
}

std::shared_ptr<const model::TItemSpecArray> GetCacheItemSpecs()
{
    static cache::TKeyMemo memo{cachekey::ItemSpecs};
    return ItemServiceList<model::TItemSpecArray>(
        memo, [](services::IPOSItemService &s, ISessionState &) { return s.FindItemSpecs(); });
}

std::unique_ptr<model::TPosItemArray> LoadPosItemList()
{
    ISessionState &session = Session();
    session.Log().LogInfo("开始数据读取商品档案信息");
    const std::string &book = session.BookCode();
    std::string templateText;
    if (TCachedLists *lists = session.CachedLists())
        if (auto branch = lists->Factory().BranchService()->ReadBranch(book, session.BranchNum())) {
            if (!branch->ManagementTemplateNums.empty())
                templateText = branch->ManagementTemplateNums;
            else if (branch->ManagementTemplateNum != 0)
                templateText = std::to_string(branch->ManagementTemplateNum);
        }
    const bool lazy = session.TenantLists().Contains(config::tenantlist::LazyItemLoad, book);
    auto items = session.Sources().PosItemService();
    std::unique_ptr<model::TPosItemArray> list;
    if (lazy)
        list = items->FindByMachine(book);
    // A lazily loading tenant goes down the list until something is found: by machine, by
    // template, then all valid items of the book. Any other tenant gets one read only, so a
    // template without items leaves its till with an empty list and not with the whole book.
    if (!lazy || Empty(list.get())) {
        if (!templateText.empty())
            list = items->FindByManagementTemplate(book, templateText);
        // a template's list is final unless the tenant loads lazily
        if (templateText.empty() || (lazy && Empty(list.get())))
            list = items->FindValidBySystemBook(book);
    }
    session.Log().LogInfo("完成数据读取商品档案信息");
    return list ? std::move(list) : std::make_unique<model::TPosItemArray>();
}

std::unordered_set<int> GetOutOfScopeItemNums()
{
    return OutOfScopeOf(GetCacheStoreMatrix().get());
}

bool IsItemInBusinessScope(const std::string &bookCode, int branchNum, int itemNum)
{
    ISessionState &session = Session();
    // The test looks at the branch of the session and not at branchNum, so a till at the head
    // office has every item in scope whichever branch it asks about.
    if (session.BranchNum() == kHeadOffice)
        return true;
    TCachedLists *lists = session.CachedLists();
    if (!lists)
        return true;
    auto details = lists->GetCacheManagementTemplateDetails(bookCode, branchNum);
    // A branch without template details is not restricted. Once there is at least one detail the
    // list is complete, and an item it does not name is out of scope.
    if (Empty(details.get()))
        return true;
    return IndexOfTemplateDetail(*details, itemNum) >= 0;
}

// The rule of IsItemInBusinessScope for many items: the details are read once into a set, where
// that function scans them again at each call. The early returns leave m_everyItem as it was
// initialised; it is cleared only once a detail list is known that really restricts the items.
TBusinessScope::TBusinessScope(const std::string &bookCode, int branchNum)
{
    ISessionState &session = Session();
    if (session.BranchNum() == kHeadOffice)
        return;
    TCachedLists *lists = session.CachedLists();
    if (!lists)
        return;
    const auto details = lists->GetCacheManagementTemplateDetails(bookCode, branchNum);
    if (Empty(details.get()))
        return;
    m_everyItem = false;
    m_items.reserve(static_cast<std::size_t>(details->Count()));
    for (int i = 0; i < details->Count(); ++i)
        if (const auto *detail = details->GetItems(i))
            m_items.insert(detail->ItemNum);
}

// --- look-ups -------------------------------------------------------------------------------

TPosItemPtr FindCacheItemByNum(int itemNum)
{
    return FindCachedPosItemByNum(itemNum);
}

TPosItemPtr FindCacheItemByCode(const std::string &code)
{
    // Looks only at a list that is already cached and does not start a load; without one the
    // answer is null, the same as for an unknown code.
    return FindItemByCodeIn(PeekCacheFilterPosItems(), code);
}

TPosItemPtr FindKitParentItem(int componentNum)
{
    return FindKitParentItemIn(PeekCacheFilterPosItems(), componentNum);
}

TPosItemPtr FindItemByCodeIn(const std::shared_ptr<const model::TPosItemArray> &list,
                             const std::string &code)
{
    return FirstOf(list, [&](const model::TPosItem &item) { return item.ItemCode == code; });
}

TPosItemPtr FindKitParentItemIn(const std::shared_ptr<const model::TPosItemArray> &list,
                                int componentNum)
{
    if (!list)
        return nullptr;
    for (int i = 0; i < list->Count(); ++i) {
        const model::TPosItem *item = list->GetItems(i);
        const model::TPosItemKitArray *kits = item ? item->PeekPOSItemKitList() : nullptr;
        if (!kits)
            continue;
        for (int k = 0; k < kits->Count(); ++k)
            if (const model::TPosItemKit *row = kits->GetItems(k); row && row->KitItemNum == componentNum) {
                // The parent is the item the kit row names, which is looked up by number and need
                // not be the item carrying the row. The first row with the component decides: if
                // its ItemNum is 40 and the list has no item 40, the answer is null and later rows
                // are not tried.
                const int parent = row->ItemNum;
                return FirstOf(list, [parent](const model::TPosItem &p) { return p.ItemNum == parent; });
            }
    }
    return nullptr;
}

int IndexOfItemNum(const model::TPosItemArray &items, int itemNum)
{
    for (int i = 0; i < items.Count(); ++i)
        if (const model::TPosItem *item = items.GetItems(i); item && item->ItemNum == itemNum)
            return i;
    return -1;
}

int IndexOfTemplateDetail(const model::TManagementTemplateDetailArray &details, int itemNum)
{
    for (int i = 0; i < details.Count(); ++i)
        if (const auto *detail = details.GetItems(i); detail && detail->ItemNum == itemNum)
            return i;
    return -1;
}

std::shared_ptr<const model::TItemPolicyTemplate> FindItemPolicyTemplate(const std::string &templateNo)
{
    return FirstOf(GetCacheItemPolicyTemplates(), [&](const model::TItemPolicyTemplate &t) {
        return t.TemplateNo == templateNo;
    });
}

std::shared_ptr<const model::TItemLabel> FindItemLabel(const std::string &labelNum)
{
    return FirstOf(GetCacheItemLabels(),
                   [&](const model::TItemLabel &l) { return l.ItemLabelNum == labelNum; });
}

std::string GetItemSpecNum(int itemNum, std::int64_t gradeNum)
{
    const auto spec = FirstOf(GetCacheItemSpecs(), [&](const model::TItemSpec &s) {
        return s.ItemNum == itemNum && s.ItemGradeNum == gradeNum;
    });
    return spec ? spec->ItemSpecNum : std::string();
}

std::unique_ptr<model::TItemLabelArray> GetBranchItemLabels()
{
    const std::string branch = std::to_string(Session().BranchNum());
    auto copies = std::make_unique<model::TItemLabelArray>();
    if (auto labels = GetCacheItemLabels())
        for (int i = 0; i < labels->Count(); ++i) {
            const model::TItemLabel *label = labels->GetItems(i);
            // Only labels with a PosType of 1 are answered.
            if (!label || label->PosType != 1)
                continue;
            const std::vector<std::string> branches = SplitNonEmpty(label->PosBranchNums);
            // An empty text means every branch. The parts are compared whole, so branch 1 is not
            // found in "12,21". A text of commas alone is not empty but names no branch, and its
            // label is left out.
            if (label->PosBranchNums.empty()
                || std::find(branches.begin(), branches.end(), branch) != branches.end())
                copies->Add(CloneOf(*label));
        }
    return copies;
}

std::vector<std::string> GetUsedItemLabelNums()
{
    // Both lists are temporaries that live until the call returns, which is long enough because
    // the numbers are copied out as strings.
    return GetUsedItemLabelNums(GetCachePosMachineItems().get(), GetCacheFilterPosItems().get());
}

std::vector<std::string> GetUsedItemLabelNums(const model::TPosItemArray *machineItems, const model::TPosItemArray *items)
{
    auto collect = [](const model::TPosItemArray *list) {
        std::vector<std::string> nums;
        if (list)
            for (int i = 0; i < list->Count(); ++i)
                if (const model::TPosItem *item = list->GetItems(i))
                    for (std::string &num : SplitNonEmpty(item->ItemLabelNum))
                        nums.push_back(std::move(num));
        return nums;
    };
    // The sellable items are looked at only when no machine item carries a label; the two are not
    // added together. The numbers come in list order, with a repeat for each further item that has
    // the same label.
    std::vector<std::string> nums = collect(machineItems);
    if (nums.empty())
        nums = collect(items);
    return nums;
}

std::unique_ptr<model::TItemUnitGroup> FindItemUnitGroup(const std::string &)
{
    return nullptr;
}

std::string GetBaseUnitName(const model::TItemUnitGroup &group)
{
    if (const model::TItemUnitArray *units = group.PeekItemUnits())
        for (int i = 0; i < units->Count(); ++i)
            if (const model::TItemUnit *unit = units->GetItems(i);
                unit && unit->UnitDefault && std::fabs(unit->UnitRate - 1) <= 0.0001)
                return unit->UnitName;
    return {};
}

bool HasStandardBarcode(const model::TPosItem &item)
{
    if (const model::TItemBarArray *bars = item.PeekItemBarList())
        for (int i = 0; i < bars->Count(); ++i)
            if (const model::TItemBar *bar = bars->GetItems(i); bar && bar->ItemBarCode.rfind("69", 0) == 0)
                return true;
    return false;
}

// --- sorted copies ----------------------------------------------------------------------------

std::vector<const model::TPosItem *> SortPosItems(const model::TPosItemArray &items)
{
    return SortedCopy(items, [](const model::TPosItem &a, const model::TPosItem &b) {
        // The item number settles equal edit times, so items 7 and 3 edited at the same moment
        // come out as 3, 7 on every run.
        return std::pair(a.ItemLastEditTime.Value(), a.ItemNum)
               < std::pair(b.ItemLastEditTime.Value(), b.ItemNum);
    });
}

std::vector<const model::TStoreMatrix *> SortStoreMatrix(const model::TStoreMatrixArray &rows)
{
    return SortedCopy(rows, [](const model::TStoreMatrix &a, const model::TStoreMatrix &b) {
        return std::pair(a.StoreMatrixLastEditTime.Value(), a.ItemNum)
               < std::pair(b.StoreMatrixLastEditTime.Value(), b.ItemNum);
    });
}

std::vector<const model::TItemLabelItem *> SortItemLabelItems(const model::TItemLabelItemArray &rows)
{
    return SortedCopy(rows, [](const model::TItemLabelItem &a, const model::TItemLabelItem &b) {
        return a.ItemNum < b.ItemNum;
    });
}

std::vector<const model::TManagementTemplate *>
SortManagementTemplates(const model::TManagementTemplateArray &templates)
{
    return SortedCopy(templates, [](const model::TManagementTemplate &a, const model::TManagementTemplate &b) {
        return a.ManagementTemplateNum < b.ManagementTemplateNum;
    });
}

std::vector<const model::TManagementTemplateDetail *>
SortManagementTemplateDetails(const model::TManagementTemplateDetailArray &details)
{
    return SortedCopy(details,
                      [](const model::TManagementTemplateDetail &a, const model::TManagementTemplateDetail &b) {
                          return a.ItemNum < b.ItemNum;
                      });
}

std::vector<const model::TBranchGroup *> SortBranchGroups(const model::TBranchGroupArray &groups)
{
    return SortedCopy(groups, [](const model::TBranchGroup &a, const model::TBranchGroup &b) {
        // std::tie compares references to the fields in the order given: the branch first, the
        // group id only between groups of the same branch.
        return std::tie(a.BranchNum, a.BranchGroupId) < std::tie(b.BranchNum, b.BranchGroupId);
    });
}

} // namespace params
