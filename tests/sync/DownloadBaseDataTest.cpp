// A whole base-data download against the tenant server on loopback into a fresh database: the
// order of the calls, the sets that are off, the counting and giving up, the progress, the
// synch-log row, and the data read back through the local services.
#include "SyncFixture.h"
#include "core/Exception.h"
#include "localdb/FailureDump.h"
#include "localdb/basedata/BaseDataCommon.h"
#include "localdb/items/LimitPolicyBarcodeFBDao.h"
#include "localdb/sync/LocalSynchLogService.h"
#include "model/items.h"
#include "model/runtime/CloneOf.h"
#include "model/promotions.h"
#include "model/settings.h"
#include "params/cache/ParamCache.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/session/OrgServiceFactory.h"
#include "params/session/SessionState.h"
#include "services/ticketsend.h"
#include "shell/AppContext.h"
#include "shell/ConstValue.h"
#include "shell/ShellStartupSteps.h"
#include "shell/wiring/SyncWiring.h"
#include "support/ScriptedPrompt.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace {

using synchtest::kBook;
using ::testing::HasSubstr;
using ::testing::Not;
using nlohmann::json;

// Tests share one pattern: put data sets or faults on the tenant, run the download, then look at
// four witnesses, namely the server's call journal, the fake host's progress and marks, the log
// text and the rows in the database. GoogleTest builds a new fixture object for each test, so a
// counter or a planned fault does not carry over. Within one test the call counts add up over
// several runs, and expectations after a second or third run are totals.
class DownloadBaseDataTest : public synchtest::DownloadFixture
{
protected:
    DownloadBaseDataTest()
    {
        SetBookAndBranch();
        fakecenter::TenantState &tenant = server.Tenant(kBook);
        // These sets are the starting state. A test replaces one by calling SetDataSet again under
        // the same name, and its next run sees the new content. The true flag here is what makes
        // the first run end with negativeStockMode 1; the first test later sends false and expects
        // 2.
        tenant.SetDataSet("branchMatrix",
                          {{"systemBookCode", kBook}, {"branchNum", 3}, {"negativeStockDisableLogin", true}});
        // The two formats differ in reportVersion, and the one marked OLD must be left out, which
        // is why one row is expected in retail_report. Its address also has no text behind it in
        // the reader below.
        tenant.SetDataSet("reportFormats",
                          json::array({{{"systemBookCode", kBook},
                                        {"reportName", "小票A"},
                                        {"reportType", "SALES"},
                                        {"reportVersion", "IREPORT"},
                                        {"fileType", "fr3"},
                                        {"reportOssUrl", "https://oss.example/a.fr3"}},
                                       {{"systemBookCode", kBook},
                                        {"reportName", "旧格式"},
                                        {"reportType", "SALES"},
                                        {"reportVersion", "OLD"},
                                        {"reportOssUrl", "https://oss.example/old"}}}));
        // Thirty items give the expected 30 rows in pos_item and, through the store matrix, 30
        // rows in store_matrix.
        server.AddGeneratedItems(kBook, 30);
        // The reader captures the fixture and looks at formatText when it is called, so a test can
        // change or clear the text between runs and the same address then answers differently. It
        // counts calls for unknown addresses too, which get an empty text.
        urlText = [this](const std::string &url) {
            ++urlCalls;
            return url == "https://oss.example/a.fr3" ? formatText : std::string();
        };
    }

