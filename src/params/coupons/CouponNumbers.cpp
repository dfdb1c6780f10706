/*
 * Composes the leading part of the till's coupon numbers from settings, session and clock, and
 * supplies the branch's record of outside coupon settings. The prefix is computed anew on each
 * call, while the record goes through the session cache and the local database is read only on a
 * miss.
 */
#include "params/coupons/CouponNumbers.h"

#include "config/TenantLists.h"
#include "core/TDateTime.h"
#include "core/TextUtils.h"
#include "localdb/factory/ServiceFactories.h"
#include "params/cache/ParamCache.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"

#include <string>

namespace params {

namespace {

constexpr std::int64_t kMillisecondsPerDay = 86'400'000;

//! Whole days from 2017-01-01 00:00:01 to the time, as the fen tenants number their coupons.
std::int64_t DaysSinceCouponEpoch(core::TDateTime now)
{
    // The extra second moves the change of day: 2017-01-02 00:00:00 is 86,399,000 ms on, which the
    // integer division still makes 0.
    static const core::TDateTime epoch = core::EncodeDateTime(2017, 1, 1, 0, 0, 1, 0);
    return core::MillisecondsBetween(now, epoch) / kMillisecondsPerDay;
}

} // namespace

// With PrefixOfBarCode "7", branch 5 and machine sequence 3 the fixed part is "07053"; 1 February
// 2024 then gives "070532024032".
std::string BuildTicketNoPrefix()
{
    ISessionState &session = Session();
    // One reading serves both year and day, so a call at the turn of the year cannot mix the two.
    const core::TDateTime now = session.Now();
    std::string prefix = core::PadLeftZeros(GetPosSaleParam()->PrefixOfBarCode, 2)
                         + core::PadLeftZeros(std::to_string(session.BranchNum()), 2)
                         + std::to_string(session.MachineSequence());
    if (session.TenantLists().Contains(config::tenantlist::RoundDownToFen, session.BookCode()))
        return prefix + core::PadLeftZeros(std::to_string(DaysSinceCouponEpoch(now)), 4);
    const core::DateParts date = core::DecodeDate(now);
    // DateOf drops the time of day, and the 1 added makes 1 January day 1, written "001".
    const auto dayOfYear =
        static_cast<std::int64_t>(core::DateOf(now) - core::EncodeDate(date.year, 1, 1)) + 1;
    return prefix + std::to_string(date.year) + core::PadLeftZeros(std::to_string(dayOfYear), 3);
}

std::shared_ptr<const model::TBranchResource> GetThirdPartyCouponResource()
{
    static cache::TKeyMemo memo{cachekey::ThirdPartyCoupons};
    ISessionState &session = Session();
    return cache::GetSingle<model::TBranchResourceArray, model::TBranchResource>(
        session.Cache(), memo, [&session] {
            auto resource = localdb::GetBranchResourceService()->ReadBranchResource(
                session.BookCode(), session.BranchNum(), cachekey::ThirdPartyCoupons);
            // Filling in a record here keeps GetSingle from answering with its blank, uncached
            // default, which would repeat the database read on each call.
            if (!resource) {
                resource = std::make_unique<model::TBranchResource>();
                resource->SystemBookCode = session.BookCode();
                resource->BranchNum = session.BranchNum();
                resource->BranchResourceName = cachekey::ThirdPartyCoupons;
            }
            return resource;
        });
}

} // namespace params
