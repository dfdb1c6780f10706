/*
 * Drives the promote panel through its model, its window and the till's own wiring, with loopback
 * servers behind it. Showing the panel runs a chain: the merchant is registered, the token from
 * that buys a picture address from the tenant proxy, and the picture is downloaded into the
 * program folder. A step that fails ends the chain, and the panel then runs without a code. Pages
 * turn on a scheduler moved by hand, so a test decides when a tick happens. The callbacks write to
 * and read from the fixture, which therefore has to outlive the panels.
 */
#include "ServerSetFixture.h"
#include "UiTestApp.h"

#include "shell/promote/PromotePanelModel.h"
#include "shell/promote/views/PromotePanelView.h"
#include "platform/SettingsFile.h"
#include "platform/fetch/UrlDownloads.h"
#include "shell/HostFixture.h"
#include "shell/wiring/PromoteWiring.h"

#include <QApplication>

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace shell::serversettest {
namespace {

using promote::TPromotePanelModel;

class PromotePanelTest : public ServerSetFixture
{
protected:
    PromotePanelTest()
    {
        uitest::EnsureApp();
        // The picture is drawn and encoded in memory, so the test needs no image file and the view
        // gets a PNG it can really decode.
        QImage code(40, 40, QImage::Format_RGB32);
        code.fill(Qt::black);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        code.save(&buffer, "PNG");
        png = bytes.toStdString();
        pictures.Get("/qr.png", [this](const httplib::Request &, httplib::Response &res) {
            res.set_content(png, "image/png");
        });
        // Port 0 lets the system choose a free port, so the server must be started before its port
        // is put into the picture address below.
        pictures.Start(0);
        fakecenter::TenantProxyScript script;
        script.SigningKey = kKey;
        script.PayImageUrl = "http://127.0.0.1:" + std::to_string(pictures.Port()) + "/qr.png";
        // Takes the place of the script the base constructor installed for this tenant, whose
        // picture address does not lead to the loopback server. The signing key is given again
        // because this is a fresh script.
        fakecenter::SetTenantProxy(tenants.Tenant(kTenant), script);
    }

    promote::TPromotePanelEnv Env()
    {
        promote::TPromotePanelEnv env;
        env.Scheduler = &scheduler;
        env.BookCode = kTenant;
        env.BranchNum = 7;
        env.BranchName = "七号店";
        env.NotifyHost = "pay.example.test";
        env.NotifyTestHost = "pay-test.example.test";
        env.ProgramDir = dir.Path();
        // The request is recorded before the failure is thrown, so refused registrations can be
        // checked too. The flag is read when the call is made, so a test may change it after Env()
        // has returned.
        env.RegisterMerchant = [this](const services::allpay::TMerchantRegister &request) {
            registered.push_back(request.OutSubId + " " + request.NotifyUrl);
            if (registrationFails)
                throw std::runtime_error("5 : 商户不存在");
            return std::string("tk-1");
        };
        const services::proxy::TTenantProxySettings settings = ProxySettings();
        // Captures the settings by value, since the panel calls this long after Env() has
        // returned, and makes a new proxy client for each call.
        env.PayImageUrl = [settings](const std::string &token, bool test) {
            std::string address;
            services::proxy::TTenantProxy(settings).GetPayImageUrl(token, test, address);
            return address;
        };
        env.Download = [](const std::string &url, const std::filesystem::path &file) {
            return platform::fetch::UrlToFileWith(url, ".PNG", file, platform::fetch::PictureOptions(), false).Ok();
        };
        return env;
    }

    // Moves the clock by exactly one page interval, so no real time passes.
    void Tick() { scheduler.Advance(std::chrono::milliseconds(promote::kPageIntervalMs)); }

    fakecenter::FakeCenter pictures;
    std::string png;
    testsupport::ManualScheduler scheduler;
    std::vector<std::string> registered;
    bool registrationFails = false;
};

TEST_F(PromotePanelTest, PagesCycleAndTheCodeShowsOnThePaymentPage)
{
    TPromotePanelModel panel(Env());
    panel.Show();
    // The merchant's sub id is the tenant "1001" followed by the branch 7 written as "0007". The
    // address is built from NotifyHost, as the environment is not a test one.
    ASSERT_EQ(registered, std::vector<std::string>{"10010007 https://pay.example.test/tundraCloud/tarvik.tundra.all.pay.param"});
    EXPECT_TRUE(panel.QrAvailable());
    EXPECT_TRUE(std::filesystem::exists(dir / "PellowQCode.PNG"));
    // "tk-1" is what the registration callback returned, which shows that its token is the one
    // passed on to the proxy.
    EXPECT_EQ(tenants.JournalOf("BookProxyJsonRPC.getPayImageUrl").back().Params[0], "tk-1");
    // The cycle in ticks: page 0 at the start and after tick 1, page 1 after tick 2, page 2 after
    // tick 3, and page 0 again after tick 4. The code belongs to page 1 alone.
    EXPECT_EQ(panel.ShownPage(), 0);
    Tick();
    EXPECT_EQ(panel.ShownPage(), 0) << "page 0 stays for two ticks";
    EXPECT_FALSE(panel.QrVisible());
    Tick();
    EXPECT_EQ(panel.ShownPage(), 1);
    EXPECT_TRUE(panel.QrVisible());
    Tick();
    EXPECT_EQ(panel.ShownPage(), 2);
    EXPECT_FALSE(panel.QrVisible());
    Tick();
    EXPECT_EQ(panel.ShownPage(), 0);

    panel.ChooseCaption(1);
    EXPECT_EQ(panel.ShownPage(), 1);
    EXPECT_TRUE(panel.QrVisible()) << "at once";
    Tick();
    EXPECT_EQ(panel.ShownPage(), 1) << "shown once more by the next tick";
    panel.Close();
    // Closing has to take the page timer off the scheduler, or it would go on firing for a panel
    // that is gone.
    EXPECT_EQ(scheduler.Pending(), 0u);
}

TEST_F(PromotePanelTest, WithoutRegistrationOrPictureAddressThePanelShowsNoCode)
{
    registrationFails = true;
    promote::TPromotePanelEnv env = Env();
    // Switches the registration address to NotifyTestHost, as the next check on the recorded
    // request shows.
    env.TestEnvironment = true;
    TPromotePanelModel refused(env);
    refused.Show();
    EXPECT_EQ(registered.back(), "10010007 https://pay-test.example.test/tundraCloud/tarvik.tundra.all.pay.param");
    // Without a token the proxy is not asked at all; the chain ends at the registration.
    EXPECT_TRUE(tenants.JournalOf("BookProxyJsonRPC.getPayImageUrl").empty());
    // Four ticks make a full round, pages 0, 1, 2 and 0, so page 1, where the code would show, is
    // among them.
    for (int i = 0; i < 4; ++i) {
        Tick();
        EXPECT_FALSE(refused.QrVisible());
    }
    // Both panels use the same scheduler, so the first is closed before the second starts.
    refused.Close();

    registrationFails = false;
    // Now the registration works and the second step of the chain fails. Show() must take that
    // without throwing, log it, and leave the panel usable without a code.
    tenants.PlanFault("BookProxyJsonRPC.getPayImageUrl", fakecenter::TenantFault{fakecenter::TenantFault::Kind::ErrorWithCode, 8, "无图"});
    TPromotePanelModel failed(Env());
    EXPECT_NO_THROW(failed.Show());
    EXPECT_FALSE(failed.QrAvailable());
    failed.ChooseCaption(1);
    EXPECT_FALSE(failed.QrVisible());
    EXPECT_TRUE(log.Contains("图片生成失败["));
}

TEST_F(PromotePanelTest, SubIdsColoursAndTheWindow)
{
    EXPECT_EQ(promote::MerchantSubId("1001", 7), "10010007");
    // The book code is cut to four characters and the branch filled with zeros to four digits:
    // "123456" and 12 give "1234" and "0012". A shorter book code is filled with blanks on the
    // left, as "12" shows below.
    EXPECT_EQ(promote::MerchantSubId("123456", 12), "12340012");
    EXPECT_EQ(promote::MerchantSubId("12", 3), "  120003");
    // The text holds blue, green and red in that order after the leading 00, so $002436C7 gives
    // red C7, green 36 and blue 24. Text that is no colour gives the default value.
    EXPECT_EQ(promote::ColourFromText("$002436C7"), (promote::TRgb{0xC7, 0x36, 0x24}));
    EXPECT_EQ(promote::ColourFromText("$004B5CE8"), (promote::TRgb{0xE8, 0x5C, 0x4B}));
    EXPECT_EQ(promote::ColourFromText("x"), promote::TRgb{});

    TPromotePanelModel panel(Env());
    promote::TPromotePanelView view(panel);
    panel.Show();
    EXPECT_EQ(view.size(), QSize(636, 429));
    EXPECT_EQ(view.Caption(0)->palette().color(QPalette::Window), QColor(0xC7, 0x36, 0x24));
    EXPECT_EQ(view.Caption(1)->palette().color(QPalette::Window), QColor(0xE8, 0x5C, 0x4B));
    EXPECT_FALSE(view.Picture()->pixmap().isNull());
    // The caption answers to the release of the button, so no press is sent first. Afterwards
    // caption 1 has the colour that caption 0 had while it was chosen.
    QMouseEvent click(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(view.Caption(1), &click);
    EXPECT_EQ(view.Caption(1)->palette().color(QPalette::Window), QColor(0xC7, 0x36, 0x24));
    // The window itself is never shown, so isVisible() would be false whatever the page.
    // isVisibleTo() asks whether the label would show if the window did.
    EXPECT_TRUE(view.QrCode()->isVisibleTo(&view));
    EXPECT_FALSE(view.QrCode()->pixmap().isNull());
}

//! The panel as the running till makes it: the hosts from the settings file, the registration
//! through the host's payment client on loopback, the address through the tenant proxy.
TEST_F(PromotePanelTest, TheTillsPanelRegistersThroughThePaymentClient)
{
    // A server of its own for payments, apart from the tenant proxy and the picture server, so its
    // journal holds the registration calls of this test alone.
    fakecenter::FakeCenter payCenter;
    fakecenter::TenantServer payments(payCenter);
    payCenter.Start(0);
    shell::testing::HostFixture hosts;
    THostServices &host = hosts.MakeHost(config::TClientBizServer{});
    // Sends the host's payment caller to loopback. The port is known because the server was
    // started above.
    host.CallerOf(THostServices::Caller::Allpay).Update([&](services::TJsonCallerSettings &s) {
        s.Host = "127.0.0.1";
        s.Port = payCenter.Port();
        s.Path = "/corvid-pos/JSON-RPC";
    });
    params::TSessionState &session = hosts.app.Session();
    session.Book = kTenant;
    session.Branch = 7;
    session.BranchNameText = "七号店";
    // The notify host has to be in the settings file before MakePromotePanelEnv is called, as
    // nothing else here supplies it.
    platform::SettingsFile::InProgramDir(hosts.app.Paths().ProgramDir()).Write(promote::kNotifyHostKey, "pay.example.test");

    TPromotePanelModel panel(MakePromotePanelEnv(hosts.app, &host, ProxySettings(), false, &scheduler));
    panel.Show();
    const auto calls = payments.JournalOf("pellowRpc.merchantRegisterToken");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls.back().Params[0]["outSubId"], "10010007");
    EXPECT_EQ(calls.back().Params[0]["outSubName"], "七号店");
    EXPECT_EQ(calls.back().Params[0]["notifyUrl"], "https://pay.example.test/tundraCloud/tarvik.tundra.all.pay.param");
    EXPECT_TRUE(panel.QrAvailable());
    // The picture lands in the program folder of the host fixture's context, not in this fixture's
    // own dir.
    EXPECT_TRUE(std::filesystem::exists(hosts.app.Paths().ProgramDir() / "PellowQCode.PNG"));
    panel.Close();

    // The same refusal as with the callback above, but this time it comes as an error reply
    // through the real client, and Show() still has to return normally.
    payments.PlanFault("pellowRpc.merchantRegisterToken",
                       fakecenter::TenantFault{fakecenter::TenantFault::Kind::ErrorWithCode, 5, "商户不存在"});
    TPromotePanelModel refused(MakePromotePanelEnv(hosts.app, &host, ProxySettings(), false, &scheduler));
    refused.Show();
    EXPECT_FALSE(refused.QrAvailable());
    refused.ChooseCaption(1);
    EXPECT_FALSE(refused.QrVisible());
}

} // namespace
} // namespace shell::serversettest
