// The settings screen over the parts the program gives it: the layout stored in the real
// embedded database through the factory services, the head office's copy sent to the tenant
// server on loopback, and the device tests on the device module's simulated card field and OPOS
// drawer control.
#include "SetupFixture.h"

#include "HostFixture.h"
#include "LocalDbFixture.h"
#include "OrgFakes.h"

#include "config/TenantLists.h"
#include "core/AtomicFile.h"
#include "devices/cards/readers/CardLibraries.h"
#include "devices/cards/readers/SimulatedRfField.h"
#include "fakecenter/tenant/TenantServer.h"
#include "localdb/AutoCommit.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/factory/ServiceFactories.h"
#include "params/sources/ParamSources.h"
#include "shell/ConstValue.h"
#include "shell/DeviceModule.h"
#include "shell/wiring/SettingsWiring.h"

#include <soci/soci.h>

#include <filesystem>

namespace settings::testing {
namespace {

using testsupport::PromptKind;

// Builds a till around the setup fixture: a copied database sits behind the global pool, a tenant
// server answers the program host's callers, and the local services are registered, so a saved
// layout and a later read pass through the same factories. Two sessions live side by side, the
// fixture's `state` and `till`; Follow copies the first into the second and has to run after each
// change to `state` that the screen should see. OpenTill and SaveAsTheProgram then play one visit
// to the screen. The globals set in the constructor are cleared in the destructor in reverse
// order.
class SettingsWiringTest : public SetupTest
{
protected:
    SettingsWiringTest()
    {
        // the till's database, from the template
        dbSettings = localdbtest::SettingsIn(dbDir.Path());
        // The test works on its own copy, so the rows it writes do not reach the template shared
        // with other tests. SettingsIn was given the same folder.
        std::filesystem::copy_file(localdbtest::TemplateDatabase(), dbDir / "SHOPDATA_1001.FDB");
        pool = std::make_unique<localdb::TShopDBPool>(dbSettings,
                                                      std::make_unique<localdb::TBookInfoFile>(dbDir / "BookInfo"));
        // The global takes a plain pointer and the fixture keeps the ownership, so the destructor
        // has to clear the global before it frees the pool.
        localdb::SetShopDBPool(pool.get());
        // the program's host, its retail caller on the tenant server
        center.Start(0);
        config::TClientBizServer section;
        section.KivRetailIp = "127.0.0.1";
        section.SynchIP = "127.0.0.1";
        programHost = &remote.MakeHost(section);
        for (auto which : {shell::THostServices::Caller::Retail, shell::THostServices::Caller::Center})
            programHost->CallerOf(which).Update([this](services::TJsonCallerSettings &s) {
                s.Host = "127.0.0.1";
                // Start(0) let the system choose a free port, so the number has to be asked from
                // the running server.
                s.Port = center.Port();
                s.GzipRequest = false;
                // A path the host already gave the caller is kept; the default fills in just an
                // empty one.
                if (s.Path.empty())
                    s.Path = "/corvid-pos/JSON-RPC";
            });
        services::SetHost(programHost);
        localdb::RegisterLocalDbServices();
        // the session reads its parameters through the factories, as the till's does
        till = std::make_unique<params::TSessionState>(host, log, factories, tenants);
        // params::GetTouchFormStyle() takes no session argument, so the till's session has to be
        // made the current one for the time of the test.
        scopedTill = std::make_unique<params::TScopedSession>(*till);
        Follow();
    }
    ~SettingsWiringTest() override
    {
        // The scope goes first because it refers to *till and reads through the registered
        // services. The pool is freed last, once no global points at it.
        scopedTill.reset();
        localdb::UnregisterLocalDbServices();
        services::SetHost(nullptr);
        localdb::SetShopDBPool(nullptr);
        pool.reset();
    }
    //! The till's session takes the book, branch, lists and rights the fixture's holds.
    void Follow()
    {
        // This is a copy of the moment. Lists and Rights are plain pointers to objects the fixture
        // owns, and AtBranch replaces those objects, so it calls Follow again at its end.
        till->Book = state.Book;
        till->Branch = state.Branch;
        till->Lists = state.Lists;
        till->Rights = state.Rights;
        till->Online = state.Online.load();
    }
    //! The head office of `book` at `branch` with `branches` branches in the tenant's list.
    void AtBranch(const std::string &book, int branch, int branches)
    {
        org.Branches->Branches.Clear();
        // The first branch gets number 99 and the others their loop index: `branches` = 3 gives
        // 99, 1 and 2.
        for (int i = 0; i < branches; ++i)
            params::testing::AddBranch(org.Branches->Branches, i == 0 ? 99 : i, "店");
        // Without this a branch list cached for the previous case could be read instead of the one
        // just built.
        host.RemoveCache("BRANCH");
        SetBook(book);
        state.Branch = branch;
        lists = std::make_unique<params::TCachedLists>(host, org, prompt, book, branch);
        state.Lists = lists.get();
        // The rights are built on *lists, so they are renewed after it, and both pointers in
        // `state` are renewed with them.
        rights = std::make_unique<params::TPrivileges>(*lists, nullptr, false);
        state.Rights = rights.get();
        // A save removes the cached layout, so each case puts the shipped one back to start from
        // the same buttons and widths.
        PutLayout(params::cachekey::TouchFormStyle, *ShippedLayout());
        Follow();
    }
    //! The screen over the till's session, with the device tests the program wires.
    std::unique_ptr<TTouchSetupModel> OpenTill()
    {
        // A configuration that SaveAsTheProgram has swapped in is kept, so a second opening in one
        // test sees what the first one saved.
        if (!running)
            LoadRunning();
        TTouchSetupEnvironment env = Environment();
        env.Session = till.get();
        // The devices and the spooler are handed over as functions, so the tests get whatever
        // `devices` holds when they ask; that is null in a test that did not call StartDevices.
        env.DeviceTests = shell::SetupDeviceTests([this] { return devices.get(); }, [this] { return &spooler; },
                                                  nullptr, dir.Path());
        auto model = std::make_unique<TTouchSetupModel>(env);
        model->Create();
        return model;
    }
    //! The program's save environment, the running configuration kept by the fixture.
    TSaveOutcome SaveAsTheProgram(TTouchSetupModel &model)
    {
        TTouchSetupSaveEnvironment env = shell::SetupSaveEnvironment(remote.app, values);
        // Takes the place of the program's own swap, so the saved configuration lands in
        // `running`, where the next OpenTill looks.
        env.SwapRunningConfig = [this](std::shared_ptr<const config::TConfig> config) { running = std::move(config); };
        return SaveTouchSetup(model, env);
    }
    //! A device module in the program folder whose devices are simulated.
    void StartDevices()
    {
        // The switch is written before the module is constructed, so it is in place however early
        // the module reads it.
        core::WriteFileAtomically(dir / "TillSettings.ini", "SimulateDevices=1\n");
        devices = std::make_unique<shell::TDeviceModule>(config::AppPaths(dir.Path(), dir / "FrontTill"), &prompt);
    }
    devices::cards::SimulatedRfField &Field()
    {
        // Needs StartDevices first, and a simulated backend, as the cast gives null for another
        // type. The reference stays good after the temporary pointer is gone because the module's
        // backends keep the field.
        return *std::dynamic_pointer_cast<devices::cards::SimulatedRfField>(
            devices->Backends().For(devices::cards::kDcRf32File));
    }

