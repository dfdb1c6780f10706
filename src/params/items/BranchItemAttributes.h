// The branch's overrides of an item's head-office settings: the branch item attributes
// (TStoreMatrix, one per item and branch) and the branch's grade prices (TBranchItemGrade), and
// the decisions that combine them with the item's own flags (sale stop, discount, package
// promotions, price change at the till).
//
// The till's own attributes and grade prices are found through keyed indexes kept with their
// cached lists; another branch's attributes come from its cached list when one is cached, else
// from the store-matrix service, not cached.
//
// A tenant with only the head office selling at branch 99 (a single-branch head office) takes
// the item's own flags everywhere: no override is looked up.
#pragma once

#include "model/itemdata.h"
#include "model/items.h"
#include "model/organisation.h"
#include "params/items/ItemLookup.h"
#include "services/context/HostContext.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace params {

using TStoreMatrixPtr = std::shared_ptr<const model::TStoreMatrix>;
using TBranchItemGradePtr = std::shared_ptr<const model::TBranchItemGrade>;

//! The attributes whose book, branch and item equal the arguments: the till's own cached list
//! for its own branch, another branch's cached list, else the store-matrix service's answer.
TStoreMatrixPtr FindStoreMatrix(const std::string &bookCode, int branchNum, int itemNum);
//! As FindStoreMatrix, the till's own branch searched in its sale-enabled attributes only.
TStoreMatrixPtr FindSaleStoreMatrix(const std::string &bookCode, int branchNum, int itemNum);
//! As FindSaleStoreMatrix, trying the position first; a position that holds another record (or
//! none) logs "not_exist:" and the position, then the list is searched.
TStoreMatrixPtr
FindSaleStoreMatrixAt(const std::string &bookCode, int branchNum, int itemNum, int position);
//! The till's branch's grade price record of the item and grade; null when none.
TBranchItemGradePtr FindBranchItemGrade(int itemNum, std::int64_t gradeNum);

//! The till sells at branch 99 and the tenant's branch list holds that one branch only.
bool IsSingleBranchHeadOffice();

//! Whether the item may not be sold at the till's branch.
bool IsItemSaleCeased(const model::TPosItem &item);
//! What a sale-stop table trusts: the cache entry of the sale-enabled attributes it was worked
//! out over (null: none to trust).
struct TSaleStopStamp
{
    std::shared_ptr<const services::TCacheEntry> Entry;
};
//! The branch's attributes of a refresh prepared beside the cached ones, with what the sale reads
//! of them: their sale-enabled copy and the two indexes by item, so that after the swap no read
//! builds one (on the screen thread, or a worker's read that would hold it). Made on the worker;
//! InstallItemCacheLists makes them the cached ones.
struct TPreparedSaleMatrices
{
    //! The sale-enabled copy, borrowing the rows of the prepared attributes.
    std::unique_ptr<model::TStoreMatrixArray> List;
    //! What the copy keeps alive: set to the cached attributes when they are installed.
    std::shared_ptr<std::shared_ptr<const void>> Keep;
    //! The indexes by item of the whole attributes and of the copy.
    std::shared_ptr<const void> Own;
    std::shared_ptr<const void> Sale;
    //! The stamp of the sale-stop tables worked out over the copy: its cache entry once installed.
    std::shared_ptr<TSaleStopStamp> Stamp;
};
//! On the worker: the copy and the indexes of the prepared attributes `all`.
std::shared_ptr<TPreparedSaleMatrices> PrepareSaleMatrices(model::TStoreMatrixArray &all);
//! Builds the by-item indexes of the cached attributes of the till's branch, of their
//! sale-enabled copy and of the branch's graded prices (what the first look-up of each would
//! build), on the calling thread: the fill's, before the first scan.
void PrepareBranchAttributeIndexes();
//! On the thread the sale reads on, once the fill's lists are in: that thread's remembered
//! answers of those indexes are pointed at the new lists; answers the indexes they held before
//! (a former fill's, which the thread would otherwise free at its first scan), to be let go
//! elsewhere.
std::shared_ptr<const void> TakeBranchAttributeIndexesHere();
//! How many of those indexes were built so far (tests of what the fill prepares).
int BranchAttributeIndexBuilds();
//! On the thread the sale reads on, once `all` (the prepared attributes, now cached) is in: the
//! prepared copy is cached and its indexes adopted; answers what they replaced, to be let go
//! elsewhere.
std::shared_ptr<const void> InstallSaleMatrices(const std::shared_ptr<const model::TStoreMatrixArray> &all,
                                                TPreparedSaleMatrices &prepared);

