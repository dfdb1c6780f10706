// Small rules about items that many screens share: barcode matching, units and packing
// rates, default grades, grade sale stops, selling without stock, the branch's stock-check
// switches (asked once per run) and the cost price.
#pragma once

#include "model/itemdata.h"
#include "model/items.h"
#include "model/organisation.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace params {

//! The till's own branch (read once by the cached lists); null when unknown or no lists are set.
std::shared_ptr<model::TBranch> CurrentBranch();
//! The item's grade of that number; null when it has none.
const model::TPosItemGrade *FindItemGrade(const model::TPosItem &item, std::int64_t gradeNum);

//! The text with the ASCII letters a-z upper-cased; every other byte unchanged.
std::string UpperAscii(std::string_view text);

// --- Barcodes --------------------------------------------------------------------------------

//! Over the item's barcode list (its own ItemBarcode field is not consulted): exact, a stored
//! barcode equals the upper-cased code; loose, also when the last six characters of a stored
//! barcode equal the code as given (a stored barcode shorter than six compares whole).
bool ItemHasBarcode(const std::string &code, const model::TPosItem &item, bool exact);
//! The first barcode of the list, or the item's ItemBarcode when the list is empty.
std::string GetItemFirstBarcode(const model::TPosItem &item);
//! The code shown for an item on a tile or a candidate card: empty without barcodes; else the
//! first barcode unless it begins with "69", then the item code.
std::string GetItemDisplayCode(const model::TPosItem &item);
//! The upper-cased text in the upper-cased code or name, a loose barcode match, or the text in
//! the upper-cased pinyin.
bool ItemMatchesSearchText(const std::string &text, const model::TPosItem &item);

// --- Units and grades ------------------------------------------------------------------------

//! Base units in the unit: 1 for the base unit; the purchase, inventory, transfer or wholesale
//! rate (in this order); the assist rate when the trimmed unit is not empty and equals the
//! assist unit exactly; otherwise 0.
double GetItemUnitRate(const model::TPosItem &item, const std::string &unitName);
//! The quantity in packing units, largest first, then the base unit: 25 with 箱 of 12 reads
//! "2箱1个"; an empty text for 0.
std::string FormatQuantityInUnits(const model::TPosItem &item, double quantity);
//! The unit to show: ItemUnit, with "斤" shown as "500g" while the till weighs in half kilos
//! (PosConfig.xml's ShowJinUnit).
std::string GetItemUnitName(const model::TPosItem &item);
//! The default grade of a graded item (types 10 and 12), 0 otherwise: the first grade, replaced
//! by a later one while the kept grade's type is 0 or the later one's type is smaller. The
//! grade number is returned whole (grade numbers are 64-bit).
std::int64_t GetDefaultGradeNum(const model::TPosItem &item);
bool PosItemListContains(const model::TPosItemArray *items, int itemNum);
//! An element of the number with grades matches when one of them has the grade number; one
//! without grades matches whatever the grade.
bool PosItemListContainsGrade(const model::TPosItemArray *items, int itemNum, std::int64_t gradeNum);
//! The branch's grade state decides (0 its flag, 1 stopped, 3 follow the grade, others not
//! stopped); then the grade's own state (1 stopped, 0 the item's flag, others not stopped).
bool IsGradeSaleCeased(const model::TPosItem &item,
                       const model::TPosItemGrade &grade,
                       const model::TBranchItemGrade *branchGrade);

// --- Stock -----------------------------------------------------------------------------------

//! True when the item may not be sold without stock: not ItemSaleNoStore, overridden away from
//! branch 99 by the branch's attributes (1 needs stock, 2 does not). A kit needs stock when any
//! of its components found does; an empty kit does not.
bool ItemNeedsStockToSell(const model::TPosItem &item);
//! Whether the branch checks stock at the till, asked of the item service once per run: the
//! answer is kept only once the service has answered, so a failed call (its error reaches the
//! caller) is asked again next time.
//! While the item cache's fill runs and no answer is known yet, it answers true without asking
//! (each item's own stock rule then decides): the fill works the answer out, never the scan.
bool BranchChecksInventory();
//! Whether the branch checks stock quantities at the till; kept as BranchChecksInventory is.
bool BranchChecksInventoryCount();
//! Asks the item service for both answers again and keeps them (the item cache's fill); the
//! answers known until then serve meanwhile.
void WorkOutBranchInventoryChecks();
//! Forgets both answers, as a new run starts with none.
void ResetBranchInventoryChecks();

// --- Cost ------------------------------------------------------------------------------------

//! "中心手工指定" is "手工指定" at branch 99 and "加权平均法" elsewhere (branch 0: this till's);
//! any other text is returned unchanged.
std::string GetCostMethodName(const std::string &method, int branchNum = 0);
//! The same name without a copy: a view of method itself, or of a literal for "中心手工指定"
//! (valid as long as method is).
std::string_view CostMethodNameOf(const std::string &method, int branchNum = 0);
//! ItemCostPrice; ItemTransferPrice at a given franchise branch ("加盟") other than 99.
double GetItemCostPriceForBranch(const model::TPosItem &item, const model::TBranch *branch);
//! The item's cost price. Kits (4) sum their components' cost prices times their quantities
//! (a component that is a kit itself counts 0); types 5 and 8, and a till working on its own
//! data without a stock record from the caller, take the default cost price
//! (GetItemCostPriceForBranch at the till's branch). A given record is costed by the item's cost
//! method; without one the default cost price is taken too. 0 for an unknown item.
double GetItemCostPrice(int storehouseNum,
                        int itemNum,
                        const std::string &batchNumber,
                        const model::TInventory *record);
//! The same for an item already found (FindPosItemByNum's answer for its number).
double GetItemCostPriceOf(const model::TPosItem &item,
                          int storehouseNum,
                          const std::string &batchNumber,
                          const model::TInventory *record);

} // namespace params
