// A member's postings against the tenant server on loopback: the till of tenant 4020, branch 5
// "五号店", cashier "张三", the point jobs on a real job pool whose waits are recorded instead
// of slept, their clients made over the test's loopback caller, and the money journal of the
// point movements in a folder of its own.
#pragma once

#include "CouponFixture.h"
#include "core/BackgroundJobs.h"
#include "params/members/PointPostings.h"
#include "services/rpc/CardRemoteRpcService.h"
#include "services/rpc/GiftRpcService.h"
#include "services/rpc/MemberRpcService.h"
#include "support/DeviceFakes.h"
#include "support/RecordedWaits.h"
#include "support/TempDir.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

namespace calc::testing {

using testsupport::RecordedWaits;

class PostingTest : public CouponTest
{
protected:
    PostingTest()
    {
        state.BranchNameText = "五号店";
        auto user = std::make_shared<model::TAppUser>();
        user->AppUserName = "张三";
        state.User = user;
        core::BackgroundJobsOptions options;
        options.Sleeper = waits;
        jobs = std::make_unique<core::BackgroundJobs>(options);
        clients.Members = [this] { return services::rpc::CoMemberRpcService::Create(*callers); };
        clients.Partner = [this] { return services::rpc::CoGiftRpcService::Create(*callers); };
        clients.Cards = [this] { return services::rpc::CoCardRemoteRpcService::Create(*callers); };
    }
    ~PostingTest() override { jobs->Stop(); }

    params::PointPostingPorts Ports() { return params::PointPostingPorts{*jobs, clients, &pointJournal}; }
    //! Waits for every job started so far.
    void Finish() { ASSERT_TRUE(jobs->WaitIdleFor(std::chrono::seconds(30))); }

    model::TPayment &Pay(model::TPosOrder &order, const std::string &type, double money, double points = 0)
    {
        model::TPayment *p = order.GetPaymentArray()->Add();
        p->PaymentPayBy = type;
        p->PaymentMoney = money;
        p->PaymentPoint = points;
        p->PaymentBillNo = order.CustomerId;
        return *p;
    }

    testsupport::TempDir pointFolder;
    params::TMoneyJournal pointJournal{pointFolder.Path()};
    testsupport::LogCapture coreLog;
    std::shared_ptr<RecordedWaits> waits = std::make_shared<RecordedWaits>();
    std::unique_ptr<core::BackgroundJobs> jobs;
    services::rpc::PointJobClients clients;
};

} // namespace calc::testing
