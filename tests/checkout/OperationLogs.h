// Where the checkout tests' operation logs go: the payment service keeps a copy of each.
#pragma once

#include "TillFixture.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "services/payment.h"

#include <memory>
#include <vector>

namespace checkouttest {

class RecordingPaymentService final : public services::TLocalPaymentServiceBase
{
public:
    void SaveRetailPosLog(const model::TRetailPosLog *log) override { Logs.push_back(params::testing::Copy(*log)); }
    std::vector<std::unique_ptr<model::TRetailPosLog>> Logs;
};

//! Registers the recording service for the test's lifetime.
class ScopedOperationLogs
{
public:
    ScopedOperationLogs()
    {
        localdb::RegisterLocalService<services::IPaymentService>(
            [this] { return std::shared_ptr<services::IPaymentService>(m_service); });
    }
    ~ScopedOperationLogs() { localdb::UnregisterLocalService<services::IPaymentService>(); }
    ScopedOperationLogs(const ScopedOperationLogs &) = delete;
    ScopedOperationLogs &operator=(const ScopedOperationLogs &) = delete;

    const std::vector<std::unique_ptr<model::TRetailPosLog>> &Logs() const { return m_service->Logs; }

private:
    std::shared_ptr<RecordingPaymentService> m_service = std::make_shared<RecordingPaymentService>();
};

} // namespace checkouttest
