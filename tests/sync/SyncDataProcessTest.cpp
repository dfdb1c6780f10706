// The sync data process against the tenant server: the login in the cashier's words, the
// download by command with its paged items and prices, the promotion kinds since their marks
// and the saving of the sets in the order of the sync kinds.
#include "SyncFixture.h"
#include "config/TenantLists.h"
#include "core/Exception.h"
#include "model/SynchSets.h"
#include "model/items.h"
#include "model/promotions.h"
#include "model/state.h"
#include "model/sync.h"
#include "shell/wiring/SyncWiring.h"
#include "support/DeviceFakes.h"
#include "sync/LocalSyncDataProcess.h"
#include "sync/SynchDigests.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using nlohmann::json;
using synchtest::kBook;
using ::testing::HasSubstr;

// Drives the download side of the sync process with the retail and sync clients alone. The helpers
// build data sets in memory for the tests of saving, while the tests of downloading plant records
// at the tenant server and read back the item keys asked for, the rows stored and the progress
// lines.
class SyncDataProcessTest : public synchtest::DownloadFixture
{
protected:
    // The size must be the same on both sides: the loop ends at a page smaller than the process's
    // size, so a server with smaller pages would end it early.
    synch::TLocalSyncDataProcess Process(int pageSize = synch::TLocalSyncDataProcess::kPageSize)
    {
        synch::TLocalSyncDataProcess process(fakeHost, {retail.get(), synchClient.get()});
        process.SetPageSize(pageSize);
        server.Tenant(kBook).SetPageSize(static_cast<std::size_t>(pageSize));
        return process;
    }
    //! The item keys of the method's calls, from the call `from` on.
    std::vector<long long> KeysOf(const std::string &method, std::size_t from = 0) const
    {
        // A call without an item number is listed as -1, which keeps it apart from 0, the real key
        // of a first page.
        std::vector<long long> keys;
        const auto calls = server.JournalOf(method);
        for (std::size_t i = from; i < calls.size(); ++i)
            keys.push_back(calls[i].Params.at(0).value("itemNum", -1LL));
        return keys;
    }
    // An empty set of the given name. The name alone decides how the process treats the set when
    // it is saved.
    std::unique_ptr<model::TSynchBasic> Set(const std::string &name)
    {
        return model::MakeSynchBasic(kBook, 3, name, fakeHost.clock.Now(), "D");
    }
    // The edit time of a saved promotion acts as the mark from which the next download of its kind
    // asks. Left at the zero date, the promotion is stored but gives no mark.
    std::unique_ptr<model::TSynchBasic> PromotionSet(const std::vector<std::string> &numbers,
                                                     core::TDateTime edited = core::TDateTime())
    {
        auto set = Set("促销特价单");
        auto list = std::make_unique<model::TPolicyPromotionArray>();
        for (const std::string &no : numbers) {
            auto p = std::make_unique<model::TPolicyPromotion>();
            p->PolicyPromotionNo = no;
            p->SystemBookCode = kBook;
            p->PolicyPromotionLastEditTime = edited;
            list->Add(std::move(p));
        }
        set->SetPolicyPromotionList(std::move(list));
        return set;
    }
    // Item numbers run from 1, so sets of different sizes overlap: saving 2 items and then 5
    // leaves 5 rows, not 7.
    std::unique_ptr<model::TSynchBasic> ItemSet(int count)
    {
        auto set = Set("商品项目");
        auto items = std::make_unique<model::TPosItemArray>();
        for (int i = 1; i <= count; ++i) {
            auto item = std::make_unique<model::TPosItem>();
            item->ItemNum = i;
            item->SystemBookCode = kBook;
            item->ItemCode = "C" + std::to_string(i);
            item->ItemName = "商品" + std::to_string(i);
            items->Add(std::move(item));
        }
        set->SetPosItemList(std::move(items));
        return set;
    }
};

