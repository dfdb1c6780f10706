// The touch choosers and the scanner-safe question of the sale screen: the salesperson buttons
// and the yes/no box that a scanner's keystrokes cannot answer.
#include "sale/dialogs/ScannerSafeConfirmModel.h"
#include "sale/dialogs/SelectionModels.h"
#include "sale/dialogs/WaiterChoiceModel.h"
#include "sale/views/ItemPickerViews.h"
#include "sale/views/ScannerSafeConfirmView.h"
#include "sale/views/SelectionChooserViews.h"
#include "support/DeviceFakes.h"
#include "support/ScriptedPrompt.h"
#include "UiTestApp.h"
#include "ui/TFrmReasonDialog.h"

#include <QComboBox>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using std::chrono::milliseconds;
using testsupport::PromptKind;

// Checks the choosers and the yes/no box on two levels: the models through direct calls, and the
// Qt dialogs through simulated clicks and keys. A call that blocks in a modal dialog is answered
// by a zero-delay timer queued beforehand, which fires inside the dialog's own event loop. The
// data builders own their records and hand out raw pointers, so a test can compare a result by
// address with the caller's record. The timing tests move a fixed clock and a manual scheduler
// together, so no real time has to pass.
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
        // The raw pointer is taken before the move below, which leaves employee null. It stays
        // valid when the vectors grow, because each record has its own heap allocation.
        list.push_back(employee.get());
        records.push_back(std::move(employee));
    }
};

Staff EightSalesmenAndTwoOthers()
{
    Staff staff;
    for (int i = 1; i <= 8; ++i) {
        // The third kind carries spaces on both sides; the count of eight salespeople holds only
        // if they are ignored.
        staff.Add("S0" + std::to_string(i), "销售" + std::to_string(i), i == 3 ? " 销售员 " : "销售员");
        if (i == 4)
            staff.Add("C01", "收银甲", "收银员");
    }
    // An empty kind does not count as a salesperson. The list now holds S01 to S04 at 0 to 3, the
    // cashier at 4, S05 to S08 at 5 to 8 and this record at 9.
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
    // Valid positions are 0 to 7; one past the last gives null instead of reading beyond the list.
    EXPECT_EQ(model.At(8), nullptr);

    auto dialog = sale::MakeWaiterChooser(model, ui::DialogContext{});
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("销售员"));
    EXPECT_EQ(dialog->size(), QSize(480, 412));
    // Cells are addressed by row and column from zero. Eight entries at six a row fill (1,0) and
    // (1,1); the rest of the started row exists but is blank, and a third row is not made.
    ASSERT_NE(dialog->Cell(1, 2), nullptr);
    EXPECT_FALSE(dialog->Cell(1, 1)->text().isEmpty());
    EXPECT_TRUE(dialog->Cell(1, 2)->text().isEmpty()) << "eight fill a row of six and one of two";
    EXPECT_EQ(dialog->Cell(2, 0), nullptr);
    EXPECT_EQ(dialog->Cell(0, 5)->text(), QString::fromUtf8("\nS06\n销售6"));
    dialog->show();
    // Row 1, column 1 is position 1 * 6 + 1 = 7, the eighth salesperson.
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

    // Must be queued before SelectWaiter, which does not return until the dialog is closed.
    QTimer::singleShot(0, [] {
        auto *chooser = dynamic_cast<ui::TFrmSelectCombox *>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        // From the first cell, Right leads to position 1 and Down adds a row of six, giving 7; F2
        // then confirms.
        QTest::keyClick(chooser, Qt::Key_Right);
        QTest::keyClick(chooser, Qt::Key_Down);
        QTest::keyClick(chooser, Qt::Key_F2);
    });
    // Position 7 among the salespeople is index 8 in the caller's list, because the cashier at
    // index 4 was skipped. The result must be the caller's own record, not one looked up by the
    // filtered position.
    EXPECT_EQ(dialogs.SelectWaiter(staff.list), staff.list[8]) << "row 2, column 2: the eighth salesperson";

    QTimer::singleShot(0, [] {
        auto *chooser = dynamic_cast<ui::TFrmSelectCombox *>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        QTest::keyClick(chooser, Qt::Key_Escape);
    });
    EXPECT_EQ(dialogs.SelectWaiter(staff.list), nullptr);
    EXPECT_TRUE(prompt.Shown().empty()) << "no stand-in message any more";
}

