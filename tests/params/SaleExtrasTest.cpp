// The coupon number prefix on a fixed clock, the branch's platform-coupon resource, the
// short-video platform's coupon type, the order grid's settings between PosConfig.xml and the
// touch layout, and the card screens' item look-up.
#include "ResourceFakes.h"
#include "params/coupons/CouponNumbers.h"
#include "params/switches/SaleHelpers.h"

#include <gtest/gtest.h>

namespace params {
namespace {

using namespace params::testing;

using SaleExtrasTest = ResourceTillTest;

// The prefix is built from the bar code prefix and the branch, each padded to two digits, then the
// sequence and the day. "980532017011" reads 98, 05, 3, 2017 and day 011. Tenants on the
// RoundDownToFen list get a day count of at least four digits instead of the year and day.
TEST_F(SaleExtrasTest, CouponNumberPrefixByTenantAndDay)
{
    Sale().PrefixOfBarCode = "98";
    state.Sequence = 3;
    const std::vector<std::string> fenTenants = {"4020"};
    struct Case
    {
        const char *what;
        bool fenTenant;
        core::TDateTime at;
        std::string prefix;
        int branch;
        std::string expected;
        // clang-format off
    } cases[] = {
        {"an ordinary tenant: year and day of the year", false, core::EncodeDateTime(2017, 1, 11, 12, 0, 0, 0), "98", 5, "980532017011"},
        {"the last day of a leap year", false, core::EncodeDateTime(2016, 12, 31, 23, 59, 59, 0), "98", 5, "980532016366"},
        {"days since 2017-01-01 00:00:01, at noon", true, core::EncodeDateTime(2017, 1, 11, 12, 0, 0, 0), "98", 5, "98053" "0010"},
        {"and at midnight, one second short of the tenth day", true, core::EncodeDateTime(2017, 1, 11, 0, 0, 0, 0), "98", 5, "98053" "0009"},
        {"one second later", true, core::EncodeDateTime(2017, 1, 11, 0, 0, 1, 0), "98", 5, "98053" "0010"},
        {"a longer day count kept whole", true, core::EncodeDateTime(2046, 6, 1, 12, 0, 0, 0), "98", 5, "98053" "10743"},
        {"short prefix and branch padded, longer kept", false, core::EncodeDateTime(2026, 3, 2, 10, 0, 0, 0), "7", 123, "071233" "2026061"},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Set in every case, with an empty list for an ordinary tenant, so that no case inherits
        // the setting of the one before.
        tenants.Set(config::tenantlist::RoundDownToFen,
                    c.fenTenant ? fenTenants : std::vector<std::string>{});
        Sale().PrefixOfBarCode = c.prefix;
        state.Branch = c.branch;
        // Moves the fixed clock. The day count takes whole days since 2017-01-01 00:00:01, so
        // 2017-01-11 00:00:00 is one second short of ten days and gives 0009, and 00:00:01 gives
        // 0010.
        now = c.at;
        EXPECT_EQ(BuildTicketNoPrefix(), c.expected);
    }
}

TEST_F(SaleExtrasTest, ThePlatformCouponResourceIsReadOnceOrMadeEmpty)
{
    // The service has no row yet and returns null. The caller still gets a record with the name,
    // book and branch filled in and no parameters, so it need not check for null.
    const auto made = GetThirdPartyCouponResource();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->BranchResourceName, "第三方电子券");
    EXPECT_EQ(made->SystemBookCode, "4020");
    EXPECT_EQ(made->BranchNum, 5);
    EXPECT_TRUE(made->BranchResourceParam.empty());
    EXPECT_EQ(branchResources.Asked, "4020/5/第三方电子券");
    EXPECT_EQ(GetThirdPartyCouponResource().get(), made.get()) << "the empty one is cached too";
    EXPECT_EQ(branchResources.Reads, 1);

