// The refund window offscreen: its grid of refund tenders with the wallet's part shown beside
// the cash row, "转全现金退款" only with the cashier's right, F2 storing a cash refund and Enter
// doing what F2 does; the 触联 refund input's keypad typing into the focused edit.
#include "CheckoutFixture.h"
#include "EntersAroundTheShow.h"
#include "ScriptedDialogs.h"
#include "UiTestApp.h"
#include "calc/OrderTotals.h"
#include "checkout/refund/RefundFlow.h"
#include "checkout/views/ChulianRefundDialog.h"
#include "checkout/views/RefundDialog.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"
#include "support/DeviceFakes.h"
#include "ui/TouchKeyboard.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>

namespace checkouttest {
namespace refund_window {

class RefundWindowTest : public TenderTest
{
protected:
    void SetUp() override
    {
        TenderTest::SetUp();
        uitest::EnsureApp();
        context.clock = clock.get();
        context.screenWidth = 1280;
        original = MakeOrder({{100, 20}, {200, 10}});
        original->OrderNo = "S3001";
        Pay(*original, "现金", 20);
        Pay(*original, "储值卡", 10).PaymentBalance = 0;
        calc::RecalcPosOrder(*original, true, 0);
        original->OrderCardChange = 3.50;
        refund = MakeOrder({});
        refund->OrderNo = "R3001";
        for (int i = 0; i < 2; ++i) {
            std::unique_ptr<model::TPosOrderDetail> line = model::CloneOf(*original->GetPosOrderDetailArray()->GetItems(i));
            line->SetOrderDetailState(model::CopyState(model::PosOrderDetailStateReturn()));
            refund->GetPosOrderDetailArray()->Add(std::move(line));
        }
        calc::RecalcPosOrder(*refund, true, 0);
    }

    checkout::RefundFlowParts Parts()
    {
        checkout::RefundFlowParts parts{prompt, orders, refunds, scheduler};
        parts.Devices = &devices;
        parts.Receipts = &receipts;
        parts.MachineId = [] { return std::string("MAC-1"); };
        return parts;
    }

    ui::DialogContext context;
    checkout::RefundJournal refunds{dir.Path()};
    testsupport::ManualScheduler scheduler;
    std::unique_ptr<model::TPosOrder> original;
    std::unique_ptr<model::TPosOrder> refund;
};

TEST_F(RefundWindowTest, TheGridShowsTheTendersAndTheTurnToCashNeedsTheRight)
{
    checkout::RefundFlow flow(Parts(), *original, *refund, nullptr, false, true);
    flow.ShowTenders({});
    bool allowed = false;
    checkout::TFrmRefund window(flow, [&allowed] { return allowed; }, context);
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("原单退款"));
    QTableWidget &grid = *window.Grid();
    ASSERT_EQ(grid.columnCount(), 5);
    EXPECT_EQ(grid.horizontalHeaderItem(1)->text(), QString::fromUtf8("退款方式"));
    EXPECT_EQ(grid.horizontalHeaderItem(3)->text(), QString::fromUtf8("参考单据号"));
    ASSERT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.item(0, 1)->text(), QString::fromUtf8("现金"));
    EXPECT_EQ(grid.item(0, 2)->text(), "-23.50") << "the cash row without the wallet's part";
    EXPECT_EQ(grid.item(1, 1)->text(), QString::fromUtf8("储值卡"));
    EXPECT_FALSE(window.WalletLabel()->isHidden());
    EXPECT_EQ(window.WalletLabel()->text(), QString::fromUtf8("包含退回零钱包金额【3.50】"));
    EXPECT_FALSE(window.ToCashButton()->isHidden());

    window.ToCash();
    EXPECT_EQ(grid.rowCount(), 2) << "without the right nothing changes";
    allowed = true;
    window.ToCash();
    ASSERT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.item(0, 1)->text(), QString::fromUtf8("现金"));

    window.Ok();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_TRUE(flow.Saved());
    EXPECT_EQ(Orders(), 1);
    EXPECT_EQ(receipts.Printed, std::vector<std::string>{"R3001"});
}

