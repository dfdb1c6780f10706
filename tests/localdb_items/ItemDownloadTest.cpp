// Item downloads stored by the local item service on a real database: the first download of a
// tenant and the next one that replaces its items, the batches of a large download, a failure
// that leaves the items as they were with its dump, and the digest of a bulk member.
#include "ItemsTest.h"

#include "core/Logging.h"
#include "localdb/BulkStore.h"
#include "localdb/FailureDump.h"
#include "localdb/basedata/BranchResourceFBDao.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/factory/ServiceFactories.h"
#include "localdb/items/LocalPOSItemService.h"
#include "localdb/items/PosItemGradeFBDao.h"
#include "localdb/items/StoreMatrixFBDao.h"
#include "model/sync.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

using itemstest::AddBar;
using itemstest::MakeGrade;
using itemstest::MakeItem;

// The fixed clock returns this time, so the tests can compare the stored download times, the
// barcode times and the text of a dumped script with a literal.
constexpr const char kNow[] = "2025-03-04 05:06:07";

class ItemDownloadTest : public itemstest::ItemsTest
{
protected:
    void SetUp() override
    {
        ItemsTest::SetUp();
        localdb::items::ConfigureItemsState({true, std::make_shared<core::FixedClock>(kNow)});
        // The host is set before the services are registered, and TearDown goes the other way
        // round: unregister, clear the host, then the base class.
        services::SetHost(&host);
        localdb::RegisterLocalItemServices();
    }
    void TearDown() override
    {
        localdb::UnregisterLocalItemServices();
        // The host is a member of the fixture and dies with it, so the global pointer to it must
        // be cleared here or it would dangle after the test.
        services::SetHost(nullptr);
        ItemsTest::TearDown();
    }

    //! The service as the till gets it, through the factory.
    static std::shared_ptr<services::IPOSItemService> Service() { return localdb::GetPOSItemService(); }

    //! A download of tenant 1001 holding the items.
    static std::unique_ptr<model::TSynchBasic>
    Download(std::vector<std::unique_ptr<model::TPosItem>> items)
    {
        // Ownership moves from the items into the list and from the list into the set. Callers
        // pass get() of the returned temporary, which lives until the end of that full expression
        // and so outlasts the Synchronize call.
        auto set = std::make_unique<model::TSynchBasic>();
        set->SystemBookCode = "1001";
        set->BranchNum = 7;
        auto list = std::make_unique<model::TPosItemArray>();
        for (auto &item : items)
            list->Add(std::move(item));
        set->SetPosItemList(std::move(list));
        return set;
    }

    //! Every row of the four item tables, as text: what a failed download must leave alone.
    std::string Tables()
    {
        std::string text;
        // An entry is a select expression followed by a sorted subquery. The text is cut at the
        // first " FROM " so that the expression can be wrapped in LIST, while the order comes from
        // the subquery.
        for (const char *list : {"item_num || ':' || item_name FROM (SELECT * FROM pos_item ORDER BY item_num)",
                                 "item_num || ':' || kit_item_num FROM (SELECT * FROM pos_item_kit ORDER BY item_num, kit_item_num)",
                                 "item_num || ':' || item_bar_code FROM (SELECT * FROM item_bar ORDER BY item_num, item_bar_num)",
                                 "item_grade_num || ':' || item_num FROM (SELECT * FROM pos_item_grade ORDER BY item_grade_num)"}) {
            const std::string sql(list);
            const std::size_t from = sql.find(" FROM ");
            // LIST over no rows gives NULL, which COALESCE turns into an empty text, so an empty
            // table shows as two bars in a row. The parts stand in the order items, kit rows,
            // barcodes, grades. The cast limits a part to 4000 characters, which suits the small
            // cases; the large download is checked by counts instead.
            text += Text("SELECT COALESCE(CAST(LIST(" + sql.substr(0, from) + ", ',') AS VARCHAR(4000)), '')"
                         + sql.substr(from)) + "|";
        }
        return text;
    }

    std::size_t LogCount(const std::string &line) const
    {
        const std::string log = LogText();
        std::size_t n = 0;
        // Counts plain substrings of the whole log, so a line's beginning also matches longer
        // lines, and a count includes what earlier downloads of the same test logged.
        for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
            ++n;
        return n;
    }

    static std::string FileText(const std::filesystem::path &file)
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    testsupport::TestHost host;
};