    // Declared before the pool and therefore destroyed after it, so the folder is still there
    // while the database is being closed.
    testsupport::TempDir dbDir;
    localdb::TShopDBSettings dbSettings;
    std::unique_ptr<localdb::TShopDBPool> pool;
    fakecenter::FakeCenter center;
    // Built on `center`, which has to be declared before it.
    fakecenter::TenantServer server{center};
    shell::testing::HostFixture remote;
    shell::THostServices *programHost = nullptr;
    shell::TConstValues values;
    params::TFactoryParamSources factories;
    std::unique_ptr<params::TSessionState> till;
    std::unique_ptr<params::TScopedSession> scopedTill;
    std::unique_ptr<shell::TDeviceModule> devices;
};

TEST_F(SettingsWiringTest, TheLayoutIsStoredInTheTillsDatabaseAndReadBackByTheNextOpening)
{
    auto m = OpenTill();
    KeepOrderButtons(*m, 9);
    m->Controls().SetNumber("edtCategoryWidth", 90);
    prompt.ExpectMessage("配置文件保存成功。");
    EXPECT_EQ(SaveAsTheProgram(*m), TSaveOutcome::Saved);
    EXPECT_TRUE(prompt.AllAnswered());
    // The fixture's own book and branch are in use here, since AtBranch was not called, and a save
    // there makes no call to the server.
    EXPECT_TRUE(server.JournalOf("BranchResourceRPC.saveBranchResource").empty()) << "not the head office";

    const auto stored = localdb::GetAppRetailParamService(false)->LoadTouchFormStyle("4020", 5);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->CategoryWidth, 90);
    EXPECT_EQ(stored->POSSystemType, "零食");
    ASSERT_NE(stored->PeekDetailActionSequenceList(), nullptr);
    EXPECT_EQ(stored->PeekDetailActionSequenceList()->Count(), 9);
    // the cached layout is gone: the next reading takes the stored one
    EXPECT_FALSE(host.GetCache(params::cachekey::TouchFormStyle));
    const auto again = params::GetTouchFormStyle();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->CategoryWidth, 90);
}

