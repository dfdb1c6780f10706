// The back-office screens of the sale side over a cached till session: the storehouse change
// and the stock query, whose stock figures come from the tenant server on loopback.
#include "LoopbackCaller.h"
#include "CutTexts.h"
#include "TillFixture.h"
#include "UiTestApp.h"
#include "CutTexts.h"
#include "fakecenter/tenant/TenantServer.h"
#include "params/items/RemoteStock.h"
#include "sale/SalePorts.h"
#include "sale/stockcheck/ChangeStorehouseModel.h"
#include "sale/stockcheck/StockQueryModel.h"
#include "sale/views/StockCheckViews.h"
#include "services/retail/BizJsonRpcService.h"
#include "ui/ScreenRender.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace params::testing {
namespace {

using fakecenter::TenantFault;
using nlohmann::json;
using testsupport::PromptKind;

// Appends one storehouse and fills it in place through the pointer that Add returns. The name
// follows from the number, so number 2 becomes "仓2", which the tests below compare against. The
// two flags default to a usable storehouse.
model::TStorehouse *AddStorehouse(model::TStorehouseArray &list, int num, bool active = true, bool deleted = false)
{
    model::TStorehouse *house = list.Add();
    house->StorehouseNum = num;
    house->StorehouseName = "仓" + std::to_string(num);
    house->StorehouseActived = active;
    house->StorehouseDelTag = deleted;
    return house;
}

// Ties a storehouse to a branch under book "4020", the same book code the storehouse-change tests
// put in their environment and the stock test uses to address the tenant.
void Link(model::TBranchStorehouseArray &links, int branch, int storehouse)
{
    model::TBranchStorehouse *link = links.Add();
    link->SystemBookCode = "4020";
    link->BranchNum = branch;
    link->StorehouseNum = storehouse;
}

// Fixture shared by all tests here. The constructor caches storehouses and their branch links; the
// loopback server side is started by the first StockQuery call, so tests that don't query stock
// never open a port.
class BackOfficeScreensTest : public TillTest
{
protected:
    BackOfficeScreensTest()
        : server(center)
    {
        // Six storehouses, of which 1, 2, 3 and 9 are usable; 4 is inactive and 6 carries the
        // delete tag. An item without variants therefore yields four stock lines, a figure many
        // expectations below rest on.
        auto houses = std::make_unique<model::TStorehouseArray>();
        for (int num : {1, 2, 3})
            AddStorehouse(*houses, num);
        AddStorehouse(*houses, 4, false);
        AddStorehouse(*houses, 6, true, true);
        AddStorehouse(*houses, 9);
        PutList(cachekey::Storehouses, std::move(houses));
        auto links = std::make_unique<model::TBranchStorehouseArray>();
        // Branch 5 is linked to the unusable 4 and 6 as well, so that their absence from a result
        // comes from their own flags and not from a missing link. Of its four links, 1 and 2
        // remain usable.
        for (int num : {1, 2, 4, 6})
            Link(*links, 5, num);
        // Branch 7 owns the other two usable storehouses. They must not be offered in a storehouse
        // change for branch 5, yet they do appear in the stock query.
        Link(*links, 7, 3);
        Link(*links, 7, 9);
        PutList(cachekey::BranchStorehouseLinks, std::move(links));
        state.LocalData = false;
    }

    // Builds a fresh model per call over one shared connection. The model's reader captures the
    // fixture, so a model must not outlive the test that made it.
    sale::TStockQueryModel StockQuery()
    {
        // The service pointer doubles as the "already started" mark: a second call in the same
        // test, as in the loop over screen sizes, reuses the running server. The order inside
        // matters, since the caller needs the port of a started center, the service needs the
        // caller and the stock reader needs the service.
        if (!biz) {
            center.Start(0);
            callers = std::make_unique<LoopbackCaller>(center.Port());
            biz = services::CoBizJsonRpcService::Create(*callers);
            stock = std::make_unique<RemoteStock>(*biz);
        }
        sale::TStockQueryEnv env;
        env.Prompt = &prompt;
        // Stock goes through the real remote reader to the loopback server, so planned faults and
        // served data sets reach the model the way a tenant's replies would.
        env.ReadInventory = [this](int storehouse, int item) {
            return stock->ReadRemoteItemInventory(storehouse, item);
        };
        return sale::TStockQueryModel(std::move(env));
    }

