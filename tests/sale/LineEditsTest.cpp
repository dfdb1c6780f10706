// Line edits on the model with the real order calculation: a present and its undo keep the
// promotion and the stock mark, removal is soft or hard and restores, quantity changes with
// their refusals, integer rule and bill limit, price changes with their bounds and records, and
// adding a weighed quantity.
#include "SaleFixture.h"
#include "SaleScreenShown.h"
#include "UiTestApp.h"

#include "calc/promotions/QuantityPrices.h"
#include "model/StateOps.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/session/Privileges.h"
#include "sale/SaleActions.h"

#include <QLabel>

#include <functional>

#include <gtest/gtest.h>

namespace sale::testing {
namespace {

// Checks the edits of a sold line: present, removal, quantity, price and added weight, each run as
// an action on the model. The fixture catches the two log ports in vectors of this struct, one for
// operations and one for the retail log records, so that a test can tell what was written as well
// as what changed. Most steps act on the selected row, so a line is entered and selected before
// its action runs. The last test puts a real screen on the model and reads the tip label after
// each key.
struct TLogged
{
    std::string Type;
    std::string Memo;
    double Money;
};

//! The price dialog entered as a line total of 16 (a unit price of 8).
class TotalDialogs final : public TSaleDialogDefaults
{
public:
    TotalDialogs() : TSaleDialogDefaults(unused) {}
    std::optional<TPriceChange> ChangeLinePrice(const std::string &, double, double, double, double) override
    {
        // The tests use it on a line of 2, so a total of 16 comes back as 8 a unit. The arguments
        // are ignored and each call gives the same answer.
        return TPriceChange{8, 2, {}};
    }

private:
    testsupport::ScriptedPrompt unused;
};

class LineEditsTest : public SaleTest
{
protected:
    // The names given to LogIn are not the types found in the log: 修改数量 is logged as 更改数量 and 修改单价
    // as 修改价格. The ports are set on the current model, so a test that resets the model and still
    // wants the log has to set them again, as the price test does.
    LineEditsTest()
    {
        PutList(params::cachekey::PresentReasons, std::make_unique<model::TPosReasonArray>());
        LogIn({"赠送", "删除", "修改数量", "修改单价"});
        Model().OperationLogPort = [this](const std::string &type, int, const std::string &, double money,
                                          const std::string &memo, const std::string &, const std::string &, double,
                                          double) { logged.push_back({type, memo, money}); };
        Model().SaveRetailPosLogPort = [this](const model::TRetailPosLog &record) {
            records.push_back({record.RetailPosLogType, record.RetailPosLogMemo, record.RetailPosLogMoney});
        };
    }

    //! Selects the line (0-based).
    void Select(int line) { Model().MutableView().SelectedRow = line; }
    bool IsState(int line, const model::TState &s)
    {
        // A line may have no state object yet; it then counts as being in none of the states.
        const model::TState *own = LineAt(line).PeekOrderDetailState();
        return own && model::StateContains(*own, s);
    }
    // Counts the operation log by type; the retail log records are kept apart in their own vector.
    int Count(const std::string &type) const
    {
        int n = 0;
        for (const TLogged &l : logged)
            n += l.Type == type;
        return n;
    }

