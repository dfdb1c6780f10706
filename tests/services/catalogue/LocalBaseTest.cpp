// The generated interfaces as the local services and the callers use them:
// the co-classes make proxies from a message and a channel, and the refusal
// bases raise "<local class>接口尚未实现！" for whatever a local service does
// not override, without touching the caller's var parameters.
#include "core/Exception.h"
#include "services/LocalServiceTexts.h"
#include "services/organisation.h"
#include "services/positem.h"
#include "services/posorder.h"
#include "services/promotions.h"
#include "services/ro/ServiceCatalogue.h"
#include "services/shifts.h"
#include "services/storehouse.h"
#include "services/users.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

namespace {

using MessagePtr = std::shared_ptr<services::IROMessage>;
using ChannelPtr = std::shared_ptr<services::ITransportChannel>;

static_assert(
    std::is_same_v<decltype(&services::CoPOSOrderService::Create),
                   std::shared_ptr<services::IPOSOrderService> (*)(MessagePtr, ChannelPtr)>);
static_assert(std::is_same_v<decltype(&services::CoLoginService::Create),
                             std::shared_ptr<services::ILoginService> (*)(MessagePtr, ChannelPtr)>);
static_assert(std::is_base_of_v<services::IPOSOrderService, services::TPOSOrderService_Proxy>);
static_assert(std::is_base_of_v<services::IPOSOrderService, services::TLocalPosOrderServiceBase>);
static_assert(!std::is_abstract_v<services::TLocalPOSItemServiceBase>,
              "a refusal base answers every operation");

// A local service overrides what it serves and inherits the refusals.
class ServingRead : public services::TLocalPosOrderServiceBase
{
public:
    std::unique_ptr<model::TPosOrder> Read(const std::string &) override { return nullptr; }
};

std::string RefusalOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const core::Exception &e) {
        return e.Text();
    }
    return "<no exception>";
}

struct RefusalCase
{
    const char *What;
    std::function<void()> Call;
    const char *Text;
};

TEST(LocalRefusalBases, RaiseTheLocalClassNameFollowedByTheNotImplementedText)
{
    services::TLocalPosOrderServiceBase orders;
    services::TLocalPOSItemServiceBase items;
    services::TLocalPrivilegeServiceBase rights;
    services::TLocalPolicyQuantityServiceBase quantity;
    services::TLocalSystemBookServiceBase books;
    const RefusalCase cases[] = {
        {"DoQuote", [&] { orders.DoQuote(nullptr); }, "TLocalPosOrderService接口尚未实现！"},
        {"GenerateBizdayKey",
         [&] { orders.GenerateBizdayKey("PRE_POS_ORDER", "ORDER_NO", "001", 1, "20240101"); },
         "TLocalPosOrderService接口尚未实现！"},
        {"RemoveAll", [&] { items.RemoveAll(); }, "TLocalPOSItemService接口尚未实现！"},
        {"FindAll", [&] { rights.FindAll(); }, "TLocalPrivilegeService接口尚未实现！"},
        {"ReadDetail",
         [&] { quantity.ReadDetail("P1", 1); },
         "TLocalPolicyQuantityService接口尚未实现！"},
        {"SaveAlipayAccount",
         [&] { books.SaveAlipayAccount(nullptr); },
         "TLocalSystemBookService接口尚未实现！"},
    };
    for (const RefusalCase &c : cases)
        EXPECT_EQ(RefusalOf(c.Call), c.Text) << c.What;
}

TEST(LocalRefusalBases, ARefusedCallLeavesVarParametersAsTheCallerHadThem)
{
    services::TLocalLoginServiceBase login;
    std::string message = "kept";
    EXPECT_EQ(RefusalOf([&] { login.Login("001", 1, "u", "p", "T1", "1.0", message); }),
              "TLocalLoginService接口尚未实现！");
    EXPECT_EQ(message, "kept");

    services::TLocalStoreHouseServiceBase stores;
    auto storehouse = std::make_unique<model::TStorehouse>();
    const model::TStorehouse *before = storehouse.get();
    EXPECT_EQ(RefusalOf([&] { stores.SaveStorehouse(storehouse, nullptr); }),
              "TLocalStoreHouseService接口尚未实现！");
    EXPECT_EQ(storehouse.get(), before);
}

TEST(LocalRefusalBases, AnOverriddenOperationServesWhileTheOthersStillRefuse)
{
    ServingRead orders;
    services::IPOSOrderService &service = orders;
    EXPECT_EQ(service.Read("A1"), nullptr);
    EXPECT_EQ(RefusalOf([&] { service.DoOrder(nullptr); }), "TLocalPosOrderService接口尚未实现！");
}

TEST(LocalRefusalBases, TheCatalogueNamesTheClassWhoseTextTheBaseRaises)
{
    const services::TServiceInfo *s =
        services::FindService(services::ServiceCatalogue(), "POSOrderService");
    ASSERT_NE(s, nullptr);
    services::TLocalPosOrderServiceBase orders;
    EXPECT_EQ(RefusalOf([&] { orders.CancelOrder(nullptr); }),
              std::string(s->LocalClass) + services::kNotImplementedSuffix);
}

TEST(LocalServiceTexts, BizdayKeysAcceptOnlyTheDocumentColumns)
{
    const std::pair<const char *, const char *> accepted[] = {
        {"PRE_POS_ORDER", "ORDER_NO"},
        {"CARD_DEPOSIT", "DEPOSIT_FID"},
        {"CARD_CONSUME", "CONSUME_FID"},
        {"CONSUME_POINT", "CONSUME_POINT_FID"},
        {"REPLACE_CARD", "REPLACE_CARD_FID"},
        {"RELAT_CARD", "RELAT_CARD_FID"},
        {"OTHER_INOUT", "OTHER_INOUT_BILL_NO"},
        {"VIP_CARD_USER_LOG", "VIP_CARD_USER_LOG_FID"},
        {"CUST_COUPON_DEPOSIT", "DEPOSIT_ID"},
    };
    for (const auto &[table, column] : accepted)
        EXPECT_TRUE(services::IsBizdayKeyColumn(table, column)) << table;

    const std::pair<const char *, const char *> refused[] = {
        {"PRE_POS_ORDER", "DEPOSIT_FID"},             // a column of another table
        {"pre_pos_order", "order_no"},                // compared exactly
        {"PRE_POS_ORDER ", "ORDER_NO"},               // no trimming
        {"POS_ORDER", "ORDER_NO"},                    // not a numbered document
        {"PRE_POS_ORDER", "ORDER_NO FROM card_user"}, // not a bare name
        {"", ""},
    };
    for (const auto &[table, column] : refused)
        EXPECT_FALSE(services::IsBizdayKeyColumn(table, column)) << table << "/" << column;
}

} // namespace
