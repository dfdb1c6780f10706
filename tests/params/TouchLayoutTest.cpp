// The sale screen's touch layout and its button bars: which layout the till takes, what
// PosConfig.xml overrides, the default bars and the member-centre wording, the head-office
// main bar, the defaults by screen width, and the category panel's lists.
#include "FakeRetailSources.h"

#include "params/cache/ParamCacheKeys.h"
#include "params/layout/ActionSequences.h"
#include "params/layout/ItemCategories.h"
#include "params/layout/TouchLayout.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace params {
namespace {

using testing::RetailSessionTest;

std::vector<std::string> Names(const model::TActionSequenceArray *bar)
{
    std::vector<std::string> names;
    for (int i = 0; bar && i < bar->Count(); ++i)
        names.push_back(bar->GetItems(i)->ActionName);
    return names;
}

std::unique_ptr<model::TActionSequenceArray> Bar(const std::vector<std::string> &names)
{
    auto bar = std::make_unique<model::TActionSequenceArray>();
    int order = 0;
    for (const auto &name : names) {
        auto *action = bar->Add();
        action->ActionName = name;
        action->ActionOrder = ++order;
    }
    return bar;
}

std::unique_ptr<model::TTouchFormStyle> StoredLayout(const std::string &systemType,
                                                     const std::vector<std::string> &mainBar)
{
    auto layout = std::make_unique<model::TTouchFormStyle>();
    layout->POSSystemType = systemType;
    layout->CategoryWidth = 111;
    layout->PosItemHeigh = 66;
    layout->SetActionSequenceList(Bar(mainBar));
    return layout;
}

class TouchLayoutTest : public RetailSessionTest
{
protected:
    //! A PosConfig.xml of its own folder with a touch layout section of that system type.
    std::shared_ptr<config::TRetailPosConfig> PosConfigFor(const std::string &systemType)
    {
        auto ctx = std::make_shared<config::TDeviceSettingsContext>();
        ctx->ProgramDir = dir.Path();
        ctx->BookCode = "4020";
        auto posConfig = std::make_shared<config::TRetailPosConfig>(ctx);
        config::TTouchFormStyleXml section;
        section.POSSystemType = systemType;
        section.CategoryWidth = 95;
        section.PosItemHeigh = 88;
        section.OrderDetailWidth = 410;
        section.ShowStandardPrice = false;
        posConfig->TouchFormStyleXml = section;
        posConfig->ActionSequenceList = config::TActionSequenceList{{"挂单", 1, "F2"}};
        posConfig->CardActionSequenceList = config::TActionSequenceList{};
        return posConfig;
    }

    testsupport::TempDir dir;
};

TEST_F(TouchLayoutTest, AStoredLayoutOfAnotherSystemTypeGivesWayToTheDefaultAndIsCachedOnce)
{
    sources.Retail.Layout = StoredLayout("水果", {"结算"});
    const auto layout = GetTouchFormStyle();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->POSSystemType, "零食");
    EXPECT_EQ(layout->CategoryWidth, 80) << "the default layout, not the stored one";
    EXPECT_EQ(Names(layout->PeekActionSequenceList()).size(), 34u) << "the default main bar";
    EXPECT_EQ(GetTouchFormStyle().get(), layout.get());
    EXPECT_EQ(sources.Retail.LayoutBranches, std::vector<int>{5});

    // A layout of this till's type (or of no type) is used as stored.
    host.RemoveCache(cachekey::TouchFormStyle);
    sources.Retail.Layout = StoredLayout("", {"结算"});
    EXPECT_EQ(GetTouchFormStyle()->CategoryWidth, 111);
}

TEST_F(TouchLayoutTest, OnlyAPosConfigSectionOfTheTillsSystemTypeOverridesTheStoredLayout)
{
    TouchLayoutCompletion how;
    how.posSystemType = "零食";

    const auto other = PosConfigFor("水果");
    how.posConfig = other.get();
    auto unchanged = CompleteTouchFormStyle(StoredLayout("零食", {"结算"}), how);
    EXPECT_EQ(unchanged->CategoryWidth, 111);
    EXPECT_EQ(unchanged->PosItemHeigh, 66);
    EXPECT_EQ(Names(unchanged->PeekActionSequenceList()), std::vector<std::string>{"结算"});

    const auto mine = PosConfigFor("零食");
    how.posConfig = mine.get();
    auto overridden = CompleteTouchFormStyle(StoredLayout("零食", {"结算"}), how);
    EXPECT_EQ(overridden->CategoryWidth, 95);
    EXPECT_EQ(overridden->PosItemHeigh, 88);
    EXPECT_EQ(overridden->OrderDetailWidth, 410);
    EXPECT_FALSE(overridden->ShowStandardPrice);
    ASSERT_EQ(Names(overridden->PeekActionSequenceList()), std::vector<std::string>{"挂单"});
    EXPECT_EQ(overridden->PeekActionSequenceList()->GetItems(0)->ActionShortCut, "F2");
    EXPECT_EQ(Names(overridden->PeekCardActionSequenceList()),
              (std::vector<std::string>{"卡号", "手机号码", "激活二维码"}))
        << "an empty PosConfig bar leaves the default in place";

    // The getter takes the PosConfig.xml of the session.
    state.PosSettings = mine;
    sources.Retail.Layout = StoredLayout("零食", {"结算"});
    EXPECT_EQ(GetTouchFormStyle()->CategoryWidth, 95);
}