TEST(SaleReasonTest, ThePresentReasonIsAskedInTheReasonDialog)
{
    uitest::EnsureApp();
    testsupport::ScriptedPrompt prompt;
    sale::TTouchSaleDialogs dialogs(prompt);

    // Pressing the dialog's select button asks through the scripted prompt, so this answer picks
    // the second reason, and F2 then accepts it.
    prompt.Expect(PromptKind::SelectCombo).AnswerIndex(1);
    QTimer::singleShot(0, [] {
        auto *dialog = dynamic_cast<ui::TFrmReasonDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->findChild<QLabel *>("lblReason")->text(), QStringLiteral("前台赠送原因"));
        EXPECT_EQ(dialog->Combo()->count(), 2);
        dialog->PressSelect();
        QTest::keyClick(dialog, Qt::Key_F2);
    });
    // The reason comes back without the spaces it had in the list.
    EXPECT_EQ(dialogs.InputReason("前台赠送原因", {"老客户", " 店庆 "}), std::optional<std::string>("店庆"));

    QTimer::singleShot(0, [] {
        auto *dialog = dynamic_cast<ui::TFrmReasonDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(dialogs.InputReason("前台赠送原因", {"老客户"}), std::nullopt);
}

class ScannerSafeConfirmTest : public ::testing::Test
{
protected:
    // The clock and the scheduler must be declared before the model, since members are built in
    // this order and the model's constructor receives both.
    core::FixedClock clock{"2026-03-02 10:00:00"};
    testsupport::ManualScheduler scheduler;
    sale::TScannerSafeConfirmModel model{"是否按称重商品销售？", clock, scheduler};

    void Wait(int ms)
    {
        // The clock moves first, so a timer that fires during the scheduler's advance already sees
        // the new time.
        clock.Advance(ms);
        scheduler.Advance(milliseconds(ms));
    }
    // No time passes between the characters, which makes them one burst, as from a scanner.
    void Type(const std::string &keys)
    {
        for (char ch : keys)
            model.Key(sale::TScannerSafeConfirmModel::TKey::Character, ch);
    }
    void Enter() { model.Key(sale::TScannerSafeConfirmModel::TKey::Enter); }
};

// At 400 ms both the key and the button are ignored. A further 100 ms makes exactly 500, and that
// is already enough.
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
    // A semicolon counts as a scanner character and starts the wait afresh. Without it the next
    // Enter would come 250 ms after the digits and be taken as an answer.
    Type(";");
    Wait(150);
    Enter();
    EXPECT_FALSE(model.Answer().has_value()) << "150 ms exactly is still the burst";
    // This Enter comes 350 ms after the semicolon, well outside the burst.
    Wait(200);
    Enter();
    EXPECT_EQ(model.Answer(), std::optional<bool>(true));
}

