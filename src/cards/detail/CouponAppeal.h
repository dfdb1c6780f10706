// The appeal of a refunded card deposit ("申诉"): the platform coupon that paid the deposit is
// cancelled afterwards when the refund did not take it back. Only the reversal of a deposit
// paid by a stored-value coupon ("会员卡储值券") within the hour may appeal.
#pragma once

#include "cards/detail/DepositCouponCancel.h"

namespace cards {

//! Runs the appeal on the selected deposit row (null: none selected); every refusal and
//! failure is shown. True when the coupon was taken back.
bool AppealDepositCoupon(const model::TCardDeposit *deposit, const DepositCouponCancelParts &parts);

} // namespace cards