struct RenameCase
{
    const char *name;
    std::vector<std::string> stored;
    std::vector<std::string> shown;
};

const RenameCase kRenameCases[] = {
    {"RenewalBecomesPaidMember", {"结算", "会员续费"}, {"结算", "付费会员"}},
    {"RenewalGoesBesidePaidMember", {"会员续费", "付费会员"}, {"付费会员"}},
    {"UpgradeBecomesPaidMember", {"会员升级"}, {"付费会员"}},
    {"RenewalAndUpgradeLeaveOnePaidMember", {"会员续费", "会员升级"}, {"付费会员"}},
    {"PremiumCardIssueIsRenamedThenDeleted", {"优享会员发卡", "结算"}, {"结算"}},
    {"PremiumRenewalFollowsTheRenewalRule", {"优享会员续卡", "付费会员"}, {"付费会员"}},
    {"CardEntriesBecomeMemberEntry", {"会员卡", "优享会员"}, {"会员录入", "会员录入"}},
    {"BindingAndCardInfoTakeMemberWords",
     {"会员绑定", "修改卡信息", "激活电子卡"},
     {"绑定储值卡", "修改会员信息"}},
    {"OnlyTheFirstCustomerOrderGoes", {"客户订单", "结算", "客户订单"}, {"结算", "客户订单"}},
    {"OnlyTheFirstOfANameIsRenamed", {"会员卡", "会员卡"}, {"会员录入", "会员卡"}},
};

class MemberCentreNamesTest : public ::testing::TestWithParam<RenameCase>
{};

