/*
 * Decides for an item whether its sale is stopped, whether it may be discounted, sold as a package
 * or repriced, by laying a branch's attributes over the item's own flags. Rows of the till's own
 * branch are found through position indexes tied to the cached lists; rows of another branch come
 * from its cached list or the service. Sale stops are also worked out ahead for whole lists or
 * remembered in a memo, and both are tied to the cached data they came from. A prepared sale copy
 * becomes usable for that once InstallSaleMatrices has cached it and filled its stamp.
 */
#include "params/items/BranchItemAttributes.h"

#include "core/RetailRules.h"
#include "params/cache/ParamCache.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/items/ItemCache.h"
#include "params/items/ItemRules.h"
#include "params/items/ListIndex.h"
#include "params/retail/ListGetters.h"
#include "params/retail/ParamGetters.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"
#include "params/sources/ParamSources.h"

#include <atomic>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace params {

namespace {

//! Positions of a list's records by item number, in list order.
using TPositionsByItem = std::unordered_map<int, std::vector<int>>;

// Item numbers 7, 9, 7 give 7 the positions 0 and 2, and 9 the position 1. Null records are left
// out but still count as positions, so the numbers fit GetItems.
template <class TArray>
TPositionsByItem BuildPositions(const TArray &list)
{
    TPositionsByItem positions;
    positions.reserve(static_cast<std::size_t>(list.Count()));
    for (int i = 0; i < list.Count(); ++i)
        if (const auto *record = list.GetItems(i))
            positions[record->ItemNum].push_back(i);
    return positions;
}

// The full list and its sale-enabled copy need separate indexes: the copy leaves rows out, so the
// same row can stand at different positions in the two.
items::TListIndex<model::TStoreMatrixArray, TPositionsByItem> &OwnMatrixIndex()
{
    static items::TListIndex<model::TStoreMatrixArray, TPositionsByItem> index;
    return index;
}
items::TListIndex<model::TStoreMatrixArray, TPositionsByItem> &SaleMatrixIndex()
{
    static items::TListIndex<model::TStoreMatrixArray, TPositionsByItem> index;
    return index;
}
items::TListIndex<model::TBranchItemGradeArray, TPositionsByItem> &GradeIndex()
{
    static items::TListIndex<model::TBranchItemGradeArray, TPositionsByItem> index;
    return index;
}

// The indexes are keyed by item number alone, so book and branch still have to be compared for
// each candidate.
bool Matches(const model::TStoreMatrix &m, const std::string &book, int branch, int item)
{
    return m.SystemBookCode == book && m.BranchNum == branch && m.ItemNum == item;
}

//! The record of the list at one of the item's positions in the index (null: none) that
//! matches book, branch and item.
TStoreMatrixPtr SearchPositions(const std::shared_ptr<const model::TStoreMatrixArray> &list,
                                const TPositionsByItem *positions,
                                const std::string &book,
                                int branch,
                                int item)
{
    if (!positions)
        return nullptr;
    const auto it = positions->find(item);
    if (it == positions->end())
        return nullptr;
    // The row is dereferenced unchecked because BuildPositions records no null positions;
    // `positions` must therefore have been built from this very list. The first match in list
    // order wins, and the result keeps the list alive.
    for (int position : it->second)
        if (const model::TStoreMatrix *m = list->GetItems(position); Matches(*m, book, branch, item))
            return {list, m};
    return nullptr;
}

TStoreMatrixPtr SearchIndexed(const std::shared_ptr<const model::TStoreMatrixArray> &list,
                              items::TListIndex<model::TStoreMatrixArray, TPositionsByItem> &index,
                              const std::string &book,
                              int branch,
                              int item)
{
    const auto positions = index.For(list, BuildPositions<model::TStoreMatrixArray>);
    return SearchPositions(list, positions.get(), book, branch, item);
}

//! Another branch's attributes: its cached list when there is one, else the service's record.
TStoreMatrixPtr OtherBranchMatrix(const std::string &book, int branch, int item)
{
    // A cached list settles the question: an item missing from it answers null without asking the
    // service.
    if (HasBranchStoreMatrices(book, branch)) {
        auto list = GetBranchStoreMatrices(book, branch);
        if (list)
            for (int i = 0; i < list->Count(); ++i)
                if (const model::TStoreMatrix *m = list->GetItems(i);
                    m && Matches(*m, book, branch, item))
                    return {list, m};
        return nullptr;
    }
    return TStoreMatrixPtr(
        Session().Sources().StoreMatrixService()->FindByBranchAndItem(book, branch, item));
}

//! The till's own attributes of one item from the store-matrix service while a fill builds the
//! cached list: the row the list will hold, without waiting for the list. `saleOnly` keeps a
//! row only as the sale-enabled copy would.
TStoreMatrixPtr OwnMatrixWhileFilling(const std::string &book, int branch, int item, bool saleOnly)
{
    TStoreMatrixPtr row(ReadMatrixWhileFilling(book, branch, item));
    if (row && saleOnly && !row->StoreMatrixSaleEnabled)
        return nullptr;
    return row;
}

//! The branch keeps its own prices and flags.
bool OwnBranchKeepsPrices()
{
    // Without a current branch the answer is no, and the item's own values stand.
    std::shared_ptr<model::TBranch> branch = CurrentBranch();
    return branch && branch->BranchMatrixPriceActived;
}

//! An override code: 2 yes, 1 no, anything else keeps the value.
bool Override(int code, bool value)
{
    if (code == 2)
        return true;
    if (code == 1)
        return false;
    return value;
}

// --- The sale-stop memo -------------------------------------------------------------------

//! A list the memo was worked out over: null, or the very cached list.
struct TListStamp
{
    // Weak, so that the memo does not keep a replaced list in memory.
    std::weak_ptr<const void> List;
    // The address alone would not do: a new list can be allocated where a freed one stood, which
    // is why Is also asks SameList.
    const void *Raw = nullptr;

