// The sale screen's order and modes: how the current order is made and replaced, the view of an
// order and of none, the refusals by mode, leaving the screen (refused, allowed, and a failing
// step that does not keep the cashier), the closing-time rule, and the message icons.
#include "SaleFixture.h"

#include "model/StateOps.h"
#include "params/layout/TouchLayout.h"
#include "params/members/CardScreens.h"

#include <gtest/gtest.h>

namespace sale::testing {
namespace {

using SaleScreenModelTest = SaleTest;

// Each case takes the current order, marks it with a line, sets its number and state, then asks
// for the current order again. Whether the line is still there tells a kept order from a new one.
TEST_F(SaleScreenModelTest, CurrentOrderIsMadeOnceAndReplacedOnlyWhenSavedAndFinished)
{
    // Set before the first CurrentOrder call, because that call makes the order and fills in the
    // seller checked just below.
    Sale().OperatorAsDefaultSaleman = true;
    model::TPosOrder &first = Model().CurrentOrder();
    EXPECT_EQ(first.OrderSoldBy, "张三");
    EXPECT_EQ(first.EmployeeNum, 7);
    EXPECT_EQ(first.OrderOperator, "张三");
    EXPECT_EQ(first.StorehouseNum, 1);
    EXPECT_EQ(first.ShiftTableNum, 3);
    EXPECT_EQ(first.ShiftTableBizDay, "20260302");
    EXPECT_EQ(first.SystemBookCode, "4020");
    EXPECT_EQ(first.BranchNum, 5);
    EXPECT_EQ(first.OrderMachine, "T01");
    EXPECT_EQ(first.PeekOrderState()->Code, 1);
    // A new order already has its line list, and the list is empty. The assertion stops the test
    // here on null, since the next check dereferences the list.
    ASSERT_NE(first.PeekPosOrderDetailArray(), nullptr);
    EXPECT_EQ(first.PeekPosOrderDetailArray()->Count(), 0);

    struct Case
    {
        const char *Name;
        int State;
        bool Saved;
        bool Replaced;
    };
    // Replacement needs both conditions: an order number and a state other than 1. States 4, 16
    // and 32 without a number keep the order, and so does state 1 with the number A001.
    const Case cases[] = {
        {"made, with lines, not saved", 1, false, false},
        {"completed but not saved", 4, false, false},
        {"cancelled but not saved", 16, false, false},
        {"enquiry but not saved", 32, false, false},
        {"saved and still made", 1, true, false},
        {"saved price enquiry", 32, true, true},
        {"saved and paid", 4, true, true},
        {"saved and cancelled", 16, true, true},
    };
    for (const Case &c : cases) {
        model::TPosOrder &order = Model().CurrentOrder();
        // This line is the marker. A kept order carries its lines into the next case, so the count
        // may be above one, but only a new order can show zero.
        order.GetPosOrderDetailArray()->Add()->ItemNum = 1;
        order.OrderNo = c.Saved ? "A001" : "";
        order.SetOrderState(model::MakeState(c.State, ""));
        // Lives for one pass of the loop while the model holds a plain pointer to it. The pointer
        // must be cleared before the pass ends: a replacing case expects the model to do it, and
        // the other branch does it by hand.
        model::TPosOrder original;
        Model().OriginalOrder = &original;
        Model().ReturnMode = true;
        model::TPosOrder &next = Model().CurrentOrder();
        // A freed order's memory may hold the next one: tell them apart by their lines.
        const bool replaced = next.PeekPosOrderDetailArray()->Count() == 0;
        EXPECT_EQ(replaced, c.Replaced) << c.Name;
        if (c.Replaced) {
            EXPECT_EQ(next.PeekPosOrderDetailArray()->Count(), 0) << c.Name;
            EXPECT_EQ(Model().OriginalOrder, nullptr) << c.Name;
            EXPECT_FALSE(Model().ReturnMode) << c.Name << ": a new order leaves return mode";
        } else {
            Model().OriginalOrder = nullptr;
            Model().ReturnMode = false;
        }
    }
}

// Three refreshes are compared: a round amount, an amount one cent higher, and no order at all.
// The view is read only after a refresh, as setting fields on the order is not expected to update
// it alone.
TEST_F(SaleScreenModelTest, TheViewShowsTotalsRowsAndTheEmptyGrid)
{
    model::TPosOrder &order = Model().CurrentOrder();
    order.OrderTotalMoney = 10000;
    order.OrderPaymentMoney = 10000;
    order.OrderDiscountMoney = 1.5;
    Model().RefreshOrderView(&order);
    EXPECT_EQ(Model().View().Summary.Payable, "10000.00");
    EXPECT_EQ(Model().View().Summary.Discount, "1.50");
    EXPECT_EQ(Model().View().GridRowCount, 2) << "an order without lines keeps two rows";
    EXPECT_TRUE(Model().View().Rows.empty());

    // One cent above 10000 the text loses a decimal: 10000 shows as 10000.00, but 10000.01 shows
    // as 10000.0. Payable and total both follow this, while the small discount keeps its two
    // decimals.
    order.OrderPaymentMoney = 10000.01;
    order.OrderTotalMoney = 10000.01;
    Model().RefreshOrderView(&order);
    EXPECT_EQ(Model().View().Summary.Payable, "10000.0");
    EXPECT_EQ(Model().View().Summary.Total, "10000.0");
    EXPECT_EQ(Model().View().Summary.Discount, "1.50");
    EXPECT_GT(screen.Shown, 0) << "the customer screen shows the order";

    // Return mode and the phone are filled first so that the refresh with null has something to
    // clear. Without this the two checks after it would pass on untouched defaults.
    Model().ReturnMode = true;
    Model().RememberedPhone = "13800000000";
    Model().RefreshOrderView(nullptr);
    EXPECT_FALSE(Model().ReturnMode) << "clearing the view leaves return mode";
    EXPECT_TRUE(Model().RememberedPhone.empty());
    EXPECT_EQ(Model().View().Summary.Payable, "0.00");
    EXPECT_EQ(Model().View().TipHtml, "前台操作时，请注意提示信息");
}

TEST_F(SaleScreenModelTest, RefusalsByMode)
{
    // The argument is a set of mode bits naming the modes that refuse. With neither mode on, the
    // call returns false and no message is announced for it.
    EXPECT_FALSE(Model().RefuseInMode(kModeStockCheck | kModeReturn));
    Model().StockCheckMode = true;
    prompt.ExpectMessage("盘点模式，不允许使用此功能。");
    EXPECT_TRUE(Model().RefuseInMode(kModeStockCheck | kModeReturn));
    // Stock-check mode is still on here, but its bit is not in the mask, so the call lets the
    // action through. A mode refuses only callers that list it.
    EXPECT_FALSE(Model().RefuseInMode(kModeReturn));
    Model().StockCheckMode = false;
    Model().ReturnMode = true;
    prompt.ExpectMessage("退货模式，不允许使用此功能。");
    EXPECT_TRUE(Model().RefuseInMode(kModeReturn));
}

// Covers the refused exit with a sale line, an exit under each of three modes, and a plain exit in
// which one step fails. The count of tile pages shows whether the screen was really left.
TEST_F(SaleScreenModelTest, LeavingIsRefusedWithLinesUnlessAModeAllowsItAndAlwaysReturns)
{
    FreeItem(1, 10);
    Enter(1);
    // The refusal below depends on a line being in the order, so the test stops if the entry did
    // not add one.
    ASSERT_EQ(Lines().Count(), 1);
    EXPECT_FALSE(Model().ExitScreen());
    EXPECT_EQ(Model().View().TipHtml, "只有在正常销售状态下且没有销售商品时，才可以退出收银状态");
    EXPECT_EQ(saleHost.TilePages, 0);

    struct Case
    {
        const char *Name;
        std::function<void()> Mode;
    };
    const Case cases[] = {
        {"stock check", [&] { Model().StockCheckMode = true; }},
        {"loss report", [&] { state.LossReport = true; }},
        {"AI new items", [&] { Model().AiNewItemMode = true; }},
    };
    for (const Case &c : cases) {
        // All three mode flags are cleared before the case sets its own, so each exit is allowed
        // by that one mode and not by a leftover from the case before.
        Model().StockCheckMode = Model().AiNewItemMode = false;
        state.LossReport = false;
        // Practice is switched on before each exit so that finding it off afterwards proves the
        // exit reset it.
        state.Practice = true;
        c.Mode();
        const int before = saleHost.TilePages;
        EXPECT_TRUE(Model().ExitScreen()) << c.Name;
        EXPECT_EQ(saleHost.TilePages, before + 1) << c.Name;
        EXPECT_FALSE(state.Practice) << c.Name;
        EXPECT_FALSE(Model().StockCheckMode) << c.Name;
    }

    // A failing step is logged and the later steps still run.
    state.LossReport = false;
    // With no mode and no order, this is the ordinary way out, so only the pole's failure sets it
    // apart.
    Model().StockCheckMode = Model().AiNewItemMode = false;
    Model().ReplaceCurrentOrder(nullptr);
    state.Practice = true;
    // Makes the pole's clearing fail. The log entry names step 1, yet the tile page is still shown
    // and practice mode still ends, which shows the steps after it ran.
    pole.FailClear = true;
    const int before = saleHost.TilePages;
    EXPECT_TRUE(Model().ExitScreen());
    EXPECT_EQ(saleHost.TilePages, before + 1);
    EXPECT_FALSE(state.Practice);
    EXPECT_EQ(log.Count("ERROR", "actExit DetailStep = 1 ERROR: 串口未打开"), 1);
    // The three mode cases and this failing exit make 4. The refused exit at the start must not
    // write the entry.
    EXPECT_EQ(log.Count("INFO", "end exit"), 4);
}

// The clock is on 2 March 2026 in every case, so a business day of 20260301 is yesterday's shift
// and 20260302 is today's.
TEST_F(SaleScreenModelTest, ClosingTimeRule)
{
    struct Case
    {
        const char *Name;
        bool Force;
        bool Enabled;
        const char *BizDay;
        const char *Close;
        int Hour;
        int Minute;
        bool Allowed;
        const char *LogStart;
    };
    // A 2200 close for 1 March has passed by 09:00 on 2 March. A 0200 close belongs to the night
    // after the business day, so it falls on 2 March at 02:00: 01:30 is allowed and 02:30 is
    // refused. Today's shift may sell at 23:00 even with a 2200 close, and either switch being off
    // lifts the rule.
    const Case cases[] = {
        {"22:00 refuses at 09:00 the next day", true, true, "20260301", "2200", 9, 0, false, "24已到营业时间"},
        {"02:00 allows at 01:30", true, true, "20260301", "0200", 1, 30, true, nullptr},
        {"02:00 refuses at 02:30", true, true, "20260301", "0200", 2, 30, false, "12已到营业时间"},
        {"the force switch off", false, true, "20260301", "2200", 9, 0, true, nullptr},
        {"the closing-time switch off", true, false, "20260301", "2200", 9, 0, true, nullptr},
        {"the shift of today", true, true, "20260302", "2200", 23, 0, true, nullptr},
    };
    for (const Case &c : cases) {
        Sale().BranchCloseForceShiftEnd = c.Force;
        Sale().EnableBranchCloseTime = c.Enabled;
        auto shift = std::make_shared<model::TShiftTable>();
        shift->ShiftTableBizday = c.BizDay;
        state.Shift = shift;
        state.Memos().SetBranchCloseTimeText(c.Close);
        now = core::EncodeDateTime(2026, 3, 2, c.Hour, c.Minute, 0, 0);
        // The message is announced before the call, and only for refusing cases, since an allowed
        // check shows nothing.
        if (!c.Allowed)
            prompt.ExpectMessage("已到营业时间，请交班后继续收银！");
        EXPECT_EQ(Model().CheckBranchCloseTime(), c.Allowed) << c.Name;
        // The loop does not clear the log between cases, so a count of 1 works because each text
        // belongs to a single refusing case. A second case with the same text would need another
        // count.
        if (c.LogStart) {
            EXPECT_EQ(log.Count("INFO", c.LogStart), 1) << c.Name;
        }
    }

    // "0000" is read from the cached branch.
    auto yesterday = std::make_shared<model::TShiftTable>();
    // The clock still stands at 23:00 on 2 March from the last case, so yesterday's shift is past
    // the branch's 21:00 close and the check refuses.
    yesterday->ShiftTableBizday = "20260301";
    state.Shift = yesterday;
    state.Memos().SetBranchCloseTimeText("0000");
    Branch(5).BranchCloseTime = core::EncodeTime(21, 0, 0, 0);
    SellAt(5);
    Sale().BranchCloseForceShiftEnd = Sale().EnableBranchCloseTime = true;
    prompt.ExpectMessage("已到营业时间，请交班后继续收银！");
    EXPECT_FALSE(Model().CheckBranchCloseTime());
    // The time found in the branch is written back to the memo as text, 21:00 becoming 2100, in
    // place of 0000.
    EXPECT_EQ(state.Memos().BranchCloseTimeText(), "2100");
}

TEST_F(SaleScreenModelTest, MessageIconsAndTheirBlink)
{
    // Indexes of the icon by message count: none is -1, one message is icon 0, four are icon 3,
    // and more than four stay at icon 3. The last entry is for the count of 7, which the loop maps
    // to index 5.
    const int expected[] = {-1, 0, 1, 2, 3, 3};
    for (int count : {0, 1, 2, 3, 4, 7}) {
        Model().ShowMessageCount(count);
        EXPECT_EQ(Model().View().MessageIcon, expected[count == 7 ? 5 : count]) << count;
        EXPECT_EQ(Model().View().MessageTimerRunning, count > 0) << count;
    }
    // The last count shown was 7, so an icon is visible when the blinking starts. Each call flips
    // its visibility, and two calls bring it back.
    Model().BlinkMessageIcon();
    EXPECT_FALSE(Model().View().MessageIconVisible) << "seven messages blink the fourth icon";
    Model().BlinkMessageIcon();
    EXPECT_TRUE(Model().View().MessageIconVisible);

    // A click on an icon runs the unread messages' port; without one nothing happens.
    Model().MessageIconClick();
    int clicks = 0;
    Model().Env().ShowUnreadMessages = [&] { ++clicks; };
    Model().MessageIconClick();
    EXPECT_EQ(clicks, 1);
}

TEST_F(SaleScreenModelTest, TheUserLabelOpensTheHelpCentreAndTheOtherKeyThePanel)
{
    // Clicked before this test sets a help port, so the click only has to return. The count of 1
    // below comes from the second click.
    Model().UserLabelClick();
    int helps = 0;
    Model().Env().ShowUserHelp = [&] { ++helps; };
    Model().UserLabelClick();
    EXPECT_EQ(helps, 1);

    // Handed over by pointer, so the panel must stay alive for as long as the model may call it.
    // It counts the calls instead of showing anything.
    struct CountingPanel final : IMoreActions
    {
        int Shown = 0;
        void ShowMoreActions() override { ++Shown; }
    } panel;
    Model().Env().MoreActions = &panel;
    Model().OtherAction();
    EXPECT_EQ(panel.Shown, 1);
}

// Sets up a style, a payment type, an order, practice mode and a scale first, then runs the enter
// step once and checks what it made of them. A second run checks the value that must not be worked
// out again.
TEST_F(SaleScreenModelTest, EnterStepResetsTheVisitAndBindsTheButtons)
{
    auto style = std::make_unique<model::TTouchFormStyle>();
    model::TActionSequenceArray *main = style->GetActionSequenceList();
    // The names bind to the buttons by position, so the eighth name, 交易查询, sets Main[7]. Only
    // eight are given, which leaves Main[8] with the action it had by design.
    for (const char *name : {"结算", "挂单", "商品查询", "消费券", "销售员", "选择客户", "会员卡", "交易查询"})
        main->Add()->ActionName = name;
    style->CategoryHeigh = 60;
    style->PosItemWidth = 120;
    // Both the old and the new line grid settings are present, so the check on the name below
    // shows which one is preferred.
    style->GetOrderDetailGridSetting()->GridName = "旧明细";
    style->GetNewOrderDetailGridSetting()->GridName = "新明细";
    style->GetCalcGridSetting()->GridName = "称重";
    auto payTypes = std::make_unique<model::TPosPaymentTypeParamArray>();
    model::TPosPaymentTypeParam *unionPay = payTypes->Add();
    unionPay->PaymentTypeName = "银联一码付";
    unionPay->POSPaymentType = true;
    unionPay->POSOrderPaymentType = false; // not for sale orders
    PutList(params::cachekey::PosPaymentTypeParams, std::move(payTypes));
    // The flag is kept once it has been worked out, so a value left from earlier would hide this
    // payment type. It must be reset before the enter step.
    ResetUnionPayCodeFlag();
    PutStyle(std::move(style));
    model::TPosMachine machine;
    machine.StorehouseNum = 1;
    Model().SetPosMachine(machine);
    // Gives the model an order with a line, so that finding none after the enter step proves it
    // was dropped.
    Model().CurrentOrder().GetPosOrderDetailArray()->Add()->ItemNum = 1;
    state.Practice = true;
    scale.IsEnabled = true;
    scale.IsDirectShow = false;
    Model().EnterFrame();
    EXPECT_EQ(Model().PeekCurrentOrder(), nullptr) << "the enter step starts without an order";
    EXPECT_TRUE(Model().CanSell) << "practice mode sells without the right";
    EXPECT_EQ(Model().View().GridBackground, "Practice");
    EXPECT_FALSE(Model().View().WeighPanelVisible) << "a scale that is not direct-show hides the panel";
    EXPECT_EQ(pole.Calls, std::vector<std::string>{"Clear"});
    EXPECT_EQ(Model().View().Buttons.Main[7].Action, "actQueryPaidOrder");
    EXPECT_EQ(Model().View().Buttons.Main[8].Action, "actUnPayment") << "button 9 keeps its design action";
    EXPECT_EQ(UnionPayCodeFlag(), 2) << "the payment type does not serve sale orders";
    EXPECT_EQ(Model().View().TileGrids.CategoryPanelHeight, 2 * 60 + 8);
    EXPECT_EQ(Model().View().TileGrids.ItemColumnWidth, 120);
    ASSERT_NE(Model().View().LineGridSetting, nullptr);
    EXPECT_EQ(Model().View().LineGridSetting->GridName, "新明细") << "the new line grid setting first";
    ASSERT_NE(Model().View().CalcGridSetting, nullptr);
    EXPECT_EQ(Model().View().CalcGridSetting->GridName, "称重");
    // Worked out once: a changed list does not change the flag.
    PutList(params::cachekey::PosPaymentTypeParams, std::make_unique<model::TPosPaymentTypeParamArray>());
    Model().EnterFrame();
    EXPECT_EQ(UnionPayCodeFlag(), 2);
    // The flag outlives a change of the list, so it is reset here to keep this test's value of 2
    // from reaching later ones.
    ResetUnionPayCodeFlag();
}

namespace {

//! Card screens of which only the card query is filled.
class TQueryOnlyCardScreens final : public params::ICardScreens
{
public:
    // Answers yes for a single entry name, so any button that depends on another card screen must
    // stay hidden.
    bool IsFilled(const std::string &entry) const override { return entry == "ShowPosCardQueryForm"; }
};

} // namespace

TEST_F(SaleScreenModelTest, CardButtonsShowOnlyWhenTheirCardScreenIsFilled)
{
    auto style = std::make_unique<model::TTouchFormStyle>();
    model::TActionSequenceArray *main = style->GetActionSequenceList();
    for (const char *name : {"结算", "会员卡管理", "卡查询", "卡存款", "会员卡", "未扣款查询"})
        main->Add()->ActionName = name;
    PutStyle(std::move(style));
    // Finds a button by its action and returns its visibility. A missing button is recorded as a
    // failure, because the plain false would otherwise pass the checks that expect a hidden
    // button.
    const auto shown = [this](const std::string &action) {
        for (const TButtonBinding &button : Model().View().Buttons.Main)
            if (button.Action == action)
                return button.Visible;
        ADD_FAILURE() << action << " has no button";
        return false;
    };
    // no card screens at all: every card button is hidden, the others stay
    Model().EnterFrame();
    EXPECT_TRUE(shown("actPayment"));
    EXPECT_TRUE(shown("actSelectIcUser")) << "the member entry opens no card screen";
    for (const char *action : {"actCardMgt", "actCardQuery", "actCardDeposit", "actCardUnPay"})
        EXPECT_FALSE(shown(action)) << action;

    TQueryOnlyCardScreens screens;
    // Registration takes a pointer to a local object, so it is withdrawn straight after the enter
    // step. The checks that follow still hold because visibility was stored in the view during
    // that step.
    params::RegisterCardScreens(&screens);
    Model().EnterFrame();
    params::RegisterCardScreens(nullptr);
    EXPECT_TRUE(shown("actCardMgt")) << "its screen is filled";
    for (const char *action : {"actCardQuery", "actCardDeposit", "actCardUnPay"})
        EXPECT_FALSE(shown(action)) << action;
    // The entry name and the action name do not match up: ShowPosCardQueryForm belongs to
    // actCardMgt, while actCardQuery stays hidden above. Null means the action needs no card
    // screen, as with payment.
    EXPECT_STREQ(CardScreenOfAction("actCardMgt"), "ShowPosCardQueryForm");
    EXPECT_EQ(CardScreenOfAction("actPayment"), nullptr);
}

// The stock-check slip of the count mode names the cashier and the time it is printed; the
// order on the screen keeps neither, nor the counted lines.
TEST_F(SaleScreenModelTest, TheStockCheckSlipNamesTheCashierAndItsTime)
{
    LogIn({});
    FreeItem(1, 10);
    Model().StockCheckMode = true;
    Model().CheckOrderLines = std::make_unique<model::TPosOrderDetailArray>();
    Model().CheckOrderLines->Add()->OrderDetailItem = "商品I1";
    // The values are copied inside the print callback, because the order on the screen is expected
    // to be blank again once the action returns.
    std::string payee;
    core::TDateTime printedAt;
    int printed = 0;
    Model().Env().PrintStockTake = [&](model::TPosOrder &order) {
        ++printed;
        payee = order.OrderPayee;
        printedAt = order.OrderTime;
        EXPECT_EQ(order.OrderNo, "盘点模式");
    };
    Model().CashPaymentAction();
    ASSERT_EQ(printed, 1);
    EXPECT_EQ(payee, "张三");
    // The printed time must equal the test's clock exactly, which is possible because the clock is
    // set by the test and does not run.
    EXPECT_EQ(printedAt.Value(), now.Value());
    // An order must still exist after printing, and what was filled in for the slip must not
    // remain on it: no payee, a time of 0 and no order number.
    ASSERT_NE(Model().PeekCurrentOrder(), nullptr);
    EXPECT_EQ(Model().PeekCurrentOrder()->OrderPayee, "");
    EXPECT_EQ(Model().PeekCurrentOrder()->OrderTime.Value(), 0);
    EXPECT_EQ(Model().PeekCurrentOrder()->OrderNo, "");
}

// A stock-check document puts the screen into stock-check mode for its visit: the sale order
// stays as it was, the enter step keeps the mode's background, entries go to the document (not
// to the order), and leaving drops the document; a null document changes nothing.
TEST_F(SaleScreenModelTest, AStockCheckDocumentHoldsTheModeUntilTheScreenIsLeft)
{
    FreeItem(1, 10);
    Model().LoadCheckOrder(nullptr, "批量逐个盘点");
    EXPECT_FALSE(Model().StockCheckMode);

    auto order = std::make_unique<model::TCheckOrder>();
    order->CheckOrderFid = "PD-0001";
    // Ownership passes to the model, so the local pointer is null from here on and the document is
    // read through the model.
    Model().LoadCheckOrder(std::move(order), "批量逐个盘点");
    ASSERT_TRUE(Model().StockCheckMode);
    ASSERT_NE(Model().CheckOrder, nullptr);
    EXPECT_EQ(Model().CheckOrder->CheckOrderFid, "PD-0001");
    EXPECT_EQ(Model().CheckModeText, "批量逐个盘点");
    EXPECT_EQ(Model().View().TipHtml, "批量逐个盘点");
    EXPECT_EQ(log.Count("INFO", "开始盘点[PD-0001][批量逐个盘点]"), 1);
    // The enter step drops a current order and resets the visit, but a loaded document must
    // survive it. Loading therefore comes before entering, as here.
    Model().EnterFrame();
    EXPECT_TRUE(Model().StockCheckMode);
    EXPECT_EQ(Model().View().GridBackground, "CheckOrderLabel");

    // The document was given no lines, so item 1 is outside its range and the entry is answered
    // with this message.
    prompt.ExpectMessage("商品[商品I1]不在本次盘点范围");
    Enter(1);
    EXPECT_TRUE(prompt.AllAnswered());
    // There may be no current order after the enter step, so the lines are read only when one
    // exists. No order counts as zero lines.
    EXPECT_EQ(Model().PeekCurrentOrder() ? Lines().Count() : 0, 0) << "a count is no sale line";

    EXPECT_TRUE(Model().ExitScreen());
    EXPECT_FALSE(Model().StockCheckMode);
    EXPECT_EQ(Model().CheckOrder, nullptr);
}

TEST_F(SaleScreenModelTest, AConnectedPaymentBoxIsShownEachOrder)
{
    // Records each showing as a pair of display kind and request id, and counts the requests for a
    // terminal id. The order pointer is kept only for comparison.
    struct Box final : IPaymentBox
    {
        bool IsConnected = true;
        int TidRequests = 0;
        std::vector<std::pair<int, std::string>> Shown;
        const model::TPosOrder *Last = nullptr;
        bool Connected() const override { return IsConnected; }
        void RequestBizTerminalId() override { ++TidRequests; }
        void ShowOrder(const model::TPosOrder *order, int kind, const std::string &requestId) override
        {
            Last = order;
            Shown.emplace_back(kind, requestId);
        }
    } box;
    env.PaymentBox = &box;
    env.AlipayBCType = 2;
    FreeItem(1, 10);
    Enter(1);
    ASSERT_FALSE(box.Shown.empty());
    EXPECT_EQ(box.Last, &Model().CurrentOrder());
    EXPECT_EQ(box.Shown.back().first, 2) << "the display kind is AlipayBCType";
    EXPECT_FALSE(box.Shown.back().second.empty()) << "each showing has a request id";
    // While no terminal id is known, each showing also asks for one, so the two counts must be
    // equal.
    EXPECT_EQ(box.TidRequests, static_cast<int>(box.Shown.size())) << "no terminal id yet: it is asked for";

    state.Memos().SaleFlags.SetPayBoxBizTid("BT01");
    // The counts are taken after the id is set, so the refresh below must add exactly one showing
    // and no further request.
    const std::size_t before = box.Shown.size();
    const int asked = box.TidRequests;
    Model().RefreshOrderView(nullptr);
    ASSERT_EQ(box.Shown.size(), before + 1);
    EXPECT_EQ(box.Last, nullptr) << "an empty view clears the box";
    EXPECT_NE(box.Shown.back().second, box.Shown.front().second);
    EXPECT_EQ(box.TidRequests, asked) << "a known terminal id is not asked again";

    // A box without a connection is sent nothing.
    box.IsConnected = false;
    Enter(1);
    // The total stays where the empty view left it, although entering the item again would show
    // the order on a connected box.
    EXPECT_EQ(box.Shown.size(), before + 1);
}

} // namespace
} // namespace sale::testing
