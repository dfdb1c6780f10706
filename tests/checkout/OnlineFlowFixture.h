// The online settlement of the checkout tests as the till runs it for a waiting screen: the
// payment worker and its waits on an injected scheduler, the snapshots and the pending appeal
// in the test's program folder, the appeal through the till's own queries, the recovery, and
// the flow over the template database's order service, against the tenant server's ledger.
#pragma once

#include "OnlineCheckoutFixture.h"
#include "OperationLogs.h"
#include "checkout/online/OnlinePayProgressModel.h"
#include "checkout/online/OnlinePaymentFlow.h"
#include "checkout/online/OnlinePaymentWorker.h"
#include "checkout/online/PseudoOrderPayment.h"
#include "checkout/snapshot/AbnormalOrderRecovery.h"
#include "checkout/snapshot/OrderSnapshotStore.h"
#include "checkout/snapshot/PendingAppealStore.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace checkouttest {

class OnlineFlowTest : public OnlineCheckoutTest
{
protected:
    OnlineFlowTest() { registry.KeepPendingAppealIn(&appealStore); }

    static std::unique_ptr<model::TPosOrder> Copy(const model::TPosOrder &order)
    {
        return std::unique_ptr<model::TPosOrder>(static_cast<model::TPosOrder *>(order.Clone().release()));
    }

    //! The online settlement as the till runs it for a waiting screen: the flow's timers and
    //! the worker's answer run until it answers.
    int PayOnline(std::unique_ptr<model::TPosOrder> &order, int &step, const std::string &payType,
                  const std::string &code)
    {
        std::optional<checkout::OnlinePayOutcomeOfFlow> got;
        flow.PayOnline(Copy(*order), payType, code, false,
                       [&got](checkout::OnlinePayOutcomeOfFlow outcome) { got = std::move(outcome); });
        EXPECT_TRUE(dispatcher.RunUntil([&got] { return got.has_value(); }, std::chrono::seconds(20)));
        if (!got)
            return checkout::kOnlinePayCancelled;
        step = got->Step;
        if (got->Result == checkout::kOnlinePayPaid && got->Order)
            order = std::move(got->Order);
        return got->Result;
    }

    ScopedOperationLogs operationLogs;
    testsupport::ManualScheduler scheduler;
    testsupport::QueueDispatcher dispatcher;
    PayScreenDevices screenDevices;
    checkout::OnlinePayProgressModel progress{[this](const std::string &no) { return orders.Read(no); }};
    checkout::OnlinePaymentWorker worker{till.Services(), dispatcher};
    checkout::PseudoOrderPayment payer{{scheduler, worker, progress, prompt, screenDevices, till.Services(), "RY-1"}};
    checkout::OrderSnapshotStore snapshots{dir.Path()};
    checkout::PendingAppealStore appealStore{dir.Path()};
    LedgerAppeal appeal{till};
    checkout::RecoveryParts recoveryParts{prompt,  registry, devices, receipts, services, journal, orders,
                                          snapshots, appeal, nullptr, nullptr, {}, {},
                                          [this] { return till.alipayType; }};
    checkout::AbnormalOrderRecovery recovery{recoveryParts};
    checkout::OnlinePaymentFlow flow{{prompt, registry, screenDevices, orders, snapshots, payer, appeal, CommitParts(),
                                      [] { return true; }, nullptr, &recovery, nullptr,
                                      [] { return std::string("MAC-1"); }}};
};

} // namespace checkouttest
