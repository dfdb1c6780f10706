// The stock-check orders against the tenant server on loopback: the scope lines of the three
// builders, the new-order dialog and its save once, the batch picker, the entry form with its
// collecting checks, and the order list with its creation, view and audit.
#include "LoopbackCaller.h"
#include "TillFixture.h"
#include "UiTestApp.h"
#include "CutTexts.h"
#include "config/AppPaths.h"
#include "core/Codec.h"
#include "fakecenter/tenant/TenantServer.h"
#include "model/runtime/CloneOf.h"
#include "model/sync.h"
#include "params/categories/TopCategories.h"
#include "params/documents/PendingDocumentStore.h"
#include "sale/stockcheck/CheckOrderApplyModel.h"
#include "sale/stockcheck/CheckOrderEntryModel.h"
#include "sale/stockcheck/CheckOrderListModel.h"
#include "sale/views/CheckOrderViews.h"
#include "services/retail/BizJsonRpcService.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <stdexcept>

namespace params::testing {
namespace {

using fakecenter::TenantFault;
using nlohmann::json;
using sale::TCheckOrderEntryModel;
using testsupport::PromptKind;
using ::testing::HasSubstr;

constexpr const char *kBook = "4020";

// A stock row as the server holds it, for the storehouse 1 and branch 5 that Env() works with. The
// assist amount is half the amount, and the average cost follows as money over amount: Row(11, 5,
// 50) stands for 5 pieces, 2.5 assist units, at a cost of 10.
json Row(int item, double amount, double money, json lots = json::array())
{
    return {{"storehouseNum", 1}, {"branchNum", 5},           {"itemNum", item},
            {"inventoryAmount", amount}, {"inventoryMoney", money}, {"inventoryAssistAmount", amount / 2},
            {"inventoryLnDetails", {{"list", lots}}}};
}

// One lot of an item with a cost price of its own, which need not agree with the money of its row:
// item 12 averages 30 / 3 = 10 while its lots cost 4 and 6.
json Lot(int item, const std::string &lot, double amount, double cost)
{
    return {{"storehouseNum", 1},
            {"itemNum", item},
            {"inventoryLnDetailLotNumber", lot},
            {"inventoryLnDetailAmount", amount},
            {"inventoryLnDetailAssistAmount", 1},
            {"inventoryLnDetailCostPrice", cost}};
}

json Order(const std::string &fid, int storehouse, const std::string &creator, bool audited = false)
{
    return {{"checkOrderFid", fid},
            {"systemBookCode", kBook},
            {"branchNum", 5},
            {"storehouseNum", storehouse},
            {"checkOrderCreator", creator},
            {"checkOrderScope", "全场盘点"},
            {"checkOrderUnit", "基本单位"},
            {"state", {{"stateCode", audited ? 3 : 1}, {"stateName", audited ? "制单|审核" : "制单"}}},
            {"checkOrderDetails", {{"list", json::array()}}}};
}

//! The dialog as the cashier sees it, kept in the temporary folder for a look.
void SaveShot(QWidget &dialog, const std::string &name, QSize size)
{
    // The screen width goes into the file name, so that the pictures of the two till screens do
    // not overwrite each other.
    ui::SavePng(dialog, QString::fromStdString(
                            (std::filesystem::temp_directory_path() / (name + "_" + std::to_string(size.width()) + ".png"))
                                .string()));
}

//! Clicks the dialog's button of that caption.
void Press(QWidget &dialog, const QString &caption)
{
    // The caption has to match in full, shortcut included, as in 取消(F12). Where nothing matches
    // nothing is clicked, and a modal dialog would stay open and hold up the test.
    for (QPushButton *button : dialog.findChildren<QPushButton *>())
        if (button->text() == caption)
            button->click();
}

//! A recording synchronisation: the login answer and the downloaded commands.
class RecordingSync final : public sale::ISyncProcess
{
public:
    bool RemoteLogin() override
    {
        calls.push_back("login");
        if (!loginError.empty())
            throw std::runtime_error(loginError);
        return true;
    }
    void DownloadCardExceptions() override {}
    // Null stands for a download that brings nothing, so an item missing before the call is still
    // missing after it.
    std::unique_ptr<model::TSynchBasic> DownloadByCommand(const std::string &command) override
    {
        calls.push_back(command);
        return nullptr;
    }
    void EndSync() override { calls.push_back("end"); }
    std::string loginError;
    std::vector<std::string> calls;
};

// The client code runs here against a server inside the same process, over loopback. A test sets
// the server's data with Stock() and Orders(), builds a model on Env() and then checks both the
// model and what the server stored or was asked.
class CheckOrdersTest : public TillTest
{
protected:
    CheckOrdersTest()
        : server(center)
        , paths(folder.Path())
        , clock(now)
        , store(paths, clock)
    {
        // Port 0 lets the system pick a free port, so the callers can be made only once the server
        // is started and Port() knows the number.
        center.Start(0);
        callers = std::make_unique<LoopbackCaller>(center.Port());
        biz = services::CoBizJsonRpcService::Create(*callers);
        SetUser("");
        auto houses = std::make_unique<model::TStorehouseArray>();
        auto links = std::make_unique<model::TBranchStorehouseArray>();
        // Storehouse 2 belongs to branch 7 while the till is branch 5, so that orders on it can be
        // told from the branch's own.
        for (const auto &[num, name, branch] : {std::tuple{1, "门店仓", 5}, std::tuple{2, "七号仓", 7}}) {
            model::TStorehouse *house = houses->Add();
            house->StorehouseNum = num;
            house->StorehouseName = name;
            model::TBranchStorehouse *link = links->Add();
            link->SystemBookCode = kBook;
            link->StorehouseNum = num;
            link->BranchNum = branch;
        }
        PutList(cachekey::Storehouses, std::move(houses));
        PutList(cachekey::BranchStorehouseLinks, std::move(links));
        auto categories = std::make_unique<model::TPosItemCategoryArray>();
        model::TPosItemCategory *fruit = categories->Add();
        fruit->PosItemCategoryCode = "A";
        fruit->PosItemCategoryName = "水果";
        fruit->PosItemCategoryActived = true;
        PutList(cachekey::PosItemCategories, std::move(categories));
        // An empty terminal list is the state in which a new order goes through the dialog; a test
        // that calls Terminal() with numbers takes the other way.
        Terminal({});
    }
    // The chooser view is registered globally and one test puts a lambda there, so it is cleared
    // after each test.
    ~CheckOrdersTest() override { params::RegisterTopCategoryView(nullptr); }

    // An empty department text means no restriction: such a user sees the items of all
    // departments, while "D1,D3" leaves out an item of D2.
    void SetUser(const std::string &departments, const std::string &name = "张三")
    {
        auto user = std::make_unique<model::TAppUser>();
        user->AppUserNum = 6;
        user->AppUserName = name;
        user->AppUserDepartment = departments;
        user->AppUserCode = "c6";
        user->AppUserPwKey = "00112233445566778899aabbccddeeff";
        // The password is stored encrypted under the user's key, which lets the user-centre test
        // show that the login call is given the clear text.
        user->AppUserPassword = core::EncryptWithHexKey("pw123", user->AppUserPwKey);
        state.User = std::shared_ptr<const model::TAppUser>(std::move(user));
    }

    // The code is "C" and the number, C11 for item 11, and the default costing is the weighted
    // average. The pointer lets a test adjust the item before Env() puts the list into the cache.
    model::TPosItem *Item(int num, const std::string &name, const std::string &method = "加权平均法")
    {
        model::TPosItem *item = AddItem(items, num, "C" + std::to_string(num));
        item->ItemName = name;
        item->ItemCostMode = method;
        item->ItemCategoryCode = "A";
        return item;
    }

    //! `order` a whole-store order of one line per (number, name), each item known to the till,
    //! counted in "个" at `counted`.
    void CountingOrder(model::TCheckOrder &order, const std::vector<std::pair<int, std::string>> &lines,
                       double counted = 0)
    {
        order.StorehouseNum = 1;
        order.CheckOrderScope = sale::kScopeWhole;
        for (const auto &[num, name] : lines) {
            Item(num, name);
            model::TCheckOrderDetail *line = order.GetCheckOrderDetailList()->Add();
            line->ItemNum = num;
            line->CheckOrderDetailItemName = name;
            line->CheckOrderDetailUseUnit = "个";
            line->CheckOrderDetailUseRate = 1;
            line->CheckOrderDetailUseQty = counted;
        }
    }

    void Terminal(const std::vector<int> &nums)
    {
        auto list = std::make_unique<model::TPosItemArray>();
        for (int num : nums)
            list->Add()->ItemNum = num;
        PutList(cachekey::PosMachineItems, std::move(list));
    }