// Enter confirms the refund as F2 does. The Enter that answered the window before it confirms
// nothing the cashier has not seen, and an Enter typed into a text input is that input's.
TEST_F(RefundWindowTest, EnterConfirmsTheRefundAsF2DoesButNotAnEnterFromBeforeItShowed)
{
    std::vector<uitest::EnterCase> cases = uitest::EntersAroundTheShow();
    cases.push_back({"an Enter typed into a text input of the window", uitest::kOpeningEnterAt + 25, false, false});
    int number = 0;
    for (const uitest::EnterCase &c : cases) {
        SCOPED_TRACE(c.name);
        const bool inAnEdit = &c == &cases.back();
        std::unique_ptr<model::TPosOrder> order = model::CloneOf(*refund);
        order->OrderNo = "R40" + std::to_string(++number);
        checkout::RefundFlow flow(Parts(), *original, *order, nullptr, false, true);
        flow.ShowTenders({});
        uitest::TakeTheOpeningEnter();
        checkout::TFrmRefund window(flow, [] { return false; }, context);
        auto *edit = new QLineEdit(&window);
        int entered = 0;
        QObject::connect(edit, &QLineEdit::returnPressed, [&entered] { ++entered; });
        window.show();
        QCoreApplication::processEvents();
        QWidget &target = inAnEdit ? static_cast<QWidget &>(*edit) : *window.Grid();
        target.setFocus();
        const long long before = Orders();
        uitest::SendEnter(target, c.stamp, c.autoRepeat);
        EXPECT_EQ(window.result() == QDialog::Accepted, c.taken);
        EXPECT_EQ(Orders() - before, c.taken ? 1 : 0);
        EXPECT_EQ(entered, inAnEdit ? 1 : 0) << "the input's own Enter";
        if (c.taken)
            continue;
        // the cashier's own Enter on the window then confirms
        window.Grid()->setFocus();
        QTest::keyClick(window.Grid(), Qt::Key_Return);
        EXPECT_EQ(window.result(), QDialog::Accepted);
        EXPECT_EQ(Orders() - before, 1);
    }
}

TEST_F(RefundWindowTest, EveryRefundsWayAndAmountShowsWholeOnASmallScreen)
{
    for (const int width : {1024, 1366}) {
        SCOPED_TRACE(width);
        context.screenWidth = width;
        checkout::RefundFlow flow(Parts(), *original, *refund, nullptr, false, true);
        flow.ShowTenders({});
        checkout::TFrmRefund window(flow, [] { return false; }, context);
        window.show();
        QCoreApplication::processEvents();
        QTableWidget &grid = *window.Grid();
        EXPECT_LE(window.width(), width);
        EXPECT_FALSE(grid.horizontalScrollBar()->isVisible()) << "nothing hides behind a scroll bar";
        for (const int column : {1, 2}) {
            EXPECT_LE(grid.columnViewportPosition(column) + grid.columnWidth(column), grid.viewport()->width())
                << "column " << column << " inside the grid";
            for (int row = 0; row < grid.rowCount(); ++row)
                EXPECT_GE(grid.columnWidth(column), grid.fontMetrics().horizontalAdvance(grid.item(row, column)->text()))
                    << "row " << row << " column " << column << " shown whole";
        }
    }
}

