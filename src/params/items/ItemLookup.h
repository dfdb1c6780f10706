// Finding items, grades, kit parents and extension attributes in the till's cached sellable
// item list (the cache entry "FILTER" / "POS_ITEM"). The list is never changed here. Every
// search answers as a walk of the list from its first item would: when two items share a key,
// the earlier one wins. The walks by number, code and barcode are served by indexes kept with
// the cached list (see ListIndex.h), so a scan costs a hash probe, not a walk of the list.
//
// An item handed out shares the cached list (it stays valid after the entry is replaced); an
// item read from the item service because it is not cached belongs to the caller alone and is
// never added to the list.
#pragma once

#include "model/itemdata.h"
#include "model/items.h"
#include "services/context/HostContext.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace params {

using TPosItemPtr = std::shared_ptr<const model::TPosItem>;
using TPosItemGradePtr = std::shared_ptr<const model::TPosItemGrade>;

//! Positions of the cached item numbers by their decimal text, built in list order.
using THashedItemNums = std::unordered_map<std::string, int>;

//! The cached sellable item list as it stands; null while it is not cached (it never loads:
//! GetCacheFilterPosItems of ItemCache.h builds it).
std::shared_ptr<const model::TPosItemArray> PeekCacheFilterPosItems();
//! The positions of the cached list's item numbers (the first position of a number stays).
THashedItemNums HashCachedItemNums();

//! The cached item of that number; when absent (and not 0) the item service's ReadItem, asked
//! on every call and never cached. Null for 0 or when neither knows the number.
TPosItemPtr FindPosItemByNum(int itemNum);
//! The cached item of that number only; never asks the service.
TPosItemPtr FindCachedPosItemByNum(int itemNum);

//! The cached item list read once, for a loop that looks up many numbers: each look-up is then
//! a plain index probe, with no cache read and no shared count per item. The items found stay
//! valid while this object lives, whatever reloads the cache meanwhile.
class TCachedItemNums
{
public:
    TCachedItemNums();
    //! The cached item of that number, or null; never asks the service.
    const model::TPosItem *Find(int itemNum) const;

private:
    std::shared_ptr<services::TCacheEntry> m_entry;
};
//! The cached item at the position the hashed list gives for the number; null when the number
//! is not hashed or the position is outside the list.
TPosItemPtr FindPosItemByHashedIndex(int itemNum, const THashedItemNums &hashed);
//! The first item whose code equals the code, both upper-cased (ASCII letters only). Items
//! carry no variant here.
TPosItemPtr FindPosItemByCode(const std::string &code);
//! The first item of which the code is one of its barcodes (exact barcode rule).
TPosItemPtr FindPosItemByAnyBarcode(const std::string &code);

struct TScannedItem
{
    TPosItemPtr Item;
    //! The grade whose barcode was scanned; null for an item found by its own barcode.
    TPosItemGradePtr Grade;
};
//! A scanned code: the grade barcodes of graded items (both upper-cased; a graded item's own
//! barcodes are not compared) and the barcodes of every other item, first match in list
//! order. Nothing matched and the tenant loads items lazily: the first item of the item
//! service's FindItemByBarcode, without a grade.
TScannedItem FindPosItemOrGradeByBarcode(const std::string &code);

//! The kit (FindPosItemByNum of the kit line's item) of the first cached item that has a kit
//! line for the component; null when none.
TPosItemPtr FindKitItemByComponent(int componentNum);
//! As FindKitItemByComponent over the made-to-order kits (type 6) only.
TPosItemPtr FindMadeKitItemByComponent(int componentNum);
//! The kit of the first of the branch's own kit lines ("BRANCH_ITEM_KIT") for the component.
TPosItemPtr FindBranchKitItemByComponent(int componentNum);

//! Whether the item keeps no stock of its own: kits (4, 8) and non-stock items (5); a
//! component item (9) at a known branch other than 99 that is no distribution centre, unless
//! the caller allows components. Branch 0 is the till's own branch.
bool IsNonStockItem(const model::TPosItem &item, bool componentsAllowed, int branchNum);

//! The grade of that number of FindPosItemByNum(itemNum); null when either number is 0.
TPosItemGradePtr FindPosItemGrade(int itemNum, std::int64_t gradeNum);

//! The cached extension attributes of the item; when absent (and not 0) the item service's
//! ReadPosItemMatrix, not cached. Null for 0.
std::shared_ptr<const model::TPosItemMatrix> FindPosItemMatrix(int itemNum);

//! The variant's text: ItemMatrix01, then each non-empty one of ItemMatrix02..06 preceded by
//! "|"; empty for no variant.
std::string FormatItemMatrixName(const model::TItemMatrix *variant);
//! The variant of that number in the item's own variant list (FindPosItemByNum); it shares
//! the item. Null for 0, an unknown item or a number the item does not list.
std::shared_ptr<const model::TItemMatrix> FindItemMatrix(int itemNum, int variantNum);

//! How many times the code and barcode indexes were built (tests of the validity rule).
int ItemIndexBuilds();

} // namespace params
