// A refund of the refund screen stopped at a write it really passes: right after its entry was
// written with its channel at the case's stage (numbered: before any channel). Inside the
// channel's call, that call books or not as the case says, its reply and its read-backs lost;
// any other stop ends the refund there.
#pragma once

#include "KillAfterWrite.h"
#include "checkout/refund/RefundJournal.h"
#include "fakecenter/tenant/TenantServer.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace conformance {

//! Runs the refund killed right after it wrote its entry with the step of `tender` (empty: any)
//! at the case's stage (numbered: before any step); inside the step's call, that call goes out as
//! `planInside(booked)` plans it. False when the refund never wrote that stage.
inline bool RefundKilledAfterItWrote(const std::string &tender, const TFaultCase &c,
                                     const std::filesystem::path &keep, const std::function<void()> &run,
                                     const std::function<void(bool booked)> &planInside)
{
    const params::TMoneyStage stage = c.Stage;
    return RunKilledAfterItWrote(
        [stage, tender](const params::TMoneyEntry &written) {
            if (written.Kind != params::moneykind::kRefund)
                return false;
            const checkout::RefundJournalEntry entry = checkout::RefundJournal::FromMoneyEntry(written);
            if (stage == params::TMoneyStage::Numbered)
                return entry.Channels.empty();
            return std::any_of(entry.Channels.begin(), entry.Channels.end(),
                               [&](const checkout::RefundChannelStep &step) {
                                   return (tender.empty() || step.Tender == tender) && step.Stage == stage;
                               });
        },
        c, keep, run, planInside);
}

//! The refund of the road's one channel stopped as the case says, its money call planned as the
//! road names it and six of its read-backs lost.
inline void LeaveRefundStopped(const TFaultCase &c, const std::filesystem::path &keep, const std::function<void()> &run,
                               fakecenter::TenantServer &server, IMoneyRoad &road)
{
    EXPECT_TRUE(RefundKilledAfterItWrote({}, c, keep, run, [&server, &road](bool booked) {
        PlanTheKilledCall(server, road.MoneyMethod(), booked, road.ReadBackMethod(), 6);
    })) << "the refund never wrote " << c.Name;
    server.ClearFaults();
}

} // namespace conformance
