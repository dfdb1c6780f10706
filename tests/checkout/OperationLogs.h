// The rights and the operation logs of the checkout tests: a cashier whose role grants the
// rights named, and a payment service that keeps a copy of each operation log.
#pragma once

#include "TillFixture.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "params/rights/RightsChecks.h"
#include "services/payment.h"
#include "support/UserRights.h"

#include <memory>
#include <string>
#include <vector>

namespace checkouttest {

//! The cashier 张三 (user 1) with one role granting "查询" of each resource, and the money
//! limit of a discount (0: none).
inline std::unique_ptr<model::TAppUser> CashierWithRights(const std::vector<std::string> &resources,
                                                          double maxDiscount = 0)
{
    auto user = std::make_unique<model::TAppUser>();
    user->AppUserNum = 1;
    user->AppUserCode = "c1";
    user->AppUserName = "张三";
    user->GetUserProperty()->UserMaxDiscount = maxDiscount;
    testsupport::GrantRights(*user, resources);
    return user;
}

//! The temporary authorisation: the resources asked for, answered with the one user given.
class ScriptedAuthorizer final : public params::IAuthorizer
{
public:
    std::shared_ptr<const model::TAppUser> RequestTempAuthorization(const std::string &resource,
                                                                    const std::string &action) override
    {
        Asked.push_back(resource + "/" + action);
        return Answer;
    }
    std::shared_ptr<const model::TAppUser> Answer;
    std::vector<std::string> Asked;
};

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
