// Saving a grid's column layout from the sale screen: the layout stored in the real embedded
// database, the line grid's also in PosConfig.xml, and at a head office that shares its layout
// the branch resource "触摸屏界面布局" sent to the tenant server on loopback; a refused central
// save keeps the local copy, and a cancelled or missing column form saves nothing.
#include "LocalDbFixture.h"
#include "LoopbackCaller.h"
#include "SaleFixture.h"
#include "UiTestApp.h"
#include "fakecenter/tenant/TenantServer.h"
#include "localdb/retail/LocalRetailParamService.h"
#include "localdb/retail/RetailParamReaders.h"
#include "sale/SaleActions.h"
#include "sale/views/SaleFrameView.h"
#include "services/retail/RetailPosRpcService.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include <gmock/gmock.h>

#include <filesystem>
#include <optional>

namespace sale::testing {
namespace {

using fakecenter::TenantFault;
using ::testing::HasSubstr;

//! A setting of the given columns (all shown, width 60).
std::unique_ptr<model::TGridCustomSetting> Grid(const std::string &name, const std::vector<std::string> &columns)
{
    auto setting = std::make_unique<model::TGridCustomSetting>();
    setting->GridName = name;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        model::TColumnCustomSetting *column = setting->GetColSettings()->Add();
        column->ColIndex = static_cast<int>(i);
        column->ColName = columns[i];
        column->ColWidth = 60;
        column->ColVisable = true;
        column->ColHideEnable = true;
    }
    return setting;
}

// Null comes back for a null setting, a setting without a column array and a name that is not in
// it. The pointer reaches into the setting, so it is good only while that setting lives; with a
// temporary from Stored() that is to the end of the statement.
const model::TColumnCustomSetting *Column(const model::TGridCustomSetting *setting, const std::string &name)
{
    const model::TColumnCustomSettingArray *columns = setting ? setting->PeekColSettings() : nullptr;
    for (int i = 0; columns && i < columns->Count(); ++i)
        if (columns->GetItems(i)->ColName == name)
            return columns->GetItems(i);
    return nullptr;
}

// The database and the server are real, while the column form is replaced by a hook that edits the
// setting in place. A saved layout can thus be followed from ActInitDetailGrid() or
// ActInitCalcGrid() into the database file, PosConfig.xml and the server's journal.
class GridLayoutsTest : public SaleTest
{
protected:
    GridLayoutsTest() : server(center)
    {
        // The template is copied into this test's own folder, so what one test stores cannot turn
        // up in another. The copy has to be there before the pool is built on that folder.
        std::filesystem::copy_file(localdbtest::TemplateDatabase(), dir / "SHOPDATA_1001.FDB");
        pool = std::make_unique<localdb::TShopDBPool>(localdbtest::SettingsIn(dir.Path()),
                                                      std::make_unique<localdb::TBookInfoFile>(dir / "BookInfo"));
        localdb::TTicketParamTill till;
        till.TenantCode = "4020";
        till.BranchNum = 5;
        local = std::make_shared<localdb::TLocalRetailParamService>(std::make_shared<localdb::TRetailParamReaders>(),
                                                                     till, pool.get());
        env.RetailParams = [this] { return local; };
        // The server is started before the caller is made, because the caller takes the port the
        // started server reports.
        center.Start(0);
        callers = std::make_unique<params::testing::LoopbackCaller>(center.Port());
        server.Tenant("4020");
        // The central save goes through the RPC client and the loopback connection, which is what
        // lets CentralSaves() count it in the journal and lets a planned fault come back to the
        // screen as an error.
        env.SaveBranchResource = [this](const model::TBranchResource &resource) {
            services::CoRetailPosRpcService::Create(*callers)->SaveBranchResource(resource);
        };
        // The column form hides "优惠金额" and widens the first column.
        env.EditGridColumnSettings = [this](model::TGridCustomSetting &setting) {
            // The name is noted before the answer is given, so a cancelled form is recorded too.
            // The cancel test relies on this to show that the form did open.
            edited.push_back(setting.GridName);
            if (!acceptEdit)
                return false;
            model::TColumnCustomSettingArray &columns = *setting.GetColSettings();
            // The columns are changed in the setting that was handed in. The calc grid has no
            // "优惠金额", so there only the first width changes, from 60 to 120.
            for (int i = 0; i < columns.Count(); ++i) {
                if (columns.GetItems(i)->ColName == "优惠金额")
                    columns.GetItems(i)->ColVisable = false;
            }
            if (columns.Count() > 0)
                columns.GetItems(0)->ColWidth = 120;
            return true;
        };
        // The starting layout has a calc setting but none for the line grid, which makes the line
        // grid fall back to CurrentGridColumnsPort. PosItemWidth is set to 91 as a mark, to show
        // that saving one grid leaves the other values alone.
        auto style = std::make_unique<model::TTouchFormStyle>();
        style->PosItemWidth = 91;
        style->SetCalcGridSetting(Grid("FmeRetailPosasgCalc", {"重量", "单价", "总价"}));
        PutStyle(std::move(style));
        pos = std::make_shared<config::TRetailPosConfig>(testsupport::TempDeviceSettings());
        // The state shares this object with the fixture, so a test can alter what the screen reads
        // simply by changing pos.
        state.PosSettings = pos;
    }
    ~GridLayoutsTest() override
    {
        // The model belongs to the base class and would outlive this class's members, while its
        // hooks use local and callers through this. It is therefore dropped by hand, and before
        // the pool.
        model.reset();
        pool.reset();
    }