    std::vector<TLogged> logged;
    std::vector<TLogged> records;
};

TEST_F(LineEditsTest, APresentPutBackGetsItsPromotionAgainAndAStockMarkSurvives)
{
    FreeItem(1, 10);
    Enter(1);
    // The reference stays usable throughout the test, because making a present and undoing it
    // change the line in place.
    model::TPosOrderDetail &line = LineAt(0);
    line.OrderDetailPolicyFid = "P001";
    line.OrderDetailPolicyPromotionFlag = true;
    Select(0);
    Model().ActPresentOrderDetail();
    EXPECT_TRUE(IsState(0, model::PosOrderDetailStatePresent()));
    // A present gives up its promotion, so the number is parked in the memo and in the info field
    // while the policy field is empty. The undo reads it back and clears both.
    EXPECT_EQ(line.OrderDetailMemo, "促销特价:P001");
    EXPECT_EQ(line.OrderDetailAiInfo, "P001");
    EXPECT_TRUE(line.OrderDetailPolicyFid.empty());
    EXPECT_FALSE(line.OrderDetailPolicyPromotionFlag);
    EXPECT_NEAR(Model().CurrentOrder().OrderPaymentMoney, 0, 1e-9) << "a present is not paid for";

    // The same action works as a toggle: called on a present, it undoes it.
    Model().ActPresentOrderDetail();
    EXPECT_TRUE(IsState(0, model::PosOrderDetailStateSale()));
    EXPECT_EQ(line.OrderDetailPolicyFid, "P001");
    EXPECT_TRUE(line.OrderDetailPolicyPromotionFlag);
    EXPECT_EQ(line.OrderDetailMemo, "");
    EXPECT_EQ(line.OrderDetailAiInfo, "");
    // Both directions are logged under the same type; the memo tells the undo from the present.
    ASSERT_EQ(Count("赠送"), 2);
    EXPECT_EQ(logged[1].Memo, "撤销赠送");

    // A stock-controlled line keeps its mark; the number lives in the memo meanwhile.
    line.OrderDetailAiInfo = "Inventory";
    // The info field is taken by the stock mark now, which leaves the memo to hold the number. Its
    // prefix also differs, 超量特价 against 促销特价, in step with the flag that has to be set again on
    // undo.
    line.OrderDetailPolicyFid = "Q7";
    line.OrderDetailPolicyPromotionFlag = false;
    line.OrderDetailPolicyPromotionQuantityFlag = true;
    Model().ActPresentOrderDetail();
    EXPECT_EQ(line.OrderDetailAiInfo, "Inventory");
    EXPECT_EQ(line.OrderDetailMemo, "超量特价:Q7");
    Model().ActPresentOrderDetail();
    EXPECT_EQ(line.OrderDetailAiInfo, "Inventory");
    EXPECT_EQ(line.OrderDetailPolicyFid, "Q7");
    EXPECT_TRUE(line.OrderDetailPolicyPromotionQuantityFlag);
}

TEST_F(LineEditsTest, RemovingIsHardWithoutAnOrderNumberAndSoftWithOneThatRestores)
{
    FreeItem(1, 10);
    FreeItem(2, 5);
    Enter(1);
    Enter(2);
    Select(0);
    Model().ActRemoveOrderDetail();
    ASSERT_EQ(Lines().Count(), 1) << "no OrderNo, AutoFirstItemCreateOrder off: the row goes";
    EXPECT_EQ(LineAt(0).ItemNum, 2);
    EXPECT_NEAR(Model().CurrentOrder().OrderPaymentMoney, 5, 1e-9);

    // The order number decides the kind of removal: from here on the line stays in the list with
    // the cancel state, and a second call brings it back.
    Model().CurrentOrder().OrderNo = "T01-0001";
    Select(0);
    Model().ActRemoveOrderDetail();
    ASSERT_EQ(Lines().Count(), 1);
    EXPECT_TRUE(IsState(0, model::PosOrderDetailStateCancel()));
    EXPECT_EQ(TSaleScreenModel::GetLineColor(LineAt(0)), 0x800080u);
    EXPECT_TRUE(Model().View().Rows.at(0).StruckThrough);
    Model().ActRemoveOrderDetail();
    EXPECT_TRUE(IsState(0, model::PosOrderDetailStateSale()));
    // One hard removal, one soft removal and one restore share this type. The restore logs the
    // line's money with a minus, hence -5 for the item at 5.
    EXPECT_EQ(Count("删除"), 3);
    EXPECT_EQ(logged.back().Memo, "撤销删除");
    EXPECT_NEAR(logged.back().Money, -5, 1e-9);
}

TEST_F(LineEditsTest, RemovingALineBelowAnOverQuantityMinimumGivesThePriceBack)
{
    FreeItem(1, 10);
    auto quantities = std::make_unique<model::TPolicyPromotionQuantityArray>();
    // The price falls from 10 to 8 once the item's lines together reach 3. None of the lines of 2
    // reaches that alone, so the quantities have to be summed across the lines.
    model::TPolicyPromotionQuantity &q = QuantityPrice(*quantities, "Q1", calc::quantitytype::kSingle);
    q.PromotionQuantityName = "满三件特价";
    QuantityDetail(q, 1, 8).PromotionQuantityDetailMinAmount = 3;
    PutList(params::cachekey::QuantityPromotions, std::move(quantities));

    const struct
    {
        const char *What;
        std::vector<double> Amounts;
        bool Saved; // the order has a number: the line stays as a cancelled one
        double PriceLeft;
    } cases[] = {
        {"2 of 4 removed", {2, 2}, false, 10},
        {"2 of 4 cancelled", {2, 2}, true, 10},
        {"2 of 6 removed", {2, 2, 2}, false, 8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        // A fresh model for each case, so that neither lines nor an order number are left from the
        // one before.
        model.reset();
        for (const double amount : c.Amounts)
            Enter(1, amount);
        ASSERT_EQ(Lines().Count(), static_cast<int>(c.Amounts.size()));
        ASSERT_DOUBLE_EQ(LineAt(0).OrderDetailPrice, 8) << "the minimum reached";
        if (c.Saved)
            Model().CurrentOrder().OrderNo = "T01-0009";
        // The last line is removed, so LineAt(0) is a line that stays and shows the price after
        // the removal.
        Select(Lines().Count() - 1);
        Model().ActRemoveOrderDetail();
        EXPECT_DOUBLE_EQ(LineAt(0).OrderDetailPrice, c.PriceLeft);
        EXPECT_EQ(LineAt(0).OrderDetailPolicyPromotionQuantityFlag, c.PriceLeft < 10);
        EXPECT_EQ(LineAt(0).OrderDetailPolicyFid, c.PriceLeft < 10 ? "Q1" : "");
        // One line of 2 goes in each case. From 4 that leaves 2, below the minimum, so 2 × 10 =
        // 20; from 6 it leaves 4, still enough, so 4 × 8 = 32. A cancelled line must not count
        // towards the minimum although it is still in the list.
        const double left = (static_cast<double>(c.Amounts.size()) - 1) * 2;
        EXPECT_NEAR(Model().CurrentOrder().OrderPaymentMoney, left * c.PriceLeft, 1e-9);
    }

    // A click on a promoted line names the promotion.
    Select(0);
    // This relies on the last case above ending with its promotion in force; a case added after it
    // must do the same, or there is no promotion to name.
    Model().OrderGridClick(1, 0);
    EXPECT_NE(Model().View().TipHtml.find(" 超量特价:满三件特价,Q1"), std::string::npos) << Model().View().TipHtml;
}

TEST_F(LineEditsTest, ARemovedPresentItemLineTakesTheSavedAndUnsavedPresentsOfItsTicket)
{
    FreeItem(1, 10);
    FreeItem(2, 3);
    FreeItem(3, 4);
    // A bought line, its present and a line of the same ticket that is no present.
    auto build = [&](int presentNum) {
        model.reset();
        Enter(1);
        Enter(2);
        Enter(3);
        for (int i = 0; i < 3; ++i)
            LineAt(i).OrderDetailTicketUuid = "U1";
        LineAt(0).OrderDetailPolicyPresentItemFlag = true;
        LineAt(1).OrderDetailPolicyPresentItemFlag = true;
        LineAt(1).OrderDetailPolicyFid = "Z1";
        LineAt(1).OrderDetailNum = presentNum;
        Select(0);
    };

    build(0);
    Model().ActRemoveOrderDetail();
    ASSERT_EQ(Lines().Count(), 1) << "the unsaved present goes with the bought line";
    EXPECT_EQ(LineAt(0).ItemNum, 3);
    // The line that stays loses its ticket, as the purchase that tied it to the others is gone.
    EXPECT_TRUE(LineAt(0).OrderDetailTicketUuid.empty());
    EXPECT_NEAR(Model().CurrentOrder().OrderPaymentMoney, 4, 1e-9);

    build(55);
    Model().CurrentOrder().OrderNo = "T01-0002";
    Model().ActRemoveOrderDetail();
    // All three rows remain because the order has a number, but the two cancelled ones are not
    // paid for, which leaves the 4 of item 3.
    ASSERT_EQ(Lines().Count(), 3);
    EXPECT_TRUE(IsState(0, model::PosOrderDetailStateCancel()));
    EXPECT_TRUE(IsState(1, model::PosOrderDetailStateCancel())) << "a saved present takes the line's state";
    // With one shared state object, a later change to one line's state would change the other's as
    // well.
    EXPECT_NE(LineAt(1).PeekOrderDetailState(), LineAt(0).PeekOrderDetailState()) << "a copy, not shared";
    EXPECT_EQ(LineAt(1).OrderDetailTicketUuid, "U1");
    EXPECT_TRUE(LineAt(2).OrderDetailTicketUuid.empty());
    EXPECT_NEAR(Model().CurrentOrder().OrderPaymentMoney, 4, 1e-9);
}

TEST_F(LineEditsTest, AGradeOfVaryingWeightKeepsItsQuantity)
{
    model::TPosItem &item = FreeItem(1, 10);
    // Two grades of one item differ in this flag alone, so the two halves of the test show that
    // the grade on the line decides, not the item.
    params::testing::AddGrade(item, 11, "G11")->ItemGradeNonFixedWeight = true;
    params::testing::AddGrade(item, 12, "G12");
    PutCatalogue();
    Enter(1, 2);
    Select(0);
    // The grade is written straight onto the line, in place of choosing one at entry.
    LineAt(0).ItemGradeNum = 11;
    Model().ActChangeAmount();
    EXPECT_NE(Model().View().TipHtml.find("分级商品为非固定重量商品，不允许修改数量"), std::string::npos);
    EXPECT_TRUE(prompt.Shown().empty()) << "a tip alone, no dialog";
    EXPECT_NEAR(LineAt(0).OrderDetailAmount, 2, 1e-9);

    LineAt(0).ItemGradeNum = 12;
    prompt.Expect(PromptKind::InputLimitedQuantity).Answer(3.0);
    Model().ActChangeAmount();
    EXPECT_NEAR(LineAt(0).OrderDetailAmount, 3, 1e-9);
}

TEST_F(LineEditsTest, ChangeQuantityRefusesBoundsAndKeepsTotalsRight)
{
    FreeItem(1, 10);
    Enter(1, 3);
    Select(0);
    struct Case
    {
        double Entered;
        bool IntegerOnly;
        double Amount;
        const char *Tip;
    };
    // The cases run on one line and build on each other: 3 becomes 2.5, then 2, and the rest must
    // leave 2. With whole numbers required, 2.7 loses its fraction instead of being rounded up,
    // and 0.5 keeps the old quantity instead of removing the line. Changing the order of the cases
    // changes the amounts to expect.
    const Case cases[] = {
        {2.5, false, 2.5, "修改商品[商品I1]销售数量为[   2.500]"},
        {2.7, true, 2, "修改商品[商品I1]销售数量为[   2.000]"},
        {0.5, true, 2, "修改商品[商品I1]销售数量为[   2.000]"},
        {-1, false, 2, "数量不允许输入负数！"},
        {-0.00005, false, 2, "输入的商品销售数量不能为负数，修改数量失败"},
        {200000, false, 2, "输入的商品销售数量不能为超过100000个，修改数量失败"},
    };
    for (const Case &c : cases) {
        Sale().IntegerOnlyForNormalItem = c.IntegerOnly;
        prompt.Expect(PromptKind::InputLimitedQuantity).Answer(c.Entered);
        Model().ActChangeAmount();
        EXPECT_NEAR(LineAt(0).OrderDetailAmount, c.Amount, 1e-9) << c.Entered;
        EXPECT_NE(Model().View().TipHtml.find(c.Tip), std::string::npos) << c.Entered << ": " << Model().View().TipHtml;
        // Checked after refusals too: the order must agree with its lines, and the lines with
        // quantity × 10.
        EXPECT_NEAR(Model().CurrentOrder().OrderPaymentMoney, LinesPayment(), 1e-9) << c.Entered;
        EXPECT_NEAR(LinesPayment(), c.Amount * 10, 1e-9) << c.Entered;
    }
    // The two are 2.5 and 2.7; entering 0.5 shows the tip of a change but leaves 2 and is not
    // logged.
    EXPECT_EQ(Count("更改数量"), 2) << "only the changes that changed the amount";

    // 0 removes the line.
    prompt.Expect(PromptKind::InputLimitedQuantity).Answer(0);
    Model().ActChangeAmount();
    EXPECT_EQ(Lines().Count(), 0);
}

TEST_F(LineEditsTest, ABillLimitLeavesWhatOtherLinesHaveNotTaken)
{
    FreeItem(1, 10);
    model::TPolicyPromotion &p = SpecialPrice("S1");
    Detail(p, 1, 8).PolicyPromotionDetailBillLimit = 3;
    PutSpecials();
    Enter(1, 2);
    Enter(1, 1);
    ASSERT_EQ(Lines().Count(), 2);
    for (int i = 0; i < 2; ++i) {
        // Both lines are marked as sold under S1 by hand, so that the first one uses up part of
        // the limit.
        LineAt(i).OrderDetailPolicyFid = "S1";
        LineAt(i).OrderDetailPolicyPromotionFlag = true;
    }
    Select(1);
    prompt.Expect(PromptKind::InputLimitedQuantity).Answer(1.0);
    Model().ActChangeAmount();
    ASSERT_FALSE(prompt.Shown().empty());
    EXPECT_EQ(prompt.Shown().back().detail, "initial=1 max=1") << "3 less the 2 on the other line";
}

TEST_F(LineEditsTest, PriceChangesAreBoundedAndLoggedOnlyWhenMade)
{
    model::TPosItem &item = FreeItem(1, 10);
    // The lowest price is 6, so 5 is refused and 7 is taken. The flag on the next line allows a
    // price change at the till.
    item.ItemMinPrice = 6;
    item.ItemPosChangePriceFlag = true;
    PutCatalogue();
    Enter(1, 2);
    Select(0);
    dialogs.Prices.push_back(5.0);
    Model().ActModifyPrice();
    EXPECT_NEAR(LineAt(0).OrderDetailPrice, 10, 1e-9);
    EXPECT_EQ(Count("修改价格"), 0) << "a refused change writes no price-change record";
    EXPECT_NE(Model().View().TipHtml.find("不能低于系统设置最低价"), std::string::npos);

    dialogs.Prices.push_back(7.0);
    Model().ActModifyPrice();
    EXPECT_NEAR(LineAt(0).OrderDetailPrice, 7, 1e-9);
    EXPECT_TRUE(LineAt(0).OrderDetailManualChanged);
    EXPECT_EQ(Count("修改价格"), 1);
    EXPECT_NEAR(Model().CurrentOrder().OrderPaymentMoney, 14, 1e-9);
    EXPECT_TRUE(records.empty()) << "a unit price is no line total";

    // Entered as the line's total: the "修改小计" record with the old and new money, none in
    // practice mode.
    TotalDialogs total;
    // The dialogs are exchanged before the reset, so that the model built next works with them.
    // The new model has no log ports, which is why both are set again below.
    env.Dialogs = &total;
    model.reset();
    Enter(1, 2);
    Select(0);
    Model().OperationLogPort = [this](const std::string &type, int, const std::string &, double money,
                                      const std::string &memo, const std::string &, const std::string &, double,
                                      double) { logged.push_back({type, memo, money}); };
    Model().SaveRetailPosLogPort = [this](const model::TRetailPosLog &record) {
        records.push_back({record.RetailPosLogType, record.RetailPosLogMemo, record.RetailPosLogMoney});
    };
    Model().ActModifyPrice();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Type, "修改小计");
    // The old total is 2 × 10 = 20 and the new one 16; the record's money is the old less the new,
    // 4.
    EXPECT_EQ(records[0].Memo, "原金额20.00修改为现金额16.00");
    EXPECT_NEAR(records[0].Money, 4, 1e-9);
    state.Practice = true;
    // The price is changed again in practice mode, and the count stays at 1 because no record may
    // be written.
    Model().ActModifyPrice();
    EXPECT_EQ(records.size(), 1u);
}

TEST_F(LineEditsTest, AddingAWeightNeedsTheWeightToHaveChanged)
{
    model::TPosItem &item = FreeItem(1, 20);
    item.ItemWeightFlag = true;
    PutCatalogue();
    Enter(1, 0.5);
    Select(0);
    scale.IsEnabled = true;
    // An unchanged scale suggests a second press for the same goods, so nothing is added. Once it
    // reports a change, 0.25 is added to the 0.5 instead of replacing it: 0.75 × 20 = 15.
    scale.Changed = false;
    prompt.ExpectMessage("商品[商品I1]重量未发生变动，不允许累加(可能重复点击)！");
    Model().ActAmountAdd();
    EXPECT_NEAR(LineAt(0).OrderDetailAmount, 0.5, 1e-9);
    scale.Changed = true;
    scale.Weight = 0.25;
    Model().ActAmountAdd();
    EXPECT_NEAR(LineAt(0).OrderDetailAmount, 0.75, 1e-9);
    EXPECT_NEAR(Model().CurrentOrder().OrderPaymentMoney, 15, 1e-9);
}

// The tip line on the screen after each line key: the tip of the entry before ("交易[…]个[…]
// 商品") tells a sale the key has changed, so the key's own tip or the screen's default stands.
TEST_F(LineEditsTest, TheTipLineAfterALineKeyNoLongerTellsTheEntryBefore)
{
    // Qt needs its application object before the view below can be created.
    uitest::EnsureApp();
    model::TPosItem &item = FreeItem(1, 10);
    item.ItemPosChangePriceFlag = true;
    PutCatalogue();
    TSaleActionRunner actions(prompt);
    SaleFrameView view(Model(), actions);
    ShowScreenToSell(Model(), view, 1024);
    const auto *tip = view.findChild<QLabel *>(QStringLiteral("lblPosTips"));
    ASSERT_NE(tip, nullptr);
    Enter(1, 2);
    const std::string entered = Model().View().TipHtml;
    // Without this check the comparison in the loop could pass on a tip that never told of the
    // sale.
    ASSERT_NE(entered.find("交易["), std::string::npos) << entered;
    const std::string defaultTip = "前台操作时，请注意提示信息";
    // The keys run in this order on one line. The present is undone first, so that price and
    // quantity act on an ordinary sale line, and 删除 comes last because it takes the line away.
    // Only the quantity key is expected to show a tip of its own; the others fall back to the
    // default.
    const struct
    {
        const char *key;
        std::function<void()> press;
        std::string shows;
    } keys[] = {
        {"赠送", [&] { Model().ActPresentOrderDetail(); }, defaultTip},
        {"赠送 again (the present put back)", [&] { Model().ActPresentOrderDetail(); }, defaultTip},
        {"修改单价",
         [&] {
             dialogs.Prices.push_back(7.0);
             Model().ActModifyPrice();
         },
         defaultTip},
        {"更改数量",
         [&] {
             prompt.Expect(PromptKind::InputLimitedQuantity).Answer(3.0);
             Model().ActChangeAmount();
         },
         "销售数量为["},
        {"删除", [&] { Model().ActRemoveOrderDetail(); }, defaultTip},
    };
    for (const auto &k : keys) {
        // The entry's tip is put back before each key, so that every key has to replace it by
        // itself and cannot pass on the work of the one before.
        Model().ShowTip(entered);
        Select(0);
        k.press();
        ASSERT_TRUE(prompt.AllAnswered()) << k.key;
        // Read straight after the key with no event processing in between, so the label has to be
        // updated during the action.
        const std::string shown = tip->text().toStdString();
        EXPECT_EQ(shown.find(entered), std::string::npos) << k.key << ": " << shown;
        EXPECT_NE(shown.find(k.shows), std::string::npos) << k.key << ": " << shown;
    }
}

} // namespace
} // namespace sale::testing
