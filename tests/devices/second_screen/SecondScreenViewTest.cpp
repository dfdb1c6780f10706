// The customer screen's window on real widgets, offscreen on two monitors: its placement, the
// tip line, the hide key and the double clicks, and the pictures of the empty, selling,
// payment and paid views at 1024 x 768 and 1920 x 1080.
#include "../../ui/UiTestApp.h"
#include "SecondScreenFixture.h"
#include "core/Exception.h"
#include "devices/second_screen/views/CustomerScreen.h"
#include "devices/second_screen/views/TFrmShowScreen.h"
#include "devices/second_screen/views/VideoPlayers.h"
#include "model/promotions.h"
#include "core/AtomicFile.h"
#include "support/ReportingChild.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>

#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace secondscreentest {
namespace {

using namespace devices::second_screen;

// Drives the customer screen through its settings and its model, then reads the real widgets back
// and compares pictures of them. A test first applies the pole display settings and only then
// builds a window, mostly through View, which holds one window at a time over the fixture's model.
// Calls on the model such as ShowOrder, ShowCard and ShowPayPrompt change what that window shows.
// The last two tests build a whole TCustomerScreen from its parts instead, and the very last runs
// this program again as a child process that finds no video plugins.
class SecondScreenViewTest : public SecondScreenTest
{
protected:
    void SetUp() override
    {
        SecondScreenTest::SetUp();
        Picture("ad.jpg", "JPEG", QColor(30, 120, 200));
    }
    // The returned reference lasts only until the next call of View or TearDown, because both
    // destroy the window behind it.
    TFrmShowScreen &View()
    {
        view.reset(); // the window goes before the model it shows
        // The old window has to be gone before this line: an assignment destroys its old object
        // last, so Model() and the new constructor would otherwise run while the old window was
        // still alive.
        view = std::make_unique<TFrmShowScreen>(Model(), TFrmShowScreen::TVendor{"前台收银", "400-800-8000"});
        return *view;
    }
    // Puts a window of the given size at x 1920, y 0, where the second monitor begins. A test that
    // wants another place changes Left or Top afterwards and must call ApplySettings again.
    void Configure(int width, int height)
    {
        settings->PoleDisplay.SecondScreenFixed = false;
        settings->PoleDisplay.SecondScreenLeft = 1920;
        settings->PoleDisplay.SecondScreenTop = 0;
        settings->PoleDisplay.SecondScreenWidth = width;
        settings->PoleDisplay.SecondScreenHeight = height;
        ApplySettings();
    }
    void TearDown() override
    {
        // The window refers to the fixture's model, so it is destroyed before the base class
        // clears up.
        view.reset();
        SecondScreenTest::TearDown();
    }
    std::unique_ptr<TFrmShowScreen> view;
};

TEST_F(SecondScreenViewTest, AFixedScreenOpensMaximisedOnTheMonitorRightOfThePrimary)
{
    // The positions below make sense only with a second monitor to the right of the first, so the
    // test stops here without one.
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    settings->PoleDisplay.SecondScreenFixed = true;
    ApplySettings();
    TFrmShowScreen &v = View();
    v.ShowScreen();
    EXPECT_EQ(v.windowTitle().toStdString(), "展示");
    EXPECT_TRUE(v.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(v.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(v.screen()->name().toStdString(), "b-customer");
    // The maximised window starts where the 1920 wide primary monitor ends and takes its width
    // from the customer monitor.
    EXPECT_EQ(v.geometry().left(), 1920);
    EXPECT_EQ(v.width(), 1024);
    EXPECT_TRUE(model->Initialized());

    // The second half turns the fixed mode off through Configure and checks that the configured
    // rectangle is used instead of a maximised window.
    Configure(800, 600);
    settings->PoleDisplay.SecondScreenLeft = 100;
    settings->PoleDisplay.SecondScreenTop = 20;
    // Configure has already applied its own values, but Left and Top changed after that, so the
    // settings are applied once more before the window is built.
    ApplySettings();
    // This destroys the first window, so v must not be used from here on.
    TFrmShowScreen &placed = View();
    placed.ShowScreen();
    EXPECT_FALSE(placed.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(placed.geometry(), QRect(100, 20, 800, 600));
    EXPECT_EQ(model->Width(), 800);
    // The card strip's height goes with the window's size: 132 at 800 x 600, against the 176 that
    // the strip widget measures at 1024 x 768 in the card test below.
    EXPECT_EQ(model->CardStripHeight(), 132);
}

TEST_F(SecondScreenViewTest, TheTipLineTheHideKeyAndTheDoubleClicks)
{
    settings->PoleDisplay.ScrollingIdleMessage = "欢迎光临本店";
    settings->PoleDisplay.MessageColor = "ff0000";
    settings->PoleDisplay.MessageFixed = true;
    Configure(1024, 768);
    TFrmShowScreen &v = View();
    int hidden = 0, restored = 0;
    // The callbacks only count here. In the assembled screen they run its hide and restore
    // operations, as a later test shows.
    v.OnHide = [&] { ++hidden; };
    v.OnRestore = [&] { ++restored; };
    v.ShowScreen();
    EXPECT_EQ(v.TipLine().Text, "欢迎光临本店");
    EXPECT_FALSE(v.TipLine().Scrolling);

    QTest::keyClick(&v, Qt::Key_7, Qt::NoModifier);
    EXPECT_EQ(hidden, 0) << "tenant 4020 is not in the list";
    // The window is already open when the tenant changes, so the list is consulted at the key
    // press and not when the window is built.
    state.Book = "4090";
    QTest::keyClick(&v, Qt::Key_7, Qt::NoModifier);
    // The count is still 1 after this second key, which shows that 8 does not hide the screen even
    // for a listed tenant.
    QTest::keyClick(&v, Qt::Key_8, Qt::NoModifier);
    EXPECT_EQ(hidden, 1);

    QTest::mouseDClick(&v, Qt::LeftButton);
    EXPECT_EQ(restored, 1);
    EXPECT_NE(db.Log().find("双击主窗体恢复辅屏显示"), std::string::npos);

    settings->PoleDisplay.MessageFixed = false;
    ApplySettings();
    // Showing the same window again is enough to take over the changed settings: the tip line now
    // scrolls without a new window being built.
    v.ShowScreen();
    EXPECT_TRUE(v.TipLine().Scrolling);
    // The widget is found by its object name, so renaming it in the window gives null here and
    // ends the test.
    auto *marquee = v.findChild<QWidget *>("msTips");
    ASSERT_NE(marquee, nullptr);
    EXPECT_TRUE(marquee->isVisible());
    QTest::mouseDClick(marquee, Qt::LeftButton);
    EXPECT_EQ(restored, 2);
    // The window and the tip line log different texts. The first text has extra characters after
    // 双击 and does not contain this one, so the earlier double click cannot satisfy this check.
    EXPECT_NE(db.Log().find("双击恢复辅屏显示"), std::string::npos);
}

TEST_F(SecondScreenViewTest, PicturesOfTheFourViews)
{
    const QString folder = QString::fromStdString(testsupport::InBuild(SCREENSHOT_DIR));
    Sale().ShowDiscount = true;
    // Each size gets its own window and its own set of pictures, whose names end in the size, such
    // as second_screen_empty_1024x768.
    for (const auto &[width, height] : {std::pair{1024, 768}, std::pair{1920, 1080}}) {
        Configure(width, height);
        TFrmShowScreen &v = View();
        v.ShowScreen();
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        EXPECT_EQ(v.size(), QSize(width, height));
        // A null order stands for no sale in progress and gives the empty view.
        model->ShowOrder(nullptr, false, 0);
        uitest::ExpectPicture(v, folder, "second_screen_empty_" + size);

        // One order grows through the next three views, from lines to payments to completion, so
        // the steps have to stay in this order.
        model::TPosOrder order;
        Line(order, "红富士苹果", 12.8, 1.25, "公斤").OrderDetailStdPrice = 13.8;
        Line(order, "纯牛奶250ml", 3.5, 2).OrderDetailPolicyPromotionQuantityFlag = true;
        Line(order, "矿泉水", 2, 1);
        model->ShowOrder(&order, false, 6.4);
        // Three sold lines fill six rows, two for each: the name row comes first and the second
        // line therefore starts at row 2.
        EXPECT_EQ(v.OrderGridWidget()->rowCount(), 6);
        // The promotion flag set on the milk line puts the 【特价】 mark in front of its name. The
        // name row spans three columns, as the next check shows.
        EXPECT_EQ(v.OrderGridWidget()->item(2, 0)->text().toStdString(), "【特价】纯牛奶250ml");
        EXPECT_EQ(v.OrderGridWidget()->columnSpan(2, 0), 3);
        uitest::ExpectPicture(v, folder, "second_screen_selling_" + size);

        Payment(order, "现金", 10);
        Payment(order, "微信支付", 5);
        // The second argument switches from the selling view to the payment view for an order that
        // is not yet completed.
        model->ShowOrder(&order, true, 0);
        uitest::ExpectPicture(v, folder, "second_screen_payment_" + size);

        // The order is given its own copy of the completed state and not the one
        // PosOrderStateCompleted hands out.
        order.SetOrderState(model::CopyState(model::PosOrderStateCompleted()));
        order.OrderChange = 1.5;
        // The payment flag is false again here, so the paid view comes from the order's completed
        // state and not from the flag.
        model->ShowOrder(&order, false, 0);
        uitest::ExpectPicture(v, folder, "second_screen_paid_" + size);
        // The page index is compared with the number of the enum value, so the pages must be
        // stacked in the order TScreenPage declares them.
        EXPECT_EQ(v.Pages()->currentIndex(), static_cast<int>(TScreenPage::Image));
    }
}

TEST_F(SecondScreenViewTest, PicturesOfTheCardStripTheCodeAndCouponPagesAndThePrompt)
{
    const QString folder = QString::fromStdString(testsupport::InBuild(SCREENSHOT_DIR));
    Configure(1024, 768);
    TFrmShowScreen &v = View();
    v.ShowScreen();
    // Both hiding options are switched on before ShowCard. What they do to the card and phone
    // numbers is checked only through the picture.
    Sale().HideCenterThreeCardNum = Sale().HideCenterFourPhoneNum = true;
    model::TPosOrder order;
    order.OrderCardUserNum = 77;
    Line(order, "红富士苹果", 12.8, 1.25, "公斤");
    model->ShowOrder(&order, false, 0);
    model->ShowCard("6228123456", "13912345678", 1234.5, 320, 30);
    auto *strip = v.findChild<QWidget *>("pnl2");
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(strip->isVisible());
    EXPECT_EQ(strip->height(), 176);
    uitest::ExpectPicture(v, folder, "second_screen_card");

    // The picture file has to exist before ShowSupplementCode is given its path. Picture puts it
    // in the photo folder, from which the next line takes it.
    Picture("code.png", "PNG", Qt::black);
    model->ShowSupplementCode(program / "photo" / "code.png", 1280);
    EXPECT_EQ(v.Pages()->currentIndex(), static_cast<int>(TScreenPage::QCode));
    uitest::ExpectPicture(v, folder, "second_screen_qcode");

    auto types = std::make_unique<model::TTicketParamArray>();
    types->Add()->TicketName = "满20减5";
    // The ticket types go into the cache before the coupons are shown, and the coupon below names
    // its type with the same text, 满20减5. The list itself is moved away and must not be used
    // afterwards.
    PutList(params::cachekey::TicketParams, std::move(types));
    model::TTicketSendDetailArray coupons;
    model::TTicketSendDetail *coupon = coupons.Add();
    coupon->TicketSendDetailType = "满20减5";
    coupon->TicketSendDetailPrintNum = "Q20260302001";
    coupon->TicketSendDetailValue = 5;
    coupon->TicketSendDetailValidDate = core::EncodeDate(2026, 6, 30);
    model->ShowCoupons(coupons);
    EXPECT_EQ(v.Pages()->currentIndex(), static_cast<int>(TScreenPage::Coupon));
    uitest::ExpectPicture(v, folder, "second_screen_coupons");

    // This test has a window and a model but no assembled screen, so it loads the prompt picture
    // itself. TCustomerScreen has its prompt pictures in place once it is built, as the test of
    // the assembled screen checks.
    model->PayRequestPicture = decoder.Decode(SecondScreenPromptPictures() / "PayRequest.png", "PNG");
    model->ShowPayPrompt(0);
    auto *overlay = v.findChild<QWidget *>("pnlAllpay");
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isVisible());
    // The overlay has the prompt's own constant size, whatever the size of the window.
    EXPECT_EQ(overlay->size(), QSize(TFrmShowScreen::kPromptWidth, TFrmShowScreen::kPromptHeight));
    uitest::ExpectPicture(v, folder, "second_screen_pay_request");
    model->HidePayPrompt();
    // The overlay widget stays alive and is only hidden, so the pointer found above can still be
    // asked.
    EXPECT_FALSE(overlay->isVisible());
}

TEST_F(SecondScreenViewTest, TheWindowShowsAsANormalWindowAndReshowsAtItsPlace)
{
    Configure(800, 600);
    settings->PoleDisplay.SecondScreenLeft = 100;
    ApplySettings();
    TFrmShowScreen &v = View();
    v.ShowScreen();
    EXPECT_FALSE(v.windowFlags() & Qt::WindowStaysOnTopHint);
    // The window is moved and resized by hand so that PlaceConfigured has something to undo. It
    // returns to left 100 from this test and top 0 from Configure.
    v.setGeometry(300, 40, 640, 480);
    v.PlaceConfigured();
    EXPECT_EQ(v.geometry(), QRect(100, 0, 800, 600));
    v.HideScreen();
    EXPECT_FALSE(v.Showing());
    v.ShowAgain();
    EXPECT_TRUE(v.Showing());
    // The frame gets what the tip line leaves of the window's height, here 600 less kTipHeight.
    EXPECT_EQ(v.FrameHeight(), 600 - TFrmShowScreen::kTipHeight);
}

TEST_F(SecondScreenViewTest, TheScreenPutTogetherShowsItsPicturesAndPlaysWhatItCan)
{
    Configure(1024, 768);
    TSecondScreenParts parts;
    parts.ProgramDir = program.Path();
    parts.Scheduler = &scheduler;
    parts.Prompt = &prompt;
    // The service is made anew for each query on the fixture's connection pool. The lambda holds
    // the fixture, which outlives the screen because the screen is local to the test.
    parts.FindRecent = [this](const std::string &book, int rows) {
        return localdb::TLocalSystemImageService(&db.Pool()).FindRecent(book, rows);
    };
    // The parts are moved into the screen, so they must not be read after this line.
    TCustomerScreen screen(std::move(parts), {}, dispatcher);
    screen.Window().ShowScreen();
    EXPECT_EQ(screen.Model().Mode(), TScreenMode::Pictures);
    ASSERT_NE(screen.Model().Carousel.Still, nullptr);
    // The still must also be a picture Qt can draw, not merely an object that exists.
    EXPECT_NE(QtImageOf(screen.Model().Carousel.Still.get()), nullptr);
    for (const TStillPtr &picture : {screen.Model().PayRequestPicture, screen.Model().PaySuccessPicture,
                                     screen.Model().PayFailurePicture, screen.Model().EvaluationPicture}) {
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->Width(), 533);
        EXPECT_EQ(picture->Height(), 373);
    }
    // the window's hide key and double clicks go through the screen's operations
    ASSERT_TRUE(screen.Window().OnHide && screen.Window().OnRestore);
    // Hiding stops the carousel along with the window, and restoring starts both again.
    screen.Window().OnHide();
    EXPECT_FALSE(screen.Window().isVisible());
    EXPECT_FALSE(screen.Model().CarouselRunning());
    screen.Window().OnRestore();
    EXPECT_TRUE(screen.Window().isVisible());
    EXPECT_TRUE(screen.Model().CarouselRunning());
    EXPECT_FALSE(screen.PlaysVideo()) << "a screen of pictures makes no video player";
    // Everything about pictures is checked before this point, so a machine without video decoders
    // still tests it and skips only the player.
    if (!VideoUnavailableReason().empty())
        GTEST_SKIP() << VideoUnavailableReason();
    std::string whyNot;
    auto qtPlayer = MakeVideoPlayer(screen.Window().VideoSurface(), whyNot);
    ASSERT_NE(qtPlayer, nullptr) << whyNot;
    // A missing file has to come out of Play as an exception, so the caller learns that nothing is
    // playing.
    EXPECT_THROW(qtPlayer->Play(program / "video" / "missing.mp4"), core::Exception);
}

// The marker under which this test's own program runs it again as a machine without the media
// framework's plugins.
constexpr const char *kNoDecodersMarker = "TILL_SECOND_SCREEN_WITHOUT_DECODERS";

TEST_F(SecondScreenViewTest, WithoutTheVideoPluginsTheScreenShowsItsPicturesAndSaysWhy)
{
    // The test body has two roles. Without the marker in the environment it is the parent, which
    // starts the child and judges it; with the marker it is the child.
    if (std::getenv(kNoDecodersMarker) == nullptr) {
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
        // The inherited GStreamer and platform variables are dropped first, so the values added
        // below are the only ones the child sees.
        std::vector<std::string> environment = testsupport::EnvironmentWithout({"GST_", "QT_QPA_PLATFORM="});
        const std::filesystem::path none = program / "no-plugins";
        // All four names point to a folder that is not created here. The system path and the
        // additional path are covered, with and without the version suffix, so plugins are not
        // found through any of them.
        for (const char *name : {"GST_PLUGIN_SYSTEM_PATH_1_0=", "GST_PLUGIN_PATH_1_0=", "GST_PLUGIN_SYSTEM_PATH=",
                                 "GST_PLUGIN_PATH="})
            environment.push_back(name + none.string());
        // GStreamer keeps a cache of the plugins it has found. A cache file in the test's folder
        // keeps the child from reading the machine's own cache or writing to it.
        environment.push_back("GST_REGISTRY_1_0=" + (program / "registry.bin").string());
        environment.push_back("QT_QPA_PLATFORM=offscreen");
        environment.push_back(std::string(kNoDecodersMarker) + "=1");
        const testsupport::ReportingChildRun run = testsupport::RunReportingChild(
            {self.string(), "--gtest_filter=SecondScreenViewTest.WithoutTheVideoPluginsTheScreenShowsItsPicturesAndSaysWhy"},
            std::move(environment), {}, (program / "child.txt").string());
        // A child killed by a signal has no exit status, so this is asked before the status is
        // read.
        ASSERT_TRUE(WIFEXITED(run.Status)) << "the till went down making its customer screen";
        EXPECT_EQ(WEXITSTATUS(run.Status), 0);
        // The exit status alone would not prove that the test ran: a filter that matches no test
        // may also end with 0. The report is written only at the end of the child's part, so the
        // filter must follow any renaming of the test.
        EXPECT_EQ(run.Report, "pictures");
        return;
    }
    // The child: a video waits in the folder, and this machine cannot play it.
    ASSERT_FALSE(VideoUnavailableReason().empty()) << "the plugins are still found";
    std::filesystem::create_directories(program / "video");
    // The content does not matter, because without plugins even a good film could not play. The
    // file only gives the screen a video it might want to show.
    core::WriteFileAtomically(program / "video" / "ad.mp4", "not a film");
    Configure(1024, 768);
    TSecondScreenParts parts;
    parts.ProgramDir = program.Path();
    parts.Scheduler = &scheduler;
    parts.Prompt = &prompt;
    parts.FindRecent = [this](const std::string &book, int rows) {
        return localdb::TLocalSystemImageService(&db.Pool()).FindRecent(book, rows);
    };
    TCustomerScreen screen(std::move(parts), {}, dispatcher);
    screen.Window().ShowScreen();
    EXPECT_EQ(screen.Model().Mode(), TScreenMode::Pictures);
    EXPECT_NE(screen.Model().Carousel.Still, nullptr);
    EXPECT_FALSE(screen.PlaysVideo());
    EXPECT_NE(db.Log().find("副屏视频已关闭：未安装视频解码插件（GStreamer）"), std::string::npos) << db.Log();
    // Descriptor 3 carries the child's report to the parent. It is written only when no check has
    // failed, so a failed child leaves the report empty.
    if (!::testing::Test::HasFailure()) {
        const std::string report = "pictures";
        [[maybe_unused]] const ssize_t written = ::write(3, report.data(), report.size());
    }
}

} // namespace
} // namespace secondscreentest
