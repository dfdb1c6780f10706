// The transaction history's window offscreen over the real database: it opens on the shift's
// last order, F3 reprints it once through the receipt port and F2 hands it back with kind 0;
// the list panels and F4 browse; a refused right opens nothing. The repair window lists a
// day's abnormal orders and opens one by double-click.
#include "HistoryFixture.h"
#include "UiTestApp.h"
#include "CutTexts.h"
#include "checkout/history/AbnormalRepairModel.h"
#include "checkout/views/HistoryWindows.h"
#include "localdb/retail/LocalLoginService.h"
#include "localdb/retail/LocalShiftTableService.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace checkouttest {
namespace {

class HistoryWindowTest : public HistoryTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first. The application object must exist before a test creates its
        // first widget, as Qt requires.
        HistoryTest::SetUp();
        uitest::EnsureApp();
    }
    //! Presses the keys on the modal window once it shows.
    static void PressOnceShown(std::vector<int> keys)
    {
        // The caller is about to block in a modal window, so the keys are queued before that. The
        // zero timer fires once the window's own event loop runs. The keys are captured by copy
        // because this function has returned by then.
        QTimer::singleShot(0, [keys] {
            QWidget *window = QApplication::activeModalWidget();
            ASSERT_NE(window, nullptr);
            // The last key in the list has to close the window, since the blocked call returns
            // only after that.
            for (int key : keys)
                QTest::keyClick(window, static_cast<Qt::Key>(key));
        });
    }
    // The layout tests change screenWidth in this context before they build a window, so each
    // window is made for the screen being measured.
    ui::DialogContext context;
};

TEST_F(HistoryWindowTest, OpensOnTheLastOrderReprintsWithF3AndHandsItBackWithF2)
{
    SaveOrder(4);
    const std::string last = SaveOrder(4);
    std::unique_ptr<model::TPosOrder> order;
    // Starting from -1 makes the later 0 meaningful: it must have been written by the call.
    int kind = -1;
    std::string no;
    PressOnceShown({Qt::Key_F3, Qt::Key_F2});
    ASSERT_TRUE(checkout::ShowFindPosHistoryWindow(Parts(), context, nullptr, order, kind, no));
    EXPECT_EQ(receipts.Printed, (std::vector<std::string>{last + "(reprint)"}));
    ASSERT_TRUE(order);
    EXPECT_EQ(order->OrderNo, last);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(no, last);

    // without the right to query nothing opens
    SetRights({"重打帐单"});
    prompt.Expect(testsupport::PromptKind::Confirm).Answer(false);
    // No keys are queued this time, because the call has to return without a modal window.
    EXPECT_FALSE(checkout::ShowFindPosHistoryWindow(Parts(), context, nullptr, order, kind, no));
    // The pointer still held the order from the first call, so null here shows that a refused call
    // also clears the caller's result.
    EXPECT_EQ(order, nullptr);
}

TEST_F(HistoryWindowTest, EnterInTheOrderNumberShowsTheTypedOrder)
{
    const std::string first = SaveOrder(4, [](model::TPosOrder &o) { o.OrderExternalNo = "EXT-FIRST"; });
    SaveOrder(4, [](model::TPosOrder &o) { o.OrderExternalNo = "EXT-LAST"; });
    std::unique_ptr<model::TPosOrder> order;
    int kind = -1;
    std::string no;
    std::string before;
    std::string after;
    // The lambda works on the test's locals by reference. That holds because it runs inside the
    // blocking window call below, while they are still alive.
    QTimer::singleShot(0, [&] {
        QWidget *window = QApplication::activeModalWidget();
        ASSERT_NE(window, nullptr);
        auto *orderNo = window->findChild<QLineEdit *>("edtPosOrder");
        // Despite its name this variable points at the external number field. The two orders
        // differ there, EXT-FIRST against EXT-LAST, so the field tells which of them is shown.
        auto *money = window->findChild<QLineEdit *>("edtOrderExternalNo");
        ASSERT_NE(orderNo, nullptr);
        ASSERT_NE(money, nullptr);
        before = money->text().toStdString();
        // The field already holds the last order's number, and typing without clearing it would
        // add to that text.
        orderNo->clear();
        QTest::keyClicks(orderNo, QString::fromStdString(first));
        // Return goes to the edit field itself, as it would with the cursor in it, and the result
        // is read before F12 closes the window.
        QTest::keyClick(orderNo, Qt::Key_Return);
        after = money->text().toStdString();
        QTest::keyClick(window, Qt::Key_F12);
    });
    // Closing with F12 hands nothing back, so the call returns false although an order was on
    // display.
    EXPECT_FALSE(checkout::ShowFindPosHistoryWindow(Parts(), context, nullptr, order, kind, no));
    EXPECT_EQ(before, "EXT-LAST");
    EXPECT_EQ(after, "EXT-FIRST") << "the screen shows the typed order, not the last one";
}

