// Cost per unit and stock on hand from a stock record built in the test, by the item's cost
// method: first in first out over the batches, the weighted figure, batches by number, variants
// and units, and the till working on its own data.
#include "params/items/StockFigures.h"

#include "TillFixture.h"
#include "params/items/ItemRules.h"

#include <gtest/gtest.h>

#include <limits>

namespace params {
namespace {

using namespace params::testing;

constexpr int kStorehouse = 1;
// The figure reported when a till works on its own data. An int32 maximum fits a double exactly,
// so it can be compared with EXPECT_EQ.
constexpr double kLocal = std::numeric_limits<std::int32_t>::max();

// One stock record serves every item here. The item's cost method decides which part of it is
// read: the totals, the variant entries, the batches or the numbered lots. The parts hold
// different figures on purpose, so a result shows which one was used.
class StockFiguresTest : public TillTest
{
protected:
    StockFiguresTest()
    {
        model::TPosItemArray items;
        AddCosted(items, 1, "先进先出法");
        AddCosted(items, 2, "加权平均法");
        AddCosted(items, 3, "手工指定");
        AddCosted(items, 4, "中心手工指定"); // weighted average away from head office
        // This item names first in first out as well, but its type is looked at first: taking 4
        // gives its cost price of 4.40, not the 5.50 of the batches.
        AddCosted(items, 5, "先进先出法")->ItemType = 5;
        // A method that matches none of the known ones gives 0 for both cost and amount, with no
        // fallback on the cost price.
        AddCosted(items, 6, "别的方法");
        PutItems(items);
        // The storehouse must be in the cached list. Storehouse 2 is not, and its amounts are 0
        // even with a full record.
        auto storehouses = std::make_unique<model::TStorehouseArray>();
        storehouses->Add()->StorehouseNum = kStorehouse;
        PutList(cachekey::Storehouses, std::move(storehouses));
        state.LocalData = false;

        // The totals agree with the countable batches of variant 0: 2 at 5.00 and 3 at 6.00 make 5
        // pieces worth 28. The weighted figure is 28 / 5 = 5.60.
        record.InventoryAmount = 5;
        record.InventoryMoney = 28;
        record.InventoryAssistAmount = 50;
        // Batches are used up in the order they are added, so moving these lines changes the
        // expected costs.
        AddBatch(0, 2, 5.00, 20);
        // It sits between the two real batches, so taking 4 passes over it. Counting it would
        // shift the cost by a trace, enough to fail the comparison with 5.5.
        AddBatch(0, 0.000001, 100.00, 0); // too small to count
        AddBatch(7, 100, 1.00, 1000);     // another variant
        AddBatch(0, 3, 6.00, 30);
        // Together the two entries would make 5 and 50, the same as the record's totals. Expecting
        // 4 and 40 tells the last entry apart from a sum.
        AddVariant(7, 1, 10);
        AddVariant(7, 4, 40); // the last entry of a variant counts
        AddLot(0, "L1", 1.5, 3.25, 15);
        // Without a batch number the lots of the variant are added up: 2.5 + 1.0 gives 3.5, and 25
        // + 10 gives 35.
        AddLot(7, "L2", 2.5, 4.00, 25);
        AddLot(7, "L3", 1.0, 4.50, 10);
    }

