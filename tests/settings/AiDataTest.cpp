// The recognition data over the simulated vision library in a temporary program folder: the
// automatic download's gates and routes, the page's full download by item batches (the item
// numbers from the real item service over an embedded database) or by customer code, the
// incremental download's estimate, the upload's right, and the database file's initialisation
// from the maker's download server on loopback.
#include "LocalDbFixture.h"
#include "SetupFixture.h"
#include "core/TDateTime.h"
#include "devices/recognition/engines/RecognitionLibraries.h"
#include "devices/recognition/engines/SimulatedWmAceKG.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "fakecenter/FakeCenter.h"
#include "localdb/AutoCommit.h"
#include "localdb/ShopDBPool.h"
#include "localdb/items/LocalPOSItemService.h"
#include "params/session/RecognitionState.h"
#include "params/session/TillRuntime.h"
#include "platform/recognition/ErrorTexts.h"
#include "settings/recognition/AiData.h"

#include <gmock/gmock.h>
#include <httplib.h>
#include <soci/soci.h>

#include <fstream>

namespace settings::testing {
namespace {

using devices::SimulatedBackend;
using testsupport::PromptKind;

// Wires one simulated vision library into both ways of using it: the settings screen, through the
// environment hook, and the automatic download, through AutoEnvironment(). The lambdas handed out
// capture the fixture and read its fields when called, so a test may change the region, the grade
// or the server's status between two clicks and the next call sees the new value.
class AiDataTest : public SetupTest
{
protected:
    AiDataTest()
    {
        // The recognition state lives outside the fixture and outlasts a single test, so it is
        // cleared here and again in the destructor.
        params::Recognition().Reset();
        backends.Use(platform::recognition::kWmAceKGLibrary, wmAce);
        registry = std::make_unique<devices::VendorLibraryRegistry>(dir.Path(), backends, &prompt);
        libraries = std::make_unique<devices::recognition::TRecognitionLibraries>(dir.Path(), *registry, backends);
        // Only the file's presence and name count here. The calls are answered by the backend
        // registered above under the same name, and the version comes from the `versions` map, not
        // from the file's bytes.
        std::ofstream(dir / platform::recognition::kWmAceKGLibrary) << "MZ";
        // The fetch is counted before the status is looked at, so a refused request counts too:
        // one 404 followed by one complete download leaves the counter at 2.
        center.Get("/Bramble/4020/featurexYz.db", [this](const httplib::Request &, httplib::Response &res) {
            ++databaseFetches;
            if (databaseStatus != 200) {
                res.status = databaseStatus;
                return;
            }
            res.set_content(databaseBody, "application/octet-stream");
        });
        center.Start(0);
        // The screen gets the same library object and the same kind of ports as the automatic
        // download, so the calls of both routes end up in the one call list that CallsOf() reads.
        extendEnvironment = [this](TTouchSetupEnvironment &env) {
            env.Recognition.WmAce = &libraries->WmAce();
            env.Recognition.LoadWmAceKG = [this] { return libraries->LoadWmAceKG(); };
            env.AiData = Ports();
        };
        core::InitLogging(logDir.Path(), core::LogLevel::Debug);
        SetGrade("3.0.2.7");
    }
    ~AiDataTest() override
    {
        // Logging is shut down in the destructor's body, which runs before the members are
        // destroyed, so the log is closed before its temporary folder goes.
        core::ShutdownLogging();
        params::Recognition().Reset();
    }

    void SetGrade(const char *version) { versions[platform::recognition::kWmAceKGLibrary] = version; }

