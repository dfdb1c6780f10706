// The online-order screen's view offscreen over its model and the tenant server's platform: the
// list and item grids with their markup, the header and the buttons, and the keys.
#include "OnlineOrderFixture.h"
#include "params/grids/ColumnSettings.h"
#include "sale/views/OnlineOrderView.h"

#include "UiTestApp.h"
#include "CutTexts.h"

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

#include <filesystem>

#include <gmock/gmock.h>

namespace sale::testing {
namespace {

using nlohmann::json;
using testsupport::PromptKind;

class OnlineOrderViewTest : public OnlineOrderTest
{
protected:
    OnlineOrderViewTest() { uitest::EnsureApp(); }
};

TEST_F(OnlineOrderViewTest, GridsHeaderButtonsAndKeys)
{
    json order = OmsOrder("A1", "me1000001");
    order["title"] = "<B>x</B>";
    order["seq"] = "3";
    order["order_items"] = json::array({{{"id", 1}, {"kiv_item_id", "11"}, {"num", 1}, {"title", "<i>苹果</i>"},
                                         {"total_kiv_num", 1}, {"total_fee", 5}, {"received", true}}});
    PutOrders(json::array({order}));
    items[11] = std::make_shared<model::TPosItem>();
    int edits = 0;
    online::TOnlineOrderScreenEnv screenEnv = ScreenEnv();
    screenEnv.TouchFormStyle = [] { return std::make_shared<model::TTouchFormStyle>(); };
    screenEnv.EditGridColumnSettings = [&edits](model::TGridCustomSetting &) {
        ++edits;
        return false;
    };
    online::TOnlineOrderScreenModel om(std::move(screenEnv), false);
    TFrmOMSOnlineOrder view(om);
    EXPECT_TRUE(view.windowFlags() & Qt::WindowStaysOnTopHint);
    view.show();
    EXPECT_EQ(reminderStops, 1) << "shown: the reminder stops";
    EXPECT_TRUE(view.TabButton(1)->isChecked());

    view.ClickTab(2);
    QTableWidget *list = view.OrderList();
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->item(0, 1)->data(Qt::UserRole).toString().toStdString(), "me1000001<BR><B>#3</B>");
    EXPECT_EQ(list->item(0, 4)->text().toStdString(), "<B>x</B>") << "the platform's tags are text";
    EXPECT_TRUE(view.findChild<QWidget *>("pnlBottom")->isVisible());

