// The label-scale download in the started till: the PLU-mode sale tile's entry over the device
// module's TransferEth.dll, the sale screen's download, and the synchronisation's hook, on the
// till's own database and program folder.
#include "LocalDbFixture.h"
#include "config/PosConfig.h"
#include "core/AtomicFile.h"
#include "core/Gbk.h"
#include "devices/label_scales/files/ScaleFiles.h"
#include "localdb/AutoCommit.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "model/itemdata.h"
#include "model/items.h"
#include "model/settings.h"
#include "params/cache/ParamCacheKeys.h"
#include "shell/ConstValue.h"
#include "shell/DailySync.h"
#include "shell/DeviceModule.h"
#include "shell/FeatureEntry.h"
#include "shell/MainTimers.h"
#include "shell/PostLoginHooks.h"
#include "shell/ShellStartupSteps.h"
#include "shell/wiring/LabelScaleWiring.h"
#include "support/DeviceFakes.h"
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>
#include <soci/soci.h>

namespace shell {
namespace {

// Fixture that builds a started till in a temporary folder and leaves it ready to download item
// data to label scales. Start seeds the database, writes the settings file, runs the startup steps
// in order, wires the label scales, then fills the scale list and the parameter cache. The tests
// trigger downloads through the same entries the till uses and check the library calls, the text
// file written, the log rows and the prompts. TearDown undoes the process-wide registrations so
// that the next test starts without them.
class LabelScaleStartTest : public localdbtest::LocalDbTest
{
protected:
    void Start(bool simulateDevices)
    {
        localdb::RegisterLocalDbServices();
        // Book 1001 and branch 7 must match TillBookCode and TillBranchNum in the settings file
        // below.
        for (const char *sql :
             {"INSERT INTO system_book (system_book_code, book_name) VALUES ('1001', '测试')",
              "INSERT INTO branch (system_book_code, branch_num, branch_code, branch_name, "
              "branch_actived, branch_rdc) VALUES ('1001', 7, 'B7', '分店', -1, 0)"}) {
            Session() << sql;
            localdb::FinishAutoStatement(Session(), true);
        }
        // The SimulateDevices line is left out entirely when false, which is how the failure test
        // gets a till without the simulated library.
        core::WriteFileAtomically(dir / "TillSettings.ini",
                                  std::string("TillBookCode=1001\nTillBranchNum=7\n")
                                      + (simulateDevices ? "SimulateDevices=1\n" : ""));
        context = std::make_unique<TAppContext>(config::AppPaths(dir.Path(), dir / "FrontTill"));
        steps = std::make_unique<TShellStartupSteps>(*context, values);
        steps->Prompt = &prompt;
        steps->Dispatcher = &dispatcher;
        steps->AdjustHostSettings = [](THostSettings &host) { host.UseHttps = false; };
        steps->InitializeContext();
        steps->CreateDeviceSettings();
        steps->CreateMainWindow();
        // Edits a copy of the current device configuration and saves it before the device module
        // is created and the scales are wired, so both steps start with PLU mode, the provider and
        // automatic download already set.
        auto device = std::make_shared<config::TRetailPosConfig>(*config::GetRetailPosConfig());
        device->PosOption.PluMode = true;
        device->PluConfig.PluProvider = "托利多";
        device->PluConfig.AutoDownload = true;
        device->SaveAndReload();
        steps->CreateDeviceModule();
        WireLabelScales(*steps, *context);

        devices::label_scales::TMTPluConfig list(context->Paths(), 0);
        // Two scales make the counts meaningful: the failure test expects 0 sent and 2 failed,
        // while the success test expects one library call per download, not one per scale.
        list.Scales = {{"192.168.1.11", "1", ""}, {"192.168.1.12", "2", ""}};
        list.Save();
        // A weighed item with a weight barcode, and the weight prefix, as the download left
        // them in the till's cache.
        auto sale = std::make_unique<model::TPosSaleParamArray>();
        // The prefix pairs with the bar code given to the item below: 2100045 without the leading
        // 21 leaves 00045, which the expected file shows as number 45 and code 00045.
        sale->Add()->PrefixOfWeightItem = "21";
        context->CacheContext().AddCache(params::cachekey::PosSaleParam, std::move(sale), -1, -1);
        context->CacheContext().AddCache(params::cachekey::StoreMatrix,
                                         std::make_unique<model::TStoreMatrixArray>(), -1, -1);
        context->CacheContext().AddCache(params::cachekey::BranchItemGrades,
                                         std::make_unique<model::TBranchItemGradeArray>(), -1, -1);
        auto items = std::make_unique<model::TPosItemArray>();
        model::TPosItem *banana = items->Add();
        banana->ItemNum = 1;
        banana->SystemBookCode = "1001";
        banana->ItemName = "香蕉";
        banana->ItemRegularPrice = 8;
        banana->ItemWeightFlag = true;
        auto bars = std::make_unique<model::TItemBarArray>();
        bars->Add()->ItemBarCode = "2100045";
        banana->SetItemBarList(std::move(bars));
        context->CacheContext().AddCache2(params::cachekey::FilterPosItemsFirst,
                                          params::cachekey::FilterPosItemsSecond,
                                          std::move(items), -1, -1);
    }

