// The stock-check tile's flow on the real database, with the business server's check orders and
// document locks over real HTTP against the tenant server: the rights (also through the user
// centre), the orders offered, the pick, the read and the lock, the three check kinds, and the
// unlock on every way out but the counting on the sale screen, which leaving the screen ends.
#include "MainFixture.h"

#include "core/Codec.h"
#include "localdb/stock/LocalStoreHouseService.h"
#include "services/retail/BizJsonRpcService.h"
#include "shell/StockCheckFlow.h"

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
    int ChooseCheckOrder(const model::TCheckOrderArray &orders) override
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

    TStockCheckFlow &Flow(const std::string &kind)
    {
        TStockCheckEnv env;
        env.Session = &context->Session();
        env.Prompt = &prompt;
        env.Window = model.get();
        env.Dialogs = &dialogs;
        env.Biz = [this] { return services::CoBizJsonRpcService::Create(*host); };
        env.CheckOrderType = kind;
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

TEST_F(StockCheckFlowTest, ThePromptPickListsTheOrdersTheItemCheckIsGivenAndTheBatchDialogSaysItIsMissing)
{
    std::vector<std::string> counted;
    TPromptStockCheckDialogs real(prompt, [&counted](model::TCheckOrder &order) { counted.push_back(order.CheckOrderFid); });
    model::TCheckOrderArray orders;
    model::TCheckOrder *first = orders.Add();
    first->CheckOrderFid = "PD-1";
    first->StorehouseNum = 3;
    first->CheckOrderDate = core::StrToDateTime("2024-03-04 10:00:00");
    orders.Add()->CheckOrderFid = "PD-5";
    prompt.Expect(PromptKind::SelectCombo).AnswerIndex(1);
    EXPECT_EQ(real.ChooseCheckOrder(orders), 1);
    EXPECT_THAT(prompt.Shown().back().text, HasSubstr("PD-1"));
    prompt.Expect(PromptKind::SelectCombo).Cancel();
    EXPECT_EQ(real.ChooseCheckOrder(orders), -1);
    prompt.ExpectMessage("ShowBatchStockCheck接口尚未实现！");
    EXPECT_FALSE(real.ShowBatchStockCheck(*first));
    real.ShowItemStockCheck(*first);
    EXPECT_EQ(counted, std::vector<std::string>{"PD-1"}) << "the item-by-item count is the shell's dialog";
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
} // namespace shell::maintest