    //! Runs the download; the error text when it raises, else empty.
    std::string Run(bool firstOfDay = false)
    {
        // Turning the exception into text lets one comparison cover both outcomes: an empty string
        // means the run returned normally, and a failed run shows its message in the test output.
        // An exception not derived from std::exception passes through and fails the test by
        // itself.
        try {
            Engine().DownloadBaseData(firstOfDay);
            return {};
        } catch (const std::exception &e) {
            return e.what();
        }
    }
    int SynchLogRows() { return Rows("synch_log"); }
    bool Reported(const std::string &text) const
    {
        // The search is by substring, so the position number at the front of a line does not
        // matter: "正在下载" is found in "20 正在下载基础资料...". It covers the lines recorded so far in the
        // test, not just those of the last run.
        for (const std::string &line : fakeHost.progress)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    std::string formatText = "<fr3/>";
    int urlCalls = 0;
};

// The broad test of a full run. It first checks the order of the calls, then the progress
// positions, the log row, the stored rows and the cache marks, and ends with a second run that
// must skip work already done. The order matters: the pump count and the single log row hold just
// after the first run.
TEST_F(DownloadBaseDataTest, ARunWithoutFailuresCallsTheSetsInOrderStoresThemAndWritesTheLogRow)
{
    // the sets whose stores are not built yet get recording ones
    std::vector<std::string> recorded;
    // The replaced routes belong to this engine object, so the run has to be started on it. Run()
    // asks Engine() for itself and would not see the recorders; the second run below goes that
    // way.
    auto engine = Engine();
    // The recorders note the set's name and store nothing. They hold a reference to the recorded
    // list, which therefore has to outlive the run. The comparison below then proves that each of
    // the three was reached once and in this order.
    for (const char *name : {"人员资料", "商品经营范围", "商品标签"})
        engine.Routes().Replace(name, [&](model::TSynchBasic &set) { recorded.push_back(set.SynchBasicItemName); });
    engine.DownloadBaseData(false);
    EXPECT_EQ(recorded, (std::vector<std::string>{"人员资料", "商品经营范围", "商品标签"}));

    // the calls of the sets that are on, in the table's order (the key restore follows)
    const std::vector<std::string> expected = {
        "PosBasicDataRPC.readSystemBook", "PosBasicDataRPC.findBranchRegion", "BranchRPC.query",
        "PosBasicDataRPC.findBranchGroup", "PrivilegeResourceRPC.find",
        "PosBasicDataRPC.findSystemRole", "AppUserRPC.findAppUser",
        "PosBasicDataRPC.findBookResource", "CouponTypeRPC.download",
        "PosBasicDataRPC.findPosPaymentType", "PointConvertParamRPC.find",
        "PosBasicDataRPC.findPosItem", "StorehouseRPC.find", "PosBasicDataRPC.findItemSpec",
        "PolicyDataRPC.findPolicyPromotionWithoutDetail", "PolicyDataRPC.findDetailByPos",
        "PolicyDataRPC.findPolicyPresent", "PolicyDataRPC.findPolicyPresentOld",
        "PolicyDataRPC.findPolicyPromotionMoney", "PolicyDataRPC.findPolicyPromotionQuantity",
        "PolicyDataRPC.findPolicyDiscount", "PolicyDataRPC.findPolicyTimeslot",
        "PosBasicDataRPC.findAccountBank", "PointPolicyRPC.findPointPolicy",
        "PosBasicDataRPC.findStoreMatrix", "PosBasicDataRPC.findBranchResource",
        "PosBasicDataRPC.findEmployee", "PosMachineRPC.findByBranch",
        "MarketActionRPC.findMarketAction", "PosBasicDataRPC.findBranchItemGrade",
        "PointOrderRPC.findPointOrder", "PosBasicDataRPC.findSaleMode",
        "PosBasicDataRPC.findSaleModeItem", "PosBasicDataRPC.findSaleModeItemBranch",
        "PosBasicDataRPC.findManagementTemplate", "PosScreenRPC.findPosScreenBottom",
        "PointRuleRPC.findPointRule", "PosBasicDataRPC.findItemLabel",
        "DiscountCodeRPC.findDiscountCode", "PosItemPackageRPC.findPosItemPackages", "CustomizePackageRPC.find",
        "PosItemPolicyTemplateRPC.find",
        "CustomerRPC.findVipLevelOfflines",
        "PolicyDataRPC.findPolicyPackage", "LimitTimePolicyBarcodeRPC.findPos", "RetailReportFormatRPC.findReportFormat",
        "CustomerRPC.createCouponBarcodes", "KivCustomerRPC.getPosPersistenceParam",
        "BizJsonRPC.findBranchMatries", "BizJsonRPC.findBranchMatries"};
    std::vector<std::string> calls = Calls();
    // The size is asserted first because resize would fill a shorter list with empty strings.
    // After the cut just the leading calls are compared, so the calls of the key restore behind
    // them may change without breaking this check.
    ASSERT_GE(calls.size(), expected.size());
    calls.resize(expected.size());
    EXPECT_EQ(calls, expected);
    // Both sides are totals since the test began, so this must stand before another run. A remote
    // call without a pump would leave the cashier's window frozen while the download goes on.
    EXPECT_EQ(fakeHost.pumps, static_cast<int>(server.Journal().size()))
        << "the pump runs once after every remote call";

    // every set of the build has its store now: none warns that it was not handled
    for (const char *stored : {"商品规格", "包装盒", "套餐商品", "促销例外模板", "限时促销条码"}) {
        SCOPED_TRACE(stored);
        EXPECT_TRUE(Reported(std::string("正在下载") + stored));
        EXPECT_THAT(LogText(), Not(HasSubstr(std::string("同步数据项[") + stored + "]没有处理")));
    }
    for (const char *never : {"BizJsonRPC.findCustCouponActions", "PosBasicDataRPC.findBranchItem",
                              "PosSynchJsonRPC.findAssistScreenTemplate"})
        EXPECT_EQ(CallsOf(never), 0) << never;

    // the progress: the last text, and the step starts above 100 set back to 85
    ASSERT_FALSE(fakeHost.progress.empty());
    EXPECT_EQ(fakeHost.progress.front(), "20 正在下载基础资料...");
    EXPECT_EQ(fakeHost.progress.back(), "100 基础资料备份完毕");
    bool reset = false;
    // The positions run parallel to the progress lines, index by index, and last holds the
    // position of the line before. The loop starts at 1 because the first line has no predecessor.
    int last = fakeHost.positions.front();
    for (std::size_t i = 1; i < fakeHost.progress.size(); ++i) {
        const std::string &line = fakeHost.progress[i];
        // the pages report their own positions beside the run's
        if (line.find("批") != std::string::npos || line.find("备份商品项目") != std::string::npos
            || line.find("备份分店分类属性") != std::string::npos)
            continue;
        const int position = fakeHost.positions[i];
        // Only lines that start a step are checked, recognised by the text right after the number.
        // Such a line must be one above the previous position, for example 20 and then 21. When
        // the previous one was above 100, say 101, the counter was set back to 85 and the step
        // shows 86. The coupon numbers and a line at 100 are exempt, but they still update last.
        if (line.find(" 正在下载") != std::string::npos && line.find("云端券编号") == std::string::npos
            && position != 100) {
            if (last > 100) {
                EXPECT_EQ(position, 86) << line;
                reset = true;
            } else {
                EXPECT_EQ(position, last + 1) << line;
            }
        }
        last = position;
    }
    // Without this check the loop would also pass if no position ever went above 100, and the
    // setting back would stay untested.
    EXPECT_TRUE(reset) << "a full run passes 100 at least once";

    // the log row of a successful run
    EXPECT_EQ(SynchLogRows(), 1);
    std::string direction, summary, ip, user;
    int status = 0;
    Session() << "SELECT synch_log_direction, synch_log_summary, synch_log_ip, synch_log_user, "
                 "synch_log_status FROM synch_log",
        soci::into(direction), soci::into(summary), soci::into(ip), soci::into(user),
        soci::into(status);
    EXPECT_EQ(direction, "FIREBIRD");
    EXPECT_EQ(summary, "本地分店基础资料下载");
    EXPECT_EQ(ip, "Localhost");
    EXPECT_EQ(user, "SYSTEM");
    EXPECT_NE(status, 0);
    localdb::TLocalSynchLogService log(pool.get());
    // The row must be found again under the same book, branch and machine, and its date must equal
    // the host's clock exactly. That works because the fake clock gives the same moment during the
    // run and here.
    EXPECT_EQ(log.FindLastDownloadDate(kBook, 3, "MAC1"), fakeHost.clock.Now());

    // the data, read back
    EXPECT_EQ(Rows("system_book"), 1);
    EXPECT_EQ(Rows("branch"), 1);
    EXPECT_EQ(Rows("pos_item"), 30);
    EXPECT_EQ(Rows("store_matrix"), 30);
    EXPECT_EQ(Rows("ticket_store"), 1000) << "an empty number store gets 1,000 numbers";
    EXPECT_EQ(Rows("retail_report"), 1) << "only the till's own formats are stored";
    std::string content;
    // The cast gives the driver a plain string to read. Its limit of 200 characters is ample for
    // the six of "<fr3/>"; a test with a longer format would have to raise it.
    Session() << "SELECT CAST(report_content AS VARCHAR(200)) FROM retail_report", soci::into(content);
    EXPECT_EQ(content, "<fr3/>");
    EXPECT_EQ(fakeHost.negativeStockMode, 1);
    EXPECT_EQ(fakeHost.branchDrops, 2)
        << "the stored branches are read again, and once more after their extension fields";

    // caches: a to i after the run; the key restore ran (no shift, no sequence: no call)
    ASSERT_FALSE(fakeHost.marks.empty());
    EXPECT_EQ(fakeHost.marks.back(), synch::TCachedAnswers::UpToI);
    EXPECT_THAT(LogText(), HasSubstr("无需恢复最新班次数据完成"));
    EXPECT_THAT(LogText(), Not(HasSubstr("<fr3/>"))) << "no record contents in the log";

    // a second run: the number store is full, the unchanged format is not fetched again
    server.Tenant(kBook).SetDataSet("branchMatrix",
                                    {{"systemBookCode", kBook}, {"branchNum", 3}, {"negativeStockDisableLogin", false}});
    // The count is taken before the run because the reader has already been called by the first
    // one. The coupon call is expected once in total, which means not at all in this second run.
    const int urls = urlCalls;
    ASSERT_EQ(Run(), "");
    EXPECT_EQ(CallsOf("CustomerRPC.createCouponBarcodes"), 1);
    EXPECT_EQ(Rows("ticket_store"), 1000);
    EXPECT_EQ(urlCalls, urls) << "an unchanged format list is not fetched again";
    EXPECT_EQ(fakeHost.negativeStockMode, 2);
    EXPECT_EQ(SynchLogRows(), 2);
}

// Here the normal routes are used for two of the sets that the first test replaces with recorders,
// so the rows prove the way from the wire into the tables.
TEST_F(DownloadBaseDataTest, TheEmployeesAndTheBusinessScopesOfTheDownloadAreStored)
{
    fakecenter::TenantState &tenant = server.Tenant(kBook);
    tenant.SetDataSet("employees",
                      json::array({{{"systemBookCode", kBook}, {"branchNum", 3}, {"employeeNum", 1},
                                    {"employeeCode", "E1"}, {"employeeName", "导购"}, {"employeeKind", "销售员"},
                                    {"employeeActived", true}}}));
    // The template number is 2^32 + 2 and so does not fit into 32 bits; cut down to them it would
    // be 2. The detail repeats the number because it refers to its template by it, and the details
    // come wrapped in an object with a list member.
    tenant.SetDataSet(
        "managementTemplates",
        json::array({{{"managementTemplateNum", 4294967298LL}, {"systemBookCode", kBook}, {"managementTemplateName", "范围"},
                      {"managementTemplateDetails",
                       {{"list", json::array({{{"itemNum", 5}, {"managementTemplateNum", 4294967298LL}}})}}}}}));
    ASSERT_EQ(Run(), "");
    EXPECT_EQ(Rows("employee"), 1);
    EXPECT_EQ(Rows("management_template"), 1);
    EXPECT_EQ(Rows("management_template_detail"), 1);
    for (const char *stored : {"人员资料", "商品经营范围"})
        EXPECT_THAT(LogText(), Not(HasSubstr(std::string("同步数据项[") + stored + "]没有处理"))) << stored;
}

// A downloaded user without a branch is refused alone, with a warning naming it; the branch's
// other users are stored.
TEST_F(DownloadBaseDataTest, AUserWithoutABranchIsRefusedAloneAndTheOthersAreStored)
{
    // User 8 has no branchNum field at all and stands between two complete users. A store that
    // stopped at the bad one would save 6 and lose 9, so the count of two shows that the rest of
    // the list was handled.
    server.Tenant(kBook).SetDataSet(
        "appUsers", json::array({{{"appUserNum", 6}, {"systemBookCode", kBook}, {"appUserCode", "c6"},
                                  {"appUserName", "收银六"}, {"branchNum", 3}},
                                 {{"appUserNum", 8}, {"systemBookCode", kBook}, {"appUserCode", "c8"},
                                  {"appUserName", "无分店"}},
                                 {{"appUserNum", 9}, {"systemBookCode", kBook}, {"appUserCode", "c9"},
                                  {"appUserName", "收银九"}, {"branchNum", 3}}}));
    ASSERT_EQ(Run(), "");
    EXPECT_EQ(Rows("app_user WHERE app_user_num IN (6, 9)"), 2);
    EXPECT_EQ(Rows("app_user WHERE app_user_num = 8"), 0);
    EXPECT_THAT(LogText(), HasSubstr("下载的用户[8 c8]没有所属分店(branchNum)，未保存该用户"));
    // The refusal of one user is a warning about that record; the set as a whole must not be
    // logged as failed.
    EXPECT_THAT(LogText(), Not(HasSubstr("下载备份：分店用户;发生错误")));
}

// Three degrees of failure in one test: one failed set, which the run survives; several, which
// make it give up; and the mandatory first set, which stops it at once. The row count stays at one
// from the first run to the end, so it shows that the later runs wrote nothing to the synch log.
TEST_F(DownloadBaseDataTest, FailuresAreCountedAndTooManyGiveTheRunUp)
{
    using K = fakecenter::TenantFault::Kind;
    // a failing branch download skips the branch groups and the users, and the run goes on
    server.PlanFault("BranchRPC.query", {K::ErrorWithCode, 3, "门店出错"});
    ASSERT_EQ(Run(), "");
    EXPECT_EQ(CallsOf("PosBasicDataRPC.findBranchGroup"), 0);
    EXPECT_EQ(CallsOf("AppUserRPC.findAppUser"), 0);
    // The users' step is still announced although its call is left out, so progress text alone
    // does not prove that a set was fetched.
    EXPECT_TRUE(Reported("正在下载分店用户"));
    EXPECT_THAT(LogText(), HasSubstr("下载备份：分店;发生错误 "));
    EXPECT_EQ(SynchLogRows(), 1) << "one failure does not fail the run";

    // three failed sets: the next step fails its check, the loop ends, the run is given up
    for (const char *method : {"PosBasicDataRPC.findBranchRegion", "PrivilegeResourceRPC.find",
                               "PosBasicDataRPC.findSystemRole"})
        server.PlanFault(method, {K::Http500});
    // The marks are cleared so that the comparison below covers this run alone: even a run that is
    // given up marks the caches, and does so exactly once.
    fakeHost.marks.clear();
    const int coupons = CallsOf("CustomerRPC.createCouponBarcodes");
    EXPECT_EQ(Run(), "数据下载失败，请重试！");
    EXPECT_THAT(LogText(), HasSubstr("下载备份：分店用户;发生错误 数据下载失败，请重试！"));
    EXPECT_THAT(LogText(), HasSubstr("下载备份：云端券编号;发生错误 数据下载失败，请重试！"));
    EXPECT_EQ(CallsOf("PosBasicDataRPC.findBookResource"), 1) << "the loop ended after four";
    EXPECT_EQ(CallsOf("CustomerRPC.createCouponBarcodes"), coupons);
    EXPECT_EQ(SynchLogRows(), 1) << "a given-up run writes no row";
    EXPECT_EQ(fakeHost.marks, std::vector<synch::TCachedAnswers>{synch::TCachedAnswers::UpToI});
    EXPECT_THAT(LogText(), HasSubstr("开始同步下载最新班次数据"));

    // the tenant set is mandatory: its failure raises in the cashier's words
    struct Case
    {
        const char *message;
        const char *raised;
    };
    // The first two messages are recognised and replaced by advice for the cashier. The third is
    // not, and comes through behind the error code, as "3 : 别的错误". The fault is planned again in
    // each pass, since each pass makes its own run.
    for (const Case &c : {Case{"Stream read error", "客户端版本过低, 请更新客户端版本"},
                          Case{"Out of memory", "发生内存溢出，请重新启动系统"},
                          Case{"别的错误", "3 : 别的错误"}}) {
        SCOPED_TRACE(c.message);
        fakeHost.marks.clear();
        server.PlanFault("PosBasicDataRPC.readSystemBook", {K::ErrorWithCode, 3, c.message});
        EXPECT_THAT(Run(), HasSubstr(c.raised));
        EXPECT_EQ(fakeHost.marks, std::vector<synch::TCachedAnswers>{synch::TCachedAnswers::UpToI});
    }
    EXPECT_EQ(SynchLogRows(), 1);
}

// The runs build on each other: whether the package is asked for depends on an earlier successful
// download in the same database, so the order of the first three runs must not be changed.
TEST_F(DownloadBaseDataTest, TheTenantVariantsAndTheSetsThatAreOffChooseWhatIsFetched)
{
    // the named book resources of the listed tenants
    fakeHost.lists.Set(config::tenantlist::NamedBookResourceTenants, {kBook});
    fakeHost.lists.Set(config::tenantlist::PackageTenants, {kBook});
    ASSERT_EQ(Run(true), "");
    EXPECT_EQ(CallsOf("PosBasicDataRPC.findBookResource"), 0);
    // The list is compared as the JSON text that was sent, so both the names and their order are
    // fixed here.
    EXPECT_THAT(LastParams("PosBasicDataRPC.findBookResourceByName"),
                HasSubstr(R"(["消费券参数","NIMBUSPOS单据报表","积分兑换物","零售支付方式参数","POS单据报表"])"));
    EXPECT_EQ(CallsOf("PosBasicDataRPC.findSynchLogOssUrl"), 0) << "no download before: no package";
    ASSERT_EQ(Run(false), "");
    EXPECT_EQ(CallsOf("PosBasicDataRPC.findSynchLogOssUrl"), 0) << "the data-sync screen's run never";
    ASSERT_EQ(Run(true), "");
    // Of the three runs so far this is the first that is both the first of the day and preceded by
    // a recorded download. No package is on offer, so the run falls back to the single sets, and
    // findPosItem reaches three calls, one per run.
    EXPECT_EQ(CallsOf("PosBasicDataRPC.findSynchLogOssUrl"), 1) << "the first of the day asks";
    EXPECT_EQ(CallsOf("PosBasicDataRPC.findPosItem"), 3) << "and without a package the sets come one by one";

    // the coupon-sale actions only for the fruit shops
    EXPECT_EQ(CallsOf("BizJsonRPC.findCustCouponActions"), 0);
    // The system type is read from the till's settings on the host, so changing it between two
    // runs is enough to switch the set on; no data set has to be added.
    fakeHost.till.PosSystemType = "水果";
    ASSERT_EQ(Run(), "");
    EXPECT_EQ(CallsOf("BizJsonRPC.findCustCouponActions"), 1);
    EXPECT_THAT(LogText(), Not(HasSubstr("同步数据项[售券活动]没有处理")));

    // a format that does not arrive keeps the stored ones
    formatText.clear();
    server.Tenant(kBook).SetDataSet(
        "reportFormats",
        json::array({{{"systemBookCode", kBook}, {"reportName", "小票B"}, {"reportType", "SALES"},
                      {"reportVersion", "IREPORT"}, {"reportOssUrl", "https://oss.example/a.fr3"}}}));
    ASSERT_EQ(Run(), "");
    std::string name;
    Session() << "SELECT report_name FROM retail_report", soci::into(name);
    EXPECT_EQ(name, "小票A");
    EXPECT_THAT(LogText(), HasSubstr("下载备份：销售小票;发生错误 "));
}

// The pump runs during remote calls and can deliver a click that starts the download again. The
// test plays that click by calling the engine from the pump.
TEST_F(DownloadBaseDataTest, ARunIsNotReEnteredFromTheMessagePump)
{
    auto engine = Engine();
    int refused = 0;
    // The call is tried until it has been refused once; later pumps return at once, so the outer
    // run can finish. Just std::logic_error counts as a refusal, and another exception would
    // surface in the outer run.
    fakeHost.onPump = [&] {
        if (refused)
            return;
        try {
            engine.DownloadBaseData(false);
        } catch (const std::logic_error &) {
            ++refused;
        }
    };
    engine.DownloadBaseData(false);
    // The callback holds references to the local engine and counter, while the fake host belongs
    // to the fixture and lives longer. Clearing it keeps the next run and the teardown from
    // calling into it.
    fakeHost.onPump = nullptr;
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(SynchLogRows(), 1) << "the refused call changed nothing";
    EXPECT_NO_THROW(engine.DownloadBaseData(false)) << "a finished run can be followed by another";
}

// A till whose Config.xml names no member centre (the program then gives the engine no member
// client) stores every set and ends without an error: the member centre's sets are not asked
// for, and one INFO line says so.
TEST_F(DownloadBaseDataTest, ATillWithoutAMemberCentreFinishesItsDownload)
{
    // The fifth client is the member centre's, here null; the test with the shell's host passes
    // member.get() in that place. The clients are given by position, so a new one added in between
    // moves the meaning of the nulls.
    synch::TLocalRetailDataProcess engine(
        fakeHost, {retail.get(), synchClient.get(), nullptr, nullptr, nullptr, biz.get(), urlText, nullptr, nullptr, {}});
    EXPECT_NO_THROW(engine.DownloadBaseData(false));
    EXPECT_EQ(SynchLogRows(), 1) << "the run is recorded as a success";
    EXPECT_EQ(fakeHost.progress.back(), "100 基础资料备份完毕");
    for (const char *method : {"CouponTypeRPC.download", "CustomerRPC.findVipLevelOfflines",
                               "CustomerRPC.createCouponBarcodes", "KivCustomerRPC.getPosPersistenceParam"})
        EXPECT_EQ(CallsOf(method), 0) << method;
    EXPECT_GE(CallsOf("BizJsonRPC.findBranchMatries"), 1) << "the steps after the member centre's still run";
    const std::string log = LogText();
    const std::string skipped = "未配置会员中心，跳过会员中心数据下载";
    // The second search starts one character behind the first hit, so finding nothing proves that
    // the line was written once.
    const auto first = log.find(skipped);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(skipped, first + 1), std::string::npos) << "one line";
    // Searching backwards for the line break gives the start of the line that holds the message.
    // If it is the first line, rfind returns npos and adding 1 wraps to 0, which is again the
    // right start. The level has to stand within the first 40 characters.
    EXPECT_THAT(log.substr(log.rfind('\n', first) + 1, 40), HasSubstr("INFO"));
    EXPECT_THAT(log, Not(HasSubstr("发生错误")));
}

