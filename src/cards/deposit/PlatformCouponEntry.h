// What the card deposit screens ask of the coupon side: the entry of one stored-value coupon
// bought on an outside platform ("会员卡储值券"), which then pays the deposit. The shell sets the
// port for the run; without one the card screens offer no platform coupon.
#pragma once

#include "model/promotions.h"

#include <memory>
#include <string>

namespace cards {

class IPlatformCouponEntry
{
public:
    virtual ~IPlatformCouponEntry() = default;
    //! True with exactly one coupon parameter (a copy carrying the coupon's code and values)
    //! of the category "会员卡储值券" and the platform it was verified with.
    virtual bool InputPlatformCoupons(std::unique_ptr<model::TTicketParamArray> &coupons, std::string &platform) = 0;
};

//! The port set for the run; null while there is none.
IPlatformCouponEntry *PlatformCouponEntry();
void RegisterPlatformCouponEntry(IPlatformCouponEntry *entry);

} // namespace cards