TEST_P(MemberCentreNamesTest, MainBarReadsInMemberCentreWords)
{
    TouchLayoutCompletion how;
    how.posSystemType = "零食";
    auto layout = CompleteTouchFormStyle(StoredLayout("零食", GetParam().stored), how);
    EXPECT_EQ(Names(layout->PeekActionSequenceList()), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Bars,
                         MemberCentreNamesTest,
                         ::testing::ValuesIn(kRenameCases),
                         [](const auto &c) { return std::string(c.param.name); });

TEST_F(TouchLayoutTest, EmptyBarsGetTheDefaultBarsAndIcTenantsTheirCardBar)
{
    auto stored = StoredLayout("零食", {});
    stored->SetInputActionSequenceList(std::make_unique<model::TActionSequenceArray>());
    sources.Retail.Layout = std::move(stored);
    lists.Set(config::tenantlist::IcCardByNumber, {"4020"});

    const auto layout = GetTouchFormStyle();
    const auto main = Names(layout->PeekActionSequenceList());
    ASSERT_EQ(main.size(), 34u);
    EXPECT_EQ(main[12], "会员录入");
    EXPECT_EQ(main[14], "修改会员信息");
    EXPECT_EQ(Names(layout->PeekInputActionSequenceList()),
              (std::vector<std::string>{"会员卡号", "手机号码", "付款码", "读取IC卡"}));
    const model::TActionSequenceArray *card = layout->PeekCardActionSequenceList();
    ASSERT_EQ(Names(card), (std::vector<std::string>{"卡号", "手机号码", "读取IC卡"}));
    EXPECT_EQ(card->GetItems(2)->ActionOrder, 4);
    EXPECT_EQ(card->GetItems(2)->ActionShortCut, "F8");
}

TEST_F(TouchLayoutTest, HeadOfficeLayoutIsReadForBranch99WithoutTheTillsOverride)
{
    state.PosSettings = PosConfigFor("零食");
    sources.Retail.CenterLayout = StoredLayout("零食", {"客户订单", "会员续费"});
    const auto center = GetCenterTouchFormStyle();
    EXPECT_EQ(sources.Retail.LayoutBranches, std::vector<int>{99});
    EXPECT_EQ(center->CategoryWidth, 111);
    EXPECT_EQ(Names(center->PeekActionSequenceList()), std::vector<std::string>{"付费会员"});
    EXPECT_EQ(center->PeekCardActionSequenceList(), nullptr) << "only the main bar is completed";
    EXPECT_NE(host.GetCache2("CENTER", "触摸屏界面布局"), nullptr);
    EXPECT_EQ(host.GetCache(cachekey::TouchFormStyle), nullptr);
}

TEST_F(TouchLayoutTest, BranchesShowTheHeadOfficeMainBarOnlyWhenItIsLaterAndNotAfterTheCutOff)
{
    struct Case
    {
        int branch;
        core::TDateTime centerDate;
        const char *shown;
    };
    const Case cases[] = {
        {5, core::EncodeDate(2018, 10, 1), "总部"},
        {5, core::EncodeDate(2018, 10, 22), "总部"},
        {5, core::EncodeDate(2019, 1, 1), "本店"},
    };
    for (const Case &c : cases) {
        host.ResetCache();
        state.Branch = c.branch;
        sources.Retail.Layout = StoredLayout("零食", {"本店"});
        sources.Retail.CenterLayout = StoredLayout("零食", {"总部"});
        sources.Retail.CenterLayout->ConfigDate = c.centerDate;
        const auto bar = GetMainActionSequence();
        EXPECT_EQ(Names(bar.get()), std::vector<std::string>{c.shown})
            << "branch " << c.branch << ", head office saved " << core::DateToStr(c.centerDate);
    }

    // At head office the till's own layout is the head-office one; the second is not read.
    host.ResetCache();
    state.Branch = 99;
    EXPECT_EQ(Names(GetMainActionSequence().get()), std::vector<std::string>{"总部"});
    EXPECT_EQ(host.GetCache2("CENTER", "触摸屏界面布局"), nullptr);
}

TEST_F(TouchLayoutTest, DefaultLayoutFollowsTheScreenWidth)
{
    struct Case
    {
        int width;
        int detailWidth, buttonWidth, buttonHeight;
        bool weighingGrid, detailGrid;
    };
    const Case cases[] = {
        {800, 300, 73, 57, true, true},
        {1000, 325, 80, 71, false, true},
        {1280, 0, 80, 75, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        state.Width = c.width;
        const auto layout = NewDefaultTouchFormStyle();
        EXPECT_EQ(layout->OrderDetailWidth, c.detailWidth);
        EXPECT_EQ(layout->CategoryWidth, c.buttonWidth);
        EXPECT_EQ(layout->PosItemWidth, c.buttonWidth);
        EXPECT_EQ(layout->CategoryHeigh, c.buttonHeight);
        EXPECT_EQ(layout->PosItemHeigh, c.buttonHeight);
        EXPECT_EQ(layout->CategorySize, 9);
        EXPECT_EQ(layout->PositemSize, 9);
        EXPECT_TRUE(layout->UserJinPrice);
        EXPECT_TRUE(layout->ShowStandardPrice);
        EXPECT_FALSE(layout->ShowPosOrderInfo);
        EXPECT_FALSE(layout->OrderJin);
        EXPECT_EQ(layout->POSSystemType, "零食");
        EXPECT_EQ(layout->OrderOddButtonColor, "clMoneyGreen");
        EXPECT_EQ(layout->CategoryColor, "clRed");
        EXPECT_EQ(layout->ConfigDate, core::TDateTime());
        EXPECT_EQ(layout->PeekCalcGridSetting() != nullptr, c.weighingGrid);
        EXPECT_EQ(layout->PeekOrderDetailGridSetting() != nullptr, c.detailGrid);
        EXPECT_EQ(layout->PeekActionSequenceList(), nullptr) << "bars are filled on completion";
    }

    state.Width = 800;
    const auto narrow = NewDefaultTouchFormStyle();
    const auto *weighing = narrow->PeekCalcGridSetting()->PeekColSettings();
    ASSERT_EQ(weighing->Count(), 3);
    EXPECT_EQ(weighing->GetItems(1)->ColName, "单价（元/千克）");
    const model::TGridCustomSetting *detail = narrow->PeekOrderDetailGridSetting();
    EXPECT_EQ(detail->GridName, "default");
    ASSERT_EQ(detail->PeekColSettings()->Count(), 5);
    const model::TColumnCustomSetting *discount = detail->PeekColSettings()->GetItems(3);
    EXPECT_EQ(discount->ColName, "优惠金额");
    EXPECT_EQ(discount->ColIndex, 4);
    EXPECT_FALSE(discount->ColVisable);
    EXPECT_TRUE(discount->ColHideEnable);

    // The tile pictures are Windows bitmaps; the order-by-jin tenants order by the jin.
    EXPECT_EQ(narrow->CategoryImageType, ".bmp");
    EXPECT_EQ(narrow->PeekCategoryImage()->Bytes().substr(0, 2), "BM");
    EXPECT_EQ(narrow->PeekPosItemImage()->Bytes().substr(0, 2), "BM");
    EXPECT_NE(narrow->PeekPosItemImage()->Bytes(), narrow->PeekCategoryImage()->Bytes());
    lists.Set(config::tenantlist::OrderJin, {"4020"});
    EXPECT_TRUE(NewDefaultTouchFormStyle()->OrderJin);
}

TEST(ActionSequencesTest, DefaultBarsListTheirButtonsInOrder)
{
    const auto main = GetDefaultActionSequences();
    ASSERT_EQ(main->Count(), 34);
    for (int i = 0; i < main->Count(); ++i) {
        EXPECT_EQ(main->GetItems(i)->ActionOrder, i + 1);
        EXPECT_EQ(main->GetItems(i)->ActionShortCut, "");
    }
    EXPECT_EQ(main->GetItems(0)->ActionName, "结算");
    EXPECT_EQ(main->GetItems(9)->ActionName, "反结帐");
    EXPECT_EQ(main->GetItems(33)->ActionName, "设置终端商品");

    const auto input = GetDefaultInputActionSequences();
    ASSERT_EQ(input->Count(), 4);
    EXPECT_EQ(input->GetItems(2)->ActionShortCut, "F7");

    const auto card = GetDefaultCardActionSequences(false);
    EXPECT_EQ(Names(card.get()), (std::vector<std::string>{"卡号", "手机号码", "激活二维码"}));
    EXPECT_EQ(card->GetItems(1)->ActionShortCut, "F3");

    const auto fromList =
        ActionSequencesFromList({{"结算", 3, "F12"}, {"挂单", 1, ""}});
    ASSERT_EQ(Names(fromList.get()), (std::vector<std::string>{"结算", "挂单"}));
    EXPECT_EQ(fromList->GetItems(0)->ActionOrder, 3);
    EXPECT_EQ(fromList->GetItems(0)->ActionShortCut, "F12");
}

TEST(ItemCategoriesTest, ActiveCategoriesRunBySequenceThenCode)
{
    auto list = std::make_shared<model::TPosItemCategoryArray>();
    auto add = [&](const char *code, int sequence, bool active, const char *parent = "") {
        auto *c = list->Add();
        c->PosItemCategoryCode = code;
        c->PosItemCategorySequence = sequence;
        c->PosItemCategoryActived = active;
        c->ParentCategoryCode = parent;
    };
    add("B", 2, true);
    add("C", 1, true);
    add("A", 1, true);
    add("D", 0, false);

    std::vector<std::string> codes;
    for (const auto &c : GetActivePosItemCategories(list))
        codes.push_back(c->PosItemCategoryCode);
    EXPECT_EQ(codes, (std::vector<std::string>{"A", "C", "B"}));
    EXPECT_EQ(GetActivePosItemCategories(list)[0].get(), list->GetItems(2))
        << "the records are shared, not copied";
}

TEST(ItemCategoriesTest, TreeFunctionsFollowTheParentCodes)
{
    auto list = std::make_shared<model::TPosItemCategoryArray>();
    auto add = [&](const char *code, const char *parent) {
        auto *c = list->Add();
        c->PosItemCategoryCode = code;
        c->ParentCategoryCode = parent;
    };
    add("01", " ");
    add("0101", "01");
    add("02", "");
    add("010101", "0101 ");
    add("0102", "01");
    add("X1", "X2");
    add("X2", "X1");
    const CategoryList all = ShareItems(std::shared_ptr<const model::TPosItemCategoryArray>(list));

    auto codesOf = [](const CategoryList &categories) {
        std::vector<std::string> codes;
        for (const auto &c : categories)
            codes.push_back(c->PosItemCategoryCode);
        return codes;
    };
    EXPECT_EQ(codesOf(GetRootItemCategories(all)), (std::vector<std::string>{"01", "02"}));
    EXPECT_EQ(codesOf(GetChildItemCategories(all, " 01")),
              (std::vector<std::string>{"0101", "0102"}));

    CategoryList tree;
    CollectItemCategoryTree(all, FindPosItemCategoryByCode(all, "01"), tree);
    EXPECT_EQ(codesOf(tree), (std::vector<std::string>{"01", "0101", "010101", "0102"}));

    EXPECT_EQ(FindPosItemCategoryByCode(all, ""), nullptr);
    EXPECT_EQ(FindTopItemCategory(all, "0101")->PosItemCategoryCode, "01");
    EXPECT_EQ(FindTopItemCategory(all, "010101")->PosItemCategoryCode, "01");
    EXPECT_EQ(FindTopItemCategory(all, "02")->PosItemCategoryCode, "02");
    EXPECT_EQ(FindTopItemCategory(all, "missing"), nullptr);
    EXPECT_EQ(FindTopItemCategory(all, "X1"), nullptr) << "a circle of parents ends with none";
}

} // namespace
} // namespace params
