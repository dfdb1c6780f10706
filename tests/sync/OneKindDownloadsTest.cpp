// The downloads of one kind of data: yesterday's business summary, the single master-data
// sets of the data-sync screen, the item data in one go and the stock downloads, against the
// tenant server and a real database.
#include "SyncFixture.h"
#include "core/Exception.h"
#include "localdb/retail/LocalBookResourceService.h"
#include "model/organisation.h"
#include "model/sales.h"
#include "model/sync.h"
#include "paramdocs/retail/POSShowCollectXMLSerializable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

namespace {

using nlohmann::json;
using synchtest::kBook;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Checks the single downloads of TLocalRetailDataProcess by what they leave behind: table rows,
// synch_log entries, progress texts, the marks for stale cached answers and the text of a raised
// error. A test fills the tenant server's data sets, runs an engine from Engine(), then often
// plans a fault and runs again to see what a failure keeps. The engines share fakeHost and the
// database, so progress, marks and log rows add up over a test; they are cleared or counted
// beforehand where one run matters. Raised turns an error into text so that it can be compared
// like other values.
class OneKindDownloadsTest : public synchtest::DownloadFixture
{
protected:
    //! The message the call raises; "" when it raises none.
    template <class Call>
    static std::string Raised(Call &&call)
    {
        try {
            call();
        } catch (const std::exception &e) {
            return e.what();
        }
        return "";
    }

    // Replaces the server's grade set with count rows for items 101 upwards. With count = 2 these
    // are item 101 at 2.5 and item 102 at 5.0.
    void Grades(int count)
    {
        json grades = json::array();
        for (int i = 1; i <= count; ++i)
            grades.push_back({{"systemBookCode", kBook},
                              {"branchNum", 3},
                              {"itemNum", 100 + i},
                              {"itemGradeNum", i},
                              {"itemGradeRegularPrice", 2.5 * i}});
        server.Tenant(kBook).SetDataSet("branchItemGrades", grades);
    }

    //! The storehouse the stock rows of the tests are in.
    void AddStorehouse()
    {
        // Number 2 is the storehouse that the inventory rows of the stock tests name.
        Session() << "INSERT INTO storehouse (storehouse_num, system_book_code, storehouse_code, "
                     "storehouse_name, storehouse_actived, storehouse_del_tag) VALUES (2, '"
                         + std::string(kBook) + "', '02', '二仓', 1, 0)";
    }

