// The customer screen's content: the video loop, the idle switch, the empty, selling, payment
// and paid views with their captions and values, the order and payment grids, the swapped
// arrangement and the layout by the window's width.
#include "SecondScreenFixture.h"
#include "calc/OrderUtils.h"
#include "calc/Predicates.h"
#include "params/switches/SaleSwitches.h"

#include <gtest/gtest.h>

namespace secondscreentest {
namespace {

using namespace devices::second_screen;

std::vector<std::string> Texts(const TScreenGrid &grid, int column)
{
    std::vector<std::string> texts;
    for (const auto &row : grid.Rows)
        texts.push_back(row.at(static_cast<std::size_t>(column)).Text);
    return texts;
}

// --- video -----------------------------------------------------------------------------------

class VideoTest : public SecondScreenTest
{
protected:
    void SetUp() override
    {
        SecondScreenTest::SetUp();
        std::filesystem::create_directories(program / "video");
        for (const char *name : {"a.MP4", "b.falsh", "c.flash", "d.txt"})
            WriteFile(program / "video" / name, "video");
        Picture("p.jpg", "JPEG");
    }
};

TEST_F(VideoTest, TheVideoFilesLoopAndTheCarouselNeverTicks)
{
    TSecondScreenModel &m = Shown();
    EXPECT_EQ(m.Mode(), TScreenMode::Video);
    EXPECT_EQ(m.Page, TScreenPage::Video);
    ASSERT_EQ(m.VideoFiles().size(), 2u);
    EXPECT_EQ(m.VideoFiles()[0], program / "video" / "a.MP4");
    EXPECT_EQ(m.VideoFiles()[1], program / "video" / "b.falsh");
    EXPECT_FALSE(m.CarouselRunning());
    player.Finish();
    player.Finish();
    ASSERT_EQ(player.Played.size(), 3u);
    EXPECT_EQ(player.Played[2], program / "video" / "a.MP4") << "the end of the last starts the first";
    scheduler.Advance(60s);
    EXPECT_TRUE(m.Carousel.Empty());
    EXPECT_NE(db.Log().find("播放视频文件[1][" + (program / "video" / "b.falsh").string() + "]"), std::string::npos);
}

TEST_F(VideoTest, AnUnplayableFileIsLoggedAndTheNextPlays)
{
    player.Unplayable = {"a.MP4"};
    TSecondScreenModel &m = Shown();
    ASSERT_EQ(player.Played.size(), 1u);
    EXPECT_EQ(player.Played[0].filename(), "b.falsh");
    EXPECT_NE(db.Log().find("文件播放错误[0][" + (program / "video" / "a.MP4").string() + "][不支持的视频格式]"),
              std::string::npos);
    // a failure the player finds while playing goes on with the next too
    player.Unplayable.clear();
    player.OnFailed("解码失败");
    EXPECT_EQ(player.Played.back().filename(), "a.MP4");
    EXPECT_EQ(m.Mode(), TScreenMode::Video);
}

TEST_F(VideoTest, WhenNoFileCanBePlayedTheScreenShowsPictures)
{
    player.Unplayable = {"a.MP4", "b.falsh"};
    TSecondScreenModel &m = Shown();
    EXPECT_EQ(m.Mode(), TScreenMode::Pictures);
    EXPECT_EQ(m.Page, TScreenPage::Image);
    EXPECT_TRUE(m.CarouselRunning());
    EXPECT_EQ(m.Carousel.Still, m.Images().Pictures.at(0));
    EXPECT_NE(db.Log().find("视频文件均无法播放"), std::string::npos);
}

// --- idle ------------------------------------------------------------------------------------

TEST_F(SecondScreenTest, TenSecondsAfterTheLastUpdateOfAnEmptyOrderThePanelsHide)
{
    TSecondScreenModel &m = Shown();
    model::TPosOrder order;
    order.OrderCardUserNum = 12; // the strip shows for a member
    m.ShowOrder(&order, false, 0);
    EXPECT_TRUE(m.Strip.Visible);
    scheduler.Advance(9s);
    m.ShowOrder(&order, false, 0); // an update restarts the switch
    scheduler.Advance(9s);
    EXPECT_TRUE(m.RightVisible);
    scheduler.Advance(1s);
    EXPECT_FALSE(m.RightVisible);
    EXPECT_FALSE(m.TopVisible);
    EXPECT_FALSE(m.Strip.Visible);

    Line(order, "苹果", 5, 1);
    m.ShowOrder(&order, false, 0);
    EXPECT_TRUE(m.RightVisible);
    EXPECT_TRUE(m.TopVisible);
    scheduler.Advance(30s);
    EXPECT_TRUE(m.RightVisible) << "a grid with lines keeps the panels up";

    model::TPosOrder empty;
    m.ShowOrder(&empty, false, 0);
    m.SetCashierActive(false);
    scheduler.Advance(30s);
    EXPECT_TRUE(m.RightVisible) << "while the checkout is paused nothing hides";
}

// --- the empty view --------------------------------------------------------------------------

TEST_F(SecondScreenTest, TheEmptyOrderShowsZerosAndNothingChangesBeforeTheFirstShowing)
{
    TSecondScreenModel &m = Model();
    model::TPosOrder order;
    Line(order, "苹果", 5, 2);
    m.ShowOrder(&order, false, 0);
    m.Reset();
    EXPECT_EQ(m.Price.Text, "");
    EXPECT_EQ(m.OrderGrid.RowCount(), 2);
    EXPECT_FALSE(m.Initialized());

    Shown();
    m.ShowOrder(&order, false, 0);
    m.ShowOrder(nullptr, false, 0);
    for (const TScreenPanel *panel : {&m.Price, &m.Weight, &m.Money, &m.Total})
        EXPECT_EQ(panel->Text, "0.00");
    EXPECT_EQ(m.Price.Caption, "单价(元/千克)");
    EXPECT_EQ(m.Weight.Caption, "数量(千克)");
    EXPECT_EQ(m.Total.Caption, "合计(元)");
    EXPECT_EQ(m.OrderGrid.RowCount(), 2);
    EXPECT_EQ(m.OrderGrid.Rows[0][0].Object, nullptr);
    EXPECT_FALSE(m.Discount.Visible);
    EXPECT_FALSE(m.CardVisible);
    EXPECT_EQ(m.Page, TScreenPage::Image);
    m.ShowWeight(1.2345);
    EXPECT_EQ(m.Calc.Text, "1.235");
}

// --- the selling view ------------------------------------------------------------------------

TEST_F(SecondScreenTest, AKilogramLineShownPerJin)
{
    PutStyle(true);
    TSecondScreenModel &m = Shown();
    model::TPosOrder order;
    Line(order, "苹果", 10, 2.5, "公斤");
    m.ShowOrder(&order, false, 0);
    EXPECT_EQ(m.Price.Text, "5.00");
    EXPECT_EQ(m.Weight.Text, "5.000");
    EXPECT_EQ(m.Price.Caption, "单价(元/斤)");
    EXPECT_EQ(m.Weight.Caption, "数量(斤)");
    EXPECT_EQ(m.Money.Text, "25.00");
    EXPECT_EQ(Texts(m.OrderGrid, 1)[1], "5.000");
    EXPECT_EQ(Texts(m.OrderGrid, 0)[1], "5.00  ");

    settings->TouchFormStyleXml.emplace();
    settings->TouchFormStyleXml->ShowScreenJin = true;
    ApplySettings();
    m.ShowOrder(&order, false, 0);
    EXPECT_EQ(m.Price.Caption, "单价(元/500g)");
    EXPECT_EQ(m.Weight.Caption, "数量(500g)");

    PutStyle(false);
    model::TPosOrder packed;
    Line(packed, "大米", 3, 2, "袋").PosItemPackageWeight = 0.5;
    m.ShowOrder(&packed, false, 0);
    EXPECT_EQ(m.Weight.Text, "2.000(500g)");
    EXPECT_EQ(m.Price.Caption, "单价(元/袋)");
    EXPECT_EQ(m.Weight.Caption, "数量(袋)");
    EXPECT_EQ(m.Product.Text, "大米");
}

TEST_F(SecondScreenTest, CouponDiscountLinesLeaveTheGridEmptyWhileTheLastDrivesThePanels)
{
    TSecondScreenModel &m = Shown();
    model::TPosOrder order;
    CouponDiscountLine(order, 3);
    order.OrderPaymentMoney = -3;
    m.ShowOrder(&order, false, 0);
    EXPECT_EQ(m.OrderGrid.RowCount(), 2);
    EXPECT_EQ(m.OrderGrid.Rows[0][0].Object, nullptr);
    EXPECT_EQ(m.Price.Text, "0.00");
    EXPECT_EQ(m.Money.Text, "-3.00") << "its money negated";
    EXPECT_EQ(m.Total.Text, "-3.00");
}

TEST_F(SecondScreenTest, TheMemberHintAndTheMemberStrip)
{
    Sale().ShowDiscount = true;
    TSecondScreenModel &m = Shown();
    model::TPosOrder order;
    Line(order, "苹果", 10, 2);
    m.ShowOrder(&order, false, 3.5);
    EXPECT_TRUE(m.Discount.Visible);
    EXPECT_EQ(m.Discount.Text, "办理会员，当前订单预估可优惠￥3.50元");
    m.ShowOrder(&order, false, 0);
    EXPECT_EQ(m.Discount.Text.rfind("办理会员，当前订单预估可优惠￥", 0), 0u) << "the estimate";
    EXPECT_EQ(order.PeekPosOrderDetailArray()->GetItems(0)->OrderDetailMemberFlag, 1);
    EXPECT_FALSE(m.Strip.Visible);

    order.OrderCardUserNum = 8;
    m.ShowOrder(&order, false, 3.5);
    EXPECT_FALSE(m.Discount.Visible);
    EXPECT_TRUE(m.Strip.Visible);
    EXPECT_EQ(m.CardStripHeight(), 920 - 920 * 3 / 4);

    Sale().ShowDiscountDays = "05,06"; // today is the 2nd
    order.OrderCardUserNum = 0;
    m.ShowOrder(&order, false, 3.5);
    EXPECT_FALSE(m.Discount.Visible);
}

TEST_F(SecondScreenTest, TheItemPictureOfTheLastLine)
{
    TSecondScreenModel &m = Shown();
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::green);
    ASSERT_TRUE(image.save(QString::fromStdString((program / "POSImages" / "7.png").string()), "PNG"));
    WriteFile(program / "POSImages" / "9.jpg", "not a picture");
    model::TPosOrder order;
    Line(order, "苹果", 10, 1, "个", 7);
    m.ShowOrder(&order, false, 0);
    EXPECT_EQ(m.Page, TScreenPage::PosImage);
    ASSERT_NE(m.ItemPicture.Still, nullptr);
    EXPECT_EQ(m.ItemPicture.Still->Width(), 4);