    // Stock() and Orders() replace the server's whole data set, so a second call drops the rows of
    // the first.
    void Stock(json rows) { server.Tenant(kBook).SetDataSet("inventories", std::move(rows)); }
    void Orders(json orders) { server.Tenant(kBook).SetDataSet("checkOrders", std::move(orders)); }
    json Stored() { return server.Tenant(kBook).DataSet("checkOrders"); }

    sale::TCheckOrderEnv Env()
    {
        // The items go into the till's cache here. Items added after the environment is built need
        // another PutItems(), as the order list test does.
        PutItems(items);
        sale::TCheckOrderEnv env;
        env.BookCode = kBook;
        env.BranchNum = 5;
        env.StorehouseNum = 1;
        env.Prompt = &prompt;
        env.Biz = biz.get();
        // User, Now and the rights are read at the time of the call, not copied now, so a test can
        // change them while a model is open.
        env.User = [this] { return state.ActiveUser(); };
        env.Now = [this] { return now; };
        env.Pending = &store;
        // Stands in for the batch dialog: it fills the list, notes its size and takes row pickRow,
        // where a negative number closes it without a choice. ShowZeroStock is set before Fill(),
        // which builds the rows by it.
        env.BatchPickerView = [this](sale::TBatchPickerModel &picker) {
            picker.ShowZeroStock = zeroStock;
            picker.Fill();
            pickerRows = picker.Rows().size();
            picker.Selected = pickRow;
            return pickRow >= 0 && picker.Confirm();
        };
        env.HasPrivilege = [this](const std::string &r, const std::string &a) { return rights.count(r + "/" + a) > 0; };
        // The variant with a tip is the same lookup and raises no message, so a test that refuses
        // a right scripts none for it.
        env.CheckPrivilegeWithTip = env.HasPrivilege;
        env.LocalDataMode = [] { return true; };
        env.Sync = &sync;
        // The order numbers pile up over all prints, while the quantities are those of the latest
        // print. An order without lines may have no list at all, hence the Peek and the null test.
        env.PrintOrder = [this](const model::TCheckOrder &order) {
            printed.push_back(order.CheckOrderFid);
            printedQuantities.clear();
            if (const model::TCheckOrderDetailArray *lines = order.PeekCheckOrderDetailList())
                for (int i = 0; i < lines->Count(); ++i)
                    printedQuantities.push_back((*lines)[i]->CheckOrderDetailQty);
        };
        return env;
    }

    //! The lines of the scope by a builder's profile, on the server's stock.
    std::unique_ptr<model::TCheckOrderDetailArray>
    Build(const sale::TScopeProfile &profile, const std::string &scope, bool snapshot = true)
    {
        model::TCheckOrder order;
        order.SystemBookCode = kBook;
        order.BranchNum = 5;
        order.StorehouseNum = 1;
        order.CheckOrderScope = scope;
        order.CheckOrderUnit = "基本单位";
        order.CheckOrderSnapshot = snapshot;
        const sale::TCheckOrderEnv env = Env();
        sale::TScopeSources reads = sale::ServerScopeSources(env, 1);
        return sale::BuildScopeCheckLines(profile, order, reads).Lines;
    }

    static std::vector<std::string> Keys(const model::TCheckOrderDetailArray &lines)
    {
        std::vector<std::string> keys;
        for (int i = 0; i < lines.Count(); ++i) {
            const model::TCheckOrderDetail &l = *lines[i];
            // A line reads as item/variant/lot: "13/2/" is variant 2 of item 13 without a lot,
            // "12/0/L1" lot L1 of item 12 without variants.
            keys.push_back(std::to_string(l.ItemNum) + "/" + std::to_string(l.CheckOrderDetailItemMatrixNum) + "/"
                           + l.CheckOrderDetailLotNumber);
        }
        return keys;
    }

    // Counts what reached the server, including requests whose reply was dropped; that is how the
    // tests tell a resend from a lookup.
    std::size_t Calls(const char *method) const { return server.JournalOf(method).size(); }

