// Which card service the factories hand out: the till's own in local-data mode, a proxy on the
// echo channel when the caller forces the server there, a proxy on the normal channel without
// local-data mode; a new object per call.
#include "core/Exception.h"
#include "localdb/cards/LocalCardConsumeService.h"
#include "localdb/cards/LocalCardParameterService.h"
#include "localdb/cards/LocalCardUserService.h"
#include "localdb/cards/LocalConsumePointService.h"
#include "localdb/factory/ServiceFactories.h"
#include "services/ro/TROBinMessage.h"
#include "services/ro/TROHTTPChannel.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

//! A context with an echo channel of its own, recording the channel kinds asked for.
class EchoRoContext final : public testsupport::TStubRoContext
{
public:
    // Records the kind asked for, then answers with the separate echo channel for Echo and with
    // the stub's ordinary channel for anything else. Because the two are distinct objects, a test
    // can tell by address which one a proxy was given.
    services::ITransportChannel &GetChannelOfKind(int kind) override
    {
        Kinds.push_back(kind);
        return kind == static_cast<int>(services::TChannelKind::Echo) ? Echo : Channel;
    }

    services::TROHTTPChannel Echo;
    // Grows over the whole test and is never cleared, so the check after the loop covers the
    // requests of all four cases.
    std::vector<int> Kinds;
};

// Replaces the RO context alone, so that mode and channels are under the test's control. Cache and
// log are passed on to an ordinary TestHost.
class FactoryHost final : public services::IHost
{
public:
    services::IROContext &RoContext() override { return Ro; }
    services::ICacheContext &CacheContext() override { return Inner.CacheContext(); }
    services::ILogContext &LogContext() override { return Inner.LogContext(); }

    EchoRoContext Ro;
    testsupport::TestHost Inner;
};

// What one factory call produced. Refused means that creation itself threw. No case expects it, so
// a factory that throws shows up as a mismatch.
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
        // Undoes SetUp in reverse order, so the host is still installed while the services are
        // unregistered.
        localdb::UnregisterLocalDbServices();
        // The host is a member of the fixture and dies with it, so the global pointer has to be
        // cleared here or it would dangle.
        services::SetHost(nullptr);
    }

    // Calls the factory and classifies the result: an exception is Refused, an object that is no
    // TROProxy is Local, and a proxy is sorted by the channel it holds. localClass is used just to
    // check the text of a refusal.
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
        // The first object is still held while the second is created, so the two addresses can't
        // coincide by reuse. A factory that returned a cached instance would fail here.
        EXPECT_NE(service, create()) << "a new object per call";
        // A cast across from the service interface to the proxy base. It gives null when the
        // object is not a proxy, so Local says nothing about the concrete class; the casts at the
        // end of the test check that.
        auto *proxy = dynamic_cast<services::TROProxy *>(service.get());
        if (!proxy)
            return Got::Local;
        // Compared by address: the proxy has to use the host's own message object, not an equal
        // one.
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
    // Forcing matters only in local-data mode. With local data, force turns Local into EchoProxy;
    // without it, both values of force give NormalProxy.
    struct Case
    {
        bool localData;
        bool force;
        Got expected; // every card service of the table below
    };
    const Case cases[] = {
        {true, false, Got::Local},
        {true, true, Got::EchoProxy},
        {false, false, Got::NormalProxy},
        {false, true, Got::NormalProxy},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "local data " << c.localData << ", forced " << c.force);
        host.Ro.LocalDataMode = c.localData;
        EXPECT_EQ(What<services::ICardConsumeService>(
                      [&] { return localdb::CreateCardConsumeService(c.force); },
                      "TLocalCardConsumeService"),
                  c.expected);
        EXPECT_EQ(What<services::ICardUserService>(
                      [&] { return localdb::CreateCardUserService(c.force); },
                      "TLocalCardUserService"),
                  c.expected);
        EXPECT_EQ(What<services::ICardUserQueryService>(
                      [&] { return localdb::CreateCardUserQueryService(c.force); },
                      "TLocalCardUserQueryService"),
                  c.expected);
        EXPECT_EQ(What<services::ICardDepositService>(
                      [&] { return localdb::CreateCardDepositService(c.force); },
                      "TLocalCardDepositService"),
                  c.expected);
        EXPECT_EQ(What<services::IConsumePointService>(
                      [&] { return localdb::CreateConsumePointService(c.force); },
                      "TLocalConsumePointService"),
                  c.expected);
        // This factory takes no force argument. In the case with local data and force, the other
        // services are expected as EchoProxy while this one stays Local.
        const Got parameters = What<services::ICardParameterService>(
            [] { return localdb::CreateCardParameterService(); }, "TLocalCardParameterService");
        EXPECT_EQ(parameters, c.localData ? Got::Local : Got::NormalProxy)
            << "the card parameter service is never forced";
    }
    // Any other kind here would mean that the normal channel had been fetched through
    // GetChannelOfKind as well.
    for (int kind : host.Ro.Kinds)
        EXPECT_EQ(kind, static_cast<int>(services::TChannelKind::Echo));

    // The last case left local-data mode off, so it has to be switched on again before the
    // concrete classes can be checked. Each cast works on a temporary, and its result is only
    // compared with null.
    host.Ro.LocalDataMode = true;
    EXPECT_NE(dynamic_cast<localdb::TLocalCardConsumeService *>(
                  localdb::CreateCardConsumeService(false).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<localdb::TLocalCardParameterService *>(
                  localdb::GetCardParameterService().get()),
              nullptr);
    EXPECT_NE(dynamic_cast<localdb::TLocalCardUserService *>(
                  localdb::CreateCardUserService(false).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<localdb::TLocalConsumePointService *>(
                  localdb::CreateConsumePointService(false).get()),
              nullptr);
}

} // namespace
