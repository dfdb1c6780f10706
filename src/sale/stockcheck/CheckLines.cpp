#include "sale/stockcheck/CheckLines.h"

#include "core/AsciiText.h"
#include "core/Codec.h"
#include "core/Format.h"
#include "core/TextUtils.h"
#include "params/items/ItemCache.h"
#include "params/items/ItemLookup.h"
#include "params/items/ItemPrices.h"
#include "params/items/ItemRules.h"
#include "params/retail/ListGetters.h"

#include <cmath>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace sale {

namespace {

constexpr double kRateZero = 0.001;
constexpr double kStockZero = 0.0001;
constexpr double kAmountZero = 0.00001;

long long RowKey(int storehouseNum, int itemNum)
{
    return (static_cast<long long>(storehouseNum) << 32) ^ static_cast<unsigned int>(itemNum);
}

bool InDepartments(const std::string &departments, const std::string &department)
{
    std::string_view rest = departments;
    while (true) {
        const std::size_t comma = rest.find(',');
        if (rest.substr(0, comma) == department)
            return true;
        if (comma == std::string_view::npos)
            return false;
        rest.remove_prefix(comma + 1);
    }
}

bool InChosenCategories(const model::TPosItemCategoryArray *chosen, const std::string &code)
{
    if (!chosen)
        return false;
    for (int i = 0; i < chosen->Count(); ++i)
        if (const model::TPosItemCategory *c = chosen->GetItems(i); c && core::EqualsNoCase(c->PosItemCategoryCode, code))
            return true;
    return false;
}

//! The order's CheckOrderUnit, told once for all its lines.
enum class TUseUnit { Base, Purchase, Transfer, Wholesale, Inventory };

TUseUnit UseUnitOf(const model::TCheckOrder &order)
{
    const std::string &unit = order.CheckOrderUnit;
    if (unit == kCheckUnitBase)
        return TUseUnit::Base;
    if (unit == "采购单位")
        return TUseUnit::Purchase;
    if (unit == "配送单位")
        return TUseUnit::Transfer;
    if (unit == "批发单位")
        return TUseUnit::Wholesale;
    return TUseUnit::Inventory;
}

void FillLine(const model::TPosItem &item, const model::TItemMatrix *variant, TUseUnit unit, model::TCheckOrderDetail &line)
{
    line.ItemNum = item.ItemNum;
    line.CheckOrderDetailItemName = item.ItemName;
    line.CheckOrderDetailItemUnit = item.ItemUnit;
    line.CheckOrderDetailItemCode = item.ItemCode;
    line.CheckOrderDetailItemAssistUnit = item.ItemAssistUnit;
    switch (unit) {
    case TUseUnit::Base:
        line.CheckOrderDetailUseUnit = item.ItemUnit;
        line.CheckOrderDetailUseRate = 1;
        break;
    case TUseUnit::Purchase:
        line.CheckOrderDetailUseUnit = item.ItemPurchaseUnit;
        line.CheckOrderDetailUseRate = item.ItemPurchaseRate;
        break;
    case TUseUnit::Transfer:
        line.CheckOrderDetailUseUnit = item.ItemTransferUnit;
        line.CheckOrderDetailUseRate = item.ItemTransferRate;
        break;
    case TUseUnit::Wholesale:
        line.CheckOrderDetailUseUnit = item.ItemWholesaleUnit;
        line.CheckOrderDetailUseRate = item.ItemWholesaleRate;
        break;
    case TUseUnit::Inventory:
        line.CheckOrderDetailUseUnit = item.ItemInventoryUnit;
        line.CheckOrderDetailUseRate = item.ItemInventoryRate;
        break;
    }
    line.CheckOrderDetailSpec = item.ItemSpec;
    line.CheckOrderDetailPrice = params::GetItemLevelPrice(item, 1, 0);
    if (variant)
        line.CheckOrderDetailItemMatrixNum = variant->ItemMatrixNum;
    line.CheckOrderDetailSynchronized = true;
}

//! Builds the lines of one order, the rules of the profile at hand.
class TBuilder
{
public:
    TBuilder(const TScopeProfile &profile, const model::TCheckOrder &order, TScopeSources &sources)
        : m_profile(profile)
        , m_order(order)
        , m_sources(sources)
        , m_lines(std::make_unique<model::TCheckOrderDetailArray>())
    {}

