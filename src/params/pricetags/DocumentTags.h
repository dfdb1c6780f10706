// The tags of a document: a promotion's special prices and a price adjustment's new prices.
// Each tag carries the document's values under the Map* names the templates read; the rest of
// a tag shows the item's current data.
#pragma once

#include "model/items.h"
#include "model/promotions.h"
#include "params/pricetags/PosItemEx.h"
#include "params/pricetags/PriceTagExtras.h"

namespace params {

//! One tag per detail line in order (cancelled lines, unknown items and items without the
//! price-tag flag left out); a made-to-order kit's components follow it once per item number
//! with the kit line's special price. Completed with the servers' texts (their failure raises).
TPosItemExList BuildPromotionTagItems(const model::TPolicyPromotion &promotion,
                                      const TPriceTagServers &servers = {});

//! One tag per detail line of a flagged item; a head-office document of branch 99 leaves out
//! the items this branch sells at its own store-matrix price. Completed as above.
TPosItemExList BuildAdjustmentTagItems(const model::TPriceAdjustment &adjustment,
                                       bool headquartersDocument,
                                       const TPriceTagServers &servers = {});

//! The branch sells the item at its own store-matrix price (its own prices switched on and the
//! item's branch record with an enabled regular price above 0.001).
bool SoldAtOwnMatrixPrice(int itemNum);
//! A head-office document (of branch 99) leaves the item out at another branch that sells it
//! at its own price: the head office does not set that branch's prices.
bool LeftOutOfHeadOfficeDocument(int documentBranchNum, int itemNum);

} // namespace params
