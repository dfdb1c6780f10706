/*
 * Finds items, grades, kits and variants and hands them out as shared pointers that also hold
 * whatever the object lives in: the cache entry, the list or an item read from the service. Code,
 * barcode and scan searches share one set of keys, which gives a position that ShareAt turns back
 * into an item. A position belongs to the list it was taken from, so these searches read the list
 * once and use it for both steps. FindPosItemByNum is the base of the kit, grade and variant
 * searches, which may therefore reach the item service.
 */
#include "params/items/ItemLookup.h"

#include "config/TenantLists.h"
#include "core/Format.h"
#include "core/RetailRules.h"
#include "localdb/items/CachedItemIndex.h"
#include "params/cache/ParamCache.h"
#include "params/items/ItemRules.h"
#include "params/items/ListIndex.h"
#include "params/retail/ListGetters.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"
#include "params/sources/ParamSources.h"

#include <utility>

namespace params {

namespace {

constexpr const char *kItemListKey = "FILTER|POS_ITEM";
constexpr const char *kBranchItemKitKey = "BRANCH_ITEM_KIT";

//! The code and barcode indexes of one cached item list: each key gives the first position
//! (and, for a grade barcode, the grade's position) in list order.
struct TItemKeys
{
    std::unordered_map<std::string, int> Code;
    // Barcodes as stored, those of graded items included, which Scan leaves out.
    std::unordered_map<std::string, int> AnyBarcode;
    // The item's position and the position of the grade in its grade list; -1 as the second value
    // marks a match on the item's own barcode.
    std::unordered_map<std::string, std::pair<int, int>> Scan;
};

// The walk runs forward and emplace leaves an existing key alone, so the first item in list order
// keeps a shared key. With codes "a1" at position 2 and "A1" at position 5, the key "A1" stays at
// 2. Assigning through operator[] would make the last one win.
TItemKeys BuildKeys(const model::TPosItemArray &list)
{
    TItemKeys keys;
    keys.Code.reserve(static_cast<std::size_t>(list.Count()));
    keys.AnyBarcode.reserve(static_cast<std::size_t>(list.Count()));
    keys.Scan.reserve(static_cast<std::size_t>(list.Count()));
    for (int i = 0; i < list.Count(); ++i) {
        const model::TPosItem *item = list.GetItems(i);
        // An empty slot is skipped but still counts, so that i remains the true position in the
        // list.
        if (!item)
            continue;
        keys.Code.emplace(UpperAscii(item->ItemCode), i);
        // Type 2 is taken out of the graded case here: its own barcodes go into Scan and its grade
        // barcodes do not.
        const bool graded = core::IsGradedItemType(item->ItemType) && item->ItemType != 2;
        if (const model::TItemBarArray *bars = item->PeekItemBarList())
            for (int b = 0; b < bars->Count(); ++b)
                if (const model::TItemBar *bar = bars->GetItems(b)) {
                    keys.AnyBarcode.emplace(bar->ItemBarCode, i);
                    if (!graded)
                        keys.Scan.emplace(bar->ItemBarCode, std::pair{i, -1});
                }
        // The second grade of the item at position 3 is stored as {3, 1}, under its upper-cased
        // barcode.
        if (graded)
            if (const model::TPosItemGradeArray *grades = item->PeekPosItemGradeList())
                for (int g = 0; g < grades->Count(); ++g)
                    if (const model::TPosItemGrade *grade = grades->GetItems(g))
                        keys.Scan.emplace(UpperAscii(grade->ItemGradeBarcode), std::pair{i, g});
    }
    return keys;
}

items::TListIndex<model::TPosItemArray, TItemKeys> &KeysIndex()
{
    // One object for the whole process, so the code, barcode and scan searches use the same built
    // keys.
    static items::TListIndex<model::TPosItemArray, TItemKeys> index;
    return index;
}

std::shared_ptr<services::TCacheEntry> ItemListEntry()
{
    static cache::TKeyMemo memo{kItemListKey};
    return cache::FindEntry(Session().Cache(), memo);
}

// The pointer returned shares ownership of the list while pointing at the item, so the item stays
// valid after the caller lets the list go. A position outside the list gives null.
TPosItemPtr ShareAt(const std::shared_ptr<const model::TPosItemArray> &list, int position)
{
    if (!list || position < 0 || position >= list->Count())
        return nullptr;
    const model::TPosItem *item = list->GetItems(position);
    return item ? TPosItemPtr(list, item) : nullptr;
}

//! The position of the key in one of the list's indexes, or -1.
template <class Map>
auto Probe(const Map &map, const std::string &key) -> const typename Map::mapped_type *
{
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

// Stops at the first matching kit line. The answer is looked up by that line's ItemNum, not taken
// from the item being walked, so it can come from the service, and a null from that look-up ends
// the search as well.
TPosItemPtr KitOfFirst(int componentNum, bool madeOnly)
{
    auto list = PeekCacheFilterPosItems();
    if (!list)
        return nullptr;
    for (int i = 0; i < list->Count(); ++i) {
        const model::TPosItem *item = list->GetItems(i);
        if (!item || (madeOnly && item->ItemType != 6))
            continue;
        const model::TPosItemKitArray *kits = item->PeekPOSItemKitList();
        if (!kits)
            continue;
        for (int k = 0; k < kits->Count(); ++k)
            if (const model::TPosItemKit *line = kits->GetItems(k);
                line && line->KitItemNum == componentNum)
                return FindPosItemByNum(line->ItemNum);
    }
    return nullptr;
}

} // namespace

// The result points at the list but owns the cache entry, which keeps the list alive even if the
// cache drops the entry. The list pointer has to be taken before the entry is moved from.
std::shared_ptr<const model::TPosItemArray> PeekCacheFilterPosItems()
{
    std::shared_ptr<services::TCacheEntry> entry = ItemListEntry();
    if (!entry || !entry->GetData())
        return nullptr;
    auto *list = static_cast<const model::TPosItemArray *>(entry->GetData());
    return {std::move(entry), list};
}

THashedItemNums HashCachedItemNums()
{
    THashedItemNums hashed;
    if (auto list = PeekCacheFilterPosItems()) {
        hashed.reserve(static_cast<std::size_t>(list->Count()));
        for (int i = 0; i < list->Count(); ++i)
            if (const model::TPosItem *item = list->GetItems(i))
                hashed.emplace(std::to_string(item->ItemNum), i);
    }
    return hashed;
}

// Asks only the cached entry. The entry is moved into the result after the search, so the item
// found keeps it alive.
TPosItemPtr FindCachedPosItemByNum(int itemNum)
{
    std::shared_ptr<services::TCacheEntry> entry = ItemListEntry();
    if (const model::TPosItem *item = localdb::items::FindCachedItem(entry, itemNum))
        return {std::move(entry), item};
    return nullptr;
}

// Takes its hold on the entry once, here; Find can then hand out plain pointers, which must not
// outlive this object.
TCachedItemNums::TCachedItemNums() : m_entry(ItemListEntry()) {}

const model::TPosItem *TCachedItemNums::Find(int itemNum) const
{
    return localdb::items::FindCachedItem(m_entry, itemNum);
}

TPosItemPtr FindPosItemByNum(int itemNum)
{
    // Number 0 stands for no item and must not cause a service call.
    if (itemNum == 0)
        return nullptr;
    if (auto cached = FindCachedPosItemByNum(itemNum))
        return cached;
    ISessionState &session = Session();
    session.Log().LogDebug(core::Format("商品[%d]不在缓存商品中，从商品服务读取", itemNum));
    return TPosItemPtr(session.Sources().PosItemService()->ReadItem(itemNum));
}

// The position is applied to the list cached at the time of this call, and the number of the item
// found there is not compared again. The map therefore has to come from that same list.
TPosItemPtr FindPosItemByHashedIndex(int itemNum, const THashedItemNums &hashed)
{
    const auto it = hashed.find(std::to_string(itemNum));
    if (it == hashed.end())
        return nullptr;
    return ShareAt(PeekCacheFilterPosItems(), it->second);
}

TPosItemPtr FindPosItemByCode(const std::string &code)
{
    auto list = PeekCacheFilterPosItems();
    auto keys = KeysIndex().For(list, BuildKeys);
    if (!keys)
        return nullptr;
    // The keys were stored upper-cased, so the code asked for is upper-cased too.
    const int *position = Probe(keys->Code, UpperAscii(code));
    return position ? ShareAt(list, *position) : nullptr;
}

TPosItemPtr FindPosItemByAnyBarcode(const std::string &code)
{
    auto list = PeekCacheFilterPosItems();
    auto keys = KeysIndex().For(list, BuildKeys);
    if (!keys)
        return nullptr;
    const int *position = Probe(keys->AnyBarcode, UpperAscii(code));
    return position ? ShareAt(list, *position) : nullptr;
}

// A hit in the index ends the search; the service is asked only on a miss, and only for a tenant
// on the lazy loading list. The service gets the code as scanned, not upper-cased.
TScannedItem FindPosItemOrGradeByBarcode(const std::string &code)
{
    TScannedItem found;
    auto list = PeekCacheFilterPosItems();
    if (auto keys = KeysIndex().For(list, BuildKeys))
        if (const auto *hit = Probe(keys->Scan, UpperAscii(code))) {
            found.Item = ShareAt(list, hit->first);
            // The grade list needs no null check: a grade position of 0 or more was recorded while
            // walking that very list. The grade shares ownership of the whole item list.
            if (found.Item && hit->second >= 0)
                found.Grade = TPosItemGradePtr(
                    list, found.Item->PeekPosItemGradeList()->GetItems(hit->second));
            return found;
        }
    ISessionState &session = Session();
    if (!session.TenantLists().Contains(config::tenantlist::LazyItemLoad, session.BookCode()))
        return found;
    std::shared_ptr<const model::TPosItemArray> answer =
        session.Sources().PosItemService()->FindItemByBarcode(session.BookCode(), code);
    // The item found shares the service's answer list, which lives on as long as the item is held.
    if (answer && answer->Count() > 0)
        found.Item = ShareAt(answer, 0);
    return found;
}

TPosItemPtr FindKitItemByComponent(int componentNum)
{
    return KitOfFirst(componentNum, false);
}

TPosItemPtr FindMadeKitItemByComponent(int componentNum)
{
    return KitOfFirst(componentNum, true);
}

// Walks the branch's own kit lines instead of the item list, and does not look further when the
// kit of the first matching line cannot be found.
TPosItemPtr FindBranchKitItemByComponent(int componentNum)
{
    auto kits = cache::Peek<model::TBranchItemKitArray>(Session().Cache(), kBranchItemKitKey);
    if (!kits)
        return nullptr;
    for (int i = 0; i < kits->Count(); ++i)
        if (const model::TBranchItemKit *line = kits->GetItems(i);
            line && line->KitItemNum == componentNum)
            return FindPosItemByNum(line->ItemNum);
    return nullptr;
}

// The branch matters for type 9 alone, so the other types are answered without touching the
// session. A type 9 item at branch 12 that is no distribution centre gives true; at branch 99, at
// an unknown branch or with components allowed it gives false.
bool IsNonStockItem(const model::TPosItem &item, bool componentsAllowed, int branchNum)
{
    if (item.ItemType == 9 && componentsAllowed)
        return false;
    if (item.ItemType == 4 || item.ItemType == 5 || item.ItemType == 8)
        return true;
    if (item.ItemType != 9)
        return false;
    ISessionState &session = Session();
    TCachedLists *lists = session.CachedLists();
    if (!lists)
        return false;
    // Holds the till's branch until the return, because the plain pointer below does not own it.
    std::shared_ptr<model::TBranch> current;
    const model::TBranch *branch = nullptr;
    if (branchNum == 0) {
        current = lists->GetCurrentBranch();
        branch = current.get();
    } else {
        branch = lists->FindCacheBranch(session.BookCode(), branchNum);
    }
    return branch && branch->BranchNum != 99 && !branch->BranchRDC;
}

// The grade lives inside the item, so the result shares the item. Without that, a grade of an item
// read from the service would be destroyed together with the item on return.
TPosItemGradePtr FindPosItemGrade(int itemNum, std::int64_t gradeNum)
{
    if (itemNum == 0 || gradeNum == 0)
        return nullptr;
    TPosItemPtr item = FindPosItemByNum(itemNum);
    const model::TPosItemGrade *grade = item ? FindItemGrade(*item, gradeNum) : nullptr;
    return grade ? TPosItemGradePtr(item, grade) : nullptr;
}

std::shared_ptr<const model::TPosItemMatrix> FindPosItemMatrix(int itemNum)
{
    if (itemNum == 0)
        return nullptr;
    // A linear walk in which the first entry of the item wins; the result keeps the whole cached
    // list alive.
    if (auto matrices = GetPosItemMatrices())
        for (int i = 0; i < matrices->Count(); ++i)
            if (const model::TPosItemMatrix *m = matrices->GetItems(i); m && m->ItemNum == itemNum)
                return {matrices, m};
    ISessionState &session = Session();
    session.Log().LogDebug(
        core::Format("商品[%d]的拓展属性不在缓存中，从商品服务读取", itemNum));
    return std::shared_ptr<const model::TPosItemMatrix>(
        session.Sources().PosItemService()->ReadPosItemMatrix(itemNum));
}

// An empty part leaves no gap: "Red", "" and "L" give "Red|L", so the text does not tell which
// field a part came from.
std::string FormatItemMatrixName(const model::TItemMatrix *variant)
{
    if (!variant)
        return {};
    std::string text = variant->ItemMatrix01;
    for (const std::string *part : {&variant->ItemMatrix02,
                                    &variant->ItemMatrix03,
                                    &variant->ItemMatrix04,
                                    &variant->ItemMatrix05,
                                    &variant->ItemMatrix06})
        if (!part->empty())
            text += "|" + *part;
    return text;
}

std::shared_ptr<const model::TItemMatrix> FindItemMatrix(int itemNum, int variantNum)
{
    if (itemNum == 0 || variantNum == 0)
        return nullptr;
    const TPosItemPtr item = FindPosItemByNum(itemNum);
    const model::TItemMatrixArray *variants = item ? item->PeekItemMatrixArray() : nullptr;
    if (!variants)
        return nullptr;
    // The variant is owned by the item, hence the shared hold on the item in the result.
    for (int i = 0; i < variants->Count(); ++i)
        if (const model::TItemMatrix *variant = (*variants)[i]; variant && variant->ItemMatrixNum == variantNum)
            return std::shared_ptr<const model::TItemMatrix>(item, variant);
    return nullptr;
}

int ItemIndexBuilds()
{
    return KeysIndex().Builds();
}

} // namespace params