// The Enter follows the two keys with no delay. Had either of them counted as scanner input, it
// would have been refused.
TEST_F(ScannerSafeConfirmTest, OtherKeysDoNotFillTheBufferAndEscOrF12AnswerNo)
{
    model.Show();
    Wait(600);
    model.Key(sale::TScannerSafeConfirmModel::TKey::Character, '*');
    model.Key(sale::TScannerSafeConfirmModel::TKey::Other);
    Enter();
    EXPECT_EQ(model.Answer(), std::optional<bool>(true)) << "'*' is not a scanner character";

    for (const auto key : {sale::TScannerSafeConfirmModel::TKey::Escape, sale::TScannerSafeConfirmModel::TKey::F12}) {
        // Each key gets its own box, because one box takes one answer. The empty question also
        // shows that a default text stands in for it.
        sale::TScannerSafeConfirmModel box("", clock, scheduler);
        EXPECT_EQ(box.Text(), "系统提示！");
        // There is no wait after Show: the half-second delay holds back a yes, while a no is taken
        // at once.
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
    // The dialog works on the fixture's model, so Wait moves its timing while Qt delivers the
    // keys.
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
    // The first whole millisecond beyond the 150 that still belong to the burst.
    Wait(151);
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(sale::TScannerSafeConfirmModel::FontSize(1100), sale::TScannerSafeConfirmModel::kDesignFontSize);
}

// Four branches in four regions, one each, so a filtered result shows directly which regions were
// taken in. A parent number of 0 marks a top region. The list points into records, which owns the
// branches, so the pointers are good only while this object lives.
struct BranchesAndRegions
{
    model::TBranchRegionArray regions;
    std::vector<std::unique_ptr<model::TBranch>> records;
    std::vector<const model::TBranch *> list;

    BranchesAndRegions()
    {
        // 1 华东 > 2 上海 > 3 浦东; 4 华北 on its own
        const std::pair<int, int> tree[] = {{1, 0}, {2, 1}, {3, 2}, {4, 0}};
        const char *names[] = {"华东", "上海", "浦东", "华北"};
        for (int i = 0; i < 4; ++i) {
            model::TBranchRegion *region = regions.Add();
            region->BranchRegionNum = tree[i].first;
            region->ParentRegionNum = tree[i].second;
            region->BranchRegionName = names[i];
        }
        // Branch and region share a number in each row, and the list index is one less, so list[2]
        // used by the tests below is PD03.
        Add(1, "HD01", "华东总店", 1, "李四");
        Add(2, "SH02", "上海店", 2, "王五");
        Add(3, "PD03", "浦东店", 3, "张华");
        Add(4, "HB04", "北京店", 4, "赵六");
    }
    void Add(int num, const std::string &code, const std::string &name, int region, const std::string &linkMan)
    {
        auto branch = std::make_unique<model::TBranch>();
        branch->BranchNum = num;
        branch->BranchCode = code;
        branch->BranchName = name;
        branch->BranchRegionNum = region;
        branch->BranchLinkMan = linkMan;
        list.push_back(branch.get());
        records.push_back(std::move(branch));
    }
};

// Reduces rows to their branch numbers, keeping the order, so that one comparison checks both
// content and sequence.
std::vector<int> Nums(const std::vector<const model::TBranch *> &rows)
{
    std::vector<int> nums;
    for (const model::TBranch *b : rows)
        nums.push_back(b->BranchNum);
    return nums;
}

TEST(BranchChoiceTest, AParentRegionKeepsTheBranchesOfEverySubRegion)
{
    BranchesAndRegions data;
    testsupport::ScriptedPrompt prompt;
    sale::TBranchChoiceModel model(prompt, data.list, &data.regions);
    // Position 0 is a blank entry that stands for no region filter; the regions follow in the
    // order they were added. SetGroup takes this position.
    EXPECT_EQ(model.GroupNames(), (std::vector<std::string>{"", "华东", "上海", "浦东", "华北"}));
    EXPECT_EQ(Nums(model.Rows()), (std::vector<int>{1, 2, 3, 4}));
    model.SetGroup(1);
    EXPECT_EQ(Nums(model.Rows()), (std::vector<int>{1, 2, 3})) << "every depth below 华东";
    // Filtering goes down the tree only: choosing the middle region keeps its child but not its
    // parent's branch.
    model.SetGroup(2);
    EXPECT_EQ(Nums(model.Rows()), (std::vector<int>{2, 3}));
    model.SetGroup(0);
    EXPECT_EQ(model.Rows().size(), 4u);
}

TEST(BranchChoiceTest, TheFiveSearchRules)
{
    BranchesAndRegions data;
    testsupport::ScriptedPrompt prompt;
    sale::TBranchChoiceModel model(prompt, data.list, &data.regions);
    struct Case
    {
        const char *text;
        std::vector<int> nums;
    };
    const Case cases[] = {
        {"sh", {2}},      // the code, upper-cased (and the name's initials "SHD")
        {"浦东", {3}},    // the name
        {"bjd", {4}},     // the name's pinyin initials
        {"王五", {2}},    // the link man
        {"zh", {3}},      // the link man's initials "ZH"
        {"xyz", {}},
    };
    for (const Case &c : cases) {
        // A new text replaces the previous one instead of narrowing its result; otherwise the
        // second case would search among the rows left by the first and find nothing.
        model.SetSearch(c.text);
        EXPECT_EQ(Nums(model.Rows()), c.nums) << c.text;
    }
    // The last case left no rows, so Ok has nothing to return and asks for a branch instead.
    prompt.Expect(PromptKind::SystemBox, "请选择分店！").WithCaption("提示");
    EXPECT_FALSE(model.Ok().has_value());
    prompt.Expect(PromptKind::InputText, "请输入门店代码、名称：").Answer("PD");
    model.TapSearch();
    // Ok returns an optional pointer; value_or turns a missing answer into null, so the check
    // fails cleanly instead of reading an empty optional.
    ASSERT_EQ(model.Ok().value_or(nullptr), data.list[2]);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST(PosItemChoiceTest, TheFilterOnCodeOrUpperCasedPinyinAndTheTypeNames)
{
    std::vector<std::unique_ptr<model::TPosItem>> records;
    std::vector<const model::TPosItem *> items;
    auto add = [&](const std::string &code, const std::string &pinyin, int type) {
        auto item = std::make_unique<model::TPosItem>();
        item->ItemCode = code;
        item->StoreItemPinyin = pinyin;
        item->ItemType = type;
        items.push_back(item.get());
        records.push_back(std::move(item));
    };
    add("ab01", "PG", 1);
    add("AB02", "XJ", 4);
    add("CD03", "ABC", 6);
    testsupport::ScriptedPrompt prompt;
    sale::TPosItemChoiceModel model(prompt, items);
    EXPECT_EQ(model.Rows().size(), 3u);
    // The filter is trimmed, then compared as typed with the code and in upper case with the
    // pinyin. \"ab\" is in the code ab01, and \"AB\" is in the pinyin ABC of CD03.
    model.SetFilter(" ab ");
    ASSERT_EQ(model.Rows().size(), 2u);
    EXPECT_EQ(model.Rows()[0]->ItemCode, "ab01");
    EXPECT_EQ(model.Rows()[1]->ItemCode, "CD03") << "AB02 holds the filter only in upper case";
    EXPECT_EQ(sale::TPosItemChoiceModel::Cells(*model.Rows()[1])[3], "制单组合");

    // The typed text is not in any code, but in upper case it is the pinyin of AB02, which becomes
    // the only row and so the one Ok returns.
    prompt.Expect(PromptKind::InputText, "请输入商品代码、速记码过滤：").Answer("xj");
    model.TapFilterButton();
    ASSERT_NE(model.Ok(), nullptr);
    EXPECT_EQ(model.Ok()->ItemCode, "AB02");
    model.SetFilter("none");
    // With no row left the item chooser gives plain null, and no prompt is queued for it, unlike
    // the branch chooser.
    EXPECT_EQ(model.Ok(), nullptr);

    // Types 1 to 10 have names of their own, except that 0 and 12, outside that range, fall back
    // to the name of type 1.
    const std::pair<int, const char *> names[] = {{1, "标准"},     {2, "含多特性"},   {3, "标识码"},
                                                  {4, "组合商品"}, {5, "非库存商品"}, {6, "制单组合"},
                                                  {7, "制单拆分"}, {8, "自定义组合"}, {9, "成分商品"},
                                                  {10, "分级商品"}, {0, "标准"},      {12, "标准"}};
    for (const auto &[type, name] : names)
        EXPECT_EQ(sale::GetItemTypeName(type), name) << type;
}

TEST(BranchChoiceTest, TheShownChooserTakesTheFilteredRowAndOffersNothingWithoutBranches)
{
    uitest::EnsureApp();
    BranchesAndRegions data;
    testsupport::ScriptedPrompt prompt;
    // No timer is queued for this call, so it must return without opening a dialog; a modal one
    // would wait with nobody to answer it.
    EXPECT_EQ(sale::SelectBranch(prompt, {}, &data.regions), nullptr);
    QTimer::singleShot(0, [] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto *box = dialog->findChild<QLineEdit *>();
        ASSERT_NE(box, nullptr);
        QTest::keyClicks(box, "zh");
        // The confirm button is found by its caption, so a changed caption would leave it
        // unclicked and the result null.
        for (QPushButton *button : dialog->findChildren<QPushButton *>())
            if (button->text() == QString::fromUtf8("确定(F2)"))
                button->click();
        if (dialog->isVisible())
            dialog->close(); // never leave the test waiting on the dialog
    });
    // The typed initials match only the link man of the third branch, and confirming takes that
    // single row without a row being clicked.
    EXPECT_EQ(sale::SelectBranch(prompt, data.list, &data.regions), data.list[2]);
    EXPECT_TRUE(prompt.Shown().empty());
}

} // namespace
