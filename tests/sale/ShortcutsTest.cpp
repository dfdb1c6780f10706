// The sale screen's shortcuts of one showing (tenant switch, the two lists, texts the key
// sequences cannot read, one-character entries) and the help text's breaks.
#include "TillFixture.h"

#include "model/settings.h"
#include "sale/input/KeySequenceText.h"
#include "sale/input/Shortcuts.h"

#include <gtest/gtest.h>

#include <map>

namespace sale::testing {
namespace {

using params::testing::LevelLog;

struct Entry
{
    const char *Name;
    const char *Key;
};

std::unique_ptr<model::TActionSequenceArray> List(std::initializer_list<Entry> entries)
{
    auto list = std::make_unique<model::TActionSequenceArray>();
    int order = 0;
    for (const Entry &e : entries) {
        model::TActionSequence *a = list->Add();
        a->ActionName = e.Name;
        a->ActionOrder = ++order;
        a->ActionShortCut = e.Key;
    }
    return list;
}

std::map<std::string, std::string> AsMap(const std::vector<TShortcutBinding> &bindings)
{
    std::map<std::string, std::string> out;
    for (const TShortcutBinding &b : bindings)
        out[b.Key] = b.Action;
    return out;
}

TEST(SaleShortcuts, TenantSwitchPlacesTheHelpAndTheTilePicks)
{
    struct Case
    {
        bool AnyCard;
        std::map<std::string, std::string> Expected;
    };
    const Case cases[] = {
        {true,
         {{"F1", "actFindPosItem1"},
          {"F2", "actFindPosItem2"},
          {"F3", "actFindPosItem3"},
          {"F4", "actFindPosItem4"},
          {"F11", "actShortcut"},
          {"F12", "actExit"}}},
        {false, {{"F1", "actShortcut"}, {"F12", "actExit"}}},
    };
    for (const Case &c : cases) {
        LevelLog log;
        EXPECT_EQ(AsMap(SetupShortcuts(c.AnyCard, nullptr, nullptr, IsReadableKeySequence, log)), c.Expected)
            << "any card " << c.AnyCard;
        EXPECT_TRUE(log.Lines.empty());
    }
}

TEST(SaleShortcuts, ListsBindLongTextsAndLogTheUnreadableOnes)
{
    const auto mainList = List({{"结算", "F5"}, {"挂单", "F99"}, {"商品查询", "Ctrl+Alt+Q"}, {"消费券", "Q"},
                                {"没有这个功能", "F6"}, {"整单取消", ""}});
    const auto detailList = List({{"打开钱箱", "F8"}});
    LevelLog log;
    const auto bound = AsMap(SetupShortcuts(false, mainList.get(), detailList.get(), IsReadableKeySequence, log));
    const std::map<std::string, std::string> expected = {{"F1", "actShortcut"},
                                                         {"F12", "actExit"},
                                                         {"F5", "actPayment"},
                                                         {"Ctrl+Alt+Q", "actQueryItem"},
                                                         {"F8", "actOpenDrawer"}};
    EXPECT_EQ(bound, expected);
    EXPECT_EQ(log.Lines, std::vector<std::string>{"ERROR 快捷键[F99]设置出错."});
}

TEST(SaleShortcuts, KeySequenceTexts)
{
    for (const char *good : {"F1", "F12", "Ctrl+Alt+C", "Ctrl+Alt+Q", "Shift+F5"})
        EXPECT_TRUE(IsReadableKeySequence(good)) << good;
    for (const char *bad : {"F99", "", "Ctrl+", "Ctrl+Alt+Q, F2"})
        EXPECT_FALSE(IsReadableKeySequence(bad)) << bad;
}

TEST(SaleShortcuts, HelpBreaksAfterEverySecondEntryOfEachList)
{
    const auto mainList = List({{"pay", "F5"}, {"hold", "F6"}, {"nokey", ""}, {"query", "F7"}, {"coupon", "F8"}});
    const auto detailList = List({{"remove", "D"}});
    const std::string expected = "[快捷键(大小写敏感)]\r\n--------------------\r\n"
                                 "remove               -- D         "
                                 "\r\n"
                                 "pay                  -- F5        "
                                 "hold                 -- F6        \r\n"
                                 "query                -- F7        "
                                 "coupon               -- F8        \r\n";
    EXPECT_EQ(ShortcutHelpText(mainList.get(), detailList.get()), expected);
}

} // namespace
} // namespace sale::testing
