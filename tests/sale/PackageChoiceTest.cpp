// The package choices over the till session's real named cache: the packaging articles of the
// branch and their count, the customised packages as tiles with the initials filter and the
// text layout, the group filling with its whole counts, totals and the checks of OK, and the
// touch dialogs on the offscreen platform.
#include "TillFixture.h"
#include "UiTestApp.h"
#include "core/TDateTime.h"
#include "core/prompt/TPageTurner.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/items/TillItems.h"
#include "sale/dialogs/PackageChoiceModel.h"
#include "sale/views/ItemPickerViews.h"
#include "sale/views/PackageChoiceViews.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <set>

namespace {

using params::testing::AddGrade;
using params::testing::AddItem;
using params::testing::Copy;
using testsupport::PromptKind;

// Fixture for the choice models and their dialogs. Tests fill boxes, items and menu in memory, and
// PutItems or PutList hands lists to the cache where a test needs them there. The environments
// built here point back at the fixture's prompt, clock and soldOut, so a model must not outlive
// the fixture.
class PackageChoiceTest : public params::testing::TillTest
{
protected:
    // Adds a packaging article to boxes and returns a raw pointer that boxes still owns. With no
    // branches given, no branch list is created at all, and the choice model then offers the
    // article to the branch asked for; an article with a list is offered if that list names the
    // branch.
    model::TPosItemPackage *
    Box(const std::string &name, double grams, std::vector<int> branches = {})
    {
        model::TPosItemPackage *box = boxes->Add();
        // Count() is read after Add(), so the first article gets number 1.
        box->PosItemPackageNum = boxes->Count();
        box->PosItemPackageName = name;
        box->PosItemPackageWeight = grams;
        if (!branches.empty()) {
            box->SetAppliedBranchArray(std::make_unique<model::TAppliedBranchArray>());
            for (int b : branches)
                box->PeekAppliedBranchArray()->Add()->AppliedBranchNum = b;
        }
        return box;
    }
    //! A package valid all of March 2026 on every day at every hour.
    static std::unique_ptr<model::TCustomizePackage> Package(const std::string &name)
    {
        auto p = std::make_unique<model::TCustomizePackage>();
        p->CustomizePackageNo = "P-" + name;
        p->CustomizePackageName = name;
        p->DateFrom = core::EncodeDate(2026, 3, 1);
        p->DateTo = core::EncodeDate(2026, 3, 31);
        p->TimeFrom = core::EncodeTime(0, 0, 0, 0);
        p->TimeTo = core::EncodeTime(23, 59, 59, 0);
        // Every weekday starts switched on, so a test that wants a closed day clears just that
        // flag.
        p->MonActived = p->TueActived = p->WedActived = p->ThuActived = p->FriActived =
            p->SatActived = p->SunActived = true;
        return p;
    }
    // Appends a group to the package's own list and returns a reference into it, which lives no
    // longer than the package. The package number is copied now, so it has to be set beforehand,
    // as Package() does.
    static model::TCustomizePackageGroup &
    Group(model::TCustomizePackage &package, int num, const std::string &name, int quantity)
    {
        model::TCustomizePackageGroup *g = package.GetGroupList()->Add();
        g->CustomizePackageNo = package.CustomizePackageNo;
        g->GroupNum = num;
        g->GroupName = name;
        g->PurchaseQuantity = quantity;
        return *g;
    }
    // Appends a detail that repeats its group's package and group numbers and is numbered from 1
    // in the order added. That order matters: the tests read candidates and rows by position. The
    // non-zero PackageNum lets them prove that a model starts its own counts at 0 and leaves the
    // source record alone.
    static void Detail(model::TCustomizePackageGroup &group, int item, double price, int grade = 0)
    {
        model::TCustomizePackageGroupDetail *d = group.GetGroupDetailList()->Add();
        d->CustomizePackageNo = group.CustomizePackageNo;
        d->GroupNum = group.GroupNum;
        d->DetailNum = group.GetGroupDetailList()->Count();
        d->ItemNum = item;
        d->ItemGradeNum = grade;
        d->PackagePrice = price;
        d->PackageNum = 7; // what an earlier choice left in the record
    }
    //! Items 1 to 3 for sale, 4 eliminated, 5 a component item, 6 with a stopped grade 61 and a
    //! grade 62 for sale; a package of group "主食" (3 of items 1, 2, 6/61, 6/62, 9 not cached,
    //! 4, 5) and group "饮料" (1 of item 3).
    void SetMenu()
    {
        for (int n = 1; n <= 6; ++n)
            AddItem(items, n, "I" + std::to_string(n));
        // The array counts from zero while the items count from one: items[3] is item 4, items[4]
        // is item 5 and items[5] is item 6.
        items[3]->ItemEliminativeFlag = true;
        items[4]->ItemType = 9;
        // In this menu sale-case flag 1 marks the stopped grade and 2 the one for sale. Grade 62
        // is the second grade added, hence GetItems(1) further down.
        AddGrade(*items[5], 61, "G61")->ItemGradeSaleCaseFlag = 1;
        AddGrade(*items[5], 62, "G62")->ItemGradeName = "大份";
        items[5]->PeekPosItemGradeList()->GetItems(1)->ItemGradeSaleCaseFlag = 2;
        PutItems(items);
        menu = Package("午餐");
        // Seven details go in, but three survive as candidates: items 1, 2 and 6 with grade 62.
        // Item 9 was never added to the items, so it stands for a detail whose article is not
        // cached.
        model::TCustomizePackageGroup &staple = Group(*menu, 1, "主食", 3);
        Detail(staple, 1, 5);
        Detail(staple, 2, 6.5);
        Detail(staple, 6, 8, 61);
        Detail(staple, 6, 9, 62);
        Detail(staple, 9, 1);
        Detail(staple, 4, 1);
        Detail(staple, 5, 1);
        Detail(Group(*menu, 2, "饮料", 1), 3, 3);
    }
    // Gives a group model the fixture's prompt and clock by address and a selling check that
    // captures the fixture.
    sale::TPackageGroupEnv GroupEnv()
    {
        sale::TPackageGroupEnv env;
        env.Prompt = &prompt;
        env.Clock = &clock;
        // Looks into soldOut at the moment of the call, so an item inserted after a model was
        // built still changes that model's answer at OK.
        env.CanSell = [this](const model::TPosItem &item) {
            return soldOut.count(item.ItemNum) == 0;
        };
        return env;
    }
    // Lists the item numbers of all candidates across the groups, in menu order, so one comparison
    // checks both the selection and the order.
    static std::vector<int> CandidateItems(const sale::TPackageGroupModel &model)
    {
        std::vector<int> numbers;
        for (int i = 0; i < model.Candidates().Count(); ++i)
            numbers.push_back(model.Candidates().GetItems(i)->ItemNum);
        return numbers;
    }

