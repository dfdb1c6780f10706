// Finding the items behind a scanned or typed code in the till's sellable item list: by item,
// matrix or grade barcode (with the pack quantity of a bar-list barcode), by item code or
// pinyin initials, and by code or barcode for price adjustment. Several candidates open the
// bar-item picker. The barcode and the code or pinyin searches answer exactly as a walk of the
// list from its first item would; indexes of every barcode, code and pinyin run, built once
// per cached list, only tell which items to look at.
#pragma once

#include "calc/promotions/ScanSearch.h"
#include "model/itemdata.h"
#include "model/items.h"

#include <memory>
#include <string>
#include <vector>

namespace params {
struct TPreparedSaleMatrices;
}

namespace sale {

//! One candidate: the item, and the matrix or grade the code named. The pointers belong to the
//! list searched (see TItemSearchResult::Owner).
struct TBarPosItem
{
    const model::TPosItem *Item = nullptr;
    const model::TItemMatrix *Matrix = nullptr;
    const model::TPosItemGrade *Grade = nullptr;
    int SortKey = 0;
    //! The units the searched barcode stands for with this item, when the barcode index knew
    //! them (0: not worked out).
    double Quantity = 0;
};

//! The bar-item picker ("请选择商品"): the index of the chosen candidate, -1 on cancel.
class IBarItemPicker
{
public:
    virtual ~IBarItemPicker() = default;
    //! `caption` is the window's caption ("多品一码", or empty for its own); `code` is shown in
    //! the barcode column of every row when not empty.
    virtual int SelectBarItem(const std::string &caption,
                              const std::vector<TBarPosItem> &candidates,
                              const std::string &code) = 0;
};

//! The answer of a search: 0 nothing found, 1 found, 2 several found and the choice cancelled.
struct TItemSearchResult
{
    int Result = 0;
    const model::TPosItem *Item = nullptr;
    const model::TItemMatrix *Matrix = nullptr;
    const model::TPosItemGrade *Grade = nullptr;
    //! The number of units the barcode stands for; 1 unless a bar-list barcode carries a rate.
    double Quantity = 1;
    //! Keeps the list the pointers point into alive (the cached list, or the item service's
    //! answer for a code the cache does not know).
    std::shared_ptr<const void> Owner;
};

//! The code as searched: with Config.xml EnableBarQuery on, a code no longer than the item
//! parameters' BarCodeLenth minus the coupon prefix's length becomes the weight prefix
//! followed by the code padded with "0" to BarCodeLenth minus the weight prefix's length.
std::string ExpandShortBarcode(const std::string &code, bool enableBarQuery);

//! The barcode candidates of the list for the upper-cased code, in the list's order (the
//! picker's order): matrix, grade and item barcodes, sale stops applied.
std::vector<TBarPosItem> BarcodeCandidates(const std::shared_ptr<const model::TPosItemArray> &list,
                                           const std::string &upperCode);
//! The same by a walk of every item (what the index must agree with).
std::vector<TBarPosItem> WalkBarcodeCandidates(const model::TPosItemArray &list, const std::string &upperCode);

//! The code or pinyin candidates of the list for the code as typed, in the list's order (sorted
//! by the search afterwards), through an index of the list's codes and pinyin.
std::vector<TBarPosItem> CodeOrPinyinCandidates(const std::shared_ptr<const model::TPosItemArray> &list,
                                                const std::string &code, bool saleStopFilter);
//! The same by a walk of every item (what the index must agree with).
std::vector<TBarPosItem> WalkCodeOrPinyinCandidates(const model::TPosItemArray &list, const std::string &code,
                                                    bool saleStopFilter);

//! The item of a scanned barcode in the cached sellable list (the item service for a lazily
//! loaded tenant when the cache has none and the code is shorter than 50 characters).
TItemSearchResult FindPosItemByBarcode(const std::string &code, bool enableBarQuery, IBarItemPicker *picker);
//! The item of a typed code or pinyin initials; `saleStopFilter` off also finds items and
//! grades whose sale is stopped (the stock-check entry).
TItemSearchResult FindPosItemByCodeOrPinyin(const std::string &code, bool saleStopFilter, IBarItemPicker *picker);
//! The item of a code or barcode for price adjustment, matched exactly (letters compared
//! upper-cased): item code or barcode, matrix code or barcode, grade code or barcode; no
//! expansion, no sale stop, no service, no quantity. Several hits go to the picker
//! ("请选择商品").
TItemSearchResult FindPosItemByCodeExact(const std::string &code, IBarItemPicker *picker);

//! The barcode search as the promotion choice dialogs' scan: a grade is kept only when the code
//! was that grade's own barcode (the dialogs tick the item's rows otherwise).
calc::TScanSearch BarcodeScanSearch(bool enableBarQuery, IBarItemPicker *picker);

//! How many barcode indexes were built (tests: once per cached list).
int BarcodeIndexBuilds();
//! How many code and pinyin indexes were built (tests: once per cached list).
int CodeIndexBuilds();
//! Builds the look-ups of a new sellable list (the barcode, code and pinyin indexes) before its
//! first scan, so that the cashier never waits for them; they take the place of those of the
//! previous list whole. Safe on any thread.
void PrepareItemLookups(const std::shared_ptr<const model::TPosItemArray> &list);
//! The same look-ups built over a list before it is cached (a refresh prepared off the screen
//! thread), on any thread; they become the cached list's by AdoptItemLookups.
struct TPreparedItemLookups;
//! `matrices`: the branch's attributes prepared with the list (a whole refresh), whose sale stops
//! the look-ups work out; null: the cached ones.
std::shared_ptr<TPreparedItemLookups> BuildItemLookups(const model::TPosItemArray &list,
                                                       const params::TPreparedSaleMatrices *matrices = nullptr);
//! On the thread that installed `list` (the prepared list, now cached): its look-ups are the
//! prepared ones, none is built. Answers the look-ups they replaced, to be let go elsewhere.
std::shared_ptr<const TPreparedItemLookups> AdoptItemLookups(const std::shared_ptr<const model::TPosItemArray> &list,
                                                             std::shared_ptr<TPreparedItemLookups> lookups);
//! On the screen thread, once the fill's `list` is the sale's (its look-ups built by the fill):
//! this thread's look-ups are those of `list`. Answers the ones it held of a list before (a
//! catalogue's worth after a login before it), to be let go elsewhere, not by the next scan.
std::shared_ptr<const TPreparedItemLookups> TakeItemLookupsHere(const std::shared_ptr<const model::TPosItemArray> &list);

} // namespace sale