    //! The screen's model with the view's port for a grid without a saved setting.
    TSaleScreenModel &Screen()
    {
        TSaleScreenModel &sale = Model();
        // Tests drop the model and come here again, so the port is set on every call and not once
        // in the constructor.
        sale.CurrentGridColumnsPort = [](bool lineGrid) {
            return lineGrid ? Grid("FmeRetailPosasgOrderDetail", {"商品项目", "数量", "单价", "优惠金额", "小计金额"})
                            : Grid("FmeRetailPosasgCalc", {"重量", "单价", "总价"});
        };
        return sale;
    }
    // Each call reads the database again, for the branch the state holds at that moment. The
    // result is null when nothing has been stored for it.
    std::unique_ptr<model::TTouchFormStyle> Stored() { return local->LoadTouchFormStyle("4020", state.Branch); }
    //! The line grid's setting PosConfig.xml holds; none without the file or the setting.
    std::optional<config::TGridCustomSettingXml> PosConfigLineGrid()
    {
        if (!std::filesystem::exists(pos->FileName()))
            return std::nullopt;
        // The file is loaded into a second object, so the answer shows what was written to disk
        // and not what pos holds in memory.
        config::TRetailPosConfig file(testsupport::TempDeviceSettings());
        file.LoadFromFile(pos->FileName());
        return file.NewOrderDetailGridSetting;
    }
    // The journal runs on through a whole test, so a loop has to compare with the count taken
    // before its own step.
    std::size_t CentralSaves() { return server.JournalOf("BranchResourceRPC.saveBranchResource").size(); }

    testsupport::TempDir dir;
    std::unique_ptr<localdb::TShopDBPool> pool;
    std::shared_ptr<localdb::TLocalRetailParamService> local;
    // It stands before server, which is constructed from it; members are built in the order of
    // their declaration and destroyed in reverse.
    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    std::unique_ptr<params::testing::LoopbackCaller> callers;
    std::shared_ptr<config::TRetailPosConfig> pos;
    std::vector<std::string> edited;
    bool acceptEdit = true;
};

TEST_F(GridLayoutsTest, TheLineGridLayoutIsStoredLocallyInPosConfigAndShownAtABranch)
{
    Screen().ActInitDetailGrid();
    ASSERT_EQ(edited, (std::vector<std::string>{"FmeRetailPosasgOrderDetail"})) << "the default of the grid's columns";
    const auto stored = Stored();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->PosItemWidth, 91) << "the rest of the layout is kept";
    ASSERT_TRUE(Column(stored->PeekNewOrderDetailGridSetting(), "优惠金额"));
    EXPECT_FALSE(Column(stored->PeekNewOrderDetailGridSetting(), "优惠金额")->ColVisable);
    EXPECT_EQ(Column(stored->PeekNewOrderDetailGridSetting(), "商品项目")->ColWidth, 120);
    // Only the line grid was customised, so the calc setting from the starting layout has to come
    // through the save as well.
    ASSERT_TRUE(Column(stored->PeekCalcGridSetting(), "总价"));