    template <class T>
    bool Is(const std::shared_ptr<const T> &list) const
    {
        // A missing list is a state of its own: null matches a stamp set from null, and a list
        // loaded later no longer matches it.
        return Raw == list.get() && (!list || items::SameList(List, list));
    }
    template <class T>
    void Set(const std::shared_ptr<const T> &list)
    {
        List = list;
        Raw = list.get();
    }
};

struct TSaleStopMemo
{
    // Guards the stamps, the answers and the generation together; work on an answer runs outside
    // it.
    std::mutex Lock;
    TListStamp Items;
    TListStamp Matrices;
    TListStamp SaleMatrices;
    // Keyed by StopKey, so answers for several branches share the map and are forgotten together.
    std::unordered_map<std::uint64_t, bool> Answers;
    //! Counts the times the answers were forgotten for other lists.
    std::uint64_t Generation = 0;
};

TSaleStopMemo &StopMemo()
{
    static TSaleStopMemo memo;
    return memo;
}

// Atomic because it is raised outside the memo's lock.
std::atomic<int> g_stopSearches{0};

std::uint64_t StopKey(int item, int branch)
{
    // The item fills the upper 32 bits and the branch the lower: item 1 at branch 99 gives
    // 4294967296 + 99 = 4294967395. The cast through 32 bits keeps a negative branch from spilling
    // into the item's half.
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(item)) << 32)
           | static_cast<std::uint32_t>(branch);
}

//! The memo's answer for the item at the branch, or work(): kept until the cached item list,
//! the branch's attributes or their sale-enabled copy are replaced.
} // namespace

struct TStopLists
{
    // Shared pointers keep the lists alive while they are compared, so their addresses cannot be
    // reused in the meantime.
    std::shared_ptr<const model::TPosItemArray> Items;
    std::shared_ptr<const model::TStoreMatrixArray> Matrices;
    std::shared_ptr<const model::TStoreMatrixArray> SaleMatrices;
};

//! FindSaleStoreMatrix's search for a run over the till's own branch: the sale-enabled
//! attributes and their index by item, taken when the first item needs them.
struct TOwnSaleStops
{
    std::string Book;
    std::shared_ptr<const model::TStoreMatrixArray> List;
    std::shared_ptr<const std::unordered_map<int, std::vector<int>>> Positions;
};