    recognition::TAiDataPorts Ports()
    {
        recognition::TAiDataPorts ports;
        ports.BranchRegion = [this] { return region; };
        // Goes through Items(), so the database is created at the first lookup even when the test
        // has stored nothing itself.
        ports.FindItemByNum = [this](const std::string &book, int from) {
            return Items().FindItemByNum(book, from);
        };
        ports.DownloadUrl = [this](const std::string &path) { return center.BaseUrl() + path; };
        ports.EnableUserAuthorization = [this] { return enableAuthorization; };
        // The request is recorded before the answer is given, so a refused authorisation is listed
        // as well as a granted one.
        ports.ShowTempAuth = [this](const std::string &module, const std::string &operation) {
            authorisations.push_back(module + "/" + operation);
            return granted;
        };
        // A fixed clock makes the name of the set-aside database predictable: year, month, day,
        // hour, minute and second run together, the last three giving 080509.
        ports.Clock = std::make_shared<core::FixedClock>(core::EncodeDateTime(2026, 12, 19, 8, 5, 9, 0));
        return ports;
    }
    //! The environment of the automatic download, as the synchronisations build it.
    recognition::TAiDataEnvironment AutoEnvironment()
    {
        // The recognition switch and the provider are written into the configuration while this
        // runs, so a test must set them before the call. The ports and the file version still read
        // their fields later, when they are asked.
        recognition::TAiDataEnvironment env;
        env.Prompt = &prompt;
        env.BookCode = state.Book;
        env.TenantLists = tenants;
        env.ProgramDir = dir.Path();
        auto cfg = std::make_shared<config::TConfig>(dir / "Config.xml");
        cfg->DBServer.EnableAI = enableAI;
        cfg->DBServer.AIType = provider;
        env.Config = cfg;
        env.FileVersion = [this](const std::filesystem::path &file) {
            const auto it = versions.find(file.filename().string());
            return it == versions.end() ? std::string("0.0.0.0") : it->second;
        };
        env.WmAce = &libraries->WmAce();
        env.LoadWmAceKG = [this] { return libraries->LoadWmAceKG(); };
        env.Ports = Ports();
        return env;
    }
    //! The screen shown with recognition on and "PellowAI".
    std::unique_ptr<TTouchSetupModel> OpenPellow()
    {
        // The configuration has to be on disk before Open() builds the model. Tests call this
        // again after changing the grade or the authorisation setting, to get a screen built under
        // the new conditions.
        WriteConfig("<DBServer EnableAI=\"true\" AIType=\"PellowAI\"/>");
        running.reset();
        auto model = Open();
        model->Show();
        return model;
    }

    // --- the item service over an embedded database ------------------------------------------
    localdb::TLocalPOSItemService &Items()
    {
        // The check keeps the set-up to one run per test. copy_file throws when its target exists,
        // so a second copy of the template under the same name would fail.
        if (!pool) {
            std::filesystem::copy_file(localdbtest::TemplateDatabase(), db / "SHOPDATA_1001.FDB");
            pool = std::make_unique<localdb::TShopDBPool>(localdbtest::SettingsIn(db.Path()),
                                                          std::make_unique<localdb::TBookInfoFile>(db / "BookInfo"));
            items = std::make_unique<localdb::TLocalPOSItemService>(pool.get());
        }
        return *items;
    }
    //! Items numbered 1 to `count` of the book (and one of another book).
    void StoreItems(int count)
    {
        // Called for its side effect: it creates the pool that the next line uses.
        Items();
        soci::session &session = pool->GetConnection();
        session << "DELETE FROM pos_item";
        int num = 0;
        std::string book;
        std::string code;
        // The values are bound by reference, so each execute sends whatever `num`, `book` and
        // `code` hold at that moment. The three variables must outlive the statement and be
        // assigned before every execute.
        soci::statement insert =
            (session.prepare << "INSERT INTO pos_item (item_num, system_book_code, item_code, item_name, item_type, "
                                "item_unit, item_department, item_level2_price, item_level3_price, item_level4_price, "
                                "store_item_in_tax, store_item_out_tax, store_item_flag, item_pos_change_price_flag, "
                                "item_min_price, item_del_tag) VALUES (:num, :book, :code, '品', 1, '个', '部', 0, 0, 0, "
                                "0, 0, 0, 0, 0, 0)",
             soci::use(num, "num"), soci::use(book, "book"), soci::use(code, "code"));
        // The loop counter is itself the bound item number, so counting on is what moves the
        // insert to the next number.
        for (num = 1; num <= count; ++num) {
            book = state.Book;
            code = std::to_string(num);
            insert.execute(true);
        }
        // The foreign item sits directly behind the last own number. A lookup that ignored the
        // book would pick it up: with 2999 items the only batch would then end at 3000 instead of
        // 2999, and with no items at all the book would no longer look empty.
        num = count + 1;
        book = "9999";
        code = "other";
        insert.execute(true);
        localdb::FinishAutoStatement(session, true);
    }

