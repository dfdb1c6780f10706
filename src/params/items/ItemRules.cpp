/*
 * Holds the rules on a single item that the look-ups, prices and stock checks build on: barcode
 * matching, units, grades, sale stops, stock needs and cost. Most methods read just the item
 * passed in; those that depend on the branch or on kit components go through the session, the
 * cached lists or FindPosItemByNum. The two inventory check answers are shared process-wide and
 * kept until they are reset or worked out again. Cost runs from GetItemCostPrice to
 * GetItemCostPriceOf, which calls back once per kit component.
 */
#include "params/items/ItemRules.h"

#include "params/items/ItemCache.h"

#include "config/PosConfig.h"
#include "core/Codec.h"
#include "core/FormatFloat.h"
#include "core/RetailRules.h"
#include "params/items/BranchItemAttributes.h"
#include "params/items/ItemLookup.h"
#include "params/items/StockFigures.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"
#include "params/sources/ParamSources.h"
#include "services/positem.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace params {

namespace {

// Amounts this close to zero, on either side, are not used as a divisor when a cost is worked out.
constexpr double kAmountZero = 0.00001;

//! Step one of the stock rule, for one item.
bool OneItemNeedsStock(const model::TPosItem &item)
{
    bool needs = !item.ItemSaleNoStore;
    ISessionState &session = Session();
    // Branch 99 goes by the item's own flag and has no branch setting looked up.
    if (session.BranchNum() == 99)
        return needs;
    // The branch's setting overrides the item's flag in both directions: 1 demands stock, 2 waives
    // it, and any other value leaves the flag in force.
    if (auto matrix = FindStoreMatrix(session.BookCode(), session.BranchNum(), item.ItemNum)) {
        if (matrix->StoreMatrixSaleNoStoreItem == 1)
            needs = true;
        else if (matrix->StoreMatrixSaleNoStoreItem == 2)
            needs = false;
    }
    return needs;
}

// The branch's two stock-check answers of this run: -1 not asked yet.
std::atomic<int> g_checksInventory{-1};
std::atomic<int> g_checksInventoryCount{-1};

double DefaultCostPrice(const model::TPosItem &item)
{
    // The temporary shared pointer lives until the call has returned, so the plain pointer is
    // valid throughout it.
    return GetItemCostPriceForBranch(item, CurrentBranch().get());
}

//! The answer kept in memo, or the item service's answer to ask, kept once it came.
bool AskOncePerRun(std::atomic<int> &memo,
                   bool (services::IPOSItemService::*ask)(const std::string &, std::int32_t))
{
    // The memo does not record which book or branch it was asked for, so it has to be reset when
    // either changes. There is no lock: two threads that both read -1 both ask, and the later
    // store stands. If the call throws, the memo stays at -1 and the next caller asks again.
    const int known = memo.load();
    if (known >= 0)
        return known > 0;
    ISessionState &session = Session();
    const bool answer =
        (*session.Sources().PosItemService().*ask)(session.BookCode(), session.BranchNum());
    memo.store(answer ? 1 : 0);
    return answer;
}

} // namespace

std::shared_ptr<model::TBranch> CurrentBranch()
{
    TCachedLists *lists = Session().CachedLists();
    return lists ? lists->GetCurrentBranch() : nullptr;
}

// Returns a pointer into the item's own grade list, valid no longer than the item; the first grade
// of a number wins.
const model::TPosItemGrade *FindItemGrade(const model::TPosItem &item, std::int64_t gradeNum)
{
    if (const model::TPosItemGradeArray *grades = item.PeekPosItemGradeList())
        for (int i = 0; i < grades->Count(); ++i)
            if (const model::TPosItemGrade *g = grades->GetItems(i); g && g->ItemGradeNum == gradeNum)
                return g;
    return nullptr;
}