    // Returns the item inside the list, so a caller can still change it before the list is put
    // into the cache.
    static model::TPosItem *AddCosted(model::TPosItemArray &items, int num, const char *method)
    {
        model::TPosItem *item = AddItem(items, num, "S" + std::to_string(num));
        item->ItemCostMode = method;
        // Differs from every batch, lot and weighted figure, so 4.40 in a result can only be the
        // fallback on the cost price.
        item->ItemCostPrice = 4.40;
        item->ItemInventoryUnit = "箱";
        item->ItemInventoryRate = 12;
        item->ItemAssistUnit = "克";
        // Below the smallest rate that is used for dividing. The amount in this unit is 0, not 5 /
        // 0.0005.
        item->ItemAssistRate = 0.0005;
        return item;
    }
    void AddBatch(int variant, double amount, double price, double assist)
    {
        model::TInventoryBatchDetail *b = record.GetInventoryBatchDetailList()->Add();
        b->ItemMatrixNum = variant;
        b->InventoryBatchDetailAmount = amount;
        b->InventoryBatchDetailCostPrice = price;
        b->InventoryBatchDetailAssistAmount = assist;
    }
    void AddVariant(int variant, double amount, double assist)
    {
        model::TInventoryMatrix *v = record.GetInventoryMatrixArray()->Add();
        v->ItemMatrixNum = variant;
        v->InventoryMatrixAmount = amount;
        v->InventoryMatrixAssistAmount = assist;
    }
    void AddLot(int variant, const char *lot, double amount, double price, double assist)
    {
        model::TInventoryLnDetail *l = record.GetInventoryLnDetailList()->Add();
        l->ItemMatrixNum = variant;
        l->InventoryLnDetailLotNumber = lot;
        l->InventoryLnDetailAmount = amount;
        l->InventoryLnDetailCostPrice = price;
        l->InventoryLnDetailAssistAmount = assist;
    }