// Each case prepares one kind of login failure and checks the text the cashier gets to see. After
// the cases a plain login must succeed, which shows that nothing of a failure sticks.
TEST_F(SyncDataProcessTest, TheLoginFailsInTheCashiersWords)
{
    // This address is used for the message and not for the connection, which AimAtServer sets. The
    // blanks around it must be gone in the expected text.
    fakeHost.till.SyncAddress = "  sync.example:8080 ";
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
        std::function<void(const std::string &)> check;
    };
    // The first two cases belong together: a refusal that already names the outdated version keeps
    // its words, while a bare stream read error is replaced by a fixed sentence.
    const Case cases[] = {
        {"an outdated client with a stream read error",
         [&] { server.Tenant(kBook).SetDataSet("loginRefusal", "版本过低 Stream read error"); },
         [](const std::string &m) { EXPECT_THAT(m, HasSubstr("版本过低")); }},
        {"a stream read error",
         [&] { server.Tenant(kBook).SetDataSet("loginRefusal", "Stream read error"); },
         [](const std::string &m) { EXPECT_EQ(m, "客户端版本过低, 请更新客户端版本"); }},
        {"a refused connection",
         [&] {
             // Port 1 stands for a server that refuses the connection. The change stays in the
             // caller's settings until AimAtServer sets them again.
             host->CallerOf(shell::THostServices::Caller::Sync)
                 .Update([](services::TJsonCallerSettings &s) { s.Port = 1; });
         },
         [](const std::string &m) {
             EXPECT_EQ(m, "远程服务器[sync.example:8080]连接失败，请稍候再试！");
         }},
        {"a returned error text",
         [&] { server.Tenant(kBook).SetDataSet("loginAnswer", "分店已停用"); },
         [](const std::string &m) { EXPECT_EQ(m, "分店已停用"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the case before. Without the two resets a planted refusal or answer would reach
        // the next case, and without AimAtServer the last case would still try port 1.
        server.Tenant(kBook).SetDataSet("loginRefusal", nullptr);
        server.Tenant(kBook).SetDataSet("loginAnswer", nullptr);
        AimAtServer(shell::THostServices::Caller::Sync);
        c.arrange();
        testsupport::LogCapture log;
        // The counter runs on across the cases, so each case compares with its own starting value.
        const int pumps = fakeHost.pumps;
        try {
            Process().RemoteLogin();
            ADD_FAILURE() << "no failure";
        } catch (const core::Exception &e) {
            c.check(e.what());
        }
        EXPECT_EQ(fakeHost.pumps, pumps + 1) << "the pump runs once after the call";
        EXPECT_TRUE(log.Contains("完成RPC远程登录"));
        // The case is found by its name text, so renaming it in the table would silently drop this
        // check.
        if (std::string(c.name) == "a returned error text") {
            EXPECT_TRUE(log.Contains("[ WARN] 分店已停用"));
        }
    }
    server.Tenant(kBook).SetDataSet("loginAnswer", nullptr);
    AimAtServer(shell::THostServices::Caller::Sync);
    EXPECT_TRUE(Process().RemoteLogin());
    EXPECT_EQ(server.JournalOf("PosSynchJsonRPC.loginBranch").back().Params.at(3),
              "5.0.1,9.9.9.9,9.9.9.9");
}

TEST_F(SyncDataProcessTest, ACommandStoresTheItemsAndPricesOfItsPagesAndHandsThemBack)
{
    server.AddGeneratedItems(kBook, 120);
    auto result = Process(50).DownloadByCommand("PRICE_ADJUSTMENT");
    // With 120 items and pages of 50, key 0 brings 1 to 50, key 50 brings 50 to 99, and key 99
    // brings 99 to 120. The last page has 22 records, fewer than 50, and ends the loop.
    EXPECT_EQ(KeysOf("PosBasicDataRPC.findPosItem"), (std::vector<long long>{0, 50, 99}))
        << "each page from the highest item number so far";
    ASSERT_NE(result->PeekPosItemList(), nullptr);
    // The three pages carried 50 + 50 + 22 = 122 records; the repeated items 50 and 99 are dropped
    // before the result is handed back.
    EXPECT_EQ(result->PeekPosItemList()->Count(), 120) << "each item once";
    ASSERT_NE(result->PeekStoreMatrixs(), nullptr);
    EXPECT_EQ(result->PeekStoreMatrixs()->Count(), 120);
    EXPECT_EQ(Rows("pos_item"), 120);
    EXPECT_EQ(Rows("store_matrix"), 120);
    // The whole list is compared, so an added, missing or reordered step fails here. The number
    // goes up by one for each set saved, starting from 50, and jumps to 100 at the end.
    EXPECT_EQ(fakeHost.progress,
              (std::vector<std::string>{"50 正在下载基础资料...",
                                        "50 开始备份基础资料到本地数据库...",
                                        "51 正在备份商品项目",
                                        "52 正在备份分店分类属性",
                                        "53 正在备份分级码价格",
                                        "100 基础资料备份完毕"}));

    // a first page under the page size ends the loop after it
    const std::size_t before = server.JournalOf("PosBasicDataRPC.findPosItem").size();
    Process(500).DownloadByCommand("STORE_MATRIX");
    EXPECT_EQ(KeysOf("PosBasicDataRPC.findPosItem", before), std::vector<long long>{0});

    // without a progress handler nothing is reported
    fakeHost.progress.clear();
    // Kept in a variable because the switch belongs to this one process; another Process() call
    // would report again.
    auto quiet = Process(500);
    quiet.SetReportsProgress(false);
    quiet.DownloadByCommand("POS_ITEM");
    EXPECT_TRUE(fakeHost.progress.empty());
}

// A command is stored only when all its pages have arrived within the limit. A partial set would
// look complete to the till, so both kinds of failure must leave the tables empty.
TEST_F(SyncDataProcessTest, AFailedPageOrAListOverThePageLimitStoresNothingOfTheCommand)
{
    server.AddGeneratedItems(kBook, 120);
    {
        fakecenter::TenantFault fault{fakecenter::TenantFault::Kind::Http500};
        // Page 1 arrives with 50 good items before the error, so the zero counts below prove that
        // these are thrown away.
        fault.AfterCalls = 1;
        server.PlanFault("PosBasicDataRPC.findPosItem", fault);
        EXPECT_THROW(Process(50).DownloadByCommand("STORE_MATRIX"), core::Exception);
        EXPECT_EQ(Rows("pos_item"), 0) << "an error on page 2 stores no item of the set";
        EXPECT_EQ(Rows("store_matrix"), 0);
        server.ClearFaults();
    }
    // Two full pages bring items 1 to 99 and a third would be needed for the rest up to 120, which
    // is more than the 2 x 50 records allowed.
    fakeHost.till.CommandPageLimit = 2;
    testsupport::LogCapture log;
    try {
        Process(50).DownloadByCommand("STORE_MATRIX");
        ADD_FAILURE() << "no failure";
    } catch (const core::Exception &e) {
        EXPECT_THAT(e.what(), HasSubstr("CommandPageLimit（现为2）"));
    }
    EXPECT_TRUE(log.Contains("[ERROR] 下载数据超过2批"));
    EXPECT_EQ(Rows("pos_item"), 0);

    // exactly the limit's pages, the last one not full: stored
    fakeHost.till.CommandPageLimit = 3;
    // The third page has 22 records, so the loop ends by itself at the limit and all items are
    // kept.
    Process(50).DownloadByCommand("STORE_MATRIX");
    EXPECT_EQ(Rows("pos_item"), 120);
}

// The limit holds its pages of records: a set of exactly that many takes a page more, since
// every page after the first repeats its boundary record.
TEST_F(SyncDataProcessTest, ASetOfThePageLimitsRecordsIsStoredAndOneMoreFailsWhole)
{
    // Allows 3 x 50 = 150 records. Three pages reach only item 148, because two boundaries were
    // repeated, so a fourth is fetched in both runs. With 151 items it ends at 151, one too many;
    // with 150 it ends at 150 and the set is stored.
    fakeHost.till.CommandPageLimit = 3;
    server.AddGeneratedItems(kBook, 151);
    try {
        Process(50).DownloadByCommand("STORE_MATRIX");
        ADD_FAILURE() << "no failure";
    } catch (const core::Exception &e) {
        EXPECT_THAT(e.what(), HasSubstr("下载数据超过3批"));
    }
    EXPECT_EQ(Rows("pos_item"), 0);

    // Both lists are emptied first, so that the second run sees 150 items and nothing of the 151
    // before.
    for (const char *set : {"posItems", "storeMatrixs"})
        server.Tenant(kBook).SetDataSet(set, nlohmann::json::array());
    server.AddGeneratedItems(kBook, 150);
    Process(50).DownloadByCommand("STORE_MATRIX");
    EXPECT_EQ(Rows("pos_item"), 150);
    // The failing run made its four calls too: the excess shows only after the fourth page has
    // come in.
    EXPECT_EQ(server.JournalOf("PosBasicDataRPC.findPosItem").size(), 4u + 4u);
}

// The order in which sets are added does not matter, the fixed order of the sync kinds does. This
// lets later sets rely on the items being saved before them.
TEST_F(SyncDataProcessTest, TheSetsAreSavedInTheOrderOfTheSyncKindsTheFirstOfANameOnly)
{
    model::TSynchBasicArray sets;
    // Nothing handles this name when saving: the set gets its progress line and a warning in the
    // log, but the command does not fail.
    sets.Add(Set("库存"));
    sets.Add(PromotionSet({"P1"}));
    // Has the same name as the set before it and is passed over, so P2 and P3 must not reach the
    // table.
    sets.Add(PromotionSet({"P2", "P3"}));
    sets.Add(ItemSet(2));
    testsupport::LogCapture log;
    auto result = Process().SaveCommandDataSets(sets);
    EXPECT_EQ(fakeHost.progress,
              (std::vector<std::string>{"50 开始备份基础资料到本地数据库...",
                                        "51 正在备份商品项目",
                                        "52 正在备份促销特价单",
                                        "53 正在备份库存",
                                        "100 基础资料备份完毕"}));
    EXPECT_TRUE(log.Contains("[ WARN] 同步数据项[库存]没有处理"));
    EXPECT_EQ(Rows("pos_item"), 2);
    EXPECT_EQ(Rows("policy_promotion"), 1) << "only the first set of a name";
    ASSERT_NE(result->PeekPosItemList(), nullptr);
    EXPECT_EQ(result->PeekPosItemList()->Count(), 2);
    // No set of this kind was given, so the result holds a null pointer and not an empty list.
    // Callers have to test for it.
    EXPECT_EQ(result->PeekStoreMatrixs(), nullptr);

    // a failing set stops the walk; the sets before it stay saved, it is rolled back whole
    model::TSynchBasicArray failing;
    // P4 alone could be saved; the number of 200 characters after it makes the save fail. That P4
    // is missing afterwards shows the rollback of the whole set.
    failing.Add(PromotionSet({"P4", std::string(200, 'X')}));
    // Added after the failing promotions but saved before them, as items come first in the order
    // of the kinds.
    failing.Add(ItemSet(5));
    failing.Add(Set("分店分类属性"));
    try {
        Process().SaveCommandDataSets(failing);
        ADD_FAILURE() << "no failure";
    } catch (const core::Exception &e) {
        EXPECT_THAT(e.what(), HasSubstr("备份促销特价单时发生错误 "));
    }
    EXPECT_EQ(Rows("pos_item"), 5) << "the items before it are saved";
    // The one row is P1 from the first part of the test.
    EXPECT_EQ(Rows("policy_promotion"), 1) << "no promotion of the failed set";
}

// For each promotion kind the newest local edit time decides between an incremental and a whole
// download. The set carries that choice in its content field, ALL or empty, and saving follows it:
// ALL replaces the local rows of the kind, empty merges into them.
TEST_F(SyncDataProcessTest, ThePolicyCommandAsksEachKindSinceItsMarkOrWholeAfterAWeek)
{
    fakecenter::TenantState &tenant = server.Tenant(kBook);
    tenant.SetDataSet("policyPromotions",
                      json::array({{{"policyPromotionNo", "N1"}, {"systemBookCode", kBook}}}));
    // a tenant of the empty-policy list gets nothing
    fakeHost.lists.Set(config::tenantlist::PolicyEmptyTenants, {kBook});
    // The server does hold N1, but a tenant on the list is not asked about at all. The command
    // still runs to its end with no set to save.
    Process().DownloadByCommand("POLICY");
    EXPECT_EQ(server.JournalOf("PolicyDataRPC.findPolicyPromotion").size(), 0u);
    EXPECT_EQ(fakeHost.progress,
              (std::vector<std::string>{"50 正在下载基础资料...",
                                        "50 开始备份基础资料到本地数据库...",
                                        "100 基础资料备份完毕"}));
    // Puts another tenant on the list, so the rest of the test downloads normally.
    fakeHost.lists.Set(config::tenantlist::PolicyEmptyTenants, {"3688"});

    // never downloaded: every kind whole, replacing the local rows of the kind
    auto local = PromotionSet({"OLD"});
    localdb::NewLocalService<services::IPolicyPromotionService>()->SynchronizePart(local.get());
    // Downloads only and saves nothing, so OLD is still in the table for the next part.
    auto sets = Process().DownloadCommandData("POLICY");
    ASSERT_EQ(sets->Count(), 5);
    for (int i = 0; i < sets->Count(); ++i)
        EXPECT_EQ((*sets)[i]->SynchBasicItemContent, "ALL") << (*sets)[i]->SynchBasicItemName;
    EXPECT_EQ((*sets)[0]->SynchBasicItemName, "促销特价单");

    // a mark exactly a week old stays incremental and merges
    auto week = PromotionSet({"OLD"}, IncDay(fakeHost.clock.Now(), -7));
    localdb::NewLocalService<services::IPolicyPromotionService>()->SynchronizePart(week.get());
    sets = Process().DownloadCommandData("POLICY");
    ASSERT_EQ(sets->Count(), 5);
    EXPECT_EQ((*sets)[0]->SynchBasicItemContent, "") << "incremental";
    EXPECT_EQ((*sets)[1]->SynchBasicItemContent, "ALL") << "the other kinds have no mark";
    // Saves the sets just fetched: the incremental first kind adds N1 beside OLD, which makes two
    // rows.
    auto result = Process().SaveCommandDataSets(*sets);
    EXPECT_EQ(Rows("policy_promotion"), 2) << "the merge keeps the local promotion";

    // a whole kind replaces the local rows
    week = PromotionSet({"OLD"}, IncDay(fakeHost.clock.Now(), -8));
    localdb::NewLocalService<services::IPolicyPromotionService>()->SynchronizePart(week.get());
    // N1 came in with the merge above. Without it in the table, the N1 found at the end can only
    // come from this download.
    Session() << "DELETE FROM policy_promotion WHERE policy_promotion_no = 'N1'";
    sets = Process().DownloadCommandData("POLICY");
    EXPECT_EQ((*sets)[0]->SynchBasicItemContent, "ALL");
    Process().SaveCommandDataSets(*sets);
    EXPECT_EQ(Rows("policy_promotion"), 1);
    int kept = 0;
    // The count of 1 would also be right if OLD had stayed and N1 were missing, so the row is
    // checked by its number.
    Session() << "SELECT COUNT(*) FROM policy_promotion WHERE policy_promotion_no = 'N1'",
        soci::into(kept);
    EXPECT_EQ(kept, 1);
}

// This road sends one query text naming all five kinds with a time each, and merges whatever comes
// back. Unlike the policy command it has no whole download that replaces local rows.
TEST_F(SyncDataProcessTest, ThePromotionsOfTheSyncServerAreAskedSinceTheirMarksAndMergedOnly)
{
    const core::TDateTime general = core::StrToDateTime("2024-03-01 08:00:00");
    // The empty entries are kinds without a mark of their own, and each falls back to the general
    // time.
    EXPECT_EQ(
        synch::TLocalSyncDataProcess::BuildPromotionQuery({{}, {}, {}, {}, {}}, general),
        "促销特价单;2024-03-01 08:00:00,赠送促销;2024-03-01 08:00:00,超额奖励;2024-03-01 08:00:00,"
        "超量特价单;2024-03-01 08:00:00,超额折扣单;2024-03-01 08:00:00");
    // With no general time either, the zero date is written out as 1899-12-30 00:00:00, which asks
    // for everything.
    EXPECT_EQ(
        synch::TLocalSyncDataProcess::BuildPromotionQuery({{}, {}, {}, {}, {}}, core::TDateTime()),
        "促销特价单;1899-12-30 00:00:00,赠送促销;1899-12-30 00:00:00,超额奖励;1899-12-30 00:00:00,"
        "超量特价单;1899-12-30 00:00:00,超额折扣单;1899-12-30 00:00:00");

    // nothing at the server: false, after the backup step was announced
    EXPECT_FALSE(Process().DownloadPromotionsBySynch());
    EXPECT_EQ(fakeHost.progress.back(), "70 开始备份基础资料到本地数据库...");
    const auto asked = server.JournalOf("PosSynchJsonRPC.downloadBasicDataV2");
    ASSERT_EQ(asked.size(), 1u);
    // rfind with position 0 tests whether the text starts with these words; only the first kind is
    // looked at here.
    EXPECT_EQ(asked[0].Params.at(6).get<std::string>().rfind("促销特价单;1899-12-30 00:00:00,", 0),
              0u)
        << "a kind without a mark asks from the general mark, here none";

    // a promotion of the server merges; the local one stays
    auto local = PromotionSet({"OLD"});
    localdb::NewLocalService<services::IPolicyPromotionService>()->SynchronizePart(local.get());
    server.Tenant(kBook).SetDataSet(
        "policyPromotions",
        json::array({{{"policyPromotionNo", "N1"}, {"systemBookCode", kBook}}}));
    fakeHost.progress.clear();
    EXPECT_TRUE(Process().DownloadPromotionsBySynch());
    // This road ends on the line of the last set and adds no closing line of 100, unlike a
    // download by command.
    EXPECT_EQ(fakeHost.progress.back(), "71 正在备份促销特价单");
    EXPECT_EQ(Rows("policy_promotion"), 2) << "the merge never deletes a local promotion";
    // One for each of the two downloads, including the first, which found nothing and returned
    // false.
    EXPECT_EQ(fakeHost.paymentParamDrops, 2);
}

// Pairs a command that loads all items from a fixed start time with one whose failure is only
// logged. The template command has to finish normally, because its caller would otherwise treat
// the command as failed.
TEST_F(SyncDataProcessTest, EveryItemSinceTheFixedStartAndTheTemplatesThatNeverFailTheCommand)
{
    server.AddGeneratedItems(kBook, 120);
    auto result = Process(50).DownloadByCommand("ALL_POS_ITEM");
    ASSERT_NE(result->PeekPosItemList(), nullptr);
    EXPECT_EQ(result->PeekPosItemList()->Count(), 120);
    EXPECT_EQ(Rows("pos_item"), 120);
    // The start time is written into the progress line, so this also checks that the download
    // begins at the fixed date and not at a local mark.
    EXPECT_THAT(fakeHost.progress,
                ::testing::Contains("50 正在下载第1批 时间[2001-01-01 01:01:01]商品档案..."));
    EXPECT_THAT(fakeHost.progress,
                ::testing::Contains("50 完成下载第1批 时间[2001-01-01 01:01:01]商品档案..."));

    fakecenter::TenantFault fault{fakecenter::TenantFault::Kind::Http500};
    server.PlanFault("PosItemPolicyTemplateRPC.find", fault);
    testsupport::LogCapture log;
    auto none = Process().DownloadByCommand("POLICY_ITEM_TEMPLATE");
    // The result object itself exists; only its item list is null, since nothing was downloaded
    // for it.
    EXPECT_EQ(none->PeekPosItemList(), nullptr);
    EXPECT_TRUE(log.Contains("[ WARN] 下载促销模板失败："));
    EXPECT_EQ(fakeHost.progress.back(), "100 基础资料备份完毕");
}

// The digest is taken over one text joined from the promotion's fields: the number, two times left
// at the zero date with 16 digits each, the edit time in the same form, and one digit for the
// card-only flag. Any change of format or order gives another digest.
TEST_F(SyncDataProcessTest, ThePolicyDigestCountsACardOnlyPromotionAsZero)
{
    auto set = PromotionSet({});
    EXPECT_EQ(synch::CommandPolicyDigest(*set), synch::TextDigest("")) << "an empty list";
    set = PromotionSet({"P1"}, core::EncodeDateTime(2024, 3, 1, 8, 5, 9, 0));
    set->GetPolicyPromotionList()->GetItems(0)->PolicyPromotionCardOnly = true;
    EXPECT_EQ(synch::CommandPolicyDigest(*set),
              synch::TextDigest("P1" + std::string("18991230000000001899123000000000")
                                + "2024030108050905" + "0"));
    // Only the flag changes between the two checks, so the last digit is the only difference: 0
    // for card-only, 1 otherwise.
    set->GetPolicyPromotionList()->GetItems(0)->PolicyPromotionCardOnly = false;
    EXPECT_EQ(synch::CommandPolicyDigest(*set),
              synch::TextDigest("P1" + std::string("18991230000000001899123000000000")
                                + "2024030108050905" + "1"));
}

} // namespace

namespace {

// The broadcast road's engines: a data command is logged in, downloaded and stored through the
// adapter, and a changed price reaches the local item.
TEST_F(SyncDataProcessTest, TheEnginesAdapterDownloadsABroadcastCommandIntoTheLocalItems)
{
    server.AddGeneratedItems(kBook, 3);
    // The adapter builds its host and clients through this function. The parts have a recording
    // host of their own, so progress of these runs does not show up in fakeHost.
    shell::TSyncEnginesAdapter engines([this](shell::ISyncEngines::Progress) {
        shell::TSyncRunParts parts;
        parts.Host = std::make_unique<synchtest::RecordingHost>();
        parts.Retail = services::CoRetailPosRpcService::Create(*host);
        parts.Synch = services::rpc::CoSynchRpcService::Create(*host);
        return parts;
    });
    ASSERT_TRUE(engines.Start([](int, const std::string &) {}));
    ASSERT_TRUE(engines.RemoteLogin());
    auto first = engines.DownloadByCommand("PRICE_ADJUSTMENT");
    // The result is read after Finish on purpose: it belongs to the caller and outlives the
    // engines that made it.
    engines.Finish();
    ASSERT_NE(first->PeekPosItemList(), nullptr);
    EXPECT_EQ(first->PeekPosItemList()->Count(), 3);
    EXPECT_EQ(Rows("pos_item"), 3);

    json items = server.Tenant(kBook).DataSet("posItems");
    // Index 1 is the second generated item, the one with item number 2 that the query below reads.
    items[1]["itemRegularPrice"] = 88.5;
    // Moves the edit time on by 60000 ms, one minute, together with the price, so the server's
    // item is newer than the stored one.
    items[1]["itemLastEditTime"]["time"] =
        items[1]["itemLastEditTime"]["time"].get<long long>() + 60000;
    server.Tenant(kBook).SetDataSet("posItems", items);
    // A run without a progress handler is allowed and must download just the same.
    ASSERT_TRUE(engines.Start(nullptr));
    auto second = engines.DownloadByCommand("PRICE_ADJUSTMENT");
    engines.Finish();
    double price = 0;
    Session() << "SELECT item_regular_price FROM pos_item WHERE item_num = 2", soci::into(price);
    EXPECT_DOUBLE_EQ(price, 88.5);
    // Only the first run logged in; the second downloaded without a new login, so the count stays
    // at 1.
    EXPECT_EQ(CallsOf("PosSynchJsonRPC.loginBranch"), 1);

    // a failing sync server: the command raises for the broadcast to keep it queued
    fakecenter::TenantFault fault{fakecenter::TenantFault::Kind::Http500};
    server.PlanFault("PosSynchJsonRPC.loginBranch", fault);
    ASSERT_TRUE(engines.Start(nullptr));
    // The error passes through the adapter instead of turning into a false result, so the caller
    // can tell that the command was not carried out.
    EXPECT_THROW(engines.RemoteLogin(), core::Exception);
    // Finish is called after a failed login as well, as the closing half of Start.
    engines.Finish();
}

} // namespace
