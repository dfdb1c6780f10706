// The layout pages of the settings screen (bottom buttons, order buttons, input forms and the
// screen values) and the layout part of the save, on the headless screen model.
#include "SetupFixture.h"

#include "OrgFakes.h"
#include "model/organisation.h"
#include "settings/layout/LayoutPages.h"

#include <algorithm>

namespace settings::testing {
namespace {

using layout::TGridId;
using testsupport::PromptKind;

// Helpers for reading the layout grids by name and for preparing the stored configuration or
// cached layout before the screen model is opened.
class LayoutTest : public SetupTest
{
protected:
    // Returns a reference into the model, so rows taken from it show later clicks as well. Use
    // Names for a snapshot.
    static const layout::TActionGrid &G(const TTouchSetupModel &m, TGridId grid)
    {
        return m.Layout().Grid(grid);
    }
    // Copies the names, so a list taken before a click can be compared with the grid after it.
    static std::vector<std::string> Names(const TTouchSetupModel &m, TGridId grid)
    {
        std::vector<std::string> names;
        for (const layout::TGridRow &row : G(m, grid).Rows)
            names.push_back(row.Name);
        return names;
    }
    // Gives the zero-based row of the first match, or -1 when the name is absent. The Order texts
    // in the rows count from 1.
    static int RowOf(const TTouchSetupModel &m, TGridId grid, const std::string &name)
    {
        const auto names = Names(m, grid);
        const auto it = std::find(names.begin(), names.end(), name);
        return it == names.end() ? -1 : static_cast<int>(it - names.begin());
    }
    //! The till's layout has no order buttons of its own: the pages offer the ten defaults.
    void NoOrderButtons()
    {
        // Changes a copy of the shipped layout and puts it in the cache, so it must run before
        // Open. The list is set to null, which means none configured.
        auto own = ShippedLayout();
        own->SetDetailActionSequenceList(nullptr);
        PutLayout(params::cachekey::TouchFormStyle, *own);
    }
    // Each tuple is name, order and shortcut key. The entries are stored as written, duplicates
    // included, so a test can feed in lists that the pages have to tidy.
    static config::TActionSequenceList Entries(
        std::initializer_list<std::tuple<const char *, int, const char *>> rows)
    {
        config::TActionSequenceList list;
        for (const auto &[name, order, key] : rows)
            list.push_back({name, order, key});
        return list;
    }
};

// Of the four stored entries three survive, and 3 + 49 gives the full 52 built-in actions.
TEST_F(LayoutTest, AStoredBottomListKeepsItsOrderOneMemberEntryAndGetsTheMissingBuiltins)
{
    StorePosConfig([](config::TRetailPosConfig &pos) {
        // 会员录入 appears twice, with keys c and x; one of the two is kept. 支付宝结算 is a name the pages
        // turn into 线上结算.
        pos.ActionSequenceList = Entries(
            {{"挂单", 5, "F3"}, {"会员录入", 6, "c"}, {"支付宝结算", 7, "z"}, {"会员录入", 8, "x"}});
    });
    auto m = Open();
    const auto &rows = G(*m, TGridId::Action).Rows;
    ASSERT_EQ(rows.size(), 52u) << "three stored entries and the 49 built-ins they lack";
    // Stored order numbers are left alone on opening, so the first row says 5 while the fourth, an
    // appended one, says 4. The numbers need not rise down the grid until a move or a restore
    // rewrites them.
    EXPECT_EQ(rows[0].Order, "5");
    EXPECT_EQ(rows[1].Name, "会员录入");
    // The renamed entry keeps its place and its key z, and it counts as the built-in of that name,
    // so no second 线上结算 is appended.
    EXPECT_EQ(rows[2].Name, "线上结算");
    EXPECT_EQ(rows[2].Key, "z");
    EXPECT_EQ(rows[3].Name, "结算");
    EXPECT_EQ(rows[3].Order, "4") << "an appended action is numbered by its row";
    EXPECT_EQ(rows[3].Key, "F2");
    const auto names = Names(*m, TGridId::Action);
    EXPECT_EQ(std::count(names.begin(), names.end(), "会员录入"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "线上结算"), 1);
}

TEST_F(LayoutTest, RestoringTheBottomButtonsListsTheBuiltinActionsWithKeysAndRowFonts)
{
    struct Case
    {
        bool cardPayDiscount;
        std::size_t count;
    };
    // Listing the book under CardPayDiscount adds two actions, 商品调价 and 积分预兑换, directly after
    // 会员卡管理: 52 becomes 54.
    for (const Case &c : {Case{false, 52}, Case{true, 54}}) {
        SCOPED_TRACE(c.count);
        // The tenant list is set in both passes, so the result of a pass does not depend on the
        // one before it.
        tenants.Set(config::tenantlist::CardPayDiscount,
                    c.cardPayDiscount ? std::vector<std::string>{"4020"} : std::vector<std::string>{});
        UseDevices();
        // With 挂单 stored first, that action leads the grid on opening. That 结算 leads it later
        // shows that the restore replaced the order and did not just fill gaps.
        StorePosConfig([](config::TRetailPosConfig &pos) {
            pos.ActionSequenceList = Entries({{"挂单", 1, "F3"}});
        });
        auto m = Open();
        m->UserClick("btnRestoreAction");
        const auto &rows = G(*m, TGridId::Action).Rows;
        ASSERT_EQ(rows.size(), c.count);
        for (std::size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows[i].Order, std::to_string(i + 1));
        // An empty key, as for 商品查询, is an expected value: that action has no default shortcut.
        const std::map<std::string, std::string> keys = {
            {"结算", "F2"}, {"挂单", "F3"}, {"商品查询", ""}, {"现金结算", "+"}, {"会员卡读券", "t"}};
        for (const auto &[name, key] : keys)
            EXPECT_EQ(rows[RowOf(*m, TGridId::Action, name)].Key, key) << name;
        EXPECT_EQ(rows.front().Name, "结算");
        EXPECT_EQ(rows.back().Name, "兑奖");
        // The position is looked up, since the two extra actions are checked relative to it.
        const int card = RowOf(*m, TGridId::Action, "会员卡管理");
        if (c.cardPayDiscount) {
            EXPECT_EQ(rows[card + 1].Name, "商品调价");
            EXPECT_EQ(rows[card + 2].Name, "积分预兑换");
        } else {
            EXPECT_EQ(RowOf(*m, TGridId::Action, "商品调价"), -1);
        }
    }
    using P = layout::TLayoutPages;
    // The samples sit on the borders. Bottom rows 0 to 11 are bold and red starts at row 32; order
    // buttons are bold up to row 8 and red from row 9, the tenth button, which is one more than a
    // save accepts.
    EXPECT_TRUE(P::RowStyle(TGridId::Action, 11).Bold);
    EXPECT_FALSE(P::RowStyle(TGridId::Action, 12).Bold);
    EXPECT_FALSE(P::RowStyle(TGridId::Action, 31).Red);
    EXPECT_TRUE(P::RowStyle(TGridId::Action, 32).Red);
    EXPECT_TRUE(P::RowStyle(TGridId::DetailAction, 8).Bold);
    EXPECT_FALSE(P::RowStyle(TGridId::DetailAction, 9).Bold);
    EXPECT_TRUE(P::RowStyle(TGridId::DetailAction, 9).Red);
}

TEST_F(LayoutTest, OrderButtonsDefaultToTenAndMoveBetweenTheTwoGrids)
{
    // Without this the chosen grid would show the layout's own order buttons instead of the ten
    // defaults.
    NoOrderButtons();
    auto m = Open();
    const std::vector<std::string> ten = {"删除", "赠送", "退货", "更改数量", "修改单价",
                                          "去皮", "归零", "重称", "累加", "AI识别"};
    EXPECT_EQ(Names(*m, TGridId::DetailAction), ten);
    EXPECT_EQ(G(*m, TGridId::DetailAction).Rows[0].Key, "u");
    // A grid with nothing in it still holds one row with an empty name, so emptiness is tested by
    // that row and not by a size of 0.
    EXPECT_EQ(Names(*m, TGridId::OriDetail), std::vector<std::string>{""});

    // all removed: one empty chosen row, the ten available in the order they went
    KeepOrderButtons(*m, 0);
    EXPECT_EQ(Names(*m, TGridId::DetailAction), std::vector<std::string>{""});
    // The buttons leave from the end and each goes to the bottom of the other grid, so AI识别
    // arrives first and 删除 last, in row 9 with order 10.
    std::vector<std::string> reversed(ten.rbegin(), ten.rend());
    EXPECT_EQ(Names(*m, TGridId::OriDetail), reversed);
    EXPECT_EQ(G(*m, TGridId::OriDetail).Rows[9].Order, "10");

    // all added again: the available grid keeps one empty row; keys were dropped
    for (int i = 0; i < 10; ++i) {
        // Row 0 is chosen each time because the added row disappears and the next one moves up.
        // Ten rounds empty the grid and keep the reversed order.
        m->Layout().SetCurrent(TGridId::OriDetail, 0);
        m->UserClick("btnDetailDown");
    }
    EXPECT_EQ(Names(*m, TGridId::OriDetail), std::vector<std::string>{""});
    EXPECT_EQ(Names(*m, TGridId::DetailAction), reversed);
    // Row 9 is 删除, which had the key u at the start. The key was lost on the way through the
    // available grid and does not return with the button.
    EXPECT_EQ(G(*m, TGridId::DetailAction).Rows[9].Key, "");
    m->UserClick("btnDetailDown"); // nothing left to add
    EXPECT_EQ(G(*m, TGridId::DetailAction).Rows.size(), 10u);

    // the head office has none: the chosen grid empties, all ten are available
    m->UserClick("btnCopyActionDetail");
    // The available grid is filled anew in the default order here, not in the order in which the
    // buttons were removed.
    EXPECT_EQ(Names(*m, TGridId::DetailAction), std::vector<std::string>{""});
    EXPECT_EQ(Names(*m, TGridId::OriDetail), ten);

    // Restoring fills the chosen grid with the defaults whatever it held before.
    m->UserClick("btnRestoreDetail");
    EXPECT_EQ(Names(*m, TGridId::DetailAction), ten);
}

TEST_F(LayoutTest, TheKeyEditorOffersOnlyKeysNoGridUses)
{
    auto m = Open();
    // Puts the built-in keys in place, so the keys named below are known to be taken.
    m->UserClick("btnRestoreAction");
    // A const view of the same pages that the SetKey calls below change, so its later answers
    // reflect those changes.
    const layout::TLayoutPages &pages = m->Layout();
    const int pay = RowOf(*m, TGridId::Action, "结算");
    // A copy of the choices as they were before any key is changed.
    const auto choices = pages.KeyChoices(TGridId::Action, pay);
    ASSERT_GE(choices.size(), 2u);
    EXPECT_EQ(choices[0], "");
    EXPECT_EQ(choices[1], "F2") << "the row's own key";
    // Counting rather than searching also shows that the row's own key is not listed twice.
    const auto offered = [&choices](const std::string &key) {
        return std::count(choices.begin(), choices.end(), key);
    };
    EXPECT_EQ(offered("F2"), 1);
    // F3 and + belong to bottom buttons and u to the order button 删除, so a key must be unique
    // across both grids and not just within one.
    for (const char *taken : {"F3", "c", "+", "u", "*"}) // bottom and order buttons alike
        EXPECT_EQ(offered(taken), 0) << taken;
    for (const char *never : {"F1", "F12"})
        EXPECT_EQ(offered(never), 0) << never;
    EXPECT_EQ(offered("PgDn"), 1);
    // An action that has no key is offered just the empty choice, so the editor cannot give it
    // one.
    EXPECT_EQ(pages.KeyChoices(TGridId::Action, RowOf(*m, TGridId::Action, "商品查询")),
              std::vector<std::string>{""});
    EXPECT_EQ(layout::ShortcutKeys().size(), 48u);

    // SetKey checks for itself that the key is free and does not rely on the caller picking from
    // KeyChoices.
    EXPECT_FALSE(m->Layout().SetKey(TGridId::Action, pay, "F3")) << "a key in use elsewhere";
    EXPECT_TRUE(m->Layout().SetKey(TGridId::Action, pay, "PgDn"));
    // Giving the row PgDn released F2, so another action could take it now.
    EXPECT_TRUE(pages.IsShortcutInUse("PgDn"));
    EXPECT_FALSE(pages.IsShortcutInUse("F2"));
    // Input forms have no shortcut to edit.
    EXPECT_FALSE(pages.CanEditKey(TGridId::Input, 0));
}

TEST_F(LayoutTest, TheShortcutSwitchHidesTheKeyColumnsAndTheKeysAreStillSaved)
{
    StorePosConfig([](config::TRetailPosConfig &pos) { pos.PosOption.EnableShortcut = true; });
    auto m = Open();
    EXPECT_TRUE(G(*m, TGridId::Action).KeyColumnVisible);
    // The switch acts at once on both button grids, before any save.
    m->UserSetChecked("chkEnableShortcut", false);
    EXPECT_FALSE(G(*m, TGridId::Action).KeyColumnVisible);
    EXPECT_FALSE(G(*m, TGridId::DetailAction).KeyColumnVisible);
    // A save accepts at most nine order buttons, so the chosen grid is cut down first.
    KeepOrderButtons(*m, 9);
    EXPECT_EQ(SaveOk(*m), TSaveOutcome::Saved);
    // A new configuration object is built from the device, so the checks see what was written and
    // not what the screen still holds.
    config::TRetailPosConfig saved(device);
    ASSERT_TRUE(saved.ActionSequenceList);
    EXPECT_EQ(saved.ActionSequenceList->front().action_name, "结算");
    // Hiding the column is a matter of display: 结算 keeps F2 in the stored list.
    EXPECT_EQ(saved.ActionSequenceList->front().action_short_cut, "F2");
}

TEST_F(LayoutTest, MovesRenumberAndKeyOnlyActionsCannotMoveUp)
{
    // The two stored entries take rows 0 and 1, and the missing built-ins follow. Row 2 is then
    // 挂单, the row moved below.
    StorePosConfig([](config::TRetailPosConfig &pos) {
        pos.ActionSequenceList = Entries({{"结算", 1, "F2"}, {"条码后六位查询", 2, "F9"}});
    });
    auto m = Open();
    // Moving up is refused because the selected row, 条码后六位查询, may not be shown as a button. The
    // message takes the place of the move and the row stays where it was.
    m->Layout().SetCurrent(TGridId::Action, 1);
    prompt.ExpectMessage("该按钮仅作快捷键使用，不允许设置显示！");
    m->UserClick("btnUp");
    EXPECT_EQ(G(*m, TGridId::Action).Rows[1].Name, "条码后六位查询");

    // The same key-only action may be pushed down by a neighbour moving up, because the check
    // concerns the selected row alone.
    m->Layout().SetCurrent(TGridId::Action, 2);
    m->UserClick("btnUp");
    const auto &rows = G(*m, TGridId::Action).Rows;
    // Name and key travel together, while the order numbers are written anew: 挂单 arrives in row 1
    // with F3 and order 2.
    EXPECT_EQ(rows[1].Name, "挂单");
    EXPECT_EQ(rows[1].Key, "F3");
    EXPECT_EQ(rows[2].Name, "条码后六位查询");
    EXPECT_EQ(rows[2].Key, "F9");
    // The selection follows the moved row, so repeated clicks keep moving the same action.
    EXPECT_EQ(G(*m, TGridId::Action).Current, 1);
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].Order, std::to_string(i + 1));

