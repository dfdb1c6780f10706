// The two choice dialogs: columns by record count, the default preselected, OK without a
// choice refused, keys, and visible text.
#include "ReportTestSupport.h"
#include "UiTestApp.h"
#include "reports/templates/ChooseReportDialog.h"
#include "ui/ScreenRender.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QKeyEvent>
#include <QRadioButton>
#include <QTest>

#include <set>

namespace {

using testsupport::PromptKind;

// The tests put numbered records into a choice model, lay a dialog over it and read the choice
// back from the model. The model keeps the selected index and the column count, while the dialog
// draws radio buttons named by zero-based index and turns F2 into accept and F12 into cancel. A
// result exists once a selection has been accepted; otherwise it is null. The result points into
// the record array, so the records must outlive the model, and the model its dialog.
std::unique_ptr<model::TReportArray> Records(int count, int defaultIndex = -1)
{
    std::vector<reporttest::RecordSpec> specs;
    for (int i = 0; i < count; ++i)
        specs.push_back({"小票格式" + std::to_string(i + 1), i == defaultIndex});
    return reporttest::MakeRecords(specs);
}

//! The columns the radio buttons were laid out in, counted by their left edges.
int LaidOutColumns(reports::TFrmChooseReport &dialog)
{
    dialog.show();
    // Buttons get their final places when the layout runs, so pending events are handled before
    // positions are read.
    QCoreApplication::processEvents();
    std::set<int> lefts;
    // Positions are mapped to the dialog because a button's own x counts from its direct parent.
    // Buttons in one column share a left edge, and the set keeps it once.
    for (QRadioButton *button : dialog.findChildren<QRadioButton *>())
        lefts.insert(button->mapTo(&dialog, QPoint(0, 0)).x());
    dialog.hide();
    return static_cast<int>(lefts.size());
}

class ChooseReportTest : public ::testing::Test
{
protected:
    // Qt needs an application object before the first widget is built.
    void SetUp() override { uitest::EnsureApp(); }
    ui::DialogContext context;
    testsupport::ScriptedPrompt prompt;
};

TEST_F(ChooseReportTest, ColumnsFollowTheRecordCount)
{
    struct Case
    {
        int records;
        bool bar;
        int columns;
    };
    // A column of the plain dialog takes 15 records, so the 16th opens a second. With the bar it
    // takes 13, rounded up: 26 / 13 gives 2 and 27 gives 3.
    const Case cases[] = {{15, false, 1},
                          {16, false, 2},
                          {13, true, 1},
                          {14, true, 2},
                          {26, true, 2},
                          {27, true, 3},
                          {39, true, 3},
                          {40, true, 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.records) + (c.bar ? " bar" : ""));
        const auto records = Records(c.records);
        std::unique_ptr<reports::ChooseReportModel> model =
            c.bar ? std::make_unique<reports::ChooseBarReportModel>(*records)
                  : std::make_unique<reports::ChooseReportModel>(*records);
        EXPECT_EQ(model->Columns(), c.columns);
        reports::TFrmChooseReport dialog(context, *model, prompt, c.bar);
        EXPECT_EQ(dialog.ListColumns(), c.columns);
        // The model and the dialog can agree on a number while the layout does otherwise, so the
        // drawn columns are counted too.
        EXPECT_EQ(LaidOutColumns(dialog), c.columns);
        EXPECT_EQ(dialog.objectName(), c.bar ? "TFrmChooseBarReport" : "TFrmChooseReport");
    }
}

TEST_F(ChooseReportTest, DefaultIsPreselectedAndOkWithoutAChoiceIsRefused)
{
    const auto records = Records(3, 1);
    reports::ChooseReportModel preset(*records);
    EXPECT_EQ(preset.Selected(), 1);
    {
        reports::TFrmChooseReport dialog(context, preset, prompt, false);
        EXPECT_TRUE(dialog.findChild<QRadioButton *>("rbReport1")->isChecked());
        EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_F2);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        ASSERT_NE(preset.Result(), nullptr);
        // Index 1 is the second record, and the names count from 1.
        EXPECT_EQ(preset.Result()->ReportName, "小票格式2");
    }

    const auto none = Records(3);
    reports::ChooseReportModel model(*none);
    EXPECT_EQ(model.Selected(), -1);
    reports::TFrmChooseReport dialog(context, model, prompt, false);
    dialog.show();
    // The message must be scripted before the key press, because the dialog asks for it while
    // handling the key.
    prompt.Expect(PromptKind::SystemBox, "请选择打印报表！").WithCaption("提示");
    QTest::keyClick(&dialog, Qt::Key_F2);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_TRUE(dialog.isVisible()); // the dialog stays
    EXPECT_EQ(model.Result(), nullptr);
    dialog.findChild<QRadioButton *>("rbReport2")->click();
    EXPECT_EQ(model.Selected(), 2);
    dialog.Choose();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The very record of the array is returned, not a copy.
    EXPECT_EQ(model.Result(), none->GetItems(2));
}

TEST_F(ChooseReportTest, CancelAnswersNothingAndTheTextsAreVisible)
{
    // The first record is preselected, so the null result at the end comes from cancelling and not
    // from a missing choice.
    const auto records = Records(16, 0);
    reports::ChooseReportModel model(*records);
    reports::TFrmChooseReport dialog(context, model, prompt, false);
    const QString folder = QString::fromStdString(testsupport::InBuild(SCREENSHOT_DIR));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(ui::SavePng(dialog, QDir(folder).filePath("TFrmChooseReport.png")));
    int chinese = 0;
    const QStringList problems = ui::CheckVisibleText(dialog, &chinese);
    EXPECT_TRUE(problems.isEmpty()) << problems.join("\n").toStdString();
    // The sixteen record names alone would give 16, so other Chinese texts must be visible as
    // well.
    EXPECT_GT(chinese, 16);
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_F12);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(model.Result(), nullptr);
    EXPECT_TRUE(prompt.Shown().empty());
}

} // namespace