    TScopeLines Run()
    {
        TScopeLines result;
        const bool itemScope = m_order.CheckOrderScope == kScopeItem;
        if (itemScope && m_profile.ItemScopeEmpty) {
            result.Lines = std::move(m_lines);
            return result;
        }
        if (m_sources.Inventories)
            result.Rows = m_sources.Inventories();
        m_index = TInventoryIndex(result.Rows.get());
        m_whole = m_order.CheckOrderScope == kScopeWhole;
        m_category = m_order.CheckOrderScope == kScopeCategory;
        m_orderCategory = std::string(core::TrimControl(m_order.CheckOrderItemCategory));
        if (m_profile.BusinessScope == TScopeProfile::TBusinessScope::StorehouseBranch)
            if (const model::TBranch *owner = params::FindStorehouseBranch(m_order.StorehouseNum))
                m_scopeBranch = owner->BranchNum;
        if (m_profile.DepartmentFilter && m_sources.User)
            m_departments = m_sources.User->AppUserDepartment;

        if (m_profile.DuplicateTest && result.Rows)
            m_itemLines.reserve(static_cast<std::size_t>(result.Rows->Count()));
        if (m_profile.Items == TScopeProfile::TItems::Terminal) {
            const auto terminal = m_sources.Items ? m_sources.Items : params::GetCachePosMachineItems();
            for (int i = 0; terminal && i < terminal->Count(); ++i)
                if (const model::TPosItem *listed = terminal->GetItems(i))
                    if (const params::TPosItemPtr item = params::FindPosItemByNum(listed->ItemNum))
                        Consider(*item);
        } else {
            const auto items = m_sources.Items ? m_sources.Items : params::GetCacheFilterPosItems();
            for (int i = 0; items && i < items->Count(); ++i)
                if (const model::TPosItem *item = items->GetItems(i))
                    Consider(*item);
        }
        result.Lines = std::move(m_lines);
        return result;
    }

private:
    void Consider(const model::TPosItem &item)
    {
        const TScopeProfile &p = m_profile;
        if (p.SkipUnlisted && item.ItemDelTag)
            return;
        if (const params::TBusinessScope *scope = BusinessScope(); scope && !scope->Contains(item.ItemNum))
            return;
        const model::TInventory *row = m_index.Find(m_order.StorehouseNum, item.ItemNum);
        if (p.SkipUnlisted && (item.ItemEliminativeFlag || item.ItemStatus == 1)
            && (!row || std::fabs(row->InventoryAmount) <= kStockZero))
            return;
        if (params::IsNonStockItem(item, false, 0))
            return;
        if (m_whole) {
            if (p.SkipCombinationsInWhole && item.ItemType == core::ItemTypeCode("制单组合"))
                return;
            if (!row && (!p.WholeNeedsRowOnlyWithRows || !m_index.Empty()))
                return;
        }
        if (!m_departments.empty() && !item.ItemDepartment.empty() && !InDepartments(m_departments, item.ItemDepartment))
            return;
        if (m_category) {
            if (p.Category == TScopeProfile::TCategory::Chosen && !InChosenCategories(m_sources.Categories, item.ItemCategoryCode))
                return;
            if (p.Category == TScopeProfile::TCategory::OrderText
                && std::string_view(core::TrimControl(item.ItemCategoryCode)) != m_orderCategory)
                return;
        }
        if (m_sources.Batches && params::CostMethodNameOf(item.ItemCostMode) == kCostManualBatch) {
            const auto batches = m_sources.Batches(item.ItemNum);
            if (batches && batches->Count() > 0) {
                for (int i = 0; i < batches->Count(); ++i)
                    if (const model::TInventoryLnDetail *batch = batches->GetItems(i))
                        AddBatchLine(item, *batch);
                return;
            }
        }
        const model::TItemMatrixArray *variants = item.PeekItemMatrixArray();
        if (variants && variants->Count() > 0) {
            for (int i = 0; i < variants->Count(); ++i)
                if (const model::TItemMatrix *variant = variants->GetItems(i))
                    AddLine(item, variant, row);
        } else {
            AddLine(item, nullptr, row);
        }
    }

    //! GetItemCostPrice with the cached list read once for the whole build.
    double ItemCost(int itemNum, const std::string &lotNumber, const model::TInventory *row)
    {
        if (!m_cachedItems)
            m_cachedItems.emplace();
        if (const model::TPosItem *cached = itemNum ? m_cachedItems->Find(itemNum) : nullptr)
            return params::GetItemCostPriceOf(*cached, m_order.StorehouseNum, lotNumber, row);
        return params::GetItemCostPrice(m_order.StorehouseNum, itemNum, lotNumber, row);
    }