    // Members are built in the order they stand in here, and the constructor relies on it: center
    // before server, folder before paths, paths and clock before store. Moving one of them behind
    // its user would hand over an object that is not yet built.
    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    std::unique_ptr<LoopbackCaller> callers;
    std::unique_ptr<services::IBizJsonRpcService> biz;
    testsupport::TempDir folder;
    config::AppPaths paths;
    core::FixedClock clock;
    PendingDocumentStore store;
    model::TPosItemArray items;
    RecordingSync sync;
    std::set<std::string> rights;
    std::vector<std::string> printed;
    std::vector<double> printedQuantities;
    bool zeroStock = false;
    int pickRow = 0;
    std::size_t pickerRows = 0;
};

// Each item stands for one rule: a plain one, one counted by lot, one with variants, then a
// deleted one, one of type 5, one without stock, one of another department and an eliminated one,
// the last five giving no line. Items 14, 15, 17 and 18 have stock rows, so it is not a missing
// row that keeps them out.
TEST_F(CheckOrdersTest, TheNewOrderDialogsScopeLinesFollowItsRules)
{
    Item(11, "苹果");
    Item(12, "梨", "手工指定");
    model::TPosItem *variants = Item(13, "衬衫");
    for (int v : {1, 2})
        variants->GetItemMatrixArray()->Add()->ItemMatrixNum = v;
    Item(14, "已删")->ItemDelTag = true;
    Item(15, "非库存")->ItemType = 5;
    Item(16, "无库存");
    Item(17, "他部门")->ItemDepartment = "D2";
    Item(18, "淘汰")->ItemEliminativeFlag = true;
    items.Add(model::CloneOf(*variants)); // listed again after the others
    Stock(json::array({Row(11, 5, 50), Row(12, 3, 30, json::array({Lot(12, "L1", 1, 4), Lot(12, "L2", 2, 6)})),
                       Row(13, 4, 40), Row(14, 1, 1), Row(15, 1, 1), Row(17, 2, 2), Row(18, 0, 0)}));
    SetUser("D1,D3");

    const auto lines = Build(sale::TScopeProfile::NewOrderDialog(), sale::kScopeWhole);
    EXPECT_EQ(Keys(*lines), (std::vector<std::string>{"11/0/", "12/0/L1", "12/0/L2", "13/1/", "13/2/"}));
    const model::TCheckOrderDetail &apple = *(*lines)[0];
    EXPECT_DOUBLE_EQ(apple.CheckOrderDetailCost, 10);
    EXPECT_DOUBLE_EQ(apple.CheckOrderDetailStockAmount, 5);
    EXPECT_DOUBLE_EQ(apple.CheckOrderDetailStockAssistAmount, 2.5);
    EXPECT_TRUE(apple.CheckOrderDetailSynchronized);
    EXPECT_EQ(apple.CheckOrderDetailUseUnit, "个");
    EXPECT_DOUBLE_EQ(apple.CheckOrderDetailUseRate, 1);
    // A line by lot takes cost and amount from its lot, here 6 and 2, not from the row, where 30 /
    // 3 would give 10.
    EXPECT_DOUBLE_EQ((*lines)[2]->CheckOrderDetailCost, 6);
    EXPECT_DOUBLE_EQ((*lines)[2]->CheckOrderDetailStockAmount, 2);

    // Without the snapshot no stock amount is taken; a user without departments sees all.
    SetUser("");
    const auto plain = Build(sale::TScopeProfile::NewOrderDialog(), sale::kScopeWhole, false);
    EXPECT_THAT(Keys(*plain), ::testing::Contains("17/0/"));
    for (int i = 0; i < plain->Count(); ++i)
        EXPECT_EQ((*plain)[i]->CheckOrderDetailStockAmount, 0) << i;
}

TEST_F(CheckOrdersTest, TheEntryFormsAndTheTerminalsBuildersDifferByTheirRows)
{
    Item(11, "苹果");
    Item(16, "无库存");
    Item(19, "组合")->ItemType = 6;
    Item(14, "已删")->ItemDelTag = true;
    // No stock rows at all: the entry form keeps items without a row, never type 6.
    Stock(json::array());
    EXPECT_EQ(Keys(*Build(sale::TScopeProfile::EntryForm(), sale::kScopeWhole)),
              (std::vector<std::string>{"11/0/", "16/0/"}));
    // The same items and the same empty stock give nothing here, because this profile asks for a
    // stock row.
    EXPECT_EQ(Keys(*Build(sale::TScopeProfile::NewOrderDialog(), sale::kScopeWhole)), std::vector<std::string>{});
    // With rows, an item without one is left out; nothing is synchronised, no stock taken.
    Stock(json::array({Row(11, 5, 50), Row(19, 1, 1)}));
    // Now that the server has rows, item 16 without one drops out, and item 19 stays out although
    // it has one, being of type 6.
    const auto entry = Build(sale::TScopeProfile::EntryForm(), sale::kScopeWhole);
    ASSERT_EQ(Keys(*entry), (std::vector<std::string>{"11/0/"}));
    EXPECT_FALSE((*entry)[0]->CheckOrderDetailSynchronized);
    EXPECT_EQ((*entry)[0]->CheckOrderDetailStockAmount, 0);
    EXPECT_DOUBLE_EQ((*entry)[0]->CheckOrderDetailCost, 10);
    // The terminal's list keeps its deleted items and skips numbers without an item.
    Terminal({14, 99, 11});
    // The lines follow the order of the terminal's list, 14 before 11. Item 14 is deleted and has
    // no stock row, yet it stays; 99 has no item and gives no line.
    EXPECT_EQ(Keys(*Build(sale::TScopeProfile::TerminalItems(), sale::kScopeItem)),
              (std::vector<std::string>{"14/0/", "11/0/"}));
}

// One stock row is priced by each cost method in turn: it carries money and amount for the
// average, two batches for first-in-first-out and three lots for the manual choice.
TEST_F(CheckOrdersTest, TheEntryFormsCostRuleFollowsTheCostMethod)
{
    model::TInventory row;
    row.InventoryAmount = 4;
    row.InventoryMoney = 10;
    model::TInventoryBatchDetail *fifo = row.GetInventoryBatchDetailList()->Add();
    fifo->InventoryBatchDetailCostPrice = 7;
    row.GetInventoryBatchDetailList()->Add()->InventoryBatchDetailCostPrice = 8;
    // Lot L1 appears twice, at 3 and 5, so that the expected 5 shows which of the two counts: the
    // last. Likewise the later batch gives 8, not 7.
    for (const auto &[lot, cost] : {std::pair{"L1", 3.0}, std::pair{"L2", 4.0}, std::pair{"L1", 5.0}}) {
        model::TInventoryLnDetail *l = row.GetInventoryLnDetailList()->Add();
        l->InventoryLnDetailLotNumber = lot;
        l->InventoryLnDetailCostPrice = cost;
    }
    model::TInventory empty;
    // Money without an amount: the average cost must come out as 0 and not as a division by zero.
    empty.InventoryMoney = 5;
    struct Case
    {
        std::string method;
        int type;
        const model::TInventory *row;
        double cost;
    };
    // The average is 10 / 4 = 2.5. A null row and an unknown method both give 0, while an item of
    // type 5 takes its own cost price of 1.5 without needing a row.
    for (const Case &c : {Case{"加权平均法", 1, &row, 2.5}, Case{"加权平均法", 1, &empty, 0}, Case{"先进先出法", 1, &row, 8},
                          Case{"手工指定", 1, &row, 5}, Case{"加权平均法", 1, nullptr, 0}, Case{"其他", 1, &row, 0},
                          Case{"加权平均法", 5, nullptr, 1.5}}) {
        model::TPosItem item;
        item.ItemCostMode = c.method;
        item.ItemType = c.type;
        item.ItemCostPrice = 1.5;
        EXPECT_DOUBLE_EQ(sale::EntryFormLineCost(item, "L1", c.row), c.cost) << c.method << " " << c.type;
    }
}

// The base quantity must equal count times rate: 3 at a rate of 6 asks for 18, and 17 is refused.
// A rate as small as 0.0008 is refused even with nothing counted, whereas 0.0011 passes.
TEST_F(CheckOrdersTest, LinesWhoseRateOrQuantitiesDoNotFitAreRefused)
{
    struct Case
    {
        double rate, useQty, qty;
        std::string error;
    };
    for (const Case &c : {Case{0.0008, 0, 0, "商品[苹果]库存转换率不合法！"},
                          Case{6, 3, 17, "商品[苹果]的常用数量和基本数量不符合换算率比例，请重新输入盘点数量！"},
                          Case{6, 3, 18, ""}, Case{0.0011, 0, 0, ""}}) {
        model::TCheckOrderDetail line;
        line.CheckOrderDetailItemName = "苹果";
        line.CheckOrderDetailUseRate = c.rate;
        line.CheckOrderDetailUseQty = c.useQty;
        line.CheckOrderDetailQty = c.qty;
        EXPECT_EQ(sale::CheckLineRateError(line), c.error) << c.rate;
    }
}

// The path runs from a refused choice over a saved order to a refused save, on one dialog model;
// TakeResult() hands the saved order over before the model is used again.
TEST_F(CheckOrdersTest, TheNewOrderDialogChecksItsChoiceAndSavesTheOrderOnce)
{
    Item(11, "苹果");
    Item(12, "梨")->ItemCategoryCode = "C";
    // The lower-case "d" checks that the category is compared without regard to case: the order
    // ends up with two lines, item 12 by "C" and item 13 by "d" under the ticked "D".
    Item(13, "桃")->ItemCategoryCode = "d";
    Stock(json::array({Row(11, 5, 50), Row(12, 2, 2), Row(13, 1, 1)}));
    sale::TCheckOrderApplyModel apply(Env());
    EXPECT_EQ(apply.StorehouseText(), "门店仓");
    apply.ChooseScope(sale::kScopeCategory);
    prompt.ExpectMessage("请先选择类别！");
    EXPECT_FALSE(apply.Ok());
    EXPECT_EQ(Calls("BizJsonRPC.saveOrUpdateCheckOrderV2"), 0u);

    // The chooser offers the tenant's active categories; the cashier ticks two of them.
    auto categories = std::make_unique<model::TPosItemCategoryArray>();
    for (const auto &[code, name] : {std::pair{"C", "水果"}, std::pair{"D", "蔬菜"}, std::pair{"E", "粮油"}}) {
        model::TPosItemCategory *c = categories->Add();
        c->PosItemCategoryCode = code;
        c->PosItemCategoryName = name;
        c->PosItemCategoryActived = true;
    }
    PutList(cachekey::PosItemCategories, std::move(categories));
    // Plays the cashier in the chooser by ticking every category but E. The view's return value
    // tells whether the choice is taken, so it has to end with Ok().
    params::RegisterTopCategoryView([](params::TTopCategoryChoiceModel &chooser) {
        EXPECT_EQ(chooser.Caption(), "请选择需直接显示的商品类别") << "no limit for a check";
        for (std::size_t i = 0; i < chooser.Nodes().size(); ++i)
            chooser.SetTicked(i, chooser.Nodes()[i].Category->PosItemCategoryCode != "E");
        return chooser.Ok();
    });
    apply.ChooseCategories();
    EXPECT_EQ(apply.CategoryText(), "C|水果,D|蔬菜");
    apply.Snapshot = false;
    // The reply of the save is lost after the server stored the order: it is found by its stamp.
    server.PlanFault("BizJsonRPC.saveOrUpdateCheckOrderV2", TenantFault{TenantFault::Kind::DropBeforeReply});
    // Ok() must succeed in spite of the lost reply, and the count of one save below shows that the
    // order was looked up and not sent a second time.
    ASSERT_TRUE(apply.Ok());
    const auto saved = apply.TakeResult();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->CheckOrderFid, "PD1");
    ASSERT_EQ(Stored().size(), 1u);
    EXPECT_EQ(Calls("BizJsonRPC.saveOrUpdateCheckOrderV2"), 1u);
    const json stored = Stored()[0];
    EXPECT_EQ(stored["checkOrderItemCategory"], "C,D");
    EXPECT_EQ(stored["checkOrderScope"], "类别盘点");
    EXPECT_EQ(stored["checkOrderCreator"], "张三");
    EXPECT_EQ(stored["checkOrderSnapshot"], false);
    EXPECT_EQ(stored["checkOrderDetails"]["list"].size(), 2u);
    // Nothing may be left in the store of pending documents once the order is known to be saved.
    EXPECT_TRUE(store.All().empty());

