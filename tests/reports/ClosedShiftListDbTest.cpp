// The closed-shift list on the real local database: the shifts of one day of the till's branch
// (closed, still open, and closed and carried with its need-carry cleared, beside a shift of the
// day before), with their orders, card-user logs and operation logs, read through the till's own
// services; the reprint, the statistics and the day choice with the cashier's rights; and the
// dialog over the same model, offscreen, with its picture.
#include "ShiftSessionDbTest.h"
#include "localdb/factory/ServiceFactories.h"
#include "localdb/orders/PosOrderDetailFBDao.h"
#include "reports/shift/ClosedShiftList.h"
#include "reports/shift/print/ShiftPrinting.h"
#include "reports/views/ClosedShiftListDialog.h"
#include "services/cards.h"
#include "services/payment.h"
#include "support/TestPaths.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace retailtest {
namespace {

// The tests seed shifts, sales and logs into the database, drive ClosedShiftListModel or the
// dialog over it, and compare the printed text with worked-out totals. SetUp writes the data
// before each test, so the expected figures all come from its calls. Prompts are queued on the
// scripted prompt before the action that raises them, and print jobs are collected in
// print.dispatch.calls. A test that counts or reads jobs twice therefore depends on what earlier
// steps left in that list.
const char kClosedListDay[] = "20261214";

class ClosedShiftListDbTest : public ShiftSessionDbTest
{
protected:
    // The base fixture has to be set up first, because the log-in, the seeding and the session
    // used here belong to it. The two rights granted are the ones the reprint and statistics tests
    // rely on; the rights test replaces them with its own log-in.
    void SetUp() override
    {
        ShiftSessionDbTest::SetUp();
        LogIn({"重打交班报表", "打印交班汇总报表"});

        // closed; open; closed and carried with its need-carry cleared; the day before
        SeedShift(1, kClosedListDay, true, true, false, "张三", 10.0);
        // This shift stays open and is also the session's active one. It needs carrying, so it
        // gets a row, but it has no end time and no reprint button.
        SeedShift(2, kClosedListDay, false, true, false, "李四", 20.0);
        // With need-carry cleared, this shift gets no row in the list, yet its 30.00 and its
        // cancel log still count in the day's statistics.
        SeedShift(3, kClosedListDay, true, false, true, "王五", 30.0);
        // The number 1 is used again under another business day, so a query that matched on the
        // number alone would pull in 1000.00 and spoil the totals at once.
        SeedShift(1, "20261213", true, true, false, "赵六", 1000.0);
        // The session gets its own object holding just the key fields of shift 2. Its start time
        // stays unset although the stored row has one, which the current-shift test depends on.
        auto active = std::make_shared<model::TShiftTable>();
        active->BookCode = "1001";
        active->BranchNum = 7;
        active->ShiftTableNum = 2;
        active->ShiftTableBizday = kClosedListDay;
        session.Shift = active;

        // Shift 1 ends up with two issued cards and one returned, and with two deletions worth 5 +
        // 7 = 12. The cancel of 30 goes to shift 3, which has no row, so it can show up in the
        // statistics but not in a reprint of shift 1.
        CardLog(1, "发卡");
        CardLog(1, "发卡");
        CardLog(1, "回收");
        PosLog(1, "删除", 5.0);
        PosLog(1, "删除", 7.0);
        PosLog(3, "整单取消", 30.0);
    }

    //! A shift of branch 7 with one sale paid `cash` in cash.
    void SeedShift(int num,
                    const std::string &bizday,
                    bool closed,
                    bool needCarry,
                    bool carried,
                    const std::string &cashier,
                    double cash)
    {
        model::TShiftTable s;
        s.BookCode = "1001";
        s.BranchNum = 7;
        s.ShiftTableNum = num;
        s.ShiftTableBizday = bizday;
        s.ShiftTableBizDate = core::StrToDateTimeFmt("yyyymmdd", bizday);
        // The hours are derived from the shift number: shift 1 starts at 08:30 and ends at 13:05,
        // shift 2 starts at 09:30. The calendar date is fixed at 14 December, even for the shift
        // booked on the previous business day.
        s.ShiftTableStart = core::EncodeDateTime(2026, 12, 14, 7 + num, 30, 0, 0);
        // An open shift keeps its end unset, which the list shows as an empty end text.
        if (closed)
            s.ShiftTableEnd = core::EncodeDateTime(2026, 12, 14, 12 + num, 5, 0, 0);
        s.ShiftTableUserNum = num;
        s.ShiftTableUserCode = "U" + std::to_string(num);
        s.ShiftTableUserName = cashier;
        s.ShiftTableTerminalId = "T-1";
        s.ShiftTableClosed = closed;
        s.ShiftTableNeedCarry = needCarry;
        s.ShiftTableCarried = carried;
        Shifts().Save(s);

        SeedSale(7, num, bizday, cash);
    }