    //! The branch whose business scope limits the items, its template read at the first item
    //! that gets this far; null when the profile tests no scope.
    const params::TBusinessScope *BusinessScope()
    {
        if (!m_scope) {
            if (m_profile.BusinessScope == TScopeProfile::TBusinessScope::OrderBranch)
                m_scope.emplace(m_order.SystemBookCode, m_order.BranchNum);
            else if (m_profile.BusinessScope == TScopeProfile::TBusinessScope::StorehouseBranch && m_scopeBranch)
                m_scope.emplace(m_order.SystemBookCode, *m_scopeBranch);
            else
                return nullptr;
        }
        return &*m_scope;
    }

    std::unique_ptr<model::TCheckOrderDetail> NewLine(const model::TPosItem &item, const model::TItemMatrix *variant)
    {
        auto line = std::make_unique<model::TCheckOrderDetail>();
        FillLine(item, variant, m_useUnit, *line);
        line->CheckOrderDetailSynchronized = m_profile.Synchronized;
        return line;
    }

    //! Whether a line of the same item, variant and lot is in the list already; the line is
    //! counted as the item's when not. An item's lines are mostly added together: they are
    //! kept as a range of the list, and the few added after other items' apart.
    bool Known(const model::TCheckOrderDetail &line)
    {
        if (!m_profile.DuplicateTest)
            return false;
        const int next = m_lines->Count();
        auto &range = m_itemLines.try_emplace(line.ItemNum, next, next).first->second;
        for (int i = range.first; i < range.second; ++i)
            if (SameLine(*m_lines->GetItems(i), line))
                return true;
        const auto strays = m_strayLines.equal_range(line.ItemNum);
        for (auto it = strays.first; it != strays.second; ++it)
            if (SameLine(*m_lines->GetItems(it->second), line))
                return true;
        if (range.second == next)
            range.second = next + 1;
        else
            m_strayLines.emplace(line.ItemNum, next);
        return false;
    }

    static bool SameLine(const model::TCheckOrderDetail &a, const model::TCheckOrderDetail &b)
    {
        return a.ItemNum == b.ItemNum && a.CheckOrderDetailItemMatrixNum == b.CheckOrderDetailItemMatrixNum
               && a.CheckOrderDetailLotNumber == b.CheckOrderDetailLotNumber;
    }

    void AddBatchLine(const model::TPosItem &item, const model::TInventoryLnDetail &batch)
    {
        auto line = NewLine(item, nullptr);
        line->CheckOrderDetailLotNumber = batch.InventoryLnDetailLotNumber;
        line->CheckOrderDetailProducingDate = batch.InventoryLnDetailProducingDate;
        line->CheckOrderDetailCost = batch.InventoryLnDetailCostPrice;
        line->CheckOrderDetailUsePrice = line->CheckOrderDetailCost * line->CheckOrderDetailUseRate;
        if (m_profile.SnapshotAmounts && m_order.CheckOrderSnapshot) {
            line->CheckOrderDetailStockAmount = batch.InventoryLnDetailAmount;
            line->CheckOrderDetailStockAssistAmount = batch.InventoryLnDetailAssistAmount;
        }
        if (!Known(*line))
            m_lines->Add(std::move(line));
    }

    void AddLine(const model::TPosItem &item, const model::TItemMatrix *variant, const model::TInventory *row)
    {
        auto line = NewLine(item, variant);
        if (m_profile.SnapshotAmounts && m_order.CheckOrderSnapshot && row) {
            line->CheckOrderDetailStockAmount = row->InventoryAmount;
            line->CheckOrderDetailStockAssistAmount = row->InventoryAssistAmount;
        }
        if (m_profile.Cost == TScopeProfile::TCost::EntryForm)
            line->CheckOrderDetailCost = EntryFormLineCost(item, line->CheckOrderDetailLotNumber, row);
        else
            line->CheckOrderDetailCost = ItemCost(item.ItemNum, line->CheckOrderDetailLotNumber, row);
        line->CheckOrderDetailUsePrice = line->CheckOrderDetailCost * line->CheckOrderDetailUseRate;
        if (!Known(*line))
            m_lines->Add(std::move(line));
    }

    const TScopeProfile &m_profile;
    const model::TCheckOrder &m_order;
    TScopeSources &m_sources;
    std::unique_ptr<model::TCheckOrderDetailArray> m_lines;
    TInventoryIndex m_index;
    //! Per item the range [first, end) of its lines in the list.
    std::unordered_map<int, std::pair<int, int>> m_itemLines;
    std::unordered_multimap<int, int> m_strayLines;
    std::optional<int> m_scopeBranch;
    std::optional<params::TBusinessScope> m_scope;
    std::optional<params::TCachedItemNums> m_cachedItems;
    TUseUnit m_useUnit = UseUnitOf(m_order);
    std::string m_departments;
    std::string m_orderCategory;
    bool m_whole = false;
    bool m_category = false;
};

} // namespace