// A market action the centre adds is seen right after the next download: a download drops every
// parameter list the till had cached, the market actions among them.
TEST_F(DownloadBaseDataTest, ADownloadDropsEveryParameterCacheSoANewMarketActionIsSeen)
{
    params::TScopedSession scoped(app.Session());
    services::ICacheContext &cache = app.Session().Cache();
    // The loader runs when the key is not in the cache, so this lambda tells whether a list came
    // from the cache or was read from the database. Calling it also fills the cache again, which
    // matters for the order of the checks below.
    const auto marketActions = [&] {
        return params::cache::GetList<model::TMarketActionArray>(cache, params::cachekey::MarketActions, [] {
            return localdb::NewLocalService<services::ITicketSendService>()->FindEffectMarketAction(kBook, 3);
        });
    };
    ASSERT_EQ(Run(), "");
    // This first call leaves an empty list in the cache. Without it there would be no stale answer
    // for the download to drop.
    ASSERT_EQ(marketActions()->Count(), 0);
    // The other keys get a placeholder so that there is something to drop under each. The element
    // type does not matter, because these entries are just tested for presence. The market actions
    // are left out, as their real list is already cached.
    for (const std::string &key : params::cachekey::AllParamCacheKeys())
        if (key != params::cachekey::MarketActions)
            cache.AddCache(key, std::make_unique<model::TMarketActionArray>(), -1, -1);

    // One far date serves as creation, start and end, so the action does not expire as the years
    // pass. The time is in milliseconds since 1970 and falls at the start of 2100 in UTC.
    const json farDate = {{"javaClass", "java.util.Date"}, {"time", 4102444800000LL}};
    server.Tenant(kBook).SetDataSet(
        "marketActions",
        json::array({{{"actionId", "MA-NEW"}, {"systemBookCode", kBook}, {"branchNum", 3},
                      {"actionName", "新活动"}, {"actionCreateTime", farDate}, {"actionCreator", "王"},
                      {"actionType", "消费"}, {"actionDateFrom", farDate}, {"actionDateTo", farDate},
                      {"actionState", {{"stateCode", 3}, {"stateName", "已审核"}}}}}));
    EXPECT_EQ(marketActions()->Count(), 0) << "until the download, the cached list answers";
    ASSERT_EQ(Run(), "");
    // This loop has to come before the next marketActions() call, which would put its own key back
    // into the cache.
    for (const std::string &key : params::cachekey::AllParamCacheKeys())
        EXPECT_EQ(cache.GetCache(key), nullptr) << key;
    const auto after = marketActions();
    ASSERT_EQ(after->Count(), 1);
    EXPECT_EQ(after->GetItems(0)->ActionId, "MA-NEW");
}

