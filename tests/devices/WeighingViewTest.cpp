// The two weighing dialogs on real widgets, offscreen: what the models show reaches the widgets,
// the buttons and keys reach the models, the close rule holds for Cancel, Esc and the close box,
// and the till's weighing entry shows the dialogs modally over a scale on a pseudo-terminal and
// over the simulated scale library. Every catalogue picture renders its Chinese texts.
#include "../ui/UiTestApp.h"
#include "SimulatedScaleLibrary.h"
#include "config/PosConfig.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "devices/weighing/CalcWeightModel.h"
#include "devices/weighing/ComCalcWeightModel.h"
#include "devices/weighing/QtWeighingDialogs.h"
#include "devices/weighing/ReadScaleWeight.h"
#include "devices/weighing/TFrmCalcWeight.h"
#include "devices/weighing/TFrmComCalcWeight.h"
#include "devices/weighing/WeighingCatalog.h"
#include "devices/weighing/WeighingTexts.h"
#include "support/DeviceFakes.h"
#include "support/PtyPair.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"
#include "ui/ScreenRender.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace devices {
namespace {

using namespace std::chrono_literals;
namespace texts = weighing_texts;

//! A stable VIVA reading of `weight` (five characters, "01250" for 1.250 kg).
std::string VivaReading(const std::string &weight)
{
    return std::string(4, 'x') + "00" + weight + std::string(14, '0') + "\x03";
}

QString Text(QWidget &view, const char *name)
{
    auto *label = view.findChild<QLabel *>(name);
    return label != nullptr ? label->text() : QStringLiteral("<no %1>").arg(name);
}

//! The colour a lamp or indicator shows, read from its picture.
QColor Shown(QWidget &view, const char *name)
{
    auto *widget = view.findChild<QWidget *>(name);
    if (widget == nullptr)
        return {};
    return widget->grab().toImage().pixelColor(1, 1);
}

void Click(QWidget &view, const char *button)
{
    auto *b = view.findChild<QPushButton *>(button);
    ASSERT_NE(b, nullptr) << button;
    b->click();
}

class WeighingViewTest : public ::testing::Test
{
protected:
    void SetUp() override { uitest::EnsureApp(); }

    TComCalcWeightDevices Devices()
    {
        return {comm1, ui, scheduler, prompt, beeper, sleeper};
    }
    TWeighingRules Rules()
    {
        TWeighingRules rules;
        rules.HasPrivilege = [this](const std::string &, const std::string &) { return mayDelete; };
        return rules;
    }
    config::TSCalc Scale(const char *model)
    {
        config::TSCalc scale;
        scale.CalcType = model;
        scale.Port = "COM3";
        return scale;
    }
    void Receive(TComCalcWeightModel &model, const std::string &bytes, const std::string &weight)
    {
        pty.FarWrite(bytes);
        EXPECT_TRUE(ui.RunUntil([&] { return model.WeightText == weight; }, 2000ms))
            << "shown: " << model.WeightText;
    }

