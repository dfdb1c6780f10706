// How an item becomes a stock-check line and a scope becomes the lines of an order. Three
// places build an order's lines (the new-order dialog, the entry form for an order that came
// without lines, and the order list's item-by-item order from the terminal's items); they
// differ only in the rules of a TScopeProfile, so one routine builds them all.
#pragma once

#include "model/itemdata.h"
#include "model/items.h"
#include "model/logistics.h"
#include "model/organisation.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace sale {

inline constexpr const char *kScopeWhole = "全场盘点";
inline constexpr const char *kScopeCategory = "类别盘点";
inline constexpr const char *kScopeItem = "单品盘点";
inline constexpr const char *kCheckUnitBase = "基本单位";
inline constexpr const char *kCostManualBatch = "手工指定";

//! The first inventory row of each (storehouse, item), found without walking the rows.
class TInventoryIndex
{
public:
    TInventoryIndex() = default;
    explicit TInventoryIndex(const model::TInventoryArray *rows);
    const model::TInventory *Find(int storehouseNum, int itemNum) const;
    bool Empty() const { return m_rows.empty(); }

private:
    std::unordered_map<long long, const model::TInventory *> m_rows;
};

//! Fills the line from the item (and the variant, when given) for the order: numbers, names,
//! the use unit and rate by the order's CheckOrderUnit, the level-1 price, synchronised.
//! Quantities stay 0.
void FillCheckLineFromItem(const model::TPosItem &item,
                           const model::TItemMatrix *variant,
                           const model::TCheckOrder &order,
                           model::TCheckOrderDetail &line);

//! The entry form's cost of a line: a non-stock item's ItemCostPrice; 0 without a row; by the
//! item's cost method at this branch, the weighted average (0 for no stock), the last FIFO
//! batch's cost, or the cost of the last lot with the line's lot number; 0 otherwise.
double EntryFormLineCost(const model::TPosItem &item, const std::string &lotNumber, const model::TInventory *row);

//! The refusal of a line whose use rate or quantities do not fit ("商品[%s]库存转换率不合法！",
//! "商品[%s]的常用数量和基本数量不符合换算率比例，请重新输入盘点数量！"); empty when it fits.
std::string CheckLineRateError(const model::TCheckOrderDetail &line);
//! The first refusal among the lines; empty when every line fits.
std::string CheckLinesRateError(const model::TCheckOrderDetailArray &lines);

//! Which rules a builder applies.
struct TScopeProfile
{
    enum class TItems { Sellable, Terminal };
    enum class TCategory { Chosen, OrderText, None };
    enum class TCost { BatchElseItemCost, EntryForm };
    enum class TBusinessScope { OrderBranch, StorehouseBranch, None };

    TItems Items = TItems::Sellable;
    //! Whether "单品盘点" yields no lines (the terminal's builder makes that scope's lines).
    bool ItemScopeEmpty = true;
    //! Deleted items, eliminated or status-1 items without stock are skipped.
    bool SkipUnlisted = true;
    TBusinessScope BusinessScope = TBusinessScope::OrderBranch;
    //! Item type 6 ("制单组合") left out of "全场盘点".
    bool SkipCombinationsInWhole = false;
    //! "全场盘点" leaves out items without a row only when the storehouse has rows at all.
    bool WholeNeedsRowOnlyWithRows = false;
    bool DepartmentFilter = true;
    TCategory Category = TCategory::Chosen;
    bool DuplicateTest = true;
    bool Synchronized = true;
    TCost Cost = TCost::BatchElseItemCost;
    bool SnapshotAmounts = true;

    static const TScopeProfile &NewOrderDialog();
    static const TScopeProfile &EntryForm();
    static const TScopeProfile &TerminalItems();
};

//! Where a builder reads what it needs; the defaults are the till's caches.
struct TScopeSources
{
    //! The storehouse's inventory rows (FindStorehouseInventories); raises on failure.
    std::function<std::unique_ptr<model::TInventoryArray>()> Inventories;
    //! The item's batches in the storehouse (FindStoreItemBatches); raises on failure.
    std::function<std::unique_ptr<model::TInventoryLnDetailArray>(int itemNum)> Batches;
    //! The items considered; null: the profile's list from the item cache.
    std::shared_ptr<const model::TPosItemArray> Items;
    //! The chosen categories of "类别盘点".
    const model::TPosItemCategoryArray *Categories = nullptr;
    //! The active user (departments); null sees every item.
    std::shared_ptr<const model::TAppUser> User;
};

struct TScopeLines
{
    std::unique_ptr<model::TCheckOrderDetailArray> Lines;
    //! The storehouse's rows the lines were built on (null when none were fetched).
    std::unique_ptr<model::TInventoryArray> Rows;
};

//! The lines of the order's scope by the profile's rules. Raises what the sources raise.
TScopeLines BuildScopeCheckLines(const TScopeProfile &profile, const model::TCheckOrder &order, TScopeSources &sources);

} // namespace sale
