// The stock-check tile's flow on the real database, with the business server's check orders and
// document locks over real HTTP against the tenant server: the rights (also through the user
// centre), the orders offered, the pick, the read and the lock, the three check kinds, and the
// unlock on every way out but the counting on the sale screen, which leaving the screen ends.
#include "MainFixture.h"

#include "core/Codec.h"
#include "localdb/stock/LocalStoreHouseService.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/session/CachedLists.h"
#include "params/session/OrgServiceFactory.h"
#include "services/retail/BizJsonRpcService.h"
#include "shell/StockCheckFlow.h"
#include "support/DeviceSettings.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>

namespace shell::maintest {
namespace {

using fakecenter::TenantFault;
using nlohmann::json;
using ::testing::HasSubstr;

constexpr const char *kKey = "00112233445566778899aabbccddeeff";

//! Picks an order by its number, records what was offered and what the dialogs saw.
class RecordingDialogs final : public IStockCheckDialogs
{
public:
    int ChooseCheckOrder(model::TCheckOrderArray &orders) override
    {
        offered.clear();
        int index = -1;
        for (int i = 0; i < orders.Count(); ++i) {
            offered.push_back(orders.GetItems(i)->CheckOrderFid);
            if (orders.GetItems(i)->CheckOrderFid == pick)
                index = i;
        }
        return index;
    }
    void ShowItemStockCheck(model::TCheckOrder &order) override
    {
        calls.push_back("item " + order.CheckOrderFid);
    }
    bool ShowBatchStockCheck(model::TCheckOrder &order) override
    {
        calls.push_back("batch " + order.CheckOrderFid);
        order.CheckOrderMemo = "已盘";
        return confirm;
    }
    bool PrepareCheckOrderLines(std::unique_ptr<model::TCheckOrder> &order) override
    {
        calls.push_back("prepare " + order->CheckOrderFid);
        return true;
    }
    std::string pick = "PD-1";
    bool confirm = true;
    std::vector<std::string> offered;
    std::vector<std::string> calls;
};

json Order(const std::string &fid, int storehouse, int state)
{
    return {{"checkOrderFid", fid},
            {"systemBookCode", "1001"},
            {"branchNum", 7},
            {"storehouseNum", storehouse},
            {"state", {{"stateCode", state}, {"stateName", state == 2 ? "审核" : "制单"}}},
            {"checkOrderDetails",
             {{"list", json::array({{{"checkOrderFid", fid}, {"checkOrderDetailNum", 1}, {"itemNum", 11}}})}}}};
}

class StockCheckFlowTest : public MainTest
{
protected:
    void SetUp() override
    {
        MainTest::SetUp();
        server.Tenant("1001");
        center.Start(0);
        host = &TenantServerHost(hosts, center.Port());
        // Storehouse 3 is this branch's, 5 another branch's, 4 unknown here.
        AddStorehouse(5, true, false);
        Exec("INSERT INTO branch_storehouse (system_book_code, branch_num, storehouse_num) VALUES ('1001', 7, 3)");
        Exec("INSERT INTO branch_storehouse (system_book_code, branch_num, storehouse_num) VALUES ('1001', 8, 5)");
        server.Tenant("1001").SetDataSet(
            "checkOrders", json::array({Order("PD-1", 3, 1), Order("PD-2", 4, 1), Order("PD-3", 5, 1),
                                        Order("PD-4", 3, 2), Order("PD-5", 3, 1)}));
        auto user = std::make_unique<model::TAppUser>();
        user->BookCode = "1001";
        user->AppUserNum = 6;
        user->AppUserCode = "c6";
        user->AppUserName = "张三";
        user->AppUserPwKey = kKey;
        user->AppUserPassword = core::EncryptWithHexKey("pw123", kKey) + " ";
        context->SetActiveAppUser(std::move(user));
        Model();
    }

