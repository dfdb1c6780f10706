// A grid's column settings: the column dialog's rules through the real entry (a scripted view
// drives the model), the branch's settings kept at fakecenter's grid-settings service over
// loopback, and the column helpers on offscreen grids.
#include "SetupFixture.h"
#include "UiTestApp.h"
#include "fakecenter/BinaryEndpoint.h"
#include "fakecenter/FakeCenter.h"
#include "fakecenter/GridSettingsService.h"
#include "params/grids/ColumnSettings.h"
#include "params/grids/GridSettings.h"
#include "ui/GridColumns.h"

#include <gmock/gmock.h>

#include <QApplication>
#include <QHeaderView>
#include <QTableWidget>

namespace settings::testing {
namespace {

using ::testing::HasSubstr;
using testsupport::PromptKind;

//! One column of a setting as a test writes it.
struct TCol
{
    // The defaults let a test write {"品名", 100} for a shown, hideable column that is not the
    // user's and has index 0. Expected rows after OK spell out all six values, because OK
    // renumbers the index.
    std::string Name;
    int Width = 60;
    bool Shown = true;
    bool HideEnable = true;
    bool Customer = false;
    int Index = 0;
    // The defaulted comparison goes member by member, so a field added here joins every EXPECT_EQ
    // on column lists without further work.
    bool operator==(const TCol &) const = default;
};

// GoogleTest uses this to print a failed comparison. {"数量", 40, false, true, false, 2} comes out
// as "{数量 w40 hidden #2}"; "fixed" and "user" appear just for values that differ from the
// defaults.
std::ostream &operator<<(std::ostream &out, const TCol &c)
{
    return out << "{" << c.Name << " w" << c.Width << (c.Shown ? " shown" : " hidden")
               << (c.HideEnable ? "" : " fixed") << (c.Customer ? " user" : "") << " #" << c.Index << "}";
}

// Builds the model object from test rows in the order given; Cols is the way back, so a test can
// compare a setting as plain values.
std::unique_ptr<model::TGridCustomSetting> Setting(const std::string &grid, const std::vector<TCol> &cols)
{
    auto setting = std::make_unique<model::TGridCustomSetting>();
    setting->GridName = grid;
    // With no rows GetColSettings is not called here, so the setting may have no column list at
    // all. Cols reads that as empty.
    for (const TCol &c : cols) {
        model::TColumnCustomSetting *column = setting->GetColSettings()->Add();
        column->ColName = c.Name;
        column->ColWidth = c.Width;
        column->ColVisable = c.Shown;
        column->ColHideEnable = c.HideEnable;
        column->ColCustomer = c.Customer;
        column->ColIndex = c.Index;
    }
    return setting;
}

std::vector<TCol> Cols(const model::TGridCustomSetting &setting)
{
    std::vector<TCol> cols;
    // Peek may give null. A missing list and a list without entries both become an empty vector,
    // so tests cannot tell the two apart.
    if (const model::TColumnCustomSettingArray *columns = setting.PeekColSettings())
        for (int i = 0; i < columns->Count(); ++i) {
            const model::TColumnCustomSetting *c = columns->GetItems(i);
            cols.push_back({c->ColName, c->ColWidth, c->ColVisable, c->ColHideEnable, c->ColCustomer, c->ColIndex});
        }
    return cols;
}

//! The grid names of a stored list.
std::vector<std::string> GridNames(const model::TGridCustomSettingArray *list)
{
    // The names keep the order of the list, which lets a test check an entry's position as well as
    // its presence. A null list gives no names.
    std::vector<std::string> names;
    for (int i = 0; list && i < list->Count(); ++i)
        names.push_back(list->GetItems(i)->GridName);
    return names;
}

// Sends the host's channel to a loopback centre and puts the test's script in the place of the
// column dialog, so the code between the entry function and the server runs for real.
class GridSettingsTest : public SetupTest
{
protected:
    // The members are built before this body runs, so the grid-settings service already exists
    // when the centre starts. BaseUrl is read after Start.
    GridSettingsTest()
    {
        center.Start(0);
        host.Ro.Channel.SetTargetUrl(center.BaseUrl() + "/bin");
        // The view captures this fixture, so the registration must not outlive it; the destructor
        // replaces it with null. Without a script the view answers false, which is a cancelled
        // dialog.
        params::RegisterColumnSettingsView([this](params::TColumnSettingsModel &m) {
            ++opened;
            return script ? script(m) : false;
        });
    }
    // This body runs before the members are destroyed, so the view is gone and the centre has
    // stopped while the script and the services still exist.
    ~GridSettingsTest() override
    {
        params::RegisterColumnSettingsView(nullptr);
        center.Stop();
    }
    // A test that does not call this is refused when it saves through the dialog, as
    // SavingNeedsTheColumnRightBeforeAnyDialog shows.
    void GrantColumnRight() { LogIn(UserWithRights("u1", {"前台系统设置", "列定制"})); }
    //! The branch's list at the server with one setting of another grid and the one given.
    void StoreAtCentre(const model::TGridCustomSetting &setting)
    {
        model::TGridCustomSettingArray list;
        // The other grid's entry comes first, so a later save or restore can be seen to leave it
        // in place.
        list.Add(Setting("asgOther", {{"其他", 50}}));
        // The list takes over the object it is given, while the parameter is a const reference,
        // hence the clone.
        list.Add(model::CloneOf(setting));
        grids.Store("4020", 5, list);
    }