    // The empty record would otherwise stay in the cache and hide the row stored next. After the
    // removal the service is read a second time, hence the 2 below.
    host.RemoveCache(cachekey::ThirdPartyCoupons);
    branchResources.Stored = std::make_unique<model::TBranchResource>();
    branchResources.Stored->BranchResourceName = "第三方电子券";
    branchResources.Stored->BranchResourceParam = "<美团/>";
    const auto stored = GetThirdPartyCouponResource();
    EXPECT_EQ(stored->BranchResourceParam, "<美团/>");
    EXPECT_EQ(GetThirdPartyCouponResource().get(), stored.get());
    EXPECT_EQ(branchResources.Reads, 2);
    // The holder shares ownership, so taking the record out of the cache and loading another
    // leaves this one alive and unchanged.
    EXPECT_EQ(made->BranchResourceName, "第三方电子券") << "an old holder keeps its record";
}

// Whatever does not yield a positive number falls back to 1: zero, a negative value, an array,
// broken or empty text, or a missing field. A number given as a string is accepted, so "3" gives
// 3.
TEST_F(SaleExtrasTest, KuaishouPlatformType)
{
    EXPECT_EQ(GetKuaishouPlatformType(), 1) << "no resource";
    struct Case
    {
        const char *text;
        int type;
    } cases[] = {{R"({"platformType":2})", 2},
                 {R"({"platformType":0})", 1},
                 {R"({"platformType":-3})", 1},
                 {"[1]", 1},
                 {"不是JSON", 1},
                 {"", 1},
                 {R"({"other":5})", 1},
                 {R"({"platformType":"3"})", 3}};
    for (const Case &c : cases) {
        books.Params["快手账号信息"] = c.text;
        EXPECT_EQ(GetKuaishouPlatformType(), c.type) << c.text;
    }
    // One load before the loop and one for each of the eight cases make 9.
    EXPECT_EQ(books.Loads, 9) << "read each time: nothing is cached";
}

TEST(GridSettingTest, ColumnsSurviveBothWays)
{
    model::TGridCustomSetting grid;
    grid.GridName = "OrderDetailGrid";
    auto columns = std::make_unique<model::TColumnCustomSettingArray>();
    // The three flags have a different pattern over the rows: visible is set in the first and
    // third, hide in the second and third, custom in the third alone. Two flags swapped in a
    // conversion would therefore fail the comparison.
    const struct
    {
        int index;
        const char *name;
        int width;
        bool visible, hide, custom;
    } rows[] = {{0, "商品名称", 180, true, false, false},
                {1, "数量", 60, false, true, false},
                {2, "备注", 90, true, true, true}};
    for (const auto &r : rows) {
        model::TColumnCustomSetting *c = columns->Add();
        c->ColIndex = r.index;
        c->ColName = r.name;
        c->ColWidth = r.width;
        c->ColVisable = r.visible;
        c->ColHideEnable = r.hide;
        c->ColCustomer = r.custom;
    }
    grid.SetColSettings(std::move(columns));

    const config::TGridCustomSettingXml xml = GridSettingToXml(grid);
    EXPECT_EQ(xml.GridName, "OrderDetailGrid");
    ASSERT_TRUE(xml.Columns.has_value());
    ASSERT_EQ(xml.Columns->size(), 3U);
    // Columns keep their order in the XML form, so the last one is still "备注".
    EXPECT_EQ((*xml.Columns)[2].Name, "备注");

    const auto back = GridSettingFromXml(xml);
    EXPECT_EQ(back->GridName, "OrderDetailGrid");
    const model::TColumnCustomSettingArray *cols = back->PeekColSettings();
    ASSERT_NE(cols, nullptr);
    ASSERT_EQ(cols->Count(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const model::TColumnCustomSetting &c = *cols->GetItems(i);
        EXPECT_EQ(c.ColIndex, rows[i].index);
        EXPECT_EQ(c.ColName, rows[i].name);
        EXPECT_EQ(c.ColWidth, rows[i].width);
        EXPECT_EQ(c.ColVisable, rows[i].visible);
        EXPECT_EQ(c.ColHideEnable, rows[i].hide);
        EXPECT_EQ(c.ColCustomer, rows[i].custom);
    }

    // a stored setting whose column list could not be read gives the name alone
    config::TGridCustomSettingXml unreadable;
    unreadable.GridName = "CalcGrid";
    const auto nameOnly = GridSettingFromXml(unreadable);
    EXPECT_EQ(nameOnly->GridName, "CalcGrid");
    // An unread column list comes back as null, not as an empty list, so a caller has to check
    // before using it.
    EXPECT_EQ(nameOnly->PeekColSettings(), nullptr);
    // The other direction differs: a grid without a column list gives a list that is present but
    // empty.
    EXPECT_TRUE(GridSettingToXml(model::TGridCustomSetting()).Columns->empty());
}

TEST_F(SaleExtrasTest, TheCardScreensFindItemsAsTheSaleDoes)
{
    model::TPosItemArray items;
    AddItem(items, 11, "K11");
    PutItems(items);
    // Both look-ups return the same cached object, not just an equal one.
    EXPECT_EQ(FindPosItemForCard(11).get(), FindPosItemByNum(11).get());
    EXPECT_EQ(FindPosItemForCard(0), nullptr);
    EXPECT_EQ(FindPosItemForCard(12), nullptr);
    // The one read belongs to item 12. Item 11 came from the cache, and 0 gives null without
    // asking the service.
    EXPECT_EQ(sources.Items.Reads, 1) << "an uncached number asks the item service";
}

} // namespace
} // namespace params