// This test uses the shell's own sync host instead of the fake one, because the subject is the
// link between a finished download and the branch record the running till holds in memory.
TEST_F(DownloadBaseDataTest, TheTillsBranchRecordIsReadAgainAfterADownloadWithoutARestart)
{
    // The started till over the same database: the shell's host and its session's cached lists.
    synchtest::StartedTill started;
    shell::TAppContext &context = started.context;
    shell::TShellStartupSteps &steps = started.steps;
    testsupport::ScriptedPrompt prompt;
    params::TLocalFirstOrgFactory org;
    params::TCachedLists lists(context.CacheContext(), org, prompt, kBook, 3);
    // The session keeps a bare pointer to a local object, so it must be taken back before lists is
    // destroyed.
    context.Session().Lists = &lists;
    // The program's start tells the branch store which branch is the till's own.
    localdb::SetTillBranchNum(3);
    // The clean-up sits in a destructor so that it also runs when an ASSERT leaves the test early.
    // It is declared after lists and started, and locals are destroyed in reverse order, so both
    // still exist when it runs. The branch number is set back because it is global to the process
    // and would reach later tests.
    struct Detach
    {
        shell::TAppContext &context;
        ~Detach()
        {
            context.Session().Lists = nullptr;
            localdb::SetTillBranchNum(0);
        }
    } detach{context};

    // The shared pointer is kept across the download on purpose: it stands for a window that still
    // shows the old record while the new one is loaded.
    const std::shared_ptr<model::TBranch> before = lists.GetCurrentBranch();
    ASSERT_TRUE(before);
    EXPECT_EQ(before->BranchName, "三店");
    ASSERT_NE(lists.FindCacheBranch(kBook, 3), nullptr);
    EXPECT_FALSE(lists.FindCacheBranch(kBook, 3)->EnableElectronicTicket);

    // The tenant renames the branch and turns its electronic ticket on.
    fakecenter::TenantState &tenant = server.Tenant(kBook);
    // The name and the ticket switch travel in different sets, the branch list near the start of
    // the run and the branch matrix near its end. A till that read its record again just after the
    // first would show the new name with the old switch.
    tenant.SetDataSet("branchs",
                      json::array({{{"systemBookCode", kBook},
                                    {"branchNum", 3},
                                    {"branchCode", "B3"},
                                    {"branchName", "三号店"},
                                    {"branchActived", true}}}));
    tenant.SetDataSet(
        "branchMatrix",
        {{"systemBookCode", kBook}, {"branchNum", 3}, {"enableElectronicTicket", true}});
    const std::unique_ptr<synch::ISyncHost> shellHost = shell::MakeShellSyncHost(steps, context);
    // the sync login and the server check name the companion programs this till has not
    EXPECT_EQ(shellHost->Till().SynchVersion, "9.9.9.9");
    EXPECT_EQ(shellHost->Till().FirebirdVersion, "9.9.9.9");
    synch::TLocalRetailDataProcess engine(*shellHost,
                                          {retail.get(),
                                           synchClient.get(),
                                           nullptr,
                                           nullptr,
                                           member.get(),
                                           biz.get(),
                                           urlText,
                                           nullptr,
                                           nullptr,
                                           {}});
    engine.DownloadBaseData(false);
    // The same lists object is asked again, without rebuilding it, so the new values can come just
    // from the download having made it drop its records.
    const std::shared_ptr<model::TBranch> after = lists.GetCurrentBranch();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->BranchName, "三号店");
    EXPECT_TRUE(after->EnableElectronicTicket);
    EXPECT_EQ(before->BranchName, "三店")
        << "a record handed out before is not changed under its holder";
    EXPECT_FALSE(before->EnableElectronicTicket);
    // The cached branch is looked up anew and not kept as a pointer from before the download,
    // because the list it pointed into may have been replaced.
    const model::TBranch *cached = lists.FindCacheBranch(kBook, 3);
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->BranchName, "三号店");
    EXPECT_TRUE(cached->EnableElectronicTicket);
}

} // namespace