namespace {

TStopLists PeekStopLists()
{
    // Takes the lists as the cache holds them now; the attribute lists may be null, which the
    // stamps treat as a state like another.
    services::ICacheContext &cache = Session().Cache();
    return {PeekCacheFilterPosItems(),
            cache::Peek<model::TStoreMatrixArray>(cache, cachekey::StoreMatrix),
            cache::Peek<model::TStoreMatrixArray>(cache, cachekey::SaleEnabledStoreMatrices)};
}

//! Under the memo's lock: forgets every answer when one of the lists is another one now.
void Restamp(TSaleStopMemo &memo, const TStopLists &lists)
{
    if (memo.Items.Is(lists.Items) && memo.Matrices.Is(lists.Matrices)
        && memo.SaleMatrices.Is(lists.SaleMatrices))
        return;
    memo.Answers.clear();
    // The new number tells a caller that kept the old one to compare its lists again.
    ++memo.Generation;
    memo.Items.Set(lists.Items);
    memo.Matrices.Set(lists.Matrices);
    memo.SaleMatrices.Set(lists.SaleMatrices);
}

//! The memo's answer for the item at the branch, or work(): kept until the cached item list,
//! the branch's attributes or their sale-enabled copy are replaced. `lists` are the lists as
//! the caller last looked at them; `generation`, when the caller keeps it, the memo's
//! generation it saw with them, so that an unchanged memo needs no comparison of the lists.
//! The lists are looked at again after the work, which may have loaded one of them.
template <class Work>
bool MemoisedStopOver(
    TStopLists &lists, std::uint64_t *generation, int item, int branch, Work &&work)
{
    TSaleStopMemo &memo = StopMemo();
    {
        std::lock_guard<std::mutex> guard(memo.Lock);
        // With the generation unchanged the caller's lists are not compared, and a list replaced
        // since is noticed when a later answer has to be worked out and the lists are read again.
        if (!generation || *generation != memo.Generation) {
            Restamp(memo, lists);
            if (generation)
                *generation = memo.Generation;
        }
        const auto it = memo.Answers.find(StopKey(item, branch));
        if (it != memo.Answers.end())
            return it->second;
    }
    ++g_stopSearches;
    // Runs without the lock because the work may load a list or ask the service, and other threads
    // should not wait for that. Two threads may work out the same answer; the later one overwrites
    // the earlier.
    const bool stopped = work();
    // If the work loaded the attributes for the first time, the old stamp still says null. Storing
    // the answer under it would make the next call see a different list and forget the answer at
    // once.
    lists = PeekStopLists();
    std::lock_guard<std::mutex> guard(memo.Lock);
    Restamp(memo, lists);
    if (generation)
        *generation = memo.Generation;
    // Stored after Restamp, which may clear the map.
    memo.Answers[StopKey(item, branch)] = stopped;
    return stopped;
}

template <class Work>
bool MemoisedStop(int item, int branch, Work &&work)
{
    // Without a kept generation the three lists are compared on each call.
    TStopLists lists = PeekStopLists();
    return MemoisedStopOver(lists, nullptr, item, branch, std::forward<Work>(work));
}

bool StopByMatrix(const model::TPosItem &item, const TStoreMatrixPtr &matrix)
{
    // A row that is not enabled for sale counts like no row: the item's own flag decides. An
    // enabled row wins in both directions, so it can release an item whose own flag says stopped.
    if (matrix && matrix->StoreMatrixSaleEnabled)
        return matrix->StoreMatrixSaleCeaseFlag;
    return item.ItemSaleCeaseFlag;
}

//! Steps 1 to 3 of the sale stop at a branch: 1 stopped, 0 not, -1 the attributes decide.
int StopBeforeAttributes(const model::TPosItem &item, const model::TBranch &branch)
{
    // With a single branch there is nothing to override, so the item's flag is final.
    if (IsSingleBranchHeadOffice())
        return item.ItemSaleCeaseFlag ? 1 : 0;
    ISessionState &session = Session();
    // A component is free wherever loss reports are enabled. Otherwise it is stopped when the
    // session is away from branch 99 and the given branch lacks BranchRDC; in the remaining cases
    // it goes on to the attributes.
    if (item.ItemType == 9) {
        if (session.LossReportEnabled())
            return 0;
        if (session.BranchNum() != 99 && !branch.BranchRDC)
            return 1;
    }
    if (core::IsGradedItemType(item.ItemType))
        return item.ItemSaleCeaseFlag ? 1 : 0;
    return -1;
}

} // namespace