    model::TInventory record;
};

TEST_F(StockFiguresTest, CostOfTakingAQuantityOut)
{
    // A text dump taken before the calls covers the whole record, so using up batches on the
    // caller's object would show.
    const std::string before = Copy(record)->DumpText();
    struct Case
    {
        const char *what;
        int item;
        int variant;
        const char *batch;
        // First in first out divides what was taken by the quantity asked for. For 4 it is (2 x
        // 5.00 + 2 x 6.00) / 4 = 5.5; for 10 the stock ends after 28.00, and 28 / 10 gives 2.8.
        double quantity;
        double cost;
    } cases[] = {
        {"first in first out, 4 of (2 at 5.00, 3 at 6.00)", 1, 0, "", 4, 5.5},
        {"10 of 5 in stock: the rest adds no cost", 1, 0, "", 10, 2.8},
        {"within the first batch", 1, 0, "", 1.5, 5.0},
        {"the other variant's batches only", 1, 7, "", 50, 1.0},
        {"a quantity of 0: the weighted figure", 1, 0, "", 0, 28.0 / 5},
        {"weighted average ignores the quantity", 2, 0, "", 4, 28.0 / 5},
        {"head office's hand-set cost is weighted at a branch", 4, 0, "", 4, 28.0 / 5},
        {"by batch number", 3, 0, "L2", 4, 4.00},
        {"a batch number not in the record", 3, 0, "B9", 4, 0},
        {"a non-stock item: its cost price", 5, 0, "", 4, 4.40},
        {"no cost method", 6, 0, "", 4, 0},
        {"an unknown item", 99, 0, "", 4, 0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(GetItemCostPriceByQuantity(
                             kStorehouse, c.item, c.variant, &record, c.batch, c.quantity),
                         c.cost)
            << c.what;
    EXPECT_EQ(Copy(record)->DumpText(), before) << "the caller's record is never changed";

    // no stock at all: the weighted figure falls back on the cost price
    model::TInventory empty;
    // A quantity of 0 takes the weighted path, which has the cost price to fall back on. A
    // quantity of 3 stays with first in first out, finds no batch and costs 0.
    EXPECT_DOUBLE_EQ(GetItemCostPriceByQuantity(kStorehouse, 1, 0, &empty, "", 0), 4.40);
    EXPECT_DOUBLE_EQ(GetItemCostPriceByQuantity(kStorehouse, 1, 0, &empty, "", 3), 0);
    // first in first out needs a record, and the business server's figures
    EXPECT_DOUBLE_EQ(GetItemCostPriceByQuantity(kStorehouse, 1, 0, nullptr, "", 4), 0);
    // The record passed next is full, so the 0 comes from this switch alone. It stays on for the
    // weighted item, which still gets its cost price.
    state.LocalData = true;
    EXPECT_DOUBLE_EQ(GetItemCostPriceByQuantity(kStorehouse, 1, 0, &record, "", 4), 0);
    EXPECT_DOUBLE_EQ(GetItemCostPriceByQuantity(kStorehouse, 2, 0, nullptr, "", 4), 4.40)
        << "weighted average without a record: the cost price";
}

TEST_F(StockFiguresTest, AmountOnHandByMethodVariantBatchAndUnit)
{
    struct Case
    {
        const char *what;
        int item;
        int variant;
        const char *batch;
        // The amount is divided by the unit's rate, 5 / 12 for a box. A unit the item lacks gives
        // 0, not the amount in the base unit.
        const char *unit;
        double amount;
        double assist;
    } cases[] = {
        {"weighted: the record's totals", 2, 0, "", "", 5, 50},
        {"weighted: the last entry of the variant", 2, 7, "", "", 4, 40},
        {"weighted: a variant without an entry", 2, 3, "", "", 0, 0},
        {"first in first out: the totals", 1, 0, "", "", 5, 50},
        {"first in first out: the variant's batches", 1, 7, "", "", 100, 1000},
        {"by batch: batch and variant", 3, 7, "L3", "", 1.0, 10},
        {"by batch: the batch under another variant", 3, 0, "L3", "", 0, 0},
        {"by batch: a batch not in the record", 3, 0, "B9", "", 0, 0},
        {"by batch: no batch, the variant's batches", 3, 7, "", "", 3.5, 35},
        {"by batch: neither, the totals", 3, 0, "", "", 5, 50},
        {"no cost method", 6, 0, "", "", 0, 0},
        {"an unknown item", 99, 0, "", "", 0, 0},
        {"in boxes of 12", 2, 0, "", "箱", 5.0 / 12, 50},
        {"in the base unit", 2, 0, "", "个", 5, 50},
        {"in a unit of rate 0.001 or less", 2, 0, "", "克", 0, 50},
        {"in a unit the item does not have", 2, 0, "", "吨", 0, 50},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(
            GetItemInventoryAmount(kStorehouse, c.item, c.variant, false, c.unit, &record, c.batch),
            c.amount);
        // The call below has no unit to pass and would return the undivided amount. The assist
        // figures of the rows with a unit are therefore not compared.
        if (*c.unit)
            continue;
        const auto abbr = GetItemInventoryAbbr(kStorehouse, c.item, c.variant, &record, c.batch);
        // Even an unknown item gets an object holding zeros, not null.
        ASSERT_NE(abbr, nullptr);
        EXPECT_DOUBLE_EQ(abbr->Amount, c.amount);
        EXPECT_DOUBLE_EQ(abbr->AssistAmount, c.assist);
    }

    // nothing known without the storehouse or a record
    EXPECT_EQ(GetItemInventoryAmount(2, 2, 0, false, "", &record, ""), 0);
    EXPECT_EQ(GetItemInventoryAmount(kStorehouse, 2, 0, false, "", nullptr, ""), 0);
    EXPECT_EQ(GetItemInventoryAbbr(2, 2, 0, &record, "")->Amount, 0);
    EXPECT_EQ(GetItemInventoryAbbr(kStorehouse, 2, 0, nullptr, "")->AssistAmount, 0);

    // a till working on its own data has no stock figures unless forced
    state.LocalData = true;
    // The local figure comes before any look-up or unit: the next line gets it undivided for an
    // unknown item, in boxes and without a record.
    EXPECT_EQ(GetItemInventoryAmount(kStorehouse, 2, 0, false, "", &record, ""), kLocal);
    EXPECT_EQ(GetItemInventoryAmount(kStorehouse, 99, 0, false, "箱", nullptr, ""), kLocal);
    // The fourth argument forces the real figures, so the record is read and the box rate applies
    // again.
    EXPECT_DOUBLE_EQ(GetItemInventoryAmount(kStorehouse, 2, 0, true, "箱", &record, ""), 5.0 / 12);
}

} // namespace
} // namespace params
