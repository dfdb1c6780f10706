/*
 * Resolves the optional sources of a request context at the moment of use: an unset clock, random
 * source or tenant list falls back to a built-in one, while a missing refund number source throws.
 */
#include "services/allpay/AllpayContext.h"

#include "config/TenantLists.h"
#include "core/Exception.h"
#include "core/TDateTime.h"
#include "platform/MachineIdentity.h"
#include "services/allpay/RefundNumbers.h"

namespace services::allpay {

core::TDateTime TAllpayContext::Now() const
{
    return Clock ? Clock->Now() : core::Now();
}

std::string TAllpayContext::Random() const
{
    return NewRandom ? NewRandom() : platform::NewGuidText();
}

bool TAllpayContext::InList(std::string_view list, std::string_view bookCode) const
{
    // Built on first use and then shared by all contexts.
    static const config::TTenantLists builtIn;
    return (TenantLists ? *TenantLists : builtIn).Contains(list, bookCode);
}

TRefundNumbers &TAllpayContext::Refunds() const
{
    if (!RefundNumbers)
        throw core::Exception("退款单号来源未设置");
    return *RefundNumbers;
}

} // namespace services::allpay
