// The tenant's aggregated-payment parameters ("支付聚合"): the identity the till uses with the
// aggregated-payment service and the switches that book card money to the head office. Cached
// under the resource's name for the whole session; the secret never reaches a log.
#pragma once

#include "model/sales.h"

#include <memory>

namespace params {

//! The cached record (shared with the cache). Without a stored "支付聚合" resource a record
//! with empty values is cached. A document that does not read raises its error; nothing is
//! cached then.
std::shared_ptr<const model::TAllpayParam> GetAllpayParam();

} // namespace params
