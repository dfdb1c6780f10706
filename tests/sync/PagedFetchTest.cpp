// The paged downloads against the tenant server (which repeats each page's boundary record):
// keys, merging, progress, and that a failed page or a download longer than the page limit
// stores nothing of its set.
#include "SyncFixture.h"
#include "core/Exception.h"
#include "model/items.h"
#include "model/promotions.h"
#include "model/sync.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using synchtest::kBook;
using ::testing::HasSubstr;
using nlohmann::json;

// Drives the download engine against the fake tenant server and checks each fetch from both sides:
// the requests in the server's journal, and what reached the save route or the database. Tests
// about keys and merging can swap the item route for a recorder, while tests about stored rows
// keep the real routes and query the tables. Journal, recorder, progress and pump counts live in
// the fixture and add up over one test, so later expectations include earlier fetches unless a
// test clears them or takes a count before.
class PagedFetchTest : public synchtest::DownloadFixture
{
protected:
    //! The engine with pages of 50 and a recording store for the items.
    synch::TLocalRetailDataProcess PagedEngine()
    {
        auto engine = Engine();
        engine.SetPageSize(50);
        // The recorder takes the place of the route that saves this set, so engines built here
        // leave no item rows to query. It captures the fixture, so the engine must not outlive the
        // test. A set without an item list is recorded as -1, which keeps it apart from an empty
        // list, recorded as 0.
        engine.Routes().Replace("商品项目", [this](model::TSynchBasic &set) {
            const model::TPosItemArray *items = set.PeekPosItemList();
            savedItems.push_back(items ? items->Count() : -1);
        });
        return engine;
    }
    // Reads the key sent with each item request, in call order and since the start of the test. A
    // request without the key shows up as -1, which cannot be mistaken for the 0 of a first page.
    std::vector<long long> ItemKeys() const
    {
        std::vector<long long> keys;
        for (const auto &call : server.JournalOf("PosBasicDataRPC.findPosItem"))
            keys.push_back(call.Params.at(0).value("itemNum", -1LL));
        return keys;
    }
    std::vector<int> savedItems;
};

TEST_F(PagedFetchTest, ItemPagesGoByTheLargestNumberSoFarAndMergeWithoutTheRepeatedBoundary)
{
    // an empty first page: one request, an empty set saved
    auto empty = PagedEngine()
                     .FetchPosItemPages(40, core::TDateTime());
    EXPECT_EQ(empty->Count(), 0);
    EXPECT_EQ(ItemKeys(), std::vector<long long>{0});
    EXPECT_EQ(savedItems, std::vector<int>{0});

    server.AddGeneratedItems(kBook, 120);
    fakeHost.progress.clear();
    auto items = PagedEngine().FetchPosItemPages(40, core::TDateTime());
    // The first 0 belongs to the empty fetch above. Then key 0 brings items 1 to 50, key 50 brings
    // 50 to 99, and key 99 brings 99 to 120: 22 records, fewer than a full page, which ends the
    // download. Each page after the first adds 49 new items at most, because it starts with the
    // boundary record again.
    EXPECT_EQ(ItemKeys(), (std::vector<long long>{0, 0, 50, 99}));
    ASSERT_EQ(items->Count(), 120);
    for (int i = 0; i < items->Count(); ++i)
        ASSERT_EQ((*items)[i]->ItemNum, i + 1) << "sorted, each item once";
    EXPECT_EQ(savedItems, (std::vector<int>{0, 120}));
    // The percentage moves with the page: start value 40 plus page 3 gives 43.
    EXPECT_THAT(fakeHost.progress, ::testing::Contains(HasSubstr("43 正在下载第3批 时间[")));
    EXPECT_EQ(fakeHost.progress.back(), "45 正在备份商品项目");
    // The pump count is not cleared with the progress: one page of the empty fetch plus three
    // pages here.
    EXPECT_EQ(fakeHost.pumps, 4) << "one pump per page";
}