TStoreMatrixPtr FindStoreMatrix(const std::string &bookCode, int branchNum, int itemNum)
{
    if (branchNum == Session().BranchNum()) {
        if (ItemCacheFilling())
            return OwnMatrixWhileFilling(bookCode, branchNum, itemNum, false);
        return SearchIndexed(GetCacheStoreMatrix(), OwnMatrixIndex(), bookCode, branchNum, itemNum);
    }
    return OtherBranchMatrix(bookCode, branchNum, itemNum);
}

TStoreMatrixPtr FindSaleStoreMatrix(const std::string &bookCode, int branchNum, int itemNum)
{
    if (branchNum == Session().BranchNum()) {
        if (ItemCacheFilling())
            return OwnMatrixWhileFilling(bookCode, branchNum, itemNum, true);
        return SearchIndexed(
            GetSaleEnabledStoreMatrices(), SaleMatrixIndex(), bookCode, branchNum, itemNum);
    }
    // This row may be one that is not enabled for sale, unlike those of the own branch.
    // StopByMatrix tests the flag itself, so the sale stop comes out the same.
    return OtherBranchMatrix(bookCode, branchNum, itemNum);
}

TStoreMatrixPtr
FindSaleStoreMatrixAt(const std::string &bookCode, int branchNum, int itemNum, int position)
{
    ISessionState &session = Session();
    if (branchNum != session.BranchNum())
        return OtherBranchMatrix(bookCode, branchNum, itemNum);
    if (ItemCacheFilling())
        return OwnMatrixWhileFilling(bookCode, branchNum, itemNum, true);
    // The position is a hint from the caller: it is used when it lies in the list and its row
    // matches book, branch and item. A stale one is logged and the index searched instead.
    auto list = GetSaleEnabledStoreMatrices();
    if (list && position >= 0 && position < list->Count())
        if (const model::TStoreMatrix *m = list->GetItems(position);
            m && Matches(*m, bookCode, branchNum, itemNum))
            return {list, m};
    session.Log().LogInfo("not_exist:" + std::to_string(position));
    return SearchIndexed(list, SaleMatrixIndex(), bookCode, branchNum, itemNum);
}

TBranchItemGradePtr FindBranchItemGrade(int itemNum, std::int64_t gradeNum)
{
    auto list = GetBranchItemGrades();
    // The index leads to the item's grades, and the loop below picks the grade number among them.
    auto positions = GradeIndex().For(list, BuildPositions<model::TBranchItemGradeArray>);
    if (!positions)
        return nullptr;
    const auto it = positions->find(itemNum);
    if (it == positions->end())
        return nullptr;
    for (int position : it->second)
        if (const model::TBranchItemGrade *g = list->GetItems(position); g->ItemGradeNum == gradeNum)
            return {list, g};
    return nullptr;
}

