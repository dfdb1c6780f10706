// The sale screen offscreen: the line grid keeps at least two rows, a style with eight main
// entries binds buttons 1 to 8, a picture of five lines with one struck through; the tile and
// button pictures by name.
#include "UiTestApp.h"
#include "SaleFixture.h"

#include "params/layout/TouchLayout.h"
#include "sale/SaleActions.h"
#include "sale/views/SaleFrameView.h"
#include "ui/ItemPictures.h"

#include <QApplication>
#include <QFont>
#include <QPushButton>
#include <QTableWidget>

#include <filesystem>

namespace sale::testing {
namespace {

using SaleViewTest = SaleTest;

TEST_F(SaleViewTest, GridRowsButtonsAndAPictureOfFiveLines)
{
    uitest::EnsureApp();
    auto style = std::make_unique<model::TTouchFormStyle>();
    model::TActionSequenceArray *main = style->GetActionSequenceList();
    for (const char *name : {"结算", "挂单", "商品查询", "消费券", "销售员", "选择客户", "会员卡", "交易查询"})
        main->Add()->ActionName = name;
    auto own = std::make_unique<model::TTouchFormStyleArray>();
    own->Add(std::move(style));
    PutList(params::cachekey::TouchFormStyle, std::move(own));
    auto center = std::make_unique<model::TTouchFormStyleArray>();
    center->Add();
    PutList(params::cachekey::CenterTouchFormStyle, std::move(center));
    TSaleActionRunner actions(prompt);
    Model();
    model::TPosMachine machine;
    machine.StorehouseNum = 1;
    Model().SetPosMachine(machine);
    SaleFrameView view(Model(), actions);
    view.resize(1024, 768);
    Model().EnterFrame();
    Model().CanSell = true;
    view.show();
    EXPECT_EQ(view.OrderGrid()->rowCount(), 2) << "the empty grid keeps two rows";
    const char *expected[] = {"结算", "挂单", "商品查询", "消费券", "销售员", "选择客户", "会员卡", "交易查询"};
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(view.MainButton(k)->text().toStdString(), expected[k]) << k;
    EXPECT_EQ(view.MainButton(8)->property("action").toString().toStdString(), "actUnPayment");

    FreeItem(1, 10);
    FreeItem(2, 3.5);
    for (int i = 0; i < 5; ++i)
        Enter(i % 2 == 0 ? 1 : 2, i + 1);
    ASSERT_EQ(Lines().Count(), 5);
    LineAt(2).SetOrderDetailState(model::CopyState(model::PosOrderDetailStateCancel()));
    Model().RefreshOrderView(&Model().CurrentOrder());
    EXPECT_EQ(view.OrderGrid()->rowCount(), 5);
    EXPECT_TRUE(view.OrderGrid()->item(2, 1)->font().strikeOut());
    EXPECT_FALSE(view.OrderGrid()->item(1, 1)->font().strikeOut());
    EXPECT_EQ(view.OrderGrid()->item(4, 2)->text().toStdString(), "5.000");
    EXPECT_EQ(view.OrderGrid()->item(4, 2)->textAlignment() & Qt::AlignRight, Qt::AlignRight);
    const std::filesystem::path picture = std::filesystem::temp_directory_path() / "sale_screen_five_lines.png";
    EXPECT_TRUE(view.grab().save(QString::fromStdString(picture.string())));
}

TEST(SalePicturesTest, TilesAndButtonsByName)
{
    uitest::EnsureApp();
    EXPECT_EQ(ui::DefaultItemPictureName(7, 6), "PosItemTwo_2");
    EXPECT_EQ(ui::DefaultItemPictureName(6, 6), "PosItem_1");
    EXPECT_EQ(ui::DefaultItemPictureName(13, 8), "PosItemTwo_2") << "a count of 8 counts as 6";
    const QPixmap tile = ui::GetDefaultItemBitmap(7, 90, 60, 6);
    EXPECT_EQ(tile.size(), QSize(90, 60));
    EXPECT_EQ(ui::GetDefaultItemBitmap(7, 10, 10, 6).size(), QSize(90, 60)) << "cached at its first size";

    const ui::TButtonPictures save = ui::LoadButtonPictures("暂存", "", true, 800);
    EXPECT_EQ(save.UpName, "800ZSC_Z");
    EXPECT_EQ(save.DownName, "800ZSC_F");
    EXPECT_FALSE(save.Up.isNull());
    EXPECT_TRUE(save.Caption.empty()) << "a loaded picture clears the caption";
    EXPECT_EQ(ui::LoadButtonPictures("暂存", "", false, 1024).UpName, "ZSC_F");
    const ui::TButtonPictures missing = ui::LoadButtonPictures("挂单", "QQQ", true, 1024);
    EXPECT_EQ(missing.UpName, "Default_Z");
    EXPECT_EQ(missing.Caption, "QQQ");
    EXPECT_FALSE(missing.Up.isNull());
    EXPECT_FALSE(ui::LoadPictureAsBitmap("/nonexistent/a.gif").has_value());
}

} // namespace
} // namespace sale::testing