    // the first row up and the last row down do nothing
    m->Layout().SetCurrent(TGridId::Action, 0);
    m->UserClick("btnUp");
    EXPECT_EQ(rows[0].Name, "结算");
    m->Layout().SetCurrent(TGridId::Input, static_cast<int>(G(*m, TGridId::Input).Rows.size()) - 1);
    // Names gives a copy, which keeps the arrangement from before the clicks for both comparisons
    // below.
    const auto input = Names(*m, TGridId::Input);
    m->UserClick("btnInputNext");
    EXPECT_EQ(Names(*m, TGridId::Input), input);
    m->UserClick("btnInputLast");
    // This button moves the row up. With rows a, b, c and c selected the result is a, c, b, so the
    // former last name stands at size - 2.
    EXPECT_EQ(Names(*m, TGridId::Input)[input.size() - 2], input.back());
}

TEST_F(LayoutTest, ScreenValuesComeFromTheTillsSectionOrTheLayoutAndTheHeadOfficeCopy)
{
    // without a section: the working layout's values
    {
        // The first model ends with this block, before the section is stored; the second Open then
        // reads the new configuration.
        auto m = Open();
        EXPECT_EQ(m->Controls().Number("edtCategoryWidth"), 80);
        EXPECT_TRUE(m->Controls().Checked("chkUseJinPrice"));
        EXPECT_TRUE(m->Controls().Enabled("chkShowJin"));
    }
    StorePosConfig([](config::TRetailPosConfig &pos) {
        // The section differs from the working layout on purpose: its category width of 111 wins
        // over the layout's 80.
        config::TTouchFormStyleXml section;
        section.ActionPageIndex = 1;
        section.CategoryWidth = 111;
        section.ItemQueryRate = 90;
        // The jin price is off although OrderJin and ShowJinUnit are on. The master switch wins,
        // so the dependent boxes come up cleared and disabled.
        section.UserJinPrice = false;
        section.OrderJin = true;
        pos.TouchFormStyleXml = section;
        pos.PosOption.ShowJinUnit = 1;
    });
    auto m = Open();
    TSetupControls &c = m->Controls();
    EXPECT_EQ(c.Index("cbbDetailFont"), 1);
    EXPECT_EQ(c.Number("edtCategoryWidth"), 111);
    EXPECT_EQ(c.Number("edtItemRate"), 90);
    for (const char *jin : {"chkOrderJin", "chkShowJin", "chkMainJin"}) {
        EXPECT_FALSE(c.Checked(jin)) << jin;
        EXPECT_FALSE(c.Enabled(jin)) << jin;
    }
    m->ShowConfig();
    m->UserSetChecked("chkUseJinPrice", true);
    EXPECT_TRUE(c.Enabled("chkMainJin"));
    m->UserSetChecked("chkMainJin", true);
    // Switching the price off also clears a dependent box the user has just ticked, so no hidden
    // tick can reach a save.
    m->UserSetChecked("chkUseJinPrice", false);
    EXPECT_FALSE(c.Checked("chkMainJin"));

    // the head office's sizes of 0 give way to the default layout's
    model::TTouchFormStyle head;
    // An index of 0 is a real choice and is copied, unlike a width of 0.
    head.ActionPageIndex = 0;
    head.CategoryWidth = 0;
    head.PosItemWidth = 120;
    // A negative width is treated like 0: the default layout's width is shown instead.
    head.OrderDetailWidth = -5;
    head.UserJinPrice = true;
    PutLayout(params::cachekey::CenterTouchFormStyle, head);
    m->UserClick("btnCopyScreen");
    EXPECT_EQ(c.Index("cbbDetailFont"), 0);
    // The expected widths are taken from the default layout itself, so this test follows if those
    // defaults change.
    const auto fallback = params::NewDefaultTouchFormStyle();
    EXPECT_EQ(c.Number("edtCategoryWidth"), fallback->CategoryWidth);
    EXPECT_EQ(c.Number("edtPosItemWidth"), 120);
    EXPECT_EQ(c.Number("edtDetailWidth"), fallback->OrderDetailWidth);
    EXPECT_TRUE(c.Checked("chkUseJinPrice"));
}

