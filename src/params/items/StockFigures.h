// Stock figures of an item in a storehouse from its stock record: the cost per unit of taking a
// quantity out (first in first out over the batches), and the amount and assist amount on hand
// by the item's cost method. The caller gives the record it has (the business server's stock
// read comes with the stock screens); a missing record means no record at hand. The caller's
// record is never changed.
#pragma once

#include "model/items.h"

#include <functional>
#include <memory>
#include <string>

namespace params {

//! An item's stock on hand; both figures 0 when new. The caller owns it.
struct TInventoryAbbr
{
    double Amount = 0;
    double AssistAmount = 0;
};

//! Reads the server's stock record of an item in a storehouse (null: it has none); may raise.
using TStockRecordReader = std::function<std::unique_ptr<model::TInventory>(int storehouseNum, int itemNum)>;
//! Set by the shell. The cost and amount functions below and GetItemCostPrice read the record
//! through it when their caller gives none and the till is not on its own data; its failures
//! pass to their callers. Empty (the default): no record is read.
void SetStockRecordReader(TStockRecordReader reader);
//! The record the reader gives for a caller that gave none; null when one was given, while the
//! till works on its own data, or without a reader.
std::unique_ptr<model::TInventory>
ReadStockRecordWhenMissing(const model::TInventory *given, int storehouseNum, int itemNum);

//! The cost per unit of taking `quantity` out of stock. Kits (4), types 5 and 8 and every cost
//! method but "先进先出法" are GetItemCostPrice's answer. First in first out: 0 while the till
//! works on its own data or without a record; a quantity of 0 gives the weighted figure (the
//! default cost price for no stock); otherwise the variant's batches (those under 0.00001
//! skipped) are taken in order and the total cost divided by the quantity. A quantity the
//! batches do not cover adds no cost.
double GetItemCostPriceByQuantity(int storehouseNum,
                                  int itemNum,
                                  int variantNum,
                                  const model::TInventory *record,
                                  const std::string &batchNumber,
                                  double quantity);

//! Amount and assist amount on hand by the cost method (variant 0 and an empty batch number
//! mean none given); both 0 unless the item and the storehouse are known and a record is given.
std::unique_ptr<TInventoryAbbr> GetItemInventoryAbbr(int storehouseNum,
                                                     int itemNum,
                                                     int variantNum,
                                                     const model::TInventory *record,
                                                     const std::string &batchNumber);

//! The amount on hand: 2147483647 while the till works on its own data unless forced; 0 unless
//! the item and the storehouse are known and a record is given; else by the cost method, and in
//! the given unit (divided by its rate; 0 for a rate of 0.001 or less).
double GetItemInventoryAmount(int storehouseNum,
                              int itemNum,
                              int variantNum,
                              bool forced,
                              const std::string &unitName,
                              const model::TInventory *record,
                              const std::string &batchNumber);

} // namespace params
