// The cached parameter getters: each reads its key in the session's cache and asks its source
// only on a miss (see cache/ParamCache.h for the rules). A source's error passes through,
// except where a getter says otherwise.
#pragma once

#include "model/cards.h"
#include "model/itemdata.h"
#include "model/items.h"
#include "model/promotions.h"
#include "model/sales.h"
#include "model/settings.h"
#include "model/wholesale.h"

#include <memory>
#include <string>

namespace params {

std::shared_ptr<const model::TPosSaleParam> GetPosSaleParam();
//! Never null: a failed load gives an empty list that is not cached (logged at ERROR).
std::shared_ptr<const model::TPosPaymentTypeParamArray> GetPosPaymentTypeParams();
//! Null when the load fails ("解析消费券失败：" + message in the log); nothing is cached.
std::shared_ptr<const model::TTicketParamArray> GetTicketParams();
std::shared_ptr<const model::TStoreMatrixArray> GetBranchStoreMatrices(const std::string &bookCode,
                                                                       int branchNum);
//! Reads the cache only.
bool HasBranchStoreMatrices(const std::string &bookCode, int branchNum);

// The other documents of the retail parameter service: a single document defaults as
// GetPosSaleParam does; a list is cached as the service returns it.
std::shared_ptr<const model::TPosItemParam> GetPosItemParam();
std::shared_ptr<const model::TChainDeliveryParam> GetChainDeliveryParam();
std::shared_ptr<const model::TPosClientParam> GetPosClientParam();
std::shared_ptr<const model::TFeeItemArray> GetFeeItems();
std::shared_ptr<const model::TObjectMapArray> GetCustomerGroupParams();
//! An empty book code means the till's own book; the cache key is the same for every book.
std::shared_ptr<const model::TPointRuleArray> GetPointRules(const std::string &bookCode = {});

} // namespace params