    TStockCheckFlow &Flow(const std::string &kind, IStockCheckDialogs *shown = nullptr)
    {
        TStockCheckEnv env;
        env.Session = &context->Session();
        env.Prompt = &prompt;
        env.Window = model.get();
        env.Dialogs = shown ? shown : &dialogs;
        env.Biz = [this] { return services::CoBizJsonRpcService::Create(*host); };
        if (!kind.empty())
            env.CheckOrderType = [kind] { return kind; };
        env.NewUserCenter = [this] { return userCentre; };
        env.UserCenterLogin = [this](const std::string &code, const std::string &password) {
            logins.push_back(code + "/" + password);
            if (centreFails)
                throw std::runtime_error("用户中心不可用");
            std::unique_ptr<model::TAppUser> found;
            if (centreRoles >= 0) {
                found = std::make_unique<model::TAppUser>();
                for (int i = 0; i < centreRoles; ++i)
                    found->GetSystemRoleList()->Add();
            }
            return found;
        };
        env.AppUserHasPrivilege = [this](model::TAppUser &user, const std::string &resource,
                                         const std::string &action) {
            rightsAsked.push_back(resource + "/" + action);
            return user.PeekSystemRoleList() && user.PeekSystemRoleList()->Count() > 0;
        };
        env.CheckPrivilege = [this](const std::string &resource, const std::string &action) {
            rightsAsked.push_back(resource + "/" + action);
            return refused != resource;
        };
        env.Storehouses = [] {
            std::shared_ptr<const model::TStorehouseArray> all =
                localdb::TLocalStoreHouseService().FindAllStorehouse("1001");
            return all;
        };
        env.BranchStorehouses = [] {
            std::shared_ptr<const model::TBranchStorehouseArray> links =
                localdb::TLocalStoreHouseService().FindAllBranchStorehouse("1001");
            return links;
        };
        flow = std::make_unique<TStockCheckFlow>(std::move(env));
        model->Env().UnlockCheckOrder = [this](const std::string &fid) { flow->Unlock(fid); };
        return *flow;
    }

    //! Who holds the lock of the order (0: nobody).
    long long LockHolder(const std::string &fid)
    {
        const json locks = server.Tenant("1001").DataSet("orderLocks");
        const std::string key = std::string("盘点单/") + fid;
        if (!locks.is_object() || !locks.contains(key))
            return 0;
        return locks[key]["appUserNum"].get<long long>();
    }

    void LockedBy(const std::string &fid, int user, const std::string &name)
    {
        json locks = json::object();
        locks[std::string("盘点单/") + fid] = {{"appUserNum", user}, {"appUserName", name}};
        server.Tenant("1001").SetDataSet("orderLocks", locks);
    }

