// The touch choosers and the scanner-safe question of the sale screen: the salesperson buttons
// and the yes/no box that a scanner's keystrokes cannot answer.
#include "sale/dialogs/ScannerSafeConfirmModel.h"
#include "sale/dialogs/WaiterChoiceModel.h"
#include "sale/views/ItemPickerViews.h"
#include "sale/views/ScannerSafeConfirmView.h"
#include "sale/views/SelectionChooserViews.h"
#include "support/DeviceFakes.h"
#include "support/ScriptedPrompt.h"
#include "UiTestApp.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using std::chrono::milliseconds;

struct Staff
{
    std::vector<std::unique_ptr<model::TEmployee>> records;
    std::vector<model::TEmployee *> list;

    void Add(const std::string &code, const std::string &name, const std::string &kind)
    {
        auto employee = std::make_unique<model::TEmployee>();
        employee->EmployeeCode = code;
        employee->EmployeeName = name;
        employee->EmployeeKind = kind;
        list.push_back(employee.get());
        records.push_back(std::move(employee));
    }
};

Staff EightSalesmenAndTwoOthers()
{
    Staff staff;
    for (int i = 1; i <= 8; ++i) {
        staff.Add("S0" + std::to_string(i), "销售" + std::to_string(i), i == 3 ? " 销售员 " : "销售员");
        if (i == 4)
            staff.Add("C01", "收银甲", "收银员");
    }
    staff.Add("M01", "经理乙", "");
    return staff;
}

TEST(WaiterChoiceTest, OnlySalespeopleAreOfferedSixARowWithCodeAndName)
{
    uitest::EnsureApp();
    const Staff staff = EightSalesmenAndTwoOthers();
    const sale::TWaiterChoiceModel model(staff.list);
    ASSERT_EQ(model.Salesmen().size(), 8u);
    EXPECT_EQ(model.CellTexts()[0], "S01\n销售1");
    EXPECT_EQ(model.At(4)->EmployeeCode, "S05") << "the cashier between them is left out";
    EXPECT_EQ(model.At(8), nullptr);

    auto dialog = sale::MakeWaiterChooser(model, ui::DialogContext{});
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("销售员"));
    EXPECT_EQ(dialog->size(), QSize(480, 412));
    ASSERT_NE(dialog->Cell(1, 2), nullptr);
    EXPECT_FALSE(dialog->Cell(1, 1)->text().isEmpty());
    EXPECT_TRUE(dialog->Cell(1, 2)->text().isEmpty()) << "eight fill a row of six and one of two";
    EXPECT_EQ(dialog->Cell(2, 0), nullptr);
    EXPECT_EQ(dialog->Cell(0, 5)->text(), QString::fromUtf8("\nS06\n销售6"));
    dialog->show();
    dialog->Cell(1, 1)->click();
    ASSERT_TRUE(dialog->ChosenIndex().has_value());
    EXPECT_EQ(model.At(*dialog->ChosenIndex())->EmployeeName, "销售8");
}

TEST(WaiterChoiceTest, TheSaleDialogsRowGivesTheCallersRecordOrNullOnCancel)
{
    uitest::EnsureApp();
    const Staff staff = EightSalesmenAndTwoOthers();
    testsupport::ScriptedPrompt prompt;
    sale::TTouchSaleDialogs dialogs(prompt);

    QTimer::singleShot(0, [] {
        auto *chooser = dynamic_cast<ui::TFrmSelectCombox *>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        QTest::keyClick(chooser, Qt::Key_Right);
        QTest::keyClick(chooser, Qt::Key_Down);
        QTest::keyClick(chooser, Qt::Key_F2);
    });
    EXPECT_EQ(dialogs.SelectWaiter(staff.list), staff.list[8]) << "row 2, column 2: the eighth salesperson";

    QTimer::singleShot(0, [] {
        auto *chooser = dynamic_cast<ui::TFrmSelectCombox *>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        QTest::keyClick(chooser, Qt::Key_Escape);
    });
    EXPECT_EQ(dialogs.SelectWaiter(staff.list), nullptr);
    EXPECT_TRUE(prompt.Shown().empty()) << "no stand-in message any more";
}

class ScannerSafeConfirmTest : public ::testing::Test
{
protected:
    core::FixedClock clock{"2026-03-02 10:00:00"};
    testsupport::ManualScheduler scheduler;
    sale::TScannerSafeConfirmModel model{"是否按称重商品销售？", clock, scheduler};

    void Wait(int ms)
    {
        clock.Advance(ms);
        scheduler.Advance(milliseconds(ms));
    }
    void Type(const std::string &keys)
    {
        for (char ch : keys)
            model.Key(sale::TScannerSafeConfirmModel::TKey::Character, ch);
    }
    void Enter() { model.Key(sale::TScannerSafeConfirmModel::TKey::Enter); }
};

TEST_F(ScannerSafeConfirmTest, EnterBeforeHalfASecondDoesNothing)
{
    model.Show();
    Wait(400);
    Enter();
    model.Ok();
    EXPECT_FALSE(model.Answer().has_value());
    Wait(100);
    EXPECT_TRUE(model.OkEnabled());
    Enter();
    EXPECT_EQ(model.Answer(), std::optional<bool>(true));
}

TEST_F(ScannerSafeConfirmTest, TheEnterEndingAScannedCodeIsNoAnswer)
{
    model.Show();
    Wait(600);
    Type("123");
    Wait(100);
    Enter();
    EXPECT_FALSE(model.Answer().has_value()) << "Enter within 150 ms of the code";
    Type(";");
    Wait(150);
    Enter();
    EXPECT_FALSE(model.Answer().has_value()) << "150 ms exactly is still the burst";
    Wait(200);
    Enter();
    EXPECT_EQ(model.Answer(), std::optional<bool>(true));
}

TEST_F(ScannerSafeConfirmTest, OtherKeysDoNotFillTheBufferAndEscOrF12AnswerNo)
{
    model.Show();
    Wait(600);
    model.Key(sale::TScannerSafeConfirmModel::TKey::Character, '*');
    model.Key(sale::TScannerSafeConfirmModel::TKey::Other);
    Enter();
    EXPECT_EQ(model.Answer(), std::optional<bool>(true)) << "'*' is not a scanner character";

    for (const auto key : {sale::TScannerSafeConfirmModel::TKey::Escape, sale::TScannerSafeConfirmModel::TKey::F12}) {
        sale::TScannerSafeConfirmModel box("", clock, scheduler);
        EXPECT_EQ(box.Text(), "系统提示！");
        box.Show();
        box.Key(key);
        EXPECT_EQ(box.Answer(), std::optional<bool>(false));
    }
    EXPECT_EQ(scheduler.Pending(), 0u) << "an answered box leaves no timer behind";
}

TEST_F(ScannerSafeConfirmTest, TheBoxEnablesOkOnTheTimerAndTakesEveryKey)
{
    uitest::EnsureApp();
    ui::DialogContext context;
    context.screenWidth = 1280;
    sale::TFrmConfirmDialogV2 dialog(model, context);
    EXPECT_EQ(dialog.Tips()->text(), QString::fromUtf8("是否按称重商品销售？"));
    EXPECT_EQ(dialog.Tips()->font().pointSize(), 14);
    dialog.show();
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    Wait(500);
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    QTest::keyClicks(&dialog, "69012");
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible()) << "the scanner's Enter";
    Wait(151);
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(sale::TScannerSafeConfirmModel::FontSize(1100), sale::TScannerSafeConfirmModel::kDesignFontSize);
}

} // namespace
