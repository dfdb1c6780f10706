/*
 * Works out what stock costs to take out and how much is on hand, from one stock record and the
 * name of the item's cost method. Each of the three figures looks the item up first, then settles
 * on a record: the caller's own, or one fetched through the installed reader and owned by the
 * running call. The cost method's text then decides which part of the record is read: the totals,
 * the variant entries, the batches or the numbered batches. The reader is the only state kept
 * between calls and is guarded by a mutex, so it may be replaced while other threads ask for
 * figures.
 */
#include "params/items/StockFigures.h"

#include "params/items/ItemLookup.h"
#include "params/items/ItemRules.h"
#include "params/retail/ListGetters.h"
#include "params/session/SessionState.h"

#include <cmath>
#include <limits>
#include <mutex>

namespace params {

namespace {

// Guards Reader(), which is touched only while this lock is held. Both are function-local statics,
// so they exist from their first use, even when a reader is installed during static
// initialisation.
std::mutex &ReaderLock()
{
    static std::mutex lock;
    return lock;
}

TStockRecordReader &Reader()
{
    static TStockRecordReader reader;
    return reader;
}

// Amounts this close to zero count as no stock, which absorbs the rounding left over from adding
// and subtracting doubles.
constexpr double kStockAmountZero = 0.00001;
// These three texts are compared with the answer of GetCostMethodName and must equal it byte for
// byte. A method that matches none of them leaves the amounts at 0, and its cost comes from
// GetItemCostPrice.
constexpr const char *kWeightedAverage = "加权平均法";
constexpr const char *kFirstInFirstOut = "先进先出法";
constexpr const char *kByBatch = "手工指定";

bool IsKnownStorehouse(int storehouseNum)
{
    // The shared pointer is held for the whole loop, so the entries stay alive while they are
    // compared. Without a list no storehouse is known, and the amount functions then answer 0.
    const auto storehouses = GetStorehouses();
    for (int i = 0; storehouses && i < storehouses->Count(); ++i)
        if (const model::TStorehouse *s = storehouses->GetItems(i);
            s && s->StorehouseNum == storehouseNum)
            return true;
    return false;
}

//! InventoryMoney / InventoryAmount, or the default cost price when there is no stock.
double WeightedCost(const model::TPosItem &item, const model::TInventory &record)
{
    // Checked before the division, so an amount of zero or nearly zero never becomes the divisor.
    // A stock of 4 worth 50 gives 12.5.
    if (std::fabs(record.InventoryAmount) <= kStockAmountZero)
        return GetItemCostPriceForBranch(item, CurrentBranch().get());
    return record.InventoryMoney / record.InventoryAmount;
}

//! The sums of amount and assist amount over the entries of the variant in a batch list.
template <class TDetail, class TArray>
TInventoryAbbr
SumOfVariant(const TArray *list, int variantNum, double TDetail::*amount, double TDetail::*assist)
{
    // The member pointers pick the two fields to add, so one loop serves both batch types. A null
    // list or a variant without entries gives 0 for both sums.
    TInventoryAbbr sum;
    for (int i = 0; list && i < list->Count(); ++i)
        if (const TDetail *entry = list->GetItems(i); entry && entry->ItemMatrixNum == variantNum) {
            sum.Amount += entry->*amount;
            sum.AssistAmount += entry->*assist;
        }
    return sum;
}

//! The sums over the first-in-first-out batches of the variant.
TInventoryAbbr SumBatches(const model::TInventory &record, int variantNum)
{
    return SumOfVariant(record.PeekInventoryBatchDetailList(),
                        variantNum,
                        &model::TInventoryBatchDetail::InventoryBatchDetailAmount,
                        &model::TInventoryBatchDetail::InventoryBatchDetailAssistAmount);
}

//! The sums over the numbered batches of the variant.
TInventoryAbbr SumLots(const model::TInventory &record, int variantNum)
{
    return SumOfVariant(record.PeekInventoryLnDetailList(),
                        variantNum,
                        &model::TInventoryLnDetail::InventoryLnDetailAmount,
                        &model::TInventoryLnDetail::InventoryLnDetailAssistAmount);
}

//! The first numbered batch of that batch number and variant; null when none.
const model::TInventoryLnDetail *
FindLot(const model::TInventory &record, const std::string &batchNumber, int variantNum)
{
    if (const model::TInventoryLnDetailArray *lots = record.PeekInventoryLnDetailList())
        for (int i = 0; i < lots->Count(); ++i)
            if (const model::TInventoryLnDetail *l = lots->GetItems(i);
                l && l->InventoryLnDetailLotNumber == batchNumber && l->ItemMatrixNum == variantNum)
                return l;
    return nullptr;
}

//! The last variant entry of that number; null when none.
const model::TInventoryMatrix *FindLastVariant(const model::TInventory &record, int variantNum)
{
    // A match replaces the one before it and the scan goes on, so duplicate entries are not added
    // together, unlike the batches in SumOfVariant.
    const model::TInventoryMatrix *last = nullptr;
    if (const model::TInventoryMatrixArray *variants = record.PeekInventoryMatrixArray())
        for (int i = 0; i < variants->Count(); ++i)
            if (const model::TInventoryMatrix *v = variants->GetItems(i);
                v && v->ItemMatrixNum == variantNum)
                last = v;
    return last;
}

//! The record's totals.
TInventoryAbbr Totals(const model::TInventory &record)
{
    // The values are matched by position to Amount and AssistAmount, so their order here depends
    // on the field order in TInventoryAbbr.
    return {record.InventoryAmount, record.InventoryAssistAmount};
}

} // namespace

void SetStockRecordReader(TStockRecordReader reader)
{
    std::lock_guard lock(ReaderLock());
    Reader() = std::move(reader);
}

std::unique_ptr<model::TInventory>
ReadStockRecordWhenMissing(const model::TInventory *given, int storehouseNum, int itemNum)
{
    if (given || Session().IsLocalDataMode())
        return nullptr;
    // The reader is copied under the lock and called after its release. A slow read therefore does
    // not hold up SetStockRecordReader, and a reader that installs another one does not deadlock.
    TStockRecordReader reader;
    {
        std::lock_guard lock(ReaderLock());
        reader = Reader();
    }
    return reader ? reader(storehouseNum, itemNum) : nullptr;
}

double GetItemCostPriceByQuantity(int storehouseNum,
                                  int itemNum,
                                  int variantNum,
                                  const model::TInventory *record,
                                  const std::string &batchNumber,
                                  double quantity)
{
    TPosItemPtr item = FindPosItemByNum(itemNum);
    // Decided before any record is read, so GetItemCostPrice receives the caller's record exactly
    // as given, null included. An unknown item takes this way too.
    if (!item || item->ItemType == 4 || item->ItemType == 5 || item->ItemType == 8
        || GetCostMethodName(item->ItemCostMode) != kFirstInFirstOut)
        return GetItemCostPrice(storehouseNum, itemNum, batchNumber, record);
    // Owns the fetched record until the function returns, because `record` is pointed at it below.
    // With a caller's record it stays null and nothing is read.
    const std::unique_ptr<model::TInventory> read = ReadStockRecordWhenMissing(record, storehouseNum, itemNum);
    if (read)
        record = read.get();
    // On local data the answer is 0 even when the caller gave a record.
    if (Session().IsLocalDataMode() || !record)
        return 0;
    // Keeps the division at the end away from zero. The figure covers the whole record, whatever
    // variant was asked for.
    if (std::fabs(quantity) < kStockAmountZero)
        return WeightedCost(*item, *record);

    // The batches are only read: what a batch gives up is counted in `remaining`.
    double remaining = quantity;
    double cost = 0;
    if (const model::TInventoryBatchDetailArray *batches = record->PeekInventoryBatchDetailList())
        for (int i = 0; i < batches->Count() && remaining != 0; ++i) {
            const model::TInventoryBatchDetail *batch = batches->GetItems(i);
            // Other variants' batches and practically empty ones are passed over without touching
            // the remainder.
            if (!batch || batch->ItemMatrixNum != variantNum
                || std::fabs(batch->InventoryBatchDetailAmount) < kStockAmountZero)
                continue;
            if (batch->InventoryBatchDetailAmount >= remaining) {
                cost += remaining * batch->InventoryBatchDetailCostPrice;
                // Set to exactly 0 rather than subtracted, since the loop condition compares with
                // 0 exactly and would not stop on a rounding remainder.
                remaining = 0;
            } else {
                cost += batch->InventoryBatchDetailAmount * batch->InventoryBatchDetailCostPrice;
                remaining -= batch->InventoryBatchDetailAmount;
            }
        }
    // Divides by the full quantity, not by the part the batches covered: 5 wanted with only 3 in
    // stock at 10 gives 30 / 5 = 6.
    return cost / quantity;
}

std::unique_ptr<TInventoryAbbr> GetItemInventoryAbbr(int storehouseNum,
                                                     int itemNum,
                                                     int variantNum,
                                                     const model::TInventory *record,
                                                     const std::string &batchNumber)
{
    // Every return hands out this object, so the caller gets zeros rather than null when nothing
    // is found.
    auto abbr = std::make_unique<TInventoryAbbr>();
    TPosItemPtr item = FindPosItemByNum(itemNum);
    if (!item || !IsKnownStorehouse(storehouseNum))
        return abbr;
    const std::unique_ptr<model::TInventory> read = ReadStockRecordWhenMissing(record, storehouseNum, itemNum);
    if (read)
        record = read.get();
    if (!record)
        return abbr;
    // Unlike the cost by quantity, a record given by the caller is used here even on local data.
    const std::string method = GetCostMethodName(item->ItemCostMode);
    if (method == kWeightedAverage) {
        if (variantNum == 0)
            *abbr = Totals(*record);
        else if (const model::TInventoryMatrix *v = FindLastVariant(*record, variantNum))
            *abbr = {v->InventoryMatrixAmount, v->InventoryMatrixAssistAmount};
    } else if (method == kFirstInFirstOut) {
        *abbr = variantNum == 0 ? Totals(*record) : SumBatches(*record, variantNum);
    } else if (method == kByBatch) {
        // The look-up comes first even for an empty batch number, so a batch stored without a
        // number answers before the totals do. A given number that matches no batch leaves both
        // figures at 0.
        if (const model::TInventoryLnDetail *lot = FindLot(*record, batchNumber, variantNum))
            *abbr = {lot->InventoryLnDetailAmount, lot->InventoryLnDetailAssistAmount};
        else if (batchNumber.empty())
            *abbr = variantNum == 0 ? Totals(*record) : SumLots(*record, variantNum);
    }
    return abbr;
}

double GetItemInventoryAmount(int storehouseNum,
                              int itemNum,
                              int variantNum,
                              bool forced,
                              const std::string &unitName,
                              const model::TInventory *record,
                              const std::string &batchNumber)
{
    // Answered before the look-ups, so an unknown item or storehouse gets this figure too. With
    // `forced` on local data only the caller's own record can supply an amount, as none is fetched
    // then.
    if (Session().IsLocalDataMode() && !forced)
        return std::numeric_limits<std::int32_t>::max();
    TPosItemPtr item = FindPosItemByNum(itemNum);
    if (!item || !IsKnownStorehouse(storehouseNum))
        return 0;
    const std::unique_ptr<model::TInventory> read = ReadStockRecordWhenMissing(record, storehouseNum, itemNum);
    if (read)
        record = read.get();
    if (!record)
        return 0;
    double amount = 0;
    const std::string method = GetCostMethodName(item->ItemCostMode);
    if (method == kWeightedAverage) {
        if (variantNum == 0)
            amount = record->InventoryAmount;
        else if (const model::TInventoryMatrix *v = FindLastVariant(*record, variantNum))
            amount = v->InventoryMatrixAmount;
    } else if (method == kFirstInFirstOut) {
        amount = variantNum == 0 ? record->InventoryAmount : SumBatches(*record, variantNum).Amount;
    } else if (method == kByBatch) {
        // A given batch number is answered from its batch alone and stays 0 without a match. An
        // empty one goes straight to the totals or the variant's sum.
        if (!batchNumber.empty()) {
            if (const model::TInventoryLnDetail *lot = FindLot(*record, batchNumber, variantNum))
                amount = lot->InventoryLnDetailAmount;
        } else {
            amount =
                variantNum == 0 ? record->InventoryAmount : SumLots(*record, variantNum).Amount;
        }
    }
    // The amount so far is in the record's own unit, and an empty unit name keeps it so. With 24
    // on hand and a rate of 12 the answer is 2. The rate is tested first because it is the
    // divisor.
    if (!unitName.empty()) {
        const double rate = GetItemUnitRate(*item, unitName);
        if (std::fabs(rate) <= 0.001)
            return 0;
        amount /= rate;
    }
    return amount;
}

} // namespace params