TEST_F(PagedFetchTest, AFailedPageOrAListLongerThanThePageLimitStoresNothing)
{
    server.AddGeneratedItems(kBook, 120);
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
        const char *raised;
    };
    // The cases depend on their order. Each arrange step runs just before its own fetch, and the
    // lowered page limit stays in force afterwards, so it comes last. With 120 items in pages of
    // 50 a fetch needs three pages, one more than that limit of 2.
    const Case cases[] = {
        {"page 2 fails",
         [&] {
             fakecenter::TenantFault fault{fakecenter::TenantFault::Kind::Http500};
             fault.AfterCalls = 1;
             server.PlanFault("PosBasicDataRPC.findPosItem", fault);
         },
         ""},
        {"page 2 is no JSON",
         [&] {
             fakecenter::TenantFault fault{fakecenter::TenantFault::Kind::Html};
             fault.AfterCalls = 1;
             server.PlanFault("PosBasicDataRPC.findPosItem", fault);
         },
         ""},
        {"more pages than allowed", [&] { fakeHost.till.DownloadPageLimit = 2; },
         "DownloadPageLimit（现为2）"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        try {
            PagedEngine().FetchPosItemPages(20, core::TDateTime());
            ADD_FAILURE() << "no error";
        } catch (const std::exception &e) {
            EXPECT_THAT(std::string(e.what()), HasSubstr(c.raised));
        }
        // Page 1 had already arrived in each case, so a save made page by page would have left an
        // entry here.
        EXPECT_TRUE(savedItems.empty()) << "nothing of the set is saved";
    }

    // in a whole run the set counts as one failure and the run goes on
    fakeHost.till.DownloadPageLimit = 100;
    fakecenter::TenantFault fault{fakecenter::TenantFault::Kind::Http500};
    fault.AfterCalls = 1;
    server.PlanFault("PosBasicDataRPC.findPosItem", fault);
    // Taken from Engine() and not PagedEngine(), so the real save route is in place and the row
    // count below says something about the database.
    auto engine = Engine();
    engine.SetPageSize(50);
    engine.DownloadBaseData(false);
    EXPECT_EQ(Rows("pos_item"), 0);
    EXPECT_THAT(LogText(), HasSubstr("下载备份：商品项目;发生错误 "));
    EXPECT_EQ(Rows("synch_log"), 1);
}

TEST_F(PagedFetchTest, AnErrorObjectOfAnyCodeOnAPageLeavesTheStoredSetAsItWas)
{
    // items and branch prices in five pages of 50 (each later page repeats its boundary record):
    // the till asks for pages of 50 items, the server sends its prices in pages of 50
    server.AddGeneratedItems(kBook, 220);
    fakecenter::TenantState &tenant = server.Tenant(kBook);
    tenant.SetPageSize(50);
    auto engine = Engine();
    engine.SetPageSize(50);
    engine.FetchPosItemPages(40, core::TDateTime());
    engine.FetchStoreMatrixPages(60, core::TDateTime());
    // Flattens a query into one string, a line per row. The query must yield a single text column
    // and a fixed ORDER BY, or equal tables could compare as different.
    auto contents = [this](const char *select) {
        std::string text;
        soci::rowset<std::string> rows = Session().prepare << select;
        for (const std::string &row : rows)
            text += row + "\n";
        return text;
    };
    const char *itemRows = "SELECT CAST(item_num AS VARCHAR(20)) || '|' || item_name || '|' "
                           "|| CAST(item_regular_price AS VARCHAR(40)) FROM pos_item ORDER BY item_num";
    const char *priceRows = "SELECT CAST(item_num AS VARCHAR(20)) || '|' || CAST(branch_num AS VARCHAR(20)) "
                            "|| '|' || CAST(store_matrix_regular_price AS VARCHAR(40)) FROM store_matrix "
                            "ORDER BY item_num, branch_num";
    const std::string storedItems = contents(itemRows);
    const std::string storedPrices = contents(priceRows);
    ASSERT_EQ(Rows("pos_item"), 220);
    ASSERT_EQ(Rows("store_matrix"), 220);

    // the server's data changes: every name and price
    json changedItems = tenant.DataSet("posItems");
    // Every record gets a new name and price, so even one row stored from a failed download would
    // change the compared text.
    for (json &item : changedItems) {
        item["itemName"] = "新" + item["itemName"].get<std::string>();
        item["itemRegularPrice"] = item["itemRegularPrice"].get<double>() + 1;
    }
    tenant.SetDataSet("posItems", changedItems);
    json changedPrices = tenant.DataSet("storeMatrixs");
    for (json &price : changedPrices)
        price["storeMatrixRegularPrice"] = price["storeMatrixRegularPrice"].get<double>() + 1;
    tenant.SetDataSet("storeMatrixs", changedPrices);

    struct Case
    {
        const char *method;
        std::function<void()> fetch;
    };
    const Case cases[] = {
        {"PosBasicDataRPC.findPosItem", [&] { engine.FetchPosItemPages(40, core::TDateTime()); }},
        {"PosBasicDataRPC.findStoreMatrix", [&] { engine.FetchStoreMatrixPages(60, core::TDateTime()); }},
    };
    for (const Case &c : cases) {
        for (const auto kind : {fakecenter::TenantFault::Kind::ErrorWithoutCode,
                                fakecenter::TenantFault::Kind::ErrorCodeZero}) {
            SCOPED_TRACE(c.method);
            // The journal keeps growing over the four runs, so the calls of one run are counted
            // from here.
            const std::size_t before = server.JournalOf(c.method).size();
            fakecenter::TenantFault fault{kind, 0, "服务繁忙"};
            // The count starts when the fault is planned, not at the start of the test: two pages
            // with changed data arrive, then the error.
            fault.AfterCalls = 2; // the third page
            server.PlanFault(c.method, fault);
            try {
                c.fetch();
                ADD_FAILURE() << "an error page must not read as the last page";
            } catch (const std::exception &e) {
                EXPECT_THAT(std::string(e.what()), HasSubstr("服务繁忙"));
            }
            // Two good pages and the failed one make three calls; a retry or a further page would
            // make more.
            EXPECT_EQ(server.JournalOf(c.method).size(), before + 3) << "no page after the failed one";
            // Comparing inside EXPECT_TRUE keeps a mismatch from printing both texts of 220 rows.
            EXPECT_TRUE(contents(itemRows) == storedItems) << "the stored items as they were";
            EXPECT_TRUE(contents(priceRows) == storedPrices) << "the stored prices as they were";
        }
    }
    EXPECT_THAT(LogText(), HasSubstr("PosBasicDataRPC.findPosItem RPC ERROR：-1 : 服务繁忙"));
    EXPECT_THAT(LogText(), HasSubstr("PosBasicDataRPC.findStoreMatrix RPC ERROR：-1 : 服务繁忙"));

    // without the fault the same downloads store the changed sets whole
    for (const Case &c : cases)
        c.fetch();
    // Shows that the changed data does alter these texts, so the equal comparisons above could
    // have failed. The counts stay at 220 because the rows are replaced, not added.
    EXPECT_FALSE(contents(itemRows) == storedItems);
    EXPECT_FALSE(contents(priceRows) == storedPrices);
    EXPECT_EQ(Rows("pos_item"), 220);
    EXPECT_EQ(Rows("store_matrix"), 220);
}