TEST_F(HistoryWindowTest, ThePanelsAndKeysShowTheModelsLists)
{
    const std::string first = SaveOrder(16);
    const std::string second = SaveOrder(4);
    auto model = Opened();
    checkout::TFrmTouchFindPosHistory window(model, context);
    window.Refresh();
    // The cast is unchecked, so the lambda may be used only with names of line edits.
    const auto text = [&](const char *name) { return static_cast<QLineEdit *>(window.Control(name))->text().toStdString(); };
    EXPECT_EQ(text("edtPosOrder"), second);
    EXPECT_EQ(static_cast<QPushButton *>(window.Control("pnlCancle"))->text().toStdString(), "异常账单(1)");
    // The window is never shown in this test, so isVisible() would be false for each control.
    // isVisibleTo() tells whether the control would appear together with the window.
    EXPECT_FALSE(window.Control("btnCopy")->isVisibleTo(&window));
    // F4 switches to the abnormal orders. Only the first order was saved with 16, so the display
    // moves from the second order to the first, and the keys change with it.
    QTest::keyClick(&window, Qt::Key_F4);
    EXPECT_EQ(text("edtPosOrder"), first);
    EXPECT_TRUE(window.Control("btnCopy")->isVisibleTo(&window)) << "a voided order may be copied";
    EXPECT_FALSE(window.Control("btnPrintInvoice")->isVisibleTo(&window));
    static_cast<QPushButton *>(window.Control("pnlAuditPre"))->click();
    EXPECT_FALSE(window.Control("btnInvocie")->isVisibleTo(&window));
    QTest::keyClick(&window, Qt::Key_F12);
    EXPECT_EQ(window.result(), QDialog::Rejected);
}

// However many of its keys an order shows (a settled one its return key, a voided one its copy
// and coupon-reversal keys, a pending one its paid key), every key of the bill page lies whole
// inside the window on both till screens.
TEST_F(HistoryWindowTest, EveryKeyAnOrderMayShowLiesInsideTheWindowOnBothTillScreens)
{
    // The measurements depend on real glyph widths, so the test does not go on without a font for
    // the Chinese texts.
    ASSERT_TRUE(ui::UseCjkFont());
    SaveOrder(4);
    const char *keys[] = {"RzBitBtn3", "RzBitBtn4", "btn2", "btn3", "btn4", "btnInvocie",
                          "btnPrintInvoice", "RzBitBtn1", "btnCopy", "btnPaid"};
    for (const QSize size : uitest::kTillScreenSizes) {
        // The width must be in the context before the window below is constructed.
        context.screenWidth = size.width();
        auto model = Opened();
        checkout::TFrmTouchFindPosHistory window(model, context);
        window.Refresh();
        // The window is first measured with only the keys this order really shows, which separates
        // a general layout fault from one caused by the crowded row below.
        ASSERT_TRUE(uitest::CutTextsOnScreen(window, size).empty());
        // every key at once, more than any one order shows
        for (const char *key : keys)
            window.Control(key)->setVisible(true);
        // Keys that were just made visible get their final place only when the layout has run
        // again, so the window is rendered before geometry is read.
        ui::Render(window);
        const std::vector<std::string> cuts = uitest::CutTexts(window);
        EXPECT_TRUE(cuts.empty()) << size.width() << " x " << size.height() << uitest::JoinedCuts(cuts);
        const QRect inside(QPoint(0, 0), window.size());
        for (const char *key : keys) {
            const QWidget &button = *window.Control(key);
            // A button's own position is relative to its parent, so its corner is mapped to window
            // coordinates before it is compared with the window's rectangle.
            EXPECT_TRUE(inside.contains(QRect(button.mapTo(&window, QPoint(0, 0)), button.size())))
                << size.width() << ": " << key << " at " << button.x() << "+" << button.width() << " in "
                << window.width();
        }
        // The picture goes to the temporary directory with the width in its name, so the two
        // screens do not overwrite each other. No check reads it.
        ui::SavePng(window, QString::fromStdString((std::filesystem::temp_directory_path()
                                                    / ("history_keys_" + std::to_string(size.width()) + ".png"))
                                                       .string()));
        QTest::keyClick(&window, Qt::Key_F12);
    }
}

