// The assemble/split order dialog over a cached till session: the kit lines and their figures,
// the header quantity of both modes, the item search by mode, the storehouse change, the lot
// rules of items stocked by lot, the checks of OK, read-only and numbered orders, and the
// masked cost prices, and what the cashier types: the memo and its limit, a lot keyed by hand,
// a line's number, lot and date. Stock records come through the stock-record reader the shell
// sets.
#include "TillFixture.h"
#include "params/items/StockFigures.h"
#include "sale/backoffice/AssembleSplitModel.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace params::testing {
namespace {

using testsupport::PromptKind;

// Fixture for the assemble/split dialog model. The callbacks built here read stock, granted, pick
// and lot when they are called, so a test can change those fields after the model exists and the
// next call sees the new value. The model starts from record and Ok() writes the result back into
// it, which is where the tests look for what would be saved.
class AssembleSplitTest : public TillTest
{
protected:
    AssembleSplitTest()
    {
        // The list order matters: storehouse 1 is at StorehouseIndex 0 and storehouse 2 at index
        // 1. Env() hands the model the same two in the same order.
        auto houses = std::make_unique<model::TStorehouseArray>();
        for (int num : {1, 2}) {
            model::TStorehouse *house = houses->Add();
            house->StorehouseNum = num;
            house->StorehouseName = "仓" + std::to_string(num);
            house->StorehouseActived = true;
        }
        PutList(cachekey::Storehouses, std::move(houses));
        // With LocalData false the stock bounds are enforced. The lot test turns it on later, and
        // a quantity of 6 against a stock of 5 is then accepted.
        state.LocalData = false;
        // Type 6 is what the search offers when assembling, type 7 when splitting. The kit amounts
        // of item 100 add up to 1 and each component costs 10, so its untouched header comes to
        // quantity 1 and price 10.00.
        Made(100, 6, "组合装", {{101, 0.5}, {102, 0.3}, {103, 0.2}});
        Made(200, 7, "拆分装", {{201, 0.25}});
        Made(300, 7, "批次装", {{201, 1}}).ItemCostMode = "手工指定";
        Made(400, 6, "另一组合", {{201, 1}});
        for (int num : {101, 102, 103})
            Component(num, 10);
        Component(201, 8).ItemSpec = "500g";
        // Publishes the items only after their cost modes and specs are set. A test that alters or
        // adds an item afterwards calls PutItems again before it builds its model.
        PutItems(items);
        // Looks the figure up in stock on each call, keyed by storehouse and then item. A missing
        // key gives a null record, which is not the same as a record with amount 0.
        SetStockRecordReader([this](int storehouse, int item) -> std::unique_ptr<model::TInventory> {
            const auto it = stock.find({storehouse, item});
            if (it == stock.end())
                return nullptr;
            auto figures = std::make_unique<model::TInventory>();
            figures->InventoryAmount = it->second;
            // the whole stock in the lot "L7"
            model::TInventoryLnDetail *lotLine = figures->GetInventoryLnDetailList()->Add();
            lotLine->InventoryLnDetailLotNumber = "L7";
            lotLine->InventoryLnDetailAmount = it->second;
            return figures;
        });
        // Each right is a module and action pair: the first allows editing the order, the second
        // allows seeing cost prices. Tests erase one to see what its absence does.
        granted = {{"组合拆分", "编辑"}, {"商品成本价格查看", "查询"}};
    }
    // The reader set in the constructor captures this fixture and is held outside it, so it has to
    // be replaced before the fixture goes away, or a later lookup would use a dead pointer.
    ~AssembleSplitTest() override { SetStockRecordReader({}); }