    view.ClickRow(0);
    EXPECT_EQ(view.Field("edtOrderNo")->text().toStdString(), "me1000001");
    EXPECT_EQ(view.Field("edtState")->text().toStdString(), "待核销");
    QTableWidget *grid = view.ItemGrid();
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(0, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(grid->item(0, 1)->text().toStdString(), "<i>苹果</i>");
    EXPECT_EQ(grid->item(0, 1)->data(Qt::UserRole).toString().toStdString(), "&lt;i&gt;苹果&lt;/i&gt;");
    EXPECT_FALSE(view.Button("btnPack")->isHidden());
    EXPECT_TRUE(view.Button("btnMoreRefound")->isHidden());

    // F9 with an empty input queries the tab again; Ctrl+Alt+D opens the column editor.
    const std::size_t before = Queries();
    QTest::keyClick(&view, Qt::Key_F9);
    EXPECT_EQ(Queries(), before + 1);
    QTest::keyClick(&view, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(edits, 1);

    // F2 runs the take-over of the next stage, not built here.
    prompt.ExpectMessage("actPayment接口尚未实现！");
    view.ClickRow(0);
    QTest::keyClick(&view, Qt::Key_F2);

    // Esc asks about the order not written off; no keeps the screen open.
    prompt.ExpectConfirm("当前订单未核销，是否继续退出?").Answer(false);
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_TRUE(view.isVisible());
    prompt.ExpectConfirm("当前订单未核销，是否继续退出?").Answer(true);
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_FALSE(view.isVisible());
    EXPECT_EQ(view.result(), 2);
    EXPECT_TRUE(prompt.AllAnswered());
}

// A scan into the input box ends with Enter: it looks the code up, found or not, and never opens
// the number pad of the "..." button behind it (the pad stays the button's, or the test's prompt
// would be asked for it).
TEST_F(OnlineOrderViewTest, AnItemsRowNumberIsDrawnBesideItsTickBoxNotOverIt)
{
    json order = OmsOrder("A1", "me1000001");
    order["order_items"] = json::array({{{"id", 1}, {"kiv_item_id", "11"}, {"num", 1}, {"title", "苹果"},
                                         {"total_kiv_num", 1}, {"total_fee", 5}, {"received", true}}});
    PutOrders(json::array({order}));
    items[11] = std::make_shared<model::TPosItem>();
    online::TOnlineOrderScreenModel om(ScreenEnv(), false);
    TFrmOMSOnlineOrder view(om);
    view.show();
    view.ClickTab(2);
    view.ClickRow(0);
    QTableWidget *grid = view.ItemGrid();
    ASSERT_GE(grid->rowCount(), 1);
    QTableWidgetItem *cell = grid->item(0, 0);
    ASSERT_TRUE(cell->flags() & Qt::ItemIsUserCheckable);
    grid->setColumnWidth(0, 120);
    const QModelIndex index = grid->model()->index(0, 0);
    // The cell drawn by the grid's delegate with a row number and without one: where the two
    // differ the number was drawn, and that is never inside the tick box.
    auto draw = [&](const QString &number) {
        cell->setData(Qt::UserRole, number);
        cell->setText(number);
        QStyleOptionViewItem option;
        option.initFrom(grid);
        option.widget = grid;
        option.rect = QRect(QPoint(0, 0), grid->visualRect(index).size());
        QImage image(option.rect.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        grid->itemDelegate()->paint(&painter, option, index);
        return image;
    };
    const QImage bare = draw(QString());
    const QImage numbered = draw(QStringLiteral("888"));
    QRect drawn;
    for (int y = 0; y < bare.height(); ++y)
        for (int x = 0; x < bare.width(); ++x)
            if (bare.pixel(x, y) != numbered.pixel(x, y))
                drawn |= QRect(x, y, 1, 1);
    ASSERT_FALSE(drawn.isEmpty()) << "the number is drawn";
    QStyleOptionViewItem tick;
    tick.initFrom(grid);
    tick.rect = QRect(QPoint(0, 0), grid->visualRect(index).size());
    tick.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    tick.text = QStringLiteral("888");
    const QRect box = grid->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &tick, grid);
    EXPECT_FALSE(drawn.intersects(box)) << "number at x " << drawn.left() << "-" << drawn.right() << ", tick box at x "
                                        << box.left() << "-" << box.right();
}

TEST_F(OnlineOrderViewTest, TheScannersEnterLooksTheCodeUpWithoutTheNumberPad)
{
    PutOrders(json::array({OmsOrder("A1", "me1000001")}));
    online::TOnlineOrderScreenModel om(ScreenEnv(), false);
    TFrmOMSOnlineOrder view(om);
    view.show();
    auto *box = view.findChild<QLineEdit *>("edtInput");
    ASSERT_NE(box, nullptr);
    for (const char *code : {"me1000001", "me9999999"}) {
        const std::size_t before = Queries();
        box->setFocus();
        box->clear();
        QTest::keyClicks(box, QString::fromUtf8(code));
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_GT(Queries(), before) << code << ": looked up";
        EXPECT_TRUE(prompt.AllAnswered()) << code;
        EXPECT_TRUE(view.isVisible()) << code;
    }
    prompt.Expect(PromptKind::InputNumberString, std::string("请输入完整的取货码")).Cancel();
    QTest::mouseClick(view.Button("btnName"), Qt::LeftButton);
    EXPECT_TRUE(prompt.AllAnswered()) << "the button still opens the pad";
}

// An order of a delivery platform as it comes: a long order number, a date, a four-figure amount,
// a long item name with its specification and extra service, and a weighed line.
json PlatformOrder()
{
    json order = OmsOrder("A1", "me30012345678901234");
    order["seq"] = "128";
    order["payment"] = 1234.56;
    order["title"] = "美团外卖 #128";
    order["buyer_message"] = "不要辣，多放餐具";
    order["receiver_address"] = "演示市演示区演示路1号3栋2单元501";
    order["order_items"] = json::array(
        {{{"id", 1}, {"kiv_item_id", "11"}, {"num", 2}, {"title", "进口智利车厘子JJ级礼盒装（2.5kg）"},
          {"spec_name", "2.5kg"}, {"extra_service", "礼盒包装"}, {"total_kiv_num", 2}, {"total_fee", 1198.8},
          {"received", true}},
         {{"id", 2}, {"kiv_item_id", "12"}, {"num", 1}, {"title", "香蕉"}, {"total_kiv_num", 1.235},
          {"total_fee", 35.76}}});
    return order;
}

// The screen opens at the till's screen: on both, with "打包完成" shown, the order list, the
// order's header and items, the input box (a whole code) and the buttons show every header,
// figure and caption whole, nothing behind a scroll bar.
TEST_F(OnlineOrderViewTest, TheScreenOpensAtTheTillScreenWithEveryGridWhole)
{
    ASSERT_TRUE(ui::UseCjkFont());
    json second = OmsOrder("A2", "we20029876543210");
    second["payment"] = 89.9;
    PutOrders(json::array({PlatformOrder(), second}));
    for (const int num : {11, 12}) {
        auto item = std::make_shared<model::TPosItem>();
        item->ItemUnit = num == 11 ? "盒" : "千克";
        items[num] = item;
    }
    online::TOnlineOrderScreenEnv screenEnv = ScreenEnv();
    screenEnv.TouchFormStyle = [] { return std::make_shared<model::TTouchFormStyle>(); };
    online::TOnlineOrderScreenModel om(std::move(screenEnv), false);
    for (const QSize size : uitest::kTillScreenSizes) {
        TFrmOMSOnlineOrder view(om);
        view.SizeToScreen(size);
        view.show();
        view.ClickTab(2);
        view.ClickRow(0);
        ASSERT_FALSE(view.Button("btnPack")->isHidden());
        view.findChild<QLineEdit *>("edtInput")->setText("123456789012345678901234");
        EXPECT_EQ(view.size(), size) << "the screen takes the till's screen";
        const std::vector<std::string> cuts = uitest::CutTextsOnScreen(view, size);
        EXPECT_TRUE(cuts.empty()) << size.width() << " x " << size.height() << uitest::JoinedCuts(cuts);
        ui::SavePng(view, QString::fromStdString((std::filesystem::temp_directory_path()
                                                  / ("online_orders_" + std::to_string(size.width()) + ".png"))
                                                     .string()));
    }
}

// A remark longer than the screen's room scrolls; the order's number, date and amount stay in
// sight and whole.
TEST_F(OnlineOrderViewTest, ALongRemarkScrollsAndTheOrdersNumberDateAndAmountStayInSight)
{
    ASSERT_TRUE(ui::UseCjkFont());
    json order = PlatformOrder();
    order["title"] = "美团外卖 #128 顾客备注：请放在小区北门快递柜旁边的保安亭，到了以后打电话，谢谢！";
    PutOrders(json::array({order}));
    items[11] = std::make_shared<model::TPosItem>();
    items[12] = std::make_shared<model::TPosItem>();
    online::TOnlineOrderScreenEnv screenEnv = ScreenEnv();
    screenEnv.TouchFormStyle = [] { return std::make_shared<model::TTouchFormStyle>(); };
    online::TOnlineOrderScreenModel om(std::move(screenEnv), false);
    const QSize size = uitest::kTillScreenSizes[0];
    TFrmOMSOnlineOrder view(om);
    view.SizeToScreen(size);
    view.show();
    view.ClickTab(0);
    std::vector<std::string> cuts = uitest::CutTextsOnScreen(view, size);
    std::erase_if(cuts, [](const std::string &cut) {
        return cut.find("顾客备注") != std::string::npos || cut.find("behind a") != std::string::npos;
    });
    EXPECT_TRUE(cuts.empty()) << uitest::JoinedCuts(cuts);
    QTableWidget *list = view.OrderList();
    for (const int column : {0, 1, 2, 3})
        EXPECT_LE(list->columnViewportPosition(column) + list->columnWidth(column), list->viewport()->width())
            << "column " << column << " is behind the scroll bar";
}

TEST_F(OnlineOrderViewTest, TheOrderGridOpensWithTheColumnsSavedThroughTheDialog)
{
    PutOrders(json::array({OmsOrder("A1", "me1000001")}));
    auto style = std::make_shared<model::TTouchFormStyle>();
    const auto screenEnv = [this, style] {
        online::TOnlineOrderScreenEnv opened = ScreenEnv();
        opened.TouchFormStyle = [style] { return style; };
        opened.EditGridColumnSettings = [](model::TGridCustomSetting &setting) {
            return params::EditGridColumnSettings(setting, false);
        };
        opened.SaveLayoutLocally = [](const model::TTouchFormStyle &) {};
        return opened;
    };
    // The cashier hides "客户" and widens "单据".
    params::RegisterColumnSettingsView([](params::TColumnSettingsModel &dialog) {
        EXPECT_EQ(dialog.Rows()[2].Name, "客户");
        dialog.SetShown(2, false);
        dialog.SetWidth(1, "150");
        return dialog.Ok();
    });
    struct Unregister
    {
        ~Unregister() { params::RegisterColumnSettingsView(nullptr); }
    } unregister;
    {
        online::TOnlineOrderScreenModel om(screenEnv(), false);
        TFrmOMSOnlineOrder view(om);
        view.show();
        EXPECT_FALSE(view.OrderList()->isColumnHidden(2));
        QTest::keyClick(&view, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
    }
    ASSERT_NE(style->PeekOmsOrderGridSetting(), nullptr) << "the layout keeps the columns";

    online::TOnlineOrderScreenModel om(screenEnv(), false);
    TFrmOMSOnlineOrder view(om);
    view.show();
    QTableWidget *list = view.OrderList();
    EXPECT_TRUE(list->isColumnHidden(2));
    EXPECT_FALSE(list->isColumnHidden(1));
    EXPECT_EQ(list->columnWidth(1), 150);
}

} // namespace
} // namespace sale::testing