std::shared_ptr<TPreparedSaleMatrices> PrepareSaleMatrices(model::TStoreMatrixArray &all)
{
    auto prepared = std::make_shared<TPreparedSaleMatrices>();
    // the copy's rows as GetSaleEnabledStoreMatrices keeps them
    std::vector<model::TROComplexType *> kept;
    for (int i = 0; i < all.Count(); ++i) {
        // Null rows stay in the copy and still take up a position. Rows enabled, disabled, null,
        // enabled give a copy of three, with the last row moving from 3 to 2.
        model::TStoreMatrix *m = all.GetItems(i);
        if (!m || m->StoreMatrixSaleEnabled)
            kept.push_back(m);
    }
    // The copy borrows its rows from `all`, and this holder is still empty. Until
    // InstallSaleMatrices puts the shared list into it, the caller has to keep `all` alive.
    prepared->Keep = std::make_shared<std::shared_ptr<const void>>();
    prepared->List = std::make_unique<model::TStoreMatrixArray>();
    prepared->List->Borrow(kept, prepared->Keep);
    prepared->Own = std::make_shared<const TPositionsByItem>(BuildPositions(all));
    prepared->Sale = std::make_shared<const TPositionsByItem>(BuildPositions(*prepared->List));
    // The stamp has no cache entry yet, so answers tied to it are passed over until the copy is
    // installed.
    prepared->Stamp = std::make_shared<TSaleStopStamp>();
    return prepared;
}

void PrepareBranchAttributeIndexes()
{
    // The returned positions are not needed here; the calls are made so that later look-ups find
    // the indexes built.
    OwnMatrixIndex().For(GetCacheStoreMatrix(), BuildPositions<model::TStoreMatrixArray>);
    SaleMatrixIndex().For(GetSaleEnabledStoreMatrices(), BuildPositions<model::TStoreMatrixArray>);
    GradeIndex().For(GetBranchItemGrades(), BuildPositions<model::TBranchItemGradeArray>);
}

std::shared_ptr<const void> TakeBranchAttributeIndexesHere()
{
    struct THeld
    {
        std::shared_ptr<const TPositionsByItem> Matrix;
        std::shared_ptr<const TPositionsByItem> Grade;
    };
    // The caller gets both results in one untyped holder and so decides when they are released.
    auto held = std::make_shared<THeld>();
    // the attributes' two indexes share one remembered answer a thread: the sale's is the one
    // a scan asks last
    held->Matrix = SaleMatrixIndex().Repoint(GetSaleEnabledStoreMatrices(), BuildPositions<model::TStoreMatrixArray>);
    held->Grade = GradeIndex().Repoint(GetBranchItemGrades(), BuildPositions<model::TBranchItemGradeArray>);
    return held;
}

int BranchAttributeIndexBuilds()
{
    return OwnMatrixIndex().Builds() + SaleMatrixIndex().Builds() + GradeIndex().Builds();
}

std::shared_ptr<const void> InstallSaleMatrices(const std::shared_ptr<const model::TStoreMatrixArray> &all,
                                                TPreparedSaleMatrices &prepared)
{
    // Installing moves the list out of `prepared`, so a second call with the same object ends here
    // with null.
    if (!all || !prepared.List)
        return nullptr;
    // The holder is filled before the copy enters the cache, because from then on other threads
    // can read the borrowed rows, which belong to `all`.
    services::ICacheContext &cache = Session().Cache();
    *prepared.Keep = all;
    {
        // a copy being built from the cached attributes meanwhile is added under this lock
        std::lock_guard<std::mutex> guard(cache::KeyLock(cachekey::SaleEnabledStoreMatrices));
        cache.RemoveCache(cachekey::SaleEnabledStoreMatrices);
        cache.AddCache(cachekey::SaleEnabledStoreMatrices, std::move(prepared.List), -1, -1);
    }
    // The copy has been moved into the cache, so its entry and a shared pointer to it are read
    // back for the stamp and the index.
    const std::shared_ptr<services::TCacheEntry> entry = cache.GetCache(cachekey::SaleEnabledStoreMatrices);
    const auto sale = cache::Peek<model::TStoreMatrixArray>(cache, cachekey::SaleEnabledStoreMatrices);
    // set before the look-ups worked out over it are handed out (they are adopted after this)
    prepared.Stamp->Entry = entry;
    struct TReplacedIndexes
    {
        std::shared_ptr<const TPositionsByItem> Own;
        std::shared_ptr<const TPositionsByItem> Sale;
    };
    // The indexes that were in use go back to the caller, which can let go of them at a time of
    // its choosing.
    auto replaced = std::make_shared<TReplacedIndexes>();
    replaced->Own = OwnMatrixIndex().Adopt(all, std::static_pointer_cast<const TPositionsByItem>(prepared.Own));
    replaced->Sale = SaleMatrixIndex().Adopt(sale, std::static_pointer_cast<const TPositionsByItem>(prepared.Sale));
    return replaced;
}