TEST_F(PagedFetchTest, PromotionDetailsGoByTheLastDetailOfTheFullPageAndJoinTheirHeaders)
{
    fakecenter::TenantState &tenant = server.Tenant(kBook);
    json headers = json::array();
    for (const char *no : {"P1", "P2", "P3"})
        headers.push_back({{"policyPromotionNo", no}, {"systemBookCode", kBook}});
    tenant.SetDataSet("policyPromotions", headers);
    json details = json::array();
    // Detail numbers start again at 1 for each promotion, so a page key needs the promotion number
    // and the detail number together.
    for (int i = 1; i <= 60; ++i)
        details.push_back({{"policyPromotionNo", "P1"}, {"policyPromotionDetailNum", i}, {"itemNum", i}});
    for (int i = 1; i <= 30; ++i)
        details.push_back({{"policyPromotionNo", "P2"}, {"policyPromotionDetailNum", i}, {"itemNum", i}});
    // This detail has no header, and the count of 3 promotions below shows that it does not create
    // one.
    details.push_back({{"policyPromotionNo", "P9"}, {"policyPromotionDetailNum", 1}, {"itemNum", 1}});
    tenant.SetDataSet("policyPromotionDetails", details);

    auto engine = Engine();
    engine.SetPageSize(50);
    auto promotions = engine.FetchPolicyPromotions(core::TDateTime());
    ASSERT_EQ(promotions->Count(), 3);
    // Gives -1 for a promotion without a list object, so the 0 expected for P3 proves that a list
    // is there and empty.
    auto countOf = [&](int i) {
        const auto *list = (*promotions)[i]->PeekPolicyPromotionDetailArray();
        return list ? list->Count() : -1;
    };
    EXPECT_EQ(countOf(0), 60) << "the repeated boundary detail is merged once";
    EXPECT_EQ(countOf(1), 30);
    EXPECT_EQ(countOf(2), 0) << "a header without details ends with an empty list";
    const auto pages = server.JournalOf("PolicyDataRPC.findDetailByPos");
    // Page 1 holds details 1 to 50 of P1. Page 2 starts at P1 detail 50 again and carries 11 of
    // P1, 30 of P2 and the one of P9: 42 records, less than a page, so no third request follows.
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].Params.at(0).value("lastPolicyPromotionNo", ""), "") << "empty on the first page";
    EXPECT_EQ(pages[1].Params.at(0).value("lastPolicyPromotionNo", "?"), "P1");
    EXPECT_EQ(pages[1].Params.at(0).value("lastPolicyPromotionDetailNum", -1), 50);

    // the details obey the page limit too
    fakeHost.till.DownloadPageLimit = 1;
    // The 91 details need a second page, which a limit of 1 forbids.
    EXPECT_THROW(engine.FetchPolicyPromotions(core::TDateTime()), core::Exception);
}

} // namespace
