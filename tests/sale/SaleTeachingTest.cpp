// Teaching the camera from the sale screen: "上新采集" on a weighed line opens the shell's
// teaching form over the simulated vision engine, and five captures and a submit close it with
// OK. The form runs modally offscreen; the test presses its buttons and moves the scheduler of
// the engine's pauses.
#include "SaleRecognitionFixture.h"

#include "UiTestApp.h"
#include "shell/wiring/AiTeachingWiring.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace sale::testing {
namespace {

class SaleTeaching : public SaleRecognitionTest
{
protected:
    SaleTeaching()
    {
        WeighedItem(100, 14.5).ItemCode = "A100";
        PutCatalogue();
        loaded = libraries->LoadWmAceKG();
    }
    void SetUp() override { ASSERT_TRUE(loaded); }

    //! Presses "拍照" (moving the engine's pauses on) until "提交" can be pressed, then presses it.
    void CaptureUntilSubmit()
    {
        auto *timer = new QTimer(qApp);
        auto ticks = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, ticks] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (dialog == nullptr)
                return;
            if (++*ticks > 200) {
                ADD_FAILURE() << "the teaching form never offered its submit";
                timer->deleteLater();
                dialog->done(QDialog::Rejected);
                return;
            }
            auto *save = dialog->findChild<QPushButton *>("btnSave");
            auto *capture = dialog->findChild<QPushButton *>("btnSxcj");
            if (save == nullptr || capture == nullptr)
                return;
            if (save->isEnabled()) {
                timer->deleteLater();
                save->click();
                return;
            }
            if (capture->isEnabled())
                capture->click();
            scheduler.Advance(std::chrono::milliseconds(60));
            scheduler.Advance(std::chrono::milliseconds(60));
        });
        timer->start(5);
    }

    bool loaded = false;
    testsupport::ManualScheduler scheduler;
};

TEST_F(SaleTeaching, TheNewItemButtonOnAWeighedLineOpensTheFormAndFiveCapturesSubmit)
{
    uitest::EnsureApp();
    Use(kAiPellow, "AI上新模式");
    params::Recognition().SetAiEngineGeneration(2);
    shell::TAiTeachingDevices teaching;
    teaching.Libraries = libraries.get();
    teaching.Form.Prompt = &prompt;
    teaching.Form.Scheduler = &scheduler;
    teaching.Form.ProgramDir = dir.Path();
    teaching.Form.TenantCode = "4020";
    const auto form = shell::MakeAiItemCaptureForm(teaching);
    std::vector<bool> answers;
    env.ShowAiItemCaptureForm = [&](const model::TPosItem &item, const std::string &type) {
        answers.push_back(form(item, type));
    };
    devices::recognition::ScriptWmAceCaptures(*wmAce, "100", "S-", dir.Path(),
                                              testsupport::InSource("tests/data/devices_recognition/candidate.jpg"));
    LogIn({"AI上新"});
    Enter(100, 0.5);
    prompt.Expect(testsupport::PromptKind::Confirm).Answer(false);
    prompt.ExpectMessage("提交成功！");
    CaptureUntilSubmit();
    Ai().actNewAiItemExecute();
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(CallsOf("UploadSingleData").size(), 5u);
    for (const std::string &text : prompt.Texts(testsupport::PromptKind::Message))
        EXPECT_EQ(text.find("接口尚未实现"), std::string::npos) << text;
}

} // namespace
} // namespace sale::testing