    // Shared because the choice model is given the list as a shared pointer; the tests look at it
    // again afterwards to see that the cached articles were not written.
    std::shared_ptr<model::TPosItemPackageArray> boxes =
        std::make_shared<model::TPosItemPackageArray>();
    model::TPosItemArray items;
    std::unique_ptr<model::TCustomizePackage> menu;
    // Item numbers that CanSell refuses; empty means everything can be sold.
    std::set<int> soldOut;
    // A Monday, at half past ten. The ended-window test depends on the time and the weekday test
    // on the day, so changing this value means adjusting both.
    core::FixedClock clock{"2026-03-02 10:30:00"};
};

// Expected lines at width 80 hold at most five characters, a Latin letter included: "a一二三四五x"
// breaks after 四 and leaves "五x". At most three lines are kept, so of the 22 characters in the
// longest name the first 15 appear and the rest are dropped. Width 160 takes six characters on one
// line.
TEST(PackageTileLinesTest, NamesBreakIntoLinesOfTheTilesWidthWithoutSplittingACharacter)
{
    struct Case
    {
        const char *name;
        int width;
        std::vector<std::string> lines;
    } cases[] = {
        {"黄纸盒", 80, {"黄纸盒"}},
        {"一二三四五", 80, {"一二三四五"}},
        {"一二三四五六七八九十", 80, {"一二三四五", "六七八九十"}},
        {"a一二三四五x", 80, {"a一二三四", "五x"}},
        {"一二三四五六七八九十甲乙丙丁戊己庚辛壬癸子丑",
         80,
         {"一二三四五", "六七八九十", "甲乙丙丁戊"}},
        {"一二三四五六", 160, {"一二三四五六"}},
    };
    // The name is printed with the width on failure because the same width serves several cases.
    for (const Case &c : cases)
        EXPECT_EQ(sale::PackageTileLines(c.name, c.width), c.lines) << c.name << " " << c.width;
}

TEST_F(PackageChoiceTest, TheBranchsBoxesAreTilesAndTheCountIsAskedOnACopy)
{
    Box("黄纸盒", 250.4);
    Box("七店托盘", 100, {7});
    Box("塑料盒", 80, {7, 5});
    // Branch 5: the first box has no branch list and the third names 5 beside 7, so these two
    // remain.
    sale::TPackageChoiceModel model(prompt, boxes, 5);
    EXPECT_STREQ(model.Caption(), "包装物品选择");
    ASSERT_EQ(model.TileCount(), 2u) << "the tray of branch 7 is left out";
    EXPECT_EQ(model.Rows(), 1);
    EXPECT_EQ(model.Columns(), 2) << "one row shrinks to its tiles";
    EXPECT_EQ(model.TileAt(0, 0)->Name, "黄纸盒");
    // The weight of 250.4 is shown in grams without decimals.
    EXPECT_EQ(model.TileAt(0, 0)->Bottom, "250g");
    EXPECT_EQ(model.TileAt(0, 1)->Name, "塑料盒");

    // Selects the second tile, then OK asks for an amount. Zero is refused with a message, while a
    // cancelled prompt refuses silently; both leave the model open for another try.
    model.SetCurrent(0, 1);
    prompt.Expect(PromptKind::InputNumber).Answer(0);
    prompt.ExpectMessage("包装盒数量不能为0！");
    EXPECT_FALSE(model.Ok());
    prompt.Expect(PromptKind::InputNumber).Cancel();
    EXPECT_FALSE(model.Ok());
    // Two rounds, because taking the box must not use up the article: the second tap has to
    // deliver a fresh one with its own amount.
    for (int round = 0; round < 2; ++round) {
        prompt.Expect(PromptKind::InputNumber).Answer(1.5);
        ASSERT_TRUE(model.Tap(0, 0));
        const auto box = model.TakeBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->PosItemPackageName, "黄纸盒");
        EXPECT_DOUBLE_EQ(box->PosItemPackageAmount, 1.5);
    }
    EXPECT_DOUBLE_EQ(boxes->GetItems(0)->PosItemPackageAmount, 0)
        << "the cached article keeps its amount";
    EXPECT_TRUE(prompt.AllAnswered());