namespace {

// Two sets that write under different conditions: the boxes are written when their list has
// changed, the actions when the till is a fruit shop's.
TEST_F(DownloadBaseDataTest, PackagingBoxesAreStoredOnceAndCouponSaleActionsForFruitShops)
{
    fakecenter::TenantState &tenant = server.Tenant(kBook);
    tenant.SetDataSet("posItemPackages",
                      json::array({{{"posItemPackageNum", 1}, {"systemBookCode", kBook},
                                    {"posItemPackageName", "礼盒"}, {"posItemPackageWeight", 0.5}},
                                   {{"posItemPackageNum", 2}, {"systemBookCode", kBook},
                                    {"posItemPackageName", "纸箱"}}}));
    ASSERT_EQ(Run(), "");
    EXPECT_EQ(Rows("pos_item_package"), 2);
    EXPECT_TRUE(Reported("正在备份包装盒"));
    EXPECT_THAT(LogText(), HasSubstr("开始保存包装盒2"));
    EXPECT_THAT(LogText(), Not(HasSubstr("同步数据项[包装盒]没有处理")));

    // the same boxes again: the digest says unchanged and nothing is written
    Session() << "DELETE FROM pos_item_package WHERE pos_item_package_num = 2";
    ASSERT_EQ(Run(), "");
    EXPECT_EQ(Rows("pos_item_package"), 1) << "an unchanged digest writes nothing";

    // a changed list replaces the stored boxes
    tenant.SetDataSet("posItemPackages",
                      json::array({{{"posItemPackageNum", 3}, {"systemBookCode", kBook},
                                    {"posItemPackageName", "袋"}}}));
    ASSERT_EQ(Run(), "");
    // One row alone could still be the old box 1, so the query below asks for number 3 by name.
    EXPECT_EQ(Rows("pos_item_package"), 1);
    int three = 0;
    Session() << "SELECT COUNT(*) FROM pos_item_package WHERE pos_item_package_num = 3", soci::into(three);
    EXPECT_EQ(three, 1);

    // the coupon-sale actions of a fruit shop
    EXPECT_EQ(Rows("cust_coupon_action"), 0);
    // The action is on offer before the first of the two runs, so the empty table after that run
    // shows that the till's type kept it out and not a lack of data.
    tenant.SetDataSet("custCouponActions",
                      json::array({{{"actionId", 41}, {"systemBookCode", kBook}, {"actionName", "满百送券"},
                                    {"actionCreator", "admin"},
                                    {"actionCreateTime", {{"javaClass", "java.util.Date"}, {"time", 1704038400000}}},
                                    {"state", {{"stateCode", 3}, {"stateName", "已审核"}}}}}));
    ASSERT_EQ(Run(), "");
    EXPECT_EQ(CallsOf("BizJsonRPC.findCustCouponActions"), 0) << "asked of fruit shops only";
    EXPECT_EQ(Rows("cust_coupon_action"), 0);
    fakeHost.till.PosSystemType = "水果";
    ASSERT_EQ(Run(), "");
    EXPECT_EQ(CallsOf("BizJsonRPC.findCustCouponActions"), 1);
    EXPECT_EQ(Rows("cust_coupon_action"), 1);
    EXPECT_TRUE(Reported("正在备份售券活动"));
}

} // namespace

