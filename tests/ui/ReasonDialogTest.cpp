// The reason dialog: the model's OK rules over a table, and the real dialog offscreen with the
// "..." chooser answered by the scripted prompt.
#include "UiTestApp.h"
#include "support/ScriptedPrompt.h"
#include "ui/ReasonDialogModel.h"
#include "ui/TFrmReasonDialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QPushButton>

#include <optional>
#include <string>
#include <vector>

namespace {

using testsupport::PromptKind;

// The refusal text is built from the title given to the model, and a refused answer carries no
// reason, so each case checks both halves of the answer.
TEST(ReasonDialogModelTest, OkRefusesWithoutAChoiceAndTrimsTheChosenName)
{
    struct Case
    {
        std::vector<std::string> names;
        std::optional<std::size_t> pick;
        std::optional<std::string> reason;
        std::string refusal;
    };
    // A pick counts only when it indexes an existing name: 0 on an empty list and 5 on a list of
    // one are refused just like no pick. Index 1 of the second list gives " 遗失 ", which comes out
    // as "遗失".
    const std::vector<Case> cases = {
        {{}, std::nullopt, std::nullopt, "请选择前台退卡原因"},
        {{}, 0, std::nullopt, "请选择前台退卡原因"}, // nothing to pick from
        {{"损坏", "遗失"}, std::nullopt, std::nullopt, "请选择前台退卡原因"},
        {{"损坏", " 遗失 "}, 1, "遗失", ""},
        {{" 损坏 "}, 0, "损坏", ""},
        {{"损坏"}, 5, std::nullopt, "请选择前台退卡原因"},
    };
    for (const Case &c : cases) {
        ui::ReasonDialogModel model("前台退卡原因", c.names);
        model.Select(c.pick);
        const auto answer = model.Ok();
        EXPECT_EQ(answer.Reason, c.reason);
        EXPECT_EQ(answer.Refusal, c.refusal);
    }
    // The larger font starts strictly above 1100: a width of 1100 keeps the given 10, 1101 gives
    // 14.
    EXPECT_EQ(ui::ReasonDialogModel::PanelFontSize(1100, 10), 10);
    EXPECT_EQ(ui::ReasonDialogModel::PanelFontSize(1101, 10), 14);
}

class ReasonDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        uitest::EnsureApp();
        // 1280 lies above the 1100 limit, which is why the panel font is expected to be 14 below.
        context.screenWidth = 1280;
        context.showMessage = [this](const std::string &text) { shown.push_back(text); };
    }

    ui::DialogContext context;
    std::vector<std::string> shown;
    testsupport::ScriptedPrompt prompt;
};

TEST_F(ReasonDialogTest, OffersTheNamesUnchosenAndPicksThroughTheChooser)
{
    ui::TFrmReasonDialog dialog("前台赠送原因", {"老客户", " 损坏 "}, context, &prompt);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("提示窗体"));
    EXPECT_EQ(dialog.findChild<QLabel *>("lblReason")->text(), QStringLiteral("前台赠送原因"));
    EXPECT_EQ(dialog.findChild<QWidget *>("pnlReason")->font().pointSize(), 14);
    ASSERT_EQ(dialog.Combo()->count(), 2);
    EXPECT_EQ(dialog.Combo()->currentIndex(), -1);

    // With index -1, OK must show the refusal and leave the dialog without a choice.
    dialog.PressOk();
    EXPECT_EQ(shown, std::vector<std::string>{"请选择前台赠送原因"});
    EXPECT_FALSE(dialog.Chosen());

    // The answer has to be scripted before the click, because the prompt fails the test on a
    // question it does not expect. Index 1 is zero-based, so the second name is picked and comes
    // back trimmed.
    prompt.Expect(PromptKind::SelectCombo).AnswerIndex(1);
    dialog.findChild<QPushButton *>("btnSelect")->click();
    EXPECT_EQ(dialog.Combo()->currentIndex(), 1);
    dialog.findChild<QPushButton *>("btnOK")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Chosen(), std::optional<std::string>("损坏"));
}

TEST_F(ReasonDialogTest, ACancelledChooserKeepsTheChoiceAndCloseCancels)
{
    ui::TFrmReasonDialog dialog("前台退卡原因", {"损坏"}, context, &prompt);
    // The combo starts at -1, so a cancelled chooser must leave it there instead of falling back
    // to the first name.
    prompt.Expect(PromptKind::SelectCombo).Cancel();
    dialog.PressSelect();
    EXPECT_EQ(dialog.Combo()->currentIndex(), -1);
    dialog.findChild<QPushButton *>("btnClose")->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.Chosen());
}

} // namespace