    void Fail(const char *method, const char *message, int afterCalls = 0)
    {
        fakecenter::TenantFault fault{fakecenter::TenantFault::Kind::ErrorWithCode, 500, message};
        // That many calls are answered normally before the fault takes effect; 0 fails the very
        // first one.
        fault.AfterCalls = afterCalls;
        server.PlanFault(method, fault);
    }
};

TEST_F(OneKindDownloadsTest, EverySingleDownloadReportsLogsItsRowAndLeavesTheCachedAnswersStale)
{
    using synch::TCachedAnswers;
    using E = synch::TLocalRetailDataProcess;
    struct Case
    {
        const char *name;
        // A member pointer, so one loop can run every download of the table through the same
        // checks.
        void (E::*run)();
        const char *method;
        std::vector<std::string> progress;
        TCachedAnswers stale;
    };
    server.AddGeneratedItems(kBook, 3);
    Grades(2);
    // The item and price downloads mark the answers up to H, the other three up to F. The progress
    // lists are compared whole, so the first text has to come twice.
    const Case cases[] = {
        {"coupon types", &E::DownloadCouponTypes, "CouponTypeRPC.download",
         {"50 正在下载消费券类型...", "50 正在下载消费券类型...", "70 正在备份消费券类型", "100 消费券类型备份完毕"},
         TCachedAnswers::UpToF},
        {"all branches", &E::DownloadAllBranches, "BranchRPC.query",
         {"50 正在下载全部门店信息...", "50 正在下载全部门店信息...", "70 正在备份分店", "100 全部门店信息备份完毕"},
         TCachedAnswers::UpToF},
        {"management templates", &E::DownloadAllManagementTemplates, "PosBasicDataRPC.findManagementTemplate",
         {"50 正在下载全部经营范围...", "50 正在下载全部经营范围...", "70 正在备份商品经营范围", "100 经营范围备份完毕"},
         TCachedAnswers::UpToF},
        {"all items", &E::DownloadAllItems, "PosBasicDataRPC.findPosItem", {}, TCachedAnswers::UpToH},
        {"all store prices", &E::DownloadAllStorePrices, "PosBasicDataRPC.findStoreMatrix", {},
         TCachedAnswers::UpToH},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fakeHost.progress.clear();
        fakeHost.marks.clear();
        // The log grows from case to case, so each case counts from where it starts.
        const int rows = Rows("synch_log");
        auto engine = Engine();
        (engine.*c.run)();
        // An empty list means that the progress of this case is not compared, not that the
        // download reports nothing.
        if (!c.progress.empty()) {
            EXPECT_EQ(fakeHost.progress, c.progress);
        }
        EXPECT_EQ(Rows("synch_log"), rows + 1);
        EXPECT_THAT(fakeHost.marks, ElementsAre(c.stale));

        // a failed fetch: the translated text, no row, the answers stale all the same
        fakeHost.marks.clear();
        Fail(c.method, "java.io.IOException: Stream read error");
        // The words of the stream error replace the server's whole message, including the Java
        // class in front.
        EXPECT_EQ(Raised([&] { (engine.*c.run)(); }), "客户端版本过低, 请更新客户端版本");
        EXPECT_EQ(Rows("synch_log"), rows + 1);
        EXPECT_THAT(fakeHost.marks, ElementsAre(c.stale));
        server.ClearFaults();
    }
    // The item case also ran into a failed fetch, and the three items stored before it are still
    // there.
    EXPECT_EQ(Rows("pos_item"), 3);
}

TEST_F(OneKindDownloadsTest, StorePricesAreKeptWhenAPageFailsAndTheGradesFollowTheirPrices)
{
    server.AddGeneratedItems(kBook, 120);
    Grades(2);
    auto engine = Engine();
    // Splits the 120 prices into pages of 50, 50 and 20, so a fault can hit between two pages.
    engine.SetPageSize(50);
    engine.DownloadAllStorePrices();
    ASSERT_EQ(Rows("store_matrix"), 120);
    EXPECT_EQ(Rows("branch_item_grade"), 2);
    const auto &p = fakeHost.progress;
    // Searched for by its text because the page reports of the prices come earlier in the list.
    const auto grades = std::find(p.begin(), p.end(), "80 正在下载分级码价格");
    // Stops the test here when the text is missing, as the next line reads the entry behind it.
    ASSERT_NE(grades, p.end());
    EXPECT_EQ(*(grades + 1), "90 正在备份分级码价格");
    EXPECT_EQ(p.back(), "100 门店价格备份完毕");

    // the server's prices change; its second page fails: every local price stays
    fakecenter::TenantState &tenant = server.Tenant(kBook);
    json prices = tenant.DataSet("storeMatrixs");
    // One value that every price takes, so a single count tells how many new prices reached the
    // database.
    for (json &price : prices)
        price["storeMatrixRegularPrice"] = 999.0;
    tenant.SetDataSet("storeMatrixs", prices);
    fakecenter::TenantFault fault{fakecenter::TenantFault::Kind::Http500};
    // The first page of changed prices arrives and the second fails. The count of 0 below shows
    // that fetched pages are not stored until all of them are there.
    fault.AfterCalls = 1;
    server.PlanFault("PosBasicDataRPC.findStoreMatrix", fault);
    EXPECT_NE(Raised([&] { engine.DownloadAllStorePrices(); }), "");
    // Starts at a value no count can give, so a query that fills in nothing is not taken for 0.
    int changed = -1;
    Session() << "SELECT COUNT(*) FROM store_matrix WHERE store_matrix_regular_price = 999",
        soci::into(changed);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(Rows("store_matrix"), 120);

    // a failed grade call is raised in the cashier's words after the prices are stored
    server.ClearFaults();
    Fail("PosBasicDataRPC.findBranchItemGrade", "Out of memory");
    EXPECT_EQ(Raised([&] { engine.DownloadAllStorePrices(); }), "发生内存溢出，请重新启动系统");
    Session() << "SELECT COUNT(*) FROM store_matrix WHERE store_matrix_regular_price = 999",
        soci::into(changed);
    // All 120 new prices are stored although the call raised: the grades are fetched afterwards,
    // and their failure does not undo the prices.
    EXPECT_EQ(changed, 120);
}

TEST_F(OneKindDownloadsTest, ReplacingStorePricesDropsPricesTheServerNoLongerHasButNotOnAFailedPage)
{
    server.AddGeneratedItems(kBook, 120);
    auto engine = Engine();
    engine.SetPageSize(50);
    engine.DownloadAllStorePrices();
    ASSERT_EQ(Rows("store_matrix"), 120);

    fakecenter::TenantState &tenant = server.Tenant(kBook);
    json prices = tenant.DataSet("storeMatrixs");
    // Takes 20 of the 120 prices off the server. The merging download cannot notice this, since it
    // only writes what it receives.
    prices.erase(prices.begin(), prices.begin() + 20);
    tenant.SetDataSet("storeMatrixs", prices);
    engine.DownloadAllStorePrices();
    EXPECT_EQ(Rows("store_matrix"), 120) << "the merging download keeps the gone prices";

    fakecenter::TenantFault fault{fakecenter::TenantFault::Kind::Http500};
    // The remaining 100 prices still need more than one page of 50, so the fault comes when half
    // of them have arrived. The old rows must still be there, so they may be removed only after
    // the last page.
    fault.AfterCalls = 1;
    server.PlanFault("PosBasicDataRPC.findStoreMatrix", fault);
    EXPECT_NE(Raised([&] { engine.ReplaceAllStorePrices(); }), "");
    EXPECT_EQ(Rows("store_matrix"), 120) << "a failed page empties nothing";

    server.ClearFaults();
    const auto rows = Rows("synch_log");
    engine.ReplaceAllStorePrices();
    // 120 - 20 = 100: the replacing download drops the prices that the server no longer lists.
    EXPECT_EQ(Rows("store_matrix"), 100);
    EXPECT_EQ(Rows("synch_log"), rows + 1);
    EXPECT_EQ(fakeHost.progress.back(), "100 门店价格备份完毕");
}

TEST_F(OneKindDownloadsTest, ItemDataIgnoresItemAndPriceFailuresButNotAGradeFailure)
{
    server.AddGeneratedItems(kBook, 4);
    Grades(3);
    {
        auto data = Engine().DownloadItemData();
        // All three parts are checked before their counts are read, because a part that was not
        // fetched is null, as the failed run below shows.
        ASSERT_TRUE(data->PeekPosItemList() && data->PeekStoreMatrixs() && data->PeekBranchItemGradeList());
        EXPECT_EQ(data->PeekPosItemList()->Count(), 4);
        EXPECT_EQ(data->PeekStoreMatrixs()->Count(), 4);
        EXPECT_EQ(data->PeekBranchItemGradeList()->Count(), 3);
        EXPECT_EQ(fakeHost.progress.front(), "20 正在下载商品资料...");
        EXPECT_EQ(fakeHost.progress.back(), "100 商品资料备份完毕");
        EXPECT_EQ(Rows("synch_log"), 1);
    }

    Fail("PosBasicDataRPC.findPosItem", "服务繁忙");
    Fail("PosBasicDataRPC.findStoreMatrix", "服务繁忙");
    fakeHost.marks.clear();
    // Two of the three calls fail, yet nothing is raised: the failed parts stay null, and the
    // grades are fetched and stored as usual.
    auto data = Engine().DownloadItemData();
    EXPECT_FALSE(data->PeekPosItemList());
    EXPECT_FALSE(data->PeekStoreMatrixs());
    ASSERT_TRUE(data->PeekBranchItemGradeList());
    EXPECT_EQ(Rows("branch_item_grade"), 3);
    EXPECT_THAT(fakeHost.marks, ElementsAre(synch::TCachedAnswers::UpToF));

    // Cleared again so that the last check sees only the mark of the run that raises.
    fakeHost.marks.clear();
    Fail("PosBasicDataRPC.findBranchItemGrade", "服务繁忙");
    EXPECT_THAT(Raised([&] { Engine().DownloadItemData(); }), HasSubstr("服务繁忙"));
    // One row from the first run and one from the second, whose item and price failures were
    // ignored. The run with the failed grades adds none but still marks the cached answers.
    EXPECT_EQ(Rows("synch_log"), 2);
    EXPECT_THAT(fakeHost.marks, ElementsAre(synch::TCachedAnswers::UpToF));
}

TEST_F(OneKindDownloadsTest, YesterdaysSummaryIsAskedOnceADayOverItsFourSpans)
{
    server.Tenant(kBook).SetDataSet("posCollectMoney", 12.5);
    auto engine = Engine();
    engine.DownloadPosCollect();
    engine.DownloadPosCollect();
    const auto calls = server.JournalOf("BizJsonRPC.sumPOSCollectMoney");
    // The loop below reads four entries by index, so any other number must end the test here.
    ASSERT_EQ(calls.size(), 4u) << "the second run finds the stored summary";

    // the clock says 2024-03-01 09:00 (local time, as the till's dates go to the server):
    // yesterday is 29 February at 09:00, a month earlier 29 January at 09:00, and the months run
    // from their first day at 00:00
    const auto millis = [](int year, int month, int day, int hour) {
        std::tm local{};
        local.tm_year = year - 1900;
        local.tm_mon = month - 1;
        local.tm_mday = day;
        local.tm_hour = hour;
        // A negative value lets the C library work out whether daylight saving time applies on
        // that date.
        local.tm_isdst = -1;
        return std::to_string(static_cast<long long>(std::mktime(&local)) * 1000);
    };
    const std::string feb29 = millis(2024, 2, 29, 9), jan29 = millis(2024, 1, 29, 9);
    const std::string feb1 = millis(2024, 2, 1, 0), jan1 = millis(2024, 1, 1, 0);
    // From and to of each call, in the order they are made: yesterday alone, the same day a month
    // earlier, this month up to yesterday, and last month up to that same day.
    const std::pair<std::string, std::string> spans[] = {{feb29, feb29}, {jan29, jan29}, {feb1, feb29}, {jan1, jan29}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(calls[i].ParamsText);
        EXPECT_EQ(calls[i].Params[2]["time"].dump(), spans[i].first);
        EXPECT_EQ(calls[i].Params[3]["time"].dump(), spans[i].second);
    }
    localdb::TLocalBookResourceService resources;
    // The name ends in yesterday's date. The second run finds this row and asks nothing, while a
    // run on another day looks for another name.
    auto stored = resources.Read(kBook, "POSCOLLECT20240229");
    ASSERT_TRUE(stored);
    auto collect = paramdocs::TPOSShowCollectXMLSerializable::Deserialize(stored->BookResourceParam);
    // The server gives the same sum for every span, so these checks show that the fields are
    // filled, not which call filled them.
    EXPECT_DOUBLE_EQ(collect->CurrentMoney, 12.5);
    EXPECT_DOUBLE_EQ(collect->LastMonthMoney, 12.5);
    EXPECT_THAT(LogText(), HasSubstr("下载营业汇总数据完成"));

    // a failure is raised in the download's words
    fakeHost.clock.Advance(24 * 3600 * 1000);
    Fail("BizJsonRPC.sumPOSCollectMoney", "服务繁忙");
    EXPECT_THAT(Raised([&] { Engine().DownloadPosCollect(); }),
                ::testing::MatchesRegex("下载营业汇总数据错误\\[.*服务繁忙.*\\]！"));
}

TEST_F(OneKindDownloadsTest, StockDownloadsStoreTheServersListAndNameTheirFailures)
{
    server.Tenant(kBook).SetDataSet(
        "inventories", json::array({{{"itemNum", 1}, {"storehouseNum", 2}, {"inventoryAmount", 5.0}}}));
    AddStorehouse();
    // The negative stock call carries this number as its fifth parameter, which is checked below.
    fakeHost.machine.StorehouseNum = 2;
    auto engine = Engine();

    // no item known locally: nothing asked
    engine.DownloadPartValidInventories();
    EXPECT_THAT(LogText(), HasSubstr("未找到有效商品！"));
    EXPECT_EQ(CallsOf("PosSynchJsonRPC.findValidItemInventoriesV2"), 0);

    // The partial stock download asks about items known locally, so up to here it had nothing to
    // send.
    server.AddGeneratedItems(kBook, 2);
    engine.DownloadAllItems();
    engine.DownloadValidInventories();
    EXPECT_EQ(Rows("inventory"), 1);
    engine.DownloadNegativeInventories();
    const auto negative = server.JournalOf("PosSynchJsonRPC.findSaleNoStoreInventies");
    ASSERT_EQ(negative.size(), 1u);
    EXPECT_EQ(negative.back().Params[4], 2) << "the till's storehouse";
    EXPECT_THAT(LogText(), HasSubstr("完成下载负库存商品库存"));

    struct Case
    {
        const char *method;
        void (synch::TLocalRetailDataProcess::*run)();
        const char *logged;
    };
    // The raised text opens with the same words for both downloads; the logged text is what tells
    // them apart.
    const Case cases[] = {
        {"PosSynchJsonRPC.findValidItemInventories", &synch::TLocalRetailDataProcess::DownloadValidInventories,
         "下载零库存错误all"},
        {"PosSynchJsonRPC.findSaleNoStoreInventies", &synch::TLocalRetailDataProcess::DownloadNegativeInventories,
         "下载负库存错误part"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.method);
        Fail(c.method, "服务繁忙");
        EXPECT_THAT(Raised([&] { (engine.*c.run)(); }), ::testing::MatchesRegex("下载零库存错误\\[.*服务繁忙.*\\]！"));
        EXPECT_THAT(LogText(), HasSubstr(c.logged));
        // The one row comes from the download that worked before the faults, so a failed fetch
        // must not clear the table first.
        EXPECT_EQ(Rows("inventory"), 1) << "the stored stock stays";
    }
}

// An answer without rows replaces the till's stock only when it says by its own count that the
// set is empty; any other answer without rows is a failed download that keeps the stock.
TEST_F(OneKindDownloadsTest, AnEmptyStockAnswerEmptiesTheStockOnlyWhenItSaysTheSetIsEmpty)
{
    server.Tenant(kBook).SetDataSet(
        "inventories", json::array({{{"itemNum", 1}, {"storehouseNum", 2}, {"inventoryAmount", 5.0}}}));
    AddStorehouse();
    auto engine = Engine();
    engine.DownloadValidInventories();
    ASSERT_EQ(Rows("inventory"), 1);
    // The server's set is empty from here on, but the two planned answers in the loop do not say
    // so: one carries just a result code, the other has no body.
    server.Tenant(kBook).SetDataSet("inventories", json::array());

    using Kind = fakecenter::TenantFault::Kind;
    for (const Kind kind : {Kind::ResultCode, Kind::EmptyBody}) {
        SCOPED_TRACE(static_cast<int>(kind));
        fakecenter::TenantFault fault{kind, 0, "ok"};
        server.PlanFault("PosSynchJsonRPC.findValidItemInventories", fault);
        EXPECT_THAT(Raised([&] { engine.DownloadValidInventories(); }), HasSubstr("下载零库存错误["));
        EXPECT_EQ(Rows("inventory"), 1) << "the stored stock stays";
    }
    EXPECT_THAT(LogText(), HasSubstr("服务器未返回库存数据，本机库存保持不变"));

    // the set's own count says it is empty: the stock goes
    engine.DownloadValidInventories();
    EXPECT_EQ(Rows("inventory"), 0);
    // nothing to keep: an answer without rows is no failure
    server.PlanFault("PosSynchJsonRPC.findSaleNoStoreInventies", {Kind::ResultCode, 0, "ok"});
    // This relies on the step before it: with no local stock left, the kind of answer that failed
    // in the loop is accepted.
    EXPECT_EQ(Raised([&] { engine.DownloadNegativeInventories(); }), "");
}

} // namespace

namespace {

TEST_F(OneKindDownloadsTest, TheCardDataComesThroughTheCardListDownloadOnlyForOfflineIcCards)
{
    // The first run has id cards enabled and the second has the IC cards online. Either setting
    // must stop the card download, and the zero count below covers both runs.
    fakeHost.till.IdCardEnabled = true;
    Engine().DownloadCardData();
    fakeHost.till.IdCardEnabled = false;
    fakeHost.icOnline = true;
    Engine().DownloadCardData();
    EXPECT_EQ(CallsOf("PosSynchJsonRPC.pageDownloadExceptionCard"), 0);

    // With both settings off the download runs, and it makes one call for the exception cards and
    // one for the replaced cards.
    fakeHost.icOnline = false;
    Engine().DownloadCardData();
    EXPECT_EQ(CallsOf("PosSynchJsonRPC.pageDownloadExceptionCard"), 1);
    EXPECT_EQ(CallsOf("PosSynchJsonRPC.downloadReplaceCardV2"), 1);
    EXPECT_EQ(fakeHost.progress.front(), "10 正在下载异常消费卡用户...");
    EXPECT_EQ(fakeHost.progress.back(), "100 换卡记录下载完毕");
}

} // namespace
