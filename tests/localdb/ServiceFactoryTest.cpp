// Which implementation the service factories hand out: the till's own by
// default, the server's where the caller insists or the service has no local
// side, and a clear refusal where the local side is not in the program.
#include "LocalDbFixture.h"
#include "core/Exception.h"
#include "localdb/basedata/LocalBranchService.h"
#include "localdb/factory/ServiceFactories.h"
#include "services/ro/TROBinMessage.h"
#include "services/ro/TROHTTPChannel.h"

#include <gtest/gtest.h>

namespace localdbtest {
namespace {

// A host whose only real parts are the message, the channels and the local-data flag.
class FakeContext final : public services::IROContext, public services::IHost
{
public:
    bool LocalDataMode = true;

    bool IsLocalDataMode() const override { return LocalDataMode; }
    bool IsOnline() const override { return true; }
    void SetOnline(bool) override {}
    services::IROMessage &GetMessage() override { return Message; }
    services::ITransportChannel &GetChannel() override { return Channel; }
    services::ITransportChannel &GetChannelOfKind(int) override { return Channel; }
    services::ITransportChannel &GetAsyncChannel() override { return Channel; }
    bool IsShortcutEnabled() const override { return false; }
    bool ShowMessageBoard(const model::TReceiveMessageBoard &) override { return false; }
    int GetPosMachineNum() const override { return 1; }
    int GetStorehouseNum() const override { return 1; }
    std::string GetPosMachineName() const override { return "POS1"; }
    int GetPosMachineIndex() const override { return 1; }
    bool GetPosMachineRpcFlag() const override { return false; }
    bool CheckServer() override { return true; }
    bool SyncData(bool, bool) override { return true; }
    const config::TConfig *GetConfig() const override { return nullptr; }
    services::TJsonHandOut GetCenterJsonCaller() override { return {}; }
    services::TJsonHandOut GetCenterJsonCallerForBook(const std::string &) override { return {}; }
    services::TJsonHandOut GetSyncJsonCallerForBook(const std::string &, bool) override
    {
        return {};
    }
    services::TJsonHandOut GetSyncJsonCaller() override { return {}; }
    services::TJsonHandOut GetAllpayJsonCaller() override { return {}; }
    services::TJsonHandOut GetMiniPayJsonCaller() override { return {}; }
    services::TJsonHandOut GetJsonCallerOfChannel(int) override { return {}; }
    services::TJsonHandOut GetRetailJsonCaller() override { return {}; }
    services::TJsonHandOut GetCrmJsonCaller() override { return {}; }
    services::TJsonHandOut GetOnlineOrderJsonCaller() override { return {}; }

    services::IROContext &RoContext() override { return *this; }
    services::ICacheContext &CacheContext() override { throw core::Exception("no cache here"); }
    services::ILogContext &LogContext() override { throw core::Exception("no log here"); }

    services::TROBinMessage Message;
    services::TROHTTPChannel Channel;
};

class OrderServiceHere final : public services::TLocalPosOrderServiceBase
{
};

class ServiceFactoryTest : public ::testing::Test
{
protected:
    void SetUp() override { services::SetHost(&host); }
    void TearDown() override
    {
        services::SetHost(nullptr);
        localdb::UnregisterLocalService<services::IPOSOrderService>();
        localdb::UnregisterLocalService<services::IPolicyTimeslotService>();
        localdb::UnregisterLocalDbServices();
    }
    FakeContext host;
};

template <class TProxy, class I>
bool IsProxyOn(const std::shared_ptr<I> &service, FakeContext &host)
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
    EXPECT_NE(first, second) << "every call makes a new service";

    EXPECT_TRUE(
        (IsProxyOn<services::TPOSOrderService_Proxy>(localdb::GetPOSOrderService(true), host)));
}

TEST_F(ServiceFactoryTest, ServicesWithoutALocalSideAlwaysGoToTheServer)
{
    EXPECT_TRUE(
        (IsProxyOn<services::TInventoryService_Proxy>(localdb::GetInventoryService(), host)));
    EXPECT_TRUE((IsProxyOn<services::TGridCustomSettingService_Proxy>(
        localdb::GetGridCustomSettingService(), host)));
}

TEST_F(ServiceFactoryTest, ALocalOnlyServiceNeedsNoHost)
{
    services::SetHost(nullptr);
    localdb::RegisterLocalService<services::IPolicyTimeslotService>(
        [] { return std::make_shared<services::TLocalPolicyTimeslotServiceBase>(); });
    EXPECT_NE(localdb::GetPolicyTimeslotService(), nullptr);
    EXPECT_THROW(localdb::GetBranchService(), core::Exception) << "the others need the host";
}

TEST_F(ServiceFactoryTest, AContextFunctionAsksTheContextItIsGiven)
{
    FakeContext remoteOnly;
    remoteOnly.LocalDataMode = false;
    EXPECT_TRUE((IsProxyOn<services::TLoginService_Proxy>(
        localdb::GetLoginServiceForContext(remoteOnly), remoteOnly)));
}

TEST_F(ServiceFactoryTest, AMissingLocalServiceIsRefusedWithItsClassName)
{
    const std::pair<std::function<void()>, std::string> cases[] = {
        {[] { localdb::GetPOSOrderService(false); }, "TLocalPosOrderService接口尚未实现！"},
        {[] { localdb::GetPOSItemService(); }, "TLocalPOSItemService接口尚未实现！"},
        {[] { localdb::GetPolicyTimeslotService(); }, "TLocalPolicyTimeslotService接口尚未实现！"},
    };
    for (const auto &[call, text] : cases) {
        try {
            call();
            ADD_FAILURE() << "no refusal for " << text;
        } catch (const core::Exception &e) {
            EXPECT_EQ(e.Text(), text);
        }
    }
}

TEST_F(ServiceFactoryTest, TheLocalServicesOfTheDatabaseAreHandedOutOnceRegistered)
{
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
}

} // namespace
} // namespace localdbtest