//! IsItemSaleCeased for the items of one list, the part the till's own attributes decide worked
//! out for every item when the list is taken (the sale screen's barcode look-up builds it with
//! its index, so that a scan searches no attribute row). A kept answer is used only while the
//! till's book and branch and its sale-enabled attributes are those it was worked out over;
//! otherwise the attributes are searched as IsItemSaleCeased searches them.
class TListSaleStops
{
public:
    explicit TListSaleStops(const model::TPosItemArray &list);
    //! Worked out over prepared attributes not yet cached (a refresh's), trusted once they are.
    TListSaleStops(const model::TPosItemArray &list, const TPreparedSaleMatrices &matrices);

    //! IsItemSaleCeased of `item`, the list's item at `position`.
    bool Ceased(const model::TPosItem &item, int position) const;

private:
    const services::ICacheContext *m_cache = nullptr;
    std::string m_book;
    int m_branch = 0;
    //! The cache entry of the sale-enabled attributes the answers were worked out over (null:
    //! none to trust); asking whether it left the cache is all a scan needs. It keeps those
    //! attributes until the table goes with its item list.
    std::shared_ptr<const TSaleStopStamp> m_stamp;
    //! By position: 1 the attributes stop the item's sale, 0 they do not.
    std::vector<std::uint8_t> m_stopped;
};
//! The same for a branch. The answer of the branch's attributes is kept per item and branch
//! beside the cached item list until the attribute lists are replaced.
bool IsItemSaleCeasedAtBranch(const model::TPosItem &item, const model::TBranch &branch);
//! IsItemSaleCeasedAtBranch for many items in a row (the items of a label-scale download): the
//! cached lists behind the kept answers are looked up once for the run instead of once an item,
//! and the answers hold for the lists as they were then. For the till's own branch the run
//! searches the sale-enabled attributes' index itself: each item is asked once, so keeping its
//! answer would only cost a second look-up and an insertion per item.
struct TStopLists;
struct TOwnSaleStops;
class TBranchSaleStops
{
public:
    explicit TBranchSaleStops(const model::TBranch &branch);
    ~TBranchSaleStops();
    TBranchSaleStops(const TBranchSaleStops &) = delete;
    TBranchSaleStops &operator=(const TBranchSaleStops &) = delete;

    bool Ceased(const model::TPosItem &item);

private:
    const model::TBranch &m_branch;
    std::unique_ptr<TStopLists> m_lists;
    std::unique_ptr<TOwnSaleStops> m_own;
    //! The generation of the kept answers when they were last seen to be for m_lists.
    std::uint64_t m_generation = ~std::uint64_t{0};
};
//! As IsItemSaleCeasedAtBranch, the attributes found at the position the hashed list gives for
//! the item (an item not hashed takes its own flag).
bool IsItemSaleCeasedIndexed(const model::TPosItem &item,
                             const model::TBranch &branch,
                             const THashedItemNums &hashed);
//! Whether discounts apply to the item (grade number 0) or its grade at the till's branch.
bool IsItemDiscountAllowed(const model::TPosItem &item, std::int64_t gradeNum);
bool IsItemPackageActived(const model::TPosItem &item);
bool IsItemGradePackageActived(const model::TPosItemGrade &grade);
//! Whether the till may change the price of the item, or of its grade when one is given.
bool CanChangeItemPrice(const std::string &bookCode,
                        int branchNum,
                        const model::TPosItem &item,
                        const model::TPosItemGrade *grade);

//! How many sale-stop answers were worked out rather than taken from the memo (tests).
int SaleStopSearches();

} // namespace params