    testsupport::PtyPair pty;
    TComm1Port comm1{platform::PortMap({{"COM3", pty.Near().string()}})};
    testsupport::QueueDispatcher ui;
    testsupport::ManualScheduler scheduler;
    testsupport::ScriptedPrompt prompt;
    testsupport::RecordingBeeper beeper;
    testsupport::RecordingSleeper sleeper;
    bool mayDelete = true;
};

TEST_F(WeighingViewTest, TheSerialDialogShowsTheReadingAndTakesItWithOk)
{
    ASSERT_TRUE(pty.Ok());
    TComCalcWeightModel model(Devices(), Scale("VIVA"), Rules());
    model.Price = 12.8;
    int changes = 0;
    model.Changed = [&changes] { ++changes; };
    TFrmComCalcWeight view(model, ui::DialogContext{});
    model.Show();
    EXPECT_EQ(view.windowTitle().toStdString(), texts::kComCaption);
    EXPECT_EQ(Text(view, "lblPrice"), "12.80");
    EXPECT_EQ(Text(view, "lblWeight"), "0.000");
    EXPECT_EQ(Shown(view, "sharpStable"), QColor(Qt::yellow));
    for (const char *caption : {texts::kPriceCaption, texts::kWeightCaption, texts::kMoneyCaption,
                                texts::kStableLamp, texts::kNetLamp, texts::kZeroLamp}) {
        bool found = false;
        for (QLabel *label : view.findChildren<QLabel *>())
            found = found || label->text().toStdString() == caption;
        EXPECT_TRUE(found) << caption;
    }

    view.show();
    Receive(model, VivaReading("01250"), "1.250");
    EXPECT_EQ(Text(view, "lblWeight"), "1.250");
    EXPECT_EQ(Text(view, "lblMoney"), "16.00");
    EXPECT_EQ(Shown(view, "sharpStable"), QColor(Qt::red));
    EXPECT_GT(changes, 0) << "the model's own listener still hears its changes";

    // Tare reaches the scale; then F2 takes the reading and closes the dialog.
    pty.FarReadFor(100ms);
    Click(view, "btnUdeTare");
    EXPECT_EQ(pty.FarRead(5), "\x04\x02\x31\x32\x03");
    QTest::keyClick(&view, Qt::Key_F2);
    EXPECT_EQ(view.result(), QDialog::Accepted);
    EXPECT_FALSE(view.isVisible());
    EXPECT_DOUBLE_EQ(model.Weight, 1.25);
    EXPECT_EQ(model.Result, DialogResult::Ok);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(WeighingViewTest, CancelEscAndTheCloseBoxNeedTheDeleteRightWhenAsked)
{
    ASSERT_TRUE(pty.Ok());
    TComCalcWeightModel model(Devices(), Scale("DIGI_SM"), Rules());
    model.CancelNeedsDeleteRight = true;
    TFrmComCalcWeight view(model, ui::DialogContext{});
    view.show();
    mayDelete = false;
    const std::string refused = "当前用户没有[POS销售-删除]权限， 请和管理员联系！";
    prompt.ExpectMessage(refused);
    Click(view, "btnCancel");
    prompt.ExpectMessage(refused);
    QTest::keyClick(&view, Qt::Key_Escape);
    prompt.ExpectMessage(refused);
    view.close();
    EXPECT_TRUE(view.isVisible()) << "refused three times, the dialog stays";
    EXPECT_TRUE(prompt.AllAnswered());

    // The model's own refusal (zero on a scale that cannot) goes through the same prompt.
    prompt.ExpectMessage("当前设备不支持，请在电子秤上操作【置零】！");
    Click(view, "btnZero");

    mayDelete = true;
    QTest::keyClick(&view, Qt::Key_F12);
    EXPECT_FALSE(view.isVisible());
    EXPECT_EQ(view.result(), QDialog::Rejected);
    EXPECT_EQ(model.Result, DialogResult::Cancel);
    EXPECT_TRUE(prompt.AllAnswered());
}

class LowScaleViewTest : public WeighingViewTest, protected SimulatedScaleLibrary
{
protected:
    void Post(int message, const std::string &chars) { PostFromLibrary(ui, message, chars); }
};

TEST_F(LowScaleViewTest, TheLibraryDialogShowsMessagesIndicatorsAndForwardsItsKeys)
{
    TCalcWeightModel model({libs.LowScalePlette(), ui, scheduler, prompt, sleeper}, "COM1");
    model.Price = 10;
    TFrmCalcWeight view(model, ui::DialogContext{});
    view.show();
    EXPECT_EQ(view.windowTitle().toStdString(), texts::kLowCaption);
    EXPECT_EQ(Text(view, "LEDDisplay"), "0.00");
    EXPECT_FALSE(view.findChild<QLabel *>("WTLabel")->isVisible()) << "Kg hidden at first";
    EXPECT_FALSE(view.findChild<QFrame *>("Image3")->isVisible());
    const QColor off = Shown(view, "Label3");

    Post(kScaleWeight, " 01.500kg");
    EXPECT_EQ(Text(view, "LEDDisplay"), "  1.500");
    EXPECT_EQ(Text(view, "LEDMoney"), "15.00");
    EXPECT_TRUE(view.findChild<QLabel *>("WTLabel")->isVisible());
    EXPECT_TRUE(view.findChild<QFrame *>("Image3")->isVisible());
    Post(kScaleIndicator, "1");
    EXPECT_EQ(Shown(view, "Label3"), QColor(Qt::green));
    Post(kScaleIndicator, "2");
    EXPECT_EQ(Shown(view, "Label3"), off);
    Post(kScaleIndicator, "3");
    EXPECT_EQ(Shown(view, "Label4"), QColor(Qt::green));
    Post(kScaleStatus, "稳定");
    EXPECT_EQ(Text(view, "Label5"), "稳定");

    struct KeyCase
    {
        Qt::Key key;
        const char *entry;
    };
    for (const KeyCase &c : {KeyCase{Qt::Key_F1, "openport"}, KeyCase{Qt::Key_F3, "uFunction"},
                             KeyCase{Qt::Key_F5, "uCleart"}}) {
        QTest::keyClick(&view, c.key);
        EXPECT_EQ(sim->Calls().back().entry, c.entry);
    }
    Click(view, "btnUdeTare");
    EXPECT_EQ(sim->Calls().back().entry, "udeTare");
    Click(view, "btnZero");
    EXPECT_EQ(sim->Calls().back().entry, "uCleart");

    // Two silent ticks empty the display; OK is then refused and the dialog stays.
    scheduler.Advance(1400ms);
    EXPECT_EQ(Text(view, "LEDDisplay"), "");
    prompt.ExpectMessage("请称重！");
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_TRUE(view.isVisible());
    Post(kScaleWeight, " 02.000kg");
    Click(view, "btnOk");
    EXPECT_EQ(view.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(model.Weight, 2);
    EXPECT_TRUE(prompt.AllAnswered());
}

// --- The till's weighing entry over the Qt dialogs ---------------------------------------------

//! Runs `step` on the dialog that is up, every 20 ms, until it answers true; a dialog still up
//! after five seconds is closed so that a fault fails the test instead of hanging it.
void WhileModal(std::function<bool(QDialog &)> step)
{
    auto *timer = new QTimer(qApp);
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, started, step = std::move(step)] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        if (started->elapsed() > 5000) {
            ADD_FAILURE() << "the dialog was still up after 5 s";
            dialog->done(QDialog::Rejected);
            timer->deleteLater();
            return;
        }
        if (step(*dialog))
            timer->deleteLater();
    });
    timer->start(20);
}