TEST_F(RefundWindowTest, TheChulianKeypadTypesIntoTheFocusedEditAndItsKeysCloseTheWindow)
{
    auto order = MakeOrder({{100, 30}});
    order->OrderNo = "R-1";
    order->OrderDate = core::StrToDateTime("2024-03-01");
    Pay(*order, "银联卡", -30);
    std::string error;
    checkout::ChulianRefundInputModel model(*order, error, bank, "触联天下", prompt);
    checkout::TFrmChulianInput window(model, context);
    window.show();
    ui::TouchKeypad &pad = *window.Keypad();
    auto tap = [&pad](const char *caption) {
        pad.Key(QString::fromUtf8(caption))->click();
        QCoreApplication::processEvents();
    };
    tap("5");
    EXPECT_EQ(window.BillNo()->text(), "") << "the pad waits 200 ms";
    clock->Advance(200);
    window.TickNow();
    tap("5");
    tap("6");
    EXPECT_EQ(window.BillNo()->text(), "56");
    window.OrderNo()->setFocus();
    tap("00");
    tap("1");
    EXPECT_EQ(window.OrderNo()->text(), "001");
    window.LinkNo()->setFocus();
    tap("3");
    tap("Backspace");
    tap("4");
    EXPECT_EQ(window.LinkNo()->text(), "4");
    window.ReturnNo()->setFocus();
    tap("7");
    tap("00");
    EXPECT_EQ(window.ReturnNo()->text(), "700");
    EXPECT_EQ(window.BillNo()->text(), "56") << "each edit kept its own numbers";

    tap("确定");
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(bank.Calls, std::vector<std::string>{"触联天下:50:R-1"});
    EXPECT_EQ(order->PeekPaymentArray()->GetItems(0)->PaymentBillNo,
              "700" + std::string(29, ' ') + "000000000056" + "000001" + "000004" + "20240301");

    // the pad's cancel closes without a refund
    checkout::ChulianRefundInputModel again(*order, error, bank, "触联天下", prompt);
    checkout::TFrmChulianInput other(again, context);
    other.show();
    clock->Advance(200);
    other.TickNow();
    other.Keypad()->Key(QString::fromUtf8("取消"))->click();
    EXPECT_EQ(other.result(), QDialog::Rejected);
    EXPECT_EQ(bank.Calls.size(), 1u);
}

// The return number's "=+" key (with or without Shift) runs OK as its Enter does; in the other
// edits, or on the number pad, it is no OK.
TEST_F(RefundWindowTest, TheChulianReturnNumbersEqualsKeyRunsOk)
{
    struct Case
    {
        const char *what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool inReturnNo;
        bool ok;
    };
    const Case cases[] = {
        {"=", Qt::Key_Equal, Qt::NoModifier, true, true},
        {"+ with Shift", Qt::Key_Plus, Qt::ShiftModifier, true, true},
        {"Enter", Qt::Key_Return, Qt::NoModifier, true, true},
        {"the number pad's +", Qt::Key_Plus, Qt::KeypadModifier, true, false},
        {"= in the voucher number", Qt::Key_Equal, Qt::NoModifier, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto order = MakeOrder({{100, 30}});
        order->OrderNo = "R-1";
        order->OrderDate = core::StrToDateTime("2024-03-01");
        Pay(*order, "银联卡", -30);
        std::string error;
        const std::size_t calls = bank.Calls.size();
        checkout::ChulianRefundInputModel model(*order, error, bank, "触联天下", prompt);
        checkout::TFrmChulianInput window(model, context);
        window.show();
        window.BillNo()->setText("56");
        window.OrderNo()->setText("1");
        window.LinkNo()->setText("4");
        window.ReturnNo()->setText("RT9");
        QLineEdit *edit = c.inReturnNo ? window.ReturnNo() : window.LinkNo();
        edit->setFocus();
        QTest::keyClick(edit, c.key, c.modifiers);
        QCoreApplication::processEvents();
        EXPECT_EQ(bank.Calls.size(), calls + (c.ok ? 1 : 0));
        EXPECT_EQ(window.isVisible(), !c.ok) << "OK closes the window";
        if (c.ok)
            EXPECT_EQ(window.result(), QDialog::Accepted);
        EXPECT_EQ(window.ReturnNo()->text(), "RT9") << "the key types nothing into the return number";
    }
}

} // namespace refund_window
} // namespace checkouttest