namespace {

// The specifications are merged: a download adds or replaces the rows it names and leaves the
// others. This differs from the boxes above and the customised packages below, where what is not
// sent is removed.
TEST_F(DownloadBaseDataTest, ItemSpecificationsAreStoredAndReplacedByTheirKeys)
{
    fakecenter::TenantState &tenant = server.Tenant(kBook);
    tenant.SetDataSet("itemSpecs", json::array({{{"itemNum", 1}, {"itemSpecNum", "500ML"}, {"itemGradeNum", 0}},
                                                {{"itemNum", 2}, {"itemSpecNum", "1L"}, {"itemGradeNum", 0}}}));
    ASSERT_EQ(Run(), "");
    EXPECT_EQ(Rows("item_spec"), 2);
    EXPECT_TRUE(Reported("正在备份商品规格"));
    EXPECT_THAT(LogText(), Not(HasSubstr("同步数据项[商品规格]没有处理")));

    // the same keys again and one more: the stored rows are replaced, not doubled
    tenant.SetDataSet("itemSpecs", json::array({{{"itemNum", 1}, {"itemSpecNum", "500ML"}, {"itemGradeNum", 7}},
                                                {{"itemNum", 3}, {"itemSpecNum", "2L"}, {"itemGradeNum", 0}}}));
    ASSERT_EQ(Run(), "");
    // Item 1 is replaced, item 2 was not sent and stays, item 3 is new: three rows. Plain
    // inserting would have given four or failed on the key, and a full replace would have left
    // two.
    EXPECT_EQ(Rows("item_spec"), 3);
    int grade = 0;
    Session() << "SELECT item_grade_num FROM item_spec WHERE item_num = 1", soci::into(grade);
    EXPECT_EQ(grade, 7);

    // a row the table cannot take fails the whole list: the stored rows stay, the batch is dumped
    model::TItemSpecArray bad;
    // The good row comes first on purpose. It would change the grade of item 2 from 0 to 9, and
    // the row after it, with 300 characters, makes the save fail. Reading 0 afterwards proves that
    // the change already made was taken back.
    model::TItemSpec *changed = bad.Add();
    changed->ItemNum = 2;
    changed->ItemSpecNum = "1L";
    changed->ItemGradeNum = 9;
    model::TItemSpec *tooLong = bad.Add();
    tooLong->ItemNum = 4;
    tooLong->ItemSpecNum = std::string(300, 'x');
    EXPECT_ANY_THROW(localdb::TLocalPOSItemService().SynchronizeItemSpecs(&bad));
    EXPECT_EQ(Rows("item_spec"), 3);
    Session() << "SELECT item_grade_num FROM item_spec WHERE item_num = 2", soci::into(grade);
    EXPECT_EQ(grade, 0);
    EXPECT_TRUE(std::filesystem::exists(localdb::DumpFolder() / "Item_Spec.SQL"));
}

} // namespace