// On both till screens the bill page shows every figure of the order whole: a long item name
// with its promotion tag, four-figure quantities and five-figure amounts, a card payment's
// reference number, and every line of a several-line order in sight.
TEST_F(HistoryWindowTest, TheBillPageShowsTheOrdersLinesAndPaymentsWholeOnBothTillScreens)
{
    ASSERT_TRUE(ui::UseCjkFont());
    SaveOrder(4, [](model::TPosOrder &o) {
        model::TPosOrderDetailArray &lines = *o.GetPosOrderDetailArray();
        for (int i = 0; i < 5; ++i) {
            // The line SaveOrder made is reused for the first entry and four are added, which
            // gives the five rows asserted below.
            model::TPosOrderDetail *line = i == 0 ? lines[0] : lines.Add();
            line->OrderDetailItem = i == 0 ? "进口智利车厘子JJ级礼盒装（2.5kg）" : "香蕉";
            line->OrderDetailPolicyPromotionFlag = i == 0;
            // The figures test column widths, not arithmetic: money less discount does give the
            // payment, 99999.99 - 12345.67 = 87654.32, but quantity times price is not the money.
            line->OrderDetailAmount = 1234.567;
            line->OrderDetailPrice = 88.88;
            line->OrderDetailMoney = 99999.99;
            line->OrderDetailDiscount = 12345.67;
            line->OrderDetailPaymentMoney = 87654.32;
            line->OrderDetailMemo = i == 0 ? "顾客自带购物袋" : "";
        }
        // The order's existing payment is rewritten as a card payment instead of adding a second
        // one, so SaveOrder must have given it at least one.
        model::TPayment &card = *(*o.GetPaymentArray())[0];
        card.PaymentPayBy = "银联卡";
        card.PaymentMoney = 99999.99;
        card.PaymentBillNo = "6222021234567890123";
        card.PaymentMemo = "参考号 123456789012";
    });
    for (const QSize size : uitest::kTillScreenSizes) {
        context.screenWidth = size.width();
        auto model = Opened();
        checkout::TFrmTouchFindPosHistory window(model, context);
        window.Refresh();
        const std::vector<std::string> cuts = uitest::CutTextsOnScreen(window, size);
        EXPECT_TRUE(cuts.empty()) << size.width() << " x " << size.height() << uitest::JoinedCuts(cuts);
        auto *lines = static_cast<QTableWidget *>(window.Control("asgOrderDetail"));
        // The row count is settled first, because the height check below would pass too easily
        // with rows missing.
        ASSERT_EQ(lines->rowCount(), 5);
        // The vertical header's length is the sum of the row heights. If the viewport is at least
        // that high, the rows fit without scrolling.
        EXPECT_GE(lines->viewport()->height(), lines->verticalHeader()->length())
            << size.width() << ": every line of the order in sight";
        ui::SavePng(window, QString::fromStdString((std::filesystem::temp_directory_path()
                                                    / ("history_" + std::to_string(size.width()) + ".png"))
                                                       .string()));
        QTest::keyClick(&window, Qt::Key_F12);
    }
}

