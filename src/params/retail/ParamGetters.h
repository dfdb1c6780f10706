// The cached parameter getters: each reads its key in the session's cache and asks its source
// only on a miss (see cache/ParamCache.h for the rules). A source's error passes through,
// except where a getter says otherwise.
#pragma once

#include "model/items.h"
#include "model/promotions.h"
#include "model/settings.h"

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

} // namespace params