namespace {

// The stored packages are replaced as a whole across three tables, so the counts of packages,
// groups and details have to move together.
TEST_F(DownloadBaseDataTest, CustomisedPackagesReplaceTheStoredOnesWhole)
{
    const auto listObject = [](json items) {
        return json{{"javaClass", "java.util.ArrayList"}, {"list", std::move(items)}};
    };
    // Builds a package with the given number of groups, one detail in each, for items 11, 12 and
    // so on. The group and detail numbers start at 1 in every package, so CP1 and CP2 both have a
    // group 1, and the stored rows stay apart by their package.
    const auto package = [&](const char *no, int groups) {
        json list = json::array();
        for (int g = 1; g <= groups; ++g)
            list.push_back({{"groupNum", g},
                            {"systemBookCode", kBook},
                            {"groupName", "组" + std::to_string(g)},
                            {"groupDetailList",
                             listObject({{{"detailNum", 1}, {"systemBookCode", kBook}, {"itemNum", 10 + g}}})}});
        return json{{"customizePackageNo", no},
                    {"systemBookCode", kBook},
                    {"customizePackageName", std::string("套餐") + no},
                    {"groupList", listObject(list)}};
    };
    fakecenter::TenantState &tenant = server.Tenant(kBook);
    // CP1 brings two groups and CP2 one, which gives 2 packages, 3 groups and 3 details.
    tenant.SetDataSet("customizePackages", json::array({package("CP1", 2), package("CP2", 1)}));
    ASSERT_EQ(Run(), "");
    EXPECT_EQ(Rows("customize_package"), 2);
    EXPECT_EQ(Rows("customize_package_group"), 3);
    EXPECT_EQ(Rows("customize_package_group_detail"), 3);
    EXPECT_TRUE(Reported("正在备份套餐商品"));
    EXPECT_THAT(LogText(), Not(HasSubstr("同步数据项[套餐商品]没有处理")));

    // the next download holds one package: the other goes with its groups and rows
    tenant.SetDataSet("customizePackages", json::array({package("CP2", 1)}));
    ASSERT_EQ(Run(), "");
    EXPECT_EQ(Rows("customize_package"), 1);
    EXPECT_EQ(Rows("customize_package_group"), 1);
    EXPECT_EQ(Rows("customize_package_group_detail"), 1);

    // nothing given changes nothing; an empty list deletes every package
    localdb::TLocalPOSItemService items;
    // Null and empty mean different things to this method. Null stands for no answer and leaves
    // the table alone, while an empty list is an answer and clears it. A caller that turns one
    // into the other would delete the till's packages or keep outdated ones.
    items.SaveOrUpdateCustomizePackages(nullptr);
    EXPECT_EQ(Rows("customize_package"), 1);
    model::TCustomizePackageArray none;
    items.SaveOrUpdateCustomizePackages(&none);
    EXPECT_EQ(Rows("customize_package"), 0);
    EXPECT_EQ(Rows("customize_package_group_detail"), 0);
}

} // namespace

