#include "shell/AppContext.h"

#include "core/AtomicFile.h"
#include "core/Gbk.h"
#include "core/LogProperties.h"
#include "model/organisation.h"
#include "model/sales.h"
#include "shell/ConstValue.h"
#include "shell/ISaleFrame.h"
#include "shell/TenantSwitches.h"
#include "shell/wiring/FrameWiring.h"
#include "fakecenter/FakeCenter.h"
#include "support/DeviceFakes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <fstream>
#include <new>
#include <future>
#include <thread>

namespace shell {
namespace {

class FakeFrame final : public TBaseFrame
{
public:
    explicit FakeFrame(std::string name)
        : m_name(std::move(name))
    {}
    std::string FrameClassName() const override { return m_name; }

private:
    std::string m_name;
};

class AppContextTest : public ::testing::Test
{
protected:
    config::AppPaths Paths() const { return config::AppPaths(dir.Path(), dir / "FrontTill"); }
    testsupport::TempDir dir;
};

TEST_F(AppContextTest, FramesAreFoundByClassName)
{
    TAppContext context(Paths());
    FakeFrame sale("TFmeRetailPos");
    FakeFrame message("TFmeMessage");
    context.RegisterFrame(&sale);
    context.RegisterFrame(&message);
    EXPECT_EQ(&context.FindFrame("TFmeRetailPos"), &sale);
    EXPECT_EQ(&context.FindFrame("TFmeRetailPos"), &sale);
    EXPECT_THROW(context.FindFrame("TFmeReport"), core::Exception);
    EXPECT_FALSE(sale.Initialized());
    sale.InitFrame();
    EXPECT_TRUE(sale.Initialized());
}

TEST_F(AppContextTest, AContextMadeWhereAnEndedOneStoodGetsFramesOfItsOwn)
{
    // The frames live for the process; a later context at the same address must not inherit
    // the ones made over the ended context's session.
    alignas(TAppContext) unsigned char storage[sizeof(TAppContext)];
    auto *first = new (storage) TAppContext(Paths());
    RegisterFrames(*first);
    const TBaseFrame *ended = &first->FindFrame(kSaleFrameClass);
    first->~TAppContext();
    auto *second = new (storage) TAppContext(Paths());
    RegisterFrames(*second);
    EXPECT_NE(&second->FindFrame(kSaleFrameClass), ended);
    const TBaseFrame *kept = &second->FindFrame(kSaleFrameClass);
    RegisterFrames(*second);
    EXPECT_EQ(&second->FindFrame(kSaleFrameClass), kept) << "the same context keeps its frames";
    second->~TAppContext();
}

TEST_F(AppContextTest, ResetCacheKeepsOnlyCopiesOfUserAndShift)
{
    TAppContext context(Paths());
    ConstValues().AggregatedPayInitialised = true;
    context.AddCached("Branch", std::make_unique<model::TAppUserArray>(), -1, -1);
    context.ResetCache();
    EXPECT_EQ(context.Cache().EntryCount(), 0);
    EXPECT_FALSE(ConstValues().AggregatedPayInitialised);

    auto user = std::make_unique<model::TAppUser>();
    user->AppUserCode = "0001";
    context.SetActiveAppUser(std::move(user));
    context.SetActiveShiftTable(std::make_unique<model::TShiftTable>());
    context.AddCachedPair("Item", "12", std::make_unique<model::TAppUserArray>(), -1, -1);
    EXPECT_TRUE(context.GetCachedPair("item", "12"));
    EXPECT_TRUE(context.GetCached("ITEM|12"));
    context.ResetCache();
    EXPECT_EQ(context.Cache().EntryCount(), 2);
    const auto users = context.GetCached("ActiveAppUser");
    ASSERT_TRUE(users);
    auto *cached = static_cast<model::TAppUserArray *>(users->GetData())->GetItems(0);
    EXPECT_EQ(cached->AppUserCode, "0001");
    EXPECT_NE(cached, context.ActiveAppUser()) << "the cache holds a copy";
    EXPECT_EQ(context.Session().ActiveUser().get(), context.ActiveAppUser())
        << "the session holds the logged-in user";
    EXPECT_EQ(context.Session().ActiveShift().get(), context.ActiveShiftTable());
    EXPECT_TRUE(context.GetCached("ActiveShiftTable"));
    context.RemoveCachedPair("ActiveAppUser", "x");
    context.RemoveCached("ActiveAppUser");
    EXPECT_FALSE(context.GetCached("ActiveAppUser"));
    EXPECT_EQ(users->GetCount(), 1) << "a holder keeps the list";
}

TEST_F(AppContextTest, RunningMarkSurvivesARestart)
{
    {
        TAppContext context(Paths());
        context.LoadConfiguration();
        EXPECT_TRUE(context.WasClosedNormally());
        context.MarkRunning();
        EXPECT_FALSE(context.WasClosedNormally());
    }
    {
        TAppContext context(Paths());
        context.LoadConfiguration();
        EXPECT_FALSE(context.WasClosedNormally()) << "the previous run did not end normally";
        context.ClearRunning();
        EXPECT_TRUE(context.WasClosedNormally());
    }
    const std::string text = *core::ReadWholeFile(dir / "TundraConfig.xml");
    EXPECT_NE(text.find("<ObjectMap Key=\"RUNNING\" Value=\"\" />"), std::string::npos) << text;
    EXPECT_TRUE(std::filesystem::exists(dir / "Config.xml"));
}

TEST_F(AppContextTest, IdentityAndTenantListsComeFromTheFilesBesideTheProgram)
{
    core::WriteFileAtomically(dir / "TillSettings.ini", "TillBookCode=4173\nTillBranchNum=5\n");
    core::WriteFileAtomically(dir / "TenantLists.ini", "IsTenantMealCard=4173\n");
    TAppContext context(Paths());
    EXPECT_FALSE(context.TenantSwitches().IsUsageStatsExcludedTenant());
    context.LoadConfiguration();
    EXPECT_EQ(context.Identity().BranchNumber(), 5);
    EXPECT_TRUE(context.TenantSwitches().IsUsageStatsExcludedTenant());
    EXPECT_TRUE(context.TenantSwitches().IsTenantMealCard());
    context.SetIdentity({"99675", "1", "", ""});
    EXPECT_FALSE(context.TenantSwitches().IsTenantMealCard()) << "each call reads the book code";
}

TEST_F(AppContextTest, TheRunningConfigurationIsASnapshotThatAChangeReplaces)
{
    TAppContext context(Paths());
    EXPECT_FALSE(context.Config());
    context.LoadConfiguration();
    const auto before = context.Config();
    ASSERT_TRUE(before);
    EXPECT_EQ(before->DBServer.AutoSynchMinutes, 20);
    auto changed = std::make_shared<config::TConfig>(*before);
    changed->DBServer.AutoSynchMinutes = 45;
    context.ReplaceConfig(std::move(changed));
    EXPECT_EQ(context.Config()->DBServer.AutoSynchMinutes, 45);
    EXPECT_EQ(before->DBServer.AutoSynchMinutes, 20) << "a holder keeps the copy it took";
}

TEST_F(AppContextTest, WritesTheLogPropertiesOfItsProgram)
{
    TAppContext context(Paths());
    EXPECT_FALSE(context.WriteLogProperties("Debug"));
    std::ofstream(dir / "logKit_touch.properties") << "x";
    EXPECT_TRUE(context.WriteLogProperties("Debug"));
    EXPECT_NE(core::ReadWholeFile(dir / "logKit_touch.properties")->find("MaxBackupIndex=60"),
              std::string::npos);
}

TEST_F(AppContextTest, BackgroundJobsRunOnTheContextsPoolAndEndBeforeTheContext)
{
    std::atomic<int> ran{0};
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    testsupport::LogCapture capture;
    std::thread opener;
    {
        TAppContext context(Paths());
        core::BackgroundJobs &jobs = context.BackgroundJobs();
        EXPECT_TRUE(jobs.Submit("单据上传", [&](core::JobContext &) { ++ran; }));
        jobs.WaitIdle();
        EXPECT_EQ(ran.load(), 1);
        // Both workers busy, one more queued: the exit drops the queued job with its line and
        // lets the running ones finish their call.
        for (int i = 0; i < 2; ++i)
            jobs.Submit("慢任务", [&](core::JobContext &) {
                released.wait();
                ++ran;
            });
        while (jobs.Running() < 2)
            std::this_thread::yield();
        jobs.Submit("券上传", [&](core::JobContext &) { ran += 100; });
        opener = std::thread([&jobs, &release] {
            while (!jobs.IsStopping())
                std::this_thread::yield();
            release.set_value();
        });
    }
    opener.join();
    EXPECT_EQ(ran.load(), 3);
    EXPECT_TRUE(capture.Contains("程序退出，后台任务[券上传]未执行，数据留待下次上传"));
}

TEST(TenantSwitches, BookCode4020AndNoList)
{
    std::string bookCode = "4020";
    const TTenantSwitches switches(config::TTenantLists(), [&] { return bookCode; });
    const std::vector<std::pair<const char *, bool (TTenantSwitches::*)() const>> all = {
        {"IcCardByNumber", &TTenantSwitches::IsTenantIcCardByNumber},
        {"IcCardRead", &TTenantSwitches::IsTenantIcCardRead},
        {"LazyItemLoad", &TTenantSwitches::IsTenantLazyItemLoad},
        {"AnyCardType", &TTenantSwitches::IsTenantAnyCardType},
        {"WeighedPluPrompt", &TTenantSwitches::IsTenantWeighedPluPrompt},
        {"MobileCoupon", &TTenantSwitches::IsTenantMobileCoupon},
        {"RoundDownToFen", &TTenantSwitches::IsTenantRoundDownToFen},
        {"StoreDataPreload", &TTenantSwitches::IsTenantStoreDataPreload},
        {"PaidMemberLevel", &TTenantSwitches::IsTenantPaidMemberLevel},
        {"CardInitDeposit", &TTenantSwitches::IsTenantCardInitDeposit},
        {"CardPayDiscount", &TTenantSwitches::IsTenantCardPayDiscount},
        {"OmsRefundDiff", &TTenantSwitches::IsTenantOmsRefundDiff},
        {"PointsDeduction", &TTenantSwitches::IsTenantPointsDeduction},
        {"DepositCashRule", &TTenantSwitches::IsTenantDepositCashRule},
        {"ThirdPartyPayment", &TTenantSwitches::IsTenantThirdPartyPayment},
        {"MealCard", &TTenantSwitches::IsTenantMealCard},
        {"LptPrintTrace", &TTenantSwitches::IsTenantLptPrintTrace},
        {"PayCodeMember", &TTenantSwitches::IsTenantPayCodeMember},
        {"AutoPointsDeduction", &TTenantSwitches::IsTenantAutoPointsDeduction},
        {"CardSaleCoupon", &TTenantSwitches::IsTenantCardSaleCoupon},
        {"ItemLookupByNum", &TTenantSwitches::IsTenantItemLookupByNum},
    };
    const std::set<std::string> on4020 = {"RoundDownToFen",
                                          "StoreDataPreload",
                                          "PaidMemberLevel",
                                          "CardInitDeposit",
                                          "PointsDeduction",
                                          "DepositCashRule",
                                          "CardSaleCoupon"};
    for (const auto &[name, test] : all)
        EXPECT_EQ((switches.*test)(), on4020.count(name) > 0) << name;
    bookCode = " 4020";
    for (const auto &[name, test] : all)
        EXPECT_FALSE((switches.*test)()) << name;
    bookCode = "1";
    for (const auto &[name, test] : all)
        EXPECT_FALSE((switches.*test)()) << name;
    EXPECT_TRUE(TTenantSwitches::IsUserCenterMode());
    EXPECT_FALSE(TTenantSwitches::IsUseBiosUuid());
    EXPECT_FALSE(TTenantSwitches::IsCardCenterMode());
    EXPECT_TRUE(TTenantSwitches::SetPayBoxFlag());
    EXPECT_TRUE(TTenantSwitches::PayBoxFlag());
}

TEST(TenantSwitches, PeriodRuleFollowsTheTenant)
{
    std::string bookCode = "2095";
    const TTenantSwitches switches(config::TTenantLists(), [&] { return bookCode; });
    const core::PeriodWindow p{"每月",
                               core::EncodeDate(2024, 3, 1),
                               core::EncodeDate(2024, 3, 31),
                               core::TDateTime(0.0),
                               core::TDateTime(0.0)};
    const auto day = core::EncodeDate(2024, 3, 20);
    const auto now = core::EncodeDate(2024, 4, 10);
    EXPECT_FALSE(switches.IsInPeriodWindow(p, day, now));
    bookCode = "4020";
    EXPECT_TRUE(switches.IsInPeriodWindow(p, day, now));
}

TEST_F(AppContextTest, UrlToFileWritesThePictureByItsOwnNameInTheProgramFolderOnly)
{
    // a PNG by its signature: no picture reader is registered in this process
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "picture";
    fakecenter::FakeCenter center;
    center.Get("/q.png", [&](const httplib::Request &, httplib::Response &res) {
        res.set_content(png, "image/png");
    });
    center.Start(0);
    const std::filesystem::path programDir = dir / "opt" / "till";
    std::filesystem::create_directories(programDir);
    TAppContext context(config::AppPaths(programDir, programDir / "FrontTill"));
    testsupport::LogCapture log;
    const std::filesystem::path before = std::filesystem::current_path();

    EXPECT_TRUE(context.UrlToFile(center.BaseUrl() + "/q.png?x=/../../y", "QrcodeUrl"));
    EXPECT_FALSE(context.UrlToFile(center.BaseUrl() + "/missing.jpg", "QrcodeUrl"));

    std::vector<std::string> files;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(dir.Path()))
        if (!entry.is_directory())
            files.push_back(std::filesystem::relative(entry.path(), dir.Path()).generic_string());
    EXPECT_EQ(files, std::vector<std::string>{"opt/till/QrcodeUrl.png"});
    std::ifstream in(programDir / "QrcodeUrl.png", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), png);
    EXPECT_EQ(std::filesystem::current_path(), before);
    EXPECT_TRUE(log.Contains("完成下载：" + center.BaseUrl() + "/q.png?x=/../../y")) << log.Text();
    EXPECT_TRUE(log.Contains("UrlToFile商品图片[" + center.BaseUrl() + "/missing.jpg]读取错误[")) << log.Text();
}

} // namespace
} // namespace shell