// The grade row 99 tells the two paths apart: it belongs to item 3 and survives the first download
// because nothing is deleted there. The second download finds items and must replace by item
// number, leaving alone what it doesn't carry.
TEST_F(ItemDownloadTest, TheFirstDownloadOnlyInsertsAndTheNextReplacesTheDownloadedItems)
{
    // a grade row of item 3 left behind by an earlier tenant: only a DELETE would remove it
    auto grades = localdb::CoPosItemGradeDao::Create(Session(), "Firebird");
    grades->Save(*MakeGrade(99, 3, "旧"));

    std::vector<std::unique_ptr<model::TPosItem>> first;
    // Quotes are put into several fields because they fare differently: the name, the brand and
    // the barcode lose theirs, while the specification and the matrix text keep theirs.
    auto plain = MakeItem(1, 1, "O'Neil 苹果");
    plain->ItemSpec = "5'x";
    plain->ItemBrand = "A'B";
    plain->ItemUnit = " 个 "; // texts are stored as downloaded
    // Three decimals show that the price isn't cut to cents: times 10000 it reads back as 34560,
    // where a price rounded to 3.46 would give 34600.
    plain->ItemRegularPrice = 3.456;
    plain->BarcodeScaleLabelNum = " 7 ";
    AddBar(*plain, "b'1", 1);
    first.push_back(std::move(plain));
    // An item made with 4 and no kit rows is stored all the same and gets a log line. Item 8, made
    // with 12 and no grades, is the same case for grades.
    first.push_back(MakeItem(2, 4, "空组合"));
    auto graded = MakeItem(3, 10, "西瓜");
    graded->GetPosItemGradeList()->Add(MakeGrade(31, 3, "大"));
    graded->GetPosItemGradeList()->Add(MakeGrade(32, 3, "小"));
    first.push_back(std::move(graded));
    auto kit = MakeItem(5, 4, "组合");
    model::TPosItemKit *row = kit->GetPOSItemKitList()->Add();
    row->KitItemNum = 1; // the server leaves the row's own item number out
    row->PosItemKitAmount = 2;
    first.push_back(std::move(kit));
    auto extended = MakeItem(6, 1, "拓展");
    extended->GetPosItemMatrix()->SystemBookCode = "1001";
    extended->GetPosItemMatrix()->ItemNum = 6;
    extended->GetPosItemMatrix()->ItemExtend1 = "x'y";
    first.push_back(std::move(extended));
    first.push_back(MakeItem(8, 12, "称重分级"));
    Service()->Synchronize(Download(std::move(first)).get(), false);

    EXPECT_EQ(LogCount("全部下载商品信息保存处理"), 1u);
    EXPECT_EQ(LogCount("商品无组合明细：2"), 1u);
    EXPECT_EQ(LogCount("商品: 称重分级 无分级明细, 商品编码: 8"), 1u);
    // Kit row 5:1 shows the item number filled in from the item that holds the row, since the
    // download left it empty. The barcode is listed without its quote, and 99:3 is the older grade
    // row.
    EXPECT_EQ(Tables(), "1:ONeil 苹果,2:空组合,3:西瓜,5:组合,6:拓展,8:称重分级|5:1|1:b1|31:3,32:3,99:3|");
    EXPECT_EQ(Text("SELECT item_spec || '/' || item_brand || '/' || item_unit || '/' || "
                   "barcode_scale_label_num FROM pos_item WHERE item_num = 1"),
              "5'x/AB/ 个 /7");
    EXPECT_EQ(Scalar("SELECT CAST(item_regular_price * 10000 AS INTEGER) FROM pos_item WHERE item_num = 1"), 34560);
    EXPECT_EQ(Text("SELECT item_extend1 FROM pos_item_matrix WHERE item_num = 6"), "x'y");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_item WHERE ITEM_DOWNLOAD_TIME = '2025-03-04 05:06:07'"), 6);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM item_bar WHERE item_bar_time = '2025-03-04 05:06:07'"), 1);

    // a local item the next download does not carry stays
    Items()->Save(*MakeItem(7, 1, "本地"), true);
    std::vector<std::unique_ptr<model::TPosItem>> next;
    auto renamed = MakeItem(1, 1, "新苹果");
    AddBar(*renamed, "B9", 1);
    AddBar(*renamed, "B8", 2);
    next.push_back(std::move(renamed));
    next.push_back(MakeItem(3, 10, "西瓜")); // no grades: the stored ones stay
    auto regraded = MakeItem(8, 12, "称重分级");
    regraded->GetPosItemGradeList()->Add(MakeGrade(81, 8, "散"));
    next.push_back(std::move(regraded));
    next.push_back(MakeItem(5, 4, "组合")); // its kit rows go
    Service()->Synchronize(Download(std::move(next)).get(), false);

    // Still one line, from the first download: the second one finds items in the table and doesn't
    // take the insert-only path.
    EXPECT_EQ(LogCount("全部下载商品信息保存处理"), 1u);
    EXPECT_EQ(LogCount("商品: 西瓜 无分级明细, 商品编码: 3"), 1u);
    EXPECT_EQ(LogCount("商品无组合明细：5"), 1u);
    // Item 1 has lost b1 and lists B9 before B8, because rows are sorted by barcode number and not
    // by text. The kit part is empty since item 5 came without rows. Item 3 came without grades
    // and keeps 31, 32 and 99, while item 8 gains 81.
    EXPECT_EQ(Tables(), "1:新苹果,2:空组合,3:西瓜,5:组合,6:拓展,7:本地,8:称重分级||1:B9,1:B8|31:3,32:3,81:8,99:3|");
    // The matrix row of item 6 remains, as that item wasn't in the second download.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_item_matrix"), 1);
    // what the sale side reads back
    auto items = Service()->FindBySystemBook("1001");
    // Items 1, 2, 3, 5, 6, 7 and 8: the downloaded ones together with the local item 7.
    ASSERT_EQ(items->Count(), 7);
    EXPECT_EQ(items->GetItems(0)->GetItemBarList()->Count(), 2);
}