    void TearDown() override
    {
        // The hooks and feature entries are global and were wired against this test's steps and
        // context, so they are cleared before those objects go. The steps were built on a
        // reference to the context and are therefore destroyed first.
        ClearPostLoginHooks();
        ClearFeatureEntries();
        steps.reset();
        context.reset();
        config::SetDeviceSettingsContext(nullptr);
        localdb::UnregisterLocalDbServices();
        LocalDbTest::TearDown();
    }

    // Returns the memos of the label-scale log rows only. The query has no ORDER BY, so a test
    // expecting several memos should not depend on their order.
    std::vector<std::string> LoggedMemos()
    {
        std::vector<std::string> memos;
        soci::rowset<soci::row> rows = (Session().prepare
                                        << "SELECT retail_pos_log_memo FROM retail_pos_log "
                                           "WHERE retail_pos_log_type = '下传条码秤'");
        for (const soci::row &row : rows)
            memos.push_back(row.get<std::string>(0));
        localdb::FinishAutoStatement(Session(), true);
        return memos;
    }

    // The steps keep raw pointers to the prompt and dispatcher. Members are destroyed in reverse
    // order, so declaring these first keeps them alive longer than the steps.
    testsupport::ScriptedPrompt prompt;
    testsupport::QueueDispatcher dispatcher;
    TConstValues values;
    std::unique_ptr<TAppContext> context;
    std::unique_ptr<TShellStartupSteps> steps;
};

TEST_F(LabelScaleStartTest, TheSaleTileDownloadsOverTheSimulatedTransferLibrary)
{
    Start(true);
    auto transfer = steps->Devices()->Backends().Simulator("TransferEth.dll");
    ASSERT_NE(transfer, nullptr);
    bool flagDuringTransfer = false;
    // The in-progress flag is down again once the entry returns, so it can only be seen raised
    // from inside the library call. The returned 0 is what the download counts as success here.
    transfer->Respond("Transfer_Ethernet_EX", [&](const std::vector<devices::VendorArg> &) {
        flagDuringTransfer = MainFlags().LabelScaleDownloadInProgress;
        return std::int64_t{0};
    });

    EXPECT_EQ(RunFeatureEntry(feature::kPluDownload), 1) << "every scale sent: the tile's success";
    EXPECT_TRUE(flagDuringTransfer);
    EXPECT_FALSE(MainFlags().LabelScaleDownloadInProgress);
    EXPECT_EQ(transfer->Calls().size(), 1u);
    // The file is GBK on disk and is converted for comparison. A missing file becomes an empty
    // string and fails the comparison. The price 8 appears as 8.00, and lines end in CRLF.
    EXPECT_EQ(core::GbkToUtf8(core::ReadWholeFile(dir / "DUVMT.txt").value_or("")),
              "[MT_STAND_FIRE,PLU,WRITE,0,0,0,0,MTResult.txt]\r\n"
              "45,00045,1,8.00,0,0,1,0,0,0,0,0,0,香蕉,\r\n"
              "[MT_STAND_FIRE,Extra Text,WRITE,0,0,0,0]\r\n");
    // The memo "托利多 OK " comes back without its trailing blank, as the database keeps texts.
    EXPECT_EQ(LoggedMemos(), std::vector<std::string>{"托利多 OK"});

    // The sale screen's "下传条码秤" and the synchronisation's step run the same download.
    EXPECT_EQ(DownloadScalePluAtSale("托利多", 0), "");
    ASSERT_NE(steps->Sync(), nullptr);
    ASSERT_TRUE(steps->Sync()->AutoDownloadScalePlu);
    steps->Sync()->AutoDownloadScalePlu();
    // One call each from the tile, the sale screen and the synchronisation: 1 + 1 + 1 = 3.
    EXPECT_EQ(transfer->Calls().size(), 3u);
    EXPECT_TRUE(prompt.Shown().empty());
}

TEST_F(LabelScaleStartTest, WithoutTheLibraryTheTileShowsTheFailure)
{
    Start(false);
    std::string shown;
    // Queued before the entry runs, because the message is shown during that call.
    prompt.Expect(testsupport::PromptKind::Message, std::nullopt);
    EXPECT_EQ(RunFeatureEntry(feature::kPluDownload), 0);
    // Must stop the test here, since back() on an empty list is undefined.
    ASSERT_FALSE(prompt.Shown().empty());
    shown = prompt.Shown().back().text;
    EXPECT_NE(shown.find("TransferEth.dll"), std::string::npos) << shown;
    EXPECT_NE(shown.find("本次下发成功0台，失败2台"), std::string::npos) << shown;
    // A failed download leaves no log row, yet the item file checked next is still written, so its
    // presence does not prove that anything reached a scale.
    EXPECT_TRUE(LoggedMemos().empty());
    EXPECT_TRUE(std::filesystem::exists(dir / "DUVMT.txt"));
}

} // namespace
} // namespace shell