    // A refused save keeps the dialog open with its text.
    apply.ChooseScope(sale::kScopeWhole);
    // Changing the scope drops the categories chosen before, so they cannot slip into a
    // whole-store order.
    EXPECT_EQ(apply.CategoryText(), "");
    server.PlanFault("BizJsonRPC.saveOrUpdateCheckOrderV2", {TenantFault::Kind::ErrorWithCode, 500, "仓库已停用"});
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    EXPECT_FALSE(apply.Ok());
    EXPECT_THAT(prompt.Shown().back().text, HasSubstr("盘点单保存出错["));
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CheckOrdersTest, TheBatchPickerListsBatchesWithStockAndHandsBackACopy)
{
    Item(12, "梨", "手工指定");
    PutItems(items);
    auto batches = std::make_unique<model::TInventoryLnDetailArray>();
    for (const auto &[item, lot, amount] : {std::tuple{12, "L1", 0.0}, std::tuple{12, "L2", -1.0}, std::tuple{77, "L3", 0.0}}) {
        model::TInventoryLnDetail *b = batches->Add();
        b->StorehouseNum = 1;
        b->ItemNum = item;
        b->InventoryLnDetailLotNumber = lot;
        b->InventoryLnDetailAmount = amount;
    }
    sale::TBatchPickerModel picker(std::move(batches));
    picker.Fill();
    // None of the three amounts is above zero, so the plain list has no batch to show; it still
    // holds one row, a placeholder with a null Batch that Confirm() refuses.
    ASSERT_EQ(picker.Rows().size(), 1u);
    EXPECT_EQ(picker.Rows()[0].Batch, nullptr);
    EXPECT_FALSE(picker.Confirm()) << "an empty list chooses nothing";

    // ShowZeroStock takes effect at the next Fill(), and it lets in the negative amount as well as
    // the zeros.
    picker.ShowZeroStock = true;
    picker.Fill();
    ASSERT_EQ(picker.Rows().size(), 3u);
    EXPECT_EQ(picker.Rows()[0].Cells, (std::vector<std::string>{"门店仓", "C12", "梨", "L1", "", "0.00个"}));
    EXPECT_EQ(picker.Rows()[2].Cells[1], "") << "an item missing from the cache has no code";
    picker.Selected = 2;
    ASSERT_TRUE(picker.Confirm());
    // The result is the caller's own copy: it is destroyed below, and the picker's row still has
    // its lot afterwards.
    std::unique_ptr<model::TInventoryLnDetail> copy = picker.Result();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->InventoryLnDetailLotNumber, "L3");
    copy.reset();
    EXPECT_EQ(picker.Rows()[2].Batch->InventoryLnDetailLotNumber, "L3");
    picker.SortBy(4);
    picker.SortBy(4);
    EXPECT_EQ(picker.Rows()[0].Cells[3], "L3");
}

// On both till screens the lot chooser shows its lots whole: the lot number and its production
// date are what the cashier chooses by, never behind a sideways scroll.
TEST_F(CheckOrdersTest, TheBatchPickerShowsItsLotsWholeOnBothTillScreens)
{
    uitest::EnsureApp();
    // The check measures rendered texts, so a font with Chinese glyphs has to be in place before
    // the dialog is built.
    ASSERT_TRUE(ui::UseCjkFont());
    Item(12, "进口混合坚果大包（每日坚果30袋）", "手工指定");
    PutItems(items);
    auto batches = std::make_unique<model::TInventoryLnDetailArray>();
    for (const auto &[lot, amount] : {std::pair{"HH20251120", 20.0}, std::pair{"HH20251205", 6.0}}) {
        model::TInventoryLnDetail *b = batches->Add();
        b->StorehouseNum = 1;
        b->ItemNum = 12;
        b->InventoryLnDetailLotNumber = lot;
        b->InventoryLnDetailProducingDate = core::EncodeDate(2025, 12, 5);
        b->InventoryLnDetailAmount = amount;
    }
    sale::TBatchPickerModel picker(std::move(batches));
    for (const QSize size : uitest::kTillScreenSizes) {
        ui::DialogContext context;
        context.screenWidth = size.width();
        // Starts as a failure text, so that a dialog that never opens fails the test instead of
        // passing with nothing found.
        std::vector<std::string> cuts{"the chooser never showed"};
        // ShowBatchPickerView blocks in its own event loop, so the check is queued first and runs
        // from inside that loop. It has to press a closing button at the end, or the call below
        // would not return.
        QTimer::singleShot(0, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            cuts = uitest::CutTextsOnScreen(*dialog, size);
            SaveShot(*dialog, "batch_picker", size);
            Press(*dialog, QStringLiteral("取消(F12)"));
        });
        EXPECT_FALSE(sale::ShowBatchPickerView(picker, nullptr, context));
        EXPECT_TRUE(cuts.empty()) << size.width() << " x " << size.height() << uitest::JoinedCuts(cuts);
    }
}

TEST_F(CheckOrdersTest, AnAuditedOrderIsShownWithItsDifferencesAndNothingEditable)
{
    Item(11, "苹果");
    Orders(json::array({Order("PD-1", 1, "张三", true)}));
    auto order = biz->ReadCheckOrder(kBook, "PD-1");
    // The server's order has no lines; two are added to the copy in memory, one counted 7 against
    // a stock of 5 and one 2 against the same 5. The differences are 2 and -3, and the footer adds
    // them to -1.00.
    model::TCheckOrderDetail *more = order->GetCheckOrderDetailList()->Add();
    more->ItemNum = 11;
    more->CheckOrderDetailItemName = "苹果";
    more->CheckOrderDetailQty = 7;
    more->CheckOrderDetailStockAmount = 5;
    more->CheckOrderDetailSynchronized = true;
    model::TCheckOrderDetail *less = order->GetCheckOrderDetailList()->Add();
    less->Assign(more);
    less->CheckOrderDetailQty = 2;
    // The form is opened for entry, yet the audited state wins: the count is locked, and SetCell()
    // and Ok() both fail.
    TCheckOrderEntryModel form(Env(), *order, true);
    form.Open();
    EXPECT_TRUE(form.ColumnShown(TCheckOrderEntryModel::kColDiff));
    EXPECT_TRUE(form.ColumnShown(TCheckOrderEntryModel::kColAssistDiff));
    EXPECT_EQ(form.Text(0, TCheckOrderEntryModel::kColDiff), "2.00");
    EXPECT_EQ(form.Look(0, TCheckOrderEntryModel::kColDiff), TCheckOrderEntryModel::TLook::Surplus);
    EXPECT_EQ(form.Look(1, TCheckOrderEntryModel::kColDiff), TCheckOrderEntryModel::TLook::Shortage);
    EXPECT_FALSE(form.Editable(0, TCheckOrderEntryModel::kColUseQty));
    EXPECT_FALSE(form.SetCell(0, TCheckOrderEntryModel::kColUseQty, "3"));
    EXPECT_FALSE(form.Ok());
    EXPECT_EQ(form.Text(0, TCheckOrderEntryModel::kColUsePrice), "****") << "without the cost-price right";
    EXPECT_EQ(form.Footer()[TCheckOrderEntryModel::kColDiff], "-1.00");

    // Viewing, a header click sorts the lines; entering, it does nothing.
    TCheckOrderEntryModel view(Env(), *order, false);
    view.Open();
    // With false as its last argument the same order is opened for viewing. The first click on a
    // column sorts upwards, the second downwards, 2.00 and then 7.00 on top.
    view.SortBy(TCheckOrderEntryModel::kColQty);
    EXPECT_EQ(view.Text(0, TCheckOrderEntryModel::kColQty), "2.00");
    view.SortBy(TCheckOrderEntryModel::kColQty);
    EXPECT_EQ(view.Text(0, TCheckOrderEntryModel::kColQty), "7.00");
    form.SortBy(TCheckOrderEntryModel::kColQty);
    EXPECT_EQ(form.Text(0, TCheckOrderEntryModel::kColQty), "7.00");
}

