// The branch's switches kept by the retail POS server (evaluation of each sale, electronic
// receipts, ...): asked once per run and cached, so that a till whose server does not answer
// works on with every switch off.
#pragma once

#include "model/items.h"

#include <functional>
#include <memory>

namespace services {
class IRetailPosRpcService;
}

namespace params {

using RetailPosServiceMaker = std::function<std::unique_ptr<services::IRetailPosRpcService>()>;

//! The cached record of "BRANCH_MATRIX"; on a miss the retail POS server's answer, or a new
//! empty record when it has none or the call fails (logged), cached for the rest of the run.
//! Never null. `server` is made only on a miss; null makes the host's retail POS service.
std::shared_ptr<const model::TBranchMatrix> GetBranchMatrix(const RetailPosServiceMaker &server = {});

//! The branch's ForceEvaluation: the customer's evaluation cannot be skipped.
bool IsEvaluationForced(const RetailPosServiceMaker &server = {});

} // namespace params
