// A member's point movement stopped as a till closed mid-posting leaves it: the first attempt's
// reply lost (after the centre booked it or before), and the till's job pool stopping while the
// job waits for its second attempt, so the movement stays journaled in flight for the login.
#pragma once

#include "core/BackgroundJobs.h"
#include "fakecenter/tenant/TenantServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace conformance {

//! The pool stopping while a job waits between its attempts: the till closed mid-posting.
class TillClosingWaits final : public core::IJobSleeper
{
public:
    bool Sleep(std::chrono::milliseconds) override { return false; }
};

//! Faults the movement's call `method` as `booked` says and runs `post` over a job pool that
//! stops at the job's first wait.
inline void PostStoppedMidPosting(fakecenter::TenantServer &server, const std::string &method, bool booked,
                                  const std::function<void(core::BackgroundJobs &jobs)> &post)
{
    fakecenter::TenantFault fault{booked ? fakecenter::TenantFault::Kind::DropBeforeReply
                                         : fakecenter::TenantFault::Kind::Http502};
    fault.AfterEffect = booked;
    server.PlanFault(method, fault);
    core::BackgroundJobsOptions options;
    options.Sleeper = std::make_shared<TillClosingWaits>();
    core::BackgroundJobs closing(options);
    post(closing);
    EXPECT_TRUE(closing.WaitIdleFor(std::chrono::seconds(30)));
    closing.Stop();
}

} // namespace conformance