bool IsSingleBranchHeadOffice()
{
    ISessionState &session = Session();
    // Tested first, so other branches do not fetch the branch list. A missing list answers false.
    if (session.BranchNum() != 99)
        return false;
    TCachedLists *lists = session.CachedLists();
    std::shared_ptr<model::TBranchArray> branches = lists ? lists->GetCacheBranchListALL() : nullptr;
    return branches && branches->Count() == 1;
}

namespace {

//! The cache entry that holds `list` as the sale-enabled attributes for good (no hit limit, no
//! end); null when there is none.
std::shared_ptr<const services::TCacheEntry> LastingSaleEnabledEntry(const void *list)
{
    static cache::TKeyMemo memo{cachekey::SaleEnabledStoreMatrices};
    std::shared_ptr<services::TCacheEntry> entry = cache::FindEntry(Session().Cache(), memo);
    // The data pointer is compared because the entry may have been replaced since the caller read
    // its list; answers from one list must not be tied to the entry of another.
    if (!entry || !list || entry->GetData() != list || entry->GetHitLimit() != -1
        || entry->GetExpiresAt().Value() != -1.0)
        return nullptr;
    return entry;
}

} // namespace

bool IsItemSaleCeased(const model::TPosItem &item)
{
    if (IsSingleBranchHeadOffice())
        return item.ItemSaleCeaseFlag;
    ISessionState &session = Session();
    // A component sold away from branch 99 needs a current branch with BranchRDC; an unknown
    // branch counts as stopped. Loss reports play no part here.
    if (item.ItemType == 9 && session.BranchNum() != 99) {
        std::shared_ptr<model::TBranch> branch = CurrentBranch();
        if (!branch || !branch->BranchRDC)
            return true;
    }
    if (core::IsGradedItemType(item.ItemType))
        return item.ItemSaleCeaseFlag;
    return StopByMatrix(item,
                        FindSaleStoreMatrix(session.BookCode(), session.BranchNum(), item.ItemNum));
}

TListSaleStops::TListSaleStops(const model::TPosItemArray &list)
{
    ISessionState &session = Session();
    m_cache = &session.Cache();
    m_book = session.BookCode();
    m_branch = session.BranchNum();
    // While a fill builds the attributes each item is asked as IsItemSaleCeased asks it.
    if (ItemCacheFilling())
        return;
    const auto matrices = GetSaleEnabledStoreMatrices();
    auto entry = LastingSaleEnabledEntry(matrices.get());
    // Without a stamp Ceased works out each item by itself, so leaving early costs time but
    // changes no answer.
    if (!entry)
        return;
    m_stamp = std::make_shared<const TSaleStopStamp>(TSaleStopStamp{std::move(entry)});
    const auto positions = SaleMatrixIndex().For(matrices, BuildPositions<model::TStoreMatrixArray>);
    // One value for each list position; a null item leaves its place at 0. Just the attributes are
    // judged here, while the rules for components, graded items and branch 99 are applied in
    // Ceased.
    m_stopped.resize(static_cast<std::size_t>(list.Count()), 0);
    for (int i = 0; i < list.Count(); ++i)
        if (const model::TPosItem *item = list.GetItems(i))
            m_stopped[static_cast<std::size_t>(i)] = StopByMatrix(
                *item, SearchPositions(matrices, positions.get(), m_book, m_branch, item->ItemNum));
}