// Replacing an item must neither fail because of tag-along rows that name it nor lose those rows,
// whichever of their two columns holds its number.
TEST_F(ItemDownloadTest, ASecondDownloadOverItemsWithTagAlongRowsStoresCompletely)
{
    std::vector<std::unique_ptr<model::TPosItem>> first;
    for (int num = 1; num <= 4; ++num)
        first.push_back(MakeItem(num, 1, "商品" + std::to_string(num)));
    Service()->Synchronize(Download(std::move(first)).get(), false);
    // tag-along rows on both sides of the replaced items: 2 goes along with 1, 3 with 2, and
    // 4 (which the next download leaves alone) with 3
    Exec("INSERT INTO tag_along (tagalong_item_num, item_num) VALUES (2, 1)");
    Exec("INSERT INTO tag_along (tagalong_item_num, item_num) VALUES (3, 2)");
    Exec("INSERT INTO tag_along (tagalong_item_num, item_num) VALUES (4, 3)");

    std::vector<std::unique_ptr<model::TPosItem>> next;
    for (int num = 1; num <= 3; ++num) {
        auto item = MakeItem(num, 1, "新商品" + std::to_string(num));
        AddBar(*item, "T" + std::to_string(num), 1);
        next.push_back(std::move(item));
    }
    next.push_back(MakeItem(9, 1, "新加"));
    Service()->Synchronize(Download(std::move(next)).get(), false);

    // Item 4 keeps its old name because the second download leaves it out. The empty second and
    // fourth parts are the kit rows and the grades.
    EXPECT_EQ(Tables(), "1:新商品1,2:新商品2,3:新商品3,4:商品4,9:新加||1:T1,2:T2,3:T3||");
    EXPECT_EQ(Text("SELECT CAST(LIST(tagalong_item_num || '>' || item_num, ',') AS VARCHAR(200)) "
                   "FROM (SELECT * FROM tag_along ORDER BY tagalong_item_num)"),
              "2>1,3>2,4>3");
    // Five rows are 1 to 4 and 9. Item 4 counts too, since the fixed clock gave both downloads the
    // same time.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_item WHERE ITEM_DOWNLOAD_TIME = '2025-03-04 05:06:07'"), 5);
}