TInventoryIndex::TInventoryIndex(const model::TInventoryArray *rows)
{
    if (!rows)
        return;
    m_rows.reserve(static_cast<std::size_t>(rows->Count()));
    for (int i = 0; i < rows->Count(); ++i)
        if (const model::TInventory *row = rows->GetItems(i))
            m_rows.emplace(RowKey(row->StorehouseNum, row->ItemNum), row); // the first row stays
}

const model::TInventory *TInventoryIndex::Find(int storehouseNum, int itemNum) const
{
    const auto it = m_rows.find(RowKey(storehouseNum, itemNum));
    return it == m_rows.end() ? nullptr : it->second;
}

void FillCheckLineFromItem(const model::TPosItem &item,
                           const model::TItemMatrix *variant,
                           const model::TCheckOrder &order,
                           model::TCheckOrderDetail &line)
{
    FillLine(item, variant, UseUnitOf(order), line);
}

double EntryFormLineCost(const model::TPosItem &item, const std::string &lotNumber, const model::TInventory *row)
{
    if (params::IsNonStockItem(item, false, 0))
        return item.ItemCostPrice;
    if (!row)
        return 0;
    const std::string_view method = params::CostMethodNameOf(item.ItemCostMode);
    if (method == "加权平均法")
        return std::fabs(row->InventoryAmount) <= kAmountZero ? 0 : row->InventoryMoney / row->InventoryAmount;
    if (method == "先进先出法") {
        const model::TInventoryBatchDetailArray *batches = row->PeekInventoryBatchDetailList();
        const model::TInventoryBatchDetail *last =
            batches && batches->Count() > 0 ? batches->GetItems(batches->Count() - 1) : nullptr;
        return last ? last->InventoryBatchDetailCostPrice : 0;
    }
    if (method == kCostManualBatch) {
        double cost = 0;
        if (const model::TInventoryLnDetailArray *lots = row->PeekInventoryLnDetailList())
            for (int i = 0; i < lots->Count(); ++i)
                if (const model::TInventoryLnDetail *lot = lots->GetItems(i); lot && lot->InventoryLnDetailLotNumber == lotNumber)
                    cost = lot->InventoryLnDetailCostPrice;
        return cost;
    }
    return 0;
}

std::string CheckLineRateError(const model::TCheckOrderDetail &line)
{
    if (std::fabs(line.CheckOrderDetailUseRate) <= kRateZero)
        return core::Format("商品[%s]库存转换率不合法！", line.CheckOrderDetailItemName);
    if (std::fabs(line.CheckOrderDetailUseRate * line.CheckOrderDetailUseQty - line.CheckOrderDetailQty) > kRateZero)
        return core::Format("商品[%s]的常用数量和基本数量不符合换算率比例，请重新输入盘点数量！",
                            line.CheckOrderDetailItemName);
    return {};
}

std::string CheckLinesRateError(const model::TCheckOrderDetailArray &lines)
{
    for (int i = 0; i < lines.Count(); ++i)
        if (const model::TCheckOrderDetail *line = lines.GetItems(i))
            if (std::string error = CheckLineRateError(*line); !error.empty())
                return error;
    return {};
}

const TScopeProfile &TScopeProfile::NewOrderDialog()
{
    static const TScopeProfile profile;
    return profile;
}

const TScopeProfile &TScopeProfile::EntryForm()
{
    static const TScopeProfile profile = [] {
        TScopeProfile p;
        p.BusinessScope = TBusinessScope::StorehouseBranch;
        p.SkipCombinationsInWhole = true;
        p.WholeNeedsRowOnlyWithRows = true;
        p.DepartmentFilter = false;
        p.Category = TCategory::OrderText;
        p.DuplicateTest = false;
        p.Synchronized = false;
        p.Cost = TCost::EntryForm;
        p.SnapshotAmounts = false;
        return p;
    }();
    return profile;
}

const TScopeProfile &TScopeProfile::TerminalItems()
{
    static const TScopeProfile profile = [] {
        TScopeProfile p;
        p.Items = TItems::Terminal;
        p.ItemScopeEmpty = false;
        p.SkipUnlisted = false;
        p.BusinessScope = TBusinessScope::None;
        p.DepartmentFilter = false;
        p.Category = TCategory::None;
        return p;
    }();
    return profile;
}

TScopeLines BuildScopeCheckLines(const TScopeProfile &profile, const model::TCheckOrder &order, TScopeSources &sources)
{
    return TBuilder(profile, order, sources).Run();
}

} // namespace sale