    // Calls pile up over the whole test in the order they were made. A test that clicks several
    // times therefore subtracts an earlier count, or takes the last element, to judge one click.
    std::vector<devices::VendorCall> CallsOf(const std::string &entry) const
    {
        std::vector<devices::VendorCall> found;
        for (const devices::VendorCall &call : wmAce->Calls())
            if (call.entry == entry)
                found.push_back(call);
        return found;
    }
    std::vector<std::string> EntriesCalled() const
    {
        std::vector<std::string> entries;
        for (const devices::VendorCall &call : wmAce->Calls())
            entries.push_back(call.entry);
        return entries;
    }
    std::string LogText() const
    {
        std::ifstream in(core::LogFilePath());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Batch files are numbered from 1. A file that is not there reads as "<missing>", so the
    // comparison fails with a readable text instead of an exception.
    std::string Batch(int n) const
    {
        return core::ReadWholeFile(dir / "Ai_Items" / ("ItemNum" + std::to_string(n))).value_or("<missing>");
    }

    testsupport::TempDir logDir;
    testsupport::TempDir db;
    // Shared with the registry, which lets a test script answers and read calls after the library
    // has been handed over.
    std::shared_ptr<SimulatedBackend> wmAce = std::make_shared<SimulatedBackend>();
    // The order of these three matters: `registry` is built over `backends`, and `libraries` over
    // both. Members are destroyed in reverse, so each goes before what it was built on. The same
    // holds for `items`, which is given a plain pointer to `pool`.
    devices::DeviceBackendRegistry backends;
    std::unique_ptr<devices::VendorLibraryRegistry> registry;
    std::unique_ptr<devices::recognition::TRecognitionLibraries> libraries;
    std::unique_ptr<localdb::TShopDBPool> pool;
    std::unique_ptr<localdb::TLocalPOSItemService> items;
    fakecenter::FakeCenter center;
    std::string databaseBody = "SQLite format 3 new";
    int databaseStatus = 200;
    int databaseFetches = 0;
    // Empty means that no branch is known, which differs from region 0. The incremental download
    // does send region 0 as part of the customer code, while the full and the automatic download
    // do not go by code with it.
    std::optional<int> region = 5;
    bool enableAI = true;
    std::string provider = "PellowAI";
    bool enableAuthorization = false;
    bool granted = false;
    std::vector<std::string> authorisations;
};

TEST_F(AiDataTest, TheCustomerCodeIsTheTenantAndTheRegionAndTheEstimateGoesByThreeHundreds)
{
    EXPECT_EQ(recognition::AiCustomerCode("1234", 5), "12345");
    EXPECT_EQ(recognition::AiCustomerCode("1234", 0), "12340");
    // The pairs fit whole three-hundreds held between 1 and 10: 299 gives 0 and is raised to 1,
    // 599 gives 1, 600 gives 2, 2999 gives 9, and 90000 gives 300 and is cut to 10.
    const std::pair<int, int> minutes[] = {{1, 1},    {299, 1},  {300, 1},  {599, 1},   {600, 2},
                                           {2999, 9}, {3000, 10}, {90000, 10}};
    for (const auto &[count, expected] : minutes)
        EXPECT_EQ(recognition::AiDownloadMinutes(count), expected) << count;
}

struct AutoCase
{
    const char *Name;
    const char *Book;
    const char *Version;
    bool EnableAI;
    std::optional<int> Region;
    int Count;                        //!< changed items the cloud reports
    std::vector<std::string> Entries; //!< the library's entry points called, in order
    const char *Logged;               //!< a line the log holds ("" none)
};

TEST_F(AiDataTest, TheAutomaticDownloadGoesByTenantGradeAndCount)
{
    tenants.Set(config::tenantlist::AiAutoDownloadSkipTenants, {"66600"});
    tenants.Set(config::tenantlist::AiCustomerCodeTenants, {"2072"});
    // The rows sit on both sides of each gate. For the count, 100 changed items are still
    // downloaded, while 101 stop after the size has been asked.
    const AutoCase cases[] = {
        {"SkipTenantCallsNothing", "66600", "3.0.2.20", true, 5, 5, {}, ""},
        {"RecognitionOff", "4020", "3.0.2.7", false, 5, 5, {}, ""},
        {"GradeOne", "4020", "3.0.0.1", true, 5, 5, {}, "无需下载AI数据"},
        {"NothingChanged", "4020", "3.0.2.7", true, 5, 0, {"Init", "GetDownloadDatabaseSize"}, "没有需要AI更新数据！"},
        {"Changed", "4020", "3.0.2.7", true, 5, 100, {"Init", "GetDownloadDatabaseSize", "DownloadDatabaseAuto"},
         "AI增量下载成功"},
        {"MoreThanOneHundredDownloadsNothing", "4020", "3.0.2.10", true, 5, 101, {"Init", "GetDownloadDatabaseSize"},
         "AI更新数据超过100，另外方法处理， 数量量：101"},
        {"CustomerCodeAtRegionFive", "2072", "3.0.2.20", true, 5, 5, {"Init", "DownloadNewDataByCustomerCode"},
         "AI新品下载成功"},
        {"CustomerCodeAtRegionZeroDoesNothing", "2072", "3.0.2.20", true, 0, 5, {"Init"}, ""},
        {"CustomerCodeWithoutBranchDoesNothing", "2072", "3.0.2.20", true, std::nullopt, 5, {"Init"}, ""},
        {"CustomerCodeTenantBelowGradeFour", "2072", "3.0.2.10", true, 5, 3,
         {"Init", "GetDownloadDatabaseSize", "DownloadDatabaseAuto"}, "AI增量下载成功"},
    };
    for (const AutoCase &row : cases) {
        SCOPED_TRACE(row.Name);
        params::Recognition().Reset();
        devices::recognition::ScriptWmAceDownloadSize(*wmAce, row.Count);
        state.Book = row.Book;
        SetGrade(row.Version);
        enableAI = row.EnableAI;
        region = row.Region;
        // The log and the call list grow from row to row, so their sizes are noted first and only
        // what is added behind them is compared.
        const std::string before = LogText();
        const std::size_t calls = EntriesCalled().size();
        recognition::DownloadAiData(AutoEnvironment());
        const std::vector<std::string> entries = EntriesCalled();
        EXPECT_EQ(std::vector<std::string>(entries.begin() + static_cast<std::ptrdiff_t>(calls), entries.end()),
                  row.Entries);
        const std::string logged = LogText().substr(before.size());
        if (*row.Logged) {
            EXPECT_THAT(logged, ::testing::HasSubstr(row.Logged));
        }
        // Rows that make no library call must leave the log untouched. "GradeOne" is the
        // exception, since it calls nothing but logs why.
        if (row.Entries.empty() && std::string(row.Name) != "GradeOne") {
            EXPECT_EQ(logged, "") << "nothing at all";
        }
    }
    // Only the row at region 5 gets as far as this entry point, with tenant 2072 and region 5
    // joined to 20725. at() throws if the call was never made.
    EXPECT_EQ(CallsOf("DownloadNewDataByCustomerCode").at(0).args,
              (std::vector<devices::VendorArg>{std::string("20725")}));
    // If progress windows and their steps add up to everything shown, no message or question was
    // among it.
    EXPECT_TRUE(prompt.Shown().size() == prompt.Texts(PromptKind::Progress).size()
                                             + prompt.Texts(PromptKind::ProgressStep).size())
        << "the automatic download shows no message when all goes well";
}

TEST_F(AiDataTest, TheAutomaticDownloadTellsOnlyAFailedIncrementalDownload)
{
    devices::recognition::ScriptWmAceDownloadSize(*wmAce, 7);
    wmAce->Answer("DownloadDatabaseAuto", -2006);
    prompt.ExpectMessage("AI增量下载失败，错误原因：" + platform::recognition::WmAceKGErrorText(-2006));
    recognition::DownloadAiData(AutoEnvironment());
    // The progress window has to be closed after a failed download too.
    EXPECT_EQ(prompt.ProgressCloses(), 1);
    EXPECT_THAT(LogText(), ::testing::HasSubstr("完成下载AI数据"));

    // the library's refusals are logged only
    devices::recognition::ScriptWmAceDownloadSize(*wmAce, 7, 3);
    // No message is expected for this refusal, nor for the one of Init below. The codes 3 and 5
    // have to turn up in the log with their error texts.
    recognition::DownloadAiData(AutoEnvironment());
    EXPECT_THAT(LogText(), ::testing::HasSubstr("AI获取云端商品数量异常，错误原因："
                                                + platform::recognition::WmAceKGErrorText(3)));
    wmAce->Answer("Init", 5);
    recognition::DownloadAiData(AutoEnvironment());
    EXPECT_THAT(LogText(), ::testing::HasSubstr("Ai init接口异常：" + platform::recognition::WmAceKGErrorText(5)));
    EXPECT_TRUE(prompt.AllAnswered());
}

struct BatchCase
{
    const char *Name;
    int Items;
    std::vector<std::string> Files; //!< first and last number of each batch file
};

// Each batch starts at the last number of the one before, and a batch shorter than 3000 ends the
// run. For 6001 items that gives 1 to 3000, 3000 to 5999 and 5999 to 6001. Exactly 3000 items fill
// the first batch, so a second follows holding 3000 alone, while 2999 need only one.
TEST_F(AiDataTest, TheFullDownloadWritesBatchesOfThreeThousandWithTheLastNumberAgain)
{
    const BatchCase cases[] = {
        {"ThreeThousand", 3000, {"1..3000", "3000..3000"}},
        {"OneFewer", 2999, {"1..2999"}},
        {"SixThousandAndOne", 6001, {"1..3000", "3000..5999", "5999..6001"}},
    };
    auto model = OpenPellow();
    for (const BatchCase &row : cases) {
        SCOPED_TRACE(row.Name);
        // Batch files already present are kept as they are, so those of the previous row would
        // otherwise be used again with the wrong numbers.
        std::filesystem::remove_all(dir / "Ai_Items");
        StoreItems(row.Items);
        const std::size_t before = CallsOf("DownloadDatabase").size();
        prompt.ExpectMessage("AI全部商品下载成功");
        model->UserClick("btnDownloadAllAi");
        const auto calls = CallsOf("DownloadDatabase");
        // This has to stop the test on a mismatch, because the loop below indexes the new calls by
        // the number of expected files.
        ASSERT_EQ(calls.size() - before, row.Files.size());
        for (std::size_t i = 0; i < row.Files.size(); ++i) {
            const std::string text = Batch(static_cast<int>(i) + 1);
            // Both cuts also work for a file with a single number. Without a comma, find() gives
            // npos and the whole text is taken; rfind() gives npos too, and adding 1 wraps to 0,
            // so "3000" reads as 3000..3000.
            const std::string first = text.substr(0, text.find(','));
            const std::string last = text.substr(text.rfind(',') + 1);
            EXPECT_EQ(first + ".." + last, row.Files[i]);
            EXPECT_EQ(calls[before + i].args,
                      (std::vector<devices::VendorArg>{std::string("4020"),
                                                       (dir / "Ai_Items" / ("ItemNum" + std::to_string(i + 1))).string()}));
        }
        EXPECT_FALSE(std::filesystem::exists(dir / "Ai_Items" / ("ItemNum" + std::to_string(row.Files.size() + 1))));
        if (row.Items == 3000) {
            EXPECT_EQ(Batch(2), "3000") << "the second file lists the last number alone";
        }
    }
    // the per-batch titles and positions of the last run (three batches)
    const auto &shown = prompt.Shown();
    std::vector<std::string> steps;
    // Walks back from the newest entry to the opening of the last progress window, which leaves
    // out the steps of earlier rows. Inserting at the front puts them back in the order shown.
    for (auto it = shown.rbegin(); it != shown.rend() && it->kind != PromptKind::Progress; ++it)
        if (it->kind == PromptKind::ProgressStep)
            steps.insert(steps.begin(), it->detail + " " + it->text);
    // The start positions are the finished batches as a whole percentage of three: 0, 33 and 66.
    EXPECT_THAT(steps, ::testing::ElementsAre("10 开始下载AI商品数据", "0 开始第[1]批次下载AI商品", "5 完成第[1]批次下载AI商品",
                                              "33 开始第[2]批次下载AI商品", "38 完成第[2]批次下载AI商品",
                                              "66 开始第[3]批次下载AI商品", "66 完成第[3]批次下载AI商品",
                                              "100 完成下载AI商品数据"));
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(AiDataTest, TheFullDownloadKeepsFilesTellsPartsAndNeedsItems)
{
    auto model = OpenPellow();
    // no item: no window
    StoreItems(0);
    prompt.ExpectMessage("没有需要下载的商品！");
    model->UserClick("btnDownloadAllAi");
    // With nothing to download, the message comes before a progress window is opened.
    EXPECT_TRUE(prompt.Texts(PromptKind::Progress).empty());

    // an existing batch file is kept as it is; a failing batch leaves the others going
    StoreItems(3000);
    std::filesystem::create_directories(dir / "Ai_Items");
    core::WriteFileAtomically(dir / "Ai_Items" / "ItemNum1", "1,2,3");
    // The answer depends on the path passed in: the first batch fails with 7 and the second
    // succeeds, which makes the outcome a partial download.
    wmAce->Respond("DownloadDatabase", [](const std::vector<devices::VendorArg> &args) {
        return std::get<std::string>(args.at(1)).ends_with("ItemNum1") ? std::int64_t{7} : std::int64_t{0};
    });
    const std::string failed = "AI商品下载异常：7|" + platform::recognition::WmAceKGErrorText(7);
    prompt.ExpectMessage(failed);
    prompt.ExpectMessage("AI商品部分下载成功,请重试！");
    model->UserClick("btnDownloadAllAi");
    EXPECT_EQ(Batch(1), "1,2,3");
    EXPECT_EQ(Batch(2), "3000");
    EXPECT_EQ(CallsOf("DownloadDatabase").size(), 2u);
    EXPECT_THAT(LogText(), ::testing::HasSubstr(failed));
    EXPECT_EQ(prompt.ProgressCloses(), 1);

    // an exception of the library: its box, and the next batch still goes
    wmAce->Respond("DownloadDatabase", {});
    // The scripted answer is removed above, so that the exception decides the outcome. Both
    // batches now throw, hence two boxes before the closing message.
    wmAce->FailCalls("DownloadDatabase", "访问冲突");
    prompt.Expect(PromptKind::SystemBox).WithCaption("错误");
    prompt.Expect(PromptKind::SystemBox).WithCaption("错误");
    prompt.ExpectMessage("AI商品部分下载成功,请重试！");
    model->UserClick("btnDownloadAllAi");
    EXPECT_EQ(prompt.ProgressCloses(), 2);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(AiDataTest, AtGradeFourTheCustomerCodeTenantsDownloadByTheirCodeWhenTheRegionIsKnown)
{
    tenants.Set(config::tenantlist::AiCustomerCodeTenants, {"4020"});
    UseDevices();
    SetGrade("3.0.2.20");
    auto model = OpenPellow();
    StoreItems(2);
    struct Case
    {
        const char *Name;
        std::optional<int> Region;
        std::int64_t Status;
        const char *Shown;
    };
    const Case cases[] = {
        {"Downloaded", 5, 0, "AI数据库已经下载，进入收银正常使用！"},
        {"NoCloudData", 5, -2006, "未下载到云端数据！"},
        {"RegionZeroTakesTheBatches", 0, 0, "AI全部商品下载成功"},
        {"NoBranchTakesTheBatches", std::nullopt, 0, "AI全部商品下载成功"},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.Name);
        region = row.Region;
        wmAce->Answer("DownloadDataByCustomerCode", row.Status);
        prompt.ExpectMessage(row.Shown);
        model->UserClick("btnDownloadAllAi");
    }
    // Of the four rows, only the two at region 5 go by customer code. Region 0 and a missing
    // branch fall back to the item batches, although an answer is scripted for them as well.
    EXPECT_EQ(CallsOf("DownloadDataByCustomerCode").size(), 2u);
    EXPECT_EQ(CallsOf("DownloadDataByCustomerCode")[0].args, (std::vector<devices::VendorArg>{std::string("40205")}));
    wmAce->Answer("DownloadDataByCustomerCode", 9);
    region = 5;
    prompt.ExpectMessage("AI数据库错误：错误代码：9, 错误信息：" + platform::recognition::WmAceKGErrorText(9));
    model->UserClick("btnDownloadAllAi");

    // the incremental download asks by customer code, region 0 included
    region = 0;
    wmAce->Answer("DownloadNewDataByCustomerCode", -2006);
    prompt.ExpectMessage("AI新品下载失败，错误原因：云端无新品数据");
    model->UserClick("btnDownloadNewAi");
    // Tenant 4020 and region 0 make 40200. The full download above took the batches at the same
    // region.
    EXPECT_EQ(CallsOf("DownloadNewDataByCustomerCode").back().args,
              (std::vector<devices::VendorArg>{std::string("40200")}));
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(AiDataTest, TheIncrementalDownloadAsksWithItsEstimate)
{
    auto model = OpenPellow();
    devices::recognition::ScriptWmAceDownloadSize(*wmAce, 0);
    prompt.ExpectMessage("没有需要AI更新数据！");
    model->UserClick("btnDownloadNewAi");

    // 600 changed items give 600 / 300 = 2 minutes. Declining must end it there, with the size
    // asked but no download started. The limit of 100 items belongs to the automatic download and
    // does not apply here.
    devices::recognition::ScriptWmAceDownloadSize(*wmAce, 600);
    prompt.ExpectConfirm("预计耗时2分钟，确定现在下载吗？").Answer(false);
    model->UserClick("btnDownloadNewAi");
    EXPECT_TRUE(CallsOf("DownloadDatabaseAuto").empty());

    devices::recognition::ScriptWmAceDownloadSize(*wmAce, 3000);
    prompt.ExpectConfirm("预计耗时10分钟，确定现在下载吗？").Answer(true);
    prompt.ExpectMessage("AI增量下载成功");
    model->UserClick("btnDownloadNewAi");
    EXPECT_EQ(CallsOf("DownloadDatabaseAuto").size(), 1u);

    // grade 1: refused before the library is asked
    SetGrade("3.0.0.1");
    auto old = OpenPellow();
    EXPECT_FALSE(old->Controls().Visible("btnDownloadNewAi")) << "the landed rule hides it";
    // The button is forced visible to reach the check behind it, which must refuse on its own even
    // if the button could be clicked.
    old->Controls().SetVisible("btnDownloadNewAi", true);
    prompt.ExpectMessage("当前dll版本无法支持下载云端ai数据！");
    old->UserClick("btnDownloadNewAi");
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(AiDataTest, TheUploadNeedsTheRightOrAnAuthorisation)
{
    auto model = OpenPellow();
    EXPECT_TRUE(model->Controls().Visible("btnUploadAi"));
    // without the right and without authorisation: the refusal, without "！"
    prompt.ExpectMessage("当前用户没有[AI学习结果上传][查询]权限");
    model->UserClick("btnUploadAi");
    // with authorisation: the dialog instead; refused, nothing is sent
    enableAuthorization = true;
    // The screen is built anew after authorisation is switched on. No message is expected for the
    // refused click, since the dialog takes its place.
    model = OpenPellow();
    model->UserClick("btnUploadAi");
    EXPECT_EQ(authorisations, (std::vector<std::string>{"AI学习结果上传/查询"}));
    EXPECT_TRUE(CallsOf("UploadDatabase").empty());
    granted = true;
    prompt.ExpectMessage("AI数据库上传成功！");
    model->UserClick("btnUploadAi");
    // the right itself
    LogIn(UserWithRights("u3", {"前台系统设置", "AI学习结果上传"}));
    // With authorisation off again, only the user's own right can let this upload through.
    enableAuthorization = false;
    wmAce->Answer("UploadDatabase", 4);
    prompt.ExpectMessage("AI数据上传失败，错误原因：" + platform::recognition::WmAceKGErrorText(4));
    model->UserClick("btnUploadAi");
    EXPECT_EQ(CallsOf("UploadDatabase").size(), 2u);
    EXPECT_EQ(CallsOf("UploadDatabase")[0].args, (std::vector<devices::VendorArg>{std::string("4020")}));
    // The two requests are the refused and the granted one. The upload by right asked for none,
    // yet it is the second of the two uploads counted above.
    EXPECT_EQ(authorisations.size(), 2u);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(AiDataTest, TheDatabaseInitialisationSwapsInOnlyACompleteDownload)
{
    tenants.Set(config::tenantlist::AiSkuDisplayTenants, {"4020"});
    tenants.Set(config::tenantlist::AiDataInitTenants, {"4020"});
    UseDevices();
    auto model = OpenPellow();
    ASSERT_TRUE(model->Controls().Visible("btnInitAiData"));
    core::WriteFileAtomically(dir / "featurexYz.db", "live data");

    // the engine of the sale screen holds it
    params::Recognition().AiReady = true;
    prompt.ExpectMessage("AI数据库已经加载，请退出程序重新先下载数据库文件！");
    model->UserClick("btnInitAiData");
    params::Recognition().AiReady = false;

    // declined
    prompt.ExpectConfirm("下载AI数据库，本地AI数据库会移除，是否要继续初始化操作？").Answer(false);
    model->UserClick("btnInitAiData");
    EXPECT_EQ(databaseFetches, 0);

    // the download fails: the live file stays byte for byte
    databaseStatus = 404;
    prompt.ExpectConfirm("下载AI数据库，本地AI数据库会移除，是否要继续初始化操作？").Answer(true);
    prompt.Expect(PromptKind::SystemBox, "下载ai数据库失败, 请重试！").WithCaption("提示");
    model->UserClick("btnInitAiData");
    EXPECT_EQ(databaseFetches, 1);
    EXPECT_EQ(Bytes("featurexYz.db"), "live data");
    // No dated copy may exist after a failed fetch: the live file is set aside only once the new
    // one has arrived completely.
    EXPECT_FALSE(std::filesystem::exists(dir / "featurexYz_20261219080509.db"));
    EXPECT_THAT(LogText(), ::testing::HasSubstr("下载ai数据库 失败！"));

    // a complete download: the old file under its dated name, the new one in place
    databaseStatus = 200;
    prompt.ExpectConfirm("下载AI数据库，本地AI数据库会移除，是否要继续初始化操作？").Answer(true);
    prompt.ExpectMessage("AI数据库已经下载，进入收银正常使用！");
    model->UserClick("btnInitAiData");
    EXPECT_EQ(Bytes("featurexYz.db"), databaseBody);
    EXPECT_EQ(Bytes("featurexYz_20261219080509.db"), "live data");
    // The download is written under its own temporary name first, and that file must be gone once
    // the new database is in place.
    EXPECT_FALSE(std::filesystem::exists(dir / "featurexYz.db.download"));
    EXPECT_EQ(prompt.ProgressCloses(), 2);

    // at grade 4 with a known region: by customer code, no file fetched
    SetGrade("3.0.2.20");
    model = OpenPellow();
    prompt.ExpectConfirm("下载AI数据库，本地AI数据库会移除，是否要继续初始化操作？").Answer(true);
    prompt.ExpectMessage("AI数据库已经下载，进入收银正常使用！");
    model->UserClick("btnInitAiData");
    // Still 2, from the refused and the complete fetch before, so this run did not touch the file
    // server.
    EXPECT_EQ(databaseFetches, 2);
    EXPECT_EQ(CallsOf("DownloadDataByCustomerCode").at(0).args, (std::vector<devices::VendorArg>{std::string("40205")}));
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
} // namespace settings::testing