namespace {

// Builds a date as it travels on the wire, in milliseconds, from a readable local time. The
// expected values below use the same conversion with the same flag, so both sides agree in
// whatever time zone the test runs.
json JavaDate(const char *text)
{
    const core::TDateTime local = core::FixedClock(text).Now();
    return {{"javaClass", "java.util.Date"}, {"time", core::DateTimeToUnixMillis(local, true)}};
}

// The question to the server depends on what is already stored, so the two runs ask from different
// moments. The second half leaves the download and queries the stored rows directly.
TEST_F(DownloadBaseDataTest, LimitedTimeBarcodesAreAskedSinceTheirMarkAndInEffectByTheMoment)
{
    fakecenter::TenantState &tenant = server.Tenant(kBook);
    // LP2 is valid by its dates at all the moments tried below but is voided, so it must never be
    // counted. It also has the later edit time of the two.
    tenant.SetDataSet("limitPolicyBarcodes",
                      json::array({{{"barcode", "LP1"}, {"itemNum", 1}, {"barcodeState", "IN_EFFECT"},
                                    {"dateFrom", JavaDate("2024-03-01 08:00:00")},
                                    {"dateTo", JavaDate("2024-03-03 00:00:00")},
                                    {"lastEditTime", JavaDate("2024-02-20 10:00:00")}},
                                   {{"barcode", "LP2"}, {"itemNum", 2}, {"barcodeState", "VOIDED"},
                                    {"dateFrom", JavaDate("2024-02-01 00:00:00")},
                                    {"dateTo", JavaDate("2024-12-31 00:00:00")},
                                    {"lastEditTime", JavaDate("2024-02-21 10:00:00")}}}));
    ASSERT_EQ(Run(), "");
    EXPECT_EQ(Rows("limit_policy_barcode"), 2);
    EXPECT_TRUE(Reported("正在备份限时促销条码"));
    // a fresh till asks for the last 30 days
    EXPECT_THAT(LastParams("LimitTimePolicyBarcodeRPC.findPos"),
                HasSubstr(std::to_string(core::DateTimeToUnixMillis(core::FixedClock("2024-01-31 09:00:00").Now(), true))));
    ASSERT_EQ(Run(), "");
    // The newest edit is that of the voided LP2, one day after LP1's. The mark is therefore taken
    // over the stored codes in any state; taken over the valid ones it would ask from 2024-02-20.
    EXPECT_THAT(LastParams("LimitTimePolicyBarcodeRPC.findPos"),
                HasSubstr(std::to_string(core::DateTimeToUnixMillis(core::FixedClock("2024-02-21 10:00:00").Now(), true))))
        << "then since the newest stored edit";
    EXPECT_EQ(Rows("limit_policy_barcode"), 2) << "saved again by their codes";

    // in effect from the first moment to the last, compared with the time itself
    localdb::TLimitPolicyBarcodeFBDao dao(Session(), "Firebird");
    // LP1 runs from 08:00 on 1 March to midnight at the start of 3 March. A comparison by calendar
    // day would count it already at 07:59 on the first and still one second into the third; both
    // must give 0.
    const std::pair<const char *, int> moments[] = {
        {"2024-03-01 07:59:00", 0},
        {"2024-03-01 08:00:00", 1},
        {"2024-03-02 23:59:00", 1},
        {"2024-03-03 00:00:01", 0},
    };
    for (const auto &[moment, count] : moments)
        EXPECT_EQ(dao.FindValid(core::FixedClock(moment).Now())->Count(), count) << moment;
}

} // namespace

namespace {

// The download merges templates but replaces the details within each template it brings. The
// service method called at the end goes further and removes the templates it is not given.
TEST_F(DownloadBaseDataTest, ExceptionTemplatesAreMergedWithTheirDetails)
{
    // Both versions of T1 carry the same update time, so the changed one has to be stored without
    // appearing newer. The details are numbered from 1 within each template.
    const auto tpl = [](const char *no, const char *name, int details) {
        json rows = json::array();
        for (int d = 1; d <= details; ++d)
            rows.push_back({{"templateDetailNum", d}, {"systemBookCode", kBook}, {"itemNum", d}});
        return json{{"templateNo", no},
                    {"systemBookCode", kBook},
                    {"templateName", name},
                    {"templateUpdateTime", JavaDate("2024-02-10 10:00:00")},
                    {"details", {{"javaClass", "java.util.ArrayList"}, {"list", rows}}}};
    };
    fakecenter::TenantState &tenant = server.Tenant(kBook);
    tenant.SetDataSet("itemPolicyTemplates", json::array({tpl("T1", "例外一", 2), tpl("T2", "例外二", 1)}));
    ASSERT_EQ(Run(), "");
    EXPECT_EQ(Rows("item_policy_template"), 2);
    EXPECT_EQ(Rows("item_policy_template_detail"), 3);
    EXPECT_TRUE(Reported("正在备份促销例外模板"));

    // a changed template replaces its details; the one not sent stays
    tenant.SetDataSet("itemPolicyTemplates", json::array({tpl("T1", "例外一改", 1)}));
    ASSERT_EQ(Run(), "");
    EXPECT_EQ(Rows("item_policy_template"), 2);
    // T1 falls from two details to one and T2 keeps its one, so two remain. If the details were
    // merged as well, T1's second would survive and the count would be 3.
    EXPECT_EQ(Rows("item_policy_template_detail"), 2);
    std::string name;
    Session() << "SELECT template_name FROM item_policy_template WHERE template_no = 'T1'", soci::into(name);
    EXPECT_EQ(name, "例外一改");

    // the whole replace the service also offers: exactly the given templates stay
    auto replacing = localdb::TLocalPOSItemService().FindItemPolicyTemplate(kBook);
    ASSERT_EQ(replacing->Count(), 2);
    model::TItemPolicyTemplateArray one;
    // The item is cloned because the list it comes from still holds its own; adding the same
    // object to both would leave two lists answering for it.
    one.Add(model::CloneOf(*replacing->GetItems(1)));
    localdb::TLocalPOSItemService().SaveOrUpdateItemPolicyTemplates(&one);
    EXPECT_EQ(Rows("item_policy_template"), 1);
    localdb::TLocalPOSItemService().SaveOrUpdateItemPolicyTemplates(nullptr);
    EXPECT_EQ(Rows("item_policy_template"), 1) << "none given changes nothing";
}

} // namespace

namespace {

// The tenant's rewards over the wire into the till's database: one sent without its item count is
// stored with the column's default of one item, one that names its count keeps it.
TEST_F(DownloadBaseDataTest, ARewardSentWithoutItsItemCountIsStoredWithOneItem)
{
    fakecenter::TenantState &tenant = server.Tenant(kBook);
    // MJ1 lacks the count field altogether, which is not the same as sending 0. The missing value
    // must not be written as zero or null, so that the column's default of 1 applies.
    tenant.SetDataSet("policyPromotionMoneys",
                      json::array({{{"promotionMoneyNo", "MJ1"}, {"systemBookCode", kBook}, {"promotionMoneyBillMoney", 100}},
                                   {{"promotionMoneyNo", "MJ2"}, {"systemBookCode", kBook}, {"promotionItemCount", 3}}}));
    ASSERT_EQ(Run(), "");
    const std::pair<const char *, int> stored[] = {{"MJ1", 1}, {"MJ2", 3}};
    for (const auto &[no, count] : stored) {
        // The start value of -1 matches neither expected count, so a query that finds no row
        // cannot pass for a stored value.
        int column = -1;
        Session() << "SELECT promotion_item_count FROM policy_promotion_money WHERE promotion_money_no = :no",
            soci::use(std::string(no)), soci::into(column);
        EXPECT_EQ(column, count) << no;
    }
}

} // namespace