TEST_F(ItemDownloadTest, ALargeDownloadLogsItsBatches)
{
    // Large enough for two full batches and a remainder: 10001 + 10001 + 4998 = 25000, at one
    // script line for an item.
    constexpr int kItems = 25000;
    std::vector<std::unique_ptr<model::TPosItem>> items;
    for (int num = 1; num <= kItems; ++num) {
        // Every fifth item is made with 10 and gets one grade, which makes 5000 grade lines. They
        // stay under the batch limit and so go out in a single batch.
        auto item = MakeItem(num, num % 5 ? 1 : 10, "商品" + std::to_string(num));
        AddBar(*item, "B" + std::to_string(num), 1);
        if (num % 5 == 0)
            item->GetPosItemGradeList()->Add(MakeGrade(num, num, "级"));
        items.push_back(std::move(item));
    }
    Service()->Synchronize(Download(std::move(items)).get(), false);

    // the item script: after the element that brings the lines past 10000, again, then the rest
    EXPECT_EQ(LogCount("开始保存商品资料10001"), 2u);
    EXPECT_EQ(LogCount("完成保存商品资料10001"), 2u);
    EXPECT_EQ(LogCount("开始保存商品资料4998"), 1u);
    EXPECT_EQ(LogCount("开始保存商品条码资料10001"), 2u);
    EXPECT_EQ(LogCount("开始保存商品分级码5000"), 1u);
    EXPECT_EQ(LogCount("开始保存商品分级码资料"), 0u);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_item"), kItems);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM item_bar"), kItems);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_item_grade"), kItems / 5);

    // the item numbers of the tenant from 0: the first 3000, in order
    const std::string nums = Service()->FindItemByNum("1001", 0);
    EXPECT_EQ(nums.substr(0, 6), "1,2,3,");
    // Start, end and comma count together pin the limit: 2999 commas separate 3000 numbers. With a
    // text shorter than nine characters substr would throw, which also fails the test.
    EXPECT_EQ(nums.substr(nums.size() - 9), "2999,3000");
    EXPECT_EQ(std::count(nums.begin(), nums.end(), ','), 2999);
}

//! What a failure in the barcode script must show, with the dump folder as the case leaves it.
struct TDumpCase
{
    // Becomes the suffix of the test's name, so it must be unique among the cases and hold just
    // letters, digits or underscores.
    const char *Name;
    bool FolderBlocked; //!< the dump's name is taken by a folder: the dump cannot be written
};

class ItemDownloadFailureTest : public ItemDownloadTest,
                                public ::testing::WithParamInterface<TDumpCase>
{
};