    // no article for this branch: one empty tile and nothing to choose
    auto trays = std::make_shared<model::TPosItemPackageArray>();
    // Index 1 is the tray limited to branch 7, so branch 5 gets nothing from this list.
    trays->Add(Copy(*boxes->GetItems(1)));
    sale::TPackageChoiceModel none(prompt, trays, 5);
    EXPECT_EQ(none.Rows(), 1);
    EXPECT_EQ(none.Columns(), 1);
    EXPECT_EQ(none.TileAt(0, 0), nullptr);
    // No prompt is scripted here: with no tile under the current cell, OK and Tap must give up
    // before asking for an amount.
    EXPECT_FALSE(none.Ok());
    EXPECT_FALSE(none.Tap(0, 0));
}

TEST_F(PackageChoiceTest, TheInitialsFilterTheLayoutAndThePages)
{
    for (const char *name :
         {"黄纸盒", "塑料盒", "红枣礼盒", "纸箱大", "纸箱小", "环保袋", "泡沫箱", "木盒"})
        Box(name, 10);
    sale::TPackageChoiceModel model(prompt, boxes, 5);
    EXPECT_EQ(model.Rows(), 2);
    EXPECT_EQ(model.Columns(), 6);
    EXPECT_NE(model.TileAt(1, 1), nullptr);
    EXPECT_EQ(model.TileAt(1, 2), nullptr) << "eight tiles fill a row of six and one of two";
    // The cell at row 1, column 5 holds no tile, since the second row ends after column 1. The
    // current position may therefore rest on an empty cell, and code that uses it has to expect a
    // null tile.
    model.Move(1, 5);
    EXPECT_EQ(model.CurrentRow(), 1);
    EXPECT_EQ(model.CurrentColumn(), 5) << "the current cell stays in the grid";

    // Filters are matched against the initials of the names regardless of case: 黄纸盒 gives H, Z, H
    // and 红枣礼盒 gives H, Z, L, H, so both "HZ" and "hz" find the two.
    struct Case
    {
        const char *filter;
        std::vector<std::string> names;
    } cases[] = {
        {"HZ", {"黄纸盒", "红枣礼盒"}},
        {"hz", {"黄纸盒", "红枣礼盒"}},
        {"ZX", {"纸箱大", "纸箱小"}},
        {"QQ", {}},
        {"", {"黄纸盒", "塑料盒", "红枣礼盒", "纸箱大", "纸箱小", "环保袋", "泡沫箱", "木盒"}},
    };
    // One model runs through all the filters, so the empty filter after "QQ" also shows that the
    // full list comes back from an empty result.
    for (const Case &c : cases) {
        model.SetFilter(c.filter);
        std::vector<std::string> names;
        for (int r = 0; r < model.Rows(); ++r)
            for (int col = 0; col < model.Columns(); ++col)
                if (const auto *tile = model.TileAt(r, col))
                    names.push_back(tile->Name);
        EXPECT_EQ(names, c.names) << c.filter;
        // A new filter puts the current row back at the top, since the old position may no longer
        // exist in the shorter grid.
        EXPECT_EQ(model.CurrentRow(), 0);
    }
    model.SetFilter(std::string(60, 'A'));
    EXPECT_EQ(model.Filter(), std::string(50, 'A')) << "the box holds 50 bytes";
    // The button asks for the text through the prompt and applies it as a filter, here leaving the
    // one name with the initials M and H.
    prompt.Expect(PromptKind::InputCode, "请输入关键字过滤：").Answer("MH");
    model.TapFilterButton();
    EXPECT_EQ(model.Filter(), "MH");
    ASSERT_EQ(model.TileCount(), 1u);
    EXPECT_EQ(model.TileAt(0, 0)->Name, "木盒");
}