TEST_F(CheckOrdersTest, TheEntryFormTakesCountsAddsItemsAndChecksEveryRowOnOk)
{
    Item(11, "苹果")->ItemAssistUnit = "箱";
    Item(12, "梨", "手工指定");
    Item(13, "桃");
    Item(15, "非库存")->ItemType = 5;
    Stock(json::array({Row(12, 3, 30, json::array({Lot(12, "L1", 1, 4), Lot(12, "L2", 2, 6)}))}));
    rights.insert("商品成本价格查看/查询");
    model::TCheckOrder order;
    order.SystemBookCode = kBook;
    order.StorehouseNum = 1;
    order.CheckOrderScope = sale::kScopeItem;
    order.CheckOrderUnit = "基本单位";
    TCheckOrderEntryModel form(Env(), order, true);
    form.Open();
    // An order by single items without lines starts with one blank entry row, in which the code
    // can be typed.
    ASSERT_EQ(form.RowCount(), 1);
    EXPECT_TRUE(form.Editable(0, TCheckOrderEntryModel::kColCode));
    EXPECT_FALSE(form.ColumnShown(TCheckOrderEntryModel::kColDiff));

    // Adding by code: a non-stock item is refused, a manual-batch item takes the picked batch.
    prompt.ExpectMessage("当前商品为无库存商品，无需进行盘点！");
    EXPECT_FALSE(form.AddByCode("C15"));
    ASSERT_TRUE(form.AddByCode(" C11 "));
    pickRow = 1;
    ASSERT_TRUE(form.AddByCode("C12"));
    EXPECT_EQ(form.Line(1)->CheckOrderDetailLotNumber, "L2");
    EXPECT_DOUBLE_EQ(form.Line(1)->CheckOrderDetailCost, 6);
    EXPECT_EQ(form.RowCount(), 3) << "a new entry row below";
    prompt.ExpectMessage("检测到该[项目]已经输入！");
    // pickRow is still 1, so item 12 comes with lot L2 again and counts as a repeat; the form
    // moves to the line that already has it.
    EXPECT_FALSE(form.AddByCode("C12"));
    EXPECT_EQ(form.CurrentRow, 1);

    // Counts within ±1,000,000; the base quantity follows; the assist column needs its unit.
    EXPECT_TRUE(form.SetCell(0, TCheckOrderEntryModel::kColUseQty, "1000000"));
    // The limit itself is allowed, one hundredth more is not. The base quantity is the count times
    // the unit's rate, here 1, so 4 gives 4.00.
    prompt.ExpectMessage("实盘数量输入不合法！");
    EXPECT_FALSE(form.SetCell(0, TCheckOrderEntryModel::kColUseQty, "1000000.01"));
    EXPECT_TRUE(form.SetCell(0, TCheckOrderEntryModel::kColUseQty, "4"));
    EXPECT_EQ(form.Text(0, TCheckOrderEntryModel::kColQty), "4.00");
    EXPECT_TRUE(form.Editable(0, TCheckOrderEntryModel::kColAssistQty));
    EXPECT_FALSE(form.Editable(1, TCheckOrderEntryModel::kColAssistQty)) << "no assist unit";
    EXPECT_TRUE(form.SetCell(1, TCheckOrderEntryModel::kColUseQty, "2.5"));
    EXPECT_EQ(form.Footer()[TCheckOrderEntryModel::kColQty], "6.50");
    EXPECT_EQ(form.Text(1, TCheckOrderEntryModel::kColUsePrice), "6.00");

    // 打印 before 确定 prints the counts the screen shows; the order waits for 确定.
    form.Print();
    EXPECT_EQ(printedQuantities, (std::vector<double>{4, 2.5}));
    EXPECT_EQ(order.PeekCheckOrderDetailList() ? order.PeekCheckOrderDetailList()->Count() : 0, 0);

    // Enter moves down to the next line's count, and to the code of the entry row.
    form.CurrentRow = 0;
    form.CurrentColumn = TCheckOrderEntryModel::kColUseQty;
    form.Enter();
    EXPECT_EQ(form.CurrentRow, 1);
    form.Enter();
    EXPECT_EQ(form.CurrentColumn, TCheckOrderEntryModel::kColCode);
    form.CurrentRow = 0;
    EXPECT_TRUE(form.SearchNext("梨"));
    EXPECT_EQ(form.CurrentRow, 1);
    // The search starts below the current row and does not come round to it again: 梨 stands on row
    // 1 itself, so no further hit is found.
    EXPECT_FALSE(form.SearchNext("梨"));
    EXPECT_TRUE(form.SearchPrevious("苹果"));

    // The "no" of the batch question takes today's number; then 确定 hands the lines over.
    prompt.ExpectConfirm("选[是]将修改当前商品批次，选[否]将增加当前商品新的批次，请选择！").Answer(false);
    // The new lot number is the day's date written as digits, and the count of 2.5 and the cost of
    // 6 stay with the line.
    form.ChangeBatch(1);
    EXPECT_EQ(form.Line(1)->CheckOrderDetailLotNumber, "20260302");
    EXPECT_DOUBLE_EQ(form.Line(1)->CheckOrderDetailUseQty, 2.5);
    form.Memo = "  盘点 ";
    // Here the lines go into the order: two of them, since the blank entry row is left behind, and
    // the memo without its outer blanks.
    ASSERT_TRUE(form.Ok());
    ASSERT_EQ(order.GetCheckOrderDetailList()->Count(), 2);
    EXPECT_EQ(order.CheckOrderMemo, "盘点");
    EXPECT_DOUBLE_EQ((*order.GetCheckOrderDetailList())[0]->CheckOrderDetailQty, 4);
    EXPECT_DOUBLE_EQ((*order.GetCheckOrderDetailList())[1]->CheckOrderDetailCost, 6);
    form.Print();
    EXPECT_EQ(printed.size(), 2u);
    EXPECT_EQ(printedQuantities, (std::vector<double>{4, 2.5}));
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CheckOrdersTest, CollectingStopsAtTheFirstRowThatFails)
{
    Item(12, "梨", "手工指定");
    Orders(json::array({Order("PD-1", 1, "张三")}));
    // Row 0 lacks a lot number although its item is counted by lot, and row 1 names item 55, which
    // the till does not know. Each stops OK in its own way, so the rows fail one after the other.
    json lines = json::array({{{"checkOrderFid", "PD-1"}, {"itemNum", 12}, {"checkOrderDetailItemName", "梨"},
                               {"checkOrderDetailUseUnit", "个"}, {"checkOrderDetailUseRate", 1}},
                              {{"checkOrderFid", "PD-1"}, {"itemNum", 55}, {"checkOrderDetailItemName", "已下架"}}});
    json order = Order("PD-1", 1, "张三");
    order["checkOrderDetails"]["list"] = lines;
    Orders(json::array({order}));
    auto read = biz->ReadCheckOrder(kBook, "PD-1");
    TCheckOrderEntryModel form(Env(), *read, true);
    form.Open();
    prompt.ExpectMessage("商品项目[梨]为手工指定批次项目，请双击指定批次！");
    EXPECT_FALSE(form.Ok());
    EXPECT_EQ(form.CurrentRow, 0);
    // A failed Ok() leaves the order as it was read, with both lines and without a lot number.
    EXPECT_EQ(read->GetCheckOrderDetailList()->Count(), 2) << "the order is not changed";
    EXPECT_TRUE((*read->GetCheckOrderDetailList())[0]->CheckOrderDetailLotNumber.empty());

    // The batch chosen, the next row's item is missing: the download is offered; a refused
    // login shows its text.
    Stock(json::array({Row(12, 3, 30, json::array({Lot(12, "L1", 1, 4)}))}));
    prompt.ExpectConfirm("选[是]将修改当前商品批次，选[否]将增加当前商品新的批次，请选择！").Answer(true);
    form.ChangeBatch(0);
    EXPECT_EQ(form.Line(0)->CheckOrderDetailLotNumber, "L1");
    // With this text the fake login throws. The order of calls matters: a refused login downloads
    // nothing and is not followed by an end.
    sync.loginError = "门店不存在";
    prompt.ExpectConfirm("当前本地数据库不存在商品档案[已下架]，是否马上重新下载？").Answer(true);
    prompt.Expect(PromptKind::SystemBox, "远程登录失败[门店不存在]！").WithCaption("提示");
    EXPECT_FALSE(form.Ok());
    EXPECT_EQ(form.CurrentRow, 1);
    EXPECT_EQ(sync.calls, std::vector<std::string>{"login"});
    sync.loginError.clear();
    prompt.ExpectConfirm("当前本地数据库不存在商品档案[已下架]，是否马上重新下载？").Answer(true);
    // The second login succeeds and the item download runs, but the fake brings nothing, so item
    // 55 is still unknown and OK fails again.
    EXPECT_FALSE(form.Ok());
    EXPECT_EQ(sync.calls, (std::vector<std::string>{"login", "login", "ALL_POS_ITEM", "end"}));
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CheckOrdersTest, PreparingAnOrderWithoutLinesSavesItsScopesLinesAndReadsItBack)
{
    Item(11, "苹果");
    Stock(json::array({Row(11, 5, 50)}));
    Orders(json::array({Order("PD-1", 1, "张三")}));
    std::unique_ptr<model::TCheckOrder> order = biz->ReadCheckOrder(kBook, "PD-1");
    ASSERT_TRUE(sale::PrepareCheckOrderLines(Env(), order));
    ASSERT_EQ(order->GetCheckOrderDetailList()->Count(), 1);
    EXPECT_EQ(Stored()[0]["checkOrderDetails"]["list"].size(), 1u);
    // One read is the test's own, the other follows the save, so that the order in hand is what
    // the server keeps.
    EXPECT_EQ(Calls("BizJsonRPC.readCheckOrder"), 2u);
    // An order with lines is left alone.
    EXPECT_TRUE(sale::PrepareCheckOrderLines(Env(), order));
    // Still one save after the second call: with lines present the function returns true without
    // saving anything.
    EXPECT_EQ(Calls("BizJsonRPC.saveOrUpdateCheckOrderV2"), 1u);
}

