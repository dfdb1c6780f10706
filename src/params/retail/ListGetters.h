// The cached master-data and promotion lists of the till: each is read under its key and
// loaded from its service on a miss, cached as the service returns it (see cache/ParamCache.h).
// A service error passes through and caches nothing.
#pragma once

#include "model/cards.h"
#include "model/itemdata.h"
#include "model/items.h"
#include "model/organisation.h"
#include "model/promotions.h"
#include "model/sales.h"
#include "model/settings.h"

#include <memory>
#include <string>

namespace params {

std::shared_ptr<const model::TPosItemCategoryArray> GetPosItemCategories();
std::shared_ptr<const model::TPosItemMatrixArray> GetPosItemMatrices();
std::shared_ptr<const model::TLimitPolicyBarcodeArray> GetLimitPolicyBarcodes();
//! The POS machines of the till's branch.
std::shared_ptr<const model::TPosMachineArray> GetBranchPosMachines();
//! The first POS machine of the branch with that terminal id; null when none (or no list).
std::shared_ptr<const model::TPosMachine> FindPosMachineByTerminalId(const std::string &terminalId);
std::shared_ptr<const model::TStorehouseArray> GetStorehouses();
std::shared_ptr<const model::TBranchStorehouseArray> GetBranchStorehouseLinks();
//! The cached storehouse of that number; null when unknown.
const model::TStorehouse *FindStorehouseByNum(int storehouseNum);
//! The branch owning the storehouse through the first branch link naming it; in a tenant with
//! no links at all, the till's own branch for a usable storehouse. Null when none (or the
//! branch is not cached).
const model::TBranch *FindStorehouseBranch(int storehouseNum);
//! The storehouse's name; "未知仓库" when unknown.
std::string GetStorehouseName(int storehouseNum);
//! Copies of the active, not deleted storehouses linked to the branch; all of them when the
//! tenant has no links at all (a branch without links of its own then has none). The caller
//! owns the array.
std::unique_ptr<model::TStorehouseArray> GetBranchStorehouses(const std::string &bookCode, int branchNum);
//! Copies of every active, not deleted storehouse; the caller owns the array.
std::unique_ptr<model::TStorehouseArray> GetActiveStorehouses();
std::shared_ptr<const model::TSaleModeArray> GetSaleModes();
//! The cached sale mode of that name (the first); null when none.
std::shared_ptr<const model::TSaleMode> FindSaleModeByName(const std::string &name);
//! The agreed price record of the client and item at the till's branch, through the local
//! agreed-price service; null when none is stored. A service error passes through.
std::unique_ptr<model::TStoreItemClient> FindStoreItemClient(const std::string &clientFid, int itemNum);

// The promotions valid at the till's branch.
std::shared_ptr<const model::TPolicyPromotionQuantityArray> GetQuantityPromotions();
std::shared_ptr<const model::TPolicyPromotionMoneyArray> GetMoneyPromotions();
std::shared_ptr<const model::TPolicyPresentArray> GetPresentPromotions();
std::shared_ptr<const model::TPolicyPackageArray> GetPackagePromotions();
std::shared_ptr<const model::TPointPolicyArray> GetPointPolicies();
std::shared_ptr<const model::TDiscountCodeArray> GetDiscountCodes();
std::shared_ptr<const model::TPolicyDiscountArray> GetPolicyDiscounts();
std::shared_ptr<const model::TPolicyTimeslotArray> GetTimeslotPromotions();
std::shared_ptr<const model::TPointOrderArray> GetPointExchangeActivities();

//! The graded prices of the till's branch.
std::shared_ptr<const model::TBranchItemGradeArray> GetBranchItemGrades();
//! The item attributes of the till's branch ("STORE_MATRIX"), with two log lines on a load.
std::shared_ptr<const model::TStoreMatrixArray> GetCacheStoreMatrix();
//! A copy of GetCacheStoreMatrix with only the records whose own sale setting is on
//! (StoreMatrixSaleEnabled), cached as built: the sale stops of the till's own branch read it.
std::shared_ptr<const model::TStoreMatrixArray> GetSaleEnabledStoreMatrices();
//! Puts `rows` in place of the till's branch attributes, or, when null, drops them and reads
//! them anew. Their sale-enabled copy goes with them and is built from the new attributes at its
//! next read: a copy left from the old ones would go on stopping (or selling) items by
//! attributes the branch no longer has.
void ReplaceCacheStoreMatrix(std::unique_ptr<model::TStoreMatrixArray> rows);

} // namespace params
