// A refund of the refund screen stopped at a write it really passes: right after its entry was
// written with its channel at the case's stage (numbered: before any channel). Inside the
// channel's call, that call books or not as the case says, its reply and its read-backs lost;
// any other stop ends the refund there.
#pragma once

#include "KillAfterWrite.h"
#include "checkout/refund/RefundJournal.h"
#include "fakecenter/tenant/TenantServer.h"

#include <gtest/gtest.h>

namespace conformance {

inline void LeaveRefundStopped(const TFaultCase &c, const std::filesystem::path &keep, const std::function<void()> &run,
                               fakecenter::TenantServer &server, IMoneyRoad &road)
{
    const params::TMoneyStage stage = c.Stage;
    EXPECT_TRUE(RunKilledAfterItWrote(
        [stage](const params::TMoneyEntry &written) {
            if (written.Kind != params::moneykind::kRefund)
                return false;
            const checkout::RefundJournalEntry entry = checkout::RefundJournal::FromMoneyEntry(written);
            if (stage == params::TMoneyStage::Numbered)
                return entry.Channels.empty();
            return !entry.Channels.empty() && entry.Channels.front().Stage == stage;
        },
        c, keep, run,
        [&server, &road](bool booked) {
            fakecenter::TenantFault lost{booked ? fakecenter::TenantFault::Kind::DropBeforeReply
                                                : fakecenter::TenantFault::Kind::Http502};
            lost.AfterEffect = booked;
            server.PlanFault(road.MoneyMethod(), lost);
            for (int i = 0; i < 6; ++i)
                server.PlanFault(road.ReadBackMethod(), {fakecenter::TenantFault::Kind::Http502});
        }))
        << "the refund never wrote " << c.Name;
    server.ClearFaults();
}

} // namespace conformance