TEST_F(SettingsWiringTest, TheHeadOfficeSendsItsLayoutToTheServerAndAFailedCopyKeepsTheLocalSave)
{
    struct Case
    {
        const char *book;
        int branch;
        bool sent;
    };
    // Both values count: 1234 at 99 sends, the same branch under book 4277 does not, and neither
    // does book 1234 at branch 12.
    for (const Case &c : {Case{"1234", 99, true}, Case{"4277", 99, false}, Case{"1234", 12, false}}) {
        SCOPED_TRACE(std::string(c.book) + "/" + std::to_string(c.branch));
        AtBranch(c.book, c.branch, 3);
        // The journal runs on through the cases, so each one compares with the size before it: 0
        // to 1 for the first, 1 to 1 for the next two.
        const std::size_t before = server.JournalOf("BranchResourceRPC.saveBranchResource").size();
        auto m = OpenTill();
        KeepOrderButtons(*m, 9);
        prompt.ExpectMessage("配置文件保存成功。");
        EXPECT_EQ(SaveAsTheProgram(*m), TSaveOutcome::Saved);
        const auto calls = server.JournalOf("BranchResourceRPC.saveBranchResource");
        ASSERT_EQ(calls.size() - before, c.sent ? 1u : 0u);
        if (c.sent) {
            EXPECT_NE(calls.back().ParamsText.find("触摸屏界面布局"), std::string::npos) << calls.back().ParamsText;
            EXPECT_NE(calls.back().ParamsText.find("1234"), std::string::npos);
        }
        EXPECT_NE(localdb::GetAppRetailParamService(false)->LoadTouchFormStyle(c.book, c.branch), nullptr);
        EXPECT_TRUE(prompt.AllAnswered());
    }

    // the server refuses: the local save stands and the save goes on
    AtBranch("1234", 99, 3);
    server.PlanFault("BranchResourceRPC.saveBranchResource",
                     {fakecenter::TenantFault::Kind::ErrorWithCode, 501, "拒绝"});
    auto m = OpenTill();
    KeepOrderButtons(*m, 9);
    // The first case already stored a layout for 1234 at 99, so a width of its own is needed to
    // show that this save wrote the row.
    m->Controls().SetNumber("edtCategoryWidth", 77);
    prompt.Expect(PromptKind::SystemBox).WithCaption("错误");
    prompt.ExpectMessage("配置文件保存成功。");
    EXPECT_EQ(SaveAsTheProgram(*m), TSaveOutcome::Saved);
    EXPECT_TRUE(prompt.AllAnswered());
    const auto boxes = prompt.Texts(PromptKind::SystemBox);
    ASSERT_FALSE(boxes.empty());
    // rfind with position 0 returns 0 just when the text begins with the prefix; the server's own
    // words follow it.
    EXPECT_EQ(boxes.back().rfind("本地数据库保存成功，但中心数据库保存失败：", 0), 0u) << boxes.back();
    EXPECT_NE(boxes.back().find("拒绝"), std::string::npos) << boxes.back();
    const auto stored = localdb::GetAppRetailParamService(false)->LoadTouchFormStyle("1234", 99);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->CategoryWidth, 77);
}