    // Adds an item with one matrix entry per given variant number. Item 14 gets barcode "6914" and
    // name "款14", and its variant 2 the text "色2". The returned pointer lets a test override the
    // name or cost mode before the list is handed to PutItems.
    static model::TPosItem *AddVariants(model::TPosItemArray &items, int num, const std::string &code,
                                        std::initializer_list<int> variants)
    {
        model::TPosItem *item = AddItem(items, num, code, 2, {"69" + std::to_string(num)});
        item->ItemName = "款" + std::to_string(num);
        for (int v : variants) {
            model::TItemMatrix *variant = item->GetItemMatrixArray()->Add();
            variant->ItemNum = num;
            variant->ItemMatrixNum = v;
            variant->ItemMatrix01 = "色" + std::to_string(v);
        }
        return item;
    }

    // Declaration order is also lifetime order. Members are destroyed in reverse, so the stock
    // reader goes before the service it refers to, the service before its caller, and the center
    // last.
    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    std::unique_ptr<LoopbackCaller> callers;
    std::unique_ptr<services::IBizJsonRpcService> biz;
    std::unique_ptr<RemoteStock> stock;
};

TEST_F(BackOfficeScreensTest, TheStorehouseChangeOffersTheBranchsOtherUsableStorehouses)
{
    sale::TChangeStorehouseEnv env;
    env.BookCode = "4020";
    env.BranchNum = 5;
    env.Prompt = &prompt;
    sale::TChangeStorehouseModel model(env, 1);
    EXPECT_EQ(model.CurrentName(), "仓1");
    // Branch 5 links to 1, 2, 4 and 6; dropping the current 1, the inactive 4 and the deleted 6
    // leaves one name.
    EXPECT_EQ(model.Names(), std::vector<std::string>{"仓2"})
        << "the current one, the inactive, the deleted and another branch's are left out";

    prompt.ExpectMessage("请选择更改仓库！");
    EXPECT_FALSE(model.Ok());
    EXPECT_EQ(model.Chosen(), 1) << "unchanged without a choice";
    // Selected is an index into Names, not a storehouse number: index 0 is "仓2", hence Chosen
    // gives 2 below.
    model.Selected = 0;
    EXPECT_TRUE(model.Ok());
    EXPECT_EQ(model.Chosen(), 2);

    // a storehouse the till no longer knows is named as unknown; all usable ones are offered
    sale::TChangeStorehouseModel missing(env, 77);
    EXPECT_EQ(missing.CurrentName(), "未知仓库");
    // The current storehouse is left out by its number. 77 matches none, so both usable
    // storehouses of branch 5 stay in the list.
    EXPECT_EQ(missing.Names(), (std::vector<std::string>{"仓1", "仓2"}));
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(BackOfficeScreensTest, RowsNotFilledSayTheirNameAndCancel)
{
    sale::TBackOfficeDefaults screens(prompt);
    // Passed by reference to the default screen; the value 3 must survive the call, because a
    // refused change may not alter the caller's storehouse.
    int storehouse = 3;
    // Each default builds its message from its own entry name. The expectation has to be queued
    // before the call that raises the prompt.
    prompt.ExpectMessage("ShowChangeStorehouseForm接口尚未实现！");
    EXPECT_FALSE(screens.ShowChangeStorehouseForm(storehouse));
    EXPECT_EQ(storehouse, 3);
    prompt.ExpectMessage("ShowInventoryQueryForm接口尚未实现！");
    screens.ShowInventoryQueryForm(storehouse);
    model::TPosItemArray items;
    prompt.ExpectMessage("SelectTerminalItems接口尚未实现！");
    EXPECT_FALSE(screens.SelectTerminalItems(items));
    model::TElementPriceAdjustment order;
    prompt.ExpectMessage("ShowElementPriceAdjustment接口尚未实现！");
    EXPECT_FALSE(screens.ShowElementPriceAdjustment(order));
    model::TAssembleSplit assembleSplit;
    prompt.ExpectMessage("ShowAssembleSplitForm接口尚未实现！");
    EXPECT_FALSE(screens.ShowAssembleSplitForm(assembleSplit));
    prompt.ExpectMessage("ShowOtherInOutForm接口尚未实现！");
    EXPECT_FALSE(screens.ShowOtherInOutForm());
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(BackOfficeScreensTest, TheStorehouseDialogRefusesOkWithoutAChoiceAndClosesWithOne)
{
    // Qt needs an application object before the first widget is constructed, so this comes ahead
    // of the dialog.
    uitest::EnsureApp();
    sale::TChangeStorehouseEnv env;
    env.BookCode = "4020";
    env.BranchNum = 5;
    env.Prompt = &prompt;
    // With 2 as the current storehouse, the single remaining choice is "仓1".
    sale::TChangeStorehouseModel model(env, 2);
    sale::TChangeStorehouseDialog dialog(model);
    ASSERT_EQ(dialog.StorehouseBox()->count(), 1);
    EXPECT_EQ(dialog.StorehouseBox()->itemText(0), "仓1");
    prompt.ExpectMessage("请选择更改仓库！");
    dialog.PressOk();
    // A QDialog's result starts at 0, which equals Rejected, so this value means that the first OK
    // did not accept the dialog. The refusal also shows that a lone entry is not preselected.
    EXPECT_EQ(dialog.result(), QDialog::Rejected) << "still open";
    dialog.StorehouseBox()->setCurrentIndex(0);
    dialog.PressOk();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(model.Chosen(), 1);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(BackOfficeScreensTest, TheStockQueryGridCarriesTheNumbersHiddenAndTheEditMovesInIt)
{
    uitest::EnsureApp();
    model::TPosItemArray items;
    AddItem(items, 11, "A100", 1, {"6901"});
    PutItems(items);
    auto model = StockQuery();
    sale::TStockQueryDialog dialog(model);
    dialog.SearchBox()->setText("A100");
    dialog.Query();
    QTableWidget &grid = *dialog.Grid();
    // One item without variants in four usable storehouses gives four rows.
    ASSERT_EQ(grid.rowCount(), 4);
    EXPECT_TRUE(grid.isColumnHidden(6));
    EXPECT_TRUE(grid.isColumnHidden(7));
    // Column 6 carries the item number and column 7 the storehouse number. Row 3 is the last
    // storehouse, 9, which belongs to branch 7.
    EXPECT_EQ(grid.item(0, 6)->text(), "11");
    EXPECT_EQ(grid.item(3, 7)->text(), "9");
    EXPECT_EQ(grid.item(3, 5)->text(), "七号店");
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // The keys go to the search box, which keeps the typing focus while the grid's current row
    // moves. The first Down selects row 0 and the second row 1.
    QCoreApplication::sendEvent(dialog.SearchBox(), &down);
    QCoreApplication::sendEvent(dialog.SearchBox(), &down);
    EXPECT_EQ(grid.currentRow(), 1);
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    // One Up more than needed: from row 1 the first reaches row 0 and the other two must stay
    // there.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendEvent(dialog.SearchBox(), &up);
    EXPECT_EQ(grid.currentRow(), 0) << "not above the first line";

    dialog.SearchBox()->setText("  ");
    dialog.Query();
    EXPECT_EQ(grid.rowCount(), 4) << "a blank search leaves the grid";
}

// On both till screens the stock query shows its lines whole, barcode, name, variant, storehouse
// and branch, with no column behind a scroll bar; before, the grid opened a few columns wide.
// Enter in the search box queries and opens nothing else (it went on to the search box's "..."
// button and opened the code pad over the list).
TEST_F(BackOfficeScreensTest, TheStockQueryShowsItsLinesWholeOnBothTillScreens)
{
    uitest::EnsureApp();
    // The item names are Chinese, so checking for cut texts makes sense only with a font that has
    // those glyphs; without one the test stops here.
    ASSERT_TRUE(ui::UseCjkFont());
    model::TPosItemArray items;
    // Long names replace the helpers' short ones to put the column widths under strain.
    AddItem(items, 11, "MA100", 1, {"6901234567892"})->ItemName = "进口智利车厘子JJ级礼盒装（2.5kg）";
    AddVariants(items, 14, "M14", {1, 2})->ItemName = "纯棉圆领短袖T恤（男款）";
    PutItems(items);
    for (const QSize size : uitest::kTillScreenSizes) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        auto model = StockQuery();
        sale::TStockQueryDialog dialog(model);
        ui::Render(dialog);
        dialog.SearchBox()->setText("M");
        QTest::keyClick(dialog.SearchBox(), Qt::Key_Return);
        EXPECT_TRUE(prompt.Texts(PromptKind::InputCode).empty()) << "Enter opened the code pad";
        // "M" matches both codes, MA100 and M14: one line in four storehouses plus two variants in
        // four, 4 + 8 = 12.
        ASSERT_EQ(dialog.Grid()->rowCount(), 12);
        EXPECT_EQ(uitest::JoinedCuts(uitest::CutTextsOnScreen(dialog, size)), "");
        // The picture is for looking at and no check reads it. The width in its name keeps screens
        // of different widths apart.
        ui::SavePng(dialog, QString::fromStdString((std::filesystem::temp_directory_path()
                                                    / ("stock_query_" + std::to_string(size.width()) + ".png"))
                                                       .string()));
    }
}

TEST_F(BackOfficeScreensTest, TheStockQueryListsMatchingStockedItemsPerActiveStorehouseAndVariant)
{
    model::TPosItemArray items;
    model::TPosItem *plain = AddItem(items, 11, "A100", 1, {"6901"});
    plain->ItemName = "苹果";
    plain->StoreItemPinyin = "ABC";
    // This kit and the next item share the pinyin and code beginnings of item 11, so they would
    // turn up in the searches below if their kind did not exclude them.
    AddItem(items, 12, "A100K", 4)->StoreItemPinyin = "abc";   // a kit
    AddItem(items, 13, "A1005", 5)->StoreItemPinyin = "abcd";  // no stock of its own
    AddVariants(items, 14, "M14", {1, 2});
    PutItems(items);
    auto model = StockQuery();

    model.SearchText = "   ";
    EXPECT_FALSE(model.Query());
    EXPECT_TRUE(model.Lines().empty());
    // The grid keeps one row even when there are no lines.
    EXPECT_EQ(model.GridRowCount(), 1);

    struct Case
    {
        const char *Text;
        std::vector<int> Items;
    };
    const Case cases[] = {
        {"abc", {11, 11, 11, 11}},    // pinyin in any case; four active storehouses
        {"ABC", {11, 11, 11, 11}},
        {"a100", {}},                 // the code match is case-sensitive
        {"A100", {11, 11, 11, 11}},   // the kit and the non-stock item never
        {" 6901 ", {11, 11, 11, 11}}, // an exact barcode
        {"690", {}},
    };
    for (const Case &c : cases) {
        model.SearchText = c.Text;
        // Query returns true for a non-blank text even if nothing matches, as "a100" and "690"
        // show; false is for blank input. The lines of the previous case are replaced, not added
        // to.
        EXPECT_TRUE(model.Query());
        std::vector<int> found;
        for (const auto &line : model.Lines())
            found.push_back(line.ItemNum);
        EXPECT_EQ(found, c.Items) << c.Text;
    }

    model.SearchText = "M14";
    ASSERT_TRUE(model.Query());
    ASSERT_EQ(model.Lines().size(), 8u) << "two variants in four storehouses";
    const sale::TStockQueryLine &first = model.Lines()[0];
    EXPECT_EQ(first.Barcode, "6914");
    EXPECT_EQ(first.Name, "款14");
    EXPECT_EQ(first.Matrix, "色1");
    EXPECT_EQ(first.Storehouse, "仓1");
    EXPECT_EQ(first.Branch, "五号店");
    EXPECT_EQ(first.StorehouseNum, 1);
    EXPECT_EQ(model.Lines()[1].Matrix, "色2");
    EXPECT_EQ(model.Lines()[1].StorehouseNum, 1);
    // Variants run fastest within a storehouse. Index 5 is the second variant (5 % 2 = 1) of the
    // third storehouse (5 / 2 = 2), number 3, which belongs to branch 7.
    EXPECT_EQ(model.Lines()[5].Branch, "七号店");
    EXPECT_EQ(model.Lines()[7].StorehouseNum, 9);

    // Up and Down stay within the lines
    EXPECT_EQ(model.Step(-1, 1), 0);
    // Step takes a row and a direction and clamps to the lines. Row -1 stands for no selection and
    // moves to 0, while row 7 is the last of eight and stays.
    EXPECT_EQ(model.Step(0, -1), 0);
    EXPECT_EQ(model.Step(7, 1), 7);

    // the edit's button replaces the text without querying
    prompt.Expect(PromptKind::InputCode, "请输入商品的速记码或代码或条码：").Answer("abc");
    model.TapSearchBox();
    EXPECT_EQ(model.SearchText, "abc");
    // Still the eight lines of "M14"; a query for the new text would have left four.
    EXPECT_EQ(model.Lines().size(), 8u);
    EXPECT_TRUE(prompt.AllAnswered());
}

// A tenant that links no storehouse to any branch: each usable storehouse is the till's own
// branch's, so every line names that branch.
TEST_F(BackOfficeScreensTest, WithoutStorehouseLinksTheStockQueryNamesTheTillsBranch)
{
    // Replaces the fixture's links with an empty list, which is different from a storehouse merely
    // lacking a link.
    PutList(cachekey::BranchStorehouseLinks, std::make_unique<model::TBranchStorehouseArray>());
    model::TPosItemArray items;
    AddItem(items, 11, "A100", 1, {"6901"})->ItemName = "苹果";
    PutItems(items);
    auto model = StockQuery();
    model.SearchText = "A100";
    ASSERT_TRUE(model.Query());
    std::vector<std::string> branches;
    for (const auto &line : model.Lines())
        branches.push_back(line.Branch);
    // Storehouses 3 and 9 are included here, although the fixture's links had placed them in
    // branch 7.
    EXPECT_EQ(branches, std::vector<std::string>(4, "五号店"));
}

TEST_F(BackOfficeScreensTest, AClickShowsTheServersStockByTheItemsCostMethod)
{
    model::TPosItemArray items;
    // The cost mode decides which part of the inventory record is read: the variant entries for
    // this item, the lot details for the next one and the plain amount for the third. The served
    // amounts differ on purpose, so reading the wrong part gives a visibly wrong figure.
    AddVariants(items, 21, "W21", {1, 2})->ItemCostMode = "加权平均法";
    AddVariants(items, 22, "L22", {5})->ItemCostMode = "手工指定";
    AddItem(items, 23, "P23", 1, {"6923"})->ItemCostMode = "先进先出法";
    PutItems(items);
    server.Tenant("4020").SetDataSet("inventories", json::parse(R"([
        {"branchNum":5,"storehouseNum":1,"itemNum":21,"inventoryAmount":9,
         "inventoryMatrixs":{"list":[{"itemMatrixNum":2,"inventoryMatrixAmount":4}]}},
        {"branchNum":5,"storehouseNum":1,"itemNum":22,"inventoryAmount":1,
         "inventoryLnDetails":{"list":[{"itemMatrixNum":5,"inventoryLnDetailLotNumber":"A","inventoryLnDetailAmount":-3},
                                       {"itemMatrixNum":5,"inventoryLnDetailLotNumber":"B","inventoryLnDetailAmount":0.75},
                                       {"itemMatrixNum":6,"inventoryLnDetailLotNumber":"C","inventoryLnDetailAmount":8}]}},
        {"branchNum":5,"storehouseNum":1,"itemNum":23,"inventoryAmount":1.2345}])"));
    auto model = StockQuery();
    using Colour = sale::TStockQueryModel::TStockColour;

    model.SearchText = "W21";
    ASSERT_TRUE(model.Query());
    model.Click(0); // variant 1 in storehouse 1: no entry of its own
    EXPECT_EQ(model.ShownName, "款21(色1)");
    EXPECT_EQ(model.ShownBarcode, "6921");
    // The record's total of 9 must not stand in for a variant without an entry. Zero counts as
    // green.
    EXPECT_EQ(model.ShownStock, "0.00");
    EXPECT_EQ(model.StockColour, Colour::Green);
    model.Click(1);
    EXPECT_EQ(model.ShownStock, "4.00");
    model.Click(2); // storehouse 2 has no record
    EXPECT_EQ(model.ShownStock, "0.00");

    model.SearchText = "L22";
    ASSERT_TRUE(model.Query());
    model.Click(0);
    // Lots of the same variant are summed, -3 + 0.75 = -2.25. Lot C belongs to variant 6 and is
    // skipped, and the record's own amount of 1 is not used.
    EXPECT_EQ(model.ShownStock, "-2.25");
    EXPECT_EQ(model.StockColour, Colour::Red);

    model.SearchText = "P23";
    ASSERT_TRUE(model.Query());
    model.Click(0);
    EXPECT_EQ(model.ShownName, "商品P23") << "no variant text";
    // 1.2345 is rounded to three decimals, whereas the whole amounts above are shown with two.
    EXPECT_EQ(model.ShownStock, "1.235");
    EXPECT_EQ(model.StockColour, Colour::Green);

    // a dropped reply is shown and the fields stay as they were
    server.PlanFault("BizJsonRPC.readInventory", TenantFault{TenantFault::Kind::DropBeforeReply});
    // No text is given, so the test pins that a message appears but not its wording.
    prompt.Expect(PromptKind::Message);
    model.Click(1);
    EXPECT_EQ(model.ShownStock, "1.235");
    EXPECT_EQ(model.ShownBarcode, "6923");
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
} // namespace params::testing
