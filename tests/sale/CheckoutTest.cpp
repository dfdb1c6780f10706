// The checkout routine over the real sale screen model, calculation and promotion kinds, with
// recording payment screens (settle, cancel, hand back another order, raise at a step counter),
// the scripted prompt and the fixed clock of the sale fixture; and the kit lines of kit and
// graded lines.
#include "CheckoutFixture.h"
#include "SaleScreenShown.h"

#include "UiTestApp.h"
#include "model/CustomerDefaults.h"
#include "sale/SaleActions.h"
#include "sale/views/SaleFrameView.h"
#include "support/RecordFields.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>

namespace sale::testing {
namespace {

TEST_F(CheckoutTest, RefusalsStopBeforeAnyPaymentScreen)
{
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
        int kind;
        const char *tip;     // shown in the tip line
        const char *message; // shown in a message box
    } cases[] = {
        {"no order", [] {}, 1, "请输入销售单据后在结账，当前交易没有销售项目。", nullptr},
        {"only cancelled lines",
         [this] {
             this->Enter(1);
             this->LineAt(0).SetOrderDetailState(StateOf(model::PosOrderDetailStateCancel()));
         },
         0, "请输入销售单据后在结账，当前交易没有销售项目。", nullptr},
        {"a completed order",
         [this] {
             this->Enter(1);
             this->Model().CurrentOrder().SetOrderState(StateOf(model::PosOrderStateCompleted()));
         },
         1, "当前销售单据已结账。", nullptr},
        {"storehouse 0",
         [this] {
             this->Enter(1);
             this->Model().CurrentOrder().StorehouseNum = 0;
         },
         1, "请选择出货仓库，出货仓库不能为空。", nullptr},
        {"no reference number",
         [this] {
             this->Sale().NeedRefBillNo = true;
             this->Enter(1);
         },
         0, "请输入参考单据号，参考单据号不能为空。", nullptr},
        {"cash against the identity's rights",
         [this] {
             this->Enter(1);
             this->Model().CurrentOrder().SupportPaymentTypes = "储值卡,第三方在线支付";
         },
         1, nullptr, "该身份权益不支持此支付方式！"},
        {"no front-sale right",
         [this] {
             this->Enter(1);
             this->Model().CanSell = false;
         },
         1, nullptr, "当前用户没有[前台销售]权限， 请和管理员联系！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        model.reset();
        Sale().NeedRefBillNo = false;
        c.arrange();
        payments.Calls.clear();
        if (c.message)
            prompt.ExpectMessage(c.message);
        Model().Checkout(c.kind);
        EXPECT_TRUE(payments.Calls.empty());
        if (c.tip) {
            EXPECT_EQ(Tip(), c.tip);
        }
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_FALSE(state.Memos().SaleFlags.CheckoutRunning.load()) << "the flag is always released";
    }
    // Past the closing time with yesterday's shift the checkout stops before any payment.
    model.reset();
    Enter(1);
    Sale().BranchCloseForceShiftEnd = true;
    Sale().EnableBranchCloseTime = true;
    auto yesterday = std::make_shared<model::TShiftTable>();
    yesterday->ShiftTableBizday = "20260301";
    state.Shift = yesterday;
    state.Memos().SetBranchCloseTimeText("2200");
    prompt.ExpectMessage("已到营业时间，请交班后继续收银！");
    Model().Checkout(1);
    EXPECT_TRUE(payments.Calls.empty());
    EXPECT_TRUE(prompt.AllAnswered());
    Sale().BranchCloseForceShiftEnd = false;
    Sale().EnableBranchCloseTime = false;

    // An item being added blocks the checkout without a word.
    model.reset();
    Enter(1);
    const std::size_t shown = prompt.Shown().size();
    Model().AddingItem = true;
    Model().Checkout(1);
    EXPECT_TRUE(payments.Calls.empty());
    EXPECT_EQ(prompt.Shown().size(), shown);
}

TEST_F(CheckoutTest, ASettledCashSaleShowsItsMoneyAndStartsAFreshOrder)
{
    TwoLines();
    Model().CurrentOrder().SupportPaymentTypes = "";
    payments.Received = 60;
    // A second press while the screen is open does nothing.
    payments.WhileOpen = [this] { Model().Checkout(1); };
    Model().Checkout(1);
    ASSERT_EQ(payments.Calls, (std::vector<std::string>{"cash"}));
    EXPECT_DOUBLE_EQ(payments.SeenPayment, 55.00);
    EXPECT_NE(Tip().find("应收金额[55.00]实收金额[60.00]找零[<FONT color=\"#FF0000\" size=\"18\">5.00</FONT>]"),
              std::string::npos)
        << Tip();
    EXPECT_EQ(Model().PeekCurrentOrder(), nullptr) << "the settled order is freed";
    EXPECT_TRUE(Model().Paid);
    EXPECT_EQ(broadcasts, 1) << "the broadcast commands run after the sale";
    EXPECT_FALSE(state.Memos().SaleFlags.CheckoutRunning.load());
    EXPECT_TRUE(Model().CurrentOrder().PeekPosOrderDetailArray() == nullptr
                || Model().CurrentOrder().PeekPosOrderDetailArray()->Count() == 0)
        << "the next access makes a fresh order";

    // The payment screen may hand back another order object: that one is the settled order.
    TwoLines();
    payments.WhileOpen = nullptr;
    payments.Next = RecordingPayments::Answer::AnotherOrder;
    Model().Checkout(0);
    EXPECT_EQ(payments.SeenTender, "现金") << "the default tender";
    EXPECT_EQ(Model().PeekCurrentOrder(), nullptr);
    EXPECT_EQ(suspend.Refreshed, 0) << "the order had no number before the payment";
}

// An order of many lines gives the heap's free memory back to the system when it ends, once the
// order is gone from the screen; a small one does not (the give-back walks the whole heap after
// every sale), nor does a large order the cashier gets back from a cancelled payment.
TEST_F(CheckoutTest, ALargeOrderGivesTheFreedMemoryBackWhenItEnds)
{
    constexpr int kLarge = TLargeOrderEndGuard::kLargeOrderLines;
    int givenBack = 0;
    bool orderGone = false;
    Model().Env().ReturnFreeHeap = [&] {
        ++givenBack;
        orderGone = Model().PeekCurrentOrder() == nullptr;
    };
    for (int num = 3; num <= kLarge + 2; ++num)
        FreeItem(num, 1.0);
    LogIn({"整单删除"});
    struct Case
    {
        const char *name;
        int lines;
        std::function<void()> end;
        int givesBack;
    };
    const Case cases[] = {
        {"a small cash sale", 3, [&] { Model().Checkout(1); }, 0},
        {"a cash sale of a large order", kLarge, [&] { Model().Checkout(1); }, 1},
        {"a large order paid at the payment screen", kLarge, [&] { Model().Checkout(0); }, 1},
        {"a large order one line short", kLarge - 1, [&] { Model().Checkout(1); }, 0},
        {"a large order whose payment is cancelled", kLarge,
         [&] {
             payments.Next = RecordingPayments::Answer::Cancel;
             Model().Checkout(1);
             payments.Next = RecordingPayments::Answer::Settle;
         },
         0},
        {"a large order voided", kLarge,
         [&] {
             prompt.ExpectConfirm("确认整单删除？").Answer(true);
             Model().ActVoidOrder();
         },
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        givenBack = 0;
        orderGone = false;
        for (int line = 0; line < c.lines; ++line)
            Enter(line + 3);
        ASSERT_EQ(Lines().Count(), c.lines);
        c.end();
        EXPECT_EQ(givenBack, c.givesBack);
        EXPECT_EQ(orderGone, c.givesBack > 0) << "given back once the order was gone";
        Model().ReplaceCurrentOrder(nullptr);
    }
}

// The member label beside the member key shows the member the order was given, and goes with
// the order: settled or voided, the next order starts without it.
TEST_F(CheckoutTest, TheMemberLabelShowsTheOrdersMemberAndGoesWithTheOrder)
{
    uitest::EnsureApp();
    PutCardParameter("身份等级");
    TSaleActionRunner actions(prompt);
    SaleFrameView view(Model(), actions);
    ShowScreenToSell(Model(), view);
    auto *label = view.findChild<QLabel *>(QStringLiteral("lblCard"));
    ASSERT_NE(label, nullptr);
    const auto member = [] {
        auto customer = model::NewCustomerDTO();
        customer->CustomerId = 88;
        customer->Level = 1;
        customer->Name = "会员88";
        customer->Point = 230;
        return customer;
    };

    TwoLines();
    Model().ApplyMemberToOrder(nullptr, member(), true);
    ASSERT_FALSE(Model().View().CardLabel.empty());
    EXPECT_NE(label->text().toStdString().find("[230分]"), std::string::npos) << label->text().toStdString();
    payments.Received = 60;
    Model().Checkout(1);
    ASSERT_EQ(Model().PeekCurrentOrder(), nullptr);
    EXPECT_EQ(label->text().toStdString(), "") << "the settled order took its member with it";

    LogIn({"整单删除"});
    TwoLines();
    Model().ApplyMemberToOrder(nullptr, member(), true);
    EXPECT_NE(label->text().toStdString().find("[230分]"), std::string::npos);
    prompt.ExpectConfirm("确认整单删除？").Answer(true);
    Model().ActVoidOrder();
    EXPECT_EQ(label->text().toStdString(), "");
}

TEST_F(CheckoutTest, ACancelledPaymentRestoresTheOrderWithoutThisCheckoutsDiscount)
{
    SeedOrderDiscount();
    TwoLines();
    payments.Next = RecordingPayments::Answer::Cancel;
    payments.NumberGiven = "P0001";
    Model().Checkout(1);
    EXPECT_NEAR(payments.SeenPayment, 44.00, 0.001) << "the order discount applied for this checkout";
    model::TPosOrder *restored = Model().PeekCurrentOrder();
    ASSERT_NE(restored, nullptr);
    EXPECT_NEAR(restored->OrderPaymentMoney, 55.00, 0.001) << "restored without the discount";
    EXPECT_EQ(restored->OrderNo, "P0001") << "the cash screen's number is kept";
    EXPECT_EQ(restored->GetPosOrderDetailArray()->Count(), 2);
    EXPECT_EQ(Tip(), "收款结账取消。");
    EXPECT_FALSE(Model().Paid);

    // Presents are left out for the stored-value card; the card key asks the medium.
    payments.Calls.clear();
    payments.NumberGiven.clear();
    Model().Checkout(4);
    EXPECT_EQ(payments.Calls, (std::vector<std::string>{"card:电子卡"}));
}

TEST_F(CheckoutTest, ACancelledPaymentGetsTheOrderBackAsHandedOverWhateverTheScreenEdited)
{
    TwoLines();
    payments.Next = RecordingPayments::Answer::Cancel;
    std::unique_ptr<model::TPosOrder> handed;
    payments.EditWhileOpen = [&](model::TPosOrder &order) {
        handed = model::CloneOf(order);
        // Every field of the order, its lines and their kit lines, and an added payment.
        testsupport::ChangeEveryField(order);
        order.GetPaymentArray()->Add()->PaymentMoney = 1;
    };
    Model().Checkout(1);
    ASSERT_NE(handed, nullptr);
    model::TPosOrder *restored = Model().PeekCurrentOrder();
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(testsupport::FirstDifference(*restored, *handed, "", "OrderNo"), "");
    EXPECT_EQ(restored->OrderNo, "~") << "the number the screen gave is kept";
    EXPECT_EQ(Tip(), "收款结账取消。");
}

TEST_F(CheckoutTest, AnOnlinePaymentThatFailsLateEndsLikeASaleAndKeepsAnUnstoredOrdersFile)
{
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("checkout-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "PosOrders");
    env.ProgramFolder = folder.string();
    payments.Next = RecordingPayments::Answer::Raise;

    // Below step 8 nothing was paid: the order stays and the cashier is told to pay again.
    TwoLines();
    payments.RaiseAtStep = 7;
    prompt.Expect(PromptKind::SystemBox, "线上结算错误[支付网关超时], 请重新结账或者整单取消操作！");
    Model().Checkout(3);
    ASSERT_NE(Model().PeekCurrentOrder(), nullptr);
    EXPECT_TRUE(prompt.AllAnswered());

    // From step 8 the server has the money: the sale ends, and the recovery file stays while
    // the order service does not have the order completed.
    Model().CurrentOrder().OrderNo = "ON-1";
    std::ofstream(folder / "PosOrders" / "ON-1") << "{}";
    payments.RaiseAtStep = 8;
    Model().Checkout(5);
    EXPECT_EQ(Model().PeekCurrentOrder(), nullptr);
    EXPECT_TRUE(Model().Paid);
    EXPECT_TRUE(std::filesystem::exists(folder / "PosOrders" / "ON-1")) << "kept for the recovery";
    EXPECT_EQ(log.Count("ERROR", "单据[ON-1]"), 1) << "the error log names the order";
    std::filesystem::remove_all(folder);
}

//! The order's one line: one of kit 10 for 10.00.
model::TPosOrderDetail *OneKitLine(model::TPosOrder &order)
{
    auto lines = std::make_unique<model::TPosOrderDetailArray>();
    model::TPosOrderDetail *line = lines->Add();
    line->ItemNum = 10;
    line->OrderDetailAmount = 1;
    line->OrderDetailPaymentMoney = 10.00;
    order.SetPosOrderDetailArray(std::move(lines));
    return line;
}

TEST_F(CheckoutTest, KitLinesShareTheLineMoneyAndTheLastComponentTakesTheRest)
{
    model::TPosItem &a = FreeItem(11, 3.00);
    model::TPosItem &b = FreeItem(12, 3.00);
    model::TPosItem &c = FreeItem(13, 3.00);
    FreeItem(14, 1.00);
    (void)a, (void)b, (void)c;
    model::TPosItem &kit = FreeItem(10, 10.00);
    kit.ItemType = 4;
    auto kits = std::make_unique<model::TPosItemKitArray>();
    for (int component : {11, 12, 13}) {
        model::TPosItemKit *k = kits->Add();
        k->ItemNum = 10;
        k->KitItemNum = component;
        k->PosItemKitAmount = 1;
    }
    model::TPosItemKit *tiny = kits->Add();
    tiny->ItemNum = 10;
    tiny->KitItemNum = 14;
    tiny->PosItemKitAmount = 0.0005;
    kit.SetPOSItemKitList(std::move(kits));
    PutCatalogue();

    model::TPosOrder &order = Model().CurrentOrder();
    model::TPosOrderDetail *line = OneKitLine(order);
    ASSERT_TRUE(Model().PrepareKitAndLotLines(order));
    const model::TPosOrderKitDetailArray &made = *line->GetPosOrderKitDetailList();
    ASSERT_EQ(made.Count(), 3) << "no kit line for a component below 0.001 per kit";
    EXPECT_DOUBLE_EQ(made.GetItems(0)->OrderKitDetailPaymentMoney, 3.33);
    EXPECT_DOUBLE_EQ(made.GetItems(1)->OrderKitDetailPaymentMoney, 3.33);
    EXPECT_NEAR(made.GetItems(2)->OrderKitDetailPaymentMoney, 3.34, 1e-9) << "the last takes the rest";
    double sum = 0;
    for (int i = 0; i < made.Count(); ++i)
        sum += made.GetItems(i)->OrderKitDetailPaymentMoney;
    EXPECT_NEAR(sum, 10.00, 1e-9);
    EXPECT_EQ(made.GetItems(0)->ItemNum, 11);

    // A package line read by its barcode: without the remote read the checkout stops with the
    // read's error.
    line->OrderDetailPackageBar = "P-1";
    prompt.ExpectMessage("远程读取包装打印失败！RemoteReadPackageItem接口尚未实现！");
    EXPECT_FALSE(Model().PrepareKitAndLotLines(order));
    EXPECT_TRUE(prompt.AllAnswered());
}

// A kit whose list the item cache lacks is asked of the server once: the list is kept on the
// line's own copy of its item, which every later pass over the line reads, so an unreachable
// server no longer stops the checkout of that line.
TEST_F(CheckoutTest, AKitListFetchedAtCheckoutIsKeptOnTheLineAndReadFromIt)
{
    FreeItem(11, 4.00);
    FreeItem(12, 6.00);
    FreeItem(10, 10.00).ItemType = 4;
    PutCatalogue();
    const auto serveKits = [this] {
        for (int component : {11, 12}) {
            model::TPosItemKit *k = remote.Kits.Add();
            k->ItemNum = 10;
            k->KitItemNum = component;
            k->PosItemKitAmount = 1;
        }
    };

    struct Case
    {
        const char *name;
        bool ownCopy;
        bool listOnTheLine;
        int reads;
    };
    const Case cases[] = {
        {"a list first fetched at checkout", true, false, 1},
        {"a list fetched for a line without its own copy of the item", false, false, 1},
        {"the list the scan kept on the line", true, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        remote.KitReads = 0;
        serveKits();
        model::TPosOrder &order = Model().CurrentOrder();
        model::TPosOrderDetail *line = OneKitLine(order);
        if (c.ownCopy) {
            model::TPosItem &own = *line->GetPosItem();
            own.ItemNum = 10;
            own.ItemType = 4;
            if (c.listOnTheLine)
                own.SetPOSItemKitList(model::CloneOf(remote.Kits));
        }

        for (int pass = 0; pass < 3; ++pass) {
            ASSERT_TRUE(Model().PrepareKitAndLotLines(order));
            const model::TPosOrderKitDetailArray &made = *line->GetPosOrderKitDetailList();
            ASSERT_EQ(made.Count(), 2) << "pass " << pass;
            EXPECT_DOUBLE_EQ(made.GetItems(0)->OrderKitDetailPaymentMoney, 4.00);
            EXPECT_EQ(made.GetItems(1)->ItemNum, 12);
            // the server is asked no more, answering or not
            remote.Kits.Clear();
        }
        EXPECT_EQ(remote.KitReads, c.reads);
        ASSERT_NE(line->PeekPosItem()->PeekPOSItemKitList(), nullptr);
        EXPECT_EQ(line->PeekPosItem()->PeekPOSItemKitList()->Count(), 2);
    }
}

TEST_F(CheckoutTest, KitLinesPassWritesTheSalespersonOnEveryLineEvenWhenItStops)
{
    FreeItem(21, 2.00);
    FreeItem(22, 6.00).ItemType = 8;
    PutCatalogue();
    model::TPosOrder &order = Model().CurrentOrder();
    order.OrderSoldBy = "李四";
    order.EmployeeNum = 9;
    auto lines = std::make_unique<model::TPosOrderDetailArray>();
    auto plainLine = [&] {
        model::TPosOrderDetail *line = lines->Add();
        line->ItemNum = 21;
        line->OrderDetailAmount = 1;
        line->EmployeeName = "张三";
        return line;
    };
    plainLine();
    plainLine()->SetOrderDetailState(StateOf(model::PosOrderDetailStateCancel()));
    lines->Add(nullptr);
    model::TPosOrderDetail *package = plainLine();
    package->ItemNum = 22;
    package->OrderDetailPackageBar = "P-1";
    plainLine();
    order.SetPosOrderDetailArray(std::move(lines));

    // The package line stops the pass (no remote read here); the lines after it still get the
    // salesperson, the empty slot is passed over.
    prompt.ExpectMessage("远程读取包装打印失败！RemoteReadPackageItem接口尚未实现！");
    EXPECT_FALSE(Model().PrepareKitAndLotLines(order, true));
    EXPECT_TRUE(prompt.AllAnswered());
    const model::TPosOrderDetailArray &made = *order.PeekPosOrderDetailArray();
    for (int i : {0, 1, 3, 4}) {
        EXPECT_EQ(made.GetItems(i)->EmployeeName, "李四") << "line " << i;
        EXPECT_EQ(made.GetItems(i)->EmployeeNum, 9) << "line " << i;
    }
}

} // namespace
} // namespace sale::testing

namespace sale::testing {
namespace {

// A refused entry of the input box waits there selected, with the focus there, each time it is
// refused, and again when the focus comes back after a tap elsewhere took the selection; the
// next order starts with the box empty, whatever the last one left in it.
TEST_F(CheckoutTest, ARefusedEntryIsOfferedSelectedEveryTimeAndTheNextOrderStartsEmpty)
{
    uitest::EnsureApp();
    PutStyle(std::make_unique<model::TTouchFormStyle>());
    TSaleActionRunner actions(prompt);
    SaleFrameView view(Model(), actions);
    ShowScreenToSell(Model(), view);
    QApplication::setActiveWindow(&view);
    QLineEdit &box = *view.InputBox();
    const char *refusal = "商品[6900001]不存在， 请确认输入的条码是否正确！";
    const auto refuse = [&](const char *step) {
        prompt.Expect(testsupport::PromptKind::CloseOnly, refusal);
        QTest::keyClick(&box, Qt::Key_Return);
        ASSERT_TRUE(prompt.AllAnswered()) << step;
        EXPECT_EQ(box.selectedText().toStdString(), "6900001") << step;
        EXPECT_TRUE(box.hasFocus()) << step;
    };

    box.setFocus();
    QTest::keyClicks(&box, QStringLiteral("6900001"));
    refuse("the first refusal");
    // A tap on the line grid takes the focus and with it the selection.
    const auto tapGrid = [&] {
        view.OrderGrid()->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        ASSERT_FALSE(box.hasSelectedText());
    };
    tapGrid();
    refuse("the same text refused again");
    tapGrid();
    Model().FocusInput();
    EXPECT_TRUE(box.hasFocus());
    EXPECT_EQ(box.selectedText().toStdString(), "6900001") << "the focus back brings the selection back";

    // The order goes on around the refused text and is settled: the next one starts empty.
    tapGrid();
    TwoLines();
    payments.Received = 60;
    Model().Checkout(1);
    ASSERT_EQ(Model().PeekCurrentOrder(), nullptr);
    EXPECT_EQ(Model().View().InputText, "");
    EXPECT_EQ(box.text().toStdString(), "") << "the next scan is not appended to the refused one";
    // A voided order likewise.
    QTest::keyClicks(&box, QStringLiteral("6900001"));
    refuse("refused on the next order");
    Model().ReleaseCurrentOrder();
    EXPECT_EQ(box.text().toStdString(), "");
}

} // namespace
} // namespace sale::testing
