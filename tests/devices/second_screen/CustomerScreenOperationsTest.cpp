// The second-screen operations over the headless model: which display settings let each of
// them through, the showing, reshowing and hiding of the window, and a failure inside the
// screen that never reaches its caller.
#include "SecondScreenFixture.h"
#include "core/Exception.h"
#include "devices/second_screen/CustomerScreenOperations.h"
#include "model/promotions.h"
#include "support/HeadlessSecondScreen.h"

#include <gtest/gtest.h>

namespace secondscreentest {
namespace {

using namespace devices::second_screen;

using HeadlessWindow = testsupport::HeadlessSecondScreenWindow;

//! Payment codes that are asked for and never answered.
class PendingCodes final : public IPayCodeFetcher
{
public:
    // Stores the address and drops the callback, so no code ever arrives and urls.size() tells how
    // many requests were let through.
    void Fetch(const std::string &url, std::function<void(TFetchedCode)>) override { urls.push_back(url); }
    std::vector<std::string> urls;
};

class CustomerScreenOperationsTest : public SecondScreenTest
{
protected:
    // A device name left out is set back to empty, so nothing from an earlier case stays in the
    // settings.
    void Display(bool enabled, const std::string &port, const std::string &deviceName = "")
    {
        settings->PoleDisplay.Enabled = enabled;
        settings->PoleDisplay.Port = port;
        settings->PoleDisplay.DeviceName = deviceName;
        ApplySettings();
    }
    PendingCodes codes;
};

// Two gates are told apart. TypeGate needs the display enabled and its Port to name one of the
// four screen types in the table; EnabledGate needs only the enabled flag, so a pole display such
// as OPOS7200 still gets the payment prompts. Each row runs the whole sequence on a new model and
// window.
TEST_F(CustomerScreenOperationsTest, EachOperationPassesItsGate)
{
    struct Case
    {
        const char *Name;
        bool Enabled;
        const char *Port;
        const char *DeviceName;
        bool TypeGate, EnabledGate;
    };
    const Case cases[] = {
        {"the display off", false, "自定义", "", false, false},
        {"a pole display", true, "OPOS7200", "", false, true},
        {"the custom screen", true, "自定义", "", true, true},
        {"iSmart", true, "iSmart", "", true, true},
        {"HuiH_iSmart", true, "HuiH_iSmart", "", true, true},
        {"DIGI_RM5800", true, "DIGI_RM5800", "", true, true},
        {"the type is the port, not the device name", true, "PARLineDisplay", "iSmart", false, true},
    };
    Picture("code.png", "PNG");
    for (const Case &c : cases) {
        // Has to be set before Model(), which copies the pointer into the parts of the model it
        // builds.
        payCodes = &codes;
        TSecondScreenModel &m = Model();
        HeadlessWindow window(m);
        TCustomerScreenOperations screen(m, window);
        // The screen is first brought up under settings that pass both gates, then switched to the
        // case's own. A difference seen below therefore comes from the gate and not from a screen
        // that was not shown.
        Display(true, "自定义");
        screen.CustomerScreenShow();
        Display(c.Enabled, c.Port, c.DeviceName);

        model::TPosOrder order;
        Line(order, "苹果", 5, 2);
        screen.CustomerScreenShowOrder(&order, false, 0);
        // Comparing with the gate checks both directions: an open gate must change the model and a
        // closed one must leave it as it was.
        EXPECT_EQ(m.Product.Text == "苹果", c.TypeGate) << c.Name;
        screen.CustomerScreenShowWeight(1.5);
        EXPECT_EQ(m.Calc.Text == "1.500", c.TypeGate) << c.Name;
        // The result is true even when the gate is closed; only the card number in the model shows
        // whether the call got through.
        EXPECT_TRUE(screen.CustomerScreenShowCard("6228123456", "", "77", 10, 1, 0)) << c.Name;
        EXPECT_EQ(m.CardNoText == "6228123456", c.TypeGate) << c.Name;
        screen.CustomerScreenShowMemberCheck("张三", "", "男", core::TDateTime());
        EXPECT_EQ(m.CheckName == "张三", c.TypeGate) << c.Name;
        model::TTicketSendDetailArray coupons;
        screen.CustomerScreenShowCoupons(coupons);
        EXPECT_EQ(m.Page == TScreenPage::Coupon, c.TypeGate) << c.Name;
        // Called on the model directly, past the gate, so that every case stands on the coupon
        // page before the reset. With a closed gate the page must then still be Coupon.
        m.ShowCoupons(coupons);
        screen.CustomerScreenReset();
        EXPECT_EQ(m.Page == TScreenPage::Image, c.TypeGate) << c.Name;
        screen.CustomerScreenShowPayCode("qr?no=1", "微信", 3);
        EXPECT_EQ(codes.urls.size() == 1, c.TypeGate) << c.Name;
        // The fetcher is shared by all cases, so its list is emptied for the next count to start
        // from zero.
        codes.urls.clear();
        screen.CustomerScreenSetCashierActive(false);
        EXPECT_EQ(!m.CashierActive(), c.TypeGate) << c.Name;
        screen.CustomerScreenReshow();
        EXPECT_EQ(window.shownAgain == 1, c.TypeGate) << c.Name;

        screen.CustomerScreenShowPayRequest();
        EXPECT_EQ(m.PromptVisible, c.EnabledGate) << c.Name;
        // Result 3 leaves no prompt on the screen: where the request above put one up, it is taken
        // down. Result 2 below puts up the failure picture instead.
        screen.CustomerScreenShowPayResult(&order, 3);
        EXPECT_FALSE(m.PromptVisible) << c.Name;
        screen.CustomerScreenShowPayResult(&order, 2);
        EXPECT_EQ(m.PromptVisible && m.PromptPicture == m.PayFailurePicture, c.EnabledGate) << c.Name;
        screen.CustomerScreenHidePayPrompt();
        EXPECT_FALSE(m.PromptVisible) << c.Name;

        // these act whatever the settings
        screen.CustomerScreenShowEvaluation();
        EXPECT_TRUE(m.PromptVisible && m.PromptPicture == m.EvaluationPicture) << c.Name;
        screen.CustomerScreenHidePayPrompt();
        EXPECT_FALSE(m.PromptVisible) << c.Name;
        // The amount is written with two decimals, so 2 becomes 2.00. The picture is the one saved
        // before the loop.
        screen.CustomerScreenShowSupplementCode((program / "photo" / "code.png").string(), 2);
        EXPECT_EQ(m.QCodeMoneyText, "待补款金额：2.00") << c.Name;
        screen.CustomerScreenHide();
        EXPECT_FALSE(window.showing) << c.Name;
        EXPECT_FALSE(m.CarouselRunning()) << c.Name;
        // The showing itself does not look at the settings: the window comes up even in the row
        // with the display off.
        screen.CustomerScreenShow();
        EXPECT_TRUE(window.showing) << c.Name;
        model.reset();
    }
}

TEST_F(CustomerScreenOperationsTest, ShowingReshowingAndHiding)
{
    Picture("ad.jpg", "JPEG");
    Display(true, "自定义");
    // The refresh message in the log is the measure of reloads. The first load at the showing does
    // not write it, so the count below starts at 0.
    testsupport::LogCapture tillLog;
    TSecondScreenModel &m = Model();
    HeadlessWindow window(m);
    TCustomerScreenOperations screen(m, window);
    screen.CustomerScreenShow();
    EXPECT_EQ(window.shows, 1);
    EXPECT_TRUE(m.Initialized());

    // shown already and no new pictures: nothing changes
    m.ShowCoupons(model::TTicketSendDetailArray());
    screen.CustomerScreenShow();
    EXPECT_EQ(window.shows, 1);
    EXPECT_EQ(m.Page, TScreenPage::Coupon);
    EXPECT_EQ(tillLog.Count("开始刷新副屏图片"), 0u);

    // new pictures from the synchronisation: reloaded once, the flag cleared
    Picture("ad2.jpg", "JPEG");
    // Set by hand in place of a synchronisation. The window is already up, so shows stays at 1
    // while the pictures go from one to two.
    state.Memos().ScreenImagesChanged = true;
    screen.CustomerScreenShow();
    EXPECT_EQ(window.shows, 1);
    EXPECT_EQ(tillLog.Count("开始刷新副屏图片"), 1u);
    EXPECT_FALSE(state.Memos().ScreenImagesChanged.load());
    EXPECT_EQ(m.Images().Pictures.size(), 2u);
    screen.CustomerScreenShow();
    EXPECT_EQ(tillLog.Count("开始刷新副屏图片"), 1u);

    // new pictures while hidden: the showing itself reloads them, once
    screen.CustomerScreenHide();
    EXPECT_FALSE(m.CarouselRunning());
    state.Memos().ScreenImagesChanged = true;
    screen.CustomerScreenShow();
    EXPECT_EQ(window.shows, 2);
    // The count goes from 1 to 2 and not to 3: one showing after a hide reloads once, although it
    // both brings the window up and finds the flag set.
    EXPECT_EQ(tillLog.Count("开始刷新副屏图片"), 2u);
    EXPECT_FALSE(state.Memos().ScreenImagesChanged.load());

    // the reshow applies the configured place unless the screen is fixed
    settings->PoleDisplay.SecondScreenFixed = true;
    ApplySettings();
    screen.CustomerScreenReshow();
    EXPECT_EQ(window.placed, 0);
    EXPECT_EQ(window.shownAgain, 1);
    settings->PoleDisplay.SecondScreenFixed = false;
    ApplySettings();
    screen.CustomerScreenReshow();
    EXPECT_EQ(window.placed, 1);
    EXPECT_EQ(window.shownAgain, 2);
}

TEST_F(CustomerScreenOperationsTest, AFailureInsideTheScreenIsLoggedAndNeverRaised)
{
    Display(true, "自定义");
    testsupport::LogCapture tillLog;
    TSecondScreenModel &m = Model();
    HeadlessWindow window(m);
    TCustomerScreenOperations screen(m, window);
    screen.CustomerScreenShow();
    // The model's change callback is the point of failure. It is installed after the showing, so
    // that step runs undisturbed, and each later operation that reports a change runs into the
    // exception.
    m.Changed = [] { throw core::Exception("画面刷新失败"); };
    model::TPosOrder order;
    Line(order, "苹果", 5, 2);
    EXPECT_NO_THROW(screen.CustomerScreenShowOrder(&order, true, 0));
    // A failed card display still reports true, so the caller can't tell it from a success; the
    // log entry, made of the operation's own prefix and the exception text, is the only trace.
    EXPECT_TRUE(screen.CustomerScreenShowCard("1", "", "", 0, 0, 0));
    EXPECT_TRUE(tillLog.Contains("客显副屏显示单据失败：画面刷新失败")) << tillLog.Text();
    EXPECT_TRUE(tillLog.Contains("客显副屏显示会员卡失败：画面刷新失败"));
    // Taken out again so that no later change notice can throw outside the guarded calls.
    m.Changed = nullptr;
}

// This list is not the type gate of the operations: HuiH_iSmart and DIGI_RM5800 pass there but are
// refused here. A change to one list must not be carried over to the other unchecked.
TEST(CustomerScreenGateTest, TheMainWindowShowsTheScreenForItsThreeTypes)
{
    config::TPoleDisplay display;
    display.Enabled = true;
    for (const char *port : {"自定义", "iSmart", "DIBAL CS-1000"}) {
        display.Port = port;
        EXPECT_TRUE(ShowsSecondScreenAtSale(display)) << port;
    }
    for (const char *port : {"HuiH_iSmart", "DIGI_RM5800", "OPOS7200", ""}) {
        display.Port = port;
        EXPECT_FALSE(ShowsSecondScreenAtSale(display)) << port;
    }
    display.Port = "自定义";
    // The port was accepted above, so the refusal comes from the enabled flag alone.
    display.Enabled = false;
    EXPECT_FALSE(ShowsSecondScreenAtSale(display));
}

} // namespace
} // namespace secondscreentest