    void CardLog(int shiftNum, const std::string &type)
    {
        model::TCardUserLog entry;
        // The counter is raised before use, so the entries of one test get the distinct keys C1,
        // C2 and C3.
        entry.CardUserLogFid = "C" + std::to_string(++logNum);
        entry.SystemBookCode = "1001";
        entry.BranchNum = 7;
        entry.CardUserLogType = type;
        entry.ShiftTableBizday = kClosedListDay;
        entry.ShiftTableNum = shiftNum;
        localdb::CreateCardUserQueryService(false)->SaveCardUserLog(&entry);
    }

    void PosLog(int shiftNum, const std::string &type, double money)
    {
        model::TRetailPosLog entry;
        entry.SystemBookCode = "1001";
        entry.BranchNum = 7;
        entry.RetailPosLogBizday = kClosedListDay;
        entry.RetailPosLogShiftNum = shiftNum;
        entry.RetailPosLogType = type;
        entry.RetailPosLogMoney = money;
        localdb::GetPaymentService(false)->SaveRetailPosLog(&entry);
    }

    int logNum = 0;
};

// Two filters are told apart here: need-carry decides whether a shift gets a row, and closed
// decides whether that row can be reprinted.
TEST_F(ClosedShiftListDbTest, OnlyShiftsThatNeedCarryingAreListedAndOnlyClosedOnesReprint)
{
    reports::ClosedShiftListModel model(prompt, &lookups);
    model.Show();
    EXPECT_EQ(core::FormatDateTime("yyyymmdd", model.Day()), kClosedListDay);
    ASSERT_EQ(model.Shifts()->Count(), 3) << "the day's shifts, listed or not";
    ASSERT_EQ(model.Rows().size(), 2u);
    // This is a reference into the model's rows and is read again after the reprints, so Reprint
    // must leave the row list in place.
    const auto &closed = model.Rows()[0];
    EXPECT_EQ(closed.Cashier, "张三");
    EXPECT_EQ(closed.ShiftText, "20261214-1");
    EXPECT_EQ(closed.StartText, "12-14 08:30");
    EXPECT_EQ(closed.EndText, "12-14 13:05");
    EXPECT_TRUE(closed.ReprintButton);
    const auto &open = model.Rows()[1];
    EXPECT_EQ(open.ShiftText, "20261214-2");
    EXPECT_EQ(open.EndText, "");
    EXPECT_FALSE(open.ReprintButton);
    EXPECT_EQ(model.GridRowCount(), 2);

    // the open shift is never reprinted
    model.Reprint(1);
    EXPECT_TRUE(print.dispatch.calls.empty());

    // the closed one: the reprint line, the card counts, the operation log's figures
    model.Reprint(0);
    const std::string text = PrintedText();
    EXPECT_NE(text.find("        重新打印的交班小票\n"), std::string::npos) << text;
    // The figures belong to shift 1 alone: two deletions, 5 + 7 = 12.00, and its single cash sale
    // of 10.00.
    EXPECT_EQ(Figure(text, "单品删除次数:"), "2") << text;
    EXPECT_EQ(Figure(text, "单品删除金额:"), "12.00") << text;
    EXPECT_EQ(Figure(text, "现金累计:"), "10.00") << text;
    EXPECT_EQ(text.find("信息读取失败"), std::string::npos) << text;
    EXPECT_TRUE(closed.Shift->ShiftTableRePrintFlag) << "the dialog's copy is marked";
    EXPECT_FALSE(model.Busy());
    EXPECT_TRUE(prompt.Shown().empty());
}

TEST_F(ClosedShiftListDbTest, AReprintCarriesTheCardCountsAndASecondOneWhileItRunsDoesNothing)
{
    // The template prints the card counts; while the printer runs, the cashier asks again.
    print.service->records["零售交班报表"] = {
        {"卡", true,
         "<TillReport version=\"1\"><ReportTitle><Row><Text width=\"*\">发卡[frxsrdtstPaymentTotal."
         "\"发卡数量\"] 回收[frxsrdtstPaymentTotal.\"回收卡数量\"] 重打[frxsrdtstPaymentTotal."
         "\"重打标记\"]</Text></Row></ReportTitle></TillReport>",
         ""}};
    reports::ClosedShiftListModel model(prompt, &lookups);
    model.Show();
    int nested = 0;
    // With no brands left in the dispatch, the job goes through the systemPrint hook below, which
    // lets the test run code in the middle of a print.
    print.dispatch.brands.clear();
    print.env.systemPrint = [&](reports::Report &report, const std::string &, int) {
        ++nested;
        EXPECT_TRUE(model.Busy());
        // If the busy guard were missing, this call would enter the hook again and nested would
        // pass 1.
        model.Reprint(0); // nothing: one reprint at a time
        // The hook adds the exported lines to the dispatch list itself, so that the text check
        // after the reprint has a job to read.
        print.dispatch.calls.push_back({"", "", false, false, report.ExportTextLines(print.folder / "pos.txt")});
        return true;
    };
    model.Reprint(0);
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(PrintedText(), "发卡2 回收1 重打True\n");
    EXPECT_FALSE(model.Busy());
}

TEST_F(ClosedShiftListDbTest, AFailingReadShowsItsErrorPrintsNothingAndALaterReprintWorks)
{
    reports::ClosedShiftListModel model(prompt, &lookups);
    model.Show();
    // Renaming a column makes the order query fail inside the real database, so the error takes
    // the same path as a genuine read failure.
    Exec("ALTER TABLE pos_order ALTER COLUMN order_payee TO order_payee_gone");
    prompt.Expect(testsupport::PromptKind::Message);
    model.Reprint(0);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_TRUE(print.dispatch.calls.empty());
    // The busy state has to be released on the error path too, otherwise the second reprint below
    // would be ignored.
    EXPECT_FALSE(model.Busy());
    EXPECT_FALSE(model.Rows()[0].Shift->ShiftTableRePrintFlag);

    // The column must get its name back before the retry, which uses the same model and shows that
    // the failure left nothing behind.
    Exec("ALTER TABLE pos_order ALTER COLUMN order_payee_gone TO order_payee");
    model.Reprint(0);
    EXPECT_NE(PrintedText().find("重新打印的交班小票"), std::string::npos);
}

TEST_F(ClosedShiftListDbTest, TheCollectReportCountsCarriedShiftsAndTheOperationLogs)
{
    print.service->records["营业日统计报表"] = {
        {"统计", true,
         "<TillReport version=\"1\"><ReportTitle><Row><Text width=\"*\">[frxdsTotal.\"营业日\"]"
         "</Text></Row><Row><Text width=\"*\">[frxdsTotal.\"分店\"] 现金[frxdsTotal.\"总现金累计\"] "
         ""
         "</Text></Row><Row><Text width=\"*\">删[frxdsTotal.\"删除次数\"]/[frxdsTotal.\"删除金额\"] "
         "取消[frxdsTotal.\"整单取消次数\"]/[frxdsTotal.\"整单取消金额\"] 发卡[frxdsTotal.\"总发卡数量\"]"
         "</Text></Row></ReportTitle>"
         "<MasterData dataSet=\"frxdsShiftTable\"><Row><Text width=\"*\">[frxdsShiftTable.\"营业日\"] "
         "[frxdsShiftTable.\"交班标记\"] [frxdsShiftTable.\"收入合计\"]</Text></Row></MasterData>"
         "</TillReport>",
         ""}};
    reports::ClosedShiftListModel model(prompt, &lookups);
    model.Show();
    model.PrintCollect();
    // The cash total is 10 + 20 + 30 = 60.00, so the unlisted shift 3 is included and the previous
    // day's 1000.00 is not. Shift 3 also supplies the one cancel of 30.
    EXPECT_EQ(PrintedText(),
              "2026-12-14 - 2026-12-14\n"
              "7|七号店 现金60.00\n"
              "删2/12 取消1/30 发卡2\n"
              "20261214-1 已交班 10.00\n"
              "20261214-2 未交班 20.00\n"
              "20261214-3 已交班 30.00\n");

    // a day without shifts: the statistics with zero totals
    print.dispatch.calls.clear();
    prompt.Expect(testsupport::PromptKind::InputDate).Answer(core::EncodeDateTime(2026, 12, 1, 0, 0, 0, 0));
    model.SelectDay();
    EXPECT_TRUE(model.Rows().empty());
    model.PrintCollect();
    EXPECT_EQ(PrintedText(), "2026-12-01 - 2026-12-01\n7|七号店 现金0.00\n删0/0 取消0/0 发卡0\n");
}

TEST_F(ClosedShiftListDbTest, WithoutTheRightsNeitherTheDayNorTheStatisticsChange)
{
    // This log-in holds an unrelated right, so both actions must stop at their refusal message: no
    // date input opens and nothing is printed.
    LogIn({"打开钱箱"});
    reports::ClosedShiftListModel model(prompt, &lookups);
    model.Show();
    prompt.ExpectConfirm("当前用户没有[重打交班报表][查询]权限！");
    model.SelectDay();
    prompt.ExpectConfirm("当前用户没有[打印交班汇总报表][查询]权限！");
    model.PrintCollect();
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(core::FormatDateTime("yyyymmdd", model.Day()), kClosedListDay);
    EXPECT_EQ(model.Rows().size(), 2u);
    EXPECT_TRUE(print.dispatch.calls.empty());

    // with the right, the date input starts at today
    LogIn({"重打交班报表"});
    prompt.Expect(testsupport::PromptKind::InputDate).Cancel();
    model.SelectDay();
    EXPECT_EQ(prompt.Shown().back().kind, testsupport::PromptKind::InputDate);
    // The input starts at 15 December while the list shows the 14th, so its start value is not
    // taken from the day on display.
    EXPECT_EQ(prompt.Shown().back().text, core::DateToStr(core::EncodeDateTime(2026, 12, 15, 0, 0, 0, 0)));
    EXPECT_EQ(core::FormatDateTime("yyyymmdd", model.Day()), kClosedListDay)
        << "cancelled: the same day";
}

TEST_F(ClosedShiftListDbTest, TheDialogShowsTheGridAndRoutesItsKeys)
{
    reports::ClosedShiftListModel model(prompt, &lookups);
    reports::TFrmTouchPrintShiftTable dialog(ui::DialogContext{}, model);
    dialog.show();
    // The test finds widgets by object name, so renaming one in the dialog breaks these lookups.
    QTableWidget *grid = dialog.findChild<QTableWidget *>("asgShiftTable");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->rowCount(), 2);
    ASSERT_EQ(grid->columnCount(), 6);
    const int widths[] = {21, 137, 108, 90, 90, 90};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(grid->columnWidth(c), widths[c]) << c;
    EXPECT_EQ(grid->item(0, 1)->text().toStdString(), "张三");
    EXPECT_EQ(grid->item(0, 3)->text().toStdString(), "12-14 08:30");
    auto *button = qobject_cast<QPushButton *>(grid->cellWidget(0, 5));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text().toStdString(), "重新打印");
    // The last column holds a button widget for a closed shift and a plain text item for an open
    // one, so code that reads it must handle both.
    EXPECT_EQ(grid->cellWidget(1, 5), nullptr);
    EXPECT_EQ(grid->item(1, 5)->text().toStdString(), "未交班");
    for (const char *name : {"btn1", "btnPrintCollect", "btnClose", "dedtBizday"})
        EXPECT_NE(dialog.findChild<QWidget *>(name), nullptr) << name;
    uitest::ExpectPicture(dialog, QString::fromStdString(testsupport::InBuild(SCREENSHOT_DIR)), "TFrmTouchPrintShiftTable");

    // Enter on the open shift's row does nothing; on the closed one it reprints; the button too
    grid->setCurrentCell(1, 1);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_TRUE(print.dispatch.calls.empty());
    grid->setCurrentCell(0, 1);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(print.dispatch.calls.size(), 1u);
    // The pointer was taken before the Enter reprint, so a reprint must not rebuild the grid's
    // cell widgets.
    button->click();
    EXPECT_EQ(print.dispatch.calls.size(), 2u);
    // F2 prints the statistics, Ctrl+Alt+D asks for a day, F12 closes
    QTest::keyClick(&dialog, Qt::Key_F2);
    EXPECT_EQ(print.dispatch.calls.size(), 3u);
    prompt.Expect(testsupport::PromptKind::InputDate).Cancel();
    // This key goes to the grid and F2 to the dialog, so the shortcuts must work wherever the
    // focus is.
    QTest::keyClick(grid, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(prompt.AllAnswered());
    QTest::keyClick(&dialog, Qt::Key_F12);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(ClosedShiftListDbTest, TheCurrentShiftPrintsTheActiveShiftsOrders)
{
    auto line = shifttest::Line(1, "苹果", 1, 2, 20.0);
    // The order number is built from the same branch, shift and day as the sale seeded for shift
    // 2, which ties the line to that sale.
    line->OrderNo = "O" + SaleKey(7, 2, kClosedListDay);
    line->OrderDetailNum = 1;
    localdb::TPosOrderDetailFBDao(Session(), "Firebird").Insert(*line);
    reports::PrintCurrentShift(&lookups);
    const std::string text = PrintedText();
    EXPECT_EQ(text.substr(0, text.find('\n')), "      当前班次营业情况统计") << text;
    EXPECT_EQ(Figure(text, "客单数:"), "1") << text;
    EXPECT_EQ(Figure(text, "营业总额:"), "10.00") << text;
    EXPECT_NE(text.find("苹果                  2    20.00\n"), std::string::npos) << text;
    // The active shift object from SetUp has no start, although the stored row says 09:30, so the
    // printout takes the time from the session's object.
    EXPECT_EQ(text.find("接班时间"), std::string::npos) << "an unset time is not printed";
}

} // namespace
} // namespace retailtest
