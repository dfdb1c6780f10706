// Which card service the factories hand out: the till's own in local-data mode, a proxy on the
// echo channel when the caller forces the server there, a proxy on the normal channel without
// local-data mode; a new object per call.
#include "core/Exception.h"
#include "localdb/cards/LocalCardConsumeService.h"
#include "localdb/cards/LocalCardParameterService.h"
#include "localdb/factory/ServiceFactories.h"
#include "services/ro/TROBinMessage.h"
#include "services/ro/TROHTTPChannel.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

//! A context with an echo channel of its own, recording the channel kinds asked for.
class EchoRoContext final : public services::IROContext
{
public:
    bool LocalDataMode = true;

    bool IsLocalDataMode() const override { return LocalDataMode; }
    bool IsOnline() const override { return true; }
    void SetOnline(bool) override {}
    services::IROMessage &GetMessage() override { return Message; }
    services::ITransportChannel &GetChannel() override { return Channel; }
    services::ITransportChannel &GetChannelOfKind(int kind) override
    {
        Kinds.push_back(kind);
        return kind == static_cast<int>(services::TChannelKind::Echo) ? Echo : Channel;
    }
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

    services::TROBinMessage Message;
    services::TROHTTPChannel Channel;
    services::TROHTTPChannel Echo;
    std::vector<int> Kinds;
};

class FactoryHost final : public services::IHost
{
public:
    services::IROContext &RoContext() override { return Ro; }
    services::ICacheContext &CacheContext() override { return Inner.CacheContext(); }
    services::ILogContext &LogContext() override { return Inner.LogContext(); }

    EchoRoContext Ro;
    testsupport::TestHost Inner;
};

enum class Got { Local, Refused, EchoProxy, NormalProxy };

class CardServiceFactoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        services::SetHost(&host);
        localdb::RegisterLocalDbServices();
    }
    void TearDown() override
    {
        localdb::UnregisterLocalDbServices();
        services::SetHost(nullptr);
    }

    template <class I>
    Got What(const std::function<std::shared_ptr<I>()> &create, const char *localClass)
    {
        std::shared_ptr<I> service;
        try {
            service = create();
        } catch (const core::Exception &e) {
            EXPECT_EQ(e.Text(), std::string(localClass) + "接口尚未实现！");
            return Got::Refused;
        }
        EXPECT_NE(service, create()) << "a new object per call";
        auto *proxy = dynamic_cast<services::TROProxy *>(service.get());
        if (!proxy)
            return Got::Local;
        EXPECT_EQ(proxy->ProxyMessage().get(), &host.Ro.Message);
        if (proxy->ProxyChannel().get() == &host.Ro.Echo)
            return Got::EchoProxy;
        EXPECT_EQ(proxy->ProxyChannel().get(), &host.Ro.Channel);
        return Got::NormalProxy;
    }

    FactoryHost host;
};

TEST_F(CardServiceFactoryTest, LocalUnlessForcedForcedOnTheEchoChannelRemoteWithoutLocalData)
{
    struct Case
    {
        bool localData;
        bool force;
        Got registered; // the consumption service, whose local class is in the program
        Got notYet;     // the four whose local classes come later
    };
    const Case cases[] = {
        {true, false, Got::Local, Got::Refused},
        {true, true, Got::EchoProxy, Got::EchoProxy},
        {false, false, Got::NormalProxy, Got::NormalProxy},
        {false, true, Got::NormalProxy, Got::NormalProxy},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "local data " << c.localData << ", forced " << c.force);
        host.Ro.LocalDataMode = c.localData;
        EXPECT_EQ(What<services::ICardConsumeService>(
                      [&] { return localdb::CreateCardConsumeService(c.force); },
                      "TLocalCardConsumeService"),
                  c.registered);
        EXPECT_EQ(What<services::ICardUserService>(
                      [&] { return localdb::CreateCardUserService(c.force); },
                      "TLocalCardUserService"),
                  c.notYet);
        EXPECT_EQ(What<services::ICardUserQueryService>(
                      [&] { return localdb::CreateCardUserQueryService(c.force); },
                      "TLocalCardUserQueryService"),
                  c.notYet);
        EXPECT_EQ(What<services::ICardDepositService>(
                      [&] { return localdb::CreateCardDepositService(c.force); },
                      "TLocalCardDepositService"),
                  c.notYet);
        EXPECT_EQ(What<services::IConsumePointService>(
                      [&] { return localdb::CreateConsumePointService(c.force); },
                      "TLocalConsumePointService"),
                  c.notYet);
        const Got parameters = What<services::ICardParameterService>(
            [] { return localdb::CreateCardParameterService(); }, "TLocalCardParameterService");
        EXPECT_EQ(parameters, c.localData ? Got::Local : Got::NormalProxy)
            << "the card parameter service is never forced";
    }
    for (int kind : host.Ro.Kinds)
        EXPECT_EQ(kind, static_cast<int>(services::TChannelKind::Echo));

    host.Ro.LocalDataMode = true;
    EXPECT_NE(dynamic_cast<localdb::TLocalCardConsumeService *>(
                  localdb::CreateCardConsumeService(false).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<localdb::TLocalCardParameterService *>(
                  localdb::GetCardParameterService().get()),
              nullptr);
}

} // namespace
