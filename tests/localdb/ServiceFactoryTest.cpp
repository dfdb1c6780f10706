// Which implementation the service factories hand out: the till's own by
// default, the server's where the caller insists or the service has no local
// side, and a clear refusal where the local side is not in the program.
#include "LocalDbFixture.h"
#include "core/Exception.h"
#include "localdb/basedata/LocalBranchService.h"
#include "localdb/factory/ServiceFactories.h"
#include "localdb/salemodes/LocalSaleModeService.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

namespace localdbtest {
namespace {

// Adds nothing to the base, which can already be constructed; the type serves to be recognised by
// dynamic_cast as the class that was registered.
class OrderServiceHere final : public services::TLocalPosOrderServiceBase
{
};

// The host and the registrations are process-wide. Each test starts with a host and no local
// services, and registers what it needs itself.
class ServiceFactoryTest : public ::testing::Test
{
protected:
    void SetUp() override { services::SetHost(&host); }
    void TearDown() override
    {
        // The host is a member of this fixture, so the pointer is withdrawn before the member is
        // destroyed. The calls below also run for tests that registered nothing.
        services::SetHost(nullptr);
        localdb::UnregisterLocalService<services::IPOSOrderService>();
        localdb::UnregisterLocalService<services::IPolicyTimeslotService>();
        localdb::UnregisterLocalDbServices();
    }
    testsupport::TestHost host;
};

// True when the service is a proxy of the given type that uses the message and channel of exactly
// this context. The addresses are compared, so a proxy on another context with equal contents does
// not pass. A null service gives false.
template <class TProxy, class I>
bool IsProxyOn(const std::shared_ptr<I> &service, testsupport::TStubRoContext &host)
{
    auto *proxy = dynamic_cast<TProxy *>(service.get());
    return proxy && proxy->ProxyMessage().get() == &host.Message
           && proxy->ProxyChannel().get() == &host.Channel;
}

TEST_F(ServiceFactoryTest, TheTillsOwnServiceUnlessTheCallerInsistsOnTheServer)
{
    localdb::RegisterLocalClass<services::IPOSOrderService, OrderServiceHere>();
    const auto first = localdb::GetPOSOrderService(false);
    const auto second = localdb::GetPOSOrderService(false);
    EXPECT_NE(dynamic_cast<OrderServiceHere *>(first.get()), nullptr);
    // Both services are still held here, so different addresses mean two objects and not one
    // address used twice.
    EXPECT_NE(first, second) << "every call makes a new service";

    // The local class is still registered, yet true leads to the server.
    EXPECT_TRUE(
        (IsProxyOn<services::TPOSOrderService_Proxy>(localdb::GetPOSOrderService(true), host.Ro)));
}

TEST_F(ServiceFactoryTest, ServicesWithoutALocalSideAlwaysGoToTheServer)
{
    // These functions take no flag, as there is no local side to choose.
    EXPECT_TRUE(
        (IsProxyOn<services::TInventoryService_Proxy>(localdb::GetInventoryService(), host.Ro)));
    EXPECT_TRUE((IsProxyOn<services::TGridCustomSettingService_Proxy>(
        localdb::GetGridCustomSettingService(), host.Ro)));
}

TEST_F(ServiceFactoryTest, ALocalOnlyServiceNeedsNoHost)
{
    services::SetHost(nullptr);
    // Registered through a function that makes the service; RegisterLocalClass above takes the
    // class itself.
    localdb::RegisterLocalService<services::IPolicyTimeslotService>(
        [] { return std::make_shared<services::TLocalPolicyTimeslotServiceBase>(); });
    EXPECT_NE(localdb::GetPolicyTimeslotService(), nullptr);
    // A service with both sides asks the host which one to use, so without a host it raises.
    EXPECT_THROW(localdb::GetBranchService(), core::Exception) << "the others need the host";
}

TEST_F(ServiceFactoryTest, AContextFunctionAsksTheContextItIsGiven)
{
    testsupport::TStubRoContext remoteOnly;
    // The context says that it does not work on local data, so the answer is a proxy on this
    // context and not on the one of the fixture's host.
    remoteOnly.LocalDataMode = false;
    EXPECT_TRUE((IsProxyOn<services::TLoginService_Proxy>(
        localdb::GetLoginServiceForContext(remoteOnly), remoteOnly)));
}

TEST_F(ServiceFactoryTest, AMissingLocalServiceIsRefusedWithItsClassName)
{
    // Nothing is registered here, so each call asks for a local side that is absent. It must raise
    // and name the missing class, rather than go to the server without a word.
    const std::pair<std::function<void()>, std::string> cases[] = {
        {[] { localdb::GetPOSOrderService(false); }, "TLocalPosOrderService接口尚未实现！"},
        {[] { localdb::GetPOSItemService(); }, "TLocalPOSItemService接口尚未实现！"},
        {[] { localdb::GetPolicyTimeslotService(); }, "TLocalPolicyTimeslotService接口尚未实现！"},
    };
    for (const auto &[call, text] : cases) {
        try {
            call();
            // Unlike FAIL, this does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << "no refusal for " << text;
        } catch (const core::Exception &e) {
            EXPECT_EQ(e.Text(), text);
        }
    }
}

TEST_F(ServiceFactoryTest, TheLocalServicesOfTheDatabaseAreHandedOutOnceRegistered)
{
    // One call registers all the services asked for below. Two are checked for their class, the
    // others only for being there.
    localdb::RegisterLocalDbServices();
    EXPECT_NE(dynamic_cast<localdb::TLocalBranchService *>(localdb::GetBranchService().get()),
              nullptr);
    EXPECT_NE(localdb::GetAppUserService(), nullptr);
    EXPECT_NE(localdb::GetBranchRegionService(), nullptr);
    EXPECT_NE(localdb::GetPrivilegeResourceService(), nullptr);
    EXPECT_NE(localdb::GetAccountBankService(), nullptr);
    EXPECT_NE(localdb::GetBookResourceService(false), nullptr);
    EXPECT_NE(localdb::GetPosMachineService(false), nullptr);
    EXPECT_NE(localdb::GetReportService(), nullptr);
    EXPECT_NE(localdb::GetLoginService(false), nullptr);
    EXPECT_NE(dynamic_cast<localdb::TLocalSaleModeService *>(localdb::GetSaleModeService().get()), nullptr);
}

} // namespace
} // namespace localdbtest