TEST_F(CheckOrdersTest, TheListShowsTheBranchsOrdersAndGuardsItsButtons)
{
    // PD9 lies in a storehouse of branch 7 and PD6 in one the till does not know, so neither is
    // listed. PD4 is by another user and PD5 is audited, for the filter and the guards below.
    Orders(json::array({Order("PD3", 1, "张三"), Order("PD9", 2, "张三"), Order("PD4", 1, "李四"),
                        Order("PD5", 1, "张三", true), Order("PD6", 42, "张三")}));
    auto orders = biz->FindCheckOrders(kBook, 5, now - 5, now);
    rights = {"盘点单新增/编辑", "差异处理/审核"};
    int applied = 0;
    sale::TCheckOrderListViews views;
    // Counts the dialog's calls and answers false, as if it had been cancelled, so no order is
    // added.
    views.Apply = [&](sale::TCheckOrderApplyModel &) {
        ++applied;
        return false;
    };
    sale::TCheckOrderListModel list(Env(), *orders, views);
    list.Open();
    const auto fids = [&] {
        std::vector<std::string> shown;
        for (std::size_t i = 0; i < list.Rows().size(); ++i)
            shown.push_back(list.Cells(static_cast<int>(i))[0]);
        return shown;
    };
    EXPECT_EQ(fids(), (std::vector<std::string>{"PD3", "PD4", "PD5"}));
    EXPECT_EQ(list.Cells(0)[2], "门店仓");
    list.ToggleOnlyMine();
    EXPECT_EQ(list.OnlyMineCaption(), "查看所有盘点单");
    EXPECT_EQ(fids(), (std::vector<std::string>{"PD3", "PD5"}));
    list.ToggleOnlyMine();
    EXPECT_EQ(fids(), (std::vector<std::string>{"PD3", "PD4", "PD5"}));

    // An audited order is refused by 确定 and by 审核, before any request.
    list.Selected = 2;
    prompt.ExpectMessage("已审核的盘点单，不允许操作！");
    EXPECT_FALSE(list.Ok());
    prompt.ExpectMessage("已审核的盘点单，不允许操作！");
    list.Audit();
    EXPECT_EQ(Calls("BizJsonRPC.auditCheckOrderV2"), 0u);

    // A terminal without items opens the dialog; one with items creates the order itself.
    list.New();
    EXPECT_EQ(applied, 1);
    Item(11, "苹果");
    // The list's environment was built before item 11 existed, so the cache has to be filled
    // again.
    PutItems(items);
    Stock(json::array({Row(11, 5, 50)}));
    Terminal({11});
    // The server holds 19 orders, so the new one is numbered "PD20".
    json held = json::array();
    for (int i = 1; i < 20; ++i)
        held.push_back(Order("X" + std::to_string(i), 1, "王五"));
    Orders(held);
    prompt.ExpectMessage("系统将以当前终端设置的商品作为盘点范围直接生成盘点单。");
    list.New();
    // The numbers now stand in falling text order, where PD20 comes after PD3 because the
    // character 2 sorts before 3. The 19 orders put on the server meanwhile do not appear, since
    // the list works on the orders it was given.
    EXPECT_EQ(fids(), (std::vector<std::string>{"PD5", "PD4", "PD3", "PD20"}));
    EXPECT_EQ(Stored().back()["checkOrderScope"], "单品盘点");
    EXPECT_EQ(Stored().back()["checkOrderDetails"]["list"][0]["checkOrderDetailSynchronized"], true);

    // Selecting a made order chooses it by its index in the orders.
    list.Selected = 3;
    ASSERT_TRUE(list.Ok());
    // ChosenIndex() counts in the orders handed to the list, not in the visible rows, which are
    // filtered and can stand in another order.
    EXPECT_EQ(orders->GetItems(list.ChosenIndex())->CheckOrderFid, "PD20");
    EXPECT_TRUE(prompt.AllAnswered());
}

// On both till screens the order list shows each order's number, time, storehouse, scope,
// category and memo whole, with no column behind a scroll bar, and every button's caption.
TEST_F(CheckOrdersTest, TheOrderListShowsItsColumnsWholeOnBothTillScreens)
{
    uitest::EnsureApp();
    ASSERT_TRUE(ui::UseCjkFont());
    json made = Order("CK00012024030100001", 1, "张三");
    json byCategory = Order("CK00012024030100002", 1, "李四");
    byCategory["checkOrderScope"] = "类别盘点";
    byCategory["checkOrderItemCategory"] = "A";
    byCategory["checkOrderMemo"] = "月末盘点：生鲜区与冷柜";
    Orders(json::array({made, byCategory, Order("CK00012024030100003", 1, "张三", true)}));
    auto orders = biz->FindCheckOrders(kBook, 5, now - 5, now);
    // Order() sets no date, so one is given here; otherwise the time column would have no real
    // time to measure.
    for (int i = 0; i < orders->Count(); ++i)
        orders->GetItems(i)->CheckOrderDate = now;
    sale::TCheckOrderListModel list(Env(), *orders, {});
    list.Open();
    ASSERT_EQ(list.Rows().size(), 3u);
    for (const QSize size : uitest::kTillScreenSizes) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        ui::DialogContext context;
        context.screenWidth = size.width();
        std::string cuts = "the list never showed";
        QTimer::singleShot(0, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            cuts = uitest::JoinedCuts(uitest::CutTextsOnScreen(*dialog, size));
            SaveShot(*dialog, "check_list", size);
            Press(*dialog, QStringLiteral("取消(F12)"));
        });
        EXPECT_FALSE(sale::ShowCheckOrderListView(list, nullptr, context));
        EXPECT_EQ(cuts, "");
    }
}

TEST_F(CheckOrdersTest, AnAuditWhoseReplyIsLostIsReadBackAndNotSentAgain)
{
    Orders(json::array({Order("PD3", 1, "张三")}));
    auto orders = biz->FindCheckOrders(kBook, 5, now - 5, now);
    rights = {"差异处理/审核"};
    sale::TCheckOrderListModel list(Env(), *orders, {});
    list.Open();
    server.PlanFault("BizJsonRPC.auditCheckOrderV2", TenantFault{TenantFault::Kind::DropBeforeReply});
    prompt.ExpectConfirm("审核盘点单[PD3]将会对单据的所有商品进行差异处理，是否继续？").Answer(true);
    list.Audit();
    // One request in spite of the lost reply. Since the server had already audited the order,
    // reading it back gives the new state, and the row shows it.
    EXPECT_EQ(Calls("BizJsonRPC.auditCheckOrderV2"), 1u);
    EXPECT_TRUE(sale::TCheckOrderListModel::Audited(*list.Rows()[0])) << "the row turns green";
    EXPECT_EQ(server.JournalOf("BizJsonRPC.auditCheckOrderV2")[0].Params[1]["checkOrderAuditor"], "张三");

    // Without the right nothing is asked.
    rights.clear();
    // rights is looked up at each call, so clearing it takes effect on the open list. No question
    // is scripted, and the call count stays at one.
    list.Audit();
    EXPECT_EQ(Calls("BizJsonRPC.auditCheckOrderV2"), 1u);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CheckOrdersTest, WithTheUserCentreTheRightsAreTestedOnItsRecordOfTheUser)
{
    Orders(json::array({Order("PD3", 1, "张三")}));
    auto orders = biz->FindCheckOrders(kBook, 5, now - 5, now);
    // Three states: the centre answers and grants, it answers and refuses, it cannot be reached.
    // In the last one the entry form hides the cost although the lookup would grant it.
    struct Case
    {
        bool fails;
        bool granted;
        bool costShown;
    };
    for (const Case &c : {Case{false, true, true}, Case{false, false, false}, Case{true, true, false}}) {
        // A fresh environment for each case, as its functions capture the case and the list of
        // questions by reference.
        sale::TCheckOrderEnv env = Env();
        env.NewUserCenter = [] { return true; };
        env.Online = [] { return true; };
        std::vector<std::string> asked;
        env.UserCenterLogin = [&](const std::string &code, const std::string &password) -> std::unique_ptr<model::TAppUser> {
            EXPECT_EQ(code + "/" + password, "c6/pw123") << "the clear password goes to the call";
            if (c.fails)
                throw std::runtime_error("用户中心不可用");
            // The centre's record has a different name from the till's user, so the entries in
            // asked show whose rights were tested.
            auto centre = std::make_unique<model::TAppUser>();
            centre->AppUserName = "中心张三";
            return centre;
        };
        env.AppUserHasPrivilege = [&](model::TAppUser &user, const std::string &resource, const std::string &action) {
            asked.push_back(user.AppUserName + ":" + resource + "/" + action);
            return c.granted;
        };
        model::TCheckOrder order;
        TCheckOrderEntryModel form(env, order, true);
        form.Open();
        EXPECT_EQ(form.CostVisible(), c.costShown) << c.fails << c.granted;

        sale::TCheckOrderListModel list(env, *orders, {});
        // The list says that the centre failed, then goes on with the till's own user, hence the
        // name 张三 expected below. The message is scripted after the entry form has opened, since
        // that one raises none.
        if (c.fails)
            prompt.ExpectMessage("用户中心用户查询用户权限失败");
        list.Open();
        if (!c.granted)
            prompt.ExpectMessage("当前用户没有[差异处理][审核]权限");
        else
            prompt.ExpectConfirm("审核盘点单[PD3]将会对单据的所有商品进行差异处理，是否继续？").Answer(false);
        list.Audit();
        EXPECT_EQ(asked.back(), (c.fails ? "张三" : "中心张三") + std::string(":差异处理/审核"));
        EXPECT_TRUE(prompt.AllAnswered());
    }
}

