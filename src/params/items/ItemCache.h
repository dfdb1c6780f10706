// The till's item lists in the application cache: the sellable item list under the two-part
// key ("FILTER", "POS_ITEM") built from the tenant's items for this branch, less the items the
// branch does not deal in and with the item labels applied; this till's own items; and the
// side lists the sale screens read (traffic items, packaging boxes, branch kits, labels and
// their assignments, specifications, policy templates), each loaded once through the item
// service and kept with no hit limit and no lifetime. A getter never catches: a service error
// reaches the caller and nothing is stored (only this till's machine read is caught).
//
// The look-ups never load: they read the lists already cached, so the order-item worker may call
// them while the user-interface thread owns the cache.
#pragma once

#include "model/itemdata.h"
#include "model/items.h"
#include "model/organisation.h"
#include "model/promotions.h"
#include "model/settings.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/items/ItemLookup.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace params {

struct TPreparedSaleMatrices;


// --- cached lists (the store matrix and the customised packages have their getters in
// ListGetters.h and TillItems.h) -------------------------------------------------------------

//! The sellable item list: cached, or built (see ItemCache.cpp) and cached.
std::shared_ptr<const model::TPosItemArray> GetCacheFilterPosItems();
//! The items this till may sell, as its machine record's item choice says; an empty list (not
//! cached) when the machine cannot be read.
std::shared_ptr<const model::TPosItemArray> GetCachePosMachineItems();
std::shared_ptr<const model::TPosItemArray> GetCachePosTrafficItems();
std::shared_ptr<const model::TItemPolicyTemplateArray> GetCacheItemPolicyTemplates();
std::shared_ptr<const model::TPosItemPackageArray> GetCachePosItemPackages();
std::shared_ptr<const model::TBranchItemKitArray> GetCacheBranchItemKits();
std::shared_ptr<const model::TItemLabelBranchItemArray> GetCacheLabelBranchItems();
std::shared_ptr<const model::TItemLabelItemArray> GetCacheItemLabelItems();
std::shared_ptr<const model::TItemLabelArray> GetCacheItemLabels();
std::shared_ptr<const model::TItemSpecArray> GetCacheItemSpecs();

//! The tenant's items for this branch, by the branch's management template and the tenant's
//! lazy-load switch; a new list, not cached.
std::unique_ptr<model::TPosItemArray> LoadPosItemList();
//! The item numbers of the branch's store-matrix rows that the branch does not deal in.
std::unordered_set<int> GetOutOfScopeItemNums();
//! True at the head office (99), for a branch without management-template items, and for an
//! item among them.
bool IsItemInBusinessScope(const std::string &bookCode, int branchNum, int itemNum);
//! IsItemInBusinessScope for many items of one branch: the branch's template items read once
//! and hashed, so a whole list is tested without a look-up of the template per item.
class TBusinessScope
{
public:
    TBusinessScope(const std::string &bookCode, int branchNum);
    bool Contains(int itemNum) const { return m_everyItem || m_items.count(itemNum) > 0; }

private:
    bool m_everyItem = true;
    std::unordered_set<int> m_items;
};

// --- the fill off the screen thread --------------------------------------------------------

//! A fill of the item lists runs on another thread: until it has ended, the sale looks an item
//! and its branch attributes up in the database by their code rather than waiting for the
//! lists, so it never sees a list of the fill before all of them are in. False on the filling
//! thread itself, whose reads build the lists.
bool ItemCacheFilling();
//! What a screen that lists the whole sellable list says while a fill builds it.
inline constexpr const char *kItemsLoadingText = "商品数据加载中，请稍候";
//! A fill under way for the mark's lifetime: made before the worker starts and ended (on the
//! thread the sale reads on) once its lists are in.
class TItemCacheFillMark
{
public:
    TItemCacheFillMark();
    ~TItemCacheFillMark();
    TItemCacheFillMark(const TItemCacheFillMark &) = delete;
    TItemCacheFillMark &operator=(const TItemCacheFillMark &) = delete;
};
//! Marks the current thread as the filler while alive.
class TItemCacheFillerThread
{
public:
    TItemCacheFillerThread();
    ~TItemCacheFillerThread();
    TItemCacheFillerThread(const TItemCacheFillerThread &) = delete;
    TItemCacheFillerThread &operator=(const TItemCacheFillerThread &) = delete;
};
//! How the sale reads the till's own attributes of one item while a fill runs (the store-matrix
//! service answers no single row at the till); unset, the service is asked.
using TFillMatrixReader =
    std::function<std::unique_ptr<model::TStoreMatrix>(const std::string &book, int branch, int itemNum)>;
void SetFillMatrixReader(TFillMatrixReader read);
//! The till's own attributes of one item while a fill runs, by the reader above.
std::unique_ptr<model::TStoreMatrix> ReadMatrixWhileFilling(const std::string &book, int branch, int itemNum);
//! How the sale finds the items of a barcode while a fill runs; a reader that has nothing yet
//! answers null, and the item service is asked.
using TFillItemReader = std::function<std::shared_ptr<const model::TPosItemArray>(const std::string &code)>;
void SetFillItemReader(TFillItemReader read);
//! The items of a barcode while a fill runs: the reader's, else the item service's.
std::shared_ptr<const model::TPosItemArray> ReadItemsWhileFilling(const std::string &code);
//! The fill's work, in order: the stock check's two answers about the whole catalogue (whether
//! any item sells only from stock, whether any sells without), asked anew, the branch's attributes and
//! their sale-enabled copy, the sellable item list, which it answers; then what the first scan
//! reads besides (the lists' indexes, the item specifications, the promotion lists and the card
//! parameters), each left to the scan when its read fails.
std::shared_ptr<const model::TPosItemArray> FillItemCacheLists();
//! The branch's attributes of the item say the branch does not deal in it (the sellable list
//! leaves such an item out).
bool IsItemOutOfBranchScope(int itemNum);