class WeighingEntryTest : public LowScaleViewTest
{
protected:
    WeighingEntryTest()
    {
        auto ctx = std::make_shared<config::TDeviceSettingsContext>();
        ctx->ProgramDir = dir.Path();
        config::SetDeviceSettingsContext(ctx);
    }
    ~WeighingEntryTest() override
    {
        SetWeighingDialogs(nullptr);
        config::SetDeviceSettingsContext(nullptr);
    }
    //! The device settings name this scale (written to PosConfig.xml and read back).
    void UseScale(const char *model)
    {
        config::TRetailPosConfig settings(config::DeviceSettingsContext());
        settings.SCalc = Scale(model);
        settings.SaveAndReload();
    }

    platform::PosixProcessLauncher launcher{dir.Path()};
    TClientDataModule connector{TDeviceConnectorOptions{},
                                platform::PortMap({{"COM3", pty.Near().string()}}),
                                launcher,
                                sleeper};
    TQtWeighingDialogs dialogs{{connector, libs, beeper, sleeper}, ui::DialogContext{}, &prompt,
                               Rules()};
};

TEST_F(WeighingEntryTest, TheSerialScaleIsWeighedInTheModalDialog)
{
    ASSERT_TRUE(pty.Ok());
    double weight = 7;
    EXPECT_FALSE(ReadScaleWeight(weight, false, 12.8)) << "no dialogs set yet";
    EXPECT_DOUBLE_EQ(weight, 7);

    SetWeighingDialogs(&dialogs);
    UseScale("VIVA");
    bool sent = false;
    WhileModal([&](QDialog &dialog) {
        if (!sent) {
            sent = true;
            pty.FarWrite(VivaReading("01250"));
        }
        if (Text(dialog, "lblWeight") != "1.250")
            return false;
        QTest::keyClick(&dialog, Qt::Key_Return);
        return true;
    });
    EXPECT_TRUE(ReadScaleWeight(weight, false, 12.8));
    EXPECT_DOUBLE_EQ(weight, 1.25);
    // Before the dialog came up, the unit price went to the scale.
    EXPECT_EQ(pty.FarRead(13), std::string("\x04\x02\x30\x31\x1b" "001280" "\x1b\x03"));
    EXPECT_EQ(connector.Comm1().CommName(), "COM3") << "the port stays open for the sale";

    // Cancelled: false, and the caller's weight as it was.
    WhileModal([](QDialog &dialog) {
        QTest::keyClick(&dialog, Qt::Key_Escape);
        return true;
    });
    EXPECT_FALSE(ReadScaleWeight(weight, false, 12.8));
    EXPECT_DOUBLE_EQ(weight, 1.25);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(WeighingEntryTest, TheDefaultScaleFamilyIsWeighedThroughItsLibrary)
{
    SetWeighingDialogs(&dialogs);
    UseScale("DS1X");
    bool posted = false;
    WhileModal([&](QDialog &dialog) {
        if (!posted) {
            posted = true;
            // The library posts from its own thread; the dialog's event loop hands it over.
            sim->DeliverAsync("SetRecvHandle", kScaleWeight, " 03.250kg");
        }
        if (Text(dialog, "LEDDisplay") != "  3.250")
            return false;
        Click(dialog, "btnOk");
        return true;
    });
    double weight = 0;
    EXPECT_TRUE(ReadScaleWeight(weight, true, 10));
    sim->JoinDeliveries();
    EXPECT_DOUBLE_EQ(weight, 3.25);
    EXPECT_EQ(sim->Calls()[1],
              (VendorCall{"openport", {std::string("COM3"), std::int64_t{9600}}}))
        << "the port opened once the dialog was shown";
}

// --- The catalogue pictures --------------------------------------------------------------------

class WeighingScreenshotTest : public ::testing::TestWithParam<std::string>
{
protected:
    void SetUp() override { uitest::EnsureApp(); }
};

TEST_P(WeighingScreenshotTest, RendersVisibleChineseText)
{
    ASSERT_TRUE(QFontDatabase::families().contains(ui::kCjkFontFamily))
        << "the CJK font fonts-wqy-microhei is not installed";
    const ui::CatalogEntry *entry = nullptr;
    for (const ui::CatalogEntry &e : WeighingCatalog())
        if (e.name == GetParam())
            entry = &e;
    ASSERT_NE(entry, nullptr);
    ui::DialogContext context;
    context.screenWidth = 1280;
    auto widget = entry->make(context);
    uitest::ExpectPicture(*widget, QString::fromStdString(testsupport::InBuild(SCREENSHOT_DIR)), GetParam());
}

std::vector<std::string> CatalogNames()
{
    std::vector<std::string> names;
    for (const ui::CatalogEntry &entry : WeighingCatalog())
        names.push_back(entry.name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(Weighing,
                         WeighingScreenshotTest,
                         ::testing::ValuesIn(CatalogNames()),
                         [](const auto &row) {
                             std::string name = row.param;
                             for (char &c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

} // namespace
} // namespace devices