TListSaleStops::TListSaleStops(const model::TPosItemArray &list, const TPreparedSaleMatrices &matrices)
{
    ISessionState &session = Session();
    m_cache = &session.Cache();
    m_book = session.BookCode();
    m_branch = session.BranchNum();
    if (!matrices.List || !matrices.Sale || !matrices.Stamp)
        return;
    // The stamp is shared with `matrices`, so these answers come into use when InstallSaleMatrices
    // fills in its entry, without a further call here.
    m_stamp = matrices.Stamp;
    // the copy is not yet shared: a holder that owns nothing reads it
    const std::shared_ptr<const model::TStoreMatrixArray> rows(std::shared_ptr<const void>(), matrices.List.get());
    const auto *positions = static_cast<const TPositionsByItem *>(matrices.Sale.get());
    m_stopped.resize(static_cast<std::size_t>(list.Count()), 0);
    for (int i = 0; i < list.Count(); ++i)
        if (const model::TPosItem *item = list.GetItems(i))
            m_stopped[static_cast<std::size_t>(i)] =
                StopByMatrix(*item, SearchPositions(rows, positions, m_book, m_branch, item->ItemNum));
}

bool TListSaleStops::Ceased(const model::TPosItem &item, int position) const
{
    // Away from the head office (branch 99) the attributes decide for an item that is neither
    // a component nor graded.
    ISessionState &session = Session();
    // A prepared answer counts while its cache entry has not been dropped and cache, branch and
    // book are those it was made for. The item is not compared with the position, so the caller
    // must pass its place in the list given to the constructor.
    if (item.ItemType != 9 && !core::IsGradedItemType(item.ItemType) && m_branch != 99
        && m_stamp && m_stamp->Entry && !m_stamp->Entry->IsDropped() && &session.Cache() == m_cache
        && position >= 0 && static_cast<std::size_t>(position) < m_stopped.size()
        && session.BranchNum() == m_branch && session.BookCode() == m_book)
        return m_stopped[static_cast<std::size_t>(position)] != 0;
    return IsItemSaleCeased(item);
}

bool IsItemSaleCeasedAtBranch(const model::TPosItem &item, const model::TBranch &branch)
{
    if (const int decided = StopBeforeAttributes(item, branch); decided >= 0)
        return decided > 0;
    // The answer is remembered under item and branch, so the attributes are searched again after
    // one of the three stamped lists has changed.
    return MemoisedStop(item.ItemNum, branch.BranchNum, [&] {
        return StopByMatrix(
            item, FindSaleStoreMatrix(Session().BookCode(), branch.BranchNum, item.ItemNum));
    });
}

TBranchSaleStops::TBranchSaleStops(const model::TBranch &branch)
    : m_branch(branch)
    , m_lists(std::make_unique<TStopLists>(PeekStopLists()))
{}

// Defined here because the unique_ptr members need the complete types TStopLists and TOwnSaleStops
// to delete them.
TBranchSaleStops::~TBranchSaleStops() = default;

bool TBranchSaleStops::Ceased(const model::TPosItem &item)
{
    if (const int decided = StopBeforeAttributes(item, m_branch); decided >= 0)
        return decided > 0;
    // For the till's own branch the list and its index are taken once and kept, so later items of
    // the run skip the cache and the memo and are judged by the same rows even if the cache
    // changes.
    if (!m_own && m_branch.BranchNum == Session().BranchNum()) {
        m_own = std::make_unique<TOwnSaleStops>();
        m_own->Book = Session().BookCode();
        m_own->List = GetSaleEnabledStoreMatrices();
        m_own->Positions =
            SaleMatrixIndex().For(m_own->List, BuildPositions<model::TStoreMatrixArray>);
    }
    if (m_own)
        return StopByMatrix(item,
                            SearchPositions(m_own->List,
                                            m_own->Positions.get(),
                                            m_own->Book,
                                            m_branch.BranchNum,
                                            item.ItemNum));
    // Another branch goes through the shared memo; the kept lists and generation spare the
    // comparison from item to item.
    return MemoisedStopOver(*m_lists, &m_generation, item.ItemNum, m_branch.BranchNum, [&] {
        return StopByMatrix(
            item, FindSaleStoreMatrix(Session().BookCode(), m_branch.BranchNum, item.ItemNum));
    });
}