TEST_F(CheckOrdersTest, ANewOrderWhoseFateIsUnknownIsLookedUpAgainByItsStampOnTheNextOk)
{
    Item(11, "苹果");
    Stock(json::array({Row(11, 5, 50)}));
    sale::TCheckOrderApplyModel apply(Env());
    server.PlanFault("BizJsonRPC.saveOrUpdateCheckOrderV2", TenantFault{TenantFault::Kind::DropBeforeReply});
    // Both ways to learn the outcome are cut: the save's reply is lost and the lookup fails, so
    // the dialog stays open with the order's fate unknown, although the server has stored it.
    server.PlanFault("BizJsonRPC.findCheckOrders", {TenantFault::Kind::ErrorWithCode, 500, "查询超时"});
    prompt.Expect(PromptKind::SystemBox, "盘点单保存出错[网络超时，请稍后查看是否生成]");
    EXPECT_FALSE(apply.Ok());
    // Env() reads now at each call, so the second try happens an hour later. The order must still
    // be found by the stamp of the first try; a new stamp would miss it and lead to a second
    // order.
    now = now + 1.0 / 24; // an hour later the cashier tries again
    ASSERT_TRUE(apply.Ok());
    EXPECT_EQ(apply.TakeResult()->CheckOrderFid, "PD1");
    EXPECT_EQ(Stored().size(), 1u);
    EXPECT_EQ(Calls("BizJsonRPC.saveOrUpdateCheckOrderV2"), 1u);
    EXPECT_TRUE(store.All().empty());
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CheckOrdersTest, AFailedStockReadKeepsTheNewOrderDialogOpenWithItsText)
{
    Item(11, "苹果");
    server.PlanFault("BizJsonRPC.findInventoryByBranchAndItem", {TenantFault::Kind::ErrorWithCode, 500, "库存查询失败"});
    sale::TCheckOrderApplyModel apply(Env());
    prompt.Expect(PromptKind::Message);
    EXPECT_FALSE(apply.Ok());
    EXPECT_THAT(prompt.Shown().back().text, HasSubstr("库存查询失败"));
    // The failure comes before the save, so nothing was sent, and the busy mark is taken back
    // although the read failed.
    EXPECT_FALSE(apply.Busy());
    EXPECT_EQ(Calls("BizJsonRPC.saveOrUpdateCheckOrderV2"), 0u);
}

TEST_F(CheckOrdersTest, TheEntryViewHandsTypedCountsToTheModelAndClosesOnOk)
{
    uitest::EnsureApp();
    Item(11, "苹果");
    model::TCheckOrder order;
    order.StorehouseNum = 1;
    order.CheckOrderScope = sale::kScopeWhole;
    model::TCheckOrderDetail *line = order.GetCheckOrderDetailList()->Add();
    line->ItemNum = 11;
    line->CheckOrderDetailItemName = "苹果";
    line->CheckOrderDetailUseUnit = "个";
    line->CheckOrderDetailUseRate = 1;
    TCheckOrderEntryModel form(Env(), order, true);
    form.Open();
    QTimer::singleShot(0, [] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto *grid = dialog->findChild<QTableWidget *>();
        ASSERT_NE(grid, nullptr);
        // Setting the cell's text stands for typing: the table reports the change, the view passes
        // it to the model, and the events run next let the redraw happen before the cells are
        // read.
        grid->item(0, TCheckOrderEntryModel::kColUseQty)->setText("3");
        QCoreApplication::processEvents();
        // With one line the footer is row 1: a whole-store order has no blank entry row in
        // between.
        EXPECT_EQ(grid->item(1, TCheckOrderEntryModel::kColQty)->text().toStdString(), "3.00") << "the footer";
        for (QPushButton *button : dialog->findChildren<QPushButton *>())
            if (button->text() == QStringLiteral("确定(F2)"))
                button->click();
    });
    ASSERT_TRUE(sale::ShowCheckOrderEntryView(form));
    EXPECT_DOUBLE_EQ((*order.GetCheckOrderDetailList())[0]->CheckOrderDetailQty, 3);
}

// On both till screens the counting form shows its number, date, scope and names whole, and the
// lines' codes, names and counts, with a dozen lines in sight.
TEST_F(CheckOrdersTest, TheEntryViewShowsItsHeaderAndLinesWholeOnBothTillScreens)
{
    uitest::EnsureApp();
    ASSERT_TRUE(ui::UseCjkFont());
    model::TCheckOrder order;
    CountingOrder(order, {{11, "进口智利车厘子JJ级礼盒装（2.5kg）"}, {12, "香蕉"}}, 1234.567);
    order.CheckOrderFid = "CK00012024030100001";
    TCheckOrderEntryModel form(Env(), order, true);
    form.Open();
    for (const QSize size : uitest::kTillScreenSizes) {
        ui::DialogContext context;
        context.screenWidth = size.width();
        std::vector<std::string> cuts{"the form never showed"};
        int rowsInSight = 0;
        QTimer::singleShot(0, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            cuts = uitest::CutTextsOnScreen(*dialog, size);
            auto *grid = dialog->findChild<QTableWidget *>();
            // Counts whole rows, as the integer division drops a partly visible one.
            rowsInSight = grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize();
            SaveShot(*dialog, "check_entry", size);
            Press(*dialog, QStringLiteral("取消(F12)"));
        });
        EXPECT_FALSE(sale::ShowCheckOrderEntryView(form, nullptr, context));
        EXPECT_TRUE(cuts.empty()) << size.width() << " x " << size.height() << uitest::JoinedCuts(cuts);
        EXPECT_GE(rowsInSight, 12) << size.width();
    }
}

// On both till screens one tap on a count opens it for typing (its pad button beside it), and
// a digit typed while a line is current goes to that line's count; the form shows whole while
// a count is open. Before, a count needed a double tap.
TEST_F(CheckOrdersTest, OneTapOrADigitOnTheCurrentLineOpensItsCountAtBothTillScreens)
{
    uitest::EnsureApp();
    ASSERT_TRUE(ui::UseCjkFont());
    model::TCheckOrder order;
    CountingOrder(order, {{11, "苹果"}, {12, "香蕉"}});
    order.CheckOrderFid = "CK00012024030100002";
    // The same form serves both screens, so on the second one the counts are already 7 and 8.
    // Typing must replace them, or the cell would not read 7.000 again.
    TCheckOrderEntryModel form(Env(), order, true);
    form.Open();
    using M = TCheckOrderEntryModel;
    for (const QSize size : uitest::kTillScreenSizes) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        ui::DialogContext context;
        context.screenWidth = size.width();
        QTimer::singleShot(0, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(uitest::JoinedCuts(uitest::CutTextsOnScreen(*dialog, size)), "");
            auto *grid = dialog->findChild<QTableWidget *>();
            ASSERT_NE(grid, nullptr);
            // the count's editor, when one is open
            const auto openCount = [grid]() -> QLineEdit * {
                // A closed editor can still hang on the viewport until Qt deletes it, so the
                // visible one is what counts.
                for (auto *edit : grid->viewport()->findChildren<QLineEdit *>(QStringLiteral("cellEdit")))
                    if (edit->isVisible())
                        return edit;
                return nullptr;
            };
            // The keys go to the widget given, but Return goes to whichever editor is open
            // afterwards: a digit sent to the table opens the editor itself. The rounds of events
            // let the view finish what it queued.
            const auto type = [&openCount](QWidget *into, const char *digits) {
                QTest::keyClicks(into, QString::fromLatin1(digits));
                if (QLineEdit *count = openCount())
                    QTest::keyClick(count, Qt::Key_Return);
                for (int i = 0; i < 3; ++i)
                    QCoreApplication::processEvents();
            };
            // the form closes whatever failed: with 确定 only when every step passed
            QString close = QStringLiteral("取消(F12)");
            // ASSERT returns from the function it stands in, so the steps sit in a lambda of their
            // own. After a failure the code below still runs and closes the dialog by 取消, and the
            // outer call fails instead of hanging.
            [&] {
                // one tap on the first line's count
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                  grid->visualItemRect(grid->item(0, M::kColUseQty)).center());
                QLineEdit *count = openCount();
                ASSERT_NE(count, nullptr) << "one tap opens the count";
                EXPECT_EQ(grid->currentRow(), 0);
                EXPECT_EQ(uitest::JoinedCuts(uitest::CutTexts(*dialog)), "") << "the open count shows whole";
                type(count, "7");
                EXPECT_EQ(grid->item(0, M::kColUseQty)->text().toStdString(), "7.000");
                // a tap on the second line's name, then a digit: the digit opens that line's count
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                  grid->visualItemRect(grid->item(1, M::kColName)).center());
                EXPECT_EQ(openCount(), nullptr) << "a name is not a count";
                type(grid, "8");
                EXPECT_EQ(grid->item(1, M::kColUseQty)->text().toStdString(), "8.000");
                // Two lines, so row 2 is the footer: 7 + 8 = 15.00.
                EXPECT_EQ(grid->item(2, M::kColQty)->text().toStdString(), "15.00") << "the footer";
                close = QStringLiteral("确定(F2)");
            }();
            for (QPushButton *button : dialog->findChildren<QPushButton *>())
                if (button->text() == close)
                    button->click();
        });
        ASSERT_TRUE(sale::ShowCheckOrderEntryView(form, nullptr, context));
        EXPECT_DOUBLE_EQ((*order.GetCheckOrderDetailList())[0]->CheckOrderDetailUseQty, 7);
        EXPECT_DOUBLE_EQ((*order.GetCheckOrderDetailList())[1]->CheckOrderDetailUseQty, 8);
    }
}