    // Each kit pair is a component number and the amount of it in one made item. All made items
    // share the pinyin ZHZ, so a search for it matches every one of them and only the mode's item
    // type narrows the result. The returned reference lets the caller adjust the item before it is
    // published.
    model::TPosItem &Made(int num, int type, const std::string &name, std::vector<std::pair<int, double>> kit)
    {
        model::TPosItem *item = AddItem(items, num, "M" + std::to_string(num), type);
        item->ItemName = name;
        item->StoreItemPinyin = "ZHZ";
        item->ItemCostMode = "加权平均法";
        for (auto [component, amount] : kit) {
            model::TPosItemKit *line = item->GetPOSItemKitList()->Add();
            line->ItemNum = num;
            line->KitItemNum = component;
            line->PosItemKitAmount = amount;
        }
        return *item;
    }
    // Cost is the unit price that line amounts are computed from: 0.5 of a component costing 10
    // gives 5.00. The weighted-average cost mode means that no lot is demanded; tests switch it to
    // 手工指定 for that.
    model::TPosItem &Component(int num, double cost)
    {
        model::TPosItem *item = AddItem(items, num, "C" + std::to_string(num));
        item->ItemCostPrice = cost;
        item->ItemCostMode = "加权平均法";
        return *item;
    }
    // The callbacks capture this fixture, so a model must not outlive the test that built it.
    sale::TAssembleSplitEnv Env()
    {
        sale::TAssembleSplitEnv env;
        env.BookCode = "4020";
        env.BranchNum = 5;
        env.Prompt = &prompt;
        env.UserName = "张三";
        // Both the module and the action must match a granted pair exactly.
        env.HasPrivilege = [this](const std::string &module, const std::string &action) {
            return granted.count({module, action}) > 0;
        };
        env.Storehouses = [] {
            auto list = std::make_unique<model::TStorehouseArray>();
            for (int num : {1, 2}) {
                model::TStorehouse *house = list->Add();
                house->StorehouseNum = num;
                house->StorehouseName = "仓" + std::to_string(num);
            }
            return list;
        };
        // Plays the search dialog: it notes the candidates in offered, then returns the one whose
        // number is pick. If pick is not among them the result is null, as when the cashier closes
        // the dialog without choosing.
        env.SelectItem = [this](const std::vector<const model::TPosItem *> &candidates) -> const model::TPosItem * {
            offered.clear();
            for (const model::TPosItem *item : candidates)
                offered.push_back(item->ItemNum);
            for (const model::TPosItem *item : candidates)
                if (item->ItemNum == pick)
                    return item;
            return nullptr;
        };
        // An empty lot acts as a cancelled lot dialog. Otherwise the chosen lot has amount 4 and
        // cost 6, whatever stock holds; the tests rely on both differing from the item's own
        // figures.
        env.SelectLot = [this](int, int item) -> std::unique_ptr<model::TInventoryLnDetail> {
            if (!lot)
                return nullptr;
            auto copy = std::make_unique<model::TInventoryLnDetail>();
            copy->ItemNum = item;
            copy->InventoryLnDetailLotNumber = *lot;
            copy->InventoryLnDetailAmount = 4;
            copy->InventoryLnDetailCostPrice = 6;
            return copy;
        };
        env.Today = [this] { return now; };
        return env;
    }
    //! Chooses the item through the search dialog.
    void Choose(sale::TAssembleSplitModel &model, int item, const std::string &typed = "ZHZ")
    {
        // The pick and the text answer must be in place before SelectItem(), which runs the text
        // box and the search dialog within the one call.
        pick = item;
        prompt.Expect(PromptKind::InputText, "请输入商品名称、速记码、代码进行“模糊查找”：").Answer(typed);
        model.SelectItem();
    }