// Stores one good download, then one whose barcode script breaks the primary key, and compares the
// tables before and after. The new name, barcode and grade are there so that a partly kept
// download would show up in Tables.
TEST_P(ItemDownloadFailureTest, AFailedScriptLeavesTheItemsAsTheyWere)
{
    std::vector<std::unique_ptr<model::TPosItem>> first;
    auto item = MakeItem(1, 10, "苹果");
    AddBar(*item, "B1", 1);
    item->GetPosItemGradeList()->Add(MakeGrade(11, 1, "大"));
    first.push_back(std::move(item));
    auto kit = MakeItem(2, 4, "组合");
    kit->GetPOSItemKitList()->Add()->KitItemNum = 1;
    first.push_back(std::move(kit));
    Service()->Synchronize(Download(std::move(first)).get(), false);
    const std::string before = Tables();

    const std::filesystem::path dump = localdb::DumpFolder() / "PosItemBar_Exception.SQL";
    if (GetParam().FolderBlocked) {
        std::filesystem::create_directories(dump);
    } else {
        // An ofstream creates no folder, so the dump folder must exist by now; otherwise the file
        // isn't written and the permissions call below throws.
        std::ofstream(dump) << "an older dump\n";
        // Starting from 0644 makes the later check for 0600 meaningful: the mode of an existing
        // file has to be narrowed too, not just that of a new one.
        std::filesystem::permissions(dump, std::filesystem::perms(0644));
    }

    std::vector<std::unique_ptr<model::TPosItem>> next;
    auto renamed = MakeItem(1, 10, "新苹果");
    AddBar(*renamed, "B2", 1);
    AddBar(*renamed, "B3", 1); // the same key twice: the barcode script fails
    renamed->GetPosItemGradeList()->Add(MakeGrade(12, 1, "小"));
    next.push_back(std::move(renamed));
    try {
        Service()->Synchronize(Download(std::move(next)).get(), false);
        FAIL() << "two barcodes of one key";
    } catch (const std::exception &e) {
        // the database's own error, whatever became of the dump
        EXPECT_NE(std::string(e.what()).find("PK_ITEM_BAR"), std::string::npos) << e.what();
    }
    // Item 1 must still have its old name, barcode B1 and grade 11, and the kit its row.
    EXPECT_EQ(Tables(), before);

    if (GetParam().FolderBlocked) {
        EXPECT_NE(LogText().find("PosItemBar_Exception.SQL 失败"), std::string::npos);
        // With a folder in the dump's place there is no file to look at, so this case ends with
        // the logged failure.
        return;
    }
    struct stat st {};
    ASSERT_EQ(::stat(dump.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string text = FileText(dump);
    EXPECT_EQ(text.find("an older dump"), std::string::npos);
    EXPECT_NE(text.find("DELETE FROM item_bar WHERE item_num = 1;\n"), std::string::npos) << text;
    // The second barcode with number 1 is the row that breaks the key. Finding it with its values
    // written out shows that the dump holds the failing statement and not merely those before it.
    EXPECT_NE(text.find("VALUES (1, 1, '1001', 'B3', '2024-05-06', 1, '2025-03-04 05:06:07');\n"),
              std::string::npos)
        << text;
}

INSTANTIATE_TEST_SUITE_P(Dumps,
                         ItemDownloadFailureTest,
                         ::testing::Values(TDumpCase{"Written", false}, TDumpCase{"Blocked", true}),
                         [](const auto &test) { return std::string(test.param.Name); });

// --- a bulk member with a digest ----------------------------------------------------------

const localdb::TDaoTable &TrafficRows()
{
    // Both columns read the same property, so a single number fills a row. It is also the key,
    // which means a set must not hold a number twice.
    static const localdb::TDaoTable table(
        "traffic_item",
        model::TItemPolicyTemplateDetail::kClassInfo,
        {{"traffic_item_num", "ItemNum", localdb::TParamKind::Integer, localdb::col::Key},
         {"item_num", "ItemNum", localdb::TParamKind::Integer}});
    return table;
}

//! A member storing item numbers as traffic rows, with the digest of the set.
void StoreWithDigest(soci::session &session, const std::string &digestText, std::vector<int> nums)
{
    model::TSynchBasic set;
    set.SystemBookCode = "1001";
    set.BranchNum = 7;
    set.SynchBasicItemName = "测试集";
    set.SynchBasicDigest = digestText;
    localdb::TSynchDigest digest(session, set);
    // The callbacks capture the local digest by reference, which is fine because Store is called
    // within this function, while the digest is still alive.
    const localdb::TBulkDigest check{[&] { return digest.Unchanged(); },
                                     [&] { digest.Store(); },
                                     "保存测试集摘要错误"};
    localdb::TBulkStore::Store(session, &check, [&](localdb::TBulkStore &store) {
        // Logged inside the callback, so the number of these lines tells how often the set was
        // really stored and not skipped.
        core::LogInfo("开始保存测试集" + std::to_string(nums.size()));
        store.BeginScript({"", "", "", "", "Test_Exception.SQL"});
        // The condition matches every row, so afterwards the table holds the numbers of the latest
        // stored set and nothing older.
        store.Delete(store.Deleter(TrafficRows(), "1 = 1", {}), {});
        localdb::TDaoTable::TWriter &writer = store.Writer(TrafficRows());
        for (int num : nums) {
            auto row = std::make_unique<model::TItemPolicyTemplateDetail>();
            row->ItemNum = num;
            store.Insert(writer, std::move(row));
        }
        store.EndScript();
    });
}

TEST_F(ItemDownloadTest, AnUnchangedDigestStoresAndLogsNothing)
{
    const std::string rows = "SELECT COALESCE(CAST(LIST(item_num, ',') AS VARCHAR(200)), '') FROM traffic_item";
    const std::string stored =
        "SELECT COALESCE(MAX(CAST(branch_resource_param AS VARCHAR(50))), '<none>') FROM "
        "branch_resource WHERE branch_resource_name = '测试集_DIGEST'";
    struct TStep
    {
        const char *Digest;
        std::vector<int> Nums;
        bool FailDigestWrite;
        const char *Rows;
        const char *Stored;
        std::size_t StartLines; //!< "开始保存测试集" lines so far
    };
    // The steps build on each other, and the expected values are the state after all steps so far.
    // In the third, rows 1,2 and the line count 1 stay although the set now holds 3.
    const TStep steps[] = {
        {"", {1}, false, "", "<none>", 0},     // no row and an empty digest: the same set
        {"d1", {1, 2}, false, "1,2", "d1", 1}, // a new digest: stored with the set
        {"d1", {3}, false, "1,2", "d1", 1},    // unchanged: nothing happens
        {"d2", {4}, true, "4", "d1", 2},       // the digest write fails: the set still commits
    };
    for (const TStep &step : steps) {
        if (step.FailDigestWrite) {
            // The trigger fires on updates alone, and d1 already has its row, so writing d2 hits
            // it. It isn't dropped afterwards, so a step that must write a digest can't follow
            // this one.
            Exec("CREATE EXCEPTION no_digest 'no digest'");
            Exec("CREATE TRIGGER no_digest_update FOR branch_resource BEFORE UPDATE AS BEGIN "
                 "EXCEPTION no_digest; END");
        }
        StoreWithDigest(Session(), step.Digest, step.Nums);
        EXPECT_EQ(Text(rows), step.Rows) << step.Digest;
        EXPECT_EQ(Text(stored), step.Stored) << step.Digest;
        EXPECT_EQ(LogCount("开始保存测试集"), step.StartLines) << step.Digest;
    }
    EXPECT_EQ(LogCount("保存测试集摘要错误"), 1u);
}

TEST_F(ItemDownloadTest, TheFactoriesHandOutTheLocalService)
{
    EXPECT_NE(dynamic_cast<localdb::TLocalPOSItemService *>(localdb::GetPOSItemService().get()),
              nullptr);
    EXPECT_NE(dynamic_cast<localdb::TLocalPOSItemService *>(
                  localdb::GetAppPOSItemService(false).get()),
              nullptr);
    // The cast gives null for a different service as well as for no service, so this says just
    // that the local one isn't handed out.
    EXPECT_EQ(dynamic_cast<localdb::TLocalPOSItemService *>(
                  localdb::GetAppPOSItemService(true).get()),
              nullptr);
}

} // namespace

namespace {

TEST_F(ItemDownloadTest, StockChecksWeighTheStoreMatrixAgainstTheStockOnlyItems)
{
    std::vector<std::unique_ptr<model::TPosItem>> items;
    // One item more than the largest stock-only count used below, so that even stockOnly(200)
    // leaves an item that isn't stock-only.
    for (int num = 1; num <= 201; ++num)
        items.push_back(MakeItem(num, 1, "商品"));
    Service()->Synchronize(Download(std::move(items)).get(), false);
    auto stockOnly = [&](int upTo) {
        // Rewrites the flag of all items at once, so calls don't add up: items 1 to upTo get 0,
        // which counts as stock-only, and the others -1.
        Exec("UPDATE pos_item SET item_sale_no_store = CASE WHEN item_num <= " + std::to_string(upTo)
             + " THEN 0 ELSE -1 END");
    };
    auto notStore = [&](int item, int branch) {
        model::TStoreMatrix m;
        m.SystemBookCode = "1001";
        m.ItemNum = item;
        m.BranchNum = branch;
        m.StoreMatrixSaleNoStoreItem = 1;
        localdb::CoStoreMatrixFBDao::Create(Session(), "Firebird")->Save(m);
    };
    auto service = Service();

    notStore(7, 5);
    // No item is stock-only now, so the matrix row of item 7 at branch 5 is the one thing that can
    // make the next check true.
    stockOnly(0);
    EXPECT_TRUE(service->CheckInventory("1001", 5)) << "one not-store row is enough";
    EXPECT_FALSE(service->CheckInventory("1001", 99)) << "the tenant level has no store matrix";

    Exec("UPDATE pos_item SET item_sale_no_store = CASE WHEN item_num IN (3, 7) THEN 0 ELSE -1 END");
    // The branch's matrix row comes first, then the stock-only items 3 and 7. Item 7 qualifies
    // both ways and is listed twice.
    EXPECT_EQ(service->FindInventoryItemNums("1001", 5), "7,3,7");
    EXPECT_EQ(service->FindInventoryItemNums("1001", 99), "3,7");

    const struct
    {
        int StockOnly;
        int Branch;
        bool Many;
    } counts[] = {
        {100, 99, false}, {101, 99, true}, // the tenant level: more than 100 stock-only items
        {199, 5, false},  {200, 5, true},  // a branch: more than 200 with its one not-store row
    };
    // The matrix row saved above still counts for branch 5: 199 + 1 = 200 isn't more than 200, but
    // 200 + 1 = 201 is. Item 7 is counted twice there, as in the list of numbers.
    for (const auto &c : counts) {
        stockOnly(c.StockOnly);
        EXPECT_EQ(service->CheckInventoryCount("1001", c.Branch), c.Many)
            << c.StockOnly << " at " << c.Branch;
    }
}

} // namespace
