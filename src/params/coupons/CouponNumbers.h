// What the till's own coupons are numbered and set up with: the prefix of the coupon numbers it
// issues (marketing coupons sent on consumption, deposit and card issue), and the branch's
// settings of outside platform coupons that the coupon input screens read.
#pragma once

#include "model/organisation.h"

#include <memory>
#include <string>

namespace params {

//! PrefixOfBarCode padded with "0" to 2 characters, the branch number padded to 2, the till's
//! machine sequence unpadded, then the day: for the tenants whose line money is cut to the fen
//! the whole days since 2017-01-01 00:00:01 padded to 4, for every other tenant "yyyy" and the
//! day of the year padded to 3. A longer part is kept whole. "Now" is read once.
std::string BuildTicketNoPrefix();

//! The branch resource "第三方电子券", cached; on a miss ReadBranchResource of the branch
//! resource service, or, when there is none, a new empty resource of that name for this book and
//! branch (cached as well). The record belongs to the cache.
std::shared_ptr<const model::TBranchResource> GetThirdPartyCouponResource();

} // namespace params