    model::TPosItemArray items;
    // Keyed by storehouse number and item number, in that order.
    std::map<std::pair<int, int>, double> stock;
    std::set<std::pair<std::string, std::string>> granted;
    std::vector<int> offered;
    // 0 matches no item, so a search with it only fills offered and chooses nothing.
    int pick = 0;
    std::optional<std::string> lot;
    model::TAssembleSplit record;
};

// Line amounts are quantity times cost: 0.5, 0.3 and 0.2 at 10 give 5.00, 3.00 and 2.00. Raising
// the first line from 0.5 to 1 lifts the header quantity to 1 + 0.3 + 0.2 = 1.5.
TEST_F(AssembleSplitTest, AssemblingSumsTheLinesIntoTheHeader)
{
    sale::TAssembleSplitModel model(Env(), record);
    EXPECT_EQ(model.Mode, "组合");
    EXPECT_EQ(model.StorehouseIndex, 0);
    Choose(model, 100);
    ASSERT_EQ(model.Rows().size(), 3u);
    EXPECT_EQ(model.CellText(0, 4), "0.500");
    EXPECT_EQ(model.CellText(0, 9), "5.00");
    EXPECT_EQ(model.CellText(1, 9), "3.00");
    EXPECT_EQ(model.CellText(2, 9), "2.00");
    EXPECT_EQ(model.CellText(0, 2), "商品C101()");
    model.Recompute();
    EXPECT_EQ(model.Quantity, 1.0);
    EXPECT_DOUBLE_EQ(model.Price, 10.00);
    // A typed line quantity moves the line amount and the header.
    model.SetLineQuantity(0, 1);
    EXPECT_EQ(model.CellText(0, 9), "10.00");
    EXPECT_DOUBLE_EQ(model.Quantity, 1.5);

    EXPECT_TRUE(model.Ok());
    EXPECT_EQ(record.AssembleSplitType, "组合");
    EXPECT_EQ(record.ItemNum, 100);
    EXPECT_EQ(record.StorehouseNum, 1);
    EXPECT_EQ(record.AssembleSplitCreateor, "张三");
    EXPECT_EQ(record.PeekAssembleSplitState()->Code, 1);
    const model::TAssembleSplitDetail &line = *record.GetAssembleSplitDetailList()->GetItems(0);
    EXPECT_EQ(line.AssembleSplitDetailItemAmount, 1);
    EXPECT_EQ(line.AssembleSplitDetailUseQty, 1);
    EXPECT_EQ(line.AssembleSplitDetailUseRate, 1);
    EXPECT_EQ(line.AssembleSplitDetailItemSubtotal, 10);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(AssembleSplitTest, SplittingSpreadsTheHeaderQuantityOverTheKit)
{
    sale::TAssembleSplitModel model(Env(), record);
    // The mode has to be set before the item is chosen, because it decides which item type the
    // search offers.
    model.Mode = "拆分";
    Choose(model, 200);
    model.Quantity = 2;
    // Assigning Quantity only sets the field; leaving the quantity box is what spreads it over the
    // lines.
    model.QuantityLeft();
    ASSERT_EQ(model.Rows().size(), 1u);
    EXPECT_DOUBLE_EQ(model.Rows()[0].Quantity, 0.5);
    EXPECT_DOUBLE_EQ(model.Rows()[0].Amount, 0.5 * 8);
    EXPECT_EQ(model.CellText(0, 2), "商品C201(500g)");
    EXPECT_EQ(model.Quantity, 2) << "splitting keeps the header quantity";
}

TEST_F(AssembleSplitTest, TheSearchOffersTheItemsOfTheModesType)
{
    sale::TAssembleSplitModel assemble(Env(), record);
    Choose(assemble, 0);
    EXPECT_EQ(offered, (std::vector<int>{100, 400}));
    model::TAssembleSplit other;
    sale::TAssembleSplitModel split(Env(), other);
    split.Mode = "拆分";
    Choose(split, 0, "m");
    EXPECT_EQ(offered, (std::vector<int>{200, 300})) << "the code matches in lower case too";
    EXPECT_TRUE(prompt.AllAnswered());
}

// The limit is inclusive: 1000000 passes and 1000001 does not. OK then shows two messages, a
// general one followed by one that names the line's item.
TEST_F(AssembleSplitTest, ALineQuantityAboveAMillionIsRefusedOnOk)
{
    sale::TAssembleSplitModel model(Env(), record);
    Choose(model, 400);
    model.SetLineQuantity(0, 1000001);
    prompt.ExpectMessage("数量输入不合法！");
    prompt.ExpectMessage("商品项目[商品C201]数量输入不合法");
    EXPECT_FALSE(model.Ok());
    model.SetLineQuantity(0, 1000000);
    EXPECT_TRUE(model.Ok());
    // the number button refuses to start from such a value
    model.SetLineQuantity(0, -1000001);
    prompt.ExpectMessage("数量输入不合法！");
    model.LineButton(0, 4);
    EXPECT_TRUE(prompt.AllAnswered());
}

// The same button has two sources. Unticked, it asks for a number and the scale is not read;
// ticked, it takes the weight without a prompt. The single entry in prices shows that the scale
// was called once, with the line's cost price of 8.
TEST_F(AssembleSplitTest, TheLineButtonReadsTheScaleWhenItIsTicked)
{
    auto env = Env();
    std::vector<double> prices;
    env.ReadScaleWeight = [&prices](double price) -> std::optional<double> {
        prices.push_back(price);
        return 0.75;
    };
    sale::TAssembleSplitModel model(std::move(env), record);
    Choose(model, 400);
    prompt.Expect(PromptKind::InputNumber).Answer(2.5);
    model.LineButton(0, 4);
    EXPECT_DOUBLE_EQ(model.Rows()[0].Quantity, 2.5);
    model.ScaleEnabled = true;
    model.LineButton(0, 4);
    EXPECT_DOUBLE_EQ(model.Rows()[0].Quantity, 0.75);
    EXPECT_EQ(prices, std::vector<double>{8});
    EXPECT_DOUBLE_EQ(model.Quantity, 0.75);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(AssembleSplitTest, AStorehouseChangeRefreshesOnlyTheStockColumn)
{
    stock[{1, 201}] = 3;
    stock[{2, 201}] = 9;
    sale::TAssembleSplitModel model(Env(), record);
    Choose(model, 400);
    EXPECT_EQ(model.CellText(0, 6), "3.000");
    model.SetLineQuantity(0, 2);
    const std::string amount = model.CellText(0, 9);
    const double header = model.Quantity;
    // The argument is a list index, so 1 means storehouse number 2 and the stock figure moves from
    // 3 to 9. The typed quantity of 2, its amount and the header must survive the change.
    model.ChooseStorehouse(1);
    EXPECT_EQ(model.CellText(0, 6), "9.000");
    EXPECT_EQ(model.CellText(0, 4), "2.000");
    EXPECT_EQ(model.CellText(0, 9), amount);
    EXPECT_EQ(model.Quantity, header);
    prompt.Expect(PromptKind::Tip, "当前已选择商品，不能更改方式！");
    EXPECT_FALSE(model.OpenModeBox());
    EXPECT_TRUE(prompt.AllAnswered());
}

// Walks one model through a cancelled lot, a chosen lot and a quantity above the stock, so the
// steps depend on each other. The stock is 5 while the lot holds 4: taking the lot sets the
// quantity to 4, and 6 is then refused against the storehouse's 5.
TEST_F(AssembleSplitTest, AnItemStockedByLotNeedsItsLotAndItsStockWhenSplit)
{
    stock[{1, 300}] = 5;
    sale::TAssembleSplitModel model(Env(), record);
    model.Mode = "拆分";
    Choose(model, 300); // the lot dialog is cancelled: nothing is loaded
    EXPECT_TRUE(model.Rows().empty());
    EXPECT_EQ(model.ItemName, "");
    // Although no name or lines were loaded, the model still knows the chosen item: OK names it in
    // its message and LotClick() can fetch its lot.
    model.Quantity = 3;
    prompt.ExpectMessage("拆分商品项目[批次装]为手工指定批次项目，请选择批次号！");
    EXPECT_FALSE(model.Ok());
    EXPECT_EQ(model.FocusTo, sale::TAssembleSplitModel::Focus::Lot);

    lot = "L1";
    model.LotClick();
    EXPECT_EQ(model.LotNumber, "L1");
    EXPECT_EQ(model.Quantity, 4) << "the lot's whole amount";
    EXPECT_DOUBLE_EQ(model.Price, 6);
    model.Quantity = 6;
    prompt.Expect(PromptKind::Tip, "商品[批次装]仓库[仓1]中的库存量[库存量为 5]不足。");
    model.QuantityLeft();
    EXPECT_EQ(model.FocusTo, sale::TAssembleSplitModel::Focus::Item);
    prompt.Expect(PromptKind::Tip, "商品[批次装]在仓库[仓1]中的库存量[库存量为 5]不足。");
    // Enter and leaving the box make the same stock check but send the focus to different places,
    // and their texts differ by one character, so each is expected separately.
    model.QuantityEnter();
    EXPECT_EQ(model.FocusTo, sale::TAssembleSplitModel::Focus::Quantity);

    // On the till's own data the unforced figure lets every quantity pass.
    state.LocalData = true;
    model.QuantityEnter();
    EXPECT_TRUE(model.Ok());
    EXPECT_EQ(record.AssembleSplitLotNumber, "L1");
    EXPECT_TRUE(prompt.AllAnswered());
}

// The lot rule also applies to a component of an assembly. OK first asks about a missing lot; once
// a lot is set, the line quantity may not exceed what that lot holds in the storehouse.
TEST_F(AssembleSplitTest, AComponentStockedByLotTakesItsLotByADoubleClickAndItsLotStockBoundsTheAssembly)
{
    for (int i = 0; i < items.Count(); ++i)
        if (items[i]->ItemNum == 201)
            items[i]->ItemCostMode = "手工指定";
    PutItems(items);
    sale::TAssembleSplitModel model(Env(), record);
    Choose(model, 400);
    model.SetLineQuantity(0, 3);
    // Answering no stops OK and puts the focus on the line that lacks its lot.
    prompt.ExpectConfirm("商品项目[商品C201]为手工指定批次项目，但没有指定批号和生产日期，是否继续？").Answer(false);
    EXPECT_FALSE(model.Ok());
    EXPECT_EQ(model.FocusRow, 0);

    // Must be the lot name that the stock reader reports, since the later bound of 2 comes from
    // that lot. Taking the lot also replaces the component's cost of 8 with the lot's 6, hence 3 *
    // 6 = 18.00.
    lot = "L7";
    model.LineDoubleClick(0);
    EXPECT_EQ(model.CellText(0, 11), "L7");
    EXPECT_EQ(model.CellText(0, 8), "6.00");
    EXPECT_EQ(model.CellText(0, 9), "18.00");
    // The lot holds 2 in the storehouse: 3 cannot be assembled from it.
    stock[{1, 201}] = 2;
    prompt.ExpectMessage("手工指定批次商品项目[商品C201]组合数量[3.00]不能大于当前批次库存数量[2.00]！");
    EXPECT_FALSE(model.Ok());
    // A quantity equal to the lot's stock is accepted.
    model.SetLineQuantity(0, 2);
    EXPECT_TRUE(model.Ok());
    EXPECT_EQ(record.GetAssembleSplitDetailList()->GetItems(0)->AssembleSplitDetailLotNumber, "L7");
    EXPECT_TRUE(prompt.AllAnswered());
}

// The record is filled before the model is built because the constructor loads from it. Item 100
// is of the assembling type yet loads under 拆分: a stored item is found by its number, not through
// the search's type filter.
TEST_F(AssembleSplitTest, ANumberedOrderKeepsItsItemAndAnAuditedOneCannotBeConfirmed)
{
    record.AssembleSplitFid = "ZC0001";
    record.ItemNum = 100;
    record.AssembleSplitType = "拆分";
    record.StorehouseNum = 2;
    auto state3 = std::make_unique<model::TState>();
    state3->Code = 3;
    state3->Name = "制单|审核";
    record.SetAssembleSplitState(std::move(state3));
    sale::TAssembleSplitModel model(Env(), record);
    EXPECT_EQ(model.Fid, "ZC0001");
    EXPECT_EQ(model.Mode, "拆分");
    EXPECT_EQ(model.StorehouseIndex, 1);
    EXPECT_EQ(model.ItemName, "组合装");
    EXPECT_FALSE(model.ItemSelectable());
    EXPECT_FALSE(model.OkEnabled());
    EXPECT_TRUE(model.ReadOnly());
    model.SelectItem(); // asks nothing
    EXPECT_FALSE(model.Ok());

    // A fresh, unnumbered record leaves the missing edit right as the only reason for OK to be
    // disabled.
    granted.erase({"组合拆分", "编辑"});
    model::TAssembleSplit fresh;
    EXPECT_FALSE(sale::TAssembleSplitModel(Env(), fresh).OkEnabled()) << "without the edit right";
    EXPECT_TRUE(prompt.AllAnswered());
}

// Masking affects the display only: the unit price shows five stars and the line amount four,
// quantities stay readable, and the record still receives the real 10.
TEST_F(AssembleSplitTest, WithoutTheCostRightPricesAreMaskedButTravelInTheRecord)
{
    granted.erase({"商品成本价格查看", "查询"});
    sale::TAssembleSplitModel model(Env(), record);
    Choose(model, 100);
    model.Recompute();
    EXPECT_TRUE(model.PriceMasked());
    EXPECT_EQ(model.PriceText(), "*****");
    EXPECT_EQ(model.CellText(0, 8), "*****");
    EXPECT_EQ(model.CellText(0, 9), "****");
    EXPECT_EQ(model.CellText(0, 4), "0.500");
    EXPECT_TRUE(model.Ok());
    EXPECT_DOUBLE_EQ(record.AssembleSplitPrice, 10);
    EXPECT_DOUBLE_EQ(record.GetAssembleSplitDetailList()->GetItems(0)->AssembleSplitDetailItemPrice, 10);
}

// The missing item is reported before the missing quantity. Setting the only line to 0 brings the
// header to 0 as well, which triggers the second tip.
TEST_F(AssembleSplitTest, OkRefusesInItsOrder)
{
    sale::TAssembleSplitModel model(Env(), record);
    prompt.Expect(PromptKind::Tip, "请选择[商品项目]！");
    EXPECT_FALSE(model.Ok());
    Choose(model, 400);
    model.SetLineQuantity(0, 0);
    prompt.Expect(PromptKind::Tip, "请输入[数量]！");
    EXPECT_FALSE(model.Ok());
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(AssembleSplitTest, WhatTheCashierTypesTravelsInTheRecordAndANonNumberIsRefused)
{
    Made(500, 6, "手工组合", {{101, 1}, {102, 2}}).ItemCostMode = "手工指定";
    PutItems(items);
    sale::TAssembleSplitModel model(Env(), record);
    // Choose() is not used here because a lot-managed item asks a further question inside
    // SelectItem(), and its answer has to be queued after the search text.
    pick = 500;
    prompt.Expect(PromptKind::InputText, "请输入商品名称、速记码、代码进行“模糊查找”：").Answer("ZHZ");
    prompt.ExpectConfirm("商品项目[手工组合]为手工指定批次项目，选是将选择原有批号，选否请手工输入批号和生产日期！")
        .Answer(false);
    model.SelectItem();
    EXPECT_EQ(model.FocusTo, sale::TAssembleSplitModel::Focus::Lot) << "to key the lot by hand";
    // The surrounding spaces are trimmed: the record ends up with L9.
    model.SetLotNumber(" L9 ");
    model.SetProducingDate(core::EncodeDate(2024, 2, 20));

    // the memo: 100 bytes, typed or through its box
    model.SetMemo(std::string(101, 'a'));
    EXPECT_EQ(model.Memo, std::string(100, 'a'));
    std::string wide;
    for (int i = 0; i < 51; ++i)
        wide += "备";
    model.SetMemo(wide);
    // A wide character counts as two bytes towards the 100, so 51 of them are cut to 50. The
    // expected length is taken from the literal's own size, as a character may occupy more than
    // two bytes in the string.
    EXPECT_EQ(model.Memo, wide.substr(0, 50 * std::string("备").size())) << "no character is split";
    prompt.Expect(PromptKind::InputText, "请输入备注说明：").Answer(std::string(120, 'b'));
    model.MemoButton();
    EXPECT_EQ(model.Memo, std::string(100, 'b'));
    prompt.Expect(PromptKind::InputText, "请输入备注说明：").Cancel();
    model.MemoButton();
    EXPECT_EQ(model.Memo, std::string(100, 'b')) << "a cancelled box changes nothing";

    // a line's number as typed; no number keeps the cell
    struct Case
    {
        // Column 4 is the line quantity and column 5 the assist quantity. Quantity and Assist hold
        // what the row must show after the step.
        int Column;
        const char *Typed;
        bool Taken;
        double Quantity, Assist;
    };
    // All cases act on the same row, so their order matters: the refused "abc" must leave the 3
    // typed before it. Surrounding spaces are accepted, while empty text and 1e999, which is too
    // large for a double, are refused.
    const Case cases[] = {
        {4, "2.5", true, 2.5, 0}, {4, " 3 ", true, 3, 0}, {4, "abc", false, 3, 0},
        {4, "", false, 3, 0},     {5, "1.25", true, 3, 1.25}, {5, "1e999", false, 3, 1.25},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Typed);
        if (!c.Taken)
            prompt.ExpectMessage("数量输入不合法！");
        EXPECT_EQ(model.TypeLineNumber(0, c.Column, c.Typed), c.Taken);
        EXPECT_DOUBLE_EQ(model.Rows()[0].Quantity, c.Quantity);
        EXPECT_DOUBLE_EQ(model.Rows()[0].AssistQuantity, c.Assist);
    }
    EXPECT_DOUBLE_EQ(model.Quantity, 3 + 2) << "the header sums the lines";
    model.SetLineLot(1, "B7");
    model.SetLineProducingDate(1, core::EncodeDate(2024, 1, 5));

    EXPECT_TRUE(model.Ok());
    EXPECT_EQ(record.AssembleSplitLotNumber, "L9");
    EXPECT_EQ(record.AssembleSplitProducingDate.Value(), core::EncodeDate(2024, 2, 20).Value());
    EXPECT_EQ(record.AssembleSplitMemo, std::string(100, 'b'));
    const model::TAssembleSplitDetailArray &lines = *record.GetAssembleSplitDetailList();
    EXPECT_DOUBLE_EQ(lines[0]->AssembleSplitDetailItemAmount, 3);
    EXPECT_DOUBLE_EQ(lines[0]->AssembleSplitDetailItemAssistAmount, 1.25);
    EXPECT_EQ(lines[1]->AssembleSplitDetailLotNumber, "B7");
    EXPECT_EQ(lines[1]->AssembleSplitDetailProducingDate.Value(), core::EncodeDate(2024, 1, 5).Value());
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
} // namespace params::testing