    Line(order, "梨", 10, 1, "个", 9);
    m.ShowOrder(&order, false, 0);
    EXPECT_TRUE(m.ItemPicture.Empty());
    EXPECT_NE(db.Log().find("商品[9]图片显示异常["), std::string::npos);

    m.ShowOrder(nullptr, false, 0);
    EXPECT_EQ(m.Page, TScreenPage::Image);
    Sale().PosScreenNotDisplay = true;
    Line(order, "苹果", 10, 1, "个", 7);
    m.ShowOrder(&order, false, 0);
    EXPECT_EQ(m.Page, TScreenPage::Image);
}

// --- the order grid --------------------------------------------------------------------------

TEST_F(SecondScreenTest, TheOrderGridShowsTwoRowsPerLineWithItsMarks)
{
    TSecondScreenModel &m = Shown();
    model::TPosOrder order;
    Line(order, "近价", 10.005, 1).OrderDetailStdPrice = 10;
    Line(order, "特价", 10.006, 1).OrderDetailStdPrice = 10;
    Line(order, "特价", 8, 1).OrderDetailPolicyPromotionQuantityFlag = true;
    model::TPosOrderDetail &present = Line(order, "赠品", 0, 1);
    present.OrderDetailPolicyPromotionMoneyFlag = true;
    model::TPosOrderDetail &returned = Line(order, "退品", 5, -1);
    returned.SetOrderDetailState(model::CopyState(model::PosOrderDetailStateReturn()));
    returned.OrderDetailLotNumber = "L01";
    CouponDiscountLine(order, 2);
    Line(order, "返现", 0, 1).OrderDetailType = "返现金";
    model::TPosOrderDetail &policy = Line(order, "套餐", 6, 1);
    policy.OrderDetailPolicyFlag = 6;
    policy.OrderDetailType = "抵价货物";
    m.ShowOrder(&order, false, 0);

    ASSERT_EQ(m.OrderGrid.RowCount(), 15) << "two rows per line but the coupon-discount line";
    EXPECT_EQ(m.OrderGrid.SelectedRow, 13);
    const std::vector<std::string> names = Texts(m.OrderGrid, 0);
    EXPECT_EQ(names[0], "近价");
    EXPECT_EQ(names[1], "10.01  ");
    EXPECT_EQ(names[3], "10.00/10.01 ");
    EXPECT_EQ(names[4], "【特价】特价");
    EXPECT_EQ(names[6], "【赠送】赠品");
    EXPECT_EQ(names[8], "【退货】退品[L01]");
    EXPECT_EQ(names[10], "返现(返现金)");
    EXPECT_EQ(names[12], "【促销】套餐(抵价购物)");
    EXPECT_EQ(Texts(m.OrderGrid, 1)[9], "-1.000");
    EXPECT_EQ(Texts(m.OrderGrid, 2)[9], "-5.00");
    EXPECT_EQ(m.OrderGrid.Rows[0][0].Object, order.PeekPosOrderDetailArray()->GetItems(0));
    EXPECT_TRUE(m.OrderGrid.Rows[0][0].Merged);
    EXPECT_EQ(m.OrderGrid.Rows[0][0].Align, TCellAlign::Left);
    EXPECT_EQ(m.OrderGrid.Rows[1][0].Align, TCellAlign::Right);
    EXPECT_EQ(m.OrderGrid.Rows[1][2].Align, TCellAlign::Right);
    EXPECT_TRUE(m.OrderGrid.Rows[1][1].Bold);
}

// --- payment and paid views ------------------------------------------------------------------

TEST_F(SecondScreenTest, ThePaymentViewShowsTheTendersAndWhatIsStillToPay)
{
    TSecondScreenModel &m = Shown();
    model::TPosOrder order;
    Line(order, "苹果", 25, 2);
    order.OrderMgrDiscountMoney = 2;
    order.OrderDiscountMoney = 1.5;
    Payment(order, "现金", 10).PaymentBillNo = "B1";
    Payment(order, "微信支付", 20);
    m.ShowOrder(&order, true, 0);
    EXPECT_TRUE(m.PaymentGrid.Visible);
    EXPECT_FALSE(m.Calc.Visible);
    EXPECT_EQ(m.PaymentGrid.RowCount(), 3);
    EXPECT_EQ(m.PaymentGrid.SelectedRow, 1);
    EXPECT_EQ(Texts(m.PaymentGrid, 1), (std::vector<std::string>{"现金", "微信支付"}));
    EXPECT_EQ(Texts(m.PaymentGrid, 3), (std::vector<std::string>{"10.00", "20.00"}));
    EXPECT_EQ(m.PaymentGrid.Rows[0][2].Align, TCellAlign::Right);
    EXPECT_EQ(m.PaymentGrid.Rows[0][0].Color, 0x0C2646u);
    EXPECT_EQ(m.Weight.Caption, "待付(元)");
    EXPECT_EQ(m.Weight.Text, "18.00");
    EXPECT_EQ(m.Price.Caption, "优惠(元)");
    EXPECT_EQ(m.Price.Text, "3.50");
    EXPECT_EQ(m.Money.Caption, "找零(元)");
    EXPECT_EQ(m.Total.Caption, "应收(元)");
    EXPECT_EQ(m.Total.Text, "50.00");
}

TEST_F(SecondScreenTest, ThePaidViewShowsTheChangeAndAWinningOrder)
{
    TSecondScreenModel &m = Shown();
    model::TPosOrder order;
    Line(order, "苹果", 25, 2);
    order.SetOrderState(model::CopyState(model::PosOrderStateCompleted()));
    order.OrderDiscountMoney = 1;
    order.OrderChange = 5;
    order.OrderPrintedNum = "P0001";
    Payment(order, "现金", 30).PaymentReceive = 35;
    Payment(order, "储值卡", 20).ConsumeWinningFlag = true;
    EXPECT_TRUE(calc::HasCardConsumeWinning(order));
    m.ShowOrder(&order, false, 0);
    EXPECT_TRUE(m.PayVisible);
    EXPECT_EQ(m.ChangeText, "5.00");
    EXPECT_EQ(m.PayTotalText, "50.00");
    EXPECT_EQ(m.PayDiscountText, "1.00");
    EXPECT_EQ(m.PayReceiveText, "55.00");
    EXPECT_EQ(m.Money.Text, "5.00");
    EXPECT_EQ(m.Weight.Text, "0.00") << "a paid order owes nothing";
    EXPECT_EQ(m.OrderGrid.RowCount(), 2);
    EXPECT_TRUE(m.Strip.Visible);
    EXPECT_EQ(m.Strip.Text, "P0001恭喜您，中奖了！");

    order.PeekPaymentArray()->GetItems(1)->PaymentPayBy = "现金";
    EXPECT_FALSE(calc::HasCardConsumeWinning(order));
}

TEST_F(SecondScreenTest, AnEvenSecondOfTheShiftStartSwapsThePanelsUnderPayHide)
{
    payHide = "HIDE";
    model::TPosOrder order;
    Line(order, "苹果", 25, 2);
    Payment(order, "现金", 30);
    struct Case
    {
        int second;
        bool swapped;
    };
    for (const Case c : {Case{14, true}, Case{15, false}}) {
        OpenShift(9, 30, c.second);
        Model();
        TSecondScreenModel &m = Shown();
        m.ShowOrder(&order, false, 0);
        EXPECT_EQ(m.Price.Caption, c.swapped ? "待付(元)" : "优惠(元)") << c.second;
        EXPECT_EQ(m.Weight.Caption, c.swapped ? "优惠(元)" : "待付(元)") << c.second;
        EXPECT_EQ(m.Money.Caption, c.swapped ? "应收(元)" : "找零(元)") << c.second;
        EXPECT_EQ(m.Total.Text, c.swapped ? "0.00" : "50.00") << c.second;
    }
    state.Shift = nullptr;
    Model();
    TSecondScreenModel &m = Shown();
    m.ShowOrder(&order, false, 0);
    EXPECT_EQ(m.Price.Caption, "优惠(元)") << "no shift open: the normal arrangement";
}

// --- layout ----------------------------------------------------------------------------------

TEST_F(SecondScreenTest, TheLayoutFollowsTheWindowsWidth)
{
    struct Case
    {
        int width;
        int right, rowHeight, fontSize;
        std::vector<int> columns;
        int valueWidth;
    };
    for (const Case &c : {Case{899, 235, 25, 12, {120, 55, 60}, (899 - 235) / 3},
                          Case{900, 409, 35, 16, {209, 100, 100}, 225},
                          Case{1920, 480, 35, 16, {240, 120, 120}, 480}}) {
        TSecondScreenModel &m = Shown(c.width, 700);
        EXPECT_EQ(m.RightWidth, c.right) << c.width;
        EXPECT_EQ(m.OrderGrid.RowHeight, c.rowHeight) << c.width;
        EXPECT_EQ(m.OrderGrid.FontSize, c.fontSize) << c.width;
        EXPECT_EQ(m.OrderGrid.ColumnWidths, c.columns) << c.width;
        EXPECT_EQ(m.Price.Width, c.valueWidth) << c.width;
    }
    EXPECT_TRUE(model->CardBalanceVisible);
    settings->PoleDisplay.SecondScreenWidth = 1024;
    settings->PoleDisplay.SecondScreenHeight = 768;
    ApplySettings();
    state.Book = "60506"; // a tenant whose members pay with any card type: no balance shown
    EXPECT_EQ(Shown(1920, 1080).CardStripHeight(), 132);
    EXPECT_FALSE(model->CardBalanceVisible);

    TScreenRect right{1920, 0, 1024, 768, false};
    const TScreenRect fixed = PlaceSecondScreen(true, 0, 800, 800, 600, 1920, &right);
    EXPECT_TRUE(fixed.Maximised);
    EXPECT_EQ(fixed.Left, 1920);
    EXPECT_EQ(fixed.Width, 1024);
    const TScreenRect placed = PlaceSecondScreen(false, 10, 800, 640, 480, 1920, &right);
    EXPECT_FALSE(placed.Maximised);
    EXPECT_EQ(placed.Left, 800);
    EXPECT_EQ(placed.Top, 10);
    EXPECT_EQ(placed.Width, 640);
}

// On the primary monitor alone, a window over the till's own (its keys 设置 and 退出
// among them) is not shown; beyond the primary one, or with a second monitor, it is.
TEST(SecondScreenPlacementTest, OnASingleMonitorAWindowOverTheTillIsNotShown)
{
    struct Case
    {
        TScreenRect Rect;
        bool OtherMonitor;
        bool Shown;
    };
    const Case cases[] = {
        {{800, 0, 800, 600, false}, false, false},
        {{0, 0, 1024, 768, false}, false, false},
        {{1024, 0, 800, 600, false}, false, true},
        {{-800, 0, 800, 600, false}, false, true},
        {{800, 0, 800, 600, false}, true, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SecondScreenMayShow(c.Rect, 1024, 768, c.OtherMonitor), c.Shown)
            << c.Rect.Left << "," << c.Rect.Top << " other monitor " << c.OtherMonitor;
}

TEST_F(SecondScreenTest, TheTipLine)
{
    TTipLine tip = MakeTipLine("商家", "400-000", "", "", "", false);
    EXPECT_EQ(tip.Text, "商家 客服热线：400-000");
    EXPECT_TRUE(tip.Scrolling);
    tip = MakeTipLine("商家", "400-000", "400-111", "", "", false);
    EXPECT_EQ(tip.Text, "商家&客服热线：400-111");
    tip = MakeTipLine("商家", "400-000", "", "欢迎光临", "ff0000", true);
    EXPECT_EQ(tip.Text, "欢迎光临");
    EXPECT_EQ(tip.MarqueeText, "欢迎光临");
    EXPECT_EQ(tip.Colour, "ff0000");
    EXPECT_FALSE(tip.Scrolling);
    EXPECT_EQ(MakeTipLine("商家", "400-000", "", "欢迎", "00ff00", false).Colour, "");
}

// --- helpers ---------------------------------------------------------------------------------

TEST_F(SecondScreenTest, PriceTextsAndTheHintSwitch)
{
    EXPECT_EQ(calc::FormatItemPrice(1234.5), "1,234.50");
    EXPECT_EQ(calc::FormatItemPrice(2.345), "2.35");
    Sale().ItemRoundToFen = true;
    EXPECT_EQ(calc::FormatItemPrice(2.345), "2.345");
    EXPECT_EQ(calc::FormatItemPrice(2.34), "2.34");
    EXPECT_FALSE(params::IsDiscountHintOff());
    Sale().ShowDiscountDays = "01,03";
    EXPECT_TRUE(params::IsDiscountHintOff()) << "today is the 2nd";
    Sale().ShowDiscountDays = "02";
    EXPECT_FALSE(params::IsDiscountHintOff());
}

} // namespace
} // namespace secondscreentest