// Enter in a count, open for typing or only current, takes the count and moves to the next
// line's count, so that a cashier counts line after line with the digits and Enter alone; on the
// last line it stays. Enter there (and in the search box) never presses one of the form's
// buttons. Before, Enter closed the count and the cell stayed where it was.
TEST_F(CheckOrdersTest, EnterInACountMovesToTheNextLinesCount)
{
    uitest::EnsureApp();
    model::TCheckOrder order;
    CountingOrder(order, {{11, "苹果"}, {12, "香蕉"}, {13, "梨"}});
    TCheckOrderEntryModel form(Env(), order, true);
    form.Open();
    using M = TCheckOrderEntryModel;
    QTimer::singleShot(0, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto *grid = dialog->findChild<QTableWidget *>();
        ASSERT_NE(grid, nullptr);
        // Several rounds, since handling one event may queue the next, such as the move to another
        // cell after an editor closes.
        const auto settle = [] {
            for (int i = 0; i < 4; ++i)
                QCoreApplication::processEvents();
        };
        const auto openCount = [grid]() -> QLineEdit * {
            for (auto *edit : grid->viewport()->findChildren<QLineEdit *>(QStringLiteral("cellEdit")))
                if (edit->isVisible())
                    return edit;
            return nullptr;
        };
        const auto at = [grid] { return std::pair{grid->currentRow(), grid->currentColumn()}; };
        QString close = QStringLiteral("取消(F12)");
        [&] {
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualItemRect(grid->item(0, M::kColUseQty)).center());
            QLineEdit *count = openCount();
            ASSERT_NE(count, nullptr);
            QTest::keyClicks(count, QStringLiteral("7"));
            QTest::keyClick(count, Qt::Key_Return);
            settle();
            EXPECT_EQ(grid->item(0, M::kColUseQty)->text().toStdString(), "7.000");
            EXPECT_EQ(at(), (std::pair{1, int(M::kColUseQty)})) << "Enter moves to the next line's count";
            // Arriving on the next count selects it without opening it; the first digit typed
            // there does that.
            EXPECT_EQ(openCount(), nullptr);
            // the digits go on to that count, and Enter again to the next
            QTest::keyClicks(grid, QStringLiteral("8"));
            settle();
            ASSERT_NE(openCount(), nullptr);
            QTest::keyClick(openCount(), Qt::Key_Enter);
            settle();
            EXPECT_EQ(grid->item(1, M::kColUseQty)->text().toStdString(), "8.000");
            EXPECT_EQ(at(), (std::pair{2, int(M::kColUseQty)}));
            // Enter on the last line's count, not open: it stays there
            QTest::keyClick(grid, Qt::Key_Return);
            settle();
            EXPECT_EQ(at(), (std::pair{2, int(M::kColUseQty)}));
            // an unchanged count moves on as well
            grid->setCurrentCell(0, M::kColUseQty);
            QTest::keyClick(grid, Qt::Key_Return);
            settle();
            EXPECT_EQ(at(), (std::pair{1, int(M::kColUseQty)}));
            QLineEdit *search = nullptr;
            for (QLineEdit *edit : dialog->findChildren<QLineEdit *>())
                if (edit->placeholderText() == QStringLiteral("代码、名称、条码、速记码"))
                    search = edit;
            ASSERT_NE(search, nullptr);
            search->setFocus();
            // C11, C12 and C13 all match. The current line is row 1, so the next hit is row 2,
            // whereas a press on 上一个 would have gone to row 0.
            QTest::keyClicks(search, QStringLiteral("C1")); // every line's code
            QTest::keyClick(search, Qt::Key_Return);
            settle();
            EXPECT_EQ(grid->currentRow(), 2) << "Enter in the search box finds the next line, and 上一个 never runs";
            EXPECT_TRUE(prompt.Texts(PromptKind::InputText).empty()) << "Enter never opens the memo";
            close = QStringLiteral("确定(F2)");
        }();
        for (QPushButton *button : dialog->findChildren<QPushButton *>())
            if (button->text() == close)
                button->click();
    });
    ASSERT_TRUE(sale::ShowCheckOrderEntryView(form));
    EXPECT_DOUBLE_EQ((*order.GetCheckOrderDetailList())[0]->CheckOrderDetailUseQty, 7);
    EXPECT_DOUBLE_EQ((*order.GetCheckOrderDetailList())[1]->CheckOrderDetailUseQty, 8);
    EXPECT_DOUBLE_EQ((*order.GetCheckOrderDetailList())[2]->CheckOrderDetailUseQty, 0);
}

TEST_F(CheckOrdersTest, TheEntryViewMarksTheClickedRowAndFillsAQuantityFromItsPadButton)
{
    uitest::EnsureApp();
    model::TCheckOrder order;
    CountingOrder(order, {{11, "苹果"}, {12, "香蕉"}});
    TCheckOrderEntryModel form(Env(), order, true);
    form.Open();
    // The number pad's answer is scripted before the dialog opens, since the click on the pad
    // button asks for it at once.
    prompt.Expect(PromptKind::InputNumber).Answer(4);
    ui::DialogContext wide;
    wide.screenWidth = 1280;
    QTimer::singleShot(0, [this] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(dialog->font().pointSize(), 14) << "the large font on a screen wider than 1100 pixels";
        auto *grid = dialog->findChild<QTableWidget *>();
        ASSERT_NE(grid, nullptr);
        const auto marked = [grid] {
            std::vector<int> rows;
            for (int r = 0; r < grid->rowCount(); ++r)
                if (const QTableWidgetItem *cell = grid->item(r, TCheckOrderEntryModel::kColLine);
                    cell && !cell->data(Qt::DecorationRole).isNull())
                    rows.push_back(r);
            return rows;
        };
        EXPECT_TRUE(marked().empty()) << "no marker before a click";
        const auto click = [grid](int row, int column) {
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualItemRect(grid->item(row, column)).center());
        };
        click(1, TCheckOrderEntryModel::kColName);
        EXPECT_EQ(marked(), std::vector<int>{1});
        click(0, TCheckOrderEntryModel::kColName);
        EXPECT_EQ(marked(), std::vector<int>{0}) << "the marker moves with the click";

        grid->setCurrentCell(0, TCheckOrderEntryModel::kColUseQty);
        // The button belongs to the open editor, so the cell has to be put into editing first.
        grid->editItem(grid->item(0, TCheckOrderEntryModel::kColUseQty));
        auto *pad = grid->findChild<QToolButton *>(QStringLiteral("cellButton"));
        ASSERT_NE(pad, nullptr) << "the quantity cell's editor has its button";
        pad->click();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(grid->item(0, TCheckOrderEntryModel::kColUseQty)->text().toStdString(), "4.000");
        EXPECT_EQ(grid->item(0, TCheckOrderEntryModel::kColQty)->text().toStdString(), "4.00");
        EXPECT_EQ(marked(), std::vector<int>{0}) << "the marker survives the redraw";
        EXPECT_TRUE(prompt.AllAnswered());
        for (QPushButton *button : dialog->findChildren<QPushButton *>())
            if (button->text() == QStringLiteral("确定(F2)"))
                button->click();
    });
    ASSERT_TRUE(sale::ShowCheckOrderEntryView(form, nullptr, wide));
    EXPECT_DOUBLE_EQ((*order.GetCheckOrderDetailList())[0]->CheckOrderDetailUseQty, 4);
    EXPECT_DOUBLE_EQ((*order.GetCheckOrderDetailList())[1]->CheckOrderDetailUseQty, 0);
}

} // namespace
} // namespace params::testing