    const std::optional<config::TGridCustomSettingXml> inFile = PosConfigLineGrid();
    ASSERT_TRUE(inFile);
    EXPECT_EQ(inFile->GridName, "FmeRetailPosasgOrderDetail");

    const auto shown = Screen().View().LineGridSetting;
    ASSERT_TRUE(shown);
    EXPECT_FALSE(Column(shown.get(), "优惠金额")->ColVisable);
    EXPECT_EQ(CentralSaves(), 0u) << "a branch's layout stays local";

    // The next customisation starts from PosConfig.xml's setting, which the screen reads first.
    pos->NewOrderDetailGridSetting = inFile;
    // The new name marks the source: the database still holds the setting under its old name, so
    // the form can get this one only from PosConfig's settings.
    pos->NewOrderDetailGridSetting->GridName = "FmeRetailPosFromPosConfig";
    Screen().ActInitDetailGrid();
    EXPECT_EQ(edited.back(), "FmeRetailPosFromPosConfig");
}

TEST_F(GridLayoutsTest, TheCentralCopyGoesOnlyFromAnOnlineHeadOfficeThatSharesItsLayout)
{
    struct Case
    {
        const char *What;
        int Branch;
        bool Online;
        std::vector<int> Branches;
        bool LocalOnlyTenant;
        bool Sent;
    };
    // Each refusing row changes one condition of the first row, so a failure points straight at
    // the condition that was not respected.
    const Case cases[] = {
        {"head office, online, three branches", 99, true, {5, 7, 99}, false, true},
        {"a branch", 5, true, {5, 7, 99}, false, false},
        {"offline", 99, false, {5, 7, 99}, false, false},
        {"the head office alone", 99, true, {99}, false, false},
        {"a tenant that keeps its layout local", 99, true, {5, 7, 99}, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        // The model of the previous round is dropped first, so that the next Screen() builds one
        // from this case's branch, online state and lists.
        model.reset();
        org.Branches->Branches.Clear();
        for (int num : c.Branches)
            params::testing::AddBranch(org.Branches->Branches, num, "门店" + std::to_string(num));
        SellAt(c.Branch);
        state.Online = c.Online;
        // The list is filled in both cases, once with this tenant and once with another. A rule
        // that merely looked whether the list has entries would fail here.
        tenants.Set(config::tenantlist::TenantsNoCentralLayoutSave,
                    c.LocalOnlyTenant ? std::vector<std::string>{"4020"} : std::vector<std::string>{"4277"});
        auto style = std::make_unique<model::TTouchFormStyle>();
        style->SetCalcGridSetting(Grid("FmeRetailPosasgCalc", {"重量", "单价", "总价"}));
        PutStyle(std::move(style));
        const std::size_t before = CentralSaves();
        Screen().ActInitCalcGrid();
        EXPECT_EQ(CentralSaves() - before, c.Sent ? 1u : 0u);
        ASSERT_TRUE(Stored());
        EXPECT_EQ(Column(Stored()->PeekCalcGridSetting(), "重量")->ColWidth, 120) << "stored locally in every case";
        if (c.Sent) {
            const auto sent = server.JournalOf("BranchResourceRPC.saveBranchResource").back();
            EXPECT_THAT(sent.ParamsText, HasSubstr("触摸屏界面布局"));
            EXPECT_THAT(sent.ParamsText, HasSubstr("FmeRetailPosasgCalc"));
            EXPECT_THAT(sent.ParamsText, HasSubstr("99"));
        }
    }
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(GridLayoutsTest, ARefusedCentralSaveIsShownAndTheLocalCopyStays)
{
    SellAt(99);
    // The fault's own text has to reach the cashier, behind the fixed part saying that the local
    // save worked. Both parts are checked below.
    server.PlanFault("BranchResourceRPC.saveBranchResource", {TenantFault::Kind::ErrorWithCode, 500, "布局保存被拒绝"});
    prompt.Expect(PromptKind::SystemBox).WithCaption("错误");
    Screen().ActInitCalcGrid();
    EXPECT_THAT(prompt.Shown().back().text, HasSubstr("本地数据库保存成功，但中心数据库保存失败："));
    EXPECT_THAT(prompt.Shown().back().text, HasSubstr("布局保存被拒绝"));
    ASSERT_TRUE(Stored());
    EXPECT_EQ(Column(Stored()->PeekCalcGridSetting(), "重量")->ColWidth, 120);
    // The screen takes over the new layout although the central save failed, in step with the
    // local copy.
    ASSERT_TRUE(Screen().View().CalcGridSetting);
    EXPECT_EQ(Column(Screen().View().CalcGridSetting.get(), "重量")->ColWidth, 120);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(GridLayoutsTest, ACancelledOrMissingColumnFormSavesNothing)
{
    // At branch 99 an accepted form does lead to a central save, as the refused save above shows.
    // That no save arrives here is thus due to the cancel.
    SellAt(99);
    acceptEdit = false;
    Screen().ActInitDetailGrid();
    EXPECT_EQ(edited.size(), 1u);
    EXPECT_FALSE(Stored());
    EXPECT_FALSE(PosConfigLineGrid());

    // Without a port the shared column dialog opens; with no dialog view there it answers false.
    env.EditGridColumnSettings = nullptr;
    // The hook was taken away, so the model is built anew to work with the changed env.
    model.reset();
    Screen().ActInitCalcGrid();
    EXPECT_FALSE(Stored());
    EXPECT_EQ(CentralSaves(), 0u);
    EXPECT_TRUE(prompt.AllAnswered());
}

// On the real screen Ctrl+Alt+D customises the line grid from its current columns, and the
// saved setting is put on the grid: the column hidden in the form is hidden there.
TEST_F(GridLayoutsTest, CtrlAltDOnTheScreenSavesTheLineGridAndTheGridShowsIt)
{
    uitest::EnsureApp();
    TSaleActionRunner actions(prompt);
    actions.Bind("actInitDetailGrid", [this] { Model().ActInitDetailGrid(); });
    Model().InitFrame();
    SaleFrameView view(Model(), actions);
    view.resize(1024, 768);
    Model().EnterFrame();
    view.show();
    view.activateWindow();
    // Qt matches shortcuts in the active window, so the key press below would be lost if the
    // window were not active yet.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    QTableWidget &grid = *view.OrderGrid();
    // Grid columns are counted one further than the setting's, as the grid has a column in front.
    // "优惠金额" is the fourth entry and stands in column 4; "商品项目" is the first and stands in column
    // 1, whose width is checked below.
    ASSERT_FALSE(grid.isColumnHidden(4));

    view.InputBox()->setFocus();
    QTest::keyClick(view.InputBox(), Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_EQ(edited, (std::vector<std::string>{"FmeRetailPosasgOrderDetail"})) << "the view's own columns";
    EXPECT_TRUE(grid.isColumnHidden(4)) << "优惠金额 is hidden on the grid";
    EXPECT_EQ(grid.columnWidth(1), 120);
    ASSERT_TRUE(Stored());
    EXPECT_FALSE(Column(Stored()->PeekNewOrderDetailGridSetting(), "优惠金额")->ColVisable);
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
} // namespace sale::testing