TEST_F(SettingsWiringTest, TheReaderTestsReachTheSimulatedCardField)
{
    StartDevices();
    auto m = OpenTill();
    m->UserSetChecked("rbContactLess", true);
    Pick(*m, "cmbReaderName", "D3-U");
    Pick(*m, "cmbPortType", "USB");
    prompt.Expect(PromptKind::Tip, "[读写器]测试成功");
    m->UserClick("btnTestReader");
    EXPECT_EQ(Field().Count("beep"), 2u);
    EXPECT_EQ(Field().Journal().back().Entry, "dc_exit") << "the reader is closed again";

    // all bits set reads as an unsigned number; without a card the read fails in the screen's words
    Field().Lay(devices::cards::SimulatedMifareCard(0xFFFFFFFFu));
    prompt.Expect(PromptKind::SystemBox, "当前物理卡号为：4294967295").WithCaption("提示");
    m->UserClick("btnReadCard");
    Field().RemoveCards();
    prompt.ExpectMessage("卡片读取失败，请检查卡片是否放置正确。");
    m->UserClick("btnReadCard");

    // the other library's reader shares the field
    Pick(*m, "cmbReaderName", "RF-U010");
    Field().Lay(devices::cards::SimulatedMifareCard(4242));
    prompt.Expect(PromptKind::SystemBox, "当前物理卡号为：4242").WithCaption("提示");
    m->UserClick("btnReadCard");
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(SettingsWiringTest, TheDrawerTestOpensTheOposControlAnewWithTheNameOnTheScreen)
{
    // The drawer test needs a right of its own besides the one for the settings screen.
    LogIn(UserWithRights("u1", {"前台系统设置", "打开钱箱"}));
    StartDevices();
    auto m = OpenTill();
    m->UserSetChecked("chkCashEnable", true);
    Pick(*m, "cbbCashPort", "OPOS2000");
    for (const char *name : {"CashDrawer1", "CashDrawer2"}) {
        m->UserSetText("cbbCashCommand", name);
        m->UserClick("btnTestCashdraw");
    }
    // The module is shut down before the calls are read. The expected list still ends with the
    // second Open, so no Close follows it in the record.
    devices->ShutDown();
    std::vector<std::string> opened;
    // Other calls on the control are left out, so the list shows just the openings and closings: a
    // changed name closes the old control before the new one opens.
    for (const devices::VendorCall &call : devices->Backends().Simulator("OPOS.CashDrawer")->Calls())
        if (call.entry == "Open" || call.entry == "Close")
            opened.push_back(call.entry + (call.args.empty() ? "" : " " + std::get<std::string>(call.args[0])));
    EXPECT_EQ(opened, (std::vector<std::string>{"Open CashDrawer1", "Close", "Open CashDrawer2"}));

    // each opening is in the till's operation log
    long long logged = 0;
    soci::session &db = pool->GetConnection();
    db << "SELECT COUNT(*) FROM retail_pos_log WHERE retail_pos_log_type = '打开钱箱' "
          "AND retail_pos_log_memo = '手工打开钱箱'",
        soci::into(logged);
    localdb::FinishAutoStatement(db, true);
    EXPECT_EQ(logged, 2);
}

} // namespace
} // namespace settings::testing