TEST_F(LayoutTest, TenOrderButtonsAreRefusedBeforeAnyFileChanges)
{
    WriteConfig("");
    NoOrderButtons();
    auto m = Open();
    // Both files are read after Open, so the comparison covers the refused save alone.
    const std::string pos = Bytes("PosConfig.xml");
    const std::string cfg = Bytes("Config.xml");
    EXPECT_EQ(SaveRefused(*m, "点单按钮最多只能配置9个！"), TSaveOutcome::Refused);
    EXPECT_EQ(Bytes("PosConfig.xml"), pos);
    EXPECT_EQ(Bytes("Config.xml"), cfg);
    EXPECT_TRUE(storedLayouts.empty());
    // NoOrderButtons set this list to null. It is still null, so the count is checked before the
    // chosen buttons are copied into the layout.
    EXPECT_EQ(m->WorkingLayout()->PeekDetailActionSequenceList(), nullptr)
        << "the working layout is untouched";
    // The refused model stays usable: taking one button away is enough for the same model to save.
    KeepOrderButtons(*m, 9);
    EXPECT_EQ(SaveOk(*m), TSaveOutcome::Saved);
}

TEST_F(LayoutTest, ASaveStoresTheLayoutWritesTheSectionAndDropsTheCachedLayout)
{
    auto m = Open();
    // Nine buttons is the largest number a save lets through.
    KeepOrderButtons(*m, 9);
    m->Controls().SetNumber("edtCategoryWidth", 90);
    m->Controls().SetNumber("edtItemRate", 80);
    m->ShowConfig();
    m->UserSetChecked("chkMainJin", true);
    m->UserSetChecked("chkShowJin", true);
    EXPECT_EQ(SaveOk(*m), TSaveOutcome::Saved);

    // One save makes one call to the layout store.
    ASSERT_EQ(storedLayouts.size(), 1u);
    EXPECT_EQ(storedLayouts[0].first, "4020/5");
    const model::TTouchFormStyle &stored = *storedLayouts[0].second;
    EXPECT_EQ(stored.CategoryWidth, 90);
    EXPECT_EQ(stored.POSSystemType, "零食");
    // The stored layout carries the nine chosen order buttons and all 52 bottom actions, appended
    // built-ins included.
    EXPECT_EQ(stored.PeekDetailActionSequenceList()->Count(), 9);
    EXPECT_EQ(stored.PeekActionSequenceList()->Count(), 52);
    EXPECT_FALSE(host.GetCache(params::cachekey::TouchFormStyle)) << "read anew next time";

    // Read back from the device. The category width of 90 must be found here as well as in the
    // stored layout, since one save writes it to both places.
    config::TRetailPosConfig saved(device);
    ASSERT_TRUE(saved.TouchFormStyleXml);
    EXPECT_EQ(saved.TouchFormStyleXml->CategoryWidth, 90);
    EXPECT_EQ(saved.TouchFormStyleXml->ItemQueryRate, 80);
    // The two boxes ticked above end up in different parts of the configuration: ShowScreenJin in
    // the section and ShowJinUnit among the options.
    EXPECT_TRUE(saved.TouchFormStyleXml->ShowScreenJin);
    EXPECT_EQ(saved.TouchFormStyleXml->POSSystemType, "零食");
    EXPECT_EQ(saved.PosOption.ShowJinUnit, 1);
    ASSERT_TRUE(saved.DetailActionSequenceList);
    EXPECT_EQ(saved.DetailActionSequenceList->size(), 9u);
    // The first order button still has its key u, as it never left the chosen grid.
    EXPECT_EQ(saved.DetailActionSequenceList->front().action_short_cut, "u");
    ASSERT_TRUE(saved.InputActionSequenceList);
    EXPECT_FALSE(saved.InputActionSequenceList->empty());
}

