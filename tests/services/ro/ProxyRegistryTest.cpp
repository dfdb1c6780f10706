// The module's catalogue and the proxy registry built from it.
#include "core/Exception.h"
#include "services/ServiceCatalogue.h"
#include "services/organisation.h"
#include "services/points.h"
#include "services/ro/TROProxy.h"
#include "services/ro/TROProxyRegistry.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// The identity is spelled out as text here, so comparing it with IBookResourceService::Guid below
// checks that interface against a value that does not come from the catalogue.
const services::TGuid kBookResourceGuid =
    services::TGuid::Parse("{DB839B14-94F8-4F4D-A22F-FDA687846723}");

// GoogleTest builds a new fixture for each TEST_F, so each one starts with the proxies registered
// and withdraws them at the end, even when an ASSERT leaves the body early.
class ProxyRegistry : public ::testing::Test
{
protected:
    void SetUp() override { services::RegisterServiceProxies(); }
    void TearDown() override { services::UnregisterServiceProxies(); }
};

TEST(ServiceCatalogueShape, HasTheModulesSixtyThreeServicesInOrderWithFortyFourCoClasses)
{
    const auto catalogue = services::ServiceCatalogue();
    ASSERT_EQ(catalogue.size(), 63u);
    int coClasses = 0;
    // A set drops duplicates, so it reaches 63 only if no two services share a guid.
    std::set<services::TGuid> guids;
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        const services::TServiceInfo &s = *catalogue[i];
        // Numbers count from one: index 0 must carry 1 and index 62 must carry 63.
        EXPECT_EQ(s.Number, static_cast<int>(i) + 1);
        EXPECT_EQ(std::string(s.InterfaceName), std::string("I") + s.ServiceName);
        // For BranchResourceService the two names must be IBranchResourceService and
        // TBranchResourceService_Proxy.
        EXPECT_EQ(std::string(s.Proxy->Name), std::string("T") + s.ServiceName + "_Proxy");
        coClasses += s.HasCoClass ? 1 : 0;
        guids.insert(s.Guid);
    }
    EXPECT_EQ(coClasses, 44);
    EXPECT_EQ(guids.size(), 63u) << "every interface has an identity of its own";
    EXPECT_STREQ(catalogue[0]->ServiceName, "BranchResourceService");
    EXPECT_STREQ(catalogue[62]->ServiceName, "PolicyTimeslotService");
}

TEST_F(ProxyRegistry, TheBookResourceGuidYieldsTheBookResourceProxy)
{
    const services::TROProxyClass *cls = services::FindProxyClass(kBookResourceGuid);
    ASSERT_NE(cls, nullptr);
    EXPECT_STREQ(cls->Name, "TBookResourceService_Proxy");
    EXPECT_EQ(services::IBookResourceService::Guid, kBookResourceGuid);

    const services::TROProxyClass *vip =
        services::FindProxyClass(services::IVipPointRuleService::Guid);
    ASSERT_NE(vip, nullptr);
    EXPECT_STREQ(vip->Name, "TVipPointRuleService_Proxy");
}

TEST_F(ProxyRegistry, AProxyMadeFromTheRegistryImplementsItsInterfaceAndSendsTheGivenName)
{
    const services::TROProxyClass *cls =
        services::FindProxyClass(services::IPointPolicyService::Guid);
    ASSERT_NE(cls, nullptr);
    // Null stands in for both collaborators because no operation is called on this proxy. The
    // given name shows up in ProxyInterfaceName, while GetInterfaceName keeps the service's own
    // name.
    std::shared_ptr<services::TROProxy> proxy = cls->Create(nullptr, nullptr, "NewService");
    EXPECT_NE(std::dynamic_pointer_cast<services::IPointPolicyService>(proxy), nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<services::IBranchService>(proxy), nullptr);
    EXPECT_EQ(proxy->ProxyInterfaceName(), "NewService");
    EXPECT_EQ(proxy->GetInterfaceName(), "PointPolicyService");
}

TEST_F(ProxyRegistry, ASecondRegistrationOfAGuidKeepsTheFirstClass)
{
    // Static storage keeps this object alive after the test body, should the registry hold on to
    // its address.
    static const services::TROProxyClass impostor{"TImpostor_Proxy", nullptr};
    services::RegisterProxyClass(kBookResourceGuid, impostor);
    EXPECT_STREQ(services::FindProxyClass(kBookResourceGuid)->Name, "TBookResourceService_Proxy");
}

TEST(ProxyRegistryLifetime, AfterShutdownNothingIsFoundAndALoudLookUpNamesTheGuid)
{
    services::RegisterServiceProxies();
    services::UnregisterServiceProxies();
    services::UnregisterServiceProxies(); // withdrawing twice does nothing
    // Without a second argument an unknown guid gives null; with false, as below, the same look-up
    // throws.
    for (const services::TServiceInfo *s : services::ServiceCatalogue())
        EXPECT_EQ(services::FindProxyClass(s->Guid), nullptr) << s->ServiceName;
    try {
        services::FindProxyClass(kBookResourceGuid, false);
        // Reached only if the look-up returns instead of throwing.
        FAIL() << "no error";
    } catch (const core::EROException &e) {
        EXPECT_EQ(e.Text(), "Unknown proxy interface \"{DB839B14-94F8-4F4D-A22F-FDA687846723}\"");
    }
}

} // namespace