    fakecenter::FakeCenter center;
    fakecenter::TenantServer server{center};
    shell::testing::HostFixture hosts;
    THostServices *host = nullptr;
    RecordingDialogs dialogs;
    std::unique_ptr<TStockCheckFlow> flow;
    bool userCentre = false;
    bool centreFails = false;
    int centreRoles = -1;
    std::string refused;
    std::vector<std::string> logins;
    std::vector<std::string> rightsAsked;
};

TEST_F(StockCheckFlowTest, OnlyUnauditedOrdersOfTheBranchStorehousesAreOffered)
{
    dialogs.pick.clear();
    Flow(kCheckOnSaleScreen).Run();
    EXPECT_EQ(dialogs.offered, (std::vector<std::string>{"PD-1", "PD-5"}));
    EXPECT_TRUE(server.JournalOf("BizJsonRPC.readCheckOrder").empty()) << "a cancelled pick reads nothing";
    EXPECT_TRUE(server.JournalOf("BizJsonRPC.checkOrderLockV2").empty());
    const json params = json::parse(server.JournalOf("BizJsonRPC.findCheckOrders").back().ParamsText);
    EXPECT_EQ(params[0], "1001");
    EXPECT_EQ(params[1], 7);
    EXPECT_EQ(rightsAsked, (std::vector<std::string>{"差异处理/编辑"}));
}

TEST_F(StockCheckFlowTest, CountingOnTheSaleScreenKeepsTheLockUntilTheScreenIsLeft)
{
    Flow(kCheckOnSaleScreen).Run();
    EXPECT_EQ(LockHolder("PD-1"), 6);
    const json lock = json::parse(server.JournalOf("BizJsonRPC.checkOrderLockV2").back().ParamsText);
    EXPECT_EQ(lock[2], "盘点单");
    EXPECT_EQ(lock[4], 3600);
    EXPECT_EQ(model->PendingCheckOrderFid, "PD-1");
    EXPECT_THAT(frame.calls, ::testing::Contains("load PD-1 批量逐个盘点"));
    EXPECT_EQ(model->ShowingSaleFrame(), &frame);
    EXPECT_TRUE(server.JournalOf("BizJsonRPC.releaseOrderLockV2").empty());

    model->LeaveFrame(kTilePage);
    EXPECT_EQ(LockHolder("PD-1"), 0);
    EXPECT_EQ(server.JournalOf("BizJsonRPC.releaseOrderLockV2").back().ParamsText,
              R"(["1001",6,"盘点单","PD-1"])");
    EXPECT_TRUE(model->PendingCheckOrderFid.empty());
}

TEST_F(StockCheckFlowTest, AScreenThatDoesNotOpenReleasesTheOrder)
{
    Exec("DELETE FROM pos_machine");
    prompt.ExpectMessage("尚未初始化POS机, 请在【直连模式】下初始化！");
    Flow(kCheckOnSaleScreen).Run();
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(LockHolder("PD-1"), 0);
    EXPECT_TRUE(model->PendingCheckOrderFid.empty());
}

TEST_F(StockCheckFlowTest, TheKindsRunTheirDialogsAndReleaseTheOrder)
{
    // Batch: confirmed, saved with the logged-in user.
    Flow(kCheckBatch).Run();
    EXPECT_EQ(dialogs.calls, (std::vector<std::string>{"batch PD-1"}));
    const json saved = json::parse(server.JournalOf("BizJsonRPC.saveOrUpdateCheckOrderV2").back().ParamsText);
    EXPECT_EQ(saved[1]["checkOrderMemo"], "已盘");
    EXPECT_EQ(saved[1]["checkOrderLastEditor"], "张三");
    EXPECT_EQ(saved[1]["appUser"]["appUserNum"], 6);
    EXPECT_EQ(LockHolder("PD-1"), 0);
    EXPECT_EQ(server.JournalOf("BizJsonRPC.releaseOrderLockV2").size(), 1u);

    // Batch not confirmed: nothing saved.
    dialogs.calls.clear();
    dialogs.confirm = false;
    Flow(kCheckBatch).Run();
    EXPECT_EQ(server.JournalOf("BizJsonRPC.saveOrUpdateCheckOrderV2").size(), 1u);
    EXPECT_EQ(server.JournalOf("BizJsonRPC.releaseOrderLockV2").size(), 2u);

    // A failed save is shown; the order is released all the same.
    dialogs.confirm = true;
    server.PlanFault("BizJsonRPC.saveOrUpdateCheckOrderV2", {TenantFault::Kind::ErrorWithCode, 500, "单据已审核"});
    prompt.Expect(PromptKind::Message);
    Flow(kCheckBatch).Run();
    ASSERT_FALSE(Messages().empty());
    EXPECT_THAT(Messages().back(), HasSubstr("服务端错误["));
    EXPECT_THAT(Messages().back(), HasSubstr("单据已审核"));
    EXPECT_EQ(server.JournalOf("BizJsonRPC.releaseOrderLockV2").size(), 3u);

    // Item by item: the right to adjust stock first.
    dialogs.calls.clear();
    Flow(kCheckItemByItem).Run();
    EXPECT_EQ(dialogs.calls, (std::vector<std::string>{"item PD-1"}));
    refused = "库存调整";
    dialogs.calls.clear();
    rightsAsked.clear();
    Flow(kCheckItemByItem).Run();
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(rightsAsked, (std::vector<std::string>{"差异处理/编辑", "库存调整/审核"}));
    EXPECT_EQ(server.JournalOf("BizJsonRPC.releaseOrderLockV2").size(), 5u);

    // Another kind reads and locks, then only releases.
    Flow("其他").Run();
    EXPECT_EQ(server.JournalOf("BizJsonRPC.releaseOrderLockV2").size(), 6u);
    EXPECT_EQ(LockHolder("PD-1"), 0);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(StockCheckFlowTest, ASavedCheckKindIsInForceAtTheNextRunOfTheSameFlow)
{
    config::SetDeviceSettingsContext(testsupport::TempDeviceSettings());
    const auto save = [](const char *kind) {
        config::TRetailPosConfig changed(config::DeviceSettingsContext());
        changed.PosOption.CheckOrderType = kind;
        changed.SaveAndReload();
    };
    save(kCheckItemByItem);
    TStockCheckFlow &running = Flow("");
    running.Run();
    // The settings screen saves another kind while the till runs.
    save(kCheckBatch);
    running.Run();
    EXPECT_EQ(dialogs.calls, (std::vector<std::string>{"item PD-1", "batch PD-1"}));
    config::SetDeviceSettingsContext(nullptr);
}

TEST_F(StockCheckFlowTest, RefusalsAndFailuresStopTheFlowWithTheirTexts)
{
    // Without the right nothing is asked of the server.
    refused = "差异处理";
    Flow(kCheckOnSaleScreen).Run();
    EXPECT_TRUE(server.JournalOf("BizJsonRPC.findCheckOrders").empty());
    refused.clear();

    // A lock held by another cashier is shown; that lock stays.
    LockedBy("PD-1", 8, "李四");
    prompt.ExpectMessage("单据已被[李四]锁定");
    Flow(kCheckOnSaleScreen).Run();
    EXPECT_EQ(LockHolder("PD-1"), 8);
    EXPECT_TRUE(model->PendingCheckOrderFid.empty());
    EXPECT_EQ(model->ShowingSaleFrame(), nullptr);
    server.Tenant("1001").SetDataSet("orderLocks", json::object());

    // The search and the read each have their text; nothing is locked.
    server.PlanFault("BizJsonRPC.findCheckOrders", {TenantFault::Kind::ErrorWithCode, 500, "查询超时"});
    prompt.Expect(PromptKind::Message);
    Flow(kCheckOnSaleScreen).Run();
    EXPECT_THAT(Messages().back(), HasSubstr("服务端错误["));
    server.PlanFault("BizJsonRPC.readCheckOrder", {TenantFault::Kind::ErrorWithCode, 500, "读取失败"});
    prompt.Expect(PromptKind::Message);
    Flow(kCheckOnSaleScreen).Run();
    EXPECT_THAT(Messages().back(), HasSubstr("盘点单加载错误["));
    EXPECT_THAT(Messages().back(), HasSubstr("读取失败"));
    EXPECT_EQ(LockHolder("PD-1"), 0);
    EXPECT_EQ(server.JournalOf("BizJsonRPC.checkOrderLockV2").size(), 1u);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(StockCheckFlowTest, TheUserCentreGivesTheRolesTheRightIsCheckedOn)
{
    userCentre = true;
    dialogs.pick.clear();
    // The centre's roles on a copy of the logged-in user: the clear password is sent.
    centreRoles = 1;
    Flow(kCheckOnSaleScreen).Run();
    EXPECT_EQ(logins, (std::vector<std::string>{"c6/pw123"}));
    EXPECT_EQ(server.JournalOf("BizJsonRPC.findCheckOrders").size(), 1u);
    EXPECT_EQ(context->Session().User->PeekSystemRoleList(), nullptr) << "the logged-in user is not changed";

    struct Case
    {
        int roles;
        bool fails;
        std::string message;
    };
    for (const Case &c : {Case{0, false, "当前用户没有[差异处理][编辑]权限"},
                          Case{-1, false, "当前用户没有[差异处理][编辑]权限"},
                          Case{1, true, "用户中心用户查询用户权限失败"}}) {
        centreRoles = c.roles;
        centreFails = c.fails;
        prompt.ExpectMessage(c.message);
        Flow(kCheckOnSaleScreen).Run();
        EXPECT_TRUE(prompt.AllAnswered()) << c.message;
    }
    EXPECT_EQ(server.JournalOf("BizJsonRPC.findCheckOrders").size(), 1u);

    // Offline the till's own rights decide.
    context->Session().Online = false;
    logins.clear();
    Flow(kCheckOnSaleScreen).Run();
    EXPECT_TRUE(logins.empty());
    EXPECT_EQ(server.JournalOf("BizJsonRPC.findCheckOrders").size(), 2u);
}

json CountableLine(const std::string &fid)
{
    return {{"checkOrderFid", fid},
            {"checkOrderDetailNum", 1},
            {"itemNum", 11},
            {"checkOrderDetailItemName", "苹果"},
            {"checkOrderDetailItemUnit", "个"},
            {"checkOrderDetailUseUnit", "个"},
            {"checkOrderDetailUseRate", 1}};
}

//! The tile with the real dialogs' models, the cashier's part played by the views below.
class StockCheckDialogsTest : public StockCheckFlowTest
{
protected:
    void SetUp() override
    {
        StockCheckFlowTest::SetUp();
        json counted = Order("PD-1", 3, 1);
        counted["checkOrderUnit"] = "基本单位";
        counted["checkOrderDetails"]["list"] = json::array({CountableLine("PD-1")});
        json empty = Order("PD-9", 3, 1);
        empty["checkOrderUnit"] = "基本单位";
        empty["checkOrderScope"] = "全场盘点";
        empty["checkOrderDetails"]["list"] = json::array();
        server.Tenant("1001").SetDataSet("checkOrders", json::array({counted, empty}));
        server.Tenant("1001").SetDataSet(
            "inventories",
            json::array({{{"storehouseNum", 3}, {"branchNum", 7}, {"itemNum", 11}, {"inventoryAmount", 4},
                          {"inventoryMoney", 20}}}));
        auto items = std::make_unique<model::TPosItemArray>();
        model::TPosItem *apple = items->Add();
        apple->ItemNum = 11;
        apple->SystemBookCode = "1001";
        apple->ItemCode = "A11";
        apple->ItemName = "苹果";
        apple->ItemUnit = "个";
        apple->ItemType = 1;
        apple->ItemCostMode = "加权平均法";
        context->Session().Cache().RemoveCache2("FILTER", "POS_ITEM");
        context->Session().Cache().AddCache2("FILTER", "POS_ITEM", std::move(items), -1, -1);
        context->Session().Cache().RemoveCache(params::cachekey::PosItemCategories);
        context->Session().Cache().AddCache(
            params::cachekey::PosItemCategories, std::make_unique<model::TPosItemCategoryArray>(), -1, -1);
        biz = services::CoBizJsonRpcService::Create(*host);

        env.BookCode = "1001";
        env.BranchNum = 7;
        env.StorehouseNum = 3;
        env.Prompt = &prompt;
        env.Biz = biz.get();
        env.User = [this] { return context->Session().ActiveUser(); };
        env.Now = [this] { return clock->Now(); };
        env.CheckPrivilegeWithTip = [](const std::string &, const std::string &) { return true; };
        env.HasPrivilege = env.CheckPrivilegeWithTip;
        env.StorehouseBranch = [](int storehouse) -> std::optional<int> {
            const auto links = localdb::TLocalStoreHouseService().FindAllBranchStorehouse("1001");
            for (int i = 0; links && i < links->Count(); ++i)
                if (links->GetItems(i)->StorehouseNum == storehouse)
                    return links->GetItems(i)->BranchNum;
            return std::nullopt;
        };
        views.List = [this](sale::TCheckOrderListModel &list) {
            listed.clear();
            if (create)
                list.New();
            for (std::size_t i = 0; i < list.Rows().size(); ++i) {
                const std::string fid = list.Cells(static_cast<int>(i))[0];
                listed.push_back(fid);
                if (fid == pick || (create && fid.rfind("PD", 0) == 0 && fid.find('-') == std::string::npos))
                    list.Selected = static_cast<int>(i);
            }
            return chooses && list.Ok();
        };
        views.Apply = [](sale::TCheckOrderApplyModel &apply) { return apply.Ok(); };
        views.Entry = [](sale::TCheckOrderEntryModel &entry) {
            entry.SetCell(0, sale::TCheckOrderEntryModel::kColUseQty, "3");
            entry.Memo = "已盘";
            return entry.Ok();
        };
        real = std::make_unique<TStockCheckDialogs>([this] { return env; }, views);
        scope = std::make_unique<params::TScopedSession>(context->Session());
    }
    void TearDown() override
    {
        scope.reset();
        StockCheckFlowTest::TearDown();
    }

    std::unique_ptr<services::IBizJsonRpcService> biz;
    sale::TCheckOrderEnv env;
    TStockCheckViews views;
    std::unique_ptr<TStockCheckDialogs> real;
    std::unique_ptr<params::TScopedSession> scope;
    std::vector<std::string> listed;
    std::string pick = "PD-1";
    bool chooses = true;
    bool create = false;
};

TEST_F(StockCheckDialogsTest, TheListPicksAndTheBatchCountConfirmedInTheEntryFormIsSaved)
{
    Flow(kCheckBatch, real.get()).Run();
    EXPECT_EQ(listed, (std::vector<std::string>{"PD-1", "PD-9"}));
    const json saved = json::parse(server.JournalOf("BizJsonRPC.saveOrUpdateCheckOrderV2").back().ParamsText);
    EXPECT_EQ(saved[1]["checkOrderFid"], "PD-1");
    EXPECT_EQ(saved[1]["checkOrderMemo"], "已盘");
    EXPECT_EQ(saved[1]["checkOrderDetails"]["list"][0]["checkOrderDetailQty"], 3.0);
    EXPECT_EQ(LockHolder("PD-1"), 0);
    EXPECT_EQ(server.JournalOf("BizJsonRPC.releaseOrderLockV2").size(), 1u);

    // A cancelled list releases nothing that was not taken.
    chooses = false;
    Flow(kCheckBatch, real.get()).Run();
    EXPECT_EQ(server.JournalOf("BizJsonRPC.checkOrderLockV2").size(), 1u);
    EXPECT_EQ(server.JournalOf("BizJsonRPC.releaseOrderLockV2").size(), 1u);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(StockCheckDialogsTest, AnOrderCreatedInTheListIsChosenAndRead)
{
    create = true;
    pick.clear();
    Flow("其他", real.get()).Run();
    const json created = server.Tenant("1001").DataSet("checkOrders").back();
    const std::string fid = created["checkOrderFid"];
    EXPECT_THAT(listed, ::testing::Contains(fid));
    EXPECT_EQ(created["checkOrderDetails"]["list"].size(), 1u);
    const json read = json::parse(server.JournalOf("BizJsonRPC.readCheckOrder").back().ParamsText);
    EXPECT_EQ(read[1], fid);
    EXPECT_EQ(LockHolder(fid), 0);
}

// The till is closed after creating an order and its centre restarted (as the demo's run does):
// the next run lists the order, numbers its own new order after it, and the order is counted.
TEST_F(StockCheckDialogsTest, AnOrderCreatedInOneRunIsListedInTheNextAfterTheCentreRestarted)
{
    testsupport::TempDir kept;
    server.SetStateFile(kept / "centre.json");
    create = true;
    pick.clear();
    chooses = false;
    Flow("其他", real.get()).Run();
    const std::string fid = server.Tenant("1001").DataSet("checkOrders").back()["checkOrderFid"];
    ASSERT_THAT(listed, ::testing::Contains(fid));
    center.Stop();

    fakecenter::FakeCenter restarted;
    fakecenter::TenantServer next(restarted);
    next.Tenant("1001");
    next.SetStateFile(kept / "centre.json");
    restarted.Start(0);
    host = &TenantServerHost(hosts, restarted.Port());
    biz = services::CoBizJsonRpcService::Create(*host);
    env.Biz = biz.get();
    create = false;
    Flow("其他", real.get()).Run();
    EXPECT_THAT(listed, ::testing::Contains(fid)) << "the order made in the earlier run";
    create = true;
    Flow("其他", real.get()).Run();
    const std::string second = next.Tenant("1001").DataSet("checkOrders").back()["checkOrderFid"];
    EXPECT_NE(second, fid) << "a new order never takes the number of an earlier one";
    pick = fid;
    create = false;
    chooses = true;
    Flow(kCheckBatch, real.get()).Run();
    EXPECT_EQ(json::parse(next.JournalOf("BizJsonRPC.readCheckOrder").back().ParamsText)[1], fid);
    EXPECT_TRUE(prompt.AllAnswered());
    restarted.Stop();
}

TEST_F(StockCheckDialogsTest, AnOrderWithoutLinesGetsItsLinesSavedBeforeTheSaleScreenCountsIt)
{
    pick = "PD-9";
    Flow(kCheckOnSaleScreen, real.get()).Run();
    const json stored = server.Tenant("1001").DataSet("checkOrders")[1];
    ASSERT_EQ(stored["checkOrderDetails"]["list"].size(), 1u);
    EXPECT_EQ(stored["checkOrderDetails"]["list"][0]["itemNum"], 11);
    EXPECT_THAT(frame.calls, ::testing::Contains("load PD-9 批量逐个盘点"));
    EXPECT_EQ(LockHolder("PD-9"), 6);
}

// A tenant that links no storehouse to any branch: every usable storehouse is the till's
// branch's, so the list offers the orders of all of them and skips none as unknown, and an
// order of a deleted storehouse is still not offered.
class StockCheckWithoutLinksTest : public StockCheckDialogsTest
{
protected:
    void SetUp() override
    {
        StockCheckDialogsTest::SetUp();
        Exec("DELETE FROM branch_storehouse");
        AddStorehouse(6, true, true);
        lists = std::make_unique<params::TCachedLists>(context->CacheContext(), org, prompt, "1001", 7);
        context->Session().Lists = lists.get();
        // the list asks the cached links which branch owns a storehouse, as at the till
        env.StorehouseBranch = nullptr;
        json orders = server.Tenant("1001").DataSet("checkOrders");
        orders.push_back(Order("PD-6", 6, 1));
        orders.push_back(Order("PD-7", 5, 1));
        server.Tenant("1001").SetDataSet("checkOrders", orders);
    }
    void TearDown() override
    {
        context->Session().Lists = nullptr;
        StockCheckDialogsTest::TearDown();
    }

    params::TLocalFirstOrgFactory org;
    std::unique_ptr<params::TCachedLists> lists;
};

TEST_F(StockCheckWithoutLinksTest, TheOrdersOfEveryUsableStorehouseAreListed)
{
    chooses = false;
    Flow(kCheckBatch, real.get()).Run();
    EXPECT_EQ(listed, (std::vector<std::string>{"PD-1", "PD-9", "PD-7"}));
    EXPECT_EQ(LogText().find("未找到仓库：3"), std::string::npos) << LogText();
    EXPECT_EQ(LogText().find("未找到仓库：5"), std::string::npos);
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
} // namespace shell::maintest