TEST_F(LayoutTest, TheHeadOfficeSharesItsLayoutOnlyWhereTheRulesAllow)
{
    struct Case
    {
        const char *book;
        int branch;
        bool online;
        int branches;
        bool sent;
    };
    // The first case meets every condition. Each of the others changes one thing: the book, the
    // branch, being online, or the number of branches, and one such change is enough to stop the
    // sending.
    const Case cases[] = {
        {"1234", 99, true, 3, true},   {"4277", 99, true, 3, false}, {"1234", 12, true, 3, false},
        {"1234", 99, false, 3, false}, {"1234", 99, true, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.book) + "/" + std::to_string(c.branch) + "/" +
                     std::to_string(c.branches));
        org.Branches->Branches.Clear();
        // The first branch gets number 99 and the rest 1, 2 and so on, so three branches are 99, 1
        // and 2, and a single one is 99 alone.
        for (int i = 0; i < c.branches; ++i)
            params::testing::AddBranch(org.Branches->Branches, i == 0 ? 99 : i, "店");
        // Without this the cached branch list of the previous case would be used and its count
        // with it.
        host.RemoveCache("BRANCH");
        SetBook(c.book);
        state.Branch = c.branch;
        state.Online = c.online;
        // The lists take book and branch when constructed, so they are rebuilt for each case. The
        // state holds plain pointers, which must be set again right after each replacement, and
        // the rights are built on the new lists, so they come second.
        lists = std::make_unique<params::TCachedLists>(host, org, prompt, c.book, c.branch);
        state.Lists = lists.get();
        rights = std::make_unique<params::TPrivileges>(*lists, nullptr, false);
        state.Rights = rights.get();
        // A save drops the cached layout, so each case has to put it back before opening.
        PutLayout(params::cachekey::TouchFormStyle, *ShippedLayout());
        std::vector<std::unique_ptr<model::TBranchResource>> sent;
        auto m = Open();
        KeepOrderButtons(*m, 9);
        auto env = SaveEnvironment();
        env.SendBranchResource = [&sent](const model::TBranchResource &r) {
            // The callback receives just a reference, so the resource is cloned to be examined
            // after the save.
            sent.push_back(model::CloneOf(r));
        };
        // The success message is expected in every case; whether the layout is shared does not
        // change the outcome of the save.
        prompt.ExpectMessage("配置文件保存成功。");
        EXPECT_EQ(SaveTouchSetup(*m, env), TSaveOutcome::Saved);
        ASSERT_EQ(sent.size(), c.sent ? 1u : 0u);
        if (c.sent) {
            EXPECT_EQ(sent[0]->SystemBookCode, "1234");
            EXPECT_EQ(sent[0]->BranchNum, 99);
            EXPECT_EQ(sent[0]->BranchResourceName, "触摸屏界面布局");
            // The parameter text contains an order button's name, so the layout's content is sent
            // and not merely its title.
            EXPECT_NE(sent[0]->BranchResourceParam.find("删除"), std::string::npos);
        }
    }

    // the server refuses: the local save stands and the save goes on
    for (int num : {1, 2})
        params::testing::AddBranch(org.Branches->Branches, num, "店");
    // The last case left book 1234, branch 99 and one branch. The two added make three, which
    // meets the conditions for sharing once the cached branch list is dropped.
    host.RemoveCache("BRANCH");
    state.Online = true;
    auto m = Open();
    KeepOrderButtons(*m, 9);
    auto env = SaveEnvironment();
    // The exception's text is expected word for word at the end of the error box.
    env.SendBranchResource = [](const model::TBranchResource &) {
        throw core::Exception("BranchResourceRPC.saveBranchResource RPC ERROR：拒绝");
    };
    prompt.Expect(PromptKind::SystemBox,
                  "本地数据库保存成功，但中心数据库保存失败：BranchResourceRPC.saveBranchResource RPC ERROR：拒绝")
        .WithCaption("错误");
    prompt.ExpectMessage("配置文件保存成功。");
    // The loop's saves are still recorded here. Clearing them makes the final count of 1 stand for
    // this save alone.
    storedLayouts.clear();
    EXPECT_EQ(SaveTouchSetup(*m, env), TSaveOutcome::Saved);
    EXPECT_EQ(storedLayouts.size(), 1u);
}

} // namespace
} // namespace settings::testing