// Changes just the bytes a to z, independent of the locale, so the bytes of Chinese text in UTF-8
// pass through unharmed.
std::string UpperAscii(std::string_view text)
{
    std::string upper(text);
    for (char &c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

bool ItemHasBarcode(const std::string &code, const model::TPosItem &item, bool exact)
{
    const model::TItemBarArray *bars = item.PeekItemBarList();
    if (!bars)
        return false;
    const std::string upper = UpperAscii(code);
    for (int i = 0; i < bars->Count(); ++i) {
        const model::TItemBar *bar = bars->GetItems(i);
        if (!bar)
            continue;
        const std::string &stored = bar->ItemBarCode;
        if (stored == upper)
            return true;
        // The loose match also accepts the last six characters, or the whole barcode if it is no
        // longer than that: "567890" finds "6901234567890".
        if (!exact) {
            const std::string tail = stored.size() > 6 ? stored.substr(stored.size() - 6) : stored;
            if (tail == code)
                return true;
        }
    }
    return false;
}

std::string GetItemFirstBarcode(const model::TPosItem &item)
{
    const model::TItemBarArray *bars = item.PeekItemBarList();
    // When the first entry is missing, later barcodes are not tried; the item's own barcode field
    // answers instead.
    if (bars && bars->Count() > 0 && bars->GetItems(0))
        return bars->GetItems(0)->ItemBarCode;
    return item.ItemBarcode;
}

std::string GetItemDisplayCode(const model::TPosItem &item)
{
    const std::string first = GetItemFirstBarcode(item);
    if (first.empty())
        return {};
    // Tests for a leading "69": "6901234567890" shows the item code, while "2100001" is shown
    // itself. An item without a barcode shows nothing, not its code.
    return first.rfind("69", 0) == 0 ? item.ItemCode : first;
}

// Code, name and pinyin match on any part of the text, barcodes only as a whole or by their last
// six characters. An empty text matches every item, as it is found in any string.
bool ItemMatchesSearchText(const std::string &text, const model::TPosItem &item)
{
    const std::string upper = UpperAscii(text);
    return UpperAscii(item.ItemCode).find(upper) != std::string::npos
           || UpperAscii(item.ItemName).find(upper) != std::string::npos
           || ItemHasBarcode(text, item, false)
           || UpperAscii(item.StoreItemPinyin).find(upper) != std::string::npos;
}

// The order decides when several units share a name: the item's basic unit comes first, with rate
// 1. A result of 0 means the unit is unknown, so a caller must test for it before dividing.
double GetItemUnitRate(const model::TPosItem &item, const std::string &unitName)
{
    if (unitName == item.ItemUnit)
        return 1;
    if (unitName == item.ItemPurchaseUnit)
        return item.ItemPurchaseRate;
    if (unitName == item.ItemInventoryUnit)
        return item.ItemInventoryRate;
    if (unitName == item.ItemTransferUnit)
        return item.ItemTransferRate;
    if (unitName == item.ItemWholesaleUnit)
        return item.ItemWholesaleRate;
    if (!core::TrimControl(unitName).empty() && unitName == item.ItemAssistUnit)
        return item.ItemAssistRate;
    return 0;
}

// Breaks the quantity down from the largest unit to the basic one. With rates 12 and 6, 31 becomes
// 2 of the first (7 left), 1 of the second (1 left) and 1 basic unit. A zero quantity gives an
// empty text.
std::string FormatQuantityInUnits(const model::TPosItem &item, double quantity)
{
    struct TUnit
    {
        std::string Name;
        double Rate;
    };
    std::vector<TUnit> units;
    // Units without a usable rate are left out; a zero rate would otherwise end up as a divisor
    // below.
    for (const TUnit &unit : {TUnit{item.ItemInventoryUnit, item.ItemInventoryRate},
                              TUnit{item.ItemPurchaseUnit, item.ItemPurchaseRate},
                              TUnit{item.ItemWholesaleUnit, item.ItemWholesaleRate},
                              TUnit{item.ItemTransferUnit, item.ItemTransferRate}})
        if (unit.Rate >= 0.01)
            units.push_back(unit);
    // Stable, so that of two units with the same rate the one listed first above takes the whole
    // pieces.
    std::stable_sort(units.begin(), units.end(), [](const TUnit &a, const TUnit &b) {
        return a.Rate > b.Rate;
    });
    // Added after sorting because the basic unit must be last: it alone prints the remainder with
    // decimals.
    units.push_back({item.ItemUnit, 1});

    std::string text = quantity < 0 ? "-" : "";
    // The sign is written once in front, and the breakdown works on the absolute value.
    double remainder = std::fabs(quantity);
    for (std::size_t i = 0; i < units.size(); ++i) {
        const bool last = i + 1 == units.size();
        const TUnit &unit = units[i];
        if (remainder - unit.Rate <= -0.001) {
            if (last && remainder > 0.001)
                text += core::FormatFloat("#,##0.##", remainder) + unit.Name;
            continue;
        }
        if (last) {
            text += core::FormatFloat("#,##0.##", remainder) + unit.Name;
            continue;
        }
        const double whole = std::trunc(remainder / unit.Rate);
        text += std::to_string(static_cast<long long>(whole)) + unit.Name;
        remainder -= whole * unit.Rate;
    }
    // A negative quantity too small to print leaves a lone minus sign, which is dropped.
    return text == "-" ? std::string() : text;
}

std::string GetItemUnitName(const model::TPosItem &item)
{
    // The result is for display. GetItemUnitRate compares with the stored unit, so the replaced
    // text should not be passed to it.
    if (item.ItemUnit == "斤" && Session().PosConfig()->PosOption.ShowJinUnit > 0)
        return "500g";
    return item.ItemUnit;
}

std::int64_t GetDefaultGradeNum(const model::TPosItem &item)
{
    if (!core::IsGradedItemType(item.ItemType))
        return 0;
    const model::TPosItemGradeArray *grades = item.PeekPosItemGradeList();
    if (!grades)
        return 0;
    const model::TPosItemGrade *taken = nullptr;
    for (int i = 0; i < grades->Count(); ++i) {
        const model::TPosItemGrade *grade = grades->GetItems(i);
        if (!grade)
            continue;
        // A smaller grade type replaces the one taken and an equal one does not: of types 3, 1 and
        // 1 the second grade is the default.
        if (!taken || taken->ItemGradeType == 0 || grade->ItemGradeType < taken->ItemGradeType)
            taken = grade;
    }
    return taken ? taken->ItemGradeNum : 0;
}

bool PosItemListContains(const model::TPosItemArray *items, int itemNum)
{
    if (!items)
        return false;
    for (int i = 0; i < items->Count(); ++i)
        if (const model::TPosItem *item = items->GetItems(i); item && item->ItemNum == itemNum)
            return true;
    return false;
}

bool PosItemListContainsGrade(const model::TPosItemArray *items, int itemNum, std::int64_t gradeNum)
{
    if (!items)
        return false;
    for (int i = 0; i < items->Count(); ++i) {
        const model::TPosItem *item = items->GetItems(i);
        if (!item || item->ItemNum != itemNum)
            continue;
        const model::TPosItemGradeArray *grades = item->PeekPosItemGradeList();
        // An item without grades counts as present for any grade number. If the grade is not
        // found, the walk goes on, since the same item may be listed again.
        if (!grades || grades->Count() == 0 || FindItemGrade(*item, gradeNum))
            return true;
    }
    return false;
}

// The branch's record decides first, then the grade, then the item. State 0 uses the branch's
// flag, 1 stops the sale, 3 passes the decision on to the grade, and any other state keeps the
// grade on sale.
bool IsGradeSaleCeased(const model::TPosItem &item,
                       const model::TPosItemGrade &grade,
                       const model::TBranchItemGrade *branchGrade)
{
    if (branchGrade) {
        switch (branchGrade->ItemGradeSaleCeaseState) {
        case 0:
            return branchGrade->ItemGradeSaleCeaseFlag;
        case 1:
            return true;
        case 3:
            break;
        default:
            return false;
        }
    }
    if (grade.ItemGradeSaleCaseFlag == 1)
        return true;
    // Flag 0 on the grade hands the decision to the item; values other than 0 and 1 mean the sale
    // goes on.
    if (grade.ItemGradeSaleCaseFlag == 0)
        return item.ItemSaleCeaseFlag;
    return false;
}

// A type 4 kit needs stock as soon as one of its components does; without kit lines it needs none.
// A component that is itself a kit is judged by its own flag and not opened further, and one that
// cannot be found is passed over.
bool ItemNeedsStockToSell(const model::TPosItem &item)
{
    if (item.ItemType != 4)
        return OneItemNeedsStock(item);
    const model::TPosItemKitArray *kits = item.PeekPOSItemKitList();
    if (!kits)
        return false;
    for (int i = 0; i < kits->Count(); ++i) {
        const model::TPosItemKit *line = kits->GetItems(i);
        if (!line)
            continue;
        if (TPosItemPtr component = FindPosItemByNum(line->KitItemNum);
            component && OneItemNeedsStock(*component))
            return true;
    }
    return false;
}

bool BranchChecksInventory()
{
    // While the item cache is being filled and no answer is known, the check is assumed to apply.
    // This answer is not stored, so a later call still asks the service.
    if (g_checksInventory.load() < 0 && ItemCacheFilling())
        return true;
    return AskOncePerRun(g_checksInventory, &services::IPOSItemService::CheckInventory);
}

void WorkOutBranchInventoryChecks()
{
    ISessionState &session = Session();
    const auto service = session.Sources().PosItemService();
    // Both answers are fetched before either is stored, so a call that throws leaves the former
    // pair in place. Unlike AskOncePerRun, this asks even when answers are already kept.
    const bool checks = service->CheckInventory(session.BookCode(), session.BranchNum());
    const bool counts = service->CheckInventoryCount(session.BookCode(), session.BranchNum());
    g_checksInventory.store(checks ? 1 : 0);
    g_checksInventoryCount.store(counts ? 1 : 0);
}

bool BranchChecksInventoryCount()
{
    return AskOncePerRun(g_checksInventoryCount, &services::IPOSItemService::CheckInventoryCount);
}

void ResetBranchInventoryChecks()
{
    // With -1 back in place, the next question goes to the service again.
    g_checksInventory.store(-1);
    g_checksInventoryCount.store(-1);
}

std::string GetCostMethodName(const std::string &method, int branchNum)
{
    return std::string(CostMethodNameOf(method, branchNum));
}

// The view may point into method, so the caller's string must outlive it; GetCostMethodName
// returns a copy instead. Only the centrally specified method depends on the branch, where 0 means
// the till's own.
std::string_view CostMethodNameOf(const std::string &method, int branchNum)
{
    if (method != "中心手工指定")
        return method;
    if (branchNum == 0)
        branchNum = Session().BranchNum();
    return branchNum == 99 ? "手工指定" : "加权平均法";
}

double GetItemCostPriceForBranch(const model::TPosItem &item, const model::TBranch *branch)
{
    // A franchise branch (加盟) other than 99 pays the transfer price. With no branch known, the
    // item's cost price applies.
    if (branch && branch->BranchNum != 99 && branch->BranchType == "加盟")
        return item.ItemTransferPrice;
    return item.ItemCostPrice;
}

double GetItemCostPrice(int storehouseNum,
                        int itemNum,
                        const std::string &batchNumber,
                        const model::TInventory *record)
{
    TPosItemPtr item = FindPosItemByNum(itemNum);
    return item ? GetItemCostPriceOf(*item, storehouseNum, batchNumber, record) : 0;
}

// Kits add up their components, types 5 and 8 use the default cost, and the rest is worked out
// from the stock record by the item's cost method.
double GetItemCostPriceOf(const model::TPosItem &item,
                          int storehouseNum,
                          const std::string &batchNumber,
                          const model::TInventory *record)
{
    if (item.ItemType == 4) {
        double sum = 0;
        if (const model::TPosItemKitArray *kits = item.PeekPOSItemKitList())
            for (int i = 0; i < kits->Count(); ++i) {
                const model::TPosItemKit *line = kits->GetItems(i);
                if (!line)
                    continue;
                TPosItemPtr component = FindPosItemByNum(line->KitItemNum);
                // Two pieces at 3.5 and one at 4 make 11. Kits inside a kit add nothing, which
                // also keeps the recursion one level deep. The caller's record and batch belong to
                // the kit, so they are not handed on to the component.
                if (component && component->ItemType != 4)
                    sum += GetItemCostPrice(storehouseNum, line->KitItemNum, {}, nullptr)
                           * line->PosItemKitAmount;
            }
        return sum;
    }
    if (item.ItemType == 5 || item.ItemType == 8)
        return DefaultCostPrice(item);
    // Without a record from the caller, the server's record when the till is online.
    const std::unique_ptr<model::TInventory> read = ReadStockRecordWhenMissing(record, storehouseNum, item.ItemNum);
    // The local pointer owns the record read here until the method returns; record merely points
    // at it.
    if (read)
        record = read.get();
    if (!record)
        return DefaultCostPrice(item);

    const std::string_view method = CostMethodNameOf(item.ItemCostMode);
    if (method == "加权平均法") {
        // Money 120 over amount 40 gives 3; with no amount to divide by, the default cost stands
        // in.
        if (std::fabs(record->InventoryAmount) <= kAmountZero)
            return DefaultCostPrice(item);
        return record->InventoryMoney / record->InventoryAmount;
    }
    if (method == "先进先出法") {
        const model::TInventoryBatchDetailArray *batches = record->PeekInventoryBatchDetailList();
        // Uses the price of the last batch in the list. Without batches it falls back to the
        // average, and here an amount near zero gives 0, not the default cost.
        if (batches && batches->Count() > 0 && batches->GetItems(batches->Count() - 1))
            return batches->GetItems(batches->Count() - 1)->InventoryBatchDetailCostPrice;
        if (std::fabs(record->InventoryAmount) <= kAmountZero)
            return 0;
        return record->InventoryMoney / record->InventoryAmount;
    }
    // If several lots carry the batch number, the last one sets the cost; if none does, the cost
    // is 0.
    if (method == "手工指定") {
        double cost = 0;
        if (const model::TInventoryLnDetailArray *lots = record->PeekInventoryLnDetailList())
            for (int i = 0; i < lots->Count(); ++i)
                if (const model::TInventoryLnDetail *lot = lots->GetItems(i);
                    lot && lot->InventoryLnDetailLotNumber == batchNumber)
                    cost = lot->InventoryLnDetailCostPrice;
        return cost;
    }
    // A cost method not handled above yields 0.
    return 0;
}

} // namespace params