// The same model in its package form: the bottom line of a tile is the number of groups instead of
// a weight, and OK hands out the package without asking for an amount.
TEST_F(PackageChoiceTest, CustomisedPackagesShowTheirGroupCountAndHandOutACopy)
{
    SetMenu();
    auto list = std::make_shared<model::TCustomizePackageArray>();
    list->Add(Copy(*menu));
    list->Add(Package("欢乐套餐"));
    sale::TPackageChoiceModel model(prompt, list);
    EXPECT_STREQ(model.Caption(), "自选套餐选择");
    EXPECT_EQ(model.TileAt(0, 0)->Bottom, "2");
    EXPECT_EQ(model.TileAt(0, 1)->Bottom, "0");
    // After filtering, the second package of the list sits on the first tile. OK must follow the
    // tile to its package and not use the grid position as an index into the list.
    model.SetFilter("HL");
    ASSERT_TRUE(model.Ok());
    const auto chosen = model.TakePackage();
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->CustomizePackageName, "欢乐套餐");
    EXPECT_NE(chosen.get(), list->GetItems(1));
    EXPECT_TRUE(prompt.AllAnswered()) << "no count is asked for a package";
}

TEST_F(PackageChoiceTest, TheCandidatesLeaveOutWhatCannotBeSold)
{
    SetMenu();
    // Sold out before the model is built: item 2 stays among the candidates but gets no row, so
    // row numbers and candidate positions differ from here on.
    soldOut.insert(2);
    sale::TPackageGroupModel model(GroupEnv(), *menu);
    // The title joins the package name and its number of groups.
    EXPECT_EQ(model.Title(), "午餐-2分组");
    EXPECT_EQ(CandidateItems(model), (std::vector<int>{1, 2, 6, 3}))
        << "not cached, eliminated, a component item and a stopped grade are left out";
    for (int i = 0; i < model.Candidates().Count(); ++i) {
        EXPECT_EQ(model.Candidates().GetItems(i)->PackageNum, 0);
        EXPECT_EQ(model.Candidates().GetItems(i)->CustomizePackageName, "午餐");
    }
    EXPECT_EQ(model.SelectedGroup(), 0) << "the first group is selected on show";
    ASSERT_EQ(model.ItemRows().size(), 2u) << "the sold-out item is candidate but not listed";
    EXPECT_EQ(model.ItemRows()[0].Name, "商品I1");
    EXPECT_EQ(model.ItemRows()[0].Price, "5.00");
    EXPECT_EQ(model.ItemRows()[0].Count, "");
    EXPECT_EQ(model.ItemRows()[1].Name, "大份") << "a grade shows its own name";
    EXPECT_EQ(model.GroupText(0), "主食<BR>请选择3件<BR>已选0");

    // the traffic items of a card-pay-discount tenant stay out
    auto traffic = std::make_unique<model::TPosItemArray>();
    // The cached traffic list names item 1. It is left out just for the model whose environment
    // sets TrafficItemsOut; the last check builds a model without the flag over the same cache and
    // item 1 is back.
    AddItem(*traffic, 1, "I1");
    PutList(params::cachekey::PosTrafficItems, std::move(traffic));
    sale::TPackageGroupEnv env = GroupEnv();
    env.TrafficItemsOut = true;
    sale::TPackageGroupModel tenant(env, *menu);
    EXPECT_EQ(CandidateItems(tenant), (std::vector<int>{2, 6, 3}));
    EXPECT_EQ(CandidateItems(sale::TPackageGroupModel(GroupEnv(), *menu)),
              (std::vector<int>{1, 2, 6, 3}));
}

