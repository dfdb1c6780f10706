// The second screen's pages and prompts on the headless model: the member card strip and its
// masks, the payment code fetched over loopback HTTP (with a stalled, a wrong and a refused
// answer), the supplementary code file, the coupons, the member check, the checkout pause and
// the prompt overlay's countdown on the manual scheduler.
#include "../../platform_fetch/FetchServer.h"
#include "SecondScreenFixture.h"
#include "devices/second_screen/PayCodeFetcher.h"
#include "model/promotions.h"
#include "params/session/TillRuntime.h"

#include <gtest/gtest.h>

#include <QBuffer>

namespace secondscreentest {
namespace {

using namespace devices::second_screen;
using testsupport::PromptKind;

//! A small PNG as a server sends it.
std::string PngBytes(int side = 16)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::black);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

//! Bounds short enough for a test: a reply held longer has failed.
TPayCodeLimits ShortLimits()
{
    TPayCodeLimits limits;
    limits.ConnectTimeout = std::chrono::milliseconds(200);
    limits.TotalTimeout = std::chrono::milliseconds(200);
    return limits;
}

class SecondScreenPagesTest : public SecondScreenTest
{
protected:
    void TearDown() override
    {
        params::TillRuntime().SetPayCenterBaseUrl({});
        SecondScreenTest::TearDown();
    }
    void PutCardParameter(bool hideInfo)
    {
        auto card = std::make_unique<model::TCardParameterArray>();
        card->Add()->PosReadCardHideInfo = hideInfo;
        PutList(params::cachekey::CardParameter, std::move(card));
    }
    //! One sent coupon of the type, valid from `start` (0: always).
    static model::TTicketSendDetail &Coupon(model::TTicketSendDetailArray &coupons,
                                            const std::string &type,
                                            const std::string &printNum,
                                            core::TDateTime start,
                                            const std::string &branches = "")
    {
        model::TTicketSendDetail *coupon = coupons.Add();
        coupon->TicketSendDetailType = type;
        coupon->TicketSendDetailPrintNum = printNum;
        coupon->TicketSendDetailValue = 20;
        coupon->TicketSendDetailValidDate = core::EncodeDate(2026, 6, 30);
        coupon->TicketSendDetailValidStart = start;
        coupon->ApplyBranchNums = branches;
        return *coupon;
    }
    //! Runs what the fetch hands back until the page has a code or an error box showed.
    bool WaitForCode(TSecondScreenModel &m)
    {
        return dispatcher.RunUntil([&] { return !m.QCodePicture.Empty() || !prompt.Texts(PromptKind::SystemBox).empty(); });
    }
};

TEST_F(SecondScreenPagesTest, TheCardStripMasksAsTheSaleParametersSay)
{
    struct Case
    {
        const char *Name;
        std::string CardNo, Phone;
        bool HideCard, HidePhone, PrintTipsOnly, HideInfo;
        double Balance, Points, Present;
        std::string Number, Balances, PointText;
    };
    const Case cases[] = {
        {"both masked", "6228123456", "13912345678", true, true, false, false, 1234.5, 88, 30,
         "622***3456 | 139****5678", "1,234.50(含赠金30.00)", "88.00"},
        {"four characters stay", "1234", "13912345678", true, true, false, false, 10, 0, 0,
         "1234 | 139****5678", "10.00", "0.00"},
        {"only the phone", "", " 13912345678 ", true, true, false, false, 0, 0, 0, "139****5678", "0.00", "0.00"},
        {"masks for the receipt only", "6228123456", "13912345678", true, true, true, false, 0, 0, 0,
         "6228123456 | 13912345678", "0.00", "0.00"},
        {"masks off", "6228123456", "13912345678", false, false, false, false, 0, 0, 0,
         "6228123456 | 13912345678", "0.00", "0.00"},
        {"present money at the edge", "88", "", false, false, false, false, 1234.5, -9999, 0.001, "88", "1,234.50",
         "暂时无法获取"},
        {"balance and points hidden", "6228123456", "", true, false, false, true, 99, 99, 5, "622***3456", "****", "****"},
        {"neither", "", "", false, false, false, false, 0, 0, 0, "", "0.00", "0.00"},
    };
    Shown();
    for (const Case &c : cases) {
        Sale().HideCenterThreeCardNum = c.HideCard;
        Sale().HideCenterFourPhoneNum = c.HidePhone;
        Sale().OnlyUsePrintTips = c.PrintTipsOnly;
        PutCardParameter(c.HideInfo);
        model->ShowCard(c.CardNo, c.Phone, c.Balance, c.Points, c.Present);
        EXPECT_EQ(model->CardNoText, c.Number) << c.Name;
        EXPECT_EQ(model->CardBalanceText, c.Balances) << c.Name;
        EXPECT_EQ(model->CardPointText, c.PointText) << c.Name;
        EXPECT_TRUE(model->CardVisible && model->Strip.Visible) << c.Name;
        EXPECT_EQ(model->StripHeight, 176) << c.Name;
    }
}

TEST_F(SecondScreenPagesTest, ThePagesDoNothingBeforeTheFirstShowingAndTheCardBringsThePanelsBack)
{
    TSecondScreenModel &m = Model();
    model::TTicketSendDetailArray coupons;
    m.ShowCard("6228123456", "", 1, 1, 0);
    m.ShowSupplementCode(program / "missing.png", 1);
    m.ShowCoupons(coupons);
    m.ShowMemberCheck("张三", "13912345678", "男", core::TDateTime());
    EXPECT_TRUE(m.CardNoText.empty());
    EXPECT_EQ(m.Page, TScreenPage::Image);
    EXPECT_TRUE(prompt.Shown().empty());

    Shown();
    scheduler.Advance(TSecondScreenModel::kIdleInterval);
    ASSERT_FALSE(m.RightVisible) << "an empty order goes idle";
    m.ShowCard("6228123456", "", 1, 1, 0);
    EXPECT_TRUE(m.RightVisible && m.TopVisible);
    EXPECT_EQ(m.CardNoText, "6228123456");
}

TEST_F(SecondScreenPagesTest, ThePaymentCodeComesFromThePayCentreWithoutHoldingTheScreen)
{
    fetchtest::TFetchServer server({{"/qr/pay", PngBytes()}, {"/a.png", PngBytes(8)}, {"/text", "<html>no</html>"}});
    TPayCodeFetcher fetcher(dispatcher, ShortLimits());
    payCodes = &fetcher;
    params::TillRuntime().SetPayCenterBaseUrl(server.Url("/"));
    testsupport::LogCapture tillLog;
    TSecondScreenModel &m = Model();
    Shown();

    // a relative address goes after the pay centre; the token of its query is never logged
    m.ShowPayCode("qr/pay?no=9&token=secret", "微信", 1280);
    EXPECT_EQ(m.Page, TScreenPage::QCode);
    EXPECT_EQ(m.QCodeMoneyText, "单据总额：1,280.00");
    EXPECT_EQ(m.QCodeTipsText, "请用微信扫一扫完成付款");
    ASSERT_TRUE(WaitForCode(m));
    ASSERT_NE(m.QCodePicture.Still, nullptr);
    EXPECT_EQ(m.QCodePicture.Still->Width(), 16);
    EXPECT_FALSE(m.QCodeStretched);
    EXPECT_EQ(server.Ports("/qr/pay").size(), 1u);
    EXPECT_TRUE(tillLog.Contains("支付二维码地址：" + server.Url("/qr/pay")));
    EXPECT_FALSE(tillLog.Contains("token")) << tillLog.Text();

    // a whole address in any letter case is fetched as it is
    const std::string upper = "HTTP://" + server.Url("/a.png").substr(std::string("http://").size());
    m.ShowPayCode(upper, "支付宝", 1);
    EXPECT_TRUE(m.QCodePicture.Empty()) << "the code of the page before is cleared";
    ASSERT_TRUE(WaitForCode(m));
    ASSERT_NE(m.QCodePicture.Still, nullptr);
    EXPECT_EQ(m.QCodePicture.Still->Width(), 8);

    // the idle switch keeps the panels up while the code shows
    scheduler.Advance(TSecondScreenModel::kIdleInterval * 2);
    EXPECT_TRUE(m.RightVisible);
    EXPECT_TRUE(prompt.Shown().empty());
}

TEST_F(SecondScreenPagesTest, AFailedPaymentCodeIsToldAndALateOneIsDropped)
{
    fetchtest::TFetchServer server({{"/qr/pay", PngBytes()}, {"/text", "<html>no</html>"}});
    auto fetcher = std::make_unique<TPayCodeFetcher>(
        dispatcher, ShortLimits());
    payCodes = fetcher.get();
    testsupport::LogCapture tillLog;
    TSecondScreenModel &m = Model();
    Shown();

    struct Case
    {
        const char *Name;
        std::string Url;
    };
    const Case failures[] = {
        {"an answer held past the bound", server.Url("/stall")},
        {"a body that is no PNG", server.Url("/text?sign=abc")},
        {"nobody listening", fetchtest::RefusedUrl()},
    };
    for (const Case &c : failures) {
        prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
        const std::size_t before = prompt.Shown().size();
        m.ShowPayCode(c.Url, "微信", 5);
        // the user-interface thread is free meanwhile: the answer is still to come and another
        // operation runs at once
        EXPECT_EQ(prompt.Shown().size(), before) << c.Name;
        m.ShowWeight(1.25);
        EXPECT_EQ(m.Calc.Text, "1.250") << c.Name;
        ASSERT_TRUE(dispatcher.RunUntil([&] { return prompt.AllAnswered(); })) << c.Name;
        const std::string shown = prompt.Shown().back().text;
        EXPECT_EQ(shown.rfind("支付二维码显示错误[", 0), 0u) << c.Name << ": " << shown;
        EXPECT_TRUE(m.QCodePicture.Empty()) << c.Name;
        EXPECT_TRUE(tillLog.Contains(shown)) << c.Name;
    }
    EXPECT_FALSE(tillLog.Contains("sign=abc")) << "the shown and logged failure holds no query";

    // a whole https address in capitals goes as it is, the pay centre not in front of it
    params::TillRuntime().SetPayCenterBaseUrl("http://centre.invalid/tundraCenter/");
    const std::string refused = fetchtest::RefusedUrl();
    const std::string https = "HTTPS://" + refused.substr(std::string("http://").size());
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    m.ShowPayCode(https, "微信", 5);
    ASSERT_TRUE(dispatcher.RunUntil([&] { return prompt.AllAnswered(); }));
    EXPECT_NE(prompt.Shown().back().text.find(https), std::string::npos) << prompt.Shown().back().text;
    EXPECT_EQ(prompt.Shown().back().text.find("centre.invalid"), std::string::npos);

    // the customer left the page before the picture came: it is dropped, nothing is told
    const std::size_t told = prompt.Shown().size();
    m.ShowPayCode(server.Url("/qr/pay"), "微信", 5);
    m.ShowOrder(nullptr, false, 0);
    fetcher.reset(); // waits for the fetch, whose answer is then queued
    EXPECT_EQ(server.Ports("/qr/pay").size(), 1u);
    dispatcher.RunPending();
    EXPECT_TRUE(m.QCodePicture.Empty());
    EXPECT_EQ(m.Page, TScreenPage::Image);
    EXPECT_EQ(prompt.Shown().size(), told);
}

TEST_F(SecondScreenPagesTest, TheSupplementaryCodeComesFromItsFile)
{
    Picture("code.png", "PNG");
    TSecondScreenModel &m = Shown();
    m.ShowSupplementCode(program / "photo" / "code.png", 12.3);
    EXPECT_EQ(m.Page, TScreenPage::QCode);
    EXPECT_EQ(m.QCodeMoneyText, "待补款金额：12.30");
    EXPECT_EQ(m.QCodeTipsText, "请扫描二维码进行补款");
    EXPECT_TRUE(m.QCodeStretched);
    ASSERT_NE(m.QCodePicture.Still, nullptr);

    testsupport::LogCapture tillLog;
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    m.ShowSupplementCode(program / "photo" / "missing.png", 1);
    ASSERT_TRUE(prompt.AllAnswered());
    const std::string shown = prompt.Shown().back().text;
    EXPECT_EQ(shown.rfind("小程序二维码显示错误[", 0), 0u) << shown;
    EXPECT_TRUE(tillLog.Contains(shown));
    EXPECT_TRUE(m.QCodePicture.Empty());
}

TEST_F(SecondScreenPagesTest, TheCouponsOfThisBranchThatHaveStarted)
{
    auto types = std::make_unique<model::TTicketParamArray>();
    types->Add()->TicketName = "满减券";
    PutList(params::cachekey::TicketParams, std::move(types));
    TSecondScreenModel &m = Shown();
    model::TTicketSendDetailArray coupons;
    Coupon(coupons, "满减券", "A001", core::TDateTime());
    Coupon(coupons, "满减券", "A002", core::EncodeDateTime(2026, 3, 2, 23, 0, 0, 0)); // later today
    Coupon(coupons, "满减券", "A003", now + 1);                                        // tomorrow
    Coupon(coupons, "满减券", "A004", core::TDateTime(), "7"); // another branch
    Coupon(coupons, "旧券", "A005", core::TDateTime(), "5");
    m.ShowCoupons(coupons);
    EXPECT_EQ(m.Page, TScreenPage::Coupon);
    ASSERT_EQ(m.CouponGrid.Rows.size(), 3u);
    const auto &first = m.CouponGrid.Rows[0];
    EXPECT_EQ(first[0].Text, "满减券");
    EXPECT_EQ(first[1].Text, "A001");
    EXPECT_EQ(first[2].Text, "20.00");
    EXPECT_EQ(first[2].Align, TCellAlign::Right);
    EXPECT_EQ(first[3].Text, "2026-06-30");
    EXPECT_TRUE(first[0].Bold);
    EXPECT_NE(first[0].Object, nullptr);
    EXPECT_EQ(m.CouponGrid.Rows[1][1].Text, "A002") << "a coupon starting today counts from the day";
    EXPECT_EQ(m.CouponGrid.Rows[2][0].Text, "") << "a coupon of an unknown type has no name";
    EXPECT_EQ(m.CouponGrid.FontName, "Times New Roman");

    // none shown: the header and one empty row; the panels stay up until an order update
    m.ShowCoupons(model::TTicketSendDetailArray());
    ASSERT_EQ(m.CouponGrid.RowCount(), 2);
    EXPECT_EQ(m.CouponGrid.Rows[0][0].Text, "");
    scheduler.Advance(TSecondScreenModel::kIdleInterval * 2);
    EXPECT_TRUE(m.RightVisible);
    m.ShowOrder(nullptr, false, 0);
    scheduler.Advance(TSecondScreenModel::kIdleInterval);
    EXPECT_FALSE(m.RightVisible);
}

TEST_F(SecondScreenPagesTest, TheMemberCheckShowsTheDataAsGiven)
{
    TSecondScreenModel &m = Shown();
    m.ShowMemberCheck("张三", "13912345678", "男", core::EncodeDate(1990, 5, 17));
    EXPECT_EQ(m.Page, TScreenPage::DeliverCard);
    EXPECT_EQ(m.CheckName, "张三");
    EXPECT_EQ(m.CheckPhone, "13912345678");
    EXPECT_EQ(m.CheckSex, "男");
    EXPECT_EQ(m.CheckBirth, "1990-05-17");
    m.ShowMemberCheck("李四", "", "女", core::TDateTime());
    EXPECT_EQ(m.CheckBirth, "");
    scheduler.Advance(TSecondScreenModel::kIdleInterval * 2);
    EXPECT_TRUE(m.RightVisible) << "the check page keeps the panels up";
}

TEST_F(SecondScreenPagesTest, ThePausedCheckoutNeverGoesIdle)
{
    settings->PoleDisplay.FixedIdleMessage = "欢迎光临";
    ApplySettings();
    TSecondScreenModel &m = Shown();
    m.SetCashierActive(false);
    EXPECT_EQ(m.Strip.Text, "暂停收银");
    EXPECT_TRUE(m.Strip.Visible);
    m.ShowOrder(nullptr, false, 0);
    scheduler.Advance(TSecondScreenModel::kIdleInterval * 3);
    EXPECT_TRUE(m.RightVisible);
    m.SetCashierActive(true);
    EXPECT_EQ(m.Strip.Text, "欢迎光临");
    scheduler.Advance(TSecondScreenModel::kIdleInterval);
    EXPECT_FALSE(m.RightVisible);
    // from idle the pause brings the panels back with its message
    m.SetCashierActive(false);
    EXPECT_TRUE(m.RightVisible && m.Strip.Visible);
    EXPECT_EQ(m.Strip.Text, "暂停收银");
}

TEST_F(SecondScreenPagesTest, ThePromptOverlayCountsDownItsSeconds)
{
    TSecondScreenModel &m = Model();
    struct Case
    {
        int Kind;
        int TicksShown; //!< -1: until hidden
        TStillPtr TSecondScreenModel::*Picture;
        bool Stretched;
    };
    // the prompts act on the window before it was ever shown too
    m.PayRequestPicture = std::make_shared<TQtStillPicture>(QImage(4, 4, QImage::Format_RGB32));
    m.PaySuccessPicture = std::make_shared<TQtStillPicture>(QImage(5, 5, QImage::Format_RGB32));
    m.PayFailurePicture = std::make_shared<TQtStillPicture>(QImage(6, 6, QImage::Format_RGB32));
    m.EvaluationPicture = std::make_shared<TQtStillPicture>(QImage(7, 7, QImage::Format_RGB32));
    const Case cases[] = {
        {0, 11, &TSecondScreenModel::PayRequestPicture, false},
        {1, 6, &TSecondScreenModel::PaySuccessPicture, false},
        {2, 6, &TSecondScreenModel::PayFailurePicture, false},
        {11, -1, &TSecondScreenModel::EvaluationPicture, true},
    };
    for (const Case &c : cases) {
        m.ShowPayPrompt(c.Kind);
        EXPECT_TRUE(m.PromptVisible) << c.Kind;
        EXPECT_EQ(m.PromptPicture, m.*(c.Picture)) << c.Kind;
        EXPECT_EQ(m.PromptStretched, c.Stretched) << c.Kind;
        const int ticks = c.TicksShown < 0 ? 30 : c.TicksShown - 1;
        for (int i = 0; i < ticks; ++i)
            scheduler.Advance(std::chrono::seconds(1));
        EXPECT_TRUE(m.PromptVisible) << c.Kind << " after " << ticks << " ticks";
        if (c.TicksShown > 0) {
            scheduler.Advance(std::chrono::seconds(1));
            EXPECT_FALSE(m.PromptVisible) << c.Kind << " after " << c.TicksShown << " ticks";
        }
    }
    // the evaluation stays until hidden, by either way
    m.HidePayPrompt();
    EXPECT_FALSE(m.PromptVisible);
    m.ShowPayPrompt(11);
    m.ShowPayPrompt(3);
    EXPECT_FALSE(m.PromptVisible);
    m.ShowPayPrompt(0);
    m.ShowPayPrompt(3);
    EXPECT_FALSE(m.PromptVisible);
    EXPECT_EQ(scheduler.Pending(), 0u) << "a hidden prompt leaves no timer running";
}

} // namespace
} // namespace secondscreentest