// --- a refresh prepared off the screen thread ----------------------------------------------

//! Item lists built beside the cached ones and not yet the sale's: the sale keeps reading the
//! cached lists until InstallItemCacheLists makes these the cached ones at once.
struct TPreparedItemLists
{
    //! The sellable list; null: the cached one stays.
    std::unique_ptr<model::TPosItemArray> Items;
    //! The branch's attributes; null: the cached ones stay.
    std::unique_ptr<model::TStoreMatrixArray> Matrices;
    //! The by-number index of `Items` (PrepareItemCacheIndex), adopted with it; may be null.
    std::shared_ptr<void> ItemNums;
    //! The sale-enabled copy of `Matrices` and the indexes of both (PrepareItemCacheIndex),
    //! installed with them; may be null.
    std::shared_ptr<TPreparedSaleMatrices> SaleMatrices;
};
//! What an install took out of the cache: held by whoever lets it go off the screen thread.
struct TReplacedItemLists
{
    std::shared_ptr<const model::TPosItemArray> Items;
    std::shared_ptr<const model::TStoreMatrixArray> Matrices;
    std::shared_ptr<const model::TStoreMatrixArray> SaleMatrices;
    std::shared_ptr<const void> ItemNums;
    std::shared_ptr<const void> MatrixIndexes;
};
//! The sellable list and the branch's attributes read anew from the item services (a
//! download), with the stock check's two answers worked out again; nothing cached is touched.
TPreparedItemLists ReadItemCacheListsAnew();
//! A broadcast's changed items (and, when given, the branch's changed attributes) merged into
//! `lists`: each record replaces the one of its number (its key, for the attributes) or is
//! appended. A part of `lists` still null starts as a copy of the cached one.
void MergeIntoItemCacheLists(TPreparedItemLists &lists,
                             const model::TPosItemArray *items,
                             const model::TStoreMatrixArray *matrices);
//! Builds the by-number index of the prepared sellable list, and the sale-enabled copy of the
//! prepared attributes with the indexes of both, so that the first read after the swap finds
//! them built.
void PrepareItemCacheIndex(TPreparedItemLists &lists);
//! On the thread the sale reads on: the prepared lists become the cached ones (the attributes'
//! sale-enabled copy made again from them), all at once; answers the lists they replaced.
TReplacedItemLists InstallItemCacheLists(TPreparedItemLists lists);

// --- look-ups over the cached lists --------------------------------------------------------

//! The first sellable item of the number or code (exactly as written); null when none.
TPosItemPtr FindCacheItemByNum(int itemNum);
TPosItemPtr FindCacheItemByCode(const std::string &code);
//! The sellable kit item of the first sellable item's kit row naming the component.
TPosItemPtr FindKitParentItem(int componentNum);
//! The same two look-ups over a list the caller holds (a worker's snapshot of the cached list).
TPosItemPtr FindItemByCodeIn(const std::shared_ptr<const model::TPosItemArray> &list,
                             const std::string &code);
TPosItemPtr FindKitParentItemIn(const std::shared_ptr<const model::TPosItemArray> &list,
                                int componentNum);
//! The position of the first record of the item number, or -1.
int IndexOfItemNum(const model::TPosItemArray &items, int itemNum);
int IndexOfTemplateDetail(const model::TManagementTemplateDetailArray &details, int itemNum);
//! The first cached template (`TemplateNo`) or label (`ItemLabelNum`) of the number; null when
//! none is cached.
std::shared_ptr<const model::TItemPolicyTemplate> FindItemPolicyTemplate(const std::string &templateNo);
std::shared_ptr<const model::TItemLabel> FindItemLabel(const std::string &labelNum);
//! The specification number of the first cached specification of the item and grade; empty
//! when none.
std::string GetItemSpecNum(int itemNum, std::int64_t gradeNum);
//! Copies of the cached labels shown at the till (type 1) that apply to the till's branch (no
//! branches listed, or the branch among them).
std::unique_ptr<model::TItemLabelArray> GetBranchItemLabels();
//! The label numbers of this till's items, each item's list split at "," (empty parts dropped,
//! repeats kept); of the sellable items when this till's items give none.
std::vector<std::string> GetUsedItemLabelNums();
//! The same of the given lists (the terminal's items first, the sellable list when they name
//! none), for a list not yet cached.
std::vector<std::string> GetUsedItemLabelNums(const model::TPosItemArray *machineItems, const model::TPosItemArray *items);
//! Always null: no unit-group list is kept at the till.
std::unique_ptr<model::TItemUnitGroup> FindItemUnitGroup(const std::string &groupName);
//! The name of the group's default unit of rate 1 (within 0.0001); empty when none.
std::string GetBaseUnitName(const model::TItemUnitGroup &group);
//! One of the item's barcodes begins with "69".
bool HasStandardBarcode(const model::TPosItem &item);

// --- sorted copies: the same records in a new list, ascending (ties in no set order) ------

std::vector<const model::TPosItem *> SortPosItems(const model::TPosItemArray &items);
std::vector<const model::TStoreMatrix *> SortStoreMatrix(const model::TStoreMatrixArray &rows);
std::vector<const model::TItemLabelItem *> SortItemLabelItems(const model::TItemLabelItemArray &rows);
std::vector<const model::TManagementTemplate *>
SortManagementTemplates(const model::TManagementTemplateArray &templates);
std::vector<const model::TManagementTemplateDetail *>
SortManagementTemplateDetails(const model::TManagementTemplateDetailArray &details);
std::vector<const model::TBranchGroup *> SortBranchGroups(const model::TBranchGroupArray &groups);

} // namespace params