// The counts of a group must add up to its quantity exactly, and how they are spread does not
// matter: for 3 pieces 1 + 2, 3 + 0 and 0 + 3 pass, while 2 is too few and 4 too many.
TEST_F(PackageChoiceTest, EachGroupMustGetExactlyItsQuantityInWholeCounts)
{
    SetMenu();
    struct Case
    {
        int first;
        int second;
        bool accepted;
    } cases[] = {
        {1, 2, true}, {3, 0, true}, {0, 3, true}, {2, 0, false}, {4, 0, false}, {2, 2, false}};
    for (const Case &c : cases) {
        sale::TPackageGroupModel model(GroupEnv(), *menu);
        model.SetCount(0, c.first);
        model.SetCount(1, c.second);
        // SetCount works on the rows of the selected group, so row 0 now means the drink. Filling
        // that group leaves the staple group as the sole possible reason for a refusal.
        model.SelectGroup(1);
        model.SetCount(0, 1);
        if (!c.accepted)
            prompt.ExpectMessage("套餐分组[主食]未满足套餐明细数量，请重新选择！");
        EXPECT_EQ(model.Ok(), c.accepted) << c.first << " + " << c.second;
    }

    sale::TPackageGroupModel model(GroupEnv(), *menu);
    // The fraction is cut off, not rounded: 2.9 rounded would be 3 and would already fill the
    // group.
    prompt.Expect(PromptKind::InputNumber, "请输入数量：").Answer(2.9);
    model.TapCount(0);
    EXPECT_EQ(model.ItemRows()[0].Count, "2") << "2.9 is stored as 2";
    EXPECT_EQ(model.GroupText(0), "主食<BR>请选择3件<BR>已选2");
    // With the second argument set, the prompt asks for portions (份数) instead of a quantity; the
    // number is stored in the row in the same way. Row 2 is item 6 with grade 62, since nothing is
    // sold out in this test.
    prompt.Expect(PromptKind::InputNumber, "请输入份数：").Answer(1);
    model.TapCount(2, true);
    prompt.ExpectMessage("数量不能小于0！");
    // A negative count is refused with a message, and the row keeps its earlier 1 instead of
    // falling to 0.
    EXPECT_FALSE(model.SetCount(2, -1));
    EXPECT_EQ(model.ItemRows()[2].Count, "1");
    EXPECT_EQ(model.GroupText(0), "主食<BR>请选择3件<BR>已选3");
    model.SelectGroup(1);
    model.SetCount(0, 1);
    EXPECT_EQ(model.GroupText(1), "饮料<BR>请选择1件<BR>已选1");
    // Both totals run over all groups, not just the selected one: 2 + 1 + 1 pieces.
    EXPECT_EQ(model.CountTotal(), "4");
    EXPECT_EQ(model.MoneyTotal(), "22.00") << "2 × 5 + 1 × 9 + 1 × 3";
    ASSERT_TRUE(model.Ok());
    const auto result = model.TakeResult();
    ASSERT_NE(result, nullptr);
    // The result holds all four candidates, including those left at 0, so whoever reads it has to
    // look at PackageNum before treating a detail as chosen.
    ASSERT_EQ(result->Count(), 4);
    EXPECT_EQ(result->GetItems(0)->PackageNum, 2);
    EXPECT_EQ(result->GetItems(1)->PackageNum, 0) << "item 2 not chosen";
    EXPECT_EQ(result->GetItems(2)->PackageNum, 1);
    EXPECT_EQ(result->GetItems(2)->ItemGradeNum, 62);
    EXPECT_EQ(menu->GetGroupList()->GetItems(0)->GetGroupDetailList()->GetItems(0)->PackageNum, 7)
        << "the caller's package is not written";
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(PackageChoiceTest, OkRefusesAnEndedWindowNoCandidatesAndAnItemSoldOutMeanwhile)
{
    SetMenu();
    // One minute before the fixture's clock, so the window has just closed when OK reads the time.
    menu->TimeTo = core::EncodeTime(10, 29, 0, 0);
    sale::TPackageGroupModel ended(GroupEnv(), *menu);
    prompt.ExpectMessage("套餐已过期，请重新选择！");
    EXPECT_FALSE(ended.Ok()) << "ended a minute ago, though listed";
    menu->TimeTo = core::EncodeTime(23, 59, 59, 0);
    // The clock stands on a Monday. OK gets past the validity check and complains about the
    // unfilled group instead, which is how the test sees that the weekday was not considered.
    menu->MonActived = false;
    sale::TPackageGroupModel notToday(GroupEnv(), *menu);
    prompt.ExpectMessage("套餐分组[主食]未满足套餐明细数量，请重新选择！");
    EXPECT_FALSE(notToday.Ok()) << "the weekday does not count at OK";

    // The package is within its dates and has a group, but the group has no details; the missing
    // candidates are reported before any unfilled quantity.
    auto empty = Package("空套餐");
    Group(*empty, 1, "主食", 1);
    sale::TPackageGroupModel nothing(GroupEnv(), *empty);
    prompt.ExpectMessage("请选择对应套餐商品！");
    EXPECT_FALSE(nothing.Ok());

    sale::TPackageGroupModel model(GroupEnv(), *menu);
    // Both groups are filled correctly first, so the quantity check passes and the stock check
    // decides.
    model.SetCount(0, 3);
    model.SelectGroup(1);
    model.SetCount(0, 1);
    // Item 1 could be sold when the model was built. OK asks CanSell again, and after its refusal
    // TakeResult has nothing to hand out.
    soldOut.insert(1);
    prompt.ExpectMessage("商品项目[商品I1]库存不足，不允许销售！");
    EXPECT_FALSE(model.Ok());
    EXPECT_EQ(model.TakeResult(), nullptr);
    EXPECT_TRUE(prompt.AllAnswered());
}

// Valid from 11:00 to 14:00 on all days but Sunday. The start itself counts as inside, and 14:01
// is outside.
TEST_F(PackageChoiceTest, ACachedPackageIsValidByItsDayTimeAndWeekday)
{
    const auto p = Package("午餐");
    p->TimeFrom = core::EncodeTime(11, 0, 0, 0);
    p->TimeTo = core::EncodeTime(14, 0, 0, 0);
    p->SunActived = false;
    EXPECT_TRUE(
        params::IsCustomizePackageValidAt(*p, core::EncodeDateTime(2026, 3, 2, 11, 0, 0, 0)));
    EXPECT_FALSE(
        params::IsCustomizePackageValidAt(*p, core::EncodeDateTime(2026, 3, 2, 14, 1, 0, 0)));
    // 8 March 2026 is a Sunday, so the weekday alone makes this call fail. The next call passes
    // false as the last argument, which skips the weekday, and the same moment is valid; the dates
    // still apply, as 1 April shows.
    EXPECT_FALSE(
        params::IsCustomizePackageValidAt(*p, core::EncodeDateTime(2026, 3, 8, 12, 0, 0, 0)));
    EXPECT_TRUE(params::IsCustomizePackageValidAt(
        *p, core::EncodeDateTime(2026, 3, 8, 12, 0, 0, 0), false));
    EXPECT_FALSE(params::IsCustomizePackageValidAt(
        *p, core::EncodeDateTime(2026, 4, 1, 12, 0, 0, 0), false));
}

// --- the dialogs ---------------------------------------------------------------------------------

TEST_F(PackageChoiceTest, TheBoxDialogPagesTakesEnterAndHandsTheCountToTheSaleScreen)
{
    uitest::EnsureApp();
    // Forty boxes in rows of six need seven rows: 36 fill the first six and four are left for the
    // last. That is more than one page of five rows.
    for (int i = 1; i <= 40; ++i)
        Box("纸盒" + std::to_string(i), i);
    // The cache gets its own copy for the second half of the test, where the sale dialogs are
    // given no list and have to find the articles themselves.
    PutList(params::cachekey::PosItemPackages, Copy(*boxes));
    {
        sale::TPackageChoiceModel model(prompt, boxes, 5);
        sale::TFrmSelectPackageTiles dialog(model, true);
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("包装物品选择"));
        EXPECT_EQ(dialog.Grid()->rowCount(), 7);
        EXPECT_EQ(dialog.Grid()->columnCount(), 6);
        EXPECT_EQ(dialog.Grid()->item(0, 0)->text(), QString::fromUtf8("纸盒1\n1g"));
        EXPECT_EQ(dialog.Grid()->item(0, 0)->foreground().color(), QColor(Qt::red))
            << "the current tile";
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_F4);
        EXPECT_EQ(dialog.Pages().CurrentPage(), 1);
        EXPECT_EQ(model.CurrentRow(), 5) << "a page of five rows on";
        // Turning back also takes the current row back to the top: the single Down that follows
        // lands on row 1.
        QTest::keyClick(&dialog, Qt::Key_F3);
        EXPECT_EQ(dialog.Pages().CurrentPage(), 0);
        // The arrow keys are sent to the filter box and still move the current tile, so the
        // cashier can type and choose without changing the focus.
        QTest::keyClick(dialog.FilterBox(), Qt::Key_Down);
        QTest::keyClick(dialog.FilterBox(), Qt::Key_Right);
        EXPECT_EQ(model.CurrentRow(), 1);
        EXPECT_EQ(model.CurrentColumn(), 1);
        // The digits of a name stay in its filter text behind the initials: 纸盒39 is found as ZH39.
        QTest::keyClicks(dialog.FilterBox(), "zh39");
        EXPECT_EQ(model.TileCount(), 1u) << "纸盒39 and nothing else";
        prompt.Expect(PromptKind::InputNumber).Answer(2);
        // Enter in the filter box acts as OK on the remaining tile, so the amount has to be
        // scripted before the key is sent.
        QTest::keyClick(dialog.FilterBox(), Qt::Key_Return);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(model.TakeBox()->PosItemPackageName, "纸盒39");
    }

    sale::TTouchSaleDialogs dialogs(prompt);
    // ChoosePosItemPackage blocks in a modal dialog, so the tap is queued first and runs once the
    // dialog's event loop turns. Placed after the call, it would never reach the open dialog.
    QTimer::singleShot(0, [] {
        auto *dialog =
            dynamic_cast<sale::TFrmSelectPackageTiles *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->Tap(0, 2);
    });
    prompt.Expect(PromptKind::InputNumber).Answer(2.5);
    model::TPosItem item;
    const auto box = dialogs.ChoosePosItemPackage(item);
    ASSERT_NE(box, nullptr) << "the chooser instead of the stand-in";
    EXPECT_EQ(box->PosItemPackageName, "纸盒3");
    // Weight in kilograms times the amount: 3 g / 1000 × 2.5 = 0.0075.
    EXPECT_DOUBLE_EQ(box->PosItemPackageWeight / 1000 * box->PosItemPackageAmount, 0.0075);

    QTimer::singleShot(0, [] {
        auto *dialog =
            dynamic_cast<sale::TFrmSelectPackageTiles *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Escape leaves without choosing: no amount is asked, and the caller gets a null pointer
        // it has to handle.
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(dialogs.ChoosePosItemPackage(item), nullptr);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(PackageChoiceTest, TheGroupDialogShowsTheMarkupCountsAndTotals)
{
    uitest::EnsureApp();
    SetMenu();
    sale::TPackageGroupModel model(GroupEnv(), *menu);
    sale::TFrmSelectPackageGroup dialog(model);
    dialog.show();
    EXPECT_EQ(dialog.findChild<QLabel *>("lbl2")->text(), QString::fromUtf8("午餐-2分组"));
    EXPECT_EQ(dialog.Groups()->rowCount(), 2);
    // The model separates the three parts with <BR>; the grid shows them as lines of plain text.
    EXPECT_EQ(dialog.Groups()->item(0, 1)->text(), QString::fromUtf8("主食\n请选择3件\n已选0"));
    ASSERT_EQ(dialog.Items()->rowCount(), 3);
    EXPECT_EQ(dialog.Items()->item(1, 2)->text(), QStringLiteral("6.50"));

    prompt.Expect(PromptKind::InputNumber, "请输入数量：").Answer(3);
    // visualItemRect gives viewport coordinates, so the click goes to the viewport and not to the
    // table widget itself.
    const QRect cell = dialog.Items()->visualItemRect(dialog.Items()->item(0, 3));
    QTest::mouseClick(dialog.Items()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(dialog.Items()->item(0, 3)->text(), QStringLiteral("3"));
    EXPECT_EQ(dialog.Groups()->item(0, 1)->text(), QString::fromUtf8("主食\n请选择3件\n已选3"));
    EXPECT_EQ(dialog.CountTotal()->text(), QStringLiteral("3"));
    // Three of item 1 at 5.00, read from the dialog after the click to show that the labels follow
    // the model.
    EXPECT_EQ(dialog.MoneyTotal()->text(), QStringLiteral("15.00"));

    // The staple group is full, so the refusal now names the drinks, whose count is still 0.
    prompt.ExpectMessage("套餐分组[饮料]未满足套餐明细数量，请重新选择！");
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible()) << "a refusal keeps the dialog open";
    const QRect drinks = dialog.Groups()->visualItemRect(dialog.Groups()->item(1, 1));
    QTest::mouseClick(dialog.Groups()->viewport(), Qt::LeftButton, {}, drinks.center());
    ASSERT_EQ(dialog.Items()->rowCount(), 1);
    // Written straight into the model, past the grid. F2 then accepts, so OK judges the model's
    // counts and not the text in the cells.
    model.SetCount(0, 1);
    QTest::keyClick(&dialog, Qt::Key_F2);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(prompt.AllAnswered());
}

//! Clicks the middle of a cell of the grid.
void ClickPackageCell(QTableWidget &grid, int row, int column)
{
    const QRect cell = grid.visualItemRect(grid.item(row, column));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
}

TEST_F(PackageChoiceTest, TheSaleDialogsOfferThePackagesValidNowThenFillTheChosenOne)
{
    uitest::EnsureApp();
    testsupport::TScopedHost scopedHost{host};
    SetMenu();
    auto cached = std::make_unique<model::TCustomizePackageArray>();
    // A copy goes into the cache, leaving menu with the fixture; the ended package is moved in
    // after it.
    cached->Add(Copy(*menu));
    auto ended = Package("早餐");
    ended->DateTo = core::EncodeDate(2026, 3, 1);
    cached->Add(std::move(ended));
    PutList(params::cachekey::CustomizePackages, std::move(cached));
    sale::TTouchSaleDialogs dialogs(prompt);

    QTimer::singleShot(0, [] {
        auto *dialog =
            dynamic_cast<sale::TFrmSelectPackageTiles *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("自选套餐选择"));
        EXPECT_EQ(dialog->Grid()->columnCount(), 1)
            << "the package that ended yesterday is not offered";
        // Runs while the call below waits in its dialog; the tap accepts the first tile and lets
        // that call return.
        dialog->Tap(0, 0);
    });
    const auto chosen = dialogs.ShowSelectCustomizePackageForm();
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->CustomizePackageName, "午餐");

    QTimer::singleShot(0, [this] {
        auto *dialog =
            dynamic_cast<sale::TFrmSelectPackageGroup *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Each answer is scripted just before the click that asks for it. Between the two clicks
        // on row 0 the other group is selected, so the same cell first means item 1 and then the
        // drink.
        prompt.Expect(PromptKind::InputNumber, "请输入数量：").Answer(3);
        ClickPackageCell(*dialog->Items(), 0, 3);
        ClickPackageCell(*dialog->Groups(), 1, 1);
        prompt.Expect(PromptKind::InputNumber, "请输入数量：").Answer(1);
        ClickPackageCell(*dialog->Items(), 0, 3);
        EXPECT_EQ(dialog->CountTotal()->text(), QStringLiteral("4"));
        dialog->PressOk();
    });
    const auto details = dialogs.ShowSelectPackageGroupForm(*chosen);
    ASSERT_NE(details, nullptr);
    ASSERT_EQ(details->Count(), 4);
    EXPECT_EQ(details->GetItems(0)->PackageNum, 3);
    // Position 3 is the drink: the three staple candidates come first, two of them with a count of
    // 0.
    EXPECT_EQ(details->GetItems(3)->PackageNum, 1);
    EXPECT_EQ(details->GetItems(3)->CustomizePackageName, "午餐");

    QTimer::singleShot(0, [] {
        auto *dialog =
            dynamic_cast<sale::TFrmSelectPackageGroup *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // F12 gives up the filling, and the caller gets a null pointer instead of a list of zero
        // counts.
        QTest::keyClick(dialog, Qt::Key_F12);
    });
    EXPECT_EQ(dialogs.ShowSelectPackageGroupForm(*chosen), nullptr);
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