TEST_F(HistoryWindowTest, TheRepairWindowListsTheDaysAbnormalOrdersAndOpensOneByDoubleClick)
{
    // a sale whose online payment was sent: stored as made, with one temporary payment
    auto order = MakeOrder({{100, 10}});
    calc::RecalcPosOrder(*order, true, 0);
    const std::string orderNo = orders.SaveOrUpdate(order.get())->OrderNo;
    // The payment is added after the order was saved, so the stored order does not contain it. It
    // reaches the database only as the temporary payment below.
    Pay(*order, "微信支付", 10);
    model::TPaymentArray temps;
    // The array takes ownership of its entries, so it gets a clone while the order keeps its own
    // payment. Clone returns a base pointer, hence the release and the cast.
    temps.Add(std::unique_ptr<model::TPayment>(
        static_cast<model::TPayment *>((*order->GetPaymentArray())[0]->Clone().release())));
    orders.SaveTempPayment(&temps, orderNo);

    localdb::TLocalLoginService login{pool.get()};
    localdb::TLocalShiftTableService shifts{pool.get()};
    std::vector<std::string> opened;
    checkout::AbnormalRepairParts parts{prompt, orders, login, shifts, snapshots};
    parts.Recover = [](model::TPosOrder &, bool, const std::string &) { return false; };
    parts.ShowOrder = [&opened](const std::string &no) { opened.push_back(no); };
    // The fixture's clock stands in for the system time here, and the same clock gives the
    // business day below, so the order falls on the day that is listed.
    parts.Now = [this] { return clock->Now(); };
    parts.BookCode = "1001";
    parts.BranchNum = 7;
    checkout::AbnormalRepairModel model(std::move(parts));
    ASSERT_TRUE(model.SetBizday(clock->Now()));

    checkout::TFrmTouchShiftTableOrder window(model, context);
    EXPECT_EQ(window.windowTitle().toStdString(), "历史异常单修复");
    ASSERT_EQ(window.Grid()->rowCount(), 1);
    // Column 1 carries the order number, which is also what the double-click has to hand to
    // ShowOrder.
    EXPECT_EQ(window.Grid()->item(0, 1)->text().toStdString(), orderNo);
    EXPECT_EQ(window.Grid()->item(0, 2)->text().toStdString(), "异常销售单");
    EXPECT_EQ(window.Grid()->item(0, 3)->text().toStdString(), "10.00");
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("lblTotal"))->text().toStdString(), "单据数量：1");
    EXPECT_TRUE(window.findChild<QPushButton *>(QStringLiteral("btnCheckOrder"))->isEnabled());
    // The signal is emitted directly, without a mouse event. Comparing the whole list shows that
    // the order was opened exactly once.
    emit window.Grid()->cellDoubleClicked(0, 1);
    EXPECT_EQ(opened, std::vector<std::string>{orderNo});
    // every column, caption and key whole on both till screens
    ASSERT_TRUE(ui::UseCjkFont());
    for (const QSize size : uitest::kTillScreenSizes) {
        context.screenWidth = size.width();
        // A separate window is built for each screen width over the same model, while the first
        // window stays alive for the closing check at the end.
        checkout::TFrmTouchShiftTableOrder shown(model, context);
        const std::vector<std::string> cuts = uitest::CutTextsOnScreen(shown, size);
        EXPECT_TRUE(cuts.empty()) << size.width() << " x " << size.height() << uitest::JoinedCuts(cuts);
        shown.close();
    }
    window.show();
    QTest::keyClick(&window, Qt::Key_F12);
    EXPECT_EQ(window.result(), QDialog::Rejected);
}

TEST_F(HistoryWindowTest, BrowsingAndTheDepositButtonPauseWhileADepositIsSettled)
{
    deposits.SaveTmpDeposit(Deposit("T1", "2024-03-01 08:30:00").get());
    deposits.SaveTmpDeposit(Deposit("T2", "2024-03-01 09:10:00").get());
    checkout::HistoryParts parts = Parts();
    // This is still empty when the callback below captures it by reference. It has to be filled
    // before DepositPay, since calling an empty std::function throws.
    std::function<void()> duringRun;
    parts.SettleDeposit = [&](model::TCardDeposit &, const std::function<void(bool)> &enableBrowsing) {
        enableBrowsing(false);
        duringRun();
        return false; // a way out that leaves browsing off: the screen switches it on again
    };
    // The model is built by hand because its parts carry the changed callback, and it then needs
    // Create and Show before use.
    checkout::HistoryModel model(std::move(parts));
    model.Create();
    model.Show();
    checkout::TFrmTouchFindPosHistory window(model, context);
    model.ChooseList(checkout::HistoryModel::AbnormalDeposits);
    window.Refresh();
    ASSERT_EQ(model.Deposit().Fid, "T2");
    ASSERT_TRUE(model.DepositPayVisible());
    std::vector<bool> enabled;
    // The body runs in the middle of the settlement, after browsing was switched off. It records
    // the three keys and also calls Up on the model directly, which disabled buttons alone would
    // not stop.
    duringRun = [&] {
        for (const char *name : {"RzBitBtn3", "RzBitBtn4", "btnDepositPay"})
            enabled.push_back(window.Control(name)->isEnabled());
        model.Up();
    };
    model.DepositPay();
    EXPECT_EQ(enabled, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(model.Deposit().Fid, "T2") << "no browsing during the run";
    // The callback never called enableBrowsing(true), so the model itself must switch browsing on
    // again after the run, even when that run returned false.
    EXPECT_TRUE(model.BrowsingEnabled());
    // Refresh is not called again after the run, so the button must have followed the model's
    // state without it.
    EXPECT_TRUE(window.Control("RzBitBtn3")->isEnabled());
    // The same Up that had no effect during the run now moves to the older deposit.
    model.Up();
    EXPECT_EQ(model.Deposit().Fid, "T1");
}

} // namespace
} // namespace checkouttest
