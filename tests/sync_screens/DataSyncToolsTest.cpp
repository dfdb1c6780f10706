// The data-sync screen's downloads of one kind of data and its tools, on the real database and
// the tenant server: what each runs and refreshes, its completion or its error, the branch
// prices kept whole by a failed download, the digests cleared, the card counters repaired.
#include "DataSyncFixture.h"

#include "localdb/PKFBGenerator.h"

#include <gmock/gmock.h>

namespace synchtest {
namespace {

using nlohmann::json;
using synch::screens::TDataSyncAction;
using ::testing::IsSupersetOf;

class DataSyncToolsTest : public DataSyncFixture
{
protected:
    std::vector<std::string> CallsSince(std::size_t from) const
    {
        return {screenHost.calls.begin() + static_cast<std::ptrdiff_t>(from), screenHost.calls.end()};
    }
    double StoredPrice(int itemNum)
    {
        double price = -1;
        Session() << "SELECT store_matrix_regular_price FROM store_matrix WHERE item_num = :n", soci::use(itemNum),
            soci::into(price);
        return price;
    }
};

TEST_F(DataSyncToolsTest, EachSingleDownloadRunsItsStepRefreshesAndClosesWithItsText)
{
    SetBookAndBranch();
    server.AddGeneratedItems(kBook, 4);
    screenHost.branchImages = true;
    struct Case
    {
        TDataSyncAction Action;
        const char *Completion;
        std::vector<std::string> Calls;
    };
    const Case cases[] = {
        {TDataSyncAction::DownloadPic, "下载图片完成！",
         {"retail engine", "second-screen pictures with branch", "second screen reloads"}},
        {TDataSyncAction::DownloadAllItem, "下载商品资料完成！", {"retail engine"}},
        {TDataSyncAction::DownCoupon, "下载消费券类型完成！", {"retail engine", "reset cache", "drop branch"}},
        {TDataSyncAction::DownBranch, "下载门店完成！",
         {"retail engine", "reset cache", "drop branch", "reload items", "reload store matrix"}},
        {TDataSyncAction::DownManagement, "下载经营范围完成！",
         {"retail engine", "reset cache", "drop branch", "reload items", "reload store matrix"}},
        {TDataSyncAction::DownMatrix, "下载门店价格完成！",
         {"retail engine", "reset cache", "drop branch", "reload items", "reload store matrix"}},
        {TDataSyncAction::DownLoadAllReplace, "下载换卡资料完成！", {"sync process"}},
        {TDataSyncAction::DownloadImage, "下载图片完成！", {"sync process", "item pictures"}},
        {TDataSyncAction::DownloadTest, "下载完成！", {"sync process"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Completion);
        model.reset();
        const std::size_t from = screenHost.calls.size();
        prompt.ExpectMessage(c.Completion);
        Model().Run(c.Action);
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(CallsSince(from), c.Calls);
        EXPECT_TRUE(Model().GetState().Closed);
        EXPECT_FALSE(Model().GetState().Busy);
    }
    EXPECT_EQ(Rows("store_matrix"), 4) << "the branch prices came";
}

TEST_F(DataSyncToolsTest, AFailedSingleDownloadShowsItsErrorTextAndTheScreenStaysOpen)
{
    struct Case
    {
        TDataSyncAction Action;
        std::function<void()> Arrange;
        const char *Shown;
    };
    const Case cases[] = {
        {TDataSyncAction::DownloadImage, [this] { screenHost.picturesComplete = false; },
         "下载图片错误[商品图片下载中断]！"},
        {TDataSyncAction::DownloadImage, [this] { screenHost.pictureFailure = "连接被拒绝"; },
         "下载图片错误[连接被拒绝]！"},
        {TDataSyncAction::DownLoadAllReplace,
         [this] {
             server.PlanFault("PosSynchJsonRPC.loginBranch",
                              fakecenter::TenantFault{fakecenter::TenantFault::Kind::ErrorWithCode, 3, "门店已停用"});
         },
         nullptr},
        {TDataSyncAction::DownloadAllItem,
         [this] {
             server.PlanFault("PosBasicDataRPC.findPosItem",
                              fakecenter::TenantFault{fakecenter::TenantFault::Kind::ErrorWithCode, 3, "服务繁忙"});
         },
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Action));
        model.reset();
        server.ClearFaults();
        screenHost.picturesComplete = true;
        screenHost.pictureFailure = nullptr;
        c.Arrange();
        const std::size_t calls = screenHost.calls.size();
        prompt.Expect(testsupport::PromptKind::SystemBox, c.Shown ? std::optional<std::string>(c.Shown) : std::nullopt)
            .WithCaption("提示");
        Model().Run(c.Action);
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_FALSE(Model().GetState().Closed);
        EXPECT_FALSE(Model().GetState().Busy);
        EXPECT_THAT(CallsSince(calls), ::testing::Not(::testing::Contains("reset cache")));
    }
    const auto &shown = prompt.Shown();
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown[2].text.rfind("远程登录失败[", 0), 0u) << shown[2].text;
    EXPECT_EQ(shown[3].text.rfind("下载基础资料错误[", 0), 0u) << shown[3].text;
}

TEST_F(DataSyncToolsTest, TheBranchPricesAreReplacedOnlyByACompleteDownload)
{
    SetBookAndBranch();
    server.AddGeneratedItems(kBook, 120);
    screenHost.makeRetail = [make = screenHost.makeRetail](synch::screens::IDataSyncHost::Progress p) {
        auto engine = make(std::move(p));
        engine->SetPageSize(50);
        return engine;
    };
    prompt.ExpectMessage("下载门店价格完成！");
    Model().Run(TDataSyncAction::DownMatrix);
    ASSERT_EQ(Rows("store_matrix"), 120);
    Exec("UPDATE store_matrix SET store_matrix_regular_price = 7");

    // the server fails on page 2: every local price stays
    fakecenter::TenantFault fault{fakecenter::TenantFault::Kind::Http500};
    fault.AfterCalls = 1;
    server.PlanFault("PosBasicDataRPC.findStoreMatrix", fault);
    model.reset();
    prompt.Expect(testsupport::PromptKind::SystemBox).WithCaption("提示");
    Model().Run(TDataSyncAction::DownMatrix);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(Rows("store_matrix"), 120);
    EXPECT_EQ(StoredPrice(1), 7);
    EXPECT_FALSE(Model().GetState().Closed);

    // a complete download: the server's prices, and only those it still has
    json prices = server.Tenant(kBook).DataSet("storeMatrixs");
    const double serverPrice = prices.back().value("storeMatrixRegularPrice", 0.0);
    const int lastItem = prices.back().value("itemNum", 0);
    prices.erase(prices.begin(), prices.begin() + 20);
    server.Tenant(kBook).SetDataSet("storeMatrixs", prices);
    model.reset();
    prompt.ExpectMessage("下载门店价格完成！");
    Model().Run(TDataSyncAction::DownMatrix);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(Rows("store_matrix"), 100);
    EXPECT_DOUBLE_EQ(StoredPrice(lastItem), serverPrice);
}

TEST_F(DataSyncToolsTest, TheToolsClearTheDigestsRepairTheCountersAndOpenTheOtherScreens)
{
    // "清空门店缓存": the branch's digests only
    for (const auto &[branch, name] : std::vector<std::pair<int, std::string>>{
             {3, "分店_DIGEST"}, {3, "用户_DIGEST"}, {3, "POS_PARAM"}, {4, "分店_DIGEST"}})
        Exec("INSERT INTO branch_resource (system_book_code, branch_num, branch_resource_name, "
             "branch_resource_param) VALUES ('" + std::string(kBook) + "', " + std::to_string(branch) + ", '" + name
             + "', 'x')");
    prompt.ExpectMessage("已清空门店缓存，请重新下载门店数据");
    Model().Run(TDataSyncAction::DownAllReport);
    EXPECT_EQ(Rows("branch_resource"), 2);
    int left = 0;
    Session() << "SELECT COUNT(*) FROM branch_resource WHERE branch_num = 3 AND branch_resource_name = 'POS_PARAM'",
        soci::into(left);
    EXPECT_EQ(left, 1);
    EXPECT_FALSE(Model().GetState().Closed);

    // F6: nothing done, nothing shown
    Model().Run(TDataSyncAction::UploadDataBase);
    EXPECT_FALSE(Model().GetState().Closed);
    EXPECT_NE(LogText().find("上传数据库"), std::string::npos);

    // the card counters: none without an open shift, else moved on by 100
    const auto counter = [&](const char *item) {
        return localdb::TPKFBGenerator::GetBizdayKey(Session(), item, kDay, 3, kBook);
    };
    prompt.ExpectMessage("当前没有营业班次，无法修复");
    Model().Run(TDataSyncAction::Repair);
    EXPECT_EQ(counter("CARD_DEPOSIT"), "") << "nothing changed";
    auto shift = std::make_shared<model::TShiftTable>();
    shift->BookCode = kBook;
    shift->BranchNum = 3;
    shift->ShiftTableNum = 1;
    shift->ShiftTableBizday = kDay;
    screenHost.shift = shift;
    prompt.ExpectMessage("会员卡存款&消费主键修复成功！");
    Model().Run(TDataSyncAction::Repair);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(counter("CARD_DEPOSIT"), "101");
    EXPECT_EQ(counter("CARD_CONSUME"), "101");
    EXPECT_FALSE(Model().GetState().Closed);

    Model().Run(TDataSyncAction::DownTeamview);
    EXPECT_TRUE(screenHost.Called("remote assistance"));

    // the network test: the screen is closed once the test screen has been
    bool closedBefore = true;
    screenHost.duringPing = [&] { closedBefore = Model().GetState().Closed; };
    Model().Run(TDataSyncAction::TestRpc);
    EXPECT_TRUE(screenHost.Called("ping screen"));
    EXPECT_TRUE(Model().GetState().Closed);
    EXPECT_TRUE(closedBefore) << "the close is decided before the test screen opens";

    model.reset();
    prompt.ExpectMessage("报表格式下载成功！");
    Model().Run(TDataSyncAction::DownReport);
    EXPECT_TRUE(screenHost.Called("report formats"));
    EXPECT_TRUE(Model().GetState().Closed);

    // A refused download says so, with the reason, and never claims success.
    model.reset();
    screenHost.reportFormatsFailure = "getTemplateTypeCondition-failt:令牌无效";
    prompt.ExpectMessage("报表格式下载失败：getTemplateTypeCondition-failt:令牌无效");
    Model().Run(TDataSyncAction::DownReport);
    EXPECT_TRUE(Model().GetState().Closed);
}

} // namespace
} // namespace synchtest