    testsupport::TScopedHost scopedHost{host};
    // The endpoint is built on the centre and the service on the endpoint. The declaration order
    // therefore matters: each is created after, and destroyed before, the one it refers to.
    fakecenter::FakeCenter center;
    fakecenter::BinaryEndpoint binary{center};
    fakecenter::GridSettingsService grids{binary};
    // Plays the user. Its return value is the dialog's result: that of Ok or Restore, or false for
    // a cancel.
    std::function<bool(params::TColumnSettingsModel &)> script;
    // Counts how often the view was asked to open, so a test can prove that a refusal came before
    // the dialog.
    int opened = 0;
};

// --- the column dialog ----------------------------------------------------------------------

struct ColumnCase
{
    // Becomes the test's name suffix, so it must be unique in the table and hold nothing but
    // letters, digits and underscores.
    const char *name;
    std::vector<TCol> given;
    //! The user's edits; then OK.
    std::function<void(params::TColumnSettingsModel &)> edit;
    // The result expected from EditGridColumnSettings: true when OK accepts the rows, false when
    // it refuses them.
    bool closes;
    //! The setting after OK (the given one when refused).
    std::vector<TCol> expected;
    // Null means that OK is expected to show no message.
    const char *refusal = nullptr;
};

// OK numbers the rows before it drops any. In the third case 【产地】, 【备注】 and 数量 count as 1, 2 and
// 3; the unticked bracketed column goes, the other two keep 2 and 3, and the bracketed one left is
// marked as the user's. An unbracketed hidden column stays in the setting. Widths run from 0 to
// 9999, so 10000 is the first value above the range.
const ColumnCase kColumnCases[] = {
    {"NoColumnsShowOneEmptyRowAndOkLeavesNone", {},
     [](params::TColumnSettingsModel &m) {
         // A failed ASSERT leaves just this lambda, before Rows()[0] is touched; the script still
         // goes on to OK. The placeholder row has no entry behind it, so OK produces no nameless
         // column.
         ASSERT_EQ(m.Rows().size(), 1u);
         EXPECT_FALSE(m.Rows()[0].HasEntry);
         EXPECT_FALSE(m.CanEdit(0, 0));
         EXPECT_FALSE(m.CanEdit(0, 2));
     },
     true, {}},
    {"AFixedColumnKeepsItsTickButTakesANewWidth", {{"品名", 100, true, false}},
     [](params::TColumnSettingsModel &m) {
         // SetShown reports the refusal by its return value, and no message is expected. The width
         // of the same row can still change, because the fixed flag concerns hiding alone.
         EXPECT_FALSE(m.SetShown(0, false));
         EXPECT_FALSE(m.CanEdit(0, 1)) << "names are never edited";
         EXPECT_TRUE(m.SetWidth(0, "150"));
     },
     true, {{"品名", 150, true, false, false, 1}}},
    {"AHiddenAdditionalColumnGoesAShownOneBecomesTheUsers",
     {{"【产地】", 60}, {"【备注】", 70}, {"数量", 40}},
     [](params::TColumnSettingsModel &m) { EXPECT_TRUE(m.SetShown(0, false)); }, true,
     {{"【备注】", 70, true, true, true, 2}, {"数量", 40, true, true, false, 3}}},
    {"AnOrdinaryHiddenColumnStays", {{"数量", 40}},
     [](params::TColumnSettingsModel &m) { m.SetShown(0, false); }, true, {{"数量", 40, false, true, false, 1}}},
    {"TheRowNumberColumnShowsItsNameButIsStoredEmpty", {{"", 30, true, false, false, 0}, {"序号", 35}},
     [](params::TColumnSettingsModel &m) {
         // An empty name and a stored "序号" look the same in the dialog, and both go back as an
         // empty name: the second row enters as "序号" with width 35 and leaves as "" with width 35.
         EXPECT_EQ(m.Rows()[0].Name, "序号");
         EXPECT_EQ(m.Rows()[1].Name, "序号");
     },
     true, {{"", 30, true, false, false, 1}, {"", 35, true, true, false, 2}}},
    {"IndicesRunFromOneInRowOrder", {{"a", 1, true, true, false, 7}, {"b", 2, true, true, false, 3}, {"c", 3, true, true, false, 9}},
     nullptr, true, {{"a", 1, true, true, false, 1}, {"b", 2, true, true, false, 2}, {"c", 3, true, true, false, 3}}},
    {"AWidthThatIsNoNumberIsRefused", {{"品名", 100}, {"数量", 40}},
     [](params::TColumnSettingsModel &m) { m.SetWidth(1, "abc"); }, false, {{"品名", 100}, {"数量", 40}},
     "第2行[数量]：列宽必须为0到9999的整数"},
    {"AWidthPastTheLimitIsRefused", {{"品名", 100}}, [](params::TColumnSettingsModel &m) { m.SetWidth(0, "10000"); },
     false, {{"品名", 100}}, "第1行[品名]：列宽必须为0到9999的整数"},
};

// Joins the loopback fixture to the table, so each row gets its own centre, script and counters.
class ColumnDialogTest : public GridSettingsTest, public ::testing::WithParamInterface<ColumnCase>
{};

TEST_P(ColumnDialogTest, OkTurnsTheRowsIntoTheSetting)
{
    const ColumnCase &row = GetParam();
    // EditGridColumnSettings works on this object in place, so it is built anew from the row and
    // compared with the expected columns afterwards.
    auto setting = Setting("asgOrder", row.given);
    // Restoring concerns the stored setting, so it is not offered when the dialog is opened
    // without the saving flag.
    script = [&row](params::TColumnSettingsModel &m) {
        EXPECT_FALSE(m.RestoreOffered());
        if (row.edit)
            row.edit(m);
        // A refused OK returns false, which ends the scripted dialog as a cancel would; the
        // setting must then equal the given one.
        return m.Ok();
    };
    // The message has to be announced before the entry call, since the refusal is raised inside
    // it.
    if (row.refusal)
        prompt.ExpectMessage(row.refusal);
    EXPECT_EQ(params::EditGridColumnSettings(*setting, false), row.closes);
    EXPECT_EQ(Cols(*setting), row.expected);
    EXPECT_EQ(grids.Loads() + grids.Saves(), 0) << "without the saving flag nothing goes to the server";
    EXPECT_TRUE(prompt.AllAnswered());
}

INSTANTIATE_TEST_SUITE_P(Rows, ColumnDialogTest, ::testing::ValuesIn(kColumnCases),
                         [](const auto &row) { return std::string(row.param.name); });

// The edits live in the model until Ok is called. Returning false without it leaves the width at
// 100, the column shown and even the index at 0.
TEST_F(GridSettingsTest, CancelChangesNothingAndTheAlignmentsFollowTheColumns)
{
    auto setting = Setting("asgOrder", {{"品名", 100}});
    script = [](params::TColumnSettingsModel &m) {
        m.SetShown(0, false);
        m.SetWidth(0, "5");
        return false;
    };
    EXPECT_FALSE(params::EditGridColumnSettings(*setting, false));
    EXPECT_EQ(Cols(*setting), (std::vector<TCol>{{"品名", 100}}));
    using params::TColumnAlignment;
    using params::TColumnSettingsModel;
    // Row -1 is centred even in column 2, whose ordinary rows are right-aligned.
    EXPECT_EQ(TColumnSettingsModel::Alignment(-1, 2), TColumnAlignment::Centre);
    EXPECT_EQ(TColumnSettingsModel::Alignment(0, 0), TColumnAlignment::Centre);
    EXPECT_EQ(TColumnSettingsModel::Alignment(0, 1), TColumnAlignment::Left);
    EXPECT_EQ(TColumnSettingsModel::Alignment(0, 2), TColumnAlignment::Right);
}

// No right is granted here. The refusal arrives as an exception, so its text is compared in the
// catch; an exception of another type would escape and fail the test.
TEST_F(GridSettingsTest, SavingNeedsTheColumnRightBeforeAnyDialog)
{
    auto setting = Setting("asgOrder", {{"品名", 100}});
    try {
        params::EditGridColumnSettings(*setting, true);
        ADD_FAILURE() << "no refusal";
    } catch (const core::EClientHint &e) {
        EXPECT_STREQ(e.what(), "当前用户没有[列定制]权限!");
    }
    // The right is checked before the view is called, so the user never edits columns that could
    // not be saved.
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(grids.Saves(), 0);
}

// Walks one dialog through a failed save and a successful one, comparing the caller's setting, the
// cached list and the server's list.
TEST_F(GridSettingsTest, SavingStoresTheSettingAtTheCentreOnlyWhenTheServerTookIt)
{
    GrantColumnRight();
    StoreAtCentre(*Setting("asgOrder", {{"品名", 100}, {"数量", 40}}));
    auto setting = Setting("asgOrder", {{"品名", 100}, {"数量", 40}});
    // The setting is captured by reference, so the script can look at the caller's object while
    // the dialog is still open.
    script = [this, &setting](params::TColumnSettingsModel &m) {
        EXPECT_TRUE(m.RestoreOffered());
        m.SetShown(1, false);
        // The list is read, then the server refuses the save.
        EXPECT_NE(params::GetCacheGridCustomSettingList(), nullptr);
        // The failure starts after the list has been read and cached; set earlier, it would hit
        // the load instead of the save.
        grids.FailWith("服务器维护中");
        prompt.Expect(PromptKind::Message);
        EXPECT_FALSE(m.Ok()) << "the dialog stays with the edits";
        EXPECT_THAT(prompt.Shown().back().text, HasSubstr("服务器维护中"));
        EXPECT_EQ(Cols(*setting), (std::vector<TCol>{{"品名", 100}, {"数量", 40}})) << "the caller's setting as it was";
        EXPECT_EQ(Cols(*params::FindGridCustomSetting("asgOrder")), (std::vector<TCol>{{"品名", 100}, {"数量", 40}}))
            << "and the cached list";
        // The second Ok runs on the same model, so it succeeds with the hidden 数量 from before the
        // failure and needs no new edit.
        grids.FailWith("");
        return m.Ok();
    };
    ASSERT_TRUE(params::EditGridColumnSettings(*setting, true));
    // 数量 stays in the setting although hidden, since it is an ordinary column, and the indices
    // have become 1 and 2.
    const std::vector<TCol> saved = {{"品名", 100, true, true, false, 1}, {"数量", 40, false, true, false, 2}};
    EXPECT_EQ(Cols(*setting), saved);
    const auto stored = grids.Stored("4020", 5);
    EXPECT_EQ(GridNames(stored.get()), (std::vector<std::string>{"asgOther", "asgOrder"}))
        << "the other grid's entry is kept, this grid's replaced";
    EXPECT_EQ(Cols(*stored->GetItems(1)), saved);
    EXPECT_EQ(Cols(*params::FindGridCustomSetting("asgOrder")), saved) << "the cache holds what was sent";
    // The read inside the script filled the cache, and both attempts at OK as well as the lookups
    // were served from it.
    EXPECT_EQ(grids.Loads(), 1) << "the branch's list is read once";
    EXPECT_TRUE(prompt.AllAnswered());

    // a download drops the list with every other cached parameter: the next read loads it
    params::cache::DropParamCaches(host);
    EXPECT_EQ(host.GetCache(params::cachekey::GridCustomSettings), nullptr);
    EXPECT_NE(params::GetCacheGridCustomSettingList(), nullptr);
    EXPECT_EQ(grids.Loads(), 2);
}

TEST_F(GridSettingsTest, RestoreAsksRemovesTheStoredSettingAndKeepsTheOneInHand)
{
    GrantColumnRight();
    // The stored width is 100 and the one in hand 120, so the checks below can tell which of the
    // two a restore touches.
    StoreAtCentre(*Setting("asgOrder", {{"品名", 100}}));
    auto setting = Setting("asgOrder", {{"品名", 120}});
    script = [this](params::TColumnSettingsModel &m) {
        // The two confirmations are scripted one after the other: the first answer declines and
        // must cause no save, the second goes through with the removal.
        prompt.ExpectConfirm("确定要恢复到系统默认列设置？").Answer(false);
        EXPECT_FALSE(m.Restore()) << "the dialog stays";
        EXPECT_EQ(grids.Saves(), 0);
        prompt.ExpectConfirm("确定要恢复到系统默认列设置？").Answer(true);
        prompt.Expect(PromptKind::SystemBox, "恢复默认成功，需重新打开窗体后生效！").WithCaption("提示");
        return m.Restore();
    };
    EXPECT_TRUE(params::EditGridColumnSettings(*setting, true));
    // The index is still 0, so closing through Restore does not run the renumbering that OK does.
    EXPECT_EQ(Cols(*setting), (std::vector<TCol>{{"品名", 120}}));
    EXPECT_EQ(GridNames(grids.Stored("4020", 5).get()), (std::vector<std::string>{"asgOther"}));
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(GridSettingsTest, AListTheServerCannotReadIsShownAndNothingIsSentOverIt)
{
    grids.FailWith("连接超时");
    // The read reports its own error in a box and returns null instead of throwing, so the box has
    // to be expected before the call.
    prompt.Expect(PromptKind::SystemBox).WithCaption("错误");
    EXPECT_EQ(params::GetCacheGridCustomSettingList(), nullptr);
    EXPECT_THAT(prompt.Shown().back().text, HasSubstr("GetCacheGridCustomSettingList错误["));
    // A save after a failed read would send a list without the branch's other grids.
    EXPECT_THROW(params::SaveGridCustomSetting(*Setting("asgOrder", {{"品名", 100}})), std::exception);
    EXPECT_EQ(grids.Saves(), 0);

    // A branch that never stored a list reads as empty, and nothing is cached for it.
    grids.FailWith("");
    // A successful read of nothing gives an empty list, not null. Null is kept for a failed read,
    // which is how a caller can tell the two apart.
    ASSERT_NE(params::GetCacheGridCustomSettingList(), nullptr);
    EXPECT_EQ(params::GetCacheGridCustomSettingList()->Count(), 0);
    EXPECT_EQ(host.GetCache(params::cachekey::GridCustomSettings), nullptr);
    // A setting without columns is not stored.
    params::SaveGridCustomSetting(*Setting("asgOrder", {}));
    EXPECT_EQ(grids.Stored("4020", 5)->Count(), 0);
    EXPECT_TRUE(prompt.AllAnswered());
}

// --- the column helpers on a grid -----------------------------------------------------------

//! An offscreen grid with these headers, each column 50 wide.
std::unique_ptr<QTableWidget> Grid(const QStringList &headers)
{
    // Qt needs its application object before the first widget is made.
    uitest::EnsureApp();
    // Three rows leave room for ApplyGridCustomSetting to make row 1 current.
    auto grid = std::make_unique<QTableWidget>(3, static_cast<int>(headers.size()));
    // The object name serves as the grid's name: BuildGridCustomSetting appends it to the prefix
    // it is given.
    grid->setObjectName(QStringLiteral("asgOrder"));
    grid->setHorizontalHeaderLabels(headers);
    for (int c = 0; c < grid->columnCount(); ++c)
        grid->setColumnWidth(c, 50);
    // Shown, as screens have their grids when they apply settings (painting is suspended then).
    grid->show();
    return grid;
}

// Reads by logical column. A QTableWidget returns null for a header that was never set, so this
// relies on every column, including an added one, having a header item.
QStringList Headers(const QTableWidget &grid)
{
    QStringList headers;
    for (int c = 0; c < grid.columnCount(); ++c)
        headers << grid.horizontalHeaderItem(c)->text();
    return headers;
}

QStringList HiddenHeaders(const QTableWidget &grid)
{
    QStringList hidden;
    for (int c = 0; c < grid.columnCount(); ++c)
        if (grid.isColumnHidden(c))
            hidden << grid.horizontalHeaderItem(c)->text();
    return hidden;
}

struct ApplyCase
{
    const char *name;
    QStringList headers;
    // An empty list stands for a setting without columns, which is not applied.
    std::vector<TCol> setting;
    // The expected return value. It stays true when an entry names a column the grid lacks.
    bool applied;
    QStringList after;
    QStringList hidden;
    //! The width of one header afterwards.
    QString widthOf;
    int width;
};

// The bracketed columns of the grid are dropped before the entries are applied: 【产地】 and 【等级】 go,
// 品名 grows from 50 to 120, and 数量, which has no entry, stays. The order of the entries does not
// move columns: with 数量 listed before 品名 the grid still shows 品名 first.
const ApplyCase kApplyCases[] = {
    {"ASettingWithoutColumnsChangesNothing", {"", "品名", "【产地】"}, {}, false, {"", "品名", "【产地】"}, {}, "品名", 50},
    {"TheGridsAdditionalColumnsGoFirst", {"", "【产地】", "品名", "【等级】", "数量"}, {{"品名", 120}}, true,
     {"", "品名", "数量"}, {}, "品名", 120},
    {"AUsersColumnTheGridLacksIsAdded", {"", "品名"}, {{"品名", 80}, {"【备注】", 90, true, true, true}}, true,
     {"", "品名", "【备注】"}, {}, "【备注】", 90},
    {"AUsersColumnTheGridHasOnlyTakesItsWidth", {"", "备注"}, {{"备注", 90, true, true, true}}, true, {"", "备注"},
     {}, "备注", 90},
    {"AHiddenSettingHidesItsColumn", {"", "品名", "数量"}, {{"数量", 40, false}, {"品名", 70}}, true,
     {"", "品名", "数量"}, {"数量"}, "品名", 70},
    {"AColumnTheGridLacksIsPassedOver", {"", "品名"}, {{"金额", 40, false}}, true, {"", "品名"}, {}, "品名", 50},
    {"AWidthOfZeroKeepsTheGridsWidth", {"", "品名"}, {{"品名", 0}}, true, {"", "品名"}, {}, "品名", 50},
};

class ApplyColumnsTest : public GridSettingsTest, public ::testing::WithParamInterface<ApplyCase>
{};

TEST_P(ApplyColumnsTest, TheSettingGoesOntoTheGridByHeader)
{
    const ApplyCase &row = GetParam();
    auto grid = Grid(row.headers);
    const auto setting = Setting("asgOrder", row.setting);
    EXPECT_EQ(ui::ApplyGridCustomSetting(*grid, setting.get(), 1, &prompt), row.applied);
    EXPECT_EQ(Headers(*grid), row.after);
    EXPECT_EQ(HiddenHeaders(*grid), row.hidden);
    // The column is looked up by its header after applying, because its position may have changed:
    // 品名 moves from column 2 to 1 once 【产地】 is gone.
    EXPECT_EQ(grid->columnWidth(static_cast<int>(Headers(*grid).indexOf(row.widthOf))), row.width);
    EXPECT_TRUE(grid->viewport()->updatesEnabled()) << "painting comes back";
    if (row.applied) {
        // The third argument is the row to make current. It is checked just for an applied
        // setting.
        EXPECT_EQ(grid->currentRow(), 1);
    }
    // A null setting gives false, as one without columns does, so a caller may pass on a lookup
    // that found nothing.
    EXPECT_EQ(ui::ApplyGridCustomSetting(*grid, nullptr, 0, &prompt), false);
}

INSTANTIATE_TEST_SUITE_P(Rows, ApplyColumnsTest, ::testing::ValuesIn(kApplyCases),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(GridSettingsTest, ASettingThatCannotBeAppliedIsRemovedAtTheCentreAndShown)
{
    // The centre's copy is valid while the one applied below is not, so the removal goes by the
    // grid and not by the stored content.
    StoreAtCentre(*Setting("asgOrder", {{"品名", 100}}));
    auto grid = Grid({"", "品名", "数量"});
    // The bad width stands after a good entry. Had 品名 been applied before 数量 was checked, column 1
    // would be 100 wide instead of 50.
    const auto setting = Setting("asgOrder", {{"品名", 100}, {"数量", -5}});
    prompt.Expect(PromptKind::SystemBox, "表格定制列显示错误[数量]列宽-5无效").WithCaption("提示");
    EXPECT_FALSE(ui::ApplyGridCustomSetting(*grid, setting.get(), 0, &prompt));
    EXPECT_EQ(GridNames(grids.Stored("4020", 5).get()), (std::vector<std::string>{"asgOther"}))
        << "the grid opens with its own columns next time";
    EXPECT_EQ(grid->columnWidth(1), 50) << "nothing of the refused setting reached the grid";
    EXPECT_TRUE(grid->viewport()->updatesEnabled() && grid->horizontalHeader()->updatesEnabled())
        << "painting comes back after the error";
    // Qt keeps override cursors on a stack, so null means that each one set has been taken off
    // again, on the error path too.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "and the pointer";
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(GridSettingsTest, BuildingASettingReadsTheGridsColumns)
{
    auto grid = Grid({"", "品名", "数量", " "});
    grid->setColumnWidth(1, 120);
    // A hidden header section reports a width of 0, so the 50 set before cannot be read back; the
    // built entry is expected to hold 64.
    grid->setColumnHidden(2, true);
    // The prefix is trimmed, giving "SaleasgOrder". The last argument lists the columns that may
    // not be hidden, so column 0 comes out fixed; its empty header is stored as "序号", while the
    // header of one space is kept.
    const auto built = ui::BuildGridCustomSetting(*grid, " Sale", {0});
    EXPECT_EQ(built->GridName, "SaleasgOrder");
    EXPECT_EQ(Cols(*built), (std::vector<TCol>{{"序号", 50, true, false, false, 0},
                                               {"品名", 120, true, true, false, 1},
                                               {"数量", 64, false, true, false, 2},
                                               {" ", 50, true, true, false, 3}}));
    // Here the blank header and the one of a single space are both skipped. The entries keep the
    // grid's column numbers 1 and 2 and are not counted anew, and with {1} it is 品名 that is fixed.
    const auto named = ui::BuildGridCustomSettingNamed(*grid, "", {1});
    EXPECT_EQ(named->GridName, "asgOrder");
    EXPECT_EQ(Cols(*named), (std::vector<TCol>{{"品名", 120, true, false, false, 1}, {"数量", 64, false, true, false, 2}}))
        << "columns with an empty header get no entry and none is renamed";
}

} // namespace
} // namespace settings::testing