bool IsItemSaleCeasedIndexed(const model::TPosItem &item,
                             const model::TBranch &branch,
                             const THashedItemNums &hashed)
{
    if (const int decided = StopBeforeAttributes(item, branch); decided >= 0)
        return decided > 0;
    return MemoisedStop(item.ItemNum, branch.BranchNum, [&] {
        const auto it = hashed.find(std::to_string(item.ItemNum));
        // An item missing from the map is taken to have no attributes: its own flag decides and no
        // search follows.
        if (it == hashed.end())
            return static_cast<bool>(item.ItemSaleCeaseFlag);
        return StopByMatrix(item,
                            FindSaleStoreMatrixAt(
                                Session().BookCode(), branch.BranchNum, item.ItemNum, it->second));
    });
}

bool IsItemDiscountAllowed(const model::TPosItem &item, std::int64_t gradeNum)
{
    bool base = item.ItemDiscounted;
    if (gradeNum != 0) {
        // A grade that is not found on the item allows no discount, whatever the item's own flag
        // says.
        const model::TPosItemGrade *grade = FindItemGrade(item, gradeNum);
        base = grade && grade->ItemGradeDiscounted;
    }
    if (IsSingleBranchHeadOffice() || !OwnBranchKeepsPrices())
        return base;
    if (gradeNum != 0) {
        TBranchItemGradePtr branchGrade = FindBranchItemGrade(item.ItemNum, gradeNum);
        // With a base of true, code 1 gives false and code 0 leaves true. A missing branch grade
        // does not fall back to the item's attributes.
        return branchGrade ? Override(branchGrade->ItemGradePosDiscount, base) : base;
    }
    ISessionState &session = Session();
    TStoreMatrixPtr matrix = FindStoreMatrix(session.BookCode(), session.BranchNum(), item.ItemNum);
    return matrix ? Override(matrix->StoreMatrixPosDiscount, base) : base;
}

bool IsItemPackageActived(const model::TPosItem &item)
{
    if (IsSingleBranchHeadOffice())
        return item.ItemPackageActived;
    ISessionState &session = Session();
    TStoreMatrixPtr matrix = FindStoreMatrix(session.BookCode(), session.BranchNum(), item.ItemNum);
    // Above 0 the branch has decided: 2 is on and other positive codes are off. At 0 the item's
    // own flag stands.
    if (matrix && matrix->StoreMatrixPackageActived > 0)
        return matrix->StoreMatrixPackageActived == 2;
    return item.ItemPackageActived;
}

bool IsItemGradePackageActived(const model::TPosItemGrade &grade)
{
    TBranchItemGradePtr branchGrade = FindBranchItemGrade(grade.ItemNum, grade.ItemGradeNum);
    if (branchGrade && branchGrade->BranchGradePackageActived > 0)
        return branchGrade->BranchGradePackageActived == 2;
    return grade.ItemGradePackageActived;
}

bool CanChangeItemPrice(const std::string &bookCode,
                        int branchNum,
                        const model::TPosItem &item,
                        const model::TPosItemGrade *grade)
{
    if (grade) {
        bool allowed = grade->ItemGradeChangePriceFlag;
        // At branch 99 the grade's own flag is final. Elsewhere a grade flag of false with branch
        // code 2 becomes true; the item's flag is not consulted when a grade is given.
        if (branchNum != 99)
            if (TBranchItemGradePtr branchGrade = FindBranchItemGrade(item.ItemNum,
                                                                      grade->ItemGradeNum);
                branchGrade && branchGrade->BranchGradeChangePriceFlag > 0)
                allowed = Override(branchGrade->BranchGradeChangePriceFlag, allowed);
        return allowed;
    }
    bool allowed = item.ItemPosChangePriceFlag;
    if (branchNum != 99)
        if (TStoreMatrixPtr matrix = FindStoreMatrix(bookCode, branchNum, item.ItemNum);
            matrix && matrix->StoreMatrixPosChangePriceFlag > 0)
            allowed = Override(matrix->StoreMatrixPosChangePriceFlag, allowed);
    return allowed;
}

int SaleStopSearches()
{
    // Counts the answers that had to be worked out; those found in the memo and those decided
    // before the attributes add nothing.
    return g_stopSearches.load();
}

} // namespace params
